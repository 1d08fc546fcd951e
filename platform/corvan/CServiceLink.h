// The protocol core's link to a shared service over TCP, directly or through
// an HTTP or SOCKS5 proxy, encrypted with TLS: the service must show the key
// pinned for it in the client's settings, or the login fails before anything
// is sent (so does a login to a service with no key pinned). A thread of its
// own connects, proves the password
// with the challenge-response login (the password never crosses the wire and
// is forgotten once the proof is made), then carries records both ways:
// requests from SendCommand, notices to the delivery thread.
//
// When an established link is lost, the client hears notice 1400 with code
// 1400 (everyone off-line) and 1402 (its repeat timer starts); the link then
// looks for the service (backing off up to probeMaxMs) and, once it answers,
// sends 1401 so the client logs in again at once. A link ended by a login
// elsewhere (1403, 1404) does not come back by itself. Notices the service
// keeps for the account (messages among them) arrive a window at a time and
// are acknowledged, so none is lost or shown twice. Every message sent hears
// a receipt: one the service refused for its rate is sent again after the
// wait the receipt names; any other refusal, and a message whose receipt
// never came before the link ended, is logged and told to the client
// (notice 1311 with the message's text). Portable.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CDeliveryThread.h"
#include "CoreThread.h"
#include "NetSocket.h"
#include "ProxyConnect.h"
#include "TlsSession.h"
#include "WireCodec.h"

namespace corvan {

struct tagServiceTarget {
  std::string host;
  uint16_t port = 0;
  tagProxy proxy;
  std::string keyPin;  // the service's key the client trusts ("sha256:...")
  bool SameAs(const tagServiceTarget& o) const {
    return host == o.host && port == o.port && keyPin == o.keyPin && proxy.type == o.proxy.type && proxy.host == o.proxy.host &&
           proxy.port == o.proxy.port && proxy.user == o.proxy.user && proxy.password == o.proxy.password;
  }
};

class CServiceLink {
 public:
  struct tagTimings {
    int connectTimeoutMs = 10000;
    int handshakeTimeoutMs = 15000;
    int pingMs = 20000;     // a ping after this long without sending
    int silenceMs = 60000;  // nothing heard for this long: the link is lost
    int probeFirstMs = 1000;
    int probeMaxMs = 15000;
  };

  explicit CServiceLink(CDeliveryThread& delivery);
  CServiceLink(CDeliveryThread& delivery, const tagTimings& timings);
  ~CServiceLink();
  CServiceLink(const CServiceLink&) = delete;
  CServiceLink& operator=(const CServiceLink&) = delete;

  // Starts a login. Asked again while the same login is under way, it waits
  // for that one; on an established link it logs in anew.
  void LogIn(const tagServiceTarget& target, const std::string& account, const std::string& password,
             uint8_t status);
  // Ends the link quietly (the client turned to the built-in service).
  void Disconnect();
  // Queues a request; false when the link is not logged in or the record
  // has no wire form.
  bool Send(int command, const _STRU_BASE* record);
  bool IsOnline() const;
  // Messages sent on this link whose receipt has not come yet (or that wait
  // to be sent again): the service may not have kept them.
  size_t UnconfirmedMessages() const;
  // Ends the thread; nothing is delivered afterwards.
  void Stop();

 private:
  typedef std::chrono::steady_clock Clock;
  enum EMode { IDLE, ONLINE, PROBING };
  enum EAttempt { ATTEMPT_ONLINE, ATTEMPT_NO_SERVICE, ATTEMPT_REFUSED, ATTEMPT_STOPPED };
  struct tagUnconfirmed;
  struct tagLogin {
    tagServiceTarget target;
    std::string account, password;
    uint8_t status = 0;
  };

  void Run();
  EAttempt Attempt(tagLogin& login);
  // The TLS handshake on a new socket; false with the failure's reason.
  bool Handshake(CTcpSocket& socket, CTlsSession& tls, std::string& error);
  // Sends plain bytes through tls within the time.
  bool SendSealed(CTcpSocket& socket, CTlsSession& tls, const std::string& plain, int timeoutMs);
  bool ReadFrame(CTcpSocket& socket, CTlsSession& tls, tagFrame& frame, int timeoutMs);
  // Bytes from the socket through TLS: the plain ones into the reader, what
  // TLS answers into the queue. False once the link cannot go on.
  bool TakeIn(const char* data, size_t size);
  // One round on an established link; false once it is lost.
  bool ServeRound(int timeoutMs);
  void HandleFrame(const tagFrame& frame);
  bool Probe();
  void QueueLocked(uint8_t kind, const std::string& payload);
  // A request: numbered for its receipt, and a message kept until it comes.
  void QueueRequestLocked(int command, const std::string& wire, int attempts);
  void OnReceipt(const tagFrame& frame);
  // Tells the client (notice 1311) that a message did not go, and why.
  void PostNotSentLocked(const tagUnconfirmed& u, int reason);
  void SendDueRetriesLocked();
  bool FlushLocked();
  // lost: the link broke (or the service ended it), rather than the
  // client: messages without a receipt are then told as not sent.
  void CloseLink(bool lost = false);
  void PostStatus(int code);
  void PostLoginResult(int result);

  CDeliveryThread& m_delivery;
  tagTimings m_t;
  std::atomic<bool> m_stop{false};
  CCoreThread m_thread{"service link"};

  mutable std::mutex m_lock;  // guards the members below up to the thread-only ones
  std::condition_variable m_wake;
  bool m_hasPending = false;
  tagLogin m_pending;
  bool m_attempting = false;
  tagLogin m_attempt;  // account and target of the login under way (no password)
  bool m_disconnect = false;
  bool m_online = false;
  CTcpSocket m_socket;
  std::unique_ptr<CTlsSession> m_tls;  // the established link's
  std::string m_out;  // encrypted bytes waiting for the socket
  size_t m_outStart = 0;
  Clock::time_point m_lastSent;
  // Requests sent on this link (receipts name them), and the messages among
  // them that have no receipt yet, or wait to be sent again.
  struct tagUnconfirmed {
    int command = 0;
    std::string wire;
    int attempts = 0;
    Clock::time_point due;  // for a retry
  };
  uint64_t m_requests = 0;
  std::map<uint64_t, tagUnconfirmed> m_unconfirmed;
  std::deque<tagUnconfirmed> m_retries;

  // The thread's own.
  EMode m_mode = IDLE;
  bool m_everOnline = false;
  bool m_kicked = false;
  CFrameReader m_reader;
  Clock::time_point m_lastHeard;
  int64_t m_account = 0;
  int64_t m_lastStored = 0;
  bool m_ackDue = false;  // stored notices arrived since the last acknowledgement
  tagServiceTarget m_target;
  int m_probeDelayMs = 0;
  Clock::time_point m_nextProbe;
};

}  // namespace corvan
