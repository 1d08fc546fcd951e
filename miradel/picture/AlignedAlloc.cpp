#include "AlignedAlloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The block is over-allocated and the distance to the real start is kept
// just before the aligned address, so the same code works on every runtime.
void* AlignedAlloc(size_t bytes) {
  const size_t kAlign = 256;
  if (bytes > SIZE_MAX - kAlign - sizeof(void*)) return nullptr;
  uint8_t* raw = static_cast<uint8_t*>(malloc(bytes + kAlign + sizeof(void*)));
  if (!raw) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
  uintptr_t aligned = (start + kAlign - 1) & ~static_cast<uintptr_t>(kAlign - 1);
  reinterpret_cast<void**>(aligned)[-1] = raw;
  return reinterpret_cast<void*>(aligned);
}

void* AlignedAllocZero(size_t bytes) {
  void* block = AlignedAlloc(bytes);
  if (block) memset(block, 0, bytes);
  return block;
}

void AlignedFree(void* block) {
  if (block) free(static_cast<void**>(block)[-1]);
}
