#include "CImageListCtrl.h"

#include <commctrl.h>

namespace {
// Bitmap files are cached by path, so a list shows a bounded set of them.
const size_t kMaxPictures = 512;
}  // namespace

CImageListCtrl::CImageListCtrl() = default;

CImageListCtrl::~CImageListCtrl() {
  if (m_hImages) ImageList_Destroy(m_hImages);
}

void CImageListCtrl::SetRowHeight(int height) {
  if (height < 8) height = 8;
  m_nRowHeight = height;
  if (m_hImages) {
    if (m_hWnd) ListView_SetImageList(m_hWnd, nullptr, LVSIL_SMALL);
    ImageList_Destroy(m_hImages);
    m_pictures.clear();
  }
  // The list's rows are as high as its small pictures.
  m_hImages = ImageList_Create(height - 2, height - 2, ILC_COLOR24, 8, 8);
  if (m_hWnd) ListView_SetImageList(m_hWnd, m_hImages, LVSIL_SMALL);
}

int CImageListCtrl::PictureOf(const std::string& path) {
  auto found = m_pictures.find(path);
  if (found != m_pictures.end()) return found->second;
  if (!m_hImages || m_pictures.size() >= kMaxPictures) return -1;
  int cx = 0, cy = 0;
  ImageList_GetIconSize(m_hImages, &cx, &cy);
  // LoadImage scales the picture to the square it is asked for.
  HBITMAP bmp = static_cast<HBITMAP>(::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, cx, cy, LR_LOADFROMFILE));
  if (!bmp) return -1;
  int index = ImageList_Add(m_hImages, bmp, nullptr);
  ::DeleteObject(bmp);
  if (index >= 0) m_pictures[path] = index;
  return index;
}

bool CImageListCtrl::SetCellImage(int item, int subItem, const char* bitmapPath) {
  if (!m_hWnd || !bitmapPath) return false;
  if (!m_hImages) SetRowHeight(m_nRowHeight);
  int index = PictureOf(bitmapPath);
  if (index < 0) return false;
  LVITEMA lv = {};
  lv.mask = LVIF_IMAGE;
  lv.iItem = item;
  lv.iSubItem = subItem;
  lv.iImage = index;
  return SetItem(&lv) != FALSE;
}

void CImageListCtrl::ClearAll() {
  if (m_hWnd) DeleteAllItems();
}

void CImageListCtrl::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (lpMeasureItemStruct) lpMeasureItemStruct->itemHeight = static_cast<UINT>(m_nRowHeight);
}
