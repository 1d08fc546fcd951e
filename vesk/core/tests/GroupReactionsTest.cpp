// The controller's group notices through the dispatcher: group data into the
// group tree (flashing when messages wait), members joining, leaving and
// removed reaching the data model and the open window, the user's own
// removal or quitting taking the group away, the own card, and the results
// of the user's group administration reaching the settings manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CChatReactions.h"
#include "CGroupReactions.h"
#include "CHistoryMsger.h"
#include "CMsgDispatcher.h"
#include "CSearchReactions.h"
#include "CSettingManager.h"
#include "CSystemFacade.h"
#include "ControllerFakes.h"
#include "CoreGlobals.h"
#include "CoreTestDoubles.h"
#include "Dunmark.h"
#include "ImIdText.h"
#include "ProtocolRecords.h"
#include "TestOutput.h"

namespace {

// kOwn is the logged-in user and kEcho the second member of kGroup from SetUp. kPasser starts
// among the strangers. kNewcomer and kOtherGroup are known to neither the friend tree nor the data
// model.
const int64_t kOwn = 10001, kEcho = 10002, kPasser = 10007, kNewcomer = 10030;
const int32_t kGroup = 20001, kOtherGroup = 20002;

// SetUp builds a current user with only the friends and strangers groups, wires the fakes through
// links and makes groups the dispatcher's community sink. It then delivers the group list, the
// group data and two members, so every test starts with group 20001 holding kOwn and kEcho and
// with an empty call log.
class GroupReactions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = testoutput::Folder() + "\\group_reactions";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    CHistoryMsger::SetBaseFolder(folder.c_str());
    // Waiting group messages are kept in files under the base folder and outlive a run. Popping
    // them all makes the first DeliverData in the flash test see no waiting message.
    while (CHistoryMsger::FindCommTempMsg(kOwn, kGroup)) {
      _STRU_CMM_CHAT_CM old;
      CHistoryMsger::PopCommTempMsg(kOwn, kGroup, &old);
    }
    user.reset(new CCurrentUser);
    CUserPrimaryInfo* own = user->GetUserInfo()->GetUserPrimaryInfo();
    own->SetUserId(kOwn);
    own->SetNickName("me");
    user->AddGroup(new CGroup(DUNMARK_GROUP_FRIENDS, GROUP_KIND_FRIENDS));
    user->AddGroup(new CGroup(DUNMARK_GROUP_STRANGERS, GROUP_KIND_STRANGERS));
    // Putting the passer among the strangers lets the join test check that joining the group takes
    // him out of them.
    user->AddUser(new CFriendUser(kPasser, "passer", 5), DUNMARK_GROUP_STRANGERS);
    // The global holds a raw pointer to user; TearDown resets it before the unique_ptr frees the
    // user.
    SetCurrentUser(user.get());
    facade.SetMsgtoIM(&core);
    links.pMainPanel = &panel;
    links.pChatManager = &manager;
    links.pSystemCfg = &facade;
    links.pSystemCommunity = &facade;
    dispatcher.SetSystemFacade(&facade);
    // Without this sink the dispatcher would not hand community records to groups, and none of the
    // tests below would see a reaction.
    dispatcher.SetCommunityEventSink(&groups);
    // The group with its data and two members, as the login brings it.
    _STRU_COMMUNITY_LIST_RS list;
    auto* item = new _STRU_COMMUNITY_LIST_ITEM;
    item->nCommunityId = kGroup;
    item->strName = "club";
    list.lstCommunities.Add(item);
    Deliver(list);
    DeliverData();
    DeliverMembers({kOwn, kEcho});
    // Clearing here means each test's expectations cover only the calls its own records cause.
    Calls();  // forget the log-in's calls
  }
  void DeliverData() {
    _STRU_COMMUNITY_DATA_RS data;
    data.nCommunityId = kGroup;
    data.strName = "club";
    data.wClass = 11000;
    data.i64Owner = kOwn;
    Deliver(data);
  }
  void DeliverMembers(const std::vector<int64_t>& ids) {
    _STRU_COMMUNITY_MEMBERS_RS members;
    members.nCommunityId = kGroup;
    // The total is cast to 16 bits, which is enough for the short id lists the tests pass.
    members.wTotal = uint16_t(ids.size());
    for (int64_t id : ids) {
      auto* m = new _STRU_COMMUNITY_MEMBER_ITEM;
      m->i64UserId = id;
      m->strNickName = "m" + std::to_string(id);
      members.lstMembers.Add(m);
    }
    Deliver(members);
  }
  void TearDown() override {
    SetCurrentUser(nullptr);
    CHistoryMsger::SetBaseFolder(nullptr);
  }
  // The handler is chosen by the record's own nCommand. Result records share one type, so the
  // tests set nCommand before delivering them.
  void Deliver(_STRU_BASE& record) { dispatcher.Dispatch(record.nCommand, &record); }
  // The manager's calls, then the panel's, then what went to the core; all
  // are forgotten.
  std::vector<std::string> Calls() {
    std::vector<std::string> all = manager.calls;
    all.insert(all.end(), panel.calls.begin(), panel.calls.end());
    all.insert(all.end(), core.sent.begin(), core.sent.end());
    manager.calls.clear();
    panel.calls.clear();
    core.sent.clear();
    return all;
  }
  // Returns nullptr once the data model has dropped the group, which the removal tests rely on.
  CCommunity* Group() { return user->GetCommunityByID(kGroup); }

  std::unique_ptr<CCurrentUser> user;
  FakeCore core;
  CSystemFacade facade;
  CFakeMainPanel panel;
  CFakeChatManager manager;
  tagCoreLinks links;
  // Members are built in declaration order. links must come before the reactions that take it, and
  // chat and requests before groups, which takes both.
  CChatReactions chat{links};
  CSearchReactions requests{links};
  CGroupReactions groups{links, chat, requests};
  CMsgDispatcher dispatcher;
};

