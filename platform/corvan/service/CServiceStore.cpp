/*
 * Keeps the service's lasting state in one SQL database: accounts and their login keys, friend
 * groups and friends, communities with their members, settings, passes and posts, stored notices,
 * friend requests and recent login addresses. Open builds or extends the schema, prepares every
 * statement once into the Statements set and loads or makes the store's secret, so it has to
 * succeed before any other call. Each method binds its prepared statement, steps it and resets it
 * so the next call can bind afresh. Changes that touch several rows run in a CSqlTransaction and
 * reach Commit only when each step succeeded. Account rows and per-owner friend lists are cached
 * in memory, and the writes that change them update or drop the cached entry.
 */
#include "CServiceStore.h"

#include <cstdlib>
#include <ctime>

#include "SecureRandom.h"

namespace corvan {
namespace {

// "我的好友": the friend group every account has.
const char kFriendsGroup[] = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";
// Group name that CachedFriendList compares each friend's group with: a friend filed under it
// counts as blacklisted, and a friend in any other group counts as a plain friend.
const char kBlackList[] = "\xBA\xDA\xC3\xFB\xB5\xA5";  // "黑名单"
// The most owners whose friend lists stay cached at once; reaching it empties the whole cache
// rather than evicting a single entry.
const size_t kMaxFriendListsCached = 100000;

// Run on every Open. IF NOT EXISTS leaves existing tables untouched, so columns such as
// stored.sender and members.place, present here for new files, are also added by CreateSchema for
// files whose tables predate them. stored uses AUTOINCREMENT, so a number once given is not handed
// out again after its row is deleted.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS accounts(id INTEGER PRIMARY KEY, nickname BLOB NOT NULL,"
    " face INTEGER NOT NULL, signature BLOB NOT NULL, status INTEGER NOT NULL, answer BLOB NOT NULL,"
    " salt BLOB, iterations INTEGER, stored_key BLOB, server_key BLOB);"
    "CREATE TABLE IF NOT EXISTS friend_groups(account INTEGER NOT NULL, name BLOB NOT NULL,"
    " position INTEGER NOT NULL, PRIMARY KEY(account, name));"
    "CREATE TABLE IF NOT EXISTS friends(account INTEGER NOT NULL, friend INTEGER NOT NULL,"
    " group_name BLOB NOT NULL, remark BLOB NOT NULL, PRIMARY KEY(account, friend));"
    "CREATE INDEX IF NOT EXISTS friends_by_friend ON friends(friend);"
    "CREATE TABLE IF NOT EXISTS communities(id INTEGER PRIMARY KEY, name BLOB NOT NULL,"
    " intro BLOB NOT NULL, bulletin BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS members(community INTEGER NOT NULL, account INTEGER NOT NULL,"
    " role INTEGER NOT NULL, place INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(community, account));"
    "CREATE INDEX IF NOT EXISTS members_by_account ON members(account);"
    "CREATE TABLE IF NOT EXISTS stored(number INTEGER PRIMARY KEY AUTOINCREMENT,"
    " receiver INTEGER NOT NULL, command INTEGER NOT NULL, record BLOB NOT NULL, created INTEGER NOT NULL,"
    " sender INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS stored_by_receiver ON stored(receiver, number);"
    "CREATE TABLE IF NOT EXISTS community_posts(number INTEGER PRIMARY KEY, community INTEGER NOT NULL,"
    " sender INTEGER NOT NULL, command INTEGER NOT NULL, record BLOB NOT NULL, created INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS posts_by_community ON community_posts(community, number);"
    "CREATE TABLE IF NOT EXISTS community_dropped(community INTEGER PRIMARY KEY, up_to INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS friend_requests(asker INTEGER NOT NULL, asked INTEGER NOT NULL,"
    " created INTEGER NOT NULL, PRIMARY KEY(asker, asked));"
    "CREATE TABLE IF NOT EXISTS login_addresses(account INTEGER NOT NULL, address TEXT NOT NULL,"
    " used INTEGER NOT NULL, PRIMARY KEY(account, address));"
    "CREATE TABLE IF NOT EXISTS profiles(account INTEGER PRIMARY KEY, sex INTEGER NOT NULL,"
    " birthday INTEGER NOT NULL, interests INTEGER NOT NULL, province BLOB NOT NULL, city BLOB NOT NULL,"
    " area BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS community_policies(community INTEGER PRIMARY KEY, policy INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS member_settings(community INTEGER NOT NULL, account INTEGER NOT NULL,"
    " recv_mode INTEGER NOT NULL, message_setting INTEGER NOT NULL, filter INTEGER NOT NULL,"
    " PRIMARY KEY(community, account));"
    "CREATE TABLE IF NOT EXISTS member_follows(community INTEGER NOT NULL, account INTEGER NOT NULL,"
    " followed INTEGER NOT NULL, PRIMARY KEY(community, account, followed));"
    "CREATE TABLE IF NOT EXISTS member_cards(community INTEGER NOT NULL, account INTEGER NOT NULL,"
    " card BLOB NOT NULL, PRIMARY KEY(community, account));"
    "CREATE TABLE IF NOT EXISTS community_kinds(community INTEGER PRIMARY KEY, category INTEGER NOT NULL,"
    " hidden INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS community_passes(number INTEGER PRIMARY KEY AUTOINCREMENT,"
    " community INTEGER NOT NULL, account INTEGER NOT NULL, kind INTEGER NOT NULL, by_account INTEGER NOT NULL,"
    " created INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS passes_by_account ON community_passes(community, account, kind);";

// Copies a digest's raw bytes into a string so it can be bound as a blob.
std::string Blob(const Sha256Digest& d) { return std::string(reinterpret_cast<const char*>(d.data()), d.size()); }

// Inverse of Blob: fills d only when the blob has exactly d.size() bytes, so a column of any other
// length makes the caller fail instead of yielding a partly filled key.
bool DigestOf(const std::string& blob, Sha256Digest& d) {
  if (blob.size() != d.size()) return false;
  for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(blob[i]);
  return true;
}

}  // namespace

// Every prepared statement the store uses, held behind m_st. Each is prepared once in Open and
// reused by every call; the SQL for each one is in Open's table.
struct CServiceStore::Statements {
  CSqlStatement getMeta, setMeta;
  CSqlStatement account, insertAccount, keys, setSignature, accountsAfter, communitiesAfter;
  CSqlStatement groups, hasGroup, addGroup, deleteGroup, moveGroupFriends, renameGroup, maxPosition;
  CSqlStatement friends, friendRow, setFriend, deleteFriend, watchers;
  CSqlStatement community, insertCommunity, communitiesOf, members, memberRole, insertMember, removeMember;
  CSqlStatement storedAfter, storedCount, waiting, lastStored, postsAfter, posts, places, dropped;
  CSqlStatement addRequest, takeRequest;
  CSqlStatement loginAddresses, useLoginAddress, dropOldLoginAddresses;
  CSqlStatement setNameAndFace, profile, setProfile;
  CSqlStatement policy, setPolicy, settings, ensureSettings, setRecvMode, setMessageSetting;
  CSqlStatement follows, clearFollows, addFollow, setRole, card, setCard;
  CSqlStatement lastCommunity, ownedCount, kind, setKind;
  CSqlStatement addPass, dropSamePass, findPass, removePasses, removePassKind, lastRowId;
};

CServiceStore::CServiceStore() : m_st(new Statements) {}
// The statements are released in the body, before any member such as m_db is destroyed, so none of
// them outlives the connection it was prepared on.
CServiceStore::~CServiceStore() { m_st.reset(); }

// The caches are cleared before anything else, so nothing read from a previously opened file
// survives, even when this open fails partway.
bool CServiceStore::Open(const std::string& path, std::string& error, bool shared) {
  m_accounts.clear();
  m_friendLists.clear();
  if (!m_db.Open(path, error)) return false;
  // One owner: an exclusive lock keeps a second one out and spares every
  // read its file locks; shared, the write-ahead journal lets the queue's
  // writer commit on a second connection while this one reads. FULL syncs
  // every commit, so a stored message survives a crash of the machine too.
  if (!shared && !m_db.Execute("PRAGMA locking_mode=EXCLUSIVE;", error)) return false;
  if (!m_db.Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error)) return false;
  m_path = path;
  if (!CreateSchema(error)) return false;
  Statements& s = *m_st;
  // Each entry pairs a statement with its SQL. Numbered parameters may appear more than once, as
  // setFriend's ON CONFLICT clause reuses ?3 and ?4. The loop below prepares them in order and
  // stops at the first failure, naming that SQL in error.
  struct { CSqlStatement* st; const char* sql; } all[] = {
      {&s.getMeta, "SELECT value FROM meta WHERE key=?1"},
      {&s.setMeta, "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)"},
      {&s.account, "SELECT nickname, face, signature, status, answer, stored_key IS NOT NULL FROM accounts WHERE id=?1"},
      {&s.insertAccount,
       "INSERT OR REPLACE INTO accounts(id, nickname, face, signature, status, answer, salt, iterations,"
       " stored_key, server_key) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"},
      {&s.keys, "SELECT salt, iterations, stored_key, server_key FROM accounts WHERE id=?1 AND stored_key IS NOT NULL"},
      {&s.setSignature, "UPDATE accounts SET signature=?2 WHERE id=?1"},
      {&s.accountsAfter, "SELECT id FROM accounts WHERE id>?1 ORDER BY id LIMIT ?2"},
      {&s.communitiesAfter, "SELECT id, name, intro, bulletin FROM communities WHERE id>?1 ORDER BY id LIMIT ?2"},
      {&s.groups, "SELECT name FROM friend_groups WHERE account=?1 ORDER BY position"},
      {&s.hasGroup, "SELECT 1 FROM friend_groups WHERE account=?1 AND name=?2"},
      {&s.addGroup, "INSERT INTO friend_groups(account, name, position) VALUES(?1, ?2, ?3)"},
      {&s.deleteGroup, "DELETE FROM friend_groups WHERE account=?1 AND name=?2"},
      {&s.moveGroupFriends, "UPDATE friends SET group_name=?3 WHERE account=?1 AND group_name=?2"},
      {&s.renameGroup, "UPDATE friend_groups SET name=?3 WHERE account=?1 AND name=?2"},
      {&s.maxPosition, "SELECT COALESCE(MAX(position), 0) FROM friend_groups WHERE account=?1"},
      {&s.friends, "SELECT friend, group_name, remark FROM friends WHERE account=?1 ORDER BY rowid"},
      {&s.friendRow, "SELECT group_name, remark FROM friends WHERE account=?1 AND friend=?2"},
      {&s.setFriend, "INSERT INTO friends(account, friend, group_name, remark) VALUES(?1, ?2, ?3, ?4)"
                     " ON CONFLICT(account, friend) DO UPDATE SET group_name=?3, remark=?4"},
      {&s.deleteFriend, "DELETE FROM friends WHERE account=?1 AND friend=?2"},
      {&s.watchers, "SELECT account FROM friends WHERE friend=?1 AND group_name<>?2 ORDER BY account"},
      {&s.community, "SELECT name, intro, bulletin FROM communities WHERE id=?1"},
      {&s.insertCommunity, "INSERT OR REPLACE INTO communities(id, name, intro, bulletin) VALUES(?1, ?2, ?3, ?4)"},
      {&s.communitiesOf,
       "SELECT c.id, c.name, c.intro, c.bulletin FROM members m JOIN communities c ON c.id=m.community"
       " WHERE m.account=?1 ORDER BY c.id"},
      {&s.members, "SELECT account, role FROM members WHERE community=?1 ORDER BY rowid"},
      {&s.memberRole, "SELECT role FROM members WHERE community=?1 AND account=?2"},
      {&s.insertMember, "INSERT OR REPLACE INTO members(community, account, role, place) VALUES(?1, ?2, ?3, ?4)"},
      {&s.removeMember, "DELETE FROM members WHERE community=?1 AND account=?2"},
      {&s.storedAfter,
       "SELECT number, command, LENGTH(record), record FROM stored WHERE receiver=?1 AND number>?2 ORDER BY number "
       "LIMIT ?3"},
      {&s.storedCount, "SELECT COUNT(*) FROM stored WHERE receiver=?1"},
      {&s.waiting, "SELECT number, receiver, sender, command, LENGTH(record) FROM stored ORDER BY number"},
      {&s.lastStored,
       "SELECT MAX(COALESCE((SELECT MAX(number) FROM stored), 0),"
       " COALESCE((SELECT seq FROM sqlite_sequence WHERE name='stored'), 0),"
       " COALESCE((SELECT MAX(number) FROM community_posts), 0))"},
      {&s.postsAfter,
       "SELECT number, command, LENGTH(record), record FROM community_posts"
       " WHERE community=?1 AND number>?2 AND sender<>?3 ORDER BY number LIMIT ?4"},
      {&s.posts, "SELECT number, community, sender, LENGTH(record) FROM community_posts ORDER BY number"},
      {&s.places, "SELECT community, account, place FROM members"},
      {&s.dropped, "SELECT community, up_to FROM community_dropped"},
      {&s.addRequest, "INSERT OR REPLACE INTO friend_requests(asker, asked, created) VALUES(?1, ?2, ?3)"},
      {&s.takeRequest, "DELETE FROM friend_requests WHERE asker=?1 AND asked=?2"},
      {&s.loginAddresses, "SELECT address FROM login_addresses WHERE account=?1 ORDER BY used"},
      {&s.useLoginAddress,
       "INSERT OR REPLACE INTO login_addresses(account, address, used) VALUES(?1, ?2,"
       " (SELECT COALESCE(MAX(used), 0) + 1 FROM login_addresses WHERE account=?1))"},
      {&s.dropOldLoginAddresses,
       "DELETE FROM login_addresses WHERE account=?1 AND address NOT IN"
       " (SELECT address FROM login_addresses WHERE account=?1 ORDER BY used DESC LIMIT ?2)"},
      {&s.setNameAndFace, "UPDATE accounts SET nickname=?2, face=?3 WHERE id=?1"},
      {&s.profile, "SELECT sex, birthday, interests, province, city, area FROM profiles WHERE account=?1"},
      {&s.setProfile,
       "INSERT OR REPLACE INTO profiles(account, sex, birthday, interests, province, city, area)"
       " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"},
      {&s.setRole, "UPDATE members SET role=?3 WHERE community=?1 AND account=?2"},
      {&s.card, "SELECT card FROM member_cards WHERE community=?1 AND account=?2"},
      {&s.setCard, "INSERT OR REPLACE INTO member_cards(community, account, card) VALUES(?1, ?2, ?3)"},
      {&s.policy, "SELECT policy FROM community_policies WHERE community=?1"},
      {&s.setPolicy, "INSERT OR REPLACE INTO community_policies(community, policy) VALUES(?1, ?2)"},
      {&s.settings,
       "SELECT recv_mode, message_setting, filter FROM member_settings WHERE community=?1 AND account=?2"},
      {&s.ensureSettings,
       "INSERT OR IGNORE INTO member_settings(community, account, recv_mode, message_setting, filter)"
       " VALUES(?1, ?2, 0, 0, 0)"},
      {&s.setRecvMode, "UPDATE member_settings SET recv_mode=?3 WHERE community=?1 AND account=?2"},
      {&s.setMessageSetting,
       "UPDATE member_settings SET message_setting=?3, filter=?4 WHERE community=?1 AND account=?2"},
      {&s.follows, "SELECT followed FROM member_follows WHERE community=?1 AND account=?2 ORDER BY rowid"},
      {&s.clearFollows, "DELETE FROM member_follows WHERE community=?1 AND account=?2"},
      {&s.addFollow, "INSERT OR IGNORE INTO member_follows(community, account, followed) VALUES(?1, ?2, ?3)"},
      {&s.lastCommunity, "SELECT COALESCE(MAX(id), 0) FROM communities"},
      {&s.ownedCount, "SELECT COUNT(*) FROM members WHERE account=?1 AND role=?2"},
      {&s.kind, "SELECT category, hidden FROM community_kinds WHERE community=?1"},
      {&s.setKind, "INSERT OR REPLACE INTO community_kinds(community, category, hidden) VALUES(?1, ?2, ?3)"},
      {&s.addPass,
       "INSERT INTO community_passes(community, account, kind, by_account, created) VALUES(?1, ?2, ?3, ?4, ?5)"},
      {&s.dropSamePass,
       "DELETE FROM community_passes WHERE community=?1 AND account=?2 AND kind=?3 AND by_account=?4"},
      {&s.findPass,
       "SELECT number, by_account FROM community_passes WHERE community=?1 AND account=?2 AND kind=?3"
       " ORDER BY number=?4 DESC, number DESC LIMIT 1"},
      {&s.removePasses, "DELETE FROM community_passes WHERE community=?1 AND account=?2"},
      {&s.removePassKind, "DELETE FROM community_passes WHERE community=?1 AND account=?2 AND kind=?3"},
      {&s.lastRowId, "SELECT last_insert_rowid()"},
  };
  for (auto& st : all) {
    if (!st.st->Prepare(m_db, st.sql)) {
      error = std::string("cannot prepare ") + st.sql + ": " + m_db.LastError();
      return false;
    }
  }
  // The secret lives in the meta table under the key secret. When the row is absent or its value
  // empty, a new random hex value is made and stored, so every later Open of the same file reads
  // the same one.
  s.getMeta.Bind(1, std::string("secret"));
  m_secret = s.getMeta.Step() ? s.getMeta.Text(0) : std::string();
  s.getMeta.Reset();
  if (m_secret.empty()) {
    m_secret = SecureRandomHex(32);
    // Failing to make the value or to store it fails Open as a whole.
    if (m_secret.empty() || !s.setMeta.Bind(1, std::string("secret")).Bind(2, m_secret).Run()) {
      error = "cannot make the store's secret";
      return false;
    }
  }
  return true;
}

