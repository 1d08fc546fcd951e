// Drexo stand-in: encore and decore over the MPEG-4 engine. RGB pictures
// are DIBs (bottom row first) in both directions.
#include <windows.h>

#include <cstring>
#include <new>

#include "DibLayout.h"
#include "DrexoApi.h"
#include "FailSwitch.h"
#include "PictureCodec.h"

using namespace codecengine;

namespace {

// formatSet stays false until DREXO_DEC_SETOUTPUT opens the codec, and DecodeFrame refuses every
// frame until then.
struct tagDecoder {
  CPictureDecoder codec;
  bool formatSet = false;
};

// The 40-byte header fields the stand-in reads.
struct tagHeader {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bits;
  uint32_t compression, sizeImage;
};

// Stores the new encoder through handle and returns 0; on -1 handle is left untouched.
int Create(void** handle, const tagHeader* h, const DREXO_ENC_INIT* init) {
  if (!handle || !h || !init || CodecFailureForced("drexo.open")) return -1;
  PixelLayout layout;
  if (!LayoutOfDib(h->compression, h->bits, &layout) || h->width <= 0 || h->height == 0) return -1;
  tagEncoderConfig c;
  c.width = h->width;
  // A negative height (a top-down DIB) counts by its absolute value.
  c.height = h->height < 0 ? -h->height : h->height;
  c.frameRate = init->frameRate > 0 ? init->frameRate : 15;
  c.keyInterval = init->keyInterval;
  c.bitRate = init->bitRate;
  // Mode 1 selects bit-rate control; otherwise the quantizer rounds to nearest, so 4.6 gives 5.
  c.quantizer = init->mode == 1 ? 0 : static_cast<int>(init->quantizer + 0.5f);
  CPictureEncoder* e = new (std::nothrow) CPictureEncoder;
  if (!e) return -1;
  if (!e->Open(layout, c)) {
    delete e;
    return -1;
  }
  *handle = e;
  return 0;
}

int EncodeFrame(CPictureEncoder* e, DREXO_ENC_FRAME_RECORD* f, DREXO_ENC_RESULT* r) {
  if (!e || !f || !f->output || f->length <= 0 || CodecFailureForced("drexo.encode")) return -1;
  bool key = false;
  // The frame record carries no input length, so the largest value passes CPictureEncoder's size
  // check; the input must hold a whole picture of the created format.
  int n = e->Encode(f->input, 0xFFFFFFFFu, f->output, static_cast<size_t>(f->length), &key);
  if (n < 0) return -1;
  // f->length is the room on entry and the bytes written on success; a failure leaves it as it
  // was.
  f->length = n;
  // The result record is optional.
  if (r) r->type = key ? 'I' : 'P';
  return 0;
}

int SetOutput(tagDecoder* d, const uint8_t* format) {
  tagHeader h;
  // Copied with memcpy so that format needs no alignment; only the leading header fields are read.
  memcpy(&h, format, sizeof h);
  PixelLayout layout;
  if (!LayoutOfDib(h.compression, h.bits, &layout) || h.width <= 0 || h.height == 0) return -1;
  int rows = h.height < 0 ? -h.height : h.height;
  // Opening again closes the codec's earlier state first, so a later SETOUTPUT replaces the
  // format.
  if (!d->codec.Open(layout, h.width, rows)) return -1;
  d->formatSet = true;
  return 0;
}

int DecodeFrame(tagDecoder* d, DREXO_DEC_FRAME_RECORD* f) {
  if (!d || !d->formatSet || !f || !f->input || f->inputLength <= 0 || CodecFailureForced("drexo.decode")) return -1;
  // The caller's room is one picture of the format it set.
  return d->codec.Decode(f->input, static_cast<size_t>(f->inputLength), f->output, d->codec.PictureSize()) ? 0 : -1;
}

}  // namespace

extern "C" int encore(void* handle, int operation, void* param1, void* param2) {
  switch (operation) {
    case DREXO_ENC_CREATE:
      // For CREATE, handle is where the encoder is stored, param1 the picture header and param2
      // the settings; the other operations take the encoder itself as handle.
      return Create(static_cast<void**>(handle), static_cast<const tagHeader*>(param1),
                    static_cast<const DREXO_ENC_INIT*>(param2));
    case DREXO_ENC_RELEASE:
      delete static_cast<CPictureEncoder*>(handle);
      return 0;
    case DREXO_ENC_FRAME:
      return EncodeFrame(static_cast<CPictureEncoder*>(handle), static_cast<DREXO_ENC_FRAME_RECORD*>(param1),
                         static_cast<DREXO_ENC_RESULT*>(param2));
    case DREXO_ENC_VERSION:
      // A forced failure reports a different fixed number in place of kDrexoVersion.
      return CodecFailureForced("drexo.version") ? 20030101 : kDrexoVersion;
    default:
      return -1;
  }
}

extern "C" int decore(void* handle, int operation, void* param1, void* param2) {
  switch (operation) {
    case DREXO_DEC_CREATE: {
      if (!handle || CodecFailureForced("drexo.open")) return -1;
      tagDecoder* d = new (std::nothrow) tagDecoder;
      *static_cast<void**>(handle) = d;
      return d ? 0 : -1;
    }
    case DREXO_DEC_RELEASE:
      delete static_cast<tagDecoder*>(handle);
      return 0;
    case DREXO_DEC_SETOUTPUT:
      return handle && param1 ? SetOutput(static_cast<tagDecoder*>(handle), static_cast<const uint8_t*>(param1)) : -1;
    case DREXO_DEC_OPTION: {
      // Options 0-3 (asked with the high bit, then set) are known and kept as they are.
      if (!handle || !param1) return -1;
      // The high bit marks a query, so it is masked off before the range check.
      uint32_t option = *static_cast<uint32_t*>(param1) & 0x7FFFFFFFu;
      (void)param2;
      return option <= 3 ? 0 : -1;
    }
    case DREXO_DEC_FRAME:
      return DecodeFrame(static_cast<tagDecoder*>(handle), static_cast<DREXO_DEC_FRAME_RECORD*>(param1));
    default:
      return -1;
  }
}
