// The settings manager's dialogs on the test display: what they show from
// the data model, what they store, and what they report to the sink.
#include <VeskAfx.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AfxTestHooks.h"
#include "LogSinks.h"
#include "CCurrentUser.h"
#include "CInviteMembersDlg.h"
#include "CSettingInit.h"
#include "CSettingManager.h"
#include "ISettingEventSink.h"
#include "ISystemFacade.h"
#include "ImCommunityRecords.h"
#include "ImFindRecords.h"
#include "SettingDialogs.h"
#include "WindowDriver.h"
#include "../res/PravelResource.h"

namespace {

using testsupport::GetText;
using testsupport::PumpFor;
using testsupport::SaveScreenshot;

// Writes each notification as a line of text in events, so a test can compare the whole sequence
// at once; JoinGroup and OnGroupInfoChanged only return fixed values and record nothing.
class CRecordingSink : public ISettingEventSink {
 public:
  // Only the first argument is recorded; the second is ignored.
  void OnFriendInfoShown(int32_t a, int32_t) override { events.push_back("shown " + std::to_string(a)); }
  void OnConfigSaved(int32_t a) override { events.push_back("config " + std::to_string(a)); }
  void OnFaceSettingChanged() override { events.push_back("face"); }
  void OnStyleChanged(uint32_t kind) override { events.push_back("style " + std::to_string(kind)); }
  void OnSignatureEdited(const char* text) override { events.push_back(std::string("signature ") + text); }
  int8_t JoinGroup(_STRU_FIND_COMMUNITY_INFO*) override { return 0; }
  bool OnGroupInfoChanged(int32_t, int32_t) override { return false; }
  std::vector<std::string> events;
};

// The group interface: keeps the invitations sent and whose groups were asked for.
class CInvitations : public ISystemCommunity {
 public:
  // One record per SendCommunityAnswer call: the group, the invited user taken from i64Value, the
  // inviter taken from i64UserId, and the text.
  struct tagSent {
    int32_t group;
    int64_t invited, inviter;
    std::string text;
  };
  std::vector<tagSent> sent;
  int SendCommunityAnswer(_STRU_COMMUNITY_ANSWER_RQ* r) override {
    sent.push_back({r->nCommunityId, r->i64Value, r->i64UserId, r->strText.str()});
    // Each answer reports success with 1; the other requests return 0 and keep nothing.
    return 1;
  }
  void RequestCommunityList() override {}
  void RequestCommunityData(int32_t) override {}
  void RequestCommunityMembers(int32_t) override {}
  void RequestCommunityState(int32_t) override {}
  void SetCommunityValue(int32_t, int32_t, int32_t, uint8_t) override {}
  int SendCommunityChat(_STRU_CMM_CHAT_CM*) override { return 0; }
  int SendCommunity502(_STRU_BASE*) override { return 0; }
  int JoinCommunity(_STRU_COMMUNITY_JOIN_RQ*) override { return 0; }
  int AskJoinCommunity(_STRU_COMMUNITY_JOIN_ASK_RQ*) override { return 0; }
  int AnswerJoinRequest(_STRU_COMMUNITY_JOIN_ANSWER_RQ*) override { return 0; }
  int AnswerInvitation(_STRU_COMMUNITY_INVITE_ANSWER_RQ*) override { return 0; }
  int SendCommunity512(_STRU_BASE*) override { return 0; }
  int SendCommunity514(_STRU_BASE*) override { return 0; }
  int SendCommunityRequest(_STRU_COMMUNITY_REQUEST_RQ*) override { return 0; }
  int QuitCommunity(_STRU_COMMUNITY_QUIT_RQ*) override { return 0; }
  int CreateCommunity(_STRU_CREATE_COMMUNITY_RQ*) override { return 0; }
  // The users whose group lists were asked for, in order, so a test can see that a profile asks
  // only once.
  std::vector<int64_t> askedGroupsOf;
  void RequestUserCommunities(int64_t id) override { askedGroupsOf.push_back(id); }
  int SendCommunityConfig(_STRU_COMMUNITY_CONFIG_RQ*) override { return 0; }
  int SendCommunity525(_STRU_BASE*) override { return 0; }
  int SetCommunity(_STRU_COMMUNITY_SET_RQ*) override { return 0; }
  int SendCommunity534(_STRU_BASE*) override { return 0; }
  int SendCommunity532(_STRU_BASE*) override { return 0; }
  int SendCommunityClass(_STRU_COMMUNITY_CLASS_RQ*) override { return 0; }
  int SendCommunity527(_STRU_BASE*) override { return 0; }
  int SendCommunity529(_STRU_BASE*) override { return 0; }
  void NotifyCommunityMembers(int32_t) override {}
};

// Each test gets a current user 10001 with a nickname, a signature, face 3 and province "1",
// installed through the start-up holder, and a manager that reports to the recording sink. Test
// hooks are enabled and reset before each test, which lets tests count message boxes with
// AfxTestGetBoxes, and a log sink echoes the framework's log lines to stderr. TearDown undoes
// these steps in reverse order.
class SettingDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    CUserPrimaryInfo* own = user.GetUserInfo()->GetUserPrimaryInfo();
    own->SetUserId(10001);
    own->SetNickName("小维");
    own->SetEmotion("旧签名");
    // Face 3 is what the face chooser must preselect.
    own->SetFace(3);
    // Province "1" decides which cities fill the city box of the personal information dialog.
    user.GetUserInfo()->GetDetails().strProvince = "1";
    CSettingInit::SetCurrentUser(&user);
    manager.SetEventSink(&sink);
    // The returned id is the handle TearDown needs to remove this sink again.
    m_logId = AddLogSink("afx", [](void*, int, const char*, const char* line) { fprintf(stderr, "afx: %s\n", line); },
                         nullptr);
  }
  void TearDown() override {
    CSettingInit::SetCurrentUser(nullptr);
    CSettingInit::SetCommunityPtr(nullptr);
    RemoveLogSink(m_logId);
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
  }
  int m_logId = 0;
  CCurrentUser user;
  CRecordingSink sink;
  // Declared after user and sink, so the manager is destroyed before the sink and user it was
  // given.
  CSettingManager manager;
};

