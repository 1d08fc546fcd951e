// 256-byte aligned heap blocks for picture buffers. Portable.
#pragma once

#include <cstddef>

void* AlignedAlloc(size_t bytes);
void* AlignedAllocZero(size_t bytes);
void AlignedFree(void* block);
