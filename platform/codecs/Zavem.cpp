// Zavem stand-in: the MPEG-4 engine over planar pictures, a key frame
// whenever the caller's frame counter is 0, and converters into planes.
#include <windows.h>

#include <new>

#include "DibLayout.h"
#include "FailSwitch.h"
#include "Mpeg4Engine.h"
#include "ZavemApi.h"

using namespace codecengine;

// c->codec receives the encoder, or null with -1 when the open fails or a failure is forced.
extern "C" int video_enc_open(ZAVEM_CONTEXT* c) {
  if (!c || CodecFailureForced("zavem.open")) return -1;
  tagEncoderConfig config;
  config.width = c->width;
  config.height = c->height;
  config.frameRate = c->frameRate ? c->frameRate : 15;
  config.keyInterval = 0;  // the caller's counter decides
  config.bitRate = c->bitRate;
  // Nonzero bitRateControl selects bit-rate control; otherwise the caller's quantizer, or 2 when
  // it is 0.
  config.quantizer = c->bitRateControl ? 0 : (c->quantizer ? c->quantizer : 2);
  CMpeg4Encoder* e = new (std::nothrow) CMpeg4Encoder;
  if (!e || !e->Open(config)) {
    delete e;
    c->codec = nullptr;
    return -1;
  }
  c->codec = e;
  return 0;
}

extern "C" int video_enc_frame(ZAVEM_CONTEXT* c) {
  if (!c || !c->codec || !c->output || c->outputLength <= 0 || CodecFailureForced("zavem.encode")) return -1;
  CMpeg4Encoder* e = static_cast<CMpeg4Encoder*>(c->codec);
  const uint8_t* planes[3] = {c->planeY, c->planeU, c->planeV};
  // The planes must be tightly packed: stride width for luma, width / 2 for each chroma plane.
  const int strides[3] = {c->width, c->width / 2, c->width / 2};
  bool key = false;
  // A counter of 0 forces a key frame; otherwise, with a key interval of 0, the engine makes one
  // only for its first frame and after a frame that did not fit.
  int n = e->Encode(planes, strides, c->frameCounter == 0, c->output, static_cast<size_t>(c->outputLength), &key);
  if (n < 0) {
    // An output buffer too small for the frame also ends here, with 0 bytes reported.
    c->outputLength = 0;
    return -1;
  }
  c->outputLength = n;
  c->key = key ? 1 : 0;
  return 0;
}

extern "C" void video_enc_close(ZAVEM_CONTEXT* c) {
  if (!c) return;
  delete static_cast<CMpeg4Encoder*>(c->codec);
  c->codec = nullptr;
}

namespace {
// Rows are read as they lie in memory; the caller records the orientation.
template <PixelLayout L>
void Convert(const uint8_t* input, uint8_t* y, uint8_t* u, uint8_t* v, int w, int h) {
  // PitchOf pads RGB rows to 4 bytes: 5 pixels of RGB24 take 16 bytes.
  ImportPicture(L, input, PitchOf(L, w), w, h, false, y, u, v);
}
}  // namespace

// Unknown codes, the planar ones among them, give null.
extern "C" ZAVEM_CONVERTER video_enc_convert_bmp(int code) {
  switch (code) {
    case ZAVEM_IN_YUY2: return &Convert<PixelLayout::YUY2>;
    case ZAVEM_IN_YVYU: return &Convert<PixelLayout::YVYU>;
    case ZAVEM_IN_UYVY: return &Convert<PixelLayout::UYVY>;
    case ZAVEM_IN_RGB32: return &Convert<PixelLayout::RGB32>;
    case ZAVEM_IN_RGB24: return &Convert<PixelLayout::RGB24>;
    case ZAVEM_IN_RGB16: return &Convert<PixelLayout::RGB565>;
    case ZAVEM_IN_RGB15: return &Convert<PixelLayout::RGB555>;
    default: return nullptr;
  }
}
