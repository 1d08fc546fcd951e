/*
 * Keeps one TLS link to a service on a background thread. Callers queue a login, a disconnect or a
 * record under m_lock, and Run takes them in order. A login connects, directly or through a proxy,
 * and checks the pinned key. It then answers the service's salted challenge and checks the
 * service's signature before the link counts as online. Online, each round reads frames and hands
 * decoded records to the delivery thread, acknowledges stored notices, pings, and sends again
 * messages refused for their rate. After a lost link it probes the address with a growing delay
 * and tells the client when to log in again.
 */
#include "CServiceLink.h"

#include <algorithm>
#include <memory>

#include "ImIdText.h"
#include "ImLoginResults.h"
#include "LoginProof.h"
#include "SecureRandom.h"
#include "Scrivel.h"

namespace corvan {
namespace {

// Send refuses a record once the bytes not yet taken by the socket would pass this cap (4 MiB).
const size_t kMaxQueuedBytes = 4 << 20;
// When this many messages wait for a receipt, the entry at the front of m_unconfirmed is dropped
// to make room.
const size_t kMaxUnconfirmed = 4096;  // an older service sends no receipts
// A message refused for its rate is sent again at most until its attempt count reaches this; later
// refusals are final.
const int kMaxAttempts = 20;
// Floor of the retry wait before it is multiplied by the attempt count.
const int kMinRetryMs = 100;

// Only these two commands are tracked for receipts; other requests are numbered but forgotten once
// queued.
bool IsMessage(int command) { return command == _STRU_TEXT_CHAT::SEND_COMMAND || command == 1262; }

// The bytes are overwritten before clear, because clear alone leaves the old characters in the
// string's buffer.
void Wipe(std::string& secret) {
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

}  // namespace

CServiceLink::CServiceLink(CDeliveryThread& delivery) : CServiceLink(delivery, tagTimings()) {}

// The thread starts in the body, so every member is initialised before Run can touch it.
CServiceLink::CServiceLink(CDeliveryThread& delivery, const tagTimings& timings) : m_delivery(delivery), m_t(timings) {
  m_thread.Start([this] { Run(); });
}

CServiceLink::~CServiceLink() { Stop(); }

// The flag is set under the lock that Run reads it under, and the thread is joined before the
// socket and TLS session it uses are torn down.
void CServiceLink::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
    m_wake.notify_all();
  }
  m_thread.Join();
  std::lock_guard<std::mutex> guard(m_lock);
  Wipe(m_pending.password);
  m_online = false;
  m_socket.Close();
  m_tls.reset();
}

void CServiceLink::LogIn(const tagServiceTarget& target, const std::string& account, const std::string& password,
                         uint8_t status) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The client's repeat timer may ask while the same login is under way.
  if (m_attempting && m_attempt.account == account && m_attempt.target.SameAs(target)) return;
  // A newer login replaces one Run has not taken yet, so the old password is wiped first.
  Wipe(m_pending.password);
  m_pending.target = target;
  m_pending.account = account;
  m_pending.password = password;
  m_pending.status = status;
  m_hasPending = true;
  // Clearing this keeps an earlier Disconnect from closing the link this login makes, because Run
  // checks m_disconnect on its next pass.
  m_disconnect = false;
  m_wake.notify_all();
}

void CServiceLink::Disconnect() {
  std::lock_guard<std::mutex> guard(m_lock);
  // A login not yet taken by Run is dropped along with its password.
  Wipe(m_pending.password);
  m_hasPending = false;
  m_disconnect = true;
  m_wake.notify_all();
}

bool CServiceLink::IsOnline() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_online;
}

// Encoding happens outside the lock. False when offline, when the queue cap would be passed, or
// when the socket reports an error; a partial send still returns true and the thread sends the
// rest.
bool CServiceLink::Send(int command, const _STRU_BASE* record) {
  std::string wire;
  if (!EncodeRecord(command, record, wire)) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_online || m_out.size() - m_outStart + wire.size() > kMaxQueuedBytes) return false;
  QueueRequestLocked(command, wire, 1);
  return FlushLocked();
}

