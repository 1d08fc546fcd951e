#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CLocalService.h"
#include "Sha256.h"
#include "TestOutput.h"

using namespace corvan;

namespace {

// "我的好友", "同事", "回声："
#define FRIENDS "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1"
#define COLLEAGUES "\xCD\xAC\xCA\xC2"
#define ECHO_PREFIX "\xBB\xD8\xC9\xF9\xA3\xBA"

std::string Settings() {
  return "[account 10001]\n"
         "password.salt=ab12\n"
         "password.sha256=" + Sha256Hex("ab12demo") + "\n"
         "nickname=me\nsignature=sig\ngroups=" FRIENDS "," COLLEAGUES "\n"
         "friend=10002," FRIENDS ",\nfriend=3000000000," COLLEAGUES ",boss\n"
         "[account 10002]\nnickname=echo\nstatus=2\nsignature=hi\nanswer=" ECHO_PREFIX "\n"
         "[account 3000000000]\nnickname=big\n"
         "[account 10009]\nnickname=no password\n"
         "[community 20001]\nname=g\nmembers=10001,10002\nmanagers=10001\n";
}

// Owns the answers of one request.
struct Answers {
  NoticeList list;
  ~Answers() { for (auto& a : list) delete a.first; }
  std::vector<int> Commands() const {
    std::vector<int> c;
    for (auto& a : list) c.push_back(a.first->nCommand);
    return c;
  }
  template <class T> T* At(size_t i) const { return dynamic_cast<T*>(list.at(i).first); }
};

class LocalService : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.Load(Settings(), error)) << error;
  }
  void Login(const char* account, const char* password, Answers& out) {
    _STRU_LOGIN_RQ rq;
    rq.strAccount = account;
    rq.strPassword = password;
    service.HandleRequest(1200, &rq, out.list);
  }
  CLocalService service;
};

TEST_F(LocalService, RefusesWrongPasswordsAndUnknownAccountsAsAServerWould) {
  struct Case { const char* account; const char* password; int result; } cases[] = {
      {"10001", "wrong", 2}, {"10001", "", 2}, {"424242", "demo", 1}, {"10009", "", 1}, {"", "", 1}};
  for (const auto& c : cases) {
    Answers a;
    Login(c.account, c.password, a);
    ASSERT_EQ(a.Commands(), std::vector<int>{1300}) << c.account;
    EXPECT_EQ(a.At<_STRU_LOGIN_RS>(0)->nResult, c.result) << c.account;
  }
  EXPECT_EQ(service.LoggedInAccount(), 0);
  Answers none;  // nothing but a login is answered before a login
  _STRU_USER_INFO_RQ rq;
  rq.i64UserId = 10002;
  service.HandleRequest(1210, &rq, none.list);
  EXPECT_TRUE(none.list.empty());
}

TEST_F(LocalService, LoginAnswersWithGroupsFriendsLoggedInAndPresence) {
  Answers a;
  Login("10001", "demo", a);
  ASSERT_EQ(a.Commands(), (std::vector<int>{1300, 1301, 1302, 1303, 1304}));
  EXPECT_EQ(a.At<_STRU_LOGIN_RS>(0)->nResult, 0);
  EXPECT_EQ(a.At<_STRU_LOGIN_RS>(0)->i64UserId, 10001);
  auto* groups = a.At<_STRU_GROUP_LIST_RS>(1);
  ASSERT_EQ(groups->lstGroups.size(), 2u);
  EXPECT_EQ(groups->lstGroups[0]->byType, 2);
  EXPECT_EQ(groups->lstGroups[1]->byType, 3);
  auto* friends = a.At<_STRU_FRIEND_LIST_RS>(2);
  ASSERT_EQ(friends->lstFriends.size(), 3u);  // the user himself, then his friends
  EXPECT_EQ(friends->lstFriends[0]->i64UserId, 10001);
  EXPECT_EQ(friends->lstFriends[2]->i64UserId, 3000000000LL);
  EXPECT_EQ(friends->lstFriends[2]->strRemark, "boss");
  EXPECT_EQ(a.At<_STRU_LOGIN_OK_RS>(3)->nError, 0);
  auto* presence = a.At<_STRU_STATUS_LIST_RS>(4);
  ASSERT_EQ(presence->lstStatus.size(), 2u);
  EXPECT_EQ(presence->lstStatus[0]->byStatus, 2);
  EXPECT_EQ(service.LoggedInAccount(), 10001);
}

