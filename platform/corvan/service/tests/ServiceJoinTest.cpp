// Getting into the service's groups: joins by join policy, requests that
// only the owner and managers answer, invitations of a member's friends,
// new groups, and all of it kept across a restart of the service.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ServiceFixture.h"
#include "TestOutput.h"

using namespace corvan;
using namespace corvan::test;

namespace {

// Besides the fixture's accounts (group 50 lets anyone in: 1 owns it, 2 and
// 9 are members): 4 and 5 log in, 4 is 1's friend and 5 keeps 1 in his
// black list. Group 51 asks for verification (1 owns it, 2 manages it),
// 52 lets nobody in, 53 is full.
std::string JoinSettings() {
  std::string full = "[community 53]\nname=full\nmanagers=1\nmembers=";
  for (int i = 0; i < 99; ++i) full += (i ? "," : "") + std::to_string(1000 + i);
  auto keyed = [](const char* salt) {
    return std::string("password.salt=") + salt + "\npassword.sha256=" + Sha256Hex(std::string(salt) + "pw") +
           "\npassword.iterations=16\n";
  };
  return Settings() + "[account 4]\n" + keyed("s4") + "nickname=four\nface=6\nfriend=1," T_FRIENDS ",\n" +
         "[account 5]\n" + keyed("s5") + "nickname=five\ngroups=" T_FRIENDS "," T_BLACKLIST "\n" +
         "friend=1," T_BLACKLIST ",\n" +
         "[community 51]\nname=verified\nmembers=1,2\nmanagers=1,2\n"
         "[community 52]\nname=closed\nmembers=1\nmanagers=1\n" + full + "\n";
}

class ServiceJoin : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = testoutput::Path("service_join_test.db");
    for (const char* extra : {"", "-wal", "-shm"}) remove((m_path + extra).c_str());
    tagServiceSeed seed;
    std::string error;
    ASSERT_TRUE(ParseServiceSettings(JoinSettings(), seed, error)) << error;
    store.reset(new CServiceStore);
    ASSERT_TRUE(store->Open(m_path, error) && store->ImportSeed(seed, error)) << error;
    ASSERT_TRUE(store->SetJoinPolicy(51, 1) && store->SetJoinPolicy(52, 2));
    tagFriendRow four, five;
    four.id = 4;
    four.group = T_FRIENDS;
    five.id = 5;
    five.group = T_FRIENDS;
    ASSERT_TRUE(store->SetFriend(1, four) && store->SetFriend(1, five));
    logic.reset(new CServiceLogic(*store, out));
  }
  // The service stops and starts again on the same file.
  void Restart() {
    logic.reset();
    store.reset(new CServiceStore);
    std::string error;
    ASSERT_TRUE(store->Open(m_path, error)) << error;
    logic.reset(new CServiceLogic(*store, out));
    out.Clear();
  }
  void LogIn(int64_t account) { logic->OpenSession(S(account), account, 0); }
  static SessionId S(int64_t account) { return SessionId(100 + account); }
  // Numbered as the service program numbers a link's requests.
  template <class T>
  bool Request(int64_t account, int command, T& record) {
    return logic->HandleRequest(S(account), command, &record, ++lastRequest);
  }
  // Whether the account's last request heard that the store did not keep it.
  bool HeardNotStored(int64_t account) const {
    for (const auto& r : out.receipts)
      if (r.session == S(account) && r.request == lastRequest) return r.code == RECEIPT_NOT_STORED;
    return false;
  }
  // The group id of the 505 answer to a join (0 for a failure), -1 without one.
  int32_t Join(int64_t account, int32_t community, int32_t number = 0) {
    _STRU_COMMUNITY_JOIN_RQ rq;
    rq.nCommunityId = community;
    rq.nNumber = number;
    rq.strCommunityName = "as the client names it";
    EXPECT_TRUE(Request(account, 504, rq));
    auto* rs = out.Last<_STRU_COMMUNITY_JOIN_RS>(S(account), 505);
    return rs && rs->byResult == 1 ? rs->nCommunityId : -1;
  }
  void Ask(int64_t account, int32_t community, const char* text) {
    _STRU_COMMUNITY_JOIN_ASK_RQ rq;
    rq.nCommunityId = community;
    rq.i64UserId = 2;  // the session's account asks, whatever the record says
    rq.strRequest = text;
    EXPECT_TRUE(Request(account, 506, rq));
  }
  void AnswerAsk(int64_t admin, const _STRU_COMMUNITY_JOIN_ASK_RQ& ask, bool refuse, const char* text) {
    _STRU_COMMUNITY_JOIN_ANSWER_RQ rq;
    rq.nNumber = ask.nNumber;
    rq.nCommunityId = ask.nCommunityId;
    rq.i64UserId = ask.i64UserId;
    rq.i64AdminId = ask.i64AdminId;
    rq.byRefused = refuse ? 1 : 0;
    rq.strAnswer = text;
    EXPECT_TRUE(Request(admin, 507, rq));
  }
  void Invite(int64_t by, int64_t invited, int32_t community) {
    _STRU_COMMUNITY_ANSWER_RQ rq;
    rq.nCommunityId = community;
    rq.i64Value = invited;
    rq.i64UserId = 2;  // the inviter is the session's account
    rq.strText = "come";
    EXPECT_TRUE(Request(by, 508, rq));
  }
  void AnswerInvitation(int64_t account, const _STRU_COMMUNITY_ANSWER_RQ& invitation, bool refuse) {
    _STRU_COMMUNITY_INVITE_ANSWER_RQ rq;
    rq.byRefused = refuse ? 1 : 0;
    rq.nNumber = invitation.nNumber;
    rq.nCommunityId = invitation.nCommunityId;
    rq.i64UserId = 2;
    rq.i64InviterId = invitation.i64UserId;
    EXPECT_TRUE(Request(account, 509, rq));
  }
  // A hidden group "secretive" of category 11000 made by owner (logged in
  // here): its id, 0 when refused.
  int32_t CreateHidden(int64_t owner) {
    LogIn(owner);
    _STRU_CREATE_COMMUNITY_RQ rq;
    rq.strName = "secretive";
    rq.wCategory = 11000;
    rq.byHidden = 1;
    Request(owner, 520, rq);
    auto* rs = out.Last<_STRU_CREATE_COMMUNITY_RS>(S(owner), 521);
    return rs && rs->byResult == 1 ? rs->nCommunityId : 0;
  }
  // Members on line told that account joined (510).
  bool ToldJoined(int64_t member, int64_t account) {
    auto* in = out.Last<_STRU_COMMUNITY_MEMBER_IN_RS>(S(member), 510);
    return in && in->i64MemberId == account;
  }

  std::string m_path;
  std::unique_ptr<CServiceStore> store;
  CRecordingOutbox out;
  std::unique_ptr<CServiceLogic> logic;
  uint64_t lastRequest = 0;
};

