// The video renderer's strategies, each forced in turn, with what they draw
// read back from the screen: the picture's format each one chooses, rows
// the right way up, stretching to the destination, and the fallbacks.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "FakeOverlay.h"
#include "ScreenPixels.h"
#include "WindowDriver.h"
#include "render/VideoRender.h"

namespace {

// A picture in the renderer's chosen format (RGB 16, 24 or 32 bits,
// bottom-up): the top half red, the bottom half blue.
std::vector<BYTE> TwoHalves(const VIDEOFORMAT& f) {
  const int w = f.header.biWidth, h = std::abs(f.header.biHeight), bytes = f.header.biBitCount / 8;
  std::vector<BYTE> p(static_cast<size_t>(w) * h * bytes);
  for (int row = 0; row < h; ++row) {
    const bool top = row >= h / 2;  // memory row h - 1 is the top
    for (int x = 0; x < w; ++x) {
      BYTE* px = &p[(static_cast<size_t>(row) * w + x) * bytes];
      if (bytes == 2) {
        const WORD v = top ? 0xF800 : 0x001F;  // 5-6-5
        px[0] = static_cast<BYTE>(v);
        px[1] = static_cast<BYTE>(v >> 8);
      } else {
        px[0] = top ? 0 : 255;
        px[1] = 0;
        px[2] = top ? 255 : 0;
      }
    }
  }
  return p;
}

VIDEOFORMAT Request(int w, int h) {
  VIDEOFORMAT f = {};
  f.header.biSize = sizeof f;
  f.header.biPlanes = 1;
  f.header.biWidth = w;
  f.header.biHeight = h;
  return f;
}

class VideoRender : public ::testing::Test {
 protected:
  void SetUp() override { window = testsupport::MakeVideoWindow(860, 500, 320, 240); }
  void TearDown() override {
    CVideoRender::SetAllowedStrategies(CVideoRender::kAllStrategies);
    CVideoRender::SetOverlayPermission(0);
    DestroyWindow(window);
  }

  // Draws the two halves until the screen shows them; true when it did.
  bool DrawsTwoHalves(CVideoRender& render, const RECT& dest) {
    VIDEOFORMAT f;
    render.GetFormat(&f);
    std::vector<BYTE> picture = TwoHalves(f);
    render.SetDestRect(dest);
    const RECT top = {dest.left + 10, dest.top + 10, dest.right - 10, (dest.top + dest.bottom) / 2 - 10};
    const RECT bottom = {dest.left + 10, (dest.top + dest.bottom) / 2 + 10, dest.right - 10, dest.bottom - 10};
    return testsupport::PumpUntil(
        [&] {
          render.Draw(picture.data());
          return testsupport::Near(testsupport::MeanColour(window, top), 255, 0, 0, 16) &&
                 testsupport::Near(testsupport::MeanColour(window, bottom), 0, 0, 255, 16);
        },
        5000);
  }

