/*
 * Buffers pieces and cuts them into 320-byte chunks, filling at most up to kCapacity before each
 * drain.
 */
#include "NarrowbandFeed.h"

#include <cstring>

int NarrowbandFeed::Give(const uint8_t* data, size_t length, ChunkSink sink, void* context) {
  if (!data || !sink) return 0;
  int chunks = 0;
  while (length > 0) {
    const size_t room = kCapacity - pending_;
    const size_t take = length < room ? length : room;
    std::memcpy(buffer_ + pending_, data, take);
    pending_ += take;
    data += take;
    length -= take;
    chunks += Drain(sink, context);
  }
  return chunks;
}

int NarrowbandFeed::Drain(ChunkSink sink, void* context) {
  size_t offset = 0;
  int chunks = 0;
  // Strictly greater: 700 pending gives chunks at 0 and 320 and keeps 60, while exactly 640 gives
  // one chunk and keeps 320.
  while (pending_ - offset > kChunkBytes) {
    sink(context, buffer_ + offset);
    offset += kChunkBytes;
    ++chunks;
  }
  // At most 320 bytes remain; they move to the front for the next piece.
  std::memmove(buffer_, buffer_ + offset, pending_ - offset);
  pending_ -= offset;
  return chunks;
}
