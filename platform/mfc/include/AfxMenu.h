// CMenu and CImageList.
#pragma once

#include "AfxGdi.h"
#include "AfxWnd.h"

// Wraps an HMENU held in m_hMenu. Copying is deleted, so a handle moves between objects only
// through Attach and Detach. The ANSI (A) wrappers below take text in the multibyte code page, as
// CString holds it.
class VESK_AFX_API CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  // Goes through SafeHmenuOf, so a null CMenu pointer gives a null HMENU instead of reading
  // m_hMenu.
  HMENU GetSafeHmenu() const { return SafeHmenuOf(this); }
  static HMENU SafeHmenuOf(const CMenu* p) { return p ? p->m_hMenu : nullptr; }
  static CMenu* FromHandle(HMENU hMenu);
  // The CMenu attached to hMenu, or null (used for owner-drawn items).
  static CMenu* FromHandlePermanent(HMENU hMenu);
  BOOL Attach(HMENU hMenu);
  HMENU Detach();

  // Each creator passes the new handle straight to Attach, so the result is Attach's.
  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  // From the resource chain.
  BOOL LoadMenu(LPCTSTR lpszResourceName);
  // MAKEINTRESOURCEA packs the id into the pointer argument, so numeric ids take the same
  // resource-chain lookup as named ones.
  BOOL LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }
  BOOL DestroyMenu();

  // Each wrapper acts on m_hMenu. In the ones taking a position, MF_BYCOMMAND or MF_BYPOSITION in
  // nFlags decides whether nPosition is a command id or a zero-based index.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
  }
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
    return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
  }
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
    return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
  }
  BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
  BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
  // Returns the item's previous check state, or 0xFFFFFFFF when the item does not exist.
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
  }
  BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
  // A null CBitmap pointer becomes a null HBITMAP through SafeHandleOf.
  BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pUnchecked, const CBitmap* pChecked) {
    return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags,
                                static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pUnchecked)),
                                static_cast<HBITMAP>(CGdiObject::SafeHandleOf(pChecked)));
  }
  UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
  // A failing GetMenuItemCount returns -1, which the cast turns into 0xFFFFFFFF.
  UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
  // Returns 0xFFFFFFFF for an item that opens a submenu, and for a position that holds no item.
  UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  // GetSubMenu gives a null handle when position nPos holds no submenu; the result is whatever
  // FromHandle returns for that handle.
  CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
  // Shows a pop-up menu; with TPM_RETURNCMD the chosen command, else non-zero on success.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
};

// Wraps an HIMAGELIST the same way CMenu wraps an HMENU. Copying is deleted, and the handle moves
// only through Attach and Detach.
class VESK_AFX_API CImageList {
 public:
  CImageList() = default;
  virtual ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HIMAGELIST m_hImageList = nullptr;
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return SafeHandleOf(this); }
  static HIMAGELIST SafeHandleOf(const CImageList* p) { return p ? p->m_hImageList : nullptr; }
  static CImageList* FromHandle(HIMAGELIST h);
  BOOL Attach(HIMAGELIST h);
  HIMAGELIST Detach();

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  // From a bitmap of the resource chain cut into images cx wide.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL DeleteImageList();
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  int Add(CBitmap* pbmImage, COLORREF crMask);
  // Returns the index of the new image, or -1 on failure.
  int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
  BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
  // An nImage of -1 appends the icon instead of replacing one. Returns the image's index, or -1 on
  // failure.
  int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
  BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
  // The icon is a new handle owned by the caller, who must free it with DestroyIcon.
  HICON ExtractIcon(int nImage) { return ImageList_ExtractIcon(nullptr, m_hImageList, nImage); }
  // Returns the previous background colour; CLR_NONE draws the images transparently.
  COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
  BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const {
    return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
  }
  // Every image in the list has this one size.
  BOOL GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }
};
