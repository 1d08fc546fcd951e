#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "LogCapture.h"

#include "CallMediaRecord.h"
#include "ServiceFixture.h"

using namespace corvan;
using namespace corvan::test;

namespace {

class ServiceLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenSeeded(store));
    logic.reset(new CServiceLogic(store, out));
  }
  // Sessions 101, 102, 103 are the accounts 1, 2, 3.
  void LogIn(int64_t account, uint8_t status = 0) { logic->OpenSession(100 + account, account, status); }
  static SessionId S(int64_t account) { return SessionId(100 + account); }
  template <class T>
  bool Request(int64_t account, int command, T& record) {
    return logic->HandleRequest(S(account), command, &record);
  }
  // The presence of who as the last 1304 to session s showed it; -1 without one.
  int PresenceSeen(int64_t s, int64_t who) {
    for (auto it = out.delivered.rbegin(); it != out.delivered.rend(); ++it) {
      auto* list = it->session == S(s) && it->command == 1304 ? dynamic_cast<_STRU_STATUS_LIST_RS*>(it->record.get())
                                                                 : nullptr;
      if (!list) continue;
      for (auto* item : list->lstStatus)
        if (item->i64UserId == who) return item->byStatus;
    }
    return -1;
  }

  CServiceStore store;
  CRecordingOutbox out;
  std::unique_ptr<CServiceLogic> logic;
};

TEST_F(ServiceLogic, PasswordsAreCheckedAgainstTheKeysOnly) {
  EXPECT_EQ(logic->CheckPassword(1, "pw"), CServiceLogic::LOGIN_OK);
  EXPECT_EQ(logic->CheckPassword(1, "PW"), CServiceLogic::LOGIN_WRONG_PASSWORD);
  EXPECT_EQ(logic->CheckPassword(9, ""), CServiceLogic::LOGIN_UNKNOWN);  // a demo account cannot log in
  EXPECT_EQ(logic->CheckPassword(424242, "pw"), CServiceLogic::LOGIN_UNKNOWN);
}

TEST_F(ServiceLogic, FriendsSeeEachOthersPresenceChange) {
  LogIn(2);
  LogIn(1);
  EXPECT_EQ(out.Commands(S(1)), (std::vector<int>{1300, 1301, 1302, 1303, 1304}));
  EXPECT_EQ(PresenceSeen(1, 2), 2);  // in the login's list
  EXPECT_EQ(PresenceSeen(1, 9), 2);  // a demo account shows its stored state
  EXPECT_EQ(PresenceSeen(2, 1), 2);  // 2 was told that 1 came
  ASSERT_NE(out.Last<_STRU_STATUS_LIST_RS>(S(2), 1257), nullptr);  // as a member of group 50, too

  struct Step { int status; int seen; } steps[] = {{3, 3}, {4, 4}, {1, 0}, {2, 2}, {0, 0}};
  for (const auto& step : steps) {
    _STRU_USER_STATUS_RQ rq;
    rq.i64UserId = 1;
    rq.nStatus = step.status;
    EXPECT_TRUE(Request(1, 1202, rq));
    EXPECT_EQ(PresenceSeen(2, 1), step.seen) << step.status;  // invisible looks off-line
  }
  _STRU_USER_STATUS_RQ back;
  back.i64UserId = 1;
  back.nStatus = 2;
  Request(1, 1202, back);
  out.Clear();
  logic->CloseSession(S(1));
  EXPECT_EQ(PresenceSeen(2, 1), 0);
  EXPECT_FALSE(logic->IsOnline(1));
  EXPECT_FALSE(logic->HandleRequest(S(1), 1202, &back));  // no session, nothing taken
}

