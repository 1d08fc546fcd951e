/*
 * Steers the microphone volume from each captured frame. The near frame's peak is measured, and
 * exponential averages track how often the near and far sides are active. These feed votes that
 * build up in an accumulator. The volume moves only in whole 192-unit steps, between a floor and
 * the control's maximum.
 */
#include "AutoGain.h"

#include <algorithm>
#include <cmath>

#include "AudioFrame.h"
#include "IVolumeControl.h"

namespace {
// This counter is shared by every AutoGain. Run advances it on frames that are not near clipping,
// and ResetFrameCounter zeroes it.
unsigned g_frameCounter = 0;
const int kStep = 192;
const int kLowestVolume = 5631;
}  // namespace

void AutoGain::ResetFrameCounter() { g_frameCounter = 0; }

AutoGain::AutoGain() : meter_(5) {}

int AutoGain::Run(const AudioFrame* far, const AudioFrame* near) {
  if (!microphone_ || !near || near->SampleCount() < 320) return 0;
  const int vNear = near->vad;
  const int vFar = far ? far->vad : 0;

  int vol = microphone_->GetVolume();
  const int maxV = microphone_->Maximum();
  // The floor is 16 steps (3072) above the larger of the control's minimum and 5631, so a minimum
  // of 0 gives 8703.
  const int floorV = std::max(microphone_->Minimum(), kLowestVolume) + 16 * kStep;
  if (vol < 0) return 0;
  if (vol < kLowestVolume) {
    microphone_->SetVolume(kLowestVolume);
    vol = kLowestVolume;
  }

  double level = 0.0, peak = 0.0, floor = 0.0;
  meter_.Measure(near->data, 320, &level, &peak, &floor);

  // 250 frames to decay to 1 %.
  const double alpha = std::exp(std::log(0.01) / 250.0);
  nearAverage_ = alpha * nearAverage_ + (1.0 - alpha) * vNear;
  farAverage_ = alpha * farAverage_ + (1.0 - alpha) * vFar;

  int vote = 0;
  bool act = false;
  // A peak at or above -1 votes -576 and acts at once. A peak between -6 and -1 votes ceil(-96 ×
  // (peak + 6)), so -3 gives -288.
  if (peak > -6.0) {
    if (accumulator_ < 0) accumulator_ = 0;
    if (peak >= -1.0) {
      vote = -3 * kStep;
      act = true;
    } else {
      vote = static_cast<int>(std::ceil(-96.0 * (peak + 6.0)));
    }
  } else if (farAverage_ < 0.3 || farAverage_ - nearAverage_ > 0.5) {
    if (vNear == 0)
      vote = (peak > -35.0 && nearAverage_ < 0.3) ? -24 : 0;
    else if (peak < -12.0)
      vote = 48;
    else
      vote = peak >= -9.0 ? -48 : 48;
  } else {
    vote = (farAverage_ > 0.8 && peak > -12.0) ? -24 : 0;
  }
  // The accumulator is clamped to ±768 before the vote is added, so it can reach -768 - 576 =
  // -1344.
  accumulator_ = std::min(4 * kStep, std::max(-4 * kStep, accumulator_)) + vote;

  if (!act) {
    const unsigned c = g_frameCounter % 5;
    ++g_frameCounter;
    // Without a clipping peak, the volume changes only on every fifth frame and only once at least
    // 3 steps (576) have built up.
    if (c != 0 || std::abs(accumulator_) < 3 * kStep) return 1;
  }
  // For example, 700 / 192 = 3.65 rounds to 4 steps, which adds 768 to the current volume.
  const int target = static_cast<int>(std::lround(accumulator_ / static_cast<double>(kStep))) * kStep + vol;
  const int volume = std::max(floorV, std::min(maxV, target));
  // The accumulator is cleared only when a different volume is actually set.
  if (volume != lastVolume_) {
    microphone_->SetVolume(volume);
    lastVolume_ = volume;
    accumulator_ = 0;
  }
  return 1;
}
