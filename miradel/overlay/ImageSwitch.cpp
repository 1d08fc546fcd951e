/*
 * Checks that an overlay file opens for reading before switching a picture on.
 */
#include "ImageSwitch.h"

#include <windows.h>

bool OverlayFileReadable(const char* path) {
  if (!path) return false;
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return false;
  _lclose(file);
  return true;
}

bool SwitchImageOverlay(CImageOverlay* overlay, const char* path, int mode) {
  // IMG_NONE or a file that cannot be opened reports off.
  if (mode == IMG_NONE || !OverlayFileReadable(path)) return false;
  if (overlay) overlay->SetImage(path, mode);
  return true;
}