TEST_F(ServiceLogic, MessagesReachTheReceiverNowOrAtHisNextLogin) {
  LogIn(1);
  LogIn(2);
  out.Clear();
  _STRU_TEXT_CHAT chat;
  chat.i64UserId = 2;
  chat.strNickName = "forged";
  chat.nTime = 5;
  chat.strText = "hello";
  EXPECT_TRUE(Request(1, 1207, chat));
  auto* got = out.Last<_STRU_TEXT_CHAT>(S(2), 1310);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->i64UserId, 1);  // the sender, whatever the record said
  EXPECT_EQ(got->strNickName, "one");
  EXPECT_EQ(got->strText, "hello");
  EXPECT_GT(got->nTime, 5);
  EXPECT_TRUE(out.Commands(S(1)).empty());

  logic->CloseSession(S(2));
  chat.strText = "while you were away";
  Request(1, 1207, chat);
  chat.strText = "and again";
  Request(1, 1207, chat);
  EXPECT_EQ(store.StoredCount(2), 2u);
  out.Clear();
  out.ackAtOnce = false;  // as over the network: kept until acknowledged
  LogIn(2);
  std::vector<tagDelivered> got2 = out.Take(S(2));
  ASSERT_EQ(got2.size(), 7u);
  EXPECT_EQ(got2[3].command, 1303);
  EXPECT_EQ(got2[5].command, 1310);  // after the login's notices, in order
  EXPECT_NE(got2[5].fields.find("text=while%20you%20were%20away"), std::string::npos);
  EXPECT_GT(got2[6].stored, got2[5].stored);
  EXPECT_EQ(store.StoredCount(2), 2u);
  logic->AckStored(S(2), got2[6].stored);
  EXPECT_EQ(store.StoredCount(2), 0u);
}

TEST_F(ServiceLogic, GroupMessagesGoToTheOtherMembers) {
  LogIn(1);
  LogIn(3);
  out.Clear();
  _STRU_CMM_CHAT_CM cm;
  cm.nCommunityId = 50;
  cm.i64UserId = 3;
  cm.oChat.strText = "hi all";
  EXPECT_TRUE(Request(1, 1262, cm));
  EXPECT_TRUE(out.Commands(S(3)).empty());         // not a member
  for (const tagDelivered& d : out.delivered)      // not back to the sender (the demo member answers)
    if (d.session == S(1) && d.command == 1262) {
      EXPECT_NE(dynamic_cast<_STRU_CMM_CHAT_CM*>(d.record.get())->oChat.i64UserId, 1);
    }
  EXPECT_TRUE(Request(3, 1262, cm));                // a non-member's message goes nowhere
  out.Clear();
  LogIn(2);  // off line until now: the message and the demo's answer
  std::vector<_STRU_CMM_CHAT_CM*> got;
  for (const tagDelivered& d : out.delivered)
    if (d.session == S(2) && d.command == 1262) got.push_back(dynamic_cast<_STRU_CMM_CHAT_CM*>(d.record.get()));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->i64UserId, 1);
  EXPECT_EQ(got[0]->oChat.i64UserId, 1);
  EXPECT_EQ(got[0]->oChat.strText, "hi all");
  EXPECT_EQ(got[1]->oChat.i64UserId, 9);
}

