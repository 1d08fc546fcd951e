/*
 * Keeps each receiver's waiting notices with their bounds in memory, together with the groups'
 * post history, and gives out numbers from a block reserved in the store. Every change is gathered
 * into the work being built (m_current). Submit either writes that work at once through m_inline
 * or queues it for the writer thread from StartWriter. Either way the result comes back as a
 * tagBatch in m_committed, which TakeCommitted drains, undoing the counts of failed batches. Load
 * prepares the inline writer's statements and sets where numbering resumes, so it comes before Add
 * and Submit.
 */
#include "CMessageQueue.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "Scrivel.h"

namespace corvan {
namespace {

// Numbers reserved at a time: one write to the store for so many notices.
const int64_t kNumberBlock = 1000000;

}  // namespace

// Writes batches into the "stored" table and the groups' posts over one
// connection.
class CMessageQueue::CWriter {
 public:
  // Holds only a reference to the connection; the writer thread captures the connection's shared
  // pointer so that it outlives the writer.
  explicit CWriter(CSqlDatabase& db) : m_db(db) {}
  // The first statement that fails to prepare stops the chain, and the connection's error is
  // reported.
  bool Prepare(std::string& error) {
    if (m_insert.Prepare(m_db,
                         "INSERT INTO stored(number, receiver, sender, command, record, created)"
                         " VALUES(?1, ?2, ?3, ?4, ?5, ?6)") &&
        m_remove.Prepare(m_db, "DELETE FROM stored WHERE receiver=?1 AND number<=?2") &&
        m_insertPost.Prepare(m_db,
                             "INSERT INTO community_posts(number, community, sender, command, record, created)"
                             " VALUES(?1, ?2, ?3, ?4, ?5, ?6)") &&
        m_place.Prepare(m_db, "UPDATE members SET place=?2 WHERE account=?1 AND place<?2") &&
        m_dropPosts.Prepare(m_db, "DELETE FROM community_posts WHERE community=?1 AND number<=?2") &&
        m_dropped.Prepare(m_db, "INSERT OR REPLACE INTO community_dropped(community, up_to) VALUES(?1, ?2)"))
      return true;
    error = "cannot prepare the queue's statements: " + m_db.LastError();
    return false;
  }
  // Every work in one transaction; nothing is written when a part fails,
  // and the log says why.
  bool Write(const std::vector<const tagWork*>& works) {
    // A failed batch leaves nothing written; the notice count is summed only for the log line.
    if (WriteAll(works)) return true;
    size_t notices = 0;
    for (const tagWork* w : works) notices += w->notices.size();
    WriteLog(LOG_ERROR, "service", "stored notices: a batch of %lu notices was not stored: %s",
             static_cast<unsigned long>(notices), m_db.LastFailure().c_str());
    return false;
  }

 private:
  // A notice with a community goes to community_posts, bound with the community id where the
  // receiver would be; others go to stored. All rows of one call share one creation time. Any
  // failed step returns before Commit, so nothing of the batch is committed.
  bool WriteAll(const std::vector<const tagWork*>& works) {
    CSqlTransaction t(m_db);
    if (!t.IsOpen()) return false;
    int64_t now = int64_t(time(nullptr));
    for (const tagWork* w : works) {
      for (const tagNotice& n : w->notices) {
        CSqlStatement& st = n.community ? m_insertPost : m_insert;
        if (!st.Bind(1, n.number).Bind(2, n.community ? int64_t(n.community) : n.receiver).Bind(3, n.sender)
                 .Bind(4, int64_t(n.command)).BindBlob(5, n.wire.data(), n.wire.size()).Bind(6, now).Run())
          return false;
      }
      for (const auto& r : w->removals)
        if (!m_remove.Bind(1, r.first).Bind(2, r.second).Run()) return false;
      for (const auto& p : w->places)
        if (!m_place.Bind(1, p.first).Bind(2, p.second).Run()) return false;
      // The posts' deletion and the recorded bound share the transaction, so they cannot disagree
      // after a failure.
      for (const auto& d : w->dropped)
        if (!m_dropPosts.Bind(1, int64_t(d.first)).Bind(2, d.second).Run() ||
            !m_dropped.Bind(1, int64_t(d.first)).Bind(2, d.second).Run())
          return false;
    }
    return t.Commit();
  }

