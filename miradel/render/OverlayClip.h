// Clipping of an overlay's destination to the screen, cutting the source
// rectangle in proportion (hardware overlays cannot show a destination that
// leaves the screen). Portable.
#pragma once

namespace render {

struct tagRect {
  long left, top, right, bottom;
};

// Cuts dst to the screen (0, 0, screenW, screenH) and src in proportion to
// the picture size. Signed integer divisions truncate towards zero. A
// destination of no width or height is left as it is.
inline void ClipOverlayToScreen(tagRect* src, tagRect* dst, long screenW, long screenH, long pictureW,
                                long pictureH) {
  if (dst->right > dst->left) {
    if (dst->right > screenW) {
      src->right = (screenW - dst->left) * pictureW / (dst->right - dst->left);
      dst->right = screenW;
    }
    if (dst->left < 0 && dst->right > dst->left) {
      src->left = -(pictureW * dst->left / (dst->right - dst->left));
      dst->left = 0;
    }
  }
  if (dst->bottom > dst->top) {
    if (dst->bottom > screenH) {
      src->bottom = (screenH - dst->top) * pictureH / (dst->bottom - dst->top);
      dst->bottom = screenH;
    }
    if (dst->top < 0 && dst->bottom > dst->top) {
      src->top = -(pictureH * dst->top / (dst->bottom - dst->top));
      dst->top = 0;
    }
  }
}

}  // namespace render
