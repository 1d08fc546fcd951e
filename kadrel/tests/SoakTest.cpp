// Two sessions on real loopback sockets with a seeded relay between them
// that loses 1 % of the datagrams (and duplicates and reorders some): frames
// keep arriving intact, the reassembly table never holds more than its 50
// slots, and (under Windows) the process's memory stays flat. Bounded in
// frames and time.
#include "CFakeMiradelHost.h"
#include "CMemoryNet.h"
#include "CRtpRelay.h"
#include "RtpBytes.h"
#include "RtpSocket.h"
#include "VideoSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif

namespace {

int g_preview, g_remote;

// The process's commit charge. PagefileUsage of the basic record is that
// figure (the extended record's PrivateUsage repeats it); Wine fills in only
// the basic record and leaves PrivateUsage as it was, which read garbage.
int64_t PrivateBytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
    return static_cast<int64_t>(counters.PagefileUsage);
#endif
  return -1;  // not measured: the host build's sanitizers keep freed memory on purpose
}

// The figure the soak compares is the process's own: it sees a block the
// process commits (a figure the system does not fill in would pass any soak).
TEST(VideoSessionSoakTest, PrivateBytesSeeACommittedBlock) {
  const int64_t before = PrivateBytes();
  if (before < 0) GTEST_SKIP() << "private bytes are not measured in this build";
  const size_t kBlock = 32 << 20;
  std::vector<char> block(kBlock, 1);
  const int64_t during = PrivateBytes();
  EXPECT_GE(during - before, static_cast<int64_t>(kBlock) * 3 / 4)
      << "before " << before << ", during " << during;
  EXPECT_EQ(1, block[kBlock - 1]);
}

TEST(VideoSessionSoakTest, OnePercentLossKeepsFramesIntactAndTheTableBounded) {
  tagRelayImpairment impairment;
  impairment.drop = 0.01;
  impairment.duplicate = 0.01;
  impairment.reorder = 0.02;
  CRtpRelay relay(impairment, 2024);
  ASSERT_TRUE(relay.Open());
  CFakeMiradelHost hostA, hostB;
  // Neither side keeps what it draws: the memory figure is then the
  // sessions' own, beside the frames kept here to check against.
  hostA.recordPackets = false;
  hostB.recordPackets = false;
  struct tagCheck {
    std::mutex mutex;
    std::map<uint32_t, std::vector<uint8_t>> sent;  // by the number written in the frame
    int intact = 0, damaged = 0;
  } check;
  hostB.onWriteContext = &check;
  hostB.onWrite = [](void* context, unsigned long, const unsigned char* packet, unsigned long length) {
    auto* c = static_cast<tagCheck*>(context);
    if (length < 12) return;
    uint32_t number;
    memcpy(&number, packet + 8, sizeof(number));
    std::lock_guard<std::mutex> guard(c->mutex);
    auto found = c->sent.find(number);
    if (found != c->sent.end() && found->second == std::vector<uint8_t>(packet, packet + length)) ++c->intact;
    else ++c->damaged;
  };
  VideoSession a(&hostA, CreateNativeRtpSocket), b(&hostB, CreateNativeRtpSocket);
  ASSERT_NE(0u, a.InitRTP(0));
  ASSERT_NE(0u, b.InitRTP(0));
  relay.SetB(b.GetReceivePort());
  relay.Start();
  ASSERT_EQ(1, b.StartReceive(&g_remote));
  ASSERT_EQ(1, a.StartCapture(&g_preview));
  ASSERT_EQ(1, a.SendVideo(kLoopback, relay.PortForA()));

  const int kFrames = 300;
  int maxSlots = 0;
  int64_t memoryAfterWarmUp = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::mt19937 sizes(5);
  for (uint32_t i = 0; i < kFrames && std::chrono::steady_clock::now() < deadline; ++i) {
    bool key = i % 15 == 0;
    std::vector<uint8_t> frame = rtptest::MakeFrame(12 + static_cast<int>(sizes() % 20000), i);
    frame[2] = static_cast<uint8_t>(key ? 0xC0 : 0x80);
    memcpy(frame.data() + 8, &i, sizeof(i));
    {
      std::lock_guard<std::mutex> guard(check.mutex);
      check.sent[i] = frame;
    }
    hostA.Deliver(frame, key);
    // About 100 frames a second, paced by the send thread: on a loaded
    // machine the next frame waits (bounded) until the queue is empty, so
    // only the relay's losses, not the queue's, are measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int wait = 0; wait < 100 && a.Queue().FilledCount() > 0; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    maxSlots = std::max(maxSlots, b.Transport().Stats().slotsInUse);
    if (i == 100) memoryAfterWarmUp = PrivateBytes();
  }
  // The last frames through before the end is measured: the send queue is
  // empty, the relay has read every datagram A sent and B every one the
  // relay forwarded to it (one the relay holds back to reorder stays there).
  // Bounded: a datagram a full socket buffer lost never comes, and counts
  // as lost like the relay's.
  auto tailThrough = [&] {
    return a.Queue().FilledCount() == 0 && relay.Received() >= a.Transport().Stats().datagramsSent &&
           b.Transport().Stats().datagramsReceived >= relay.ForwardedTowardsB();
  };
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       !tailThrough() && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int64_t memoryAtEnd = PrivateBytes();
  a.StopSend();
  b.StopReceive();
  a.StopCapture();
  relay.Stop();

  tagRtpTransportStats stats = b.Transport().Stats();
  EXPECT_LE(maxSlots, RtpReassemblyTable::kSlotCount);
  std::lock_guard<std::mutex> guard(check.mutex);
  EXPECT_EQ(0, check.damaged);
  // At 1 % loss a 20 KB frame (40 fragments) survives two times in three;
  // small ones nearly always. Frames the queue dropped count as lost too.
  EXPECT_GT(check.intact, kFrames / 4) << "frames completed " << stats.framesCompleted;
  EXPECT_GT(stats.duplicateFragments + stats.duplicatePackets, 0u);
  if (memoryAfterWarmUp > 0 && memoryAtEnd > 0) {
    EXPECT_LT(memoryAtEnd - memoryAfterWarmUp, 8 << 20) << "private bytes grew";
  }
}

}  // namespace
