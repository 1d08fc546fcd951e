// What waits for receivers: every notice kept for an account (messages,
// friend and group requests, group notices, pictures for who is off line)
// from the moment the service takes it until the receiver's client
// acknowledges it, in the store's "stored" table; and the posts of groups,
// kept once in the group's history ("community_posts") with each member's
// place in it (CCommunityHistory). A member's notices and his groups' posts
// share one numbering, so his client receives and acknowledges them as one
// stream, in the order taken.
//
// A notice gets its number at once, in the order taken. A client may be
// handed it before it is committed, so numbers are reserved in the store a
// block ahead: after a crash numbering goes on beyond every number that a
// client may have seen, and no client takes a new notice for one it had
// (a client shows a notice of a number once). The writes (new
// notices, and acknowledged ones leaving) are committed in batches: at
// Submit on the caller's thread, or, once StartWriter ran, by a thread of
// its own over a second connection to the store's file, so the thread that
// serves links never waits for the disk. A notice counts as taken, and may
// reach its receiver, only once its batch is committed (TakeCommitted).
//
// Bounds: each inbox holds at most so many notices and bytes; within it one
// sender's share is small for a stranger and larger for a friend or a
// fellow member, and all strangers together have a share of their own, so
// that however many they are the rest stays for friends and fellow
// members; and a sender writes at most so many bytes a second into the
// store. Notices of the service itself (sender 0) have no share and a
// small reserve beyond the inbox's bound. A group's posts take nothing of
// its members' inboxes: its history keeps its newest posts within a bound
// of its own, and a member who was away longer is told that older ones
// were not kept. Portable.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "CCommunityHistory.h"
#include "CServiceStore.h"
#include "CoreThread.h"

namespace corvan {

struct tagQueueLimits {
  size_t inboxNotices = 2000;
  size_t inboxBytes = 16 << 20;
  size_t friendNotices = 500;   // one friend's or fellow member's share of an inbox
  size_t friendBytes = 4 << 20;
  size_t strangerNotices = 20;  // anybody else's
  size_t strangerBytes = 128 << 10;
  size_t strangersNotices = 500;  // all strangers' together
  size_t strangersBytes = 4 << 20;
  size_t serviceReserve = 100;  // notices of the service beyond inboxNotices
  double senderBytesPerSecond = 1 << 20;  // into the store, every copy counted
  double senderBurstBytes = 4 << 20;
  size_t groupPosts = 2000;  // the newest posts a group keeps
  size_t groupBytes = 16 << 20;
};

class CMessageQueue {
 public:
  enum EResult { QUEUED, INBOX_FULL, SHARE_FULL, TOO_FAST, NOT_WRITTEN };
  struct tagNotice {
    int64_t number = 0, receiver = 0, sender = 0;
    int32_t community = 0;  // a group's post (receiver 0): for its members
    int command = 0;
    std::string wire;  // the record's wire form
  };
  // Who waits to hear that a request was taken: a session's request number.
  struct tagTicket {
    uint64_t session = 0;
    uint64_t request = 0;
  };
  struct tagBatch {
    std::vector<tagNotice> notices;
    std::vector<tagTicket> tickets;
    bool committed = false;
  };

  // The notice that tells a member that posts of the group were let go
  // before he read them, in its wire form.
  typedef std::function<std::string(int32_t community)> GapNotice;

  CMessageQueue(CServiceStore& store, const tagQueueLimits& limits = tagQueueLimits(),
                const GapNotice& gapNotice = GapNotice());
  ~CMessageQueue();  // commits what was submitted, then stops the writer
  CMessageQueue(const CMessageQueue&) = delete;
  CMessageQueue& operator=(const CMessageQueue&) = delete;

  // Whether a notice kept comes from a friend or fellow member of its
  // receiver, or from a stranger.
  typedef std::function<bool(int64_t receiver, int64_t sender, int command)> FriendlyTest;

  // Reads what waits in the store (sizes, senders, and by friendly whose
  // share each takes; without it all count as friends') and where numbering
  // goes on; false when the store cannot be read.
  bool Load(std::string& error, const FriendlyTest& friendly = FriendlyTest());
  // Commits on a thread of its own over a connection to the store's file;
  // committed() is called on that thread after each commit. False for a
  // store in memory or a file that cannot be opened twice.
  bool StartWriter(std::function<void()> committed, std::string& error);
  bool IsThreaded() const { return m_writer.Joinable(); }

