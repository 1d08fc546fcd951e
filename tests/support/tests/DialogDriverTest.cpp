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

TEST(WindowDriver, PumpUntilGivesUpAfterItsTimeout) {
  DWORD start = GetTickCount();
  EXPECT_FALSE(PumpUntil([] { return false; }, 50));
  EXPECT_GE(GetTickCount() - start, 40u);
  EXPECT_TRUE(PumpUntil([] { return true; }, 10000));
}

}  // namespace
