// Load generator for the service program: simulated clients on 127.0.0.1
// log in with the challenge-response login and send each other messages;
// every message carries its sender, number and send time, so the receivers
// count what was lost or came twice and measure the delivery latency. The
// senders count the service's receipts (taken, or refused with a code).
// Receivers acknowledge every kept notice, as clients do. Several threads
// (--threads, 4) each carry a share of the clients with one wait on their
// sockets, as the service's serving threads do; every phase is bounded in
// time. Prints
// "name: value" lines. Every link is TLS, as clients' are (--pin: the
// service's key; scripts/bench.sh reads it from the service's data folder).
//
// Three runs:
//  - delivery: of N accounts, every other one logs in and sends; receivers
//    are drawn from all N, so half of them are off line. The latency is that
//    of the messages delivered at once; afterwards the off-line half logs in
//    and reads what was kept for it, so nothing taken may be missing.
//  - saturation: M clients, all on line, send at a rate that doubles each
//    step until the service no longer delivers what is offered in time (or
//    its p99 passes 500 ms); the highest rate a step that kept up delivered
//    (its messages over its own time) is printed, and what that step offered.
//  - flood (off unless --flood names the members): the first account sends
//    picture pieces of 48 KiB into a group (--flood-group, whose members are
//    the accounts after it) at --flood-rate a second for --flood-seconds,
//    while the members are on line but read at most --flood-read-kib a
//    second each; then they read what is left at full speed. Prints the
//    service's memory (best from a service that ran nothing else before:
//    its peak is its whole life's), the links it ended, and the pieces
//    refused and delivered to each member.
//
//   service_bench PORT SERVICE_PID FIRST_ACCOUNT ACCOUNTS PASSWORD SALT_PREFIX
//                 [--delivery 10000] [--rate 10000] [--seconds 5]
//                 [--saturation 2000] [--from-rate 5000] [--step-seconds 3]
//                 [--flood 0] [--flood-group 900] [--flood-rate 90] [--flood-seconds 10]
//                 [--flood-read-kib 64] [--threads 4] --pin sha256:...
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ImIdText.h"
#include "LoginProof.h"
#include "NetSocket.h"
#include "PictureChunks.h"
#include "PictureName.h"
#include "TlsSession.h"
#include "WireCodec.h"

using namespace corvan;

namespace {

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Logins in progress at once; each link comes from an address of its own
// (127.1.x.y), as the service bounds links waiting for a login per address.
const size_t kLoginsInFlight = 64;

struct tagClient {
  enum EState { IDLE, CHALLENGE, WELCOME, LOGIN_NOTICES, ONLINE, DEAD };
  int64_t account = 0;
  CTcpSocket socket;
  std::unique_ptr<CTlsSession> tls;
  CFrameReader reader;
  std::string plain;  // frames to encrypt together
  std::string out;    // encrypted
  EState state = IDLE;
  std::string nonce;
  Clock::time_point nextSend;
  uint32_t sent = 0;                  // messages of this phase
  uint64_t requests = 0, base = 0;    // requests since the login; before this phase
  std::vector<uint8_t> receipt;       // per message: 0 none yet, 1 + code
  bool watchingWrite = false;
  size_t worker = 0;                  // the generator's thread that carries it
};

struct tagStats {
  uint64_t sent = 0, taken = 0, refused = 0, unanswered = 0;
  uint64_t receivedLive = 0, receivedLater = 0, duplicated = 0, lost = 0;
  std::map<uint32_t, uint64_t> refusedBy;  // receipt code
  std::vector<double> latenciesMs;
  void Add(const tagStats& o) {
    sent += o.sent, taken += o.taken, refused += o.refused, unanswered += o.unanswered;
    receivedLive += o.receivedLive, receivedLater += o.receivedLater, duplicated += o.duplicated, lost += o.lost;
    for (const auto& r : o.refusedBy) refusedBy[r.first] += r.second;
    latenciesMs.insert(latenciesMs.end(), o.latenciesMs.begin(), o.latenciesMs.end());
  }
};

// Seconds the calling thread has run, and has waited ready to run while
// other programs held every core (the scheduler's own account).
void ReadSchedStat(const std::string& path, double& run, double& wait) {
  std::ifstream in(path);
  unsigned long long runNs = 0, waitNs = 0;
  in >> runNs >> waitNs;
  run = double(runNs) / 1e9;
  wait = double(waitNs) / 1e9;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  size_t k = size_t(p / 100.0 * double(v.size() - 1) + 0.5);
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

// Resident memory of the service in MiB: now and at its peak.
void ServiceMemory(int pid, double& rss, double& peak) {
  rss = peak = 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) rss = atof(line.c_str() + 6) / 1024;
    if (line.rfind("VmHWM:", 0) == 0) peak = atof(line.c_str() + 6) / 1024;
  }
}

class CBench {
 public:
  CBench(uint16_t port, int64_t firstAccount, size_t accounts, const std::string& password,
         const std::string& saltPrefix, const std::string& pin, size_t threads)
      : m_port(port), m_pin(pin), m_first(firstAccount), m_password(password), m_saltPrefix(saltPrefix), m_clients(accounts),
        m_workers(std::max<size_t>(1, threads)) {
    for (size_t i = 0; i < m_clients.size(); ++i) m_clients[i].worker = i % m_workers.size();
    for (size_t k = 0; k < m_workers.size(); ++k) m_workers[k].reset(new tagWorker(k, accounts));
  }