TEST_F(ServiceJoin, JoinsFollowTheJoinPolicyAndTheGroupsSize) {
  LogIn(1);
  LogIn(3);
  struct Case { const char* what; int32_t community; int32_t answered; bool member; } cases[] = {
      {"anyone may join", 50, 50, true},
      {"a member joins again", 50, 50, true},
      {"an unknown group", 99, 0, false},
      {"verification without a yes", 51, 0, false},
      {"nobody may join", 52, 0, false},
      {"the group is full", 53, 0, false},
  };
  for (const Case& c : cases) {
    out.Clear();
    EXPECT_EQ(Join(3, c.community), c.answered) << c.what;
    EXPECT_EQ(store->MemberRole(c.community, 3) != 0, c.member) << c.what;
  }
  // Only the first join told the members on line; the joined member's
  // data come to him as to any member.
  out.Clear();
  Join(3, 50);
  EXPECT_EQ(out.Commands(S(1)), std::vector<int>{});
  _STRU_COMMUNITY_DATA_RQ data;
  data.nCommunityId = 50;
  Request(3, 1252, data);
  EXPECT_NE(out.Last<_STRU_COMMUNITY_DATA_RS>(S(3), 1253), nullptr);
  EXPECT_EQ(store->Members(53).size(), 100u);
}

TEST_F(ServiceJoin, MembersOnLineHearOfANewMember) {
  LogIn(1);
  LogIn(2);
  LogIn(3);
  out.Clear();
  ASSERT_EQ(Join(3, 50), 50);
  EXPECT_TRUE(ToldJoined(1, 3));
  EXPECT_TRUE(ToldJoined(2, 3));
  auto* in = out.Last<_STRU_COMMUNITY_MEMBER_IN_RS>(S(1), 510);
  EXPECT_EQ(in->strNickName, "three");
  EXPECT_EQ(in->nCommunityId, 50);
  EXPECT_EQ(store->StoredCount(9), 0u);  // nothing kept for anybody
}

