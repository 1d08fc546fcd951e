// The service's groups: complete data, the demo members' answers and
// greeting, removing a member with the notices a server sends, cards,
// receive modes, administration by role, message settings and quitting.
#include <gtest/gtest.h>

#include <string>

#include "ServiceFixture.h"

using namespace corvan;
using namespace corvan::test;

namespace {

// Group 60 holds 1 (owner), 2 (manager), 3, 8 (a demo member on line without
// an answer: he greets) and 9 (the demo member who answers "re:").
class ServiceGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    tagServiceSeed seed;
    std::string error;
    std::string text = Settings() +
                       "[account 8]\nnickname=greeter\nstatus=2\n"
                       "[community 60]\nname=sixty\nbulletin=b\nmembers=1,2,3,8,9\nmanagers=1,2\n";
    ASSERT_TRUE(ParseServiceSettings(text, seed, error)) << error;
    ASSERT_TRUE(store.Open(":memory:", error) && store.ImportSeed(seed, error)) << error;
    logic.reset(new CServiceLogic(store, out));
  }
  void LogIn(int64_t account) { logic->OpenSession(100 + account, account, 0); }
  static SessionId S(int64_t account) { return SessionId(100 + account); }
  template <class T>
  bool Request(int64_t account, int command, T& record) {
    return logic->HandleRequest(S(account), command, &record);
  }
  bool Say(int64_t account, const char* text) {
    _STRU_CMM_CHAT_CM cm;
    cm.nCommunityId = 60;
    cm.oChat.strText = text;
    cm.oChat.byAutoReply = 1;  // as the group window sends it
    return Request(account, 1262, cm);
  }
  // Group messages a session received: "sender:text".
  std::vector<std::string> Heard(int64_t account) {
    std::vector<std::string> lines;
    for (const tagDelivered& d : out.delivered)
      if (d.session == S(account) && d.command == 1262) {
        auto* cm = dynamic_cast<_STRU_CMM_CHAT_CM*>(d.record.get());
        lines.push_back(std::to_string(cm->oChat.i64UserId) + ":" + cm->oChat.strText.str());
      }
    return lines;
  }
  bool Remove(int64_t by, int64_t member) {
    _STRU_COMMUNITY_REQUEST_RQ rq;
    rq.nValue1 = 60;
    rq.nValue2 = int32_t(uint32_t(member));
    rq.nValue3 = int32_t(member >> 32);
    return Request(by, 516, rq);
  }

  CServiceStore store;
  CRecordingOutbox out;
  std::unique_ptr<CServiceLogic> logic;
};

TEST_F(ServiceGroups, DataAreCompleteAndNameTheOwner) {
  LogIn(1);
  out.Clear();
  _STRU_COMMUNITY_DATA_RQ rq;
  rq.nCommunityId = 60;
  ASSERT_TRUE(Request(1, 1252, rq));
  auto* data = out.Last<_STRU_COMMUNITY_DATA_RS>(S(1), 1253);
  ASSERT_NE(data, nullptr);
  EXPECT_GE(data->wClass, 11000);
  EXPECT_EQ(data->i64Owner, 1);
  EXPECT_EQ(data->strBulletin, "b");
  EXPECT_EQ(data->wRecvMode, 0);
  // A chosen receive mode comes back with the data; a mode beyond 3 is refused.
  _STRU_COMMUNITY_SET_RQ set;
  set.nCommunityId = 60;
  set.wRecvMode = 2;
  Request(1, 531, set);
  set.wRecvMode = 9;
  Request(1, 531, set);
  Request(1, 1252, rq);
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_DATA_RS>(S(1), 1253)->wRecvMode, 2);
}

TEST_F(ServiceGroups, DemoMembersAnswerAndGreetOnce) {
  LogIn(1);
  LogIn(2);
  out.Clear();
  ASSERT_TRUE(Say(1, "hello"));
  // 1 hears the greeting and the answer, later than at once; 2 hears 1 and both demos.
  EXPECT_EQ(Heard(1), (std::vector<std::string>{"8:\xBB\xB6\xD3\xAD one \xC0\xB4\xB5\xBD" "sixty!", "9:re:hello"}));
  EXPECT_EQ(Heard(2), (std::vector<std::string>{"1:hello", "8:\xBB\xB6\xD3\xAD one \xC0\xB4\xB5\xBD" "sixty!",
                                                "9:re:hello"}));
  for (const tagDelivered& d : out.delivered)
    if (d.session == S(1)) { EXPECT_GT(d.delayMs, 0); }
  out.Clear();
  ASSERT_TRUE(Say(1, "again"));
  EXPECT_EQ(Heard(1), (std::vector<std::string>{"9:re:again"}));  // greeted once a session
  // A member off line (3) reads them all, the demos' answers too, at his
  // login; demos keep nothing.
  out.Clear();
  LogIn(3);
  EXPECT_EQ(Heard(3), (std::vector<std::string>{"1:hello", "8:\xBB\xB6\xD3\xAD one \xC0\xB4\xB5\xBD" "sixty!",
                                                "9:re:hello", "1:again", "9:re:again"}));
  EXPECT_EQ(store.StoredCount(8), 0u);
}