  CSqlDatabase& m_db;
  CSqlStatement m_insert, m_remove, m_insertPost, m_place, m_dropPosts, m_dropped;
};

// The inline writer shares the store's own connection.
CMessageQueue::CMessageQueue(CServiceStore& store, const tagQueueLimits& limits, const GapNotice& gapNotice)
    : m_store(store),
      m_limits(limits),
      m_gapNotice(gapNotice),
      m_history(limits.groupPosts, limits.groupBytes),
      m_inline(new CWriter(store.Database())) {}

// The unfinished batch is submitted first. The writer thread keeps writing until its queue is
// empty, then sees m_stop and returns, and Join waits for that.
CMessageQueue::~CMessageQueue() {
  Submit();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
    m_wake.notify_all();
  }
  m_writer.Join();
}

bool CMessageQueue::Load(std::string& error, const FriendlyTest& friendly) {
  m_inboxes.clear();
  bool read = m_store.ReadWaiting([this, &friendly](const tagStoredInfo& info) {
    // Without a test every sender counts as friendly; service notices always do.
    bool fromFriend = info.sender == 0 || !friendly || friendly(info.receiver, info.sender, info.command);
    Count(info.receiver, tagWaiting{info.number, info.sender, info.command, info.size, fromFriend});
  });
  m_history.Clear();
  // Places and dropped bounds are read before posts so that each post added to the history can be
  // trimmed against them. Posts cut away by bounds smaller than before are queued for deletion in
  // the first batch.
  read = read && m_store.ReadPlaces([this](int32_t community, int64_t account, int64_t place) {
    m_history.AddMember(community, account, place);
  }) && m_store.ReadDropped([this](int32_t community, int64_t upTo) { m_history.SetDropped(community, upTo); });
  read = read && m_store.ReadPosts([this](const tagPostInfo& post) {
    int64_t dropped = m_history.Add(post.community, {post.number, post.sender, post.size});
    if (dropped) m_current.dropped.emplace_back(post.community, dropped);  // a smaller bound than before
  });
  if (!read) {
    error = "cannot read the stored notices: " + m_store.Database().LastError();
    return false;
  }
  // Numbering goes on past both the last stored number and the reserved bound. With notices stored
  // up to 120 and 1000000 reserved, the next number is 1000001, and the next Add reserves a new
  // block first.
  m_nextNumber = std::max(m_store.LastStoredNumber(), m_store.NumberedUpTo()) + 1;
  m_numberedUpTo = m_nextNumber - 1;
  std::string prepareError;
  if (!m_inline->Prepare(prepareError)) {
    error = prepareError;
    return false;
  }
  return true;
}

bool CMessageQueue::StartWriter(std::function<void()> committed, std::string& error) {
  if (IsThreaded()) return true;
  const std::string& path = m_store.Path();
  // The thread needs its own connection, so the store must be a file.
  if (path.empty() || path == ":memory:") {
    error = "a store in memory has no second connection";
    return false;
  }
  auto db = std::make_shared<CSqlDatabase>();
  if (!db->Open(path, error)) return false;
  // Every commit reaches the disk before its notices count as taken.
  if (!db->Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error)) return false;
  auto writer = std::make_shared<CWriter>(*db);
  if (!writer->Prepare(error)) return false;
  m_onCommitted = std::move(committed);
  // The lock is held only to take the queue and to push results. Writing happens unlocked, so
  // Submit never waits for the disk. All works taken in one round share one transaction: one
  // failing notice marks every batch of that round uncommitted. The callback runs without the
  // lock, so it may call TakeCommitted.
  const bool started = m_writer.Start([this, db, writer] {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
      m_wake.wait(lock, [this] { return m_stop || !m_submitted.empty(); });
      if (m_submitted.empty()) return;  // stopped with nothing left to write
      std::deque<tagWork> works;
      works.swap(m_submitted);
      lock.unlock();
      std::vector<const tagWork*> all;
      for (const tagWork& w : works) all.push_back(&w);
      bool ok = writer->Write(all);
      lock.lock();
      for (tagWork& w : works) {
        tagBatch batch;
        batch.notices = std::move(w.notices);
        batch.tickets = std::move(w.tickets);
        batch.committed = ok;
        m_committed.push_back(std::move(batch));
      }
      lock.unlock();
      if (m_onCommitted) m_onCommitted();
      lock.lock();
    }
  });
  if (!started) error = "the writer thread could not be started";
  return started;
}

