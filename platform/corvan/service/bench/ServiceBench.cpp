// Load generator for the service program: N simulated clients on 127.0.0.1
// log in with the challenge-response login and send each other messages at a
// fixed rate; every message carries its sender, number and send time, so the
// receivers count what was lost or came twice and measure the delivery
// latency. One thread, one wait on every socket; every phase is bounded in
// time. Prints "name: value" lines.
//
//   service_bench PORT SERVICE_PID FIRST_ACCOUNT PASSWORD SALT_PREFIX
//                 [--clients 100,1000] [--rate 10] [--seconds 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ImIdText.h"
#include "LoginProof.h"
#include "NetSocket.h"
#include "WireCodec.h"

using namespace corvan;

namespace {

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct tagClient {
  enum EState { CONNECTING, CHALLENGE, WELCOME, LOGIN_NOTICES, ONLINE, DEAD };
  int64_t account = 0;
  CTcpSocket socket;
  CFrameReader reader;
  std::string out;
  EState state = CONNECTING;
  std::string nonce, authMessage;
  Clock::time_point nextSend;
  uint32_t sent = 0;
  bool watchingWrite = false;
};

struct tagRun {
  size_t clients = 0;
  double loginSeconds = 0;
  size_t loggedIn = 0;
  uint64_t sent = 0, received = 0, duplicated = 0, lost = 0;
  double sendSeconds = 0;
  std::vector<double> latenciesMs;
};

class CBench {
 public:
  CBench(uint16_t port, int64_t firstAccount, const std::string& password, const std::string& saltPrefix)
      : m_port(port), m_first(firstAccount), m_password(password), m_saltPrefix(saltPrefix) {}

  // The client's secret per account, made once before the timing starts (a
  // client may keep it for the salt it was made with).
  void PrepareKeys(size_t count) {
    while (m_salted.size() < count) {
      int64_t account = m_first + int64_t(m_salted.size());
      std::string salt = m_saltPrefix + ImIdText(account);
      m_salted.push_back(SaltedPassword(salt, m_password, kDefaultLoginIterations));
    }
  }

  bool Run(size_t count, double rate, double seconds, tagRun& run) {
    run.clients = count;
    m_clients.clear();
    m_clients.resize(count);
    m_received.assign(count, std::vector<uint8_t>());
    auto start = Clock::now();
    for (size_t i = 0; i < count; ++i) {
      tagClient& c = m_clients[i];
      c.account = m_first + int64_t(i);
      std::string error;
      if (!c.socket.Connect("127.0.0.1", m_port, 5000, error)) {
        fprintf(stderr, "bench: client %zu: %s\n", i, error.c_str());
        return false;
      }
      c.nonce = "bench-nonce-" + ImIdText(c.account) + "-0000";
      CWireWriter hello;
      hello.Text(ImIdText(c.account)).Text(c.nonce).U8(0);
      AppendFrame(c.out, FRAME_HELLO, hello.Out());
      c.state = tagClient::CHALLENGE;
      m_poller.Add(c.socket.Handle(), i, false);
      Flush(c);
      Pump(0, run);  // keep the service's accept queue short
    }
    // Logins: until every client has its login notices, at most 60 s.
    while (CountIn(tagClient::ONLINE) < count && Seconds(Clock::now() - start) < 60) Pump(5, run);
    run.loginSeconds = Seconds(Clock::now() - start);
    run.loggedIn = CountIn(tagClient::ONLINE);
    if (run.loggedIn < count) return false;

    // Messages: each client sends rate per second to random others.
    std::mt19937 random(12345);
    std::uniform_int_distribution<size_t> pick(0, count - 2);
    auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    auto sendStart = Clock::now();
    for (size_t i = 0; i < count; ++i)
      m_clients[i].nextSend = sendStart + std::chrono::duration_cast<Clock::duration>(interval * (double(i) / double(count)));
    auto sendEnd = sendStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < sendEnd) {
      Clock::time_point now = Clock::now();
      for (size_t i = 0; i < count; ++i) {
        tagClient& c = m_clients[i];
        int burst = 0;
        while (c.nextSend <= now && c.nextSend < sendEnd && burst++ < 4) {
          size_t to = pick(random);
          if (to >= i) ++to;
          SendMessage(c, i, to);
          c.nextSend += interval;
          ++run.sent;
        }
      }
      Pump(1, run);
    }
    run.sendSeconds = Seconds(Clock::now() - sendStart);
    // Drain: what is still under way, at most 10 s.
    auto drainEnd = Clock::now() + std::chrono::seconds(10);
    while (run.received < run.sent && Clock::now() < drainEnd) Pump(5, run);
    for (size_t i = 0; i < count; ++i)
      for (uint32_t n = 0; n < m_clients[i].sent; ++n)
        if (n >= m_received[i].size() || m_received[i][n] == 0) ++run.lost;
    for (auto& c : m_clients) {
      m_poller.Remove(c.socket.Handle());
      c.socket.Close();
    }
    return true;
  }