TEST_F(ServiceGroups, OwnerAndManagersRemoveMembers) {
  LogIn(1);
  LogIn(2);
  LogIn(3);
  struct Case { int64_t by, member; int result; } cases[] = {
      {3, 2, 2},  // a plain member removes nobody
      {2, 1, 2},  // a manager cannot remove the owner
      {1, 1, 2},  // nor the owner himself
      {1, 77, 2}, // not a member
      {2, 3, 1},  // a manager removes a plain member
      {1, 2, 1},  // the owner removes a manager
  };
  for (const Case& c : cases) {
    out.Clear();
    Remove(c.by, c.member);
    auto* result = out.Last<_STRU_COMMUNITY_RESULT_RS>(S(c.by), 517);
    ASSERT_NE(result, nullptr) << c.by << " removes " << c.member;
    EXPECT_EQ(result->byResult, c.result) << c.by << " removes " << c.member;
    EXPECT_EQ(result->i64MemberId, c.member);
    bool removed = c.result == 1;
    EXPECT_EQ(store.MemberRole(60, c.member) == 0, removed || c.member == 77);
    if (!removed) continue;
    auto* told = out.Last<_STRU_COMMUNITY_MEMBER_OUT_RS>(S(c.member), 511);
    ASSERT_NE(told, nullptr) << "the removed member is told";
    EXPECT_EQ(told->i64MemberId, c.member);
  }
  // 1 removed 2: the other members on line heard it; 3 was removed before.
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_MEMBER_OUT_RS>(S(1), 511), nullptr);  // the remover has 517
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_MEMBER_OUT_RS>(S(3), 511), nullptr);
}

TEST_F(ServiceGroups, RemovalOfAMemberOffLineIsKeptForHim) {
  LogIn(1);
  ASSERT_TRUE(Remove(1, 3));
  EXPECT_EQ(store.StoredCount(3), 1u);
  // A group with a large id in the member halves: the halves join again.
  _STRU_COMMUNITY_REQUEST_RQ rq;
  rq.nValue1 = 60;
  rq.nValue2 = 9;
  rq.nValue3 = 1;  // 4294967305: nobody
  out.Clear();
  Request(1, 516, rq);
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_RESULT_RS>(S(1), 517)->byResult, 2);
  EXPECT_NE(store.MemberRole(60, 9), 0);
}

TEST_F(ServiceGroups, CardsGoToMembersFromTheSender) {
  LogIn(1);
  LogIn(2);
  out.Clear();
  _STRU_COMMUNITY_NOTIFY_RQ card;
  card.nCommunityId = 60;
  card.i64UserId = 3;  // forged: it comes from 1
  card.i64MemberId = 2;
  card.strCard[0] = "boss";
  ASSERT_TRUE(Request(1, 537, card));
  auto* got = out.Last<_STRU_COMMUNITY_NOTIFY_RQ>(S(2), 537);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->i64UserId, 1);
  EXPECT_EQ(got->strCard[0], "boss");
  card.nCommunityId = 50;  // 2 is in 50, 3 is not: nothing for a non-member
  card.i64MemberId = 3;
  out.Clear();
  Request(1, 537, card);
  EXPECT_TRUE(out.delivered.empty());
}

