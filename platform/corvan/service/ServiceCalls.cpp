// Calls between two clients: the service relays the invitation, the reply
// and the hang-up, and, for an accepted call only, where each side receives
// the call's media (_STRU_AV_MEDIA_ADDR); the media flow directly between
// the clients. The sender of every relayed record is the session's account;
// a media address carries the address the service sees the sender at.
#include "CServiceLogic.h"
#include "CallMediaRecord.h"

namespace corvan {
namespace {

const size_t kMaxAddress = 15;  // dotted IPv4

}  // namespace

void CServiceLogic::RegisterCallHandlers() {
  AddHandler(1280, &CServiceLogic::OnCallInvite);
  AddHandler(1281, &CServiceLogic::OnCallReply);
  AddHandler(1282, &CServiceLogic::OnCallHangUp);
  AddHandler(_STRU_AV_MEDIA_ADDR::COMMAND, &CServiceLogic::OnCallMediaAddress);
}

// A call to somebody who cannot answer fails at once.
void CServiceLogic::OnCallInvite(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_AV_INVITE&>(record);
  int64_t peer = rq.i64CalleeId;
  bool reachable = peer != s.account && SessionOfAccount(peer) && !IsBlackListed(peer, s.account);
  if (!reachable) {
    auto* failed = new _STRU_AV_REPLY;
    failed->i64OwnId = peer;
    failed->i64PeerId = s.account;
    failed->byCode = _STRU_AV_REPLY::FAILED;
    failed->byMedia1 = rq.byMedia1;
    failed->byMedia2 = rq.byMedia2;
    Send(s, failed);
    return;
  }
  auto* out = new _STRU_AV_INVITE;
  out->i64CallerId = s.account;
  out->i64CalleeId = peer;
  out->byMedia1 = rq.byMedia1;
  out->byMedia2 = rq.byMedia2;
  m_calls.Ring(s.account, peer);
  SendToAccount(peer, 1280, out, false);
}

// Only the one called answers, and only a call that rings: a caller cannot
// accept his own call, nor anybody answer a call that was never made.
void CServiceLogic::OnCallReply(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_AV_REPLY&>(record);
  if (!m_calls.Answer(s.account, rq.i64PeerId, rq.byCode == _STRU_AV_REPLY::ACCEPTED)) return;
  auto* out = new _STRU_AV_REPLY;
  out->i64OwnId = s.account;
  out->i64PeerId = rq.i64PeerId;
  out->byCode = rq.byCode;
  out->byMedia1 = rq.byMedia1;
  out->byMedia2 = rq.byMedia2;
  SendToAccount(rq.i64PeerId, 1281, out, false);
}

void CServiceLogic::OnCallHangUp(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_AV_HANGUP&>(record);
  // Either side ends a call there is; nothing else is relayed.
  if (!m_calls.HangUp(s.account, rq.i64PeerId)) return;
  auto* out = new _STRU_AV_HANGUP;
  out->i64OwnId = s.account;
  out->i64PeerId = rq.i64PeerId;
  SendToAccount(rq.i64PeerId, 1282, out, false);
}

// Only the other party of an accepted call learns where this side's media
// arrive: nobody else can make a client send its voice or video anywhere.
void CServiceLogic::OnCallMediaAddress(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_AV_MEDIA_ADDR&>(record);
  if (rq.byKind != _STRU_AV_MEDIA_ADDR::VOICE && rq.byKind != _STRU_AV_MEDIA_ADDR::VIDEO) return;
  if (rq.wPort == 0 || rq.strAddress.size() > kMaxAddress || rq.i64ToId == s.account) return;
  if (!m_calls.IsAccepted(s.account, rq.i64ToId)) return;
  auto* out = new _STRU_AV_MEDIA_ADDR;
  out->byKind = rq.byKind;
  out->i64FromId = s.account;
  out->i64ToId = rq.i64ToId;
  std::string seen = m_outbox.AddressOf(s.id);
  out->strAddress = seen.empty() ? rq.strAddress.str() : seen;
  out->wPort = rq.wPort;
  SendToAccount(rq.i64ToId, _STRU_AV_MEDIA_ADDR::COMMAND, out, false);
}

// The session's calls end with it: the other party of each (ringing or
// under way) hears a hang-up from the account that went away, so its page
// does not wait for a peer that is gone.
void CServiceLogic::EndCallsOf(int64_t account) {
  for (int64_t peer : m_calls.EndAllOf(account)) {
    auto* out = new _STRU_AV_HANGUP;
    out->i64OwnId = account;
    out->i64PeerId = peer;
    SendToAccount(peer, 1282, out, false);
  }
}

}  // namespace corvan
