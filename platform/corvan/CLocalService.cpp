#include "CLocalService.h"

#include "ImIdText.h"
#include "RecordCodec.h"
#include "ServiceSettings.h"

namespace corvan {

CLocalService::CLocalService() = default;
CLocalService::~CLocalService() = default;

bool CLocalService::Load(const std::string& text, std::string& error) {
  tagServiceSeed seed;
  if (!ParseServiceSettings(text, seed, error)) return false;
  std::unique_ptr<CServiceStore> store(new CServiceStore);
  if (!store->Open(":memory:", error) || !store->ImportSeed(seed, error)) return false;
  m_logic.reset();
  m_store = std::move(store);
  m_logic.reset(new CServiceLogic(*m_store, *this));
  m_logic->SetSystemMessages(seed.systemMessages);
  return true;
}

int64_t CLocalService::LoggedInAccount() const { return m_logic ? m_logic->AccountOf(kLocalSession) : 0; }

bool CLocalService::IsDemoAccount(int64_t id) const {
  const tagAccountRow* a = m_store ? m_store->Account(id) : nullptr;
  return a && !a->canLogIn;
}

void CLocalService::HandleRequest(int command, const void* record, NoticeList& out) {
  // The client's records are checked before they are read.
  if (command == _STRU_SERVER_INFO_RQ::COMMAND || !RecordMatches(command, static_cast<const _STRU_BASE*>(record)))
    return;
  m_out = &out;
  if (command == 1200) {
    const auto& rq = *static_cast<const _STRU_LOGIN_RQ*>(record);
    int64_t id = ImIdFromText(rq.strAccount.c_str());
    int result = m_logic ? m_logic->CheckPassword(id, rq.strPassword) : CServiceLogic::LOGIN_UNKNOWN;
    if (result == CServiceLogic::LOGIN_OK) {
      m_logic->OpenSession(kLocalSession, id, rq.byStatus);
      m_directory.OnLogin();
    } else {
      auto* reply = new _STRU_LOGIN_RS;
      reply->nResult = result;
      out.emplace_back(reply, 0);
    }
  } else if (m_logic && !AskDirectory(command, static_cast<const _STRU_BASE*>(record), out)) {
    size_t before = out.size();
    m_logic->HandleRequest(kLocalSession, command, static_cast<const _STRU_BASE*>(record));
    if (command == _STRU_USER_COMMUNITY_RQ::COMMAND) AddDirectoryGroups(out, before);
  }
  m_out = nullptr;
}

// A user's groups: the directory's groups join those of the store, and a
// user of the directory is known although the store has no account of his.
void CLocalService::AddDirectoryGroups(NoticeList& out, size_t from) {
  for (size_t i = from; i < out.size(); ++i) {
    auto* rs = dynamic_cast<_STRU_FIND_USER_COMMUNITY_RS*>(out[i].first);
    if (!rs) continue;
    if (m_directory.AddUserGroups(rs->i64UserId, LoggedInAccount(), *rs)) rs->byResult = 1;
  }
}

// Requests about the directory's users and groups are its own.
bool CLocalService::AskDirectory(int command, const _STRU_BASE* record, NoticeList& out) {
  int64_t id = LoggedInAccount();
  const tagAccountRow* own = id ? m_store->Account(id) : nullptr;
  if (!own) return false;
  CServiceDirectory::tagOwner owner;
  owner.id = id;
  owner.nickName = own->nickName;
  owner.face = uint16_t(own->face);
  for (const tagFriendRow& f : m_store->Friends(id))
    if (const tagAccountRow* a = m_store->Account(f.id)) owner.friends.push_back({a->id, a->nickName});
  return m_directory.HandleRequest(command, record, owner, out);
}

void CLocalService::Deliver(SessionId, _STRU_BASE* record, int delayMs) {
  if (m_out) m_out->emplace_back(record, delayMs);
  else delete record;
}

bool CLocalService::DeliverStored(SessionId to, int64_t, _STRU_BASE* record) {
  Deliver(to, record, 0);
  return true;
}

}  // namespace corvan