// A byte budget per sender, made full at senderBurstBytes and refilled at every lookup. At 100000
// senders the map is emptied, which gives everyone a full budget again.
CMessageQueue::tagBudget& CMessageQueue::BudgetOf(int64_t sender) {
  auto now = std::chrono::steady_clock::now();
  auto it = m_budgets.find(sender);
  if (it == m_budgets.end()) {
    if (m_budgets.size() >= 100000) m_budgets.clear();  // bounded; forgetting only eases
    it = m_budgets.emplace(sender, tagBudget{m_limits.senderBurstBytes, now}).first;
  }
  tagBudget& b = it->second;
  double seconds = std::chrono::duration<double>(now - b.at).count();
  b.bytes = std::min(m_limits.senderBurstBytes, b.bytes + seconds * m_limits.senderBytesPerSecond);
  b.at = now;
  return b;
}

// More than a whole burst passes once the budget is full, and leaves a debt.
bool CMessageQueue::HasBudget(int64_t sender, size_t bytes) {
  // Sender 0 is never charged. With a 4 MiB burst and a full budget, a 5 MiB write passes and
  // leaves -1 MiB, repaid at senderBytesPerSecond.
  return sender == 0 || BudgetOf(sender).bytes >= std::min(double(bytes), m_limits.senderBurstBytes);
}

bool CMessageQueue::TakeBudget(int64_t sender, size_t bytes) {
  if (!HasBudget(sender, bytes)) return false;
  // HasBudget has already refilled; this lookup refills over a negligible interval, then
  // subtracts.
  if (sender) BudgetOf(sender).bytes -= double(bytes);
  return true;
}

CMessageQueue::EResult CMessageQueue::Add(int64_t receiver, int64_t sender, bool friendly, int command,
                                          std::string wire, bool paid) {
  // The total, strangers' and share checks apply only when the receiver already has something
  // waiting. Service notices get serviceReserve extra places but still obey the byte bound.
  size_t size = wire.size();
  auto it = m_inboxes.find(receiver);
  if (it != m_inboxes.end()) {
    const tagInbox& box = it->second;
    size_t notices = m_limits.inboxNotices + (sender == 0 ? m_limits.serviceReserve : 0);
    if (box.waiting.size() >= notices || box.bytes + size > m_limits.inboxBytes) return INBOX_FULL;
    // Strangers together never take the room kept for friends and fellow members.
    if (sender != 0 && !friendly &&
        (box.strangers.notices >= m_limits.strangersNotices || box.strangers.bytes + size > m_limits.strangersBytes))
      return INBOX_FULL;
    auto share = box.bySender.find(sender);
    if (sender != 0 && share != box.bySender.end()) {
      size_t most = friendly ? m_limits.friendNotices : m_limits.strangerNotices;
      size_t mostBytes = friendly ? m_limits.friendBytes : m_limits.strangerBytes;
      if (share->second.notices >= most || share->second.bytes + size > mostBytes) return SHARE_FULL;
    }
  }
  // Applies even to the first notice, so a single notice must fit its sender's share.
  if (sender != 0 && size > (friendly ? m_limits.friendBytes : m_limits.strangerBytes)) return SHARE_FULL;
  // Bounds come before numbering and budget, so a refused notice costs neither.
  EResult r = MayNumber(sender, size, paid);
  if (r != QUEUED) return r;
  int64_t number = Append(receiver, 0, sender, command, std::move(wire));
  Count(receiver, tagWaiting{number, sender, command, size, sender == 0 || friendly});
  return QUEUED;
}

CMessageQueue::EResult CMessageQueue::MayNumber(int64_t sender, size_t size, bool paid) {
  // A reservation comes before the budget, so a failed store write leaves the sender's budget
  // untouched.
  if (m_nextNumber > m_numberedUpTo && !ReserveNumbers()) return NOT_WRITTEN;
  if (!paid && !TakeBudget(sender, size)) return TOO_FAST;
  return QUEUED;
}

int64_t CMessageQueue::Append(int64_t receiver, int32_t community, int64_t sender, int command, std::string wire) {
  tagNotice n;
  n.number = m_nextNumber++;
  n.receiver = receiver;
  n.community = community;
  n.sender = sender;
  n.command = command;
  n.wire = std::move(wire);
  m_current.notices.push_back(std::move(n));
  return m_current.notices.back().number;
}

bool CMessageQueue::ReserveNumbers() {
  // The bound is written before any number past the old one is given: next number 1000001 reserves
  // up to 2000000.
  const int64_t upTo = m_nextNumber - 1 + kNumberBlock;
  if (!m_store.SetNumberedUpTo(upTo)) {
    WriteLog(LOG_ERROR, "service", "stored notices: numbers could not be reserved: %s",
             m_store.Database().LastFailure().c_str());
    return false;
  }
  m_numberedUpTo = upTo;
  return true;
}