TEST_F(LocalService, AnswersDetailsSignaturesGroupsAndChats) {
  Answers login;
  Login("10001", "demo", login);

  Answers details;
  _STRU_FRIEND_DETAILS_RQ rq650;
  rq650.lstUsers.Add(10002);
  rq650.lstUsers.Add(777);  // unknown: no answer
  service.HandleRequest(650, &rq650, details.list);
  ASSERT_EQ(details.Commands(), std::vector<int>{1319});
  EXPECT_EQ(details.At<_STRU_USER_DETAIL_RS>(0)->nResult, 1);

  Answers sigs;
  _STRU_SIGNATURE_LIST_RQ rq602;
  service.HandleRequest(602, &rq602, sigs.list);
  ASSERT_EQ(sigs.Commands(), (std::vector<int>{603, 605}));
  EXPECT_EQ(sigs.At<_STRU_SIGNATURE_RS>(0)->strSignature, "sig");

  Answers groups;
  _STRU_COMMUNITY_LIST_RQ rq1250;
  service.HandleRequest(1250, &rq1250, groups.list);
  _STRU_COMMUNITY_DATA_RQ rq1252;
  rq1252.nCommunityId = 20001;
  service.HandleRequest(1252, &rq1252, groups.list);
  _STRU_COMMUNITY_MEMBERS_RQ rq1254;
  rq1254.nCommunityId = 20001;
  service.HandleRequest(1254, &rq1254, groups.list);
  _STRU_COMMUNITY_STATE_RQ rq1256;
  rq1256.nCommunityId = 20001;
  service.HandleRequest(1256, &rq1256, groups.list);
  ASSERT_EQ(groups.Commands(), (std::vector<int>{1251, 1253, 1255, 1257}));
  EXPECT_GT(groups.At<_STRU_COMMUNITY_DATA_RS>(1)->wClass, 10005);
  EXPECT_EQ(groups.At<_STRU_COMMUNITY_MEMBERS_RS>(2)->lstMembers.size(), 2u);

  // The answering friend is seen typing, then answers in the message's font
  // with its pictures, after the typing notice.
  Answers chat;
  _STRU_TEXT_CHAT msg;
  msg.i64UserId = 10002;
  msg.strText = "ping";
  msg.pFont = new _STRU_CHAT_FONT;
  msg.pFont->nColor = 0xFF;
  msg.pFont->strFaceName = "Arial";
  auto* picture = new _STRU_CHAT_PICTURE;
  picture->strName = "a.gif";
  msg.lstPictures.Add(picture);
  service.HandleRequest(1207, &msg, chat.list);
  ASSERT_EQ(chat.Commands(), (std::vector<int>{652, 1310}));
  auto* typing = chat.At<_STRU_CHAT_COMMAND_ID>(0);
  EXPECT_EQ(typing->i64SenderId, 10002);
  EXPECT_EQ(typing->i64ReceiverId, 10001);
  EXPECT_EQ(typing->byFlags, _STRU_CHAT_COMMAND_ID::FLAG_TYPING);
  EXPECT_LT(chat.list[0].second, chat.list[1].second);
  auto* reply = chat.At<_STRU_TEXT_CHAT>(1);
  EXPECT_EQ(reply->i64UserId, 10002);
  EXPECT_EQ(reply->strText, ECHO_PREFIX "ping");
  ASSERT_NE(reply->pFont, nullptr);
  EXPECT_EQ(reply->pFont->nColor, 0xFF);
  EXPECT_EQ(reply->pFont->strFaceName, "Arial");
  ASSERT_EQ(reply->lstPictures.size(), 1u);
  EXPECT_EQ(reply->lstPictures[0]->strName, "a.gif");

  // A shake is answered with a shake; a typing notice is not answered.
  Answers shakes;
  _STRU_CHAT_COMMAND_ID shake;
  shake.i64SenderId = 10001;
  shake.i64ReceiverId = 10002;
  shake.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
  service.HandleRequest(652, &shake, shakes.list);
  ASSERT_EQ(shakes.Commands(), std::vector<int>{652});
  EXPECT_EQ(shakes.At<_STRU_CHAT_COMMAND_ID>(0)->i64SenderId, 10002);
  EXPECT_EQ(shakes.At<_STRU_CHAT_COMMAND_ID>(0)->byFlags, _STRU_CHAT_COMMAND_ID::FLAG_SHAKE);
  shake.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_TYPING;
  Answers quiet;
  service.HandleRequest(652, &shake, quiet.list);
  shake.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
  shake.i64ReceiverId = 3000000000LL;  // a friend who does not answer
  service.HandleRequest(652, &shake, quiet.list);
  EXPECT_TRUE(quiet.list.empty());
  Answers silent;  // a friend without answer, an automatic answer, a wrong record: nothing
  msg.i64UserId = 3000000000LL;
  service.HandleRequest(1207, &msg, silent.list);
  msg.i64UserId = 10002;
  msg.byAutoReply = 1;
  service.HandleRequest(1207, &msg, silent.list);
  service.HandleRequest(1207, &rq650, silent.list);
  EXPECT_TRUE(silent.list.empty());
}

