// A render channel fed with packets of the real codec stand-ins: decoded
// pictures drawn with their text and image overlays, the redraw after an
// erase, and the recording tap.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScreenPixels.h"
#include "TestOutput.h"
#include "VideoFrameHeader.h"
#include "WindowDriver.h"
#include "codecs/VideoCodec.h"
#include "render/RenderChannel.h"

namespace {

const int kW = 320, kH = 240;

// Encodes 24-bit pictures (top half red, bottom half blue) into packets.
class CPacketSource {
 public:
  CPacketSource() {
    m_input = DIBHEADER{40, kW, kH, 1, 24, 0, kW * kH * 3, 0, 0, 0, 0};
    tagEncoderParams params = {1, 15, 30, 90, 80, 600000};
    m_encoder = CreateEncoder(2, &m_input, &params);
    m_header.SetFormat(2, kW, kH);
    m_picture.resize(kW * kH * 3);
    for (int row = 0; row < kH; ++row)
      for (int x = 0; x < kW; ++x) {
        uint8_t* px = &m_picture[(static_cast<size_t>(row) * kW + x) * 3];
        const bool top = row >= kH / 2;
        px[0] = top ? 0 : 230;
        px[1] = 0;
        px[2] = top ? 230 : 0;
      }
  }
  ~CPacketSource() { DestroyCodec(&m_encoder); }
  bool Ready() const { return m_encoder != nullptr; }

  std::vector<uint8_t> Next() {
    std::vector<uint8_t> packet(videohdr::kHeaderSize + 200000);
    CodecFrame frame = {m_picture.data(), static_cast<uint32_t>(m_picture.size()),
                        packet.data() + videohdr::kHeaderSize,
                        static_cast<uint32_t>(packet.size() - videohdr::kHeaderSize), 0};
    if (!EncodeFrame(m_encoder, &frame)) return {};
    m_header.WriteFrame(frame.key != 0, packet.data());
    packet.resize(videohdr::kHeaderSize + frame.outputLength);
    return packet;
  }

 private:
  DIBHEADER m_input;
  CVideoEncoder* m_encoder = nullptr;
  videohdr::CHeaderWriter m_header;
  std::vector<uint8_t> m_picture;
};

struct tagTap {
  std::vector<size_t> lengths;
  CRITICAL_SECTION lock;
};

void OnRecord(void* context, unsigned char*, unsigned long length) {
  tagTap* tap = static_cast<tagTap*>(context);
  EnterCriticalSection(&tap->lock);
  tap->lengths.push_back(length);
  LeaveCriticalSection(&tap->lock);
}

// A 32 x 24 24-bit BMP: green, with a pure black (transparent) left column.
std::string GreenBmp() {
  const int w = 32, h = 24, stride = w * 3;
  std::vector<uint8_t> file(54 + stride * h, 0);
  file[0] = 'B';
  file[1] = 'M';
  const uint32_t size = static_cast<uint32_t>(file.size()), offset = 54;
  memcpy(&file[2], &size, 4);
  memcpy(&file[10], &offset, 4);
  BITMAPINFOHEADER info = {sizeof info, w, h, 1, 24, BI_RGB, static_cast<DWORD>(stride * h), 0, 0, 0, 0};
  memcpy(&file[14], &info, sizeof info);
  for (int y = 0; y < h; ++y)
    for (int x = 1; x < w; ++x) file[54 + y * stride + x * 3 + 1] = 220;
  const std::string path = testoutput::Folder() + "\\miradel-green.bmp";
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, file.data(), size, &written, nullptr);
  CloseHandle(f);
  return path;
}

// The test's clock for the traffic statistics.
DWORD g_tick = 0;
DWORD WINAPI TestTick() { return g_tick; }

