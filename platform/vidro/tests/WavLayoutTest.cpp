// The WAV reader: the codings it plays, the chunks it walks past, and a
// table of damaged files that each give their own failure.
#include <gtest/gtest.h>

#include "WavBuilder.h"
#include "WavLayout.h"

using namespace vidro;
using namespace vidrotest;

namespace {

// Each read works on its own CMemorySource copy of the bytes.
EWavResult Read(const std::vector<uint8_t>& bytes, tagWavLayout* layout) {
  CMemorySource source(bytes.data(), bytes.size());
  return ReadWavLayout(source, layout);
}

TEST(WavLayout, ReadsEveryCodingItPlays) {
  struct {
    tagWavSpec spec;
  } cases[] = {
      {{1, 1, 8000, 8}},   {{1, 2, 11025, 8}},  {{1, 1, 16000, 16}}, {{1, 2, 44100, 16}},
      {{1, 1, 48000, 24}}, {{1, 2, 22050, 32}}, {{3, 2, 32000, 32}}, {{0xFFFE, 2, 44100, 16}},
  };
  // Extensible (0xFFFE) must read as PCM, the coding named in its sub-format. 0.25 s gives rate /
  // 4 frames, e.g. 11025 at 44100.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.spec.coding) + " " + std::to_string(c.spec.channels) + "ch " +
                 std::to_string(c.spec.rate) + " " + std::to_string(c.spec.bits) + "bit");
    auto bytes = MakeWav(c.spec, Tone(440, c.spec.rate, 0.25));
    tagWavLayout layout;
    ASSERT_EQ(WAV_OK, Read(bytes, &layout));
    EXPECT_EQ(c.spec.coding == 3 ? WAV_CODING_FLOAT : WAV_CODING_PCM, layout.coding);
    EXPECT_EQ(c.spec.channels, layout.channels);
    EXPECT_EQ(c.spec.rate, layout.rate);
    EXPECT_EQ(c.spec.bits, layout.bits);
    EXPECT_EQ(uint64_t(c.spec.rate / 4), layout.frames);
    EXPECT_NEAR(0.25, layout.Seconds(), 1.0 / c.spec.rate);
    // The data chunk is the file's last, so it starts at the file size minus its frame bytes.
    EXPECT_EQ(bytes.size() - layout.frames * uint64_t(layout.frameBytes), layout.dataOffset);
  }
}

TEST(WavLayout, WalksPastOtherChunksWithOddLengths) {
  tagWavSpec s;
  // The 7-byte LIST chunk is followed by a pad byte, so the format chunk is found only if the walk
  // skips it. 0.1 s at 16000 is 1600 frames.
  auto bytes = Riff({Chunk("LIST", std::vector<uint8_t>(7, 'x')), Chunk("fmt ", FormatChunk(s)),
                     Chunk("fact", std::vector<uint8_t>(4, 0)), Chunk("data", SampleBytes(s, Tone(100, 16000, 0.1)))});
  tagWavLayout layout;
  ASSERT_EQ(WAV_OK, Read(bytes, &layout));
  EXPECT_EQ(1600u, layout.frames);
}

TEST(WavLayout, ARecordingCutShortKeepsTheFramesThatArePresent) {
  tagWavSpec s;
  s.channels = 2;
  auto bytes = MakeWav(s, Tone(100, 16000, 0.1));  // 1600 frames of 4 bytes
  // 6394 of the 6400 data bytes remain: 1598 whole frames, with the partial frame dropped.
  bytes.resize(bytes.size() - 6);                  // one and a half frames gone
  tagWavLayout layout;
  ASSERT_EQ(WAV_OK, Read(bytes, &layout));
  EXPECT_EQ(1598u, layout.frames);
}

