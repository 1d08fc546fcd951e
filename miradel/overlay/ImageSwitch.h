// The image overlay setting of a render channel or a preview: mode IMG_NONE
// switches the image off; any other mode switches it on when the file can
// be opened for reading and gives it to the overlay. Windows only.
#pragma once

#include "ImageOverlay.h"

// Whether path names a file that can be opened for reading.
bool OverlayFileReadable(const char* path);
// Applies the setting; returns whether the image is on afterwards.
bool SwitchImageOverlay(CImageOverlay* overlay, const char* path, int mode);