bool CServiceStore::CreateSchema(std::string& error) {
  if (!m_db.Execute(kSchema, error)) return false;
  // Stores made before notices named their sender, and before groups kept
  // their posts once with each member's place, get the columns.
  if (!AddColumn("stored", "sender", error) || !AddColumn("members", "place", error)) return false;
  // OR IGNORE: a file that already records its schema keeps the value it has.
  return m_db.Execute("INSERT OR IGNORE INTO meta(key, value) VALUES('schema', '1')", error);
}

bool CServiceStore::AddColumn(const std::string& table, const std::string& column, std::string& error) {
  CSqlStatement columns;
  if (!columns.Prepare(m_db, "SELECT 1 FROM pragma_table_info(?1) WHERE name=?2")) {
    error = "cannot read the columns of " + table + ": " + m_db.LastError();
    return false;
  }
  columns.Bind(1, table).Bind(2, column);
  const bool has = columns.Step();
  columns.Reset();
  const std::string alter = "ALTER TABLE " + table + " ADD COLUMN " + column + " INTEGER NOT NULL DEFAULT 0";
  return has || m_db.Execute(alter.c_str(), error);
}

// Imported means that a meta row named imported exists, whatever its value holds (ImportSeed
// writes the time into it).
bool CServiceStore::IsImported() {
  m_st->getMeta.Bind(1, std::string("imported"));
  bool imported = m_st->getMeta.Step();
  m_st->getMeta.Reset();
  return imported;
}

