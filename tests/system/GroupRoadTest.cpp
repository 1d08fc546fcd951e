// The user's road through group chat in the real Vesk.exe under Wine against
// the built-in service: log in as 10001/demo, find 维斯演示群 in the group
// tab and double-click it; the group window shows the bulletin and
// "群成员(4/2)"; 青青 greets and 回声 answers; the same text again within 3 s
// is refused; 回声 blocked is neither shown nor kept, and unblocked again;
// his chat opens from the member list; the group's receive modes 2, 1 and 0
// keep the answer to a closed window (counted on the item, announced in the
// tray) or open the window. Screenshots of the window, its member menu and
// the group tab. A second, short road: the owner changes the bulletin in the
// group settings and sees it in the group window, then reads the group's
// history in the side panel. A member (10005, against a script that never
// answers the request) quits the group from its item's menu while its
// message waits in the tray: the tray's notice goes at once. A post the
// script's core tells did not go is told in the group window and goes again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlIds.h"
#include "CHistoryMsger.h"
#include "GroupWindowMarks.h"
#include "ImChatRecords.h"
#include "NotSentRoad.h"
#include "TrayNotifierMarks.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"
#include "res/group_resource.h"
#include "tolvan_resource.h"

namespace {

const int64_t kOwn = 10001, kEcho = 10002, kMember = 10005;
const int32_t kGroup = 20001;
#define TXT_GROUP "\xCE\xAC\xCB\xB9\xD1\xDD\xCA\xBE\xC8\xBA"                  // 维斯演示群
#define TXT_CHAT_WITH_ECHO "\xBB\xD8\xC9\xF9 \xC1\xC4\xCC\xEC\xD6\xD0"        // 回声 聊天中
#define TXT_ECHO "\xBB\xD8\xC9\xF9"                                          // 回声
#define TXT_SETTINGS "\xC8\xBA\xC9\xE8\xD6\xC3 - " TXT_GROUP                  // 群设置 - 维斯演示群
#define TXT_REPEATED "\xB6\xCC\xCA\xB1\xBC\xE4\xC4\xDA\xB7\xA2\xCB\xCD\xCF\xE0\xCD\xAC\xC4\xDA\xC8\xDD"  // 短时间内发送相同内容
#define TXT_NEW_BULLETIN "\xC3\xF7\xCD\xED\xB0\xCB\xB5\xE3\xBF\xAA\xBB\xE1"  // 明晚八点开会

using vesktest::CVeskRoad;
using vesktest::WaitUntil;

// A script's login of account own to a service where 维斯演示群 (its owner
// 10001) has 10001, 回声 and 10005 as members; then the lines given.
std::string GroupScript(const std::string& own, const std::string& lines) {
  return "on 1200 1300 result=0 id=" + own + " maxfriends=100\n"
         "on 1200 1302\n"
         "on 1200 1303\n"
         "on 1250 1251\n"
         "+communities id=20001 name=" TXT_GROUP "\n"
         "on 1252 1253 community=20001 name=" TXT_GROUP " class=11000 owner=10001\n"
         "on 1254 1255 community=20001 total=3\n"
         "+members id=10001 role=1\n"
         "+members id=10002 nick=" TXT_ECHO "\n"
         "+members id=10005\n" + lines;
}

int History() { return CHistoryMsger::CountCommHistoryMsg(kOwn, kGroup); }
// How many messages of blocked members the group window has dropped.
int Dropped(HWND window) {
  return static_cast<int>(reinterpret_cast<INT_PTR>(::GetPropA(window, GROUP_DROPPED_OF_BLOCKED_PROP)));
}
int Waiting(int64_t own = kOwn) { return CHistoryMsger::CountCommTempMsg(own, kGroup); }
// How many notices wait in the tray of the program's main panel.
int TrayNotices(HWND panel) {
  HWND tray = testsupport::FindDescendantById(panel, IDC_PANEL_TRAY);
  return static_cast<int>(reinterpret_cast<INT_PTR>(::GetPropA(tray, TRAY_WAITING_NOTICES_PROP)));
}

// The real program logged in as 10001/demo with default settings; the demo
// group's conversation starts empty.
class GroupRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    m_vesk.ForgetSettings("10001");
    m_vesk.ForgetSettings("10005");
    CHistoryMsger::SetBaseFolder(m_vesk.Folder().c_str());
    for (int64_t own : {kOwn, kMember}) {
      CHistoryMsger::DeleteCommHistoryMsgByCommunityID(own, kGroup);
      _STRU_CMM_CHAT_CM drain;
      while (CHistoryMsger::PopCommTempMsg(own, kGroup, &drain)) {
      }
    }
    CHistoryMsger::CloseAll();
  }
  void TearDown() override {
    m_vesk.End();
    m_vesk.ForgetScript();
    CHistoryMsger::CloseAll();
  }

  // Logs in and shows the group tab.
  void StartAndLogIn(const char* account = "10001") {
    ASSERT_TRUE(m_vesk.Start());
    ASSERT_NE(m_vesk.LogIn(account, "demo"), nullptr);
    HWND tab = testsupport::FindDescendantById(m_vesk.Panel(), IDC_TAB_GROUPS);
    ASSERT_NE(tab, nullptr);
    testsupport::Click(tab);
    m_hTree = testsupport::FindDescendantById(m_vesk.Panel(), IDC_GROUP_TREE);
    ASSERT_NE(m_hTree, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(m_hTree) != FALSE; }, 5000));
  }

  // The group's window, once its member list is filled.
  HWND GroupWindow(DWORD ms = 30000) {
    return m_vesk.WaitFor([](HWND h) {
      return testsupport::GetText(h) == TXT_GROUP &&
             testsupport::FindDescendantById(h, IDC_COMMENT_MEMBER_LIST) != nullptr;
    }, ms);
  }

  // Double-clicks the group's item, the first of the group tab (tried at the
  // first rows' heights until the window opens).
  HWND OpenGroupFromTheTab() {
    for (int y = 10; y <= 70; y += 12) {
      ::PostMessageA(m_hTree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
      ::PostMessageA(m_hTree, WM_LBUTTONUP, 0, MAKELPARAM(60, y));
      ::PostMessageA(m_hTree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, y));
      if (HWND window = GroupWindow(2500)) return window;
    }
    return nullptr;
  }

  // The group's receive mode, as the group item's menu sets it; returns once
  // the program has handled the command.
  void SetReceiveMode(UINT command) {
    DWORD_PTR result = 0;
    ASSERT_NE(0, ::SendMessageTimeoutA(::GetParent(m_hTree), WM_COMMAND, command, 0, SMTO_NORMAL, 10000, &result))
        << "the group tab takes the command " << command;
  }

  // The member list's rows, joined for a failure's message.
  static std::string Rows(HWND list) {
    std::string rows;
    for (const std::string& row : testsupport::ListRows(list)) rows += row + "|";
    return rows;
  }
  // The member list's row that holds text, or -1.
  static int RowOf(HWND list, const std::string& text) {
    const std::vector<std::string> rows = testsupport::ListRows(list);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  // Right-clicks a member's row: his menu pops up; the screenshot shows it,
  // then the command is chosen as a click on the item would.
  void MemberCommand(HWND window, int row, UINT command, const char* shot) {
    HWND list = testsupport::FindDescendantById(window, IDC_COMMENT_MEMBER_LIST);
    RECT rc = {};
    ::SendMessageA(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rc));
    ::PostMessageA(list, WM_RBUTTONUP, 0, MAKELPARAM(rc.left + 10, rc.top + 3));
    HWND menu = nullptr;
    WaitUntil([&] { return (menu = ::FindWindowA("#32768", nullptr)) != nullptr && ::IsWindowVisible(menu); }, 5000);
    if (shot) testsupport::SaveScreenshot(::GetDesktopWindow(), shot);
    if (menu) ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    WaitUntil([&] { return !::IsWindow(menu) || !::IsWindowVisible(menu); }, 5000);
    ::PostMessageA(::GetParent(list), WM_COMMAND, command, 0);
  }

  // Types into an edit control of another process (UTF-16 crosses intact).
  static void TypeInto(HWND edit, const char* gbk) {
    wchar_t wide[256] = L"";
    ::MultiByteToWideChar(CP_ACP, 0, gbk, -1, wide, 255);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide));
  }

  CVeskRoad m_vesk;
  HWND m_hTree = nullptr;
};