void CServiceLink::QueueRequestLocked(int command, const std::string& wire, int attempts) {
  QueueLocked(FRAME_RECORD, wire);
  // Every record frame takes the next number, counted from zero at login, so receipts can name the
  // request. Only messages are kept under that number.
  uint64_t number = ++m_requests;
  if (!IsMessage(command)) return;
  if (m_unconfirmed.size() >= kMaxUnconfirmed) m_unconfirmed.erase(m_unconfirmed.begin());
  tagUnconfirmed& u = m_unconfirmed[number];
  u.command = command;
  u.wire = wire;
  u.attempts = attempts;
}

// A receipt: a message taken is forgotten; one refused for the rate goes
// again after the wait; any other refusal is the service's last word.
void CServiceLink::OnReceipt(const tagFrame& frame) {
  // A receipt carries the request number, a result code and a suggested wait in milliseconds.
  CWireReader r(frame.payload);
  uint64_t number = 0;
  uint32_t code = 0, retryMs = 0;
  if (!r.U64(number) || !r.U32(code) || !r.U32(retryMs)) return;
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_unconfirmed.find(number);
  // An untracked number is a non-message request or an evicted message; only a refusal is logged.
  if (it == m_unconfirmed.end()) {
    if (code != RECEIPT_TAKEN) VESK_LOG(LOG_ERROR, "link", "a request was refused by the service (code %u)", unsigned(code));
    return;
  }
  tagUnconfirmed u = std::move(it->second);
  m_unconfirmed.erase(it);
  if (code == RECEIPT_TAKEN) return;
  if (code == RECEIPT_TOO_FAST && u.attempts < kMaxAttempts) {
    // The suggested wait is capped at 60 s, raised to at least 100 ms, and multiplied by the
    // attempts so far. With retryMs 250 on the third attempt the wait is 750 ms.
    int wait = std::max(int(std::min<uint32_t>(retryMs, 60000)), kMinRetryMs) * u.attempts;
    u.due = Clock::now() + std::chrono::milliseconds(wait);
    m_retries.push_back(std::move(u));
    return;
  }
  VESK_LOG(LOG_ERROR, "link", "a message (command %d) was refused by the service (code %u)", u.command, unsigned(code));
  PostNotSentLocked(u, int(code));
}

// The user hears of a message that did not go, with its text.
void CServiceLink::PostNotSentLocked(const tagUnconfirmed& u, int reason) {
  // The queued wire bytes are decoded again to recover the peer and text. A record of any other
  // type posts no notice.
  std::unique_ptr<_STRU_BASE> record(DecodeRecord(u.wire.data(), u.wire.size()));
  std::unique_ptr<_STRU_SEND_REFUSED> notice(new _STRU_SEND_REFUSED);
  notice->nReason = reason;
  if (auto* chat = dynamic_cast<_STRU_TEXT_CHAT*>(record.get())) {
    notice->i64PeerId = chat->i64UserId;
    notice->strText = chat->strText;
  } else if (auto* group = dynamic_cast<_STRU_CMM_CHAT_CM*>(record.get())) {
    notice->i64PeerId = group->nCommunityId;
    notice->byGroup = 1;
    notice->strText = group->oChat.strText;
  } else {
    return;
  }
  // The delivery thread takes ownership of the notice.
  m_delivery.Post(notice.release(), 0);
}

size_t CServiceLink::UnconfirmedMessages() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_unconfirmed.size() + m_retries.size();
}

// Due entries are queued again with one more attempt and a new request number; entries not yet due
// stay in the list.
void CServiceLink::SendDueRetriesLocked() {
  Clock::time_point now = Clock::now();
  for (auto it = m_retries.begin(); it != m_retries.end();) {
    if (it->due > now) {
      ++it;
      continue;
    }
    QueueRequestLocked(it->command, it->wire, it->attempts + 1);
    it = m_retries.erase(it);
  }
}

