// The built-in service of the protocol core: the shared service logic over a
// store in memory, filled from the settings file ("CorvanService.ini") at
// every start, with the local client as its one session. It answers requests
// in the forms the client's dispatcher expects, so a new user can log in
// without any server. Portable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CServiceDirectory.h"
#include "CServiceLogic.h"
#include "CServiceStore.h"

namespace corvan {

class CLocalService : private IServiceOutbox {
 public:
  CLocalService();
  ~CLocalService();
  // Reads the settings (GBK text); false with a message naming the line.
  bool Load(const std::string& text, std::string& error);
  // The notices that answer one request, in delivery order. record is the
  // request as the client passed it (the 1900 record has no base).
  void HandleRequest(int command, const void* record, NoticeList& out);
  int64_t LoggedInAccount() const;
  // An account of the settings that never logs in (a demo friend).
  bool IsDemoAccount(int64_t id) const;
  // The generated users and groups that searches find (the built-in
  // service's own: the service program has its registered users).
  CServiceDirectory& Directory() { return m_directory; }

 private:
  enum { kLocalSession = 1 };
  void Deliver(SessionId to, _STRU_BASE* record, int delayMs) override;
  bool DeliverStored(SessionId to, int64_t number, _STRU_BASE* record) override;
  void EndSession(SessionId) override {}
  bool AskDirectory(int command, const _STRU_BASE* record, NoticeList& out);
  void AddDirectoryGroups(NoticeList& out, size_t from);

  std::unique_ptr<CServiceStore> m_store;
  std::unique_ptr<CServiceLogic> m_logic;
  NoticeList* m_out = nullptr;
  CServiceDirectory m_directory;
};

}  // namespace corvan
