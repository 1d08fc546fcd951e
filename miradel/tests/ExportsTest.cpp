// Miradel.dll through its exports, without a camera: the H.323 mode end to
// end (frames in, numbered packets out to the data callback, and those
// packets drawn by a render channel), the raw-frame mode, the render
// channels' handles, statistics and snapshots, and the access rule.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "MiradelVideo.h"
#include "ScreenPixels.h"
#include "TestOutput.h"
#include "VideoFrameHeader.h"
#include "WindowDriver.h"

namespace {

const int kW = 352, kH = 288;
const unsigned long kH323Frame = kW * kH * 3;

VIDEO_CAPENC_PARAM Param(int encoder = 2) {
  VIDEO_CAPENC_PARAM p = {};
  p.nWidth = 320;
  p.nHeight = 240;
  p.nEncoderIndex = encoder;
  p.nRateControl = 1;
  p.nFrameRate = 15;
  p.nQuality = 90;
  p.nBitRate = 400000;
  p.nKeyInterval = 15;
  return p;
}

// A 352 x 288 bottom-up 24-bit picture: left half green, right half magenta,
// a bar that moves with t.
std::vector<unsigned char> H323Picture(int t) {
  std::vector<unsigned char> p(kH323Frame);
  for (int row = 0; row < kH; ++row)
    for (int x = 0; x < kW; ++x) {
      unsigned char* px = &p[(static_cast<size_t>(row) * kW + x) * 3];
      const bool bar = row < 20 && x >= t * 4 && x < t * 4 + 16;
      const bool left = x < kW / 2;
      px[0] = bar ? 255 : left ? 0 : 220;    // blue
      px[1] = bar ? 255 : left ? 200 : 0;    // green
      px[2] = bar ? 255 : left ? 0 : 220;    // red
    }
  return p;
}

// What the data callback saw; it also hands every packet to a render channel.
struct tagSink {
  std::mutex lock;
  std::vector<std::vector<unsigned char>> headers;
  std::vector<unsigned long> lengths;
  std::vector<unsigned char> keys;
  unsigned long render = 0;
  volatile LONG calls = 0;
  volatile LONG rawCalls = 0;
  unsigned long rawLength = 0;
  std::vector<unsigned char> rawFirstRow;
};
tagSink* g_rawSink = nullptr;

long OnData(void* context, unsigned char* data, unsigned long length, unsigned char key) {
  tagSink* sink = static_cast<tagSink*>(context);
  {
    std::lock_guard<std::mutex> hold(sink->lock);
    sink->headers.emplace_back(data, data + 7);
    sink->lengths.push_back(length);
    sink->keys.push_back(key);
  }
  if (sink->render) VIDEO_Render_Write(sink->render, data, length);
  InterlockedIncrement(&sink->calls);
  return 0;
}

long OnRawFrame(void* context, unsigned char* data, unsigned long length, unsigned char key) {
  EXPECT_EQ(nullptr, context);
  EXPECT_EQ(0, key);
  std::lock_guard<std::mutex> hold(g_rawSink->lock);
  g_rawSink->rawLength = length;
  // Pixel 100 of the bottom row (away from the moving bar).
  g_rawSink->rawFirstRow.assign(data + 300, data + 312);
  InterlockedIncrement(&g_rawSink->rawCalls);
  return 0;
}

// Hands a frame to the session until `done` holds. A frame that arrives
// while the worker still holds the queue's only buffer is dropped (the
// delivering thread never waits), so a frame that left no trace is offered
// again.
bool OfferUntil(void* session, std::vector<unsigned char>& frame, const std::function<bool()>& done) {
  for (int tries = 0; tries < 25; ++tries) {
    VIDEO_Handle_H323Proess(session, frame.data(), static_cast<unsigned long>(frame.size()));
    if (testsupport::PumpUntil(done, 200)) return true;
  }
  return false;
}

// Feeds one frame and waits until the worker has handed on one more packet.
bool Feed(void* session, tagSink& sink, int t) {
  const LONG before = sink.calls;
  std::vector<unsigned char> frame = H323Picture(t);
  return OfferUntil(session, frame, [&] { return sink.calls > before; });
}

class H323Session : public ::testing::Test {
 protected:
  void SetUp() override {
    VIDEO_SET_H323(1);
    window = testsupport::MakeVideoWindow(900, 80, kW, kH);
    sink.render = VIDEO_Render_Create(window, MIRADEL_ACCESS_STRING);
    ASSERT_NE(0u, sink.render);
    RECT client;
    GetClientRect(window, &client);
    VIDEO_Render_SetWindowPos(sink.render, client);
    session = VIDEO_CapDS_Create(Param(), &sink, OnData, MIRADEL_ACCESS_STRING);
    ASSERT_NE(nullptr, session);
  }
  void TearDown() override {
    VIDEO_CapDS_Destroy(session);
    EXPECT_EQ(nullptr, session);
    VIDEO_Render_Destroy(sink.render);
    DestroyWindow(window);
    VIDEO_SET_H323(0);
    VIDEO_SET_H323_SEND(0);
  }

