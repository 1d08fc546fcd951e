// The service program's network side: accepts client links over TCP, runs
// the challenge-response login, then carries records between the links and
// the shared service logic. One thread, one wait on every socket.
//
// What a link may do is bounded: a frame's size (the wire's limit), the
// bytes waiting to be sent to it, its request rate, the time to log in and
// the time it may stay silent. Malformed, oversized and unknown frames are
// dropped and counted; repeated garbage closes the link. Portable.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "CServiceLogic.h"
#include "CServiceStore.h"
#include "NetSocket.h"
#include "WireCodec.h"

namespace corvan {

struct tagServiceLimits {
  size_t maxPendingBytes = 4 << 20;  // queued for one slow client
  double requestsPerSecond = 100;    // sustained, per link
  double requestBurst = 400;
  int garbageLimit = 3;              // bad frames before the link closes
  int loginTimeoutMs = 15000;
  int idleTimeoutMs = 90000;         // clients ping every 20 s
  size_t maxLinks = 20000;
  // After this many wrong proofs in a row an account takes no login for a
  // while: 1 s, doubling with every further failure up to maxLockSeconds.
  int failuresBeforeLock = 5;
  int maxLockSeconds = 60;
  tagQueueLimits queue;  // what may wait for receivers
};

struct tagServiceCounters {
  uint64_t accepted = 0, logins = 0, refusedLogins = 0, lockedLogins = 0, closed = 0;
  uint64_t frames = 0, malformed = 0, unknown = 0, oversized = 0, limited = 0;
  uint64_t ignored = 0;  // well-formed requests the service does not answer
  uint64_t closedForGarbage = 0, closedForBacklog = 0, closedForTimeout = 0;
};

class CServiceServer : private IServiceOutbox {
 public:
  CServiceServer(CServiceStore& store, const tagServiceLimits& limits = tagServiceLimits());
  ~CServiceServer();
  bool Listen(const std::string& address, uint16_t port, std::string& error);
  // Stored notices are committed by a thread of their own (a store in a
  // file only); without it each request commits before the next is read.
  bool UseWriterThread(std::string& error);
  uint16_t Port() const { return m_listener.LocalPort(); }
  // One round: waits up to timeoutMs for sockets or a due timer, then
  // handles what is ready.
  void RunOnce(int timeoutMs);
  // Rounds until stop is set (checked at least every 100 ms).
  void Run(const std::atomic<bool>& stop);
  const tagServiceCounters& Counters() const { return m_counters; }
  size_t LinkCount() const { return m_links.size(); }
  CServiceLogic& Logic() { return m_logic; }

 private:
  typedef std::chrono::steady_clock Clock;
  // DRAINING: sends what is queued, takes nothing, then closes.
  enum EState { AWAIT_HELLO, AWAIT_PROOF, ONLINE, DRAINING, CLOSING };
  struct tagLink {
    SessionId id = 0;
    CTcpSocket socket;
    std::string peer;
    CFrameReader reader;
    std::string out;       // bytes waiting to be sent
    size_t outStart = 0;
    EState state = AWAIT_HELLO;
    int64_t account = 0;
    bool knownAccount = false;
    uint8_t loginStatus = 0;
    std::string authMessage;
    tagLoginKeys keys;
    Clock::time_point opened, lastHeard;
    double tokens = 0;
    Clock::time_point tokensAt;
    int garbage = 0;
    uint64_t requests = 0;  // FRAME_RECORD frames read since the login, which receipts name
    bool sessionOpen = false;
    bool closeWhenFlushed = false;
    bool watchingWrite = false;  // the poller reports when it can send
  };
  struct tagFailures {
    int count = 0;
    Clock::time_point lockedUntil;
  };
  struct tagTimer {
    Clock::time_point due;
    uint64_t sequence;
    SessionId session;
    _STRU_BASE* record;
    bool operator>(const tagTimer& o) const { return due != o.due ? due > o.due : sequence > o.sequence; }
  };

  // IServiceOutbox
  void Deliver(SessionId to, _STRU_BASE* record, int delayMs) override;
  bool DeliverStored(SessionId to, int64_t number, const std::string& wire) override;
  void Receipt(SessionId to, uint64_t request, uint32_t code, uint32_t retryMs) override;
  std::string AddressOf(SessionId session) override;
  void EndSession(SessionId session) override;

  void AcceptAll();
  void ReadFrom(tagLink& link);
  void HandleFrame(tagLink& link, const tagFrame& frame);
  void OnHello(tagLink& link, const tagFrame& frame);
  void OnProof(tagLink& link, const tagFrame& frame);
  void OnRecord(tagLink& link, const tagFrame& frame);
  bool TakeToken(tagLink& link);
  bool IsLocked(int64_t account);
  void NoteLogin(int64_t account, bool proven);
  void Garbage(tagLink& link);
  void Queue(tagLink& link, uint8_t kind, const std::string& payload);
  void Flush(tagLink& link);
  void Close(tagLink& link);
  void CheckTimeouts();
  void FireTimers();
  int MsToNextTimer(int timeoutMs) const;
  tagLink* Find(SessionId id);

  tagServiceLimits m_limits;
  CServiceStore& m_store;
  CServiceLogic m_logic;
  CTcpSocket m_listener;
  CWakeSocket m_wake;  // the queue's writer has committed
  CSocketPoller m_poller;
  std::vector<CSocketPoller::tagEvent> m_events;
  std::unordered_map<SessionId, std::unique_ptr<tagLink>> m_links;
  std::vector<SessionId> m_dead;
  std::priority_queue<tagTimer, std::vector<tagTimer>, std::greater<tagTimer>> m_timers;
  std::unordered_map<int64_t, tagFailures> m_failures;  // accounts with wrong proofs
  uint64_t m_nextId = 1;
  uint64_t m_timerSequence = 0;
  tagServiceCounters m_counters;
  Clock::time_point m_lastSweep;
};

}  // namespace corvan