  // Logs the clients in, a few at a time; false when not all of them got in
  // within the time.
  bool LogIn(const std::vector<size_t>& all, double limitSeconds, double& seconds) {
    auto start = Clock::now();
    std::atomic<bool> failed{false};
    Parallel([&](tagWorker& w, const std::vector<size_t>& who) {
      size_t next = 0;
      while (!failed && Seconds(Clock::now() - start) < limitSeconds) {
        size_t pending = 0, online = 0;
        for (size_t i : who) {
          tagClient::EState s = m_clients[i].state;
          pending += s == tagClient::CHALLENGE || s == tagClient::WELCOME || s == tagClient::LOGIN_NOTICES;
          online += s == tagClient::ONLINE;
        }
        if (online == who.size()) break;
        for (; next < who.size() && pending < kLoginsInFlight; ++next, ++pending)
          if (!Connect(w, who[next])) failed = true;
        Pump(w, 5);
      }
    }, all);
    seconds = Seconds(Clock::now() - start);
    for (size_t i : all)
      if (m_clients[i].state != tagClient::ONLINE) return false;
    return !failed;
  }

  // Each sender sends perSecond messages a second for seconds to receivers
  // drawn from accounts [0, receivers), himself excepted; then every
  // receipt, and when all receivers are on line every message taken, may
  // arrive (at most drainSeconds).
  void Send(const std::vector<size_t>& senders, size_t receivers, double perSecond, double seconds,
            double drainSeconds, bool allOnline, tagStats& stats) {
    m_into = &stats;
    m_live = true;
    auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / perSecond));
    auto start = Clock::now();
    for (size_t k = 0; k < senders.size(); ++k) {
      tagClient& c = m_clients[senders[k]];
      c.sent = 0;
      c.base = c.requests;
      c.receipt.clear();
      c.nextSend = start + std::chrono::duration_cast<Clock::duration>(interval * (double(k) / double(senders.size())));
    }
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto drainEnd = end + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(drainSeconds));
    uint64_t countedBefore = m_counted;
    std::atomic<uint64_t> taken{0};
    std::atomic<size_t> answered{0};
    Parallel([&](tagWorker& w, const std::vector<size_t>& mine) {
      std::mt19937 random(unsigned(12345 + w.index));
      std::uniform_int_distribution<size_t> pick(0, receivers - 2);
      while (Clock::now() < end) {
        Clock::time_point now = Clock::now();
        for (size_t i : mine) {
          tagClient& c = m_clients[i];
          for (int burst = 0; c.nextSend <= now && c.nextSend < end && burst < 4; ++burst) {
            size_t to = pick(random);
            if (to >= i) ++to;
            SendMessage(c, i, to);
            c.nextSend += interval;
            ++w.stats.sent;
          }
          SealPlain(w, c);
        }
        Pump(w, 1);
      }
      while (Clock::now() < drainEnd && !AllAnswered(mine)) Pump(w, 5);
      uint64_t mineTaken = 0;
      for (size_t i : mine)
        for (uint8_t r : m_clients[i].receipt) mineTaken += r == 1 + RECEIPT_TAKEN;
      taken += mineTaken;
      ++answered;
      // Every thread reads on until what all senders had taken arrived.
      while (allOnline && Clock::now() < drainEnd && (answered < m_workers.size() || m_counted - countedBefore < taken))
        Pump(w, 5);
      for (size_t i : mine)
        for (uint8_t r : m_clients[i].receipt) {
          if (r == 0) ++w.stats.unanswered;
          else if (r == 1 + RECEIPT_TAKEN) ++w.stats.taken;
          else {
            ++w.stats.refused;
            ++w.stats.refusedBy[r - 1u];
          }
        }
    }, senders);
    m_live = false;
  }

  // What a flood of pieces into a group did.
  struct tagFlood {
    uint64_t sent = 0;
    std::map<uint32_t, uint64_t> refusedBy;  // receipts the sender heard, by code
    std::vector<uint64_t> received;          // pieces each member got
    size_t ended = 0;                        // members whose link the service closed
    bool senderEnded = false;
    double mostRssMib = 0;                   // the service's memory, sampled as it ran
  };
  // The sender sends the pieces (wire forms, in turn) at perSecond for
  // seconds while each member reads at most readBytesPerSecond; then the
  // members read what is left at full speed, until nothing came for a
  // second (at most drainSeconds). On the calling thread alone.
  void Flood(size_t sender, const std::vector<size_t>& members, const std::vector<std::string>& pieces,
             double perSecond, double seconds, double readBytesPerSecond, double drainSeconds, int servicePid,
             tagFlood& result) {
    tagClient& s = m_clients[sender];
    result.received.assign(members.size(), 0);
    std::vector<double> budget(members.size(), 0);
    const uint64_t base = s.requests;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto drainEnd = end + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(drainSeconds));
    const uint64_t total = uint64_t(perSecond * seconds + 0.5);
    auto last = start, lastArrival = start, lastSample = start;
    auto countPieces = [](uint64_t& count) {
      return [&count](const tagFrame& f) {
        CWireReader r(f.payload);
        uint32_t command = 0;
        if (f.kind == FRAME_RECORD && r.U32(command) && command == _STRU_PICTURE_CHUNK::COMMAND) ++count;
      };
    };
    for (;;) {
      Clock::time_point now = Clock::now();
      const double elapsed = Seconds(now - last);
      last = now;
      const bool flooding = now < end;
      if (!flooding && (now >= drainEnd || Seconds(now - lastArrival) > 1.0)) break;
      // The sender: the pieces due by now, and the receipts of those refused.
      for (; flooding && result.sent < total && Seconds(now - start) * perSecond >= double(result.sent); ++result.sent) {
        AppendFrame(s.plain, FRAME_RECORD, pieces[result.sent % pieces.size()]);
        ++s.requests;
      }
      if (s.state != tagClient::DEAD) SealPlain(*m_workers[s.worker], s);
      ReadSome(s, SIZE_MAX, [&](const tagFrame& f) {
        CWireReader r(f.payload);
        uint64_t request = 0;
        uint32_t code = 0, wait = 0;
        if (f.kind == FRAME_RECEIPT && r.U64(request) && r.U32(code) && r.U32(wait) && request > base) ++result.refusedBy[code];
      });
      // The members: slowly while the flood lasts, then at full speed.
      for (size_t k = 0; k < members.size(); ++k) {
        tagClient& m = m_clients[members[k]];
        if (m.state == tagClient::DEAD) continue;
        budget[k] = flooding ? std::min(readBytesPerSecond, budget[k] + elapsed * readBytesPerSecond) : double(SIZE_MAX);
        size_t read = ReadSome(m, size_t(budget[k]), countPieces(result.received[k]));
        if (read) lastArrival = now;
        if (flooding) budget[k] -= double(read);
      }
      if (Seconds(now - lastSample) >= 0.1) {
        double rss = 0, peak = 0;
        ServiceMemory(servicePid, rss, peak);
        result.mostRssMib = std::max(result.mostRssMib, rss);
        lastSample = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(flooding ? 2 : 0));
    }
    for (size_t i : members) result.ended += m_clients[i].state == tagClient::DEAD;
    result.senderEnded = s.state == tagClient::DEAD;
  }

  // Reads for a while (at most seconds) until done holds.
  template <class F>
  void PumpUntil(double seconds, F done) {
    auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Parallel([&](tagWorker& w, const std::vector<size_t>&) {
      while (Clock::now() < end && !done()) Pump(w, 5);
    }, std::vector<size_t>());
  }

  // Taken messages of the senders that no receiver counted (after every
  // receiver read what was kept for him).
  uint64_t Missing(const std::vector<size_t>& senders) const {
    uint64_t n = 0;
    for (size_t i : senders) {
      const tagClient& c = m_clients[i];
      for (uint32_t k = 0; k < c.receipt.size(); ++k) {
        if (c.receipt[k] != 1 + RECEIPT_TAKEN) continue;
        bool seen = false;
        for (const auto& w : m_workers) seen = seen || (k < w->received[i].size() && w->received[i][k] != 0);
        n += !seen;
      }
    }
    return n;
  }
  // Messages counted so far (each once), on line or later.
  uint64_t Counted() const { return m_counted; }

  void Close(const std::vector<size_t>& who) {
    for (size_t i : who) {
      tagClient& c = m_clients[i];
      if (c.state != tagClient::DEAD && c.state != tagClient::IDLE) m_workers[c.worker]->poller.Remove(c.socket.Handle());
      c.socket.Close();
      c.reader = CFrameReader();
      c.plain.clear();
      c.out.clear();
      c.watchingWrite = false;
      c.state = tagClient::IDLE;
    }
  }
  void Forget() {
    for (auto& w : m_workers)
      for (auto& r : w->received) r.clear();
  }
  // Where what the threads count goes (each phase adds its count at its end).
  void SetStats(tagStats& stats) { m_into = &stats; }
  // Seconds the generator's threads ran and waited for a core, so far.
  double RunSeconds() const { return m_runNs / 1e9; }
  double WaitSeconds() const { return m_waitNs / 1e9; }

 private:
  // One thread of the generator: the clients whose number it is modulo the
  // threads, their poller, and what it counted.
  struct tagWorker {
    tagWorker(size_t number, size_t accounts) : index(number), received(accounts) {}
    size_t index;
    CSocketPoller poller;
    std::vector<CSocketPoller::tagEvent> events;
    std::map<std::string, Sha256Digest> salted;  // by salt and count: what a client may keep
    std::vector<std::vector<uint8_t>> received;  // per sender: times each number arrived here
    tagStats stats;                              // of the phase
  };

  // Runs body on every thread with its share of who; what they counted
  // goes to the phase's stats.
  template <class F>
  void Parallel(F body, const std::vector<size_t>& who) {
    std::vector<std::thread> threads;
    for (auto& w : m_workers) {
      threads.emplace_back([this, &w, &body, &who] {
        std::vector<size_t> mine;
        for (size_t i : who)
          if (m_clients[i].worker == w->index) mine.push_back(i);
        double run0 = 0, wait0 = 0, run1 = 0, wait1 = 0;
        ReadSchedStat("/proc/thread-self/schedstat", run0, wait0);
        body(*w, mine);
        ReadSchedStat("/proc/thread-self/schedstat", run1, wait1);
        m_runNs += uint64_t((run1 - run0) * 1e9);
        m_waitNs += uint64_t((wait1 - wait0) * 1e9);
      });
    }
    for (auto& t : threads) t.join();
    for (auto& w : m_workers) {
      if (m_into) m_into->Add(w->stats);
      w->stats = tagStats();
    }
  }

  bool Connect(tagWorker& w, size_t i) {
    tagClient& c = m_clients[i];
    c.account = m_first + int64_t(i);
    std::string error;
    std::string source = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    if (!c.socket.Connect("127.0.0.1", m_port, 5000, error, nullptr, source)) {
      fprintf(stderr, "bench: client %zu: %s\n", i, error.c_str());
      return false;
    }
    c.nonce = "bench-nonce-" + ImIdText(c.account) + "-0000";
    c.requests = c.base = 0;
    c.tls = NewTlsClientSession(m_pin);
    c.reader = CFrameReader();
    c.plain.clear();
    c.out.clear();
    c.state = tagClient::CHALLENGE;
    w.poller.Add(c.socket.Handle(), i, false);
    CWireWriter hello;
    hello.Text(ImIdText(c.account)).Text(c.nonce).U8(0);
    Seal(w, c, FRAME_HELLO, hello.Out());  // sent once the handshake is over
    return true;
  }

  bool AllAnswered(const std::vector<size_t>& senders) const {
    for (size_t i : senders)
      for (uint8_t r : m_clients[i].receipt)
        if (r == 0) return false;
    return true;
  }

  void SendMessage(tagClient& c, size_t from, size_t to) {
    _STRU_TEXT_CHAT chat;
    chat.i64UserId = m_first + int64_t(to);
    chat.strText = "b " + std::to_string(from) + " " + std::to_string(c.sent) + " " + std::to_string(NowNs());
    ++c.sent;
    ++c.requests;
    c.receipt.push_back(0);
    std::string wire;
    EncodeRecord(1207, &chat, wire);
    AppendFrame(c.plain, FRAME_RECORD, wire);  // sealed with the others of the burst
  }

  void Seal(tagWorker& w, tagClient& c, uint8_t kind, const std::string& payload) {
    AppendFrame(c.plain, kind, payload);
    SealPlain(w, c);
  }
  // The frames so far, encrypted together and sent.
  void SealPlain(tagWorker& w, tagClient& c) {
    if (c.plain.empty()) return;
    c.tls->Send(c.plain.data(), c.plain.size());
    c.plain.clear();
    TakeSealed(c);
    Flush(w, c);
  }
  void TakeSealed(tagClient& c) {
    c.out += c.tls->Outgoing();
    c.tls->Outgoing().clear();
  }

  void Flush(tagWorker& w, tagClient& c) {
    while (!c.out.empty()) {
      int n = c.socket.Send(c.out.data(), c.out.size());
      if (n <= 0) break;
      c.out.erase(0, size_t(n));
    }
    bool pending = !c.out.empty();
    if (pending != c.watchingWrite && c.state != tagClient::DEAD) {
      c.watchingWrite = pending;
      w.poller.SetWantWrite(c.socket.Handle(), uint64_t(&c - m_clients.data()), pending);
    }
  }

  // Reads at most most bytes of the client's link that are there now and
  // hands each whole frame to each; the bytes read.
  template <class F>
  size_t ReadSome(tagClient& c, size_t most, F each) {
    char buffer[65536];
    size_t total = 0;
    while (c.state != tagClient::DEAD && total < most) {
      int n = c.socket.Receive(buffer, std::min(sizeof buffer, most - total));
      if (n == 0) break;
      if (n < 0 || !c.tls->Received(buffer, size_t(n))) {
        c.state = tagClient::DEAD;
        m_workers[c.worker]->poller.Remove(c.socket.Handle());
        break;
      }
      total += size_t(n);
      std::string plain;
      c.tls->TakePlain(plain);
      c.reader.Append(plain.data(), plain.size());
    }
    tagFrame frame;
    while (c.reader.Next(frame) == CFrameReader::FRAME) each(frame);
    return total;
  }

  void Pump(tagWorker& w, int timeoutMs) {
    w.poller.Wait(w.events, timeoutMs);
    char buffer[65536];
    for (const CSocketPoller::tagEvent& e : w.events) {
      tagClient& c = m_clients[e.key];
      if (e.writable) Flush(w, c);
      if (!e.readable || c.state == tagClient::DEAD || c.state == tagClient::IDLE) continue;
      for (;;) {
        int n = c.socket.Receive(buffer, sizeof buffer);
        if (n < 0) {
          c.state = tagClient::DEAD;
          w.poller.Remove(c.socket.Handle());
          break;
        }
        if (n == 0) break;
        if (!c.tls->Received(buffer, size_t(n))) {
          fprintf(stderr, "bench: TLS failed: %s\n", c.tls->Error().c_str());
          c.state = tagClient::DEAD;
          w.poller.Remove(c.socket.Handle());
          break;
        }
        std::string plain;
        c.tls->TakePlain(plain);
        c.reader.Append(plain.data(), plain.size());
        TakeSealed(c);
        Flush(w, c);
        if (size_t(n) < sizeof buffer) break;  // drained: the poller tells when more comes
      }
      tagFrame frame;
      uint64_t lastStored = 0;
      while (c.reader.Next(frame) == CFrameReader::FRAME) Handle(w, c, frame, lastStored);
      if (lastStored) {  // one acknowledgement for everything kept that came in this round
        CWireWriter ack;
        ack.U64(lastStored);
        Seal(w, c, FRAME_STORED_ACK, ack.Out());
      }
    }
  }

  void Handle(tagWorker& w, tagClient& c, const tagFrame& frame, uint64_t& lastStored) {
    CWireReader r(frame.payload);
    if (frame.kind == FRAME_CHALLENGE && c.state == tagClient::CHALLENGE) {
      std::string salt, serverNonce;
      uint32_t iterations = 0;
      r.Text(salt);
      r.U32(iterations);
      r.Text(serverNonce);
      std::string account = ImIdText(c.account);
      Sha256Digest& salted = w.salted[salt + "/" + std::to_string(iterations)];
      if (salted == Sha256Digest{}) salted = SaltedPassword(salt, m_password, iterations);
      std::string message = LoginAuthMessage(account, c.nonce, serverNonce, salt, iterations);
      Sha256Digest proof = LoginClientProof(salted, message);
      Seal(w, c, FRAME_PROOF, std::string(reinterpret_cast<const char*>(proof.data()), proof.size()));
      c.state = tagClient::WELCOME;
    } else if (frame.kind == FRAME_WELCOME && c.state == tagClient::WELCOME) {
      c.state = tagClient::LOGIN_NOTICES;
    } else if (frame.kind == FRAME_REFUSED) {
      fprintf(stderr, "bench: account %lld refused\n", (long long)c.account);
      c.state = tagClient::DEAD;
    } else if (frame.kind == FRAME_RECEIPT) {
      uint64_t request = 0;
      uint32_t code = 0, wait = 0;
      if (r.U64(request) && r.U32(code) && r.U32(wait) && request > c.base && request - c.base <= c.receipt.size())
        c.receipt[request - c.base - 1] = uint8_t(1 + std::min<uint32_t>(code, 200));
    } else if (frame.kind == FRAME_RECORD) {
      std::unique_ptr<_STRU_BASE> record(DecodeRecord(frame.payload.data(), frame.payload.size()));
      if (record && record->nCommand == 1303 && c.state == tagClient::LOGIN_NOTICES) c.state = tagClient::ONLINE;
    } else if (frame.kind == FRAME_STORED) {
      uint64_t number = 0;
      if (!r.U64(number)) return;
      lastStored = std::max(lastStored, number);
      std::unique_ptr<_STRU_BASE> record(DecodeRecord(r.Position(), r.Left()));
      auto* chat = dynamic_cast<_STRU_TEXT_CHAT*>(record.get());
      if (chat) Count(w, *chat);
    }
  }

  // A receiver's messages all reach the thread that carries him, so that
  // thread alone sees one arrive twice.
  void Count(tagWorker& w, const _STRU_TEXT_CHAT& chat) {
    unsigned long long from = 0, number = 0;
    long long stamp = 0;
    if (!m_into || sscanf(chat.strText.c_str(), "b %llu %llu %lld", &from, &number, &stamp) != 3 ||
        from >= w.received.size())
      return;
    std::vector<uint8_t>& seen = w.received[from];
    if (number >= seen.size()) seen.resize(number + 1, 0);
    if (seen[number]++) {
      ++w.stats.duplicated;
      return;
    }
    ++m_counted;
    if (!m_live) {
      ++w.stats.receivedLater;
      return;
    }
    ++w.stats.receivedLive;
    w.stats.latenciesMs.push_back(double(NowNs() - stamp) / 1e6);
  }

  uint16_t m_port;
  std::string m_pin;
  int64_t m_first;
  std::string m_password, m_saltPrefix;
  std::vector<tagClient> m_clients;  // each touched by its thread alone while a phase runs
  std::vector<std::unique_ptr<tagWorker>> m_workers;
  tagStats* m_into = nullptr;
  bool m_live = false;  // messages counted now arrived while their phase ran (set between phases)
  std::atomic<uint64_t> m_counted{0};
  std::atomic<uint64_t> m_runNs{0}, m_waitNs{0};
};

