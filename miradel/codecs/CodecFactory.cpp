/*
 * Maps codec ids 0 to 5 to adapter classes and hands out an adapter only after its Open succeeds.
 * Allocation uses nothrow new, so an unknown id, a failed allocation and a failed Open all show as
 * null. DestroyCodec closes and deletes the adapter, then nulls the caller's pointer.
 */
#include <new>

#include "CodecAdapters.h"

namespace {

CVideoEncoder* NewEncoder(int id) {
  switch (id) {
    case 0: return new (std::nothrow) CDrexoEncoder;
    case 1: return new (std::nothrow) CCodexaEncoder;
    // Ids 2 to 4 share one adapter class; SetCodecId records which id is in use.
    case 2: case 3: case 4: return new (std::nothrow) CZavemEncoder;
    case 5: return new (std::nothrow) CNullEncoder;
    default: return nullptr;
  }
}

CVideoDecoder* NewDecoder(int id) {
  switch (id) {
    case 0: return new (std::nothrow) CDrexoDecoder;
    case 1: return new (std::nothrow) CCodexaDecoder;
    case 2: case 3: case 4: return new (std::nothrow) CZavedDecoder;
    case 5: return new (std::nothrow) CNullDecoder;
    default: return nullptr;
  }
}

}  // namespace

CVideoEncoder* CreateEncoder(int codecId, const DIBHEADER* input, const tagEncoderParams* params) {
  if (!input || !params) return nullptr;
  CVideoEncoder* e = NewEncoder(codecId);
  if (!e) return nullptr;
  // The id is stored before Open runs, so a shared adapter already has it.
  e->SetCodecId(codecId);
  // The adapter's destructor calls Close, which releases whatever a partial Open created.
  if (!e->Open(input, params)) {
    delete e;
    return nullptr;
  }
  return e;
}

CVideoDecoder* CreateDecoder(int codecId, const VIDEOFORMAT* output) {
  if (!output) return nullptr;
  CVideoDecoder* d = NewDecoder(codecId);
  if (!d) return nullptr;
  d->SetCodecId(codecId);
  if (!d->Open(output)) {
    delete d;
    return nullptr;
  }
  return d;
}

// A null encoder or a null frame returns false without calling the codec.
bool EncodeFrame(CVideoEncoder* encoder, CodecFrame* frame) { return encoder && frame && encoder->Process(frame); }

void DestroyCodec(CVideoEncoder** encoder) {
  if (!encoder || !*encoder) return;
  (*encoder)->Close();
  // The pointer is nulled afterwards, so a second DestroyCodec on it does nothing.
  delete *encoder;
  *encoder = nullptr;
}

void DestroyCodec(CVideoDecoder** decoder) {
  if (!decoder || !*decoder) return;
  (*decoder)->Close();
  delete *decoder;
  *decoder = nullptr;
}
