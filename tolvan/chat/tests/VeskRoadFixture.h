// What the road tests of the chat windows share: the real Vesk.exe started
// from the program folder, logged in as 10001/demo against the built-in
// service, ended the way the tray's 退出 ends it; waiting for its windows and
// writing into a chat window's input.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CHistoryMsger.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"

namespace roadtest {

// A visible top-level window of the process once ready() holds, for up to 30 s.
inline HWND WaitFor(DWORD pid, const std::function<bool(HWND)>& ready, HANDLE process) {
  return testsupport::WaitForProcessWindow(pid, [&](HWND h) { return ::IsWindowVisible(h) && ready(h); }, 30000,
                                           process);
}

inline bool WaitUntil(const std::function<bool()>& cond, DWORD ms) {
  DWORD start = ::GetTickCount();
  while (!cond()) {
    if (::GetTickCount() - start > ms) return false;
    ::Sleep(100);
  }
  return true;
}

// The editable RichEdit of a chat window: the input view's editor.
inline HWND InputEditor(HWND chat) {
  HWND found = nullptr;
  ::EnumChildWindows(chat, [](HWND h, LPARAM p) -> BOOL {
    if (testsupport::GetClassNameOf(h) != "RichEdit20A") return TRUE;
    if (::GetWindowLongA(h, GWL_STYLE) & ES_READONLY) return TRUE;
    *reinterpret_cast<HWND*>(p) = h;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&found));
  return found;
}

class VeskRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = testsupport::ProgramFolder();
    ::DeleteFileA((m_folder + "\\Base.dat").c_str());
    ::DeleteFileA((m_folder + "\\Users\\10001\\Config.xml").c_str());
    CHistoryMsger::SetBaseFolder(m_folder.c_str());
  }
  void TearDown() override {
    if (m_pi.hProcess) {
      if (m_panel) ::PostMessageA(m_panel, WM_COMMAND, ID_TRAY_EXIT, 0);
      if (::WaitForSingleObject(m_pi.hProcess, 15000) == WAIT_TIMEOUT) ::TerminateProcess(m_pi.hProcess, 99);
      ::CloseHandle(m_pi.hThread);
      ::CloseHandle(m_pi.hProcess);
    }
    _putenv("VESK_CORVAN_SCRIPT=");
    _putenv("VESK_CORVAN_CAPTURE=");
    CHistoryMsger::CloseAll();
  }

  // Starts Vesk.exe, logs in as 10001/demo and waits for the panel on line.
  void StartAndLogIn() {
    std::string cmd = "\"" + m_folder + "\\Vesk.exe\"";
    STARTUPINFOA si = {sizeof si};
    ASSERT_TRUE(::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, m_folder.c_str(), &si, &m_pi));
    HWND login = WaitFor(m_pi.dwProcessId, [](HWND h) { return ::GetDlgItem(h, IDC_LOGIN_ACCOUNT) != nullptr; },
                         m_pi.hProcess);
    ASSERT_NE(login, nullptr);
    ::SendMessageA(::GetDlgItem(login, IDC_LOGIN_ACCOUNT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10001"));
    ::SendMessageA(::GetDlgItem(login, IDC_LOGIN_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("demo"));
    ::PostMessageA(login, WM_COMMAND, IDOK, 0);
    m_panel = WaitFor(m_pi.dwProcessId, [](HWND h) {
      HWND status = ::GetDlgItem(h, IDC_STATUS_BUTTON);
      return ::GetDlgItem(h, IDC_SIGNATURE_BUTTON) && status && ::IsWindowVisible(status) &&
             testsupport::GetText(status) == "\xD4\xDA\xCF\xDF";  // 在线
    }, m_pi.hProcess);
    ASSERT_NE(m_panel, nullptr);
  }

  // Writes into a chat window's input and presses Enter.
  static void Send(HWND chat, const char* text) {
    HWND editor = InputEditor(chat);
    ASSERT_NE(editor, nullptr);
    ::SendMessageA(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    ::PostMessageA(editor, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageA(editor, WM_KEYUP, VK_RETURN, 0xC0000001);
  }
  // Opens the first notice of the tray.
  void OpenTrayNotice() {
    HWND tray = testsupport::FindDescendantById(m_panel, IDC_PANEL_TRAY);
    ASSERT_NE(tray, nullptr);
    ::PostMessageA(tray, WM_USER + 128, 104, WM_LBUTTONDBLCLK);
  }

  std::string m_folder;
  PROCESS_INFORMATION m_pi = {};
  HWND m_panel = nullptr;
};

}  // namespace roadtest
