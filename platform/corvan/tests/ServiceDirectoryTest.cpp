// The built-in service's directory: searches page by page with their
// criteria, the answers of its users to friend requests by their policy,
// joins by a group's policy, invitations, creation with the join request
// that follows, and what it leaves to the service.
#include <gtest/gtest.h>

#include <memory>

#include "CServiceDirectory.h"

using corvan::CServiceDirectory;
using corvan::NoticeList;

namespace {

class DirectoryTest : public ::testing::Test {
 protected:
  DirectoryTest() {
    own.id = 10001;
    own.nickName = "me";
    own.face = 1;
    own.friends.push_back({10002, "echo"});
    // Three provinces: two cities (3 and 0 districts), one city (2), none.
    dir.SetAreas({{3, 0}, {2}, {}});
    dir.OnLogin();
  }
  ~DirectoryTest() override { Clear(); }
  void Clear() {
    for (auto& n : out) delete n.first;
    out.clear();
  }
  // Handles one request; the notices are in out.
  bool Send(int command, const _STRU_BASE& rq) {
    Clear();
    return dir.HandleRequest(command, &rq, own, out);
  }
  template <class T>
  T* Notice(size_t i) {
    return i < out.size() ? dynamic_cast<T*>(out[i].first) : nullptr;
  }
  const CServiceDirectory::tagUser* FirstUser(bool (*pick)(const CServiceDirectory::tagUser&)) {
    for (const auto& u : dir.Users())
      if (pick(u)) return &u;
    return nullptr;
  }

