// Every decoder on arbitrary datagrams; what decodes must encode back to a
// datagram that decodes to the same fields.
#include "FtPacket.h"

#include <cstdlib>
#include <cstring>

namespace {

// Decodes the datagram as R; a negative result means it is not that kind, and nothing more is
// checked. A success must encode again without error and decode back to fields that same()
// accepts, else abort() flags the input.
template <class R>
void RoundTrip(const uint8_t* data, size_t size, bool (*same)(const R&, const R&)) {
  R first;
  // Both records start zeroed, so fields a decoder leaves unset are equal on both sides instead of
  // holding stack leftovers.
  memset(&first, 0, sizeof(first));
  if (FtPacket::Decode(first, data, static_cast<int>(size)) < 0) return;
  uint8_t buffer[FT_PACKET_BUFFER];
  int length = FtPacket::Encode(first, buffer, sizeof(buffer));
  if (length < 0) abort();
  R second;
  memset(&second, 0, sizeof(second));
  if (FtPacket::Decode(second, buffer, length) < 0 || !same(first, second)) abort();
}

bool SameUserData(const tagFtUserData& a, const tagFtUserData& b) {
  // The length limit is tested before memcmp, so with && a length above FT_MAX_USER_DATA fails
  // without reading past data.
  return a.length == b.length && a.length <= FT_MAX_USER_DATA && memcmp(a.data, b.data, a.length) == 0;
}
bool SameResume(const tagFtResumeRequest& a, const tagFtResumeRequest& b) {
  return a.fileSize == b.fileSize && strcmp(a.name, b.name) == 0 && a.firstBlock == b.firstBlock &&
         a.identity.kind == b.identity.kind && a.identity.value == b.identity.value;
}
bool SameData(const tagFtDataBlock& a, const tagFtDataBlock& b) {
  return a.index == b.index && a.reserved == b.reserved && memcmp(a.data, b.data, FT_BLOCK_SIZE) == 0;
}
bool SameAck(const tagFtBlockAck& a, const tagFtBlockAck& b) {
  return a.next == b.next && a.missing == b.missing && a.filled == b.filled && a.bitmap == b.bitmap;
}
bool SameLast(const tagFtLastBlock& a, const tagFtLastBlock& b) {
  // As with user data, length must be at most FT_BLOCK_SIZE before memcmp compares that many
  // bytes.
  return a.index == b.index && a.length == b.length && a.length <= FT_BLOCK_SIZE && a.counter == b.counter &&
         memcmp(a.data, b.data, a.length) == 0;
}
bool SameLastAck(const tagFtLastBlockAck& a, const tagFtLastBlockAck& b) {
  return a.status == b.status && a.counter == b.counter;
}
bool SameAlive(const tagFtKeepAlive& a, const tagFtKeepAlive& b) { return a.clock == b.clock; }
// firstBlock and fileIdentity are compared only when hasDetail is set.
bool SameAnswer(const tagFtResumeAnswer& a, const tagFtResumeAnswer& b) {
  return a.status == b.status && a.hasDetail == b.hasDetail &&
         (!a.hasDetail || (a.firstBlock == b.firstBlock && a.fileIdentity == b.fileIdentity));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Larger inputs are dropped; every other one goes to KindOf and then to each decoder in turn,
  // because any datagram may claim any kind.
  if (size > 4096) return 0;
  FtPacket::KindOf(data, static_cast<int>(size));
  RoundTrip<tagFtUserData>(data, size, SameUserData);
  RoundTrip<tagFtKeepAlive>(data, size, SameAlive);
  RoundTrip<tagFtResumeRequest>(data, size, SameResume);
  RoundTrip<tagFtResumeAnswer>(data, size, SameAnswer);
  RoundTrip<tagFtDataBlock>(data, size, SameData);
  RoundTrip<tagFtBlockAck>(data, size, SameAck);
  RoundTrip<tagFtLastBlock>(data, size, SameLast);
  RoundTrip<tagFtLastBlockAck>(data, size, SameLastAck);
  // Cancel is only decoded, with no round trip.
  tagFtCancel cancel;
  FtPacket::DecodeCancel(cancel, data, static_cast<int>(size));
  return 0;
}
