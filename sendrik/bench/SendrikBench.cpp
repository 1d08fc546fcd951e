// Sendrik's benchmark: a 64 MiB file over loopback through the transfer core
// (native sockets in the host build, Portly under Wine), compared with a raw
// UDP blast of the same datagram size and a TCP copy with 1 KiB and 64 KiB
// writes; then the same file with 5 % of the datagrams lost both ways.
// The blast and the transfer run with equal socket buffers: the transfer's
// own 131,072 bytes, and 4 MiB (the bench widens the transfer's buffers
// through its socket wrapper), so each ratio compares like with like. The
// blast and the clean transfer take turns three times and the median ratio
// counts, since other work on the machine moves single runs.
// Then 8 MiB through a relay that loses, duplicates and reorders datagrams
// (each fault alone, and together), with the time of each; the loss-only
// and the combined runs take turns three times, and the median ratio counts.
// Prints one "name: value" line per figure.
#include "CFtRelay.h"
#include "FtPacket.h"
#include "CUdpSocketBase.h"
#include "UdpFileTransfer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>  // before anything that includes windows.h
#include <ws2tcpip.h>
#include "CFtWin32System.h"
typedef CFtWin32System CFtPlatformSystem;
typedef SOCKET NativeSocket;
static void CloseNative(NativeSocket s) { closesocket(s); }
#else
#include "CFtHostSystem.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
typedef CFtHostSystem CFtPlatformSystem;
typedef int NativeSocket;
static void CloseNative(NativeSocket s) { close(s); }
#endif

namespace {

const size_t kFileSize = 64u << 20;
const int kSpecifiedBuffer = 131072;  // what the transfer sets on its socket
const int kLargeBuffer = 4 << 20;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double MegabytesPerSecond(double bytes, double seconds) { return seconds > 0 ? bytes / seconds / 1e6 : 0; }

// Counts the datagrams a transfer object sends, by kind, and loses a share
// of them (seeded), standing in for a lossy link.
struct tagCounters {
  std::atomic<long> sent[FT_KIND_COUNT];
  tagCounters() { for (auto& s : sent) s = 0; }
};

class CCountingSocket final : public CUdpSocketBase {
 public:
  CCountingSocket(IUdpSocket* inner, tagCounters* counters, double loss, uint32_t seed, int buffer)
      : m_inner(inner), m_counters(counters), m_loss(loss), m_random(seed), m_buffer(buffer) {}
  int GetKind() override { return m_inner->GetKind(); }
  void Release() override { m_inner->Release(); delete this; }
  int SetProxyType(unsigned short t) override { return m_inner->SetProxyType(t); }
  bool SetProxyServer(const char* h, unsigned short p, const char* u, const char* w) override {
    return m_inner->SetProxyServer(h, p, u, w);
  }
  bool Create() override { return m_inner->Create(); }
  bool IsCreated() override { return m_inner->IsCreated(); }
  bool Bind(const char* a, unsigned short p) override { return m_inner->Bind(a, p); }
  bool SendTo(const void* d, int n, const char* a, unsigned short p) override {
    int kind = FtPacket::KindOf(d, n);
    if (kind >= 0) ++m_counters->sent[kind];
    if (m_loss > 0) {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (std::uniform_real_distribution<double>(0, 1)(m_random) < m_loss) return true;  // lost on the way
    }
    return m_inner->SendTo(d, n, a, p);
  }
  int GetLastSocketError() override { return m_inner->GetLastSocketError(); }
  bool SendToViaProxy(const void* d, int n, const char* a, unsigned short p) override {
    return m_inner->SendToViaProxy(d, n, a, p);
  }
  bool SetReceiveTimeout(int ms) override { return m_inner->SetReceiveTimeout(ms); }
  bool ReceiveFrom(void* b, int* n, char* a, int* p, int* f) override { return m_inner->ReceiveFrom(b, n, a, p, f); }
  bool GetOption(int l, int o, int* v, int* s) override { return m_inner->GetOption(l, o, v, s); }
  bool SetOption(int l, int o, const int* v, int s) override {
    // The buffer sizes under test replace the transfer's own.
    if (m_buffer > 0 && l == PORTLY_SOL_SOCKET && (o == PORTLY_SO_RCVBUF || o == PORTLY_SO_SNDBUF))
      return m_inner->SetOption(l, o, &m_buffer, sizeof(m_buffer));
    return m_inner->SetOption(l, o, v, s);
  }
  void Shutdown() override { m_inner->Shutdown(); }
  void CloseSocket() override { m_inner->CloseSocket(); }
  unsigned short GetProxyPort() override { return m_inner->GetProxyPort(); }
  unsigned short GetLocalPort() override { return m_inner->GetLocalPort(); }

