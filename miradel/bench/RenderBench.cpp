// The receiving side's cost per frame: decode -> filter chain -> overlays ->
// draw, for each drawing strategy the machine offers, and the cost of a
// caller's VIDEO_Render_Write while several channels decode at full speed.
// Windows build only (it draws into windows).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "VideoFrameHeader.h"
#include "codecs/VideoCodec.h"
#include "overlay/ImageOverlay.h"
#include "overlay/TextOverlay.h"
#include "postproc/ImgFilterChain.h"
#include "render/PacketHandler.h"
#include "render/RenderManager.h"
#include "render/VideoRender.h"

namespace {

using Clock = std::chrono::steady_clock;

// The interval from a to b in milliseconds, as a double.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

HWND BenchWindow(int w, int h) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "MiradelBench";
  // Registering again on later calls fails but is not checked. CreateWindowExA then uses the class
  // registered the first time.
  RegisterClassA(&wc);
  // A top-most, borderless, visible w x h popup at (40,40) with a black background.
  return CreateWindowExA(WS_EX_TOPMOST, "MiradelBench", "bench", WS_POPUP | WS_VISIBLE, 40, 40, w, h, nullptr,
                         nullptr, nullptr, nullptr);
}

// A stream of Zavem packets (codec id 2) of a moving picture.
std::vector<std::vector<uint8_t>> EncodedStream(int w, int h, int frames) {
  DIBHEADER in = {40, w, h, 1, 24, 0, static_cast<uint32_t>(w * h * 3), 0, 0, 0, 0};
  tagEncoderParams params = {1, 15, 15, 80, 80, 500000};
  CVideoEncoder* encoder = CreateEncoder(2, &in, &params);
  std::vector<std::vector<uint8_t>> stream;
  if (!encoder) return stream;
  videohdr::CHeaderWriter header;
  header.SetFormat(2, w, h);
  // The packet keeps room for the frame header in front of up to 1 MiB of payload. The encoder
  // writes after the header, so the header can be filled in place.
  std::vector<uint8_t> picture(in.biSizeImage), packet(videohdr::kHeaderSize + (1 << 20));
  for (int t = 0; t < frames; ++t) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k)
          picture[(static_cast<size_t>(y) * w + x) * 3 + k] = static_cast<uint8_t>(
              (x >= 8 * (t % 40) && x < 8 * (t % 40) + 40) ? 230 : 40 + ((x + 2 * y + 3 * t + 50 * k) % 160));
    CodecFrame f = {picture.data(), in.biSizeImage, packet.data() + videohdr::kHeaderSize,
                    static_cast<uint32_t>(packet.size() - videohdr::kHeaderSize), 0};
    // Frames that fail to encode are left out, so the stream can be shorter than frames.
    if (!EncodeFrame(encoder, &f)) continue;
    header.WriteFrame(f.key != 0, packet.data());
    // Each stored packet is the header followed by exactly the encoder's output length.
    stream.emplace_back(packet.begin(), packet.begin() + videohdr::kHeaderSize + f.outputLength);
  }
  DestroyCodec(&encoder);
  return stream;
}

// A render channel's drawing path without its thread: each stage timed.
class CTimedTarget : public IPacketTarget {
 public:
  explicit CTimedTarget(HWND window) : m_window(window) {
    m_text.SetText("Vesk 12:34");
    m_chain.SetWindowWidth(640);
  }
  // The renderer opens with a format that holds only width, height and planes, and it is aimed at
  // the whole client area of the window.
  bool ReopenRenderer(int w, int h) override {
    VIDEOFORMAT f = {};
    f.header.biSize = sizeof f;
    f.header.biPlanes = 1;
    f.header.biWidth = w;
    f.header.biHeight = h;
    if (!m_renderer.Open(m_window, &f)) return false;
    RECT r;
    GetClientRect(m_window, &r);
    m_renderer.SetDestRect(r);
    return true;
  }
  bool RendererOpen() const override { return m_renderer.IsOpen(); }
  void GetRendererFormat(VIDEOFORMAT* f) const override { m_renderer.GetFormat(f); }
  CVideoDecoder* CreateDecoder(int id, const VIDEOFORMAT& f) override { return ::CreateDecoder(id, &f); }
  void OnFormatChanged(const VIDEOFORMAT& f) override {
    m_chain.SetFormat(&f.header, false);
    m_text.SetFormat(&f.header);
  }
  // Decode time runs from this moment to OnPicture, so it includes whatever the handler does
  // between taking the packet and delivering the picture.
  void OnPacket(const uint8_t*, size_t) override { m_decodeStart = Clock::now(); }
  // Filter, text and draw run in place on the decoded picture, in that order. GdiFlush makes
  // batched GDI drawing finish before the draw time is read.
  void OnPicture(uint8_t* picture, size_t length, int) override {
    auto decoded = Clock::now();
    m_chain.Run(picture, length);
    auto filtered = Clock::now();
    m_text.Apply(picture, length);
    auto overlaid = Clock::now();
    m_renderer.Draw(picture);
    GdiFlush();
    auto drawn = Clock::now();
    decodeMs += Ms(m_decodeStart, decoded);
    filterMs += Ms(decoded, filtered);
    overlayMs += Ms(filtered, overlaid);
    drawMs += Ms(overlaid, drawn);
    ++frames;
  }
  CVideoRender::Strategy Strategy() const { return m_renderer.CurrentStrategy(); }

  // Totals across every picture since construction; BenchDrawingPath divides them by frames.
  double decodeMs = 0, filterMs = 0, overlayMs = 0, drawMs = 0;
  int frames = 0;

