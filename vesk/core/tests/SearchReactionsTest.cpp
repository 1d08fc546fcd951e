// The controller's search and request notices: each record becomes the tray
// notice the main panel opens later, with the fields the opened notice needs,
// and joins and creations reach the data model and ask for the group's data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CSearchReactions.h"
#include "CSystemFacade.h"
#include "ControllerFakes.h"
#include "CoreGlobals.h"
#include "CoreTestDoubles.h"
#include "Dunmark.h"

namespace {

// Fixture with own user 10001, friend 10002 "amy" in the friends group and held community 20001
// "club"; notices are read back from the fake panel's calls, and requests sent through the facade
// from the fake core's commands and sent texts.
class SearchReactions : public ::testing::Test {
 protected:
  void SetUp() override {
    user.reset(new CCurrentUser);
    CUserPrimaryInfo* own = user->GetUserInfo()->GetUserPrimaryInfo();
    own->SetUserId(10001);
    own->SetNickName("me");
    user->AddGroup(new CGroup(DUNMARK_GROUP_FRIENDS, GROUP_KIND_FRIENDS));
    user->AddUser(new CFriendUser(10002, "amy", 5), DUNMARK_GROUP_FRIENDS);
    user->AddCommunity(new CCommunity(20001, "club", 0));
    // TearDown clears this global before the fixture destroys the owned user, so the global
    // pointer never outlives it.
    SetCurrentUser(user.get());
    facade.SetMsgtoIM(&core);
    links.pMainPanel = &panel;
    links.pSystemCommunity = &facade;
  }
  void TearDown() override { SetCurrentUser(nullptr); }

  std::unique_ptr<CCurrentUser> user;
  FakeCore core;
  CSystemFacade facade;
  CFakeMainPanel panel;
  tagCoreLinks links;
  // Declared after links because members are built in declaration order, so links exists when
  // reactions is built from it.
  CSearchReactions reactions{links};
};

TEST_F(SearchReactions, FriendRequestsAnswersAndAdditionsBecomeNotices) {
  _STRU_ADD_FRIEND_RQ request;
  request.i64UserId = 60001;
  request.strNickName = "bob";
  request.wFace = 7;
  request.strText = "hello";
  // This request becomes the first notice, checked below through calls.front(): kind 1211 with the
  // face 7 as extra and the text unchanged.
  EXPECT_TRUE(reactions.OnAddFriendRequest(&request));
  // The answer byte picks the notice's last two fields: 2 puts the record's text in name2 and "1"
  // in text, 1 gives an empty name2 and text "0", 0 leaves both empty.
  struct Answer {
    uint8_t result;
    const char* expected;
  } answers[] = {
      {2, "AddSystemNotice 1212 user=60002 extra=9 name=cy group=0 params=0,0,0 name2=no thanks text=1"},
      {1, "AddSystemNotice 1212 user=60002 extra=9 name=cy group=0 params=0,0,0 name2= text=0"},
      {0, "AddSystemNotice 1212 user=60002 extra=9 name=cy group=0 params=0,0,0 name2= text="},
  };
  for (const Answer& a : answers) {
    _STRU_ADD_FRIEND_ANSWER_RQ answer;
    answer.byAnswer = a.result;
    answer.i64UserId = 60002;
    answer.strNickName = "cy";
    answer.wFace = 9;
    answer.strText = "no thanks";
    EXPECT_TRUE(reactions.OnAddFriendAnswer(&answer));
    // Each answer adds exactly one notice, so back() is the one just made.
    EXPECT_EQ(panel.calls.back(), a.expected);
  }
  _STRU_ADDED_FRIEND_RS added;
  added.i64UserId = 60003;
  added.strNickName = "dee";
  added.wFace = 2;
  EXPECT_TRUE(reactions.OnAddedAsFriend(&added));
  EXPECT_EQ(panel.calls.front(), "AddSystemNotice 1211 user=60001 extra=7 name=bob group=0 params=0,0,0 name2= text=hello");
  // An addition carries user, face and nick only; its text stays empty.
  EXPECT_EQ(panel.calls.back(), "AddSystemNotice 1213 user=60003 extra=2 name=dee group=0 params=0,0,0 name2= text=");
  // A record of another kind is not read.
  _STRU_ADD_FRIEND_ANSWER_RQ wrong;
  // The handler checks the record's own command number, and a default answer record carries the
  // answer's number, not the request's.
  EXPECT_FALSE(reactions.OnAddFriendRequest(&wrong));
  // None of these notices asks the core for anything.
  EXPECT_TRUE(core.sent.empty());
}

TEST_F(SearchReactions, JoinsAndCreationsReachTheModelAndAskForTheGroupsData) {
  _STRU_COMMUNITY_JOIN_RS joined;
  joined.byResult = 1;
  joined.nCommunityId = 20002;
  joined.strCommunityName = "books";
  // Result 1 with a real id adds the group to the data model and gives a notice with that id and
  // the success text.
  reactions.OnJoinResult(&joined);
  ASSERT_NE(user->GetCommunityByID(20002), nullptr);
  EXPECT_EQ(user->GetCommunityByID(20002)->GetName(), "books");
  // The same result with id 0 gives the other text and group 0.
  joined.nCommunityId = 0;
  reactions.OnJoinResult(&joined);
  joined.byResult = 2;
  reactions.OnJoinResult(&joined);  // no notice at all
  _STRU_CREATE_COMMUNITY_RS created;
  created.byResult = 1;
  created.nCommunityId = 20001;  // already held: not made again
  created.strCommunityName = "club";
  // Creating a group the model already holds still gives notice 521 with id and name in name2, but
  // no second community, as the count of 2 below shows.
  reactions.OnGroupCreated(&created);
  created.byResult = 0;
  reactions.OnGroupCreated(&created);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{
                             "AddSystemNotice 505 user=0 extra=0 name= group=20002 params=0,0,0 name2= text=加入群成功",
                             "AddSystemNotice 505 user=0 extra=0 name= group=0 params=0,0,0 name2= text=加入群失败",
                             "AddSystemNotice 521 user=0 extra=0 name= group=20001 params=0,0,0 name2=club text=创建群成功",
                             "AddSystemNotice 521 user=0 extra=0 name= group=20001 params=0,0,0 name2=club text=创建群失败"}));
  // Across the five calls only two requests of command 1252 go to the core.
  EXPECT_EQ(core.commands, (std::vector<int>{1252, 1252}));
  EXPECT_EQ(user->GetCommunityCount(), 2);
}

