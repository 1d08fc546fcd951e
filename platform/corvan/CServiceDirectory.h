// The built-in service's directory: a few hundred generated users (nickname,
// sex, birth date, province, city and district from the area lists,
// presence, add policy) and a few dozen groups (category, join policy), so
// that a user can search and add people without a server. It answers user
// and group searches page by page, friend requests (some users accept, some
// accept and add back, some refuse with a text), joins, join requests,
// invitations (both ways) and group creation with the notices a server
// would send, and the details, data and member requests about its own users
// and groups.
//
// Its users also act: the first user search of a session brings a friend
// request from a user of the directory, the first group search an
// invitation from one of the owner's friends, and a group the owner creates
// with verification a join request.
//
// Age bounds of an advanced search: the first bound is the latest birth date
// a match may have (included), the second the earliest (excluded); either
// may be empty. Single-threaded (the service's caller serialises). Portable.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ProtocolRecords.h"

namespace corvan {

typedef std::vector<std::pair<_STRU_BASE*, int>> NoticeList;  // record, delay in ms

class CServiceDirectory {
 public:
  enum {
    kFirstUser = 800001,
    kUserCount = 300,
    kFirstGroup = 900001,
    kGroupCount = 40,
    kPageSize = 10,
    kAnswerDelayMs = 1500,  // a directory user "thinks" before answering
    kFirstCategory = 11000,
    kLastCategory = 11022,
  };

  struct tagUser {
    int64_t id = 0;
    std::string nickName;
    uint16_t face = 0;
    uint8_t sex = 0;     // 0 female, 1 male
    uint8_t status = 0;  // 0 off line, 2 on line, 3 away
    int province = 0;    // number from 1 in the province list, 0 none
    int city = 0;        // from 1 within the province, 0 none
    int district = 0;    // from 1 within the city, 0 none
    int birth = 0;       // yyyymmdd
    uint8_t addPolicy = 0;  // 0 anyone, 1 verification, 2 nobody
    uint8_t answer = 1;     // to a request: 0 accept and add back, 1 accept, 2 refuse
  };
  struct tagGroup {
    int32_t id = 0;
    std::string name, intro;
    uint16_t category = kFirstCategory;
    uint8_t joinPolicy = 0;  // 0 anyone, 1 verification, 2 nobody
    bool hidden = false;
    bool refuses = false;    // its owner refuses join requests
    int64_t owner = 0;
    std::string ownerNick;
    std::vector<int64_t> members;
  };
  // The account the requests come from.
  struct tagOwner {
    int64_t id = 0;
    std::string nickName;
    uint16_t face = 0;
    std::vector<std::pair<int64_t, std::string>> friends;  // account, nickname
    // An account of the service itself (no user of the directory) as the
    // owner sees it: nickname, face and the presence others see; false for
    // an account the service does not have. Members of the directory's
    // groups may be such accounts (a friend the owner invited).
    std::function<bool(int64_t id, tagUser& out)> account;
  };

  CServiceDirectory();
  // The area lists' shape: per province, per city, its number of districts.
  // Users are placed again in these areas (without, they have none).
  void SetAreas(const std::vector<std::vector<int>>& shape);
  // Reads the shape from the contents of "province.dat", "city.dat" and
  // "area.dat"; false (areas unchanged) when they cannot be read.
  bool LoadAreaFiles(const std::string& provinces, const std::string& cities, const std::string& districts);

  // A new session of the owner: the reactions of the directory's users
  // happen once per session.
  void OnLogin();
  // Takes a request about the directory: false leaves it to the service
  // (notices for the directory's part may have been added all the same).
  bool HandleRequest(int command, const _STRU_BASE* record, const tagOwner& own, NoticeList& out);

  // The directory's groups that user is in, added to the answer: a hidden
  // group only when asker is a member too. True when user is one of the
  // directory's users.
  bool AddUserGroups(int64_t user, int64_t asker, _STRU_FIND_USER_COMMUNITY_RS& rs) const;
  // The directory's groups member is in, added to his own group list (those
  // it names already are not added twice).
  void AddMemberGroups(int64_t member, _STRU_COMMUNITY_LIST_RS& rs) const;
  // The directory's users owner put into his friend groups, added to his
  // login's friend list (in "我的好友": the directory keeps no group) and
  // presence list with the presence the directory gives them; those the
  // list names already are not added twice.
  void AddOwnFriends(int64_t owner, _STRU_FRIEND_LIST_RS& friends, _STRU_STATUS_LIST_RS& presence) const;