// A client acting as somebody else is refused and nothing changes.
TEST_F(ServiceLogic, NoRequestActsForAnotherAccount) {
  LogIn(1);
  LogIn(2);
  LogIn(3);
  out.Clear();
  _STRU_USER_STATUS_RQ status;
  status.i64UserId = 1;  // 3 tries to set 1's presence
  status.nStatus = 4;
  Request(3, 1202, status);
  EXPECT_EQ(PresenceSeen(2, 1), -1);

  _STRU_SIGNATURE_RQ sig;
  sig.strSignature = "mine";
  Request(3, 600, sig);
  EXPECT_EQ(store.Account(1)->signature, "sig one");
  EXPECT_EQ(store.Account(3)->signature, "mine");

  _STRU_CHAT_COMMAND_ID shake;
  shake.i64SenderId = 1;  // forged
  shake.i64ReceiverId = 2;
  shake.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
  Request(3, 652, shake);
  auto* got = out.Last<_STRU_CHAT_COMMAND_ID>(S(2), 652);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->i64SenderId, 3);

  _STRU_AV_INVITE invite;
  invite.i64CallerId = 1;  // forged
  invite.i64CalleeId = 2;
  Request(3, 1280, invite);
  _STRU_AV_HANGUP hangup;
  hangup.i64OwnId = 1;
  hangup.i64PeerId = 2;
  Request(3, 1282, hangup);
  ASSERT_NE(out.Last<_STRU_AV_INVITE>(S(2), 1280), nullptr);
  EXPECT_EQ(out.Last<_STRU_AV_INVITE>(S(2), 1280)->i64CallerId, 3);
  ASSERT_NE(out.Last<_STRU_AV_HANGUP>(S(2), 1282), nullptr);
  EXPECT_EQ(out.Last<_STRU_AV_HANGUP>(S(2), 1282)->i64OwnId, 3);

  // Group data, members and presence of a group 3 is not in.
  _STRU_COMMUNITY_DATA_RQ data;
  data.nCommunityId = 50;
  _STRU_COMMUNITY_MEMBERS_RQ members;
  members.nCommunityId = 50;
  _STRU_COMMUNITY_STATE_RQ state;
  state.nCommunityId = 50;
  Request(3, 1252, data);
  Request(3, 1254, members);
  Request(3, 1256, state);
  // Answering a friend request nobody made; adding somebody without consent.
  _STRU_ADD_FRIEND_ANSWER_RQ answer;
  answer.i64UserId = 2;
  answer.byAnswer = 1;
  Request(3, 1212, answer);
  _STRU_FRIEND_GROUP_RQ add;
  add.i64UserId = 2;
  add.byOperation = 4;
  Request(3, 1209, add);
  std::vector<int> seen = out.Commands(S(3));
  EXPECT_EQ(seen, (std::vector<int>{601, 1322}));  // its own signature, the refused add
  EXPECT_EQ(out.Last<_STRU_FRIEND_CHANGE_RS>(S(3), 1322)->byResult, 2);
  tagFriendRow row;
  EXPECT_FALSE(store.Friend(3, 2, row));
  EXPECT_FALSE(store.Friend(2, 3, row));
  EXPECT_EQ(out.Last<_STRU_ADD_FRIEND_ANSWER_RQ>(S(2), 1212), nullptr);
  // A record of another type under a command, and a notice number sent as a request.
  EXPECT_FALSE(Request(3, 1207, status));
  _STRU_LOGIN_RS login;
  EXPECT_FALSE(Request(3, 1300, login));
}

TEST_F(ServiceLogic, ALoginElsewhereEndsTheOlderSession) {
  LogIn(1);
  out.Clear();
  logic->OpenSession(555, 1, 0);
  ASSERT_NE(out.Last<_STRU_STATUS_CODE_RS>(S(1), 1400), nullptr);
  EXPECT_EQ(out.Last<_STRU_STATUS_CODE_RS>(S(1), 1400)->nCode, 1404);
  EXPECT_EQ(out.ended.count(S(1)), 1u);
  EXPECT_EQ(logic->AccountOf(555), 1);
  EXPECT_EQ(logic->AccountOf(S(1)), 0);
  logic->CloseSession(S(1));  // the old connection closing later changes nothing
  EXPECT_TRUE(logic->IsOnline(1));
}

TEST_F(ServiceLogic, DemoAccountsAnswerMessagesAndShakes) {
  LogIn(1);
  out.Clear();
  _STRU_TEXT_CHAT chat;
  chat.i64UserId = 9;
  chat.strText = "ping";
  chat.pFont = new _STRU_CHAT_FONT;
  chat.pFont->strFaceName = "Arial";
  chat.lstPictures.Add(new _STRU_CHAT_PICTURE);
  Request(1, 1207, chat);
  // Seen typing, then the answer in the message's font with its pictures.
  std::vector<tagDelivered> got = out.Take(S(1));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].command, 652);
  EXPECT_EQ(got[1].command, 1310);
  EXPECT_LT(got[0].delayMs, got[1].delayMs);
  auto* answer = dynamic_cast<_STRU_TEXT_CHAT*>(got[1].record.get());
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->strText, "re:ping");
  EXPECT_EQ(answer->i64UserId, 9);
  ASSERT_NE(answer->pFont, nullptr);
  EXPECT_EQ(answer->pFont->strFaceName, "Arial");
  EXPECT_EQ(answer->lstPictures.size(), 1u);
  chat.byAutoReply = 1;  // an automatic answer is not answered
  Request(1, 1207, chat);
  EXPECT_TRUE(out.Take(S(1)).empty());
  _STRU_CHAT_COMMAND_ID shake;
  shake.i64ReceiverId = 9;
  shake.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
  Request(1, 652, shake);
  auto* back = out.Last<_STRU_CHAT_COMMAND_ID>(S(1), 652);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->i64SenderId, 9);
  EXPECT_EQ(back->byFlags, _STRU_CHAT_COMMAND_ID::FLAG_SHAKE);
  // A call to a demo account fails at once.
  _STRU_AV_INVITE call;
  call.i64CalleeId = 9;
  Request(1, 1280, call);
  ASSERT_NE(out.Last<_STRU_AV_REPLY>(S(1), 1281), nullptr);
  EXPECT_EQ(out.Last<_STRU_AV_REPLY>(S(1), 1281)->byCode, _STRU_AV_REPLY::FAILED);
}

