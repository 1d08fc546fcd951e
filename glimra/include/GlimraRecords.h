// The records of the emoticon catalogue in memory: the whole catalogue as
// read (tagRecv), one group (tagRecvGroup) and one image (tagImageItem), which
// is also the cell record of the image grids.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Gdiplus {
class Image;
}

struct tagImageItem {
  std::string name;                       // file name as stored, trimmed
  RECT rcCell = {0, 0, 0, 0};             // where a grid last laid the item out
  Gdiplus::Image* pImage = nullptr;       // owned by the grid that loaded it
  int nFrameCount = 0;                    // frames of the time dimension; 0 when not loaded
  int nFrameIndex = 0;                    // frame the hover preview shows next
  std::wstring path;                      // full path the picture was loaded from
  bool bMarked = false;                   // multi-selection mark of the manager's grid
};

struct tagRecvGroup {
  std::string folder;  // the group's folder, relative to the catalogue folder
  std::string name;
  std::vector<tagImageItem> items;
};

struct tagRecv {
  std::vector<tagRecvGroup> groups;
};
