// Miradel.dll with the test camera registered: the device list, a capture
// that is encoded, handed to the data callback and drawn by a render
// channel, the card's crossbar inputs, and a restart at another size.
#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "MiradelVideo.h"
#include "ScreenPixels.h"
#include "WindowDriver.h"

namespace {

// The data callback and the test thread share this state. lock guards headers, and calls is
// changed with interlocked increments so the wait loops can read it without the lock.
struct tagSink {
  std::mutex lock;
  std::vector<std::vector<unsigned char>> headers;
  unsigned long render = 0;
  volatile LONG calls = 0;
};

// The callback keeps the first seven bytes of each packet and passes the whole packet to the
// render channel when one is set. It counts last, so by the time calls reaches N, N headers are
// already stored.
long OnData(void* context, unsigned char* data, unsigned long length, unsigned char) {
  tagSink* sink = static_cast<tagSink*>(context);
  {
    std::lock_guard<std::mutex> hold(sink->lock);
    // Only the first seven bytes are copied; the tests read bytes 0 to 2.
    sink->headers.emplace_back(data, data + 7);
  }
  if (sink->render) VIDEO_Render_Write(sink->render, data, length);
  InterlockedIncrement(&sink->calls);
  return 0;
}

// The position of a device in the list, or -1.
int DeviceIndex(const char* name) {
  // Names are compared whole. A name the call cannot fit into 128 bytes yields 0 and is passed
  // over.
  const unsigned int count = VIDEO_CapDS_GetDevicesCount();
  for (unsigned int i = 0; i < count; ++i) {
    char text[128];
    if (VIDEO_CapDS_GetDeviceName(i, text, sizeof text) && std::string(text) == name) return static_cast<int>(i);
  }
  return -1;
}

// Each test runs with COM initialised on the test thread. The assertion in SetUp stops the test if
// that fails.
class TestCamera : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  VIDEO_CAPENC_PARAM Param(int width, int height, int input = 0) {
    VIDEO_CAPENC_PARAM p = {};
    // The device is looked up by name on every call, so nDeviceIndex is -1 when the camera is not
    // listed.
    p.nDeviceIndex = DeviceIndex("Vesk Test Camera");
    p.nWidth = width;
    p.nHeight = height;
    p.nInputIndex = input;
    p.nEncoderIndex = 2;
    p.nRateControl = 1;
    p.nFrameRate = 15;
    p.nQuality = 85;
    p.nBitRate = 500000;
    p.nKeyInterval = 15;
    return p;
  }
};

TEST_F(TestCamera, DevicesAreListedByName) {
  EXPECT_EQ(4u, VIDEO_CapDS_GetDevicesCount());
  for (const char* name :
       {"Vesk Test Camera", "Vesk Test Camera YUY2", "Vesk Test Camera RGB24", "Vesk Test Camera VIH2"})
    EXPECT_GE(DeviceIndex(name), 0) << name;
  const int main = DeviceIndex("Vesk Test Camera");
  char exact[16];  // "Vesk Test Camera" is 16 characters: no room for its end
  EXPECT_EQ(0u, VIDEO_CapDS_GetDeviceName(main, exact, sizeof exact));
  char room[17];
  // The return value is the name's length without its terminator.
  EXPECT_EQ(16u, VIDEO_CapDS_GetDeviceName(main, room, sizeof room));
  // Index 4 lies past the four listed devices and yields 0.
  EXPECT_EQ(0u, VIDEO_CapDS_GetDeviceName(4, room, sizeof room));
}

