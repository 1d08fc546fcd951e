// The controller's services for outside windows: adding a user as a friend
// by the user's policy, joining a group by its card, the group request, the
// settings sink's style changes, and what reaches the settings dialogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <AfxTestHooks.h>

#include "CChatReactions.h"
#include "CDownLoadManager.h"
#include "CShowOtherDlgReactions.h"
#include "CSystemFacade.h"
#include "CTabPurview.h"
#include "ControllerFakes.h"
#include "CoreGlobals.h"
#include "CoreTestDoubles.h"
#include "Dunmark.h"
#include "ImFindRecords.h"

namespace {

// Fixture with friends 20000 to 20003 whose add policy equals id minus 20000, all with face 8 and
// status 3, and group 30001 of class 11005; the facade serves as community, config and main link,
// and the hooks record message boxes instead of showing them.
class ShowOtherDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    user.reset(new CCurrentUser);
    CUserPrimaryInfo* own = user->GetUserInfo()->GetUserPrimaryInfo();
    own->SetUserId(10001);
    own->SetNickName("me");
    user->AddGroup(new CGroup(DUNMARK_GROUP_FRIENDS, GROUP_KIND_FRIENDS));
    for (int policy = 0; policy < 4; ++policy) {
      auto* f = new CFriendUser(20000 + policy, "p" + std::to_string(policy), 8);
      f->GetUserPrimaryInfo()->SetAddPolicy(static_cast<uint8_t>(policy));
      f->GetUserPrimaryInfo()->SetStatus(3);
      user->AddUser(f, DUNMARK_GROUP_FRIENDS);
    }
    auto* group = new CCommunity(30001, "club", 0);
    group->SetClass(11005);
    user->AddCommunity(group);
    SetCurrentUser(user.get());
    facade.SetMsgtoIM(&core);
    links.pMainPanel = &panel;
    links.pChatManager = &manager;
    links.pWindows = &windows;
    links.pSystemCommunity = &facade;
    links.pSystemCfg = &facade;
    links.pSystemMain = &facade;
    AfxTestHooksEnable(true);
    // Reset after enabling so boxes left by an earlier test are not counted; TearDown disables the
    // hooks again.
    AfxTestHooksReset();
  }
  void TearDown() override {
    SetCurrentUser(nullptr);
    AfxTestHooksEnable(false);
  }

  std::unique_ptr<CCurrentUser> user;
  FakeCore core;
  CSystemFacade facade;
  CFakeMainPanel panel;
  CFakeChatManager manager;
  CFakeWindows windows;
  tagCoreLinks links;
  CChatReactions chat{links};
  // show is built from chat, so chat must be declared first to be constructed first.
  CShowOtherDlgReactions show{links, chat};
};

// Policy 3 holds both bits and opens the text dialog, so the text bit (1) is tested before the
// refuse bit (2); an unknown id gets face 10000 and status 2 in the group dialog.
TEST_F(ShowOtherDlg, AddAsFriendFollowsTheUsersPolicy) {
  show.AddAsFriend(20000);  // anyone may add: pick a group at once
  show.AddAsFriend(20001);  // asks for a text
  show.AddAsFriend(20003);  // both flags: the text wins
  show.AddAsFriend(20002);  // nobody may add: a box, no dialog
  show.AddAsFriend(777);    // unknown: the id stands for the nickname
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"ShowGroupFriendDlg 20000 p0 face=8 status=3 flag=1",
                                                     "ShowAddFriendDlg 20001 p1", "ShowAddFriendDlg 20003 p3",
                                                     "ShowGroupFriendDlg 777 777 face=10000 status=2 flag=1"}));
  std::vector<tagAfxBoxRecord> boxes = AfxTestGetBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_STREQ(boxes[0].caption.GetString(), "用户添加");
  // The comparison is exact, trailing spaces included.
  EXPECT_STREQ(boxes[0].text.GetString(), "该用户不允许任何人添加!    ");
}

// Return values: 3 for a held group, 4 for a null card, otherwise the card's join policy; only
// policy 0 sends command 504 with the group id and own nickname, policy 1 opens the request
// dialog, and policy 2 sends and opens nothing.
TEST_F(ShowOtherDlg, JoinGroupByTheCardsPolicy) {
  _STRU_FIND_COMMUNITY_INFO card;
  card.nCommunityId = 30001;
  EXPECT_EQ(show.JoinGroup(&card), 3);  // already a member: nothing sent
  EXPECT_EQ(show.JoinGroup(nullptr), 4);
  card.nCommunityId = 30002;
  card.strName = "open";
  card.byJoinPolicy = 0;
  EXPECT_EQ(show.JoinGroup(&card), 0);
  card.byJoinPolicy = 1;
  EXPECT_EQ(show.JoinGroup(&card), 1);
  card.byJoinPolicy = 2;
  EXPECT_EQ(show.JoinGroup(&card), 2);
  ASSERT_EQ(core.commands, std::vector<int>{504});
  EXPECT_NE(core.sent[0].find("community=30002"), std::string::npos) << core.sent[0];
  EXPECT_NE(core.sent[0].find("nick=me"), std::string::npos) << core.sent[0];
  EXPECT_EQ(windows.calls, std::vector<std::string>{"ShowAddBevyDlg 30002"});
}

