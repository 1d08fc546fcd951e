// The service program's network side: accepts client links over TCP, each
// encrypted with TLS under the service's own key (a peer that speaks no TLS
// is closed), runs the challenge-response login inside it, then carries
// records between the links and the shared service logic.
//
// Several serving threads each own a share of the links: a link's socket,
// TLS and framing (its wire part) are only ever touched by the thread that
// owns it, without a lock. Everything else (the logic and its store, each
// link's session part, the login's bookkeeping, timers and counters) is
// guarded by one lock, which a thread takes once a round to hand over the
// frames its links brought and to take the frames waiting for its links.
// A frame for a link of another thread waits in that link's session part
// and its thread is woken to encrypt and send it, so each link's frames
// leave in the order the logic made them. The first serving thread (the
// one that calls Run) also accepts links, fires timers and hands over what
// the store's writer committed.
//
// What a link may do is bounded: a frame's size (the wire's limit, and a
// small one before the login), the bytes waiting to be sent to it, its
// request rate, the time to log in and the time it may stay silent. Of the
// bytes waiting for a link, what other accounts' requests gave it has a
// share per sender and a bound in all: what does not fit is dropped and the
// sender hears so, and the link stays (CLinkShares). Links
// that have not logged in are bounded in number, in all and per address: a
// new one makes the oldest go, also when the system has no descriptor left.
// A challenge waits a few seconds for its proof, and an address holds at
// most two for one account: the next makes the oldest go. Wrong passwords
// are throttled by where they come from and per account, never by locking
// the account against its owner (CLoginThrottle; the addresses owners
// logged in from are kept in the store, written once a second). Malformed,
// oversized and unknown frames are dropped and counted; repeated garbage
// closes the link. Portable.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CLinkShares.h"
#include "CLoginThrottle.h"
#include "CServiceLogic.h"
#include "CServiceStore.h"
#include "NetSocket.h"
#include "TlsSession.h"
#include "WireCodec.h"

namespace corvan {

struct tagServiceLimits : tagLoginLimits {
  size_t maxPendingBytes = 4 << 20;  // queued for one slow client
  double requestsPerSecond = 100;    // sustained, per link
  double requestBurst = 400;
  int garbageLimit = 3;              // bad frames before the link closes
  int loginTimeoutMs = 10000;        // from the connection to the end of the login
  int challengeTimeoutMs = 5000;     // from the challenge to its proof
  size_t challengesPerAccount = 2;   // waiting for their proofs, from one address for one account
  int idleTimeoutMs = 90000;         // clients ping every 20 s
  size_t maxLinks = 20000;
  size_t maxUnauthenticated = 1024;  // links not logged in yet, in all
  size_t maxUnauthenticatedPerAddress = 32;
  size_t maxLoginFrame = 1024;       // a frame's payload before the login
  // Notices other accounts' requests give a link without keeping them
  // (picture pieces for a member on line, typing, cards, presence): one
  // sender's share of what waits for the link, and all senders' together.
  size_t senderShareBytes = 256 << 10;
  size_t othersBytes = 1 << 20;
  tagQueueLimits queue;  // what may wait for receivers
  size_t servingThreads = 4;  // each carries TLS and framing for a share of the links
};

struct tagServiceCounters {
  uint64_t accepted = 0, logins = 0, refusedLogins = 0, throttledLogins = 0, closed = 0;
  uint64_t frames = 0, malformed = 0, unknown = 0, oversized = 0, limited = 0;
  uint64_t ignored = 0;  // well-formed requests the service does not answer
  uint64_t closedForGarbage = 0, closedForBacklog = 0, closedForTimeout = 0;
  uint64_t closedForCrowding = 0;  // links not logged in that made room for newer ones
  uint64_t acceptPauses = 0;       // times no descriptor was left for a new link
  uint64_t closedForTls = 0;       // links whose TLS failed (no TLS at all among them)
  uint64_t droppedForShare = 0;    // notices for a link that had no room left for their sender
  uint64_t mostFromOthers = 0;     // the most bytes of others' notices waiting in all links at once
  uint64_t framesAcross = 0;       // frames one serving thread made for a link of another
};

class CServiceServer : private IServiceOutbox {
 public:
  // key outlives the server.
  CServiceServer(CServiceStore& store, const CTlsServiceKey& key, const tagServiceLimits& limits = tagServiceLimits());
  ~CServiceServer();
  bool Listen(const std::string& address, uint16_t port, std::string& error);
  // Stored notices are committed by a thread of their own (a store in a
  // file only); without it each request commits before the next is read.
  bool UseWriterThread(std::string& error);
  uint16_t Port() const { return m_listener.LocalPort(); }
  // Serves until stop is set (checked at least every 100 ms): the calling
  // thread is the first serving thread, the others ("serving 1"...) run
  // meanwhile and have ended when it returns.
  void Run(const std::atomic<bool>& stop);
  // Read while Run does not run.
  const tagServiceCounters& Counters() const { return m_counters; }
  CServiceLogic& Logic() { return m_logic; }
  // The clock of the login's budgets (tests move it); before Run.
  void SetLoginClock(std::function<std::chrono::steady_clock::time_point()> now) { m_throttle.SetClock(std::move(now)); }

