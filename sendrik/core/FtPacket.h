// The eleven datagram kinds of the file-transfer protocol: one record per
// kind, and an encoder and a decoder per kind built from one field list.
#pragma once

#include <cstdint>

enum FtKind : uint16_t {
  FT_USER_DATA = 0,
  FT_KEEP_ALIVE = 1,
  FT_KEEP_ALIVE_ECHO = 2,
  FT_RESUME_REQUEST = 3,
  FT_RESUME_ANSWER = 4,
  FT_DATA_BLOCK = 5,
  FT_BLOCK_ACK = 6,
  FT_LAST_BLOCK = 7,
  FT_LAST_BLOCK_ACK = 8,
  FT_CANCEL_REQUEST = 9,
  FT_CANCEL_ACK = 10,
  FT_KIND_COUNT = 11,
};

enum {
  FT_BLOCK_SIZE = 1024,
  FT_MAX_USER_DATA = 512,
  FT_NAME_BUFFER = 512,
  FT_PACKET_BUFFER = 1324,       // holds the largest packet of every kind
  FT_USER_DATA_BUFFER = 6 + 512,
  FT_RECEIVE_BUFFER = 2048,
  FT_DATA_BLOCK_SIZE = 1034,
};

// ResumeAnswer statuses.
enum { FT_RESUME_OK = 0, FT_RESUME_REFUSED = -1, FT_RESUME_SIZE_DIFFERS = -2, FT_RESUME_BAD = -3 };

struct tagFtUserData { uint32_t length; uint8_t data[FT_MAX_USER_DATA]; };
struct tagFtKeepAlive { uint32_t clock; };
struct tagFtKeepAliveEcho { uint32_t clock; };
// Which file a receiver's prefix belongs to. A sender knows its file by
// size, time of last change and samples of its first, middle and last
// blocks; a receiver learns that identity from the sender's answer and keeps
// it in the resume file. Older resume files name only a hash of the first
// block, or nothing.
enum FtIdentityKind : uint8_t { FT_IDENTITY_NONE = 0, FT_IDENTITY_FIRST_BLOCK = 1, FT_IDENTITY_FILE = 2 };
struct tagFtIdentity {
  uint8_t kind;
  uint64_t value;  // 32 bits for FT_IDENTITY_FIRST_BLOCK
};

// The identity travels after the first block wanted, only when resuming past
// block 0: 8 bytes for a file's identity, 4 for a first block's hash. Peers
// that do not know it ignore the bytes after the last field.
struct tagFtResumeRequest {
  uint32_t fileSize;
  char name[FT_NAME_BUFFER];
  uint32_t firstBlock;
  tagFtIdentity identity;
};
// A sender with a file open says, after the status, which first block it
// answers and the identity of its file (12 bytes that peers which do not
// know them ignore), so a receiver tells an answer to its latest request
// from a late one and learns what to keep in its resume file.
struct tagFtResumeAnswer {
  int32_t status;
  bool hasDetail;
  uint32_t firstBlock;
  uint64_t fileIdentity;
};
struct tagFtDataBlock { uint32_t index; uint32_t reserved; uint8_t data[FT_BLOCK_SIZE]; };
struct tagFtBlockAck { uint32_t next; uint16_t missing; uint16_t filled; uint16_t bitmap; };
struct tagFtLastBlock { uint32_t index; uint32_t length; uint16_t counter; uint8_t data[FT_BLOCK_SIZE]; };
struct tagFtLastBlockAck { int32_t status; uint16_t counter; };
// CancelRequest carries -1, CancelAck 0.
struct tagFtCancel { int32_t value; };

namespace FtPacket {

// The kind of a datagram, or -1 when it is shorter than 2 bytes or of an
// unknown kind: such datagrams are dropped before any decoder runs.
int KindOf(const void* datagram, int length);

int Encode(const tagFtUserData& r, void* buffer, int capacity);
int Encode(const tagFtKeepAlive& r, void* buffer, int capacity);
int Encode(const tagFtKeepAliveEcho& r, void* buffer, int capacity);
int Encode(const tagFtResumeRequest& r, void* buffer, int capacity);
int Encode(const tagFtResumeAnswer& r, void* buffer, int capacity);
int Encode(const tagFtDataBlock& r, void* buffer, int capacity);
int Encode(const tagFtBlockAck& r, void* buffer, int capacity);
int Encode(const tagFtLastBlock& r, void* buffer, int capacity);
int Encode(const tagFtLastBlockAck& r, void* buffer, int capacity);
int EncodeCancel(uint16_t kind, const tagFtCancel& r, void* buffer, int capacity);

// A DataBlock without copying its 1024 bytes: the header (kind, index,
// reserved) is written in place and the bytes go at FT_DATA_BLOCK_HEADER
// after it; the decoder points into the datagram. The bytes on the wire are
// those of Encode and Decode. Header bytes written, or 1; -1 on failure.
enum { FT_DATA_BLOCK_HEADER = FT_DATA_BLOCK_SIZE - FT_BLOCK_SIZE };
int EncodeDataBlockHeader(uint32_t index, void* buffer, int capacity);
int DecodeDataBlockView(uint32_t* index, const uint8_t** data, const void* datagram, int length);

// Each returns 1, or -1 when the datagram does not hold the kind's fields.
int Decode(tagFtUserData& r, const void* datagram, int length);
int Decode(tagFtKeepAlive& r, const void* datagram, int length);
int Decode(tagFtKeepAliveEcho& r, const void* datagram, int length);
int Decode(tagFtResumeRequest& r, const void* datagram, int length);
int Decode(tagFtResumeAnswer& r, const void* datagram, int length);
int Decode(tagFtDataBlock& r, const void* datagram, int length);
int Decode(tagFtBlockAck& r, const void* datagram, int length);
int Decode(tagFtLastBlock& r, const void* datagram, int length);
int Decode(tagFtLastBlockAck& r, const void* datagram, int length);
int DecodeCancel(tagFtCancel& r, const void* datagram, int length);

}  // namespace FtPacket
