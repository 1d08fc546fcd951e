// What the road tests do with a real Vesk.exe under Wine: start it in the
// program folder, log in through its login dialog until the main panel shows
// a presence, press buttons, and end it from the main menu's 退出.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"

namespace vesktest {

class CVeskRoad {
 public:
  CVeskRoad() = default;
  CVeskRoad(const CVeskRoad&) = delete;
  CVeskRoad& operator=(const CVeskRoad&) = delete;
  ~CVeskRoad() {
    if (!m_pi.hProcess) return;
    if (::WaitForSingleObject(m_pi.hProcess, 0) != WAIT_OBJECT_0) ::TerminateProcess(m_pi.hProcess, 99);
    ::CloseHandle(m_pi.hThread);
    ::CloseHandle(m_pi.hProcess);
  }

  // Starts Vesk.exe without saved login settings.
  bool Start() {
    std::string folder = testsupport::ProgramFolder();
    ::DeleteFileA((folder + "\\Base.dat").c_str());
    std::string cmd = "\"" + folder + "\\Vesk.exe\"";
    STARTUPINFOA si = {sizeof si};
    return ::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &m_pi) != 0;
  }

  DWORD Pid() const { return m_pi.dwProcessId; }

  // A visible top-level window of the program matching the test, up to 30 s.
  HWND WaitFor(const std::function<bool(HWND)>& match) const {
    return testsupport::WaitForProcessWindow(Pid(), [&](HWND h) { return ::IsWindowVisible(h) && match(h); }, 30000);
  }
  HWND WaitForTitle(const std::string& title) const {
    return WaitFor([&](HWND h) { return testsupport::GetText(h) == title; });
  }

  // Logs in through the login dialog; the main panel once it shows a
  // presence (the notice of a finished login was handled), else null.
  HWND LogIn(const char* account, const char* password) const {
    HWND login = WaitForTitle("Vesk2010-用户登陆");
    if (!login) return nullptr;
    ::SendMessageA(::GetDlgItem(login, IDC_LOGIN_ACCOUNT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(account));
    ::SendMessageA(::GetDlgItem(login, IDC_LOGIN_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
    ::PostMessageA(login, WM_COMMAND, IDOK, 0);
    return WaitFor([](HWND h) {
      HWND status = ::GetDlgItem(h, IDC_STATUS_BUTTON);
      return ::GetDlgItem(h, IDC_SIGNATURE_BUTTON) && ::IsWindowVisible(status) &&
             testsupport::GetText(status) == "在线";
    });
  }

  // 退出 from the main menu; true when the program ended within 20 s.
  bool QuitFromMainMenu(HWND panel) const {
    Press(panel, IDC_MAIN_MENU);
    HWND menu = WaitForTitle("主菜单");
    if (!menu) return false;
    Press(menu, IDCANCEL);
    return ::WaitForSingleObject(m_pi.hProcess, 20000) == WAIT_OBJECT_0;
  }

  static void Press(HWND dialog, int id) {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }

 private:
  PROCESS_INFORMATION m_pi = {};
};

}  // namespace vesktest
