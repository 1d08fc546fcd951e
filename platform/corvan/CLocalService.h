// The built-in service of the protocol core: the shared service logic over
// the service's store, filled from the settings file ("CorvanService.ini")
// at its first start, with the local client as its one session. It answers
// requests in the forms the client's dispatcher expects, so a new user can
// log in without any server. The store is a database file, so what the user
// changes (his profile, friends, groups, what the directory's groups and
// users know of him) is there at the next start; a file another process
// holds, or none at all, leaves it in memory for this run. The file is
// opened when the service is first asked something: a client that logs in
// to a shared service never touches it. Portable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CDirectoryStore.h"
#include "CServiceDirectory.h"
#include "CServiceLogic.h"
#include "CServiceStore.h"
#include "ServiceSettings.h"

namespace corvan {

class CLocalService : private IServiceOutbox {
 public:
  CLocalService();
  ~CLocalService();
  // Reads the settings (GBK text) into a store in memory; false with a
  // message naming the line.
  bool Load(const std::string& text, std::string& error);
  // Reads the settings for a store in the database at storePath (a path as
  // the system gives it; made when missing, its data kept), which Open
  // opens. A file that cannot be read as a database is set aside under a
  // new name and made anew; one that another process holds leaves the store
  // in memory. Both are logged, and Note() tells.
  bool Load(const std::string& text, const std::string& storePath, std::string& error);
  // Opens the store (the first request does); false when even a store in
  // memory could not be made.
  bool Open();
  const std::string& Note() const { return m_note; }
  // The directory's users placed in the areas of the area files (see
  // CServiceDirectory::LoadAreaFiles), what it keeps applied again.
  bool UseAreaFiles(const std::string& provinces, const std::string& cities, const std::string& districts);
  // The notices that answer one request, in delivery order. record is the
  // request as the client passed it (the 1900 record has no base).
  void HandleRequest(int command, const void* record, NoticeList& out);
  int64_t LoggedInAccount() const;
  // An account of the settings that never logs in (a demo friend).
  bool IsDemoAccount(int64_t id) const;
  // A demo friend that answers messages (and takes voice calls).
  bool AnswersMessages(int64_t id) const;
  // The generated users and groups that searches find (the built-in
  // service's own: the service program has its registered users).
  CServiceDirectory& Directory() { return m_directory; }

 private:
  enum { kLocalSession = 1 };
  bool Deliver(SessionId to, _STRU_BASE* record, int delayMs) override;
  bool DeliverStored(SessionId to, int64_t number, const std::string& wire) override;
  void EndSession(SessionId) override {}
  bool AskDirectory(int command, const _STRU_BASE* record, NoticeList& out);
  void AddDirectoryGroups(NoticeList& out, size_t from);
  void AddDirectoryFriends(NoticeList& out, size_t from);
  void AddJoinedGroups(NoticeList& out, size_t from);
  // The directory's kept state applied (after the directory was made anew),
  // and kept again when a request changed it.
  void RestoreDirectory();
  void KeepDirectory();

  std::unique_ptr<CServiceStore> m_store;
  std::unique_ptr<CServiceLogic> m_logic;
  NoticeList* m_out = nullptr;
  CServiceDirectory m_directory;
  tagServiceSeed m_seed;
  std::string m_storePath;  // empty: in memory
  std::string m_note;
  std::unique_ptr<CDirectoryStore> m_directoryStore;  // none in memory
  CServiceDirectory::tagState m_kept;  // what the directory store holds
};

}  // namespace corvan
