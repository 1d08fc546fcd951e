// Kadrel.dll through its exports: the rules before the network is up, the
// port search, self data over loopback, the encoder setting, and a self-loop
// that sends the test camera's video to the library's own port and draws it
// in the receive window, or hands both streams' pictures to a caller that
// draws itself. The library's one session lives for the whole
// program, so the first test sees it as loaded.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <fstream>
#include <set>
#include <mutex>
#include <string>
#include <vector>

#include "CMiradelHost.h"
#include "KadrelVideo.h"
#include "KadrelVideoCheck.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace {

using ktest::kLoopback;

bool SameParams(const VIDEO_CAPENC_PARAM& a, const VIDEO_CAPENC_PARAM& b) {
  return memcmp(&a, &b, sizeof a) == 0;
}

const VIDEO_CAPENC_PARAM kDefaults = {0, 320, 240, 0, 2, 0, 15, 80, 256000, 15};

TEST(KadrelExports, BeforeTheNetworkIsUpNothingStarts) {
  EXPECT_EQ(1000, VIDEO_GetReceivePort());
  HWND window = ktest::MakeVideoWindow(0, 760);
  EXPECT_EQ(0, VIDEO_StartReceiveVideo(window));
  unsigned char data[3] = {1, 2, 3};
  EXPECT_EQ(0, VIDEO_SendSelfData(kLoopback, 9, data, 3, 0));
  EXPECT_EQ(0, VIDEO_SetLocalVideoPreviewRect(CRect(0, 0, 10, 10)));
  EXPECT_EQ(0, VIDEO_SetReceiveViewRect(CRect(0, 0, 10, 10)));
  EXPECT_EQ(-25, VIDEO_CloseRTP());
  EXPECT_EQ(0, VIDEO_StartCapture(nullptr));
  VIDEO_OnEraseLocalBk();           // no preview: nothing to erase
  VIDEO_ShowLocalPropertyPage(window);  // no capture: no page

  VIDEO_CAPENC_PARAM p;
  VIDEO_GetLocalVideoParam(p);
  EXPECT_TRUE(SameParams(kDefaults, p));
  // Without a capture the parameters are kept but nobody took them.
  VIDEO_CAPENC_PARAM changed = kDefaults;
  changed.nQuality = 50;
  EXPECT_EQ(0, VIDEO_SetLocalParam(changed));
  VIDEO_GetLocalVideoParam(p);
  EXPECT_EQ(50, p.nQuality);
  EXPECT_EQ(0, VIDEO_SetLocalParam(kDefaults));
  DestroyWindow(window);
}

TEST(KadrelExports, ThePortIsSearchedUpwardAndKeptAfterClosing) {
  // Hold a port so that the library must move past it.
  SOCKET held = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(INVALID_SOCKET, held);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  int size = sizeof local;
  ASSERT_EQ(0, bind(held, reinterpret_cast<sockaddr*>(&local), sizeof local));
  ASSERT_EQ(0, getsockname(held, reinterpret_cast<sockaddr*>(&local), &size));
  const unsigned short heldPort = ntohs(local.sin_port);
  ASSERT_LT(heldPort, 65535);

  const unsigned int bound = VIDEO_InitRTP(heldPort);
  EXPECT_GT(bound, heldPort);
  EXPECT_EQ(bound, VIDEO_GetReceivePort());
  // Its own port again: the old socket is closed first.
  EXPECT_EQ(bound, VIDEO_InitRTP(static_cast<unsigned short>(bound)));
  EXPECT_EQ(0, VIDEO_CloseRTP());
  EXPECT_EQ(-25, VIDEO_CloseRTP());
  EXPECT_EQ(bound, VIDEO_GetReceivePort());
  closesocket(held);
}

struct tagSelfData {
  std::mutex lock;
  std::vector<std::string> texts;
  unsigned long ip = 0;
  unsigned int port = 0;
};

int OnSelfData(void* user, unsigned char* data, unsigned long len, unsigned long ip, unsigned int port) {
  auto* sink = static_cast<tagSelfData*>(user);
  std::lock_guard<std::mutex> hold(sink->lock);
  sink->texts.emplace_back(reinterpret_cast<char*>(data), len);
  sink->ip = ip;
  sink->port = port;
  return 0;
}