// Stores one seed account with INSERT OR REPLACE, so an existing row with that id is overwritten
// whole, then adds its friend groups and friends. SeedLoginKeys decides whether the account gets
// login keys. A false result with an empty error means no keys: Account then reports canLogIn
// false and LoginKeys finds nothing. Any error text fails the import.
bool CServiceStore::ImportAccount(const tagSeedAccount& a, std::string& error) {
  Statements& s = *m_st;
  std::string salt, storedKey, serverKey;
  int64_t iterations = 0;
  tagLoginKeys keys;
  bool keyed = SeedLoginKeys(a, keys, error);
  if (!error.empty()) return false;
  if (keyed) {
    salt = keys.salt;
    iterations = keys.iterations;
    storedKey = Blob(keys.storedKey);
    serverKey = Blob(keys.serverKey);
  }
  s.insertAccount.Bind(1, a.id).Bind(2, a.nickName).Bind(3, int64_t(a.face)).Bind(4, a.signature)
      .Bind(5, int64_t(a.status)).Bind(6, a.answer);
  if (keyed) {
    s.insertAccount.BindBlob(7, salt.data(), salt.size()).Bind(8, iterations)
        .BindBlob(9, storedKey.data(), storedKey.size()).BindBlob(10, serverKey.data(), serverKey.size());
  }
  if (!s.insertAccount.Run()) {
    error = "cannot store account " + std::to_string(a.id) + ": " + m_db.LastError();
    return false;
  }
  // An account without groups gets kFriendsGroup alone. Empty names and names already present are
  // skipped, and positions count only the groups actually inserted, starting from 1. Example:
  // groups "", "A", "A", "B" put A at 1 and B at 2, because HasFriendGroup finds the first A.
  std::vector<std::string> groups = a.groups;
  if (groups.empty()) groups.push_back(kFriendsGroup);
  int position = 0;
  for (const std::string& g : groups) {
    if (g.empty() || HasFriendGroup(a.id, g)) continue;
    if (!s.addGroup.Bind(1, a.id).Bind(2, g).Bind(3, int64_t(++position)).Run()) {
      error = "cannot store a friend group of account " + std::to_string(a.id) + ": " + m_db.LastFailure();
      return false;
    }
  }
  // Friends go through SetFriend, which updates the group and remark of a pair that already exists
  // and drops the owner's cached list.
  for (const tagSeedFriend& f : a.friends) {
    tagFriendRow row;
    row.id = f.id;
    row.group = f.group;
    row.remark = f.remark;
    if (!SetFriend(a.id, row)) {
      error = "cannot store friend " + std::to_string(f.id) + " of account " + std::to_string(a.id) + ": " +
              m_db.LastFailure();
      return false;
    }
  }
  return true;
}

