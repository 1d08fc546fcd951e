// The debugging writer of raw images: the file read back has the two
// headers and the pixels as given, and each call takes the next number.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RawBitmapFile.h"
#include "TestOutput.h"

namespace {

// Reads the whole file byte by byte. A file that cannot be opened gives an empty vector, which the
// size assertion then fails on before any header is read.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    for (int c = fgetc(f); c != EOF; c = fgetc(f)) bytes.push_back(uint8_t(c));
    fclose(f);
  }
  return bytes;
}

// Little-endian 32-bit read starting at `at`. The caller must leave four bytes after `at`, which
// the size check guarantees for every offset up to 50.
uint32_t At32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t At16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

// The number in "<prefix>_bmp_<n>.bmp".
int NumberOf(const std::string& path) {
  size_t at = path.rfind("_bmp_");
  // `atoi` starts just past the five characters of "_bmp_". A path without the marker gives -1,
  // which can never exceed `last`, so the count-up check fails.
  return at == std::string::npos ? -1 : atoi(path.c_str() + at + 5);
}

}  // namespace

TEST(RawBitmapFile, TheFileHoldsBothHeadersAndThePixelsAndNumbersCountUp) {
  const std::string prefix = testoutput::Path("raw_frame");
  ASSERT_FALSE(prefix.empty());
  const struct {
    int width, height, bits;
  } cases[] = {{3, 2, 24}, {2, -3, 32}, {5, 1, 16}};
  int last = -1;
  for (const auto& c : cases) {
    // Rows are padded to whole 32-bit words. For 3 pixels at 24 bits: (72 + 31) / 32 = 3 words, so
    // 12 bytes per row and 24 bytes for two rows. For 5 pixels at 16 bits: (80 + 31) / 32 = 3
    // words, again 12 bytes.
    const size_t stride = (size_t(c.bits) * size_t(c.width) + 31) / 32 * 4;
    // The row count is the height's magnitude. For 2 by -3 at 32 bits this gives 8 bytes times 3
    // rows, so 24 bytes.
    const size_t size = stride * size_t(c.height < 0 ? -c.height : c.height);
    std::vector<uint8_t> pixels(size);
    // A pattern that changes from byte to byte, so a shifted, truncated or reordered copy cannot
    // still compare equal.
    for (size_t i = 0; i < size; ++i) pixels[i] = uint8_t(i * 7 + 1);
    const std::string path = WriteRawBitmap(prefix.c_str(), pixels.data(), c.width, c.height, c.bits);
    ASSERT_FALSE(path.empty()) << c.width << "x" << c.height;
    EXPECT_EQ(path.compare(0, prefix.size() + 5, prefix + "_bmp_"), 0) << path;
    const int number = NumberOf(path);
    EXPECT_GT(number, last) << "each file takes the next number";
    last = number;

    const std::vector<uint8_t> file = ReadAll(path);
    // 54 is the 14-byte file header plus the 40-byte information header, followed directly by the
    // pixels.
    ASSERT_EQ(file.size(), 54 + size) << path;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(At32(file, 2), 54 + size) << "the file's size";
    EXPECT_EQ(At32(file, 6), 0u);
    EXPECT_EQ(At32(file, 10), 54u) << "the pixels' offset";
    EXPECT_EQ(At32(file, 14), 40u) << "the information header's size";
    EXPECT_EQ(int32_t(At32(file, 18)), c.width);
    // The height is stored signed and exactly as given, so a negative top-down height stays
    // negative.
    EXPECT_EQ(int32_t(At32(file, 22)), c.height);
    EXPECT_EQ(At16(file, 26), 1u) << "planes";
    EXPECT_EQ(int(At16(file, 28)), c.bits);
    EXPECT_EQ(At32(file, 30), 0u) << "no compression";
    // The image-size field is the padded pixel byte count, not width times height times bytes per
    // pixel.
    EXPECT_EQ(At32(file, 34), size);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), pixels);
    // Removing each file keeps repeated runs from filling the output folder.
    remove(path.c_str());
  }
}

TEST(RawBitmapFile, UnsoundImagesAndUnwritablePlacesGiveNoFile) {
  const std::string prefix = testoutput::Path("raw_frame_refused");
  ASSERT_FALSE(prefix.empty());
  uint8_t pixels[64] = {};
  const struct {
    const char* prefix;
    const void* pixels;
    int width, height, bits;
  } cases[] = {{prefix.c_str(), nullptr, 2, 2, 24}, {prefix.c_str(), pixels, 0, 2, 24},
               {prefix.c_str(), pixels, 2, 0, 24},  {prefix.c_str(), pixels, 2, 2, 12},
               {nullptr, pixels, 2, 2, 24},         {"no/such/folder/frame", pixels, 2, 2, 24}};
  // Each case breaks exactly one thing: no pixels, zero width, zero height, 12 bits, no prefix, or
  // a folder that does not exist. An empty string is the only sign of refusal.
  for (const auto& c : cases)
    EXPECT_EQ(WriteRawBitmap(c.prefix, c.pixels, c.width, c.height, c.bits), "")
        << (c.prefix ? c.prefix : "(null)") << " " << c.width << "x" << c.height << "x" << c.bits;
}
