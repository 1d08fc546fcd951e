// Groups through the service program with two real Vesk.exe: 小维 creates a
// group in the find wizard and, from the notice of its creation, invites
// 小斯, who is not logged in yet; 小斯 logs in, gets the invitation, accepts
// it and is a member: his client asks for the group's data, and the group is
// still his after the service restarts. 小维 hears the yes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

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
    "[account 10001]\n"
    "password.salt=ada07407e54c685b\n"
    "password.sha256=87e9258762f9e8db1190949fdcd47e417ebeb480ebcf4d8b6b1c24bffd444594\n"
    "nickname=小维\nface=1\ngroups=我的好友\nfriend=10005,我的好友,\n"
    "[account 10005]\n"
    "password.salt=1738dcbde7e599a9\n"
    "password.sha256=9bc4bef86574c3b1abaa83ad4300471d4879296d25abf640cbc58c8d7db2f9e4\n"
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

TEST(SharedGroups, AFriendInvitedIntoANewGroupAcceptsAndStaysAMemberAfterARestart) {
  std::string folder = testsupport::ProgramFolder();
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  sharedtest::RemoveLocalLists(folder);
  std::string data = testoutput::Path("shared_groups_data");
  std::string settings = testoutput::Path("shared_groups.ini");
  ASSERT_FALSE(data.empty());
  sharedtest::RemoveServiceData(data);
  {
    std::ofstream out(settings, std::ios::binary | std::ios::trunc);
    out << kSettings;
  }
  std::string captureA = testoutput::Path("shared_groups_10001.capture");
  std::string captureB = testoutput::Path("shared_groups_10005.capture");
  ::DeleteFileA(captureA.c_str());
  ::DeleteFileA(captureB.c_str());

  CServiceProcess service;
  ASSERT_TRUE(service.Start(folder, data, 0, kWait, settings));
  uint16_t port = service.Port();
  CVeskClient a;
  ASSERT_TRUE(a.Start(folder, captureA));
  ASSERT_TRUE(a.LogInThroughService("127.0.0.1", port, "10001", "demo", kWait));
  HWND panelA = a.WaitForPanel(kWait);
  ASSERT_NE(panelA, nullptr);
  a.PlacePanel(true);

  // 创建群 of the group tab's menu: category page, settings page, done.
  HWND groupTree = testsupport::FindDescendantById(panelA, IDC_GROUP_TREE);
  ASSERT_NE(groupTree, nullptr);
  ::PostMessageA(::GetParent(groupTree), WM_COMMAND, 0x80BB, 0);
  HWND wizard = WaitForTitle(a, "查找联系人/群");
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(CVeskRoad::ChooseGroupCategory(wizard, 1090));
  ASSERT_TRUE(CVeskRoad::NameNewGroup(wizard, "路上同学"));

  // The service made it; the notice's tip offers 邀请好友加入.
  HWND tip = OpenTipSaying(a, panelA, "创建群成功");
  ASSERT_NE(tip, nullptr) << "no notice of the new group";
  int32_t made = CommunityIn(ReadAll(captureA), "1252");
  EXPECT_GE(made, 30001) << "10001 did not ask for the new group's data";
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
  CVeskClient b;
  ASSERT_TRUE(b.Start(folder, captureB));
  ASSERT_TRUE(b.LogInThroughService("127.0.0.1", port, "10005", "demo", kWait));
  HWND panelB = b.WaitForPanel(kWait);
  ASSERT_NE(panelB, nullptr);
  b.PlacePanel(false);
  HWND invitation = OpenNoticeUntil(b, panelB, [](HWND h) { return GetText(h) == "好友邀请"; });
  ASSERT_NE(invitation, nullptr) << "10005 got no invitation";
  std::string asked = GetText(::GetDlgItem(invitation, 1217));
  EXPECT_NE(asked.find("路上同学"), std::string::npos) << asked;
  EXPECT_NE(asked.find("小维(10001)"), std::string::npos) << asked;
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
  testsupport::PumpFor(1000);
  testsupport::SaveScreenshot(panelB, "shared_groups_member_tab");

  // After a restart of the service and of 小斯's client the group is his.
  b.Stop();
  service.Kill();
  ::DeleteFileA(captureB.c_str());
  ASSERT_TRUE(service.Start(folder, data, port, kWait, settings));
  CVeskClient again;
  ASSERT_TRUE(again.Start(folder, captureB));
  ASSERT_TRUE(again.LogInThroughService("127.0.0.1", port, "10005", "demo", kWait));
  ASSERT_NE(again.WaitForPanel(kWait), nullptr);
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    std::string capture = ReadAll(captureB);
    return capture.find("1252 community=" + std::to_string(made)) != std::string::npos;
  }, kWait)) << "the group is not in 10005's list after the restart";

  again.Stop();
  a.Stop();
  service.Kill();
  sharedtest::RemoveServiceData(data);
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  sharedtest::RemoveLocalLists(folder);
}

}  // namespace
