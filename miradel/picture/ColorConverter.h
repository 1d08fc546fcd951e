// Converts whole frames between colour spaces at unchanged size. The route
// (own routine, planar routine or libswscale) is chosen on the first call
// and again whenever the codes change. Portable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ColorSpace.h"
#include "ConvertKernels.h"

class CSwsRoute;

class CColorConverter {
 public:
  enum Route { kNone, kOwn, kPlanar, kSws };

  CColorConverter(int width, int height);
  ~CColorConverter();
  CColorConverter(const CColorConverter&) = delete;
  CColorConverter& operator=(const CColorConverter&) = delete;

  // Converts one frame; returns the frame height, or 0 when the destination
  // code is 0, no route exists or the route could not be carried out.
  int Convert(uint32_t srcCode, uint8_t* const srcPlanes[4], const int srcStrides[4],
              uint32_t dstCode, uint8_t* const dstPlanes[4], const int dstStrides[4]);

  Route CurrentRoute() const { return m_route; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  bool ChooseRoute(uint32_t src, uint32_t dst);
  bool ConvertThroughLibrary(const convert::ConvertJob& job);

  int m_width;
  int m_height;  // rounded down to even
  uint32_t m_lastSrc = 0xFFFFFFFFu;
  uint32_t m_lastDst = 0xFFFFFFFFu;
  Route m_route = kNone;
  convert::ConvertFn m_routine = nullptr;
  std::unique_ptr<CSwsRoute> m_sws;
  std::vector<uint8_t> m_padSrc, m_padDst;
};