 private:
  size_t CountIn(tagClient::EState state) const {
    size_t n = 0;
    for (const auto& c : m_clients) n += c.state == state;
    return n;
  }

  void SendMessage(tagClient& c, size_t from, size_t to) {
    _STRU_TEXT_CHAT chat;
    chat.i64UserId = m_first + int64_t(to);
    chat.strText = "b " + std::to_string(from) + " " + std::to_string(c.sent) + " " + std::to_string(NowNs());
    ++c.sent;
    std::string wire;
    EncodeRecord(1207, &chat, wire);
    AppendFrame(c.out, FRAME_RECORD, wire);
    Flush(c);
  }

  void Flush(tagClient& c) {
    while (!c.out.empty()) {
      int n = c.socket.Send(c.out.data(), c.out.size());
      if (n <= 0) break;
      c.out.erase(0, size_t(n));
    }
    bool pending = !c.out.empty();
    if (pending != c.watchingWrite && c.state != tagClient::DEAD) {
      c.watchingWrite = pending;
      m_poller.SetWantWrite(c.socket.Handle(), size_t(&c - m_clients.data()), pending);
    }
  }

  void Pump(int timeoutMs, tagRun& run) {
    m_poller.Wait(m_events, timeoutMs);
    char buffer[65536];
    for (const CSocketPoller::tagEvent& e : m_events) {
      tagClient& c = m_clients[e.key];
      if (e.writable) Flush(c);
      if (!e.readable || c.state == tagClient::DEAD) continue;
      for (;;) {
        int n = c.socket.Receive(buffer, sizeof buffer);
        if (n < 0) {
          c.state = tagClient::DEAD;
          m_poller.Remove(c.socket.Handle());
          break;
        }
        if (n == 0) break;
        c.reader.Append(buffer, size_t(n));
        if (size_t(n) < sizeof buffer) break;  // drained: the poller tells when more comes
      }
      tagFrame frame;
      while (c.reader.Next(frame) == CFrameReader::FRAME) Handle(c, size_t(e.key), frame, run);
    }
  }

  void Handle(tagClient& c, size_t index, const tagFrame& frame, tagRun& run) {
    if (frame.kind == FRAME_CHALLENGE && c.state == tagClient::CHALLENGE) {
      CWireReader r(frame.payload);
      std::string salt, serverNonce;
      uint32_t iterations = 0;
      r.Text(salt);
      r.U32(iterations);
      r.Text(serverNonce);
      std::string account = ImIdText(c.account);
      Sha256Digest salted = salt == m_saltPrefix + account && iterations == uint32_t(kDefaultLoginIterations)
                                ? m_salted[index]
                                : SaltedPassword(salt, m_password, iterations);
      c.authMessage = LoginAuthMessage(account, c.nonce, serverNonce, salt, iterations);
      Sha256Digest proof = LoginClientProof(salted, c.authMessage);
      AppendFrame(c.out, FRAME_PROOF, std::string(reinterpret_cast<const char*>(proof.data()), proof.size()));
      c.state = tagClient::WELCOME;
      Flush(c);
    } else if (frame.kind == FRAME_WELCOME && c.state == tagClient::WELCOME) {
      c.state = tagClient::LOGIN_NOTICES;
    } else if (frame.kind == FRAME_REFUSED) {
      fprintf(stderr, "bench: account %lld refused\n", (long long)c.account);
      c.state = tagClient::DEAD;
    } else if (frame.kind == FRAME_RECORD) {
      std::unique_ptr<_STRU_BASE> record(DecodeRecord(frame.payload.data(), frame.payload.size()));
      if (!record) return;
      if (record->nCommand == 1303 && c.state == tagClient::LOGIN_NOTICES) c.state = tagClient::ONLINE;
      auto* chat = dynamic_cast<_STRU_TEXT_CHAT*>(record.get());
      if (!chat) return;
      unsigned long long from = 0, number = 0;
      long long stamp = 0;
      if (sscanf(chat->strText.c_str(), "b %llu %llu %lld", &from, &number, &stamp) != 3 || from >= m_received.size())
        return;
      std::vector<uint8_t>& seen = m_received[from];
      if (number >= seen.size()) seen.resize(number + 1, 0);
      if (seen[number]++) {
        ++run.duplicated;
        return;
      }
      ++run.received;
      run.latenciesMs.push_back(double(NowNs() - stamp) / 1e6);
    }
  }

