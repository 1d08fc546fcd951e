// What one account sets stays that account's, in the real Vesk.exe under
// Wine with the built-in service: 小维 (10001) gives his panel a colour of
// 色彩配置, moves it, hides its left column and changes every choice of
// 系统设置; 小斯 (10005), logging in next from the same login dialog (which
// remembers 10001 and shows his colour while it waits), gets none of it; and
// 小维, logging in after her, gets all of it back.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LayoutProbe.h"
#include "PravelResource.h"
#include "ScreenPixels.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"

namespace {

using vesktest::CVeskRoad;
using vesktest::WaitUntil;

const DWORD kWait = 20000;
const POINT kPlace = {40, 60};  // where 小维 leaves his panel
const int kPreset = 104;        // a colour of 色彩配置's 色彩 tab

// The choices of 系统设置 that 小维 turns over (auto-hide aside: the panel
// would slide away from the test), each a check box or the second of a
// pair of radio buttons.
const int kChoices[] = {IDC_SS_AUTOPOP,      IDC_SS_REMARK,         IDC_SS_TOPMOST,   IDC_SS_ONLINE_ONLY,
                        IDC_SS_LARGE,        IDC_SS_HIDE_STRANGERS, IDC_SS_HIDE_BLACK, IDC_SS_SOUND,
                        IDC_SS_NOTIFY_ONLINE, IDC_SS_NOTIFY_OFFLINE, IDC_SS_AUTOREPLY, IDC_SS_CLOSE_ASK};
const int kRadios[][2] = {{IDC_SS_ENTER, IDC_SS_CTRL_ENTER}, {IDC_SS_CLOSE_MIN, IDC_SS_CLOSE_QUIT}};

bool Checked(HWND dialog, int id) { return ::SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// What 系统设置 shows: each choice's state, by control id.
std::map<int, bool> Choices(HWND dialog) {
  std::map<int, bool> states;
  for (int id : kChoices) states[id] = Checked(dialog, id);
  for (const auto& pair : kRadios) states[pair[1]] = Checked(dialog, pair[1]);
  return states;
}

// The colour the panel's own ground shows: the most frequent colour of a
// band across its client area right below its command row, where no
// control lies.
COLORREF PanelGround(HWND panel) {
  RECT client;
  ::GetClientRect(panel, &client);
  POINT origin = {0, 0};
  ::ClientToScreen(panel, &origin);
  HWND menu = ::GetDlgItem(panel, IDC_MAIN_MENU);
  RECT button;
  ::GetWindowRect(menu, &button);
  RECT band = {origin.x + 2, button.bottom + 1, origin.x + client.right - 2, button.bottom + 3};
  std::map<uint32_t, int> counts;
  for (uint32_t c : testsupport::ReadScreen(band)) ++counts[c & 0xFFFFFF];
  uint32_t most = 0;
  int best = 0;
  for (const auto& c : counts)
    if (c.second > best) most = c.first, best = c.second;
  return RGB(most >> 16 & 0xFF, most >> 8 & 0xFF, most & 0xFF);
}

class AccountSettingsRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    vesktest::EnableLayoutProbe();
    _putenv("VESK_CORVAN_SCRIPT=");
    _putenv("VESK_CORVAN_CAPTURE=");
  }
  // 系统设置 from the main menu; the dialog once it shows.
  HWND OpenSystemSettings(HWND panel) {
    CVeskRoad::Press(panel, IDC_MAIN_MENU);
    HWND menu = vesk.WaitForTitle("主菜单", kWait);
    if (!menu) return nullptr;
    ::PostMessageA(::GetDlgItem(menu, IDC_MENU_SYSTEM), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    return vesk.WaitForTitle("系统设置", kWait);
  }
  // The panel's ground once it has been painted in the account's colour.
  COLORREF SettledGround(HWND panel) {
    testsupport::WaitUntilPictureSettles(panel, 300, 5000);
    return PanelGround(panel);
  }
  bool IsTopMost(HWND panel) { return (::GetWindowLongA(panel, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

  CVeskRoad vesk;
};

TEST_F(AccountSettingsRoad, WhatOneAccountSetsIsNotAnothers) {
  vesk.ForgetSettings("10001");
  vesk.ForgetSettings("10005");

  // 小维 sets everything.
  ASSERT_TRUE(vesk.Start());
  HWND panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(panel, nullptr);
  const COLORREF plain = SettledGround(panel);
  RECT centred;
  ::GetWindowRect(panel, &centred);
  CVeskRoad::Press(panel, IDC_COLOR_BUTTON);
  HWND colours = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_LIGHT_SLIDER) != nullptr; }, kWait);
  ASSERT_NE(colours, nullptr);
  CVeskRoad::Press(colours, kPreset);
  ASSERT_TRUE(WaitUntil([&] { return PanelGround(panel) != plain; }, kWait)) << "the colour did not reach the panel";
  ::PostMessageA(colours, WM_CLOSE, 0, 0);
  const COLORREF chosen = SettledGround(panel);
  testsupport::Click(::GetDlgItem(panel, IDC_HIDE_LEFT));
  ASSERT_TRUE(WaitUntil([&] { return Checked(panel, IDC_HIDE_LEFT); }, kWait));
  ::SetWindowPos(panel, nullptr, kPlace.x, kPlace.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND settings = OpenSystemSettings(panel);
  ASSERT_NE(settings, nullptr);
  const std::map<int, bool> defaults = Choices(settings);
  for (int id : kChoices)
    ::SendDlgItemMessageA(settings, id, BM_SETCHECK, Checked(settings, id) ? BST_UNCHECKED : BST_CHECKED, 0);
  for (const auto& pair : kRadios) {
    const bool second = Checked(settings, pair[1]);
    ::SendDlgItemMessageA(settings, pair[0], BM_SETCHECK, second ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendDlgItemMessageA(settings, pair[1], BM_SETCHECK, second ? BST_UNCHECKED : BST_CHECKED, 0);
  }
  const std::map<int, bool> changed = Choices(settings);
  CVeskRoad::Press(settings, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(settings); }, kWait));
  ASSERT_TRUE(WaitUntil([&] { return IsTopMost(panel); }, kWait)) << "总在最前 did not reach the panel";
  testsupport::SaveScreenshot(panel, "account_settings_10001");
  ASSERT_TRUE(vesk.QuitFromTray());

  // 小斯 logs in from the dialog that remembers 小维, with his colour on,
  // and the focus waiting in the password field.
  ASSERT_TRUE(vesk.Start(true));
  HWND login = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_LOGIN_ACCOUNT) != nullptr; }, kWait);
  ASSERT_NE(login, nullptr);
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  EXPECT_TRUE(WaitUntil([&] {
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(login, nullptr), &thread) &&
           thread.hwndFocus == ::GetDlgItem(login, IDC_LOGIN_PASSWORD);
  }, kWait)) << "the focus is not on the password of the remembered account";
  panel = vesk.LogIn("10005", "demo");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(SettledGround(panel), plain) << "小斯's panel shows 小维's colour";
  RECT place;
  ::GetWindowRect(panel, &place);
  EXPECT_EQ(place.left, centred.left) << "小斯's panel is not where a panel without a place starts";
  EXPECT_EQ(place.top, centred.top);
  EXPECT_FALSE(Checked(panel, IDC_HIDE_LEFT)) << "小斯's panel hides its left column";
  EXPECT_FALSE(IsTopMost(panel)) << "小斯's panel stays on top";
  settings = OpenSystemSettings(panel);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Choices(settings), defaults) << "小斯's 系统设置 shows 小维's choices";
  CVeskRoad::Press(settings, IDCANCEL);
  testsupport::SaveScreenshot(panel, "account_settings_10005");
  ASSERT_TRUE(vesk.QuitFromTray());

  // 小维 again, from the dialog that now remembers 小斯: all of it is his.
  ASSERT_TRUE(vesk.Start(true));
  panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(SettledGround(panel), chosen) << "小维's colour did not come back";
  ::GetWindowRect(panel, &place);
  EXPECT_EQ(place.left, kPlace.x);
  EXPECT_EQ(place.top, kPlace.y);
  EXPECT_TRUE(Checked(panel, IDC_HIDE_LEFT));
  EXPECT_TRUE(IsTopMost(panel));
  settings = OpenSystemSettings(panel);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Choices(settings), changed);
  CVeskRoad::Press(settings, IDCANCEL);
  EXPECT_TRUE(vesk.QuitFromTray());
}

}  // namespace
