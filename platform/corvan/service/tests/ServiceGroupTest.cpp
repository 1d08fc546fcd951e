// The service's groups: complete data, the demo members' answers and
// greeting, removing a member with the notices a server sends, cards and
// receive modes.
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
    if (d.session == S(1)) EXPECT_GT(d.delayMs, 0);
  out.Clear();
  ASSERT_TRUE(Say(1, "again"));
  EXPECT_EQ(Heard(1), (std::vector<std::string>{"9:re:again"}));  // greeted once a session
  // Members off line (3) get everything stored, demos nothing.
  EXPECT_EQ(store.StoredCount(3), 5u);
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

}  // namespace
