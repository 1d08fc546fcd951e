// Dialog data exchange between controls and member variables.
#include "AfxDialog.h"
#include "AfxInternal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// Looks up the control and remembers it as the last control, so that a later Fail or DDV_MaxChars
// acts on it; a missing control is logged and marks the whole exchange as failed.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
  if (!h) {
    AfxLog("data exchange: the dialog has no control %d", nIDC);
    m_bFailed = true;
    return nullptr;
  }
  m_hWndLastControl = h;
  return h;
}

// Once m_bFailed is set, every DDX and DDV call in this file returns at once, so one bad field
// stops the rest of the exchange. When saving, focus moves to the last control and all its text is
// selected (EM_SETSEL 0, -1) so the user can retype it.
void CDataExchange::Fail() {
  m_bFailed = true;
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
}

namespace {

CString TextOf(HWND h) {
  CString s;
  CWnd::FromHandle(h)->GetWindowText(s);
  return s;
}

// Reads a whole signed or unsigned number; false when the text is not one or
// does not fit.
template <class T>
bool ParseNumber(CString text, T* out) {
  text.Trim();
  if (text.IsEmpty()) return false;
  // strtoll and strtoull set errno only on overflow, so it is cleared first; end is left at the
  // first unread character, so a non-null *end means trailing text, as in "12a".
  char* end = nullptr;
  errno = 0;
  if constexpr (std::is_signed_v<T>) {
    long long v = std::strtoll(text, &end, 10);
    // The range check narrows the 64-bit result to T: for a 32-bit int, "3000000000" parses but
    // exceeds the maximum, so the call returns false. *out is written only on success, so the
    // caller's value stays unchanged on failure.
    if (errno || *end || v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
      return false;
    *out = static_cast<T>(v);
  } else {
    // strtoull accepts a minus sign and wraps, so "-1" would come back as the largest value; the
    // sign is refused first.
    if (text[0] == '-') return false;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || *end || v > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return false;
    *out = static_cast<T>(v);
  }
  return true;
}

template <class T>
void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value, const char* format) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    // On bad text the member keeps its old value, a warning is shown and Fail stops the exchange.
    if (!ParseNumber(TextOf(h), &value)) {
      AfxMessageBox("请输入一个整数。", MB_ICONEXCLAMATION);
      pDX->Fail();
    }
  } else {
    // 32 bytes hold any 64-bit decimal: at most 20 digits, a sign and the terminator.
    char buf[32];
    snprintf(buf, sizeof(buf), format, value);
    ::SetWindowTextA(h, buf);
  }
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // A control object that already has a window is left alone, so repeated UpdateData calls
  // subclass it only once. SubclassWindow fails when the handle already belongs to another object.
  if (pDX->m_bFailed || rControl.GetSafeHwnd()) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (h && !rControl.SubclassWindow(h)) {
    AfxLog("data exchange: control %d already has an object", nIDC);
    pDX->m_bFailed = true;
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = TextOf(h);
  else ::SetWindowTextA(h, value);
}

// nMaxLen counts the terminator: reading copies at most nMaxLen - 1 characters, and the edit limit
// is set to nMaxLen - 1 so typed text always fits the buffer.
void DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen) {
  if (pDX->m_bFailed || !value || nMaxLen <= 0) return;
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    ::GetWindowTextA(h, value, nMaxLen);
  } else {
    ::SendMessageA(h, EM_LIMITTEXT, nMaxLen - 1, 0);
    ::SetWindowTextA(h, value);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeNumber(pDX, nIDC, value, "%d"); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { ExchangeNumber(pDX, nIDC, value, "%u"); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { ExchangeNumber(pDX, nIDC, value, "%ld"); }
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) { ExchangeNumber(pDX, nIDC, value, "%lu"); }
void DDX_Text(CDataExchange* pDX, int nIDC, __int64& value) { ExchangeNumber(pDX, nIDC, value, "%I64d"); }
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned __int64& value) { ExchangeNumber(pDX, nIDC, value, "%I64u"); }

// The text goes through a UINT, so any unsigned number parses; anything above 255, such as "300",
// is refused here and the byte keeps its old value.
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
  UINT wide = value;
  ExchangeNumber(pDX, nIDC, wide, "%u");
  if (pDX->m_bSaveAndValidate && !pDX->m_bFailed) {
    if (wide > 255) {
      AfxMessageBox("请输入 0 到 255 之间的整数。", MB_ICONEXCLAMATION);
      pDX->Fail();
      return;
    }
    value = static_cast<BYTE>(wide);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    CString text = TextOf(h);
    text.Trim();
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // Empty text must be tested apart: strtod then leaves end at the terminator, so *end alone
    // would accept it.
    if (text.IsEmpty() || *end) {
      AfxMessageBox("请输入一个数字。", MB_ICONEXCLAMATION);
      pDX->Fail();
      return;
    }
    value = v;
  } else {
    char buf[64];
    // "%.15g" writes up to 15 significant digits and drops trailing zeros.
    snprintf(buf, sizeof(buf), "%.15g", value);
    ::SetWindowTextA(h, buf);
  }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
  else ::SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  // When saving, -1 remains if no button in the group is checked.
  if (pDX->m_bSaveAndValidate) value = -1;
  // The group runs from nIDC to the next control with WS_GROUP.
  int index = 0;
  // The first control is always visited even if it has WS_GROUP; controls that are not radio
  // buttons are passed over and take no index.
  do {
    if (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
      } else {
        ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      ++index;
    }
    h = ::GetWindow(h, GW_HWNDNEXT);
  } while (h && !(::GetWindowLongA(h, GWL_STYLE) & WS_GROUP));
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  // CB_GETCURSEL gives -1 when nothing is selected; setting -1 clears the selection.
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
  else ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  // The low two style bits hold the combo kind. Only a drop list has no edit text, so its value
  // must come from the selected item.
  bool dropList = (::GetWindowLongA(h, GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
  if (pDX->m_bSaveAndValidate) {
    if (!dropList) {
      value = TextOf(h);
      return;
    }
    int sel = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
    value.Empty();
    if (sel < 0) return;
    int len = static_cast<int>(::SendMessageA(h, CB_GETLBTEXTLEN, sel, 0));
    if (len < 0) return;
    // One extra character leaves room for the terminator; ReleaseBuffer then takes the length up
    // to it.
    char* buf = value.GetBufferSetLength(len + 1);
    ::SendMessageA(h, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(buf));
    value.ReleaseBuffer();
  } else {
    // Starting the search at -1 covers the whole list. When no item matches, found is -1, so the
    // selection is cleared and an editable combo shows the text instead.
    int found = static_cast<int>(::SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(value.GetString())));
    ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    if (found < 0 && !dropList) ::SetWindowTextA(h, value);
  }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
  else ::SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  // TRUE asks the slider to redraw at the new position.
  if (pDX->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(h, TBM_GETPOS, 0, 0));
  else ::SendMessageA(h, TBM_SETPOS, TRUE, value);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  // Acts on the control of the preceding DDX call, so it must come right after that call for the
  // same control.
  if (pDX->m_bFailed || !pDX->m_hWndLastControl) return;
  if (!pDX->m_bSaveAndValidate) {
    ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
  } else if (value.GetLength() > nChars) {
    CString text;
    text.Format("输入的内容不能超过 %d 个字符。", nChars);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}
