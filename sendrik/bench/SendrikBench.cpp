// Sendrik's benchmark: a 64 MiB file over loopback through the transfer core
// (native sockets in the host build, Portly under Wine), compared with a raw
// UDP blast of the same datagrams and a TCP copy with 1 KiB and 64 KiB
// writes; then the same file with 5 % of the datagrams lost both ways.
// The blast sends a DataBlock for every block of the file through sockets
// made, wrapped and set up as the transfer's are, with the buffer sizes the
// transfer asks for (131,072 bytes), and with 4 MiB (the bench widens the
// transfer's buffers through its socket wrapper); the sizes read back from
// both are printed. Blasts and clean transfers alternate closely (blast,
// transfer, blast, ...) and each transfer counts against the blasts on
// either side of it, since other work on the machine moves the blast by
// half and more within a minute; the median and the worst ratio print.
// Then 8 MiB through a relay that loses, duplicates and reorders datagrams
// (each fault alone, and together), with the time of each; the loss-only
// and the combined runs take turns three times, and the median ratio counts.
// Prints one "name: value" line per figure.
#include "CFtRelay.h"
#include "FtPacket.h"
#include "CUdpSocketForwarder.h"
#include "UdpFileTransfer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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
const int kLargeBuffer = 4 << 20;
// The clean comparison: transfers, each between two blasts, of a file that
// takes a second or two, so a blast and its neighbour see much the same load
// (under Wine a 64 MiB run took 9 s, and the blast moved from 4 to 18 MB/s
// within a minute on a busy machine); enough of them that the median moves
// by a few hundredths between runs.
const int kCleanRounds = 15;
#ifdef _WIN32
const size_t kCleanRoundBytes = 16u << 20;
#else
const size_t kCleanRoundBytes = kFileSize;
#endif

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double MegabytesPerSecond(double bytes, double seconds) { return seconds > 0 ? bytes / seconds / 1e6 : 0; }

// The datagrams a transfer object sent, by kind, and what its sockets'
// buffers were asked to be and then reported (the largest over its sockets).
struct tagCounters {
  std::atomic<long> sent[FT_KIND_COUNT];
  std::atomic<int> askedBuffer{0};
  std::atomic<int> receiveBuffer{0};
  std::atomic<int> sendBuffer{0};
  tagCounters() { for (auto& s : sent) s = 0; }
};

// Counts the datagrams sent and loses a share of them (seeded), standing in
// for a lossy link; sets the buffer sizes under test and reads them back.
class CCountingSocket final : public CUdpSocketForwarder {
 public:
  CCountingSocket(IUdpSocket* inner, tagCounters* counters, double loss, uint32_t seed, int buffer)
      : CUdpSocketForwarder(inner), m_counters(counters), m_loss(loss), m_random(seed), m_buffer(buffer) {}
  bool SendTo(const void* d, int n, const char* a, unsigned short p) override {
    int kind = FtPacket::KindOf(d, n);
    if (kind >= 0) ++m_counters->sent[kind];
    if (m_loss > 0) {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (std::uniform_real_distribution<double>(0, 1)(m_random) < m_loss) return true;  // lost on the way
    }
    return m_inner->SendTo(d, n, a, p);
  }
  bool SetOption(int l, int o, const int* v, int s) override {
    if (l != PORTLY_SOL_SOCKET || (o != PORTLY_SO_RCVBUF && o != PORTLY_SO_SNDBUF))
      return m_inner->SetOption(l, o, v, s);
    // The buffer sizes under test replace the transfer's own.
    const int asked = m_buffer > 0 ? m_buffer : (v ? *v : 0);
    const bool set = m_inner->SetOption(l, o, &asked, sizeof(asked));
    int reported = 0, length = sizeof(reported);
    m_inner->GetOption(l, o, &reported, &length);
    m_counters->askedBuffer = std::max(m_counters->askedBuffer.load(), asked);
    std::atomic<int>& kept = o == PORTLY_SO_RCVBUF ? m_counters->receiveBuffer : m_counters->sendBuffer;
    kept = std::max(kept.load(), reported);
    return set;
  }

