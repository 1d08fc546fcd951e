// Groups through the service program with two real Vesk.exe: 小维 creates a
// group in the find wizard and, from the notice of its creation, invites
// 小斯, who is not logged in yet; 小斯 logs in, gets the invitation, accepts
// it and is a member: his client asks for the group's data, and the group is
// still his after the service restarts. 小维 hears the yes. 小斯 asks to
// join a group that wants verification; 小维, its owner, agrees. And 小维
// invites 小斯 into the demo group from the group item's menu.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "ControlIds.h"
#include "CVeskClient.h"
#include "PravelResource.h"
#include "SharedClientsHelpers.h"
#include "TestOutput.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"
#include "social_resource.h"

namespace {

using corvan::CServiceProcess;
using corvan::CVeskClient;
using sharedtest::ReadAll;
using testsupport::GetText;
using vesktest::CVeskRoad;

const DWORD kWait = 30000;

// 小维 and 小斯 are friends; the demo group 20001 holds 小维 only.
const char kSettings[] =
    SHARED_LOGIN_10001
    "nickname=小维\nface=1\ngroups=我的好友\nfriend=10005,我的好友,\n"
    SHARED_LOGIN_10005
    "nickname=小斯\nface=9\ngroups=我的好友\nfriend=10001,我的好友,\n"
    "[community 20001]\nname=维斯演示群\nmembers=10001\nmanagers=10001\n";

// Opens the client's tray notices one after another until a window of the
// process for which match() holds shows.
HWND OpenNoticeUntil(const CVeskClient& client, HWND panel, const std::function<bool(HWND)>& match) {
  HWND tray = testsupport::FindDescendantById(panel, IDC_PANEL_TRAY);
  HWND found = nullptr;
  testsupport::PumpUntil([&] {
    if (tray) ::PostMessageA(tray, WM_USER + 128, IDC_PANEL_TRAY, WM_LBUTTONDBLCLK);
    found = testsupport::WaitForProcessWindow(client.Pid(), [&](HWND h) { return ::IsWindowVisible(h) && match(h); },
                                              1500, client.Process());
    return found != nullptr;
  }, kWait);
  return found;
}

// The notice's tip ("消息提示") whose text holds text.
HWND OpenTipSaying(const CVeskClient& client, HWND panel, const char* text) {
  return OpenNoticeUntil(client, panel, [&](HWND h) {
    return GetText(h) == "消息提示" && GetText(::GetDlgItem(h, IDC_TIP_TEXT)).find(text) != std::string::npos;
  });
}

HWND WaitForTitle(const CVeskClient& client, const std::string& title) {
  return testsupport::WaitForProcessWindow(client.Pid(), [&](HWND h) {
    return ::IsWindowVisible(h) && GetText(h) == title;
  }, kWait, client.Process());
}

// The group id the capture's last request of that command carries, else 0.
int32_t CommunityIn(const std::string& capture, const std::string& command) {
  size_t at = capture.rfind("\n" + command + " ");
  if (at == std::string::npos) return 0;
  size_t field = capture.find("community=", at);
  size_t end = capture.find('\n', at + 1);
  if (field == std::string::npos || (end != std::string::npos && field > end)) return 0;
  return atoi(capture.c_str() + field + 10);
}

// The service with the settings above, and 小维 logged in on the left.
class SharedGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sharedtest::PrepareRun("shared_groups", kSettings, folder, data, settings));
    captureA = testoutput::Path("shared_groups_10001.capture");
    captureB = testoutput::Path("shared_groups_10005.capture");
    ::DeleteFileA(captureA.c_str());
    ::DeleteFileA(captureB.c_str());
    ASSERT_TRUE(service.Start(folder, data, 0, kWait, settings));
    ASSERT_TRUE(a.Start(folder, captureA));
    ASSERT_TRUE(a.LogInThroughService("127.0.0.1", service.Port(), "10001", "demo", kWait));
    panelA = a.WaitForPanel(kWait);
    ASSERT_NE(panelA, nullptr);
    a.PlacePanel(true);
  }
  void TearDown() override {
    b.Stop();
    a.Stop();
    service.Kill();
    sharedtest::RemoveServiceData(data);
    ::DeleteFileA((folder + "\\Base.dat").c_str());
    sharedtest::RemoveLocalLists(folder);
  }
  // 小斯 logs in on the right.
  HWND LogInB() {
    if (!b.Start(folder, captureB) || !b.LogInThroughService("127.0.0.1", service.Port(), "10005", "demo", kWait))
      return nullptr;
    HWND panel = b.WaitForPanel(kWait);
    if (panel) b.PlacePanel(false);
    return panel;
  }
  // 小维 makes a group with 创建群 of the group tab's menu (category page,
  // settings page); its id, 0 when the notice of it did not come. The
  // notice's tip stays open.
  int32_t CreateGroup(const char* name, const char* password, HWND& tip) {
    HWND groupTree = testsupport::FindDescendantById(panelA, IDC_GROUP_TREE);
    if (!groupTree) return 0;
    ::PostMessageA(::GetParent(groupTree), WM_COMMAND, 0x80BB, 0);
    HWND wizard = WaitForTitle(a, "查找联系人/群");
    if (!wizard || !CVeskRoad::ChooseGroupCategory(wizard, 1090) || !CVeskRoad::NameNewGroup(wizard, name, password))
      return 0;
    tip = OpenTipSaying(a, panelA, "创建群成功");
    return tip ? CommunityIn(ReadAll(captureA), "1252") : 0;
  }

  std::string folder, data, settings, captureA, captureB;
  CServiceProcess service;
  CVeskClient a, b;
  HWND panelA = nullptr;
};