 private:
  HWND m_window;
  CVideoRender m_renderer;
  CImgFilterChain m_chain;
  CTextOverlay m_text;
  Clock::time_point m_decodeStart;
};

const char* StrategyName(int s) {
  // Any value other than overlay or offscreen is named drawdib.
  return s == CVideoRender::kOverlay ? "overlay" : s == CVideoRender::kOffscreen ? "offscreen" : "drawdib";
}

void Print(const std::string& name, double value) { printf("mingw.%s: %.3f\n", name.c_str(), value); }

void BenchDrawingPath() {
  for (int w : {320, 640}) {
    const int h = w * 3 / 4;
    std::vector<std::vector<uint8_t>> stream = EncodedStream(w, h, 60);
    if (stream.empty()) {
      printf("mingw.render.%dx%d: no encoder\n", w, h);
      continue;
    }
    HWND window = BenchWindow(w, h);
    for (int strategy : {CVideoRender::kOverlay, CVideoRender::kOffscreen, CVideoRender::kDrawDib}) {
      // Each strategy is forced by allowing only it, and overlay is permitted only in its own
      // round. Each round uses a new target and handler.
      CVideoRender::SetOverlayPermission(strategy == CVideoRender::kOverlay);
      CVideoRender::SetAllowedStrategies(strategy);
      CTimedTarget target(window);
      CPacketHandler handler(&target);
      const std::string name = std::string("render.") + StrategyName(strategy) + "." + std::to_string(w) + "x" +
                               std::to_string(h);
      auto start = Clock::now();
      // At least three passes over the stream, continuing until 500 ms have passed.
      for (int round = 0; round < 3 || Ms(start, Clock::now()) < 500; ++round)
        for (const std::vector<uint8_t>& p : stream) handler.HandlePacket(p.data(), p.size());
      // A renderer that switched to another strategy, or drew nothing, is reported as unavailable,
      // so no figure is printed under the wrong name.
      if (target.Strategy() != strategy || target.frames == 0) {
        printf("mingw.%s: unavailable on this machine\n", name.c_str());
        continue;
      }
      const double n = target.frames;
      Print(name + ".decode_ms_per_frame", target.decodeMs / n);
      Print(name + ".filter_ms_per_frame", target.filterMs / n);
      Print(name + ".overlay_ms_per_frame", target.overlayMs / n);
      Print(name + ".draw_ms_per_frame", target.drawMs / n);
      Print(name + ".decode_filter_overlay_draw_ms_per_frame",
            (target.decodeMs + target.filterMs + target.overlayMs + target.drawMs) / n);
    }
    DestroyWindow(window);
  }
  // All strategies are allowed again and overlay permission is withdrawn, so later code isn't held
  // to the last strategy tried.
  CVideoRender::SetAllowedStrategies(CVideoRender::kAllStrategies);
  CVideoRender::SetOverlayPermission(0);
}

// The caller's side: VIDEO_Render_Write copies into the channel's queue or
// drops; its cost while four channels decode 640 x 480 as fast as they can.
void BenchWriteUnderLoad() {
  std::vector<std::vector<uint8_t>> stream = EncodedStream(640, 480, 60);
  if (stream.empty()) return;
  const int kChannels = 4;
  std::vector<HWND> windows;
  std::vector<unsigned long> handles;
  for (int i = 0; i < kChannels; ++i) {
    windows.push_back(BenchWindow(320, 240));
    // Four 320x240 windows in a row at y 560, each 330 pixels to the right of the last.
    SetWindowPos(windows.back(), nullptr, 40 + 330 * i, 560, 320, 240, SWP_NOZORDER);
    handles.push_back(RenderManager().Create(windows.back()));
    RECT r = {0, 0, 320, 240};
    // Each channel draws into the whole of its window.
    RenderManager().WithChannel(handles.back(), [&](CRenderChannel& c) { c.SetWindowRect(r); });
  }
  std::vector<double> us;
  auto start = Clock::now();
  // For 2 s, each round writes the same packet to every channel. Each Write, including the
  // WithChannel lookup, is timed in microseconds.
  for (size_t k = 0; Ms(start, Clock::now()) < 2000; ++k) {
    const std::vector<uint8_t>& p = stream[k % stream.size()];
    for (unsigned long h : handles) {
      auto a = Clock::now();
      RenderManager().WithChannel(h, [&](CRenderChannel& c) { c.Write(p.data(), static_cast<uint32_t>(p.size())); });
      us.push_back(Ms(a, Clock::now()) * 1000.0);
    }
    if (k % 4 == 3) Sleep(1);  // a feed well above 30 frames/s per channel
  }
  // Sorting lets the percentiles be read by index. With 8000 calls the median is element 4000 and
  // p99 is element 7920.
  std::sort(us.begin(), us.end());
  double sum = 0;
  for (double v : us) sum += v;
  Print("render_write.4_channels_640x480.calls", static_cast<double>(us.size()));
  Print("render_write.4_channels_640x480.mean_us", sum / us.size());
  Print("render_write.4_channels_640x480.median_us", us[us.size() / 2]);
  Print("render_write.4_channels_640x480.p99_us", us[us.size() * 99 / 100]);
  Print("render_write.4_channels_640x480.max_us", us.back());
  // The channels are destroyed before the windows they draw into.
  for (unsigned long h : handles) RenderManager().Destroy(h);
  for (HWND w : windows) DestroyWindow(w);
}

}  // namespace

void BenchRender() {
  BenchDrawingPath();
  BenchWriteUnderLoad();
}
