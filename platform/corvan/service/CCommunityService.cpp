/*
 * Connects the group handlers to the service logic and forwards sending, presence and refusals to
 * it. Membership changes are written to the store first and then mirrored in the message queue's
 * group history. A store failure leaves the queue untouched.
 */
#include "CCommunityService.h"

#include "CServiceLogic.h"

namespace corvan {

CCommunityService::CCommunityService(CServiceLogic& logic) : m_logic(logic), m_store(logic.Store()) {}

void CCommunityService::AddHandler(int command, Handler handler) {
  // The lambda binds this object to the member-function pointer so the logic's table can call it.
  m_logic.AddHandler(command, [this, handler](tagSession& s, const _STRU_BASE& record) { (this->*handler)(s, record); });
}

void CCommunityService::Send(const tagSession& s, _STRU_BASE* record, int delayMs) { m_logic.Send(s, record, delayMs); }

bool CCommunityService::SendToAccount(int64_t account, int command, _STRU_BASE* record, bool store, int delayMs) {
  return m_logic.SendToAccount(account, command, record, store, delayMs);
}

bool CCommunityService::KeepPost(int32_t community, std::string wire, int64_t sender, bool paid, int delayMs) {
  // Every group post is kept under command 1262.
  return m_logic.KeepPost(community, 1262, std::move(wire), sender, paid, delayMs);
}

bool CCommunityService::AddMember(int32_t community, int64_t account, int role) {
  // The place is read before the store write, so the store and the queue record the same place.
  const int64_t place = Queue().JoinPlace();
  if (!m_store.AddMember(community, account, role, place)) return false;
  Queue().Joined(community, account, place);
  return true;
}

bool CCommunityService::RemoveMember(int32_t community, int64_t account) {
  if (!m_store.RemoveMember(community, account)) return false;
  Queue().Left(community, account);
  return true;
}

void CCommunityService::Refuse(uint32_t code, uint32_t retryMs) { m_logic.Refuse(code, retryMs); }

void CCommunityService::NotStored(const std::string& what) { m_logic.NotStored(what); }

CCommunityService::tagSession* CCommunityService::SessionOfAccount(int64_t account) {
  return m_logic.SessionOfAccount(account);
}

uint8_t CCommunityService::ShownPresence(int64_t account) const { return m_logic.ShownPresence(account); }

uint8_t CCommunityService::PresenceFor(int64_t viewer, int64_t account) { return m_logic.PresenceFor(viewer, account); }

bool CCommunityService::IsBlackListed(int64_t owner, int64_t other) { return m_logic.IsBlackListed(owner, other); }

CMessageQueue& CCommunityService::Queue() { return m_logic.Queue(); }

}  // namespace corvan
