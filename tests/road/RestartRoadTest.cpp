// What a user leaves is there when he starts the real Vesk.exe again (under
// Wine, with the built-in service): the friend he chatted with among the
// recent contacts, the on-line filter applied, the nickname, signature,
// interest and face he chose, and the group he joined. And a friend on line
// is on line everywhere after restarts: in his chat window and his profile,
// and to a call and a file.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "LayoutProbe.h"
#include "PravelResource.h"
#include "ScreenPixels.h"
#include "TestOutput.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"
#include "res/group_resource.h"
#include "social_resource.h"
// Pravel's and Tolvan's resources each name a control IDC_AV_SPEAKER; this
// road uses neither.
#undef IDC_AV_SPEAKER
#include "tolvan_resource.h"

namespace {

using testsupport::ControlText;
using testsupport::FindDescendantById;
using testsupport::GetText;
using testsupport::ListRows;
using vesktest::CVeskRoad;
using vesktest::WaitUntil;

const DWORD kWait = 20000;
const char kEcho[] = "回声";
const char kEchoChat[] = "回声 聊天中";
const char kOffline[] = "小斯";  // 10005, off line: the filter hides her
const char kNick[] = "小维改名";
const char kSignature[] = "重启以后还在";
const int kInterest = 2;  // 体育
const int kFace = 7;
const char kGroup[] = "900001";
const char kNewGroup[] = "重启同学";
const char kDemoGroup[] = "维斯演示群";
const char kOnline[] = "在线";

bool Has(const std::vector<std::string>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
}

// The rows the panel's tree of that id shows.
std::vector<std::string> Rows(HWND panel, int tree) { return vesktest::DrawnTexts(panel, tree); }

// The colour of a face picture's top left corner, where its ground shows.
COLORREF FaceGround(int face) {
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(
      nullptr, (testsupport::ProgramFolder() + "\\Images\\UserFace\\" + std::to_string(face) + ".bmp").c_str(),
      IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  int width = 0, height = 0;
  std::vector<uint32_t> pixels = testsupport::ReadBitmap(bitmap, width, height);
  ::DeleteObject(bitmap);
  if (pixels.empty()) return CLR_INVALID;
  return RGB(pixels[0] >> 16 & 0xFF, pixels[0] >> 8 & 0xFF, pixels[0] & 0xFF);
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& r : rows) all += r + "|";
  return all;
}

// The second figure of "群成员(members/on line)", or -1.
int OnLineMembers(const std::string& button) {
  const size_t slash = button.find('/');
  return slash == std::string::npos ? -1 : atoi(button.c_str() + slash + 1);
}

class RestartRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    vesktest::EnableLayoutProbe();
    _putenv("VESK_CORVAN_SCRIPT=");
    _putenv("VESK_CORVAN_CAPTURE=");
  }
  // A notice of the tray that says text, opened; null when none came.
  HWND TipSaying(const char* text) {
    HWND tip = nullptr;
    WaitUntil([&] {
      vesk.OpenTrayNotice();
      tip = vesk.WaitFor([&](HWND h) {
        return GetText(h) == "消息提示" && GetText(::GetDlgItem(h, IDC_TIP_TEXT)).find(text) != std::string::npos;
      }, 1500);
      return tip != nullptr;
    }, kWait);
    return tip;
  }
  // Creates a group from the group tab's menu and invites the first friend
  // the invitation dialog lists (回声); true once he has accepted.
  bool CreateGroupWithEcho(HWND panel) {
    HWND groupTree = FindDescendantById(panel, IDC_GROUP_TREE);
    if (!groupTree) return false;
    ::PostMessageA(::GetParent(groupTree), WM_COMMAND, 0x80BB, 0);  // 创建群
    HWND wizard = vesk.WaitForTitle("查找联系人/群");
    if (!wizard || !CVeskRoad::ChooseGroupCategory(wizard, 1090) || !CVeskRoad::NameNewGroup(wizard, kNewGroup))
      return false;
    HWND tip = TipSaying("创建群成功");
    if (!tip) return false;
    ::SendMessageA(::GetDlgItem(tip, IDC_TIP_CHECK), BM_CLICK, 0, 0);  // 邀请好友加入
    CVeskRoad::Press(tip, IDOK);
    HWND dialog = vesk.WaitForTitle("邀请好友加入群");
    if (!dialog) return false;
    HWND friends = ::GetDlgItem(dialog, IDC_IM_FRIENDS);
    ::SendMessageA(friends, LB_SETSEL, TRUE, 0);
    CVeskRoad::Press(dialog, IDOK);
    HWND answer = TipSaying("同意加入");
    if (!answer) return false;
    CVeskRoad::Press(answer, IDOK);
    return true;
  }
  // The window of a group of the group tab, once its member list is
  // filled: the first rows are double-clicked until one opens.
  HWND OpenAGroupFromTheTab(HWND panel) {
    HWND tab = FindDescendantById(panel, IDC_TAB_GROUPS);
    HWND tree = FindDescendantById(panel, IDC_GROUP_TREE);
    if (!tab || !tree) return nullptr;
    testsupport::Click(tab);
    if (!WaitUntil([&] { return ::IsWindowVisible(tree) != FALSE; }, 5000)) return nullptr;
    for (int y = 10; y <= 70; y += 12) {
      ::PostMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
      ::PostMessageA(tree, WM_LBUTTONUP, 0, MAKELPARAM(60, y));
      ::PostMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, y));
      HWND window = vesk.WaitFor([](HWND h) {
        const std::string title = GetText(h);
        return (title == kDemoGroup || title == kNewGroup) && FindDescendantById(h, IDC_COMMENT_MEMBER_LIST) != nullptr;
      }, 2500);
      if (window) return window;
    }
    return nullptr;
  }
  // 小维 logs in to a fresh built-in service and has a word with 回声.
  void StartFreshAndTalkWithEcho(HWND& panel) {
    vesk.ForgetSettings("10001");
    ASSERT_TRUE(vesk.Start());
    panel = vesk.LogIn("10001", "demo");
    ASSERT_NE(panel, nullptr);
    HWND chat = vesk.OpenChatWithFirstFriend(kEchoChat);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(CVeskRoad::Send(chat, "你好"));
    EXPECT_TRUE(WaitUntil([&] { return CVeskRoad::ConversationText(chat).find("回声：你好") != std::string::npos; },
                          kWait));
    ::PostMessageA(chat, WM_COMMAND, IDCANCEL, 0);
  }
  HWND OpenPersonalInformation(HWND panel) {
    CVeskRoad::Press(panel, IDC_PERSONAL_BUTTON);
    return vesk.WaitForTitle("个人资料");
  }
  CVeskRoad vesk;
};