CMessageQueue::EResult CMessageQueue::AddPost(int32_t community, int64_t sender, int command, std::string wire,
                                              bool paid) {
  const size_t size = wire.size();
  // Posts take no inbox room; one post must fit a friend's share. Older posts the history lets go
  // are queued for deletion in this batch.
  if (size > m_limits.friendBytes) return SHARE_FULL;
  EResult r = MayNumber(sender, size, paid);
  if (r != QUEUED) return r;
  int64_t number = Append(0, community, sender, command, std::move(wire));
  int64_t dropped = m_history.Add(community, {number, sender, size});
  if (dropped) m_current.dropped.emplace_back(community, dropped);
  return QUEUED;
}

// Adds to the inbox total, to the sender's share (never for the service) and to the strangers'
// pool. The waiting list is kept by number, which Forget's binary search and Acknowledge's front
// scan rely on.
void CMessageQueue::Count(int64_t receiver, const tagWaiting& w) {
  tagInbox& box = m_inboxes[receiver];
  box.waiting.push_back(w);
  box.bytes += w.size;
  if (w.sender) {
    tagShare& share = box.bySender[w.sender];
    ++share.notices;
    share.bytes += w.size;
  }
  if (!w.friendly) {
    ++box.strangers.notices;
    box.strangers.bytes += w.size;
  }
}

// Mirrors Count; a share is erased with its last notice, so bySender holds only senders with
// something waiting.
void CMessageQueue::Uncount(tagInbox& box, const tagWaiting& w) {
  box.bytes -= w.size;
  auto share = box.bySender.find(w.sender);
  if (share != box.bySender.end()) {
    --share->second.notices;
    share->second.bytes -= w.size;
    if (!share->second.notices) box.bySender.erase(share);
  }
  if (!w.friendly) {
    --box.strangers.notices;
    box.strangers.bytes -= w.size;
  }
}

void CMessageQueue::AddTicket(const tagTicket& ticket) { m_current.tickets.push_back(ticket); }

void CMessageQueue::Acknowledge(int64_t receiver, int64_t upTo) {
  // The history reports whether the place moved, and only then is it stored.
  if (m_history.Acknowledge(receiver, upTo)) m_current.places.emplace_back(receiver, upTo);
  auto it = m_inboxes.find(receiver);
  if (it == m_inboxes.end()) return;
  tagInbox& box = it->second;
  bool gone = false;
  while (!box.waiting.empty() && box.waiting.front().number <= upTo) {
    Uncount(box, box.waiting.front());
    box.waiting.pop_front();
    gone = true;
  }
  // An emptied inbox is erased, and a store removal is queued only if something left.
  if (box.waiting.empty()) m_inboxes.erase(it);
  if (gone) m_current.removals.emplace_back(receiver, upTo);
}

void CMessageQueue::Forget(const tagNotice& n) {
  // A post leaves the history; an inbox notice is found by number, and one already acknowledged is
  // simply absent.
  if (n.community) return m_history.Forget(n.community, n.number);
  auto it = m_inboxes.find(n.receiver);
  if (it == m_inboxes.end()) return;
  tagInbox& box = it->second;
  auto w = std::lower_bound(box.waiting.begin(), box.waiting.end(), n.number,
                            [](const tagWaiting& a, int64_t number) { return a.number < number; });
  if (w == box.waiting.end() || w->number != n.number) return;
  Uncount(box, *w);
  box.waiting.erase(w);
  if (box.waiting.empty()) m_inboxes.erase(it);
}

void CMessageQueue::Submit() {
  if (m_current.Empty()) return;
  // The work is moved out and reset before writing, so notices added later form a new batch.
  tagWork work = std::move(m_current);
  m_current = tagWork();
  if (IsThreaded()) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_submitted.push_back(std::move(work));
    m_wake.notify_all();
    return;
  }
  // Inline, the result goes to m_committed under the lock, as TakeCommitted reads it from another
  // thread.
  bool ok = m_inline->Write({&work});
  tagBatch batch;
  batch.notices = std::move(work.notices);
  batch.tickets = std::move(work.tickets);
  batch.committed = ok;
  std::lock_guard<std::mutex> guard(m_lock);
  m_committed.push_back(std::move(batch));
}

