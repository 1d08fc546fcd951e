#include "CServiceLogic.h"

#include <memory>

#include "RecordCodec.h"
#include "WireCodec.h"

namespace corvan {

const char kFriendsGroupName[] = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";
const char kStrangersGroupName[] = "\xC4\xB0\xC9\xFA\xC8\xCB";
const char kBlackListGroupName[] = "\xBA\xDA\xC3\xFB\xB5\xA5";

_STRU_STATUS_LIST_RS* PresenceNotice(int64_t id, uint8_t status, int32_t community) {
  auto* rs = new _STRU_STATUS_LIST_RS;
  if (community) {
    rs->nCommand = 1257;
    rs->nCommunityId = community;
  }
  auto* item = new _STRU_STATUS_ITEM;
  item->i64UserId = id;
  item->byStatus = status;
  rs->lstStatus.Add(item);
  return rs;
}

CServiceLogic::CServiceLogic(CServiceStore& store, IServiceOutbox& outbox) : m_store(store), m_outbox(outbox) {
  RegisterLoginHandlers();
  RegisterContactHandlers();
  RegisterChatHandlers();
  RegisterCommunityHandlers();
  RegisterFileHandlers();
  RegisterPictureHandlers();
  RegisterCallHandlers();
  RegisterProfileHandlers();
}

CServiceLogic::ELoginResult CServiceLogic::CheckPassword(int64_t account, const std::string& password) {
  tagLoginKeys keys;
  if (!m_store.LoginKeys(account, keys)) return LOGIN_UNKNOWN;
  return PasswordMatches(keys, password) ? LOGIN_OK : LOGIN_WRONG_PASSWORD;
}

bool CServiceLogic::HandleRequest(SessionId session, int command, const _STRU_BASE* record) {
  auto s = m_sessions.find(session);
  if (s == m_sessions.end()) return false;  // nothing but a login before a login
  auto h = m_handlers.find(command);
  // The record is checked to be alive and of the command's type before it is read.
  if (h == m_handlers.end() || !RecordMatches(command, record)) return false;
  (this->*(h->second))(s->second, *record);
  return true;
}

void CServiceLogic::AckStored(SessionId session, int64_t upToNumber) {
  auto s = m_sessions.find(session);
  if (s != m_sessions.end() && upToNumber > 0) m_store.RemoveStored(s->second.account, upToNumber);
}

int64_t CServiceLogic::AccountOf(SessionId session) const {
  auto s = m_sessions.find(session);
  return s == m_sessions.end() ? 0 : s->second.account;
}

CServiceLogic::tagSession* CServiceLogic::SessionOfAccount(int64_t account) {
  auto a = m_byAccount.find(account);
  if (a == m_byAccount.end()) return nullptr;
  auto s = m_sessions.find(a->second);
  return s == m_sessions.end() ? nullptr : &s->second;
}

bool CServiceLogic::SendToAccount(int64_t account, int command, _STRU_BASE* record, bool store, int delayMs) {
  std::unique_ptr<_STRU_BASE> owned(record);
  if (!record) return false;
  if (tagSession* s = SessionOfAccount(account)) {
    m_outbox.Deliver(s->id, owned.release(), delayMs);
    return true;
  }
  std::string wire;
  return store && m_store.Account(account) && EncodeRecord(command, record, wire) &&
         m_store.Store(account, command, wire);
}

}  // namespace corvan
