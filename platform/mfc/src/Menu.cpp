// CMenu (with its own permanent map, for owner-drawn items) and CImageList.
#include "AfxInternal.h"
#include "AfxMenu.h"

#include <mutex>

namespace {

// Process-wide map from a menu handle to the CMenu that took it through Attach; every find, insert
// and erase in this file holds the mutex.
struct CMenuMap {
  std::mutex lock;
  std::unordered_map<HMENU, CMenu*> menus;
};

// The map is created on first use and never freed, so a CMenu destroyed late at exit can still
// reach it.
CMenuMap& Menus() {
  static CMenuMap* map = new CMenuMap;
  return *map;
}

}  // namespace

// Destroying a CMenu destroys the menu handle it still holds; call Detach first to keep the handle
// alive.
CMenu::~CMenu() { DestroyMenu(); }

// Only menus registered through Attach are found; a null handle, or one no CMenu has attached,
// gives null.
CMenu* CMenu::FromHandlePermanent(HMENU hMenu) {
  if (!hMenu) return nullptr;
  std::lock_guard<std::mutex> guard(Menus().lock);
  auto it = Menus().menus.find(hMenu);
  return it == Menus().menus.end() ? nullptr : it->second;
}

// A menu with no permanent owner is wrapped by a CMenu from the thread's temporary map; the lambda
// sets m_hMenu directly rather than calling Attach, so that wrapper never enters the permanent
// map.
CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  if (CMenu* p = FromHandlePermanent(hMenu)) return p;
  return AfxGetThreadState()->tempMenus.Get(hMenu, [](HMENU h) {
    CMenu* p = new CMenu;
    p->m_hMenu = h;
    return p;
  });
}

// Fails on a null handle or when this object already holds one. If another CMenu already owns the
// handle in the map, this object replaces it there.
BOOL CMenu::Attach(HMENU hMenu) {
  if (!hMenu || m_hMenu) return FALSE;
  m_hMenu = hMenu;
  std::lock_guard<std::mutex> guard(Menus().lock);
  Menus().menus[hMenu] = this;
  return TRUE;
}

// The map entry is erased only if it still names this object, so a handle since attached to
// another CMenu keeps its entry. Returns the old handle, or null if there was none.
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) {
    std::lock_guard<std::mutex> guard(Menus().lock);
    auto it = Menus().menus.find(h);
    if (it != Menus().menus.end() && it->second == this) Menus().menus.erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

// The first module in the resource chain that has the menu supplies it; if LoadMenuA fails, Attach
// gets null and returns FALSE.
BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) {
  HINSTANCE h = AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(4) /* RT_MENU */);
  return Attach(::LoadMenuA(h, lpszResourceName));
}

// Detach runs first, so the map never keeps an entry for a destroyed handle; with no handle the
// result is FALSE.
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  return ::DestroyMenu(Detach());
}

// Text longer than the buffer is cut to 511 bytes; n is the count copied, so 0 on failure leaves
// rString empty.
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  char buf[512] = {};
  int n = ::GetMenuStringA(m_hMenu, nIDItem, buf, sizeof(buf), nFlags);
  rString = CString(buf, n);
  return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd->GetSafeHwnd(), lpRect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Unlike CMenu, an image list is kept in no map; Attach and Detach only set the handle.
CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Attach(HIMAGELIST h) {
  if (!h || m_hImageList) return FALSE;
  m_hImageList = h;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  return h;
}

// Fails, and the new list is not attached, when this object already holds a list.
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

// The bitmap is loaded from the first module in the resource chain that has it; cx is the width of
// each image cut from it.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  LPCSTR name = MAKEINTRESOURCEA(nBitmapID);
  HINSTANCE h = AfxFindResourceHandle(name, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  return Attach(ImageList_LoadImageA(h, name, cx, nGrow, crMask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  return ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Add(m_hImageList, static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmImage)),
                       static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmMask)));
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  return ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmImage)), crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Replace(m_hImageList, nImage, static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmImage)),
                           static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pbmMask)));
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  return ImageList_Draw(m_hImageList, nImage, CDC::SafeHdcOf(pDC), pt.x, pt.y, nStyle);
}