  CServiceDirectory dir;
  CServiceDirectory::tagOwner own;
  NoticeList out;
};

TEST_F(DirectoryTest, UsersAndGroupsAreGeneratedInTheAreasWithEveryPolicy) {
  ASSERT_EQ(dir.Users().size(), size_t(CServiceDirectory::kUserCount));
  ASSERT_EQ(dir.Groups().size(), size_t(CServiceDirectory::kGroupCount));
  int policies[3] = {}, answers[3] = {}, joins[3] = {};
  for (const auto& u : dir.Users()) {
    ASSERT_GE(u.province, 1);
    ASSERT_LE(u.province, 3);
    if (u.province == 3) { EXPECT_EQ(u.city, 0); }
    if (u.province == 1 && u.city == 2) { EXPECT_EQ(u.district, 0); }
    if (u.province == 1 && u.city == 1) { EXPECT_TRUE(u.district >= 1 && u.district <= 3); }
    ++policies[u.addPolicy];
    ++answers[u.answer];
    EXPECT_FALSE(u.nickName.empty());
  }
  for (const auto& g : dir.Groups()) {
    ++joins[g.joinPolicy];
    EXPECT_TRUE(g.category >= 11000 && g.category <= 11022);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(policies[i], 0);
    EXPECT_GT(answers[i], 0);
    EXPECT_GT(joins[i], 0);
  }
  // The same directory on every start.
  CServiceDirectory again;
  again.SetAreas({{3, 0}, {2}, {}});
  EXPECT_EQ(again.Users()[17].nickName, dir.Users()[17].nickName);
  EXPECT_EQ(again.Users()[17].birth, dir.Users()[17].birth);
}

TEST_F(DirectoryTest, AreaFilesGiveTheShape) {
  EXPECT_TRUE(dir.LoadAreaFiles("VESKAREA/1\tprovince\nA\nB\n", "VESKAREA/1\tcity\n0\ta\n0\tb\n1\tc\n",
                                "VESKAREA/1\tarea\n1\tx\n3\ty\n3\tz\n"));
  for (const auto& u : dir.Users()) {
    if (u.province == 1 && u.city == 2) { EXPECT_EQ(u.district, 0); }
    if (u.province == 2) { EXPECT_TRUE(u.city == 1 && u.district >= 1 && u.district <= 2); }
  }
  EXPECT_FALSE(dir.LoadAreaFiles("", "", ""));
  EXPECT_FALSE(dir.LoadAreaFiles("VESKAREA/1\tprovince\nA\n", "VESKAREA/1\tcity\n7\ta\n", "VESKAREA/1\tarea\n1\tx\n"));
}

TEST_F(DirectoryTest, UserSearchesPageByTheLastAccountWithTheirCriteria) {
  _STRU_FIND_USER_RQ online;
  ASSERT_TRUE(Send(1208, online));
  auto* page = Notice<_STRU_FIND_USER_RS>(0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->lstUsers.size(), 10u);
  EXPECT_EQ(page->nCount, 10);
  for (const _STRU_FIND_USER_INFO* u : page->lstUsers) EXPECT_NE(u->byStatus, 0);
  int64_t last = page->i64LastId;
  EXPECT_EQ(last, page->lstUsers[9]->i64UserId);
  // The first search of a session brings a friend request a little later.
  auto* ask = Notice<_STRU_ADD_FRIEND_RQ>(1);
  ASSERT_NE(ask, nullptr);
  EXPECT_GT(out[1].second, 0);
  EXPECT_EQ(ask->i64OwnId, own.id);
  EXPECT_EQ(dir.FindUser(ask->i64UserId)->addPolicy, 1);

  _STRU_FIND_USER_RQ next;
  next.nCount = 10;
  next.i64LastId = last;
  ASSERT_TRUE(Send(1208, next));
  page = Notice<_STRU_FIND_USER_RS>(0);
  ASSERT_NE(page, nullptr);
  EXPECT_GT(page->lstUsers[0]->i64UserId, last);
  EXPECT_EQ(out.size(), 1u);  // asked once a session

  // Advanced: province 1, city 1, women born in 1980..1990 (exclusive lower).
  _STRU_FIND_USER_RQ advanced;
  advanced.byKind = 2;
  advanced.strProvince = "1";
  advanced.strCity = "1";
  advanced.nSex = 0;
  advanced.strBirthFrom = "1990-1-1";
  advanced.strBirthTo = "1980-1-1";
  size_t total = 0;
  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(Send(1208, advanced));
    page = Notice<_STRU_FIND_USER_RS>(0);
    if (page->byResult == 2) break;
    for (const _STRU_FIND_USER_INFO* u : page->lstUsers) {
      const auto* full = dir.FindUser(u->i64UserId);
      EXPECT_EQ(full->province, 1);
      EXPECT_EQ(full->city, 1);
      EXPECT_EQ(full->sex, 0);
      EXPECT_TRUE(full->birth <= 19900101 && full->birth > 19800101) << full->birth;
      EXPECT_NE(full->status, 0);
      EXPECT_EQ(u->strProvince, "1");
      ++total;
    }
    advanced.nCount = page->nCount;
    advanced.i64LastId = page->i64LastId;
  }
  size_t expected = 0;
  for (const auto& u : dir.Users())
    expected += u.province == 1 && u.city == 1 && u.sex == 0 && u.status != 0 && u.birth <= 19900101 &&
                u.birth > 19800101;
  EXPECT_EQ(total, expected);

  // Exact: by account (any presence) and by nickname.
  _STRU_FIND_USER_RQ exact;
  exact.byKind = 1;
  exact.i64UserId = CServiceDirectory::kFirstUser + 42;
  ASSERT_TRUE(Send(1208, exact));
  ASSERT_EQ(Notice<_STRU_FIND_USER_RS>(0)->lstUsers.size(), 1u);
  exact.i64UserId = 0;
  exact.strNickName = dir.Users()[5].nickName;
  ASSERT_TRUE(Send(1208, exact));
  ASSERT_GE(Notice<_STRU_FIND_USER_RS>(0)->lstUsers.size(), 1u);
  EXPECT_EQ(Notice<_STRU_FIND_USER_RS>(0)->lstUsers[0]->strNickName, dir.Users()[5].nickName);
  exact.i64UserId = 42;  // nobody
  ASSERT_TRUE(Send(1208, exact));
  EXPECT_EQ(Notice<_STRU_FIND_USER_RS>(0)->byResult, 2);
}

