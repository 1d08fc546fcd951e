/*
 * Turns records into their wire form and back, and cuts length-prefixed frames out of a byte
 * stream. EncodeRecord writes the command, then hands a BinaryWriter to VisitRecord, which calls
 * it once per field. DecodeRecord makes the record for the command and hands a BinaryReader to the
 * same visitor, so fields are read in the order they were written. CWireWriter and CWireReader
 * carry the little-endian integers and length-prefixed texts beneath both. CFrameReader keeps one
 * buffer with a consumed offset and gives out each frame once all its bytes have arrived.
 */
#include "WireCodec.h"

#include <cstring>
#include <memory>
#include <type_traits>

#include "RecordCodec.h"
#include "RecordFields.h"

namespace corvan {
namespace {

// Writes fields in declaration order.
class BinaryWriter {
 public:
  explicit BinaryWriter(CWireWriter& w) : m_w(w) {}
  template <class T>
  typename std::enable_if<std::is_integral<T>::value>::type operator()(const char*, T& v) {
    typedef typename std::make_unsigned<T>::type U;
    // Going through the unsigned type of the same width keeps the bits without sign extension: an
    // int8_t of -1 becomes 0xFF and is written as one byte.
    uint64_t bits = static_cast<U>(v);
    switch (sizeof(T)) {
      case 1: m_w.U8(uint8_t(bits)); break;
      case 2: m_w.U16(uint16_t(bits)); break;
      case 4: m_w.U32(uint32_t(bits)); break;
      // Only the 8-byte width reaches the default.
      default: m_w.U64(bits); break;
    }
  }
  void operator()(const char*, CImString& v) { m_w.Text(v.str()); }
  // Secret fields are written exactly like any other text.
  void Secret(const char* name, CImString& v) { (*this)(name, v); }
  void operator()(const char*, CImIdList& v) {
    // A count, then each id as eight bytes, so n ids take 4 + 8n bytes.
    m_w.U32(uint32_t(v.size()));
    for (int64_t id : v) m_w.U64(uint64_t(id));
  }
  template <class T>
  void operator()(const char*, CImPtrList<T>& v) {
    m_w.U32(uint32_t(v.size()));
    for (T* item : v) VisitItem(*this, *item);
  }
  void operator()(const char*, _STRU_CHAT_FONT*& font) {
    // One byte tells whether a font follows; the reader accepts only 0 or 1 there.
    m_w.U8(font ? 1 : 0);
    if (font) VisitItem(*this, *font);
  }
  void operator()(const char*, _STRU_TEXT_CHAT& chat) { VisitRecord(*this, chat); }

 private:
  CWireWriter& m_w;
};

// Reads fields in declaration order; once anything is wrong it stays wrong
// and reads nothing more.
class BinaryReader {
 public:
  explicit BinaryReader(CWireReader& r) : m_r(r) {}
  // DecodeRecord checks this after the visit; every operator returns at once while it is false, so
  // the fields after a bad one are left as they were.
  bool ok = true;

  template <class T>
  typename std::enable_if<std::is_integral<T>::value>::type operator()(const char*, T& v) {
    if (!ok) return;
    typedef typename std::make_unsigned<T>::type U;
    uint64_t bits = 0;
    switch (sizeof(T)) {
      case 1: { uint8_t x; ok = m_r.U8(x); bits = x; break; }
      case 2: { uint16_t x; ok = m_r.U16(x); bits = x; break; }
      case 4: { uint32_t x; ok = m_r.U32(x); bits = x; break; }
      default: ok = m_r.U64(bits); break;
    }
    // Casting back through U restores the sign: 0xFF read for an int8_t gives -1.
    if (ok) v = static_cast<T>(static_cast<U>(bits));
  }
  void operator()(const char*, CImString& v) {
    if (ok) ok = m_r.Text(v.str());
  }
  void Secret(const char* name, CImString& v) { (*this)(name, v); }
  void operator()(const char*, CImIdList& v) {
    uint32_t count = 0;
    if (!ok || !(ok = m_r.U32(count))) return;
    // Each id takes eight bytes, so with 20 bytes left at most 2 ids fit; a larger count is
    // refused before any id is read.
    if (count > kMaxWireItems || count > m_r.Left() / 8) {
      ok = false;
      return;
    }
    for (uint32_t i = 0; i < count && ok; ++i) {
      uint64_t id = 0;
      ok = m_r.U64(id);
      if (ok) v.Add(int64_t(id));
    }
  }
  template <class T>
  void operator()(const char*, CImPtrList<T>& v) {
    uint32_t count = 0;
    if (!ok || !(ok = m_r.U32(count))) return;
    // Every item takes at least one byte, so a count beyond the bytes left is a lie.
    if (count > kMaxWireItems || count > m_r.Left()) {
      ok = false;
      return;
    }
    for (uint32_t i = 0; i < count && ok; ++i) {
      // Each item joins the list before its fields are read, so a failure partway leaves a partly
      // filled item in the list.
      T* item = new T;
      v.Add(item);
      VisitItem(*this, *item);
    }
  }
  void operator()(const char*, _STRU_CHAT_FONT*& font) {
    uint8_t present = 0;
    if (!ok || !(ok = m_r.U8(present))) return;
    if (present > 1) {
      ok = false;
      return;
    }
    if (!present) return;
    // A font already present is reused and its fields overwritten.
    if (!font) font = new _STRU_CHAT_FONT;
    VisitItem(*this, *font);
  }
  void operator()(const char*, _STRU_TEXT_CHAT& chat) { VisitRecord(*this, chat); }