TEST_F(ServiceLogic, FriendGroupsRefuseFixedAndDuplicateNames) {
  LogIn(1);
  struct Case { uint8_t op; const char* name; const char* old; int result; } cases[] = {
      {1, "family", "", 1},          {1, "family", "", 2},        {1, T_FRIENDS, "", 2},
      {1, T_BLACKLIST, "", 2},       {1, "", "", 2},              {7, "relatives", "family", 1},
      {7, T_FRIENDS, "relatives", 2}, {7, "x", "missing", 2},     {2, T_FRIENDS, "", 2},
      {2, "relatives", "", 1},       {2, "relatives", "", 2},     {9, "x", "", 2},
  };
  for (const auto& c : cases) {
    _STRU_FRIEND_GROUP_OP_RQ rq;
    rq.byOperation = c.op;
    rq.strName = c.name;
    rq.strOldName = c.old;
    Request(1, 1206, rq);
    auto* rs = out.Last<_STRU_FRIEND_GROUP_CHANGE_RS>(S(1), 1309);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->byResult, c.result) << int(c.op) << " " << c.name;
  }
  EXPECT_EQ(store.FriendGroups(1), (std::vector<std::string>{T_FRIENDS, T_COLLEAGUES}));
}

// A change the store cannot keep answers the same failure as a refused
// name (the client knows only 2), but the log tells them apart: the store's
// failure at error level with SQLite's code and text.
TEST_F(ServiceLogic, AFriendGroupChangeTheStoreCannotKeepSaysWhyInTheLog) {
  LogIn(1);
  ASSERT_EQ(sqlite3_exec(store.Database().Handle(),
                         "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON friend_groups "
                         "BEGIN SELECT RAISE(ABORT, 'no room for it'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  CLogCapture log;
  _STRU_FRIEND_GROUP_OP_RQ rq;
  rq.byOperation = 7;
  rq.strName = "relatives";
  rq.strOldName = T_COLLEAGUES;
  Request(1, 1206, rq);
  auto* rs = out.Last<_STRU_FRIEND_GROUP_CHANGE_RS>(S(1), 1309);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->byResult, 2);
  EXPECT_EQ(log.LevelOf("service", {"account 1", "friend group change 7 not stored", "SQLite 19", "no room for it"}),
            LOG_ERROR)
      << log.Lines();
  EXPECT_EQ(store.FriendGroups(1), (std::vector<std::string>{T_FRIENDS, T_COLLEAGUES})) << "nothing changed";
  // A refused name is told apart.
  log.Clear();
  rq.strName = T_FRIENDS;
  Request(1, 1206, rq);
  EXPECT_EQ(log.LevelOf("service", {"account 1", "friend group change 7 refused"}), LOG_INFO) << log.Lines();
}

// Any other change the store cannot keep is answered as its request answers
// a failure, and logged with the request and SQLite's reason too.
TEST_F(ServiceLogic, AnyChangeTheStoreCannotKeepIsLoggedWithItsRequest) {
  LogIn(1);
  ASSERT_EQ(sqlite3_exec(store.Database().Handle(),
                         "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON accounts "
                         "BEGIN SELECT RAISE(ABORT, 'no room for it'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  CLogCapture log;
  _STRU_SIGNATURE_RQ sig;
  sig.strSignature = "mine";
  Request(1, 600, sig);
  auto* rs = out.Last<_STRU_SIGNATURE_RS>(S(1), 601);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->byResult, 2);
  EXPECT_EQ(store.Account(1)->signature, "sig one");
  EXPECT_EQ(log.LevelOf("service", {"account 1: request 600: the store failed", "SQLite 19", "no room for it"}),
            LOG_ERROR)
      << log.Lines();
}

TEST_F(ServiceLogic, FriendChangesAndTheBlackList) {
  LogIn(1);
  LogIn(2);
  struct Case { uint8_t op; int64_t who; const char* group; const char* text; int result; } cases[] = {
      {15, 2, "", "buddy", 1},        {9, 2, T_COLLEAGUES, "", 1},  {9, 2, "missing", "", 2},
      {11, 2, "", "", 1},             {11, 3, "", "", 2},           {10, 3, "", "", 1},
      {5, 3, "", "", 1},              {5, 3, "", "", 2},
      {4, 3, "", "", 1},  // 3 keeps 1 as a friend: that is consent
  };
  for (const auto& c : cases) {
    _STRU_FRIEND_GROUP_RQ rq;
    rq.byOperation = c.op;
    rq.i64UserId = c.who;
    rq.strGroup = c.group;
    rq.strText = c.text;
    Request(1, 1209, rq);
    auto* rs = out.Last<_STRU_FRIEND_CHANGE_RS>(S(1), 1322);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->byResult, c.result) << int(c.op) << " " << c.who;
  }
  tagFriendRow row;
  ASSERT_TRUE(store.Friend(1, 2, row));
  EXPECT_EQ(row.group, T_BLACKLIST);
  EXPECT_EQ(row.remark, "buddy");
  EXPECT_EQ(PresenceSeen(2, 1), 0);  // the black-listed friend no longer sees 1
  // Messages and commands from a black-listed user are dropped.
  out.Clear();
  _STRU_TEXT_CHAT chat;
  chat.i64UserId = 1;
  chat.strText = "let me in";
  Request(2, 1207, chat);
  EXPECT_TRUE(out.Commands(S(1)).empty());
  EXPECT_EQ(store.StoredCount(1), 0u);
}

// Black-listing somebody first is no way round his consent.
TEST_F(ServiceLogic, ABlackListedUserIsNotAddedWithoutHisConsent) {
  LogIn(3);
  _STRU_FRIEND_GROUP_RQ rq;
  rq.i64UserId = 2;  // 2 keeps no row for 3
  for (uint8_t op : {10, 4, 21}) {
    rq.byOperation = op;
    Request(3, 1209, rq);
    auto* rs = out.Last<_STRU_FRIEND_CHANGE_RS>(S(3), 1322);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->byResult, op == 10 ? 1 : 2) << int(op);
  }
  tagFriendRow row;
  ASSERT_TRUE(store.Friend(3, 2, row));
  EXPECT_EQ(row.group, T_BLACKLIST);
  EXPECT_EQ(store.Watchers(2, T_BLACKLIST), (std::vector<int64_t>{1}));
}