TEST_F(ServiceJoin, OnlyTheOwnerAndManagersAnswerRequestsAndTheFirstAnswerCounts) {
  LogIn(1);
  LogIn(2);
  LogIn(3);
  out.Clear();
  Ask(3, 51, "let me in");
  // The owner and the manager get the request, from 3 whatever the record said.
  _STRU_COMMUNITY_JOIN_ASK_RQ ask;
  for (int64_t admin : {1, 2}) {
    auto* got = out.Last<_STRU_COMMUNITY_JOIN_ASK_RQ>(S(admin), 506);
    ASSERT_NE(got, nullptr) << admin;
    EXPECT_EQ(got->i64UserId, 3);
    EXPECT_EQ(got->strNickName, "three");
    EXPECT_EQ(got->i64AdminId, admin);
    EXPECT_EQ(got->strRequest, "let me in");
    EXPECT_NE(got->nNumber, 0);
    ask.nNumber = got->nNumber;
    ask.nCommunityId = got->nCommunityId;
    ask.i64UserId = got->i64UserId;
  }
  struct Case { const char* what; int64_t by; bool refuse; bool heard; int32_t joinAfter; } cases[] = {
      {"a stranger to the group", 4, false, false, 0},
      {"the asker himself", 3, false, false, 0},
      {"the manager refuses", 2, true, true, 0},
      {"nothing waits any more", 1, false, false, 0},
  };
  LogIn(4);
  for (const Case& c : cases) {
    out.Clear();
    AnswerAsk(c.by, ask, c.refuse, "no room");
    auto* answer = out.Last<_STRU_COMMUNITY_JOIN_ANSWER_RQ>(S(3), 507);
    EXPECT_EQ(answer != nullptr, c.heard) << c.what;
    if (answer) {
      EXPECT_EQ(answer->byRefused, 1) << c.what;
      EXPECT_EQ(answer->strAnswer, "no room");
      EXPECT_EQ(answer->i64AdminId, c.by);
      EXPECT_EQ(answer->strCommunityName, "verified");
    }
    EXPECT_EQ(Join(3, 51), c.joinAfter) << c.what;
  }
  // Asked again, the owner says yes: the asker's client joins on it, once.
  out.Clear();
  Ask(3, 51, "please");
  auto* again = out.Last<_STRU_COMMUNITY_JOIN_ASK_RQ>(S(1), 506);
  ASSERT_NE(again, nullptr);
  AnswerAsk(1, *again, false, "");
  auto* yes = out.Last<_STRU_COMMUNITY_JOIN_ANSWER_RQ>(S(3), 507);
  ASSERT_NE(yes, nullptr);
  EXPECT_EQ(yes->byRefused, 0);
  AnswerAsk(2, *again, true, "late");  // settled already
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_JOIN_ANSWER_RQ>(S(3), 507), yes);
  EXPECT_EQ(Join(3, 51), 51);
  EXPECT_TRUE(ToldJoined(2, 3));
}

TEST_F(ServiceJoin, RequestsNobodyCanGrantAreAnsweredAtOnce) {
  LogIn(1);
  LogIn(3);
  struct Case { const char* what; int32_t community; int32_t answered; } cases[] = {
      {"an unknown group", 99, 0},
      {"nobody may join", 52, 0},
      {"the group is full", 53, 0},
      {"already a member", 50, 50},
  };
  ASSERT_EQ(Join(3, 50), 50);
  for (const Case& c : cases) {
    out.Clear();
    Ask(3, c.community, "hi");
    auto* rs = out.Last<_STRU_COMMUNITY_JOIN_RS>(S(3), 505);
    ASSERT_NE(rs, nullptr) << c.what;
    EXPECT_EQ(rs->byResult, 1) << c.what;
    EXPECT_EQ(rs->nCommunityId, c.answered) << c.what;
    EXPECT_EQ(out.Last<_STRU_COMMUNITY_JOIN_ASK_RQ>(S(1), 506), nullptr) << c.what;
  }
}

