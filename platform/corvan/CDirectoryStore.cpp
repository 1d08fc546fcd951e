/*
 * Keeps the built-in service directory's state in four SQLite tables: groups, group members by
 * position, pairs of three kinds, and named numbers. Open creates the tables. Load rebuilds a
 * tagState from them, reading groups first so that member rows can find their group through an id
 * index. Save empties the three content tables and writes the whole state again inside one
 * transaction. A store without the 'next' number counts as never saved.
 */
#include "CDirectoryStore.h"

#include <algorithm>
#include <map>

namespace corvan {
namespace {

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS directory_groups(id INTEGER PRIMARY KEY, name BLOB NOT NULL, intro BLOB NOT NULL,"
    " category INTEGER NOT NULL, policy INTEGER NOT NULL, hidden INTEGER NOT NULL, refuses INTEGER NOT NULL,"
    " owner INTEGER NOT NULL, owner_nick BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS directory_members(community INTEGER NOT NULL, position INTEGER NOT NULL,"
    " account INTEGER NOT NULL, PRIMARY KEY(community, position));"
    "CREATE TABLE IF NOT EXISTS directory_pairs(kind INTEGER NOT NULL, a INTEGER NOT NULL, b INTEGER NOT NULL,"
    " PRIMARY KEY(kind, a, b));"
    "CREATE TABLE IF NOT EXISTS directory_numbers(name TEXT PRIMARY KEY, value INTEGER NOT NULL);";

// Stored in the kind column of directory_pairs; AddPair uses each value to pick one of the state's
// three pair sets.
enum EPairKind { PAIR_FRIENDS = 1, PAIR_APPROVED = 2, PAIR_INVITED = 3 };

// At most what one directory can hold: a damaged store never makes it grow.
const int64_t kMaxGroups = 1000;
const int64_t kMaxRows = 200000;

// A row of any other kind is dropped. For approved and invited pairs, the first value is cast to
// int32_t, because those sets key on it.
void AddPair(CServiceDirectory::tagState& state, int64_t kind, int64_t a, int64_t b) {
  if (kind == PAIR_FRIENDS) state.friends.insert({a, b});
  else if (kind == PAIR_APPROVED) state.approved.insert({int32_t(a), b});
  else if (kind == PAIR_INVITED) state.invited.insert({int32_t(a), b});
}

}  // namespace

bool CDirectoryStore::Open(std::string& error) { return m_db.Execute(kSchema, error); }

bool CDirectoryStore::Load(CServiceDirectory::tagState& state) {
  // Clears the target first, so a false return leaves a default state and nothing of a previous
  // value survives.
  state = CServiceDirectory::tagState();
  CSqlStatement number, groups, members, pairs;
  if (!number.Prepare(m_db, "SELECT value FROM directory_numbers WHERE name='next'") ||
      !groups.Prepare(m_db,
                      "SELECT id, name, intro, category, policy, hidden, refuses, owner, owner_nick"
                      " FROM directory_groups ORDER BY id LIMIT ?1") ||
      !members.Prepare(m_db, "SELECT community, account FROM directory_members ORDER BY community, position LIMIT ?1") ||
      !pairs.Prepare(m_db, "SELECT kind, a, b FROM directory_pairs LIMIT ?1"))
    return false;
  if (!number.Step()) return false;  // nothing kept yet
  // Clamps the kept value to 1..2147483647: 0 or -5 gives 1, and 5000000000 gives 2147483647.
  state.nextNumber = int32_t(std::max<int64_t>(1, std::min<int64_t>(number.Int(0), 0x7FFFFFFF)));
  // Maps a group id to its index in state.groups, so the member rows below can find their group.
  std::map<int64_t, size_t> index;
  groups.Bind(1, kMaxGroups);
  while (groups.Step()) {
    CServiceDirectory::tagGroup g;
    g.id = int32_t(groups.Int(0));
    g.name = groups.Text(1);
    g.intro = groups.Text(2);
    g.category = uint16_t(groups.Int(3));
    g.joinPolicy = uint8_t(groups.Int(4));
    g.hidden = groups.Int(5) != 0;
    g.refuses = groups.Int(6) != 0;
    g.owner = groups.Int(7);
    g.ownerNick = groups.Text(8);
    // The size is taken before the push, so it is the index the group gets.
    index[g.id] = state.groups.size();
    state.groups.push_back(g);
  }
  members.Bind(1, kMaxRows);
  while (members.Step()) {
    // Rows come back in community, then position order, so each group gets its members in the
    // order Save wrote them. A row whose community has no loaded group is skipped, including a
    // group cut off by kMaxGroups.
    auto g = index.find(members.Int(0));
    if (g != index.end()) state.groups[g->second].members.push_back(members.Int(1));
  }
  pairs.Bind(1, kMaxRows);
  while (pairs.Step()) AddPair(state, pairs.Int(0), pairs.Int(1), pairs.Int(2));
  return true;
}

// Needs the tables that Open creates.
bool CDirectoryStore::Save(const CServiceDirectory::tagState& state) {
  std::string error;
  CSqlTransaction transaction(m_db);
  // All three content tables are emptied first, so any group, member or pair missing from state
  // leaves the store; the 'next' row is replaced below instead.
  if (!m_db.Execute("DELETE FROM directory_groups; DELETE FROM directory_members; DELETE FROM directory_pairs;",
                    error))
    return false;
  CSqlStatement number, group, member, pair;
  if (!number.Prepare(m_db, "INSERT OR REPLACE INTO directory_numbers(name, value) VALUES('next', ?1)") ||
      !group.Prepare(m_db,
                     "INSERT INTO directory_groups(id, name, intro, category, policy, hidden, refuses, owner,"
                     " owner_nick) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)") ||
      !member.Prepare(m_db, "INSERT INTO directory_members(community, position, account) VALUES(?1, ?2, ?3)") ||
      !pair.Prepare(m_db, "INSERT OR IGNORE INTO directory_pairs(kind, a, b) VALUES(?1, ?2, ?3)"))
    return false;
  // Every failure returns before Commit, so neither the deletes nor any insert are committed by
  // this call.
  if (!number.Bind(1, int64_t(state.nextNumber)).Run()) return false;
  for (const CServiceDirectory::tagGroup& g : state.groups) {
    if (!group.Bind(1, int64_t(g.id)).Bind(2, g.name).Bind(3, g.intro).Bind(4, int64_t(g.category))
             .Bind(5, int64_t(g.joinPolicy)).Bind(6, int64_t(g.hidden)).Bind(7, int64_t(g.refuses))
             .Bind(8, g.owner).Bind(9, g.ownerNick).Run())
      return false;
    // Position i is the member's index in g.members, which Load's ORDER BY restores.
    for (size_t i = 0; i < g.members.size(); ++i)
      if (!member.Bind(1, int64_t(g.id)).Bind(2, int64_t(i)).Bind(3, g.members[i]).Run()) return false;
  }
  // INSERT OR IGNORE skips a pair already written with the same kind, a and b.
  auto put = [&pair](int64_t kind, int64_t a, int64_t b) { return pair.Bind(1, kind).Bind(2, a).Bind(3, b).Run(); };
  for (const auto& p : state.friends)
    if (!put(PAIR_FRIENDS, p.first, p.second)) return false;
  for (const auto& p : state.approved)
    if (!put(PAIR_APPROVED, p.first, p.second)) return false;
  for (const auto& p : state.invited)
    if (!put(PAIR_INVITED, p.first, p.second)) return false;
  return transaction.Commit();
}

}  // namespace corvan