// Runs once per file: after a committed import, the meta marker makes later calls return true at
// once. All accounts, communities, members and the marker are written in one transaction, and any
// failing step returns before Commit is reached.
bool CServiceStore::ImportSeed(const tagServiceSeed& seed, std::string& error) {
  if (IsImported()) return true;
  CSqlTransaction tx(m_db);
  for (const tagSeedAccount& a : seed.accounts)
    if (!ImportAccount(a, error)) return false;
  Statements& s = *m_st;
  for (const tagSeedCommunity& c : seed.communities) {
    if (!s.insertCommunity.Bind(1, int64_t(c.id)).Bind(2, c.name).Bind(3, c.intro).Bind(4, c.bulletin).Run()) {
      error = "cannot store group " + std::to_string(c.id) + ": " + m_db.LastFailure();
      return false;
    }
    // The managers after the members: the first is the owner.
    std::vector<std::pair<int64_t, int>> members;
    // insertMember is INSERT OR REPLACE, so an account listed both as member and as manager ends
    // with the manager's role. Example: members 5 and 6 with managers 6 and 7 leave 5 as member, 6
    // as owner and 7 as manager, each with place 0.
    for (int64_t m : c.members) members.emplace_back(m, ROLE_MEMBER);
    for (size_t i = 0; i < c.managers.size(); ++i)
      members.emplace_back(c.managers[i], i == 0 ? ROLE_OWNER : ROLE_MANAGER);
    for (const auto& m : members) {
      if (!s.insertMember.Bind(1, int64_t(c.id)).Bind(2, m.first).Bind(3, int64_t(m.second)).Bind(4, int64_t(0))
               .Run()) {
        error = "cannot store member " + std::to_string(m.first) + " of group " + std::to_string(c.id) + ": " +
                m_db.LastFailure();
        return false;
      }
    }
  }
  // The marker's value is the import time in seconds; only its presence is ever checked.
  if (!s.setMeta.Bind(1, std::string("imported")).Bind(2, std::to_string(long(time(nullptr)))).Run()) {
    error = "cannot note the import: " + m_db.LastFailure();
    return false;
  }
  if (!tx.Commit()) {
    error = "cannot commit the import: " + m_db.LastError();
    return false;
  }
  // Rows were overwritten by INSERT OR REPLACE, so cached accounts and friend lists from before
  // the import are dropped.
  m_accounts.clear();
  m_friendLists.clear();
  return true;
}

// Returns a pointer into m_accounts, filled from the database on the first request. A missing
// account returns null and is not cached, so a later insert is still seen. canLogIn is true when
// the row has a stored key, that is, when the account was stored with login keys.
const tagAccountRow* CServiceStore::Account(int64_t id) {
  auto it = m_accounts.find(id);
  if (it != m_accounts.end()) return &it->second;
  CSqlStatement& st = m_st->account;
  st.Bind(1, id);
  if (!st.Step()) {
    st.Reset();
    return nullptr;
  }
  tagAccountRow row;
  row.id = id;
  row.nickName = st.Text(0);
  row.face = int(st.Int(1));
  row.signature = st.Text(2);
  row.status = uint8_t(st.Int(3));
  row.answer = st.Text(4);
  row.canLogIn = st.Int(5) != 0;
  st.Reset();
  return &(m_accounts[id] = row);
}

// Matches only accounts that have a stored key. It also returns false when either key column is
// not exactly a digest's size, in which case keys may already hold the salt and iterations it
// read.
bool CServiceStore::LoginKeys(int64_t id, tagLoginKeys& keys) {
  CSqlStatement& st = m_st->keys;
  st.Bind(1, id);
  bool ok = st.Step();
  if (ok) {
    keys.salt = st.Text(0);
    keys.iterations = uint32_t(st.Int(1));
    ok = DigestOf(st.Text(2), keys.storedKey) && DigestOf(st.Text(3), keys.serverKey);
  }
  st.Reset();
  return ok;
}

// The cache is updated only after the database write succeeded, and only for an account already
// cached; an uncached account is read fresh on its next lookup.
bool CServiceStore::SetSignature(int64_t id, const std::string& text) {
  if (!m_st->setSignature.Bind(1, id).Bind(2, text).Run()) return false;
  auto it = m_accounts.find(id);
  if (it != m_accounts.end()) it->second.signature = text;
  return true;
}

// Same rule as SetSignature: nickname and face change in the cache only after the UPDATE
// succeeded.
bool CServiceStore::SetNameAndFace(int64_t id, const std::string& nickName, int face) {
  if (!m_st->setNameAndFace.Bind(1, id).Bind(2, nickName).Bind(3, int64_t(face)).Run()) return false;
  auto it = m_accounts.find(id);
  if (it != m_accounts.end()) {
    it->second.nickName = nickName;
    it->second.face = face;
  }
  return true;
}

