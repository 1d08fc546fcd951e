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
  return true;
}

int64_t CLocalService::LoggedInAccount() const { return m_logic ? m_logic->AccountOf(kLocalSession) : 0; }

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
    } else {
      auto* reply = new _STRU_LOGIN_RS;
      reply->nResult = result;
      out.emplace_back(reply, 0);
    }
  } else if (m_logic) {
    m_logic->HandleRequest(kLocalSession, command, static_cast<const _STRU_BASE*>(record));
  }
  m_out = nullptr;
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