// The friend request a search brings never comes from a friend, from one
// who accepted the user's own request, nor from one the search just listed
// (the user may be adding him).
TEST_F(DirectoryTest, TheRequestASearchBringsIsFromNoFriend) {
  auto asker = [](const CServiceDirectory::tagUser& u) { return u.status == 2 && u.addPolicy == 1; };
  std::vector<int64_t> befriended;
  // The first users who may ask and who accept a request.
  for (const auto& u : dir.Users())
    if (asker(u) && u.answer != 2 && befriended.size() < 3) befriended.push_back(u.id);
  ASSERT_EQ(befriended.size(), 3u);
  // The first two accept the user's request; the second is put into a group.
  for (int64_t id : {befriended[0], befriended[1]}) {
    _STRU_ADD_FRIEND_RQ rq;
    rq.i64UserId = id;
    rq.i64OwnId = own.id;
    ASSERT_TRUE(Send(1211, rq));
    ASSERT_NE(Notice<_STRU_ADD_FRIEND_ANSWER_RQ>(0)->byAnswer, 2);
    if (id != befriended[1]) continue;
    _STRU_FRIEND_GROUP_RQ put;
    put.i64UserId = id;
    put.byOperation = 4;
    ASSERT_TRUE(Send(1209, put));
  }
  // An exact search lists the third.
  _STRU_FIND_USER_RQ exact;
  exact.byKind = 1;
  exact.i64UserId = befriended[2];
  ASSERT_TRUE(Send(1208, exact));
  auto* ask = Notice<_STRU_ADD_FRIEND_RQ>(1);
  ASSERT_NE(ask, nullptr);
  for (int64_t id : befriended) EXPECT_NE(ask->i64UserId, id) << "asked by " << id;
  EXPECT_TRUE(asker(*dir.FindUser(ask->i64UserId)));
}

TEST_F(DirectoryTest, FriendRequestsAreAnsweredByPolicyAndTemper) {
  struct Case {
    uint8_t policy, answer;
    uint8_t expected;
    bool text;
  } cases[] = {{0, 2, 1, false}, {1, 1, 1, false}, {1, 0, 0, false}, {1, 2, 2, true}, {2, 1, 2, true}};
  for (const Case& c : cases) {
    const CServiceDirectory::tagUser* user = nullptr;
    for (const auto& u : dir.Users())
      if (u.addPolicy == c.policy && u.answer == c.answer) user = &u;
    ASSERT_NE(user, nullptr);
    _STRU_ADD_FRIEND_RQ rq;
    rq.i64UserId = user->id;
    rq.i64OwnId = own.id;
    rq.strText = "hi";
    ASSERT_TRUE(Send(1211, rq));
    auto* answer = Notice<_STRU_ADD_FRIEND_ANSWER_RQ>(0);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->byAnswer, c.expected) << int(c.policy) << int(c.answer);
    EXPECT_EQ(answer->i64UserId, user->id);
    EXPECT_EQ(answer->strText.str().empty(), !c.text);
    EXPECT_EQ(dir.IsFriendOf(user->id, own.id), c.expected != 2);
  }
  // Putting an accepted user into a group: the change, his details and presence.
  int64_t id = CServiceDirectory::kFirstUser;
  _STRU_FRIEND_GROUP_RQ put;
  put.i64UserId = id;
  put.byOperation = 21;
  put.strGroup = "同事";
  ASSERT_TRUE(Send(1209, put));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(Notice<_STRU_FRIEND_CHANGE_RS>(0)->strText, "同事");
  EXPECT_EQ(Notice<_STRU_FRIEND_CHANGE_RS>(0)->byOperation, 21);
  EXPECT_EQ(Notice<_STRU_USER_DETAIL_RS>(1)->i64UserId, id);
  EXPECT_NE(Notice<_STRU_STATUS_LIST_RS>(2), nullptr);
  EXPECT_TRUE(dir.IsFriendOf(own.id, id));
  // Requests about other accounts are the service's.
  put.i64UserId = 10002;
  EXPECT_FALSE(Send(1209, put));
  EXPECT_TRUE(out.empty());
  _STRU_USER_INFO_RQ info;
  info.i64UserId = 10002;
  EXPECT_FALSE(Send(1210, info));
  _STRU_FRIEND_DETAILS_RQ details;
  details.lstUsers.Add(10002);
  details.lstUsers.Add(id);
  EXPECT_FALSE(Send(650, details));  // the service answers 10002
  EXPECT_EQ(out.size(), 1u);
}