TEST_F(SettingDialogs, PersonalInformationIsShownStoredAndReported) {
  manager.ShowSetPersonalInfoDlg();
  CPersonalInfoDlg* dlg = manager.GetPersonalInfoDlg();
  ASSERT_TRUE(dlg && dlg->IsWindowVisible());
  HWND h = dlg->m_hWnd;
  EXPECT_EQ("10001", GetText(::GetDlgItem(h, IDC_PI_ID)));
  EXPECT_EQ("小维", GetText(::GetDlgItem(h, IDC_PI_NICK)));
  EXPECT_EQ("旧签名", GetText(::GetDlgItem(h, IDC_PI_SIGNATURE)));
  EXPECT_GT(::SendDlgItemMessageA(h, IDC_PI_PROVINCE, CB_GETCOUNT, 0, 0), 10);
  EXPECT_GT(::SendDlgItemMessageA(h, IDC_PI_CITY, CB_GETCOUNT, 0, 0), 1);  // the cities of province 1
  SaveScreenshot(h, "settings_personal_info");

  // A blank nickname is refused and nothing is stored or sent.
  testsupport::SetText(::GetDlgItem(h, IDC_PI_NICK), "   ");
  // Apply refuses a nickname that is only blanks; the one message box and the empty event list
  // show that it neither stored nor reported anything.
  EXPECT_FALSE(dlg->Apply());
  EXPECT_EQ(1u, AfxTestGetBoxes().size());
  EXPECT_TRUE(sink.events.empty());

  testsupport::SetText(::GetDlgItem(h, IDC_PI_NICK), "新名字");
  testsupport::SetText(::GetDlgItem(h, IDC_PI_SIGNATURE), "新签名");
  ::SendDlgItemMessageA(h, IDC_PI_SEX, CB_SETCURSEL, 0, 0);  // 男
  ::CheckDlgButton(h, IDC_PI_INTEREST_FIRST + 2, BST_CHECKED);
  SYSTEMTIME birthday = {};
  birthday.wYear = 1990;
  birthday.wMonth = 5;
  birthday.wDay = 4;
  ::SendDlgItemMessageA(h, IDC_PI_BIRTHDAY, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&birthday));
  // OK applies the fields and hides the dialog; the user model is read back below.
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(dlg->IsWindowVisible());
  CUserInfo* own = user.GetUserInfo();
  EXPECT_EQ("新名字", own->GetUserPrimaryInfo()->GetNickName());
  EXPECT_EQ("新签名", own->GetUserPrimaryInfo()->GetEmotion());
  EXPECT_EQ(1, own->GetDetails().bySex) << "男 is a non-zero sex byte";
  EXPECT_EQ(4, own->GetDetails().nInterests);
  // The birthday is compared as the stored number, not as a date.
  EXPECT_EQ(32997, own->GetDetails().nBirthday);  // 1990-05-04
  // The signature changed, so its event comes first, followed by the configuration event.
  EXPECT_EQ((std::vector<std::string>{"signature 新签名", "config 1"}), sink.events);
  // Unchanged signature: only the configuration is reported.
  sink.events.clear();
  // Reopening fills the dialog from the now stored values, so OK finds the signature unchanged.
  manager.ShowSetPersonalInfoDlg();
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(std::vector<std::string>{"config 1"}, sink.events);
}