TEST_F(GroupRoad, ChatInTheDemoGroup) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  testsupport::WaitUntilPictureSettles(m_vesk.Panel(), 500, 10000);
  testsupport::SaveScreenshot(m_vesk.Panel(), "group_road_tab");
  HWND window = OpenGroupFromTheTab();
  ASSERT_NE(window, nullptr) << "the group's item opens its window";
  HWND side = ::GetParent(testsupport::FindDescendantById(window, IDC_COMMENT_MEMBER_LIST));
  EXPECT_TRUE(WaitUntil([&] {
    return testsupport::GetText(::GetDlgItem(side, IDC_COMMENT_MEMBERS_BUTTON)) ==
           "\xC8\xBA\xB3\xC9\xD4\xB1(4/2)";  // 群成员(4/2)
  }, 10000)) << testsupport::GetText(::GetDlgItem(side, IDC_COMMENT_MEMBERS_BUTTON));
  EXPECT_EQ(testsupport::ControlText(::GetDlgItem(side, IDC_COMMENT_BULLETIN)), "\xBB\xB6\xD3\xAD\xB4\xF3\xBC\xD2");  // 欢迎大家

  // 青青 greets once, 回声 answers; everything is kept.
  ASSERT_TRUE(CVeskRoad::Send(window, "\xB4\xF3\xBC\xD2\xBA\xC3"));  // 大家好
  // The same text again at once (within the client's 3 s, so right after the
  // first went: a message sent is kept as it goes) is refused: the window
  // says so, and nothing went, so nothing more answers.
  ASSERT_TRUE(WaitUntil([] { return History() >= 1; }, 15000));
  ASSERT_TRUE(CVeskRoad::Send(window, "\xB4\xF3\xBC\xD2 \xBA\xC3"));
  EXPECT_TRUE(WaitUntil([&] { return CVeskRoad::ConversationText(window).find(TXT_REPEATED) != std::string::npos; },
                        10000))
      << "the refusal is told";
  EXPECT_TRUE(WaitUntil([] { return History() >= 3; }, 15000)) << History();
  testsupport::WaitUntilPictureSettles(window, 500, 5000);
  testsupport::SaveScreenshot(window, "group_road_conversation");
  EXPECT_EQ(History(), 3);

  // 回声 blocked: his answer is neither shown nor kept; unblocked, it is.
  HWND list = testsupport::FindDescendantById(window, IDC_COMMENT_MEMBER_LIST);
  int echo = RowOf(list, TXT_ECHO);
  ASSERT_GE(echo, 0) << Rows(list);
  MemberCommand(window, echo, ID_MEMBER_BLOCK, "group_road_member_menu");
  ASSERT_TRUE(CVeskRoad::Send(window, "one"));
  ASSERT_TRUE(WaitUntil([] { return History() >= 4; }, 10000));
  EXPECT_TRUE(WaitUntil([&] { return Dropped(window) >= 1; }, 10000)) << "his answer came and was dropped";
  EXPECT_EQ(History(), 4) << "the blocked member's answer is not kept";
  MemberCommand(window, RowOf(list, TXT_ECHO), ID_MEMBER_BLOCK, nullptr);
  ASSERT_TRUE(CVeskRoad::Send(window, "two"));
  EXPECT_TRUE(WaitUntil([] { return History() >= 6; }, 10000)) << History();
  testsupport::WaitUntilPictureSettles(window, 500, 5000);
  testsupport::SaveScreenshot(window, "group_road_block");

  // His chat from the member list.
  ::SendMessageA(list, LB_SETCURSEL, RowOf(list, TXT_ECHO), 0);
  RECT rc = {};
  ::SendMessageA(list, LB_GETITEMRECT, RowOf(list, TXT_ECHO), reinterpret_cast<LPARAM>(&rc));
  ::PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(rc.left + 10, rc.top + 3));
  HWND chat = m_vesk.WaitForTitle(TXT_CHAT_WITH_ECHO);
  EXPECT_NE(chat, nullptr) << "the member's chat opens";
  if (chat) ::PostMessageA(chat, WM_COMMAND, IDCANCEL, 0);

  // Receive mode 2: the answer to a closed window waits and is counted on
  // the group's item.
  ASSERT_NO_FATAL_FAILURE(SetReceiveMode(0x80B3));
  ASSERT_TRUE(CVeskRoad::Send(window, "three"));
  ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntil([] { return Waiting() >= 1; }, 10000)) << "the answer waits";
  testsupport::WaitUntilPictureSettles(m_vesk.Panel(), 500, 5000);
  testsupport::SaveScreenshot(m_vesk.Panel(), "group_road_counted");

  // Receive mode 1: opened from the tray notice, the window shows what waited.
  ASSERT_NO_FATAL_FAILURE(SetReceiveMode(0x80B1));
  window = OpenGroupFromTheTab();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(WaitUntil([] { return Waiting() == 0; }, 5000));
  ASSERT_TRUE(CVeskRoad::Send(window, "four"));
  ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntil([] { return Waiting() >= 1; }, 10000));
  m_vesk.OpenTrayNotice();
  window = GroupWindow();
  ASSERT_NE(window, nullptr) << "the tray notice opens the group";
  EXPECT_TRUE(WaitUntil([] { return Waiting() == 0; }, 5000));

  // Receive mode 0: the answer pops the window up.
  ASSERT_NO_FATAL_FAILURE(SetReceiveMode(0x80B0));
  ASSERT_TRUE(CVeskRoad::Send(window, "five"));
  ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(window); }, 5000));
  window = GroupWindow(15000);
  EXPECT_NE(window, nullptr) << "the answer opens the window";
  EXPECT_EQ(Waiting(), 0);
  if (window) {
    testsupport::WaitUntilPictureSettles(window, 500, 5000);
    testsupport::SaveScreenshot(window, "group_road_popped_up");
  }
}