// The invitation from the new group's notice waits for 小斯, who accepts it.
TEST_F(SharedGroups, AFriendInvitedIntoANewGroupAcceptsAndStaysAMemberAfterARestart) {
  HWND tip = nullptr;
  int32_t made = CreateGroup("路上同学", nullptr, tip);
  ASSERT_GE(made, 30001) << "no notice of the new group, or no request for its data";
  ::SendMessageA(::GetDlgItem(tip, IDC_TIP_CHECK), BM_CLICK, 0, 0);
  CVeskRoad::Press(tip, IDOK);
  HWND dialog = WaitForTitle(a, "邀请好友加入群");
  ASSERT_NE(dialog, nullptr);
  HWND friends = ::GetDlgItem(dialog, IDC_IM_FRIENDS);
  ASSERT_EQ(1, ::SendMessageA(friends, LB_GETCOUNT, 0, 0));  // 小斯
  ::SendMessageA(friends, LB_SETSEL, TRUE, 0);
  CVeskRoad::Press(dialog, IDOK);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CommunityIn(ReadAll(captureA), "508") == made; }, kWait));

  // 小斯 logs in: the invitation waited for him. He accepts it.
  HWND panelB = LogInB();
  ASSERT_NE(panelB, nullptr);
  HWND invitation = OpenNoticeUntil(b, panelB, [](HWND h) { return GetText(h) == "好友邀请"; });
  ASSERT_NE(invitation, nullptr) << "10005 got no invitation";
  // As the join request's, the dialog shows a moment before its text.
  std::string asked;
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    asked = GetText(::GetDlgItem(invitation, testids::kInvitationText));
    return asked.find("小维(10001)") != std::string::npos;
  }, kWait)) << asked;
  EXPECT_NE(asked.find("路上同学"), std::string::npos) << asked;
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_groups_invitation");
  CVeskRoad::Press(invitation, IDOK);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CommunityIn(ReadAll(captureB), "504") == made; }, kWait));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CommunityIn(ReadAll(captureB), "1252") == made; }, kWait))
      << "10005 did not ask for the group's data: not joined";

  // 小维 hears the yes.
  HWND yes = OpenTipSaying(a, panelA, "同意加入");
  ASSERT_NE(yes, nullptr) << "10001 did not hear the answer";
  EXPECT_NE(GetText(::GetDlgItem(yes, IDC_TIP_TEXT)).find("小斯"), std::string::npos);
  CVeskRoad::Press(yes, IDOK);

  // 小斯's group tab lists the group.
  testsupport::Click(testsupport::FindDescendantById(panelB, IDC_TAB_GROUPS));
  testsupport::WaitUntilPictureSettles(panelB, 300, 5000);
  testsupport::SaveScreenshot(panelB, "shared_groups_member_tab");

  // After a restart of the service and of 小斯's client the group is his.
  b.Stop();
  service.Kill();
  ::DeleteFileA(captureB.c_str());
  ASSERT_TRUE(service.Start(folder, data, service.Port(), kWait, settings));
  ASSERT_NE(LogInB(), nullptr);
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    return ReadAll(captureB).find("1252 community=" + std::to_string(made)) != std::string::npos;
  }, kWait)) << "the group is not in 10005's list after the restart";
}