// The settings' own group is the service's, not the directory's: a demo
// friend invited into it accepts and is a member; a member is not invited.
TEST_F(LocalService, ADemoFriendInvitedIntoTheSettingsGroupAccepts) {
  Answers login;
  Login("10001", "demo", login);
  struct Case { int64_t invited; bool answered; } cases[] = {{10002, false}, {3000000000LL, true}, {3000000000LL, false}};
  for (const auto& c : cases) {
    Answers answer;
    _STRU_COMMUNITY_ANSWER_RQ invite;
    invite.nCommunityId = 20001;
    invite.i64Value = c.invited;
    service.HandleRequest(508, &invite, answer.list);
    // The member joined (510, to the inviter as a member on line), then his yes.
    ASSERT_EQ(answer.Commands(), c.answered ? (std::vector<int>{510, 509}) : std::vector<int>{}) << c.invited;
    if (!c.answered) continue;
    auto* yes = answer.At<_STRU_COMMUNITY_INVITE_ANSWER_RQ>(1);
    EXPECT_EQ(yes->byRefused, 0);
    EXPECT_EQ(yes->i64UserId, c.invited);
    EXPECT_EQ(yes->strNickName, "big");
  }
  Answers members;
  _STRU_COMMUNITY_MEMBERS_RQ rq1254;
  rq1254.nCommunityId = 20001;
  service.HandleRequest(1254, &rq1254, members.list);
  ASSERT_EQ(members.Commands(), std::vector<int>{1255});
  EXPECT_EQ(members.At<_STRU_COMMUNITY_MEMBERS_RS>(0)->lstMembers.size(), 3u);
}

// A user's groups in the built-in service: the directory's groups besides
// the settings' ones, hidden directory groups left out for a non-member, and
// a user of the directory known although the settings do not list him.
TEST_F(LocalService, AUsersGroupsComeFromTheSettingsAndTheDirectory) {
  Answers login;
  Login("10001", "demo", login);
  const CServiceDirectory::tagGroup* hidden = nullptr;
  for (const auto& g : service.Directory().Groups())
    if (g.hidden && !hidden) hidden = &g;
  ASSERT_TRUE(hidden);
  int64_t member = hidden->members.back();
  std::vector<int32_t> seen;
  for (const auto& g : service.Directory().Groups())
    if (!g.hidden && std::find(g.members.begin(), g.members.end(), member) != g.members.end()) seen.push_back(g.id);
  struct {
    int64_t asked;
    uint8_t result;
    std::vector<int32_t> groups;
  } cases[] = {{member, 1, seen}, {10002, 1, {20001}}, {10009, 1, {}}, {123, 2, {}}};
  for (const auto& c : cases) {
    Answers a;
    _STRU_USER_COMMUNITY_RQ rq;
    rq.i64UserId = c.asked;
    service.HandleRequest(523, &rq, a.list);
    ASSERT_EQ(a.Commands(), std::vector<int>{524}) << c.asked;
    auto* rs = a.At<_STRU_FIND_USER_COMMUNITY_RS>(0);
    EXPECT_EQ(rs->byResult, c.result) << c.asked;
    std::vector<int32_t> ids;
    for (size_t i = 0; i < rs->lstCommunities.size(); ++i) ids.push_back(rs->lstCommunities[i]->nCommunityId);
    EXPECT_EQ(ids, c.groups) << c.asked;
  }
}

