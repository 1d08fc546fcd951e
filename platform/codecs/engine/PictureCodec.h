// The engine for stand-ins that take and give whole pictures (Codexa,
// Drexo): conversion from and to the codec's planes around the MPEG-4
// engine. RGB pictures are DIBs, bottom row first. Portable.
#pragma once

#include <cstdint>
#include <vector>

#include "DibLayout.h"
#include "Mpeg4Engine.h"

namespace codecengine {

class CPictureEncoder {
 public:
  bool Open(PixelLayout layout, const tagEncoderConfig& config);
  // Bytes written, or an EncodeResult (also for a short input).
  int Encode(const uint8_t* input, uint32_t inputLength, uint8_t* output, size_t capacity, bool* key);

 private:
  CMpeg4Encoder m_codec;
  PixelLayout m_layout = PixelLayout::I420;
  int m_width = 0, m_height = 0;
  std::vector<uint8_t> m_planes;
};

class CPictureDecoder {
 public:
  bool Open(PixelLayout layout, int width, int height);
  // Decodes into one picture at output; false for damaged or lost data and
  // when the room is smaller than a picture.
  bool Decode(const uint8_t* input, size_t length, uint8_t* output, size_t room);
  uint32_t PictureSize() const { return PictureBytes(m_layout, m_codec.Width(), m_codec.Height()); }

 private:
  CMpeg4Decoder m_codec;
  PixelLayout m_layout = PixelLayout::RGB32;
};

}  // namespace codecengine
