// The capture graph on the test camera through Wine's DirectShow: each
// format negotiation pass, frames of the requested size from the Sample
// Grabber, crossbar routes chosen at start, stop and restart, and a format
// change made in the device's format pages.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "LogCapture.h"
#include "WindowDriver.h"
#include "TestCameraApi.h"
#include "capture/CaptureSession.h"

namespace {

struct tagCounter {
  volatile LONG calls = 0;
  volatile LONG lastSizeCode = -1;
};

long Count(void* context, unsigned char* data, unsigned long, unsigned char) {
  tagCounter* c = static_cast<tagCounter*>(context);
  InterlockedExchange(&c->lastSizeCode, data[2] & 7);
  InterlockedIncrement(&c->calls);
  return 0;
}

int DeviceIndex(const char* name) {
  for (unsigned int i = 0, n = CountCaptureDevices(); i < n; ++i) {
    char text[128];
    if (GetCaptureDeviceName(i, text, sizeof text) && std::string(text) == name) return static_cast<int>(i);
  }
  return -1;
}

VIDEO_CAPENC_PARAM Param(const char* camera, int width, int height, int input = 0) {
  VIDEO_CAPENC_PARAM p = {};
  p.nDeviceIndex = DeviceIndex(camera);
  p.nWidth = width;
  p.nHeight = height;
  p.nInputIndex = input;
  p.nEncoderIndex = 2;
  p.nRateControl = 1;
  p.nFrameRate = 15;
  p.nQuality = 80;
  p.nBitRate = 300000;
  p.nKeyInterval = 15;
  return p;
}

testcam::tagCameraState CameraState(CCaptureSession& session) {
  testcam::tagCameraState state = {};
  testcam::IVeskTestCamera* camera = nullptr;
  if (session.CaptureFilter() &&
      SUCCEEDED(session.CaptureFilter()->QueryInterface(testcam::IID_IVeskTestCamera,
                                                        reinterpret_cast<void**>(&camera)))) {
    camera->GetState(&state);
    camera->Release();
  }
  return state;
}

class CaptureGraph : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(CaptureGraph, EachNegotiationPassOnItsCamera) {
  struct tagCase {
    const char* camera;
    int width, height;
    CCaptureGraph::FormatPass pass;
    DWORD compression;
    WORD bits;
  } cases[] = {
      {"Vesk Test Camera", 320, 240, CCaptureGraph::kYuvExactSize, MAKEFOURCC('I', '4', '2', '0'), 12},
      {"Vesk Test Camera", 640, 480, CCaptureGraph::kYuvExactSize, MAKEFOURCC('Y', 'U', 'Y', '2'), 16},
      {"Vesk Test Camera", 400, 300, CCaptureGraph::kYuvAnySize, MAKEFOURCC('I', '4', '2', '0'), 12},
      {"Vesk Test Camera YUY2", 320, 240, CCaptureGraph::kYuvAnyLayout, MAKEFOURCC('Y', 'U', 'Y', '2'), 16},
      {"Vesk Test Camera RGB24", 320, 240, CCaptureGraph::kRgb24ExactSize, BI_RGB, 24},
      {"Vesk Test Camera RGB24", 176, 144, CCaptureGraph::kRgb24AnySize, BI_RGB, 24},
      {"Vesk Test Camera VIH2", 320, 240, CCaptureGraph::kForced, MAKEFOURCC('I', '4', '2', '0'), 12},
  };
  for (const tagCase& c : cases) {
    SCOPED_TRACE(std::string(c.camera) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    tagCounter counter;
    CCaptureSession session(&counter, Count);
    ASSERT_TRUE(session.Init(Param(c.camera, c.width, c.height)));
    EXPECT_EQ(c.pass, session.AgreedFormat());
    const BITMAPINFOHEADER& f = session.FrameFormat();
    EXPECT_EQ(c.width, f.biWidth);
    EXPECT_EQ(c.height, f.biHeight);
    EXPECT_EQ(c.compression, f.biCompression);
    EXPECT_EQ(c.bits, f.biBitCount);
    testcam::tagCameraState state = CameraState(session);
    EXPECT_EQ(c.width, state.width);
    EXPECT_EQ(c.compression, state.compression);
    // The device is always asked for 15 frames per second.
    EXPECT_EQ(666666, state.interval);
    session.EnableDataCallback(1);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return counter.calls >= 3; }, 10000)) << counter.calls;
    session.Stop();
  }
}

