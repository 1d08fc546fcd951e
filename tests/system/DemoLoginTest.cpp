// The real Vesk.exe under Wine, logged in with a demo account of the
// built-in service: the main panel switches to its normal view with the
// user's name and presence and the demo friends (the first row opens the
// chat with 回声), the recent contacts list them before any chat; the tray's
// 退出 ends it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "VeskRoad.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"

namespace {

TEST(DemoLogin, TheMainPanelShowsTheUserAndTheDemoFriends) {
  vesktest::CVeskRoad vesk;
  // A cache without contacts: nobody chatted with yet.
  for (const char* file : {"LocalUsers.dat", "LocalComms.dat"})
    ::DeleteFileA((testsupport::ProgramFolder() + "\\Users\\10001\\" + file).c_str());
  ASSERT_TRUE(vesk.Start());
  // The normal view: the presence button shows 在线 once notice 1303 has
  // been handled; until then it holds the template's own caption.
  HWND panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(nullptr, panel);
  std::string nick = testsupport::GetText(::GetDlgItem(panel, IDC_NICKNAME));
  EXPECT_NE(std::string::npos, nick.find("小维")) << nick;
  // The friends' presence (notice 1304) follows 1303 and repaints the list.
  HWND friends = testsupport::FindDescendantById(panel, IDC_FRIEND_TREE);
  ASSERT_NE(nullptr, friends);
  EXPECT_TRUE(testsupport::WaitUntilPictureSettles(friends, 500, 10000));
  testsupport::SaveScreenshot(panel, "main_panel_demo_login");
  // 最近联系人 lists the friends the login cached, though none was chatted
  // with: its first row opens a chat.
  HWND recent = testsupport::FindDescendantById(panel, IDC_RECENT_TREE);
  ASSERT_NE(nullptr, recent);
  testsupport::Click(testsupport::FindDescendantById(panel, IDC_TAB_RECENT));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ::IsWindowVisible(recent) != FALSE; }, 5000));
  testsupport::WaitUntilPictureSettles(recent, 300, 5000);
  testsupport::SaveScreenshot(panel, "main_panel_demo_recent");
  HWND recentChat = nullptr;
  for (int i = 0; i < 5 && !recentChat; ++i) {
    ::PostMessageA(recent, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 14));
    recentChat = vesk.WaitFor([](HWND h) {
      std::string title = testsupport::GetText(h);
      const std::string chatting = " 聊天中";
      return title.size() > chatting.size() &&
             title.compare(title.size() - chatting.size(), chatting.size(), chatting) == 0;
    }, 5000);
  }
  EXPECT_NE(nullptr, recentChat);
  if (recentChat) {
    ::PostMessageA(recentChat, WM_CLOSE, 0, 0);
    testsupport::PumpUntil([&] { return !::IsWindow(recentChat); }, 5000);
  }
  testsupport::Click(testsupport::FindDescendantById(panel, IDC_TAB_FRIENDS));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ::IsWindowVisible(friends) != FALSE; }, 5000));

  // The list holds the demo friends, the one on line first: its first row
  // opens the chat with 回声.
  HWND chat = vesk.OpenChatWithFirstFriend("回声 聊天中");
  EXPECT_NE(nullptr, chat);
  if (chat) ::PostMessageA(chat, WM_CLOSE, 0, 0);
  EXPECT_TRUE(vesk.QuitFromTray());
}

}  // namespace
