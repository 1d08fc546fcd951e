// Two real Vesk.exe processes under Wine: the first logs in with a demo
// account of the built-in service through its login dialog; the second,
// trying the same account, is refused and stays in its login dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "WindowDriver.h"
#include "res/mainwnd_resource.h"

namespace {

using testsupport::ProgramFolder;

// A top-level window of the process, waited for up to 20 s; a dialog (one
// looked for by its title) counts once its initialisation has shown it.
HWND WaitForWindow(DWORD pid, const char* className, const char* title) {
  return testsupport::WaitForProcessWindow(pid, [&](HWND hWnd) {
    if (className && testsupport::GetClassNameOf(hWnd) != className) return false;
    if (title && testsupport::GetText(hWnd) != title) return false;
    return !title || ::IsWindowVisible(hWnd) != FALSE;
  }, 20000);
}

struct Client {
  PROCESS_INFORMATION pi = {};
  bool Start() {
    std::string folder = ProgramFolder();
    std::string cmd = "\"" + folder + "\\Vesk.exe\"";
    STARTUPINFOA si = {sizeof si};
    return ::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi) != 0;
  }
  HWND LoginDialog() { return WaitForWindow(pi.dwProcessId, "#32770", "Vesk2010-用户登陆"); }
  void Stop() {
    bool running = ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT;
    if (HWND main = running ? WaitForWindow(pi.dwProcessId, "IMMAIN", nullptr) : nullptr)
      ::PostMessageA(main, WM_QUIT, 0, 0);
    if (::WaitForSingleObject(pi.hProcess, 15000) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 99);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
};

void TypeAndLogIn(HWND dlg, const char* account, const char* password) {
  ::SendMessageA(::GetDlgItem(dlg, IDC_LOGIN_ACCOUNT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(account));
  ::SendMessageA(::GetDlgItem(dlg, IDC_LOGIN_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
  ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
}

TEST(TwoClients, TheSecondLoginOfAnAccountIsRefused) {
  std::string base = ProgramFolder() + "\\Base.dat";
  ::DeleteFileA(base.c_str());
  Client first, second;
  ASSERT_TRUE(first.Start());
  HWND login1 = first.LoginDialog();
  ASSERT_NE(login1, nullptr);
  testsupport::SaveScreenshot(login1, "vesk_login_dialog");
  TypeAndLogIn(login1, "10005", "demo");
  // Logged in once the account's mutex exists.
  ASSERT_TRUE(testsupport::PumpUntil([] {
    HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, "IM$10005");
    if (mutex) ::CloseHandle(mutex);
    return mutex != nullptr;
  }, 20000)) << "the first client did not log in";

  ASSERT_TRUE(second.Start());
  HWND login2 = second.LoginDialog();
  ASSERT_NE(login2, nullptr);
  TypeAndLogIn(login2, "10005", "demo");
  HWND box = WaitForWindow(second.pi.dwProcessId, "#32770", "错误");
  ASSERT_NE(box, nullptr);
  // The box's text, once the box has filled it in.
  std::string text;
  testsupport::PumpUntil([&] {
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (testsupport::GetClassNameOf(child) == "Static" && !testsupport::GetText(child).empty())
        text = testsupport::GetText(child);
    return !text.empty();
  }, 10000);
  EXPECT_EQ(text, "您已登录10005，不能重复登录");
  testsupport::SaveScreenshot(::GetDesktopWindow(), "second_client_refused");
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(box); }, 10000));
  EXPECT_TRUE(::IsWindow(login2));  // still in its login dialog

  ::PostMessageA(login2, WM_COMMAND, IDCANCEL, 0);  // closing it ends that client
  EXPECT_EQ(::WaitForSingleObject(second.pi.hProcess, 15000), WAIT_OBJECT_0);
  second.Stop();
  first.Stop();
  ::DeleteFileA(base.c_str());
}

}  // namespace