TEST_F(RestartRoad, WhatTheUserLeftIsThereAfterARestart) {
  HWND panel = nullptr;
  // A word with 回声: he becomes a recent contact.
  ASSERT_NO_FATAL_FAILURE(StartFreshAndTalkWithEcho(panel));

  // 显示在线联系人: the friend tree lists those on line only.
  HWND friends = FindDescendantById(panel, IDC_FRIEND_TREE);
  ASSERT_NE(friends, nullptr);
  ASSERT_TRUE(Has(Rows(panel, IDC_FRIEND_TREE), kOffline));
  ::PostMessageA(::GetParent(friends), WM_COMMAND, 0x80BC, 0);
  EXPECT_TRUE(WaitUntil([&] { return !Has(Rows(panel, IDC_FRIEND_TREE), kOffline); }, kWait));

  // 个人资料: a new nickname, signature and interest, and with 更换头像 a new face.
  HWND info = OpenPersonalInformation(panel);
  ASSERT_NE(info, nullptr);
  ::SendMessageA(::GetDlgItem(info, IDC_PI_NICK), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kNick));
  ::SendMessageA(::GetDlgItem(info, IDC_PI_SIGNATURE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kSignature));
  ::SendMessageA(::GetDlgItem(info, IDC_PI_INTEREST_FIRST + kInterest), BM_SETCHECK, BST_CHECKED, 0);
  CVeskRoad::Press(info, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return GetText(::GetDlgItem(panel, IDC_NICKNAME)).find(kNick) != std::string::npos; },
                        kWait));
  info = OpenPersonalInformation(panel);
  ASSERT_NE(info, nullptr);
  CVeskRoad::Press(info, IDC_PI_FACE_BUTTON);
  HWND faces = vesk.WaitForTitle("更换头像");
  ASSERT_NE(faces, nullptr);
  CVeskRoad::Press(faces, IDC_FC_FIRST + kFace);
  CVeskRoad::Press(faces, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(faces); }, kWait));
  CVeskRoad::Press(info, IDCANCEL);

  // 查找群: group 900001 lets anyone in.
  ::PostMessageA(::GetParent(friends), WM_COMMAND, 0x80BA, 0);
  HWND wizard = vesk.WaitForTitle("查找联系人/群");
  ASSERT_NE(wizard, nullptr);
  HWND number = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    number = CVeskRoad::VisibleControl(wizard, IDC_BEVY_NUMBER);
    return number && ::IsWindowEnabled(number);
  }, kWait));
  ::SendMessageA(number, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kGroup));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  HWND results = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    results = CVeskRoad::VisibleControl(wizard, IDC_RESULT_LIST);
    return results && ListView_GetItemCount(results) == 1;
  }, kWait));
  ::PostMessageA(results, WM_KEYDOWN, VK_HOME, 0);
  ASSERT_TRUE(WaitUntil([&] { return ListView_GetSelectedCount(results) == 1; }, kWait));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);  // 加入
  testsupport::Click(FindDescendantById(panel, IDC_TAB_GROUPS));
  std::string groupName;
  ASSERT_TRUE(WaitUntil([&] {
    std::vector<std::string> rows = Rows(panel, IDC_GROUP_TREE);
    for (const std::string& r : rows)
      if (r.find("维斯演示群") == std::string::npos) groupName = r;
    return !groupName.empty();
  }, kWait)) << "the group did not join the group list";
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  testsupport::SaveScreenshot(panel, "restart_road_before");
  ASSERT_TRUE(vesk.QuitFromTray());

  // The next start, as a user starts it.
  ASSERT_TRUE(vesk.Start(true));
  panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(GetText(::GetDlgItem(panel, IDC_NICKNAME)).find(kNick), std::string::npos)
      << GetText(::GetDlgItem(panel, IDC_NICKNAME));
  // The signature comes with its own answer after the login.
  EXPECT_TRUE(WaitUntil([&] { return GetText(::GetDlgItem(panel, IDC_SIGNATURE_BUTTON)).find(kSignature) != std::string::npos; },
                        kWait))
      << GetText(::GetDlgItem(panel, IDC_SIGNATURE_BUTTON));
  EXPECT_TRUE(WaitUntil([&] {
    std::vector<std::string> rows = Rows(panel, IDC_FRIEND_TREE);
    return Has(rows, kEcho) && !Has(rows, kOffline);
  }, kWait)) << "the on-line filter does not hold after the restart";
  testsupport::Click(FindDescendantById(panel, IDC_TAB_RECENT));
  EXPECT_TRUE(WaitUntil([&] { return Has(Rows(panel, IDC_RECENT_TREE), kEcho); }, kWait))
      << "回声 is not among the recent contacts";
  testsupport::Click(FindDescendantById(panel, IDC_TAB_GROUPS));
  EXPECT_TRUE(WaitUntil([&] { return Has(Rows(panel, IDC_GROUP_TREE), groupName); }, kWait))
      << groupName << " is not in the group list";
  testsupport::SaveScreenshot(panel, "restart_road_after");

  info = OpenPersonalInformation(panel);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(ControlText(::GetDlgItem(info, IDC_PI_NICK)), kNick);
  EXPECT_EQ(ControlText(::GetDlgItem(info, IDC_PI_SIGNATURE)), kSignature);
  EXPECT_EQ(::SendMessageA(::GetDlgItem(info, IDC_PI_INTEREST_FIRST + kInterest), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The face shown is the one chosen: its ground colour at the picture's corner.
  testsupport::WaitUntilPictureSettles(info, 300, 5000);
  RECT face;
  ::GetWindowRect(::GetDlgItem(info, IDC_PI_FACE), &face);
  EXPECT_EQ(testsupport::ScreenColour(face.left + 2, face.top + 2), FaceGround(kFace));
  testsupport::SaveScreenshot(info, "restart_road_personal_information");
  CVeskRoad::Press(info, IDCANCEL);
  EXPECT_TRUE(vesk.QuitFromTray());
}

// A friend on line stays on line everywhere across restarts. 小维 talks
// with 回声 (a recent contact now), creates a group and invites him (the
// group's presence list then names 回声 at every login); the next start
// logs in 小斯, the one after 小维 again. Then 回声 is among the recent
// contacts, on line among a group's members, on line in his chat window and
// his profile, a voice call to him connects and a file reaches him.
TEST_F(RestartRoad, AFriendOnLineIsOnLineEverywhereAfterTwoRestarts) {
  HWND panel = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartFreshAndTalkWithEcho(panel));
  ASSERT_TRUE(CreateGroupWithEcho(panel)) << "the group with 回声 was not made";
  ASSERT_TRUE(vesk.QuitFromTray());

  ASSERT_TRUE(vesk.Start(true));
  ASSERT_NE(vesk.LogIn("10005", "demo"), nullptr);
  ASSERT_TRUE(vesk.QuitFromTray());

  ASSERT_TRUE(vesk.Start(true));
  panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(panel, nullptr);

  // The recent contacts still hold him; a group's member list shows him on
  // line and counts him among those on line (小维 and 回声 at least).
  testsupport::Click(FindDescendantById(panel, IDC_TAB_RECENT));
  EXPECT_TRUE(WaitUntil([&] { return Has(Rows(panel, IDC_RECENT_TREE), kEcho); }, kWait))
      << "recent contacts: " << Joined(Rows(panel, IDC_RECENT_TREE));
  HWND group = OpenAGroupFromTheTab(panel);
  ASSERT_NE(group, nullptr) << "no group window opened from the group tab";
  HWND members = FindDescendantById(group, IDC_COMMENT_MEMBER_LIST);
  HWND count = ::GetDlgItem(::GetParent(members), IDC_COMMENT_MEMBERS_BUTTON);
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<std::string> rows = ListRows(members);
    return Has(rows, kEcho) && !Has(rows, std::string(kEcho) + "(离线)") && OnLineMembers(GetText(count)) >= 2;
  }, kWait)) << "members: " << Joined(ListRows(members)) << " " << GetText(count);
  testsupport::SaveScreenshot(group, "restart_road_group_members");
  ::PostMessageA(group, WM_CLOSE, 0, 0);
  testsupport::Click(FindDescendantById(panel, IDC_TAB_FRIENDS));

  // His chat window: 在线.
  HWND chat = vesk.OpenChatWithFirstFriend(kEchoChat);
  ASSERT_NE(chat, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return GetText(::GetDlgItem(chat, IDC_CHAT_STATUS)) == kOnline; }, kWait))
      << GetText(::GetDlgItem(chat, IDC_CHAT_STATUS));

  // His profile (the name in the header): 状态: 在线.
  ::PostMessageA(chat, WM_COMMAND, MAKEWPARAM(IDC_CHAT_NAME, STN_CLICKED), LPARAM(::GetDlgItem(chat, IDC_CHAT_NAME)));
  HWND profile = vesk.WaitForTitle("好友资料");
  ASSERT_NE(profile, nullptr);
  std::string shown;
  EXPECT_TRUE(WaitUntil([&] {
    shown = ControlText(::GetDlgItem(profile, IDC_PV_TEXT));
    return shown.find("状态: 在线") != std::string::npos;
  }, kWait)) << shown;
  ::PostMessageA(profile, WM_CLOSE, 0, 0);

  // A voice call: 回声 takes it and it connects.
  CVeskRoad::Press(chat, IDC_CHAT_AUDIO);
  EXPECT_TRUE(WaitUntil([&] { return CVeskRoad::ConversationText(chat).find("语音连接成功") != std::string::npos; },
                        kWait))
      << CVeskRoad::ConversationText(chat);
  testsupport::SaveScreenshot(chat, "restart_road_call_connected");
  if (HWND hangUp = CVeskRoad::VisibleControl(chat, IDC_AV_HANG_UP)) CVeskRoad::Press(::GetParent(hangUp), IDC_AV_HANG_UP);

  // A file: it arrives whole in 回声's folder of the built-in service.
  const std::string name = "restart_road_file.txt";
  const std::string source = testoutput::Path(name);
  const std::string bytes(20000, 'v');
  { std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes; }
  const std::string arrived = vesk.Folder() + "\\DemoFiles\\" + name;
  ::DeleteFileA(arrived.c_str());
  ::PostMessageA(chat, WM_COMMAND, MAKEWPARAM(IDC_CHAT_FILE, BN_CLICKED), LPARAM(::GetDlgItem(chat, IDC_CHAT_FILE)));
  HWND open = vesk.WaitForTitle("打开文件");
  ASSERT_NE(open, nullptr) << "no file dialog";
  HWND nameBox = ::GetDlgItem(open, testids::kFileDialogNameCombo);
  if (!nameBox) nameBox = ::GetDlgItem(open, testids::kFileDialogNameEdit);
  ASSERT_NE(nameBox, nullptr);
  ::SendMessageA(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(source.c_str()));
  ::PostMessageA(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  auto size = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return ::GetFileAttributesExA(arrived.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0u;
  };
  EXPECT_TRUE(WaitUntil([&] { return size() == bytes.size(); }, 60000)) << "arrived: " << size() << " bytes";
  testsupport::SaveScreenshot(chat, "restart_road_file_sent");
  EXPECT_TRUE(vesk.QuitFromTray());
}

}  // namespace
