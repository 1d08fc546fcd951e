/*
 * Holds the service's request dispatch and its ways of delivering and keeping notices. The
 * constructor fills the handler table, and HandleRequest runs one handler per request with
 * m_request as that request's scratch state. Refuse, Kept and NotStored write the receipt into
 * m_request, and HandleRequest reads it afterwards. SendToAccount, Keep and KeepPost hand notices
 * to CKeptDelivery, and Finish passes what was kept on to the store at the end of each outside
 * call.
 */
#include "CServiceLogic.h"

#include <memory>

#include "RecordCodec.h"
#include "Scrivel.h"
#include "WireCodec.h"

namespace corvan {

const char kFriendsGroupName[] = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";
const char kStrangersGroupName[] = "\xC4\xB0\xC9\xFA\xC8\xCB";
const char kBlackListGroupName[] = "\xBA\xDA\xC3\xFB\xB5\xA5";

// The caller owns the returned record; nCommand is set to 1257 only when community is non-zero,
// otherwise the record keeps its default command.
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

namespace {

// Only these requests get a receipt that can wait for the queue's commit in HandleRequest.
bool IsMessageRequest(int command) { return command == _STRU_TEXT_CHAT::SEND_COMMAND || command == 1262; }

// Notices among a group's members (posts, a member's removal) come from a
// fellow member: his share of an inbox is a friend's. Requests to join,
// invitations and their answers come from whoever sends them: a stranger's
// unless he is a friend.
bool IsFellowMembersNotice(int command) { return command == 1262 || command == 511; }

}  // namespace

// The delivery's callbacks capture this and reach IsFriendly and m_community later. Handlers go
// into a map by command, so if two concerns register the same command, the one registered later
// replaces the earlier.
CServiceLogic::CServiceLogic(CServiceStore& store, IServiceOutbox& outbox, const tagQueueLimits& limits)
    : m_store(store),
      m_outbox(outbox),
      m_delivery(store, outbox, limits,
                 [this](int64_t account, int64_t sender, int command) { return IsFriendly(account, sender, command); },
                 [this](int32_t community) { return m_community.GapNotice(community); }),
      m_calls(*this),
      m_community(*this),
      m_pictures(*this) {
  RegisterLoginHandlers();
  RegisterContactHandlers();
  RegisterChatHandlers();
  m_community.Register();
  RegisterFileHandlers();
  m_pictures.Register();
  m_calls.Register();
  RegisterProfileHandlers();
}

CServiceLogic::ELoginResult CServiceLogic::CheckPassword(int64_t account, const std::string& password) {
  tagLoginKeys keys;
  // An account with no stored login keys counts as unknown, whatever the password.
  if (!m_store.LoginKeys(account, keys)) return LOGIN_UNKNOWN;
  return PasswordMatches(keys, password) ? LOGIN_OK : LOGIN_WRONG_PASSWORD;
}

bool CServiceLogic::HandleRequest(SessionId session, int command, const _STRU_BASE* record, uint64_t request) {
  auto s = m_sessions.find(session);
  if (s == m_sessions.end()) return false;  // nothing but a login before a login
  auto h = m_handlers.find(command);
  // The record is checked to be alive and of the command's type before it is read.
  if (h == m_handlers.end() || !RecordMatches(command, record)) {
    if (request && IsMessageRequest(command)) m_outbox.Receipt(session, request, RECEIPT_REFUSED, 0);
    return false;
  }
  // Cleared so that what a handler kept or refused for an earlier request never counts for this
  // one.
  m_request = tagRequest();
  m_request.session = session;
  m_request.number = request;
  m_request.account = s->second.account;
  // Failure count taken before the handler runs, so the log at the end reports only failures that
  // NotStored has not already logged.
  m_request.storeFailures = StoreFailures();
  h->second(s->second, *record);
  LogStoreFailure(m_request.account, "request", command, m_request.storeFailures);
  // A message is taken once what it kept (a group's post: in the group's
  // history, for every member) is committed.
  if (request && IsMessageRequest(command)) {
    // m_request.kept is counted up by Kept; one kept notice is enough to make the receipt wait
    // until the commit.
    if (m_request.kept) m_delivery.AwaitCommit(session, request);
    else m_outbox.Receipt(session, request, m_request.refusal, m_request.retryMs);
  } else if (request && m_request.refusal != RECEIPT_TAKEN) {
    m_outbox.Receipt(session, request, m_request.refusal, m_request.retryMs);
  }
  // Cleared again because calls from outside a request (AckStored, timers) then keep notices with
  // sender 0, the service.
  m_request = tagRequest();
  Finish();
  return true;
}

void CServiceLogic::Refuse(uint32_t code, uint32_t retryMs) {
  // Only the first refusal is kept, so a later one cannot replace the reason that came first.
  if (m_request.refusal != RECEIPT_TAKEN) return;
  m_request.refusal = code;
  m_request.retryMs = retryMs;
}

void CServiceLogic::NotStored(const std::string& what) {
  WriteLog(LOG_ERROR, "service", "account %lld: %s not stored: %s", static_cast<long long>(m_request.account),
           what.c_str(), m_store.Database().LastFailure().c_str());
  // The count is moved forward so HandleRequest does not log the same failure a second time.
  m_request.storeFailures = StoreFailures();
  Refuse(RECEIPT_NOT_STORED);
}

void CServiceLogic::LogStoreFailure(int64_t account, const char* during, int command, uint64_t since) {
  if (StoreFailures() == since) return;
  // E.g. account 42, "request", 1207 gives "account 42: request 1207"; with account 0 only during
  // is written.
  std::string where = account ? "account " + std::to_string(account) + ": " + during : std::string(during);
  if (command) where += " " + std::to_string(command);
  WriteLog(LOG_ERROR, "service", "%s: the store failed: %s", where.c_str(), m_store.Database().LastFailure().c_str());
}

void CServiceLogic::Send(const tagSession& s, _STRU_BASE* record, int delayMs) {
  if (!m_outbox.Deliver(s.id, record, delayMs)) Refuse(RECEIPT_SHARE_FULL);
}

void CServiceLogic::AckStored(SessionId session, int64_t upToNumber) {
  uint64_t failures = StoreFailures();
  m_delivery.Acknowledge(session, upToNumber);
  LogStoreFailure(AccountOf(session), "acknowledgement", 0, failures);
  Finish();
}

void CServiceLogic::DeliverCommitted() {
  uint64_t failures = StoreFailures();
  m_delivery.DeliverCommitted();
  LogStoreFailure(0, "kept notices handed over", 0, failures);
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
  // Takes ownership of record even when it returns early.
  std::unique_ptr<_STRU_BASE> owned(record);
  if (!record) return false;
  // A delayed notice with store set goes to the session when one exists; only an off-line account
  // falls through to Keep.
  if (!store || delayMs > 0) {
    if (tagSession* s = SessionOfAccount(account)) {
      if (m_outbox.Deliver(s->id, owned.release(), delayMs)) return true;
      Refuse(RECEIPT_SHARE_FULL);
      return false;
    }
    if (!store) return false;
  }
  std::string wire;
  if (!EncodeRecord(command, record, wire)) return false;
  // A delayed notice is kept with sender 0, so IsFriendly counts it in a friend's share rather
  // than under the requester.
  return Keep(account, command, std::move(wire), delayMs > 0 ? 0 : m_request.account);
}

bool CServiceLogic::IsFriendly(int64_t account, int64_t sender, int command) {
  return !sender || IsFellowMembersNotice(command) || m_store.IsFriendOutsideBlackList(account, sender);
}

bool CServiceLogic::Keep(int64_t account, int command, std::string wire, int64_t sender, bool paid) {
  const tagAccountRow* to = m_store.Account(account);
  // Returns false for unknown accounts and accounts that cannot log in, without refusing the
  // request.
  if (!to || !to->canLogIn) return false;
  return Kept(m_delivery.Keep(account, sender, IsFriendly(account, sender, command), command, std::move(wire), paid));
}

bool CServiceLogic::KeepPost(int32_t community, int command, std::string wire, int64_t sender, bool paid,
                             int delayMs) {
  return Kept(m_delivery.KeepPost(community, sender, command, std::move(wire), paid, delayMs));
}

bool CServiceLogic::Kept(CMessageQueue::EResult result) {
  switch (result) {
    case CMessageQueue::QUEUED:
      break;
    case CMessageQueue::INBOX_FULL:
      Refuse(RECEIPT_INBOX_FULL);
      return false;
    case CMessageQueue::SHARE_FULL:
      Refuse(RECEIPT_SHARE_FULL);
      return false;
    case CMessageQueue::TOO_FAST:
      // TOO_FAST tells the client it may retry after 1000 ms.
      Refuse(RECEIPT_TOO_FAST, 1000);
      return false;
    default:
      // Any other result, including ones added later, is reported as not stored.
      Refuse(RECEIPT_NOT_STORED);
      return false;
  }
  ++m_request.kept;
  return true;
}

}  // namespace corvan
