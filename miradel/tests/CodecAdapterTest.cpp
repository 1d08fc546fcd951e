// The codec adapters over the codec stand-ins: real video through every
// codec id, picture orientation, key-frame dependence and reported failures.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestHeaders.h"
#include "VideoFrameHeader.h"
#include "codecs/DrexoLibrary.h"
#include "codecs/VideoCodec.h"

using testhdr::Header;

namespace {

// The program folder (where the stand-ins are) as Wine sees it.
std::string BinFolder() {
  // MIRADEL_TEST_BIN_DIR is joined after "Z:" as a literal, and every '/' becomes '\', so
  // "/build/bin" becomes "Z:\build\bin".
  std::string path = "Z:" MIRADEL_TEST_BIN_DIR;
  for (char& c : path) if (c == '/') c = '\\';
  return path;
}

class CodecAdapter : public ::testing::Test {
 protected:
  // Each test starts with no injected failure, Drexo unloaded and its folder set to the program
  // folder. Drexo is then loaded on first use within the test.
  void SetUp() override {
    SetEnvironmentVariableA("VESK_CODEC_FAIL", nullptr);
    UnloadDrexo();
    SetDrexoFolder(BinFolder().c_str());
  }
  // The failure variable is cleared again because an assertion that stops a test midway would
  // otherwise leave it set for the next test.
  void TearDown() override { SetEnvironmentVariableA("VESK_CODEC_FAIL", nullptr); }
};

// A bottom-up 24-bit picture: top half reddish, bottom half bluish, with a
// moving bright bar so that frames differ.
std::vector<uint8_t> RgbPicture(int w, int h, int t) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
  for (int row = 0; row < h; ++row) {
    // row is the order in memory. With bottom-up rows, row 0 is displayed last; for example with h
    // = 240, row 0 gives y = 239, in the bluish half.
    int y = h - 1 - row;  // displayed row
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[(static_cast<size_t>(row) * w + x) * 3];
      // The bar is 20 pixels wide and moves 6 pixels per frame: at t 0 it covers x 10 to 29, at t
      // 6 it covers x 46 to 65.
      bool bar = x >= 10 + 6 * t && x < 30 + 6 * t;
      px[0] = bar ? 230 : (y < h / 2 ? 40 : 200);
      px[1] = bar ? 230 : static_cast<uint8_t>(60 + (x % 64));
      px[2] = bar ? 230 : (y < h / 2 ? 200 : 40);
    }
  }
  return p;
}

tagEncoderParams Params(int keyInterval) {
  // Only the key interval changes between tests.
  return tagEncoderParams{1, 15, keyInterval, 90, 80, 400000};
}

VIDEOFORMAT Format(uint32_t compression, int bits, int w, int h) {
  VIDEOFORMAT f = {};
  f.header = Header(compression, bits, w, h);
  return f;
}

// Mean absolute difference between a bottom-up RGB24 picture and a
// bottom-up RGB32 one.
double Difference(const std::vector<uint8_t>& rgb24, const std::vector<uint8_t>& rgb32, int w, int h) {
  // Only the first three bytes of each pixel are compared, so the fourth byte of RGB32 is ignored.
  // Both pictures are bottom-up, so pixel i is the same position in each.
  double sum = 0;
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < 3; ++k) sum += std::fabs(double(rgb24[i * 3 + k]) - rgb32[i * 4 + k]);
  return sum / (w * h * 3);
}

TEST_F(CodecAdapter, EveryCodecRoundTripsRealVideo) {
  const int w = 320, h = 240;
  DIBHEADER input = Header(kBiRgb, 24, w, h);
  VIDEOFORMAT output = Format(kBiRgb, 32, w, h);
  for (int id : {0, 1, 2, 3, 4}) {
    tagEncoderParams params = Params(5);
    CVideoEncoder* enc = CreateEncoder(id, &input, &params);
    CVideoDecoder* dec = CreateDecoder(id, &output);
    ASSERT_NE(nullptr, enc) << id;
    ASSERT_NE(nullptr, dec) << id;
    EXPECT_EQ(id, enc->GetCodecId());
    // picture is exactly one 32-bit output picture; payload leaves generous room.
    std::vector<uint8_t> payload(200000), picture(output.header.biSizeImage);
    for (int t = 0; t < 7; ++t) {
      std::vector<uint8_t> in = RgbPicture(w, h, t);
      CodecFrame e = {in.data(), static_cast<uint32_t>(in.size()), payload.data(), static_cast<uint32_t>(payload.size()), 0};
      ASSERT_TRUE(EncodeFrame(enc, &e)) << id << " frame " << t;
      // With a key interval of 5, frames 0 and 5 of the seven are key frames.
      EXPECT_EQ(t % 5 == 0, e.key == 1) << id << " frame " << t;
      // The payload must be under a fifth of the input: 320*240*3 = 230400 bytes gives a limit of
      // 46080.
      EXPECT_LT(e.outputLength, in.size() / 5) << id;  // compressed
      if (id >= 2) {
        EXPECT_EQ(0, payload[0]) << id;  // RGB input: bottom-up rows
      }
      CodecFrame d = {payload.data(), e.outputLength, picture.data(), static_cast<uint32_t>(picture.size()), 0};
      ASSERT_TRUE(dec->Process(&d)) << id << " frame " << t;
      EXPECT_EQ(picture.size(), d.outputLength) << id;
      // The average error may be at most 6 per channel value.
      EXPECT_LT(Difference(in, picture, w, h), 6.0) << id << " frame " << t;
    }
    DestroyCodec(&enc);
    DestroyCodec(&dec);
    // DestroyCodec also sets the caller's pointer to null.
    EXPECT_EQ(nullptr, enc);
  }
}