void CServiceLink::QueueLocked(uint8_t kind, const std::string& payload) {
  // Without a TLS session (offline) the frame is dropped silently.
  if (!m_tls) return;
  std::string frame;
  AppendFrame(frame, kind, payload);
  m_tls->Send(frame.data(), frame.size());  // a broken link shows at the next read
  // The encrypted bytes join m_out, and the time is noted so the ping timer restarts.
  m_out += m_tls->Outgoing();
  m_tls->Outgoing().clear();
  m_lastSent = Clock::now();
}

// Sends what the socket takes now; the thread sends the rest when it can.
bool CServiceLink::FlushLocked() {
  // m_outStart marks how much of m_out the socket has taken, so no bytes are erased from the
  // front. A return of 0 means the socket would block now.
  while (m_out.size() > m_outStart) {
    int n = m_socket.Send(m_out.data() + m_outStart, m_out.size() - m_outStart);
    if (n < 0) return false;
    if (n == 0) break;
    m_outStart += size_t(n);
  }
  // The buffer is emptied only once fully sent, so it does not grow across rounds.
  if (m_outStart == m_out.size()) {
    m_out.clear();
    m_outStart = 0;
  }
  return true;
}

void CServiceLink::PostStatus(int code) {
  auto* rs = new _STRU_STATUS_CODE_RS;
  rs->nCode = code;
  m_delivery.Post(rs, 0);
}

void CServiceLink::PostLoginResult(int result) {
  auto* rs = new _STRU_LOGIN_RS;
  rs->nResult = result;
  m_delivery.Post(rs, 0);
}

// lost is true only when a served round failed while no stop was under way.
void CServiceLink::CloseLink(bool lost) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Whether the service took a message without a receipt is not known: it
  // is not sent twice.
  size_t unknown = m_unconfirmed.size() + m_retries.size();
  if (m_online && unknown) {
    VESK_LOG(LOG_ERROR, "link", "%u messages were not confirmed by the service before the link ended", unsigned(unknown));
    // The user hears of them when the link was lost, not when the client
    // ends it (quitting, logging in anew or turning to the built-in service).
    if (lost) {
      for (const auto& u : m_unconfirmed) PostNotSentLocked(u.second, _STRU_SEND_REFUSED::REASON_NO_RECEIPT);
      for (const tagUnconfirmed& u : m_retries) PostNotSentLocked(u, _STRU_SEND_REFUSED::REASON_NO_RECEIPT);
    }
  }
  // All link state is reset, so the next login numbers requests from zero again.
  m_online = false;
  m_socket.Close();
  m_tls.reset();
  m_out.clear();
  m_outStart = 0;
  m_requests = 0;
  m_unconfirmed.clear();
  m_retries.clear();
}

