// Codexa stand-in: the ordinal exports over the MPEG-4 engine. RGB
// pictures are DIBs (bottom row first) in both directions.
#include <windows.h>

#include <new>

#include "CodexaApi.h"
#include "DibLayout.h"
#include "FailSwitch.h"
#include "PictureCodec.h"

using namespace codecengine;

namespace {

// Maps a Codexa format code to the engine's layout; paired codes such as IYUV and I420, or the two
// 16-bit codes, name one layout, and any other code makes the open fail.
bool LayoutOfCode(int code, PixelLayout* l) {
  switch (code) {
    case CODEXA_IYUV: case CODEXA_I420: *l = PixelLayout::I420; return true;
    case CODEXA_YV12: *l = PixelLayout::YV12; return true;
    case CODEXA_YUY2: case CODEXA_YUYV: *l = PixelLayout::YUY2; return true;
    case CODEXA_UYVY: *l = PixelLayout::UYVY; return true;
    case CODEXA_YVYU: *l = PixelLayout::YVYU; return true;
    case CODEXA_RGB16: case CODEXA_BITFIELDS16: *l = PixelLayout::RGB565; return true;
    case CODEXA_RGB24: *l = PixelLayout::RGB24; return true;
    case CODEXA_RGB32: *l = PixelLayout::RGB32; return true;
    default: return false;
  }
}

}  // namespace

// Returns a CPictureEncoder as an opaque handle, which only CodexaEncClose releases; null for a
// null parameter block, a forced failure, an unknown format or a non-positive size.
extern "C" void* CodexaEncOpen(const CODEXA_ENC_PARAM* p) {
  if (!p || CodecFailureForced("codexa.open")) return nullptr;
  PixelLayout layout;
  if (!LayoutOfCode(p->inputFormat, &layout) || p->width <= 0 || p->height <= 0) return nullptr;
  tagEncoderConfig c;
  c.width = p->width;
  c.height = p->height;
  c.frameRate = p->frameRate > 0 ? static_cast<int>(p->frameRate + 0.5) : 15;
  // Milliseconds become frames: 2000 ms at 15 fps gives 30.5, truncated to 30; zero or less means
  // a key frame only at the start.
  c.keyInterval = p->keyIntervalMs > 0 ? static_cast<int>(p->keyIntervalMs * p->frameRate / 1000 + 0.5) : 0;
  // A very short interval, such as 10 ms at 15 fps (0.65, truncated to 0), is raised to 1, making
  // every frame a key frame.
  if (p->keyIntervalMs > 0 && c.keyInterval < 1) c.keyInterval = 1;
  c.bitRate = p->bitRate;
  // Mode 2 selects bit-rate control; otherwise quality maps onto quantizers 31 down to 2, so
  // quality 50 gives 31 - 1450 / 100 = 17.
  c.quantizer = p->mode == 2 ? 0 : 31 - p->quality * 29 / 100;
  CPictureEncoder* e = new (std::nothrow) CPictureEncoder;
  if (!e) return nullptr;
  if (!e->Open(layout, c)) {
    delete e;
    return nullptr;
  }
  return e;
}

extern "C" void CodexaEncClose(void* encoder) { delete static_cast<CPictureEncoder*>(encoder); }

extern "C" int CodexaEncFrame(void* encoder, const uint8_t* input, uint32_t inputLength, uint8_t* output,
                              uint32_t* outputLength, int) {
  CPictureEncoder* e = static_cast<CPictureEncoder*>(encoder);
  if (!e || !output || !outputLength || CodecFailureForced("codexa.encode")) return 0;
  bool key = false;
  // *outputLength brings the room in and, on success only, takes the bytes written out; a
  // too-small buffer returns 0 and leaves it unchanged.
  int n = e->Encode(input, inputLength, output, *outputLength, &key);
  if (n < 0) return 0;
  *outputLength = static_cast<uint32_t>(n);
  // 1 marks a key frame, 2 a delta frame.
  return key ? 1 : 2;
}

extern "C" void* CodexaDecOpen(const CODEXA_DEC_PARAM* p) {
  if (!p || CodecFailureForced("codexa.open")) return nullptr;
  PixelLayout layout;
  // UYVY is refused as an output layout although it is accepted for encoding.
  if (!LayoutOfCode(p->outputFormat, &layout) || layout == PixelLayout::UYVY) return nullptr;
  CPictureDecoder* d = new (std::nothrow) CPictureDecoder;
  if (!d) return nullptr;
  if (!d->Open(layout, p->width, p->height)) {
    delete d;
    return nullptr;
  }
  return d;
}

extern "C" void CodexaDecClose(void* decoder) { delete static_cast<CPictureDecoder*>(decoder); }

extern "C" int CodexaDecFrame(void* decoder, const uint8_t* input, uint32_t inputLength, uint8_t* output,
                              uint32_t* outputLength) {
  CPictureDecoder* d = static_cast<CPictureDecoder*>(decoder);
  if (!d || !input || !outputLength || CodecFailureForced("codexa.decode")) return 0;
  if (!d->Decode(input, inputLength, output, *outputLength)) return 0;
  *outputLength = d->PictureSize();
  return 1;
}
