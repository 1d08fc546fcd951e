// Without any video input device (ctest runs this before the test camera is
// registered): the device list is empty and no capture can start.
#include <gtest/gtest.h>

#include <objbase.h>

#include "MiradelVideo.h"

namespace {

long OnData(void*, unsigned char*, unsigned long, unsigned char) { return 0; }

TEST(NoCamera, NoDevicesAndNoCapture) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  EXPECT_EQ(0u, VIDEO_CapDS_GetDevicesCount());
  char name[128] = "unchanged";
  EXPECT_EQ(0u, VIDEO_CapDS_GetDeviceName(0, name, sizeof name));
  VIDEO_CAPENC_PARAM p = {};
  p.nWidth = 320;
  p.nHeight = 240;
  p.nEncoderIndex = 2;
  p.nFrameRate = 15;
  EXPECT_EQ(nullptr, VIDEO_CapDS_Create(p, nullptr, OnData, MIRADEL_ACCESS_STRING));
  p.nDeviceIndex = 3;
  EXPECT_EQ(nullptr, VIDEO_CapDS_Create(p, nullptr, OnData, MIRADEL_ACCESS_STRING));
  CoUninitialize();
}

}  // namespace