TEST_F(CodecAdapter, ZavedFlipsWhenThePayloadsOrientationDiffersFromItsOutput) {
  const int w = 176, h = 144;
  struct { uint32_t inCompression; int inBits; uint32_t outCompression; int outBits; bool redFirstInMemory; } cases[] = {
      {kBiRgb, 24, kBiRgb, 32, false},                          // bottom-up to bottom-up
      {kBiRgb, 24, MakeFourcc('Y', 'U', 'Y', '2'), 16, true},   // bottom-up to top-down: flipped
      {MakeFourcc('Y', 'U', 'Y', '2'), 16, kBiRgb, 32, false},  // top-down to bottom-up: flipped
      {MakeFourcc('Y', 'U', 'Y', '2'), 16, MakeFourcc('U', 'Y', 'V', 'Y'), 16, true},
  };
  for (auto& c : cases) {
    DIBHEADER input = Header(c.inCompression, c.inBits, w, h);
    std::vector<uint8_t> in(input.biSizeImage);
    bool rgbIn = c.inCompression == kBiRgb;
    // Red in the displayed top half, blue in the bottom half.
    for (int row = 0; row < h; ++row) {
      // RGB rows are bottom-up and YUY2 rows top-down, so the displayed row comes from different
      // memory rows. Both inputs end up red at the displayed top.
      int y = rgbIn ? h - 1 - row : row;
      bool top = y < h / 2;
      for (int x = 0; x < w; ++x) {
        if (rgbIn) {
          uint8_t* p = &in[(row * w + x) * 3];
          p[0] = top ? 0 : 255; p[1] = 0; p[2] = top ? 255 : 0;
        } else {
          uint8_t* p = &in[(row * w + x) * 2];
          // In YUY2 each pair holds Y then U for even x, or V for odd x. The top half has V above
          // U, and the bottom half has U above V.
          p[0] = top ? 81 : 41;
          p[1] = static_cast<uint8_t>((x & 1) ? (top ? 240 : 110) : (top ? 90 : 240));
        }
      }
    }
    tagEncoderParams params = Params(10);
    CVideoEncoder* enc = CreateEncoder(2, &input, &params);
    VIDEOFORMAT out = Format(c.outCompression, c.outBits, w, h);
    CVideoDecoder* dec = CreateDecoder(2, &out);
    ASSERT_TRUE(enc && dec);
    std::vector<uint8_t> payload(100000), picture(out.header.biSizeImage);
    CodecFrame e = {in.data(), static_cast<uint32_t>(in.size()), payload.data(), static_cast<uint32_t>(payload.size()), 0};
    ASSERT_TRUE(EncodeFrame(enc, &e));
    // The payload's first byte is 0 for RGB input and 1 for YUY2 input.
    EXPECT_EQ(rgbIn ? 0 : 1, payload[0]);
    CodecFrame d = {payload.data(), e.outputLength, picture.data(), static_cast<uint32_t>(picture.size()), 0};
    ASSERT_TRUE(dec->Process(&d));
    // The first row in memory: red or blue?
    bool red;
    // The check looks at the first row in memory. For RGB it compares R (byte 2) with B (byte 0);
    // for UYVY, V (byte 2) with U (byte 0); for YUY2, V (byte 3) with U (byte 1).
    if (c.outCompression == kBiRgb) red = picture[2] > picture[0];
    else if (c.outCompression == MakeFourcc('U', 'Y', 'V', 'Y')) red = picture[2] > picture[0];  // V > U
    else red = picture[3] > picture[1];                                                            // YUY2: V > U
    EXPECT_EQ(c.redFirstInMemory, red) << std::hex << c.inCompression << " -> " << c.outCompression;
    DestroyCodec(&enc);
    DestroyCodec(&dec);
  }
}