TEST_F(ServiceJoin, MembersInviteTheirFriendsOnly) {
  for (int64_t a : {1, 2, 3, 4, 5}) LogIn(a);
  struct Case { const char* what; int64_t by, invited; int32_t community; bool sent; } cases[] = {
      {"not a member", 3, 1, 51, false},
      {"not a friend", 1, 3, 51, false},
      {"the friend keeps him black-listed", 1, 5, 51, false},
      {"already a member", 1, 2, 51, false},
      {"an unknown group", 1, 4, 99, false},
      {"the group is full", 1, 4, 53, false},
      {"oneself", 1, 1, 52, false},
      {"a friend, by a member", 1, 4, 51, true},
  };
  for (const Case& c : cases) {
    out.Clear();
    Invite(c.by, c.invited, c.community);
    auto* got = out.Last<_STRU_COMMUNITY_ANSWER_RQ>(S(c.invited), 508);
    EXPECT_EQ(got != nullptr, c.sent) << c.what;
    if (!got) continue;
    EXPECT_EQ(got->i64UserId, c.by);
    EXPECT_EQ(got->strNickName, "one");
    EXPECT_EQ(got->strCommunityName, "verified");
    EXPECT_EQ(got->strText, "come");
    EXPECT_NE(got->nNumber, 0);
  }
  EXPECT_EQ(store->MemberRole(51, 4), 0);  // invited is not joined
}

// A demo friend (no login) accepts by himself, a little later, and is a
// member at once; the members on line hear of him.
TEST_F(ServiceJoin, ADemoFriendAcceptsAtOnce) {
  LogIn(1);
  LogIn(2);
  out.Clear();
  Invite(1, 9, 51);
  auto* answer = out.Last<_STRU_COMMUNITY_INVITE_ANSWER_RQ>(S(1), 509);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->byRefused, 0);
  EXPECT_EQ(answer->i64UserId, 9);
  EXPECT_EQ(answer->strNickName, "echo");
  EXPECT_EQ(answer->strCommunityName, "verified");
  for (const tagDelivered& d : out.delivered)
    if (d.command == 509) { EXPECT_GT(d.delayMs, 0); }
  EXPECT_EQ(store->MemberRole(51, 9), ROLE_MEMBER);
  EXPECT_TRUE(ToldJoined(2, 9));
  // Not twice, and not into a full group.
  out.Clear();
  Invite(1, 9, 51);
  Invite(1, 9, 53);
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_INVITE_ANSWER_RQ>(S(1), 509), nullptr);
  EXPECT_EQ(store->MemberRole(53, 9), 0);
}

TEST_F(ServiceJoin, TheInviterHearsTheAnswerAndAYesLetsTheFriendIn) {
  LogIn(1);
  LogIn(4);
  struct Case { bool refuse; int32_t joinAfter; } cases[] = {{true, 0}, {false, 51}};
  for (const Case& c : cases) {
    out.Clear();
    Invite(1, 4, 51);
    auto* invitation = out.Last<_STRU_COMMUNITY_ANSWER_RQ>(S(4), 508);
    ASSERT_NE(invitation, nullptr);
    AnswerInvitation(4, *invitation, c.refuse);
    auto* answer = out.Last<_STRU_COMMUNITY_INVITE_ANSWER_RQ>(S(1), 509);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->byRefused, c.refuse ? 1 : 0);
    EXPECT_EQ(answer->i64UserId, 4);  // from the session, not the record
    EXPECT_EQ(answer->strNickName, "four");
    EXPECT_EQ(answer->i64InviterId, 1);
    EXPECT_EQ(answer->nNumber, invitation->nNumber);
    EXPECT_EQ(Join(4, 51, invitation->nNumber), c.joinAfter) << c.refuse;
  }
  EXPECT_TRUE(ToldJoined(1, 4));
  // Used up: after leaving, the old invitation lets him in no more.
  _STRU_COMMUNITY_QUIT_RQ quit;
  quit.nValue2 = 51;
  Request(4, 518, quit);
  EXPECT_EQ(Join(4, 51), 0);
  // An answer to an invitation nobody made goes nowhere.
  out.Clear();
  _STRU_COMMUNITY_ANSWER_RQ madeUp;
  madeUp.nCommunityId = 52;
  madeUp.i64UserId = 1;
  AnswerInvitation(4, madeUp, false);
  EXPECT_EQ(out.Last<_STRU_COMMUNITY_INVITE_ANSWER_RQ>(S(1), 509), nullptr);
  EXPECT_EQ(Join(4, 52), 0);
}