  HWND window = nullptr;
  tagSink sink;
  void* session = nullptr;
};

TEST_F(H323Session, FramesBecomeNumberedPacketsThatARenderChannelDraws) {
  // Nothing is encoded before the data callback is switched on.
  std::vector<unsigned char> frame = H323Picture(0);
  VIDEO_Handle_H323Proess(session, frame.data(), kH323Frame);
  VIDEO_CapDS_EnableDataCallback(session, 1);
  // A frame of another length is dropped.
  VIDEO_Handle_H323Proess(session, frame.data(), kH323Frame - 3);
  for (int t = 0; t < 20; ++t) ASSERT_TRUE(Feed(session, sink, t)) << t;
  ASSERT_EQ(20u, sink.headers.size());

  // Size code 3 (352 x 288), codec id 2; a key frame every 15 frames.
  for (size_t i = 0; i < sink.headers.size(); ++i) {
    const std::vector<unsigned char>& h = sink.headers[i];
    const bool key = i % 15 == 0;
    EXPECT_EQ(key ? 0xD3 : 0x93, h[2]) << i;
    EXPECT_EQ(key ? 1 : 0, sink.keys[i]) << i;
    EXPECT_EQ(i < 15 ? 1 : 2, h[0]) << i;
    EXPECT_EQ(i % 15, h[1]) << i;
    EXPECT_EQ(0x60, h[3]);  // 352
    EXPECT_EQ(0x01, h[4]);
    EXPECT_EQ(0x20, h[5]);  // 288
    EXPECT_EQ(0x01, h[6]);
    EXPECT_GT(sink.lengths[i], 8u);
  }

  // The render channel decoded the packets: green on the left, magenta on the right.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return VIDEO_Render_GetWidth(sink.render) == kW; }, 5000));
  EXPECT_EQ(kH, VIDEO_Render_GetHeight(sink.render));
  RECT left = {20, 60, kW / 2 - 20, kH - 20}, right = {kW / 2 + 20, 60, kW - 20, kH - 20};
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        return testsupport::Near(testsupport::MeanColour(window, left), 0, 200, 0, 40) &&
               testsupport::Near(testsupport::MeanColour(window, right), 220, 0, 220, 40);
      },
      5000))
      << "left " << testsupport::MeanColour(window, left).g << ", right " << testsupport::MeanColour(window, right).r;
  testsupport::SaveScreenshot(window, "miradel-h323-render");
}