TEST_F(CodecAdapter, ALostNonKeyFrameBreaksDecodingUntilTheNextKeyFrame) {
  const int w = 160, h = 120;
  DIBHEADER input = Header(kBiRgb, 24, w, h);
  VIDEOFORMAT output = Format(kBiRgb, 32, w, h);
  for (int id : {0, 1, 2}) {
    tagEncoderParams params = Params(4);
    CVideoEncoder* enc = CreateEncoder(id, &input, &params);
    CVideoDecoder* dec = CreateDecoder(id, &output);
    ASSERT_TRUE(enc && dec) << id;
    std::vector<uint8_t> payload(100000), picture(output.header.biSizeImage);
    // With a key interval of 4, frames 0 and 4 are key frames. Frame 1 is encoded but never
    // decoded, so frames 2 and 3 fail until key frame 4 restores decoding. decodes[1] is never
    // read.
    const bool decodes[] = {true, false /* lost */, false, false, true, true};
    for (int t = 0; t < 6; ++t) {
      std::vector<uint8_t> in = RgbPicture(w, h, t);
      CodecFrame e = {in.data(), static_cast<uint32_t>(in.size()), payload.data(), static_cast<uint32_t>(payload.size()), 0};
      ASSERT_TRUE(EncodeFrame(enc, &e));
      if (t == 1) continue;
      CodecFrame d = {payload.data(), e.outputLength, picture.data(), static_cast<uint32_t>(picture.size()), 0};
      EXPECT_EQ(decodes[t], dec->Process(&d)) << id << " frame " << t;
    }
    DestroyCodec(&enc);
    DestroyCodec(&dec);
  }
}

TEST_F(CodecAdapter, FailuresAreReportedNotHidden) {
  const int w = 160, h = 120;
  DIBHEADER input = Header(kBiRgb, 24, w, h);
  VIDEOFORMAT output = Format(kBiRgb, 32, w, h);
  tagEncoderParams params = Params(5);
  // Ids 5 and 6 are outside the codecs that exist, so neither side is created.
  EXPECT_EQ(nullptr, CreateEncoder(5, &input, &params));
  EXPECT_EQ(nullptr, CreateDecoder(5, &output));
  EXPECT_EQ(nullptr, CreateEncoder(6, &input, &params));
  EXPECT_EQ(nullptr, CreateDecoder(6, &output));
  // A null encoder is reported as a failure.
  EXPECT_FALSE(EncodeFrame(nullptr, nullptr));
  VIDEOFORMAT uyvy = Format(MakeFourcc('U', 'Y', 'V', 'Y'), 16, w, h);
  EXPECT_EQ(nullptr, CreateDecoder(1, &uyvy));  // not an output of Codexa

  std::vector<uint8_t> in = RgbPicture(w, h, 0), payload(100000), picture(output.header.biSizeImage);
  // Each case names the point where a failure is injected and the codec id; encodeFails marks
  // failures on the encoding side.
  struct { const char* fail; int id; bool encodeFails; } cases[] = {
      {"codexa.encode", 1, true}, {"zavem.encode", 2, true}, {"drexo.encode", 0, true},
      {"codexa.decode", 1, false}, {"zaved.decode", 3, false}, {"drexo.decode", 0, false},
  };
  for (auto& c : cases) {
    CVideoEncoder* enc = CreateEncoder(c.id, &input, &params);
    CVideoDecoder* dec = CreateDecoder(c.id, &output);
    ASSERT_TRUE(enc && dec) << c.fail;
    // The failure is set only after both codecs exist, so creating them is not affected.
    SetEnvironmentVariableA("VESK_CODEC_FAIL", c.fail);
    CodecFrame e = {in.data(), static_cast<uint32_t>(in.size()), payload.data(), static_cast<uint32_t>(payload.size()), 0};
    bool encoded = EncodeFrame(enc, &e);
    EXPECT_EQ(!c.encodeFails, encoded) << c.fail;
    // After a failed encode, the frame is encoded again without the failure so that a valid
    // payload exists.
    if (!encoded) {
      SetEnvironmentVariableA("VESK_CODEC_FAIL", nullptr);
      ASSERT_TRUE(EncodeFrame(enc, &e));
      SetEnvironmentVariableA("VESK_CODEC_FAIL", c.fail);
    }
    // The picture is filled with 0x5A so that any byte a failing decode writes will show.
    std::vector<uint8_t> untouched(picture.size(), 0x5A);
    picture = untouched;
    CodecFrame d = {payload.data(), e.outputLength, picture.data(), static_cast<uint32_t>(picture.size()), 0};
    if (!c.encodeFails) {
      EXPECT_FALSE(dec->Process(&d)) << c.fail;
      EXPECT_EQ(untouched, picture) << c.fail;  // no picture reported or written
    }
    SetEnvironmentVariableA("VESK_CODEC_FAIL", nullptr);
    DestroyCodec(&enc);
    DestroyCodec(&dec);
  }
}