  uint16_t m_port;
  int64_t m_first;
  std::string m_password, m_saltPrefix;
  std::vector<Sha256Digest> m_salted;
  std::vector<tagClient> m_clients;
  CSocketPoller m_poller;
  std::vector<CSocketPoller::tagEvent> m_events;
  std::vector<std::vector<uint8_t>> m_received;  // per sender: times each number arrived
};

double Percentile(std::vector<double>& v, double p) {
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: service_bench PORT SERVICE_PID FIRST_ACCOUNT PASSWORD SALT_PREFIX [--clients 100,1000] "
                    "[--rate 10] [--seconds 5]\n");
    return 2;
  }
  uint16_t port = uint16_t(atoi(argv[1]));
  int pid = atoi(argv[2]);
  CBench bench(port, atoll(argv[3]), argv[4], argv[5]);
  std::vector<size_t> sizes = {100, 1000};
  double rate = 10, seconds = 5;
  for (int i = 6; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--clients") {
      sizes.clear();
      std::stringstream list(argv[i + 1]);
      std::string item;
      while (std::getline(list, item, ',')) sizes.push_back(size_t(atol(item.c_str())));
    } else if (arg == "--rate") {
      rate = atof(argv[i + 1]);
    } else if (arg == "--seconds") {
      seconds = atof(argv[i + 1]);
    }
  }
  NetStartup();
  size_t most = *std::max_element(sizes.begin(), sizes.end());
  auto keysStart = Clock::now();
  bench.PrepareKeys(most);
  fprintf(stderr, "bench: client keys for %zu accounts in %.1f s\n", most, Seconds(Clock::now() - keysStart));
  double rss = 0, peak = 0;
  ServiceMemory(pid, rss, peak);
  printf("service_rss_idle_mib: %.1f\n", rss);
  int status = 0;
  for (size_t n : sizes) {
    tagRun run;
    bool ok = bench.Run(n, rate, seconds, run);
    std::string p = "clients_" + std::to_string(n) + "_";
    printf("%slogged_in: %zu\n", p.c_str(), run.loggedIn);
    printf("%slogins_per_s: %.0f\n", p.c_str(), double(run.loggedIn) / run.loginSeconds);
    printf("%smessages_sent: %llu\n", p.c_str(), (unsigned long long)run.sent);
    printf("%smessages_per_s: %.0f\n", p.c_str(), run.sendSeconds > 0 ? double(run.received) / run.sendSeconds : 0);
    printf("%slost: %llu\n", p.c_str(), (unsigned long long)run.lost);
    printf("%sduplicated: %llu\n", p.c_str(), (unsigned long long)run.duplicated);
    printf("%slatency_p50_ms: %.2f\n", p.c_str(), Percentile(run.latenciesMs, 50));
    printf("%slatency_p90_ms: %.2f\n", p.c_str(), Percentile(run.latenciesMs, 90));
    printf("%slatency_p99_ms: %.2f\n", p.c_str(), Percentile(run.latenciesMs, 99));
    printf("%slatency_max_ms: %.2f\n", p.c_str(), Percentile(run.latenciesMs, 100));
    ServiceMemory(pid, rss, peak);
    printf("%sservice_rss_mib: %.1f\n", p.c_str(), rss);
    printf("%sservice_peak_rss_mib: %.1f\n", p.c_str(), peak);
    fflush(stdout);
    if (!ok || run.lost || run.duplicated) status = 1;
  }
  return status;
}