TEST_F(SettingDialogs, FaceChooserTakesAStandardFaceOrACopiedPicture) {
  manager.ShowSetPerFace();
  CFaceChooserDlg* dlg = manager.GetFaceDlg();
  ASSERT_TRUE(dlg && dlg->IsWindowVisible());
  // The chooser opens with the face the user already has.
  EXPECT_EQ(3, dlg->GetChoice());
  SaveScreenshot(dlg->m_hWnd, "settings_face_chooser");
  // The click on the button at offset 5 chooses standard face 5, which OK then stores with the
  // custom face flag left at 0.
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FC_FIRST + 5, BN_CLICKED), 0);
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(5, user.GetUserInfo()->GetUserPrimaryInfo()->GetFace());
  EXPECT_EQ(0, user.GetUserInfo()->GetUserPrimaryInfo()->GetCustomFace());
  // The face dialog reports the face change and then configuration 2, where the personal dialog
  // reported 1.
  EXPECT_EQ((std::vector<std::string>{"face", "config 2"}), sink.events);

  // Another file type is refused; a picture is copied under a safe name.
  // The program's folder: where the test program runs.
  char exe[MAX_PATH] = {0};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder = exe;
  // Cuts the path at its last backslash, leaving the program's folder.
  folder.resize(folder.find_last_of('\\'));
  std::string source = folder + "\\face test.bmp";
  HANDLE f = ::CreateFileA(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  DWORD written = 0;
  ::WriteFile(f, "BM", 2, &written, nullptr);
  ::CloseHandle(f);
  // The .exe name is refused by its type, before any copy is made.
  EXPECT_FALSE(dlg->ChooseCustomPicture(folder + "\\evil.exe"));
  ASSERT_TRUE(dlg->ChooseCustomPicture(source));
  // -1 marks a custom picture as the choice instead of a standard face.
  EXPECT_EQ(-1, dlg->GetChoice());
  sink.events.clear();
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  CUserPrimaryInfo* own = user.GetUserInfo()->GetUserPrimaryInfo();
  EXPECT_EQ(1, own->GetCustomFace());
  std::string name = own->GetCustomFaceFile();
  EXPECT_EQ(0u, name.find("10001_"));
  EXPECT_EQ(std::string::npos, name.find_first_of("\\/: "));
  // OK copies the picture into Images\CustomFace under the program's folder.
  std::string copy = folder + "\\Images\\CustomFace\\" + name;
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(copy.c_str()));
  ::DeleteFileA(copy.c_str());
  ::DeleteFileA(source.c_str());
}

