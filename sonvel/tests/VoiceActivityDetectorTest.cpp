#include <gtest/gtest.h>

#include <vector>

#include "TestSignals.h"
#include "VoiceActivityDetector.h"

TEST(VoiceActivityDetector, RefusesFramesOfOtherLengthsWithoutChangingState) {
  VoiceActivityDetector vad, reference;
  const std::vector<int16_t> speech = testsig::ToPcm(testsig::SpeechLike(16000, 3000.0, 5, 0.0));
  for (int count : {0, 160, 319, 321, 640}) EXPECT_EQ(-1, vad.Detect(speech.data(), count));
  EXPECT_EQ(-1, vad.Detect(nullptr, 320));
  for (size_t f = 0; f + 320 <= speech.size(); f += 320)
    ASSERT_EQ(reference.Detect(&speech[f], 320), vad.Detect(&speech[f], 320));
  EXPECT_EQ(reference.SpeechLevel(), vad.SpeechLevel());
}

TEST(VoiceActivityDetector, DigitalSilenceIsNoSpeech) {
  VoiceActivityDetector vad;
  std::vector<int16_t> zero(320);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(0, vad.Detect(zero.data(), 320));
}

// Talk spurts of a speech-like signal in white noise, after 4 s of noise
// alone (the detector learns the noise): speech frames are found and frames
// deep inside the pauses (beyond any hangover) are not, down to 0 dB SNR.
TEST(VoiceActivityDetector, DecidesSpeechAndSilenceInNoise) {
  struct Case {
    double snrDb;
    double minHits, maxFalse;
  } cases[] = {{20, 0.95, 0.05}, {10, 0.95, 0.05}, {5, 0.9, 0.1}, {0, 0.85, 0.15}};
  const size_t lead = 16000 * 4, spurt = 16000 * 3 / 2, pause = 16000 * 2;
  const double speechRms = 2000.0;
  std::vector<double> speech(lead, 0.0);
  for (uint32_t k = 0; k < 8; ++k) {
    const std::vector<double> talk = testsig::SpeechLike(spurt, speechRms, 30 + k, 0.0);
    speech.insert(speech.end(), talk.begin(), talk.end());
    speech.insert(speech.end(), pause, 0.0);
  }
  const size_t n = speech.size(), frames = n / 320;
  // Truth per frame: clean energy above -20 dB of the syllable level is speech;
  // frames at least 300 ms (15 frames) from speech are silence; others are not counted.
  std::vector<int> truth(frames, -1);
  std::vector<bool> active(frames);
  for (size_t f = 0; f < frames; ++f) active[f] = testsig::Power(&speech[f * 320], 320) > speechRms * speechRms / 100.0;
  for (size_t f = lead / 320; f < frames; ++f) {
    if (active[f]) {
      truth[f] = 1;
      continue;
    }
    bool quiet = true;
    for (size_t g = f - 15; g < std::min(frames, f + 15) && quiet; ++g) quiet = !active[g];
    if (quiet) truth[f] = 0;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snrDb);
    const double noiseRms = speechRms * std::pow(10.0, -c.snrDb / 20.0);
    const std::vector<double> noise = testsig::WhiteNoise(n, noiseRms, 22);
    std::vector<double> mixed(n);
    for (size_t i = 0; i < n; ++i) mixed[i] = speech[i] + noise[i];
    const std::vector<int16_t> pcm = testsig::ToPcm(mixed);
    VoiceActivityDetector vad;
    int speechFrames = 0, hits = 0, silentFrames = 0, falseAlarms = 0;
    for (size_t f = 0; f < frames; ++f) {
      const int decision = vad.Detect(&pcm[f * 320], 320);
      if (truth[f] == 1) {
        ++speechFrames;
        hits += decision;
      } else if (truth[f] == 0) {
        ++silentFrames;
        falseAlarms += decision;
      }
    }
    const double hitRate = static_cast<double>(hits) / speechFrames;
    const double falseRate = static_cast<double>(falseAlarms) / silentFrames;
    std::printf("VAD at %g dB SNR: speech found %.2f, silence called speech %.2f (%d/%d frames)\n", c.snrDb, hitRate,
                falseRate, speechFrames, silentFrames);
    EXPECT_GT(hitRate, c.minHits);
    EXPECT_LT(falseRate, c.maxFalse);
  }
}
