// Calls between two clients: the service relays the invitation, the reply
// and the hang-up, and, for an accepted call only, where each side receives
// the call's media (_STRU_AV_MEDIA_ADDR); the media flow directly between
// the clients. The calls relayed are kept in a register that decides what
// may pass. Its requests reach it through the service logic's handler
// table; it answers through the logic's sessions and delivery. Portable.
#pragma once

#include <cstdint>

#include "CCallRegister.h"
#include "ServiceSession.h"

namespace corvan {

class CServiceLogic;

class CCallService {
 public:
  explicit CCallService(CServiceLogic& logic) : m_logic(logic) {}
  // Puts its requests into the logic's handler table.
  void Register();
  // The account's session ended: the other party of each of its calls
  // (ringing or under way) hears a hang-up from it.
  void EndCallsOf(int64_t account);

 private:
  typedef tagServiceSession tagSession;
  typedef void (CCallService::*Handler)(tagSession&, const _STRU_BASE&);
  void AddHandler(int command, Handler handler);

  void OnCallInvite(tagSession& s, const _STRU_BASE& record);
  void OnCallReply(tagSession& s, const _STRU_BASE& record);
  void OnCallHangUp(tagSession& s, const _STRU_BASE& record);
  void OnCallMediaAddress(tagSession& s, const _STRU_BASE& record);

  CServiceLogic& m_logic;
  CCallRegister m_calls;
};

}  // namespace corvan
