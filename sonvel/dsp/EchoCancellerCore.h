#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "HighPassFilter.h"
#include "SubbandEchoFilter.h"

// Removes the loudspeaker echo from the microphone signal in short blocks.
// It delays the reference by a bulk delay chosen from the lattice's echo-peak
// estimate and reports, through State(), when the two streams should be
// realigned by dropping a frame.
class EchoCancellerCore {
 public:
  EchoCancellerCore();
  ~EchoCancellerCore();

  bool Init(int rate, float blockMs, float tailMs);
  // nearIn and out may be the same buffer. False (nothing written) when n is
  // not the block size or Init has not succeeded.
  bool Process(const int16_t* far, const int16_t* nearIn, int16_t* out, int n);
  // -1: drop a far frame, +1: drop a near frame, 0: nothing.
  int State() const { return state_; }
  // The delay control, given the lattice's echo-peak estimate (a stage or
  // -1) and whether the far end is playing in this block; Process runs it on
  // every block before filtering.
  void RunDelayControl(int estimate, bool farActive = true);

  int BlockSize() const { return blockSize_; }
  int BulkDelay() const { return bulkDelay_; }
  int HoldCountdown() const { return holdCountdown_; }
  // Blocks of far-end sound without an echo peak while a bulk delay is set,
  // and how many of them make the delay control take the bulk delay back.
  int NoPeakBlocks() const { return noPeakBlocks_; }
  int NoPeakLimit() const { return noPeakLimit_; }
  void SetPostFilter(bool on) { postFilter_ = on; }
  SubbandEchoFilter* Filter() { return filter_.get(); }

 private:
  void Release();

  int rate_ = 0;
  float blockMs_ = 0.0f;
  int blockSize_ = 0;
  int tail_ = 0;
  std::vector<int16_t> delayLine_;
  int writeIndex_ = 0;
  int mask_ = 0;
  int bulkDelay_ = 0;
  HighPassState farHighPass_, nearHighPass_;
  std::vector<float> farBlock_, nearBlock_, outBlock_;
  int lastEstimate_ = -1;
  int holdPeriod_ = 0;
  int holdCountdown_ = 0;
  int noPeakBlocks_ = 0;
  int noPeakLimit_ = 0;
  int state_ = 0;
  bool postFilter_ = true;
  std::unique_ptr<SubbandEchoFilter> filter_;
};
