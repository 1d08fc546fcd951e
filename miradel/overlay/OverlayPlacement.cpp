/*
 * Works out overlay corners by mode, or by a caller point that is rescaled as a fraction when the
 * frame size changes.
 */
#include "OverlayPlacement.h"

bool PlaceByMode(int mode, int W, int H, int w, int h, int* x, int* y) {
  switch (mode) {
    case IMG_TOPLEFT: *x = 0; *y = 0; return true;
    case IMG_BOTTOMLEFT: *x = 0; *y = H - h - 1; return true;
    // Corner modes leave one spare column and row: TOPRIGHT with W 640 and w 100 gives x 539.
    case IMG_TOPRIGHT: *x = W - w - 1; *y = 0; return true;
    case IMG_BOTTOMRIGHT: *x = W - w - 1; *y = H - h - 1; return true;
    case IMG_CENTER: *x = (W - w) / 2; *y = (H - h) / 2; return true;
    default: return false;
  }
}

void COverlayPoint::Set(int x, int y) {
  m_x = x;
  m_y = y;
  m_given = true;
  m_relX = m_relY = 0;
}

void COverlayPoint::Axis(int frameSize, int overlaySize, int* pos, float* rel) {
  // A zero fraction means none is recorded yet, so pos/frameSize is stored, e.g. 160 in 640 gives
  // 0.25; a later 1280 frame then gives 320, capped at frameSize minus overlaySize.
  if (*rel >= -0.00001f && *rel <= 0.00001f) {
    if (frameSize > 0) *rel = static_cast<float>(*pos) / static_cast<float>(frameSize);
    return;
  }
  int scaled = static_cast<int>(static_cast<double>(frameSize) * static_cast<double>(*rel));
  int limit = frameSize - overlaySize;
  *pos = scaled < limit ? scaled : limit;
}

void COverlayPoint::Follow(int frameW, int frameH, int w, int h) {
  if (!m_given) return;
  Axis(frameW, w, &m_x, &m_relX);
  Axis(frameH, h, &m_y, &m_relY);
}
