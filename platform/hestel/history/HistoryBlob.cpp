/*
 * Converts chat records to and from the store's blob layout and back. A blob is a version byte and
 * a kind byte, then the fields in a fixed order. Integers are little-endian, and each string is a
 * 32-bit length followed by its bytes. CWriter appends to a growing string, and CReader walks a
 * buffer, returning false rather than reading past its end. WriteText and ReadText handle the text
 * part that both record kinds share, so a group blob is its three group fields followed by that
 * same layout. Reading must follow exactly the order the writer used, and unpacking also rejects
 * trailing bytes.
 */
#include "HistoryBlob.h"

#include <cstring>

#include "ChatRecordText.h"

namespace hestel {

namespace {

const uint8_t kVersion = 1;
const uint8_t kKindText = 1;
const uint8_t kKindComm = 2;

class CWriter {
 public:
  void U8(uint8_t v) { m_out += static_cast<char>(v); }
  // Least significant byte first: 0x01020304 is stored as the bytes 04 03 02 01.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_out += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) m_out += static_cast<char>((u >> (8 * i)) & 0xFF);
  }
  void Str(const std::string& s) {
    // Longer strings are cut to kMaxBlobText (1 MiB), so every blob written here passes the
    // reader's length check; a 2 MiB text keeps its first 1 MiB.
    size_t n = s.size() > kMaxBlobText ? kMaxBlobText : s.size();
    U32(static_cast<uint32_t>(n));
    m_out.append(s, 0, n);
  }
  std::string& Out() { return m_out; }

 private:
  std::string m_out;
};

class CReader {
 public:
  CReader(const void* data, size_t size) : m_p(static_cast<const unsigned char*>(data)), m_left(size) {}
  bool U8(uint8_t* v) {
    if (m_left < 1) return false;
    *v = *m_p++;
    --m_left;
    return true;
  }
  bool U32(uint32_t* v) {
    if (m_left < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(m_p[i]) << (8 * i);
    m_p += 4;
    m_left -= 4;
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool I64(int64_t* v) {
    if (m_left < 8) return false;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(m_p[i]) << (8 * i);
    m_p += 8;
    m_left -= 8;
    *v = static_cast<int64_t>(u);
    return true;
  }
  bool Str(std::string* s) {
    uint32_t n;
    // A length above kMaxBlobText or above the bytes left marks the blob as damaged, before
    // anything is allocated or read.
    if (!U32(&n) || n > kMaxBlobText || n > m_left) return false;
    s->assign(reinterpret_cast<const char*>(m_p), n);
    m_p += n;
    m_left -= n;
    return true;
  }
  // A CImString is filled through the std::string that str() returns.
  bool Str(CImString* s) { return Str(&s->str()); }
  bool AtEnd() const { return m_left == 0; }

 private:
  const unsigned char* m_p;
  size_t m_left;
};

void WriteText(CWriter& w, const _STRU_TEXT_CHAT& r) {
  w.I32(r.nReserved);
  w.I64(r.i64UserId);
  w.I32(r.nStatus);
  w.Str(r.strNickName);
  w.I32(r.nFace);
  w.Str(r.strText);
  w.U8(r.pFont ? 1 : 0);
  if (r.pFont) {
    w.I32(r.pFont->nColor);
    w.U8(r.pFont->byStyle);
    w.Str(r.pFont->strFaceName);
  }
  // The count is fixed before any picture is written: null entries are skipped and at most
  // kMaxBlobPictures are counted, so 300 pictures with 2 nulls store 256.
  uint32_t count = 0;
  for (const _STRU_CHAT_PICTURE* p : r.lstPictures)
    if (p && count < kMaxBlobPictures) ++count;
  w.U32(count);
  uint32_t written = 0;
  for (const _STRU_CHAT_PICTURE* p : r.lstPictures) {
    // Stops once count entries are written, so the entries always match the count the reader
    // checks.
    if (!p || written == count) continue;
    w.Str(p->strName);
    w.I32(p->nValue);
    w.Str(p->strPath);
    w.Str(p->strKey);
    ++written;
  }
  w.I32(r.nTime);
  w.U8(r.byAutoReply);
  w.U8(r.byExtra);
}

bool ReadText(CReader& in, _STRU_TEXT_CHAT& r) {
  uint8_t hasFont = 0;
  if (!in.I32(&r.nReserved) || !in.I64(&r.i64UserId) || !in.I32(&r.nStatus) ||
      !in.Str(&r.strNickName) || !in.I32(&r.nFace) || !in.Str(&r.strText) || !in.U8(&hasFont) ||
      hasFont > 1)
    return false;
  if (hasFont) {
    // The font is attached to the record before its fields are read, so a failed read leaves it in
    // the record, and UnpackTextChat/UnpackCommChat then reset the record.
    r.pFont = new _STRU_CHAT_FONT;
    if (!in.I32(&r.pFont->nColor) || !in.U8(&r.pFont->byStyle) || !in.Str(&r.pFont->strFaceName))
      return false;
  }
  uint32_t count = 0;
  if (!in.U32(&count) || count > kMaxBlobPictures) return false;
  for (uint32_t i = 0; i < count; ++i) {
    _STRU_CHAT_PICTURE* p = new _STRU_CHAT_PICTURE;
    // Added to the list before its fields are read, for the same reason as the font: a failure
    // leaves it owned by the record that gets reset.
    r.lstPictures.Add(p);
    if (!in.Str(&p->strName) || !in.I32(&p->nValue) || !in.Str(&p->strPath) || !in.Str(&p->strKey))
      return false;
  }
  return in.I32(&r.nTime) && in.U8(&r.byAutoReply) && in.U8(&r.byExtra);
}

}  // namespace

std::string PackTextChat(const _STRU_TEXT_CHAT& record) {
  CWriter w;
  w.U8(kVersion);
  w.U8(kKindText);
  WriteText(w, record);
  return std::move(w.Out());
}

std::string PackCommChat(const _STRU_CMM_CHAT_CM& record) {
  CWriter w;
  w.U8(kVersion);
  w.U8(kKindComm);
  w.I32(record.nCommunityId);
  w.I64(record.i64UserId);
  w.U8(record.byFlag);
  WriteText(w, record.oChat);
  return std::move(w.Out());
}

bool UnpackTextChat(const void* data, size_t size, _STRU_TEXT_CHAT& record) {
  ResetTextChat(record);
  if (!data) return false;
  CReader in(data, size);
  uint8_t version = 0, kind = 0;
  // Each check runs only if the previous one passed; a group blob fails here at the kind byte, and
  // AtEnd rejects a blob with bytes left over.
  bool ok = in.U8(&version) && version == kVersion && in.U8(&kind) && kind == kKindText &&
            ReadText(in, record) && in.AtEnd();
  if (!ok) ResetTextChat(record);
  return ok;
}

bool UnpackCommChat(const void* data, size_t size, _STRU_CMM_CHAT_CM& record) {
  ResetCommChat(record);
  if (!data) return false;
  CReader in(data, size);
  uint8_t version = 0, kind = 0;
  bool ok = in.U8(&version) && version == kVersion && in.U8(&kind) && kind == kKindComm &&
            in.I32(&record.nCommunityId) && in.I64(&record.i64UserId) && in.U8(&record.byFlag) &&
            ReadText(in, record.oChat) && in.AtEnd();
  if (!ok) ResetCommChat(record);
  return ok;
}

// FNV-1a: start from the 64-bit offset basis, then for each byte xor it in and multiply by the FNV
// prime, with wraparound.
int64_t BlobDigest(const std::string& blob) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : blob) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return static_cast<int64_t>(h);
}

}  // namespace hestel
