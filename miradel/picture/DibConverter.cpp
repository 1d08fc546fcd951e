/*
 * Checks two DIB headers against each other and against the buffers, then either copies the frame
 * or hands it to a CColorConverter built for the source size. Configure must run first, since it
 * records both headers with their codes and strides. It also replaces the converter, so the route
 * is chosen afresh.
 */
#include "DibConverter.h"

#include <cstdlib>
#include <cstring>

using namespace cspace;

CDibConverter::~CDibConverter() = default;

namespace {
// Negative heights mark top-down DIBs, so the row count ignores the sign.
int Rows(const DIBHEADER& h) { return std::abs(h.biHeight); }
}  // namespace

size_t CDibConverter::FrameBytes(const DIBHEADER& header) {
  uint32_t code;
  int strides[4];
  if (header.biWidth <= 0 || !ColorSpaceFromHeader(header, &code, strides)) return 0;
  size_t rows = static_cast<size_t>(Rows(header));
  size_t bytes = static_cast<size_t>(strides[0]) * rows;
  const ColorSpaceInfo* info = DescribeColorSpace(code & kSpaceMask);
  // Only planar codes add chroma: YV12 at 6 by 4 is 24 luma bytes plus two 3 by 2 planes, 36 bytes
  // in all.
  if (info->planes == 3)
    for (int i = 1; i < 3; ++i)
      bytes += static_cast<size_t>(strides[0] >> info->xShift[i]) * (rows >> info->yShift[i]);
  return bytes;
}

void CDibConverter::Configure(const DIBHEADER& source, const DIBHEADER& destination) {
  m_source = source;
  m_destination = destination;
  m_converter.reset(new CColorConverter(source.biWidth, Rows(source)));
  m_haveCodes = ColorSpaceFromHeader(source, &m_sourceCode, m_sourceStrides) &&
                ColorSpaceFromHeader(destination, &m_destinationCode, m_destinationStrides);
}

bool CDibConverter::Convert(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                            size_t destinationCapacity) {
  if (!source || !destination) return false;
  // Both frames must describe the same picture; a copy or a conversion
  // between different sizes would read or write outside one of them.
  if (m_source.biWidth != m_destination.biWidth || Rows(m_source) != Rows(m_destination))
    return false;
  if (m_source.biCompression == m_destination.biCompression &&
      m_source.biBitCount == m_destination.biBitCount) {
    // The copy path relies on the two lengths alone and copies the smaller of them.
    size_t bytes = sourceLength < destinationCapacity ? sourceLength : destinationCapacity;
    memcpy(destination, source, bytes);
    return true;
  }
  if (!m_converter || !m_haveCodes) return false;
  if (sourceLength < FrameBytes(m_source) || destinationCapacity < FrameBytes(m_destination))
    return false;
  uint8_t* in[4] = {const_cast<uint8_t*>(source), nullptr, nullptr, nullptr};
  uint8_t* out[4] = {destination, nullptr, nullptr, nullptr};
  // The converter rounds the height down to even, so a one-row frame gives a height of 0 and fails
  // here.
  return m_converter->Convert(m_sourceCode, in, m_sourceStrides, m_destinationCode, out,
                              m_destinationStrides) > 0;
}