// The last picture a channel for pictures handed over.
struct tagPictures {
  std::mutex lock;
  LONG count = 0;
  int width = 0, height = 0;
  std::vector<unsigned char> last;
};
void OnPicture(void* context, unsigned char* pixels, unsigned long length, int width, int height) {
  tagPictures* seen = static_cast<tagPictures*>(context);
  std::lock_guard<std::mutex> hold(seen->lock);
  seen->last.assign(pixels, pixels + length);
  seen->width = width;
  seen->height = height;
  ++seen->count;
}
// The mean blue, green and red of the 32-bit bottom-up picture's rows
// [top, bottom) (counted from the top) and columns [left, right).
std::vector<int> MeanBgr(const tagPictures& p, int left, int top, int right, int bottom) {
  long long sum[3] = {};
  for (int row = top; row < bottom; ++row)
    for (int x = left; x < right; ++x)
      for (int c = 0; c < 3; ++c) sum[c] += p.last[(static_cast<size_t>(p.height - 1 - row) * p.width + x) * 4 + c];
  const long long n = static_cast<long long>(right - left) * (bottom - top);
  return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

TEST_F(H323Session, AChannelForPicturesHandsThemOverInsteadOfDrawing) {
  tagPictures seen;
  EXPECT_EQ(0u, VIDEO_Render_CreateForPictures(nullptr, &seen, MIRADEL_ACCESS_STRING));
  EXPECT_EQ(0u, VIDEO_Render_CreateForPictures(OnPicture, &seen, "wrong"));
  VIDEO_Render_Destroy(sink.render);
  sink.render = VIDEO_Render_CreateForPictures(OnPicture, &seen, MIRADEL_ACCESS_STRING);
  ASSERT_NE(0u, sink.render);
  VIDEO_CapDS_EnableDataCallback(session, 1);
  for (int t = 0; t < 3; ++t) ASSERT_TRUE(Feed(session, sink, t)) << t;
  ASSERT_TRUE(testsupport::PumpUntil([&] { return InterlockedCompareExchange(&seen.count, 0, 0) >= 1; }, 5000));

  VIDEO_Render_Destroy(sink.render);  // joins the channel's thread: no picture comes later
  sink.render = 0;
  EXPECT_EQ(kW, seen.width);
  EXPECT_EQ(kH, seen.height);
  ASSERT_EQ(static_cast<size_t>(kW) * kH * 4, seen.last.size());
  // Green on the left, magenta on the right, as sent.
  const std::vector<int> left = MeanBgr(seen, 20, 60, kW / 2 - 20, kH - 20);
  const std::vector<int> right = MeanBgr(seen, kW / 2 + 20, 60, kW - 20, kH - 20);
  EXPECT_NEAR(0, left[0], 40);
  EXPECT_NEAR(200, left[1], 40);
  EXPECT_NEAR(0, left[2], 40);
  EXPECT_NEAR(220, right[0], 40);
  EXPECT_NEAR(0, right[1], 40);
  EXPECT_NEAR(220, right[2], 40);
}

TEST_F(H323Session, ImageProcessingSettingsReachTheChannel) {
  // Saturation 0 and nothing else: the decoded picture is drawn grey.
  ImgFilterSetting grey;
  VIDEO_Render_GetDefImgProcSetting(grey);
  grey.saturation = 0;
  grey.denoiseOn = grey.smoothOn = grey.deblockOn = 0;
  VIDEO_Render_SetImgProcSetting(grey);
  VIDEO_Render_EnablePostProc(sink.render, 1);
  VIDEO_CapDS_EnableDataCallback(session, 1);
  RECT left = {20, 60, kW / 2 - 20, kH - 20};
  int t = 0;
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        Feed(session, sink, t++ % 40);
        const testsupport::tagRgb c = testsupport::MeanColour(window, left);
        return c.g > 60 && std::abs(c.r - c.g) < 12 && std::abs(c.b - c.g) < 12;
      },
      8000));
  // Post-processing off again for this channel: green comes back.
  VIDEO_Render_EnablePostProc(sink.render, 0);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        Feed(session, sink, t++ % 40);
        return testsupport::Near(testsupport::MeanColour(window, left), 0, 200, 0, 40);
      },
      8000));
  ImgFilterSetting defaults;
  VIDEO_Render_GetDefImgProcSetting(defaults);
  VIDEO_Render_SetImgProcSetting(defaults);
}