TEST_F(TestCamera, CapturedVideoIsEncodedAndDrawnByARenderChannel) {
  HWND window = testsupport::MakeVideoWindow(880, 60, 320, 240);
  HWND previewWindow = testsupport::MakeVideoWindow(880, 330, 320, 240);
  tagSink sink;
  // The render channel exists before capture starts, so OnData can write to it from the first
  // packet on.
  sink.render = VIDEO_Render_Create(window, MIRADEL_ACCESS_STRING);
  RECT client = {0, 0, 320, 240};
  VIDEO_Render_SetWindowPos(sink.render, client);
  VIDEO_Render_DrawText(sink.render, "Vesk video");
  void* session = VIDEO_CapDS_Create(Param(320, 240), &sink, OnData, MIRADEL_ACCESS_STRING);
  ASSERT_NE(nullptr, session);
  const unsigned long preview = VIDEO_CapDS_AddRender(session, previewWindow);
  VIDEO_CapDS_SetRenderPos(session, preview, client);
  VIDEO_CapDS_SetRenderText(session, preview, "local");
  VIDEO_CapDS_EnableDataCallback(session, 1);

  // The test waits up to 15 s for 20 packets; on failure the message shows how many arrived.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return sink.calls >= 20; }, 15000)) << sink.calls;
  {
    std::lock_guard<std::mutex> hold(sink.lock);
    EXPECT_EQ(0xD2, sink.headers[0][2]);  // key frame, codec 2, 320 x 240
    EXPECT_EQ(1, sink.headers[0][0]);
    EXPECT_EQ(0, sink.headers[0][1]);
    // Param sets a key interval of 15, so packets 1 to 14 fall between key frames, and byte 1 must
    // equal their index.
    for (size_t i = 1; i < sink.headers.size() && i < 15; ++i) {
      EXPECT_EQ(0x92, sink.headers[i][2]) << i;
      EXPECT_EQ(i, sink.headers[i][1]) << i;
    }
  }
  // The test waits until the render channel reports a width of 320.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return VIDEO_Render_GetWidth(sink.render) == 320; }, 5000));
  // Colour bars: the row through the bars shows many different colours.
  auto distinctBars = [&](HWND w) {
    std::set<int> colours;
    for (int bar = 0; bar < 8; ++bar) {
      RECT r = {bar * 40 + 12, 120, bar * 40 + 28, 150};
      testsupport::tagRgb c = testsupport::MeanColour(w, r);
      // Each channel is cut to four levels and the three are packed into one number. For example r
      // 200, g 30, b 130 gives 3*16 + 0*4 + 2 = 50.
      colours.insert((c.r / 64) * 16 + (c.g / 64) * 4 + c.b / 64);
    }
    return colours.size();
  };
  // The check needs 6 of the 8 bars, which leaves room for neighbouring bars that land on the same
  // level.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return distinctBars(window) >= 6; }, 5000)) << distinctBars(window);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return distinctBars(previewWindow) >= 6; }, 5000));
  testsupport::SaveScreenshot(window, "miradel-camera-render-channel");
  testsupport::SaveScreenshot(previewWindow, "miradel-camera-preview");

  VIDEO_CapDS_Destroy(session);
  VIDEO_Render_Destroy(sink.render);
  DestroyWindow(window);
  DestroyWindow(previewWindow);
}

TEST_F(TestCamera, CrossbarInputsAndARestartAtAnotherSize) {
  tagSink sink;
  // Input 5 is past the three crossbar inputs; the session is still created.
  void* session = VIDEO_CapDS_Create(Param(320, 240, 5), &sink, OnData, MIRADEL_ACCESS_STRING);
  ASSERT_NE(nullptr, session);
  ASSERT_EQ(3u, VIDEO_CapDS_GetInputCount(session));
  const char* names[] = {"Video Tuner", "Video Composite", "Video SVideo"};
  for (unsigned int i = 0; i < 3; ++i) {
    char name[32];
    // The return value is the name's length without its terminator.
    EXPECT_EQ(strlen(names[i]), VIDEO_CapDS_GetInputName(session, i, name, sizeof name));
    EXPECT_STREQ(names[i], name);
  }
  char small[6];
  // A buffer too small for "Video Composite" gets the name cut to 5 characters plus its end, and 5
  // is returned. GetDeviceName returns 0 in that case.
  EXPECT_EQ(5u, VIDEO_CapDS_GetInputName(session, 1, small, sizeof small));
  // Index 3 is past the three inputs and yields 0.
  EXPECT_EQ(0u, VIDEO_CapDS_GetInputName(session, 3, small, sizeof small));
  EXPECT_EQ(1, VIDEO_CapDS_SetInputIndex(session, 2));
  // Choosing an index past the end is refused with 0.
  EXPECT_EQ(0, VIDEO_CapDS_SetInputIndex(session, 3));

  VIDEO_CapDS_EnableDataCallback(session, 1);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return sink.calls >= 2; }, 10000));
  // A new height restarts the device and the worker; packets follow at the new size.
  EXPECT_EQ(1, VIDEO_CapDS_SetParam(session, Param(176, 144, 5)));
  // The data callback is enabled again after the restart.
  VIDEO_CapDS_EnableDataCallback(session, 1);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        std::lock_guard<std::mutex> hold(sink.lock);
        // back() is safe here because at least two headers were stored before SetParam. It is read
        // under the lock because the callback appends.
        return (sink.headers.back()[2] & 7) == 1;  // 176 x 144
      },
      10000));
  // The restart keeps the crossbar's inputs.
  EXPECT_EQ(3u, VIDEO_CapDS_GetInputCount(session));
  VIDEO_CapDS_Destroy(session);
}

}  // namespace
