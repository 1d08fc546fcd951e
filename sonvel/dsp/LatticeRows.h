#pragma once
// The lattice's rows as one stage pass sees them, and the eight-wide passes
// (LatticeFilterWide.cpp, LatticeFilterFused.cpp) that the four-wide one
// hands its bands to where the processor allows.

// Per stage and band (rows of `stride` floats), and per band for the block
// being processed.
struct LatticeRows {
  float *sfRe, *sfIm, *sbRe, *sbIm, *sjRe, *sjIm, *dRe, *dIm;
  float *rc, *rsRe, *rsIm, *ef, *eb;
  float *bRe, *bIm, *fRe, *fIm, *eRe, *eIm, *gamma;
  int stages;
  int stride;
};

// Whether this build has the eight-wide pass and the processor (and its
// operating system) runs AVX.
bool LatticeWidePassSupported();
// Runs every stage for bands [0, end) eight at a time (end a multiple of 8);
// false, with nothing done, where the pass is not supported.
bool RunLatticeWidePass(const LatticeRows& rows, int end, float lambda, float sqrtLambda, float minEnergy);
// The same with fused multiply-adds: where this build has the pass and the
// processor runs AVX and FMA.
bool LatticeFusedPassSupported();
bool RunLatticeFusedPass(const LatticeRows& rows, int end, float lambda, float sqrtLambda, float minEnergy);