void CServiceLink::Run() {
  while (!m_stop) {
    tagLogin login;
    bool start = false;
    bool disconnect = false;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      // Stop sets the flag under this lock: read here, a stop that came
      // since the loop's test is not missed by the waits below.
      if (m_stop) break;
      // A pending login is taken before a disconnect, and its password is wiped here once copied
      // to the thread's local login.
      if (m_hasPending) {
        login = m_pending;
        Wipe(m_pending.password);
        m_hasPending = false;
        m_attempting = true;
        m_attempt.account = login.account;
        m_attempt.target = login.target;
        start = true;
      } else if (m_disconnect) {
        m_disconnect = false;
        disconnect = true;
      } else if (m_mode == IDLE) {
        // Idle, the thread sleeps until LogIn, Disconnect or Stop notifies it.
        m_wake.wait(lock);
        continue;
      } else if (m_mode == PROBING && Clock::now() < m_nextProbe) {
        m_wake.wait_until(lock, m_nextProbe);
        continue;
      }
    }
    if (disconnect) {
      CloseLink();
      m_mode = IDLE;
      continue;
    }
    if (start) {
      if (m_mode == ONLINE) CloseLink();  // a new login replaces the link quietly
      m_target = login.target;
      // The attempt blocks outside the lock, so callers can still queue a newer login or a stop
      // meanwhile.
      EAttempt result = Attempt(login);
      Wipe(login.password);
      {
        std::lock_guard<std::mutex> guard(m_lock);
        m_attempting = false;
      }
      if (result == ATTEMPT_ONLINE) {
        m_mode = ONLINE;
      } else if (result == ATTEMPT_NO_SERVICE && m_everOnline) {
        // After a lost link the client hears nothing: the service is looked for.
        m_mode = PROBING;
        m_probeDelayMs = m_t.probeFirstMs;
        m_nextProbe = Clock::now() + std::chrono::milliseconds(m_probeDelayMs);
      } else {
        m_mode = IDLE;
      }
      continue;
    }
    if (m_mode == ONLINE) {
      // Each round waits at most 100 ms for the socket, so queued logins, disconnects and stops
      // are noticed soon.
      if (!ServeRound(100)) {
        CloseLink(!m_stop);
        // After a kick (status 1403 or 1404 seen) or a stop, the service is not looked for again.
        if (m_kicked || m_stop) {
          m_mode = IDLE;
        } else {
          PostStatus(1400);  // everyone off-line
          PostStatus(1402);  // the user off-line, the client's repeat timer runs
          m_mode = PROBING;
          m_probeDelayMs = m_t.probeFirstMs;
          m_nextProbe = Clock::now() + std::chrono::milliseconds(m_probeDelayMs);
        }
      }
    } else if (m_mode == PROBING) {
      if (Probe()) {
        PostStatus(1401);  // the service is back: the client logs in again
        m_mode = IDLE;
      } else {
        // The delay doubles up to probeMaxMs: with a first delay of 1000 ms the probes follow
        // after 2000, then 4000 ms.
        m_probeDelayMs = std::min(m_probeDelayMs * 2, m_t.probeMaxMs);
        m_nextProbe = Clock::now() + std::chrono::milliseconds(m_probeDelayMs);
      }
    }
  }
  CloseLink();
}

// Only checks that the address accepts a connection within at most 3 s; the socket closes when it
// goes out of scope.
bool CServiceLink::Probe() {
  CTcpSocket probe;
  std::string error;
  bool viaProxy = m_target.proxy.type != PROXY_NONE;
  return probe.Connect(viaProxy ? m_target.proxy.host : m_target.host,
                       viaProxy ? m_target.proxy.port : m_target.port, std::min(m_t.connectTimeoutMs, 3000), error,
                       &m_stop);
}

// Sends what the TLS session wants to send, stops once it is open or failed, and otherwise waits
// for the service's bytes within one overall deadline.
bool CServiceLink::Handshake(CTcpSocket& socket, CTlsSession& tls, std::string& error) {
  auto end = Clock::now() + std::chrono::milliseconds(m_t.handshakeTimeoutMs);
  char buffer[4096];
  for (;;) {
    std::string& out = tls.Outgoing();
    if (!out.empty() && !socket.SendAll(out.data(), out.size(), m_t.handshakeTimeoutMs, &m_stop)) {
      error = "the service did not take the TLS handshake";
      return false;
    }
    out.clear();
    if (tls.State() == CTlsSession::OPEN) return true;
    if (tls.State() == CTlsSession::FAILED) {
      error = tls.Error();
      return false;
    }
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (left <= 0 || !socket.WaitReady(false, left, &m_stop)) {
      error = "the service did not answer the TLS handshake";
      return false;
    }
    // A return of 0 reads nothing and the loop waits again.
    int n = socket.Receive(buffer, sizeof buffer);
    if (n < 0) {
      error = "the service closed the link during the TLS handshake (does it speak TLS?)";
      return false;
    }
    if (n > 0) tls.Received(buffer, size_t(n));
  }
}

bool CServiceLink::SendSealed(CTcpSocket& socket, CTlsSession& tls, const std::string& plain, int timeoutMs) {
  if (!tls.Send(plain.data(), plain.size())) return false;
  std::string& out = tls.Outgoing();
  bool sent = socket.SendAll(out.data(), out.size(), timeoutMs, &m_stop);
  out.clear();
  return sent;
}

