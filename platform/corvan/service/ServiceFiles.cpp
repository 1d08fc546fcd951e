// Files between two clients: the service relays the offer, the answer and a
// cancel from one session to the other; the data itself flows directly
// between the clients. The sender of every relayed record is the session's
// account. A peer that cannot be reached (no session, the sender
// black-listed by it) makes the offer fail at once.
#include "CServiceLogic.h"
#include "FileSignalRecord.h"

namespace corvan {
namespace {

const size_t kMaxFileName = 255;
const size_t kMaxAddress = 15;  // dotted IPv4

bool IsSane(const _STRU_FILE_SIGNAL& rq) {
  if (rq.byKind < _STRU_FILE_SIGNAL::OFFER || rq.byKind > _STRU_FILE_SIGNAL::CANCEL) return false;
  if (rq.i64TransferId == 0 || rq.strFileName.size() > kMaxFileName || rq.strAddress.size() > kMaxAddress)
    return false;
  if (rq.byKind == _STRU_FILE_SIGNAL::OFFER && (rq.strFileName.empty() || rq.dwFileSize == 0)) return false;
  return true;
}

}  // namespace

void CServiceLogic::RegisterFileHandlers() { AddHandler(_STRU_FILE_SIGNAL::COMMAND, &CServiceLogic::OnFileSignal); }

void CServiceLogic::OnFileSignal(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_FILE_SIGNAL&>(record);
  int64_t peer = rq.i64ToId;
  if (!IsSane(rq) || peer == s.account || !m_store.Account(peer)) return;
  bool reachable = SessionOfAccount(peer) && !IsBlackListed(peer, s.account);
  if (!reachable) {
    if (rq.byKind != _STRU_FILE_SIGNAL::OFFER) return;
    auto* failed = new _STRU_FILE_SIGNAL;
    failed->byKind = _STRU_FILE_SIGNAL::UNREACHABLE;
    failed->i64FromId = peer;
    failed->i64ToId = s.account;
    failed->i64TransferId = rq.i64TransferId;
    Send(s, failed);
    return;
  }
  auto* out = new _STRU_FILE_SIGNAL;
  out->byKind = rq.byKind;
  out->i64FromId = s.account;
  out->i64ToId = peer;
  out->i64TransferId = rq.i64TransferId;
  out->strFileName = rq.strFileName;
  out->dwFileSize = rq.dwFileSize;
  out->wTag = rq.wTag;
  // The address the service sees the sender at: what the client reports
  // of itself would be its own view (a private or loopback address).
  if (rq.byKind == _STRU_FILE_SIGNAL::OFFER || rq.byKind == _STRU_FILE_SIGNAL::ACCEPT) {
    std::string seen = m_outbox.AddressOf(s.id);
    out->strAddress = seen.empty() ? rq.strAddress.str() : seen;
    out->wPort = rq.wPort;
  }
  SendToAccount(peer, _STRU_FILE_SIGNAL::COMMAND, out, false);  // a file offer means nothing later
}

}  // namespace corvan