  // Whether sender may write bytes into the store now; Take also spends them.
  bool HasBudget(int64_t sender, size_t bytes);
  bool TakeBudget(int64_t sender, size_t bytes);
  // Takes a notice for receiver (spending sender's budget, unless paid: the
  // caller took the budget for several notices at once); QUEUED once it is
  // in the batch being made.
  EResult Add(int64_t receiver, int64_t sender, bool friendly, int command, std::string wire, bool paid = false);
  // Takes a post for every member of the group but its sender, as Add.
  EResult AddPost(int32_t community, int64_t sender, int command, std::string wire, bool paid = false);
  // The notice Add or AddPost took last (valid until the next one or Submit).
  const tagNotice& LastAdded() const { return m_current.notices.back(); }
  // A member joins at the place the store keeps for him: the number given
  // last (he reads what comes from now on); or leaves.
  int64_t JoinPlace() const { return m_nextNumber - 1; }
  void Joined(int32_t community, int64_t account, int64_t place) { m_history.AddMember(community, account, place); }
  void Left(int32_t community, int64_t account) { m_history.RemoveMember(community, account); }
  std::vector<int64_t> Members(int32_t community) const { return m_history.Members(community); }
  void AddTicket(const tagTicket& ticket);
  // Every notice of receiver up to number (his groups' posts among them)
  // has reached his client: gone from the bounds now, from the store with
  // the next batch.
  void Acknowledge(int64_t receiver, int64_t upTo);
  // Ends the batch being made: committed now, or handed to the writer.
  void Submit();
  // Batches committed (or failed) since the last call, in order.
  std::vector<tagBatch> TakeCommitted();

  // Committed notices and posts after number that wait for receiver, at
  // most limit and within maxBytes of records, in order.
  std::vector<tagStoredRow> Page(int64_t receiver, int64_t after, size_t limit, size_t maxBytes = SIZE_MAX);
  size_t Count(int64_t receiver) const;
  // The number of the newest notice or post waiting for receiver, 0 for none.
  int64_t LastNumber(int64_t receiver) const;
  size_t Bytes(int64_t receiver) const;
  size_t Bytes(int64_t receiver, int command) const;

 private:
  struct tagWaiting {
    int64_t number;
    int64_t sender;
    int command;
    size_t size;
    bool friendly;
  };
  struct tagShare {
    size_t notices = 0, bytes = 0;
  };
  struct tagInbox {
    std::deque<tagWaiting> waiting;  // by number
    size_t bytes = 0;
    std::unordered_map<int64_t, tagShare> bySender;
    tagShare strangers;  // all strangers' notices
  };
  struct tagBudget {
    double bytes = 0;
    std::chrono::steady_clock::time_point at;
  };
  struct tagWork {
    std::vector<tagNotice> notices;
    std::vector<std::pair<int64_t, int64_t>> removals;  // receiver, up to number
    std::vector<std::pair<int64_t, int64_t>> places;    // member, up to number
    std::vector<std::pair<int32_t, int64_t>> dropped;   // group, posts up to number
    std::vector<tagTicket> tickets;
    bool Empty() const {
      return notices.empty() && removals.empty() && places.empty() && dropped.empty() && tickets.empty();
    }
  };
  class CWriter;

  void Count(int64_t receiver, const tagWaiting& w);
  // A waiting notice leaves the inbox's bounds.
  static void Uncount(tagInbox& box, const tagWaiting& w);
  void Forget(const tagNotice& n);  // a notice whose batch failed
  tagBudget& BudgetOf(int64_t sender);
  // Reserves the next block of numbers in the store; false when it could not.
  bool ReserveNumbers();
  // Whether a notice that fits its bounds may have a number: one can be
  // reserved, and the sender's budget (unless paid) lets it in.
  EResult MayNumber(int64_t sender, size_t size, bool paid);
  // Puts a notice with the next number into the batch being made; its number.
  int64_t Append(int64_t receiver, int32_t community, int64_t sender, int command, std::string wire);

  // The part of a page that one source gives (an inbox, a group, the
  // notices of posts let go): rows in order, and whether it left some out.
  struct tagSource {
    std::vector<tagStoredRow> rows;
    bool more = false;
  };
  static std::vector<tagStoredRow> Merge(const std::vector<tagSource>& sources, int64_t after, size_t limit,
                                         size_t maxBytes);

  CServiceStore& m_store;
  tagQueueLimits m_limits;
  GapNotice m_gapNotice;
  std::unordered_map<int64_t, tagInbox> m_inboxes;
  CCommunityHistory m_history;
  std::unordered_map<int64_t, tagBudget> m_budgets;
  int64_t m_nextNumber = 1;
  int64_t m_numberedUpTo = 0;  // reserved in the store
  tagWork m_current;
  std::unique_ptr<CWriter> m_inline;  // over the store's own connection

  std::mutex m_lock;  // guards the members below
  std::condition_variable m_wake;
  std::deque<tagWork> m_submitted;
  std::vector<tagBatch> m_committed;
  bool m_stop = false;
  std::function<void()> m_onCommitted;
  CCoreThread m_writer{"stored notices writer"};
};

}  // namespace corvan