// Frames already buffered are returned first. False on an oversized frame, a timeout, a closed
// socket or a TLS error.
bool CServiceLink::ReadFrame(CTcpSocket& socket, CTlsSession& tls, tagFrame& frame, int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[4096];
  for (;;) {
    CFrameReader::EResult r = m_reader.Next(frame);
    if (r == CFrameReader::FRAME) return true;
    if (r == CFrameReader::TOO_LARGE) return false;
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (left <= 0 || !socket.WaitReady(false, left, &m_stop)) return false;
    int n = socket.Receive(buffer, sizeof buffer);
    if (n < 0 || !tls.Received(buffer, size_t(n))) return false;
    std::string plain;
    tls.TakePlain(plain);
    m_reader.Append(plain.data(), plain.size());
  }
}

// Bytes the TLS session must answer with are queued for sending. The plaintext is appended to the
// reader outside the lock, since only the thread reads it.
bool CServiceLink::TakeIn(const char* data, size_t size) {
  std::string plain;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_tls) return false;
    bool sound = m_tls->Received(data, size);
    m_tls->TakePlain(plain);
    m_out += m_tls->Outgoing();
    m_tls->Outgoing().clear();
    if (!sound) {
      VESK_LOG(LOG_ERROR, "link", "the link's TLS failed: %s", m_tls->Error().c_str());
      return false;
    }
  }
  m_reader.Append(plain.data(), plain.size());
  return true;
}