  // What changes while the directory is used (members of its groups, the
  // groups users made, friendships with its users, joins waiting for a yes
  // or allowed by an invitation), for the built-in service's store. Restore
  // applies a state to the groups of the present areas; call it after
  // SetAreas, which makes the directory anew.
  struct tagState {
    std::vector<tagGroup> groups;  // every group with its members, in order
    std::set<std::pair<int64_t, int64_t>> friends;             // (account, its friend)
    std::set<std::pair<int32_t, int64_t>> approved, invited;  // (group, account)
    int32_t nextNumber = 1;
    bool operator==(const tagState& other) const;
    bool operator!=(const tagState& other) const { return !(*this == other); }
  };
  tagState State() const;
  void Restore(const tagState& state);

  const std::vector<tagUser>& Users() const { return m_users; }
  const std::vector<tagGroup>& Groups() const { return m_groups; }
  const tagUser* FindUser(int64_t id) const;
  const tagGroup* FindGroup(int32_t id) const;
  bool IsFriendOf(int64_t owner, int64_t user) const { return m_friends.count({owner, user}) != 0; }

 private:
  void Generate(const std::vector<std::vector<int>>& shape);
  tagGroup* Group(int32_t id);
  bool Matches(const tagUser& u, const _STRU_FIND_USER_RQ& rq) const;
  void FindUsers(const _STRU_FIND_USER_RQ& rq, const tagOwner& own, NoticeList& out);
  void FindGroups(const _STRU_FIND_COMMUNITY_RQ& rq, const tagOwner& own, NoticeList& out);
  void AddFriend(const _STRU_ADD_FRIEND_RQ& rq, const tagOwner& own, NoticeList& out);
  void AnswerFriend(const _STRU_ADD_FRIEND_ANSWER_RQ& rq, const tagOwner& own);
  void PutIntoGroup(const _STRU_FRIEND_GROUP_RQ& rq, const tagOwner& own, NoticeList& out);
  void Join(const _STRU_COMMUNITY_JOIN_RQ& rq, const tagOwner& own, NoticeList& out);
  void AskToJoin(const _STRU_COMMUNITY_JOIN_ASK_RQ& rq, const tagOwner& own, NoticeList& out);
  void AnswerJoin(const _STRU_COMMUNITY_JOIN_ANSWER_RQ& rq, const tagOwner& own);
  void AnswerInvitation(const _STRU_COMMUNITY_INVITE_ANSWER_RQ& rq, const tagOwner& own);
  // The user invites a friend into a group of the directory he is in.
  void Invite(const _STRU_COMMUNITY_ANSWER_RQ& rq, const tagOwner& own, NoticeList& out);
  void Create(const _STRU_CREATE_COMMUNITY_RQ& rq, const tagOwner& own, NoticeList& out);
  void Quit(const _STRU_COMMUNITY_QUIT_RQ& rq, const tagOwner& own, NoticeList& out);
  static _STRU_FIND_COMMUNITY_INFO* GroupInfo(const tagGroup& g);
  void GroupNotices(int command, int32_t id, const tagOwner& own, NoticeList& out) const;
  // A member of a group as the owner sees him: a user of the directory, the
  // owner (on line), an account of the service, else by number, off line.
  tagUser MemberAsSeen(int64_t id, const tagOwner& own) const;
  _STRU_BASE* Details(const tagUser& u) const;
  void Joined(tagGroup& g, const tagOwner& own, NoticeList& out, int delayMs);

  std::vector<tagUser> m_users;
  std::vector<tagGroup> m_groups;
  std::set<std::pair<int64_t, int64_t>> m_friends;  // (account, its friend)
  std::set<std::pair<int32_t, int64_t>> m_approved;  // joins a group's owner agreed to
  std::set<std::pair<int32_t, int64_t>> m_invited;   // (group, invited account)
  int32_t m_nextGroup = kFirstGroup + kGroupCount;
  int32_t m_nextNumber = 1;  // request and invitation numbers
  // The last group search, which continuations go on with (the client
  // sends only the position and flags of the answer before).
  struct tagGroupSearch {
    uint8_t flags = 0;
    int32_t id = 0;
    uint16_t category = 0;
    std::string keyword;
  } m_lastGroupSearch;
  bool m_askedThisSession = false, m_invitedThisSession = false;
};

}  // namespace corvan
