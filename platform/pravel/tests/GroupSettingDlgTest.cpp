// The group settings dialog on the test display: what each role may change,
// the requests its buttons send through the real command facade, and what a
// success stores and shows.
#include <VeskAfx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AfxTestHooks.h"
#include "CCurrentUser.h"
#include "CGroupSettingDlg.h"
#include "CSettingInit.h"
#include "CSettingManager.h"
#include "CSystemFacade.h"
#include "CoreTestDoubles.h"
#include "ISettingEventSink.h"
#include "WindowDriver.h"

namespace {

using testsupport::Click;
using testsupport::GetText;
using testsupport::SaveScreenshot;
using testsupport::SetText;

// A group and three members: the signed-in user (kOwn, set as owner and manager in SetUp), a
// second member and a plain member.
const int32_t kGroup = 20001;
const int64_t kOwn = 10001, kEcho = 10002, kPlain = 10003;

// Ignores every event except group info changes, whose group ids it collects so a test can see
// which groups the manager reported.
class CGroupSink : public ISettingEventSink {
 public:
  void OnFriendInfoShown(int32_t, int32_t) override {}
  void OnConfigSaved(int32_t) override {}
  void OnFaceSettingChanged() override {}
  void OnStyleChanged(uint32_t) override {}
  void OnSignatureEdited(const char*) override {}
  int8_t JoinGroup(_STRU_FIND_COMMUNITY_INFO*) override { return 0; }
  bool OnGroupInfoChanged(int32_t group, int32_t) override {
    changed.push_back(group);
    return true;
  }
  std::vector<int32_t> changed;
};

class GroupSettingDlg : public ::testing::Test {
 protected:
  // Builds a group with three members, owned and managed by the signed-in user, and gives it to
  // the current user. The manager is wired to the real facade over a fake core, so each button's
  // request is captured as text in core.sent.
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    user.GetUserInfo()->GetUserPrimaryInfo()->SetUserId(kOwn);
    auto* group = new CCommunity(kGroup, "维斯演示群", 0);
    group->SetOwnerIdText("10001");
    group->Managers().push_back(kOwn);
    group->SetBriefIntroduction("演示用的群");
    group->SetCommunityBulletin("旧公告");
    const struct { int64_t id; const char* nick; } members[] = {{kOwn, "小维"}, {kEcho, "回声"}, {kPlain, "路人"}};
    for (const auto& m : members) {
      auto* info = new CCommunityMemberInfo(kGroup, m.id);
      info->SetNickName(m.nick);
      group->AddMember(info);
    }
    user.AddCommunity(group);
    CSettingInit::SetCurrentUser(&user);
    facade.SetMsgtoIM(&core);
    CSettingInit::SetCommunityPtr(&facade);
    manager.SetEventSink(&sink);
  }
  void TearDown() override {
    // Clears the global pointers so a later test never reaches this fixture's destroyed user and
    // facade.
    CSettingInit::SetCurrentUser(nullptr);
    CSettingInit::SetCommunityPtr(nullptr);
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
  }
  CCommunity* Group() { return user.GetCommunityByID(kGroup); }
  CGroupSettingDlg* Show() {
    // Goes through the same entry point as the UI. Null means the settings dialog was not made or
    // not shown, as when the profile fallback is taken.
    manager.ShowGrounpInfoDlg(kGroup);
    CGroupSettingDlg* dlg = manager.GetGroupSettingDlg();
    return dlg && dlg->IsWindowVisible() ? dlg : nullptr;
  }
  // What went to the core since the last call.
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    // Swapping empties core.sent, so the next call starts from nothing.
    sent.swap(core.sent);
    return sent;
  }
  bool Enabled(CGroupSettingDlg* dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, id)) != 0; }
  bool ReadOnly(CGroupSettingDlg* dlg, int id) {
    return (::GetWindowLongA(::GetDlgItem(dlg->m_hWnd, id), GWL_STYLE) & ES_READONLY) != 0;
  }
  // Reads a member list row by index into a 256-byte buffer.
  std::string Row(CGroupSettingDlg* dlg, int index) {
    char text[256] = "";
    ::SendDlgItemMessageA(dlg->m_hWnd, IDC_GS_MEMBERS, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
  }

  CCurrentUser user;
  FakeCore core;
  CSystemFacade facade;
  CGroupSink sink;
  CSettingManager manager;
};

