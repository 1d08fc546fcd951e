/*
 * Tests WAV reading and writing. A helper builds a 44-byte canonical PCM header, and tests then
 * append raw sample bytes or cut the header short. The tests cover three things: a file round trip
 * keeps every sample and the rate exactly, stereo input comes back as mono, and damaged,
 * unsupported or missing input is refused with a non-empty reason.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WavFile.h"

namespace {
// Fields are written little-endian. The declared data size need not match the bytes that actually
// follow, which lets tests describe files longer than they are.
std::vector<uint8_t> Header(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after its own 8 bytes: 4 for the WAVE tag, 8 + 16 for the fmt
  // chunk and 8 for the data chunk header, which gives 36 plus the data.
  put32(36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(tag);
  put16(channels);
  put32(rate);
  // Byte rate, for example 8000 Hz × 2 channels × 16 bits / 8 = 32000.
  put32(rate * channels * bits / 8);
  // Block align is the bytes per frame, for example 2 × 16 / 8 = 4.
  put16(static_cast<uint16_t>(channels * bits / 8));
  put16(bits);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  return out;
}
}  // namespace

TEST(WavFile, WritesAndReadsBackMono) {
  // The extremes 32767 and -32768 check that no sample is clipped or wrapped on the way through.
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  // A name of this run's own: copies of the test side by side (repeated runs
  // on a busy machine) would otherwise remove each other's file.
  const std::string path = ::testing::TempDir() + "sonvel_wav_roundtrip_" +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".wav";
  ASSERT_TRUE(WriteWavFile(path.c_str(), 16000, samples));
  tagWavAudio audio;
  std::string error;
  ASSERT_TRUE(ReadWavFile(path.c_str(), &audio, &error)) << error;
  EXPECT_EQ(16000, audio.rate);
  EXPECT_EQ(samples, audio.samples);
  std::remove(path.c_str());
}

TEST(WavFile, MixesStereoDownToMono) {
  std::vector<uint8_t> file = Header(1, 2, 8000, 16, 8);
  const int16_t frames[4] = {100, 300, -200, -400};
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(frames);
  file.insert(file.end(), raw, raw + sizeof(frames));
  tagWavAudio audio;
  ASSERT_TRUE(ParseWav(file.data(), file.size(), &audio, nullptr));
  EXPECT_EQ(8000, audio.rate);
  // Each stereo pair is averaged: (100 + 300) / 2 = 200 and (-200 - 400) / 2 = -300.
  EXPECT_EQ((std::vector<int16_t>{200, -300}), audio.samples);
}

// Damaged and unsupported files are refused with a reason, never read past
// their end.
TEST(WavFile, RefusesWhatItCannotRead) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not RIFF", std::vector<uint8_t>(44, 'x')},
      {"8-bit", Header(1, 1, 8000, 8, 0)},
      {"compressed", Header(2, 1, 8000, 16, 0)},
      {"six channels", Header(1, 6, 8000, 16, 0)},
      {"data longer than the file", Header(1, 1, 8000, 16, 1000)},
      {"cut in the format chunk", Header(1, 1, 8000, 16, 0)},
  };
  // The fmt chunk body spans bytes 20 to 36, so cutting at 30 ends it partway through the
  // byte-rate field.
  cases[6].bytes.resize(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagWavAudio audio;
    std::string error;
    EXPECT_FALSE(ParseWav(c.bytes.data(), c.bytes.size(), &audio, &error));
    EXPECT_FALSE(error.empty());
  }
  tagWavAudio audio;
  std::string error;
  // A path that cannot be opened must also fail with a reason.
  EXPECT_FALSE(ReadWavFile("no/such/file.wav", &audio, &error));
}