// 10005, a member, keeps the group's messages for later (接受并提示消息):
// 回声's message waits and the tray announces it. Quitting the group from its
// item's menu (退出该群) drops that notice at once, before any answer: here
// the service (a script) never answers the request, so nothing else could.
TEST_F(GroupRoad, QuittingTheGroupDropsItsWaitingNoticeFromTheTray) {
  // Setting the receive mode brings 回声's message.
  const std::string capture = m_vesk.UseScript(
      "group_quit", GroupScript("10005", "once 531 1262 community=20001 id=10002 chat.id=10002 chat.nick=" TXT_ECHO
                                         " chat.text=hello\n"));
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn("10005"));
  HWND window = OpenGroupFromTheTab();  // also makes the group the tab's current item
  ASSERT_NE(window, nullptr) << "the group's item opens its window";
  ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(window); }, 10000)) << "the group's window closes";
  ASSERT_NO_FATAL_FAILURE(SetReceiveMode(0x80B1));
  ASSERT_TRUE(WaitUntil([] { return Waiting(kMember) >= 1; }, 15000)) << "the message waits";
  ASSERT_TRUE(WaitUntil([&] { return TrayNotices(m_vesk.Panel()) == 1; }, 5000))
      << "the tray announces it: " << TrayNotices(m_vesk.Panel());
  testsupport::WaitUntilPictureSettles(m_vesk.Panel(), 500, 5000);
  testsupport::SaveScreenshot(m_vesk.Panel(), "group_road_notice_before_quitting");

  DWORD_PTR result = 0;
  ASSERT_NE(0, ::SendMessageTimeoutA(::GetParent(m_hTree), WM_COMMAND, 0x808D, 0, SMTO_NORMAL, 10000, &result))
      << "the group tab takes 退出该群";
  EXPECT_TRUE(WaitUntil([&] { return vesktest::CapturedRequests(capture, 518) > 0; }, 5000)) << "the request to quit goes out";
  EXPECT_TRUE(WaitUntil([&] { return TrayNotices(m_vesk.Panel()) == 0; }, 5000))
      << "the group's notice is still in the tray: " << TrayNotices(m_vesk.Panel());
}

