#include "PictureIO.h"

#include <cstddef>
#include <cstring>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace codecengine {

namespace {

AVPixelFormat FormatOf(PixelLayout l) {
  switch (l) {
    case PixelLayout::I420: case PixelLayout::YV12: return AV_PIX_FMT_YUV420P;
    case PixelLayout::YUY2: return AV_PIX_FMT_YUYV422;
    case PixelLayout::YVYU: return AV_PIX_FMT_YVYU422;
    case PixelLayout::UYVY: return AV_PIX_FMT_UYVY422;
    case PixelLayout::RGB32: return AV_PIX_FMT_BGRA;
    case PixelLayout::RGB24: return AV_PIX_FMT_BGR24;
    case PixelLayout::RGB565: return AV_PIX_FMT_RGB565LE;
    default: return AV_PIX_FMT_RGB555LE;
  }
}

// One cached context per thread and direction: decoders of several
// channels run on several threads.
SwsContext* Context(SwsContext** cache, int w, int h, AVPixelFormat from, AVPixelFormat to) {
  *cache = sws_getCachedContext(*cache, w, h, from, w, h, to, SWS_POINT, nullptr, nullptr, nullptr);
  return *cache;
}

thread_local SwsContext* t_import = nullptr;
thread_local SwsContext* t_export = nullptr;

// Planes of a planar block: Y, then V and U for YV12, U and V for I420.
void PlanarBlock(PixelLayout l, uint8_t* base, int w, int h, uint8_t* planes[3], int strides[3]) {
  uint8_t* second = base + static_cast<size_t>(w) * h;
  uint8_t* third = second + static_cast<size_t>(w / 2) * (h / 2);
  planes[0] = base;
  planes[1] = l == PixelLayout::YV12 ? third : second;
  planes[2] = l == PixelLayout::YV12 ? second : third;
  strides[0] = w;
  strides[1] = strides[2] = w / 2;
}

}  // namespace

bool IsPlanar(PixelLayout l) { return l == PixelLayout::I420 || l == PixelLayout::YV12; }

int BytesPerPixel(PixelLayout l) {
  switch (l) {
    case PixelLayout::RGB32: return 4;
    case PixelLayout::RGB24: return 3;
    case PixelLayout::I420: case PixelLayout::YV12: return 0;
    default: return 2;
  }
}

namespace {

// libswscale writes whole groups of pixels: rows narrower than a multiple
// of its group (16 pixels; planar chroma has half as many) are overrun, by
// up to some tens of bytes past the last row. Such pictures are written into
// a scratch picture with room to spare and copied from there.
bool WritesWholeRows(PixelLayout l, int w) { return w % (IsPlanar(l) ? 32 : 16) == 0; }

const int kScratchSlack = 64;

int ScratchStride(int bytes) { return ((bytes + 63) & ~63) + kScratchSlack; }

// Each conversion has scratch room of its own, not one vector kept per
// thread: in the MinGW build a thread_local object's destructor ran after the
// thread's storage of it had been freed, so every converting thread freed a
// pointer read from freed memory when it ended.

bool ExportThroughScratch(SwsContext* c, const uint8_t* const in[4], const int inStride[4], int w, int h,
                          PixelLayout l, uint8_t* dst, int pitch, bool flip) {
  const bool planar = IsPlanar(l);
  const int rows[3] = {h, h / 2, h / 2};
  const int bytes[3] = {planar ? w : BytesPerPixel(l) * w, w / 2, w / 2};
  const int planes = planar ? 3 : 1;
  // Chroma rows and columns rounded up, as the library counts them.
  const int stride[3] = {ScratchStride(bytes[0]), ScratchStride((w + 1) / 2), ScratchStride((w + 1) / 2)};
  const int scratchRows[3] = {h + 2, (h + 1) / 2 + 2, (h + 1) / 2 + 2};
  size_t offset[3] = {0, 0, 0}, total = 0;
  for (int i = 0; i < planes; ++i) {
    offset[i] = total;
    total += static_cast<size_t>(stride[i]) * scratchRows[i];
  }
  std::vector<uint8_t> scratch(total);
  uint8_t* out[4] = {nullptr, nullptr, nullptr, nullptr};
  int outStride[4] = {0, 0, 0, 0};
  for (int i = 0; i < planes; ++i) {
    out[i] = scratch.data() + offset[i];
    outStride[i] = stride[i];
  }
  if (sws_scale(c, in, inStride, 0, h, out, outStride) <= 0) return false;
  uint8_t* target[3] = {dst, nullptr, nullptr};
  int targetStride[3] = {pitch, 0, 0};
  if (planar) PlanarBlock(l, dst, w, h, target, targetStride);
  for (int i = 0; i < planes; ++i)
    for (int r = 0; r < rows[i]; ++r) {
      const int to = flip && planar ? rows[i] - 1 - r : r;
      memcpy(target[i] + static_cast<ptrdiff_t>(to) * targetStride[i], out[i] + static_cast<size_t>(r) * stride[i],
             bytes[i]);
    }
  return true;
}


// Rows copied into room with slack on both sides of the library: the input
// rows it reads in whole groups and the planes it writes in whole groups.
bool ImportThroughScratch(SwsContext* c, const uint8_t* const in[4], const int inStride[4], int w, int h,
                          PixelLayout l, uint8_t* const planes[3]) {
  const bool planar = IsPlanar(l);
  const int inPlanes = planar ? 3 : 1;
  const int inRows[3] = {h, h / 2, h / 2};
  const int inBytes[3] = {planar ? w : BytesPerPixel(l) * w, w / 2, w / 2};
  const int outRows[3] = {h, h / 2, h / 2};
  const int outBytes[3] = {w, w / 2, w / 2};
  int stride[6];
  size_t offset[6], total = 0;
  for (int i = 0; i < 6; ++i) {
    const int bytes = i < 3 ? inBytes[i] : outBytes[i - 3];
    const int rows = i < 3 ? inRows[i] : outRows[i - 3];
    stride[i] = ScratchStride(bytes);
    offset[i] = total;
    total += static_cast<size_t>(stride[i]) * (rows + 2);
  }
  std::vector<uint8_t> scratch(total, 0);
  const uint8_t* scratchIn[4] = {nullptr, nullptr, nullptr, nullptr};
  int scratchInStride[4] = {0, 0, 0, 0};
  for (int i = 0; i < inPlanes; ++i) {
    uint8_t* to = scratch.data() + offset[i];
    for (int r = 0; r < inRows[i]; ++r)
      memcpy(to + static_cast<size_t>(r) * stride[i], in[i] + static_cast<ptrdiff_t>(r) * inStride[i], inBytes[i]);
    scratchIn[i] = to;
    scratchInStride[i] = stride[i];
  }
  uint8_t* out[4] = {nullptr, nullptr, nullptr, nullptr};
  int outStride[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    out[i] = scratch.data() + offset[3 + i];
    outStride[i] = stride[3 + i];
  }
  if (sws_scale(c, scratchIn, scratchInStride, 0, h, out, outStride) <= 0) return false;
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < outRows[i]; ++r)
      memcpy(planes[i] + static_cast<size_t>(r) * outBytes[i], out[i] + static_cast<size_t>(r) * outStride[i],
             outBytes[i]);
  return true;
}

}  // namespace

