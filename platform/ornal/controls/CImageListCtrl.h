// Ornal's report list with a picture in any cell and rows of a set height:
// pictures are bitmap files, scaled into the row's square and kept once per
// file for the control's life.
#pragma once

#include <VeskAfx.h>

#include <map>
#include <string>

#include "OrnalApi.h"

class ORNAL_API CImageListCtrl : public CListCtrl {
 public:
  CImageListCtrl();
  ~CImageListCtrl() override;

  // Rows of this height (pixels); pictures fill a square a little smaller.
  void SetRowHeight(int height);
  // Puts the picture of a bitmap file into a cell (sub-item 0 is the row's
  // first cell); false when the file cannot be read.
  bool SetCellImage(int item, int subItem, const char* bitmapPath);
  // Removes every row.
  void ClearAll();
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

 private:
  int PictureOf(const std::string& path);

  HIMAGELIST m_hImages = nullptr;
  int m_nRowHeight = 20;
  std::map<std::string, int> m_pictures;  // file -> index in the image list
};
