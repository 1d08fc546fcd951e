/*
 * Encodes and decodes the eleven datagram kinds through one ByteStream. Each kind has one Fields
 * overload that writes the record's fields in write mode and fills them in read mode, so the
 * encoder and decoder share the same layout. EncodeKind and DecodeKind put the 2-byte kind in
 * front and run that list, and the typed Encode and Decode functions pick the kind and reset
 * optional fields. Optional trailing fields (the resume identity and the answer's detail) are read
 * only when enough bytes remain. DataBlocks also have a header-only path that writes or reads the
 * 10 header bytes in place and leaves the 1024 payload bytes where the caller keeps them.
 */
#include "FtPacket.h"

#include "ByteStream.h"

namespace {

// The ByteStream calls report success as a positive count, so zero and negatives both count as
// failure here.
bool Ok(int r) { return r > 0; }

// Field lists, shared by the encoder (write mode) and the decoder (read mode).
bool Fields(ByteStream& s, tagFtUserData& r) {
  // The 4-byte length comes first and says how many data bytes follow. The record's data holds at
  // most FT_MAX_USER_DATA (512) bytes, the bound passed with it.
  return Ok(s.U32(r.length)) && Ok(s.Bytes(r.data, r.length, FT_MAX_USER_DATA));
}
bool Fields(ByteStream& s, tagFtKeepAlive& r) { return Ok(s.U32(r.clock)); }
bool Fields(ByteStream& s, tagFtKeepAliveEcho& r) { return Ok(s.U32(r.clock)); }
// A 64-bit value as two u32, low half first.
bool U64(ByteStream& s, uint64_t& value) {
  // In write mode the halves come from value. In read mode the stream overwrites them and they are
  // joined back: halves 2 then 1 give 0x0000000100000002.
  uint32_t low = static_cast<uint32_t>(value), high = static_cast<uint32_t>(value >> 32);
  if (!Ok(s.U32(low)) || !Ok(s.U32(high))) return false;
  value = (static_cast<uint64_t>(high) << 32) | low;
  return true;
}
bool Fields(ByteStream& s, tagFtResumeRequest& r) {
  if (!Ok(s.U32(r.fileSize)) || !Ok(s.String(r.name, FT_NAME_BUFFER)) || !Ok(s.U32(r.firstBlock)))
    return false;
  // When reading, the kind comes from the bytes left after firstBlock: 8 or more give a file
  // identity, 4 to 7 a first-block hash, and fewer give none. When writing, the record's own kind
  // decides what goes out.
  if (!s.IsWriting()) r.identity.kind = s.Remaining() >= 8   ? FT_IDENTITY_FILE
                                        : s.Remaining() >= 4 ? FT_IDENTITY_FIRST_BLOCK
                                                             : FT_IDENTITY_NONE;
  if (r.identity.kind == FT_IDENTITY_FILE) return U64(s, r.identity.value);
  if (r.identity.kind == FT_IDENTITY_FIRST_BLOCK) {
    // The hash travels as 4 bytes, so only the low 32 bits of value are written. When reading, the
    // 32-bit hash replaces value and leaves its upper half zero.
    uint32_t hash = static_cast<uint32_t>(r.identity.value);
    if (!Ok(s.U32(hash))) return false;
    r.identity.value = hash;
  }
  return true;
}
bool Fields(ByteStream& s, tagFtResumeAnswer& r) {
  if (!Ok(s.I32(r.status))) return false;
  // The detail is 12 bytes: firstBlock (4) and the identity (8). With fewer bytes left the answer
  // is a plain status, and the reset fields stay zero.
  if (!s.IsWriting()) r.hasDetail = s.Remaining() >= 12;
  return !r.hasDetail || (Ok(s.U32(r.firstBlock)) && U64(s, r.fileIdentity));
}
bool Fields(ByteStream& s, tagFtDataBlock& r) {
  // The payload is always exactly 1024 bytes, so the whole datagram is 2 + 4 + 4 + 1024 = 1034
  // bytes, FT_DATA_BLOCK_SIZE.
  return Ok(s.U32(r.index)) && Ok(s.U32(r.reserved)) &&
         Ok(s.Bytes(r.data, FT_BLOCK_SIZE, FT_BLOCK_SIZE));
}
bool Fields(ByteStream& s, tagFtBlockAck& r) {
  return Ok(s.U32(r.next)) && Ok(s.U16(r.missing)) && Ok(s.U16(r.filled)) && Ok(s.U16(r.bitmap));
}
bool Fields(ByteStream& s, tagFtLastBlock& r) {
  // Unlike a DataBlock, the last block carries its own length, which can be at most FT_BLOCK_SIZE.
  return Ok(s.U32(r.index)) && Ok(s.U32(r.length)) && Ok(s.U16(r.counter)) &&
         Ok(s.Bytes(r.data, r.length, FT_BLOCK_SIZE));
}
bool Fields(ByteStream& s, tagFtLastBlockAck& r) { return Ok(s.I32(r.status)) && Ok(s.U16(r.counter)); }
bool Fields(ByteStream& s, tagFtCancel& r) { return Ok(s.I32(r.value)); }

template <class R>
int EncodeKind(uint16_t kind, const R& record, void* buffer, int capacity) {
  // The record is copied because Fields takes a mutable record for reading; the caller's record is
  // left untouched.
  R copy = record;  // the field list is shared with the decoder, so it takes a mutable record
  ByteStream s;
  s.Init(buffer, capacity, ByteStream::kWrite);
  if (!Ok(s.U16(kind)) || !Fields(s, copy)) return -1;
  // Size is the number of bytes written, which is the datagram's length.
  return s.Size();
}

template <class R>
int DecodeKind(R& record, const void* datagram, int length) {
  ByteStream s;
  s.Init(const_cast<void*>(datagram), length, ByteStream::kRead);  // read mode never writes
  uint16_t kind = 0;
  // The kind is read only to step past it and is not compared with R's kind, so the decoder must
  // be chosen by KindOf first. Bytes after the last field are ignored.
  if (!Ok(s.U16(kind))) return -1;
  return Fields(s, record) ? 1 : -1;
}

}  // namespace