TEST(KadrelExports, SelfDataReachesTheCallbackWithItsSender) {
  HWND window = ktest::MakeVideoWindow(0, 760);
  const unsigned int port = VIDEO_InitRTP(20000);
  ASSERT_NE(0u, port);
  tagSelfData sink;
  VIDEO_SetReceiveSelfDateCallBack(OnSelfData, &sink);
  ASSERT_EQ(1, VIDEO_StartReceiveVideo(window));
  unsigned char text[] = "hello peer";
  EXPECT_EQ(1, VIDEO_SendSelfData(kLoopback, static_cast<unsigned short>(port), text, 10, 0));
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        std::lock_guard<std::mutex> hold(sink.lock);
        return !sink.texts.empty();
      },
      5000));
  {
    std::lock_guard<std::mutex> hold(sink.lock);
    ASSERT_EQ(1u, sink.texts.size());
    EXPECT_EQ("hello peer", sink.texts[0]);
    EXPECT_EQ(kLoopback, sink.ip);
    EXPECT_EQ(port, sink.port);
  }
  // Self data is never drawn as video and posts no arrival notice. The
  // receive thread hands a pass's self data out before it handles the pass's
  // packets, so once a second datagram's self data came the first was
  // handled; then every notice posted so far is taken.
  unsigned char marker[] = "marker";
  EXPECT_EQ(1, VIDEO_SendSelfData(kLoopback, static_cast<unsigned short>(port), marker, 6, 0));
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        std::lock_guard<std::mutex> hold(sink.lock);
        return sink.texts.size() >= 2;
      },
      5000));
  testsupport::PumpUntilHandled();
  EXPECT_EQ(0, ktest::ArrivalNotices(window));
  VIDEO_StopReceiveVideo();
  VIDEO_SetReceiveSelfDateCallBack(nullptr, nullptr);
  EXPECT_EQ(0, VIDEO_CloseRTP());
  DestroyWindow(window);
}

TEST(KadrelSettings, TheEncoderIndexComesFromAudioVideoIni) {
  const std::string folder = testsupport::OutputDir() + "\\kadrel-settings";
  CreateDirectoryA(folder.c_str(), nullptr);
  DeleteFileA((folder + "\\AudioVideo.ini").c_str());
  EXPECT_EQ(2, ReadEncoderIndexSetting(folder));
  struct {
    const char* text;
    int expected;
  } cases[] = {
      {"[video]\r\nEncoderIndex=1\r\n", 1},
      {"[video]\r\nEncoderIndex=0\r\n", 0},
      {"[video]\r\nOther=1\r\n", 2},
      {"[audio]\r\nEncoderIndex=1\r\n", 2},
  };
  for (const auto& c : cases) {
    std::ofstream(folder + "\\AudioVideo.ini", std::ios::binary) << c.text;
    EXPECT_EQ(c.expected, ReadEncoderIndexSetting(folder)) << c.text;
  }
}

class KadrelCamera : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override {
    VIDEO_StopReceiveVideo();
    VIDEO_StopSend();
    VIDEO_StopCapture();
    VIDEO_CloseRTP();
    VIDEO_SetLocalParam(kDefaults);
    CoUninitialize();
  }
  void ChooseTestCamera() {
    const int camera = ktest::CameraIndex();
    ASSERT_GE(camera, 0) << "the test camera is not registered";
    VIDEO_CAPENC_PARAM p = kDefaults;
    p.nDeviceIndex = camera;
    VIDEO_SetLocalParam(p);
  }
};

