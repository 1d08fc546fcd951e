// The sample dialog program runs under Wine: it shows its GBK dialog, takes
// input, counts through a data exchange round trip and ends with the count.
#include "ProgramStart.h"
#include "WindowDriver.h"
#include "sample_resource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace testsupport;

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.rfind('\\'));
}

// The text of a control of another process (GetWindowText there gives only
// the window's title, not an edit control's contents).
std::string ControlText(HWND hwnd) {
  char buf[256] = {};
  SendMessageA(hwnd, WM_GETTEXT, sizeof(buf), reinterpret_cast<LPARAM>(buf));
  return buf;
}

HWND WaitForWindowOf(const char* caption, DWORD timeoutMs) {
  HWND found = nullptr;
  PumpUntil([&] { return (found = FindWindowA("#32770", caption)) != nullptr && IsWindowVisible(found); }, timeoutMs);
  return found;
}

TEST(MfcSample, RunsItsDialogAndEndsWithTheCount) {
  std::string exe = ProgramFolder() + "\\MfcSample.exe";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(testsupport::StartProgram("\"" + exe + "\"", std::string(), pi, 0, exe.c_str()));

  HWND dlg = WaitForWindowOf("\xCA\xBE\xC0\xFD\xB6\xD4\xBB\xB0\xBF\xF2", 15000);  // "示例对话框"
  if (!dlg) TerminateProcess(pi.hProcess, 1);
  ASSERT_NE(dlg, nullptr);
  HWND count = FindChildById(dlg, IDC_COUNT);
  HWND add = FindChildById(dlg, IDC_ADD);
  EXPECT_EQ(ControlText(count), "0");
  EXPECT_EQ(GetText(FindChildById(dlg, IDC_CAPTION_LABEL)), "\xB5\xE3\xBB\xF7\xB4\xCE\xCA\xFD\xA3\xBA");  // "点击次数："

  SetText(count, "41");
  Click(add);
  EXPECT_TRUE(PumpUntil([&] { return ControlText(count) == "42"; }, 5000)) << ControlText(count);
  SaveScreenshot(dlg, "mfc_sample_dialog");

  Click(FindChildById(dlg, IDOK));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 15000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 42u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace
