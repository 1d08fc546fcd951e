// Every window of the real Vesk.exe under Wine, opened as a user opens it,
// has its layout checked: every caption fits its control in the control's
// own font, no two controls lie on each other (but a group box around what
// it groups), nothing reaches out of its window, and what controls draw
// themselves (tree rows, appraisal tags, a caption beside an arrow) fits and
// does not overlap. A screenshot of each window is kept in the test output
// ("screenshots/layout_*.png") for a person to look at.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlIds.h"
#include "LayoutProbe.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"
#include "social_resource.h"
#include "tolvan_resource.h"

namespace {

using testsupport::FindDescendantById;
using testsupport::GetText;
using vesktest::CVeskRoad;
using vesktest::WaitUntil;

const DWORD kWait = 20000;
const char kEchoChat[] = "回声 聊天中";

std::string Lines(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += "\n  " + p;
  return all;
}

class LayoutGallery : public ::testing::Test {
 protected:
  void SetUp() override {
    vesktest::EnableLayoutProbe();
    _putenv("VESK_CORVAN_SCRIPT=");
    _putenv("VESK_CORVAN_CAPTURE=");
  }
  void TearDown() override { EXPECT_TRUE(problems.empty()) << problems.size() << " faults:" << Lines(problems); }

  // Checks a window of the program, keeping its faults for the end.
  void Check(HWND window, const std::string& name) {
    if (!window) {
      problems.push_back(name + ": the window did not open");
      return;
    }
    std::vector<std::string> found = vesktest::CheckWindowLayout(window, name);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  HWND Title(const char* title) { return vesk.WaitForTitle(title, kWait); }
  void Close(HWND window) {
    if (!window) return;
    ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    WaitUntil([&] { return !::IsWindowVisible(window); }, kWait);
  }
  HWND LogIn() {
    if (!vesk.Start()) return nullptr;
    return vesk.LogIn("10001", "demo");
  }

  CVeskRoad vesk;
  std::vector<std::string> problems;
};

TEST_F(LayoutGallery, TheLoginDialogAndItsDialogs) {
  ASSERT_TRUE(vesk.Start());
  HWND login = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_LOGIN_ACCOUNT) != nullptr; });
  Check(login, "login");
  CVeskRoad::Press(login, IDC_LOGIN_NETSET);
  HWND servers = Title("服务器配置");
  Check(servers, "login_servers");
  Close(servers);
  CVeskRoad::Press(login, IDC_LOGIN_SOFTKEY);
  HWND keyboard = vesk.WaitFor([&](HWND h) { return h != login && ::GetWindow(h, GW_OWNER) == login; }, kWait);
  Check(keyboard, "login_keyboard");
}

TEST_F(LayoutGallery, ThePanelAndItsDialogs) {
  HWND panel = LogIn();
  ASSERT_NE(panel, nullptr);
  Check(panel, "panel");
  testsupport::Click(FindDescendantById(panel, IDC_TAB_GROUPS));
  Check(panel, "panel_groups");
  testsupport::Click(FindDescendantById(panel, IDC_TAB_RECENT));
  Check(panel, "panel_recent");
  testsupport::Click(FindDescendantById(panel, IDC_TAB_FRIENDS));

  CVeskRoad::Press(panel, IDC_MAIN_MENU);
  HWND menu = Title("主菜单");
  Check(menu, "main_menu");
  if (menu) {
    ::PostMessageA(::GetDlgItem(menu, IDC_MENU_SYSTEM), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    HWND system = Title("系统设置");
    Check(system, "system_settings");
    Close(system);
  }
  CVeskRoad::Press(panel, IDC_PERSONAL_BUTTON);
  HWND personal = Title("个人资料");
  Check(personal, "personal_information");
  if (personal) {
    CVeskRoad::Press(personal, testids::kProfileFaceButton);
    HWND faces = Title("更换头像");
    Check(faces, "face_chooser");
    Close(faces);
    Close(personal);
  }
  CVeskRoad::Press(panel, IDC_MESSAGE_BUTTON);
  HWND manager = Title("消息管理器");
  Check(manager, "message_manager");
  if (manager) ::PostMessageA(manager, WM_CLOSE, 0, 0);
  CVeskRoad::Press(panel, IDC_MAP_BUTTON);
  HWND map = Title("Vesk雷达搜索");
  Check(map, "map");
  CVeskRoad::Press(panel, IDC_MAP_BUTTON);
  CVeskRoad::Press(panel, IDC_COLOR_BUTTON);
  HWND colours = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_LIGHT_SLIDER) != nullptr; }, kWait);
  Check(colours, "colours");
  if (colours) ::PostMessageA(colours, WM_CLOSE, 0, 0);
  ::SendMessageA(::GetDlgItem(panel, IDC_SEARCH_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1000"));
  HWND drop = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_SEARCH_TREE) != nullptr; }, kWait);
  Check(drop, "search");
  ::SendMessageA(::GetDlgItem(panel, IDC_SEARCH_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  ::PostMessageA(::GetParent(FindDescendantById(panel, IDC_FRIEND_TREE)), WM_COMMAND, 0x8094, 0);  // 新建分组
  HWND newGroup = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_MODIFY_EDIT) && ::GetDlgItem(h, IDOK); }, kWait);
  Check(newGroup, "new_friend_group");
  Close(newGroup);
}