// A group that asks for verification: 小斯 finds it by number and asks to
// join; 小维, its owner, gets the request and agrees; 小斯 is in.
TEST_F(SharedGroups, TheOwnerAgreesToAJoinRequest) {
  HWND tip = nullptr;
  int32_t made = CreateGroup("验证群", "pass1", tip);
  ASSERT_GE(made, 30001) << "no notice of the new group, or no request for its data";
  CVeskRoad::Press(tip, IDOK);
  EXPECT_NE(ReadAll(captureA).find("policy=1"), std::string::npos);

  HWND panelB = LogInB();
  ASSERT_NE(panelB, nullptr);
  HWND groupTree = testsupport::FindDescendantById(panelB, IDC_GROUP_TREE);
  ASSERT_NE(groupTree, nullptr);
  ::PostMessageA(::GetParent(groupTree), WM_COMMAND, 0x80BA, 0);  // 查找群
  HWND wizard = WaitForTitle(b, "查找联系人/群");
  ASSERT_NE(wizard, nullptr);
  HWND number = nullptr;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    number = CVeskRoad::VisibleControl(wizard, IDC_BEVY_NUMBER);
    return number && ::IsWindowEnabled(number);
  }, 5000));
  ::SendMessageA(number, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_string(made).c_str()));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  HWND results = nullptr;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    results = CVeskRoad::VisibleControl(wizard, IDC_RESULT_LIST);
    return results && ListView_GetItemCount(results) == 1;
  }, kWait)) << "the search did not find the group";
  ::PostMessageA(results, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ListView_GetSelectedCount(results) == 1; }, 5000));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);  // 加入: verification, so the request dialog
  HWND ask = WaitForTitle(b, "添加群");
  ASSERT_NE(ask, nullptr) << "no request dialog: the search did not tell the join policy";
  ::SendMessageA(::GetDlgItem(ask, IDC_REQ_TEXT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("我是小斯"));
  CVeskRoad::Press(ask, IDOK);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CommunityIn(ReadAll(captureB), "506") == made; }, kWait));

  // 小维 opens the request and agrees.
  HWND request = OpenNoticeUntil(a, panelA, [](HWND h) { return GetText(h) == "添加群"; });
  ASSERT_NE(request, nullptr) << "10001 got no join request";
  // The dialog shows before it is given the request: its text comes a
  // moment later.
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    return GetText(::GetDlgItem(request, IDC_BEVYRS_WHO)).find("10005") != std::string::npos;
  }, kWait)) << GetText(::GetDlgItem(request, IDC_BEVYRS_WHO));
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_groups_join_request");
  CVeskRoad::Press(request, IDOK);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CommunityIn(ReadAll(captureA), "507") == made; }, kWait));

  // 小斯's client joins on the yes; the group is his.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CommunityIn(ReadAll(captureB), "504") == made; }, kWait));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CommunityIn(ReadAll(captureB), "1252") == made; }, kWait))
      << "10005 did not ask for the group's data: not joined";
  HWND joined = OpenTipSaying(b, panelB, "加入群成功");
  EXPECT_NE(joined, nullptr);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_groups_joined");
}

// The demo group from its item's menu: 小维 clicks 维斯演示群 in his group
// tab and chooses 邀请好友加入; 小斯, on line, accepts, and the group shows
// in his group tab.
TEST_F(SharedGroups, AMemberInvitesAFriendIntoTheDemoGroupFromItsMenu) {
  HWND panelB = LogInB();
  ASSERT_NE(panelB, nullptr);
  testsupport::Click(testsupport::FindDescendantById(panelA, IDC_TAB_GROUPS));
  HWND groupTree = testsupport::FindDescendantById(panelA, IDC_GROUP_TREE);
  ASSERT_NE(groupTree, nullptr);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return ::IsWindowVisible(groupTree) != FALSE; }, 5000));
  // The group's item is the tab's first: tried at the first rows' heights
  // until the dialog names it.
  HWND dialog = nullptr;
  for (int y = 10; y <= 70 && !dialog; y += 12) {
    ::PostMessageA(groupTree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
    ::PostMessageA(groupTree, WM_LBUTTONUP, 0, MAKELPARAM(60, y));
    ::PostMessageA(::GetParent(groupTree), WM_COMMAND, ID_GROUP_INVITE, 0);
    HWND shown = testsupport::WaitForProcessWindow(a.Pid(), [](HWND h) {
      return ::IsWindowVisible(h) && GetText(h) == "邀请好友加入群";
    }, 2000, a.Process());
    if (shown && GetText(::GetDlgItem(shown, IDC_IM_GROUP)).find("20001") != std::string::npos) dialog = shown;
    else if (shown) ::PostMessageA(shown, WM_COMMAND, IDCANCEL, 0);
  }
  ASSERT_NE(dialog, nullptr) << "the group item's 邀请好友加入 did not open the dialog for 20001";
  HWND friends = ::GetDlgItem(dialog, IDC_IM_FRIENDS);
  ASSERT_EQ(1, ::SendMessageA(friends, LB_GETCOUNT, 0, 0));  // 小斯
  ::SendMessageA(friends, LB_SETSEL, TRUE, 0);
  testsupport::SaveScreenshot(dialog, "shared_groups_invite_demo_group");
  CVeskRoad::Press(dialog, IDOK);

  HWND invitation = OpenNoticeUntil(b, panelB, [](HWND h) { return GetText(h) == "好友邀请"; });
  ASSERT_NE(invitation, nullptr) << "10005 got no invitation";
  EXPECT_NE(GetText(::GetDlgItem(invitation, testids::kInvitationText)).find("维斯演示群(20001)"), std::string::npos);
  CVeskRoad::Press(invitation, IDOK);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CommunityIn(ReadAll(captureB), "1252") == 20001; }, kWait))
      << "10005 did not ask for the group's data: not joined";
  testsupport::Click(testsupport::FindDescendantById(panelB, IDC_TAB_GROUPS));
  testsupport::WaitUntilPictureSettles(panelB, 300, 5000);
  testsupport::SaveScreenshot(panelB, "shared_groups_demo_group_tab");
  EXPECT_NE(OpenTipSaying(a, panelA, "同意加入"), nullptr) << "10001 did not hear the answer";
}

}  // namespace