struct tagNotice {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<tagNotice> g_notices;

LRESULT CALLBACK NoticeProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m >= WM_APP) {
    g_notices.push_back({m, wp, lp});
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

// A second of traffic as the channel's caller writes it: fifty packets of
// 1000 bytes, the fiftieth 1000 ms after the first, most of them dropped by
// the full queue (a channel without a window decodes nothing, so four
// packets fill it): one notice of 400 kbit/s and 50 packets, with the
// notice's message and wParam.
TEST(RenderChannel, ASecondOfTrafficIsNoticedWithItsKilobitsAndPackets) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = NoticeProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "RenderChannelNotices";
  RegisterClassA(&wc);
  HWND target = CreateWindowA("RenderChannelNotices", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, target);
  g_notices.clear();
  g_tick = 50000;
  {
    CRenderChannel channel;
    channel.SetTickSource(&TestTick);
    channel.SetNotify(target, WM_APP + 9, 42);
    std::vector<uint8_t> packet(1000, 0);  // no valid header: never decoded
    for (int i = 0; i < 50; ++i) {
      g_tick = 50000 + static_cast<DWORD>(i == 49 ? 1000 : i * 20);
      channel.Write(packet.data(), static_cast<uint32_t>(packet.size()));
    }
    ASSERT_TRUE(testsupport::PumpUntil([] { return !g_notices.empty(); }, 3000));
    ASSERT_EQ(1u, g_notices.size());
    EXPECT_EQ(UINT(WM_APP + 9), g_notices[0].message);
    EXPECT_EQ(42u, g_notices[0].wParam);
    EXPECT_EQ((400 << 16) + 50, g_notices[0].lParam);
  }
  DestroyWindow(target);
}

TEST(RenderChannel, DrawsDecodedPicturesWithOverlaysAndRedrawsAfterAnErase) {
  CPacketSource source;
  ASSERT_TRUE(source.Ready());
  HWND window = testsupport::MakeVideoWindow(860, 200, kW, kH);
  tagTap tap;
  InitializeCriticalSection(&tap.lock);
  {
    CRenderChannel channel;
    channel.SetWindow(window);
    channel.SetWindowRect(RECT{0, 0, kW, kH});
    channel.SetRecord(1, &tap, OnRecord);
    channel.SetText("Vesk");
    channel.SetImage(GreenBmp().c_str(), 3);  // bottom right

    const RECT top = {60, 30, 300, 100}, bottom = {20, 140, 260, 200};
    const RECT text = {0, 0, 40, 14}, image = {kW - 30, kH - 22, kW - 4, kH - 2};
    auto drawn = [&] {
      return testsupport::Near(testsupport::MeanColour(window, top), 230, 0, 0, 30) &&
             testsupport::Near(testsupport::MeanColour(window, bottom), 0, 0, 230, 30) &&
             testsupport::MeanColour(window, text).b > 40 && testsupport::Near(testsupport::MeanColour(window, image), 0, 220, 0, 40);
    };
    size_t sent = 0;
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
          std::vector<uint8_t> packet = source.Next();
          channel.Write(packet.data(), static_cast<uint32_t>(packet.size()));
          ++sent;
          testsupport::PumpFor(20);
          return channel.Width() == kW && drawn();
        },
        8000));
    // Packets written before the picture showed may still wait, and each
    // would draw it again: the channel handles them all first.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return channel.AllFree(); }, 8000));
    testsupport::SaveScreenshot(window, "miradel-render-channel-overlays");

    // The window is erased; a packet that is not decoded brings the last
    // picture back.
    HDC dc = GetDC(window);
    RECT all = {0, 0, kW, kH};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return testsupport::MeanColour(window, top).r < 30; }, 3000));
    channel.RequestErase();
    uint8_t stray[16] = {0x77, 0x33, 0x92, 0x40, 0x01, 0xF0, 0x00, 0x01};  // out of sequence
    channel.Write(stray, sizeof stray);
    EXPECT_TRUE(testsupport::PumpUntil(drawn, 3000));
    channel.Stop();

    EnterCriticalSection(&tap.lock);
    EXPECT_FALSE(tap.lengths.empty());
    EXPECT_LE(tap.lengths.size(), sent);
    LeaveCriticalSection(&tap.lock);
  }
  DeleteCriticalSection(&tap.lock);
  DestroyWindow(window);
}

}  // namespace
