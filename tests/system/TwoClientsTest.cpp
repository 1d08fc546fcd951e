// Two real Vesk.exe processes under Wine: the first logs in with a demo
// account of the built-in service through its login dialog; the second,
// trying the same account, is refused and stays in its login dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "VeskRoad.h"
#include "WindowDriver.h"

namespace {

using vesktest::CVeskRoad;

TEST(TwoClients, TheSecondLoginOfAnAccountIsRefused) {
  CVeskRoad first, second;
  ASSERT_TRUE(first.Start());
  HWND login1 = first.WaitForTitle("Vesk2010-用户登陆");
  ASSERT_NE(login1, nullptr);
  testsupport::SaveScreenshot(login1, "vesk_login_dialog");
  ASSERT_NE(first.LogIn("10005", "demo"), nullptr) << "the first client did not log in";

  ASSERT_TRUE(second.Start());
  HWND login2 = second.SubmitLogIn("10005", "demo");
  ASSERT_NE(login2, nullptr);
  HWND box = second.WaitForTitle("错误");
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
  EXPECT_EQ(::WaitForSingleObject(second.Process(), 15000), WAIT_OBJECT_0);
  EXPECT_TRUE(first.QuitFromTray());
}

}  // namespace
