/*
 * Shows and edits the own signature: Create makes the button's tip and caps the edit, Show puts a
 * text on the button and its tip, and BeginEdit and EndEdit swap the edit in for the button and
 * back. EndEdit compares the edited text with the own data's signature and, only when
 * ShouldSendSignature allows it, stores it there and sends it through the host's core.
 */
#include "CPanelSignature.h"

#include <commctrl.h>

#include <string>

#include "CCurrentUser.h"
#include "CoreGlobals.h"
#include "IMainPanelHost.h"
#include "ISystemFacade.h"
#include "PanelRules.h"
#include "res/PanelResource.h"

void CPanelSignature::Create(CWnd* panel, IMainPanelHost* host) {
  m_pPanel = panel;
  m_pHost = host;
  HWND wnd = panel->GetSafeHwnd();
  ::SendDlgItemMessageA(wnd, IDC_SIGNATURE_EDIT, EM_LIMITTEXT, 100, 0);
  m_hToolTip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, wnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  if (m_hToolTip) {
    TTTOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    // TTF_IDISHWND makes uId the button's window handle, and TTF_SUBCLASS lets the tip see the
    // button's mouse messages by itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = wnd;
    tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(wnd, IDC_SIGNATURE_BUTTON));
    tool.lpszText = const_cast<char*>(panel::kSignaturePlaceholder);
    ::SendMessageA(m_hToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageA(m_hToolTip, TTM_ACTIVATE, TRUE, 0);
  }
}

void CPanelSignature::Destroy() {
  if (m_hToolTip) ::DestroyWindow(m_hToolTip);
  // Cleared so a later call, including the destructor's, does nothing.
  m_hToolTip = nullptr;
}

void CPanelSignature::RelayToTip(const MSG* msg) {
  if (!m_hToolTip) return;
  // TTM_RELAYEVENT takes a non-const MSG, so a copy is passed.
  MSG copy = *msg;
  ::SendMessageA(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
}

void CPanelSignature::Show(const CString& text) {
  if (!m_pPanel) return;
  // With no text the tip is left as it was.
  if (text.IsEmpty()) {
    m_pPanel->SetDlgItemText(IDC_SIGNATURE_BUTTON, panel::kSignaturePlaceholder);
    return;
  }
  m_pPanel->SetDlgItemText(IDC_SIGNATURE_BUTTON, text);
  if (m_hToolTip) {
    TTTOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    tool.hwnd = m_pPanel->GetSafeHwnd();
    // The tool is found by the same window and button handle it was added with.
    tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(tool.hwnd, IDC_SIGNATURE_BUTTON));
    tool.lpszText = const_cast<char*>(static_cast<const char*>(text));
    ::SendMessageA(m_hToolTip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void CPanelSignature::BeginEdit() {
  if (!m_pPanel) return;
  HWND button = ::GetDlgItem(m_pPanel->GetSafeHwnd(), IDC_SIGNATURE_BUTTON);
  HWND edit = ::GetDlgItem(m_pPanel->GetSafeHwnd(), IDC_SIGNATURE_EDIT);
  // Takes up to 255 characters of the button's text; the selection then covers the first 50.
  char text[256] = {0};
  ::GetWindowTextA(button, text, sizeof text);
  ::SetWindowTextA(edit, text);
  ::SendMessageA(edit, EM_SETSEL, 0, 50);
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  // The edit keeps its own position and takes the button's client size.
  RECT rc;
  ::GetClientRect(button, &rc);
  ::SetWindowPos(edit, nullptr, 0, 0, rc.right, rc.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(edit, SW_SHOW);
  ::SetFocus(edit);
  ::ShowWindow(button, SW_HIDE);
}

void CPanelSignature::EndEdit() {
  if (!m_pPanel) return;
  HWND edit = ::GetDlgItem(m_pPanel->GetSafeHwnd(), IDC_SIGNATURE_EDIT);
  // A hidden edit means no edit is under way, so a second call does nothing.
  if (!::IsWindowVisible(edit)) return;
  char text[256] = {0};
  ::GetWindowTextA(edit, text, sizeof text);
  ::ShowWindow(edit, SW_HIDE);
  ::SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(::GetDlgItem(m_pPanel->GetSafeHwnd(), IDC_SIGNATURE_BUTTON), SW_SHOW);
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  std::string edited = text;
  // Neither the placeholder nor an unchanged text is stored or sent.
  if (!own || !panel::ShouldSendSignature(edited, own->GetEmotion())) {
    // Restores the stored signature, or the placeholder when there is no own data, since an empty
    // text shows the placeholder.
    Show(own ? own->GetEmotion().c_str() : "");
    return;
  }
  Show(edited.c_str());
  own->SetEmotion(edited);
  ISystemMain* system = m_pHost ? m_pHost->GetSystemMain() : nullptr;
  if (system) system->SetSignature(edited.c_str());
}
