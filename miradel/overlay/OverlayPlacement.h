// Where an overlay lands in a frame: by display mode, or at a point kept as
// a fraction of the frame so that it follows size changes. Portable.
#pragma once

#include "ImgDisplayMode.h"

// Top-left corner of a w x h overlay in a W x H frame for modes 0-4;
// false for any other mode.
bool PlaceByMode(int mode, int frameW, int frameH, int w, int h, int* x, int* y);

// A point given by the caller, in frame pixels. The first frame format
// after the point was given fixes it as a fraction of that frame; later
// formats place it by that fraction, kept inside the frame.
class COverlayPoint {
 public:
  void Set(int x, int y);
  void Follow(int frameW, int frameH, int w, int h);
  bool Given() const { return m_given; }
  int X() const { return m_x; }
  int Y() const { return m_y; }
  float RelativeX() const { return m_relX; }

 private:
  static void Axis(int frameSize, int overlaySize, int* pos, float* rel);
  int m_x = 0, m_y = 0;
  bool m_given = false;
  float m_relX = 0, m_relY = 0;
};
