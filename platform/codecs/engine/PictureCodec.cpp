/*
 * Converts between the callers' picture layouts and I420 planes around the MPEG-4 engine. The
 * encoder imports each input picture into its own plane buffer and hands it to CMpeg4Encoder; the
 * decoder decodes into CMpeg4Decoder's planes and exports them into the caller's layout, writing
 * RGB from the last row upwards. Open must come before Encode or Decode.
 */
#include "PictureCodec.h"

namespace codecengine {

bool CPictureEncoder::Open(PixelLayout layout, const tagEncoderConfig& config) {
  m_layout = layout;
  m_width = config.width;
  m_height = config.height;
  if (m_width <= 0 || m_height <= 0) return false;
  // One zeroed I420 picture; odd sizes fail in the codec's Open that follows.
  m_planes.assign(PictureBytes(PixelLayout::I420, m_width, m_height), 0);
  return m_codec.Open(config);
}

int CPictureEncoder::Encode(const uint8_t* input, uint32_t inputLength, uint8_t* output, size_t capacity, bool* key) {
  // For 320 x 240 RGB24 the input must hold 960 * 240 = 230400 bytes.
  if (!input || inputLength < PictureBytes(m_layout, m_width, m_height)) return kEncodeFailed;
  const int w = m_width, h = m_height;
  uint8_t* y = m_planes.data();
  uint8_t* u = y + w * h;
  uint8_t* v = u + (w / 2) * (h / 2);
  // RGB input is read bottom row first.
  if (!ImportPicture(m_layout, input, PitchOf(m_layout, w), w, h, IsRgb(m_layout), y, u, v)) return kEncodeFailed;
  const uint8_t* planes[3] = {y, u, v};
  const int strides[3] = {w, w / 2, w / 2};
  return m_codec.Encode(planes, strides, false, output, capacity, key);
}

bool CPictureDecoder::Open(PixelLayout layout, int width, int height) {
  m_layout = layout;
  return m_codec.Open(width, height);
}

bool CPictureDecoder::Decode(const uint8_t* input, size_t length, uint8_t* output, size_t room) {
  if (!output || room < PictureSize() || !m_codec.Decode(input, length)) return false;
  const int w = m_codec.Width(), h = m_codec.Height();
  int pitch = PitchOf(m_layout, w);
  uint8_t* start = output;
  // The first image row goes to the last DIB row: with h 240 and pitch 960, start is output +
  // 229440 and the pitch turns negative.
  if (IsRgb(m_layout)) {
    start += static_cast<size_t>(h - 1) * pitch;
    pitch = -pitch;
  }
  return ExportPicture(m_codec.Plane(0), m_codec.Stride(0), m_codec.Plane(1), m_codec.Plane(2), m_codec.Stride(1), w,
                       h, m_layout, start, pitch, false);
}

}  // namespace codecengine