// A held group's request goes out as command 516 carrying class 11005 and the name; an unknown id
// sends nothing.
TEST_F(ShowOtherDlg, GroupRequestsCarryTheGroupsClassAndName) {
  show.SendGroupRequest(30001, 5, 6);
  show.SendGroupRequest(39999, 5, 6);  // not in the data model: nothing
  ASSERT_EQ(core.commands, std::vector<int>{516});
  EXPECT_NE(core.sent[0].find("11005"), std::string::npos) << core.sent[0];
  EXPECT_NE(core.sent[0].find("club"), std::string::npos) << core.sent[0];
}

TEST_F(ShowOtherDlg, StyleChangesReachTheFriendTreeThenThePanel) {
  CStyleConfig* style = user->GetConfig()->get_moStyleCfg();
  style->set_mbOnlyOnlineUser(true);
  style->set_mbLargeImage(false);
  style->Set_StrangGroupHide(true);
  // Kinds 3 to 6 each set one panel item from the style config before ApplyStyleConfig: 3 the
  // online-only flag, 4 the icon type from the large-image flag, 5 and 6 the visibility of two
  // named groups; kind 9 only applies.
  for (uint32_t kind : {3u, 4u, 5u, 6u, 9u}) show.OnStyleChanged(kind);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{
                             "ShowOnlineFriendsOnly 1", "ApplyStyleConfig", "SetFriendIconType 0", "ApplyStyleConfig",
                             "SetFriendGroupVisible \xC4\xB0\xC9\xFA\xC8\xCB 0", "ApplyStyleConfig",
                             "SetFriendGroupVisible \xBA\xDA\xC3\xFB\xB5\xA5 1", "ApplyStyleConfig",
                             "ApplyStyleConfig"}));
}

TEST_F(ShowOtherDlg, ProfilesSettingsAndChatsGoWhereTheyBelong) {
  // 2147483653 is 2^31 + 5, above the 32-bit int range, so a cut to 32 bits would show in both the
  // dialog call and the 1210 request.
  show.ShowFriendInfo(2147483653LL);
  show.ShowGroupInfo(30001);
  show.ShowGroupCard(30001);
  show.ShowVideoSetting();
  show.ShowAudioSetting();
  show.OnFaceSettingChanged();
  show.ShowUserOnMap(20000);
  show.OpenChat(20000);
  EXPECT_TRUE(show.SetGroupItemText(30001, "club(3)"));
  // Group info changes always reach the chat manager, even for the unknown 39999, but only a held
  // group returns true and resets its panel text to the plain name.
  EXPECT_TRUE(show.OnGroupInfoChanged(30001, 0));
  EXPECT_FALSE(show.OnGroupInfoChanged(39999, 0));
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"ShowFriendInfoDlg 2147483653", "ShowGroupInfoDlg 30001",
                                                     "ShowCommunityCard 30001", "ShowVideoSettingDlg",
                                                     "ShowAudioSettingDlg", "UpdateOwnFace", "ToggleMapWnd",
                                                     "MapShowUser 20000"}));
  // The profile asks for the user's details with the whole 64-bit id.
  ASSERT_EQ(core.commands, std::vector<int>{1210});
  EXPECT_NE(core.sent[0].find("2147483653"), std::string::npos) << core.sent[0];
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"OnShowChatDlg 20000", "OnUpdataUserInfo 20000",
                                                     "UpdateCommentInfo 30001", "UpdateCommentInfo 39999"}));
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"SetGroupItemText 30001 club(3)", "SetGroupItemText 30001 club"}));
}

// A user's appraisal page is fetched from the domain whose bounds (both
// included) hold his number; numbers outside every domain fetch nothing.
TEST_F(ShowOtherDlg, AppraisalPagesComeFromTheDomainOfTheUsersNumber) {
  CTabPurview tabs;
  ASSERT_TRUE(tabs.ParseDomainXML("<xml><domain low=\"100\" high=\"200\" url=\"h1/{id}.XML\"/>"
                                  "<domain low=\"201\" high=\"300\" url=\"h2/{id}.XML\"/></xml>"));
  CDownLoadManager fetcher;  // never started: what is queued stays queued
  links.pTabPurview = &tabs;
  links.pDownloadManager = &fetcher;
  struct Case {
    int64_t user;
    int queued;
  } cases[] = {{99, 0}, {100, 1}, {200, 2}, {201, 3}, {300, 4}, {301, 4}, {-5, 4}};
  for (const Case& c : cases) {
    show.DownloadAppraisal(c.user);
    EXPECT_EQ(c.queued, fetcher.GetPendingCount()) << c.user;
  }
  // The links are reset before the local tabs and fetcher go out of scope, so the fixture keeps no
  // pointer to them.
  links.pDownloadManager = nullptr;
  links.pTabPurview = nullptr;
  fetcher.StopMession();
}

}  // namespace
