// Conversion through libswscale at unchanged size, for the pairs of colour
// spaces that have no routine of their own. Portable.
#pragma once

#include <cstdint>

struct SwsContext;

// The library's pixel format for the memory layout of a colour space
// (planes already normalised: plane 1 = U, plane 2 = V), or -1.
int SwsFormatOf(uint32_t space);

class CSwsRoute {
 public:
  CSwsRoute() = default;
  ~CSwsRoute();
  CSwsRoute(const CSwsRoute&) = delete;
  CSwsRoute& operator=(const CSwsRoute&) = delete;

  // (Re)makes the context for equal source and destination sizes.
  bool Setup(int width, int height, uint32_t srcSpace, uint32_t dstSpace);
  // True when the library converted the rows 0 to height.
  bool Convert(const uint8_t* const src[3], const int srcStride[3], uint8_t* const dst[3],
               const int dstStride[3]);

 private:
  SwsContext* m_context = nullptr;
  int m_height = 0;
};