// The owner gets editable fields. Each change is sent at once, but it is stored only when the
// matching success notification arrives.
TEST_F(GroupSettingDlg, TheOwnerChangesTheBulletinManagersAndJoinPolicy) {
  CGroupSettingDlg* dlg = Show();
  ASSERT_NE(dlg, nullptr);
  HWND h = dlg->m_hWnd;
  EXPECT_EQ("维斯演示群", GetText(::GetDlgItem(h, IDC_GS_NAME)));
  EXPECT_EQ("旧公告", GetText(::GetDlgItem(h, IDC_GS_BULLETIN)));
  EXPECT_EQ("小维(10001) [群主]", Row(dlg, 0));
  EXPECT_FALSE(ReadOnly(dlg, IDC_GS_BULLETIN));
  EXPECT_TRUE(Enabled(dlg, IDC_GS_SAVE_INFO));

  SetText(::GetDlgItem(h, IDC_GS_BULLETIN), "明晚八点开会");
  Click(::GetDlgItem(h, IDC_GS_SAVE_INFO));
  std::vector<std::string> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].rfind("525 community=20001", 0), 0u) << sent[0];
  EXPECT_NE(sent[0].find("bulletin=明晚八点开会"), std::string::npos) << sent[0];
  EXPECT_EQ("旧公告", Group()->GetCommunityBulletin()) << "stored only when the server agrees";
  // The success notification copies the bulletin into the group, reports the group to the sink and
  // sets the status text.
  manager.ChangeCommunityBaseInfoSuccess(kGroup);
  EXPECT_EQ("明晚八点开会", Group()->GetCommunityBulletin());
  EXPECT_EQ(sink.changed, std::vector<int32_t>{kGroup}) << "the group window and item are told";
  EXPECT_EQ("群资料已修改", GetText(::GetDlgItem(h, IDC_GS_STATUS)));

  // Another group's success leaves this dialog alone.
  manager.ChangeCommunitySubAdminSuccessRS(kGroup + 1);
  // Selecting the plain member offers to promote him. After the success, his row gains the manager
  // tag and the button text flips.
  dlg->SelectMember(kPlain);
  EXPECT_EQ("设为管理员", GetText(::GetDlgItem(h, IDC_GS_MANAGER)));
  Click(::GetDlgItem(h, IDC_GS_MANAGER));
  EXPECT_EQ(Sent(), std::vector<std::string>{"527 community=20001 member=10003 manager=1"});
  manager.ChangeCommunitySubAdminSuccessRS(kGroup);
  EXPECT_TRUE(Group()->IsManager(kPlain));
  EXPECT_EQ("路人(10003) [管理员]", Row(dlg, 2));
  EXPECT_EQ("取消管理员", GetText(::GetDlgItem(h, IDC_GS_MANAGER)));

  ::CheckRadioButton(h, IDC_GS_JOIN_ANY, IDC_GS_JOIN_NONE, IDC_GS_JOIN_VERIFY);
  Click(::GetDlgItem(h, IDC_GS_SAVE_JOIN));
  EXPECT_EQ(Sent(), std::vector<std::string>{"532 community=20001 policy=1"});
  manager.ChangeCommunityValidInfoSuccess(kGroup);
  EXPECT_EQ(Group()->GetJoinPolicy(), 1);

  // The owner cannot name himself; the hand-over waits for the server.
  dlg->SelectMember(kOwn);
  EXPECT_FALSE(Enabled(dlg, IDC_GS_MANAGER));
  EXPECT_FALSE(dlg->HandOver());
  dlg->SelectMember(kEcho);
  SaveScreenshot(h, "settings_group");
  // The hand-over request names the selected member. On success the owner id moves and the former
  // owner stays a manager.
  Click(::GetDlgItem(h, IDC_GS_HAND_OVER));
  EXPECT_EQ(Sent(), std::vector<std::string>{"514 community=20001 member=10002"});
  manager.ChangeCommunityManagerSuccessRS(kGroup);
  EXPECT_EQ("10002", Group()->GetOwnerIdText());
  EXPECT_TRUE(Group()->IsManager(kOwn));
  EXPECT_FALSE(Enabled(dlg, IDC_GS_HAND_OVER)) << "a manager hands nothing over";
  EXPECT_TRUE(Enabled(dlg, IDC_GS_SAVE_INFO));

  // Closing hides the dialog without destroying it.
  manager.CloseCommunitySetting(kGroup);
  EXPECT_FALSE(dlg->IsWindowVisible());
}

