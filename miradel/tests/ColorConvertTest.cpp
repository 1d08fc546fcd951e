// Colour conversion: every route of the system's colour spaces against the
// double-precision BT.601 reference and against libswscale, at even and odd
// widths; pure colours through every route; flags, routes and the DIB
// converter's size checks.
#include <gtest/gtest.h>

#include "TestHeaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef _WIN32
#include <malloc.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

extern "C" {
#include <libswscale/swscale.h>
}

#include "ColorTestFrames.h"
#include "picture/Avx2Kernels.h"
#include "picture/ColorConverter.h"
#include "picture/DibConverter.h"
#include "picture/Sse2Kernels.h"
#include "picture/Ssse3Kernels.h"
#include "picture/SwsRoute.h"

using namespace colortest;
using namespace cspace;

namespace {

// Luma with strong detail, gentle chroma ramps in opposite directions, all
// within the RGB gamut, so that every chroma siting agrees within 1.
Yuv Picture(int x, int y, int w) {
  double t = std::min(1.0, x / 226.0);  // at most 0.25 per pixel
  (void)w;
  return Yuv{70.0 + ((x * 7 + y * 11) % 100), 100 + 56 * t, 156 - 56 * t};
}

Frame Source(uint32_t space, int w, int h) {
  Frame f = MakeFrame(space, w, h);
  Fill(f, [w](int x, int y) { return Picture(x, y, w); });
  return f;
}

bool Convert(const Frame& src, Frame& dst, CColorConverter::Route* route = nullptr) {
  CColorConverter conv(src.w, src.h);
  int rows = conv.Convert(src.space, src.planes, src.strides, dst.space, dst.planes, dst.strides);
  if (route) *route = conv.CurrentRoute();
  return rows == src.h;
}

struct Deviation { double luma = 0, chroma = 0; };

Deviation Compare(const Frame& a, const Frame& b, int columns = -1) {
  Deviation d;
  if (columns < 0) columns = a.w;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < columns; ++x) {
      Yuv p = PixelYuv(a, x, y), q = PixelYuv(b, x, y);
      d.luma = std::max(d.luma, std::fabs(p.y - q.y));
      d.chroma = std::max({d.chroma, std::fabs(p.u - q.u), std::fabs(p.v - q.v)});
    }
  return d;
}

// 15- and 16-bit RGB hold 5 or 6 bits per component.
double Tolerance(uint32_t a, uint32_t b) { return 2.0 + ((IsLowDepth(a) || IsLowDepth(b)) ? 5.0 : 0.0); }

class EveryRoute : public ::testing::TestWithParam<int> {};

TEST_P(EveryRoute, MatchesTheDoublePrecisionReference) {
  const int w = GetParam(), h = 6;
  for (uint32_t from : kSpaces) {
    Frame src = Source(from, w, h);
    for (uint32_t to : kSpaces) {
      Frame dst = MakeFrame(to, w, h);
      CColorConverter::Route route;
      ASSERT_TRUE(Convert(src, dst, &route)) << SpaceName(from) << " -> " << SpaceName(to);
      Deviation d = Compare(src, dst);
      // Pairs without a routine of their own go through libswscale, whose
      // fixed point rounds a little more coarsely.
      double tol = Tolerance(from, to) + (route == CColorConverter::kSws ? 1 : 0);
      EXPECT_LE(d.luma, tol) << SpaceName(from) << " -> " << SpaceName(to) << " width " << w;
      EXPECT_LE(d.chroma, tol) << SpaceName(from) << " -> " << SpaceName(to) << " width " << w;
    }
  }
}

// Row room for the library: its processor routines read and write rows in
// whole groups of pixels, past a row's end (the 32-bit build's YV12 to YUY2
// wrote 28 bytes past a 226-pixel frame of the exact size, into the heap
// block after it).
int LibraryStride(int bytes) { return ((bytes + 63) & ~63) + 64; }

