#pragma once
#include <cstddef>
#include <cstdint>

// Collects narrow-band audio that a caller hands in pieces of any size and
// passes it on in chunks of 320 bytes (20 ms at 8000 Hz). A chunk leaves only
// when more than 320 bytes are pending, so exactly 320 pending bytes wait
// for the next piece. Nothing is ever written past the pending buffer: a
// piece larger than the free space is taken in parts.
class NarrowbandFeed {
 public:
  enum { kCapacity = 10000, kChunkBytes = 320 };
  typedef void (*ChunkSink)(void* context, const uint8_t* chunk);

  // Returns the number of chunks passed to sink.
  int Give(const uint8_t* data, size_t length, ChunkSink sink, void* context);
  size_t Pending() const { return pending_; }
  void Clear() { pending_ = 0; }

 private:
  int Drain(ChunkSink sink, void* context);

  uint8_t buffer_[kCapacity];
  size_t pending_ = 0;
};