TEST_F(SettingDialogs, SystemSettingsStoreTheOptionsAndReportTheChangedViews) {
  CConfig* config = user.GetConfig();
  // Both options start off so that ticking their boxes is a real change that must reach the
  // configuration.
  config->get_moStyleCfg()->set_mbOnlyOnlineUser(false);
  config->get_moStyleCfg()->Set_BlackGroupHide(false);
  manager.ShowSetSysInfoDlg();
  CSysSettingDlg* dlg = manager.GetSysSettingDlg();
  ASSERT_TRUE(dlg && dlg->IsWindowVisible());
  HWND h = dlg->m_hWnd;
  // The Enter send option is checked when nothing else has been chosen.
  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(h, IDC_SS_ENTER));
  SaveScreenshot(h, "settings_system");
  ::CheckDlgButton(h, IDC_SS_ONLINE_ONLY, BST_CHECKED);
  ::CheckDlgButton(h, IDC_SS_HIDE_BLACK, BST_CHECKED);
  ::CheckRadioButton(h, IDC_SS_ENTER, IDC_SS_CTRL_ENTER, IDC_SS_CTRL_ENTER);
  ::CheckRadioButton(h, IDC_SS_CLOSE_MIN, IDC_SS_CLOSE_QUIT, IDC_SS_CLOSE_QUIT);
  ::CheckDlgButton(h, IDC_SS_CLOSE_ASK, BST_UNCHECKED);
  ::CheckDlgButton(h, IDC_SS_AUTOPOP, BST_CHECKED);
  testsupport::SetText(::GetDlgItem(h, IDC_SS_AWAY_TEXT), "我离开一下");
  testsupport::SetText(::GetDlgItem(h, IDC_SS_FOLDER), "C:\\Recv");
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(dlg->IsWindowVisible());
  EXPECT_TRUE(config->get_moStyleCfg()->get_mbOnlyOnlineUser());
  EXPECT_TRUE(config->get_moStyleCfg()->Get_BlackGroupHide());
  // Picking the Ctrl+Enter radio button is stored as 2 in the chat configuration.
  EXPECT_EQ(2, config->get_moChatCfg()->get_mbyTCSendShotCutStyle());
  EXPECT_FALSE(config->get_moStyleCfg()->get_mbMinAtClose());
  EXPECT_FALSE(config->get_moStyleCfg()->Get_ShowAskQuitDlg());
  EXPECT_TRUE(config->get_moChatCfg()->get_mbEnableAutoPopWnd());
  EXPECT_EQ("我离开一下", config->get_moChatCfg()->get_LeftResponse());
  EXPECT_EQ("C:\\Recv", config->get_moChatCfg()->get_mstrAcpFilePath());
  // The dialog reports three changed view kinds, in exactly this order.
  EXPECT_EQ((std::vector<std::string>{"style 3", "style 6", "style 0"}), sink.events);
}

TEST_F(SettingDialogs, ProfilesAndDevicesAreShown) {
  // The group's profile opens in the profile dialog; its text names the group number.
  manager.ShowGrounpInfoDlg(900001);
  CProfileViewDlg* profile = manager.GetProfileDlg();
  ASSERT_TRUE(profile && profile->IsWindowVisible());
  EXPECT_NE(std::string::npos, GetText(::GetDlgItem(profile->m_hWnd, IDC_PV_TEXT)).find("900001"));
  // The friend's profile reuses the same dialog, so the profile pointer and its text control stay
  // valid.
  manager.ShowFriendInfoDlg(10005);
  HWND text = ::GetDlgItem(profile->m_hWnd, IDC_PV_TEXT);
  EXPECT_NE(std::string::npos, GetText(text).find("10005"));
  // User 10005 is not in the model yet, so only the number can be shown, not the nickname.
  EXPECT_EQ(std::string::npos, GetText(text).find("小斯"));
  // The server's details arrive while it is open: it shows them; news of
  // another user or after a group's profile replaced it change nothing.
  user.AddUser(new CFriendUser(10005, "小斯", 1), "我的好友");
  // News about a different user must not refresh the profile on screen.
  manager.UpdateFriendInfo(10002);
  EXPECT_EQ(std::string::npos, GetText(text).find("小斯"));
  manager.UpdateFriendInfo(10005);
  EXPECT_NE(std::string::npos, GetText(text).find("小斯"));
  // The sex byte reads as everywhere else: non-zero 男, zero 女.
  EXPECT_NE(std::string::npos, GetText(text).find("性别: 女")) << GetText(text);
  // Changes the friend in the model, so the next refresh must show the other sex.
  user.GetFriendFromAll("10005")->GetDetails().bySex = 1;
  manager.UpdateFriendInfo(10005);
  EXPECT_NE(std::string::npos, GetText(text).find("性别: 男")) << GetText(text);
  SaveScreenshot(profile->m_hWnd, "settings_profile_view");
  // A group's profile replaces the friend's, so the remark name update for 10005 that follows must
  // not show him.
  manager.ShowGrounpInfoDlg(900001);
  manager.UpdaeFreLocalName(10005);
  EXPECT_EQ(std::string::npos, GetText(text).find("小斯"));
  manager.ShowAudioSettingDlg();
  CAVSettingDlg* av = manager.GetAVSettingDlg();
  ASSERT_TRUE(av && av->IsWindowVisible());
  // The audio and video dialog shows a note text that is not empty.
  EXPECT_FALSE(GetText(::GetDlgItem(av->m_hWnd, IDC_AV_NOTE)).empty());
  SaveScreenshot(av->m_hWnd, "settings_audio_video");
}

