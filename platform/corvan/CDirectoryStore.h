// What changes in the built-in service's directory (its groups' members,
// the groups users made, friendships with its users, joins waiting), kept in
// tables of the service's own database beside the store's, so that a joined
// group is still joined at the next start. Portable.
#pragma once

#include <string>

#include "CServiceDirectory.h"
#include "CSqlite.h"

namespace corvan {

class CDirectoryStore {
 public:
  explicit CDirectoryStore(CSqlDatabase& db) : m_db(db) {}
  // Makes the tables when missing; false (with a message) on a failure.
  bool Open(std::string& error);
  // The kept state; false when none was kept yet.
  bool Load(CServiceDirectory::tagState& state);
  // Replaces what was kept, in one transaction.
  bool Save(const CServiceDirectory::tagState& state);

 private:
  CSqlDatabase& m_db;
};

}  // namespace corvan