TEST_F(GroupReactions, GroupDataPutTheItemIntoTheTreeAndFlashWhenMessagesWait) {
  DeliverData();
  std::vector<std::string> calls = Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "AddCommunityItem 20001 club 0"), calls.end());
  // With no message waiting, the group item is added but does not flash.
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "NotifyGroupMessage 20001"), calls.end());

  _STRU_CMM_CHAT_CM waiting;
  waiting.nCommunityId = kGroup;
  waiting.oChat.i64UserId = kEcho;
  waiting.oChat.strText = "hi";
  ASSERT_TRUE(CHistoryMsger::WriteCommTempMsg(kOwn, &waiting));
  DeliverData();
  calls = Calls();
  auto item = std::find(calls.begin(), calls.end(), "AddCommunityItem 20001 club 0");
  ASSERT_NE(item, calls.end());
  // Searching from the item onward requires the flash to come after the item is put into the tree.
  EXPECT_NE(std::find(item, calls.end(), "NotifyGroupMessage 20001"), calls.end());
}

TEST_F(GroupReactions, MembersOfTheListReachTheOpenWindow) {
  DeliverMembers({kOwn, kEcho, kPasser});
  std::vector<std::string> calls = Calls();
  for (int64_t id : {kOwn, kEcho, kPasser})
    EXPECT_NE(std::find(calls.begin(), calls.end(), "InsertCommentMemberNotify 20001 " + std::to_string(id)),
              calls.end())
        << id;
}

