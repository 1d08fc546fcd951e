// The way kept notices travel to their clients: each notice is kept in the
// queue (and so on disk) until the receiver's client acknowledges it, and a
// group's post in the group's history, read by each member from his place
// (a member's notices and posts arrive as one stream, by number). A
// client is handed a window of notices before it acknowledges them (one at
// least, whatever its size); a slow reader is sent no more, and what waits
// stays in the store, read a page at a time as he catches up. Messages hear
// their receipt once what they kept is committed. Single-threaded like the
// service logic that owns it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

#include "CMessageQueue.h"
#include "IServiceOutbox.h"

namespace corvan {

class CKeptDelivery {
 public:
  // friendly tells, for what waits in the store, whose share it takes;
  // gapNotice makes the notice that posts of a group were let go.
  CKeptDelivery(CServiceStore& store, IServiceOutbox& outbox, const tagQueueLimits& limits,
                const CMessageQueue::FriendlyTest& friendly, const CMessageQueue::GapNotice& gapNotice);

  CMessageQueue& Queue() { return m_queue; }
  // The session receives what waits for the account, from the oldest.
  void Open(SessionId session, int64_t account);
  void Close(SessionId session);
  // Keeps a notice for the account, handed over at once while its client
  // is on line and not behind.
  CMessageQueue::EResult Keep(int64_t account, int64_t sender, bool friendly, int command, std::string wire,
                              bool paid = false);
  // Keeps a post in the group's history, handed over at once to every
  // other member on line who is not behind. With a delay (a demo member's
  // answer) it reaches such a member that much later as a notice of its
  // own, and counts as read by him.
  CMessageQueue::EResult KeepPost(int32_t community, int64_t sender, int command, std::string wire,
                                  bool paid = false, int delayMs = 0);
  // Every notice up to number has reached the session's client; the next
  // ones waiting follow.
  void Acknowledge(SessionId session, int64_t upToNumber);
  // The request of that number is answered once what it kept is committed.
  void AwaitCommit(SessionId session, uint64_t request) { m_queue.AddTicket({session, request}); }
  // Hands over what the queue committed to receivers who were behind, and
  // answers the requests that waited for it.
  void DeliverCommitted();
  // The end of each call from outside: what was kept goes to the store (and
  // is delivered at once by a queue without a writer thread).
  void Finish();

 private:
  // A client's window: the highest number handed over, those not
  // acknowledged yet (number, bytes), and whether notices wait that were
  // not handed over.
  struct tagWindow {
    SessionId id = 0;
    int64_t account = 0;
    int64_t sentUpTo = 0, ackedUpTo = 0;
    std::deque<std::pair<int64_t, size_t>> unacked;
    size_t unackedBytes = 0;
    bool behind = true;
  };

  // False when too many wait for the client's acknowledgement.
  bool HandOver(tagWindow& w, int64_t number, const std::string& wire);
  // Hands a post over later, not kept for the client; false when it cannot.
  bool HandOverLater(tagWindow& w, int64_t number, const std::string& wire, int delayMs);
  // Pages of what the store holds beyond what was handed over.
  void Fill(tagWindow& w);
  tagWindow* WindowOfAccount(int64_t account);

  IServiceOutbox& m_outbox;
  CMessageQueue m_queue;
  std::unordered_map<SessionId, tagWindow> m_windows;
  std::unordered_map<int64_t, SessionId> m_byAccount;
};

}  // namespace corvan
