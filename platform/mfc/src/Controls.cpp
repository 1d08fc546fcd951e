// Control wrappers: the members that take more than one message.
#include "AfxControls.h"
#include "AfxInternal.h"

#include <richole.h>

// Both do nothing by default; a derived control overrides them to draw and measure its items.
void COwnerDrawCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void COwnerDrawCtrl::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Draw and measure requests reflected from the parent go to the virtual members and report TRUE as
// the message result. Any other message returns FALSE and is left to the caller.
BOOL COwnerDrawCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // A reflected entry in the control's own map comes first.
  if (CWnd::OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  } else if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  } else {
    return FALSE;
  }
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// EM_GETLINE reads the buffer size from the buffer's first WORD, so buffers of fewer than two
// bytes are refused. The copied line is not zero-terminated; the count of characters copied is
// returned.
int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
  if (!lpszBuffer || nMaxLength < 2) return 0;
  *reinterpret_cast<WORD*>(lpszBuffer) = static_cast<WORD>(nMaxLength);
  return static_cast<int>(SendMessage(EM_GETLINE, nIndex, reinterpret_cast<LPARAM>(lpszBuffer)));
}

// A length below zero (an invalid index) leaves the string empty. The buffer has one extra byte
// for the zero that ReleaseBuffer measures up to.
void CListBox::GetText(int nIndex, CString& rString) const {
  int len = GetTextLen(nIndex);
  rString.Empty();
  if (len < 0) return;
  char* buf = rString.GetBufferSetLength(len + 1);
  SendMessage(LB_GETTEXT, nIndex, reinterpret_cast<LPARAM>(buf));
  rString.ReleaseBuffer();
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  // The low word is the nearest item, and the high word is non-zero when the point lies outside
  // the client area.
  DWORD r = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
  bOutside = HIWORD(r) != 0;
  return LOWORD(r);
}

// Same steps as CListBox::GetText, read from the combo box's list.
void CComboBox::GetLBText(int nIndex, CString& rString) const {
  int len = GetLBTextLen(nIndex);
  rString.Empty();
  if (len < 0) return;
  char* buf = rString.GetBufferSetLength(len + 1);
  SendMessage(CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(buf));
  rString.ReleaseBuffer();
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  TCITEMA item{};
  // The image is set only for an index of zero or more.
  item.mask = TCIF_TEXT | (nImage >= 0 ? TCIF_IMAGE : 0);
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  return static_cast<LONG>(SendMessage(TCM_INSERTITEMA, nItem, reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMNA col{};
  col.mask = LVCF_FMT | LVCF_TEXT;
  col.fmt = nFormat;
  col.pszText = const_cast<LPSTR>(lpszColumnHeading);
  // A width or sub-item below zero is left out of the mask, so the control keeps its default.
  if (nWidth >= 0) {
    col.mask |= LVCF_WIDTH;
    col.cx = nWidth;
  }
  if (nSubItem >= 0) {
    col.mask |= LVCF_SUBITEM;
    col.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &col);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  LVITEMA item{};
  item.mask = LVIF_TEXT | (nImage >= 0 ? LVIF_IMAGE : 0);
  item.iItem = nItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  return InsertItem(&item);
}

// LVM_SETITEMTEXT takes the item index in wParam and reads only iSubItem and pszText, so no mask
// is set.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
  LVITEMA item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszText);
  return SendMessage(LVM_SETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&item)) != 0;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // The control copies at most the buffer's size; grow until the text fits.
  for (int size = 256; size <= (1 << 20); size *= 4) {
    CString s;
    LVITEMA item{};
    item.iSubItem = nSubItem;
    item.cchTextMax = size;
    item.pszText = s.GetBufferSetLength(size);
    int n = static_cast<int>(SendMessage(LVM_GETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&item)));
    s.ReleaseBuffer(n);
    if (n < size - 1) return s;
  }
  return CString();
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
  LVITEMA item{};
  item.iSubItem = nSubItem;
  item.cchTextMax = nLen;
  item.pszText = lpszText;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // A failed GetItem gives 0, the same as stored data of 0.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  item.lParam = static_cast<LPARAM>(dwData);
  return SetItem(&item);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEMA item{};
  item.stateMask = nMask;
  item.state = nState;
  // An item index of -1 applies the state to all items.
  return SendMessage(LVM_SETITEMSTATE, nItem, reinterpret_cast<LPARAM>(&item)) != 0;
}

// A POSITION holds the item index plus one, so no selection (-1) gives null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int first = GetNextItem(-1, LVNI_SELECTED);
  return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}

// Returns the item that pos names and moves pos to the next selected one. With items 2 and 5
// selected, pos starts at 3; the first call returns 2 and sets pos to 6, and the second returns 5
// and sets pos to null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int item = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
  int next = GetNextItem(item, LVNI_SELECTED);
  pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
  return item;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  // LVM_GETITEMRECT reads the portion code from the rectangle's left field on input.
  lpRect->left = static_cast<LONG>(nCode);
  return SendMessage(LVM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(lpRect)) != 0;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO info{};
  info.pt = pt;
  // The item under the point, or -1; the flags tell where the point fell.
  int item = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (pFlags) *pFlags = info.flags;
  return item;
}