 private:
  typedef std::chrono::steady_clock Clock;
  // Keys of a poller's sockets: links are numbered from 1.
  static const uint64_t kListenerKey = 0, kWakeKey = ~uint64_t(0);
  // DRAINING: sends what is queued, takes nothing, then closes.
  enum EState { AWAIT_HELLO, AWAIT_PROOF, ONLINE, DRAINING, CLOSING };
  // Why the wire part ended a link (seen by its thread, closed under the lock).
  enum EEnd { END_NONE, END_GONE, END_TLS, END_TOO_LARGE, END_SENT };
  struct tagServing;
  struct tagLink {
    SessionId id = 0;
    tagServing* serving = nullptr;  // the thread that owns the wire part
    std::string peer;     // address:port
    std::string address;  // the peer's address alone

    // The wire part: only its serving thread touches it (also while it
    // holds the lock).
    CTcpSocket socket;
    std::unique_ptr<CTlsSession> tls;
    CFrameReader reader;
    bool framesOutside = false;  // logged in: frames are split before the lock is taken
    std::vector<tagFrame> frames;  // split this round, handled under the lock
    std::string sealing;   // frames taken from plain, to encrypt
    bool closeWhenSent = false;
    std::string out;       // encrypted bytes waiting to be sent
    size_t outStart = 0;
    uint64_t outTotal = 0, outSent = 0;  // bytes ever put into out, and ever sent
    uint64_t plainSealed = 0, plainSent = 0;  // frame bytes ever encrypted, and whose encryption was sent
    std::deque<std::pair<uint64_t, uint64_t>> sealMarks;  // (outTotal, plainSealed) after each encryption
    bool watchingWrite = false;  // the poller reports when it can send
    EEnd end = END_NONE;
    bool heard = false, released = false;  // among the thread's links of the round
    std::atomic<size_t> unsent{0};  // out's bytes not yet sent: what others read of the wire part

    // The session part: under the lock.
    bool unauthenticated = true;  // counted among the links not logged in
    std::string plain;     // frames made for the link, not yet taken by its thread
    uint64_t plainTaken = 0;  // frame bytes ever taken by its thread
    bool sealQueued = false;  // among its thread's links with frames waiting
    CLinkShares others;    // what other accounts' requests gave the link (by frame bytes)
    EState state = AWAIT_HELLO;
    int64_t account = 0;
    bool knownAccount = false;
    uint8_t loginStatus = 0;
    std::string authMessage;
    tagLoginKeys keys;
    Clock::time_point opened, lastHeard, challenged;
    double tokens = 0;
    Clock::time_point tokensAt;
    int garbage = 0;
    uint64_t requests = 0;  // FRAME_RECORD frames read since the login, which receipts name
    bool sessionOpen = false;
    bool closeWhenFlushed = false;
    Clock::time_point drainSince;
  };
  // One serving thread. Its poller, wake-up socket and links map are its
  // own; the hand-over lists are under the lock.
  struct tagServing {
    size_t index = 0;
    CSocketPoller poller;
    CWakeSocket wake;
    std::vector<CSocketPoller::tagEvent> events;
    std::unordered_map<SessionId, tagLink*> links;  // the links it owns
    std::vector<tagLink*> heard, ending, released;  // of the round: frames to hand over, ends, bytes sent
    std::vector<tagServing*> toWake;  // threads it gave frames to under the lock
    // Under the lock:
    std::vector<tagLink*> arrivals;   // accepted for it, not yet watched
    std::vector<SessionId> toSeal;    // links with frames waiting for it
    std::vector<SessionId> closed;    // links closed, whose sockets it closes
    bool woken = false;
  };
  struct tagTimer {
    Clock::time_point due;
    uint64_t sequence;
    SessionId session;
    _STRU_BASE* record;
    bool operator>(const tagTimer& o) const { return due != o.due ? due > o.due : sequence > o.sequence; }
  };

  // IServiceOutbox
  bool Deliver(SessionId to, _STRU_BASE* record, int delayMs) override;
  bool DeliverStored(SessionId to, int64_t number, const std::string& wire) override;
  void Receipt(SessionId to, uint64_t request, uint32_t code, uint32_t retryMs) override;
  std::string AddressOf(SessionId session) override;
  void EndSession(SessionId session) override;

