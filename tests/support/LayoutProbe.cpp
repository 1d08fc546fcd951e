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

// The faults of a top-level window's place: out of the screen, or, of a
// dialog, away from the window it was opened from.
void PlaceProblems(HWND top, HWND openedFrom, std::vector<std::string>& problems) {
  RECT place;
  if (!::GetWindowRect(top, &place)) return;
  const int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);
  if (place.left < 0 || place.top < 0 || place.right > screenW || place.bottom > screenH)
    problems.push_back("the window (" + std::to_string(place.left) + "," + std::to_string(place.top) + " " +
                       std::to_string(place.right - place.left) + "x" + std::to_string(place.bottom - place.top) +
                       ") reaches out of the screen (" + std::to_string(screenW) + "x" + std::to_string(screenH) + ")");
  const bool dialog = (::GetWindowLongPtrA(top, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  HWND owner = openedFrom ? openedFrom : ::GetWindow(top, GW_OWNER);
  RECT over;
  if (!dialog || !owner || !::IsWindowVisible(owner) || ::IsIconic(owner) || !::GetWindowRect(owner, &over)) return;
  std::string away = layoutcheck::PlacementProblem({place.left, place.top, place.right, place.bottom},
                                                   {over.left, over.top, over.right, over.bottom});
  if (!away.empty()) problems.push_back(away);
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

std::vector<std::string> CheckWindowLayout(HWND top, const std::string& name, HWND via, HWND openedFrom) {
  testsupport::WaitUntilPictureSettles(top, 300, 5000);
  testsupport::SaveScreenshot(top, "layout_" + name);
  std::vector<layoutcheck::tagWindow> windows;
  if (!DescribeWindow(top, windows, via) || windows.empty()) return {name + ": no description of the window came"};
  // The system lays out its own dialogs: of them, the texts the program
  // gives must fit and the window must lie on the screen.
  if (via)
    for (layoutcheck::tagWindow& w : windows) w.parent = 0;
  std::vector<std::string> problems = layoutcheck::Problems(windows);
  PlaceProblems(top, openedFrom, problems);
  for (std::string& p : problems) p = name + ": " + p;
  return problems;
}

std::vector<std::string> CheckSystemDialogPlace(HWND top, const std::string& name, HWND openedFrom) {
  testsupport::WaitUntilPictureSettles(top, 300, 5000);
  testsupport::SaveScreenshot(top, "layout_" + name);
  std::vector<std::string> problems;
  PlaceProblems(top, openedFrom, problems);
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