// The general form that the two shorter overloads call, each with its own mask; those overloads
// pass zero for state and lParam.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCTA tvis{};
  tvis.hParent = hParent;
  tvis.hInsertAfter = hInsertAfter;
  tvis.item.mask = nMask;
  tvis.item.pszText = const_cast<LPSTR>(lpszItem);
  tvis.item.iImage = nImage;
  tvis.item.iSelectedImage = nSelectedImage;
  tvis.item.state = nState;
  tvis.item.stateMask = nStateMask;
  tvis.item.lParam = lParam;
  return InsertItem(&tvis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                    hInsertAfter);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  // Text longer than the 1024-byte buffer comes back cut; a failed GetItem gives an empty string.
  char buf[1024] = {};
  TVITEMA item{};
  item.mask = TVIF_TEXT;
  item.hItem = hItem;
  item.pszText = buf;
  item.cchTextMax = sizeof(buf);
  return GetItem(&item) ? CString(buf) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
  TVITEMA item{};
  item.mask = TVIF_TEXT;
  item.hItem = hItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEMA item{};
  item.mask = TVIF_PARAM;
  item.hItem = hItem;
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  TVITEMA item{};
  item.mask = TVIF_PARAM;
  item.hItem = hItem;
  item.lParam = static_cast<LPARAM>(dwData);
  return SetItem(&item);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEMA item{};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = hItem;
  // On failure the outputs are left as they were.
  if (!GetItem(&item)) return FALSE;
  nImage = item.iImage;
  nSelectedImage = item.iSelectedImage;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
  TVITEMA item{};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = hItem;
  item.iImage = nImage;
  item.iSelectedImage = nSelectedImage;
  return SetItem(&item);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  TVITEMA item{};
  item.mask = TVIF_STATE;
  item.hItem = hItem;
  item.state = nState;
  item.stateMask = nStateMask;
  return SetItem(&item);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO info{};
  info.pt = pt;
  HTREEITEM h = HitTest(&info);
  if (pFlags) *pFlags = info.flags;
  return h;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
  *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
  return SendMessage(TVM_GETITEMRECT, bTextOnly, reinterpret_cast<LPARAM>(lpRect)) != 0;
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The RichEdit20A class exists only once riched20.dll is loaded.
  if (!AfxInitRichEdit2()) return FALSE;
  return CWnd::Create("RichEdit20A", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
  CHARRANGE cr{};
  GetSel(cr);
  nStartChar = cr.cpMin;
  nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
  CHARRANGE cr{nStartChar, nEndChar};
  SetSel(cr);
}

CString CRichEditCtrl::GetSelText() const {
  CHARRANGE cr{};
  GetSel(cr);
  long len = cr.cpMax - cr.cpMin;
  // An empty or reversed selection gives an empty string without asking the control; otherwise the
  // kept length is the byte count the control returns.
  if (len <= 0) return CString();
  // Double-byte characters take two bytes each.
  CString s;
  char* buf = s.GetBufferSetLength(static_cast<int>(len) * 2 + 1);
  long n = static_cast<long>(SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buf)));
  s.ReleaseBuffer(static_cast<int>(n));
  return s;
}

int CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const {
  refString.Empty();
  // An nLast of -1 means the end of the text: for nFirst 2 and a length of 10, the range is 2 to
  // 10 and the buffer is 17 bytes. An empty or negative range gives 0 and an empty string.
  if (nLast < 0) nLast = static_cast<int>(GetTextLength());
  if (nLast <= nFirst || nFirst < 0) return 0;
  TEXTRANGEA tr{};
  tr.chrg.cpMin = nFirst;
  tr.chrg.cpMax = nLast;
  tr.lpstrText = refString.GetBufferSetLength((nLast - nFirst) * 2 + 1);
  int n = static_cast<int>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)));
  refString.ReleaseBuffer(n);
  return n;
}

CPoint CRichEditCtrl::PosFromChar(UINT nChar) const {
  POINTL pt{};
  // The rich edit form of EM_POSFROMCHAR takes the point's address in wParam and the character
  // index in lParam.
  SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), nChar);
  return CPoint(static_cast<int>(pt.x), static_cast<int>(pt.y));
}

IUnknown* CRichEditCtrl::GetIRichEditOle() const {
  IUnknown* ole = nullptr;
  // Null when the control returns no interface.
  SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
  return ole;
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  // A topmost popup owned by the parent window, with the system's default position and size.
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr);
}

// Tool id 0 names the window itself: the tool belongs to its parent, with the window's handle as
// id and TTF_IDISHWND. Any other id names an area of pWnd. TTF_SUBCLASS lets the tooltip watch the
// tool window's mouse messages.
void CToolTipCtrl::FillInToolInfo(TTTOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  ti = TTTOOLINFOA{};
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  HWND hWnd = pWnd->GetSafeHwnd();
  if (nIDTool == 0) {
    ti.hwnd = ::GetParent(hWnd);
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.uId = reinterpret_cast<UINT_PTR>(hWnd);
  } else {
    ti.hwnd = hWnd;
    ti.uFlags = TTF_SUBCLASS;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TTTOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // A window tool needs no rectangle, and an id tool without one covers pWnd's client area. A null
  // text makes the tooltip ask the owner for the text each time.
  if (lpRectTool) ti.rect = *lpRectTool;
  else if (nIDTool) ::GetClientRect(ti.hwnd, &ti.rect);
  ti.lpszText = const_cast<LPSTR>(lpszText ? lpszText : LPSTR_TEXTCALLBACKA);
  return SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

// A tool is found by window and id, so pass the same pWnd and nIDTool that were given to AddTool.
void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TTTOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TTTOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = const_cast<LPSTR>(lpszText);
  SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}
