// The player core on a clock of the test's own: every coding and rate comes
// out as the call's 16-kHz mono PCM with the tone's pitch and level, the
// position follows the clock through pause, seek and stop, the PCM handed
// out follows the position, and the volume scales it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CWavPlayer.h"
#include "WavBuilder.h"

using namespace vidro;
using namespace vidrotest;

namespace {

class Player : public ::testing::Test {
 protected:
  Player() : player([this] { return now; }) {}
  EWavResult Open(const std::vector<uint8_t>& bytes) {
    return player.Open(std::unique_ptr<IByteSource>(new CMemorySource(bytes.data(), bytes.size())));
  }
  // Everything the player hands out while the clock runs to the end, 20 ms
  // at a time, as 16-bit samples.
  std::vector<int16_t> PlayAll() {
    std::vector<int16_t> all;
    uint8_t frame[640];
    for (int i = 0; i < 1000 && player.Position() < player.Duration(); ++i) {
      now += 20;
      int n = player.ReadAudio(frame, sizeof(frame));
      for (int k = 0; k + 1 < n; k += 2) all.push_back(int16_t(frame[k] | (frame[k + 1] << 8)));
    }
    uint8_t rest[640];
    while (int n = player.ReadAudio(rest, sizeof(rest)))
      for (int k = 0; k + 1 < n; k += 2) all.push_back(int16_t(rest[k] | (rest[k + 1] << 8)));
    return all;
  }
  // The first 16-bit sample of the next read.
  int NextSample() {
    uint8_t two[2];
    return player.ReadAudio(two, 2) == 2 ? int16_t(two[0] | (two[1] << 8)) : -99999;
  }

