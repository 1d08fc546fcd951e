// The real Vesk.exe under Wine on its built-in service, logged in as 10001:
// 查找 opens the find wizard, a search by account finds a directory user who
// lets anyone add him, 加为好友 asks for a friend group, and after 确定 he is
// a friend (the panel's search box finds him); 消息管理 opens the message
// manager with the friend list; 退出 ends the program. A directory user who
// accepts the user's request is on line, as the directory has him, in the
// friend list and in his chat window after a restart too.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LayoutProbe.h"
#include "ScreenPixels.h"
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
// 阿明, a directory user on line who asks for a verification text and
// accepts.
const char kAccepting[] = "800002";
const char kAccepter[] = "阿明";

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

// The find wizard's search by account, and its one result selected.
HWND FindByAccount(CVeskRoad& vesk, HWND panel, const char* account) {
  CVeskRoad::Press(panel, IDC_FIND_BUTTON);
  HWND wizard = vesk.WaitForTitle("查找联系人/群");
  if (!wizard) return nullptr;
  ::SendMessageA(FindDescendantById(wizard, IDC_BASE_BY_ID), BM_CLICK, 0, 0);
  HWND idEdit = FindDescendantById(wizard, IDC_BASE_ID);
  testsupport::PumpUntil([&] { return idEdit && ::IsWindowEnabled(idEdit) != FALSE; }, 5000);
  ::SendMessageA(idEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(account));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  HWND results = nullptr;
  testsupport::PumpUntil([&] {
    results = FindDescendantById(wizard, IDC_RESULT_LIST);
    return results && ::IsWindowVisible(results) && ListView_GetItemCount(results) == 1;
  }, 20000);
  if (!results) return nullptr;
  ::PostMessageA(results, WM_KEYDOWN, VK_HOME, 0);
  testsupport::PumpUntil([&] { return ListView_GetSelectedCount(results) == 1; }, 5000);
  return wizard;
}

// The friend tree's row of that name (its text as drawn, in client
// coordinates), or false.
bool FriendRow(HWND panel, const std::string& name, layoutcheck::tagPart& row, std::string& header) {
  std::vector<layoutcheck::tagWindow> windows;
  if (!vesktest::DescribeWindow(panel, windows)) return false;
  for (const layoutcheck::tagWindow& w : windows)
    if (w.id == IDC_FRIEND_TREE)
      for (const layoutcheck::tagPart& p : w.parts) {
        if (p.text.find("我的好友") != std::string::npos) header = p.text;
        if (p.text == name) {
          row = p;
          return true;
        }
      }
  return false;
}

// The first figure of a heading "name (on line/all)", or -1.
int OnLine(const std::string& header) {
  const size_t open = header.rfind('(');
  return open == std::string::npos ? -1 : atoi(header.c_str() + open + 1);
}

// The colour at a point of a window's client area, as the screen shows it.
COLORREF ClientColour(HWND window, int x, int y) {
  POINT at = {x, y};
  ::ClientToScreen(window, &at);
  return testsupport::ScreenColour(at.x, at.y);
}

TEST(SocialRoad, AFriendFromTheDirectoryIsOnLineInTheListAndHisChatAfterARestart) {
  vesktest::EnableLayoutProbe();
  CVeskRoad vesk;
  ASSERT_TRUE(vesk.Start());
  HWND panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(nullptr, panel);

  // 加为好友 with a verification text; his yes comes as a notice of the
  // tray, which asks for his friend group.
  HWND wizard = FindByAccount(vesk, panel, kAccepting);
  ASSERT_NE(nullptr, wizard);
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  HWND ask = vesk.WaitForTitle("添加好友", 10000);
  ASSERT_NE(nullptr, ask);
  CVeskRoad::Press(ask, IDOK);
  HWND pick = nullptr;
  ASSERT_TRUE(vesktest::WaitUntil([&] {
    vesk.OpenTrayNotice();
    pick = vesk.WaitForTitle("好友分组", 1500);
    return pick != nullptr;
  }, 30000)) << "no notice of his answer";
  CVeskRoad::Press(pick, IDOK);
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  layoutcheck::tagPart row;
  std::string header;
  // His presence comes with him: the heading counts him on line.
  int before = -1, same = 0;
  EXPECT_TRUE(vesktest::WaitUntil([&] {
    const int was = before;
    before = FriendRow(panel, kAccepter, row, header) ? OnLine(header) : -1;
    same = before > 0 && before == was ? same + 1 : 0;
    return same >= 5;  // settled for half a second
  }, 20000)) << "the friends' heading: " << header;
  ASSERT_TRUE(vesk.QuitFromTray());

  // The next start: he is a friend on line in the list, and his chat
  // window says so and draws his face as the list does.
  ASSERT_TRUE(vesk.Start(true));
  panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(nullptr, panel);
  HWND tree = FindDescendantById(panel, IDC_FRIEND_TREE);
  ASSERT_NE(nullptr, tree);
  EXPECT_TRUE(vesktest::WaitUntil([&] { return FriendRow(panel, kAccepter, row, header) && OnLine(header) == before; },
                                  20000))
      << "the friends' heading: " << header << ", on line before the restart: " << before;
  testsupport::WaitUntilPictureSettles(tree, 500, 5000);
  SaveScreenshot(panel, "social_road_directory_friend_after_restart");
  // The face lies at the row's left, 8 + 10 pixels in, four below the top
  // of the row the name is drawn in.
  const COLORREF listed = ClientColour(tree, 20, row.y + 2);
  ::PostMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.x + 4, row.y + row.h / 2));
  HWND chat = vesk.WaitForTitle(std::string(kAccepter) + " 聊天中", 10000);
  ASSERT_NE(nullptr, chat);
  EXPECT_TRUE(vesktest::WaitUntil([&] { return GetText(::GetDlgItem(chat, 4048)) == "在线"; }, 10000))  // IDC_CHAT_STATUS
      << GetText(::GetDlgItem(chat, 4048));
  HWND face = FindDescendantById(chat, 1100);  // IDC_CHAT_FACE
  ASSERT_NE(nullptr, face);
  testsupport::WaitUntilPictureSettles(chat, 500, 5000);
  SaveScreenshot(chat, "social_road_directory_friend_chat");
  EXPECT_EQ(ClientColour(face, 4, 4), listed) << "his face in the chat window and in the list differ";
  ::PostMessageA(chat, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(vesk.QuitFromMainMenu());
}

}  // namespace