 private:
  CWireReader& m_r;
};

}  // namespace

bool EncodeRecord(int command, const _STRU_BASE* record, std::string& out) {
  // A record of the wrong type for the command is refused before anything is written.
  if (!RecordMatches(command, record)) return false;
  CWireWriter w;
  w.U32(uint32_t(command));
  BinaryWriter writer(w);
  // The visitors take fields by non-const reference, so the constness is cast away; BinaryWriter
  // only reads them.
  _STRU_BASE* base = const_cast<_STRU_BASE*>(record);
  switch (command) {
#define CORVAN_ENCODE(number, type)                     \
  case number:                                          \
    VisitRecord(writer, *static_cast<type*>(base));     \
    break;
    IM_RECORD_TABLE(CORVAN_ENCODE)
#undef CORVAN_ENCODE
    default:
      return false;
  }
  // Nothing is appended unless the whole record was encoded.
  out += w.Out();
  return true;
}

_STRU_BASE* DecodeRecord(const void* data, size_t size, int* command) {
  CWireReader r(data, size);
  uint32_t number = 0;
  if (!r.U32(number)) return nullptr;
  // The command is reported even when the rest fails, so the caller can tell which record was bad.
  if (command) *command = int32_t(number);
  // The unique_ptr frees the partly read record on every null return.
  std::unique_ptr<_STRU_BASE> record(NewRecord(int32_t(number)));
  if (!record) return nullptr;
  BinaryReader reader(r);
  switch (int32_t(number)) {
#define CORVAN_DECODE(num, type)                              \
  case num:                                                   \
    VisitRecord(reader, *static_cast<type*>(record.get()));   \
    break;
    IM_RECORD_TABLE(CORVAN_DECODE)
#undef CORVAN_DECODE
    default:
      return nullptr;
  }
  // Bytes left after the last field fail the decode just as missing ones do.
  if (!reader.ok || !r.AtEnd()) return nullptr;
  return record.release();
}

_STRU_BASE* CloneRecord(int command, const _STRU_BASE* record) {
  std::string wire;
  if (!EncodeRecord(command, record, wire)) return nullptr;
  // Only what the visitors carry reaches the copy.
  return DecodeRecord(wire.data(), wire.size());
}

void AppendFrame(std::string& out, uint8_t kind, const std::string& payload) {
  CWireWriter w;
  // The length also counts the version and kind bytes: a 10-byte payload gets length 12, which
  // makes 16 bytes on the wire.
  w.U32(uint32_t(payload.size() + 2)).U8(kWireVersion).U8(kind);
  out += w.Out();
  out += payload;
}

void CFrameReader::Append(const void* data, size_t size) {
  // Drop what was consumed before the buffer grows again.
  if (m_start > 0 && (m_start == m_buffer.size() || m_start > 64 * 1024)) {
    m_buffer.erase(0, m_start);
    m_start = 0;
  }
  m_buffer.append(static_cast<const char*>(data), size);
}

CFrameReader::EResult CFrameReader::Next(tagFrame& frame) {
  if (Buffered() < 4) return NEED_MORE;
  CWireReader r(m_buffer.data() + m_start, Buffered());
  uint32_t length = 0;
  r.U32(length);
  // A length below 2 cannot hold version and kind, and one above the limit plus 2 carries too
  // large a payload; either way the next frame's start cannot be found.
  if (length < 2 || length > m_limit + 2) return TOO_LARGE;
  // A partial frame stays buffered with m_start unchanged until more bytes arrive.
  if (r.Left() < length) return NEED_MORE;
  const char* p = m_buffer.data() + m_start + 4;
  frame.version = uint8_t(p[0]);
  frame.kind = uint8_t(p[1]);
  frame.payload.assign(p + 2, length - 2);
  // The 4-byte length prefix plus everything it counts is consumed.
  m_start += 4 + length;
  return FRAME;
}

CWireWriter& CWireWriter::Put(uint64_t v, int width) {
  // Least significant byte first: 0x0102 at width 2 is written as 02 01.
  for (int i = 0; i < width; ++i) m_out += char((v >> (8 * i)) & 0xFF);
  return *this;
}

CWireWriter& CWireWriter::Text(const std::string& s) {
  U32(uint32_t(s.size()));
  m_out += s;
  return *this;
}

CWireWriter& CWireWriter::Bytes(const void* data, size_t size) {
  m_out.append(static_cast<const char*>(data), size);
  return *this;
}

bool CWireReader::Get(uint64_t& v, int width) {
  // A short read leaves v, the position and the bytes left unchanged.
  if (m_left < size_t(width)) return false;
  v = 0;
  for (int i = 0; i < width; ++i) v |= uint64_t(m_p[i]) << (8 * i);
  m_p += width;
  m_left -= width;
  return true;
}

bool CWireReader::Text(std::string& s, size_t maxSize) {
  uint32_t size = 0;
  // The length is checked against both the limit and the bytes left before anything is copied, so
  // it can never reach past the buffer.
  if (!U32(size) || size > maxSize || size > m_left) return false;
  s.assign(reinterpret_cast<const char*>(m_p), size);
  m_p += size;
  m_left -= size;
  return true;
}

bool CWireReader::Bytes(void* out, size_t size) {
  if (m_left < size) return false;
  memcpy(out, m_p, size);
  m_p += size;
  m_left -= size;
  return true;
}

}  // namespace corvan