TEST_F(LayoutGallery, TheFindWizard) {
  HWND panel = LogIn();
  ASSERT_NE(panel, nullptr);
  CVeskRoad::Press(panel, IDC_FIND_BUTTON);
  HWND wizard = Title("查找联系人/群");
  ASSERT_NE(wizard, nullptr);
  Check(wizard, "find_users");
  HWND byId = FindDescendantById(wizard, IDC_BASE_BY_ID);
  if (byId) ::SendMessageA(byId, BM_CLICK, 0, 0);
  ::SendMessageA(FindDescendantById(wizard, IDC_BASE_ID), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("800007"));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  HWND results = nullptr;
  WaitUntil([&] {
    results = CVeskRoad::VisibleControl(wizard, IDC_RESULT_LIST);
    return results && ListView_GetItemCount(results) == 1;
  }, kWait);
  Check(wizard, "find_user_results");
  if (results) {
    ::PostMessageA(results, WM_KEYDOWN, VK_HOME, 0);
    WaitUntil([&] { return ListView_GetSelectedCount(results) == 1; }, kWait);
    CVeskRoad::Press(wizard, IDC_FIND_STEP);  // 加为好友: he asks for a text
    HWND ask = vesk.WaitFor([&](HWND h) { return h != wizard && h != panel && GetText(h).find("好友") != std::string::npos; },
                            kWait);
    Check(ask, "add_friend");
    Close(ask);
  }
  // The closed wizard is made anew for the group page: until it is hidden
  // its title would find the old window, which the new one then replaces.
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(wizard); }, kWait));

  ::PostMessageA(::GetParent(FindDescendantById(panel, IDC_FRIEND_TREE)), WM_COMMAND, 0x80BA, 0);  // 查找群
  wizard = Title("查找联系人/群");
  ASSERT_NE(wizard, nullptr);
  HWND condition = nullptr;
  WaitUntil([&] { return (condition = CVeskRoad::VisibleControl(wizard, IDC_BEVY_CONDITION)) != nullptr; }, kWait);
  if (condition) ::SendMessageA(condition, BM_CLICK, 0, 0);
  Check(wizard, "find_groups");
  CVeskRoad::Press(CVeskRoad::VisibleControl(wizard, IDC_BEVY_CREATE) ? ::GetParent(CVeskRoad::VisibleControl(wizard, IDC_BEVY_CREATE)) : wizard,
                   IDC_BEVY_CREATE);
  WaitUntil([&] { return CVeskRoad::VisibleControl(wizard, 1090) != nullptr && !CVeskRoad::VisibleControl(wizard, IDC_BEVY_NUMBER); },
            kWait);
  Check(wizard, "create_group_category");
  if (CVeskRoad::ChooseGroupCategory(wizard, 1090)) {
    CVeskRoad::Press(wizard, IDC_FIND_STEP);
    WaitUntil([&] { return CVeskRoad::VisibleControl(wizard, IDC_SET_NAME) != nullptr; }, kWait);
    Check(wizard, "create_group_settings");
  }
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
}

TEST_F(LayoutGallery, TheChatWindowAndItsPages) {
  HWND panel = LogIn();
  ASSERT_NE(panel, nullptr);
  HWND chat = vesk.OpenChatWithFirstFriend(kEchoChat);
  ASSERT_NE(chat, nullptr);
  Check(chat, "chat");
  // The picker first, while nothing else comes to the chat window (it hides
  // when another window takes the activation).
  HWND emoticons = CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_EMOTICON);
  if (emoticons) CVeskRoad::Press(::GetParent(emoticons), IDC_TOOL_EMOTICON);
  HWND picker = vesk.WaitFor([](HWND h) { return ::IsWindowVisible(h) && ::GetDlgItem(h, testids::kPickerManage); }, kWait);
  Check(picker, "emoticon_picker");
  if (picker) ::ShowWindow(picker, SW_HIDE);
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FONT));
  WaitUntil([&] { return ::IsWindowVisible(CVeskRoad::BarControl(chat, IDC_FONT_FACE, IDC_FONT_BOLD)) != FALSE; }, kWait);
  Check(chat, "chat_font_bar");
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FONT));
  ASSERT_TRUE(CVeskRoad::Send(chat, "你好"));
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_HISTORY));
  WaitUntil([&] { return ::IsWindowVisible(FindDescendantById(chat, IDC_HISTORY_PAGE_LABEL)) != FALSE; }, kWait);
  Check(chat, "chat_history");
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_HISTORY));

  // 回声's demo file offered: the file page.
  ASSERT_TRUE(CVeskRoad::Send(chat, "文件"));
  WaitUntil([&] { return CVeskRoad::VisibleControl(chat, IDC_FILE_NAME) != nullptr; }, kWait);
  Check(chat, "chat_file_page");

  // A voice call: 回声 takes it.
  CVeskRoad::Press(chat, IDC_CHAT_AUDIO);
  WaitUntil([&] { return CVeskRoad::VisibleControl(chat, IDC_AV_HANG_UP) != nullptr; }, kWait);
  Check(chat, "chat_voice_call");
  CVeskRoad::Press(::GetParent(CVeskRoad::VisibleControl(chat, IDC_AV_HANG_UP)), IDC_AV_HANG_UP);

}

}  // namespace