TEST_F(KadrelCamera, ASelfLoopDrawsTheCameraInTheReceiveWindow) {
  ASSERT_NO_FATAL_FAILURE(ChooseTestCamera());
  VIDEO_CAPENC_PARAM p;
  HWND preview = ktest::MakeVideoWindow(0, 760);
  HWND received = ktest::MakeVideoWindow(330, 760);

  ASSERT_EQ(1, VIDEO_StartCapture(preview));
  VIDEO_GetLocalVideoParam(p);
  EXPECT_EQ(2, p.nEncoderIndex);  // "EncoderIndex" of the program folder's AudioVideo.ini
  EXPECT_EQ(2, p.nInputIndex);    // the last of the card's three crossbar inputs
  EXPECT_EQ(1, VIDEO_SetLocalVideoPreviewRect(CRect(0, 0, 320, 240)));

  const unsigned int port = VIDEO_InitRTP(21000);
  ASSERT_NE(0u, port);
  const DWORD sendingSince = ::GetTickCount();
  ASSERT_EQ(1, VIDEO_SendVideo(kLoopback, static_cast<unsigned short>(port), 0));
  ASSERT_EQ(1, VIDEO_StartReceiveVideo(received));
  EXPECT_EQ(1, VIDEO_SetReceiveViewRect(CRect(0, 0, 320, 240)));

  EXPECT_TRUE(ktest::WaitForBars(received, 20000)) << ktest::DistinctBars(received);
  EXPECT_TRUE(ktest::WaitForBars(preview, 5000)) << ktest::DistinctBars(preview);
  // The preview window hears of the peer's video once, not per frame: again
  // only after ten seconds without a notice.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ktest::ArrivalNotices(preview) >= 1; }, 5000));
  // More frames arrive and are drawn (a notice is posted before its frame
  // is drawn): once those posted are handled, no more notices came than
  // the time allows, however slowly a busy machine ran the steps.
  EXPECT_TRUE(ktest::WaitForMovement(received, 5000));
  EXPECT_TRUE(ktest::WaitForMovement(received, 5000));
  testsupport::PumpUntilHandled();
  const LONG allowed = 1 + static_cast<LONG>((::GetTickCount() - sendingSince) / 10000);
  EXPECT_GE(allowed, ktest::ArrivalNotices(preview));
  testsupport::SaveScreenshot(received, "kadrel-self-loop-received");

  // Stopped sending, the picture stays but nothing more is written; a new
  // send starts again.
  VIDEO_StopSend();
  EXPECT_EQ(1, VIDEO_SendVideo(kLoopback, static_cast<unsigned short>(port), 0));
  VIDEO_StopReceiveVideo();
  VIDEO_StopSend();
  VIDEO_StopCapture();
  EXPECT_EQ(0, VIDEO_SetLocalVideoPreviewRect(CRect(0, 0, 320, 240)));
  DestroyWindow(preview);
  DestroyWindow(received);
}

// What a caller that draws itself was handed of one stream.
struct tagStream {
  std::mutex lock;
  int pictures = 0;
  int width = 0, height = 0;
  unsigned long length = 0;
  int bars = 0;  // distinct colours across the middle row of the last picture
};
void OnPicture(void* context, unsigned char* pixels, unsigned long length, int width, int height) {
  tagStream* stream = static_cast<tagStream*>(context);
  std::set<int> colours;
  if (width > 0 && height > 0 && length >= static_cast<unsigned long>(width) * height * 4)
    for (int i = 0; i < 8; ++i) {
      const unsigned char* px = pixels + (static_cast<size_t>(height / 2) * width + width * (2 * i + 1) / 16) * 4;
      colours.insert((px[2] / 64) << 4 | (px[1] / 64) << 2 | px[0] / 64);  // coarse, against codec noise
    }
  std::lock_guard<std::mutex> hold(stream->lock);
  ++stream->pictures;
  stream->width = width;
  stream->height = height;
  stream->length = length;
  stream->bars = static_cast<int>(colours.size());
}
bool WaitForBarPictures(tagStream& stream) {
  return testsupport::PumpUntil(
      [&] {
        std::lock_guard<std::mutex> hold(stream.lock);
        return stream.bars >= 6;
      },
      20000);
}

TEST_F(KadrelCamera, ASelfLoopHandsBothStreamsAsPicturesToACallerThatDrawsItself) {
  ASSERT_NO_FATAL_FAILURE(ChooseTestCamera());
  tagStream local, peer;
  EXPECT_EQ(0, VIDEO_StartCapturePictures(nullptr, &local));

  ASSERT_EQ(1, VIDEO_StartCapturePictures(OnPicture, &local));
  const unsigned int port = VIDEO_InitRTP(21100);
  ASSERT_NE(0u, port);
  ASSERT_EQ(1, VIDEO_SendVideo(kLoopback, static_cast<unsigned short>(port), 0));
  EXPECT_EQ(0, VIDEO_StartReceivePictures(nullptr, &peer));
  ASSERT_EQ(1, VIDEO_StartReceivePictures(OnPicture, &peer));

  EXPECT_TRUE(WaitForBarPictures(peer)) << peer.pictures << " pictures, " << peer.bars << " bars";
  EXPECT_TRUE(WaitForBarPictures(local)) << local.pictures << " pictures, " << local.bars << " bars";
  VIDEO_StopReceiveVideo();
  VIDEO_StopCapture();
  // Stopped, the streams hand over nothing more.
  const int peerPictures = peer.pictures, localPictures = local.pictures;
  VIDEO_StopSend();
  VIDEO_CloseRTP();
  EXPECT_EQ(peerPictures, peer.pictures);
  EXPECT_EQ(localPictures, local.pictures);
  for (tagStream* s : {&local, &peer}) {
    EXPECT_EQ(320, s->width);
    EXPECT_EQ(240, s->height);
    EXPECT_EQ(320u * 240u * 4u, s->length);
  }
}

}  // namespace
