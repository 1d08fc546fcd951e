// The MPEG-4 engine behind the codec stand-ins: real compression, key
// frames on schedule, loss detection and bounded output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include "DibLayout.h"
#include "Mpeg4Engine.h"
#include "PictureCodec.h"
#include "PictureIO.h"

using namespace codecengine;

namespace {

// A moving gradient with a bright square, as I420.
struct Picture {
  int w, h;
  std::vector<uint8_t> bytes;
  Picture(int width, int height, int t) : w(width), h(height), bytes(width * height * 3 / 2) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool square = x >= 40 + 4 * t && x < 80 + 4 * t && y >= 60 && y < 100;
        bytes[y * w + x] = square ? 220 : static_cast<uint8_t>(30 + (x + y + 2 * t) % 150);
      }
    for (int i = w * h; i < static_cast<int>(bytes.size()); ++i) bytes[i] = static_cast<uint8_t>(110 + i % 30);
  }
  const uint8_t* Plane(int i) const { return bytes.data() + (i == 0 ? 0 : w * h + (i - 1) * (w / 2) * (h / 2)); }
};

double LumaPsnr(const Picture& a, const CMpeg4Decoder& d) {
  double se = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      double e = a.bytes[y * a.w + x] - d.Plane(0)[y * d.Stride(0) + x];
      se += e * e;
    }
  double mse = se / (a.w * a.h);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<uint8_t> EncodeOne(CMpeg4Encoder& enc, const Picture& p, bool* key, size_t capacity = 1 << 20) {
  const uint8_t* planes[3] = {p.Plane(0), p.Plane(1), p.Plane(2)};
  const int strides[3] = {p.w, p.w / 2, p.w / 2};
  std::vector<uint8_t> out(capacity);
  int n = enc.Encode(planes, strides, false, out.data(), out.size(), key);
  out.resize(n > 0 ? n : 0);
  return out;
}

TEST(Mpeg4Engine, CompressesAndRoundTripsWithKeyFramesOnSchedule) {
  tagEncoderConfig c;
  c.width = 320; c.height = 240; c.frameRate = 15; c.keyInterval = 5; c.quantizer = 4;
  CMpeg4Encoder enc;
  ASSERT_TRUE(enc.Open(c));
  CMpeg4Decoder dec;
  ASSERT_TRUE(dec.Open(320, 240));
  size_t keyBytes = 0, otherBytes = 0;
  for (int t = 0; t < 11; ++t) {
    Picture p(320, 240, t);
    bool key = false;
    auto frame = EncodeOne(enc, p, &key);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(t % 5 == 0, key) << t;
    (key ? keyBytes : otherBytes) += frame.size();
    EXPECT_LT(frame.size(), p.bytes.size() / 4);  // real compression
    ASSERT_TRUE(dec.Decode(frame.data(), frame.size())) << t;
    EXPECT_GT(LumaPsnr(p, dec), 30.0) << t;
  }
  EXPECT_GT(keyBytes / 3, otherBytes / 8);  // key frames cost more
}

TEST(Mpeg4Engine, ALostFrameBreaksDecodingUntilTheNextKeyFrame) {
  tagEncoderConfig c;
  c.width = 176; c.height = 144; c.keyInterval = 5; c.bitRate = 200000;
  CMpeg4Encoder enc;
  ASSERT_TRUE(enc.Open(c));
  CMpeg4Decoder dec;
  ASSERT_TRUE(dec.Open(176, 144));
  const bool decodes[] = {true, true, false /* lost */, false, false, true /* key */, true, true};
  for (int t = 0; t < 8; ++t) {
    bool key;
    auto frame = EncodeOne(enc, Picture(176, 144, t), &key);
    if (t == 2) continue;  // never arrives
    EXPECT_EQ(decodes[t], dec.Decode(frame.data(), frame.size())) << t;
  }
}

