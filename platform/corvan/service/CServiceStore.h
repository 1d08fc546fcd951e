// What the service keeps: accounts with their login keys, friend groups and
// friends, groups with members and roles, stored notices for off-line
// receivers, the groups' posts, pending friend requests and the addresses
// accounts logged in from, in one SQLite database (a file with a
// write-ahead journal for the service program, memory for the built-in
// service). Texts are GBK bytes as the records carry them. Every statement
// is prepared once and takes its values as bound parameters. Portable.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CSqlite.h"
#include "LoginProof.h"
#include "ServiceSettings.h"

namespace corvan {

enum ECommunityRole { ROLE_MEMBER = 1, ROLE_MANAGER = 2, ROLE_OWNER = 3 };

struct tagAccountRow {
  int64_t id = 0;
  std::string nickName, signature, answer;
  int face = 1;
  uint8_t status = 0;     // presence shown while the account has no session
  bool canLogIn = false;  // has login keys
};

// What a user tells about himself in his personal information.
struct tagProfileRow {
  uint8_t sex = 0;
  int32_t birthday = 0;  // whole days since 30 December 1899, 0 none
  int32_t interests = 0;
  std::string province, city, area;  // decimal texts
};

struct tagFriendRow {
  int64_t id = 0;
  std::string group, remark;
};

struct tagCommunityRow {
  int32_t id = 0;
  std::string name, intro, bulletin;
};

// What a group made by a user keeps besides its base information: its
// category (11000..11022) and whether searches by name pass it over.
struct tagCommunityKind {
  uint16_t category = 0;  // 0: none chosen (groups of the settings)
  bool hidden = false;
};

// What lets an account into a group that it is not a member of yet, or
// waits for an answer: a request to join waiting for the group's owner or
// a manager (by nobody), the yes of one of them (by him), or a member's
// invitation (by the inviting member). The number names it in the notices.
enum ECommunityPass { PASS_ASKED = 1, PASS_APPROVED = 2, PASS_INVITED = 3 };

struct tagCommunityPass {
  int32_t number = 0;
  int32_t community = 0;
  int64_t account = 0;
  ECommunityPass kind = PASS_ASKED;
  int64_t by = 0;
};

struct tagMemberRow {
  int64_t id = 0;
  int role = ROLE_MEMBER;
};

// A member's own settings for a group: the receive mode (0..3), the message
// setting (0 receive, 1 filtered, 2 block), the filter flags and the
// members he follows.
struct tagMemberSettings {
  uint16_t recvMode = 0;
  uint8_t messageSetting = 0;
  uint8_t filter = 0;
  std::vector<int64_t> followed;
};

struct tagStoredRow {
  int64_t number = 0;
  int command = 0;
  std::string record;  // the record's wire form
};

// What one stored notice weighs, for the queue's bounds.
struct tagStoredInfo {
  int64_t number = 0, receiver = 0, sender = 0;
  int command = 0;
  size_t size = 0;
};

// A post kept in a group's history, for the queue's bounds.
struct tagPostInfo {
  int64_t number = 0, sender = 0;
  int32_t community = 0;
  size_t size = 0;
};

class CServiceStore {
 public:
  enum { kFirstCreatedCommunity = 30001 };

  CServiceStore();
  ~CServiceStore();
  // path is UTF-8; ":memory:" keeps everything in memory. A store is its
  // connection's alone (a second opener finds it locked) unless shared:
  // then the service program's queue writes over a second connection, and
  // the program keeps other processes out itself.
  bool Open(const std::string& path, std::string& error, bool shared = false);
  // Imports the seed once, into an empty store; later opens keep what is there.
  bool ImportSeed(const tagServiceSeed& seed, std::string& error);
  bool IsImported();