// A friend's profile asks for his groups and lists them when the answer
// comes; answers about somebody else, or after another profile replaced it,
// change nothing.
TEST_F(SettingDialogs, AFriendsProfileListsHisGroupsWhenTheyArrive) {
  CInvitations community;
  CSettingInit::SetCommunityPtr(&community);
  user.AddUser(new CFriendUser(10005, "小斯", 1), "我的好友");
  manager.ShowFriendInfoDlg(10005);
  // Opening a friend's profile asks for his groups exactly once.
  EXPECT_EQ(std::vector<int64_t>{10005}, community.askedGroupsOf);
  CProfileViewDlg* profile = manager.GetProfileDlg();
  ASSERT_TRUE(profile && profile->IsWindowVisible());
  HWND text = ::GetDlgItem(profile->m_hWnd, IDC_PV_TEXT);
  // Builds a group answer for a user with a result byte and a list of groups; the unique_ptr frees
  // the answer when the statement that uses it ends.
  auto answer = [](int64_t id, uint8_t result, std::vector<std::pair<int32_t, const char*>> groups) {
    auto* rs = new _STRU_FIND_USER_COMMUNITY_RS;
    rs->i64UserId = id;
    rs->byResult = result;
    for (const auto& g : groups) {
      auto* item = new _STRU_FIND_COMMUNITY_INFO;
      item->nCommunityId = g.first;
      item->strName = g.second;
      rs->lstCommunities.Add(item);
    }
    return std::unique_ptr<_STRU_FIND_USER_COMMUNITY_RS>(rs);
  };
  // An answer about another user adds no group line.
  manager.UpdateFriendCommunity(answer(10002, 1, {{20001, "别人的群"}}).get());
  EXPECT_EQ(std::string::npos, GetText(text).find("所在群"));
  // The line break inside the second group's name is shown as two spaces, so it cannot split the
  // list: "北京\r\n同学群" appears as "北京  同学群".
  manager.UpdateFriendCommunity(answer(10005, 1, {{20001, "维斯演示群"}, {900002, "北京\r\n同学群"}}).get());
  std::string shown = GetText(text);
  EXPECT_NE(std::string::npos, shown.find("小斯")) << shown;
  EXPECT_NE(std::string::npos, shown.find("所在群: \r\n    维斯演示群 (20001)\r\n    北京  同学群 (900002)\r\n")) << shown;
  SaveScreenshot(profile->m_hWnd, "settings_profile_groups");
  // The groups stay when the friend's details are refreshed.
  manager.UpdateFriendInfo(10005);
  EXPECT_NE(std::string::npos, GetText(text).find("维斯演示群 (20001)"));
  // Result 1 with no groups shows the group line with "无".
  manager.UpdateFriendCommunity(answer(10005, 1, {}).get());
  EXPECT_NE(std::string::npos, GetText(text).find("所在群: 无"));
  // Result 2 removes the group line altogether.
  manager.UpdateFriendCommunity(answer(10005, 2, {}).get());
  EXPECT_EQ(std::string::npos, GetText(text).find("所在群"));
  // After a group's profile replaces the friend's, a late answer about the friend changes nothing.
  manager.ShowGrounpInfoDlg(900001);
  manager.UpdateFriendCommunity(answer(10005, 1, {{20001, "维斯演示群"}}).get());
  EXPECT_EQ(std::string::npos, GetText(text).find("所在群"));
  // Refreshing the details and the answers did not send any new group request.
  EXPECT_EQ(std::vector<int64_t>{10005}, community.askedGroupsOf);
}

