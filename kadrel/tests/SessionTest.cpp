// The video session over a Miradel of the test's own and the in-memory
// network: the exports' rules before and after the network is up, capture
// start-up, the self-loop from the capture callback to the receive render,
// key frames flushing the queue, rate changes applied outside Miradel's
// callback, destinations and keep-alives, self data and arrival notices.
#include "CFakeMiradelHost.h"
#include "CMemoryNet.h"
#include "LogCapture.h"
#include "RtpBytes.h"
#include "StdKadrelThread.h"
#include "VideoSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace rtp;

namespace {

int g_previewWindow, g_receiveWindow;  // their addresses stand for two windows
void* const kPreview = &g_previewWindow;
void* const kReceiveWindow = &g_receiveWindow;

// A Miradel packet: the 7-byte frame header and a pattern.
std::vector<uint8_t> MiradelPacket(int length, uint32_t seed, bool key) {
  std::vector<uint8_t> packet = rtptest::MakeFrame(length, seed);
  if (length >= 3) packet[2] = static_cast<uint8_t>(0x80 | (key ? 0x40 : 0));
  return packet;
}

// A 12-byte header and bytes after it. (Built by size and copy: GCC 12
// warns wrongly about an insert after a short initialiser list.)
std::vector<uint8_t> WithHeader(uint8_t first, uint8_t second, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> whole(12 + bytes.size(), 0);
  whole[0] = first;
  whole[1] = second;
  std::copy(bytes.begin(), bytes.end(), whole.begin() + 12);
  return whole;
}

std::vector<uint8_t> Inner(const std::vector<uint8_t>& frame) { return WithHeader(0x80, 102, frame); }

// A whole video datagram as a peer sends it.
std::vector<uint8_t> VideoDatagram(const std::vector<uint8_t>& frame, uint16_t sequence,
                                   uint8_t payloadType = kPayloadVideo) {
  return rtptest::MakeWhole(Inner(frame), sequence, payloadType);
}

bool IsKeepAlive(const tagSentDatagram& d) {
  return d.bytes == std::vector<uint8_t>{0x80, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

template <typename Condition>
bool WaitFor(Condition condition, int ms = 5000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class VideoSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { CMemoryNet::Instance().Reset(); }
  void TearDown() override {
    m_session.StopSend();
    m_session.StopReceive();
    m_session.StopCapture();
    m_session.CloseRTP();
    CMemoryNet::Instance().Reset();
  }
  CFakeMiradelHost m_host;
  VideoSession m_session{&m_host, CMemoryNet::CreateSocket};
};

TEST_F(VideoSessionTest, BeforeTheNetworkIsUpTheExportsRefuse) {
  EXPECT_EQ(1000, m_session.GetReceivePort());
  EXPECT_EQ(0, m_session.StartReceive(kReceiveWindow));
  const unsigned char data[3] = {1, 2, 3};
  EXPECT_EQ(0, m_session.SendSelfData(kLoopback, 7000, data, 3));
  EXPECT_TRUE(CMemoryNet::Instance().TakeSent().empty());
  tagVideoRect rect = {0, 0, 10, 10};
  EXPECT_EQ(0, m_session.SetLocalVideoPreviewRect(rect));
  EXPECT_EQ(0, m_session.SetReceiveViewRect(rect));
  EXPECT_EQ(RTP_ERR_NOT_OPEN, m_session.CloseRTP());
  VIDEO_CAPENC_PARAM p;
  m_session.GetLocalVideoParam(&p);
  const VIDEO_CAPENC_PARAM defaults = {0, 320, 240, 0, 2, 0, 15, 80, 256000, 15};
  EXPECT_EQ(0, memcmp(&defaults, &p, sizeof(p)));
  EXPECT_EQ(0, m_session.SetLocalParam(defaults));  // stored, but no capture runs
}

// A socket the system refuses (Winsock not started).
class CRefusedSocket : public IRtpSocket {
 public:
  static IRtpSocket* Create() { return new CRefusedSocket(); }
  bool Open() override { return false; }
  bool SetReceiveBuffer(int) override { return false; }
  bool Bind(uint16_t) override { return false; }
  uint16_t LocalPort() override { return 0; }
  bool SendTo(const uint8_t*, int, uint32_t, uint16_t) override { return false; }
  bool WaitReadable(uint32_t) override { return false; }
  int ReceiveFrom(uint8_t*, int, uint32_t*, uint16_t*) override { return RTP_RECV_ERROR; }
  int LastError() override { return 10093; }
};

// Every start that fails leaves a line in the log saying which start and
// why, with the system's code where the system gave one.
TEST_F(VideoSessionTest, EachFailedStartIsLoggedWithWhy) {
  CLogCapture log;
  EXPECT_EQ(0, m_session.StartReceive(kReceiveWindow));
  m_host.refuseCapture = true;
  EXPECT_EQ(0, m_session.StartCapture(kPreview));
  m_host.refuseCapture = false;
  m_host.refuseRender = true;
  EXPECT_EQ(0, m_session.StartCapture(kPreview));
  ASSERT_NE(0u, m_session.InitRTP(6000));
  EXPECT_EQ(0, m_session.StartReceive(kReceiveWindow));
  VideoSession refused{&m_host, CRefusedSocket::Create};
  EXPECT_EQ(0u, refused.InitRTP(7000));

  for (const char* line : {"session: receiving was asked for before the receive port was opened",
                           "session: the capture of device 0 at 320x240 could not start",
                           "session: the preview picture could not be made",
                           "session: the received picture could not be made",
                           "session: the receive port could not be opened from 7000: result -4 (error 10093)"})
    EXPECT_TRUE(log.Has("kadrel", {line})) << line << "\n" << log.Lines();
}

TEST_F(VideoSessionTest, InitRtpBindsFromThePortUpwardAndReceivingOutlivesClose) {
  CMemoryNet::Instance().MarkPortInUse(6000);
  EXPECT_EQ(6001u, m_session.InitRTP(6000));
  EXPECT_EQ(6001, m_session.GetReceivePort());
  EXPECT_EQ(6001u, m_session.InitRTP(6001));  // closes its own socket first
  EXPECT_EQ(RTP_OK, m_session.CloseRTP());
  EXPECT_EQ(RTP_ERR_NOT_OPEN, m_session.CloseRTP());
  EXPECT_EQ(6001, m_session.GetReceivePort());
  EXPECT_EQ(1, m_session.StartReceive(kReceiveWindow));  // starts, and receives nothing
  EXPECT_TRUE(m_host.RenderAlive(m_host.LastRender()));
  m_session.StopReceive();
  EXPECT_FALSE(m_host.RenderAlive(m_host.LastRender()));
}

TEST_F(VideoSessionTest, StartCaptureTakesTheEncoderSettingAndTheLastCrossbarInput) {
  EXPECT_EQ(0, m_session.StartCapture(nullptr));
  EXPECT_EQ(0, m_host.CapturesCreated());
  m_host.encoderIndex = 1;
  m_host.inputCount = 3;
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  EXPECT_EQ(1, m_host.LastCreateParams().nEncoderIndex);
  ASSERT_TRUE(m_host.LiveCapture());
  EXPECT_EQ(2, m_host.LiveCapture()->inputIndex);
  EXPECT_TRUE(m_host.LiveCapture()->dataEnabled);
  EXPECT_EQ(1, m_host.OverlayPermission());
  VIDEO_CAPENC_PARAM p;
  m_session.GetLocalVideoParam(&p);
  EXPECT_EQ(2, p.nInputIndex);
  EXPECT_EQ(1, p.nEncoderIndex);
  unsigned long preview = m_host.LastRender();
  EXPECT_EQ(kPreview, m_host.RenderWindow(preview));
  tagVideoRect rect = {1, 2, 30, 40};
  EXPECT_EQ(1, m_session.SetLocalVideoPreviewRect(rect));
  m_session.ShowLocalPropertyPage(kPreview);
  EXPECT_EQ(1, m_host.PropertyPages());
  // A second start rebuilds capture and preview.
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  EXPECT_FALSE(m_host.RenderAlive(preview));
  EXPECT_EQ(2, m_host.CapturesCreated());
  m_session.StopCapture();
  EXPECT_FALSE(m_host.LiveCapture());
  EXPECT_FALSE(m_host.RenderAlive(m_host.LastRender()));
  // Without a preview render the capture still runs; without a capture nothing.
  m_host.refuseRender = true;
  EXPECT_EQ(0, m_session.StartCapture(kPreview));
  EXPECT_TRUE(m_host.LiveCapture());
  m_host.encoderIndex = 2;
  m_host.refuseCapture = true;
  EXPECT_EQ(0, m_session.StartCapture(kPreview));
  EXPECT_FALSE(m_host.LiveCapture());
}

TEST_F(VideoSessionTest, FramesGoFromTheCaptureCallbackToTheReceiveRenderOnASelfLoop) {
  const uint16_t port = static_cast<uint16_t>(m_session.InitRTP(6000));
  ASSERT_EQ(6000, port);
  ASSERT_EQ(1, m_session.StartReceive(kReceiveWindow));
  const unsigned long receiveRender = m_host.LastRender();
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  const unsigned long previewRender = m_host.LastRender();
  ASSERT_EQ(1, m_session.SendVideo(kLoopback, port));
  // Sizes around the fragment size, above 64 KiB and near the transport's limit.
  const int sizes[] = {8, 488, 489, 1000, 20000, 70000, 614388};
  std::vector<std::vector<uint8_t>> sent;
  for (int i = 0; i < 7; ++i) {
    sent.push_back(MiradelPacket(sizes[i], i, i == 0));
    ASSERT_TRUE(m_host.Deliver(sent.back(), i == 0));
    ASSERT_TRUE(m_host.WaitPackets(receiveRender, i + 1, 5000)) << sizes[i];
  }
  EXPECT_EQ(sent, m_host.Packets(receiveRender));
  EXPECT_EQ(sent, m_host.Packets(previewRender));  // the preview shows what is sent
  EXPECT_EQ(1, m_host.Notices(kPreview));
  // A frame that does not fit the transport with its inner header is not sent.
  ASSERT_TRUE(m_host.Deliver(MiradelPacket(614389, 9, false), false));
  EXPECT_TRUE(WaitFor([&] { return m_session.Stats().framesTooLong == 1; }));
  bool keepAlive = false;
  for (const tagSentDatagram& d : CMemoryNet::Instance().TakeSent())
    if (IsKeepAlive(d)) keepAlive = d.port == port;
  EXPECT_TRUE(keepAlive);
}

TEST_F(VideoSessionTest, AnUnloadWithACallRunningStopsTheThreadsAndLeavesMiradelsObjects) {
  const uint16_t port = static_cast<uint16_t>(m_session.InitRTP(6000));
  ASSERT_EQ(1, m_session.StartReceive(kReceiveWindow));
  const unsigned long receiveRender = m_host.LastRender();
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  const unsigned long previewRender = m_host.LastRender();
  ASSERT_EQ(1, m_session.SendVideo(kLoopback, port));
  ASSERT_TRUE(m_host.Deliver(MiradelPacket(100, 1, true), true));
  ASSERT_TRUE(m_host.WaitPackets(receiveRender, 1, 5000));

  m_session.LeaveForUnload();
  EXPECT_FALSE(m_session.ThreadsAlive());
  ASSERT_NE(nullptr, m_host.LiveCapture());
  EXPECT_FALSE(m_host.LiveCapture()->dataEnabled);  // Miradel calls into the library no more
  EXPECT_TRUE(m_host.RenderAlive(receiveRender));
  EXPECT_TRUE(m_host.RenderAlive(previewRender));
  EXPECT_FALSE(m_host.Deliver(MiradelPacket(100, 2, false), false));
  // The session no longer knows them: the test's stop destroys nothing of Miradel's.
  m_session.StopCapture();
  m_session.StopReceive();
  EXPECT_NE(nullptr, m_host.LiveCapture());
  EXPECT_TRUE(m_host.RenderAlive(receiveRender));
  void* capture = m_host.LiveCapture();  // Miradel's own clean-up
  m_host.CapDestroy(capture);
}

// The thread type itself: deleting its object waits for a thread that is
// still on its way out (a detached one would still count as running).
TEST(StdKadrelThreadTest, DeletingTheObjectJoinsTheThread) {
  const int before = StdKadrelThreadsRunning();
  std::atomic<bool> mayEnd{false};
  auto entry = [](void* flag) {
    while (!static_cast<std::atomic<bool>*>(flag)->load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // still running when deleted
  };
  std::unique_ptr<IKadrelThread> thread(StartStdKadrelThread(entry, &mayEnd));
  ASSERT_NE(nullptr, thread);
  EXPECT_EQ(before + 1, StdKadrelThreadsRunning());
  mayEnd = true;
  thread.reset();
  EXPECT_EQ(before, StdKadrelThreadsRunning());
}

// A session released in the middle of a call, nothing stopped first, has
// joined its send and receive threads by the time its release returns.
TEST_F(VideoSessionTest, AReleasedSessionLeavesNoThreadRunning) {
  const int before = StdKadrelThreadsRunning();
  std::unique_ptr<VideoSession> session(new VideoSession(&m_host, CMemoryNet::CreateSocket));
  const uint16_t port = static_cast<uint16_t>(session->InitRTP(6100));
  ASSERT_EQ(1, session->StartReceive(kReceiveWindow));
  const unsigned long receiveRender = m_host.LastRender();
  ASSERT_EQ(1, session->StartCapture(kPreview));
  ASSERT_EQ(1, session->SendVideo(kLoopback, port));
  EXPECT_EQ(before + 2, StdKadrelThreadsRunning());
  ASSERT_TRUE(m_host.Deliver(MiradelPacket(100, 1, true), true));
  ASSERT_TRUE(m_host.WaitPackets(receiveRender, 1, 5000));

  session.reset();
  EXPECT_EQ(before, StdKadrelThreadsRunning());
  void* capture = m_host.LiveCapture();  // Miradel's own clean-up
  m_host.CapDestroy(capture);
}

TEST_F(VideoSessionTest, AKeyFrameLeavesOnlyItselfQueuedAndAFullQueueDropsFrames) {
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  for (int i = 0; i < 3; ++i) m_host.Deliver(MiradelPacket(100, i, false), false);
  EXPECT_EQ(3, m_session.Queue().FilledCount());
  for (int i = 3; i < 6; ++i) m_host.Deliver(MiradelPacket(100, i, false), false);
  EXPECT_EQ(5, m_session.Queue().FilledCount());
  EXPECT_EQ(1u, m_session.Stats().framesDropped);
  std::vector<uint8_t> key = MiradelPacket(300, 99, true);
  m_host.Deliver(key, true);
  ASSERT_EQ(1, m_session.Queue().FilledCount());
  PacketBuffer* queued = m_session.Queue().TakeFilled(0);
  ASSERT_TRUE(queued);
  EXPECT_EQ(Inner(key), std::vector<uint8_t>(queued->Data(), queued->Data() + queued->Length()));
  m_session.Queue().ReturnFree(queued);
}

TEST_F(VideoSessionTest, RateChangesReachTheCaptureFromTheSendThreadNeverFromTheCallback) {
  m_host.HoldClock(100000, 1000);
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  m_session.InitRTP(6000);
  ASSERT_EQ(1, m_session.SendVideo(kLoopback, 7000));
  // Six 5-second windows at 600000 bits/s: 37500 bytes every 500 ms.
  m_host.Deliver(MiradelPacket(10, 0, true), true);
  for (int i = 0; i < 60; ++i) {
    m_host.AdvanceClock(500);
    m_host.Deliver(MiradelPacket(37500, i, false), false);
  }
  ASSERT_TRUE(WaitFor([&] { return m_session.Stats().rateChanges == 1; }));
  VIDEO_CAPENC_PARAM applied;
  {
    CFakeMiradelHost::tagCapture* capture = m_host.LiveCapture();
    std::lock_guard<std::mutex> encoder(capture->encoderLock);
    EXPECT_EQ(1, capture->setParamCalls);
    applied = capture->params;
  }
  EXPECT_EQ(368640, applied.nBitRate);
  EXPECT_EQ(15, applied.nFrameRate);
  EXPECT_EQ(15, applied.nKeyInterval);
  EXPECT_EQ(68, applied.nQuality);
  EXPECT_EQ(0, m_host.SetParamInsideCallback());
  VIDEO_CAPENC_PARAM p;
  m_session.GetLocalVideoParam(&p);
  EXPECT_EQ(0, memcmp(&p, &applied, sizeof(p)));
  // With rate-control mode 1 the parameters change only through SetLocalParam.
  p.nRateControl = 1;
  EXPECT_EQ(1, m_session.SetLocalParam(p));
  for (int i = 0; i < 70; ++i) {
    m_host.AdvanceClock(500);
    m_host.Deliver(MiradelPacket(37500, i, false), false);
  }
  EXPECT_EQ(1u, m_session.Stats().rateChanges);
}

// A change the rate control makes while only the capture runs (a preview,
// the end of the last call) is not lost: the next call reads the adjusted
// parameters, hands them back, and its capture starts with them; a capture
// that runs when sending starts has them by the time SendVideo returns.
TEST_F(VideoSessionTest, ARateChangeMadeWithoutACallHoldsOnceTheCallStarts) {
  m_host.HoldClock(100000, 1000);
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  m_host.Deliver(MiradelPacket(10, 0, true), true);
  for (int i = 0; i < 60; ++i) {  // six windows above 512000 bits/s
    m_host.AdvanceClock(500);
    m_host.Deliver(MiradelPacket(37500, i, false), false);
  }
  m_session.StopCapture();

  // The call starts as the call object starts one: parameters read, the
  // chosen camera set, capture, receiving, sending.
  VIDEO_CAPENC_PARAM p;
  m_session.GetLocalVideoParam(&p);
  EXPECT_EQ(368640, p.nBitRate);
  EXPECT_EQ(15, p.nFrameRate);
  EXPECT_EQ(68, p.nQuality);
  p.nDeviceIndex = 0;
  m_session.SetLocalParam(p);
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  EXPECT_EQ(368640, m_host.LastCreateParams().nBitRate);
  EXPECT_EQ(15, m_host.LastCreateParams().nKeyInterval);

  // Six more windows above it with the capture alone, then sending starts.
  for (int i = 0; i < 60; ++i) {
    m_host.AdvanceClock(500);
    m_host.Deliver(MiradelPacket(37500, i, false), false);
  }
  ASSERT_NE(0u, m_session.InitRTP(6000));
  ASSERT_EQ(1, m_session.SendVideo(kLoopback, 7000));
  VIDEO_CAPENC_PARAM applied;
  {
    CFakeMiradelHost::tagCapture* capture = m_host.LiveCapture();
    ASSERT_TRUE(capture);
    std::lock_guard<std::mutex> encoder(capture->encoderLock);
    applied = capture->params;
  }
  EXPECT_EQ(331776, applied.nBitRate);  // 460800 x 0.9 = 414720, x 0.8
  EXPECT_EQ(15, applied.nFrameRate);
  EXPECT_EQ(0, m_host.SetParamInsideCallback());
}

TEST_F(VideoSessionTest, DestinationsAccumulateAndKeepAlivesGoToTheLatestOnly) {
  m_host.HoldClock(100000, 1000);
  m_session.InitRTP(6000);
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  ASSERT_EQ(1, m_session.SendVideo(kLoopback, 7001));
  m_host.Deliver(MiradelPacket(100, 0, true), true);  // the first pass sends a keep-alive
  ASSERT_TRUE(WaitFor([&] { return m_session.Stats().keepAlives == 1; }));
  ASSERT_EQ(1, m_session.SendVideo(kLoopback, 7002));
  CMemoryNet::Instance().TakeSent();
  m_host.AdvanceClock(6000);
  m_host.Deliver(MiradelPacket(900, 1, true), true);  // wakes the send thread
  ASSERT_TRUE(WaitFor([&] { return m_session.Stats().framesSent == 2 && m_session.Stats().keepAlives == 2; }));
  std::map<uint16_t, int> video, keepAlives;
  for (const tagSentDatagram& d : CMemoryNet::Instance().TakeSent()) {
    if (IsKeepAlive(d)) ++keepAlives[d.port];
    else ++video[d.port];
  }
  EXPECT_EQ(2, video[7001]);  // two fragments each
  EXPECT_EQ(2, video[7002]);
  EXPECT_EQ(0, keepAlives[7001]);
  EXPECT_EQ(1, keepAlives[7002]);
  // Closing the network forgets the destinations.
  m_session.CloseRTP();
  EXPECT_TRUE(m_session.Transport().Destinations().empty());
}

struct tagSelfDataLog {
  std::mutex mutex;
  std::vector<uint8_t> data;
  unsigned long ip = 0;
  unsigned int port = 0;
  int calls = 0;
};
int OnSelfData(void* user, unsigned char* data, unsigned long len, unsigned long ip, unsigned int port) {
  auto* log = static_cast<tagSelfDataLog*>(user);
  std::lock_guard<std::mutex> guard(log->mutex);
  log->data.assign(data, data + len);
  log->ip = ip;
  log->port = port;
  ++log->calls;
  return 0;
}

TEST_F(VideoSessionTest, SelfDataReachesItsCallbackAndIsNeverDrawnAsVideo) {
  m_host.HoldClock(100000, 1000);
  m_session.InitRTP(6000);
  tagSelfDataLog log;
  m_session.SetReceiveSelfDataCallBack(OnSelfData, &log);
  ASSERT_EQ(1, m_session.StartReceive(kReceiveWindow));
  const unsigned long render = m_host.LastRender();
  // Self data whose own second byte is 102, like a video frame's inner header.
  std::vector<uint8_t> data = {0x80, 102, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  std::vector<uint8_t> datagram = WithHeader(0x80, 104, data);
  CMemoryNet::Instance().Inject(6000, datagram, 0x0A000005, 4321);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> guard(log.mutex);
    return log.calls == 1;
  }));
  {
    std::lock_guard<std::mutex> guard(log.mutex);
    EXPECT_EQ(data, log.data);
    EXPECT_EQ(0x0A000005u, log.ip);
    EXPECT_EQ(4321u, log.port);
  }
  // Sent self data goes to the given address only.
  m_session.SendVideo(kLoopback, 7001);
  CMemoryNet::Instance().TakeSent();
  EXPECT_EQ(1, m_session.SendSelfData(kLoopback, 7100, data.data(), static_cast<unsigned long>(data.size())));
  std::vector<tagSentDatagram> sent = CMemoryNet::Instance().TakeSent();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(7100, sent[0].port);
  EXPECT_EQ(datagram, sent[0].bytes);
  // A video frame after it is drawn; the self data was not.
  CMemoryNet::Instance().Inject(6000, VideoDatagram(MiradelPacket(40, 1, true), 1), kLoopback, 7001);
  ASSERT_TRUE(m_host.WaitPackets(render, 1, 5000));
  EXPECT_EQ(1u, m_host.PacketCount(render));
}

TEST_F(VideoSessionTest, OnlyVideoIsDrawnAndArrivalNoticesComeAtMostEveryTenSeconds) {
  m_host.HoldClock(100000, 1000);
  m_session.InitRTP(6000);
  ASSERT_EQ(1, m_session.StartCapture(kPreview));  // the preview window gets the notices
  ASSERT_EQ(1, m_session.StartReceive(kReceiveWindow));
  const unsigned long render = m_host.LastRender();
  CMemoryNet& net = CMemoryNet::Instance();
  std::vector<uint8_t> frame = MiradelPacket(30, 1, true);
  std::vector<uint8_t> notVideoKind = VideoDatagram(frame, 2);
  notVideoKind[kHeaderSize + 1] = 103;
  net.Inject(6000, {0x80, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kLoopback, 7000);  // keep-alive
  net.Inject(6000, notVideoKind, kLoopback, 7000);
  net.Inject(6000, VideoDatagram(frame, 3, 96), kLoopback, 7000);  // another payload type
  net.Inject(6000, VideoDatagram(frame, 4), kLoopback, 7000);
  ASSERT_TRUE(m_host.WaitPackets(render, 1, 5000));
  EXPECT_EQ(1, m_host.Notices(kPreview));
  struct {
    uint32_t advanceMs;
    int notices;
  } steps[] = {{3000, 1}, {7001, 2}, {9000, 2}, {1001, 3}};
  uint16_t sequence = 5;
  for (const auto& step : steps) {
    m_host.AdvanceClock(step.advanceMs);
    net.Inject(6000, VideoDatagram(frame, sequence), kLoopback, 7000);
    ++sequence;
    ASSERT_TRUE(m_host.WaitPackets(render, sequence - 4, 5000));
    EXPECT_EQ(step.notices, m_host.Notices(kPreview)) << step.advanceMs;
  }
  EXPECT_EQ(0, m_host.Notices(kReceiveWindow));
  EXPECT_EQ(5u, m_host.PacketCount(render));
  for (const auto& packet : m_host.Packets(render)) EXPECT_EQ(frame, packet);
}

// The call page shows the peer's picture when the notice comes, so every
// call's first frame is announced at once: also a call started within 10 s
// of the previous one's notice (the session lives as long as the process),
// also when the tick count has just wrapped. Within a call the 10 s hold
// stays.
TEST_F(VideoSessionTest, EachCallsFirstFrameIsAnnouncedAtOnce) {
  struct {
    const char* name;
    uint32_t firstCallTick;
    uint32_t gapMs;  // from the first call's last frame to the second call's first
  } cases[] = {
      {"second call 1 s after the first", 100000, 1000},
      {"tick count wraps during the first call", 0xFFFFFFFFu - 3000, 1000},
      {"first call within 10 s of a tick count of 0", 2000, 3000},
  };
  int previews[2];  // their addresses stand for each call's preview window
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryNet::Instance().Reset();
    CFakeMiradelHost host;
    VideoSession session(&host, CMemoryNet::CreateSocket);
    host.HoldClock(c.firstCallTick, 1000);
    ASSERT_NE(0u, session.InitRTP(6000));
    std::vector<uint8_t> frame = MiradelPacket(30, 1, true);
    uint16_t sequence = 1;
    auto call = [&](void* preview) {
      ASSERT_EQ(1, session.StartCapture(preview));
      ASSERT_EQ(1, session.StartReceive(kReceiveWindow));
      const unsigned long render = host.LastRender();
      CMemoryNet::Instance().Inject(6000, VideoDatagram(frame, sequence++), kLoopback, 7000);
      ASSERT_TRUE(host.WaitPackets(render, 1, 5000));
      EXPECT_EQ(1, host.Notices(preview));
      // Within the call, a frame 5 s on brings no second notice.
      host.AdvanceClock(5000);
      CMemoryNet::Instance().Inject(6000, VideoDatagram(frame, sequence++), kLoopback, 7000);
      ASSERT_TRUE(host.WaitPackets(render, 2, 5000));
      EXPECT_EQ(1, host.Notices(preview));
      session.StopReceive();
      session.StopCapture();
    };
    call(&previews[0]);
    host.AdvanceClock(c.gapMs);
    call(&previews[1]);
    session.CloseRTP();
  }
}

// Miradel holds its encoder lock while it runs the data callback, and takes
// it in SetParam and Destroy. Rate changes, parameter changes, property
// pages and capture restarts running at once must never deadlock.
TEST_F(VideoSessionTest, RateChangesAndCallerChangesAtOnceNeverDeadlock) {
  m_host.HoldClock(100000, 1000);
  m_session.InitRTP(6000);
  ASSERT_EQ(1, m_session.StartCapture(kPreview));
  ASSERT_EQ(1, m_session.SendVideo(kLoopback, 7000));
  std::atomic<bool> stop{false};
  std::atomic<int> delivered{0};
  std::thread worker([&] {
    // Every frame closes a window far above the threshold: a new target every sixth.
    for (int i = 0; i < 100000 && !stop; ++i) {
      m_host.AdvanceClock(5000);
      if (m_host.Deliver(MiradelPacket(400000, i, i % 10 == 0), i % 10 == 0)) ++delivered;
      else std::this_thread::yield();
    }
  });
  VIDEO_CAPENC_PARAM p;
  m_session.GetLocalVideoParam(&p);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < until) {
    ++rounds;
    m_session.ShowLocalPropertyPage(kPreview);
    if (rounds % 5 == 0) m_session.SetLocalParam(p);
    if (rounds % 20 == 0) m_session.StartCapture(kPreview);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  worker.join();
  m_session.StopCapture();
  EXPECT_GT(delivered.load(), 0);
  EXPECT_GT(m_session.Stats().rateChanges, 0u);
  EXPECT_EQ(0, m_host.SetParamInsideCallback());
}

}  // namespace
