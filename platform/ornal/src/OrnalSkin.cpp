#include "OrnalSkin.h"

#include "SkinPainters.h"

#include <VeskAfx.h>
#include <commctrl.h>
#include <windowsx.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

struct tagSkinRecord {
  int kind = 0;
  std::string skinClass;
  bool withParent = false;  // took a skin when its parent was skinned
  bool selfPaint = false;
  std::set<int> visibleItems;
};

struct SkinState {
  std::mutex lock;
  std::map<HWND, tagSkinRecord> windows;
  int hue = 0, saturation = 0, lightness = 0;
};

SkinState& State() {
  static SkinState* state = new SkinState;  // lives for the process
  return *state;
}

// The window property that keeps the skin engine off a window.
const char kNoSkinProperty[] = "#2008_dskin_set_this_hwnd_no_skin";

// Records of destroyed windows stay: a few per window the process made.
// A handle carries a generation, so a new window does not soon get the
// handle (and the record) of one that was destroyed.
tagSkinRecord& RecordOf(SkinState& s, HWND hWnd) { return s.windows[hWnd]; }

// The kind the engine gives a child it skins with its parent: by the
// child's window class (a button by its style), else the parent's kind.
int ChildKindOf(HWND child, int parentKind) {
  char cls[64] = "";
  ::GetClassNameA(child, cls, sizeof cls);
  if (lstrcmpiA(cls, "Button") == 0) {
    const LONG type = ::GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return SKIN_KIND_GROUPBOX;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
        type == BS_3STATE || type == BS_AUTO3STATE)
      return SKIN_KIND_CHECKBOX;
    return SKIN_KIND_BUTTON;
  }
  if (lstrcmpiA(cls, "Static") == 0) return SKIN_KIND_STATIC;
  if (lstrcmpiA(cls, "Edit") == 0 || _strnicmp(cls, "RichEdit", 8) == 0) return SKIN_KIND_EDIT;
  if (lstrcmpiA(cls, "ComboBox") == 0) return SKIN_KIND_COMBOBOX;
  if (lstrcmpiA(cls, TRACKBAR_CLASSA) == 0) return SKIN_KIND_SLIDER;
  if (lstrcmpiA(cls, "#32770") == 0) return SKIN_KIND_DIALOG;
  return parentKind;
}

// As the engine does, a skinned window's children take the skin too (each
// by its own kind, without a class of its own), except those carrying the
// no-skin property and those already skinned.
void SkinChildren(SkinState& s, HWND parent, int parentKind) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetPropA(child, kNoSkinProperty)) continue;
    tagSkinRecord& r = RecordOf(s, child);
    if (r.kind != 0) continue;
    r.kind = ChildKindOf(child, parentKind);
    r.withParent = true;
  }
}

}  // namespace

BOOL dsSkinWindowEx(HWND hWnd, int nKind, const char* lpszSkinClass, int) {
  if (!::IsWindow(hWnd)) return FALSE;
  // A window its owner keeps away from the skin engine stays as it is.
  if (::GetPropA(hWnd, kNoSkinProperty)) return FALSE;
  ornalskin::AttachPainter(hWnd, nKind, lpszSkinClass);
  SkinState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  tagSkinRecord& r = RecordOf(s, hWnd);
  const bool withParent = r.withParent;
  r = tagSkinRecord();
  r.withParent = withParent;
  r.kind = nKind;
  r.skinClass = lpszSkinClass ? lpszSkinClass : "";
  SkinChildren(s, hWnd, nKind);
  return TRUE;
}

BOOL dsSkinGetWindowSkin(HWND hWnd, int* pnKind, char* lpszClass, int nClassSize) {
  SkinState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.windows.find(hWnd);
  if (it == s.windows.end() || it->second.kind == 0) return FALSE;
  if (pnKind) *pnKind = it->second.kind;
  if (lpszClass && nClassSize > 0) lstrcpynA(lpszClass, it->second.skinClass.c_str(), nClassSize);
  return TRUE;
}

BOOL dsSkinIsSkinnedWithParent(HWND hWnd) {
  SkinState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.windows.find(hWnd);
  return it != s.windows.end() && it->second.withParent;
}

int dsSkinMessageBox(HWND hWndOwner, const char* lpszText, const char* lpszCaption, UINT uType) {
  return AfxShowMessageBox(hWndOwner, lpszText ? lpszText : "", lpszCaption, uType);
}

BOOL dsSkinTrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, const RECT* prcRect) {
  return ::TrackPopupMenu(hMenu, uFlags, x, y, 0, hWnd, prcRect);
}

void dsSkinAdjustColor(int nHue, int nSaturation, int nLightness) {
  SkinState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.hue = nHue;
  s.saturation = nSaturation;
  s.lightness = nLightness;
}

void dsSkinGetColor(int* pnHue, int* pnSaturation, int* pnLightness) {
  SkinState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (pnHue) *pnHue = s.hue;
  if (pnSaturation) *pnSaturation = s.saturation;
  if (pnLightness) *pnLightness = s.lightness;
}

BOOL dsSkinSetDrawItemVisible(HWND hWnd, int nFirst, int nLast, BOOL bVisible, BOOL bRedraw) {
  if (!::IsWindow(hWnd) || nLast < nFirst || nLast - nFirst > 1000) return FALSE;
  {
    SkinState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    tagSkinRecord& r = RecordOf(s, hWnd);
    for (int i = nFirst; i <= nLast; ++i) {
      if (bVisible) r.visibleItems.insert(i);
      else r.visibleItems.erase(i);
    }
  }
  if (bRedraw) ::InvalidateRect(hWnd, nullptr, TRUE);
  return TRUE;
}

BOOL dsSkinIsDrawItemVisible(HWND hWnd, int nItem) {
  SkinState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.windows.find(hWnd);
  return it != s.windows.end() && it->second.visibleItems.count(nItem) != 0;
}

BOOL dsSkinLockState(HWND hWnd, BOOL bLock) {
  if (!::IsWindow(hWnd)) return FALSE;
  ::SendMessageA(hWnd, BM_SETSTATE, bLock ? TRUE : FALSE, 0);
  return TRUE;
}

BOOL dsSkinSetNoSkin(HWND hWnd, BOOL bNoSkin) {
  if (!::IsWindow(hWnd)) return FALSE;
  // The window carries the mark itself, so it goes with the window, and
  // dsSkinWindowEx leaves the window alone while it is there.
  if (bNoSkin) return ::SetPropA(hWnd, kNoSkinProperty, hWnd);
  ::RemovePropA(hWnd, kNoSkinProperty);
  return TRUE;
}

BOOL dsSkinSetSelfPaint(HWND hWnd, BOOL bSelfPaint) {
  if (!::IsWindow(hWnd)) return FALSE;
  SkinState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  RecordOf(s, hWnd).selfPaint = bSelfPaint != FALSE;
  return TRUE;
}