TEST(Mpeg4Engine, OutputRoomAndDamagedDataAreFailures) {
  tagEncoderConfig c;
  c.width = 160; c.height = 120; c.quantizer = 2;
  CMpeg4Encoder enc;
  ASSERT_TRUE(enc.Open(c));
  Picture p(160, 120, 0);
  const uint8_t* planes[3] = {p.Plane(0), p.Plane(1), p.Plane(2)};
  const int strides[3] = {160, 80, 80};
  std::vector<uint8_t> small(64, 0xEE);
  bool key;
  EXPECT_EQ(kOutputTooSmall, enc.Encode(planes, strides, false, small.data(), 60, &key));
  EXPECT_EQ(0xEE, small[60]);  // nothing past the room given
  auto frame = EncodeOne(enc, p, &key);
  EXPECT_TRUE(key);  // the frame that did not fit was lost: start again
  CMpeg4Decoder dec;
  ASSERT_TRUE(dec.Open(160, 120));
  std::vector<uint8_t> damaged(frame.begin(), frame.begin() + 4);
  for (size_t i = 4; i < frame.size(); ++i) damaged.push_back(static_cast<uint8_t>(i * 151));
  EXPECT_FALSE(dec.Decode(damaged.data(), damaged.size()));
  EXPECT_FALSE(dec.Decode(frame.data(), 3));
  std::vector<uint8_t> untagged = frame;
  untagged[0] ^= 0xFF;
  EXPECT_FALSE(dec.Decode(untagged.data(), untagged.size()));
  EXPECT_TRUE(dec.Decode(frame.data(), frame.size()));
  CMpeg4Decoder other;
  ASSERT_TRUE(other.Open(176, 144));
  EXPECT_FALSE(other.Decode(frame.data(), frame.size()));  // another size
  EXPECT_FALSE(enc.Open(tagEncoderConfig()));              // no size
}

TEST(PictureIO, RgbRowsBottomUpAndPlanarBlocksSurviveARoundTrip) {
  const int w = 32, h = 16;
  std::vector<uint8_t> rgb(w * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(y * w + x) * 3];
      p[0] = static_cast<uint8_t>(y < 8 ? 200 : 40);  // bottom half (first rows) blue
      p[1] = 90;
      p[2] = static_cast<uint8_t>(60 + x * 4);
    }
  std::vector<uint8_t> i420(w * h * 3 / 2), back(rgb.size()), yv12(i420.size());
  uint8_t* y = i420.data();
  uint8_t* u = y + w * h;
  uint8_t* v = u + w * h / 4;
  ASSERT_TRUE(ImportPicture(PixelLayout::RGB24, rgb.data(), w * 3, w, h, true, y, u, v));
  EXPECT_GT(u[(h / 2 - 1) * (w / 2)], 140);  // the top of the picture is the blue half
  ASSERT_TRUE(ExportPicture(y, w, u, v, w / 2, w, h, PixelLayout::RGB24, back.data() + (h - 1) * w * 3, -w * 3, false));
  for (size_t i = 0; i < rgb.size(); ++i) ASSERT_NEAR(rgb[i], back[i], 6) << i;
  ASSERT_TRUE(ExportPicture(y, w, u, v, w / 2, w, h, PixelLayout::YV12, yv12.data(), w, true));
  EXPECT_EQ(y[0], yv12[(h - 1) * w]);                    // flipped rows
  EXPECT_EQ(v[0], yv12[w * h + (h / 2 - 1) * (w / 2)]);  // V comes first in YV12
}

