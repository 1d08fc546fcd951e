// The service link's wire: length-prefixed frames, and records carried in
// them field by field (the fields RecordFields.h names, in declaration order).
//
//   frame   = u32 length of what follows | u8 version | u8 kind | payload
//   record  = i32 command | fields: integers little-endian at their own width,
//             texts u32 length + bytes, lists u32 count + items, the optional
//             font u8 0/1 + item
//
// Every read is bounded: a frame longer than kMaxFramePayload, a text longer
// than kMaxWireText, a list longer than kMaxWireItems or than the bytes left,
// a record that does not end exactly at its frame's end, or a command without
// a record is refused. Portable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ProtocolRecords.h"

namespace corvan {

enum {
  kWireVersion = 1,
  kFrameHeaderSize = 6,
  kMaxFramePayload = 256 * 1024,
  kMaxWireText = 64 * 1024,
  kMaxWireItems = 10000,
};

enum EFrameKind : uint8_t {
  FRAME_RECORD = 1,      // a request or a notice
  FRAME_HELLO = 2,       // client: account, nonce, login status
  FRAME_CHALLENGE = 3,   // service: salt, iterations, its nonce
  FRAME_PROOF = 4,       // client: the proof of the password
  FRAME_WELCOME = 5,     // service: its signature; the login notices follow
  FRAME_REFUSED = 6,     // service: the login result code; the link closes
  FRAME_PING = 7,
  FRAME_PONG = 8,
  FRAME_STORED = 9,      // service: a stored notice (u64 number, record)
  FRAME_STORED_ACK = 10, // client: every stored notice up to this number arrived
  FRAME_RECEIPT = 11,    // service: u64 request number, u32 code, u32 ms to wait before a retry
};

// What a receipt says about a request. Requests are numbered per link from
// 1, in the order their FRAME_RECORD frames were sent: a message (1207,
// 1262) hears TAKEN once it is kept in the service's store, and any request
// refused hears why.
enum EReceiptCode : uint32_t {
  RECEIPT_TAKEN = 0,
  RECEIPT_TOO_FAST = 1,     // over the link's request rate or the sender's store budget: retry after the wait
  RECEIPT_INBOX_FULL = 2,   // the receiver has too much waiting
  RECEIPT_SHARE_FULL = 3,   // the sender has too much waiting for that receiver
  RECEIPT_REFUSED = 4,      // not a message the service takes (unknown receiver, too large, not a member)
  RECEIPT_NOT_STORED = 5,   // the store failed: nothing was kept
};

// Appends the record's wire form (command and fields); false for a command
// without record type or a record of another type.
bool EncodeRecord(int command, const _STRU_BASE* record, std::string& out);
// A new record read from exactly size bytes, or null (command set when the
// command could be read). The caller owns the record.
_STRU_BASE* DecodeRecord(const void* data, size_t size, int* command = nullptr);

// A deep copy of a record through its wire form (records are not copyable);
// null when the command has no record or the record is of another type.
_STRU_BASE* CloneRecord(int command, const _STRU_BASE* record);

void AppendFrame(std::string& out, uint8_t kind, const std::string& payload);

struct tagFrame {
  uint8_t version = 0;
  uint8_t kind = 0;
  std::string payload;
};

// Cuts frames out of a byte stream.
class CFrameReader {
 public:
  enum EResult { FRAME, NEED_MORE, TOO_LARGE };
  void Append(const void* data, size_t size);
  // TOO_LARGE: the stream cannot be followed any further.
  EResult Next(tagFrame& frame);
  size_t Buffered() const { return m_buffer.size() - m_start; }
  // The largest payload taken from now on (at most kMaxFramePayload).
  void SetLimit(size_t maxPayload) { m_limit = std::min(maxPayload, size_t(kMaxFramePayload)); }

 private:
  std::string m_buffer;
  size_t m_start = 0;
  size_t m_limit = kMaxFramePayload;
};

// Fields of the control frames.
class CWireWriter {
 public:
  CWireWriter& U8(uint8_t v) { return Put(v, 1); }
  CWireWriter& U16(uint16_t v) { return Put(v, 2); }
  CWireWriter& U32(uint32_t v) { return Put(v, 4); }
  CWireWriter& U64(uint64_t v) { return Put(v, 8); }
  CWireWriter& Text(const std::string& s);
  CWireWriter& Bytes(const void* data, size_t size);
  std::string& Out() { return m_out; }

 private:
  CWireWriter& Put(uint64_t v, int width);
  std::string m_out;
};

class CWireReader {
 public:
  CWireReader(const void* data, size_t size) : m_p(static_cast<const uint8_t*>(data)), m_left(size) {}
  explicit CWireReader(const std::string& s) : CWireReader(s.data(), s.size()) {}
  bool U8(uint8_t& v) { uint64_t x; if (!Get(x, 1)) return false; v = uint8_t(x); return true; }
  bool U16(uint16_t& v) { uint64_t x; if (!Get(x, 2)) return false; v = uint16_t(x); return true; }
  bool U32(uint32_t& v) { uint64_t x; if (!Get(x, 4)) return false; v = uint32_t(x); return true; }
  bool U64(uint64_t& v) { return Get(v, 8); }
  bool Text(std::string& s, size_t maxSize = kMaxWireText);
  bool Bytes(void* out, size_t size);
  size_t Left() const { return m_left; }
  const uint8_t* Position() const { return m_p; }
  bool AtEnd() const { return m_left == 0; }

 private:
  bool Get(uint64_t& v, int width);
  const uint8_t* m_p;
  size_t m_left;
};

}  // namespace corvan