// Each change the store refuses is answered as not done in the way its
// request allows (a receipt "not stored", a join that fails, an answer that
// reaches nobody while the request waits for another), leaves everything as
// it was, and the log says why with SQLite's code and text.
TEST_F(ServiceJoin, AChangeTheStoreRefusesIsAnsweredAsNotDoneAndLogged) {
  for (int64_t a : {1, 2, 3, 4}) LogIn(a);
  // 1's latest invitation of 4 into group 51, and 4's latest request to join it.
  std::shared_ptr<_STRU_BASE> invited, asked;
  auto invite = [&] {
    Invite(1, 4, 51);
    invited.reset(CloneRecord(508, out.Last<_STRU_COMMUNITY_ANSWER_RQ>(S(4), 508)));
  };
  auto askToJoin = [&] {
    Ask(4, 51, "let me in");
    asked.reset(CloneRecord(506, out.Last<_STRU_COMMUNITY_JOIN_ASK_RQ>(S(1), 506)));
  };
  auto invitation = [&]() -> const _STRU_COMMUNITY_ANSWER_RQ& {
    return static_cast<const _STRU_COMMUNITY_ANSWER_RQ&>(*invited);
  };
  auto ask = [&]() -> const _STRU_COMMUNITY_JOIN_ASK_RQ& {
    return static_cast<const _STRU_COMMUNITY_JOIN_ASK_RQ&>(*asked);
  };
  tagCommunityPass pass;
  struct Case {
    const char* what;     // as the log names it
    const char* refused;  // the change the store refuses, as a trigger's event
    int64_t asker;
    std::function<void()> before, change;
    std::function<bool()> asItWas;  // nothing changed and nobody was told
  } cases[] = {
      {"the receive mode of group 50", "UPDATE ON member_settings", 2, [] {},
       [&] {
         _STRU_COMMUNITY_SET_RQ set;
         set.nCommunityId = 50;
         set.wRecvMode = 2;
         Request(2, 531, set);
       },
       [&] { return store->MemberSettings(50, 2).recvMode == 0; }},
      {"a friend request to 2", "INSERT ON friend_requests", 3, [] {},
       [&] {
         _STRU_ADD_FRIEND_RQ rq;
         rq.i64UserId = 2;
         rq.strText = "me?";
         Request(3, 1211, rq);
       },
       [&] { return !out.Last<_STRU_ADD_FRIEND_RQ>(S(2), 1211); }},
      {"member 4 of group 51", "DELETE ON community_passes", 4, invite,
       [&] { EXPECT_EQ(Join(4, 51, invitation().nNumber), 0); },
       [&] {
         return store->MemberRole(51, 4) == 0 && !ToldJoined(1, 4) &&
                store->FindCommunityPass(51, 4, PASS_INVITED, invitation().nNumber, pass);
       }},
      {"the answer to 4's request to join group 51", "DELETE ON community_passes", 1, askToJoin,
       [&] { AnswerAsk(1, ask(), false, "yes"); },
       [&] {
         return !out.Last<_STRU_COMMUNITY_JOIN_ANSWER_RQ>(S(4), 507) &&
                store->FindCommunityPass(51, 4, PASS_ASKED, ask().nNumber, pass) &&
                !store->FindCommunityPass(51, 4, PASS_APPROVED, 0, pass);
       }},
      {"the answer to 4's request to join group 51", "DELETE ON community_passes", 1, askToJoin,
       [&] { AnswerAsk(1, ask(), true, "no"); },
       [&] {
         return !out.Last<_STRU_COMMUNITY_JOIN_ANSWER_RQ>(S(4), 507) &&
                store->FindCommunityPass(51, 4, PASS_ASKED, ask().nNumber, pass);
       }},
      {"the answer to an invitation into group 51", "DELETE ON community_passes", 4, invite,
       [&] { AnswerInvitation(4, invitation(), true); },
       [&] {
         return !out.Last<_STRU_COMMUNITY_INVITE_ANSWER_RQ>(S(1), 509) &&
                store->FindCommunityPass(51, 4, PASS_INVITED, invitation().nNumber, pass);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(store->RemoveCommunityPasses(51, 4) && store->RemoveMember(51, 4));  // 4 outside, nothing waiting
    c.before();
    out.Clear();
    std::string trigger = std::string("CREATE TEMP TRIGGER refuse BEFORE ") + c.refused +
                          " BEGIN SELECT RAISE(ABORT, 'no room for it'); END;";
    ASSERT_EQ(sqlite3_exec(store->Database().Handle(), trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    CLogCapture log;
    c.change();
    ASSERT_EQ(sqlite3_exec(store->Database().Handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(HeardNotStored(c.asker)) << c.what;
    EXPECT_TRUE(c.asItWas()) << c.what;
    EXPECT_EQ(log.LevelOf("service", {"account " + std::to_string(c.asker), std::string(c.what) + " not stored",
                                      "SQLite 19", "no room for it"}),
              LOG_ERROR)
        << c.what << "\n" << log.Lines();
  }
  // What waited is answered once the store takes it again.
  AnswerInvitation(4, invitation(), true);
  EXPECT_NE(out.Last<_STRU_COMMUNITY_INVITE_ANSWER_RQ>(S(1), 509), nullptr);
  EXPECT_FALSE(store->FindCommunityPass(51, 4, PASS_INVITED, invitation().nNumber, pass));
}

TEST_F(ServiceJoin, NewGroupsAreCheckedAndOwnedByTheirMaker) {
  LogIn(3);
  struct Case { const char* what; const char* name; uint16_t category; uint8_t policy; bool made; } cases[] = {
      {"a plain group", "mine", 11005, 0, true},
      {"no name", "", 11005, 0, false},
      {"a name too long", "0123456789012345678901234567890123456789012345678901234567890", 11005, 0, false},
      {"no such category", "bad", 10999, 0, false},
      {"no such policy", "bad", 11005, 3, false},
  };
  int32_t made = 0;
  for (const Case& c : cases) {
    out.Clear();
    _STRU_CREATE_COMMUNITY_RQ rq;
    rq.strName = c.name;
    rq.strUniqueName = c.name;
    rq.wCategory = c.category;
    rq.byJoinPolicy = c.policy;
    rq.strPassword = "secret";
    ASSERT_TRUE(Request(3, 520, rq));
    auto* rs = out.Last<_STRU_CREATE_COMMUNITY_RS>(S(3), 521);
    ASSERT_NE(rs, nullptr) << c.what;
    EXPECT_EQ(rs->byResult, c.made ? 1 : 2) << c.what;
    EXPECT_EQ(rs->nCommunityId != 0, c.made) << c.what;
    if (c.made) made = rs->nCommunityId;
  }
  ASSERT_GE(made, 30001);
  EXPECT_EQ(store->MemberRole(made, 3), ROLE_OWNER);
  _STRU_COMMUNITY_DATA_RQ data;
  data.nCommunityId = made;
  Request(3, 1252, data);
  auto* rs = out.Last<_STRU_COMMUNITY_DATA_RS>(S(3), 1253);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->wClass, 11005);
  EXPECT_EQ(rs->i64Owner, 3);
  // A maker's groups are limited.
  int refused = 0;
  for (int i = 0; i < 25; ++i) {
    _STRU_CREATE_COMMUNITY_RQ rq;
    rq.strName = "more" + std::to_string(i);
    rq.wCategory = 11000;
    Request(3, 520, rq);
    refused += out.Last<_STRU_CREATE_COMMUNITY_RS>(S(3), 521)->byResult != 1;
  }
  EXPECT_EQ(store->CommunitiesOwnedBy(3), 20u);
  EXPECT_EQ(refused, 6);
}

TEST_F(ServiceJoin, HiddenGroupsAreFoundByNumberOnly) {
  int32_t id = CreateHidden(3);
  ASSERT_NE(id, 0);
  _STRU_FIND_COMMUNITY_RQ find;
  find.byFlags = _STRU_FIND_COMMUNITY_RQ::FLAG_CONDITION;
  find.wCategory = 11000;
  find.strKeyword = "secretive";
  Request(3, 500, find);
  EXPECT_EQ(out.Last<_STRU_FIND_COMMUNITY_RS>(S(3), 501)->lstCommunities.size(), 0u);
  find.byFlags = _STRU_FIND_COMMUNITY_RQ::FLAG_EXACT;
  find.nCommunityId = id;
  Request(3, 500, find);
  EXPECT_EQ(out.Last<_STRU_FIND_COMMUNITY_RS>(S(3), 501)->lstCommunities.size(), 1u);
}

// A search by condition finds the groups of its category (the settings'
// groups have none: they are in every one) by name or introduction, or
// those with a member on line; "下页" sends only the position and flags the
// answer gave, and the next page goes on with the same criteria.
TEST_F(ServiceJoin, GroupSearchesPageOnWithTheirCriteria) {
  LogIn(3);
  auto create = [&](const std::string& name, uint16_t category) {
    _STRU_CREATE_COMMUNITY_RQ rq;
    rq.strName = name;
    rq.wCategory = category;
    Request(3, 520, rq);
  };
  for (int i = 0; i < 12; ++i) create("club " + std::to_string(i), 11003);
  create("club elsewhere", 11004);
  auto search = [&](uint8_t flags, uint16_t category, const char* keyword, uint16_t position) {
    _STRU_FIND_COMMUNITY_RQ rq;
    rq.byFlags = flags;
    rq.wCategory = category;
    rq.strKeyword = keyword;
    rq.wPosition = position;
    Request(3, 500, rq);
    return out.Last<_STRU_FIND_COMMUNITY_RS>(S(3), 501);
  };
  const uint8_t byCondition = _STRU_FIND_COMMUNITY_RQ::FLAG_CONDITION;
  auto* first = search(byCondition, 11003, "club", 0);
  ASSERT_EQ(first->lstCommunities.size(), 10u);
  EXPECT_EQ(first->byTotal, 12);
  EXPECT_EQ(first->wPosition, 10);
  EXPECT_EQ(first->byFlags, byCondition);
  auto* next = search(first->byFlags, 0, "", first->wPosition);  // what the client's continuation holds
  ASSERT_EQ(next->lstCommunities.size(), 2u);
  EXPECT_EQ(next->lstCommunities[1]->strName, "club 11");
  EXPECT_EQ(search(byCondition, 11004, "club", 0)->byTotal, 1);
  EXPECT_EQ(search(byCondition, 11004, "verified", 0)->byTotal, 1);  // a settings group
  // On line: groups with a member whom others see on line: 3's own, and 50,
  // where the demo 9 shows on line (1 and 2 are off line).
  EXPECT_EQ(search(byCondition | _STRU_FIND_COMMUNITY_RQ::FLAG_ONLINE, 11003, "", 0)->byTotal, 12 + 1);
}

// What a search finds carries the join policy, by which the client joins,
// asks or gives up.
TEST_F(ServiceJoin, FoundGroupsTellTheirJoinPolicy) {
  LogIn(3);
  for (int32_t id : {50, 51, 52}) {
    _STRU_FIND_COMMUNITY_RQ find;
    find.byFlags = _STRU_FIND_COMMUNITY_RQ::FLAG_EXACT;
    find.nCommunityId = id;
    Request(3, 500, find);
    auto* rs = out.Last<_STRU_FIND_COMMUNITY_RS>(S(3), 501);
    ASSERT_EQ(rs->lstCommunities.size(), 1u) << id;
    EXPECT_EQ(rs->lstCommunities[0]->byJoinPolicy, store->JoinPolicy(id)) << id;
  }
  EXPECT_EQ(store->JoinPolicy(52), 2);
}

// What waits for an answer, and what was made, outlives the service: the
// invitation of a friend off line, the owner's yes, the new group.
TEST_F(ServiceJoin, InvitationsAnswersAndNewGroupsSurviveARestart) {
  LogIn(1);
  LogIn(3);
  Invite(1, 4, 51);  // 4 is off line
  Ask(3, 51, "me too");
  auto* ask = out.Last<_STRU_COMMUNITY_JOIN_ASK_RQ>(S(1), 506);
  ASSERT_NE(ask, nullptr);
  _STRU_COMMUNITY_JOIN_ASK_RQ kept;
  kept.nNumber = ask->nNumber;
  kept.nCommunityId = ask->nCommunityId;
  kept.i64UserId = ask->i64UserId;
  _STRU_CREATE_COMMUNITY_RQ create;
  create.strName = "kept";
  create.wCategory = 11003;
  Request(1, 520, create);
  int32_t made = out.Last<_STRU_CREATE_COMMUNITY_RS>(S(1), 521)->nCommunityId;
  ASSERT_NE(made, 0);

  Restart();
  LogIn(1);
  AnswerAsk(1, kept, false, "");  // the request waited across the restart
  Restart();
  LogIn(3);
  auto* yes = out.Last<_STRU_COMMUNITY_JOIN_ANSWER_RQ>(S(3), 507);
  ASSERT_NE(yes, nullptr) << "the answer was kept for the asker";
  EXPECT_EQ(Join(3, 51), 51);
  LogIn(4);
  auto* invitation = out.Last<_STRU_COMMUNITY_ANSWER_RQ>(S(4), 508);
  ASSERT_NE(invitation, nullptr) << "the invitation was kept for the friend";
  EXPECT_EQ(invitation->i64UserId, 1);
  AnswerInvitation(4, *invitation, false);
  EXPECT_EQ(Join(4, 51, invitation->nNumber), 51);
  EXPECT_EQ(store->CommunityKind(made).category, 11003);
  EXPECT_EQ(store->MemberRole(made, 1), ROLE_OWNER);
  EXPECT_EQ(store->StoredCount(1), 1u);  // 4's yes waits for 1, who is off line now
  LogIn(1);
  EXPECT_NE(out.Last<_STRU_COMMUNITY_INVITE_ANSWER_RQ>(S(1), 509), nullptr);
  _STRU_COMMUNITY_LIST_RQ list;
  Request(1, 1250, list);
  auto* groups = out.Last<_STRU_COMMUNITY_LIST_RS>(S(1), 1251);
  ASSERT_NE(groups, nullptr);
  bool listed = false;
  for (size_t i = 0; i < groups->lstCommunities.size(); ++i) listed |= groups->lstCommunities[i]->nCommunityId == made;
  EXPECT_TRUE(listed);
}

// A user's groups as others see them: 3 owns a hidden group that 2 is in;
// only its members (and 2 himself) learn of it. An unknown user is answered
// with result 2, a user in no group with an empty list.
TEST_F(ServiceJoin, AUsersGroupsLeaveOutHiddenGroupsOfWhichTheAskerIsNoMember) {
  int32_t hidden = CreateHidden(3);
  ASSERT_NE(hidden, 0);
  ASSERT_TRUE(store->AddMember(hidden, 2, ROLE_MEMBER, 0));
  for (int64_t account : {1, 2}) LogIn(account);
  struct {
    int64_t asker, asked;
    uint8_t result;
    std::vector<int32_t> groups;
  } cases[] = {
      {2, 1, 1, {50, 51, 52, 53}},
      {1, 2, 1, {50, 51}},
      {3, 2, 1, {50, 51, hidden}},
      {2, 2, 1, {50, 51, hidden}},
      {1, 4, 1, {}},
      {1, 777, 2, {}},
  };
  for (const auto& c : cases) {
    out.Clear();
    _STRU_USER_COMMUNITY_RQ rq;
    rq.i64UserId = c.asked;
    ASSERT_TRUE(Request(c.asker, 523, rq));
    ASSERT_EQ(out.delivered.size(), 1u) << c.asker << " about " << c.asked;  // to the asker only
    auto* rs = out.Last<_STRU_FIND_USER_COMMUNITY_RS>(S(c.asker), 524);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->i64UserId, c.asked);
    EXPECT_EQ(rs->byResult, c.result) << c.asker << " about " << c.asked;
    std::vector<int32_t> ids;
    for (size_t i = 0; i < rs->lstCommunities.size(); ++i) ids.push_back(rs->lstCommunities[i]->nCommunityId);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.groups) << c.asker << " about " << c.asked;
    for (size_t i = 0; i < rs->lstCommunities.size(); ++i)
      if (rs->lstCommunities[i]->nCommunityId == 50) {
        EXPECT_EQ(rs->lstCommunities[i]->strName.str(), "g");
        EXPECT_EQ(rs->lstCommunities[i]->wMembers, 3);
        EXPECT_EQ(rs->lstCommunities[i]->i64CreatorId, 1);
      }
  }
}

}  // namespace