namespace FtPacket {

int KindOf(const void* datagram, int length) {
  if (!datagram || length < 2) return -1;
  const uint8_t* b = static_cast<const uint8_t*>(datagram);
  // The low byte comes first: bytes 05 00 give 5, and 0B 00 gives 11, which equals FT_KIND_COUNT
  // and so returns -1.
  int kind = b[0] | (b[1] << 8);
  return kind < FT_KIND_COUNT ? kind : -1;
}

int Encode(const tagFtUserData& r, void* b, int c) { return EncodeKind(FT_USER_DATA, r, b, c); }
int Encode(const tagFtKeepAlive& r, void* b, int c) { return EncodeKind(FT_KEEP_ALIVE, r, b, c); }
int Encode(const tagFtKeepAliveEcho& r, void* b, int c) { return EncodeKind(FT_KEEP_ALIVE_ECHO, r, b, c); }
int Encode(const tagFtResumeRequest& r, void* b, int c) { return EncodeKind(FT_RESUME_REQUEST, r, b, c); }
int Encode(const tagFtResumeAnswer& r, void* b, int c) { return EncodeKind(FT_RESUME_ANSWER, r, b, c); }
int Encode(const tagFtDataBlock& r, void* b, int c) { return EncodeKind(FT_DATA_BLOCK, r, b, c); }
int Encode(const tagFtBlockAck& r, void* b, int c) { return EncodeKind(FT_BLOCK_ACK, r, b, c); }
int Encode(const tagFtLastBlock& r, void* b, int c) { return EncodeKind(FT_LAST_BLOCK, r, b, c); }
int Encode(const tagFtLastBlockAck& r, void* b, int c) { return EncodeKind(FT_LAST_BLOCK_ACK, r, b, c); }
// Both cancel kinds share tagFtCancel, so the kind is a parameter, and any other kind is refused.
int EncodeCancel(uint16_t kind, const tagFtCancel& r, void* b, int c) {
  if (kind != FT_CANCEL_REQUEST && kind != FT_CANCEL_ACK) return -1;
  return EncodeKind(kind, r, b, c);
}

int EncodeDataBlockHeader(uint32_t index, void* b, int c) {
  // The capacity must hold the whole 1034-byte datagram, but only the 10 header bytes (2 kind + 4
  // index + 4 reserved) are written, and the stream is limited to those 10.
  if (c < FT_DATA_BLOCK_SIZE) return -1;
  ByteStream s;
  s.Init(b, FT_DATA_BLOCK_HEADER, ByteStream::kWrite);
  uint16_t kind = FT_DATA_BLOCK;
  uint32_t reserved = 0;
  if (!Ok(s.U16(kind)) || !Ok(s.U32(index)) || !Ok(s.U32(reserved))) return -1;
  return s.Size();
}

int DecodeDataBlockView(uint32_t* index, const uint8_t** data, const void* d, int n) {
  // The length must cover the whole 1034-byte block, yet only the header is parsed. data then
  // points 10 bytes into the datagram and is usable only while the datagram is.
  if (!d || n < FT_DATA_BLOCK_SIZE) return -1;
  ByteStream s;
  s.Init(const_cast<void*>(d), FT_DATA_BLOCK_HEADER, ByteStream::kRead);  // read mode never writes
  uint16_t kind = 0;
  uint32_t reserved = 0;
  if (!Ok(s.U16(kind)) || !Ok(s.U32(*index)) || !Ok(s.U32(reserved))) return -1;
  *data = static_cast<const uint8_t*>(d) + FT_DATA_BLOCK_HEADER;
  return 1;
}

int Decode(tagFtUserData& r, const void* d, int n) {
  // The length is reset so that decoding starts from an empty record.
  r.length = 0;
  return DecodeKind(r, d, n);
}
int Decode(tagFtKeepAlive& r, const void* d, int n) { return DecodeKind(r, d, n); }
int Decode(tagFtKeepAliveEcho& r, const void* d, int n) { return DecodeKind(r, d, n); }
int Decode(tagFtResumeRequest& r, const void* d, int n) {
  // The identity is reset so that a request with no identity bytes decodes with kind none and
  // value 0.
  r.identity.kind = FT_IDENTITY_NONE;
  r.identity.value = 0;
  return DecodeKind(r, d, n);
}
int Decode(tagFtResumeAnswer& r, const void* d, int n) {
  // These are reset so that an answer without the 12 detail bytes decodes with hasDetail false and
  // zeros.
  r.hasDetail = false;
  r.firstBlock = 0;
  r.fileIdentity = 0;
  return DecodeKind(r, d, n);
}
int Decode(tagFtDataBlock& r, const void* d, int n) { return DecodeKind(r, d, n); }
int Decode(tagFtBlockAck& r, const void* d, int n) { return DecodeKind(r, d, n); }
int Decode(tagFtLastBlock& r, const void* d, int n) { return DecodeKind(r, d, n); }
int Decode(tagFtLastBlockAck& r, const void* d, int n) { return DecodeKind(r, d, n); }
int DecodeCancel(tagFtCancel& r, const void* d, int n) { return DecodeKind(r, d, n); }

}  // namespace FtPacket