bool ImportPicture(PixelLayout l, const uint8_t* src, int pitch, int w, int h, bool bottomUp, uint8_t* y,
                   uint8_t* u, uint8_t* v) {
  if (!src || w <= 0 || h <= 0) return false;
  const uint8_t* in[4] = {src, nullptr, nullptr, nullptr};
  int inStride[4] = {pitch, 0, 0, 0};
  if (IsPlanar(l)) {
    uint8_t* planes[3];
    PlanarBlock(l, const_cast<uint8_t*>(src), w, h, planes, inStride);
    for (int i = 0; i < 3; ++i) in[i] = planes[i];
  } else if (bottomUp) {
    in[0] = src + static_cast<ptrdiff_t>(h - 1) * pitch;
    inStride[0] = -pitch;
  }
  SwsContext* c = Context(&t_import, w, h, FormatOf(l), AV_PIX_FMT_YUV420P);
  if (!c) return false;
  uint8_t* out[4] = {y, u, v, nullptr};
  if (!WritesWholeRows(PixelLayout::I420, w)) return ImportThroughScratch(c, in, inStride, w, h, l, out);
  int outStride[4] = {w, w / 2, w / 2, 0};
  return sws_scale(c, in, inStride, 0, h, out, outStride) > 0;
}

bool ExportPicture(const uint8_t* y, int yStride, const uint8_t* u, const uint8_t* v, int uvStride, int w, int h,
                   PixelLayout l, uint8_t* dst, int pitch, bool flip) {
  if (!dst || w <= 0 || h <= 0) return false;
  const uint8_t* in[4] = {y, u, v, nullptr};
  int inStride[4] = {yStride, uvStride, uvStride, 0};
  if (!WritesWholeRows(l, w)) {
    SwsContext* c = Context(&t_export, w, h, AV_PIX_FMT_YUV420P, FormatOf(l));
    return c && ExportThroughScratch(c, in, inStride, w, h, l, dst, pitch, flip);
  }
  uint8_t* out[4] = {dst, nullptr, nullptr, nullptr};
  int outStride[4] = {pitch, 0, 0, 0};
  if (IsPlanar(l)) {
    PlanarBlock(l, dst, w, h, out, outStride);
    if (flip)
      for (int i = 0; i < 3; ++i) {
        int rows = i ? h / 2 : h;
        out[i] += static_cast<ptrdiff_t>(rows - 1) * outStride[i];
        outStride[i] = -outStride[i];
      }
  }
  SwsContext* c = Context(&t_export, w, h, AV_PIX_FMT_YUV420P, FormatOf(l));
  return c && sws_scale(c, in, inStride, 0, h, out, outStride) > 0;
}

}  // namespace codecengine
