// Pictures the views draw, decoded with GDI+ and kept per path: size, frames
// and frame delays of animated GIFs. GUI thread only.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace Gdiplus {
class Image;
}

namespace hestel {

class CPictureImage;
CPictureImage* LoadPictureFile(const std::string& path);

class CPictureImage {
 public:
  ~CPictureImage();
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool Animated() const { return m_delays.size() > 1; }
  // The frame to show elapsedMs after the start of the animation.
  int FrameAt(DWORD elapsedMs) const;
  // Draws frame into rect (scaled); false when it cannot.
  bool Draw(HDC dc, const RECT& rect, int frame);
  // A device-independent copy of the first frame at the given size.
  HBITMAP MakeBitmap(int width, int height);

 private:
  friend class CPictureCache;
  friend CPictureImage* LoadPictureFile(const std::string& path);
  Gdiplus::Image* m_image = nullptr;
  int m_width = 0, m_height = 0;
  std::vector<DWORD> m_delays;  // per frame, milliseconds
  DWORD m_total = 0;
  int m_shownFrame = 0;
};

class CPictureCache {
 public:
  static CPictureCache& Instance();
  // The picture at path (GBK), or null when it cannot be read as a picture.
  // A failed read is tried again once the file has changed.
  CPictureImage* Get(const std::string& path);
  void Forget(const std::string& path);

 private:
  struct tagEntry {
    CPictureImage* image = nullptr;
    unsigned long long stamp = 0;  // the file's write time and size when read
  };
  std::map<std::string, tagEntry> m_entries;
};

// Fits a picture of w x h into at most maxW x maxH, keeping its proportions.
SIZE FitPicture(int w, int h, int maxW, int maxH);

}  // namespace hestel