// Whom a user black-listed learns nothing of him any more: presence (as it
// changes, at a login, asked for), signature, profile changes; and nothing
// of his own reaches the user: call answers and hang-ups of no call, cards.
// (A group shows its members' presence to every member all the same.)
TEST_F(ServiceLogic, TheBlackListedHearNothingOfTheUser) {
  LogIn(1);
  LogIn(2);  // a friend, and a member of group 50 like 1
  LogIn(3);  // keeps 1 as a friend; 1 does not keep him
  for (int64_t who : {2, 3}) {
    _STRU_FRIEND_GROUP_RQ block;
    block.byOperation = who == 2 ? 11 : 10;
    block.i64UserId = who;
    Request(1, 1209, block);
    ASSERT_EQ(out.Last<_STRU_FRIEND_CHANGE_RS>(S(1), 1322)->byResult, 1) << who;
    EXPECT_EQ(PresenceSeen(who, 1), 0) << who;
  }
  out.Clear();

  _STRU_USER_STATUS_RQ status;
  status.i64UserId = 1;
  status.nStatus = 3;
  Request(1, 1202, status);
  _STRU_USER_CONFIG_RQ profile;
  profile.strNickName = "one again";
  Request(1, 1203, profile);
  for (const tagDelivered& d : out.Take(S(3))) ADD_FAILURE() << d.command << " " << d.fields;  // no presence, no profile
  logic->CloseSession(S(3));
  LogIn(3);
  EXPECT_EQ(PresenceSeen(3, 1), 0) << "the login's list";
  _STRU_USER_QUERY_RQ query;
  query.i64UserId = 1;
  Request(3, 655, query);
  ASSERT_NE(out.Last<_STRU_USER_STATUS_RS>(S(3), 656), nullptr);
  EXPECT_EQ(out.Last<_STRU_USER_STATUS_RS>(S(3), 656)->byStatus, 0);
  _STRU_SIGNATURE_LIST_RQ signatures;
  Request(3, 602, signatures);
  for (const tagDelivered& d : out.Take(S(3))) {
    auto* sig = dynamic_cast<_STRU_SIGNATURE_RS*>(d.record.get());
    EXPECT_FALSE(d.command == 605 && sig && sig->i64UserId == 1) << "1's signature";
  }

  out.Clear();
  _STRU_AV_REPLY reply;
  reply.i64PeerId = 1;
  reply.byCode = _STRU_AV_REPLY::REFUSED;
  Request(3, 1281, reply);
  _STRU_AV_HANGUP hangup;
  hangup.i64PeerId = 1;
  Request(3, 1282, hangup);
  _STRU_COMMUNITY_NOTIFY_RQ card;
  card.i64MemberId = 1;
  card.nCommunityId = 50;
  card.strCard[0] = "look at me";
  Request(2, 537, card);
  for (const tagDelivered& d : out.Take(S(1))) ADD_FAILURE() << d.command << " " << d.fields;  // no answer, hang-up or card
}