 private:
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

// Both ends' final codes; the bench waits on them without polling, so the
// end of a transfer is timed when it comes. Also when the sender started
// sending (it heard the receiver's request).
struct tagFinal {
  std::mutex mutex;
  std::condition_variable reported;
  int codes[2] = {0, 0};
  std::chrono::steady_clock::time_point sendStarted;
  struct tagEnd { tagFinal* final; int side; };
  tagEnd ends[2] = {{this, 0}, {this, 1}};
  static int Callback(void* user, int, int code, const char*) {
    if (code == FT_STATUS_SEND_STARTED) {
      tagEnd* end = static_cast<tagEnd*>(user);
      std::lock_guard<std::mutex> lock(end->final->mutex);
      end->final->sendStarted = std::chrono::steady_clock::now();
    }
    if (code == FT_STATUS_SENT || code == FT_STATUS_SEND_FAILED || code == FT_STATUS_RECEIVED ||
        code == FT_STATUS_RECEIVE_FAILED || code == FT_STATUS_CANCELLED_BY_PEER) {
      tagEnd* end = static_cast<tagEnd*>(user);
      std::lock_guard<std::mutex> lock(end->final->mutex);
      end->final->codes[end->side] = code;
      end->final->reported.notify_all();
    }
    return FT_ANSWER_OVERWRITE;
  }
  void WaitBoth(double seconds) {
    std::unique_lock<std::mutex> lock(mutex);
    reported.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return codes[0] && codes[1]; });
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

// Removes a folder made by TempFolder once it is empty.
void RemoveTempFolder(const std::string& folder) {
  const std::string path = Native(folder.substr(0, folder.size() - 1));
#ifdef _WIN32
  RemoveDirectoryA(path.c_str());
#else
  rmdir(path.c_str());
#endif
}

struct tagTransferFigures {
  int askedBuffer = 0;     // the buffer sizes the sockets were set to
  int receiveBuffer = 0;   // and what they reported
  int sendBuffer = 0;
  double seconds = 0;
  double startSeconds = 0;  // until the sender heard the receiver's request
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
  tagFinal final;
  sender->Init();
  receiver->Init();
  sender->SetCallback(&tagFinal::Callback, &final.ends[0]);
  receiver->SetCallback(&tagFinal::Callback, &final.ends[1]);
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
  // The sender offers first, as in use (a receiver whose request comes before
  // the sender has its file open hears so and asks again 10 ms later).
  auto start = std::chrono::steady_clock::now();
  sender->StartFile((out + "bench.bin").c_str(), static_cast<int>(bytes.size()));
  receiver->StartFile("bench.bin", static_cast<int>(bytes.size()));
  final.WaitBoth(300);
  const double seconds = Seconds(start);
  const double blocks = (bytes.size() + FT_BLOCK_SIZE - 1) / FT_BLOCK_SIZE;
  const double dataDatagrams = sendCounters.sent[FT_DATA_BLOCK] + sendCounters.sent[FT_LAST_BLOCK];
  figures.seconds = seconds;
  {
    std::lock_guard<std::mutex> lock(final.mutex);
    figures.startSeconds = std::chrono::duration<double>(final.sendStarted - start).count();
  }
  figures.mbPerSecond = MegabytesPerSecond(static_cast<double>(bytes.size()), seconds);
  figures.datagramsPerBlock = dataDatagrams / blocks;
  figures.resendFraction = dataDatagrams > 0 ? (dataDatagrams - blocks) / dataDatagrams : 0;
  figures.askedBuffer = std::max(sendCounters.askedBuffer.load(), receiveCounters.askedBuffer.load());
  figures.receiveBuffer = std::max(sendCounters.receiveBuffer.load(), receiveCounters.receiveBuffer.load());
  figures.sendBuffer = std::max(sendCounters.sendBuffer.load(), receiveCounters.sendBuffer.load());
  sender->Release();
  receiver->Release();
  std::vector<uint8_t> got(bytes.size());
  f = fopen(Native(in + "bench.bin").c_str(), "rb");
  std::lock_guard<std::mutex> lock(final.mutex);
  figures.intact = f && fread(got.data(), 1, got.size(), f) == got.size() && got == bytes &&
                   final.codes[0] == FT_STATUS_SENT && final.codes[1] == FT_STATUS_RECEIVED;
  if (f) fclose(f);
  remove(Native(out + "bench.bin").c_str());
  remove(Native(in + "bench.bin").c_str());
  // The resume file is gone with a whole file; one left by a failed run stays for a look.
  RemoveTempFolder(out);
  RemoveTempFolder(in);
  return figures;
}

// The buffer size a transfer object asks for on its socket, as its wrapper saw it.
int TransferOwnBuffer() {
  tagCounters counters;
  IUdpFileTransfer* probe = nullptr;
  if (!FtCreateTransfer("FT_INIT", new CBenchSystem(&counters, 0.0, 1, 0), &probe)) return 0;
  probe->Init();
  probe->Open("127.0.0.1", 0, true);
  probe->Release();
  return counters.askedBuffer.load();
}

struct tagBlastFigures {
  double mbPerSecond = 0;
  double deliveredFraction = 0;  // of the datagrams sent
  int askedBuffer = 0;
  int receiveBuffer = 0;
  int sendBuffer = 0;
};

// A DataBlock for every block of the file, as fast as they go, between two
// sockets made, wrapped and set up as a transfer's are (buffer sizes set
// before binding); the rate counts the file bytes whose blocks arrived, over
// the time until the last one did.
tagBlastFigures RawUdpBlast(const std::vector<uint8_t>& bytes, int buffer) {
  tagBlastFigures figures;
  tagCounters counters;
  CBenchSystem system(&counters, 0.0, 1, buffer);
  if (!system.LoadSocketLibrary()) return figures;
  IUdpSocket* from = system.CreateSocket();
  IUdpSocket* to = system.CreateSocket();
  if (!from || !to) return figures;
  for (IUdpSocket* s : {from, to}) {
    s->Create();
    s->SetOption(PORTLY_SOL_SOCKET, PORTLY_SO_SNDBUF, &buffer, sizeof(buffer));
    s->SetOption(PORTLY_SOL_SOCKET, PORTLY_SO_RCVBUF, &buffer, sizeof(buffer));
    s->Bind("127.0.0.1", 0);
  }
  to->SetReceiveTimeout(200);
  std::atomic<long> received{0};
  std::atomic<bool> started{false};
  std::chrono::steady_clock::time_point last;
  std::thread reader([&] {
    uint8_t data[FT_RECEIVE_BUFFER];
    char address[30];
    int length, port, flag;
    for (;;) {
      length = sizeof(data);
      if (!to->ReceiveFrom(data, &length, address, &port, &flag)) {
        if (started) break;
        continue;
      }
      ++received;
      last = std::chrono::steady_clock::now();
    }
  });
  const size_t blocks = (bytes.size() + FT_BLOCK_SIZE - 1) / FT_BLOCK_SIZE;
  uint8_t datagram[FT_PACKET_BUFFER] = {0};
  const unsigned short port = to->GetLocalPort();
  auto start = std::chrono::steady_clock::now();
  started = true;
  for (size_t i = 0; i < blocks; ++i) {
    FtPacket::EncodeDataBlockHeader(static_cast<uint32_t>(i), datagram, sizeof(datagram));
    const size_t offset = i * FT_BLOCK_SIZE;
    memcpy(datagram + FtPacket::FT_DATA_BLOCK_HEADER, bytes.data() + offset,
           std::min<size_t>(FT_BLOCK_SIZE, bytes.size() - offset));
    from->SendTo(datagram, FT_DATA_BLOCK_SIZE, "127.0.0.1", port);
  }
  reader.join();
  const double seconds = std::chrono::duration<double>(last - start).count();
  from->Release();
  to->Release();
  figures.mbPerSecond = MegabytesPerSecond(static_cast<double>(received.load()) * FT_BLOCK_SIZE, seconds);
  figures.deliveredFraction = blocks ? static_cast<double>(received.load()) / blocks : 0;
  figures.askedBuffer = counters.askedBuffer.load();
  figures.receiveBuffer = counters.receiveBuffer.load();
  figures.sendBuffer = counters.sendBuffer.load();
  return figures;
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

// The value at fraction q of the sorted values (0: the least, 1: the most).
double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(q * (values.size() - 1) + 0.5)];
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

// Blasts and clean transfers of the same datagrams alternate: blast,
// transfer, blast, ..., blast. Each transfer counts against the mean of the
// blasts just before and after it, so load that comes and goes on the
// machine moves both sides of its ratio. Prints every round, the median and
// quartiles of the ratios, the worst round, and the socket buffer sizes
// both read back. buffer: as RunTransfer's (0: the transfer's own).
bool CleanRounds(const std::vector<uint8_t>& bytes, int rounds, int buffer, const std::string& prefix,
                 double* medianTransfer) {
  const char* p = prefix.c_str();
  const int asked = buffer > 0 ? buffer : TransferOwnBuffer();
  std::vector<double> blasts, transfers, ratios, delivered, starts;
  bool intact = true, buffersMatch = true;
  double datagrams = 0;
  tagBlastFigures before = RawUdpBlast(bytes, asked);
  printf("%sround_file_bytes: %lu\n%sblast1_mb_per_s: %.1f\n", p, static_cast<unsigned long>(bytes.size()), p,
         before.mbPerSecond);
  blasts.push_back(before.mbPerSecond);
  delivered.push_back(before.deliveredFraction);
  tagTransferFigures clean;
  for (int round = 1; round <= rounds; ++round) {
    clean = RunTransfer(bytes, 0.0, "clean", buffer);
    const tagBlastFigures after = RawUdpBlast(bytes, asked);
    const double neighbours = (before.mbPerSecond + after.mbPerSecond) / 2;
    blasts.push_back(after.mbPerSecond);
    delivered.push_back(after.deliveredFraction);
    transfers.push_back(clean.mbPerSecond);
    starts.push_back(clean.startSeconds * 1000);
    ratios.push_back(neighbours > 0 ? clean.mbPerSecond / neighbours : 0);
    intact = intact && clean.intact;
    datagrams = std::max(datagrams, clean.datagramsPerBlock);
    buffersMatch = buffersMatch && clean.askedBuffer == after.askedBuffer &&
                   clean.receiveBuffer == after.receiveBuffer && clean.sendBuffer == after.sendBuffer;
    printf("%sround%d_transfer_mb_per_s: %.1f\n%sround%d_transfer_start_ms: %.1f\n%sround%d_datagrams_per_block: %.4f\n"
           "%sblast%d_mb_per_s: %.1f\n%sround%d_ratio_vs_raw_udp: %.3f\n",
           p, round, clean.mbPerSecond, p, round, starts.back(), p, round, clean.datagramsPerBlock, p, round + 1,
           after.mbPerSecond, p, round, ratios.back());
    fflush(stdout);
    before = after;
  }
  printf("%sraw_udp_mb_per_s: %.1f\n%sraw_udp_least_mb_per_s: %.1f\n%sraw_udp_most_mb_per_s: %.1f\n", p,
         Median(blasts), p, Quantile(blasts, 0), p, Quantile(blasts, 1));
  printf("%sraw_udp_delivered_fraction: %.3f\n", p, Median(delivered));
  printf("%stransfer_mb_per_s: %.1f\n", p, Median(transfers));
  printf("%stransfer_start_ms: %.1f\n%stransfer_start_longest_ms: %.1f\n", p, Median(starts), p, Quantile(starts, 1));
  printf("%sratio_vs_raw_udp: %.3f\n%sratio_vs_raw_udp_quartiles: %.3f %.3f\n%sratio_vs_raw_udp_worst: %.3f\n", p,
         Median(ratios), p, Quantile(ratios, 0.25), Quantile(ratios, 0.75), p, Quantile(ratios, 0));
  printf("%ssocket_buffers_asked: %d\n%ssocket_buffers_read_back: receive %d send %d (blast) receive %d send %d "
         "(transfer)\n%ssocket_buffers_match: %d\n",
         p, asked, p, before.receiveBuffer, before.sendBuffer, clean.receiveBuffer, clean.sendBuffer, p,
         buffersMatch ? 1 : 0);
  printf("%sdatagrams_per_block: %.4f\n%stransfer_intact: %d\n", p, datagrams, p, intact ? 1 : 0);
  fflush(stdout);
  if (medianTransfer) *medianTransfer = Median(transfers);
  return intact && buffersMatch;
}

// A reordered datagram goes once depth later ones went its way, or after
// half a second when traffic is thin (as when a sender waits for a repair).
tagImpairment Impairment(double drop, double duplicate, double reorder, int depth) {
  return FtImpairment(drop, duplicate, reorder, depth, 500);
}

// 8 MiB through the relay with each fault alone and with the three together.
// The loss-only and the combined runs take turns (three times unless told)
// and the median of the combined time over the loss-only time of each round
// counts: other work on the machine moves single runs by more than the
// faults do. The slowest combined run against the median loss-only time
// shows the outliers.
bool ImpairedRuns(const std::vector<uint8_t>& all, int rounds) {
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
  for (int round = 1; round <= rounds; ++round) {
    const std::string prefix = "round" + std::to_string(round) + "_";
    lossTimes.push_back(run(lossOnly, prefix));
    combinedTimes.push_back(run(combined, prefix));
    ratios.push_back(lossTimes.back() > 0 ? combinedTimes.back() / lossTimes.back() : 0);
    printf("%srelay_combined_vs_loss10_time: %.2f\n", prefix.c_str(), ratios.back());
  }
  printf("relay_loss10_seconds: %.2f\nrelay_loss10_duplicates5_reorder8_seconds: %.2f\n", Median(lossTimes),
         Median(combinedTimes));
  printf("relay_combined_vs_loss10_time: %.2f\n", Median(ratios));
  const double slowest = *std::max_element(combinedTimes.begin(), combinedTimes.end());
  printf("relay_slowest_combined_seconds: %.2f\nrelay_slowest_combined_vs_loss10_time: %.2f\n", slowest,
         Median(lossTimes) > 0 ? slowest / Median(lossTimes) : 0);
  return intact;
}

}  // namespace