TEST(CommunityRoles, WhoMayChangeWhat) {
  const int O = ROLE_OWNER, M = ROLE_MANAGER, P = ROLE_MEMBER, N = 0;
  struct Case { ECommunityChange change; int actor, target; bool self, allowed; } cases[] = {
      {CHANGE_BASE_INFO, O, N, false, true},       {CHANGE_BASE_INFO, M, N, false, true},
      {CHANGE_BASE_INFO, P, N, false, false},      {CHANGE_BASE_INFO, N, N, false, false},
      {CHANGE_JOIN_POLICY, M, N, false, true},     {CHANGE_JOIN_POLICY, P, N, false, false},
      {CHANGE_MAKE_MANAGER, O, P, false, true},    {CHANGE_MAKE_MANAGER, O, M, false, false},
      {CHANGE_MAKE_MANAGER, O, N, false, false},   {CHANGE_MAKE_MANAGER, M, P, false, false},
      {CHANGE_UNMAKE_MANAGER, O, M, false, true},  {CHANGE_UNMAKE_MANAGER, O, P, false, false},
      {CHANGE_UNMAKE_MANAGER, O, O, true, false},  {CHANGE_UNMAKE_MANAGER, M, M, true, false},
      {CHANGE_OWNER, O, P, false, true},           {CHANGE_OWNER, O, M, false, true},
      {CHANGE_OWNER, O, O, true, false},           {CHANGE_OWNER, O, N, false, false},
      {CHANGE_OWNER, M, P, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MayChangeCommunity(c.change, c.actor, c.target, c.self), c.allowed)
        << "change " << c.change << " by " << c.actor << " on " << c.target;
}

// Group 60: 1 owner, 2 manager, 3 a plain member; all three on line.
TEST_F(ServiceGroups, AdministrationFollowsTheRoles) {
  for (int64_t a : {1, 2, 3}) LogIn(a);
  auto info = [&](int64_t by, const char* bulletin) {
    _STRU_COMMUNITY_BASEINFO_RQ rq;
    rq.nCommunityId = 60;
    rq.strName = "sixty";
    rq.strBulletin = bulletin;
    out.Clear();
    Request(by, 525, rq);
    return out.Last<_STRU_COMMUNITY_RESULT_RS>(S(by), 526)->byResult;
  };
  EXPECT_EQ(info(3, "mine"), 2);
  tagCommunityRow row;
  ASSERT_TRUE(store.Community(60, row));
  EXPECT_EQ(row.bulletin, "b");
  EXPECT_TRUE(out.Commands(S(1)).empty()) << "nobody hears of a refusal but the sender";
  EXPECT_EQ(info(2, "new"), 1);
  ASSERT_TRUE(store.Community(60, row));
  EXPECT_EQ(row.bulletin, "new");
  for (int64_t a : {1, 2, 3}) {
    auto* data = out.Last<_STRU_COMMUNITY_DATA_RS>(S(a), 1253);
    ASSERT_NE(data, nullptr) << a << " gets the new data";
    EXPECT_EQ(data->strBulletin, "new");
  }
  _STRU_COMMUNITY_BASEINFO_RQ unnamed;
  unnamed.nCommunityId = 60;
  Request(1, 525, unnamed);
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_RESULT_RS>(S(1), 526)->byResult, 2) << "a group keeps a name";

  struct Case { int command; int64_t by, member; uint8_t flag; int result; } cases[] = {
      {527, 2, 3, 1, 2},  // a manager makes nobody a manager
      {527, 1, 3, 1, 1},  // the owner does
      {527, 1, 3, 0, 1},  // and takes it back
      {527, 1, 1, 0, 2},  // not from himself
      {532, 3, 0, 2, 2},  // a plain member keeps the policy
      {532, 2, 0, 1, 1},  // a manager sets it
      {532, 1, 0, 7, 2},  // no such policy
      {514, 2, 3, 0, 2},  // only the owner hands the group over
      {514, 1, 3, 0, 1},  // 3 owns it now, 1 manages it
  };
  for (const Case& c : cases) {
    out.Clear();
    if (c.command == 527) {
      _STRU_COMMUNITY_SUBADMIN_RQ rq;
      rq.nCommunityId = 60;
      rq.i64MemberId = c.member;
      rq.byManager = c.flag;
      Request(c.by, 527, rq);
    } else if (c.command == 532) {
      _STRU_COMMUNITY_VALIDINFO_RQ rq;
      rq.nCommunityId = 60;
      rq.byJoinPolicy = c.flag;
      Request(c.by, 532, rq);
    } else {
      _STRU_COMMUNITY_MANAGER_RQ rq;
      rq.nCommunityId = 60;
      rq.i64MemberId = c.member;
      Request(c.by, 514, rq);
    }
    auto* result = out.Last<_STRU_COMMUNITY_RESULT_RS>(S(c.by), c.command + 1);
    ASSERT_NE(result, nullptr) << c.command << " by " << c.by;
    EXPECT_EQ(result->byResult, c.result) << c.command << " by " << c.by << " on " << c.member;
    EXPECT_EQ(out.Last<_STRU_COMMUNITY_DATA_RS>(S(3), 1253) != nullptr, c.result == 1) << c.command;
  }
  EXPECT_EQ(store.JoinPolicy(60), 1);
  EXPECT_EQ(store.MemberRole(60, 3), ROLE_OWNER);
  EXPECT_EQ(store.MemberRole(60, 1), ROLE_MANAGER);
  auto* data = out.Last<_STRU_COMMUNITY_DATA_RS>(S(2), 1253);
  EXPECT_EQ(data->i64Owner, 3);
  EXPECT_EQ(data->byValue1, 1);
}