// Seconds each thread of the service has run, and has waited ready to run
// while other programs held every core, so far (the scheduler's own
// account), by name: its main thread is the first serving thread, the
// others are named "serving 1"...; and the generator's threads together. A
// step's share of a core per serving thread shows whether they saturated;
// the wait shows how much the machine's other load held them back.
struct tagCpu {
  std::map<std::string, std::pair<double, double>> service;  // "serving_N" or "other": run, wait
  double serviceAll = 0;
  double benchRun = 0, benchWait = 0;
};
tagCpu CpuNow(int servicePid, const CBench& bench) {
  tagCpu c;
  std::string tasks = "/proc/" + std::to_string(servicePid) + "/task/";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::string comm;
      std::getline(std::ifstream(tasks + entry->d_name + "/comm"), comm);
      std::string name = atoi(entry->d_name) == servicePid ? "serving_0"
                         : comm.rfind("serving ", 0) == 0 ? "serving_" + comm.substr(8)
                                                           : "other";
      double run = 0, wait = 0;
      ReadSchedStat(tasks + entry->d_name + "/schedstat", run, wait);
      c.service[name].first += run;
      c.service[name].second += wait;
      c.serviceAll += run;
    }
    closedir(dir);
  }
  c.benchRun = bench.RunSeconds();
  c.benchWait = bench.WaitSeconds();
  return c;
}
void PrintCpu(const std::string& p, const tagCpu& from, const tagCpu& to, double seconds) {
  for (const auto& t : to.service) {
    auto before = from.service.count(t.first) ? from.service.at(t.first) : std::make_pair(0.0, 0.0);
    const char* what = t.first == "other" ? "other_threads" : t.first.c_str();
    printf("%sservice_%s_cpu_percent: %.0f\n", p.c_str(), what, 100 * (t.second.first - before.first) / seconds);
    printf("%sservice_%s_waiting_for_cpu_percent: %.0f\n", p.c_str(), what, 100 * (t.second.second - before.second) / seconds);
  }
  printf("%sservice_cpu_percent: %.0f\n", p.c_str(), 100 * (to.serviceAll - from.serviceAll) / seconds);
  printf("%sgenerator_cpu_percent: %.0f\n", p.c_str(), 100 * (to.benchRun - from.benchRun) / seconds);
  printf("%sgenerator_waiting_for_cpu_percent: %.0f\n", p.c_str(), 100 * (to.benchWait - from.benchWait) / seconds);
}