TEST_F(ServiceLogic, AFriendRequestAcceptedAddsBothWays) {
  LogIn(3);
  _STRU_ADD_FRIEND_RQ ask;
  ask.i64UserId = 2;  // 2 is off-line: the request waits for him
  ask.strText = "remember me?";
  Request(3, 1211, ask);
  EXPECT_EQ(store.StoredCount(2), 1u);
  LogIn(2);
  auto* asked = out.Last<_STRU_ADD_FRIEND_RQ>(S(2), 1211);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->i64UserId, 3);
  EXPECT_EQ(asked->strNickName, "three");
  EXPECT_EQ(asked->strText, "remember me?");
  _STRU_ADD_FRIEND_ANSWER_RQ answer;
  answer.i64UserId = 3;
  answer.byAnswer = 0;  // accept and add back
  Request(2, 1212, answer);
  auto* told = out.Last<_STRU_ADD_FRIEND_ANSWER_RQ>(S(3), 1212);
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->i64UserId, 2);
  EXPECT_EQ(told->strNickName, "two");
  tagFriendRow row;
  EXPECT_TRUE(store.Friend(3, 2, row));
  EXPECT_TRUE(store.Friend(2, 3, row));
  EXPECT_EQ(out.Last<_STRU_FRIEND_CHANGE_RS>(S(3), 1322)->i64UserId, 2);
  EXPECT_EQ(out.Last<_STRU_FRIEND_CHANGE_RS>(S(2), 1322)->i64UserId, 3);
  EXPECT_EQ(PresenceSeen(3, 2), 2);
  Request(2, 1212, answer);  // a second answer finds no request
  EXPECT_EQ(store.Watchers(2, T_BLACKLIST), (std::vector<int64_t>{1, 3}));
}

