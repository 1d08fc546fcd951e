// Many transfers at once on a busy machine: pairs of transfer objects, most
// of them through relays that lose, duplicate and reorder datagrams, beside
// threads that keep the cores busy and a UDP blast over loopback. Every
// file must arrive intact (a transfer that stopped making progress would end
// with a failure code after its silence limit), one after the other on the
// same objects. All load is bounded in time and count.
#include "CFtRelay.h"
#include "FileRecvSession.h"
#include "FileSendSession.h"
#include "FtExpect.h"
#include "FtPacket.h"
#include "IUdpSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ftkit;

namespace {

const int kLoadSeconds = 240;  // the load stops by then in any case

typedef std::chrono::steady_clock Clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Threads that keep the cores busy, and a UDP blast between two sockets of
// its own, until stopped or the bound passes.
class CBusyMachine {
 public:
  CBusyMachine() {
    // A quarter of the cores spin (at least two): with the transfers' own
    // threads, the blast and whatever else runs beside the test, every core
    // is busy.
    const unsigned spinners = std::max(2u, std::thread::hardware_concurrency() / 4);
    for (unsigned i = 0; i < spinners; ++i)
      m_threads.emplace_back([this, i] {
        volatile uint64_t x = i;
        while (!Done())
          for (int k = 0; k < 100000; ++k) x = x * 6364136223846793005ull + 1442695040888963407ull;
      });
    m_sink = PortlyCreateUdpSocket();
    m_blaster = PortlyCreateUdpSocket();
    if (m_sink->Create() && m_sink->Bind("127.0.0.1", 0) && m_blaster->Create() &&
        m_blaster->Bind("127.0.0.1", 0)) {
      const unsigned short port = m_sink->GetLocalPort();
      m_threads.emplace_back([this, port] {
        std::vector<uint8_t> datagram(FT_DATA_BLOCK_SIZE, 0x5a);
        for (long i = 0; i < 50000000L && !Done(); ++i)
          m_blaster->SendTo(datagram.data(), static_cast<int>(datagram.size()), "127.0.0.1", port);
      });
      m_threads.emplace_back([this] {
        uint8_t buffer[2048];
        while (!Done()) {
          int length = sizeof(buffer), port = 0, flag = 0;
          if (m_sink->ReceiveFrom(buffer, &length, nullptr, &port, &flag)) ++m_blasted;
        }
      });
    }
  }
  ~CBusyMachine() {
    m_stop = true;
    for (auto& t : m_threads) t.join();
    m_sink->Release();
    m_blaster->Release();
  }
  long Blasted() const { return m_blasted.load(); }

 private:
  bool Done() const { return m_stop.load() || SecondsSince(m_start) > kLoadSeconds; }

  const Clock::time_point m_start = Clock::now();
  std::atomic<bool> m_stop{false};
  std::atomic<long> m_blasted{0};
  IUdpSocket* m_sink = nullptr;
  IUdpSocket* m_blaster = nullptr;
  std::vector<std::thread> m_threads;
};

struct tagLaneCase {
  const char* name;
  bool relayed;
  tagImpairment impairment;
};

// One pair of objects moving its files one after the other.
struct tagLane {
  explicit tagLane(const tagLaneCase& c, uint32_t seed) : lane(c), relay(c.impairment, seed) {}
  const tagLaneCase& lane;
  CFtRelay relay;
  CEndpoint sender, receiver;
  std::string out = MakeTempFolder("stress_out"), in = MakeTempFolder("stress_in");
  std::vector<tagTransferResult> results;
  std::atomic<bool> done{false};
  // The longest time the receiver's next block stood still while a file was open.
  std::atomic<double> longestPause{0};

  bool Open() {
    if (!sender.Open(true) || !receiver.Open(false, in.c_str())) return false;
    if (lane.relayed) return ConnectThroughRelay(sender, receiver, relay);
    Connect(sender, receiver);
    return true;
  }
  void Run(uint32_t seed) {
    const size_t sizes[] = {700 * 1024 + 5, 64 * 1024 + 3, 1536 * 1024};
    for (size_t size : sizes) {
      const std::string name = "s" + std::to_string(seed) + ".bin";
      results.push_back(Transfer(sender, receiver, out, name, size, seed++));
    }
    done = true;
  }
  // Notes how long the receiver's next block stands still, and says once
  // per standstill longer than 3 s where both sides stood (for a failure).
  void WatchProgress() {
    int32_t last = -1;
    bool told = false;
    Clock::time_point since = Clock::now();
    while (!done) {
      FileRecvSession* session = receiver.Core()->RecvSession();
      const int32_t next = session && session->HasOpenFile() ? session->NextBlock() : -1;
      if (next != last || next < 0) {
        last = next;
        since = Clock::now();
        told = false;
      }
      longestPause = std::max(longestPause.load(), SecondsSince(since));
      FileSendSession* send = sender.Core()->SendSession();
      if (!told && next >= 0 && send && send->HasOpenFile() && SecondsSince(since) > 3) {
        told = true;
        printf("%s: the receiver's next block stands at %d; sender base %d, next %d, ceiling %d, resend %u ms\n",
               lane.name, next, send->BaseBlock(), send->NextBlock(), send->WindowCeiling(), send->ResendInterval());
      }
      SleepMs(20);
    }
  }
};

TEST(TransferStress, ManyImpairedTransfersBesideCpuAndUdpLoadAllArriveIntact) {
  static const tagLaneCase kLanes[] = {
      {"direct", false, tagImpairment()},
      {"loss10", true, FtImpairment(0.10, 0, 0, 1)},
      {"duplicates5-reorder16", true, FtImpairment(0, 0.05, 0.2, 16)},
      {"loss10-duplicates5-reorder8", true, FtImpairment(0.10, 0.05, 0.2, 8)},
      {"loss5-duplicates5-reorder4", true, FtImpairment(0.05, 0.05, 0.1, 4)},
      {"loss30", true, FtImpairment(0.30, 0, 0, 1)},
      {"loss10-duplicates10-reorder16", true, FtImpairment(0.10, 0.10, 0.3, 16)},
      {"direct-second", false, tagImpairment()},
  };
  const Clock::time_point start = Clock::now();
  CBusyMachine load;
  std::vector<std::unique_ptr<tagLane>> lanes;
  uint32_t seed = 1000;
  for (const tagLaneCase& c : kLanes) {
    lanes.emplace_back(new tagLane(c, seed++));
    ASSERT_TRUE(lanes.back()->Open()) << c.name;
  }
  std::vector<std::thread> threads;
  for (size_t i = 0; i < lanes.size(); ++i) {
    tagLane* lane = lanes[i].get();
    const uint32_t first = static_cast<uint32_t>(100 * (i + 1));
    threads.emplace_back([lane, first] { lane->Run(first); });
    threads.emplace_back([lane] { lane->WatchProgress(); });
  }
  for (auto& t : threads) t.join();
  for (auto& lane : lanes) {
    SCOPED_TRACE(lane->lane.name);
    ASSERT_EQ(lane->results.size(), 3u);
    for (const tagTransferResult& r : lane->results) {
      EXPECT_EQ(r.senderFinal, FT_STATUS_SENT);
      EXPECT_EQ(r.receiverFinal, FT_STATUS_RECEIVED);
      EXPECT_TRUE(r.identical);
      EXPECT_FALSE(r.resumeFileLeft);
    }
    printf("%-32s longest pause %.1f s\n", lane->lane.name, lane->longestPause.load());
  }
  printf("all lanes done in %.1f s beside %ld blasted datagrams\n", SecondsSince(start), load.Blasted());
}

}  // namespace
