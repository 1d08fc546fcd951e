// Zaved stand-in: decodes Zavem's frames into planes and converts them.
#include <windows.h>

#include <new>

#include "DibLayout.h"
#include "FailSwitch.h"
#include "Mpeg4Engine.h"
#include "ZavedApi.h"

using namespace codecengine;

// Keeps a decoder for the context's width and height in c->codec; on any failure c->codec is null
// and -1 returned.
extern "C" int video_dec_open(ZAVED_CONTEXT* c) {
  if (!c || CodecFailureForced("zaved.open")) return -1;
  CMpeg4Decoder* d = new (std::nothrow) CMpeg4Decoder;
  if (!d || !d->Open(c->width, c->height)) {
    delete d;
    c->codec = nullptr;
    return -1;
  }
  c->codec = d;
  return 0;
}

// Any post-processing level is accepted and ignored; only an open decoder is needed.
extern "C" int video_dec_set_pp(ZAVED_CONTEXT* c, int) { return c && c->codec ? 0 : -1; }

extern "C" int video_dec_frame(ZAVED_CONTEXT* c) {
  if (!c || !c->codec || !c->input || c->inputLength <= 0 || CodecFailureForced("zaved.decode")) return -1;
  CMpeg4Decoder* d = static_cast<CMpeg4Decoder*>(c->codec);
  if (!d->Decode(c->input, static_cast<size_t>(c->inputLength))) return -1;
  // The planes point into the decoder's own buffer (strides width and width / 2) and stay valid
  // until the next decode or video_dec_close; a failed decode leaves the previous pointers.
  c->planeY = d->Plane(0);
  c->planeU = d->Plane(1);
  c->planeV = d->Plane(2);
  return 0;
}

extern "C" void video_dec_close(ZAVED_CONTEXT* c) {
  if (!c) return;
  delete static_cast<CMpeg4Decoder*>(c->codec);
  c->codec = nullptr;
}

namespace {

template <PixelLayout L>
void Convert(const uint8_t* y, int ys, const uint8_t* u, const uint8_t* v, int uvs, uint8_t* dst, int w, int h,
             int pitch) {
  if (IsPlanar(L)) {
    // A planar picture is one block; upwards writing starts at its last
    // luma row as a block of 12-bit pixels counts it.
    bool flip = pitch < 0;
    // Example: pitch -320, height 240: a 12-bit row is 480 bytes, so base lies 239 * 480 = 114720
    // bytes before dst.
    uint8_t* base = flip ? dst - static_cast<ptrdiff_t>(-pitch) * 3 / 2 * (h - 1) : dst;
    ExportPicture(y, ys, u, v, uvs, w, h, L, base, w, flip);
    return;
  }
  // The pitch of packed YUV pictures counts pixels, that of RGB bytes.
  const bool yuv = L == PixelLayout::YUY2 || L == PixelLayout::YVYU || L == PixelLayout::UYVY;
  // A YUY2 row of 320 pixels is 640 bytes; a negative RGB pitch is passed on, so rows are written
  // upwards from dst.
  ExportPicture(y, ys, u, v, uvs, w, h, L, dst, yuv ? pitch * 2 : pitch, false);
}

}  // namespace

// Unknown codes give null; both 16-bit codes share the 5-6-5 converter.
extern "C" ZAVED_CONVERTER video_dec_convert_yuv(int code) {
  switch (code) {
    case ZAVED_OUT_I420: return &Convert<PixelLayout::I420>;
    case ZAVED_OUT_YV12: return &Convert<PixelLayout::YV12>;
    case ZAVED_OUT_YUY2: return &Convert<PixelLayout::YUY2>;
    case ZAVED_OUT_YVYU: return &Convert<PixelLayout::YVYU>;
    case ZAVED_OUT_UYVY: return &Convert<PixelLayout::UYVY>;
    case ZAVED_OUT_RGB32: return &Convert<PixelLayout::RGB32>;
    case ZAVED_OUT_RGB24: return &Convert<PixelLayout::RGB24>;
    case ZAVED_OUT_BITFIELDS16: case ZAVED_OUT_RGB16: return &Convert<PixelLayout::RGB565>;
    default: return nullptr;
  }
}
