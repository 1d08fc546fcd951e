// The personal information a user sets: kept in the store, so his next
// login (on a restarted service too) and his friends on line see it; what
// does not pass the checks keeps its value, and nobody sets another's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ServiceFixture.h"
#include "TestOutput.h"

using namespace corvan;
using namespace corvan::test;

namespace {

_STRU_USER_DETAIL_RS* DetailsOf(CRecordingOutbox& out, SessionId s, int64_t id) {
  for (auto it = out.delivered.rbegin(); it != out.delivered.rend(); ++it) {
    auto* rs = it->session == s && it->command == 1319 ? dynamic_cast<_STRU_USER_DETAIL_RS*>(it->record.get()) : nullptr;
    if (rs && rs->i64UserId == id) return rs;
  }
  return nullptr;
}

TEST(ServiceProfile, PersonalInformationSurvivesARestartAndReachesFriends) {
  std::string path = testoutput::Path("service_profile_test.db");
  for (const char* extra : {"", "-wal", "-shm"}) remove((path + extra).c_str());
  {
    CServiceStore store;
    ASSERT_TRUE(OpenSeeded(store, path));
    CRecordingOutbox out;
    CServiceLogic logic(store, out);
    logic.OpenSession(101, 1, 0);
    logic.OpenSession(102, 2, 0);
    out.Clear();
    _STRU_USER_CONFIG_RQ rq;
    rq.nKind = 1;
    rq.i64UserId = 2;  // the sender's own data changes, whatever the record says
    rq.strNickName = "\xD0\xC2\xC3\xFB";  // 新名
    rq.wFace = 7;
    rq.bySex = 1;
    rq.nBirthday = 33239;  // 1991-01-01
    rq.nInterests = 0x15;
    rq.strProvince = "3";
    rq.strCity = "12";
    rq.strArea = "4";
    ASSERT_TRUE(logic.HandleRequest(101, 1203, &rq));
    // The user and his friend on line get the new details.
    for (SessionId s : {SessionId(101), SessionId(102)}) {
      _STRU_USER_DETAIL_RS* rs = DetailsOf(out, s, 1);
      ASSERT_NE(rs, nullptr) << s;
      EXPECT_EQ(rs->strNickName, "\xD0\xC2\xC3\xFB");
      EXPECT_EQ(rs->wFace, 7);
    }
    EXPECT_EQ(DetailsOf(out, 102, 2), nullptr);
    EXPECT_EQ(store.Account(2)->nickName, "two");
  }
  // A new service on the same store: the next login sees it all.
  CServiceStore store;
  std::string error;
  ASSERT_TRUE(store.Open(path, error)) << error;
  CRecordingOutbox out;
  CServiceLogic logic(store, out);
  logic.OpenSession(101, 1, 0);
  // The login brings the own profile before it completes.
  std::vector<int> login = out.Commands(101);
  ASSERT_GE(login.size(), 5u);
  EXPECT_EQ((std::vector<int>{1300, 1301, 1302, 1319, 1303}), std::vector<int>(login.begin(), login.begin() + 5));
  auto* list = out.Last<_STRU_FRIEND_LIST_RS>(101, 1302);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->lstFriends[0]->strNickName, "\xD0\xC2\xC3\xFB");
  EXPECT_EQ(list->lstFriends[0]->wFace, 7);
  _STRU_USER_DETAIL_RS* rs = DetailsOf(out, 101, 1);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->bySex, 1);
  EXPECT_EQ(rs->wYear, 1991);
  EXPECT_EQ(rs->byMonth, 1);
  EXPECT_EQ(rs->byDay, 1);
  EXPECT_EQ(rs->nInterests, 0x15);
  EXPECT_EQ(rs->strProvince, "3");
  EXPECT_EQ(rs->strCity, "12");
  EXPECT_EQ(rs->strArea, "4");
}

TEST(ServiceProfile, BadValuesKeepOrClearTheirField) {
  CServiceStore store;
  ASSERT_TRUE(OpenSeeded(store));
  CRecordingOutbox out;
  CServiceLogic logic(store, out);
  logic.OpenSession(101, 1, 0);
  struct Case {
    std::string nick;
    uint16_t face;
    int32_t birthday;
    std::string province;
    std::string nickAfter;
    int faceAfter;
    uint16_t yearAfter;
    std::string provinceAfter;
  } cases[] = {
      {"ok", 3, 2, "7", "ok", 3, 1900, "7"},
      {"", 20, 0, "12a", "ok", 3, 0, "0"},                         // blank name, unknown face, no date, not a number
      {"   ", 19, 73416, "1234567", "ok", 19, 0, "0"},             // after 2100
      {std::string(32, 'x'), 0, 73415, "", "ok", 0, 2100, "0"},    // too long
      {"ab\xB0", 0, 1, "5", "ok", 0, 0, "5"},                       // ends inside a character; before 1900
      {"a\tb\x01", 0, 36585, "5", "ok", 0, 2000, "5"},              // a control character
  };
  for (const Case& c : cases) {
    _STRU_USER_CONFIG_RQ rq;
    rq.strNickName = c.nick;
    rq.wFace = c.face;
    rq.nBirthday = c.birthday;
    rq.strProvince = c.province;
    ASSERT_TRUE(logic.HandleRequest(101, 1203, &rq));
    _STRU_USER_DETAIL_RS* rs = DetailsOf(out, 101, 1);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->strNickName, c.nickAfter) << c.nick;
    EXPECT_EQ(rs->wFace, c.faceAfter) << c.nick;
    EXPECT_EQ(rs->wYear, c.yearAfter) << c.birthday;
    EXPECT_EQ(rs->strProvince, c.provinceAfter) << c.province;
  }
}

}  // namespace