// row is written only when a profile exists; on false it keeps what the caller passed.
bool CServiceStore::Profile(int64_t id, tagProfileRow& row) {
  CSqlStatement& st = m_st->profile;
  st.Bind(1, id);
  bool found = st.Step();
  if (found) {
    row.sex = uint8_t(st.Int(0));
    row.birthday = int32_t(st.Int(1));
    row.interests = int32_t(st.Int(2));
    row.province = st.Text(3);
    row.city = st.Text(4);
    row.area = st.Text(5);
  }
  st.Reset();
  return found;
}

// INSERT OR REPLACE: every field of the profile is replaced at once, so a caller that changes one
// field passes the others as well.
bool CServiceStore::SetProfile(int64_t id, const tagProfileRow& row) {
  return m_st->setProfile.Bind(1, id).Bind(2, int64_t(row.sex)).Bind(3, int64_t(row.birthday))
      .Bind(4, int64_t(row.interests)).Bind(5, row.province).Bind(6, row.city).Bind(7, row.area).Run();
}

// Pages through account ids in ascending order: pass 0 first, then the last id of each page, until
// a page comes back empty.
std::vector<int64_t> CServiceStore::AccountsAfter(int64_t lastId, size_t limit) {
  std::vector<int64_t> ids;
  CSqlStatement& st = m_st->accountsAfter;
  st.Bind(1, lastId).Bind(2, int64_t(limit));
  while (st.Step()) ids.push_back(st.Int(0));
  st.Reset();
  return ids;
}

// Same paging as AccountsAfter, keyed by community id.
std::vector<tagCommunityRow> CServiceStore::CommunitiesAfter(int32_t lastId, size_t limit) {
  std::vector<tagCommunityRow> rows;
  CSqlStatement& st = m_st->communitiesAfter;
  st.Bind(1, int64_t(lastId)).Bind(2, int64_t(limit));
  while (st.Step()) {
    tagCommunityRow row;
    row.id = int32_t(st.Int(0));
    row.name = st.Text(1);
    row.intro = st.Text(2);
    row.bulletin = st.Text(3);
    rows.push_back(row);
  }
  st.Reset();
  return rows;
}

// Ordered by position, so groups added through AddFriendGroup come after the existing ones.
std::vector<std::string> CServiceStore::FriendGroups(int64_t account) {
  std::vector<std::string> names;
  CSqlStatement& st = m_st->groups;
  st.Bind(1, account);
  while (st.Step()) names.push_back(st.Text(0));
  st.Reset();
  return names;
}

bool CServiceStore::HasFriendGroup(int64_t account, const std::string& name) {
  CSqlStatement& st = m_st->hasGroup;
  st.Bind(1, account).Bind(2, name);
  bool found = st.Step();
  st.Reset();
  return found;
}

// A new group goes after the highest position; COALESCE gives 0 for an account without groups, so
// its first group gets 1. The plain INSERT fails when the account already has a group of that
// name, since (account, name) is the key.
bool CServiceStore::AddFriendGroup(int64_t account, const std::string& name) {
  CSqlStatement& st = m_st->maxPosition;
  st.Bind(1, account);
  int64_t last = st.Step() ? st.Int(0) : 0;
  st.Reset();
  return m_st->addGroup.Bind(1, account).Bind(2, name).Bind(3, last + 1).Run();
}

// Friends filed under name are moved to movedTo before the group row is deleted, both inside one
// transaction. The cached list is dropped even when the change fails, so it is reread in either
// case.
bool CServiceStore::DeleteFriendGroup(int64_t account, const std::string& name, const std::string& movedTo) {
  m_friendLists.erase(account);  // its friends move to another group
  CSqlTransaction tx(m_db);
  if (!tx.IsOpen()) return false;  // no change but as a whole
  if (!m_st->moveGroupFriends.Bind(1, account).Bind(2, name).Bind(3, movedTo).Run()) return false;
  if (!m_st->deleteGroup.Bind(1, account).Bind(2, name).Run()) return false;
  return tx.Commit();
}

// The rename fails when the account already has a group named to, because (account, name) is the
// key, and then the friends are not moved either.
bool CServiceStore::RenameFriendGroup(int64_t account, const std::string& from, const std::string& to) {
  m_friendLists.erase(account);
  CSqlTransaction tx(m_db);
  if (!tx.IsOpen()) return false;  // no change but as a whole
  if (!m_st->renameGroup.Bind(1, account).Bind(2, from).Bind(3, to).Run()) return false;
  if (!m_st->moveGroupFriends.Bind(1, account).Bind(2, from).Bind(3, to).Run()) return false;
  return tx.Commit();
}

// Ordered by rowid, which is insertion order. SetFriend's update keeps a friend's rowid, so
// changing a friend's group or remark does not move the friend in this list.
std::vector<tagFriendRow> CServiceStore::Friends(int64_t account) {
  std::vector<tagFriendRow> rows;
  CSqlStatement& st = m_st->friends;
  st.Bind(1, account);
  while (st.Step()) {
    tagFriendRow row;
    row.id = st.Int(0);
    row.group = st.Text(1);
    row.remark = st.Text(2);
    rows.push_back(row);
  }
  st.Reset();
  return rows;
}

bool CServiceStore::Friend(int64_t account, int64_t other, tagFriendRow& row) {
  CSqlStatement& st = m_st->friendRow;
  st.Bind(1, account).Bind(2, other);
  bool found = st.Step();
  if (found) {
    row.id = other;
    row.group = st.Text(0);
    row.remark = st.Text(1);
  }
  st.Reset();
  return found;
}

// Inserts the pair or, on conflict, updates its group and remark in place, keeping the row and so
// its position in Friends.
bool CServiceStore::SetFriend(int64_t account, const tagFriendRow& row) {
  m_friendLists.erase(account);
  return m_st->setFriend.Bind(1, account).Bind(2, row.id).Bind(3, row.group).Bind(4, row.remark).Run();
}

bool CServiceStore::DeleteFriend(int64_t account, int64_t other) {
  m_friendLists.erase(account);
  return m_st->deleteFriend.Bind(1, account).Bind(2, other).Run();
}

// Maps each friend of owner to true when the friend is filed under kBlackList. The map is built
// from the friends statement and kept until a write for that owner drops it or the cache reaches
// kMaxFriendListsCached.
const CServiceStore::FriendList& CServiceStore::CachedFriendList(int64_t owner) {
  auto it = m_friendLists.find(owner);
  if (it != m_friendLists.end()) return it->second;
  if (m_friendLists.size() >= kMaxFriendListsCached) m_friendLists.clear();  // bounded; refilled on demand
  FriendList friends;
  CSqlStatement& st = m_st->friends;
  st.Bind(1, owner);
  while (st.Step()) friends[st.Int(0)] = st.Text(1) == kBlackList;
  st.Reset();
  return m_friendLists.emplace(owner, std::move(friends)).first->second;
}