CServiceLink::EAttempt CServiceLink::Attempt(tagLogin& login) {
  // The account number is written back as text, so the greeting and the login proof both use the
  // same form.
  int64_t id = ImIdFromText(login.account.c_str());
  if (id <= 0) {
    VESK_LOG(LOG_ERROR, "login", "not sent: the account text is no account number");
    PostLoginResult(1);  // no such account can exist
    return ATTEMPT_REFUSED;
  }
  std::string accountText = ImIdText(id);
  const tagServiceTarget& t = login.target;
  bool viaProxy = t.proxy.type != PROXY_NONE;
  CTcpSocket socket;
  std::string error;
  // A fresh reader keeps bytes left from an earlier link from being read as frames of this one.
  m_reader = CFrameReader();
  bool connected = socket.Connect(viaProxy ? t.proxy.host : t.host, viaProxy ? t.proxy.port : t.port,
                                  m_t.connectTimeoutMs, error, &m_stop) &&
                   (!viaProxy || ProxyTunnel(socket, t.proxy, t.host, t.port, m_t.connectTimeoutMs, error, &m_stop));
  // Each way a login fails leaves its reason in the log; the answer to the
  // program stays the one a server gives.
  auto noService = [&](const char* why, int result = -1) {
    if (m_stop) return ATTEMPT_STOPPED;
    if (!m_everOnline) VESK_LOG(LOG_ERROR, "login", "%s", why);
    if (!m_everOnline) PostLoginResult(result);  // -1: "登录失败,请重新登录"
    return ATTEMPT_NO_SERVICE;
  };
  if (!connected) {
    // The program names the address it could not reach.
    std::string why = std::string("the service cannot be reached") + (viaProxy ? " through the proxy: " : ": ") + error;
    return noService(why.c_str(), _STRU_LOGIN_RS::RESULT_UNREACHABLE);
  }

  // The link is encrypted before anything of the login is sent, and only to
  // the service whose key is pinned.
  std::string where = t.host + ":" + std::to_string(t.port);
  if (!IsKeyPin(t.keyPin)) {
    VESK_LOG(LOG_ERROR, "login", "no key is pinned for the service %s (ServiceKeys.ini)", where.c_str());
    PostLoginResult(LOGIN_RESULT_NO_SERVICE_KEY);
    return ATTEMPT_REFUSED;
  }
  std::unique_ptr<CTlsSession> tls = NewTlsClientSession(t.keyPin);
  std::string tlsError;
  if (!tls || !Handshake(socket, *tls, tlsError)) {
    if (m_stop) return ATTEMPT_STOPPED;
    if (tls && tls->Failure() == CTlsSession::WRONG_KEY) {
      // Someone else answers at the service's address, or its key changed.
      VESK_LOG(LOG_ERROR, "login", "the service %s is not trusted: %s", where.c_str(), tlsError.c_str());
      PostLoginResult(LOGIN_RESULT_WRONG_SERVICE_KEY);
      return ATTEMPT_REFUSED;
    }
    std::string why = "no encrypted link to the service " + where + ": " + (tls ? tlsError : "no TLS");
    return noService(why.c_str());
  }

  // The client nonce is generated fresh for each login, and the login's auth message is built from
  // it.
  std::string clientNonce = SecureRandomHex(16);
  if (clientNonce.empty()) return noService("no random numbers for the handshake");
  CWireWriter hello;
  // The last byte is 1 only for status 1 and 0 for any other status.
  hello.Text(accountText).Text(clientNonce).U8(login.status == 1 ? 1 : 0);
  std::string frames;
  AppendFrame(frames, FRAME_HELLO, hello.Out());
  // A refusal answers the greeting or the proof: 1 unknown account, 2 wrong
  // password, 3 too many wrong passwords from here lately (nothing said of
  // this password).
  auto refused = [&](const tagFrame& answer) {
    CWireReader reader(answer.payload);
    uint32_t code = 2;
    reader.U32(code);
    VESK_LOG(LOG_ERROR, "login", "refused by the service (code %u)", static_cast<unsigned>(code));
    PostLoginResult(code == 1 ? 1 : code == 3 ? -1 : 2);
    return ATTEMPT_REFUSED;
  };
  tagFrame challenge;
  if (!SendSealed(socket, *tls, frames, m_t.handshakeTimeoutMs) ||
      !ReadFrame(socket, *tls, challenge, m_t.handshakeTimeoutMs))
    return noService("the service did not answer the greeting");
  if (challenge.kind == FRAME_REFUSED) return refused(challenge);
  if (challenge.kind != FRAME_CHALLENGE) return noService("the service did not answer the greeting with a challenge");
  CWireReader r(challenge.payload);
  std::string salt, serverNonce;
  uint32_t iterations = 0;
  // The challenge must hold nothing more than its three fields, with 1 to kMaxLoginIterations
  // iterations and a server nonce of at least 16 characters.
  if (!r.Text(salt, 256) || !r.U32(iterations) || !r.Text(serverNonce, 128) || !r.AtEnd() || iterations < 1 ||
      iterations > kMaxLoginIterations || serverNonce.size() < 16)
    return noService("the service's challenge is malformed");
  // The password is wiped as soon as the salted key is derived; only that key is used afterwards.
  Sha256Digest salted = SaltedPassword(salt, login.password, iterations);
  Wipe(login.password);
  std::string authMessage = LoginAuthMessage(accountText, clientNonce, serverNonce, salt, iterations);
  Sha256Digest proof = LoginClientProof(salted, authMessage);
  CWireWriter proofFrame;
  proofFrame.Bytes(proof.data(), proof.size());
  frames.clear();
  AppendFrame(frames, FRAME_PROOF, proofFrame.Out());
  tagFrame answer;
  if (!SendSealed(socket, *tls, frames, m_t.handshakeTimeoutMs) ||
      !ReadFrame(socket, *tls, answer, m_t.handshakeTimeoutMs))
    return noService("the service did not answer the proof");
  if (answer.kind == FRAME_REFUSED) return refused(answer);
  // The service proves it holds the keys of this account, too.
  Sha256Digest expected = LoginServerSignature(HmacSha256(salted, "Server Key"), authMessage);
  if (answer.kind != FRAME_WELCOME || answer.payload.size() != expected.size() ||
      !SameBytes(answer.payload.data(), expected.data(), expected.size())) {
    VESK_LOG(LOG_ERROR, "login", "the service could not prove that it holds this account's keys");
    PostLoginResult(-1);
    return ATTEMPT_REFUSED;
  }
  // A different account starts its stored-notice count anew, so its notices are not taken for
  // repeats.
  if (id != m_account) m_lastStored = 0;
  m_account = id;
  m_everOnline = true;
  m_kicked = false;
  m_lastHeard = Clock::now();
  // Only the fields shared with Send and the other callers are set under the lock.
  std::lock_guard<std::mutex> guard(m_lock);
  m_socket = std::move(socket);
  m_tls = std::move(tls);
  m_out.clear();
  m_outStart = 0;
  m_lastSent = Clock::now();
  m_requests = 0;
  m_unconfirmed.clear();
  m_retries.clear();
  m_online = true;
  return ATTEMPT_ONLINE;
}

