// Where an image overlay lands in a frame: the display modes callers pass
// with an overlay image.
#pragma once

enum IMG_DISPLAYMODE {
  IMG_TOPLEFT = 0,
  IMG_BOTTOMLEFT = 1,
  IMG_TOPRIGHT = 2,
  IMG_BOTTOMRIGHT = 3,
  IMG_CENTER = 4,
  IMG_NONE = 254,  // no image: the owner switches its image off
};
