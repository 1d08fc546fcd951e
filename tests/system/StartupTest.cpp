// The real Vesk.exe under Wine, with the protocol core beside it and without:
// with it, it starts, shows its hidden main window (class IMMAIN, off the
// screen, no task-bar button) and ends cleanly when told to quit; without it,
// it says so and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "WindowDriver.h"

namespace {

using testsupport::ProgramFolder;

// The hidden main window counts once its initialisation has put it out of sight.
bool IsHiddenMainWindow(HWND hWnd) {
  RECT r = {};
  return testsupport::GetClassNameOf(hWnd) == "IMMAIN" && ::GetWindowRect(hWnd, &r) && r.left == -1000;
}

// Starts the program with a PATH of the system folders only, so that only the
// program folder can supply the protocol core.
struct VeskRun {
  PROCESS_INFORMATION pi = {};
  HWND mainWindow = nullptr;
  // A run a failed step left behind is ended, so the test program can end.
  ~VeskRun() {
    if (!pi.hProcess) return;
    ::TerminateProcess(pi.hProcess, 99);
    ::WaitForSingleObject(pi.hProcess, 5000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  // Starts it; with waitForMain, waits for its hidden main window as well.
  bool Start(const std::string& folder, bool waitForMain = true) {
    std::string exe = folder + "\\Vesk.exe";
    std::vector<char> env;
    std::string block = "PATH=C:\\windows\\system32;C:\\windows";
    block += '\0';
    for (const char* name : {"WINEDEBUG", "LANG", "LC_ALL", "VESK_TEST_OUTPUT"}) {
      if (const char* value = getenv(name)) {
        block += std::string(name) + "=" + value;
        block += '\0';
      }
    }
    block += '\0';
    if (!testsupport::StartProgram("\"" + exe + "\"", folder, pi, 0, exe.c_str(), &block[0])) return false;
    if (waitForMain) mainWindow = testsupport::WaitForProcessWindow(pi.dwProcessId, IsHiddenMainWindow, 20000, pi.hProcess);
    return true;
  }
  // Posts WM_QUIT as the main panel's quit command does; the exit code.
  DWORD Quit() {
    if (mainWindow) ::PostMessageA(mainWindow, WM_QUIT, 0, 0);
    return WaitForEnd();
  }
  // Waits for the program's end (killed after 20 s); the exit code.
  DWORD WaitForEnd() {
    if (::WaitForSingleObject(pi.hProcess, 20000) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 99);
    DWORD code = 99;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    pi = PROCESS_INFORMATION();
    return code;
  }
};

void ExpectHiddenMainWindow(HWND hWnd) {
  ASSERT_NE(hWnd, nullptr);
  RECT r;
  ::GetWindowRect(hWnd, &r);
  EXPECT_LE(r.right, 0);
  EXPECT_LE(r.bottom, 0);
  DWORD ex = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_EXSTYLE));
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(ex & WS_EX_APPWINDOW);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Startup, RunsWithTheProtocolCore) {
  VeskRun run;
  ASSERT_TRUE(run.Start(ProgramFolder()));
  ExpectHiddenMainWindow(run.mainWindow);
  EXPECT_EQ(run.Quit(), 0u);
}

TEST(Startup, RunsWithoutTheProtocolCore) {
  // A program folder without Corvan.dll.
  std::string folder = testsupport::OutputDir() + "\\no-core";
  ::CreateDirectoryA(testsupport::OutputDir().c_str(), nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  std::string bin = ProgramFolder();
  WIN32_FIND_DATAA fd;
  HANDLE find = ::FindFirstFileA((bin + "\\*").c_str(), &fd);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    std::string name = fd.cFileName;
    bool wanted = name.size() > 4 && (name.substr(name.size() - 4) == ".dll" || name == "Vesk.exe");
    if (wanted && name != "Corvan.dll") ::CopyFileA((bin + "\\" + name).c_str(), (folder + "\\" + name).c_str(), FALSE);
  } while (::FindNextFileA(find, &fd));
  ::FindClose(find);
  ::DeleteFileA((folder + "\\Corvan.dll").c_str());
  ::DeleteFileA((folder + "\\Vesk.log").c_str());

  // Nothing can log in: an error box names the missing library, and once it
  // is answered the program ends by itself; the main loop never runs.
  VeskRun run;
  ASSERT_TRUE(run.Start(folder, false));
  HWND box = testsupport::WaitForProcessWindow(
      run.pi.dwProcessId, [](HWND h) { return testsupport::GetText(h) == "错误"; }, 20000, run.pi.hProcess);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(testsupport::FindDescendant(box, "Static", "无法加载通讯组件Corvan.dll，程序不能登录，即将退出。"), nullptr);
  EXPECT_EQ(testsupport::WaitForProcessWindow(run.pi.dwProcessId, IsHiddenMainWindow, 0, run.pi.hProcess), nullptr);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(run.WaitForEnd(), 0u);
  EXPECT_NE(ReadAll(folder + "\\Vesk.log").find("protocol core Corvan.dll not bound"), std::string::npos);
}

}  // namespace