TEST_F(ServiceLogic, TheDirectoryFindsUsersAndGroups) {
  LogIn(1);
  LogIn(2);
  struct Case { uint8_t kind; int64_t id; const char* nick; int64_t lastId; std::vector<int64_t> found; } cases[] = {
      {0, 0, "", 0, {2}},         // on line, the asker left out
      {0, 0, "", 2, {}},          // the next page is empty
      {1, 3, "", 0, {3}},         // by number, on line or not
      {1, 0, "echo", 0, {9}},     // by nickname
      {1, 0, "ech", 0, {}},       // exact means exact
      {2, 0, "t", 0, {2, 3}},     // nicknames holding "t"
      {2, 0, "t", 2, {3}},        // after the last of the page before
      {1, 424242, "", 0, {}},
  };
  for (const auto& c : cases) {
    _STRU_FIND_USER_RQ rq;
    rq.byKind = c.kind;
    rq.i64UserId = c.id;
    rq.strNickName = c.nick;
    rq.i64LastId = c.lastId;
    Request(1, 1208, rq);
    auto* rs = out.Last<_STRU_FIND_USER_RS>(S(1), 1321);
    ASSERT_NE(rs, nullptr);
    std::vector<int64_t> ids;
    for (auto* u : rs->lstUsers) ids.push_back(u->i64UserId);
    EXPECT_EQ(ids, c.found) << int(c.kind) << " " << c.nick;
    EXPECT_EQ(rs->byResult, c.found.empty() ? 2 : 0);
  }
  _STRU_FIND_COMMUNITY_RQ byNumber;
  byNumber.byFlags = _STRU_FIND_COMMUNITY_RQ::FLAG_EXACT;
  byNumber.nCommunityId = 50;
  EXPECT_FALSE(Request(3, 500, byNumber));  // nothing before a login
  // Any user may look a group up, member or not.
  LogIn(3);
  Request(3, 500, byNumber);
  auto* rs = out.Last<_STRU_FIND_COMMUNITY_RS>(S(3), 501);
  ASSERT_NE(rs, nullptr);
  ASSERT_EQ(rs->lstCommunities.size(), 1u);
  EXPECT_EQ(rs->lstCommunities[0]->wMembers, 3);
  EXPECT_EQ(rs->lstCommunities[0]->i64CreatorId, 1);
  EXPECT_EQ(rs->lstCommunities[0]->strCreatorNick, "one");
  _STRU_FIND_COMMUNITY_RQ byName;
  byName.strKeyword = "nothing like it";
  Request(3, 500, byName);
  EXPECT_EQ(out.Last<_STRU_FIND_COMMUNITY_RS>(S(3), 501)->byResult, 2);
}

}  // namespace

// Where a call's media arrive is told only to the other party of an
// accepted call, with the sender and the address the service sees.
TEST_F(ServiceLogic, MediaAddressesPassOnlyWithinAnAcceptedCall) {
  LogIn(1);
  LogIn(2);
  LogIn(3);
  _STRU_AV_MEDIA_ADDR media;
  media.byKind = _STRU_AV_MEDIA_ADDR::VOICE;
  media.i64FromId = 3;  // forged
  media.i64ToId = 2;
  media.strAddress = "10.9.9.9";
  media.wPort = 5000;
  auto relayed = [&] {
    auto* got = out.Last<_STRU_AV_MEDIA_ADDR>(S(2), 1283);
    out.Take(S(2));
    return got ? got->i64FromId : 0;
  };
  Request(1, 1283, media);
  EXPECT_EQ(relayed(), 0) << "no call";
  _STRU_AV_INVITE invite;
  invite.i64CalleeId = 2;
  Request(1, 1280, invite);
  Request(1, 1283, media);
  EXPECT_EQ(relayed(), 0) << "not accepted yet";
  _STRU_AV_REPLY own;
  own.i64PeerId = 2;
  own.byCode = _STRU_AV_REPLY::ACCEPTED;
  Request(1, 1281, own);
  Request(1, 1283, media);
  EXPECT_EQ(relayed(), 0) << "the caller accepted his own call";
  _STRU_AV_REPLY accept;
  accept.i64PeerId = 1;
  accept.byCode = _STRU_AV_REPLY::ACCEPTED;
  Request(2, 1281, accept);
  Request(1, 1283, media);
  auto* got = out.Last<_STRU_AV_MEDIA_ADDR>(S(2), 1283);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->i64FromId, 1);
  EXPECT_EQ(got->strAddress.str(), "127.0.0.1");
  EXPECT_EQ(got->wPort, 5000);
  out.Take(S(2));
  Request(3, 1283, media);
  EXPECT_EQ(relayed(), 0) << "3 is not in the call";
  media.wPort = 0;
  Request(1, 1283, media);
  EXPECT_EQ(relayed(), 0) << "no port";
  media.wPort = 5000;
  _STRU_AV_HANGUP hangup;
  hangup.i64PeerId = 2;
  Request(1, 1282, hangup);
  Request(1, 1283, media);
  EXPECT_EQ(relayed(), 0) << "the call ended";
}

