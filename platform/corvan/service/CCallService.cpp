#include "CCallService.h"

#include "CServiceLogic.h"
#include "CallMediaRecord.h"

namespace corvan {
namespace {

const size_t kMaxAddress = 15;  // dotted IPv4

}  // namespace

void CCallService::AddHandler(int command, Handler handler) {
  m_logic.AddHandler(command, [this, handler](tagSession& s, const _STRU_BASE& record) { (this->*handler)(s, record); });
}

void CCallService::Register() {
  AddHandler(1280, &CCallService::OnCallInvite);
  AddHandler(1281, &CCallService::OnCallReply);
  AddHandler(1282, &CCallService::OnCallHangUp);
  AddHandler(_STRU_AV_MEDIA_ADDR::COMMAND, &CCallService::OnCallMediaAddress);
}

// A call to somebody who cannot answer fails at once.
void CCallService::OnCallInvite(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_AV_INVITE&>(record);
  int64_t peer = rq.i64CalleeId;
  bool reachable = peer != s.account && m_logic.SessionOfAccount(peer) && !m_logic.IsBlackListed(peer, s.account);
  if (!reachable) {
    auto* failed = new _STRU_AV_REPLY;
    failed->i64OwnId = peer;
    failed->i64PeerId = s.account;
    failed->byCode = _STRU_AV_REPLY::FAILED;
    failed->byMedia1 = rq.byMedia1;
    failed->byMedia2 = rq.byMedia2;
    m_logic.Send(s, failed);
    return;
  }
  auto* out = new _STRU_AV_INVITE;
  out->i64CallerId = s.account;
  out->i64CalleeId = peer;
  out->byMedia1 = rq.byMedia1;
  out->byMedia2 = rq.byMedia2;
  m_calls.Ring(s.account, peer);
  m_logic.SendToAccount(peer, 1280, out, false);
}

// Only the one called answers, and only a call that rings: a caller cannot
// accept his own call, nor anybody answer a call that was never made.
void CCallService::OnCallReply(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_AV_REPLY&>(record);
  if (!m_calls.Answer(s.account, rq.i64PeerId, rq.byCode == _STRU_AV_REPLY::ACCEPTED)) return;
  auto* out = new _STRU_AV_REPLY;
  out->i64OwnId = s.account;
  out->i64PeerId = rq.i64PeerId;
  out->byCode = rq.byCode;
  out->byMedia1 = rq.byMedia1;
  out->byMedia2 = rq.byMedia2;
  m_logic.SendToAccount(rq.i64PeerId, 1281, out, false);
}

void CCallService::OnCallHangUp(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_AV_HANGUP&>(record);
  // Either side ends a call there is; nothing else is relayed.
  if (!m_calls.HangUp(s.account, rq.i64PeerId)) return;
  auto* out = new _STRU_AV_HANGUP;
  out->i64OwnId = s.account;
  out->i64PeerId = rq.i64PeerId;
  m_logic.SendToAccount(rq.i64PeerId, 1282, out, false);
}

// Only the other party of an accepted call learns where this side's media
// arrive: nobody else can make a client send its voice or video anywhere.
void CCallService::OnCallMediaAddress(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_AV_MEDIA_ADDR&>(record);
  if (rq.byKind != _STRU_AV_MEDIA_ADDR::VOICE && rq.byKind != _STRU_AV_MEDIA_ADDR::VIDEO) return;
  if (rq.wPort == 0 || rq.strAddress.size() > kMaxAddress || rq.i64ToId == s.account) return;
  if (!m_calls.IsAccepted(s.account, rq.i64ToId)) return;
  auto* out = new _STRU_AV_MEDIA_ADDR;
  out->byKind = rq.byKind;
  out->i64FromId = s.account;
  out->i64ToId = rq.i64ToId;
  std::string seen = m_logic.m_outbox.AddressOf(s.id);
  out->strAddress = seen.empty() ? rq.strAddress.str() : seen;
  out->wPort = rq.wPort;
  m_logic.SendToAccount(rq.i64ToId, _STRU_AV_MEDIA_ADDR::COMMAND, out, false);
}

// The session's calls end with it: the other party of each (ringing or
// under way) hears a hang-up from the account that went away, so its page
// does not wait for a peer that is gone.
void CCallService::EndCallsOf(int64_t account) {
  for (int64_t peer : m_calls.EndAllOf(account)) {
    auto* out = new _STRU_AV_HANGUP;
    out->i64OwnId = account;
    out->i64PeerId = peer;
    m_logic.SendToAccount(peer, 1282, out, false);
  }
}

}  // namespace corvan
