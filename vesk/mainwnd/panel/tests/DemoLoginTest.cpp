// The real Vesk.exe under Wine, logged in with a demo account of the
// built-in service: the main panel switches to its normal view with the
// user's name and presence and the demo friends.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"

namespace {

// A visible top-level window of the process with the given title (null: any)
// and child (0: any) once ready() holds, waited for up to 30 s.
HWND WaitFor(DWORD pid, const char* title, int childId, const std::function<bool(HWND)>& ready) {
  return testsupport::WaitForProcessWindow(pid, [&](HWND hWnd) {
    if (!::IsWindowVisible(hWnd)) return false;
    if (title && testsupport::GetText(hWnd) != title) return false;
    if (childId && !::GetDlgItem(hWnd, childId)) return false;
    return ready(hWnd);
  }, 30000);
}

TEST(DemoLogin, TheMainPanelShowsTheUserAndTheDemoFriends) {
  std::string folder = testsupport::ProgramFolder();
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  std::string cmd = "\"" + folder + "\\Vesk.exe\"";
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));

  auto any = [](HWND) { return true; };
  HWND login = WaitFor(pi.dwProcessId, "Vesk2010-用户登陆", 0, any);
  ASSERT_NE(nullptr, login);
  ::SendMessageA(::GetDlgItem(login, IDC_LOGIN_ACCOUNT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10001"));
  ::SendMessageA(::GetDlgItem(login, IDC_LOGIN_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("demo"));
  ::PostMessageA(login, WM_COMMAND, IDOK, 0);

  // The normal view: the presence button shows a presence once notice 1303
  // has been handled; until then it holds the template's own caption.
  HWND panel = WaitFor(pi.dwProcessId, nullptr, IDC_SIGNATURE_BUTTON, [](HWND h) {
    HWND status = ::GetDlgItem(h, IDC_STATUS_BUTTON);
    std::string text = testsupport::GetText(status);
    return ::IsWindowVisible(status) && !text.empty() && text != "状态";
  });
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ("在线", testsupport::GetText(::GetDlgItem(panel, IDC_STATUS_BUTTON)));
  EXPECT_FALSE(testsupport::GetText(::GetDlgItem(panel, IDC_NICKNAME)).empty());
  // The friends' presence (notice 1304) follows 1303 and repaints the list.
  HWND friends = testsupport::FindDescendantById(panel, IDC_FRIEND_TREE);
  ASSERT_NE(nullptr, friends);
  EXPECT_TRUE(testsupport::WaitUntilPictureSettles(friends, 500, 10000));
  testsupport::SaveScreenshot(panel, "main_panel_demo_login");

  ::PostMessageA(panel, WM_COMMAND, ID_TRAY_EXIT, 0);
  if (::WaitForSingleObject(pi.hProcess, 15000) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 99);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

}  // namespace
