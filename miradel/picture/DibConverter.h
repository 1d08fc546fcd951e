// Converts whole frames described by two DIB headers (snapshots, image
// overlays, previews). Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ColorConverter.h"
#include "DibHeader.h"

class CDibConverter {
 public:
  CDibConverter() = default;
  virtual ~CDibConverter();

  // Copies both headers and makes a converter for the source's size.
  void Configure(const DIBHEADER& source, const DIBHEADER& destination);

  // Same compression, bit count and size: a plain copy. Otherwise a
  // conversion at the source's size. False when the headers are not
  // understood, the geometry differs, or either buffer is too small for
  // the frame its header describes (nothing is then written).
  bool Convert(const uint8_t* source, size_t sourceLength, uint8_t* destination,
               size_t destinationCapacity);

  // Bytes a frame of this header occupies as the converter lays it out.
  static size_t FrameBytes(const DIBHEADER& header);

 private:
  DIBHEADER m_source = {};
  DIBHEADER m_destination = {};
  uint32_t m_sourceCode = 0, m_destinationCode = 0;
  int m_sourceStrides[4] = {0, 0, 0, 0};
  int m_destinationStrides[4] = {0, 0, 0, 0};
  bool m_haveCodes = false;
  std::unique_ptr<CColorConverter> m_converter;
};
