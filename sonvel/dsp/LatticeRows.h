#pragma once
// The lattice's state as one stage pass sees it, and the eight-wide passes
// (LatticeFilterWide.cpp, LatticeFilterFused.cpp) that the four-wide one
// hands its bands to where the processor allows.

// The lattice's state per stage and band is kept by groups of eight bands:
// for each group, stage after stage (P + 1 of them), a record of the fields
// below, each eight floats (one per band of the group). So a pass reaches
// every field of a stage from one place at fixed distances.
namespace lattice {
enum Field { kSfRe, kSfIm, kSbRe, kSbIm, kSjRe, kSjIm, kDRe, kDIm, kRc, kRsRe, kRsIm, kEf, kEb, kFields };
const int kGroup = 8;
const int kRecord = kFields * kGroup;  // floats per stage of a group
}  // namespace lattice

// The state, and per band (padded to whole groups) the values of the block
// being processed.
struct LatticeRows {
  float* state;
  float *bRe, *bIm, *fRe, *fIm, *eRe, *eIm, *gamma;
  int stages;
};

// Whether this build has the eight-wide pass and the processor (and its
// operating system) runs AVX.
bool LatticeWidePassSupported();
// Runs every stage for bands [0, end) eight at a time (end a multiple of 8);
// false, with nothing done, where the pass is not supported.
bool RunLatticeWidePass(const LatticeRows& rows, int end, float sqrtLambda, float minEnergy);
// The same with fused multiply-adds: where this build has the pass and the
// processor runs AVX and FMA.
bool LatticeFusedPassSupported();
bool RunLatticeFusedPass(const LatticeRows& rows, int end, float sqrtLambda, float minEnergy);