TEST_F(H323Session, ParameterChangesKeepTheNumbering) {
  VIDEO_CapDS_EnableDataCallback(session, 1);
  for (int t = 0; t < 3; ++t) ASSERT_TRUE(Feed(session, sink, t));
  VIDEO_CAPENC_PARAM p = Param();
  p.nBitRate = 200000;
  EXPECT_EQ(1, VIDEO_CapDS_SetParam(session, p));
  ASSERT_TRUE(Feed(session, sink, 3));
  // The numbering goes on: the next index of the group, or (when the new
  // encoder starts with a key frame) the next group.
  if (sink.headers[3][2] & 0x40) {
    EXPECT_EQ(2, sink.headers[3][0]);
    EXPECT_EQ(0, sink.headers[3][1]);
  } else {
    EXPECT_EQ(1, sink.headers[3][0]);
    EXPECT_EQ(3, sink.headers[3][1]);
  }
  // An unknown encoder index leaves the session without an encoder.
  p.nEncoderIndex = 3;
  EXPECT_EQ(0, VIDEO_CapDS_SetParam(session, p));
  // A frame rate below 1 is taken as 15.
  p = Param();
  p.nFrameRate = 0;
  EXPECT_EQ(1, VIDEO_CapDS_SetParam(session, p));
  ASSERT_TRUE(Feed(session, sink, 4));
}

TEST_F(H323Session, SendModeHandsOnTheRawPicture) {
  g_rawSink = &sink;
  VIDEO_CapDS_VideoDataCallback(session, OnRawFrame);
  VIDEO_SET_H323_SEND(1);
  // Without previews the raw buffer is handed on as it is.
  std::vector<unsigned char> frame = H323Picture(0);
  VIDEO_Handle_H323Proess(session, frame.data(), kH323Frame);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return sink.rawCalls >= 1; }, 5000));
  {
    std::lock_guard<std::mutex> hold(sink.lock);
    EXPECT_EQ(5242880u, sink.rawLength);
  }
  // With a preview: its picture, 24 bits, overlays included.
  HWND preview = testsupport::MakeVideoWindow(900, 400, kW, kH);
  unsigned long id = VIDEO_CapDS_AddRender(session, preview);
  EXPECT_EQ(1u, id);
  const LONG before = sink.rawCalls;
  ASSERT_TRUE(OfferUntil(session, frame, [&] { return sink.rawCalls > before; }));
  {
    std::lock_guard<std::mutex> hold(sink.lock);
    EXPECT_EQ(kH323Frame, sink.rawLength);
    // Bottom row, left: green.
    EXPECT_NEAR(0, sink.rawFirstRow[0], 8);
    EXPECT_NEAR(200, sink.rawFirstRow[1], 8);
  }
  VIDEO_CapDS_RemoveRender(session, id);
  DestroyWindow(preview);
  g_rawSink = nullptr;
}

TEST_F(H323Session, PreviewsShowFramesAndSnapshotsWithoutEncoding) {
  HWND preview = testsupport::MakeVideoWindow(900, 400, kW, kH);
  const unsigned long a = VIDEO_CapDS_AddRender(session, preview);
  const unsigned long b = VIDEO_CapDS_AddRender(session, preview);
  VIDEO_CapDS_RemoveRender(session, a);
  const unsigned long c = VIDEO_CapDS_AddRender(session, preview);
  EXPECT_EQ((std::vector<unsigned long>{1, 2, 3}), (std::vector<unsigned long>{a, b, c}));
  RECT client = {0, 0, kW, kH};
  EXPECT_EQ(1, VIDEO_CapDS_SetRenderPos(session, c, client));
  EXPECT_EQ(0, VIDEO_CapDS_SetRenderPos(session, a, client));
  EXPECT_EQ(1, VIDEO_CapDS_EnableRender(session, b, 0));
  EXPECT_EQ(1, VIDEO_CapDS_SetRenderText(session, c, "Vesk"));
  EXPECT_EQ(1, VIDEO_CapDS_SetImage(session, c, "no-such-file.bmp", IMG_TOPLEFT));
  EXPECT_EQ(0, VIDEO_CapDS_SetImage(session, 99, nullptr, IMG_NONE));

  std::vector<unsigned char> frame = H323Picture(0);
  RECT right = {kW / 2 + 20, 60, kW - 20, kH - 20};
  // The data callback is off: the preview still shows every frame.
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        VIDEO_Handle_H323Proess(session, frame.data(), kH323Frame);
        testsupport::PumpFor(30);
        return testsupport::Near(testsupport::MeanColour(preview, right), 220, 0, 220, 12);
      },
      5000));
  EXPECT_EQ(0, sink.calls);

  const std::string path = testoutput::Folder() + "\\miradel-preview.bmp";
  DeleteFileA(path.c_str());
  EXPECT_EQ(1, VIDEO_CapDS_SavePicture(session, c, path.c_str()));
  EXPECT_EQ(0, VIDEO_CapDS_SavePicture(session, a, path.c_str()));
  EXPECT_EQ(0, VIDEO_CapDS_SavePicture(session, c, std::string(300, 'x').c_str()));
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  std::vector<unsigned char> bmp(GetFileSize(file, nullptr));
  DWORD read = 0;
  ReadFile(file, bmp.data(), static_cast<DWORD>(bmp.size()), &read, nullptr);
  CloseHandle(file);
  ASSERT_EQ(54u + kH323Frame, bmp.size());
  BITMAPINFOHEADER info;
  memcpy(&info, &bmp[14], sizeof info);
  EXPECT_EQ(kW, info.biWidth);
  EXPECT_EQ(kH, info.biHeight);
  EXPECT_EQ(24, info.biBitCount);
  // Bottom row, right half: magenta.
  const unsigned char* px = &bmp[54 + (kW - 10) * 3];
  EXPECT_NEAR(220, px[0], 8);
  EXPECT_NEAR(0, px[1], 8);
  EXPECT_NEAR(220, px[2], 8);
  DestroyWindow(preview);
}