TEST_F(CodecAdapter, EncodersAreToldTheRealRoomAtTheOutput) {
  const int w = 320, h = 240;
  DIBHEADER input = Header(kBiRgb, 24, w, h);
  VIDEOFORMAT output = Format(kBiRgb, 32, w, h);
  std::vector<uint8_t> in = RgbPicture(w, h, 0);
  for (int id : {0, 1, 2}) {
    tagEncoderParams params = Params(5);
    CVideoEncoder* enc = CreateEncoder(id, &input, &params);
    ASSERT_NE(nullptr, enc);
    std::vector<uint8_t> small(48, 0x77);
    // Only 40 of the 48 bytes are offered. The last 8 must stay 0x77, which proves the encoder
    // respected the room it was told about.
    CodecFrame e = {in.data(), static_cast<uint32_t>(in.size()), small.data(), 40, 0};
    EXPECT_FALSE(EncodeFrame(enc, &e)) << id;
    EXPECT_EQ(std::vector<uint8_t>(8, 0x77), std::vector<uint8_t>(small.begin() + 40, small.end())) << id;
    DestroyCodec(&enc);
    // Decoders refuse a room smaller than one picture.
    CVideoDecoder* dec = CreateDecoder(id, &output);
    ASSERT_NE(nullptr, dec);
    // 100 bytes is far below one 160 x 120 picture at 32 bits, which needs 76800 bytes.
    std::vector<uint8_t> payload(100000), picture(100);
    tagEncoderParams again = Params(5);
    CVideoEncoder* enc2 = CreateEncoder(id, &input, &again);
    CodecFrame e2 = {in.data(), static_cast<uint32_t>(in.size()), payload.data(), static_cast<uint32_t>(payload.size()), 0};
    ASSERT_TRUE(EncodeFrame(enc2, &e2));
    CodecFrame d = {payload.data(), e2.outputLength, picture.data(), static_cast<uint32_t>(picture.size()), 0};
    EXPECT_FALSE(dec->Process(&d)) << id;
    DestroyCodec(&dec);
    // A format whose image size is smaller than its geometry: the room is
    // judged by what the codec writes, not by that field.
    VIDEOFORMAT understated = output;
    // biSizeImage says 230400, while 320 x 240 at 32 bits writes 307200. With the buffer sized by
    // that field, the decoder must refuse.
    understated.header.biSizeImage = w * h * 3;
    dec = CreateDecoder(id, &understated);
    ASSERT_NE(nullptr, dec);
    std::vector<uint8_t> short24(understated.header.biSizeImage);
    CodecFrame d2 = {payload.data(), e2.outputLength, short24.data(), static_cast<uint32_t>(short24.size()), 0};
    EXPECT_FALSE(dec->Process(&d2)) << id;
    DestroyCodec(&enc2);
    DestroyCodec(&dec);
  }
}

TEST_F(CodecAdapter, DrexoIsLoadedOnFirstUseFromItsFolderAndVersionChecked) {
  const int w = 160, h = 120;
  DIBHEADER input = Header(kBiRgb, 24, w, h);
  tagEncoderParams params = Params(5);
  // From a folder that does not exist, both creating an encoder and LoadDrexo fail.
  SetDrexoFolder("C:\\no-such-folder");
  EXPECT_EQ(nullptr, CreateEncoder(0, &input, &params));
  EXPECT_FALSE(LoadDrexo());
  SetDrexoFolder(BinFolder().c_str());
  SetEnvironmentVariableA("VESK_CODEC_FAIL", "drexo.version");
  // With the version failure injected, loading is refused and no Drexo entry is available.
  EXPECT_FALSE(LoadDrexo());  // an older codec is refused
  EXPECT_EQ(nullptr, DrexoEncore());
  SetEnvironmentVariableA("VESK_CODEC_FAIL", nullptr);
  // Once the failure is cleared, creating the encoder loads Drexo from the program folder.
  CVideoEncoder* enc = CreateEncoder(0, &input, &params);
  EXPECT_NE(nullptr, enc);
  DestroyCodec(&enc);
}

}  // namespace