std::vector<CMessageQueue::tagBatch> CMessageQueue::TakeCommitted() {
  std::vector<tagBatch> batches;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    batches.swap(m_committed);
  }
  // Outside the lock, the notices of failed batches leave the in-memory bounds, freeing their
  // room.
  for (const tagBatch& b : batches)
    if (!b.committed)
      for (const tagNotice& n : b.notices) Forget(n);
  return batches;
}

// Acknowledged notices may still be in the store until their removal is
// committed: they come before the first one waiting. So may posts of a
// group after a member's place in the store, and posts let go: what the
// history says in memory counts.
std::vector<tagStoredRow> CMessageQueue::Page(int64_t receiver, int64_t after, size_t limit, size_t maxBytes) {
  std::vector<tagSource> sources;
  auto it = m_inboxes.find(receiver);
  // The inbox is read only if its newest waiting number is past after. Reading starts no earlier
  // than just before its oldest waiting notice, skipping acknowledged rows not yet removed.
  if (it != m_inboxes.end() && !it->second.waiting.empty() && it->second.waiting.back().number > after) {
    sources.emplace_back();
    sources.back().rows = m_store.StoredAfter(receiver, std::max(after, it->second.waiting.front().number - 1),
                                              limit, maxBytes, &sources.back().more);
  }
  tagSource gaps;
  for (const CCommunityHistory::tagUnread& u : m_history.Unread(receiver, after)) {
    // A gap becomes a row numbered at the gap, carrying the gap notice with the fixed command
    // shown. The group itself is read from the later of the place and the gap.
    if (u.gap && m_gapNotice) {
      tagStoredRow row;
      row.number = u.gap;
      row.command = 1262;
      row.record = m_gapNotice(u.community);
      gaps.rows.push_back(std::move(row));
    }
    sources.emplace_back();
    sources.back().rows = m_store.PostsAfter(u.community, std::max(u.from, u.gap), receiver, limit, maxBytes,
                                             &sources.back().more);
  }
  sources.push_back(std::move(gaps));
  return Merge(sources, after, limit, maxBytes);
}

// Rows of all sources in order, up to the first that a source may have
// left out before it.
std::vector<tagStoredRow> CMessageQueue::Merge(const std::vector<tagSource>& sources, int64_t after, size_t limit,
                                               size_t maxBytes) {
  int64_t bound = INT64_MAX;
  std::vector<const tagStoredRow*> all;
  for (const tagSource& source : sources) {
    // If a source with more rows gave none, nothing past after is safe. Say an inbox with more
    // ends at 50 and a group ends at 70: the page stops at 50.
    if (source.more) bound = std::min(bound, source.rows.empty() ? after : source.rows.back().number);
    for (const tagStoredRow& row : source.rows) all.push_back(&row);
  }
  std::sort(all.begin(), all.end(), [](const tagStoredRow* a, const tagStoredRow* b) { return a->number < b->number; });
  std::vector<tagStoredRow> page;
  size_t bytes = 0;
  for (const tagStoredRow* row : all) {
    // The byte test subtracts, so it cannot overflow when maxBytes is SIZE_MAX. A record that does
    // not fit ends the page, even if later ones would fit.
    if (row->number > bound || page.size() >= limit || row->record.size() > maxBytes - bytes) break;
    bytes += row->record.size();
    page.push_back(*row);
  }
  return page;
}

size_t CMessageQueue::Count(int64_t receiver) const {
  auto it = m_inboxes.find(receiver);
  return it == m_inboxes.end() ? 0 : it->second.waiting.size();
}

int64_t CMessageQueue::LastNumber(int64_t receiver) const {
  auto it = m_inboxes.find(receiver);
  int64_t inbox = it == m_inboxes.end() || it->second.waiting.empty() ? 0 : it->second.waiting.back().number;
  // Groups' posts count too, through the history's last number for the receiver.
  return std::max(inbox, m_history.LastNumber(receiver));
}

size_t CMessageQueue::Bytes(int64_t receiver) const {
  auto it = m_inboxes.find(receiver);
  return it == m_inboxes.end() ? 0 : it->second.bytes;
}

size_t CMessageQueue::Bytes(int64_t receiver, int command) const {
  auto it = m_inboxes.find(receiver);
  if (it == m_inboxes.end()) return 0;
  size_t bytes = 0;
  // Walks every waiting notice, so it costs time in proportion to the inbox.
  for (const tagWaiting& w : it->second.waiting)
    if (w.command == command) bytes += w.size;
  return bytes;
}

}  // namespace corvan