// A copy of a frame laid out as libswscale reads and writes it: chroma
// planes and packed rows rounded up to whole pixel pairs, every row with
// room after it and every plane with two rows to spare.
Frame LibraryLayout(const Frame& f) {
  Frame g;
  g.space = f.space; g.w = f.w; g.h = f.h;
  int cw = (f.w + 1) >> 1, ch = f.h >> 1;
  if (f.space == kYV12) {
    int ys = LibraryStride(f.w), cs = LibraryStride(cw);
    size_t lumaBytes = static_cast<size_t>(ys) * (f.h + 2), chromaBytes = static_cast<size_t>(cs) * (ch + 2);
    g.data.assign(lumaBytes + 2 * chromaBytes, 0);
    g.planes[0] = g.data.data();
    g.planes[1] = g.planes[0] + lumaBytes;
    g.planes[2] = g.planes[1] + chromaBytes;
    g.strides[0] = ys; g.strides[1] = g.strides[2] = cs;
    for (int y = 0; y < f.h; ++y) memcpy(g.planes[0] + y * ys, f.planes[0] + y * f.strides[0], f.w);
    for (int p = 1; p < 3; ++p)
      for (int y = 0; y < ch; ++y) {
        if (f.w >> 1) memcpy(g.planes[p] + y * cs, f.planes[p] + y * f.strides[p], f.w >> 1);
        if ((f.w & 1) && (f.w >> 1)) g.planes[p][y * cs + cw - 1] = g.planes[p][y * cs + cw - 2];
      }
    return g;
  }
  bool packed = (f.space & (kYUY2 | kUYVY | kYVYU)) != 0;
  int bpp = DescribeColorSpace(f.space)->bytesPerPixel;
  g.strides[0] = LibraryStride(f.strides[0] + ((f.w & 1) ? 4 : 0));
  g.data.assign(static_cast<size_t>(g.strides[0]) * (f.h + 2), 0);
  g.planes[0] = g.data.data();
  for (int y = 0; y < f.h; ++y) {
    uint8_t* row = g.planes[0] + y * g.strides[0];
    memcpy(row, f.planes[0] + y * f.strides[0], f.strides[0]);
    if (packed && (f.w & 1) && f.w > 2) {
      row[2 * f.w] = row[2 * f.w - 4];
      row[2 * f.w + 1] = row[2 * f.w - 3];
    } else if (!packed && (f.w & 1)) {
      memcpy(row + bpp * f.w, row + bpp * (f.w - 1), bpp);  // repeat the last pixel
    }
  }
  return g;
}

// Whether the C runtime's heap is whole after a call that writes into heap
// blocks (under the sanitizers a write outside a block stops the run).
bool HeapIntact() {
#ifdef _WIN32
  return _heapchk() == _HEAPOK;
#else
  return true;
#endif
}

// The library itself mixes in neutral chroma on frames only a few pixels
// wide, so it is compared from 16 pixels on.
class LibraryRoute : public ::testing::TestWithParam<int> {};