  // Accounts (cached; the cache follows every change made here).
  const tagAccountRow* Account(int64_t id);
  bool LoginKeys(int64_t id, tagLoginKeys& keys);
  bool SetSignature(int64_t id, const std::string& text);
  // The personal information: nickname and face in the account, the rest
  // in its profile (false without one).
  bool SetNameAndFace(int64_t id, const std::string& nickName, int face);
  bool Profile(int64_t id, tagProfileRow& row);
  bool SetProfile(int64_t id, const tagProfileRow& row);
  // Ids of accounts after lastId in order, at most limit (the directory's pages).
  std::vector<int64_t> AccountsAfter(int64_t lastId, size_t limit);
  // Where the store lives (UTF-8; ":memory:" for a store in memory).
  const std::string& Path() const { return m_path; }
  // A secret of this store, for answers that must not tell accounts apart.
  const std::string& Secret() const { return m_secret; }
  // The store's connection, for tables of the built-in service's own beside it.
  CSqlDatabase& Database() { return m_db; }

  // Friend groups in their order, and friends.
  std::vector<std::string> FriendGroups(int64_t account);
  bool HasFriendGroup(int64_t account, const std::string& name);
  bool AddFriendGroup(int64_t account, const std::string& name);
  bool DeleteFriendGroup(int64_t account, const std::string& name, const std::string& movedTo);
  bool RenameFriendGroup(int64_t account, const std::string& from, const std::string& to);
  std::vector<tagFriendRow> Friends(int64_t account);
  bool Friend(int64_t account, int64_t other, tagFriendRow& row);
  bool SetFriend(int64_t account, const tagFriendRow& row);
  bool DeleteFriend(int64_t account, int64_t other);
  // Whether owner keeps other in his black list; whether he keeps him as a
  // friend outside it (a message from him is no stranger's). Both from the
  // owner's friend list, cached per owner until it changes.
  bool IsBlackListed(int64_t owner, int64_t other);
  bool IsFriendOutsideBlackList(int64_t owner, int64_t other);
  // Accounts that list id as a friend outside their black list.
  std::vector<int64_t> Watchers(int64_t id, const std::string& blackList);

  // Groups.
  bool Community(int32_t id, tagCommunityRow& row);
  std::vector<tagCommunityRow> CommunitiesOf(int64_t account);
  std::vector<tagCommunityRow> CommunitiesAfter(int32_t lastId, size_t limit);
  std::vector<tagMemberRow> Members(int32_t id);
  int MemberRole(int32_t id, int64_t account);  // 0 when not a member
  // Also ends the account's passes into the group, in the same transaction.
  // place: where the member starts in the group's posts (CMessageQueue).
  bool AddMember(int32_t id, int64_t account, int role, int64_t place);
  bool RemoveMember(int32_t id, int64_t account);
  // A group made by a user: its id (after every group there is, from
  // kFirstCreatedCommunity on) with the user as owner at that place; 0 on
  // failure.
  int32_t CreateCommunity(const tagCommunityRow& row, const tagCommunityKind& kind, int64_t owner, uint8_t policy,
                          int64_t place);
  size_t CommunitiesOwnedBy(int64_t account);
  tagCommunityKind CommunityKind(int32_t id);
  // Passes into a group: a new one replaces the same kind by the same
  // account; its number, 0 on failure. Find gives the pass of that number,
  // else the newest of the kind.
  int32_t AddCommunityPass(int32_t id, int64_t account, ECommunityPass kind, int64_t by);
  bool FindCommunityPass(int32_t id, int64_t account, ECommunityPass kind, int32_t number, tagCommunityPass& pass);
  bool RemoveCommunityPasses(int32_t id, int64_t account);  // every kind
  bool RemoveCommunityPasses(int32_t id, int64_t account, ECommunityPass kind);
  // A yes to the account's request to join: the request ends and a pass
  // by the one who said yes takes its place, in one transaction.
  bool ApproveCommunityRequest(int32_t id, int64_t account, int64_t by);
  bool SetCommunityInfo(const tagCommunityRow& row);
  bool SetMemberRole(int32_t id, int64_t account, int role);
  // A member's card in a group (empty until he sets one).
  std::string MemberCard(int32_t id, int64_t account);
  bool SetMemberCard(int32_t id, int64_t account, const std::string& card);
  // Who may join: 0 anyone (the default), 1 after verification, 2 nobody.
  uint8_t JoinPolicy(int32_t id);
  bool SetJoinPolicy(int32_t id, uint8_t policy);
  // A member's own settings (all 0 until he sets them).
  tagMemberSettings MemberSettings(int32_t id, int64_t account);
  bool SetRecvMode(int32_t id, int64_t account, uint16_t mode);
  // Message setting, filter flags and the members followed, in one go.
  bool SetMessageSettings(int32_t id, int64_t account, const tagMemberSettings& settings);

