#include "CKeptDelivery.h"

#include <algorithm>
#include <set>
#include <vector>

#include "WireCodec.h"

namespace corvan {

namespace {

const size_t kWindowNotices = 64;
const size_t kWindowBytes = 256 << 10;

}  // namespace

CKeptDelivery::CKeptDelivery(CServiceStore& store, IServiceOutbox& outbox, const tagQueueLimits& limits,
                             const CMessageQueue::FriendlyTest& friendly, const CMessageQueue::GapNotice& gapNotice)
    : m_outbox(outbox), m_queue(store, limits, gapNotice) {
  // Without the sizes of what waits, the inboxes' bounds start from nothing.
  std::string error;
  m_queue.Load(error, friendly);
}

void CKeptDelivery::Open(SessionId session, int64_t account) {
  Close(session);
  tagWindow& w = m_windows[session];
  w.id = session;
  w.account = account;
  m_byAccount[account] = session;
  Fill(w);
}

void CKeptDelivery::Close(SessionId session) {
  auto it = m_windows.find(session);
  if (it == m_windows.end()) return;
  auto a = m_byAccount.find(it->second.account);
  if (a != m_byAccount.end() && a->second == session) m_byAccount.erase(a);
  m_windows.erase(it);
}

CKeptDelivery::tagWindow* CKeptDelivery::WindowOfAccount(int64_t account) {
  auto a = m_byAccount.find(account);
  if (a == m_byAccount.end()) return nullptr;
  auto w = m_windows.find(a->second);
  return w == m_windows.end() ? nullptr : &w->second;
}

CMessageQueue::EResult CKeptDelivery::Keep(int64_t account, int64_t sender, bool friendly, int command,
                                           std::string wire, bool paid) {
  CMessageQueue::EResult r = m_queue.Add(account, sender, friendly, command, std::move(wire), paid);
  if (r != CMessageQueue::QUEUED) return r;
  // Handed over while it is being written: only its receipt waits for the disk.
  tagWindow* w = WindowOfAccount(account);
  const CMessageQueue::tagNotice& kept = m_queue.LastAdded();
  if (w && !w->behind && !HandOver(*w, kept.number, kept.wire)) w->behind = true;
  return r;
}

CMessageQueue::EResult CKeptDelivery::KeepPost(int32_t community, int64_t sender, int command, std::string wire,
                                               bool paid, int delayMs) {
  CMessageQueue::EResult r = m_queue.AddPost(community, sender, command, std::move(wire), paid);
  if (r != CMessageQueue::QUEUED) return r;
  const CMessageQueue::tagNotice& kept = m_queue.LastAdded();
  for (int64_t member : m_queue.Members(community)) {
    tagWindow* w = member == sender ? nullptr : WindowOfAccount(member);
    if (!w || w->behind) continue;
    if (delayMs > 0 && HandOverLater(*w, kept.number, kept.wire, delayMs)) continue;
    if (!HandOver(*w, kept.number, kept.wire)) w->behind = true;
  }
  return r;
}

// Only to a client that has acknowledged everything handed to it: the
// number then counts as read at once, and nothing before it with it.
bool CKeptDelivery::HandOverLater(tagWindow& w, int64_t number, const std::string& wire, int delayMs) {
  if (!w.unacked.empty()) return false;
  _STRU_BASE* record = DecodeRecord(wire.data(), wire.size());
  if (!record || !m_outbox.Deliver(w.id, record, delayMs)) return false;
  w.sentUpTo = w.ackedUpTo = number;
  m_queue.Acknowledge(w.account, number);
  return true;
}

void CKeptDelivery::Acknowledge(SessionId session, int64_t upToNumber) {
  auto it = m_windows.find(session);
  if (it == m_windows.end() || upToNumber <= 0) return;
  tagWindow& w = it->second;
  if (upToNumber > w.sentUpTo) upToNumber = w.sentUpTo;  // nothing beyond what was handed over
  if (upToNumber <= w.ackedUpTo) return;                 // nothing new: a repeat costs nothing
  w.ackedUpTo = upToNumber;
  while (!w.unacked.empty() && w.unacked.front().first <= upToNumber) {
    w.unackedBytes -= w.unacked.front().second;
    w.unacked.pop_front();
  }
  m_queue.Acknowledge(w.account, upToNumber);
  Fill(w);
}

bool CKeptDelivery::HandOver(tagWindow& w, int64_t number, const std::string& wire) {
  bool room = w.unacked.empty() || (w.unacked.size() < kWindowNotices && w.unackedBytes + wire.size() <= kWindowBytes);
  if (!room) return false;
  w.sentUpTo = number;
  if (m_outbox.DeliverStored(w.id, number, wire)) {
    m_queue.Acknowledge(w.account, number);
  } else {
    w.unacked.emplace_back(number, wire.size());
    w.unackedBytes += wire.size();
  }
  return true;
}

// The session has caught up once nothing waits beyond it; notices still
// being written follow when they are committed (DeliverCommitted). Only
// what the window has room for is read: a client that acknowledges each
// notice as it comes costs the store one record a notice, not a page.
void CKeptDelivery::Fill(tagWindow& w) {
  while (w.behind) {
    size_t notices = kWindowNotices - std::min(kWindowNotices, w.unacked.size());
    size_t bytes = kWindowBytes - std::min(kWindowBytes, w.unackedBytes);
    if (!notices) return;
    std::vector<tagStoredRow> rows = m_queue.Page(w.account, w.sentUpTo, notices, bytes);
    if (rows.empty() && w.unacked.empty()) rows = m_queue.Page(w.account, w.sentUpTo, 1);  // larger than a window: alone
    for (const tagStoredRow& row : rows)
      if (!HandOver(w, row.number, row.record)) return;
    if (m_queue.LastNumber(w.account) <= w.sentUpTo) w.behind = false;
    else if (rows.empty()) return;  // no room, or the rest is still being written
  }
}

void CKeptDelivery::DeliverCommitted() {
  std::set<int64_t> receivers;
  std::set<int32_t> groups;
  for (const CMessageQueue::tagBatch& batch : m_queue.TakeCommitted()) {
    if (batch.committed)
      for (const CMessageQueue::tagNotice& n : batch.notices) {
        if (n.community) groups.insert(n.community);
        else receivers.insert(n.receiver);
      }
    for (const CMessageQueue::tagTicket& t : batch.tickets)
      m_outbox.Receipt(t.session, t.request, batch.committed ? RECEIPT_TAKEN : RECEIPT_NOT_STORED, 0);
  }
  for (int32_t g : groups)
    for (int64_t member : m_queue.Members(g)) receivers.insert(member);
  std::set<SessionId> behind;
  for (int64_t receiver : receivers) {
    tagWindow* w = WindowOfAccount(receiver);
    if (w && w->behind) behind.insert(w->id);
  }
  for (SessionId id : behind) {
    auto w = m_windows.find(id);
    if (w != m_windows.end()) Fill(w->second);
  }
  m_queue.Submit();  // acknowledgements of notices that reached their clients at once
}

void CKeptDelivery::Finish() {
  m_queue.Submit();
  if (!m_queue.IsThreaded()) DeliverCommitted();
}

}  // namespace corvan
