#pragma once
#include <memory>
#include <vector>

#include "LatticeFilter.h"
#include "SubbandFilterBank.h"

class RefitSuppressor;

// Splits far and near blocks into K complex subbands, cancels the echo in the
// lower B = K / 2 bands with the lattice, suppresses the residual echo with a
// per-band gain and synthesises the output block.
class SubbandEchoFilter {
 public:
  // ratio is limited to [1.25, 2]; K = 8 x round(ratio x N / 8), at least 8.
  SubbandEchoFilter(int blockSize, double ratio, int tailSamples);

  bool Valid() const { return valid_; }
  // With latticeIdle the lattice neither runs nor learns: the far end has
  // been silent for longer than the filter reaches, so there is no echo to
  // cancel, and the filter keeps what it learnt for when the far end talks.
  // With a suppressor (the filter in use), what it takes out of the output
  // bands is synthesised into samples and handed to it; out stays the
  // filter's.
  bool ProcessBlock(const float* far, const float* near, float* out, int n, bool postFilter,
                    bool latticeIdle = false, RefitSuppressor* suppressor = nullptr);

  // The near block through the filter bank alone (no echo taken out, no
  // post filter): what the filter's output would be with nothing to cancel.
  bool PassBlock(const float* near, float* out, int n);

  int TransformSize() const { return k_; }
  int Bands() const { return bands_; }
  LatticeFilter& Lattice() { return *lattice_; }
  // Test hook: passes the near spectrum through instead of the lattice output.
  void BypassLattice(bool on) { bypassLattice_ = on; }
  void UseVectorPath(bool on);

 private:
  void PostFilter();
  // The post filter for one band; the vector path gives the same results
  // four bands at a time.
  void PostFilterBand(int k, float floorGain);
  void PostFilterFour(int k, float floorGain);
  void SynthesizeRemoved(RefitSuppressor* suppressor);

  int n_, k_, bands_, stages_;
  bool valid_ = false;
  bool bypassLattice_ = false;
  bool useVector_ = true;
  SubbandAnalyzer farAnalyzer_, nearAnalyzer_;
  SubbandSynthesizer synthesizer_;
  // What a suppressor takes out: its bands, their synthesis (in step with
  // the output's) and the blocks left until that has died away.
  SubbandSynthesizer removedSynthesizer_;
  AlignedArray<ComplexF> removed_;
  std::vector<float> removedBlock_;
  int removedTail_ = 0;
  std::unique_ptr<LatticeFilter> lattice_;
  AlignedArray<ComplexF> far_, near_, out_;
  // The post filter's smoothed cross power, residual power and gain per band.
  AlignedArray<float> crossRe_, crossIm_, residual_, gainRe_, gainIm_;
};