  // The serving threads (ServiceServing.cpp). A round: wait, read and
  // send outside the lock; hand over under it; encrypt and send outside.
  void Serve(tagServing& s, const std::atomic<bool>& stop);
  int ServeRound(tagServing& s, int waitMs);
  void ReadIn(tagServing& s, tagLink& link);
  void SealOut(tagServing& s, tagLink& link);
  void TakeTlsOutput(tagLink& link);
  void FlushOut(tagServing& s, tagLink& link);
  void Ended(tagServing& s, tagLink& link, EEnd end);
  // Under the lock, on the link's own thread.
  void Adopt(tagServing& s);
  void HandleHeard(tagLink& link);
  void TakeEnded(tagServing& s);
  void TakeToSeal(tagServing& s, std::vector<tagLink*>& toSeal);
  void Bury(tagServing& s, std::vector<std::unique_ptr<tagLink>>& dying);
  // Each serving thread's wake-up socket, watched by its poller.
  bool PrepareServings(std::string& error);
  // Under the lock: the thread takes the link's frames soon.
  void WakeFor(tagLink& link);
  void Wake(tagServing& s);
  // Under the lock, on the first thread: accepting, timers, what was committed.
  void FirstThreadDuties(bool listenerReady);

  void AcceptAll();
  void HandleFrame(tagLink& link, const tagFrame& frame);
  void OnHello(tagLink& link, const tagFrame& frame);
  void OnProof(tagLink& link, const tagFrame& frame);
  void OnRecord(tagLink& link, const tagFrame& frame);
  bool TakeToken(tagLink& link);
  void Refuse(tagLink& link, uint32_t code);
  // Sends what is queued, takes nothing more, then closes (within the login time).
  void Drain(tagLink& link);
  // A link is logged in (or closed): it leaves the links not logged in.
  void Authenticated(tagLink& link);
  // Closes the oldest link of among (false when there is none).
  bool CloseOldestUnauthenticated(const std::set<SessionId>& among);
  // The link's address makes room for its challenge: its oldest ones for
  // the same account go.
  void EndOlderChallenges(tagLink& link);
  // The logins proven since the last call: their addresses into the store.
  void StoreProvenLogins();
  // Logs the store's last failure when one came since the count given.
  void LogStoreFailure(const std::string& what, uint64_t since);
  void PauseListener();
  void Garbage(tagLink& link);
  // A frame for the link: its thread encrypts it with the others of the
  // round (one encryption and one send for many frames).
  void Queue(tagLink& link, uint8_t kind, const std::string& payload);
  // Leaves the logic's view; its thread closes the socket.
  void Close(tagLink& link);
  void CheckTimeouts();
  void FireTimers();
  int MsToNextTimer(int timeoutMs) const;
  tagLink* Find(SessionId id);

  tagServiceLimits m_limits;
  CServiceStore& m_store;
  const CTlsServiceKey& m_key;
  // The first is Run's caller. Before the logic: the store's writer wakes
  // the first until the logic is gone.
  std::vector<std::unique_ptr<tagServing>> m_servings;
  CServiceLogic m_logic;
  CTcpSocket m_listener;
  size_t m_servingsRunning = 1;  // those whose thread started
  size_t m_nextServing = 0;  // the thread the next link goes to
  // Guards the logic (with its store), all below, the session part of
  // every link and the hand-over lists of the serving threads.
  std::mutex m_lock;
  tagServing* m_holder = nullptr;  // the thread that holds the lock
  std::unordered_map<SessionId, std::unique_ptr<tagLink>> m_links;
  std::priority_queue<tagTimer, std::vector<tagTimer>, std::greater<tagTimer>> m_timers;
  std::set<SessionId> m_unauthenticated;  // oldest first: ids grow with time
  std::unordered_map<std::string, std::set<SessionId>> m_unauthenticatedAt;  // by address
  CLoginThrottle m_throttle;
  std::vector<std::pair<int64_t, std::string>> m_provenLogins;  // account, address; not stored yet
  bool m_listenerPaused = false;
  Clock::time_point m_listenerResumes;
  // The link whose request is being handled, and its account: what it
  // gives other links counts against its share of them.
  SessionId m_requestLink = 0;
  int64_t m_requestAccount = 0;
  size_t m_fromOthers = 0;  // bytes of others' notices waiting in all links
  uint64_t m_nextId = 1;
  uint64_t m_timerSequence = 0;
  tagServiceCounters m_counters;
  Clock::time_point m_lastSweep;
};

}  // namespace corvan
