// The real Vesk.exe under Wine on its built-in service, logged in as 10001:
// 查找 opens the find wizard, a search by account finds a directory user who
// lets anyone add him, 加为好友 asks for a friend group, and after 确定 he is
// a friend (the panel's search box finds him); 消息管理 opens the message
// manager with the friend list; 退出 ends the program.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "VeskRoad.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"
#include "social_resource.h"

namespace {

using testsupport::FindDescendantById;
using testsupport::GetText;
using testsupport::SaveScreenshot;

// A directory user of the built-in service whom anyone may add.
const char kAddable[] = "800001";

using vesktest::CVeskRoad;

TEST(SocialRoad, FindAndAddADirectoryUserThenOpenTheMessageManager) {
  CVeskRoad vesk;
  ASSERT_TRUE(vesk.Start());
  HWND panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(nullptr, panel);

  // 查找: by account.
  CVeskRoad::Press(panel, IDC_FIND_BUTTON);
  HWND wizard = vesk.WaitForTitle("查找联系人/群");
  ASSERT_NE(nullptr, wizard);
  HWND byId = FindDescendantById(wizard, IDC_BASE_BY_ID);
  ASSERT_NE(nullptr, byId);
  ::SendMessageA(byId, BM_CLICK, 0, 0);
  HWND idEdit = FindDescendantById(wizard, IDC_BASE_ID);
  ASSERT_NE(nullptr, idEdit);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ::IsWindowEnabled(idEdit) != FALSE; }, 5000));
  ::SendMessageA(idEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kAddable));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);

  // The service answers with the one user; the keyboard selects him.
  HWND results = nullptr;
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    results = FindDescendantById(wizard, IDC_RESULT_LIST);
    return results && ::IsWindowVisible(results) && ListView_GetItemCount(results) == 1;
  }, 20000));
  ASSERT_NE(nullptr, results);
  SaveScreenshot(wizard, "social_road_found_user");
  ::PostMessageA(results, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ListView_GetSelectedCount(results) == 1; }, 5000));
  EXPECT_EQ("加为好友", GetText(::GetDlgItem(wizard, IDC_FIND_STEP)));

  // 加为好友: he lets anyone add him, so only the friend group is asked.
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  HWND pick = vesk.WaitForTitle("好友分组");
  ASSERT_NE(nullptr, pick);
  EXPECT_NE(std::string::npos, GetText(::GetDlgItem(pick, IDC_GROUPFRD_TEXT)).find(kAddable))
      << GetText(::GetDlgItem(pick, IDC_GROUPFRD_TEXT));
  SaveScreenshot(pick, "social_road_pick_group");
  CVeskRoad::Press(pick, IDOK);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(pick) || !::IsWindowVisible(pick); }, 10000));
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);

  // He is a friend now: the panel's search box finds him by number.
  HWND search = ::GetDlgItem(panel, IDC_SEARCH_EDIT);
  HWND drop = nullptr;
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    ::SendMessageA(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    ::SendMessageA(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kAddable));
    drop = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_SEARCH_TREE) != nullptr; }, 500);
    return drop != nullptr;
  }, 20000));
  SaveScreenshot(::GetDesktopWindow(), "social_road_new_friend_found");
  ::SendMessageA(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));

  // 消息管理: the message manager with its contact tree.
  CVeskRoad::Press(panel, IDC_MESSAGE_BUTTON);
  HWND manager = vesk.WaitForTitle("消息管理器");
  ASSERT_NE(nullptr, manager);
  HWND tree = FindDescendantById(manager, IDC_MSG_TREE);
  ASSERT_NE(nullptr, tree);
  EXPECT_GT(TreeView_GetCount(tree), 0u);
  SaveScreenshot(manager, "social_road_message_manager");
  ::PostMessageA(manager, WM_CLOSE, 0, 0);

  // 退出 from the main menu ends the program.
  EXPECT_TRUE(vesk.QuitFromMainMenu());
}

}  // namespace