// The built-in service over a database file: what the user changed is there
// at the next start (profile, signature, a directory group joined, a group
// made), a group left stays left.
class LocalServiceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    path = testoutput::Path("local_service_store.db");
    for (const char* extra : {"", "-wal", "-shm", ".damaged-1"}) std::remove((path + extra).c_str());
  }
  void TearDown() override { service.reset(); }
  // A new service on the file, logged in as 10001.
  void Start() {
    service.reset();
    service.reset(new CLocalService);
    std::string error;
    ASSERT_TRUE(service->Load(Settings(), path, error)) << error;
    login.reset(new Answers);
    Ask(1200, [] {
      auto* rq = new _STRU_LOGIN_RQ;
      rq->strAccount = "10001";
      rq->strPassword = "demo";
      return rq;
    }(), *login);
    ASSERT_EQ(service->LoggedInAccount(), 10001);
    EXPECT_EQ(service->Note(), "");  // the file opened at the first request
  }
  void Ask(int command, _STRU_BASE* record, Answers& out) {
    std::unique_ptr<_STRU_BASE> owned(record);
    service->HandleRequest(command, record, out.list);
  }
  std::vector<int32_t> Groups() {
    Answers a;
    auto* rq = new _STRU_USER_COMMUNITY_RQ;
    rq->i64UserId = 10001;
    Ask(523, rq, a);
    std::vector<int32_t> ids;
    auto* rs = a.list.empty() ? nullptr : a.At<_STRU_FIND_USER_COMMUNITY_RS>(0);
    for (size_t i = 0; rs && i < rs->lstCommunities.size(); ++i) ids.push_back(rs->lstCommunities[i]->nCommunityId);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The group list the user's own client asks for at the login.
  std::vector<int32_t> OwnList() {
    Answers a;
    Ask(1250, new _STRU_COMMUNITY_LIST_RQ, a);
    std::vector<int32_t> ids;
    auto* rs = a.list.empty() ? nullptr : a.At<_STRU_COMMUNITY_LIST_RS>(0);
    for (size_t i = 0; rs && i < rs->lstCommunities.size(); ++i) ids.push_back(rs->lstCommunities[i]->nCommunityId);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::string path;
  std::unique_ptr<CLocalService> service;
  std::unique_ptr<Answers> login;  // what the last start's login brought
};

TEST_F(LocalServiceStore, WhatTheUserChangedIsThereAtTheNextStart) {
  Start();
  int32_t open = 0;  // a group of the directory anyone may join
  for (const auto& g : service->Directory().Groups())
    if (!open && g.joinPolicy == 0 && !g.hidden) open = g.id;
  ASSERT_NE(open, 0);
  Answers changes;
  auto* profile = new _STRU_USER_CONFIG_RQ;
  profile->nKind = 1;
  profile->strNickName = "\xD0\xC2\xC3\xFB";  // 新名
  profile->wFace = 7;
  profile->nInterests = 0x15;
  Ask(1203, profile, changes);
  auto* signature = new _STRU_SIGNATURE_RQ;
  signature->strSignature = "new sig";
  Ask(600, signature, changes);
  auto* join = new _STRU_COMMUNITY_JOIN_RQ;
  join->nCommunityId = open;
  Ask(504, join, changes);
  auto* create = new _STRU_CREATE_COMMUNITY_RQ;
  create->strName = "mine";
  create->wCategory = 11003;
  Ask(520, create, changes);
  int32_t made = 0;
  for (auto& a : changes.list)
    if (auto* rs = dynamic_cast<_STRU_CREATE_COMMUNITY_RS*>(a.first)) made = rs->nCommunityId;
  ASSERT_NE(made, 0);
  std::vector<int32_t> before = Groups();
  ASSERT_EQ(before, (std::vector<int32_t>{20001, open, made}));

  Start();  // the program ends and starts again
  Answers details;
  auto* info = new _STRU_USER_INFO_RQ;
  info->i64UserId = 10001;
  Ask(1210, info, details);
  ASSERT_EQ(details.Commands(), std::vector<int>{1319});
  EXPECT_EQ(details.At<_STRU_USER_DETAIL_RS>(0)->strNickName, "\xD0\xC2\xC3\xFB");
  EXPECT_EQ(details.At<_STRU_USER_DETAIL_RS>(0)->wFace, 7);
  EXPECT_EQ(details.At<_STRU_USER_DETAIL_RS>(0)->nInterests, 0x15);
  EXPECT_EQ(details.At<_STRU_USER_DETAIL_RS>(0)->strSignature, "new sig");
  EXPECT_EQ(Groups(), before);
  EXPECT_EQ(OwnList(), before);

  // Leaving the directory's group holds at the next start too.
  Answers left;
  auto* quit = new _STRU_COMMUNITY_QUIT_RQ;
  quit->nValue2 = open;
  Ask(518, quit, left);
  ASSERT_EQ(left.Commands(), std::vector<int>{519});
  EXPECT_EQ(left.At<_STRU_COMMUNITY_RESULT_RS>(0)->byResult, 1);
  Start();
  EXPECT_EQ(Groups(), (std::vector<int32_t>{20001, made}));
  EXPECT_EQ(OwnList(), (std::vector<int32_t>{20001, made}));
}

// A user of the directory put into a friend group is a friend at the next
// start too: the login lists him (the store knows no account of his) with
// his nickname and face, and his presence is the directory's.
TEST_F(LocalServiceStore, ADirectoryUserMadeAFriendIsListedAtTheNextStartWithHisPresence) {
  Start();
  std::vector<CServiceDirectory::tagUser> chosen;  // one on line, one away
  for (uint8_t status : {2, 3})
    for (const auto& u : service->Directory().Users())
      if (u.status == status) {
        chosen.push_back(u);
        break;
      }
  ASSERT_EQ(chosen.size(), 2u);
  for (const CServiceDirectory::tagUser& u : chosen) {
    Answers added;
    auto* rq = new _STRU_FRIEND_GROUP_RQ;
    rq->i64UserId = u.id;
    rq->byOperation = 4;
    rq->strGroup = FRIENDS;
    Ask(1209, rq, added);
  }

  Start();
  _STRU_FRIEND_LIST_RS* friends = nullptr;
  _STRU_STATUS_LIST_RS* presence = nullptr;
  for (auto& a : login->list) {
    if (auto* f = dynamic_cast<_STRU_FRIEND_LIST_RS*>(a.first)) friends = f;
    if (auto* p = dynamic_cast<_STRU_STATUS_LIST_RS*>(a.first)) presence = p;
  }
  ASSERT_NE(friends, nullptr);
  ASSERT_NE(presence, nullptr);
  for (const CServiceDirectory::tagUser& u : chosen) {
    const _STRU_FRIEND_ITEM* listed = nullptr;
    for (const _STRU_FRIEND_ITEM* item : friends->lstFriends)
      if (item->i64UserId == u.id) listed = item;
    ASSERT_NE(listed, nullptr) << u.id << " is not in the login's friend list";
    EXPECT_EQ(listed->strNickName, u.nickName);
    EXPECT_EQ(listed->wFace, u.face);
    EXPECT_EQ(listed->strGroup, FRIENDS);
    int shown = -1;
    for (const _STRU_STATUS_ITEM* item : presence->lstStatus)
      if (item->i64UserId == u.id) shown = item->byStatus;
    EXPECT_EQ(shown, u.status) << u.id;
  }
}

// A file that is no database is set aside and the service starts afresh; a
// file another service holds leaves the second one in memory.
TEST_F(LocalServiceStore, ADamagedFileIsSetAsideAndAHeldOneLeavesTheStoreInMemory) {
  {
    std::ofstream damaged(path, std::ios::binary);
    damaged << std::string(4096, 'x');
  }
  CLocalService first;
  std::string error;
  ASSERT_TRUE(first.Load(Settings(), path, error)) << error;
  ASSERT_TRUE(first.Open());
  EXPECT_NE(first.Note().find("set aside"), std::string::npos) << first.Note();
  EXPECT_TRUE(std::ifstream(path + ".damaged-1").good());
  CLocalService second;
  ASSERT_TRUE(second.Load(Settings(), path, error)) << error;
  ASSERT_TRUE(second.Open());
  EXPECT_NE(second.Note().find("memory"), std::string::npos) << second.Note();
  Answers login;
  _STRU_LOGIN_RQ rq;
  rq.strAccount = "10001";
  rq.strPassword = "demo";
  second.HandleRequest(1200, &rq, login.list);
  EXPECT_EQ(second.LoggedInAccount(), 10001);
}

// The settings' system messages in the built-in service: the login tells
// the latest number, and the client's first request (number 0) gets it.
TEST(LocalServiceSettings, SystemMessagesReachTheLocalClient) {
  CLocalService service;
  std::string error;
  ASSERT_TRUE(service.Load(Settings() + "[system message 3]\ntext=hello\npopup=100,180\n", error)) << error;
  Answers login;
  _STRU_LOGIN_RQ rq;
  rq.strAccount = "10001";
  rq.strPassword = "demo";
  service.HandleRequest(1200, &rq, login.list);
  ASSERT_EQ(login.Commands().back(), 657);
  EXPECT_EQ(login.At<_STRU_SYSTEM_MSG_COUNT_RS>(login.list.size() - 1)->nLatest, 3);
  Answers message;
  _STRU_SYSTEM_MSG_RQ ask;
  service.HandleRequest(658, &ask, message.list);
  ASSERT_EQ(message.Commands(), std::vector<int>{659});
  EXPECT_EQ(message.At<_STRU_SYSTEM_MSG_RS>(0)->nNumber, 3);
  EXPECT_EQ(message.At<_STRU_SYSTEM_MSG_RS>(0)->strText.str(), "hello");
}

TEST(LocalServiceSettings, TheShippedDemoAccountsLogInWithTheirDocumentedPassword) {
  std::ifstream in(CORVAN_SETTINGS_FILE, std::ios::binary);
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("password="), std::string::npos);  // no password in clear text
  EXPECT_EQ(text.str().find("password.sha256"), std::string::npos);  // nor its hash, which logs in as it does
  CLocalService service;
  std::string error;
  ASSERT_TRUE(service.Load(text.str(), error)) << error;
  for (const char* account : {"10001", "10005"}) {
    Answers a;
    _STRU_LOGIN_RQ rq;
    rq.strAccount = account;
    rq.strPassword = "demo";
    service.HandleRequest(1200, &rq, a.list);
    ASSERT_FALSE(a.list.empty());
    EXPECT_EQ(a.At<_STRU_LOGIN_RS>(0)->nResult, 0) << account;
  }
}

TEST(LocalServiceSettings, DamagedSettingsAreRefusedWithTheLine) {
  CLocalService service;
  std::string error;
  EXPECT_FALSE(service.Load("[account 1]\nnickname=a\n[shop 2]\n", error));
  EXPECT_EQ(error.find("line 3"), 0u) << error;
  EXPECT_FALSE(service.Load("nickname=a\n", error));
  EXPECT_TRUE(service.Load("[account 1]\nfriend=\n", error));  // an empty friend line is harmless
}

}  // namespace