TEST_F(ServiceGroups, MessageSettingsAreTheMembersOwnAndKept) {
  LogIn(1);
  LogIn(2);
  _STRU_COMMUNITY_ATTENTION_RQ rq;
  rq.nCommunityId = 60;
  rq.byMessageSetting = 1;
  rq.byFilter = 8 | 32 | 1;  // an unknown flag is dropped
  rq.lstFollowed.Add(3);
  rq.lstFollowed.Add(77);  // not a member: not followed
  out.Clear();
  ASSERT_TRUE(Request(1, 529, rq));
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_RESULT_RS>(S(1), 530)->byResult, 1);
  EXPECT_TRUE(out.Commands(S(2)).empty());
  rq.byMessageSetting = 3;
  Request(1, 529, rq);
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_RESULT_RS>(S(1), 530)->byResult, 2);
  _STRU_COMMUNITY_DATA_RQ ask;
  ask.nCommunityId = 60;
  Request(1, 1252, ask);
  Request(2, 1252, ask);
  auto* mine = out.Last<_STRU_COMMUNITY_DATA_RS>(S(1), 1253);
  EXPECT_EQ(mine->byMessageSetting, 1);
  EXPECT_EQ(mine->wValue2, 8 | 32);
  ASSERT_EQ(mine->lstIds2.size(), 1u);
  EXPECT_EQ(mine->lstIds2[0], 3);
  auto* theirs = out.Last<_STRU_COMMUNITY_DATA_RS>(S(2), 1253);
  EXPECT_EQ(theirs->byMessageSetting, 0);
  EXPECT_TRUE(theirs->lstIds2.empty());
}

TEST_F(ServiceGroups, TheOwnCardIsKeptAndReachesTheMembersOnLine) {
  LogIn(1);
  LogIn(3);
  auto setCard = [&](int64_t by, int32_t group, const std::string& text) {
    _STRU_COMMUNITY_CARD_RQ rq;
    rq.nCommunityId = group;
    rq.strCard = text;
    out.Clear();
    Request(by, 512, rq);
    return out.Last<_STRU_COMMUNITY_RESULT_RS>(S(by), 513)->byResult;
  };
  EXPECT_EQ(setCard(3, 50, "x"), 2) << "not a member of 50";
  EXPECT_EQ(setCard(3, 60, std::string(31, 'c')), 2) << "too long";
  EXPECT_EQ(setCard(3, 60, "boss"), 1);
  auto* told = out.Last<_STRU_COMMUNITY_NOTIFY_RQ>(S(1), 537);
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->i64UserId, 3);
  EXPECT_EQ(told->strCard[0], "boss");
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_NOTIFY_RQ>(S(3), 537), nullptr);
  EXPECT_EQ(store.StoredCount(2), 0u) << "a member off line reads it from the member list";
  _STRU_COMMUNITY_MEMBERS_RQ members;
  members.nCommunityId = 60;
  Request(1, 1254, members);
  auto* list = out.Last<_STRU_COMMUNITY_MEMBERS_RS>(S(1), 1255);
  ASSERT_NE(list, nullptr);
  std::string card;
  for (const _STRU_COMMUNITY_MEMBER_ITEM* m : list->lstMembers)
    if (m->i64UserId == 3) card = m->strText[0];
  EXPECT_EQ(card, "boss");
}

TEST_F(ServiceGroups, QuittingTellsTheOthersAndTheOwnerStaysWhileOthersDo) {
  LogIn(1);
  LogIn(2);
  LogIn(3);
  auto quit = [&](int64_t by) {
    _STRU_COMMUNITY_QUIT_RQ rq;
    rq.nValue2 = 60;
    out.Clear();
    Request(by, 518, rq);
    return out.Last<_STRU_COMMUNITY_RESULT_RS>(S(by), 519)->byResult;
  };
  EXPECT_EQ(quit(1), 2);
  EXPECT_NE(store.MemberRole(60, 1), 0);
  EXPECT_EQ(quit(3), 1);
  EXPECT_EQ(store.MemberRole(60, 3), 0);
  for (int64_t a : {1, 2}) {
    auto* gone = out.Last<_STRU_COMMUNITY_MEMBER_OUT_RS>(S(a), 511);
    ASSERT_NE(gone, nullptr) << a;
    EXPECT_EQ(gone->i64MemberId, 3);
  }
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_MEMBER_OUT_RS>(S(3), 511), nullptr);
  EXPECT_EQ(quit(3), 2) << "no longer a member";
}

}  // namespace