// Here kEcho owns and manages the group, so the signed-in user is a plain member. Every group-wide
// control is disabled, and its method returns false without sending anything.
TEST_F(GroupSettingDlg, APlainMemberSetsOnlyHisOwnMessageSettings) {
  Group()->SetOwnerIdText("10002");
  Group()->Managers().assign(1, kEcho);
  CGroupSettingDlg* dlg = Show();
  ASSERT_NE(dlg, nullptr);
  HWND h = dlg->m_hWnd;
  EXPECT_TRUE(ReadOnly(dlg, IDC_GS_BULLETIN));
  // The control id is printed on a failure so it shows which control was still enabled.
  for (int id : {IDC_GS_SAVE_INFO, IDC_GS_SAVE_JOIN, IDC_GS_JOIN_VERIFY}) EXPECT_FALSE(Enabled(dlg, id)) << id;
  EXPECT_FALSE(dlg->SaveInfo());
  EXPECT_FALSE(dlg->SaveJoinPolicy());
  dlg->SelectMember(kPlain);
  EXPECT_FALSE(Enabled(dlg, IDC_GS_MANAGER));
  EXPECT_FALSE(dlg->ToggleManager());
  EXPECT_TRUE(Sent().empty());

  // Following a member goes out at once with the settings as they stand.
  Click(::GetDlgItem(h, IDC_GS_FOLLOW));
  EXPECT_EQ(Sent(), std::vector<std::string>{"529 community=20001 setting=0 filter=0 followed=[10003]"});
  manager.ChangeCommunityAttentionSuccessRS(kGroup);
  EXPECT_TRUE(Group()->IsAttentionFrd(kPlain));
  EXPECT_EQ("路人(10003) ★", Row(dlg, 2));

  // Only followed members get through; a new receive mode goes out as the
  // group item's menu sends it and is kept at once.
  ::CheckRadioButton(h, IDC_GS_MSG_ALL, IDC_GS_MSG_BLOCK, IDC_GS_MSG_FILTER);
  ::CheckDlgButton(h, IDC_GS_FILTER_FOLLOWED, BST_CHECKED);
  ::SendDlgItemMessageA(h, IDC_GS_RECV_MODE, CB_SETCURSEL, 2, 0);
  // One save sends two requests: the receive mode first, stored at once, then the follow and
  // filter request, whose values wait for the success notification.
  Click(::GetDlgItem(h, IDC_GS_SAVE_MSG));
  std::vector<std::string> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].rfind("531 ", 0), 0u);
  EXPECT_NE(sent[0].find("recvmode=2"), std::string::npos) << sent[0];
  EXPECT_EQ(sent[1], "529 community=20001 setting=1 filter=8 followed=[10003]");
  EXPECT_EQ(Group()->GetRecvMode(), 2);
  manager.ChangeCommunityAttentionSuccessRS(kGroup);
  EXPECT_EQ(Group()->GetMessageSetting(), 1);
  EXPECT_EQ(Group()->GetMessageFilter(), 8);
  EXPECT_TRUE(sink.changed.empty()) << "the own settings change nothing others see";

  // The own card: sent, kept when the server agrees.
  SetText(::GetDlgItem(h, IDC_GS_CARD), "小维同学");
  Click(::GetDlgItem(h, IDC_GS_SAVE_CARD));
  EXPECT_EQ(Sent(), std::vector<std::string>{"512 community=20001 card=小维同学"});
  // The own card stays empty until the server agrees.
  EXPECT_EQ(Group()->GetMemberInfo(kOwn)->Card(0), "");
  manager.ChangeCommunityCardInfoSuccess(kGroup);
  EXPECT_EQ(Group()->GetMemberInfo(kOwn)->Card(0), "小维同学");
  EXPECT_EQ("小维同学", GetText(::GetDlgItem(h, IDC_GS_CARD)));
}

// For a group the user is not in, no settings dialog is made and the read-only profile is shown
// instead.
TEST_F(GroupSettingDlg, AGroupTheUserIsNotInShowsItsProfile) {
  manager.ShowGrounpInfoDlg(kGroup + 5);
  EXPECT_EQ(manager.GetGroupSettingDlg(), nullptr);
  ASSERT_NE(manager.GetProfileDlg(), nullptr);
  EXPECT_TRUE(manager.GetProfileDlg()->IsWindowVisible());
}

}  // namespace