  int64_t now = 1000;
  CWavPlayer player;
};

// 16 kHz mono where every tenth of a second holds its number x 100.
std::vector<uint8_t> StepFile(double seconds) {
  tagWavSpec s;
  std::vector<uint8_t> data;
  for (int i = 0; i < int(seconds * 16000); ++i) Put(data, uint32_t((i / 1600) * 100), 2);
  return Riff({Chunk("fmt ", FormatChunk(s)), Chunk("data", data)});
}

TEST_F(Player, EveryCodingAndRateBecomesTheCallsFormatWithTheTonesPitchAndLevel) {
  const tagWavSpec specs[] = {
      {1, 1, 8000, 8},   {1, 2, 11025, 8},  {1, 1, 16000, 16}, {1, 2, 22050, 16},
      {1, 2, 44100, 16}, {1, 1, 48000, 24}, {3, 2, 32000, 32}, {0xFFFE, 1, 12000, 32},
  };
  for (const tagWavSpec& s : specs) {
    SCOPED_TRACE(std::to_string(s.channels) + "ch " + std::to_string(s.rate) + " " + std::to_string(s.bits) + "bit");
    ASSERT_EQ(WAV_OK, Open(MakeWav(s, Tone(1000, s.rate, 1.0, 0.5))));
    ASSERT_TRUE(player.Play());
    std::vector<int16_t> out = PlayAll();
    // One second at 16 kHz, short of at most one resampler block.
    EXPECT_NEAR(16000.0, double(out.size()), 450.0);
    ASSERT_GT(out.size(), 15000u);
    // Away from the edges: 1000 Hz has 2000 zero crossings a second, and a
    // sine of half scale an RMS of 0.5 / sqrt(2) of full scale.
    int crossings = 0;
    double power = 0;
    const size_t from = 2000, to = 14000;
    for (size_t i = from; i < to; ++i) {
      if ((out[i - 1] < 0) != (out[i] < 0)) ++crossings;
      power += double(out[i]) * out[i];
    }
    EXPECT_NEAR(1500.0, crossings, 15.0);  // 0.75 s
    EXPECT_NEAR(0.5 / std::sqrt(2.0), std::sqrt(power / double(to - from)) / 32767.0, 0.02);
    player.Close();
  }
}

TEST_F(Player, TheCallsOwnFormatPassesUnchanged) {
  tagWavSpec s;
  auto tone = Tone(700, 16000, 0.5, 0.3);
  ASSERT_EQ(WAV_OK, Open(MakeWav(s, tone)));
  player.Play();
  std::vector<int16_t> out = PlayAll();
  ASSERT_EQ(tone.size(), out.size());
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(std::llround(tone[i] * 32767), out[i]) << i;
}

TEST_F(Player, StereoEightBitOutputCarriesTheSoundOnBothChannels) {
  tagPcmFormat stereo;
  stereo.rate = 16000;
  stereo.channels = 2;
  stereo.bits = 8;
  ASSERT_TRUE(player.SetOutputFormat(stereo));
  tagWavSpec s;
  ASSERT_EQ(WAV_OK, Open(MakeWav(s, Tone(500, 16000, 0.2, 0.5))));
  player.Play();
  uint8_t out[400];
  ASSERT_EQ(400, player.ReadAudio(out, sizeof(out)));
  int low = 255, high = 0;
  for (int i = 0; i < 400; i += 2) {
    EXPECT_EQ(out[i], out[i + 1]);
    low = std::min<int>(low, out[i]);
    high = std::max<int>(high, out[i]);
  }
  EXPECT_NEAR(128 - 64, low, 3);
  EXPECT_NEAR(128 + 63, high, 3);
  // Odd byte counts give whole frames only.
  EXPECT_EQ(2, player.ReadAudio(out, 3));
}

TEST_F(Player, ThePositionFollowsTheClockThroughPauseSeekAndStop) {
  ASSERT_EQ(WAV_OK, Open(StepFile(10.0)));
  EXPECT_DOUBLE_EQ(10.0, player.Duration());
  EXPECT_EQ(CWavPlayer::STOPPED, player.State());
  ASSERT_TRUE(player.Start());
  EXPECT_EQ(CWavPlayer::PAUSED, player.State());
  ASSERT_TRUE(player.Play());
  now += 2500;
  EXPECT_DOUBLE_EQ(2.5, player.Position());
  ASSERT_TRUE(player.Pause());
  now += 1000;
  EXPECT_DOUBLE_EQ(2.5, player.Position());
  EXPECT_EQ(0, NextSample() + 99999) << "nothing is handed out while paused";
  ASSERT_TRUE(player.Play());
  now += 500;
  EXPECT_DOUBLE_EQ(3.0, player.Position());
  ASSERT_TRUE(player.Seek(7.0));
  EXPECT_DOUBLE_EQ(7.0, player.Position());
  EXPECT_EQ(7000, NextSample()) << "the sound follows the seek";
  ASSERT_TRUE(player.SeekBy(CWavPlayer::kSeekStep));
  EXPECT_DOUBLE_EQ(10.0, player.Position()) << "limited to the file";
  ASSERT_TRUE(player.SeekBy(-100.0));
  EXPECT_DOUBLE_EQ(0.0, player.Position());
  EXPECT_FALSE(player.Seek(std::nan("")));
  now += 99000;
  EXPECT_DOUBLE_EQ(10.0, player.Position()) << "the clock stops at the end";
  ASSERT_TRUE(player.Play());
  EXPECT_DOUBLE_EQ(10.0, player.Position()) << "already playing";
  ASSERT_TRUE(player.Pause());
  ASSERT_TRUE(player.Play());
  EXPECT_DOUBLE_EQ(0.0, player.Position()) << "play at the end starts again";
  now += 1200;
  ASSERT_TRUE(player.Stop());
  EXPECT_DOUBLE_EQ(0.0, player.Position());
  EXPECT_EQ(CWavPlayer::STOPPED, player.State());
  player.Close();
  EXPECT_DOUBLE_EQ(0.0, player.Duration());
  EXPECT_FALSE(player.Play());
  EXPECT_FALSE(player.Seek(1.0));
}

TEST_F(Player, AReaderThatFellBehindHearsTheSongWhereItIs) {
  ASSERT_EQ(WAV_OK, Open(StepFile(10.0)));
  player.Play();
  EXPECT_EQ(0, NextSample());
  now += 3000;  // nobody read for three seconds
  EXPECT_EQ(3000, NextSample());
  // A reader a little behind (under a second) gets every sample in turn.
  now += 500;
  EXPECT_EQ(3000, NextSample());
}

TEST_F(Player, TheVolumeScalesAndTheMuteSilences) {
  tagWavSpec s;
  std::vector<uint8_t> data;
  for (int i = 0; i < 1600; ++i) Put(data, 20000, 2);
  ASSERT_EQ(WAV_OK, Open(Riff({Chunk("fmt ", FormatChunk(s)), Chunk("data", data)})));
  player.Play();
  player.SetVolume(128);
  EXPECT_EQ(10000, NextSample());
  player.SetVolume(1000);
  EXPECT_EQ(CWavPlayer::kFullVolume, player.Volume());
  EXPECT_EQ(20000, NextSample());
  player.SetVolume(-5);
  EXPECT_EQ(0, player.Volume());
  player.SetVolume(255);
  player.SetMute(true);
  EXPECT_EQ(0, NextSample());
  player.SetMute(false);
  EXPECT_EQ(20000 * 255 / 256, NextSample());
}

TEST_F(Player, OnlyFormatsItCanMakeAreTakenAndTheFileStaysWhereItWas) {
  ASSERT_EQ(WAV_OK, Open(StepFile(2.0)));
  player.Play();
  now += 1000;
  for (tagPcmFormat bad : {tagPcmFormat{16000, 3, 16}, tagPcmFormat{16000, 1, 24}, tagPcmFormat{0, 1, 16},
                           tagPcmFormat{500000, 1, 16}}) {
    EXPECT_FALSE(player.SetOutputFormat(bad));
  }
  EXPECT_EQ(tagPcmFormat(), player.OutputFormat());
  tagPcmFormat wide{48000, 2, 16};
  ASSERT_TRUE(player.SetOutputFormat(wide));
  EXPECT_DOUBLE_EQ(1.0, player.Position());
  uint8_t w[18];
  WaveFormatFromPcmFormat(wide, w);
  tagPcmFormat back;
  ASSERT_TRUE(PcmFormatFromWaveFormat(w, &back));
  EXPECT_EQ(wide, back);
  w[12] = 3;  // block align that does not fit
  EXPECT_FALSE(PcmFormatFromWaveFormat(w, &back));
  EXPECT_FALSE(PcmFormatFromWaveFormat(nullptr, &back));
}

TEST_F(Player, TheAnswersFollowTheState) {
  struct {
    const char* step;
    bool canPlay, canStop, canPause, canSeek;
  } expected[] = {
      {"closed", false, false, false, false},
      {"opened", true, true, false, true},
      {"playing", false, true, true, true},
      {"paused", true, true, false, true},
  };
  auto check = [&](int i) {
    SCOPED_TRACE(expected[i].step);
    EXPECT_EQ(expected[i].canPlay, player.CanPlay());
    EXPECT_EQ(expected[i].canStop, player.CanStop());
    EXPECT_EQ(expected[i].canPause, player.CanPause());
    EXPECT_EQ(expected[i].canSeek, player.CanSeek());
  };
  check(0);
  EXPECT_EQ(0, player.ReadAudio(nullptr, 10));
  ASSERT_EQ(WAV_OK, Open(StepFile(1.0)));
  check(1);
  player.Play();
  check(2);
  player.Pause();
  check(3);
  EXPECT_EQ(WAV_NOT_RIFF, Open({1, 2, 3}));
  check(3);  // a file that cannot be played leaves the open one as it was
  EXPECT_DOUBLE_EQ(1.0, player.Duration());
  player.Close();
  check(0);
}

}  // namespace
