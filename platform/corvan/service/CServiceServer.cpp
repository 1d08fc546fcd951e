#include "CServiceServer.h"

#include <algorithm>
#include <cctype>

#include "ImIdText.h"
#include "Scrivel.h"
#include "SecureRandom.h"

namespace corvan {
namespace {

const int kListenerRestMs = 50;              // no descriptor left: the listener rests
const size_t kMinNonce = 16, kMaxNonce = 128;

// The canonical decimal text of an id, and nothing else.
bool ParseAccount(const std::string& text, int64_t& id) {
  if (text.empty() || text.size() > 19) return false;
  for (char c : text)
    if (!isdigit(static_cast<unsigned char>(c))) return false;
  id = ImIdFromText(text.c_str());
  return id > 0 && ImIdText(id) == text;
}

}  // namespace

CServiceServer::CServiceServer(CServiceStore& store, const CTlsServiceKey& key, const tagServiceLimits& limits)
    : m_limits(limits),
      m_store(store),
      m_key(key),
      m_logic(store, *this, limits.queue),
      m_throttle(limits),
      m_lastSweep(Clock::now()) {
  m_throttle.SetAddressSource([this](int64_t account) {
    uint64_t failures = m_store.Database().Failures();
    std::vector<std::string> addresses = m_store.LoginAddresses(account);
    LogStoreFailure("account " + std::to_string(account) + ": the addresses it logged in from", failures);
    return addresses;
  });
  for (size_t i = 0; i < std::max<size_t>(1, limits.servingThreads); ++i) {
    m_servings.emplace_back(new tagServing);
    m_servings.back()->index = i;
  }
}

CServiceServer::~CServiceServer() {
  while (!m_timers.empty()) {
    delete m_timers.top().record;
    m_timers.pop();
  }
}

bool CServiceServer::PrepareServings(std::string& error) {
  for (auto& s : m_servings) {
    if (s->wake.Handle() != -1) continue;
    if (!s->wake.Open() || !s->poller.Add(s->wake.Handle(), kWakeKey, false)) {
      s->wake.Close();
      error = "cannot make a serving thread's wake-up socket";
      return false;
    }
  }
  return true;
}

bool CServiceServer::Listen(const std::string& address, uint16_t port, std::string& error) {
  if (!PrepareServings(error) || !m_listener.Listen(address, port, error)) return false;
  if (!m_servings[0]->poller.Add(m_listener.Handle(), kListenerKey, false)) {
    error = "cannot watch the listening socket";
    m_listener.Close();
    return false;
  }
  return true;
}

bool CServiceServer::UseWriterThread(std::string& error) {
  // The first serving thread hands over what the writer committed.
  if (!PrepareServings(error)) return false;
  CWakeSocket& wake = m_servings[0]->wake;
  return m_logic.Queue().StartWriter([&wake] { wake.Signal(); }, error);
}

CServiceServer::tagLink* CServiceServer::Find(SessionId id) {
  auto it = m_links.find(id);
  return it == m_links.end() ? nullptr : it->second.get();
}

int CServiceServer::MsToNextTimer(int timeoutMs) const {
  Clock::time_point now = Clock::now();
  auto msTo = [now](Clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count();
    return ms < 0 ? 0 : ms;
  };
  long long wait = timeoutMs;
  if (!m_timers.empty()) wait = std::min<long long>(wait, msTo(m_timers.top().due));
  if (m_listenerPaused) wait = std::min<long long>(wait, msTo(m_listenerResumes));
  return int(wait);
}

void CServiceServer::FirstThreadDuties(bool listenerReady) {
  if (m_listenerPaused && Clock::now() >= m_listenerResumes) {
    m_listenerPaused = !m_servings[0]->poller.Add(m_listener.Handle(), kListenerKey, false);
    if (m_listenerPaused) m_listenerResumes = Clock::now() + std::chrono::milliseconds(kListenerRestMs);
  }
  if (listenerReady && !m_listenerPaused) AcceptAll();
  FireTimers();
  if (m_logic.Queue().IsThreaded()) m_logic.DeliverCommitted();
  if (Clock::now() - m_lastSweep > std::chrono::seconds(1)) {
    m_lastSweep = Clock::now();
    CheckTimeouts();
    StoreProvenLogins();
  }
}

std::string CServiceServer::AddressOf(SessionId session) {
  auto l = m_links.find(session);
  if (l == m_links.end()) return std::string();
  const std::string& peer = l->second->peer;
  return peer.substr(0, peer.rfind(':'));
}

void CServiceServer::AcceptAll() {
  for (int n = 0; n < 256 && !m_listenerPaused; ++n) {
    std::string peer;
    bool exhausted = false;
    CTcpSocket socket = m_listener.Accept(&peer, &exhausted);
    if (!socket.IsValid()) {
      // No descriptor left: the oldest links not logged in make room, and
      // the listener rests instead of being reported ready again and again.
      if (exhausted) {
        ++m_counters.acceptPauses;
        for (int i = 0; i < 8 && !m_unauthenticated.empty(); ++i) CloseOldestUnauthenticated(m_unauthenticated);
        PauseListener();
      }
      return;
    }
    if (m_links.size() >= m_limits.maxLinks) continue;  // closed at once
    std::string address = peer.substr(0, peer.rfind(':'));
    // A new link not logged in makes the oldest one of its address, or of
    // all, go: whoever holds links open without logging in only delays
    // himself.
    // (A closed link leaves its address's set, which goes once empty: looked up anew each time.)
    for (;;) {
      auto at = m_unauthenticatedAt.find(address);
      if (at == m_unauthenticatedAt.end() || at->second.size() < std::max<size_t>(1, m_limits.maxUnauthenticatedPerAddress) ||
          !CloseOldestUnauthenticated(at->second))
        break;
    }
    while (m_unauthenticated.size() >= std::max<size_t>(1, m_limits.maxUnauthenticated) &&
           CloseOldestUnauthenticated(m_unauthenticated)) {
    }
    std::unique_ptr<tagLink> link(new tagLink);
    link->id = m_nextId++;
    link->serving = m_servings[m_nextServing++ % m_servingsRunning].get();
    link->socket = std::move(socket);
    link->peer = peer;
    link->address = address;
    link->opened = link->lastHeard = link->tokensAt = Clock::now();
    link->tokens = m_limits.requestBurst;
    link->reader.SetLimit(m_limits.maxLoginFrame);
    link->tls = NewTlsServerSession(m_key);
    if (!link->tls || link->tls->State() == CTlsSession::FAILED) continue;  // closed at once
    ++m_counters.accepted;
    m_unauthenticated.insert(link->id);
    m_unauthenticatedAt[address].insert(link->id);
    // Its thread watches it from its next round on.
    link->serving->arrivals.push_back(link.get());
    Wake(*link->serving);
    m_links[link->id] = std::move(link);
  }
}

bool CServiceServer::CloseOldestUnauthenticated(const std::set<SessionId>& among) {
  tagLink* oldest = among.empty() ? nullptr : Find(*among.begin());
  if (!oldest) return false;
  ++m_counters.closedForCrowding;
  Close(*oldest);  // among may be gone now
  return true;
}

void CServiceServer::PauseListener() {
  if (m_listenerPaused) return;
  m_servings[0]->poller.Remove(m_listener.Handle());
  m_listenerPaused = true;
  m_listenerResumes = Clock::now() + std::chrono::milliseconds(kListenerRestMs);
}

void CServiceServer::Authenticated(tagLink& link) {
  if (!link.unauthenticated) return;
  link.unauthenticated = false;
  m_unauthenticated.erase(link.id);
  auto at = m_unauthenticatedAt.find(link.address);
  if (at == m_unauthenticatedAt.end()) return;
  at->second.erase(link.id);
  if (at->second.empty()) m_unauthenticatedAt.erase(at);
}

void CServiceServer::HandleFrame(tagLink& link, const tagFrame& frame) {
  ++m_counters.frames;
  link.lastHeard = Clock::now();
  if (frame.version != kWireVersion) {
    ++m_counters.unknown;
    Garbage(link);
    return;
  }
  switch (link.state) {
    case AWAIT_HELLO:
    case AWAIT_PROOF:
      // Before the login only the login's own frames; anything else ends it.
      if (frame.kind == FRAME_HELLO && link.state == AWAIT_HELLO) {
        OnHello(link, frame);
      } else if (frame.kind == FRAME_PROOF && link.state == AWAIT_PROOF) {
        OnProof(link, frame);
      } else {
        ++m_counters.unknown;
        ++m_counters.closedForGarbage;
        Close(link);
      }
      return;
    case ONLINE:
      // Acknowledgements are not counted against the rate: one lost would
      // hold back what waits for the client.
      if (frame.kind == FRAME_RECORD) ++link.requests;
      if (frame.kind != FRAME_STORED_ACK && frame.kind != FRAME_PONG && !TakeToken(link)) {
        ++m_counters.limited;
        // A request over the rate is refused aloud; the client may send it again later.
        if (frame.kind == FRAME_RECORD)
          Receipt(link.id, link.requests, RECEIPT_TOO_FAST, uint32_t(1000.0 / m_limits.requestsPerSecond) + 1);
        return;
      }
      switch (frame.kind) {
        case FRAME_RECORD:
          OnRecord(link, frame);
          return;
        case FRAME_STORED_ACK: {
          CWireReader r(frame.payload);
          uint64_t number = 0;
          if (r.U64(number) && r.AtEnd()) {
            m_logic.AckStored(link.id, int64_t(number));
          } else {
            ++m_counters.malformed;
            Garbage(link);
          }
          return;
        }
        case FRAME_PING:
          Queue(link, FRAME_PONG, frame.payload.substr(0, 16));
          return;
        case FRAME_PONG:
          return;
        default:
          ++m_counters.unknown;
          Garbage(link);
          return;
      }
    case DRAINING:
    case CLOSING:
      return;
  }
}

void CServiceServer::OnHello(tagLink& link, const tagFrame& frame) {
  CWireReader r(frame.payload);
  std::string account, clientNonce;
  uint8_t status = 0;
  if (!r.Text(account, 32) || !r.Text(clientNonce, kMaxNonce) || !r.U8(status) || !r.AtEnd() ||
      clientNonce.size() < kMinNonce || !ParseAccount(account, link.account)) {
    ++m_counters.malformed;
    ++m_counters.closedForGarbage;
    Close(link);
    return;
  }
  link.loginStatus = status == 1 ? 1 : 0;
  // An address, or guessing at an account, that went too far hears so
  // before anything is checked.
  if (!m_throttle.MayTry(link.address, link.account)) {
    ++m_counters.throttledLogins;
    Refuse(link, CServiceLogic::LOGIN_TOO_MANY_FAILURES);
    return;
  }
  EndOlderChallenges(link);
  uint64_t failures = m_store.Database().Failures();
  link.knownAccount = m_store.LoginKeys(link.account, link.keys);
  LogStoreFailure("account " + account + ": the login's keys", failures);  // it goes on as for an unknown account
  if (!link.knownAccount) {
    // An unknown account gets a challenge like any other, so answers do not
    // tell which accounts exist; its proof can never match.
    Sha256Digest fake = HmacSha256(m_store.Secret().data(), m_store.Secret().size(), account.data(), account.size());
    link.keys = tagLoginKeys();
    link.keys.salt = HexOf(fake.data(), 8);
  }
  std::string serverNonce = SecureRandomHex(16);
  if (serverNonce.empty()) {
    Close(link);
    return;
  }
  link.authMessage = LoginAuthMessage(account, clientNonce, serverNonce, link.keys.salt, link.keys.iterations);
  CWireWriter w;
  w.Text(link.keys.salt).U32(link.keys.iterations).Text(serverNonce);
  Queue(link, FRAME_CHALLENGE, w.Out());
  link.state = AWAIT_PROOF;
  link.challenged = Clock::now();
}

void CServiceServer::EndOlderChallenges(tagLink& link) {
  auto at = m_unauthenticatedAt.find(link.address);
  if (at == m_unauthenticatedAt.end()) return;
  std::set<SessionId> waiting;  // oldest first
  for (SessionId id : at->second) {
    tagLink* other = Find(id);
    if (other && other != &link && other->state == AWAIT_PROOF && other->account == link.account)
      waiting.insert(id);
  }
  while (!waiting.empty() && waiting.size() + 1 > std::max<size_t>(1, m_limits.challengesPerAccount)) {
    CloseOldestUnauthenticated(waiting);
    waiting.erase(waiting.begin());
  }
}

void CServiceServer::StoreProvenLogins() {
  if (m_provenLogins.empty()) return;
  uint64_t failures = m_store.Database().Failures();
  m_store.NoteLoginAddresses(m_provenLogins, CLoginThrottle::kKnownAddresses);
  LogStoreFailure("the addresses of " + std::to_string(m_provenLogins.size()) + " logins", failures);
  m_provenLogins.clear();
}

void CServiceServer::LogStoreFailure(const std::string& what, uint64_t since) {
  if (m_store.Database().Failures() != since)
    WriteLog(LOG_ERROR, "service", "%s: the store failed: %s", what.c_str(), m_store.Database().LastFailure().c_str());
}

void CServiceServer::OnProof(tagLink& link, const tagFrame& frame) {
  Sha256Digest proof;
  CWireReader r(frame.payload);
  bool wellFormed = r.Bytes(proof.data(), proof.size()) && r.AtEnd();
  bool proven = wellFormed && link.knownAccount && VerifyLoginProof(link.keys, link.authMessage, proof);
  // The account's try is spent by a proof only, whether it is checked or not.
  CLoginThrottle::EBudget budget = m_throttle.Admit(link.address, link.account);
  if (budget == CLoginThrottle::NO_BUDGET) {
    ++m_counters.throttledLogins;
    Refuse(link, CServiceLogic::LOGIN_TOO_MANY_FAILURES);
    return;
  }
  if (!proven) {
    // An unknown account counts too: guessing spread over accounts is guessing.
    m_throttle.Failed(link.address);
    Refuse(link, CServiceLogic::LOGIN_WRONG_PASSWORD);
    return;
  }
  m_throttle.Succeeded(link.address, link.account, budget);
  m_provenLogins.emplace_back(link.account, link.address);
  Sha256Digest signature = LoginServerSignature(link.keys.serverKey, link.authMessage);
  link.authMessage.clear();
  CWireWriter w;
  w.Bytes(signature.data(), signature.size());
  Queue(link, FRAME_WELCOME, w.Out());
  if (link.state == CLOSING) return;
  Authenticated(link);
  // On the link's own thread: from now on its frames are split before the lock.
  link.reader.SetLimit(kMaxFramePayload);
  link.framesOutside = true;
  link.state = ONLINE;
  link.sessionOpen = true;
  ++m_counters.logins;
  m_logic.OpenSession(link.id, link.account, link.loginStatus);
}

void CServiceServer::OnRecord(tagLink& link, const tagFrame& frame) {
  int command = 0;
  std::unique_ptr<_STRU_BASE> record(DecodeRecord(frame.payload.data(), frame.payload.size(), &command));
  if (!record) {
    ++m_counters.malformed;
    Garbage(link);
    return;
  }
  m_requestLink = link.id;
  m_requestAccount = link.account;
  if (!m_logic.HandleRequest(link.id, command, record.get(), link.requests)) ++m_counters.ignored;
  m_requestLink = 0;
  m_requestAccount = 0;
}

// The answer to a login that does not go on; the link closes once it is sent.
void CServiceServer::Refuse(tagLink& link, uint32_t code) {
  ++m_counters.refusedLogins;
  CWireWriter w;
  w.U32(code);
  Queue(link, FRAME_REFUSED, w.Out());
  link.authMessage.clear();
  link.knownAccount = false;
  Drain(link);
}

void CServiceServer::Drain(tagLink& link) {
  link.closeWhenFlushed = true;
  if (link.state == CLOSING) return;
  if (link.state != DRAINING) link.drainSince = Clock::now();
  link.state = DRAINING;
  WakeFor(link);  // its thread sends what waits, then closes the link
}

bool CServiceServer::TakeToken(tagLink& link) {
  Clock::time_point now = Clock::now();
  double seconds = std::chrono::duration<double>(now - link.tokensAt).count();
  link.tokensAt = now;
  link.tokens += seconds * m_limits.requestsPerSecond;
  if (link.tokens > m_limits.requestBurst) link.tokens = m_limits.requestBurst;
  if (link.tokens < 1) return false;
  link.tokens -= 1;
  return true;
}

void CServiceServer::Garbage(tagLink& link) {
  if (++link.garbage >= m_limits.garbageLimit) {
    ++m_counters.closedForGarbage;
    Close(link);
  }
}

void CServiceServer::Queue(tagLink& link, uint8_t kind, const std::string& payload) {
  if (link.state == CLOSING) return;
  AppendFrame(link.plain, kind, payload);
  if (link.unsent.load(std::memory_order_relaxed) + link.plain.size() > m_limits.maxPendingBytes) {
    ++m_counters.closedForBacklog;
    Close(link);
    return;
  }
  if (link.serving != m_holder) ++m_counters.framesAcross;
  WakeFor(link);
}

void CServiceServer::WakeFor(tagLink& link) {
  if (!link.sealQueued) {
    link.sealQueued = true;
    link.serving->toSeal.push_back(link.id);
  }
  Wake(*link.serving);
}

void CServiceServer::Wake(tagServing& s) {
  // The thread that holds the lock takes its own before it lets go, and
  // wakes the others once it has let go.
  if (&s == m_holder || s.woken) return;
  s.woken = true;
  if (m_holder) m_holder->toWake.push_back(&s);
  else s.wake.Signal();  // a call from outside the rounds
}

void CServiceServer::Close(tagLink& link) {
  if (link.state == CLOSING) return;
  Authenticated(link);  // no longer among the links waiting for a login
  link.state = CLOSING;
  m_fromOthers -= link.others.Bytes();
  link.others = CLinkShares();
  ++m_counters.closed;
  // Its thread closes the socket, and the link leaves the logic then.
  link.serving->closed.push_back(link.id);
  Wake(*link.serving);
}

void CServiceServer::CheckTimeouts() {
  Clock::time_point now = Clock::now();
  // Links not logged in, oldest first, until one still has time.
  while (!m_unauthenticated.empty()) {
    tagLink* link = Find(*m_unauthenticated.begin());
    if (link && now - link->opened <= std::chrono::milliseconds(m_limits.loginTimeoutMs)) break;
    ++m_counters.closedForTimeout;
    if (link) Close(*link);
    else m_unauthenticated.erase(m_unauthenticated.begin());
  }
  for (auto& entry : m_links) {
    tagLink& link = *entry.second;
    // A link that does not read what it is sent before it closes is not waited for long either.
    bool late = (link.state == ONLINE && now - link.lastHeard > std::chrono::milliseconds(m_limits.idleTimeoutMs)) ||
                (link.state == AWAIT_PROOF &&
                 now - link.challenged > std::chrono::milliseconds(m_limits.challengeTimeoutMs)) ||
                (link.state == DRAINING && now - link.drainSince > std::chrono::milliseconds(m_limits.loginTimeoutMs));
    if (late) {
      ++m_counters.closedForTimeout;
      Close(link);
    }
  }
}

void CServiceServer::FireTimers() {
  Clock::time_point now = Clock::now();
  while (!m_timers.empty() && m_timers.top().due <= now) {
    tagTimer t = m_timers.top();
    m_timers.pop();
    Deliver(t.session, t.record, 0);
  }
}

bool CServiceServer::Deliver(SessionId to, _STRU_BASE* record, int delayMs) {
  std::unique_ptr<_STRU_BASE> owned(record);
  if (!record) return true;
  if (delayMs > 0) {
    m_timers.push(tagTimer{Clock::now() + std::chrono::milliseconds(delayMs), m_timerSequence++, to, owned.release()});
    Wake(*m_servings[0]);  // its wait ends by the new timer
    return true;
  }
  tagLink* link = Find(to);
  std::string wire;
  if (!link || link->state != ONLINE || !EncodeRecord(record->nCommand, record, wire)) return true;
  // What another link's request gives this one waits within its sender's share.
  if (m_requestLink && m_requestLink != to) {
    // Within half of what may wait for a link at all, so others never get it closed.
    size_t all = std::min(m_limits.othersBytes, m_limits.maxPendingBytes / 2);
    size_t bytes = wire.size() + kFrameHeaderSize;
    if (!link->others.Take(m_requestAccount, bytes, std::min(m_limits.senderShareBytes, all), all)) {
      ++m_counters.droppedForShare;
      return false;
    }
    m_fromOthers += bytes;
    m_counters.mostFromOthers = std::max<uint64_t>(m_counters.mostFromOthers, m_fromOthers);
  }
  Queue(*link, FRAME_RECORD, wire);
  return true;
}

bool CServiceServer::DeliverStored(SessionId to, int64_t number, const std::string& wire) {
  tagLink* link = Find(to);
  if (!link || link->state != ONLINE) return false;
  CWireWriter w;
  w.U64(uint64_t(number));
  w.Out() += wire;
  Queue(*link, FRAME_STORED, w.Out());
  return false;  // forgotten once the client acknowledges it
}

void CServiceServer::Receipt(SessionId to, uint64_t request, uint32_t code, uint32_t retryMs) {
  tagLink* link = Find(to);
  if (!link || link->state != ONLINE) return;
  CWireWriter w;
  w.U64(request).U32(code).U32(retryMs);
  Queue(*link, FRAME_RECEIPT, w.Out());
}

void CServiceServer::EndSession(SessionId session) {
  tagLink* link = Find(session);
  if (!link) return;
  link->sessionOpen = false;
  Drain(*link);
}

}  // namespace corvan