TEST_F(GroupReactions, AJoiningMemberIsAddedCountedAskedForAndShown) {
  struct Case {
    const char* name;
    int32_t group;
    int64_t member;
    bool added;
  } cases[] = {
      {"a newcomer", kGroup, kNewcomer, true},
      {"a stranger leaves the strangers", kGroup, kPasser, true},
      {"a member already in the group", kGroup, kEcho, false},
      {"a group the data model lacks", kOtherGroup, 10031, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters are read before each case. A refused join must leave them unchanged; an
    // accepted join must raise counters 0 and 1 by one each.
    uint16_t before = Group()->m_wCounters[0];
    _STRU_COMMUNITY_MEMBER_IN_RS in;
    in.nCommunityId = c.group;
    in.i64MemberId = c.member;
    in.strNickName = "newbie";
    in.strCard = "card";
    Deliver(in);
    std::vector<std::string> calls = Calls();
    // A member already in the group, or a group the data model lacks, changes no counter and
    // inserts nothing into the window.
    if (!c.added) {
      EXPECT_EQ(Group()->m_wCounters[0], before);
      EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& s) {
        return s.rfind("InsertCommentMemberNotify", 0) == 0;
      }));
      continue;
    }
    CCommunityMemberInfo* member = Group()->GetMemberInfo(c.member);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Card(0), "card");
    EXPECT_EQ(Group()->m_wCounters[0], before + 1);
    EXPECT_EQ(Group()->m_wCounters[1], before + 1);
    // The former stranger must no longer count as a stranger, yet still be found among all users.
    EXPECT_FALSE(user->IsStranger(ImIdText(c.member).c_str()));
    ASSERT_NE(user->GetUserFromAll(ImIdText(c.member).c_str()), nullptr);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "InsertCommentMemberNotify 20001 " + std::to_string(c.member));
    // The log ends with core.sent, so the last two entries are the two records sent for the new
    // member: first 1210, then 655.
    EXPECT_EQ(calls[calls.size() - 2].substr(0, 4), "1210");
    EXPECT_EQ(calls.back().substr(0, 3), "655");
  }
}

TEST_F(GroupReactions, AnotherMemberLeavingOrRemovedLeavesTheList) {
  _STRU_COMMUNITY_MEMBER_OUT_RS out;
  out.nCommunityId = kGroup;
  out.i64MemberId = kEcho;
  Deliver(out);
  EXPECT_FALSE(Group()->IsInCommunity(kEcho));
  // Another member leaving reaches only the open window; the group stays.
  EXPECT_EQ(Calls(), std::vector<std::string>{"DelCommentMemberNotify 20001 10002"});

  // The user's own removal of a member: only a result of 1 acts; a group the
  // data model lacks still reaches the open window.
  struct Case {
    uint8_t result;
    int32_t group;
    std::vector<std::string> calls;
  } cases[] = {
      {2, kGroup, {}},
      {1, kGroup, {"DelCommentMemberNotify 20001 10001"}},
      {1, kOtherGroup, {"DelCommentMemberNotify 20002 10001"}},
  };
  for (const Case& c : cases) {
    _STRU_COMMUNITY_RESULT_RS rs;
    // 517 is the result of the user's own removal of a member. Only byResult decides whether it
    // acts.
    rs.nCommand = 517;
    rs.byResult = c.result;
    rs.nCommunityId = c.group;
    rs.i64MemberId = kOwn;
    Deliver(rs);
    EXPECT_EQ(Calls(), c.calls) << int(c.result) << " " << c.group;
  }
  // The own id leaves the member list through 517, but the group itself is kept, unlike when the
  // member-out notice names the own id.
  EXPECT_FALSE(Group()->IsInCommunity(kOwn));
  EXPECT_NE(Group(), nullptr);
}

TEST_F(GroupReactions, TheUsersOwnRemovalOrQuittingTakesTheGroupAway) {
  _STRU_COMMUNITY_MEMBER_OUT_RS out;
  out.nCommunityId = kGroup;
  out.i64MemberId = kOwn;
  Deliver(out);
  EXPECT_EQ(Group(), nullptr);
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "ExitCommentDlg 20001", "DeleteCommunityItem 20001",
                         "AddSystemNotice 511 user=20001 extra=0 name= group=20001 params=0,0,0 name2= text="}));
  // A second notice finds no group, so the window, the tree and the notice list hear nothing.
  Deliver(out);  // the group is gone: nothing more
  EXPECT_TRUE(Calls().empty());

  user->AddCommunity(new CCommunity(kOtherGroup, "other", 0));
  // A result of 2 is ignored. The first 1 removes the group; the second 1 finds it gone and adds
  // no calls.
  for (uint8_t result : {uint8_t(2), uint8_t(1), uint8_t(1)}) {
    _STRU_COMMUNITY_RESULT_RS quit;
    quit.nCommand = 519;
    quit.byResult = result;
    quit.nCommunityId = kOtherGroup;
    Deliver(quit);
  }
  EXPECT_EQ(user->GetCommunityByID(kOtherGroup), nullptr);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ExitCommentDlg 20002", "DeleteCommunityItem 20002"}));
}