// Example: friend 8 in a plain group and friend 9 under kBlackList give {8: false, 9: true}.
// IsBlackListed(owner, 9) and IsFriendOutsideBlackList(owner, 8) are true, and an account not in
// the list is neither.
bool CServiceStore::IsBlackListed(int64_t owner, int64_t other) {
  const FriendList& friends = CachedFriendList(owner);
  auto it = friends.find(other);
  return it != friends.end() && it->second;
}

bool CServiceStore::IsFriendOutsideBlackList(int64_t owner, int64_t other) {
  const FriendList& friends = CachedFriendList(owner);
  auto it = friends.find(other);
  return it != friends.end() && !it->second;
}

// Returns, in account order, the accounts that list id as a friend in any group other than the one
// named blackList.
std::vector<int64_t> CServiceStore::Watchers(int64_t id, const std::string& blackList) {
  std::vector<int64_t> ids;
  CSqlStatement& st = m_st->watchers;
  st.Bind(1, id).Bind(2, blackList);
  while (st.Step()) ids.push_back(st.Int(0));
  st.Reset();
  return ids;
}

// row is written only when the community exists.
bool CServiceStore::Community(int32_t id, tagCommunityRow& row) {
  CSqlStatement& st = m_st->community;
  st.Bind(1, int64_t(id));
  bool found = st.Step();
  if (found) {
    row.id = id;
    row.name = st.Text(0);
    row.intro = st.Text(1);
    row.bulletin = st.Text(2);
  }
  st.Reset();
  return found;
}

// Communities in which the account has a members row, whatever its role, ordered by id.
std::vector<tagCommunityRow> CServiceStore::CommunitiesOf(int64_t account) {
  std::vector<tagCommunityRow> rows;
  CSqlStatement& st = m_st->communitiesOf;
  st.Bind(1, account);
  while (st.Step()) {
    tagCommunityRow row;
    row.id = int32_t(st.Int(0));
    row.name = st.Text(1);
    row.intro = st.Text(2);
    row.bulletin = st.Text(3);
    rows.push_back(row);
  }
  st.Reset();
  return rows;
}

std::vector<tagMemberRow> CServiceStore::Members(int32_t id) {
  std::vector<tagMemberRow> rows;
  CSqlStatement& st = m_st->members;
  st.Bind(1, int64_t(id));
  while (st.Step()) {
    tagMemberRow row;
    row.id = st.Int(0);
    row.role = int(st.Int(1));
    rows.push_back(row);
  }
  st.Reset();
  return rows;
}

// 0 when the account is not a member, so 0 stands for no role.
int CServiceStore::MemberRole(int32_t id, int64_t account) {
  CSqlStatement& st = m_st->memberRole;
  st.Bind(1, int64_t(id)).Bind(2, account);
  int role = st.Step() ? int(st.Int(0)) : 0;
  st.Reset();
  return role;
}

// INSERT OR REPLACE: this creates the community when no row with that id exists.
bool CServiceStore::SetCommunityInfo(const tagCommunityRow& row) {
  return m_st->insertCommunity.Bind(1, int64_t(row.id)).Bind(2, row.name).Bind(3, row.intro).Bind(4, row.bulletin).Run();
}

// True only when exactly one member row changed, so a non-member gives false and no row is added.
bool CServiceStore::SetMemberRole(int32_t id, int64_t account, int role) {
  return m_st->setRole.Bind(1, int64_t(id)).Bind(2, account).Bind(3, int64_t(role)).Run() && m_db.Changes() == 1;
}

// Empty when the member has no card row.
std::string CServiceStore::MemberCard(int32_t id, int64_t account) {
  CSqlStatement& st = m_st->card;
  st.Bind(1, int64_t(id)).Bind(2, account);
  std::string card = st.Step() ? st.Text(0) : std::string();
  st.Reset();
  return card;
}

bool CServiceStore::SetMemberCard(int32_t id, int64_t account, const std::string& card) {
  return m_st->setCard.Bind(1, int64_t(id)).Bind(2, account).Bind(3, card).Run();
}

// 0 when the community has no policy row; ImportSeed writes none, while CreateCommunity writes
// one.
uint8_t CServiceStore::JoinPolicy(int32_t id) {
  CSqlStatement& st = m_st->policy;
  st.Bind(1, int64_t(id));
  uint8_t policy = st.Step() ? uint8_t(st.Int(0)) : 0;
  st.Reset();
  return policy;
}

bool CServiceStore::SetJoinPolicy(int32_t id, uint8_t policy) {
  return m_st->setPolicy.Bind(1, int64_t(id)).Bind(2, int64_t(policy)).Run();
}

// Without a settings row, the fields keep tagMemberSettings' defaults. followed is read either
// way, since the follow rows are stored apart from the settings row.
tagMemberSettings CServiceStore::MemberSettings(int32_t id, int64_t account) {
  tagMemberSettings row;
  CSqlStatement& st = m_st->settings;
  st.Bind(1, int64_t(id)).Bind(2, account);
  if (st.Step()) {
    row.recvMode = uint16_t(st.Int(0));
    row.messageSetting = uint8_t(st.Int(1));
    row.filter = uint8_t(st.Int(2));
  }
  st.Reset();
  CSqlStatement& follows = m_st->follows;
  follows.Bind(1, int64_t(id)).Bind(2, account);
  while (follows.Step()) row.followed.push_back(follows.Int(0));
  follows.Reset();
  return row;
}

// ensureSettings first inserts a row of zeros when none exists, so the UPDATE always has a row to
// change. Both steps run in one transaction.
bool CServiceStore::SetRecvMode(int32_t id, int64_t account, uint16_t mode) {
  CSqlTransaction t(m_db);
  if (!m_st->ensureSettings.Bind(1, int64_t(id)).Bind(2, account).Run() ||
      !m_st->setRecvMode.Bind(1, int64_t(id)).Bind(2, account).Bind(3, int64_t(mode)).Run())
    return false;
  return t.Commit();
}

// Replaces the followed list whole: the existing follows are deleted and settings.followed is
// inserted, with duplicates collapsing through INSERT OR IGNORE. recvMode keeps its stored value.
bool CServiceStore::SetMessageSettings(int32_t id, int64_t account, const tagMemberSettings& settings) {
  CSqlTransaction t(m_db);
  if (!m_st->ensureSettings.Bind(1, int64_t(id)).Bind(2, account).Run() ||
      !m_st->setMessageSetting.Bind(1, int64_t(id)).Bind(2, account).Bind(3, int64_t(settings.messageSetting))
           .Bind(4, int64_t(settings.filter)).Run() ||
      !m_st->clearFollows.Bind(1, int64_t(id)).Bind(2, account).Run())
    return false;
  for (int64_t followed : settings.followed)
    if (!m_st->addFollow.Bind(1, int64_t(id)).Bind(2, account).Bind(3, followed).Run()) return false;
  return t.Commit();
}