TEST_F(DirectoryTest, GroupSearchesGoOnWithTheirCriteriaAndJoinsFollowThePolicy) {
  _STRU_FIND_COMMUNITY_RQ byCategory;
  byCategory.byFlags = _STRU_FIND_COMMUNITY_RQ::FLAG_CONDITION;
  byCategory.wCategory = 11000;
  ASSERT_TRUE(Send(500, byCategory));
  auto* rs = Notice<_STRU_FIND_COMMUNITY_RS>(0);
  ASSERT_NE(rs, nullptr);
  ASSERT_GT(rs->lstCommunities.size(), 0u);
  for (const _STRU_FIND_COMMUNITY_INFO* g : rs->lstCommunities) EXPECT_EQ(dir.FindGroup(g->nCommunityId)->category, 11000);
  // The first group search brings an invitation from a friend.
  auto* invite = Notice<_STRU_COMMUNITY_ANSWER_RQ>(1);
  ASSERT_NE(invite, nullptr);
  EXPECT_EQ(invite->i64UserId, 10002);
  EXPECT_EQ(invite->strNickName, "echo");
  int32_t invited = invite->nCommunityId;

  // A continuation sends only the position and flags: the category stays.
  _STRU_FIND_COMMUNITY_RQ more;
  more.wPosition = rs->wPosition;
  more.byFlags = rs->byFlags;
  ASSERT_TRUE(Send(500, more));
  EXPECT_EQ(Notice<_STRU_FIND_COMMUNITY_RS>(0)->lstCommunities.size(), 0u);  // two groups of 11000 only

  // Joining by policy: 0 at once, 1 after the owner's yes, 2 not at all.
  for (const auto& g : dir.Groups()) {
    if (g.hidden || g.id == invited) continue;
    _STRU_COMMUNITY_JOIN_RQ join;
    join.nCommunityId = g.id;
    ASSERT_TRUE(Send(504, join));
    auto* joined = Notice<_STRU_COMMUNITY_JOIN_RS>(0);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->byResult, g.joinPolicy == 0 ? 1 : 0) << g.id;
  }
  for (const auto& g : dir.Groups()) {
    if (g.joinPolicy != 1 || g.id == invited) continue;
    _STRU_COMMUNITY_JOIN_ASK_RQ ask;
    ask.nCommunityId = g.id;
    ASSERT_TRUE(Send(506, ask));
    auto* answer = Notice<_STRU_COMMUNITY_JOIN_ANSWER_RQ>(0);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->byRefused, g.refuses ? 1 : 0);
    EXPECT_EQ(answer->strAnswer.str().empty(), !g.refuses);
    _STRU_COMMUNITY_JOIN_RQ join;
    join.nCommunityId = g.id;
    ASSERT_TRUE(Send(504, join));
    EXPECT_EQ(Notice<_STRU_COMMUNITY_JOIN_RS>(0)->byResult, g.refuses ? 0 : 1);
  }
  // The invitation lets the user in.
  _STRU_COMMUNITY_JOIN_RQ accepted;
  accepted.nCommunityId = invited;
  ASSERT_TRUE(Send(504, accepted));
  EXPECT_EQ(Notice<_STRU_COMMUNITY_JOIN_RS>(0)->byResult, 1);
  // A member gets the group's data, members and their presence.
  for (int command : {1252, 1254, 1256}) {
    _STRU_COMMUNITY_DATA_RQ data;
    _STRU_COMMUNITY_MEMBERS_RQ members;
    _STRU_COMMUNITY_STATE_RQ state;
    data.nCommunityId = members.nCommunityId = state.nCommunityId = accepted.nCommunityId;
    const _STRU_BASE& rq = command == 1252 ? static_cast<const _STRU_BASE&>(data)
                           : command == 1254 ? static_cast<const _STRU_BASE&>(members)
                                             : static_cast<const _STRU_BASE&>(state);
    ASSERT_TRUE(Send(command, rq));
    EXPECT_EQ(out.size(), 1u) << command;
  }
  // An exact search finds a hidden group too; a number without group nothing.
  _STRU_FIND_COMMUNITY_RQ exact;
  exact.byFlags = _STRU_FIND_COMMUNITY_RQ::FLAG_EXACT;
  exact.nCommunityId = CServiceDirectory::kFirstGroup + 9;
  ASSERT_TRUE(dir.FindGroup(exact.nCommunityId)->hidden);
  ASSERT_TRUE(Send(500, exact));
  EXPECT_EQ(Notice<_STRU_FIND_COMMUNITY_RS>(0)->lstCommunities.size(), 1u);
  exact.nCommunityId = 7;
  ASSERT_TRUE(Send(500, exact));
  EXPECT_EQ(Notice<_STRU_FIND_COMMUNITY_RS>(0)->byResult, 2);
}