TEST(WavLayout, DamagedFilesGiveTheirFailure) {
  tagWavSpec good;
  auto sound = SampleBytes(good, Tone(100, 16000, 0.01));
  auto withFormat = [&](tagWavSpec s, std::vector<uint8_t> data) {
    return Riff({Chunk("fmt ", FormatChunk(s)), Chunk("data", data)});
  };
  auto spec = [](int coding, int channels, int rate, int bits) {
    tagWavSpec s;
    s.coding = coding;
    s.channels = channels;
    s.rate = rate;
    s.bits = bits;
    return s;
  };
  std::vector<uint8_t> badBlock = FormatChunk(good);
  // Byte 12 of the format body is the block align, and 3 differs from the 1 × 16 / 8 = 2 that
  // ReadFormat requires.
  badBlock[12] = 3;  // block align 3 for 16-bit mono
  std::vector<uint8_t> otherGuid = FormatChunk(spec(0xFFFE, 1, 16000, 16));
  // Changing the coding at byte 24 and a tail byte at byte 30 makes the GUID fail the tail
  // comparison, so it is refused before its coding is looked at.
  otherGuid[24] = 2;
  otherGuid[30] = 0x11;
  std::vector<uint8_t> fmtRunsOver = Riff({Chunk("fmt ", FormatChunk(good))});
  // Byte 16 is the low byte of the fmt chunk's length (the 12-byte head plus its 4-byte id). 0xF0
  // there makes the body longer than what follows.
  fmtRunsOver[16] = 0xF0;  // its length far past the end
  std::vector<uint8_t> rifx = MakeWav(good, Tone(100, 16000, 0.01));
  // RIFX fails the RIFF comparison. An 8-byte file fails too, being shorter than the 12-byte head.
  rifx[3] = 'X';

  struct {
    const char* name;
    std::vector<uint8_t> bytes;
    EWavResult expected;
  } cases[] = {
      {"empty", {}, WAV_NOT_RIFF},
      {"only the RIFF head", std::vector<uint8_t>(rifx.begin(), rifx.begin() + 8), WAV_NOT_RIFF},
      {"big-endian RIFX", rifx, WAV_NOT_RIFF},
      {"no chunks", Riff({}), WAV_NO_FORMAT},
      {"data before format", Riff({Chunk("data", sound), Chunk("fmt ", FormatChunk(good))}), WAV_NO_FORMAT},
      {"format too short", Riff({Chunk("fmt ", std::vector<uint8_t>(14, 1)), Chunk("data", sound)}), WAV_BAD_FORMAT},
      {"format past the end", fmtRunsOver, WAV_BAD_FORMAT},
      {"block align wrong", Riff({Chunk("fmt ", badBlock), Chunk("data", sound)}), WAV_BAD_FORMAT},
      {"no channels", withFormat(spec(1, 0, 16000, 16), sound), WAV_UNSUPPORTED},
      {"nine channels", withFormat(spec(1, 9, 16000, 16), sound), WAV_UNSUPPORTED},
      {"rate 0", withFormat(spec(1, 1, 0, 16), sound), WAV_UNSUPPORTED},
      {"rate 1 GHz", withFormat(spec(1, 1, 1000000000, 16), sound), WAV_UNSUPPORTED},
      {"12 bits", withFormat(spec(1, 1, 16000, 12), sound), WAV_UNSUPPORTED},
      {"ADPCM", withFormat(spec(2, 1, 16000, 4), sound), WAV_UNSUPPORTED},
      {"64-bit float", withFormat(spec(3, 1, 16000, 64), sound), WAV_UNSUPPORTED},
      {"extensible, not PCM", Riff({Chunk("fmt ", otherGuid), Chunk("data", sound)}), WAV_UNSUPPORTED},
      {"no data chunk", Riff({Chunk("fmt ", FormatChunk(good))}), WAV_NO_DATA},
      {"empty data", withFormat(good, {}), WAV_NO_DATA},
      {"half a frame", withFormat(spec(1, 2, 16000, 16), {1, 2, 3}), WAV_NO_DATA},
  };
  // Channel and rate ranges are checked before bits and block align, so "no channels" and "rate 0"
  // give WAV_UNSUPPORTED. Three data bytes of 4-byte stereo frames make 0 frames, hence
  // WAV_NO_DATA.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tagWavLayout layout;
    EXPECT_EQ(c.expected, Read(c.bytes, &layout));
    // Each expected failure must have a text to show.
    EXPECT_STRNE("", WavResultText(c.expected));
  }
}

}  // namespace