void PrintStats(const std::string& p, const tagStats& s, double seconds) {
  printf("%smessages_sent: %llu\n", p.c_str(), (unsigned long long)s.sent);
  printf("%soffered_per_s: %.0f\n", p.c_str(), double(s.sent) / seconds);
  printf("%staken: %llu\n", p.c_str(), (unsigned long long)s.taken);
  printf("%srefused: %llu\n", p.c_str(), (unsigned long long)s.refused);
  for (const auto& r : s.refusedBy) printf("%srefused_code_%u: %llu\n", p.c_str(), r.first, (unsigned long long)r.second);
  printf("%sunanswered: %llu\n", p.c_str(), (unsigned long long)s.unanswered);
  printf("%sdelivered_at_once: %llu\n", p.c_str(), (unsigned long long)s.receivedLive);
  printf("%sdelivered_later: %llu\n", p.c_str(), (unsigned long long)s.receivedLater);
  printf("%slost: %llu\n", p.c_str(), (unsigned long long)s.lost);
  printf("%sduplicated: %llu\n", p.c_str(), (unsigned long long)s.duplicated);
  printf("%slatency_p50_ms: %.2f\n", p.c_str(), Percentile(s.latenciesMs, 50));
  printf("%slatency_p99_ms: %.2f\n", p.c_str(), Percentile(s.latenciesMs, 99));
  printf("%slatency_max_ms: %.2f\n", p.c_str(), Percentile(s.latenciesMs, 100));
}