 private:
  IUdpSocket* m_inner;
  tagCounters* m_counters;
  double m_loss;
  std::mutex m_mutex;
  std::mt19937 m_random;
  int m_buffer;
};

class CBenchSystem : public CFtPlatformSystem {
 public:
  CBenchSystem(tagCounters* counters, double loss, uint32_t seed, int buffer)
      : m_counters(counters), m_loss(loss), m_seed(seed), m_buffer(buffer) {}
  IUdpSocket* CreateSocket() override {
    IUdpSocket* inner = CFtPlatformSystem::CreateSocket();
    return inner ? new CCountingSocket(inner, m_counters, m_loss, m_seed++, m_buffer) : nullptr;
  }

 private:
  tagCounters* m_counters;
  double m_loss;
  uint32_t m_seed;
  int m_buffer;
};

struct tagFinal {
  std::atomic<int> code{0};
  static int Callback(void* user, int, int code, const char*) {
    if (code == FT_STATUS_SENT || code == FT_STATUS_SEND_FAILED || code == FT_STATUS_RECEIVED ||
        code == FT_STATUS_RECEIVE_FAILED || code == FT_STATUS_CANCELLED_BY_PEER)
      static_cast<tagFinal*>(user)->code = code;
    return FT_ANSWER_OVERWRITE;
  }
};

std::string TempFolder(const char* label) {
#ifdef _WIN32
  char base[MAX_PATH];
  GetTempPathA(sizeof(base), base);
  std::string folder = std::string(base) + "sendrik_bench_" + label + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
#else
  std::string folder = "/tmp/sendrik_bench_" + std::string(label) + std::to_string(getpid());
  mkdir(folder.c_str(), 0755);
  return folder + "\\";
#endif
}

std::string Native(std::string path) {
#ifndef _WIN32
  for (char& c : path)
    if (c == '\\') c = '/';
#endif
  return path;
}

struct tagTransferFigures {
  double seconds = 0;
  double mbPerSecond = 0;
  double datagramsPerBlock = 0;
  double resendFraction = 0;
  bool intact = false;
};

// buffer: the socket buffer sizes to use instead of the transfer's own (0: its
// own). impairment: when given, the two talk through a relay that applies it.
tagTransferFigures RunTransfer(const std::vector<uint8_t>& bytes, double loss, const char* label, int buffer,
                               const tagImpairment* impairment = nullptr) {
  tagTransferFigures figures;
  tagCounters sendCounters, receiveCounters;
  IUdpFileTransfer* sender = nullptr;
  IUdpFileTransfer* receiver = nullptr;
  FtCreateTransfer("FT_INIT", new CBenchSystem(&sendCounters, loss, 1, buffer), &sender);
  FtCreateTransfer("FT_INIT", new CBenchSystem(&receiveCounters, loss, 1001, buffer), &receiver);
  const std::string out = TempFolder((std::string(label) + "out").c_str());
  const std::string in = TempFolder((std::string(label) + "in").c_str());
  FILE* f = fopen(Native(out + "bench.bin").c_str(), "wb");
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return figures;
  fclose(f);
  tagFinal sent, received;
  sender->Init();
  receiver->Init();
  sender->SetCallback(&tagFinal::Callback, &sent);
  receiver->SetCallback(&tagFinal::Callback, &received);
  if (!sender->Open("127.0.0.1", 0, true) || !receiver->Open("127.0.0.1", 0, false) ||
      !receiver->SetSaveFolder(in.c_str()))
    return figures;
  unsigned short sendPort = 0, receivePort = 0;
  sender->GetLocalPort(&sendPort);
  receiver->GetLocalPort(&receivePort);
  std::unique_ptr<CFtRelay> relay;
  if (impairment) {
    relay.reset(new CFtRelay(*impairment, 4321));
    if (!relay->Start(sendPort, receivePort)) return figures;
    sendPort = relay->PortForB();
    receivePort = relay->PortForA();
  }
  sender->SetPeer("127.0.0.1", receivePort, 0);
  receiver->SetPeer("127.0.0.1", sendPort, 0);
  auto start = std::chrono::steady_clock::now();
  receiver->StartFile("bench.bin", static_cast<int>(bytes.size()));
  sender->StartFile((out + "bench.bin").c_str(), static_cast<int>(bytes.size()));
  while ((sent.code == 0 || received.code == 0) && Seconds(start) < 300)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const double seconds = Seconds(start);
  const double blocks = (bytes.size() + FT_BLOCK_SIZE - 1) / FT_BLOCK_SIZE;
  const double dataDatagrams = sendCounters.sent[FT_DATA_BLOCK] + sendCounters.sent[FT_LAST_BLOCK];
  figures.seconds = seconds;
  figures.mbPerSecond = MegabytesPerSecond(static_cast<double>(bytes.size()), seconds);
  figures.datagramsPerBlock = dataDatagrams / blocks;
  figures.resendFraction = dataDatagrams > 0 ? (dataDatagrams - blocks) / dataDatagrams : 0;
  sender->Release();
  receiver->Release();
  std::vector<uint8_t> got(bytes.size());
  f = fopen(Native(in + "bench.bin").c_str(), "rb");
  figures.intact = f && fread(got.data(), 1, got.size(), f) == got.size() && got == bytes &&
                   sent.code == FT_STATUS_SENT && received.code == FT_STATUS_RECEIVED;
  if (f) fclose(f);
  remove(Native(out + "bench.bin").c_str());
  remove(Native(in + "bench.bin").c_str());
  return figures;
}

// As many 1034-byte datagrams as the file has blocks, as fast as they go; the
// rate is what arrived over the time until the receiver fell quiet. Both
// sockets get the given send and receive buffer sizes, as a transfer's do.
double RawUdpBlast(int buffer) {
  IUdpSocket* from = PortlyCreateUdpSocket();
  IUdpSocket* to = PortlyCreateUdpSocket();
  from->Create();
  to->Create();
  from->Bind("127.0.0.1", 0);
  to->Bind("127.0.0.1", 0);
  for (IUdpSocket* s : {from, to}) {
    s->SetOption(PORTLY_SOL_SOCKET, PORTLY_SO_RCVBUF, &buffer, sizeof(buffer));
    s->SetOption(PORTLY_SOL_SOCKET, PORTLY_SO_SNDBUF, &buffer, sizeof(buffer));
  }
  to->SetReceiveTimeout(200);
  std::atomic<double> received{0};
  std::atomic<bool> started{false};
  std::chrono::steady_clock::time_point last;
  std::thread reader([&] {
    uint8_t data[2048];
    int length, port, flag;
    for (;;) {
      length = sizeof(data);
      if (!to->ReceiveFrom(data, &length, nullptr, &port, &flag)) {
        if (started) break;
        continue;
      }
      received = received + length;
      last = std::chrono::steady_clock::now();
    }
  });
  std::vector<uint8_t> datagram(FT_DATA_BLOCK_SIZE, 0x42);
  const unsigned short port = to->GetLocalPort();
  auto start = std::chrono::steady_clock::now();
  started = true;
  for (size_t i = 0; i < kFileSize / FT_BLOCK_SIZE; ++i)
    from->SendTo(datagram.data(), static_cast<int>(datagram.size()), "127.0.0.1", port);
  reader.join();
  const double seconds = std::chrono::duration<double>(last - start).count();
  from->Release();
  to->Release();
  // Payload bytes, comparable with the file bytes of a transfer.
  return MegabytesPerSecond(received.load() * FT_BLOCK_SIZE / FT_DATA_BLOCK_SIZE, seconds);
}

double TcpCopy(size_t writeSize) {
  NativeSocket listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  listen(listener, 1);
  std::atomic<double> received{0};
  std::thread reader([&] {
    NativeSocket s = accept(listener, nullptr, nullptr);
    std::vector<char> data(1 << 16);
    for (;;) {
      int got = static_cast<int>(recv(s, data.data(), static_cast<int>(data.size()), 0));
      if (got <= 0) break;
      received = received + got;
    }
    CloseNative(s);
  });
  NativeSocket client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  std::vector<char> chunk(writeSize, 'x');
  auto start = std::chrono::steady_clock::now();
  connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  for (size_t sent = 0; sent < kFileSize; sent += writeSize)
    send(client, chunk.data(), static_cast<int>(writeSize), 0);
  CloseNative(client);
  reader.join();
  const double seconds = Seconds(start);
  CloseNative(listener);
  return MegabytesPerSecond(received.load(), seconds);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The blast and the clean transfer in turns; prints each and the median ratio.
bool CleanRounds(const std::vector<uint8_t>& bytes, int rounds, double* medianTransfer) {
  std::vector<double> ratios, raws, transfers;
  bool intact = true;
  double datagrams = 0;
  for (int round = 0; round < rounds; ++round) {
    const double raw = RawUdpBlast(kSpecifiedBuffer);
    const tagTransferFigures clean = RunTransfer(bytes, 0.0, "clean", 0);
    raws.push_back(raw);
    transfers.push_back(clean.mbPerSecond);
    ratios.push_back(raw > 0 ? clean.mbPerSecond / raw : 0);
    intact = intact && clean.intact;
    datagrams = std::max(datagrams, clean.datagramsPerBlock);
    printf("round%d_raw_udp_mb_per_s: %.1f\nround%d_transfer_mb_per_s: %.1f\nround%d_ratio_vs_raw_udp: %.3f\n", round + 1,
           raw, round + 1, clean.mbPerSecond, round + 1, ratios.back());
  }
  printf("raw_udp_mb_per_s: %.1f\ntransfer_mb_per_s: %.1f\nratio_vs_raw_udp: %.3f\n", Median(raws), Median(transfers),
         Median(ratios));
  printf("datagrams_per_block: %.4f\ntransfer_intact: %d\n", datagrams, intact ? 1 : 0);
  *medianTransfer = Median(transfers);
  return intact;
}

// A reordered datagram goes once depth later ones went its way, or after
// half a second when traffic is thin (as when a sender waits for a repair).
tagImpairment Impairment(double drop, double duplicate, double reorder, int depth) {
  return FtImpairment(drop, duplicate, reorder, depth, 500);
}

// 8 MiB through the relay with each fault alone and with the three together.
// The loss-only and the combined runs take turns three times and the median
// of the combined time over the loss-only time of each round counts: other
// work on the machine moves single runs by more than the faults do.
bool ImpairedRuns(const std::vector<uint8_t>& all) {
  const std::vector<uint8_t> bytes(all.begin(), all.begin() + (8 << 20));
  struct Case { const char* name; tagImpairment impairment; };
  const Case single[] = {{"relay_clean", tagImpairment()},
                         {"relay_duplicates5", Impairment(0, 0.05, 0, 1)},
                         {"relay_reorder16", Impairment(0, 0, 0.2, 16)}};
  const Case lossOnly = {"relay_loss10", Impairment(0.10, 0, 0, 1)};
  const Case combined = {"relay_loss10_duplicates5_reorder8", Impairment(0.10, 0.05, 0.2, 8)};
  bool intact = true;
  auto run = [&](const Case& c, const std::string& prefix) {
    const tagTransferFigures f = RunTransfer(bytes, 0.0, c.name, 0, &c.impairment);
    printf("%s%s_seconds: %.2f\n%s%s_datagrams_per_block: %.4f\n%s%s_intact: %d\n", prefix.c_str(), c.name,
           f.seconds, prefix.c_str(), c.name, f.datagramsPerBlock, prefix.c_str(), c.name, f.intact ? 1 : 0);
    fflush(stdout);
    intact = intact && f.intact;
    return f.seconds;
  };
  for (const Case& c : single) run(c, "");
  std::vector<double> lossTimes, combinedTimes, ratios;
  for (int round = 1; round <= 3; ++round) {
    const std::string prefix = "round" + std::to_string(round) + "_";
    lossTimes.push_back(run(lossOnly, prefix));
    combinedTimes.push_back(run(combined, prefix));
    ratios.push_back(lossTimes.back() > 0 ? combinedTimes.back() / lossTimes.back() : 0);
    printf("%srelay_combined_vs_loss10_time: %.2f\n", prefix.c_str(), ratios.back());
  }
  printf("relay_loss10_seconds: %.2f\nrelay_loss10_duplicates5_reorder8_seconds: %.2f\n", Median(lossTimes),
         Median(combinedTimes));
  printf("relay_combined_vs_loss10_time: %.2f\n", Median(ratios));
  return intact;
}

}  // namespace

// The argument runs a part: "clean" (the blast and the clean transfer in
// turns), "loss" (the transfer with loss), "impaired" (the relay runs),
// "blast" or "transfer" (one of either); without one, everything.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
#ifdef _WIN32
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
#endif
  std::vector<uint8_t> bytes(kFileSize);
  std::mt19937 random(2024);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());

  if (only == "loss") {
    const tagTransferFigures lossy = RunTransfer(bytes, 0.05, "loss", 0);
    printf("loss5_transfer_mb_per_s: %.1f\nloss5_datagrams_per_block: %.4f\nloss5_transfer_intact: %d\n",
           lossy.mbPerSecond, lossy.datagramsPerBlock, lossy.intact ? 1 : 0);
    return lossy.intact ? 0 : 1;
  }
  if (only == "impaired") return ImpairedRuns(bytes) ? 0 : 1;
  // One blast or one clean transfer alone, for a profiler or a system-call count.
  if (only == "blast") {
    printf("raw_udp_mb_per_s: %.1f\n", RawUdpBlast(kSpecifiedBuffer));
    return 0;
  }
  if (only == "transfer") {
    const tagTransferFigures clean = RunTransfer(bytes, 0.0, "clean", 0);
    printf("transfer_mb_per_s: %.1f\ndatagrams_per_block: %.4f\ntransfer_intact: %d\n", clean.mbPerSecond,
           clean.datagramsPerBlock, clean.intact ? 1 : 0);
    return clean.intact ? 0 : 1;
  }
  double clean = 0;
  const bool cleanIntact = CleanRounds(bytes, 3, &clean);
  if (only == "clean") return cleanIntact ? 0 : 1;
  fflush(stdout);
  const double rawLarge = RawUdpBlast(kLargeBuffer);
  const double tcpSmall = TcpCopy(1024);
  const double tcpLarge = TcpCopy(64 * 1024);
  const tagTransferFigures large = RunTransfer(bytes, 0.0, "large", kLargeBuffer);
  const tagTransferFigures lossy = RunTransfer(bytes, 0.05, "loss", 0);

  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  printf("raw_udp_4mib_buffers_mb_per_s: %.1f\n", rawLarge);
  printf("tcp_1k_writes_mb_per_s: %.1f\n", tcpSmall);
  printf("tcp_64k_writes_mb_per_s: %.1f\n", tcpLarge);
  printf("transfer_4mib_buffers_mb_per_s: %.1f\n", large.mbPerSecond);
  printf("ratio_vs_raw_udp_4mib_buffers: %.3f\n", ratio(large.mbPerSecond, rawLarge));
  printf("datagrams_per_block_4mib_buffers: %.4f\n", large.datagramsPerBlock);
  printf("transfer_4mib_buffers_intact: %d\n", large.intact ? 1 : 0);
  printf("loss5_transfer_mb_per_s: %.1f\n", lossy.mbPerSecond);
  printf("loss5_ratio_vs_clean: %.3f\n", ratio(lossy.mbPerSecond, clean));
  printf("loss5_datagrams_per_block: %.4f\n", lossy.datagramsPerBlock);
  printf("loss5_resend_fraction: %.4f\n", lossy.resendFraction);
  printf("loss5_transfer_intact: %d\n", lossy.intact ? 1 : 0);
  fflush(stdout);
  const bool impairedIntact = ImpairedRuns(bytes);
  return cleanIntact && large.intact && lossy.intact && impairedIntact ? 0 : 1;
}
