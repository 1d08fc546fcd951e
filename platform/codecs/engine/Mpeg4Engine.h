// The real codec behind the codec stand-ins: MPEG-4 Part 2 from libavcodec,
// with a 4-byte frame prefix of the stand-ins' own (tag, key flag, frame
// number) so that a decoder notices a lost frame and refuses to decode
// until the next key frame. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace codecengine {

const size_t kPrefixBytes = 4;

struct tagEncoderConfig {
  int width = 0;
  int height = 0;
  int frameRate = 15;     // frames per second
  int keyInterval = 15;   // frames from one key frame to the next; 0 = only the first
  int bitRate = 0;        // bits per second, used when quantizer is 0
  int quantizer = 0;      // 1-31 fixed quantizer; 0 = bit-rate control
};

enum EncodeResult { kEncodeFailed = -1, kOutputTooSmall = -2 };

class CMpeg4Encoder {
 public:
  CMpeg4Encoder() = default;
  ~CMpeg4Encoder();
  CMpeg4Encoder(const CMpeg4Encoder&) = delete;
  CMpeg4Encoder& operator=(const CMpeg4Encoder&) = delete;

  bool Open(const tagEncoderConfig& config);
  void Close();
  // Encodes one I420 picture (planes Y, U, V). A key frame comes at every
  // key interval or when forceKey is set. Returns the bytes written, or an
  // EncodeResult; nothing is written past capacity.
  int Encode(const uint8_t* const planes[3], const int strides[3], bool forceKey, uint8_t* out,
             size_t capacity, bool* key);
  bool IsOpen() const { return m_context != nullptr; }

 private:
  AVCodecContext* m_context = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  int m_keyInterval = 0;
  int64_t m_count = 0;
  uint16_t m_sequence = 0;
  bool m_restart = false;
};

class CMpeg4Decoder {
 public:
  CMpeg4Decoder() = default;
  ~CMpeg4Decoder();
  CMpeg4Decoder(const CMpeg4Decoder&) = delete;
  CMpeg4Decoder& operator=(const CMpeg4Decoder&) = delete;

  bool Open(int width, int height);
  void Close();
  // Decodes one prefixed frame into the decoder's I420 planes (strides
  // width and width / 2). False for damaged data, a frame of another size,
  // or a non-key frame that does not follow the last decoded one.
  bool Decode(const uint8_t* data, size_t length);
  const uint8_t* Plane(int i) const { return m_planes[i]; }
  int Stride(int i) const { return i == 0 ? m_width : m_width / 2; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  AVCodecContext* m_context = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  int m_width = 0, m_height = 0;
  uint8_t* m_buffer = nullptr;
  uint8_t* m_planes[3] = {nullptr, nullptr, nullptr};
  bool m_synced = false;
  uint16_t m_expected = 0;
};

}  // namespace codecengine