// The wire forms of the pieces of pictures of the largest size into a
// group, at least count of them (each picture named after its bytes, as a
// client names it).
std::vector<std::string> GroupPictureWires(int32_t group, size_t count) {
  std::vector<std::string> wires;
  for (size_t picture = 0; wires.size() < count; ++picture) {
    std::string bytes(kMaxPictureBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + picture);
    uint64_t digest = picturename::AddToDigest(picturename::kDigestStart, bytes.data(), bytes.size());
    CPictureOutbox outbox;
    outbox.Add(tagPictureTarget{0, group}, picturename::DigestHex(digest) + ".jpg", bytes);
    for (auto& piece : outbox.Take(kMaxPictureChunks)) {
      wires.emplace_back();
      EncodeRecord(_STRU_PICTURE_CHUNK::COMMAND, piece.get(), wires.back());
    }
  }
  return wires;
}

std::vector<size_t> Range(size_t from, size_t to, size_t step) {
  std::vector<size_t> v;
  for (size_t i = from; i < to; i += step) v.push_back(i);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    fprintf(stderr, "usage: service_bench PORT SERVICE_PID FIRST_ACCOUNT ACCOUNTS PASSWORD SALT_PREFIX "
                    "[--delivery 10000] [--rate 10000] [--seconds 5] [--saturation 2000] [--from-rate 5000] "
                    "[--step-seconds 3] [--flood 0] [--flood-group 900] [--flood-rate 90] [--flood-seconds 10] "
                    "[--flood-read-kib 64] [--threads 4] --pin sha256:...\n");
    return 2;
  }
  uint16_t port = uint16_t(atoi(argv[1]));
  int pid = atoi(argv[2]);
  size_t accounts = size_t(atol(argv[4]));
  size_t delivery = std::min<size_t>(10000, accounts), saturation = std::min<size_t>(2000, accounts);
  double rate = 10000, seconds = 5, fromRate = 5000, stepSeconds = 3;
  size_t threads = 4, flood = 0;
  int32_t floodGroup = 900;
  double floodRate = 90, floodSeconds = 10, floodReadKib = 64;
  std::string pin;
  for (int i = 7; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    double value = atof(argv[i + 1]);
    if (arg == "--pin") pin = argv[i + 1];
    if (arg == "--delivery") delivery = std::min(accounts, size_t(value));
    else if (arg == "--rate") rate = value;
    else if (arg == "--seconds") seconds = value;
    else if (arg == "--saturation") saturation = std::min(accounts, size_t(value));
    else if (arg == "--from-rate") fromRate = value;
    else if (arg == "--step-seconds") stepSeconds = value;
    else if (arg == "--threads") threads = std::max<size_t>(1, size_t(value));
    else if (arg == "--flood") flood = std::min(accounts - 1, size_t(value));
    else if (arg == "--flood-group") floodGroup = int32_t(value);
    else if (arg == "--flood-rate") floodRate = value;
    else if (arg == "--flood-seconds") floodSeconds = value;
    else if (arg == "--flood-read-kib") floodReadKib = value;
  }
  NetStartup();
  if (!IsKeyPin(pin)) {
    fprintf(stderr, "service_bench: --pin names the service's key (sha256:...)\n");
    return 2;
  }
  CBench bench(port, atoll(argv[3]), accounts, argv[5], argv[6], pin, threads);
  printf("generator_threads: %zu\n", threads);
  double rss = 0, peak = 0, loginSeconds = 0;
  ServiceMemory(pid, rss, peak);
  printf("service_rss_idle_mib: %.1f\n", rss);
  int status = 0;

  if (delivery >= 4) {
    std::string p = "delivery_" + std::to_string(delivery) + "_";
    std::vector<size_t> online = Range(0, delivery, 2), offline = Range(1, delivery, 2);
    tagStats stats;
    bench.SetStats(stats);
    if (!bench.LogIn(online, 120, loginSeconds)) {
      fprintf(stderr, "bench: not every client of the delivery run logged in\n");
      return 1;
    }
    printf("%sclients_on_line: %zu\n", p.c_str(), online.size());
    printf("%sclients_off_line: %zu\n", p.c_str(), offline.size());
    printf("%slogins_per_s: %.0f\n", p.c_str(), double(online.size()) / loginSeconds);
    // What a link logged in holds in the service (from its memory at rest).
    double rssOnline = 0;
    ServiceMemory(pid, rssOnline, peak);
    printf("%sservice_kib_per_link_on_line: %.1f\n", p.c_str(), (rssOnline - rss) * 1024 / double(online.size()));
    uint64_t countedBefore = bench.Counted();
    tagCpu cpuBefore = CpuNow(pid, bench);
    auto sendStart = Clock::now();
    bench.Send(online, delivery, rate / double(online.size()), seconds, 20, false, stats);
    double sendSeconds = Seconds(Clock::now() - sendStart);
    tagCpu cpuAfter = CpuNow(pid, bench);
    // Everybody logs in again and reads what was kept for him: the off-line
    // half, and the on-line half what was still under way when it left.
    bench.Close(online);
    std::vector<size_t> all = Range(0, delivery, 1);
    bool in = bench.LogIn(all, 240, loginSeconds);
    uint64_t expected = stats.taken;
    bench.PumpUntil(60, [&] { return bench.Counted() - countedBefore >= expected; });
    stats.lost = bench.Missing(online);
    bench.Close(all);
    PrintStats(p, stats, seconds);
    PrintCpu(p, cpuBefore, cpuAfter, sendSeconds);
    ServiceMemory(pid, rss, peak);
    printf("%sservice_peak_rss_mib: %.1f\n", p.c_str(), peak);
    fflush(stdout);
    if (!in || stats.lost || stats.duplicated) status = 1;
  }

  if (saturation >= 2) {
    std::string p = "saturation_" + std::to_string(saturation) + "_";
    std::vector<size_t> all = Range(0, saturation, 1);
    tagStats login;
    bench.SetStats(login);
    bench.Forget();
    if (!bench.LogIn(all, 120, loginSeconds)) {
      fprintf(stderr, "bench: not every client of the saturation run logged in\n");
      return 1;
    }
    double best = 0, bestOffered = 0;  // the most delivered a second in a step kept up with, and its offer
    std::string bestLoads;  // each serving thread's share of a core at that step
    for (double offered = fromRate; offered <= 1e6; offered *= 2) {
      tagStats stats;
      bench.Forget();
      auto start = Clock::now();
      tagCpu cpuBefore = CpuNow(pid, bench);
      bench.Send(all, saturation, offered / double(saturation), stepSeconds, 5, true, stats);
      double elapsed = Seconds(Clock::now() - start);
      tagCpu cpuAfter = CpuNow(pid, bench);
      double delivered = double(stats.receivedLive) / elapsed;
      double p99 = Percentile(stats.latenciesMs, 99);
      printf("%soffered_%.0f_delivered_per_s: %.0f\n", p.c_str(), offered, delivered);
      printf("%soffered_%.0f_latency_p99_ms: %.1f\n", p.c_str(), offered, p99);
      printf("%soffered_%.0f_refused: %llu\n", p.c_str(), offered, (unsigned long long)stats.refused);
      PrintCpu(p + "offered_" + std::to_string(int64_t(offered)) + "_", cpuBefore, cpuAfter, elapsed);
      // What one core would carry at this step's cost a message, whatever
      // else the machine runs meanwhile.
      double serviceCpu = cpuAfter.serviceAll - cpuBefore.serviceAll;
      printf("%soffered_%.0f_messages_per_service_cpu_s: %.0f\n", p.c_str(), offered,
             serviceCpu > 0 ? double(stats.receivedLive) / serviceCpu : 0.0);
      fprintf(stderr, "bench: step %.0f: sent %llu taken %llu delivered %llu unanswered %llu in %.1f s\n", offered,
              (unsigned long long)stats.sent, (unsigned long long)stats.taken, (unsigned long long)stats.receivedLive,
              (unsigned long long)stats.unanswered, elapsed);
      fflush(stdout);
      // Saturated: what was offered no longer arrives within the step (and a
      // second), or waits in queues (a p99 over half a second).
      bool kept = double(stats.receivedLive) >= 0.95 * double(stats.sent) && elapsed <= stepSeconds + 1 &&
                  stats.refused == 0 && p99 <= 500;
      if (kept && delivered > best) {
        best = delivered;
        bestOffered = offered;
        bestLoads.clear();
        for (const auto& t : cpuAfter.service) {
          if (t.first == "other") continue;
          double before = cpuBefore.service.count(t.first) ? cpuBefore.service.at(t.first).first : 0;
          bestLoads += (bestLoads.empty() ? "" : " ") + std::to_string(int(100 * (t.second.first - before) / elapsed + 0.5));
        }
      }
      if (!kept) break;
    }
    printf("%smessages_per_s: %.0f\n", p.c_str(), best);
    printf("%smessages_per_s_step_offered: %.0f\n", p.c_str(), bestOffered);
    printf("%sserving_threads_cpu_percent: %s\n", p.c_str(), bestLoads.c_str());
    bench.Close(all);
    ServiceMemory(pid, rss, peak);
    printf("%sservice_peak_rss_mib: %.1f\n", p.c_str(), peak);
  }

  if (flood >= 1) {
    std::string p = "flood_" + std::to_string(flood) + "_";
    std::vector<size_t> members = Range(1, flood + 1, 1), all = Range(0, flood + 1, 1);
    tagStats login;
    bench.SetStats(login);
    if (!bench.LogIn(all, 120, loginSeconds)) {
      fprintf(stderr, "bench: not every client of the flood run logged in\n");
      return 1;
    }
    std::vector<std::string> pieces = GroupPictureWires(floodGroup, size_t(floodRate * floodSeconds + 0.5));
    double before = 0;
    ServiceMemory(pid, before, peak);
    CBench::tagFlood f;
    bench.Flood(0, members, pieces, floodRate, floodSeconds, floodReadKib * 1024, 30, pid, f);
    ServiceMemory(pid, rss, peak);
    std::vector<uint64_t> got = f.received;
    std::sort(got.begin(), got.end());
    uint64_t refused = 0;
    for (const auto& r : f.refusedBy) refused += r.second;
    printf("%smembers_reading: %zu\n", p.c_str(), members.size());
    printf("%spieces_per_s: %.0f\n", p.c_str(), floodRate);
    printf("%spiece_kib: %zu\n", p.c_str(), kPictureChunkBytes >> 10);
    printf("%sseconds: %.0f\n", p.c_str(), floodSeconds);
    printf("%smember_reads_kib_per_s: %.0f\n", p.c_str(), floodReadKib);
    printf("%spieces_sent: %llu\n", p.c_str(), (unsigned long long)f.sent);
    printf("%spieces_refused: %llu\n", p.c_str(), (unsigned long long)refused);
    for (const auto& r : f.refusedBy) printf("%spieces_refused_code_%u: %llu\n", p.c_str(), r.first, (unsigned long long)r.second);
    printf("%spieces_delivered_per_member_min: %llu\n", p.c_str(), (unsigned long long)got.front());
    printf("%spieces_delivered_per_member_median: %llu\n", p.c_str(), (unsigned long long)got[got.size() / 2]);
    printf("%spieces_delivered_per_member_max: %llu\n", p.c_str(), (unsigned long long)got.back());
    printf("%smember_links_ended: %zu\n", p.c_str(), f.ended);
    printf("%ssender_link_ended: %d\n", p.c_str(), f.senderEnded ? 1 : 0);
    printf("%sservice_rss_before_mib: %.1f\n", p.c_str(), before);
    printf("%sservice_most_rss_mib: %.1f\n", p.c_str(), f.mostRssMib);
    printf("%sservice_peak_rss_mib: %.1f\n", p.c_str(), peak);
    fflush(stdout);
    bench.Close(all);
  }
  return status;
}