TEST_F(GroupRoad, TheOwnerChangesTheBulletinAndReadsTheHistory) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  HWND window = OpenGroupFromTheTab();
  ASSERT_NE(window, nullptr);
  HWND side = ::GetParent(testsupport::FindDescendantById(window, IDC_COMMENT_MEMBER_LIST));
  ASSERT_TRUE(CVeskRoad::Send(window, "\xB4\xF3\xBC\xD2\xBA\xC3"));  // 大家好
  ASSERT_TRUE(WaitUntil([] { return History() >= 3; }, 15000)) << History();

  // The group's name opens its settings; the owner may edit the bulletin.
  HWND name = ::GetDlgItem(window, IDC_COMMENT_NAME);
  ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_COMMENT_NAME, STN_CLICKED), reinterpret_cast<LPARAM>(name));
  HWND settings = m_vesk.WaitForTitle(TXT_SETTINGS);
  ASSERT_NE(settings, nullptr) << "the group settings open";
  TypeInto(::GetDlgItem(settings, testids::kGroupSettingsBulletin), TXT_NEW_BULLETIN);
  testsupport::Click(::GetDlgItem(settings, testids::kGroupSettingsSaveInfo));
  EXPECT_TRUE(WaitUntil([&] { return testsupport::ControlText(::GetDlgItem(side, IDC_COMMENT_BULLETIN)) == TXT_NEW_BULLETIN; },
                        10000))
      << "the group window shows the new bulletin: " << testsupport::ControlText(::GetDlgItem(side, IDC_COMMENT_BULLETIN));
  testsupport::WaitUntilPictureSettles(settings, 500, 5000);
  testsupport::SaveScreenshot(settings, "group_road_settings");
  ::PostMessageA(settings, WM_COMMAND, IDCANCEL, 0);

  // The history button puts the stored conversation into the side panel.
  HWND historyButton = testsupport::FindDescendantById(window, IDC_TOOL_HISTORY);
  ASSERT_NE(historyButton, nullptr);
  testsupport::Click(historyButton);
  HWND tabs = ::GetDlgItem(side, IDC_COMMENT_TABS);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(tabs) != FALSE; }, 5000)) << "the history page is shown";
  HWND label = testsupport::FindDescendantById(tabs, IDC_HISTORY_PAGE_LABEL);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return testsupport::GetText(label) == "\xD2\xB3/\xB9\xB2" "1\xD2\xB3"; }, 5000))
      << testsupport::GetText(label);  // 页/共1页
  testsupport::WaitUntilPictureSettles(window, 500, 5000);
  testsupport::SaveScreenshot(window, "group_road_history");
}

// The group's post that did not go (the script's core tells so of the first
// one: too much of the sender's waits for the members): typed and sent from
// the keyboard, the group window says why, the text is back in the input,
// and Enter sends it again at once, which the 3 s guard against the same
// text twice does not refuse, since the first did not go.
TEST_F(GroupRoad, APostThatDidNotGoIsToldAndPutBackForSendingAgain) {
  const std::string capture = m_vesk.UseScript(
      "group_not_sent", GroupScript("10001", "once 1262 1311 peer=20001 group=1 reason=3 text=bonjour%20" TXT_ECHO "\n"));
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  HWND window = OpenGroupFromTheTab();
  ASSERT_NE(window, nullptr) << "the group's item opens its window";
  // 你给对方的离线消息太多
  vesktest::WalkMessageNotSent(window, L"bonjour \x56DE\x58F0", "bonjour " TXT_ECHO,
                               "\xC4\xE3\xB8\xF8\xB6\xD4\xB7\xBD\xB5\xC4\xC0\xEB\xCF\xDF\xCF\xFB\xCF\xA2\xCC\xAB\xB6\xE0",
                               capture, _STRU_CMM_CHAT_CM::COMMAND, "group_road_not_sent");
}

}  // namespace