// Adds or replaces the member and removes every pass of any kind that the account held in this
// community, as one transaction.
bool CServiceStore::AddMember(int32_t id, int64_t account, int role, int64_t place) {
  CSqlTransaction t(m_db);
  return t.IsOpen() &&
         m_st->insertMember.Bind(1, int64_t(id)).Bind(2, account).Bind(3, int64_t(role)).Bind(4, place).Run() &&
         RemoveCommunityPasses(id, account) && t.Commit();
}

// Counts the communities in which the account's role is ROLE_OWNER.
size_t CServiceStore::CommunitiesOwnedBy(int64_t account) {
  CSqlStatement& st = m_st->ownedCount;
  st.Bind(1, account).Bind(2, int64_t(ROLE_OWNER));
  size_t n = st.Step() ? size_t(st.Int(0)) : 0;
  st.Reset();
  return n;
}

// Returns the new id, or 0 on failure. The id is one past the largest existing id but never below
// kFirstCreatedCommunity: a top below it yields kFirstCreatedCommunity, and a top equal to it
// yields kFirstCreatedCommunity plus one. An id past INT32_MAX returns 0 before anything is
// written. The community, its owner, its policy and its kind go in one transaction.
int32_t CServiceStore::CreateCommunity(const tagCommunityRow& row, const tagCommunityKind& kind, int64_t owner,
                                       uint8_t policy, int64_t place) {
  CSqlStatement& last = m_st->lastCommunity;
  int64_t top = last.Step() ? last.Int(0) : 0;
  last.Reset();
  int64_t id = top < kFirstCreatedCommunity ? int64_t(kFirstCreatedCommunity) : top + 1;
  if (id > INT32_MAX) return 0;
  CSqlTransaction t(m_db);
  Statements& s = *m_st;
  if (!s.insertCommunity.Bind(1, id).Bind(2, row.name).Bind(3, row.intro).Bind(4, row.bulletin).Run() ||
      !s.insertMember.Bind(1, id).Bind(2, owner).Bind(3, int64_t(ROLE_OWNER)).Bind(4, place).Run() ||
      !s.setPolicy.Bind(1, id).Bind(2, int64_t(policy)).Run() ||
      !s.setKind.Bind(1, id).Bind(2, int64_t(kind.category)).Bind(3, int64_t(kind.hidden ? 1 : 0)).Run() ||
      !t.Commit())
    return 0;
  return int32_t(id);
}

// Without a row, the fields keep tagCommunityKind's defaults.
tagCommunityKind CServiceStore::CommunityKind(int32_t id) {
  tagCommunityKind kind;
  CSqlStatement& st = m_st->kind;
  st.Bind(1, int64_t(id));
  if (st.Step()) {
    kind.category = uint16_t(st.Int(0));
    kind.hidden = st.Int(1) != 0;
  }
  st.Reset();
  return kind;
}

// Deletes the earlier pass of the same kind from the same by before adding, so that combination
// keeps only the newest. Returns the new row's number from last_insert_rowid, or 0 when a write
// fails or the number does not fit in int32. It opens no transaction of its own; both callers
// below wrap it in one.
int32_t CServiceStore::InsertCommunityPass(int32_t id, int64_t account, ECommunityPass kind, int64_t by) {
  Statements& s = *m_st;
  if (!s.dropSamePass.Bind(1, int64_t(id)).Bind(2, account).Bind(3, int64_t(kind)).Bind(4, by).Run() ||
      !s.addPass.Bind(1, int64_t(id)).Bind(2, account).Bind(3, int64_t(kind)).Bind(4, by)
           .Bind(5, int64_t(time(nullptr))).Run())
    return 0;
  int64_t number = s.lastRowId.Step() ? s.lastRowId.Int(0) : 0;
  s.lastRowId.Reset();
  return number > 0 && number <= INT32_MAX ? int32_t(number) : 0;
}

// 0 means failure, including when the transaction could not open.
int32_t CServiceStore::AddCommunityPass(int32_t id, int64_t account, ECommunityPass kind, int64_t by) {
  CSqlTransaction t(m_db);
  int32_t number = t.IsOpen() ? InsertCommunityPass(id, account, kind, by) : 0;
  return number && t.Commit() ? number : 0;
}

// Replaces the account's asking passes, whoever gave them, with one approval pass by the approver,
// as one transaction.
bool CServiceStore::ApproveCommunityRequest(int32_t id, int64_t account, int64_t by) {
  CSqlTransaction t(m_db);
  return t.IsOpen() && RemoveCommunityPasses(id, account, PASS_ASKED) &&
         InsertCommunityPass(id, account, PASS_APPROVED, by) && t.Commit();
}

// Among the account's passes of the given kind, returns the one numbered number when it exists and
// otherwise the newest, since number=?4 sorts 1 before 0. Example: passes 3, 7 and 9 give 7 when
// number is 7, and 9 when number is 4.
bool CServiceStore::FindCommunityPass(int32_t id, int64_t account, ECommunityPass kind, int32_t number,
                                      tagCommunityPass& pass) {
  CSqlStatement& st = m_st->findPass;
  st.Bind(1, int64_t(id)).Bind(2, account).Bind(3, int64_t(kind)).Bind(4, int64_t(number));
  bool found = st.Step();
  if (found) {
    pass.number = int32_t(st.Int(0));
    pass.community = id;
    pass.account = account;
    pass.kind = kind;
    pass.by = st.Int(1);
  }
  st.Reset();
  return found;
}

// All of the account's passes in the community, of every kind.
bool CServiceStore::RemoveCommunityPasses(int32_t id, int64_t account) {
  return m_st->removePasses.Bind(1, int64_t(id)).Bind(2, account).Run();
}

// Only the passes of the given kind.
bool CServiceStore::RemoveCommunityPasses(int32_t id, int64_t account, ECommunityPass kind) {
  return m_st->removePassKind.Bind(1, int64_t(id)).Bind(2, account).Bind(3, int64_t(kind)).Run();
}

// Unlike SetMemberRole, this does not check that a row was removed. The account's passes are left
// in place.
bool CServiceStore::RemoveMember(int32_t id, int64_t account) {
  return m_st->removeMember.Bind(1, int64_t(id)).Bind(2, account).Run();
}

// Notices for receiver numbered above after, oldest first. The SQL caps the count at limit, and
// ReadRows caps the total record bytes at maxBytes.
std::vector<tagStoredRow> CServiceStore::StoredAfter(int64_t receiver, int64_t after, size_t limit, size_t maxBytes,
                                                     bool* more) {
  CSqlStatement& st = m_st->storedAfter;
  st.Bind(1, receiver).Bind(2, after).Bind(3, int64_t(limit));
  return ReadRows(st, limit, maxBytes, more);
}

