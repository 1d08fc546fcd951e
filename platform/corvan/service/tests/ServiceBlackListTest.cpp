// Through the wire: a user black-listed by another sees nothing of that
// user's presence on any path that shows presence: the directory of users
// on line and its searches, the presence query, the login's friend list,
// a shared group's member list, and the notices of a change.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "RunningService.h"
#include "ServiceFixture.h"

using namespace corvan;
using namespace corvan::test;

namespace {

// A logged-in client that sends records and reads the records it is sent.
class CRecordClient : public CRawClient {
 public:
  bool Start(uint16_t port, const char* account) {
    return Connect(port) && LogIn(account, "pw").kind == FRAME_WELCOME;
  }
  void Request(int command, const _STRU_BASE& record) {
    std::string wire;
    EncodeRecord(command, &record, wire);
    SendFrame(FRAME_RECORD, wire);
  }
  // Reads records until one of the command comes; what came before it is
  // looked at by each (may be null). Null when none came in time.
  std::unique_ptr<_STRU_BASE> Await(int command, const std::function<void(const _STRU_BASE&)>& each = nullptr) {
    tagFrame f;
    while (Read(f)) {
      if (f.kind != FRAME_RECORD) continue;
      std::unique_ptr<_STRU_BASE> record(DecodeRecord(f.payload.data(), f.payload.size()));
      if (!record) continue;
      if (record->nCommand == command) return record;
      if (each) each(*record);
    }
    return nullptr;
  }
};

// The presence of id a status list shows, -1 when it does not name him.
int StatusIn(const _STRU_BASE& record, int64_t id) {
  auto* list = dynamic_cast<const _STRU_STATUS_LIST_RS*>(&record);
  if (!list) return -1;
  for (auto* item : list->lstStatus)
    if (item->i64UserId == id) return item->byStatus;
  return -1;
}

// 1 black-lists 2 (his friend, and a member of group 50 like him), then
// shows himself busy; 2 asks about him every way there is.
TEST(ServiceBlackList, TheBlackListedSeeNoPresenceOfTheUserOnAnyPath) {
  CRunningService service;
  ASSERT_TRUE(service.Start(FreshDatabase("blacklist_presence.db")));
  CRecordClient one, two;
  ASSERT_TRUE(one.Start(service.Port(), "1"));
  ASSERT_TRUE(two.Start(service.Port(), "2"));
  ASSERT_NE(two.Await(1304), nullptr);  // the login's list, from before the black list
  _STRU_FRIEND_GROUP_RQ block;
  block.byOperation = 11;
  block.i64UserId = 2;
  one.Request(1209, block);
  auto changed = one.Await(1322);
  ASSERT_NE(changed, nullptr);
  ASSERT_EQ(static_cast<_STRU_FRIEND_CHANGE_RS*>(changed.get())->byResult, 1);
  _STRU_USER_STATUS_RQ busy;
  busy.i64UserId = 1;
  busy.nStatus = 3;
  one.Request(1202, busy);
  _STRU_USER_QUERY_RQ mine;  // answered after the change went out to others
  mine.i64UserId = 1;
  one.Request(655, mine);
  ASSERT_NE(one.Await(656), nullptr);

  auto noticeOfOne = [](const _STRU_BASE& r) {
    EXPECT_LE(StatusIn(r, 1), 0) << "a notice " << r.nCommand << " showed 1 on line";
  };
  struct Case {
    const char* what;
    std::function<void(CRecordClient&)> ask;
    int answer;
    std::function<void(const _STRU_BASE&)> check;
  };
  auto find = [](uint8_t kind, int64_t id, const char* nick) {
    return [=](CRecordClient& c) {
      _STRU_FIND_USER_RQ rq;
      rq.byKind = kind;
      rq.i64UserId = id;
      rq.strNickName = nick;
      c.Request(1208, rq);
    };
  };
  auto foundOne = [](const _STRU_BASE& r) {
    for (auto* u : static_cast<const _STRU_FIND_USER_RS&>(r).lstUsers) {
      if (u->i64UserId == 1) {
        EXPECT_EQ(u->byStatus, 0) << "the directory shows 1 on line";
      }
    }
  };
  const Case cases[] = {
      {"the directory of users on line", find(0, 0, ""), 1321,
       [](const _STRU_BASE& r) {
         for (auto* u : static_cast<const _STRU_FIND_USER_RS&>(r).lstUsers)
           EXPECT_NE(u->i64UserId, 1) << "the directory of users on line lists 1";
       }},
      {"the directory by number", find(1, 1, ""), 1321, foundOne},
      {"the directory by nickname", find(2, 0, "one"), 1321, foundOne},
      {"the presence query",
       [](CRecordClient& c) {
         _STRU_USER_QUERY_RQ rq;
         rq.i64UserId = 1;
         c.Request(655, rq);
       },
       656, [](const _STRU_BASE& r) { EXPECT_EQ(static_cast<const _STRU_USER_STATUS_RS&>(r).byStatus, 0); }},
      {"the group's members",
       [](CRecordClient& c) {
         _STRU_COMMUNITY_STATE_RQ rq;
         rq.nCommunityId = 50;
         c.Request(1256, rq);
       },
       1257, [](const _STRU_BASE& r) { EXPECT_EQ(StatusIn(r, 1), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.ask(two);
    std::unique_ptr<_STRU_BASE> answer = two.Await(c.answer, noticeOfOne);
    ASSERT_NE(answer, nullptr);
    c.check(*answer);
  }
  // Logging in again: the friend list's presence.
  CRecordClient again;
  ASSERT_TRUE(again.Start(service.Port(), "2"));
  std::unique_ptr<_STRU_BASE> status = again.Await(1304);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(StatusIn(*status, 1), 0) << "the login's friend list";
}

}  // namespace
