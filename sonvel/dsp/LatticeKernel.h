#pragma once
// The lattice's stage loop written once for any vector width. Included by
// LatticeFilter.cpp (four-wide SSE) and LatticeFilterWide.cpp (eight-wide
// AVX, compiled there under the AVX target): everything here has internal
// linkage, so no copy built for one instruction set is ever shared with the
// other. Ops supplies the vector type V, its width kWidth and the operations
// Load, Store, Set1, Add, Sub, Mul, Max, Rsqrt, MulAdd (a b + c), MulSub
// (a b - c) and NegMulAdd (c - a b). An includer includes its standard
// headers first, never inside a target region.
//
// Where the three last are a product and a sum apart (UnfusedOps), both
// widths do the same operations in the same order, so their outputs are
// bit-identical on one processor; they differ from the scalar loop only by
// the refined reciprocal square root. Fused (one rounding instead of two),
// the results differ in the last bits and the pass takes a third fewer
// operations.
#include <cstddef>

#include "LatticeRows.h"

namespace {

// The product-and-sum operations from a product and a sum.
template <class Base>
struct UnfusedOps : Base {
  using V = typename Base::V;
  static V MulAdd(V a, V b, V c) { return Base::Add(Base::Mul(a, b), c); }
  static V MulSub(V a, V b, V c) { return Base::Sub(Base::Mul(a, b), c); }
  static V NegMulAdd(V a, V b, V c) { return Base::Sub(c, Base::Mul(a, b)); }
};

template <class Ops>
struct LatticeKernel {
  using V = typename Ops::V;

  // The cell: z is first scaled by sqrt(lambda); then x' = c x - s z and
  // z' = c z + conj(s) x, both from the old values.
  static inline void Cell(V c, V sRe, V sIm, V sl, V& xRe, V& xIm, V& zRe, V& zIm) {
    const V zr = Ops::Mul(sl, zRe), zi = Ops::Mul(sl, zIm);
    const V nxRe = Ops::MulSub(c, xRe, Ops::MulSub(sRe, zr, Ops::Mul(sIm, zi)));
    const V nxIm = Ops::MulSub(c, xIm, Ops::MulAdd(sRe, zi, Ops::Mul(sIm, zr)));
    zRe = Ops::MulAdd(c, zr, Ops::MulAdd(sRe, xRe, Ops::Mul(sIm, xIm)));
    zIm = Ops::MulAdd(c, zi, Ops::MulSub(sRe, xIm, Ops::Mul(sIm, xRe)));
    xRe = nxRe;
    xIm = nxIm;
  }

  // 1 / sqrt(x) from the hardware estimate refined by one Newton step.
  static inline V InvSqrt(V x) {
    const V y = Ops::Rsqrt(x);
    const V half = Ops::Set1(0.5f), three = Ops::Set1(3.0f);
    return Ops::Mul(Ops::Mul(half, y), Ops::NegMulAdd(Ops::Mul(x, y), y, three));
  }

  // The rotation that an error x makes against an energy e: e becomes r.
  // Below the minimum energy the rotation uses the minimum, as the scalar
  // path. The forgotten energy sqrt(lambda) e is both the cosine's numerator
  // and, squared, the old energy's share of r^2. The new energy is the
  // square root of at least the minimum's square (r may come out an
  // ulp below the minimum, which the next block's floor takes up).
  static inline void Rotation(V xRe, V xIm, V sl, V minE2, V& e, V& c, V& sRe, V& sIm) {
    const V kept = Ops::Mul(sl, e);
    const V r2 = Ops::MulAdd(kept, kept, Ops::MulAdd(xRe, xRe, Ops::Mul(xIm, xIm)));
    const V safe = Ops::Max(r2, minE2);
    const V inv = InvSqrt(safe);
    c = Ops::Mul(kept, inv);
    sRe = Ops::Mul(xRe, inv);
    sIm = Ops::Mul(xIm, inv);
    e = Ops::Mul(safe, inv);
  }

  // Runs every stage for bands [begin, end), Ops::kWidth bands at a time;
  // end - begin must be a multiple of the width, and a run of the width
  // must not cross a group of eight.
  static void Run(const LatticeRows& a, int begin, int end, float slValue, float minEnergy) {
    using namespace lattice;
    const V sl = Ops::Set1(slValue), minE2 = Ops::Set1(minEnergy * minEnergy);
    for (int k = begin; k < end; k += Ops::kWidth) {
      V bRe = Ops::Load(a.bRe + k), bIm = Ops::Load(a.bIm + k);
      V fRe = Ops::Load(a.fRe + k), fIm = Ops::Load(a.fIm + k);
      V eRe = Ops::Load(a.eRe + k), eIm = Ops::Load(a.eIm + k);
      V gamma = Ops::Load(a.gamma + k);
      float* at = a.state + static_cast<size_t>(k / kGroup) * (a.stages + 1) * kRecord + k % kGroup;
      for (int i = 0; i < a.stages; ++i, at += kRecord) {
        V eb = Ops::Load(at + kEb * kGroup), ef = Ops::Load(at + kEf * kGroup);
        V cb, sbRe, sbIm, cf, sfRe, sfIm;
        Rotation(bRe, bIm, sl, minE2, eb, cb, sbRe, sbIm);
        Rotation(fRe, fIm, sl, minE2, ef, cf, sfRe, sfIm);
        Ops::Store(at + kEb * kGroup, eb);
        Ops::Store(at + kEf * kGroup, ef);

        V sfr = Ops::Load(at + kSfRe * kGroup), sfi = Ops::Load(at + kSfIm * kGroup);
        Cell(Ops::Load(at + kRc * kGroup), Ops::Load(at + kRsRe * kGroup), Ops::Load(at + kRsIm * kGroup), sl, fRe,
             fIm, sfr, sfi);
        Ops::Store(at + kSfRe * kGroup, sfr);
        Ops::Store(at + kSfIm * kGroup, sfi);

        V dr = Ops::Load(at + kDRe * kGroup), di = Ops::Load(at + kDIm * kGroup);
        V sbr = Ops::Load(at + kSbRe * kGroup), sbi = Ops::Load(at + kSbIm * kGroup);
        Cell(cf, sfRe, sfIm, sl, dr, di, sbr, sbi);
        Ops::Store(at + kSbRe * kGroup, sbr);
        Ops::Store(at + kSbIm * kGroup, sbi);

        V sjr = Ops::Load(at + kSjRe * kGroup), sji = Ops::Load(at + kSjIm * kGroup);
        Cell(cb, sbRe, sbIm, sl, eRe, eIm, sjr, sji);
        Ops::Store(at + kSjRe * kGroup, sjr);
        Ops::Store(at + kSjIm * kGroup, sji);

        gamma = Ops::Mul(gamma, cb);
        Ops::Store(at + kRc * kGroup, cb);
        Ops::Store(at + kRsRe * kGroup, sbRe);
        Ops::Store(at + kRsIm * kGroup, sbIm);
        Ops::Store(at + kDRe * kGroup, bRe);
        Ops::Store(at + kDIm * kGroup, bIm);
        bRe = dr;
        bIm = di;
      }
      Ops::Store(a.eRe + k, eRe);
      Ops::Store(a.eIm + k, eIm);
      Ops::Store(a.gamma + k, gamma);
    }
  }
};

}  // namespace