// Same as StoredAfter for one community's posts, leaving out those sent by notBy.
std::vector<tagStoredRow> CServiceStore::PostsAfter(int32_t community, int64_t after, int64_t notBy, size_t limit,
                                                    size_t maxBytes, bool* more) {
  CSqlStatement& st = m_st->postsAfter;
  st.Bind(1, int64_t(community)).Bind(2, after).Bind(3, notBy).Bind(4, int64_t(limit));
  return ReadRows(st, limit, maxBytes, more);
}

// Expects columns in the order number, command, record length, record, as both statements above
// select them.
std::vector<tagStoredRow> CServiceStore::ReadRows(CSqlStatement& st, size_t limit, size_t maxBytes, bool* more) {
  std::vector<tagStoredRow> rows;
  size_t bytes = 0;
  bool cut = false;
  while (st.Step()) {
    // The size first: a record that does not fit is not read.
    size_t size = size_t(st.Int(2));
    // bytes never exceeds maxBytes, so the subtraction cannot wrap. Example: maxBytes 1000 with
    // records of 400, 500 and 300 bytes: the first two make 900, the third exceeds the 100 left,
    // and two rows return with more set. A first record larger than maxBytes returns no rows with
    // more set.
    if (size > maxBytes - bytes) {
      cut = true;
      break;
    }
    bytes += size;
    // Counts every record returned, across all calls and both callers.
    ++m_storedRecordsRead;
    tagStoredRow row;
    row.number = st.Int(0);
    row.command = int(st.Int(1));
    row.record = st.Text(3);
    rows.push_back(std::move(row));
  }
  st.Reset();
  // more is also set whenever limit rows came back, without checking that another row follows.
  if (more) *more = cut || rows.size() >= limit;
  return rows;
}

// Calls each once per post in number order, passing sizes rather than records. It returns false
// only when the database is not open.
bool CServiceStore::ReadPosts(const std::function<void(const tagPostInfo&)>& each) {
  CSqlStatement& st = m_st->posts;
  if (!m_db.Handle()) return false;
  while (st.Step()) {
    tagPostInfo info;
    info.number = st.Int(0);
    info.community = int32_t(st.Int(1));
    info.sender = st.Int(2);
    info.size = size_t(st.Int(3));
    each(info);
  }
  st.Reset();
  return true;
}

// Calls each with community, account and place for every member row; false only when the database
// is not open.
bool CServiceStore::ReadPlaces(const std::function<void(int32_t, int64_t, int64_t)>& each) {
  CSqlStatement& st = m_st->places;
  if (!m_db.Handle()) return false;
  while (st.Step()) each(int32_t(st.Int(0)), st.Int(1), st.Int(2));
  st.Reset();
  return true;
}

// Calls each with community and up_to for every row of community_dropped.
bool CServiceStore::ReadDropped(const std::function<void(int32_t, int64_t)>& each) {
  CSqlStatement& st = m_st->dropped;
  if (!m_db.Handle()) return false;
  while (st.Step()) each(int32_t(st.Int(0)), st.Int(1));
  st.Reset();
  return true;
}

size_t CServiceStore::StoredCount(int64_t receiver) {
  CSqlStatement& st = m_st->storedCount;
  st.Bind(1, receiver);
  size_t n = st.Step() ? size_t(st.Int(0)) : 0;
  st.Reset();
  return n;
}

// Calls each for every stored notice across all receivers in number order, passing sizes rather
// than records.
bool CServiceStore::ReadWaiting(const std::function<void(const tagStoredInfo&)>& each) {
  CSqlStatement& st = m_st->waiting;
  if (!m_db.Handle()) return false;
  while (st.Step()) {
    tagStoredInfo info;
    info.number = st.Int(0);
    info.receiver = st.Int(1);
    info.sender = st.Int(2);
    info.command = int(st.Int(3));
    info.size = size_t(st.Int(4));
    each(info);
  }
  st.Reset();
  return true;
}

// Takes the largest of the highest stored number, the AUTOINCREMENT sequence and the highest post
// number, so stored notices and posts share one rising series even after rows are deleted.
// Example: stored rows reaching 40 with sequence 50 and posts reaching 47 give 50.
int64_t CServiceStore::LastStoredNumber() {
  CSqlStatement& st = m_st->lastStored;
  int64_t n = st.Step() ? st.Int(0) : 0;
  st.Reset();
  return n;
}

// Kept as text in meta. The result is 0 when the row is absent, and atoll also gives 0 for text
// that is not a number.
int64_t CServiceStore::NumberedUpTo() {
  CSqlStatement& st = m_st->getMeta;
  st.Bind(1, std::string("numbered"));
  int64_t n = st.Step() ? std::atoll(st.Text(0).c_str()) : 0;
  st.Reset();
  return n;
}

bool CServiceStore::SetNumberedUpTo(int64_t number) {
  return m_st->setMeta.Bind(1, std::string("numbered")).Bind(2, std::to_string(number)).Run();
}

// OR REPLACE: asking again refreshes the created time instead of adding a second row.
bool CServiceStore::AddFriendRequest(int64_t asker, int64_t asked) {
  return m_st->addRequest.Bind(1, asker).Bind(2, asked).Bind(3, int64_t(time(nullptr))).Run();
}

// Ordered by use, so the least recently used address comes first and the latest last.
std::vector<std::string> CServiceStore::LoginAddresses(int64_t account) {
  std::vector<std::string> addresses;
  CSqlStatement& st = m_st->loginAddresses;
  st.Bind(1, account);
  while (st.Step()) addresses.push_back(st.Text(0));
  st.Reset();
  return addresses;
}

// Each login gets a use counter one above the account's highest, then all but the keep most recent
// addresses are deleted, all in one transaction. Example: with keep 2, logging in from a, b and
// then c leaves b and c, and logging in from b again moves b after c.
bool CServiceStore::NoteLoginAddresses(const std::vector<std::pair<int64_t, std::string>>& logins, size_t keep) {
  CSqlTransaction t(m_db);
  if (!t.IsOpen()) return false;
  Statements& s = *m_st;
  for (const auto& login : logins)
    if (!s.useLoginAddress.Bind(1, login.first).Bind(2, login.second).Run() ||
        !s.dropOldLoginAddresses.Bind(1, login.first).Bind(2, int64_t(keep)).Run())
      return false;
  return t.Commit();
}

// True only when a matching request existed and was deleted, so each request can be taken only
// once.
bool CServiceStore::TakeFriendRequest(int64_t asker, int64_t asked) {
  CSqlStatement& st = m_st->takeRequest;
  if (!st.Bind(1, asker).Bind(2, asked).Run()) return false;
  return m_db.Changes() > 0;
}

}  // namespace corvan