TEST_F(GroupReactions, TheOwnCardChangedRefreshesTheOwnRow) {
  // For 513, result 2 is ignored and only result 1 refreshes the own row.
  for (uint8_t result : {uint8_t(2), uint8_t(1)}) {
    _STRU_COMMUNITY_RESULT_RS rs;
    rs.nCommand = 513;
    rs.byResult = result;
    rs.nCommunityId = kGroup;
    Deliver(rs);
  }
  EXPECT_EQ(Calls(), std::vector<std::string>{"UpdateCommentMemberNotity 20001 10001"});
}

}  // namespace

namespace {

// The settings manager's record of what it was told, forgotten on reading.
std::vector<std::string> Told(CSettingManager& settings, size_t& seen) {
  const std::vector<std::string>& all = settings.GetRequests();
  // Only requests past seen are returned. std::min turns a seen count beyond the list into an
  // empty result instead of an out-of-range iterator.
  std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
  seen = all.size();
  return fresh;
}

TEST_F(GroupReactions, AdministrationResultsReachTheSettingsManager) {
  CSettingManager settings;
  // settings is local to this test, so the pointer is cleared again at the end, before links can
  // reach a destroyed object.
  links.pSettingManager = &settings;
  size_t seen = 0;
  struct Case {
    int command;
    uint8_t result;
    std::vector<std::string> told;
  } cases[] = {
      {515, 1, {"ChangeCommunityManagerSuccessRS 20001"}},
      {526, 1, {"ChangeCommunityBaseInfoSuccess 20001"}},
      {528, 1, {"ChangeCommunitySubAdminSuccessRS 20001"}},
      {530, 1, {"ChangeCommunityAttentionSuccessRS 20001"}},
      {533, 1, {"ChangeCommunityValidInfoSuccess 20001"}},
      {513, 1, {"ChangeCommunityCardInfoSuccess 20001"}},
      {517, 1, {"DelCommunityMemberSuccessRS 20001"}},
      {515, 2, {}},
      {526, 2, {}},
      {528, 0, {}},
      {530, 2, {}},
      {533, 2, {}},
  };
  for (const Case& c : cases) {
    _STRU_COMMUNITY_RESULT_RS rs;
    rs.nCommand = c.command;
    rs.byResult = c.result;
    rs.nCommunityId = kGroup;
    rs.i64MemberId = kEcho;
    Deliver(rs);
    EXPECT_EQ(Told(settings, seen), c.told) << c.command << " result " << int(c.result);
  }
  // The groups found for a user make the settings refresh that user's group list, keyed by his id.
  _STRU_FIND_USER_COMMUNITY_RS groups;
  groups.i64UserId = kEcho;
  Deliver(groups);
  EXPECT_EQ(Told(settings, seen), std::vector<std::string>{"UpdateFriendCommunity 10002"});

  // Another member gone: the settings are told to look again; the user's own
  // removal closes the group's settings.
  _STRU_COMMUNITY_MEMBER_OUT_RS out;
  out.nCommunityId = kGroup;
  out.i64MemberId = kEcho;
  // kEcho goes first, while the own user is still a member; the own removal after it then closes
  // the settings.
  Deliver(out);
  EXPECT_EQ(Told(settings, seen), std::vector<std::string>{"UpdateCommunityInfo 20001"});
  out.i64MemberId = kOwn;
  Deliver(out);
  EXPECT_EQ(Told(settings, seen), std::vector<std::string>{"CloseCommunitySetting 20001"});
  links.pSettingManager = nullptr;
}

TEST_F(GroupReactions, DataSentAgainReachTheOpenWindow) {
  // Drops any calls logged so far, so the search below sees only this delivery's.
  Calls();
  _STRU_COMMUNITY_DATA_RS data;
  data.nCommunityId = kGroup;
  data.strName = "club";
  data.strBulletin = "new bulletin";
  data.wClass = 11000;
  data.i64Owner = kOwn;
  // The same group sent again, now with a bulletin: both the data model and the open window must
  // take it.
  Deliver(data);
  std::vector<std::string> calls = Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "UpdateCommentInfo 20001"), calls.end());
  EXPECT_EQ(Group()->GetCommunityBulletin(), "new bulletin");
}

}  // namespace
