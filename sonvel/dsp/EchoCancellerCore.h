#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "HighPassFilter.h"
#include "SubbandEchoFilter.h"

class RefitSuppressor;

// Removes the loudspeaker echo from the microphone signal in short blocks.
// It delays the reference by a bulk delay chosen from the lattice's echo-peak
// estimate and reports, through State(), when the two streams should be
// realigned by dropping a frame.
//
// A new bulk delay is tried before it is taken: a second filter converges on
// the new alignment beside the one in use, and replaces it only once it
// leaves clearly less echo; a trial that does not get there is given up. So
// no step of the delay control makes the cancelling worse than it was.
class EchoCancellerCore {
 public:
  // Where a move of the reference puts the echo: this far (ms) into the
  // filter, so that a path that shortens by less (a talker who leans in,
  // a device that starts to report its audio sooner) stays inside it.
  static const int kHeadroomMs = 30;

  EchoCancellerCore();
  ~EchoCancellerCore();

  bool Init(int rate, float blockMs, float tailMs);
  // nearIn and out may be the same buffer. False (nothing written) when n is
  // not the block size or Init has not succeeded.
  bool Process(const int16_t* far, const int16_t* nearIn, int16_t* out, int n);
  // Takes a block in as Process does, but the lattice neither runs nor
  // learns and nothing comes out: it fills the delay line and the filter
  // bank's window before a lattice that has learnt elsewhere takes over.
  bool Warm(const int16_t* far, const int16_t* nearIn, int n);
  // -1: drop a far frame, +1: drop a near frame, 0: nothing.
  int State() const { return state_; }
  // The delay control, given the lattice's echo-peak estimate (a stage or
  // -1) and whether the far end is playing in this block; Process runs it on
  // every block before filtering.
  void RunDelayControl(int estimate, bool farActive = true);

  // Whether the far end played in the last block processed (about -50 dBFS
  // or louder).
  bool FarActive() const { return farActive_; }
  int BlockSize() const { return blockSize_; }
  int Rate() const { return rate_; }
  float BlockMs() const { return blockMs_; }
  float TailMs() const { return rate_ > 0 ? tail_ * 1000.0f / rate_ : 0.0f; }
  int BulkDelay() const { return bulkDelay_; }
  // The bulk delay where the core starts and to which it takes it back
  // (samples; 0 unless set). The caller hands the reference in that much
  // early, so that the delay control can move it both ways.
  void SetBaseDelay(int samples);
  int BaseDelay() const { return baseDelay_; }
  // The bulk delay on trial, or -1 while none is.
  int TrialBulkDelay() const { return trial_ ? trialBulk_ : -1; }
  // Trials taken and given up since Init.
  int TrialsTaken() const { return trialsTaken_; }
  int TrialsGivenUp() const { return trialsGivenUp_; }
  int HoldCountdown() const { return holdCountdown_; }
  void SetPostFilter(bool on) { postFilter_ = on; }
  // The filter in use hands the suppressor its bands and what it takes out
  // (none: nothing is suppressed).
  void SetSuppressor(RefitSuppressor* suppressor) { suppressor_ = suppressor; }
  SubbandEchoFilter* Filter() { return filter_.get(); }
  // A new filter of the core's sizes (null before Init); its lattice sets
  // the library-wide forgetting factor, as every new lattice does.
  std::unique_ptr<SubbandEchoFilter> MakeFilter() const;

 private:
  void Release();
  bool Run(const int16_t* far, const int16_t* nearIn, int16_t* out, int n, bool warming);
  // A new bulk delay goes on trial (or is refused when out of range).
  void Propose(int bulk);
  // One block of the trial: runs its filter and takes or gives it up.
  void RunTrial(bool farActive);
  // Reads the reference at a bulk delay through its high-pass filter and
  // counts the blocks in a row that were silent (*quiet).
  // With nearIn, the near block goes through its filter in the same loop:
  // the two filters' chains of dependent steps then run side by side.
  void ReadFar(int bulk, HighPassState& highPass, std::vector<float>& block, int* quiet,
               const int16_t* nearIn = nullptr);
  // Whether a filter whose reference was silent for `quiet` blocks has no
  // echo left to cancel.
  bool Idle(int quiet) const { return quiet > idleAfter_; }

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
  bool farActive_ = false;
  bool postFilter_ = true;
  RefitSuppressor* suppressor_ = nullptr;
  std::unique_ptr<SubbandEchoFilter> filter_;
  int baseDelay_ = 0;
  int quietBlocks_ = 0, trialQuietBlocks_ = 0;
  int idleAfter_ = 0;
  // The trial.
  std::unique_ptr<SubbandEchoFilter> trial_;
  int trialBulk_ = 0;
  HighPassState trialHighPass_;
  std::vector<float> trialFar_, trialOut_;
  int trialActiveBlocks_ = 0;
  double inUsePower_ = 0.0, trialPower_ = 0.0;
  int trialsTaken_ = 0, trialsGivenUp_ = 0;
};
