// Proves the window-test helpers under Wine: a dialog made from a resource
// template with Chinese text is found, read back in GBK, driven and pictured.
#include "WindowDriver.h"
#include "support_resource.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace testsupport;

INT_PTR CALLBACK SampleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    DestroyWindow(hwnd);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

TEST(WindowDriver, RunsUnderTheChineseCodePage) {
  EXPECT_EQ(GetACP(), 936u);
}

TEST(WindowDriver, ReadsDrivesAndPicturesADialogWithGbkText) {
  HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SAMPLE), nullptr,
                                SampleProc, 0);
  ASSERT_NE(dlg, nullptr);

  // "我的好友" and "陌生人和黑名单" in GBK.
  EXPECT_EQ(WaitForTopWindow("#32770", "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1", 2000), dlg);
  HWND label = FindChildById(dlg, IDC_SAMPLE_LABEL);
  EXPECT_EQ(GetText(label), "\xC4\xB0\xC9\xFA\xC8\xCB\xBA\xCD\xBA\xDA\xC3\xFB\xB5\xA5");
  EXPECT_EQ(FindDescendant(dlg, "Button", "\xC8\xB7\xB6\xA8"), FindChildById(dlg, IDOK));  // "确定"

  HWND edit = FindChildById(dlg, IDC_SAMPLE_EDIT);
  SetText(edit, "\xCA\xD4\xCA\xD4 abc");  // "试试 abc"
  EXPECT_EQ(GetText(edit), "\xCA\xD4\xCA\xD4 abc");

  std::string shot = SaveScreenshot(dlg, "support_sample_dialog");
  ASSERT_FALSE(shot.empty());
  struct _stat st{};
  ASSERT_EQ(_stat(shot.c_str(), &st), 0);
  EXPECT_GT(st.st_size, 100);

  Click(FindChildById(dlg, IDOK));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }, 2000));
}

// The title bars' minimise, maximise and close buttons draw their glyphs
// with Marlett (Wine's own font, set up by the scripts); without it they show
// the letters "0 1 r".
TEST(WindowDriver, TitleBarGlyphsHaveTheirFont) {
  HDC dc = ::GetDC(nullptr);
  HFONT marlett = ::CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Marlett");
  HGDIOBJ old = ::SelectObject(dc, marlett);
  char face[LF_FACESIZE] = "";
  ::GetTextFaceA(dc, sizeof face, face);
  ::SelectObject(dc, old);
  ::DeleteObject(marlett);
  ::ReleaseDC(nullptr, dc);
  EXPECT_STREQ(face, "Marlett");

  HWND frame = ::CreateWindowExA(0, "STATIC", "\xB1\xEA\xCC\xE2\xC0\xB8 title bar",  // 标题栏
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 320, 120, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  PumpUntil([&] { return ::IsWindowVisible(frame) != FALSE; }, 2000);
  WaitUntilPictureSettles(frame, 300, 3000);
  EXPECT_FALSE(SaveScreenshot(frame, "support_title_bar_glyphs").empty());
  ::DestroyWindow(frame);
}

TEST(WindowDriver, PumpUntilGivesUpAfterItsTimeout) {
  DWORD start = GetTickCount();
  EXPECT_FALSE(PumpUntil([] { return false; }, 50));
  EXPECT_GE(GetTickCount() - start, 40u);
  EXPECT_TRUE(PumpUntil([] { return true; }, 10000));
}

}  // namespace