TEST_P(LibraryRoute, AgreesWithLibswscaleOnTheSameConversion) {
  const int w = GetParam(), h = 6;
  for (uint32_t from : kSpaces) {
    Frame src = Source(from, w, h);
    Frame libSrc = LibraryLayout(src);
    for (uint32_t to : kSpaces) {
      Frame ours = MakeFrame(to, w, h);
      CColorConverter::Route route;
      ASSERT_TRUE(Convert(src, ours, &route));
      if (route == CColorConverter::kSws) continue;  // the library itself
      // The library's own YV12 to packed YUV routine mishandles odd widths
      // (leaves the half pair, or reads outside the planes in the 32-bit
      // build); that is why the system has a routine of its own there.
      if (from == kYV12 && (to & (kYUY2 | kUYVY | kYVYU)) && (w & 1)) continue;
      Frame theirs = LibraryLayout(MakeFrame(to, w, h));
      SwsContext* ctx = sws_getContext(w, h, AVPixelFormat(SwsFormatOf(from)), w, h,
                                       AVPixelFormat(SwsFormatOf(to)), SWS_POINT, nullptr, nullptr, nullptr);
      ASSERT_NE(nullptr, ctx);
      ASSERT_EQ(h, sws_scale(ctx, libSrc.planes, libSrc.strides, 0, h, theirs.planes, theirs.strides));
      sws_freeContext(ctx);
      ASSERT_TRUE(HeapIntact()) << SpaceName(from) << " -> " << SpaceName(to) << " width " << w;
      // The library's unscaled YV12 to RGB routine converts whole blocks of
      // 8 pixels only and leaves the columns after them unwritten.
      int columns = w;
      if (from == kYV12 && (to & kRgbMask)) columns = w & ~7;
      Deviation d = Compare(ours, theirs, columns);
      double tol = Tolerance(from, to) + 1;  // the library's own rounding
      EXPECT_LE(d.luma, tol) << SpaceName(from) << " -> " << SpaceName(to) << " width " << w;
      EXPECT_LE(d.chroma, tol) << SpaceName(from) << " -> " << SpaceName(to) << " width " << w;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, EveryRoute, ::testing::Values(226, 227, 7));
INSTANTIATE_TEST_SUITE_P(Widths, LibraryRoute, ::testing::Values(226, 227, 33));

TEST(ColorConvert, PureColoursAndGreysSurviveEveryRoute) {
  const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}};
  const int w = 10, h = 4;
  for (const Rgb& c : colours) {
    for (uint32_t from : kSpaces) {
      Frame src = MakeFrame(from, w, h);
      Fill(src, [&](int, int) { return RefYuv(c); });
      for (uint32_t to : kSpaces) {
        Frame dst = MakeFrame(to, w, h);
        CColorConverter::Route route;
        ASSERT_TRUE(Convert(src, dst, &route));
        // libswscale widens 5-bit components by a shift alone.
        double tol = 4 + ((IsLowDepth(from) || IsLowDepth(to)) ? (route == CColorConverter::kSws ? 8 : 4) : 0);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            Rgb got = RefRgb(PixelYuv(dst, x, y));
            ASSERT_NEAR(c.r, std::min(255.0, std::max(0.0, got.r)), tol) << SpaceName(from) << "->" << SpaceName(to);
            ASSERT_NEAR(c.g, std::min(255.0, std::max(0.0, got.g)), tol) << SpaceName(from) << "->" << SpaceName(to);
            ASSERT_NEAR(c.b, std::min(255.0, std::max(0.0, got.b)), tol) << SpaceName(from) << "->" << SpaceName(to);
          }
      }
    }
  }
}

TEST(ColorConvert, OwnRoutineMapsWhiteAndBlackToStudioRange) {
  Frame rgb = MakeFrame(kRGB24, 2, 2);
  for (int k = 0; k < 3; ++k) { rgb.data[k] = 255; rgb.data[3 + k] = 255; }  // row 0 white
  for (int k = 0; k < 6; ++k) rgb.data[rgb.strides[0] + k] = 0;              // row 1 black
  Frame yuy2 = MakeFrame(kYUY2, 2, 2);
  CColorConverter::Route route;
  ASSERT_TRUE(Convert(rgb, yuy2, &route));
  EXPECT_EQ(CColorConverter::kOwn, route);
  EXPECT_EQ(std::vector<uint8_t>({235, 128, 235, 128, 16, 128, 16, 128}), yuy2.data);
}

TEST(ColorConvert, RoutesFollowTheTable) {
  struct { uint32_t from, to; CColorConverter::Route route; } cases[] = {
      {kYV12, kYUY2, CColorConverter::kOwn},    {kYUY2, kYV12, CColorConverter::kOwn},
      {kYUY2, kRGB32, CColorConverter::kOwn},   {kUYVY, kRGB24, CColorConverter::kOwn},
      {kRGB32, kYUY2, CColorConverter::kOwn},   {kYV12, kRGB16, CColorConverter::kPlanar},
      {kYV12, kYVYU, CColorConverter::kPlanar}, {kRGB15, kYV12, CColorConverter::kPlanar},
      {kYV12, kYV12, CColorConverter::kPlanar}, {kYUY2, kUYVY, CColorConverter::kSws},
      {kRGB24, kRGB32, CColorConverter::kSws},  {kYUY2, kRGB16, CColorConverter::kSws},
  };
  for (auto& c : cases) {
    Frame src = Source(c.from, 8, 4), dst = MakeFrame(c.to, 8, 4);
    CColorConverter::Route route;
    ASSERT_TRUE(Convert(src, dst, &route));
    EXPECT_EQ(c.route, route) << SpaceName(c.from) << " -> " << SpaceName(c.to);
  }
}