TEST_F(CaptureGraph, CrossbarRouteAtStart) {
  // Tuner, composite, S-Video: composite is the default for an index past the end.
  const int requested[] = {5, 2, 0};
  const LONG routed[] = {1, 2, 0};
  for (int i = 0; i < 3; ++i) {
    tagCounter counter;
    CCaptureSession session(&counter, Count);
    ASSERT_TRUE(session.Init(Param("Vesk Test Camera", 320, 240, requested[i])));
    EXPECT_EQ(3u, session.GetInputCount());
    EXPECT_EQ(routed[i], CameraState(session).routedInput) << requested[i];
    // Changing only the input re-routes and keeps the encoder.
    VIDEO_CAPENC_PARAM p = Param("Vesk Test Camera", 320, 240, 1);
    EXPECT_TRUE(session.SetParam(p));
    EXPECT_EQ(1, CameraState(session).routedInput);
    EXPECT_TRUE(session.HasEncoder());
  }
  // The other cameras have no analog input.
  tagCounter counter;
  CCaptureSession session(&counter, Count);
  ASSERT_TRUE(session.Init(Param("Vesk Test Camera YUY2", 320, 240)));
  EXPECT_EQ(0u, session.GetInputCount());
}

TEST_F(CaptureGraph, StopRestartAndUnknownDevices) {
  tagCounter counter;
  CCaptureSession session(&counter, Count);
  VIDEO_CAPENC_PARAM p = Param("Vesk Test Camera", 320, 240);
  ASSERT_TRUE(session.Init(p));
  session.EnableDataCallback(1);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return counter.calls >= 2; }, 10000));
  session.Stop();
  const LONG stopped = counter.calls;
  // While another session on the camera gets three frames, the stopped one
  // gets none.
  {
    tagCounter others;
    CCaptureSession other(&others, Count);
    ASSERT_TRUE(other.Init(p));
    other.EnableDataCallback(1);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return others.calls >= 3; }, 10000)) << others.calls;
    other.Stop();
  }
  EXPECT_EQ(stopped, counter.calls);
  ASSERT_TRUE(session.Init(p));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return counter.calls >= stopped + 2; }, 10000));

  // Another device index that has no device: the restart fails and leaves
  // the session stopped, the log saying why; a later change to a real
  // device starts it again.
  CLogCapture log;
  p.nDeviceIndex = 9;
  EXPECT_FALSE(session.SetParam(p));
  EXPECT_FALSE(session.HasEncoder());
  EXPECT_TRUE(log.Has("miradel", {"capture graph: no capture device 9 could be bound (HRESULT 0x80004005)"}))
      << log.Lines();
  p = Param("Vesk Test Camera", 176, 144);
  EXPECT_TRUE(session.SetParam(p));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return counter.lastSizeCode == 1; }, 10000));
}

TEST_F(CaptureGraph, SizeChosenInTheFormatPagesReachesTheEncoder) {
  tagCounter counter;
  CCaptureSession session(&counter, Count);
  ASSERT_TRUE(session.Init(Param("Vesk Test Camera", 320, 240)));
  session.EnableDataCallback(1);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return counter.lastSizeCode == 2; }, 10000));
  testcam::IVeskTestCamera* camera = nullptr;
  ASSERT_TRUE(SUCCEEDED(session.CaptureFilter()->QueryInterface(testcam::IID_IVeskTestCamera,
                                                                 reinterpret_cast<void**>(&camera))));
  camera->ChooseSize(352, 288);
  camera->Release();
  EXPECT_TRUE(session.ShowFormatPages(nullptr));
  EXPECT_EQ(352, session.FrameFormat().biWidth);
  // Frames of the new size are encoded with the new size code (3).
  EXPECT_TRUE(testsupport::PumpUntil([&] { return counter.lastSizeCode == 3; }, 10000));
}

}  // namespace