  // Stored notices, which CMessageQueue writes: those of receiver after a
  // number, in order, at most limit and within maxBytes of records in all
  // (a record that would go beyond is not read); how many wait for him;
  // every one's weight in order; the last number ever given.
  std::vector<tagStoredRow> StoredAfter(int64_t receiver, int64_t after, size_t limit, size_t maxBytes = SIZE_MAX,
                                        bool* more = nullptr);
  size_t StoredCount(int64_t receiver);
  bool ReadWaiting(const std::function<void(const tagStoredInfo&)>& each);
  int64_t LastStoredNumber();
  // Groups' posts, which CMessageQueue writes too: those of a group after a
  // number that notBy did not write, as StoredAfter reads (more: some were
  // left out); every post's weight in order; each member's place; where
  // each group let posts go.
  std::vector<tagStoredRow> PostsAfter(int32_t community, int64_t after, int64_t notBy, size_t limit,
                                       size_t maxBytes, bool* more = nullptr);
  bool ReadPosts(const std::function<void(const tagPostInfo&)>& each);
  bool ReadPlaces(const std::function<void(int32_t community, int64_t account, int64_t place)>& each);
  bool ReadDropped(const std::function<void(int32_t community, int64_t upTo)>& each);
  // Notices' numbers up to this one may have been handed to clients (0:
  // none yet); false when it could not be written.
  int64_t NumberedUpTo();
  bool SetNumberedUpTo(int64_t number);

  // Friend requests waiting for an answer.
  bool AddFriendRequest(int64_t asker, int64_t asked);
  bool TakeFriendRequest(int64_t asker, int64_t asked);

  // The addresses an account's owner logged in from lately, newest last;
  // logins proven (account, address), in order, each making its address
  // the account's newest, at most keep an account (in one transaction).
  std::vector<std::string> LoginAddresses(int64_t account);
  bool NoteLoginAddresses(const std::vector<std::pair<int64_t, std::string>>& logins, size_t keep);

  // Records of stored notices and posts StoredAfter and PostsAfter have
  // read so far: what handing them to their receivers costs the store.
  uint64_t StoredRecordsRead() const { return m_storedRecordsRead; }

 private:
  struct Statements;
  bool CreateSchema(std::string& error);
  // A whole-number column (0 by default) the table of an older store lacks.
  bool AddColumn(const std::string& table, const std::string& column, std::string& error);
  bool ImportAccount(const tagSeedAccount& a, std::string& error);
  // A pass into a group inside the caller's transaction: its number, 0 on failure.
  int32_t InsertCommunityPass(int32_t id, int64_t account, ECommunityPass kind, int64_t by);
  // Rows of a query of (number, command, size, record), as StoredAfter reads.
  std::vector<tagStoredRow> ReadRows(CSqlStatement& st, size_t limit, size_t maxBytes, bool* more);

  CSqlDatabase m_db;
  std::unique_ptr<Statements> m_st;
  // Friends of an owner, and whether each is black-listed.
  typedef std::unordered_map<int64_t, bool> FriendList;
  const FriendList& CachedFriendList(int64_t owner);

  std::unordered_map<int64_t, tagAccountRow> m_accounts;  // rows stay where they are
  std::unordered_map<int64_t, FriendList> m_friendLists;   // by owner, filled on demand
  std::string m_secret;
  std::string m_path;
  uint64_t m_storedRecordsRead = 0;
};

}  // namespace corvan
