// Ornal's skin engine functions. Windows keep their system look here: the
// functions record what each window asked for (so callers and tests can read
// it back) and route the engine's dialogs through the class layer, whose test
// hooks answer message boxes.
#pragma once

#include <windows.h>

#include "OrnalApi.h"

// Skin kinds callers pass to dsSkinWindowEx.
enum {
  SKIN_KIND_DIALOG = 100,
  SKIN_KIND_DIALOG2 = 102,
  SKIN_KIND_BUTTON = 103,
  SKIN_KIND_CHECKBOX = 104,
  SKIN_KIND_TABBUTTON = 105,
  SKIN_KIND_STATIC = 106,
  SKIN_KIND_EDIT = 107,
  SKIN_KIND_COMBOBOX = 110,
  SKIN_KIND_GROUPBOX = 113,
  SKIN_KIND_SLIDER = 115,
  SKIN_KIND_SPLITBUTTON = 123,  // a push button with a drop-down part
};

extern "C" {

// Gives the window a skin of that kind and class (class may be null), and
// its children a skin of their own kind (by window class, no skin class)
// unless they have one. A window carrying the property
// "#2008_dskin_set_this_hwnd_no_skin" is left alone (FALSE), as a parent and
// as a child. A split button (kind 123) posts 0xBBE, wParam the button,
// to its parent when its drop-down part is pressed.
ORNAL_API BOOL dsSkinWindowEx(HWND hWnd, int nKind, const char* lpszSkinClass, int nFlag);
// The kind and class recorded for a window; FALSE when it was never skinned.
ORNAL_API BOOL dsSkinGetWindowSkin(HWND hWnd, int* pnKind, char* lpszClass, int nClassSize);
// Whether the window took a skin when its parent was skinned; a skin of its
// own given afterwards does not undo that. A window kept off with the no-skin
// property while its parent is skinned never takes one from it.
ORNAL_API BOOL dsSkinIsSkinnedWithParent(HWND hWnd);
// A skinned message box; the result is the button pressed (IDOK, IDYES...).
ORNAL_API int dsSkinMessageBox(HWND hWndOwner, const char* lpszText, const char* lpszCaption, UINT uType);
// A skinned pop-up menu; returns what TrackPopupMenu returns.
ORNAL_API BOOL dsSkinTrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, const RECT* prcRect);
// Tints every skin; kept for dsSkinGetColor.
ORNAL_API void dsSkinAdjustColor(int nHue, int nSaturation, int nLightness);
ORNAL_API void dsSkinGetColor(int* pnHue, int* pnSaturation, int* pnLightness);
// Shows or hides a range of a window's skin draw items.
ORNAL_API BOOL dsSkinSetDrawItemVisible(HWND hWnd, int nFirst, int nLast, BOOL bVisible, BOOL bRedraw);
// Whether draw item n of the window was last set visible.
ORNAL_API BOOL dsSkinIsDrawItemVisible(HWND hWnd, int nItem);
// Locks a button in its pressed look (bLock TRUE) while, for example, the
// menu of its drop-down part is open; FALSE gives it back its own look.
ORNAL_API BOOL dsSkinLockState(HWND hWnd, BOOL bLock);
// Keeps the skin off a window (bNoSkin, as the window property above; FALSE
// lets it be skinned again), or lets the window paint itself.
ORNAL_API BOOL dsSkinSetNoSkin(HWND hWnd, BOOL bNoSkin);
ORNAL_API BOOL dsSkinSetSelfPaint(HWND hWnd, BOOL bSelfPaint);

}  // extern "C"