// False on an oversized frame, a closed socket, a TLS failure, a failed flush, or silence from the
// service longer than silenceMs.
bool CServiceLink::ServeRound(int timeoutMs) {
  // Notices that came with the login's answer are already in the reader.
  tagFrame frame;
  for (;;) {
    CFrameReader::EResult r = m_reader.Next(frame);
    if (r == CFrameReader::TOO_LARGE) return false;
    if (r != CFrameReader::FRAME) break;
    HandleFrame(frame);
  }
  std::vector<tagPollItem> items(1);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    items[0].handle = m_socket.Handle();
    // The poll asks for writability only while output is waiting.
    items[0].wantWrite = m_out.size() > m_outStart;
  }
  PollSockets(items, timeoutMs);
  bool closed = false;
  if (items[0].readable) {
    char buffer[16384];
    // At most 64 reads per round, so one round cannot run on without end.
    for (int round = 0; round < 64; ++round) {
      int n = m_socket.Receive(buffer, sizeof buffer);
      if (n < 0) closed = true;  // what came before the close is still read
      if (n <= 0) break;
      m_lastHeard = Clock::now();
      if (!TakeIn(buffer, size_t(n))) {
        closed = true;
        break;
      }
      if (size_t(n) < sizeof buffer) break;  // drained for now
    }
    for (;;) {
      CFrameReader::EResult r = m_reader.Next(frame);
      if (r == CFrameReader::TOO_LARGE) return false;
      if (r != CFrameReader::FRAME) break;
      HandleFrame(frame);
    }
  }
  if (closed) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  // One acknowledgement per round carries the highest stored number shown so far.
  if (m_ackDue) {
    m_ackDue = false;
    CWireWriter ack;
    ack.U64(uint64_t(m_lastStored));
    QueueLocked(FRAME_STORED_ACK, ack.Out());
  }
  SendDueRetriesLocked();
  // When nothing has been sent for pingMs, a ping is queued.
  if (Clock::now() - m_lastSent > std::chrono::milliseconds(m_t.pingMs)) QueueLocked(FRAME_PING, "");
  if (!FlushLocked()) return false;
  return Clock::now() - m_lastHeard <= std::chrono::milliseconds(m_t.silenceMs);
}

void CServiceLink::HandleFrame(const tagFrame& frame) {
  // Frames of any other wire version are ignored.
  if (frame.version != kWireVersion) return;
  if (frame.kind == FRAME_RECORD) {
    _STRU_BASE* record = DecodeRecord(frame.payload.data(), frame.payload.size());
    if (!record) return;  // a notice this core cannot read is dropped
    if (auto* code = dynamic_cast<_STRU_STATUS_CODE_RS*>(record))
      if (code->nCode == 1403 || code->nCode == 1404) m_kicked = true;
    m_delivery.Post(record, 0);
  } else if (frame.kind == FRAME_STORED) {
    CWireReader r(frame.payload);
    uint64_t number = 0;
    if (!r.U64(number)) return;
    // The record follows the stored notice's 8-byte number in the payload.
    _STRU_BASE* record = DecodeRecord(r.Position(), r.Left());
    if (!record) return;
    m_ackDue = true;
    // A notice shown before (its acknowledgement was lost) is not shown twice.
    if (int64_t(number) <= m_lastStored) {
      delete record;
      return;
    }
    m_lastStored = int64_t(number);
    m_delivery.Post(record, 0);
  } else if (frame.kind == FRAME_RECEIPT) {
    OnReceipt(frame);
  } else if (frame.kind == FRAME_PING) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The pong echoes at most the first 16 bytes of the ping.
    QueueLocked(FRAME_PONG, frame.payload.substr(0, 16));
  }
}

}  // namespace corvan