// A client that goes away mid-call (or while its call rings) ends the call:
// the other party hears a hang-up from it; nobody else hears anything.
TEST_F(ServiceLogic, AClientThatVanishesHangsUpItsCalls) {
  struct Case {
    const char* what;
    bool accepted;
    int64_t vanishes, hears;
  } cases[] = {
      {"the caller during the call", true, 1, 2},
      {"the callee during the call", true, 2, 1},
      {"the caller while it rings", false, 1, 2},
      {"the callee while it rings", false, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogIn(1);
    LogIn(2);
    LogIn(3);
    _STRU_AV_INVITE invite;
    invite.i64CalleeId = 2;
    Request(1, 1280, invite);
    if (c.accepted) {
      _STRU_AV_REPLY accept;
      accept.i64PeerId = 1;
      accept.byCode = _STRU_AV_REPLY::ACCEPTED;
      Request(2, 1281, accept);
    }
    for (int64_t a : {1, 2, 3}) out.Take(S(a));
    logic->CloseSession(S(c.vanishes));
    auto* hangup = out.Last<_STRU_AV_HANGUP>(S(c.hears), 1282);
    ASSERT_NE(hangup, nullptr);
    EXPECT_EQ(hangup->i64OwnId, c.vanishes);
    EXPECT_EQ(hangup->i64PeerId, c.hears);
    EXPECT_EQ(out.Last<_STRU_AV_HANGUP>(S(3), 1282), nullptr);
    logic->CloseSession(S(c.hears));  // no call is left to end
    EXPECT_EQ(out.Last<_STRU_AV_HANGUP>(S(c.vanishes), 1282), nullptr);
    logic->CloseSession(S(3));
  }
}

namespace {

// System messages of the settings: every login hears the latest number; a
// request by number is answered with that message, number 0 with the latest,
// an unknown number not at all; without messages no login hears of any.
TEST_F(ServiceLogic, SystemMessagesOfTheSettingsAreAnsweredByNumber) {
  tagServiceSeed seed;
  std::string error;
  ASSERT_TRUE(ParseServiceSettings("[system message 2]\nkind=0\ntext=hello\nprovinces=1,2\ncities=3\ntarget=1\n"
                                   "years=1980,1990\npopup=120,200\n"
                                   "[system message 5]\ntext=newest\n",
                                   seed, error))
      << error;
  logic->SetSystemMessages(seed.systemMessages);
  LogIn(1);
  auto* latest = out.Last<_STRU_SYSTEM_MSG_COUNT_RS>(S(1), 657);
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->nLatest, 5);
  struct {
    int32_t asked, answered;
  } cases[] = {{2, 2}, {5, 5}, {0, 5}, {3, -1}, {-1, -1}};
  for (const auto& c : cases) {
    out.Clear();
    _STRU_SYSTEM_MSG_RQ rq;
    rq.nNumber = c.asked;
    ASSERT_TRUE(Request(1, 658, rq));
    auto* rs = out.Last<_STRU_SYSTEM_MSG_RS>(S(1), 659);
    EXPECT_EQ(rs ? rs->nNumber : -1, c.answered) << c.asked;
    EXPECT_EQ(out.delivered.size(), c.answered < 0 ? 0u : 1u) << c.asked;
  }
  out.Clear();
  _STRU_SYSTEM_MSG_RQ rq;
  rq.nNumber = 2;
  Request(1, 658, rq);
  auto* rs = out.Last<_STRU_SYSTEM_MSG_RS>(S(1), 659);
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->strText.str(), "hello");
  EXPECT_EQ(rs->strProvinces.str(), "1,2");
  EXPECT_EQ(rs->strCities.str(), "3");
  EXPECT_EQ(rs->byTarget, 1);
  EXPECT_EQ(rs->wYearLow, 1980);
  EXPECT_EQ(rs->wYearHigh, 1990);
  EXPECT_EQ(rs->wPopup1, 120);
  EXPECT_EQ(rs->wPopup2, 200);

  logic->SetSystemMessages({});
  LogIn(2);
  EXPECT_FALSE(out.Last<_STRU_SYSTEM_MSG_COUNT_RS>(S(2), 657));
}

TEST(ServiceSettings, SystemMessagesNeedADistinctNumberFromOne) {
  tagServiceSeed seed;
  std::string error;
  EXPECT_FALSE(ParseServiceSettings("[system message 0]\ntext=a\n", seed, error));
  EXPECT_EQ(error.find("line 1"), 0u) << error;
  seed = tagServiceSeed();
  EXPECT_FALSE(ParseServiceSettings("[system message 1]\ntext=a\n[system message 1]\ntext=b\n", seed, error));
  EXPECT_EQ(error.find("line 3"), 0u) << error;
}

}  // namespace
