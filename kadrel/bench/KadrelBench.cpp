// Kadrel's benchmark: the transport's send path (20 KB frames to 1, 2 and 4
// loopback destinations) beside a raw UDP send of the same datagrams in the
// same run, the reassembly of a 20 KB frame, the latency from Miradel's
// capture callback to the peer's render write over loopback, and the CPU
// the idle send and receive threads use. Prints "name: value" lines.
#include "CFakeMiradelHost.h"
#include "CMemoryNet.h"
#include "RtpBytes.h"
#include "RtpSocket.h"
#include "RtpTransport.h"
#include "VideoSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

using namespace rtp;
typedef std::chrono::steady_clock Clock;

namespace {

const int kFrameBytes = 20000;

double CpuSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) / 1e7;
#else
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
#endif
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Sockets that only receive (nobody reads them: the kernel drops what overflows).
struct tagSinks {
  std::vector<CRtpSocket> sockets;
  explicit tagSinks(int n) : sockets(n) {
    for (CRtpSocket& s : sockets) s.Open(), s.Bind(0);
  }
};

void SendPath(int destinations) {
  tagSinks sinks(destinations);
  RtpTransport transport(CreateNativeRtpSocket);
  transport.Bind(0);
  for (CRtpSocket& s : sinks.sockets) transport.AddDestination(0x7F000001, s.LocalPort());
  std::vector<uint8_t> frame = rtptest::MakeFrame(kFrameBytes, 1);
  const int frames = 2000 / destinations;
  auto start = Clock::now();
  for (int i = 0; i < frames; ++i) transport.SendFragmented(frame.data(), kFrameBytes, kPayloadVideo, 0, 30);
  double seconds = Since(start);
  const double datagrams = static_cast<double>(transport.Stats().datagramsSent);
  printf("send_fragments_per_s_%ddest: %.0f\n", destinations, datagrams / seconds);
  printf("send_us_per_20kb_frame_%ddest: %.1f\n", destinations, seconds * 1e6 / frames);

  // The same datagrams with plain sendto calls from one buffer.
  CRtpSocket raw;
  raw.Open();
  raw.Bind(0);
  std::vector<std::vector<uint8_t>> fragments = rtptest::FragmentsOf(frame, 1);
  start = Clock::now();
  for (int i = 0; i < frames; ++i)
    for (const auto& f : fragments)
      for (CRtpSocket& s : sinks.sockets)
        raw.SendTo(f.data(), static_cast<int>(f.size()), 0x7F000001, s.LocalPort());
  seconds = Since(start);
  printf("raw_udp_datagrams_per_s_%ddest: %.0f\n", destinations,
         static_cast<double>(frames) * fragments.size() * destinations / seconds);
  printf("raw_udp_us_per_20kb_frame_%ddest: %.1f\n", destinations, seconds * 1e6 / frames);
}

IRtpSocket* NoSocket() { return nullptr; }

void Reassembly() {
  RtpTransport transport(NoSocket);
  std::vector<uint8_t> frame = rtptest::MakeFrame(kFrameBytes, 2);
  const int frames = 5000;
  std::vector<std::vector<std::vector<uint8_t>>> all;
  for (int i = 0; i < 64; ++i) all.push_back(rtptest::FragmentsOf(frame, static_cast<uint16_t>(i)));
  auto start = Clock::now();
  int complete = 0;
  for (int i = 0; i < frames; ++i) {
    // Sequence numbers advance so that no frame is a duplicate of a waiting one.
    auto& fragments = all[i % 64];
    for (auto& f : fragments) {
      f[2] = static_cast<uint8_t>(i >> 8);
      f[3] = static_cast<uint8_t>(i);
      transport.AddDatagram(f.data(), static_cast<int>(f.size()), 0x7F000001, 7000);
    }
    while (transport.PopPacket()) ++complete;
  }
  double seconds = Since(start);
  printf("reassembly_us_per_20kb_frame: %.2f\n", seconds * 1e6 / frames);
  if (complete != frames) printf("reassembly_incomplete_frames: %d\n", frames - complete);
}

struct tagLatency {
  std::mutex mutex;
  std::vector<double> microseconds;
};

void OnWrite(void* context, unsigned long, const unsigned char* packet, unsigned long length) {
  if (length < 16) return;
  int64_t sentAt;
  memcpy(&sentAt, packet + 8, sizeof(sentAt));
  int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  auto* latency = static_cast<tagLatency*>(context);
  std::lock_guard<std::mutex> guard(latency->mutex);
  latency->microseconds.push_back((now - sentAt) / 1000.0);
}

int g_preview, g_remote;

// One session with its send and receive threads running and nothing to do.
void Idle() {
  CFakeMiradelHost host;
  VideoSession session(&host, CreateNativeRtpSocket);
  tagSinks sink(1);
  if (!session.InitRTP(0) || !session.StartReceive(&g_remote) ||
      !session.SendVideo(0x7F000001, sink.sockets[0].LocalPort())) {
    printf("idle_error: the session did not start\n");
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  double cpu = CpuSeconds();
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  printf("idle_cpu_percent_of_one_core_send_and_receive_threads: %.3f\n", (CpuSeconds() - cpu) / Since(start) * 100);
  session.StopSend();
  session.StopReceive();
}

void Latency() {
  CFakeMiradelHost hostA, hostB;
  hostA.recordPackets = false;
  hostB.recordPackets = false;
  tagLatency latency;
  hostB.onWrite = OnWrite;
  hostB.onWriteContext = &latency;
  VideoSession a(&hostA, CreateNativeRtpSocket), b(&hostB, CreateNativeRtpSocket);
  unsigned int portA = a.InitRTP(0), portB = b.InitRTP(0);
  if (!portA || !portB) {
    printf("latency_error: no socket\n");
    return;
  }
  b.StartReceive(&g_remote);
  a.StartCapture(&g_preview);
  a.SendVideo(0x7F000001, static_cast<uint16_t>(portB));
  b.SendVideo(0x7F000001, static_cast<uint16_t>(portA));  // a two-way call: B's filter admits A

  // 20 KB frames at 30 frames per second; the capture time rides in the frame.
  std::vector<uint8_t> frame = rtptest::MakeFrame(kFrameBytes, 3);
  frame[2] = 0xC0;
  for (int i = 0; i < 150; ++i) {
    int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    memcpy(frame.data() + 8, &now, sizeof(now));
    hostA.Deliver(frame, i % 30 == 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  a.StopSend();
  b.StopSend();
  b.StopReceive();
  a.StopCapture();
  std::vector<double> values;
  {
    std::lock_guard<std::mutex> guard(latency.mutex);
    values = latency.microseconds;
  }
  if (values.empty()) {
    printf("latency_error: no frame arrived\n");
    return;
  }
  std::sort(values.begin(), values.end());
  printf("latency_frames: %zu of 150\n", values.size());
  printf("latency_callback_to_render_median_us: %.0f\n", values[values.size() / 2]);
  printf("latency_callback_to_render_p99_us: %.0f\n", values[std::min(values.size() - 1, values.size() * 99 / 100)]);
}

}  // namespace

int main() {
  for (int destinations : {1, 2, 4}) SendPath(destinations);
  Reassembly();
  Idle();
  Latency();
  return 0;
}