// The argument runs a part: "clean" (blasts and clean transfers in turns;
// a second argument gives the number of transfers), "loss" (the transfer
// with loss), "impaired" (the relay runs; a second argument gives the
// number of rounds), "blast" or "transfer" (one of either); without one,
// everything. A third argument gives the size in MiB of the file of the
// clean runs.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : kCleanRounds;
  const size_t roundBytes = argc > 3 ? std::min<size_t>(std::max(1, atoi(argv[3])), 64) << 20 : kCleanRoundBytes;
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
  if (only == "impaired") return ImpairedRuns(bytes, argc > 2 ? rounds : 3) ? 0 : 1;
  // One blast or one clean transfer alone, for a profiler or a system-call count.
  const std::vector<uint8_t> roundFile(bytes.begin(), bytes.begin() + roundBytes);
  if (only == "blast") {
    const tagBlastFigures blast = RawUdpBlast(roundFile, TransferOwnBuffer());
    printf("raw_udp_mb_per_s: %.1f\nraw_udp_delivered_fraction: %.3f\n", blast.mbPerSecond,
           blast.deliveredFraction);
    return 0;
  }
  if (only == "transfer") {
    const tagTransferFigures clean = RunTransfer(roundFile, 0.0, "clean", 0);
    printf("transfer_mb_per_s: %.1f\ndatagrams_per_block: %.4f\ntransfer_intact: %d\n", clean.mbPerSecond,
           clean.datagramsPerBlock, clean.intact ? 1 : 0);
    return clean.intact ? 0 : 1;
  }
  double clean = 0;
  const bool cleanIntact = CleanRounds(roundFile, rounds, 0, "", &clean);
  if (only == "clean") return cleanIntact ? 0 : 1;
  const bool largeIntact = CleanRounds(bytes, 3, kLargeBuffer, "buffers_4mib_", nullptr);
  const double tcpSmall = TcpCopy(1024);
  const double tcpLarge = TcpCopy(64 * 1024);
  const tagTransferFigures lossy = RunTransfer(bytes, 0.05, "loss", 0);

  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  printf("tcp_1k_writes_mb_per_s: %.1f\n", tcpSmall);
  printf("tcp_64k_writes_mb_per_s: %.1f\n", tcpLarge);
  printf("loss5_transfer_mb_per_s: %.1f\n", lossy.mbPerSecond);
  printf("loss5_ratio_vs_clean: %.3f\n", ratio(lossy.mbPerSecond, clean));
  printf("loss5_datagrams_per_block: %.4f\n", lossy.datagramsPerBlock);
  printf("loss5_resend_fraction: %.4f\n", lossy.resendFraction);
  printf("loss5_transfer_intact: %d\n", lossy.intact ? 1 : 0);
  fflush(stdout);
  const bool impairedIntact = ImpairedRuns(bytes, 3);
  return cleanIntact && largeIntact && lossy.intact && impairedIntact ? 0 : 1;
}