TEST_F(DirectoryTest, ACreatedGroupIsFoundAndAskedToJoin) {
  _STRU_CREATE_COMMUNITY_RQ rq;
  rq.strName = rq.strUniqueName = "Fun";
  rq.wCategory = 11019;
  rq.byJoinPolicy = 1;
  ASSERT_TRUE(Send(520, rq));
  auto* made = Notice<_STRU_CREATE_COMMUNITY_RS>(0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->byResult, 1);
  int32_t id = made->nCommunityId;
  const auto* g = dir.FindGroup(id);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->owner, own.id);
  auto* ask = Notice<_STRU_COMMUNITY_JOIN_ASK_RQ>(1);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->nCommunityId, id);
  EXPECT_EQ(ask->i64AdminId, own.id);
  // The owner's yes makes the asker a member.
  _STRU_COMMUNITY_JOIN_ANSWER_RQ yes;
  yes.nCommunityId = id;
  yes.i64UserId = ask->i64UserId;
  int64_t asker = ask->i64UserId;
  ASSERT_TRUE(Send(507, yes));
  EXPECT_EQ(dir.FindGroup(id)->members.size(), 2u);
  EXPECT_EQ(dir.FindGroup(id)->members[1], asker);
  // Bad requests are refused.
  _STRU_CREATE_COMMUNITY_RQ bad;
  bad.wCategory = 11000;
  ASSERT_TRUE(Send(520, bad));
  EXPECT_EQ(Notice<_STRU_CREATE_COMMUNITY_RS>(0)->byResult, 2);
  _STRU_CREATE_COMMUNITY_RQ nobody;
  nobody.strName = "Quiet";
  nobody.wCategory = 11000;
  nobody.byJoinPolicy = 2;
  ASSERT_TRUE(Send(520, nobody));
  EXPECT_EQ(out.size(), 1u);  // nobody asks to join a closed group
}

