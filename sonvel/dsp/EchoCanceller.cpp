#include "EchoCanceller.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AudioFrame.h"
#include "FramePool.h"

EchoCanceller::EchoCanceller() = default;

EchoCanceller::~EchoCanceller() { Reset(); }

int EchoCanceller::Init(int rate, int ms) {
  if (rate != 16000 || ms != 20) return 0;
  pool_.reset();
  frameSamples_ = ms * rate / 1000;
  frameMs_ = ms;
  pool_.reset(new FramePool(3, 2 * frameSamples_));
  notReady_ = 0;
  dropNextFar_ = dropNextNear_ = 0;
  droppedFar_ = droppedNear_ = 0;
  recentIn_ = recentOut_ = 0.0;
  // Bad core parameters are reported by the result only; frames then pass
  // through unprocessed because the core refuses every block.
  if (!core_.Init(16000, 2.0f, 128.0f)) return 0;
  return 1;
}

void EchoCanceller::Reset() {
  notReady_ = 1;
  pool_.reset();
}

void EchoCanceller::SetCallback(void* user, AudioCaptureCallback callback) {
  user_ = user;
  callback_ = callback;
}

int EchoCanceller::QueuedFrames() const { return pool_ ? pool_->Count() : 0; }

bool EchoCanceller::Exchange(AudioFrame** frame, int kind) {
  if (!frame || !*frame || notReady_ || !pool_ || pool_->FreeCount() == 0) return false;
  // Only whole frames enter the pool: a frame of another size would later be
  // handed to a device in place of a full one.
  if (!(*frame)->data || (*frame)->len != kFrameBytes) return false;
  AudioFrame* q = *frame;
  q->kind = kind;
  pool_->Push(q, 1);
  *frame = pool_->TakeFree();
  return true;
}

int EchoCanceller::OnFarFrame(AudioFrame** frame) {
  if (!Exchange(frame, AudioFrame::kFar)) return 0;
  AudioFrame* q = pool_->Get(pool_->Count() - 1);
  if (dropNextFar_) {
    dropNextFar_ = 0;
    ++droppedFar_;
    pool_->Remove(pool_->Count() - 1);
    return 1;
  }
  q->vad = farVad_.Detect(q->data, kFrameSamples);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Pair();
  return 1;
}

int EchoCanceller::OnNearFrame(AudioFrame** frame) {
  if (!Exchange(frame, AudioFrame::kNear)) return 0;
  AudioFrame* q = pool_->Get(pool_->Count() - 1);
  if (dropNextNear_) {
    dropNextNear_ = 0;
    ++droppedNear_;
    if (aecOn_) SuppressSkippedFrame(q->data);
    if (callback_) callback_(user_, q, q->data, q->len);
    pool_->Remove(pool_->Count() - 1);
    return 1;
  }
  captureFilter_.Apply(q->data, kFrameSamples);
  q->vad = nearVad_.Detect(q->data, kFrameSamples);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Pair();
  return 1;
}

namespace {
double FramePower(const int16_t* samples) {
  double sum = 0.0;
  for (int i = 0; i < EchoCanceller::kFrameSamples; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return sum / EchoCanceller::kFrameSamples;
}
}  // namespace

void EchoCanceller::SuppressSkippedFrame(int16_t* samples) {
  if (!(recentIn_ > 0.0) || recentOut_ >= recentIn_) return;
  const double gain = std::sqrt(recentOut_ / recentIn_);
  for (int i = 0; i < kFrameSamples; ++i) samples[i] = static_cast<int16_t>(std::lround(samples[i] * gain));
}

namespace {
// What a pairing does for each pattern of kinds of the three queued frames
// (oldest first, near = 1, the oldest the highest bit): the queue positions
// of the far and the near frame of the processed pair (-1: none) and the
// positions removed afterwards, in order (-1: nothing more).
struct PairingRule {
  int far, near;
  int remove[2];
};
const PairingRule kPairing[8] = {
    {-1, -1, {0, -1}},  // far, far, far
    {-1, -1, {0, -1}},  // far, far, near
    {0, 1, {0, 0}},     // far, near, far
    {0, 1, {0, 0}},     // far, near, near
    {1, 0, {0, 0}},     // near, far, far
    {1, 0, {0, 0}},     // near, far, near
    {2, 0, {2, 0}},     // near, near, far: the middle frame stays
    {-1, 0, {0, -1}},   // near, near, near: paired with dither
};
}  // namespace

void EchoCanceller::Pair() {
  if (pool_->Count() != 3) return;
  const int pattern = (pool_->Get(0)->kind << 2) | (pool_->Get(1)->kind << 1) | pool_->Get(2)->kind;
  const PairingRule& rule = kPairing[pattern & 7];
  if (rule.near >= 0) ProcessPair(rule.far >= 0 ? pool_->Get(rule.far) : nullptr, pool_->Get(rule.near));
  for (int index : rule.remove)
    if (index >= 0) pool_->Remove(index);
}

void EchoCanceller::ProcessPair(AudioFrame* far, AudioFrame* near) {
  if (autoGainOn_) autoGain_.Run(far, near);
  if (aecOn_) {
    int16_t dither[kFrameSamples];
    const int16_t* reference = far ? far->data : dither;
    if (!far)
      for (int i = 0; i < kFrameSamples; ++i) dither[i] = static_cast<int16_t>(rand() & 0xF);
    // A realignment request from any block of the frame counts, not only the
    // last block's.
    int state = 0;
    const int block = kFrameSamples / kBlocksPerFrame;
    const double in = FramePower(holding_);
    for (int b = 0; b < kBlocksPerFrame; ++b) {
      core_.Process(reference + b * block, holding_ + b * block, holding_ + b * block, block);
      if (core_.State() != 0) state = core_.State();
    }
    recentIn_ = 0.8 * recentIn_ + 0.2 * in;
    recentOut_ = 0.8 * recentOut_ + 0.2 * FramePower(holding_);
    if (state > 0) dropNextNear_ = 1;
    if (state < 0) dropNextFar_ = 1;
  }
  if (callback_) callback_(user_, near, holding_, near->len);
  std::memcpy(holding_, near->data, kFrameBytes);
}

int EchoCanceller::PreparePlayback(int16_t* samples, int lenBytes) {
  if (!samples || lenBytes <= 0) return 0;
  const int count = lenBytes / 2;
  bool silent = true;
  for (int i = 0; i < count && silent; ++i) silent = samples[i] == 0;
  if (silent)
    for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(rand() & 0xF);
  // Playback frames are 320 samples; a shorter buffer is filtered as far as it goes.
  playbackFilter_.Apply(samples, count < kFrameSamples ? count : kFrameSamples);
  return 0;
}
