// State the layer keeps per thread and the helpers its files share.
#pragma once

#include "AfxApp.h"
#include "AfxWnd.h"

#include <exception>
#include <unordered_map>
#include <vector>

class CDC;
class CGdiObject;
class CMenu;
class CImageList;
class CDialog;

// Temporary wrapper objects made by FromHandle for handles without one.
template <class T, class H>
struct CTempMap {
  std::unordered_map<H, T*> map;
  template <class Make>
  T* Get(H h, Make make) {
    auto it = map.find(h);
    if (it != map.end()) return it->second;
    T* p = make(h);
    map[h] = p;
    return p;
  }
  template <class Release>
  void Clear(Release release) {
    for (auto& e : map) release(e.second);
    map.clear();
  }
};

struct tagAfxThreadState {
  MSG msgCur{};                  // message being dispatched (for CWnd::Default)
  CWnd* pWndInit = nullptr;      // window being created; attached by the creation hook
  HHOOK hHookCreate = nullptr;
  int nHookUsers = 0;
  int nLoopDepth = 0;            // nesting of the layer's message loops
  CWinThread* pThread = nullptr; // the worker thread object of this thread
  CTempMap<CWnd, HWND> tempWnds;
  CTempMap<CDC, HDC> tempDCs;
  CTempMap<CGdiObject, HGDIOBJ> tempGdi;
  CTempMap<CMenu, HMENU> tempMenus;
  CTempMap<CImageList, HIMAGELIST> tempImageLists;
};

tagAfxThreadState* AfxGetThreadState();
// Deletes every temporary wrapper of the calling thread.
void AfxDeleteTempObjects();
// Called when a loop of the layer is idle: deletes temporaries at the outermost level.
void AfxIdleCleanup();

// Attaches the next window created on this thread to pWnd (the creation hook).
class CCreateHookScope {
 public:
  explicit CCreateHookScope(CWnd* pWnd);
  ~CCreateHookScope();

 private:
  CWnd* m_pOld;
};

// The modules of the resource chain in search order.
std::vector<HINSTANCE> AfxResourceSearchOrder();

// One message taken and handled; false on WM_QUIT (its code in *pQuitCode,
// posted again when bRepostQuit).
bool AfxPumpOne(bool bRepostQuit, int* pQuitCode);

// Double-byte characters typed into edit and rich edit controls
// (TypedText.cpp). A message the loop took: true when it was handed to its
// control whole (a lead byte with the trail byte that follows it in the
// queue, or a WM_IME_CHAR), and is not to be dispatched.
bool AfxTakeTypedText(MSG& msg);
// The same for a message sent to a control the layer subclassed: true when
// it was handed on whole or is a lead byte kept for the next message.
bool AfxTakeSentText(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Calls f and logs any exception it throws; returns false when one was thrown.
template <class F>
bool AfxGuard(const char* where, F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    AfxLog("exception in %s: %s", where, e.what());
  } catch (const char* s) {
    AfxLog("exception in %s: %s", where, s ? s : "(null)");
  } catch (...) {
    AfxLog("exception in %s: unknown type", where);
  }
  return false;
}

// The layout probe (LayoutProbe.cpp): the registered message, 0 when
// VESK_LAYOUT_PROBE is not set, and its answer (1 when written).
UINT AfxLayoutProbeMessage();
// lParam, when it names another window of this process, is the one described:
// the system's dialogs (file dialogs, message boxes) are described through a
// window of the layer.
LRESULT AfxAnswerLayoutProbe(HWND hWndTop, WPARAM n, LPARAM other);

// Test hooks as the layer uses them (TestHooks.cpp).
bool AfxHookAnswerBox(HWND hWndOwner, LPCTSTR text, LPCTSTR caption, UINT type, int* pAnswer);
void AfxHookRunModalResponder(CDialog* pDialog);
// For a file/colour/folder dialog: true when the hooks took it (*pOK and the
// scripted text/colour filled in).
bool AfxHookFileDialog(bool bOpen, const char* title, const char* filter, const char* initial, bool* pOK,
                       CString* pPath);
bool AfxHookColorDialog(COLORREF initial, bool* pOK, COLORREF* pColor);
bool AfxHookFolderDialog(const char* title, bool* pOK, CString* pFolder);