TEST_F(DirectoryTest, FriendsInvitedIntoAGroupAnswerAndJoin) {
  _STRU_CREATE_COMMUNITY_RQ rq;
  rq.strName = "Ours";
  rq.wCategory = 11001;
  ASSERT_TRUE(Send(520, rq));
  int32_t id = Notice<_STRU_CREATE_COMMUNITY_RS>(0)->nCommunityId;
  // A directory user the owner added as a friend, one who refuses
  // invitations, and one who is no friend.
  const auto* accepts = FirstUser([](const CServiceDirectory::tagUser& u) { return u.answer != 2; });
  const auto* refuses = FirstUser([](const CServiceDirectory::tagUser& u) { return u.answer == 2; });
  ASSERT_TRUE(accepts && refuses);
  int64_t stranger = 0;
  for (const auto& u : dir.Users())
    if (u.id != accepts->id && u.id != refuses->id && !stranger) stranger = u.id;
  for (const auto* u : {accepts, refuses}) {
    _STRU_FRIEND_GROUP_RQ add;
    add.i64UserId = u->id;
    add.byOperation = 4;
    ASSERT_TRUE(Send(1209, add));
  }
  struct Case {
    int64_t invited;
    int answers;       // -1 no answer, else the refused byte
    const char* nick;
  } cases[] = {
      {10002, 0, "echo"},                          // a friend of the service accepts
      {accepts->id, 0, accepts->nickName.c_str()},
      {refuses->id, 1, refuses->nickName.c_str()},
      {stranger, -1, ""},                          // not a friend: nobody is asked
      {10002, -1, ""},                             // already a member now
      {own.id, -1, ""},
  };
  for (const Case& c : cases) {
    _STRU_COMMUNITY_ANSWER_RQ invite;
    invite.nCommunityId = id;
    invite.i64Value = c.invited;
    ASSERT_TRUE(Send(508, invite)) << c.invited;
    if (c.answers < 0) {
      EXPECT_TRUE(out.empty()) << c.invited;
      continue;
    }
    auto* answer = Notice<_STRU_COMMUNITY_INVITE_ANSWER_RQ>(0);
    ASSERT_NE(answer, nullptr) << c.invited;
    EXPECT_EQ(answer->i64UserId, c.invited);
    EXPECT_EQ(answer->strNickName, c.nick);
    EXPECT_EQ(answer->nCommunityId, id);
    EXPECT_EQ(answer->i64InviterId, own.id);
    EXPECT_EQ(answer->byRefused, c.answers);
  }
  // The two who accepted are members with their names.
  EXPECT_EQ(dir.FindGroup(id)->members, (std::vector<int64_t>{own.id, 10002, accepts->id}));
  _STRU_COMMUNITY_MEMBERS_RQ members;
  members.nCommunityId = id;
  ASSERT_TRUE(Send(1254, members));
  auto* list = Notice<_STRU_COMMUNITY_MEMBERS_RS>(0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->lstMembers.size(), 3u);
  EXPECT_EQ(list->lstMembers[1]->strNickName, "echo");
  // The members' presence: the owner on line, the directory's user as he is,
  // and a friend of the service as the service shows him everywhere else
  // (on line), not off line for being no user of the directory.
  own.account = [](int64_t account, CServiceDirectory::tagUser& seen) {
    if (account != 10002) return false;
    seen.id = account;
    seen.nickName = "echo";
    seen.face = 3;
    seen.status = 2;
    return true;
  };
  _STRU_COMMUNITY_STATE_RQ state;
  state.nCommunityId = id;
  ASSERT_TRUE(Send(1256, state));
  auto* presence = Notice<_STRU_STATUS_LIST_RS>(0);
  ASSERT_NE(presence, nullptr);
  EXPECT_EQ(presence->nCommand, 1257);
  ASSERT_EQ(presence->lstStatus.size(), 3u);
  EXPECT_EQ(presence->lstStatus[0]->byStatus, 2);
  EXPECT_EQ(presence->lstStatus[1]->i64UserId, 10002);
  EXPECT_EQ(presence->lstStatus[1]->byStatus, 2) << "a friend of the service on line";
  EXPECT_EQ(presence->lstStatus[2]->byStatus, accepts->status);
  // His face is his own, not the owner's.
  ASSERT_TRUE(Send(1254, members));
  list = Notice<_STRU_COMMUNITY_MEMBERS_RS>(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->lstMembers[1]->wFace, 3);
  // Into a group he is not in, the user invites nobody.
  _STRU_COMMUNITY_ANSWER_RQ elsewhere;
  elsewhere.nCommunityId = CServiceDirectory::kFirstGroup;
  elsewhere.i64Value = 10002;
  ASSERT_TRUE(Send(508, elsewhere));
  EXPECT_TRUE(out.empty());
  // A number without group is the service's.
  elsewhere.nCommunityId = 7;
  EXPECT_FALSE(Send(508, elsewhere));
}

}  // namespace