TEST_F(SettingDialogs, InvitingFriendsSendsOneInvitationToEachTickedFriend) {
  CInvitations community;
  CSettingInit::SetCommunityPtr(&community);
  struct {
    int64_t id;
    const char* nick;
    const char* group;
  } users[] = {{10002, "回声", "我的好友"}, {10003, "青青", "我的好友"}, {10004, "路人", "陌生人"},
               {10005, "小斯", "同学"}, {10006, "坏人", "黑名单"}};
  for (const auto& u : users) user.AddUser(new CFriendUser(u.id, u.nick, 1), u.group);
  // 回声 has a remark name: he is listed by it, as the friend list shows him.
  user.GetFriendFromAll("10002")->GetUserPrimaryInfo()->SetLocalName("阿声");
  auto* group = new CCommunity(20001, "维斯演示群", 0);
  group->AddMember(new CCommunityMemberInfo(20001, 10001));
  group->AddMember(new CCommunityMemberInfo(20001, 10003));
  ASSERT_TRUE(user.AddCommunity(group));

  manager.ShowRequestMemberDlg(20001);
  CInviteMembersDlg* dlg = manager.GetInviteMembersDlg();
  ASSERT_TRUE(dlg && dlg->IsWindowVisible());
  HWND h = dlg->m_hWnd;
  EXPECT_NE(std::string::npos, GetText(::GetDlgItem(h, IDC_IM_GROUP)).find("维斯演示群(20001)"));
  // Friends outside the group only: not the member, the stranger or the black-listed.
  HWND list = ::GetDlgItem(h, IDC_IM_FRIENDS);
  ASSERT_EQ(2, ::SendMessageA(list, LB_GETCOUNT, 0, 0));
  char line[64] = {0};
  ::SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
  // Each entry reads as the shown name followed by the user id in brackets.
  EXPECT_STREQ("阿声(10002)", line);
  ::SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
  EXPECT_STREQ("小斯(10005)", line);
  // With remark names off, nicknames, as the list then shows them.
  user.GetConfig()->get_moStyleCfg()->set_mbRemarkName(false);
  // Showing the dialog again rebuilds the list, so the new remark name setting takes effect.
  manager.ShowRequestMemberDlg(20001);
  ::SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
  EXPECT_STREQ("回声(10002)", line);
  user.GetConfig()->get_moStyleCfg()->set_mbRemarkName(true);
  // Remark names are switched back on and the list rebuilt before the selection steps below.
  manager.ShowRequestMemberDlg(20001);

  // Nobody ticked: a message, nothing sent, the dialog stays.
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  // With nobody ticked, OK shows one message box, sends nothing and leaves the dialog open.
  EXPECT_EQ(1u, AfxTestGetBoxes().size());
  EXPECT_TRUE(community.sent.empty());
  EXPECT_TRUE(dlg->IsWindowVisible());

  ::SendMessageA(list, LB_SETSEL, TRUE, 0);
  ::SendMessageA(list, LB_SETSEL, TRUE, 1);
  // The blanks around the text are trimmed before sending, so each invitation carries "快来".
  testsupport::SetText(::GetDlgItem(h, IDC_IM_TEXT), "  快来  ");
  SaveScreenshot(h, "settings_invite_members");
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(dlg->IsWindowVisible());
  // One invitation per ticked friend, in list order.
  ASSERT_EQ(2u, community.sent.size());
  EXPECT_EQ(10002, community.sent[0].invited);
  EXPECT_EQ(10005, community.sent[1].invited);
  for (const auto& s : community.sent) {
    EXPECT_EQ(20001, s.group);
    EXPECT_EQ(10001, s.inviter);
    EXPECT_EQ("快来", s.text);
  }
  // Shown again for a group the model does not know: nobody to invite, nothing sent.
  community.sent.clear();
  // Group 777 is unknown to the model, so the friend list comes up empty.
  manager.ShowRequestMemberDlg(777);
  EXPECT_EQ(0, ::SendMessageA(list, LB_GETCOUNT, 0, 0));
  ::SendMessageA(list, LB_SETSEL, TRUE, 0);
  // Selecting an index in the empty list ticks nobody, so Invite sends nothing and returns 0.
  EXPECT_EQ(0, dlg->Invite());
  EXPECT_TRUE(community.sent.empty());
  // Clears the group interface before the local object goes out of scope.
  CSettingInit::SetCommunityPtr(nullptr);
}

}  // namespace