// A frame whose last byte is the last of its memory: the page after it is
// closed, so a route that reads or writes past the frame's end crashes.
class CFrameAtMemoryEnd {
 public:
  explicit CFrameAtMemoryEnd(size_t bytes) : m_bytes(bytes) {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    m_page = info.dwPageSize;
#else
    m_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
    m_total = (bytes + m_page - 1) / m_page * m_page + m_page;
#ifdef _WIN32
    m_block = static_cast<uint8_t*>(VirtualAlloc(nullptr, m_total, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    if (m_block) VirtualProtect(m_block + m_total - m_page, m_page, PAGE_NOACCESS, &old);
#else
    void* block = mmap(nullptr, m_total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    m_block = block == MAP_FAILED ? nullptr : static_cast<uint8_t*>(block);
    if (m_block) mprotect(m_block + m_total - m_page, m_page, PROT_NONE);
#endif
  }
  ~CFrameAtMemoryEnd() {
#ifdef _WIN32
    if (m_block) VirtualFree(m_block, 0, MEM_RELEASE);
#else
    if (m_block) munmap(m_block, m_total);
#endif
  }
  uint8_t* Bytes() const { return m_block ? m_block + m_total - m_page - m_bytes : nullptr; }

 private:
  size_t m_bytes, m_page = 0, m_total = 0;
  uint8_t* m_block = nullptr;
};

// The library's conversions at widths of whole groups (24-bit rows of 32
// pixels read past their end in the library's own routines) with both
// frames ending where their memory ends.
TEST(ColorConvert, LibraryRouteStaysInsideFramesThatEndWhereTheirMemoryEnds) {
  struct { uint32_t from, to; } cases[] = {
      {kRGB24, kRGB16}, {kRGB24, kRGB32}, {kRGB24, kRGB15}, {kYUY2, kRGB16}, {kYUY2, kUYVY}, {kRGB32, kRGB24},
  };
  for (int w : {32, 64}) {
    for (auto& c : cases) {
      Frame src = Source(c.from, w, 2), dst = MakeFrame(c.to, w, 2);
      CFrameAtMemoryEnd in(src.data.size()), out(dst.data.size());
      ASSERT_NE(in.Bytes(), nullptr);
      ASSERT_NE(out.Bytes(), nullptr);
      memcpy(in.Bytes(), src.data.data(), src.data.size());
      uint8_t* sp[4] = {in.Bytes(), nullptr, nullptr, nullptr};
      uint8_t* dp[4] = {out.Bytes(), nullptr, nullptr, nullptr};
      CColorConverter conv(w, 2);
      EXPECT_EQ(2, conv.Convert(c.from, sp, src.strides, c.to, dp, dst.strides))
          << SpaceName(c.from) << " -> " << SpaceName(c.to) << " at width " << w;
      EXPECT_EQ(CColorConverter::kSws, conv.CurrentRoute()) << SpaceName(c.from) << " -> " << SpaceName(c.to);
      memcpy(dst.data.data(), out.Bytes(), dst.data.size());
      Frame direct = MakeFrame(c.to, w, 2);
      ASSERT_TRUE(Convert(src, direct));
      EXPECT_EQ(direct.data, dst.data) << SpaceName(c.from) << " -> " << SpaceName(c.to) << " at width " << w;
    }
  }
}

using testhdr::Header;

TEST(DibConverter, BottomUpRgbBecomesTopDownYuy2) {
  DIBHEADER from = Header(kBiRgb, 24, 4, 2), to = Header(MakeFourcc('Y', 'U', 'Y', '2'), 16, 4, 2);
  std::vector<uint8_t> rgb(24, 0), yuy2(16, 0);
  for (int x = 0; x < 4; ++x) { rgb[3 * x + 2] = 255; rgb[12 + 3 * x] = 255; }  // bottom red, top blue
  CDibConverter conv;
  conv.Configure(from, to);
  ASSERT_TRUE(conv.Convert(rgb.data(), rgb.size(), yuy2.data(), yuy2.size()));
  EXPECT_GT(yuy2[1], 200);  // first row: blue (U high)
  EXPECT_GT(yuy2[8 + 3], 200);  // second row: red (V high)
}

TEST(DibConverter, I420AndYv12OfTheSameBytesExchangeChroma) {
  std::vector<uint8_t> planar(8 * 4 * 3 / 2);
  std::fill(planar.begin(), planar.begin() + 32, 81);
  std::fill(planar.begin() + 32, planar.begin() + 40, 240);  // V for YV12, U for I420
  std::fill(planar.begin() + 40, planar.end(), 90);
  DIBHEADER out = Header(kBiRgb, 32, 8, 4);
  std::vector<uint8_t> a(out.biSizeImage), b(out.biSizeImage);
  CDibConverter yv12, i420;
  yv12.Configure(Header(MakeFourcc('Y', 'V', '1', '2'), 12, 8, 4), out);
  i420.Configure(Header(MakeFourcc('I', '4', '2', '0'), 12, 8, 4), out);
  ASSERT_TRUE(yv12.Convert(planar.data(), planar.size(), a.data(), a.size()));
  ASSERT_TRUE(i420.Convert(planar.data(), planar.size(), b.data(), b.size()));
  EXPECT_GT(a[2], 240);  // red
  EXPECT_LT(a[0], 10);
  EXPECT_GT(b[0], 240);  // blue-ish: U high, V low
  EXPECT_LT(b[2], 40);
}

TEST(DibConverter, CopiesOnlyBetweenEqualGeometryAndChecksBufferSizes) {
  DIBHEADER small = Header(kBiRgb, 24, 4, 2), large = Header(kBiRgb, 24, 8, 8);
  std::vector<uint8_t> src(large.biSizeImage, 7), dst(small.biSizeImage, 0);
  CDibConverter conv;
  conv.Configure(large, small);  // same format, other size: refused
  EXPECT_FALSE(conv.Convert(src.data(), src.size(), dst.data(), dst.size()));
  EXPECT_EQ(std::vector<uint8_t>(dst.size(), 0), dst);
  conv.Configure(small, small);  // same geometry: a plain copy
  EXPECT_TRUE(conv.Convert(src.data(), dst.size(), dst.data(), dst.size()));
  EXPECT_EQ(std::vector<uint8_t>(dst.size(), 7), dst);
  DIBHEADER yuy2 = Header(MakeFourcc('Y', 'U', 'Y', '2'), 16, 4, 2);
  std::vector<uint8_t> out(yuy2.biSizeImage, 0);
  conv.Configure(small, yuy2);
  EXPECT_FALSE(conv.Convert(src.data(), 10, out.data(), out.size()));  // source too short
  EXPECT_FALSE(conv.Convert(src.data(), dst.size(), out.data(), 4));   // destination too small
  EXPECT_TRUE(conv.Convert(src.data(), dst.size(), out.data(), out.size()));
}

}  // namespace

namespace {

// The multimedia routines give the plain routines' bytes: exactly where
// they work in 32 bits, within one level (one step of a 5- or 6-bit field)
// where YV12 to RGB works in 16-bit lanes; for whole blocks and for the
// columns after them.
bool WithinOneLevel(uint32_t space, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return false;
  if (space == kRGB32 || space == kRGB24) {
    for (size_t i = 0; i < a.size(); ++i)
      if (std::abs(int(a[i]) - int(b[i])) > 1) return false;
    return true;
  }
  const int shifts[3] = {0, 5, space == kRGB16 ? 11 : 10};
  const int masks[3] = {31, space == kRGB16 ? 63 : 31, 31};
  for (size_t i = 0; i + 1 < a.size(); i += 2) {
    int va = a[i] | (a[i + 1] << 8), vb = b[i] | (b[i + 1] << 8);
    for (int k = 0; k < 3; ++k)
      if (std::abs(((va >> shifts[k]) & masks[k]) - ((vb >> shifts[k]) & masks[k])) > 1) return false;
  }
  return true;
}

TEST(ColorConvert, Sse2RoutinesMatchThePlainOnes) {
  using namespace convert;
  struct { uint32_t from, to; ConvertFn fast, plain; bool exact; } routes[] = {
      {kYV12, kYUY2, sse2::Yv12ToYuy2(), &Yv12ToYuy2, true},
      {kYV12, kUYVY, sse2::Yv12ToPackedYuv(kUyvy), Yv12ToPackedYuv(kUyvy), true},
      {kYV12, kYVYU, sse2::Yv12ToPackedYuv(kYvyu), Yv12ToPackedYuv(kYvyu), true},
      {kYV12, kRGB32, sse2::Yv12ToRgb(kRgb32), Yv12ToRgb(kRgb32), false},
      {kYV12, kRGB24, sse2::Yv12ToRgb(kRgb24), Yv12ToRgb(kRgb24), false},
      {kYV12, kRGB16, sse2::Yv12ToRgb(kRgb16), Yv12ToRgb(kRgb16), false},
      {kYV12, kRGB15, sse2::Yv12ToRgb(kRgb15), Yv12ToRgb(kRgb15), false},
      {kYUY2, kYV12, sse2::PackedYuvToYv12(kYuy2), &Yuy2ToYv12, true},
      {kUYVY, kYV12, sse2::PackedYuvToYv12(kUyvy), PackedYuvToYv12(kUyvy), true},
      {kYVYU, kYV12, sse2::PackedYuvToYv12(kYvyu), PackedYuvToYv12(kYvyu), true},
      {kRGB32, kYV12, sse2::RgbToYv12(kRgb32), RgbToYv12(kRgb32), true},
      {kRGB24, kYV12, sse2::RgbToYv12(kRgb24), RgbToYv12(kRgb24), true},
      {kRGB32, kYUY2, sse2::RgbToYuy2(kRgb32), RgbToYuy2(kRgb32), true},
      {kRGB24, kYUY2, sse2::RgbToYuy2(kRgb24), RgbToYuy2(kRgb24), true},
      {kYUY2, kRGB32, sse2::PackedYuvToRgb(kYuy2, kRgb32), PackedYuvToRgb(kYuy2, kRgb32), true},
      {kYUY2, kRGB24, sse2::PackedYuvToRgb(kYuy2, kRgb24), PackedYuvToRgb(kYuy2, kRgb24), true},
      {kUYVY, kRGB32, sse2::PackedYuvToRgb(kUyvy, kRgb32), PackedYuvToRgb(kUyvy, kRgb32), true},
      {kUYVY, kRGB24, sse2::PackedYuvToRgb(kUyvy, kRgb24), PackedYuvToRgb(kUyvy, kRgb24), true},
  };
  for (int w : {226, 227, 16, 33, 7}) {
    for (int h : {6, 7, 1}) {
      for (auto& r : routes) {
        // Saturated noise: every clamp and rounding path is taken.
        Frame src = MakeFrame(r.from, w, h);
        for (size_t i = 0; i < src.data.size(); ++i) src.data[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
        Frame a = MakeFrame(r.to, w, h), b = MakeFrame(r.to, w, h);
        ConvertJob job = {{src.planes[0], src.planes[1], src.planes[2]}, {src.strides[0], src.strides[1], src.strides[2]},
                          {a.planes[0], a.planes[1], a.planes[2]}, {a.strides[0], a.strides[1], a.strides[2]}, w, h};
        r.fast(job);
        job.dst[0] = b.planes[0]; job.dst[1] = b.planes[1]; job.dst[2] = b.planes[2];
        r.plain(job);
        if (r.exact)
          ASSERT_EQ(b.data, a.data) << SpaceName(r.from) << " -> " << SpaceName(r.to) << " " << w << "x" << h;
        else
          ASSERT_TRUE(WithinOneLevel(r.to, a.data, b.data)) << SpaceName(r.from) << " -> " << SpaceName(r.to) << " " << w << "x" << h;
      }
    }
  }
}

// Where the processor has them, the SSSE3 and AVX2 routines for YV12 to RGB
// put the SSE2 kernel's results in place with other instructions: the same
// output, byte for byte, and nothing past a row (also for widths where the
// SSE2 kernel and the plain routine take the last columns).
TEST(ColorConvert, WiderRoutinesEqualTheSse2Kernel) {
  using namespace convert;
  struct { RgbFormat to; int bytes; ConvertFn wide; const char* name; } routes[] = {
      {kRgb24, 3, ssse3::Yv12ToRgb24(), "SSSE3 RGB24"}, {kRgb15, 2, avx2::Yv12ToRgb(kRgb15), "AVX2 RGB15"},
      {kRgb16, 2, avx2::Yv12ToRgb(kRgb16), "AVX2 RGB16"},  {kRgb24, 3, avx2::Yv12ToRgb(kRgb24), "AVX2 RGB24"},
      {kRgb32, 4, avx2::Yv12ToRgb(kRgb32), "AVX2 RGB32"},
  };
  int checked = 0;
  for (auto& r : routes) {
    if (!r.wide) continue;
    ++checked;
    for (int w : {16, 32, 33, 49, 64, 227, 640}) {
      for (int h : {1, 2, 7}) {
        Frame src = MakeFrame(kYV12, w, h);
        for (size_t i = 0; i < src.data.size(); ++i) src.data[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
        std::vector<uint8_t> outputs[2];
        const ConvertFn routines[2] = {sse2::Yv12ToRgb(r.to), r.wide};
        const int stride = r.bytes * w + 1;  // a guard byte after each row
        for (int k = 0; k < 2; ++k) {
          outputs[k].assign(static_cast<size_t>(stride) * h, 0xA5);
          ConvertJob job = {{src.planes[0], src.planes[1], src.planes[2]}, {src.strides[0], src.strides[1], src.strides[2]},
                            {outputs[k].data(), nullptr, nullptr}, {stride, 0, 0}, w, h};
          routines[k](job);
        }
        EXPECT_EQ(outputs[0], outputs[1]) << r.name << " " << w << "x" << h;
      }
    }
  }
  if (!checked) GTEST_SKIP() << "neither SSSE3 nor AVX2 here";
}

// The SSE2 routines work out RGB24 as RGB32 and squeeze out the fourth
// byte in registers: every pixel's three bytes are exactly RGB32's first
// three, and nothing is written past the row.
TEST(ColorConvert, Sse2Rgb24IsRgb32WithoutItsFourthByte) {
  using namespace convert;
  struct { uint32_t from; ConvertFn rgb24, rgb32; } routes[] = {
      {kYV12, sse2::Yv12ToRgb(kRgb24), sse2::Yv12ToRgb(kRgb32)},
      {kYUY2, sse2::PackedYuvToRgb(kYuy2, kRgb24), sse2::PackedYuvToRgb(kYuy2, kRgb32)},
      {kUYVY, sse2::PackedYuvToRgb(kUyvy, kRgb24), sse2::PackedYuvToRgb(kUyvy, kRgb32)},
  };
  for (int w : {16, 48, 227, 640}) {
    for (int h : {2, 7}) {
      for (auto& r : routes) {
        Frame src = MakeFrame(r.from, w, h);
        for (size_t i = 0; i < src.data.size(); ++i) src.data[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
        // A guard byte after each RGB24 row.
        std::vector<uint8_t> rgb24(static_cast<size_t>(3 * w + 1) * h, 0xA5), rgb32(static_cast<size_t>(4 * w) * h);
        ConvertJob job = {{src.planes[0], src.planes[1], src.planes[2]}, {src.strides[0], src.strides[1], src.strides[2]},
                          {rgb24.data(), nullptr, nullptr}, {3 * w + 1, 0, 0}, w, h};
        r.rgb24(job);
        job.dst[0] = rgb32.data();
        job.dstStride[0] = 4 * w;
        r.rgb32(job);
        int differing = 0, guards = 0;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
              differing += rgb24[static_cast<size_t>(y) * (3 * w + 1) + 3 * x + k] != rgb32[static_cast<size_t>(y) * 4 * w + 4 * x + k];
          guards += rgb24[static_cast<size_t>(y) * (3 * w + 1) + 3 * w] != 0xA5;
        }
        EXPECT_EQ(differing, 0) << SpaceName(r.from) << " " << w << "x" << h;
        EXPECT_EQ(guards, 0) << SpaceName(r.from) << " " << w << "x" << h;
      }
    }
  }
}

}  // namespace