// Found by the decoder fuzz target: libswscale writes whole groups of
// pixels, so a picture whose width is not a multiple of its group was
// written past the end of a buffer of exactly one picture (heap damage).
// Every layout of such sizes now stays inside; the bytes after it keep
// their value.
TEST(PictureCodec, DecodedPicturesOfAnyWidthStayInsideTheirBuffers) {
  const int sizes[][2] = {{6, 4}, {30, 18}, {34, 26}, {50, 2}, {176, 144}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    tagEncoderConfig config;
    config.width = w;
    config.height = h;
    config.quantizer = 8;
    CMpeg4Encoder enc;
    ASSERT_TRUE(enc.Open(config)) << w << "x" << h;
    std::vector<uint8_t> i420(static_cast<size_t>(w) * h + 2 * (w / 2) * (h / 2) + 64, 120);
    const uint8_t* planes[3] = {i420.data(), i420.data() + w * h, i420.data() + w * h + (w / 2) * (h / 2)};
    const int strides[3] = {w, w / 2, w / 2};
    std::vector<uint8_t> frame(1 << 16);
    bool key = false;
    const int n = enc.Encode(planes, strides, false, frame.data(), frame.size(), &key);
    ASSERT_GT(n, 0) << w << "x" << h;
    frame.resize(n);
    // What goes around the overrun is still the picture: an I420 block holds
    // exactly the decoded planes.
    CMpeg4Decoder plain;
    ASSERT_TRUE(plain.Open(w, h));
    ASSERT_TRUE(plain.Decode(frame.data(), frame.size()));
    CPictureDecoder block;
    ASSERT_TRUE(block.Open(PixelLayout::I420, w, h));
    std::vector<uint8_t> i420Out(block.PictureSize());
    ASSERT_TRUE(block.Decode(frame.data(), frame.size(), i420Out.data(), i420Out.size()));
    size_t offset = 0, differing = 0;
    for (int i = 0; i < 3; ++i) {
      const int pw = i ? w / 2 : w, ph = i ? h / 2 : h;
      for (int r = 0; r < ph; ++r)
        for (int c = 0; c < pw; ++c) differing += i420Out[offset + r * pw + c] != plain.Plane(i)[r * plain.Stride(i) + c];
      offset += static_cast<size_t>(pw) * ph;
    }
    EXPECT_EQ(differing, 0u) << w << "x" << h;
    for (int l = 0; l <= static_cast<int>(PixelLayout::RGB555); ++l) {
      const PixelLayout layout = static_cast<PixelLayout>(l);
      CPictureDecoder dec;
      ASSERT_TRUE(dec.Open(layout, w, h));
      const size_t guard = 256;
      std::vector<uint8_t> picture(dec.PictureSize() + guard, 0xA5);
      EXPECT_TRUE(dec.Decode(frame.data(), frame.size(), picture.data(), dec.PictureSize()))
          << w << "x" << h << " layout " << l;
      size_t damaged = 0;
      for (size_t i = dec.PictureSize(); i < picture.size(); ++i) damaged += picture[i] != 0xA5;
      EXPECT_EQ(damaged, 0u) << w << "x" << h << " layout " << l;
    }
  }
}

// Bytes that end where an inaccessible page begins: a read or write past
// the end stops the test at once (the library's own code is not seen by the
// address sanitizer).
class CFencedBytes {
 public:
  explicit CFencedBytes(size_t size) : m_size(size) {
    const size_t page = 4096;
    m_span = ((size + page - 1) / page + 1) * page;
#ifdef _WIN32
    m_base = static_cast<uint8_t*>(VirtualAlloc(nullptr, m_span, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(m_base + m_span - page, page, PAGE_NOACCESS, &old);
#else
    m_base = static_cast<uint8_t*>(mmap(nullptr, m_span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(m_base + m_span - page, page, PROT_NONE);
#endif
  }
  ~CFencedBytes() {
#ifdef _WIN32
    VirtualFree(m_base, 0, MEM_RELEASE);
#else
    munmap(m_base, m_span);
#endif
  }
  uint8_t* data() { return m_base + m_span - 4096 - m_size; }

 private:
  size_t m_size, m_span;
  uint8_t* m_base;
};

// The import reads only the caller's picture and writes only the planes it
// is given, at every width (the library works in whole groups of pixels):
// each buffer ends at an inaccessible page.
TEST(PictureCodec, ImportedPicturesOfAnyWidthStayInsideTheirBuffers) {
  const int sizes[][2] = {{2, 2}, {6, 4}, {30, 18}, {34, 26}, {50, 2}, {176, 144}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    for (int l = 0; l <= static_cast<int>(PixelLayout::RGB555); ++l) {
      const PixelLayout layout = static_cast<PixelLayout>(l);
      const int pitch = IsPlanar(layout) ? w : PitchOf(layout, w);
      const size_t bytes = PictureBytes(layout, w, h);
      CFencedBytes input(bytes), y(static_cast<size_t>(w) * h), u((w / 2) * (h / 2)), v((w / 2) * (h / 2));
      for (size_t i = 0; i < bytes; ++i) input.data()[i] = static_cast<uint8_t>(i * 7 + i / 5);
      EXPECT_TRUE(ImportPicture(layout, input.data(), pitch, w, h, IsRgb(layout), y.data(), u.data(), v.data()))
          << w << "x" << h << " layout " << l;
    }
  }
}

}  // namespace