TEST(Exports, AccessStringAndEncoderTable) {
  VIDEO_SET_H323(1);
  tagSink sink;
  EXPECT_EQ(nullptr, VIDEO_CapDS_Create(Param(), &sink, OnData, nullptr));
  EXPECT_EQ(nullptr, VIDEO_CapDS_Create(Param(), &sink, OnData, "Miradel-Video-Interface-Caller2"));
  EXPECT_EQ(nullptr, VIDEO_CapDS_Create(Param(3), &sink, OnData, MIRADEL_ACCESS_STRING));
  void* session = VIDEO_CapDS_Create(Param(), &sink, OnData, MIRADEL_ACCESS_STRING);
  EXPECT_NE(nullptr, session);
  VIDEO_CapDS_Destroy(session);
  EXPECT_EQ(nullptr, session);
  VIDEO_CapDS_Destroy(session);  // a second time: nothing
  VIDEO_SET_H323(0);

  EXPECT_EQ(3, VIDEO_CapDS_GetEncoderCount());
  char name[64];
  EXPECT_EQ(0u, VIDEO_CapDS_GetEncoderName(0, name, 13));
  EXPECT_EQ(13u, VIDEO_CapDS_GetEncoderName(0, name, 14));
  EXPECT_STREQ("Mpeg4 Codec 1", name);
  EXPECT_EQ(0u, VIDEO_CapDS_GetEncoderName(3, name, 64));

  // A null capture handle does nothing.
  EXPECT_EQ(0, VIDEO_CapDS_SetParam(nullptr, Param()));
  EXPECT_EQ(0u, VIDEO_CapDS_GetInputCount(nullptr));
  EXPECT_EQ(0u, VIDEO_CapDS_AddRender(nullptr, nullptr));
  EXPECT_EQ(0, VIDEO_CapDS_SetInputIndex(nullptr, 0));
  VIDEO_Handle_H323Proess(nullptr, nullptr, 0);

  ImgFilterSetting s;
  VIDEO_Render_GetDefImgProcSetting(s);
  EXPECT_EQ(64, s.saturation);
  EXPECT_EQ(6, s.deblockLevel);
}