  HWND window = nullptr;
};

TEST_F(VideoRender, DrawDibDrawsA32BitPicture) {
  CVideoRender::SetAllowedStrategies(CVideoRender::kDrawDib);
  CVideoRender render;
  VIDEOFORMAT request = Request(160, 120);
  ASSERT_TRUE(render.Open(window, &request));
  EXPECT_EQ(CVideoRender::kDrawDib, render.CurrentStrategy());
  VIDEOFORMAT f;
  EXPECT_EQ(1, render.GetFormat(&f));
  EXPECT_EQ(32, f.header.biBitCount);
  EXPECT_EQ(0u, f.header.biCompression);
  EXPECT_EQ(160u * 120 * 4, f.header.biSizeImage);
  // Stretched to the whole window.
  EXPECT_TRUE(DrawsTwoHalves(render, RECT{0, 0, 320, 240}));
  render.Close();
  EXPECT_FALSE(render.IsOpen());
}

TEST_F(VideoRender, OffscreenSurfaceIsBlittedTheRightWayUp) {
  CVideoRender::SetAllowedStrategies(CVideoRender::kOffscreen);
  CVideoRender render;
  VIDEOFORMAT request = Request(176, 144);
  ASSERT_TRUE(render.Open(window, &request));
  EXPECT_EQ(CVideoRender::kOffscreen, render.CurrentStrategy());
  VIDEOFORMAT f;
  render.GetFormat(&f);
  EXPECT_TRUE(f.header.biBitCount == 16 || f.header.biBitCount == 24 || f.header.biBitCount == 32);
  EXPECT_EQ(f.header.biBitCount * 176u * 144 / 8, f.header.biSizeImage);
  if (f.header.biBitCount == 16) {
    EXPECT_EQ(0xF800u, f.masks[0]);
  }
  // Into part of the window: the destination rectangle counts.
  EXPECT_TRUE(DrawsTwoHalves(render, RECT{40, 20, 280, 220}));
  testsupport::SaveScreenshot(window, "miradel-render-offscreen");
}

// A call page's video view is a child of the chat window: DirectDraw's
// blits do not show there under Wine, so a child window is drawn through
// GDI even when every strategy is allowed.
TEST_F(VideoRender, AChildWindowIsDrawnThroughDrawDib) {
  DestroyWindow(window);
  HWND frame = testsupport::MakeVideoWindow(860, 500, 320, 240);
  window = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 20, 30, 240, 180, frame, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  CVideoRender render;
  VIDEOFORMAT request = Request(176, 144);
  ASSERT_TRUE(render.Open(window, &request));
  EXPECT_EQ(CVideoRender::kDrawDib, render.CurrentStrategy());
  EXPECT_TRUE(DrawsTwoHalves(render, RECT{0, 0, 240, 180}));
  testsupport::SaveScreenshot(frame, "miradel-render-child");
  render.Close();
  DestroyWindow(window);
  window = frame;
}

TEST_F(VideoRender, WithoutOverlayPermissionNoOverlayAndTheDefaultOrder) {
  CVideoRender::SetOverlayPermission(0);
  CVideoRender::SetAllowedStrategies(CVideoRender::kOverlay);
  CVideoRender overlayOnly;
  VIDEOFORMAT request = Request(160, 120);
  EXPECT_FALSE(overlayOnly.Open(window, &request));
  EXPECT_EQ(CVideoRender::kNone, overlayOnly.CurrentStrategy());

  // All strategies allowed: the first one the machine offers.
  CVideoRender::SetAllowedStrategies(CVideoRender::kAllStrategies);
  CVideoRender render;
  ASSERT_TRUE(render.Open(window, &request));
  EXPECT_NE(CVideoRender::kOverlay, render.CurrentStrategy());
  EXPECT_TRUE(DrawsTwoHalves(render, RECT{0, 0, 320, 240}));
}

// With a DirectDraw that offers overlays (the stand-in above Wine's).
class OverlayRender : public VideoRender {
 protected:
  void SetUp() override {
    VideoRender::SetUp();
    fakeoverlay::Record() = fakeoverlay::tagRecord();
    CVideoRender::SetDirectDrawCreate(fakeoverlay::CFakeOverlay::Create);
  }
  void TearDown() override {
    CVideoRender::SetDirectDrawCreate(nullptr);
    VideoRender::TearDown();
  }
};

TEST_F(OverlayRender, OnlyOneRendererHoldsTheOverlayAndOnlyWithPermission) {
  VIDEOFORMAT request = Request(160, 120);
  {
    CVideoRender render;
    ASSERT_TRUE(render.Open(window, &request));
    EXPECT_NE(CVideoRender::kOverlay, render.CurrentStrategy());
    EXPECT_TRUE(fakeoverlay::Record().asked.empty());
  }
  CVideoRender::SetOverlayPermission(1);
  CVideoRender first, second, third;
  ASSERT_TRUE(first.Open(window, &request));
  EXPECT_EQ(CVideoRender::kOverlay, first.CurrentStrategy());
  // The table in order: YUY2, UYVY, RGB 5-5-5, RGB 5-6-5 (the one accepted).
  const std::vector<DDPIXELFORMAT>& asked = fakeoverlay::Record().asked;
  ASSERT_EQ(4u, asked.size());
  EXPECT_EQ(MAKEFOURCC('Y', 'U', 'Y', '2'), asked[0].dwFourCC);
  EXPECT_EQ(MAKEFOURCC('U', 'Y', 'V', 'Y'), asked[1].dwFourCC);
  EXPECT_EQ(0x7C00u, asked[2].dwRBitMask);
  EXPECT_EQ(0xF800u, asked[3].dwRBitMask);
  VIDEOFORMAT f;
  first.GetFormat(&f);
  EXPECT_EQ(16, f.header.biBitCount);
  EXPECT_EQ(0u, f.header.biCompression);
  EXPECT_EQ(160u * 120 * 2, f.header.biSizeImage);

  ASSERT_TRUE(second.Open(window, &request));
  EXPECT_NE(CVideoRender::kOverlay, second.CurrentStrategy());
  first.Close();
  EXPECT_EQ(0, fakeoverlay::Record().liveSurfaces);
  ASSERT_TRUE(third.Open(window, &request));
  EXPECT_EQ(CVideoRender::kOverlay, third.CurrentStrategy());
}

TEST_F(OverlayRender, DrawsThroughTheOverlayWithTheKeyColour) {
  CVideoRender::SetOverlayPermission(1);
  CVideoRender render;
  VIDEOFORMAT request = Request(160, 120);
  ASSERT_TRUE(render.Open(window, &request));
  ASSERT_EQ(CVideoRender::kOverlay, render.CurrentStrategy());
  EXPECT_TRUE(DrawsTwoHalves(render, RECT{0, 0, 320, 240}));
  const fakeoverlay::tagRecord& r = fakeoverlay::Record();
  EXPECT_EQ(static_cast<DWORD>(DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX), r.lastFlags);
  EXPECT_EQ(0x84800u, r.lastFlags);
  // RGB(0, 0, 15) on a 32-bit screen.
  EXPECT_EQ(0x0000000Fu, r.lastKey);
  EXPECT_EQ(160, r.lastSource.right);
  testsupport::SaveScreenshot(window, "miradel-render-overlay");

  // Partly off the left edge of the screen: the source is cut in proportion.
  SetWindowPos(window, nullptr, -80, 500, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
  VIDEOFORMAT f;
  render.GetFormat(&f);
  std::vector<BYTE> picture = TwoHalves(f);
  render.Draw(picture.data());
  EXPECT_EQ(40, r.lastSource.left);
  EXPECT_EQ(0, r.lastDest.left);
  EXPECT_EQ(240, r.lastDest.right);
}

TEST_F(VideoRender, NothingToDrawWithoutAWindowOrPicture) {
  CVideoRender render;
  render.Draw(nullptr);  // closed: nothing
  VIDEOFORMAT request = Request(160, 120);
  ASSERT_TRUE(render.Open(window, &request));
  render.Draw(nullptr);
  EXPECT_FALSE(render.Open(window, nullptr));
  EXPECT_FALSE(render.IsOpen());
}

}  // namespace
