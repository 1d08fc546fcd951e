#pragma once
#include <complex>
#include <vector>

#include "AlignedArray.h"
#include "LatticeRows.h"

// Values shared by every lattice of the library: the forgetting factor, its
// square root, the starting energy, the block counter that makes the
// adaptation run on every second block, and the paths a new lattice takes
// where the processor has them (a choice for comparisons).
struct LatticeShared {
  float lambda = 0.998f;
  float sqrtLambda = 0.998999f;
  float startEnergy = 0.1f;
  int blockCounter = 0;
  bool widePath = true;
  bool fusedPath = true;
};
LatticeShared& GetLatticeShared();

// Order-recursive least-squares lattice over P stages (one per block of
// delay) for B subbands, updated by complex Givens rotations. It outputs the
// near spectrum minus the estimated echo of the far spectrum and reports the
// stage that holds the echo peak.
class LatticeFilter {
 public:
  using Complex = std::complex<float>;

  LatticeFilter(int stages, int bands);

  // Returns B, or 0 when bands does not match (nothing is written).
  int Process(const Complex* far, const Complex* near, Complex* out, int bands);
  // Whether the near spectrum is to pass unchanged in place of Process's
  // output: the filter has not converged (a flat echo profile at the
  // longest memory), unless it takes the echo down all the same (a
  // reverberant room's long tail makes a profile that flat).
  bool PassesNear() const;
  // The peak stage, or -1 while none is reliable; *stages receives P.
  int DelayEstimate(int* stages) const;

  // How much of the echo the lattice finds in its first stages against a
  // little further in (the mean per stage of the echo power each stage's
  // cross term explains, over all bands): far above 1 where the echo
  // begins ahead of the filter's start, for the part of it that lies there
  // is taken, as well as it goes, from the newest far audio; below 1 where
  // the echo begins some milliseconds in. 0 before anything is learnt.
  double EchoAtStart() const;

  int Stages() const { return stages_; }
  int Bands() const { return bands_; }
  bool Valid() const { return valid_; }
  // A lattice on trial beside the one in use leaves the library-wide
  // forgetting factor and block counter to that one, and estimates no delay.
  void SetAdapting(bool on) { adapting_ = on; }
  // Takes back what the last Process taught the lattice of the echo: as if
  // the near spectrum had been the lattice's own echo estimate, which leaves
  // its fit where it was while its model of the far signal goes on. So a
  // lattice run over audio whose echo it must not learn keeps estimating the
  // echo it knew.
  void HoldEchoPath();
  // The echo path changed (the filter adds echo where it cancelled): every
  // lattice forgets at the shortest memory, which the profile then lengthens
  // again as ever, and this one's echo peak is looked for afresh. The
  // memory that a flat profile (speech, a room's long tail) had lengthened
  // to ten seconds left most of the old path's fit in place for as long.
  void ShortenMemory();
  // Forgets all it learnt (the echo path and the far model) and starts as a new lattice.
  void Restart();
  // The memory every lattice forgets at now (the forgetting factor), and a
  // longer one set back (a shorter one is left).
  static float Memory();
  static void LengthenMemory(float lambda);
  // What the lattice has learnt, to be taken up by a lattice of the same
  // size (LoadState: false, nothing changed, when the sizes differ).
  struct State {
    std::vector<float> fields;
    int stages = 0, bands = 0;
    float flatness = 0.0f;
    double nearPower = 0.0, outPower = 0.0;
    double peakMovement = 0.0;
    int lastPeak = 0, delayEstimate = -1;
  };
  void SaveState(State* to) const;
  bool LoadState(const State& from);

  // Whether the four-wide path can run (SSE, B a multiple of 4, B >= 4).
  bool VectorPathAvailable() const;
  // Chooses the vector paths (when available) or the scalar loop.
  void UseVectorPath(bool on) { useVector_ = on && VectorPathAvailable(); }
  // Whether the eight-wide path can run too (64-bit build, a processor with
  // AVX, B >= 8): whole groups of eight bands then go eight at a time, the
  // rest four at a time. Its output is bit-identical to the four-wide path's.
  bool WidePathAvailable() const;
  // Within the vector paths, chooses eight-wide (when available) or four-wide alone.
  void UseWidePath(bool on) { useWide_ = on && WidePathAvailable(); }
  // Whether the eight-wide path can fuse its multiply-adds (a processor with
  // FMA too): a third fewer operations, results that differ in the last bits.
  bool FusedPathAvailable() const;
  // Within the eight-wide path, chooses fused (when available) or not.
  void UseFusedPath(bool on) { useFused_ = on && FusedPathAvailable(); }

 private:
  void RunStagesScalar();
  void RunStagesVector();
  void Adapt();
  // A field of the state (lattice::Field) at a stage and band.
  float& At(int field, int stage, int band) {
    return state_[Index(field, stage, band)];
  }
  float At(int field, int stage, int band) const { return state_.Data()[Index(field, stage, band)]; }
  size_t Index(int field, int stage, int band) const {
    using namespace lattice;
    return (static_cast<size_t>(band / kGroup) * (stages_ + 1) + stage) * kRecord + field * kGroup + band % kGroup;
  }

  int stages_;
  int bands_;
  int stride_;
  bool valid_ = false;
  bool useVector_ = false;
  bool useWide_ = false;
  bool useFused_ = false;
  bool adapting_ = true;

  // Per stage and band, by groups of eight bands (LatticeRows.h).
  AlignedArray<float> state_;
  // Per band (stride_ of them: whole groups), for the block being processed.
  AlignedArray<float> bRe_, bIm_, fRe_, fIm_, eRe_, eIm_, gamma_;

  float flatness_ = 0.1f;
  double nearPower_ = 0.0, outPower_ = 0.0;  // over all bands, smoothed
  double peakMovement_ = 0.0;
  int lastPeak_ = 0;
  int delayEstimate_ = -1;
  int profileBand_ = 1;  // the band the echo profile is taken in
};
