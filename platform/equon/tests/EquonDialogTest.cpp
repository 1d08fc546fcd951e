// The formula editor as the chat window runs it: the folder, fresh names,
// and the modal dialog driven by a timer of the test's own thread (the
// dialog's loop dispatches it), as a user types and presses its buttons.
#include <windows.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "Equon.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace {

// The dialog is found by this caption together with the standard dialog class "#32770".
const char kCaption[] = "公式编辑器";

// Creates the subfolder under the test output folder; if it already exists, the call just fails
// and the folder is returned all the same.
std::string Folder() {
  std::string folder = testoutput::Folder() + "\\equon";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Steps run one per timer tick while the dialog is open.
std::vector<std::function<void(HWND)>> g_steps;
// Index of the next step in g_steps; RunDialog resets it to zero for each dialog.
size_t g_next = 0;

// A thread timer with no window, so the modal dialog's message loop dispatches it. A tick does
// nothing until the dialog exists or once every step has run; otherwise it runs exactly one step.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  HWND dlg = ::FindWindowA("#32770", kCaption);
  if (!dlg || g_next >= g_steps.size()) return;
  g_steps[g_next++](dlg);
}

// CreateFormulaDlg blocks until the dialog closes, so every step must run from Tick. A step list
// that never closes the dialog leaves the test waiting.
int RunDialog(char* path, std::vector<std::function<void(HWND)>> steps) {
  g_steps = std::move(steps);
  g_next = 0;
  UINT_PTR timer = ::SetTimer(nullptr, 0, 150, Tick);
  int result = CreateFormulaDlg(path, MAX_PATH);
  ::KillTimer(nullptr, timer);
  return result;
}

// Checks that at least 8 bytes can be read and that the first four match the PNG signature.
bool IsPng(const std::string& path) {
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  unsigned char head[8] = {};
  DWORD got = 0;
  ::ReadFile(f, head, 8, &got, nullptr);
  ::CloseHandle(f);
  return got == 8 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
}

// Null, empty and missing folders are refused. Names must be distinct, lie inside the folder and
// end in .png, and an 8-byte buffer is too small to hold one.
TEST(EquonFolder, AFolderMustExistAndEveryNameIsNew) {
  EXPECT_FALSE(SetFormulaTempPath(nullptr));
  EXPECT_FALSE(SetFormulaTempPath(""));
  EXPECT_FALSE(SetFormulaTempPath((Folder() + "\\missing").c_str()));
  ASSERT_TRUE(SetFormulaTempPath(Folder().c_str()));
  char a[MAX_PATH] = "", b[MAX_PATH] = "", small[8] = "";
  ASSERT_TRUE(GetFormulaPathName(a, MAX_PATH));
  ASSERT_TRUE(GetFormulaPathName(b, MAX_PATH));
  EXPECT_STRNE(a, b);
  EXPECT_EQ(0u, std::string(a).find(Folder() + "\\"));
  EXPECT_EQ(".png", std::string(a).substr(strlen(a) - 4));
  EXPECT_FALSE(GetFormulaPathName(small, sizeof small));
}

TEST(EquonDialog, ATypedFormulaBecomesAPictureAndCancelMakesNone) {
  ASSERT_TRUE(SetFormulaTempPath(Folder().c_str()));
  char path[MAX_PATH] = "";
  ASSERT_TRUE(GetFormulaPathName(path, MAX_PATH));
  ::DeleteFileA(path);

  bool okDisabledWhenEmpty = false;
  int result = RunDialog(path, {
      [&](HWND dlg) { okDisabledWhenEmpty = !::IsWindowEnabled(::GetDlgItem(dlg, IDOK)); },
      [](HWND dlg) { testsupport::SetText(::GetDlgItem(dlg, testids::kFormulaText), "(a+b)/2 + x_i^2 - sqrt(\\alpha)"); },
      [](HWND dlg) { testsupport::SaveScreenshot(dlg, "equon_formula_dialog"); },
      [](HWND dlg) { testsupport::Click(::GetDlgItem(dlg, IDOK)); },
  });
  EXPECT_TRUE(okDisabledWhenEmpty);
  ASSERT_EQ(1, result);
  ASSERT_TRUE(IsPng(path)) << path;

  // The picture holds ink on white, wider than tall for this formula.
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
  {
    std::wstring wide(path, path + strlen(path));
    Gdiplus::Bitmap picture(wide.c_str());
    ASSERT_EQ(Gdiplus::Ok, picture.GetLastStatus());
    EXPECT_GT(picture.GetWidth(), picture.GetHeight());
    EXPECT_GT(picture.GetHeight(), 40u);  // a fraction is two rows high
    int dark = 0;
    for (UINT y = 0; y < picture.GetHeight(); ++y)
      for (UINT x = 0; x < picture.GetWidth(); ++x) {
        Gdiplus::Color c;
        picture.GetPixel(x, y, &c);
        // Counts pixels dark in all three channels as ink.
        if (c.GetR() < 100 && c.GetG() < 100 && c.GetB() < 100) ++dark;
      }
    EXPECT_GT(dark, 50);
    Gdiplus::Color corner;
    picture.GetPixel(0, 0, &corner);
    // The top-left pixel lies in the margin, so it must be the white background.
    EXPECT_EQ(255, corner.GetR());
  }
  Gdiplus::GdiplusShutdown(token);

  char cancelled[MAX_PATH] = "";
  ASSERT_TRUE(GetFormulaPathName(cancelled, MAX_PATH));
  // Cancelling after typing must return 0 and leave no file at the fresh name.
  result = RunDialog(cancelled, {
      [](HWND dlg) { testsupport::SetText(::GetDlgItem(dlg, testids::kFormulaText), "x^2"); },
      [](HWND dlg) { testsupport::Click(::GetDlgItem(dlg, IDCANCEL)); },
  });
  EXPECT_EQ(0, result);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(cancelled));
}

// An empty or null path returns 0 without showing a dialog.
TEST(EquonDialog, NoPathNoDialog) {
  char empty[MAX_PATH] = "";
  EXPECT_EQ(0, CreateFormulaDlg(empty, MAX_PATH));
  EXPECT_EQ(0, CreateFormulaDlg(nullptr, MAX_PATH));
}

}  // namespace
