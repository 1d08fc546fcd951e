#include "LayoutProbe.h"

#include <fstream>
#include <sstream>

#include "TestOutput.h"
#include "WindowDriver.h"

namespace vesktest {
namespace {

// The descriptions are named by process ids, which are unique only within
// one wineserver: they go to the Wine prefix's temporary folder, which tests
// on other test desktops (other prefixes) do not share.
std::string ProbeFolder() {
  char temp[MAX_PATH] = "";
  if (!::GetTempPathA(MAX_PATH, temp)) return testoutput::Path("layout");
  std::string folder = std::string(temp) + "vesk-layout-probe";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

}  // namespace

void EnableLayoutProbe() { ::SetEnvironmentVariableA("VESK_LAYOUT_PROBE", ProbeFolder().c_str()); }

bool DescribeWindow(HWND top, std::vector<layoutcheck::tagWindow>& windows, HWND via) {
  static LONG next = 0;
  const UINT probe = ::RegisterWindowMessageA("VeskLayoutProbe");
  const LONG n = ::InterlockedIncrement(&next) + static_cast<LONG>(::GetCurrentProcessId()) * 1000;
  const std::string path = ProbeFolder() + "\\layout-" + std::to_string(n) + ".txt";
  ::DeleteFileA(path.c_str());
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutA(via ? via : top, probe, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(via ? top : nullptr),
                        SMTO_ABORTIFHUNG, 10000, &answer);
  std::string text;
  testsupport::PumpUntil([&] {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
  }, 10000);
  std::string error;
  windows.clear();
  return !text.empty() && layoutcheck::Parse(text, windows, error);
}

std::vector<std::string> CheckWindowLayout(HWND top, const std::string& name, HWND via) {
  testsupport::WaitUntilPictureSettles(top, 300, 5000);
  testsupport::SaveScreenshot(top, "layout_" + name);
  std::vector<layoutcheck::tagWindow> windows;
  if (!DescribeWindow(top, windows, via) || windows.empty()) return {name + ": no description of the window came"};
  // The system lays out its own dialogs: of them, the texts the program
  // gives must fit and the window must lie on the screen.
  if (via)
    for (layoutcheck::tagWindow& w : windows) w.parent = 0;
  std::vector<std::string> problems = layoutcheck::Problems(windows);
  // The top window's place is in screen coordinates (the program's screen is this one's).
  const layoutcheck::tagWindow& w = windows.front();
  const int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);
  if (w.x < 0 || w.y < 0 || w.x + w.w > screenW || w.y + w.h > screenH)
    problems.push_back("the window (" + std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.w) +
                       "x" + std::to_string(w.h) + ") reaches out of the screen (" + std::to_string(screenW) + "x" +
                       std::to_string(screenH) + ")");
  for (std::string& p : problems) p = name + ": " + p;
  return problems;
}

std::vector<std::string> DrawnTexts(HWND top, int controlId) {
  std::vector<layoutcheck::tagWindow> windows;
  std::vector<std::string> texts;
  if (!DescribeWindow(top, windows)) return texts;
  for (const layoutcheck::tagWindow& w : windows)
    if (w.id == controlId)
      for (const layoutcheck::tagPart& p : w.parts) texts.push_back(p.text);
  return texts;
}

}  // namespace vesktest