TEST(Exports, RenderHandlesAreNeverReusedAndUnknownOnesDoNothing) {
  HWND window = testsupport::MakeVideoWindow(900, 80, 160, 120);
  EXPECT_EQ(0u, VIDEO_Render_Create(window, nullptr));
  EXPECT_EQ(0u, VIDEO_Render_Create(window, "wrong"));
  const unsigned long a = VIDEO_Render_Create(window, MIRADEL_ACCESS_STRING);
  const unsigned long b = VIDEO_Render_Create(window, MIRADEL_ACCESS_STRING);
  EXPECT_NE(0u, a);
  EXPECT_EQ(a + 1, b);
  VIDEO_Render_Destroy(a);
  const unsigned long c = VIDEO_Render_Create(window, MIRADEL_ACCESS_STRING);
  EXPECT_EQ(b + 1, c);
  // A channel without a valid window exists but never decodes.
  const unsigned long idle = VIDEO_Render_Create(nullptr, MIRADEL_ACCESS_STRING);
  EXPECT_EQ(c + 1, idle);

  unsigned char junk[16] = {0x80};
  VIDEO_Render_Write(a, junk, sizeof junk);
  VIDEO_Render_Write(c, nullptr, 100);
  VIDEO_Render_Write(c, junk, 4);
  EXPECT_EQ(0, VIDEO_Render_GetWidth(a));
  EXPECT_EQ(0, VIDEO_Render_GetWidth(c));
  EXPECT_EQ(0, VIDEO_Render_SetImage(a, "x.bmp", IMG_CENTER));
  EXPECT_EQ(1, VIDEO_Render_SetImage(c, "x.bmp", IMG_CENTER));
  EXPECT_EQ(1, VIDEO_Render_SetImage(c, nullptr, IMG_NONE));
  EXPECT_EQ(0, VIDEO_Render_SavePicture(c, "nothing-decoded.bmp"));
  for (unsigned long h : {b, c, idle}) VIDEO_Render_Destroy(h);
  DestroyWindow(window);
}

// Receives the render channel's notices.
struct tagNotices {
  std::vector<std::pair<WPARAM, LPARAM>> seen;
};
LRESULT CALLBACK NoticeProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP + 7) {
    reinterpret_cast<tagNotices*>(GetWindowLongPtrA(w, GWLP_USERDATA))->seen.push_back({wp, lp});
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

TEST_F(H323Session, RenderChannelNoticesStatisticsAndSnapshots) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = NoticeProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "MiradelNotices";
  RegisterClassA(&wc);
  tagNotices notices;
  HWND target = CreateWindowA("MiradelNotices", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  SetWindowLongPtrA(target, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&notices));
  VIDEO_Render_SetNotify(sink.render, target, WM_APP + 7, 42);

  const std::string path = testoutput::Folder() + "\\miradel-render.bmp";
  DeleteFileA(path.c_str());
  EXPECT_EQ(0, VIDEO_Render_SavePicture(sink.render, path.c_str()));
  VIDEO_CapDS_EnableDataCallback(session, 1);
  const DWORD start = GetTickCount();
  // Packets for more than a second: a format notice and a traffic notice.
  for (int t = 0; GetTickCount() - start < 1300 && t < 2000; ++t) ASSERT_TRUE(Feed(session, sink, t % 40));
  // The two come from different threads (the format notice from the decode
  // thread, traffic from the writer's), so in either order.
  auto formatNotices = [&] {
    size_t n = 0;
    for (const auto& seen : notices.seen) n += seen.second == 0;
    return n;
  };
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return formatNotices() >= 1 && notices.seen.size() > formatNotices(); }, 3000));
  for (const auto& seen : notices.seen) {
    EXPECT_EQ(42u, seen.first);
    if (seen.second == 0) continue;
    EXPECT_GT(seen.second & 0xFFFF, 0);          // packets
    EXPECT_GT((seen.second >> 16) & 0xFFFF, 0);  // kilobits per second
  }

  EXPECT_TRUE(testsupport::PumpUntil([&] { return VIDEO_Render_GetWidth(sink.render) == kW; }, 3000));
  EXPECT_EQ(1, VIDEO_Render_SavePicture(sink.render, path.c_str()));
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_EQ(54u + kH323Frame, GetFileSize(file, nullptr));
  CloseHandle(file);
  // Rendering off: nothing to save.
  VIDEO_Render_EnableRend(sink.render, 0);
  EXPECT_EQ(0, VIDEO_Render_SavePicture(sink.render, path.c_str()));
  VIDEO_Render_EnableRend(sink.render, 1);
  DestroyWindow(target);
}

}  // namespace