TEST_F(SearchReactions, GroupRequestsCarryWhatTheOpenedNoticeRebuilds) {
  _STRU_COMMUNITY_JOIN_ASK_RQ ask;
  ask.nNumber = 3;
  ask.nCommunityId = 20001;
  ask.strCommunityName = "club";
  ask.i64AdminId = 0x100000002LL;
  ask.i64UserId = 60001;
  ask.strNickName = "bob";
  ask.wFace = 4;
  ask.strRequest = "let me in";
  reactions.OnJoinRequest(&ask);
  // params 3,2,1 come from nNumber 3 and the admin id 0x100000002 split into its low 32 bits (2)
  // and high 32 bits (1).
  EXPECT_EQ(panel.calls.back(), "AddSystemNotice 506 user=60001 extra=4 name=bob group=20001 params=3,2,1 name2=club text=let me in");

  _STRU_COMMUNITY_JOIN_ANSWER_RQ refused;
  refused.byRefused = 1;
  refused.nCommunityId = 20003;
  refused.strCommunityName = std::string(300, 'g');
  refused.strAnswer = "full";
  reactions.OnJoinAnswer(&refused);
  // The 300-character group name contributes only 259 characters to the notice, while the answer
  // text "full" lands in the name field.
  EXPECT_EQ(panel.calls.back().size(), std::string("AddSystemNotice 507 user=0 extra=0 name=full group=20003 params=0,0,0 name2= text=").size() + 259);
  _STRU_COMMUNITY_JOIN_ANSWER_RQ accepted;
  accepted.nCommunityId = 20003;
  accepted.strCommunityName = "cats";
  // With byRefused left at its default the group is joined by command 504 carrying its name, and
  // the panel gets nothing.
  reactions.OnJoinAnswer(&accepted);  // joins at once, no notice
  EXPECT_EQ(core.commands, (std::vector<int>{504}));
  EXPECT_NE(core.sent.back().find("cats"), std::string::npos);

  _STRU_COMMUNITY_ANSWER_RQ invite;
  invite.nNumber = 5;
  invite.nCommunityId = 20004;
  invite.strCommunityName = "dogs";
  invite.i64UserId = 10002;  // a friend: his name from the data model
  invite.strNickName = "someone";
  reactions.OnGroupInvitation(&invite);
  // For a friend the name comes from the data model ("amy"), not the record's nick; nNumber 5
  // fills the first two params.
  EXPECT_EQ(panel.calls.back(), "AddSystemNotice 508 user=10002 extra=0 name=amy group=20004 params=5,5,0 name2=dogs text=");

  _STRU_COMMUNITY_INVITE_ANSWER_RQ agreed;
  agreed.nCommunityId = 20001;
  agreed.strCommunityName = "club";
  agreed.i64UserId = 60005;
  agreed.strNickName = "eve";
  reactions.OnInvitationAnswer(&agreed);
  // An agreement adds the user as a member of the held group and the text is built from his nick
  // and the group name.
  EXPECT_EQ(panel.calls.back(), "AddSystemNotice 509 user=60005 extra=0 name=eve group=20001 params=0,0,0 name2=club text=eve同意加入club群");
  EXPECT_TRUE(user->GetCommunityByID(20001)->IsInCommunity(60005));
  agreed.byRefused = 1;
  agreed.i64UserId = 60006;
  reactions.OnInvitationAnswer(&agreed);
  // A refusal leaves the group's members unchanged.
  EXPECT_FALSE(user->GetCommunityByID(20001)->IsInCommunity(60006));
}

}  // namespace
