// Double-byte characters typed into text controls.
//
// An ANSI message loop receives a character typed as Unicode (a keyboard
// layout, an input method, key events carrying a Unicode character) as two
// WM_CHAR messages: the lead and the trail byte of its GBK form. A
// WM_IME_CHAR carries both bytes in one word. Wine's ANSI edit and rich edit
// procedures take each byte of such a pair for a character of its own, so
// that typed Chinese became two "?" a character. The layer joins the pair
// and hands the control the whole character in a form it takes as such: a
// rich edit gets WM_UNICHAR, an edit the WM_CHAR of its class's Unicode
// procedure. Single-byte characters and windows that are no text controls
// are left alone.
#include "AfxInternal.h"

namespace {

enum ETextControl { TEXT_NONE, TEXT_EDIT, TEXT_RICHEDIT };

ETextControl TextControlOf(HWND hWnd) {
  char name[32] = "";
  if (!hWnd || !::GetClassNameA(hWnd, name, sizeof name)) return TEXT_NONE;
  if (::lstrcmpiA(name, "Edit") == 0) return TEXT_EDIT;
  if (::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name, 8, "RichEdit", 8) == CSTR_EQUAL) return TEXT_RICHEDIT;
  return TEXT_NONE;
}

bool IsLeadByte(WPARAM wParam) { return wParam <= 0xFF && ::IsDBCSLeadByte(static_cast<BYTE>(wParam)); }

// The character of a lead and a trail byte; 0 when they make none.
wchar_t JoinBytes(BYTE lead, BYTE trail) {
  char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t ch = 0;
  if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, 2, &ch, 1) != 1) return 0;
  return ch;
}

// The character of a WM_IME_CHAR: both bytes of a double-byte character in
// its word, or one single-byte character; 0 for anything else.
wchar_t ImeCharacter(WPARAM wParam) {
  BYTE high = HIBYTE(LOWORD(wParam)), low = LOBYTE(LOWORD(wParam));
  if (high) return JoinBytes(high, low);
  return low > 0 && low < 0x80 ? static_cast<wchar_t>(low) : 0;
}

void Deliver(HWND hWnd, ETextControl kind, wchar_t ch, LPARAM lParam) {
  if (kind == TEXT_RICHEDIT) {
    // Through the window's own procedure, so subclasses see it pass.
    ::SendMessageA(hWnd, WM_UNICHAR, ch, lParam);
    return;
  }
  // Wine's edit takes no WM_UNICHAR; its Unicode procedure takes the
  // character whole, whatever subclass sits in front of it.
  auto proc = reinterpret_cast<WNDPROC>(::GetClassLongPtrW(hWnd, GCLP_WNDPROC));
  if (proc) ::CallWindowProcW(proc, hWnd, WM_CHAR, ch, lParam);
}

// A lead byte sent (not posted) to a control, waiting for its trail byte.
struct tagPendingLead {
  HWND hWnd = nullptr;
  BYTE lead = 0;
};
thread_local tagPendingLead t_pending;

}  // namespace

bool AfxTakeTypedText(MSG& msg) {
  if (msg.message != WM_CHAR && msg.message != WM_IME_CHAR) return false;
  ETextControl kind = TextControlOf(msg.hwnd);
  if (kind == TEXT_NONE) return false;
  if (msg.message == WM_IME_CHAR) {
    wchar_t ch = ImeCharacter(msg.wParam);
    if (!ch) return false;
    Deliver(msg.hwnd, kind, ch, msg.lParam);
    return true;
  }
  if (!IsLeadByte(msg.wParam)) return false;
  // The trail byte is the next message the queue gives for this window.
  MSG trail;
  if (!::PeekMessageA(&trail, msg.hwnd, WM_CHAR, WM_CHAR, PM_REMOVE)) return false;
  wchar_t ch = JoinBytes(static_cast<BYTE>(msg.wParam), static_cast<BYTE>(trail.wParam));
  if (!ch) {
    // No character of the code page: the bytes go on as they came.
    ::DispatchMessageA(&msg);
    ::DispatchMessageA(&trail);
    return true;
  }
  Deliver(msg.hwnd, kind, ch, msg.lParam);
  return true;
}

bool AfxTakeSentText(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CHAR && message != WM_IME_CHAR) return false;
  ETextControl kind = TextControlOf(hWnd);
  if (kind == TEXT_NONE) return false;
  if (message == WM_IME_CHAR) {
    wchar_t ch = ImeCharacter(wParam);
    if (!ch) return false;
    Deliver(hWnd, kind, ch, lParam);
    return true;
  }
  if (t_pending.hWnd == hWnd && t_pending.lead) {
    BYTE lead = t_pending.lead;
    t_pending = tagPendingLead();
    wchar_t ch = wParam <= 0xFF ? JoinBytes(lead, static_cast<BYTE>(wParam)) : 0;
    if (ch) {
      Deliver(hWnd, kind, ch, lParam);
      return true;
    }
    return false;
  }
  if (!IsLeadByte(wParam)) return false;
  t_pending.hWnd = hWnd;
  t_pending.lead = static_cast<BYTE>(wParam);
  return true;
}
