// Benchmark of the video library's pixel work: every conversion route the
// system uses (our routines against libswscale on the same conversion), the
// whole post-processing chain, and encoding and decoding per frame. Prints
// `name: value` lines; the prefix tells the build (native or mingw).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "picture/ColorConverter.h"
#include "picture/SwsRoute.h"
#include "postproc/ImgFilterChain.h"

#ifdef _WIN32
#  include <windows.h>
#include "codecs/DrexoLibrary.h"
#include "codecs/VideoCodec.h"
static const char* kBuild = "mingw";
#else
#include "Mpeg4Engine.h"
static const char* kBuild = "native";
#endif

using namespace cspace;

namespace {

// Every conversion and filter figure uses this one size, so the megapixel rates below divide kW *
// kH = 307200 pixels by the milliseconds per frame.
const int kW = 640, kH = 480;

// Milliseconds per call of work, over enough calls to pass a quarter second.
double MillisecondsPer(const std::function<void()>& work) {
  using Clock = std::chrono::steady_clock;
  // One untimed call keeps any cost peculiar to the first call out of the average.
  work();  // warm up
  int calls = 0;
  auto start = Clock::now();
  double elapsed = 0;
  // The loop stops at 250 ms or 2000 calls, whichever comes first. At least one timed call always
  // runs, so the division never sees zero calls. A 0.1 ms call stops at 2000 calls (about 200 ms);
  // a 3 ms call stops after 84.
  do {
    work();
    ++calls;
    elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  } while (elapsed < 250 && calls < 2000);
  // The mean wall time per call, e.g. 200 ms over 2000 calls gives 0.100.
  return elapsed / calls;
}

// Lines come out as `<build>.<name>: value` with three decimals, so runs of both builds can share
// one log.
void Print(const std::string& name, double value) { printf("%s.%s: %.3f\n", kBuild, name.c_str(), value); }

// A frame of a colour space at 640 x 480 with natural-looking content.
struct Frame {
  std::vector<uint8_t> bytes;
  // Unused planes stay null with stride 0. Packed spaces use plane 0 only.
  uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  int strides[4] = {0, 0, 0, 0};
  explicit Frame(uint32_t space) {
    const ColorSpaceInfo* info = DescribeColorSpace(space);
    // YV12 is the one planar layout: a 640x480 first plane followed by two quarter-size planes
    // with half stride, 640*480*3/2 = 460800 bytes in all.
    if (space == kYV12) {
      bytes.resize(kW * kH * 3 / 2);
      planes[0] = bytes.data();
      planes[1] = planes[0] + kW * kH;
      planes[2] = planes[1] + kW * kH / 4;
      strides[0] = kW;
      strides[1] = strides[2] = kW / 2;
    } else {
      // The row size comes from the colour space's bytes per pixel. For example, 2 bytes gives
      // 1280-byte rows and 614400 bytes.
      strides[0] = info->bytesPerPixel * kW;
      bytes.resize(strides[0] * kH);
      planes[0] = bytes.data();
    }
    // Every byte ends up in 64..191 and changes from byte to byte, so no route is timed on flat or
    // saturated input.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(64 + (i * 7 + i / 1931) % 128);
  }
};

void BenchConversions() {
  struct { uint32_t from, to; } routes[] = {
      {kYV12, kYUY2}, {kYV12, kUYVY}, {kYV12, kYVYU}, {kYV12, kRGB15}, {kYV12, kRGB16}, {kYV12, kRGB24},
      {kYV12, kRGB32}, {kYV12, kYV12}, {kYUY2, kYV12}, {kUYVY, kYV12}, {kYVYU, kYV12}, {kRGB15, kYV12},
      {kRGB16, kYV12}, {kRGB24, kYV12}, {kRGB32, kYV12}, {kYUY2, kRGB32}, {kYUY2, kRGB24}, {kUYVY, kRGB32},
      {kUYVY, kRGB24}, {kRGB32, kYUY2}, {kRGB24, kYUY2},
  };
  double oursTotal = 0, theirsTotal = 0;
  for (auto& r : routes) {
    // Each route gets new frames and a new converter, so no route inherits buffers from the one
    // before.
    Frame src(r.from), dst(r.to);
    CColorConverter conv(kW, kH);
    double ours = MillisecondsPer([&] { conv.Convert(r.from, src.planes, src.strides, r.to, dst.planes, dst.strides); });
    // SWS_POINT at equal source and destination sizes makes libswscale only change the format,
    // which matches what our converter does.
    SwsContext* ctx = sws_getContext(kW, kH, AVPixelFormat(SwsFormatOf(r.from)), kW, kH, AVPixelFormat(SwsFormatOf(r.to)),
                                     SWS_POINT, nullptr, nullptr, nullptr);
    double theirs = MillisecondsPer([&] { sws_scale(ctx, src.planes, src.strides, 0, kH, dst.planes, dst.strides); });
    sws_freeContext(ctx);
    std::string name = std::string("convert.") + DescribeColorSpace(r.from)->name + "_to_" + DescribeColorSpace(r.to)->name;
    Print(name + ".ours_ms_per_frame", ours);
    // Pixels per millisecond divided by 1000 gives megapixels per second: 307200 pixels in 2 ms
    // gives 153.6.
    Print(name + ".ours_mpixel_per_s", kW * kH / ours / 1000.0);
    Print(name + ".swscale_ms_per_frame", theirs);
    Print(name + ".swscale_mpixel_per_s", kW * kH / theirs / 1000.0);
    // A value above 1 means ours is faster: 3 ms for libswscale against 1.5 ms for ours prints
    // 2.000.
    Print(name + ".ours_vs_swscale_speed", theirs / ours);
    oursTotal += ours;
    theirsTotal += theirs;
  }
  // The sum of one frame of each listed route, giving one figure for the whole set.
  Print("convert.all_routes.ours_ms", oursTotal);
  Print("convert.all_routes.swscale_ms", theirsTotal);
}

void BenchFilterChain() {
  struct { const char* name; uint32_t compression; int bits; } formats[] = {
      {"RGB32", 0, 32}, {"YUY2", MakeFourcc('Y', 'U', 'Y', '2'), 16}, {"YV12", MakeFourcc('Y', 'V', '1', '2'), 12}};
  for (auto& f : formats) {
    // The image size is derived from this header on the next line, so width, height, bit count and
    // compression must already be set.
    DIBHEADER h = {40, kW, kH, 1, static_cast<uint16_t>(f.bits), f.compression, 0, 0, 0, 0, 0};
    h.biSizeImage = DibImageSize(h);
    std::vector<uint8_t> frame(h.biSizeImage);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(64 + (i * 7 + i / 1931) % 128);
    CImgFilterChain chain;
    // The same chain is timed twice on one buffer: first with its defaults, then with the settings
    // applied below.
    chain.SetFormat(&h, false);
    chain.SetWindowWidth(kW);  // defaults: deblocking, smoothing and denoising
    Print(std::string("filter_chain.defaults.") + f.name + ".ms_per_640x480_frame",
          MillisecondsPer([&] { chain.Run(frame.data(), frame.size()); }));
    ImgFilterSetting all;
    GetDefaultImgFilterSetting(all);
    // Non-default hue, saturation, gamma and gain are added on top of the defaults, so the second
    // figure covers the colour adjustments too.
    all.hue = 20; all.saturation = 80; all.gamma = 120; all.lumGain = 140;
    chain.ApplySettings(all);
    Print(std::string("filter_chain.all_filters.") + f.name + ".ms_per_640x480_frame",
          MillisecondsPer([&] { chain.Run(frame.data(), frame.size()); }));
  }
}

// A moving picture for the codecs: a gradient with a bar that moves.
void MovingPicture(std::vector<uint8_t>& p, int w, int h, int bpp, int t) {
  // A byte is 230 inside a 40-pixel bar whose left edge is 8*(t%60). Otherwise it is a gradient in
  // 40..199 that shifts by 3 per picture and by 50 per byte within the pixel. For example, t = 61
  // puts the bar at x 8..47.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < bpp; ++k)
        p[(static_cast<size_t>(y) * w + x) * bpp + k] =
            static_cast<uint8_t>((x >= 8 * (t % 60) && x < 8 * (t % 60) + 40) ? 230 : 40 + ((x + 2 * y + 3 * t + 50 * k) % 160));
}

// The codecs' input made before the clock starts, so that the encode
// figures hold only encoding; the encoder cycles through these pictures.
std::vector<std::vector<uint8_t>> MovingPictures(int w, int h, int bpp) {
  // The bar moves 8 pixels per picture, so over the thirty pictures it covers x 0..271 and every
  // frame differs from the last.
  const int kPictures = 30;
  std::vector<std::vector<uint8_t>> pictures(kPictures, std::vector<uint8_t>(static_cast<size_t>(w) * h * bpp));
  for (int t = 0; t < kPictures; ++t) MovingPicture(pictures[t], w, h, bpp, t);
  return pictures;
}

#ifdef _WIN32
void BenchCodecs() {
  char exe[MAX_PATH];
  // The codec folder is a bin folder beside the executable's folder: X\build\bench.exe gives
  // X\bin.
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder = exe;
  folder = folder.substr(0, folder.rfind('\\'));
  folder = folder.substr(0, folder.rfind('\\')) + "\\bin";
  SetDrexoFolder(folder.c_str());
  const char* names[] = {"Drexo", "Codexa", "Zavem"};
  // Ids 0..2 index the names, and each codec is timed at 320x240 and 640x480 (height is three
  // quarters of the width).
  for (int id = 0; id < 3; ++id)
    for (int size : {320, 640}) {
      const int w = size, h = size * 3 / 4;
      DIBHEADER in = {40, w, h, 1, 24, 0, 0, 0, 0, 0, 0};
      in.biSizeImage = DibImageSize(in);
      VIDEOFORMAT out = {};
      out.header = in;
      // Decoding produces 32 bits per pixel. The size is cleared and recomputed so it isn't left
      // at the 24-bit input's value.
      out.header.biBitCount = 32;
      out.header.biSizeImage = 0;
      out.header.biSizeImage = DibImageSize(out.header);
      tagEncoderParams params = {0, 15, 15, 80, 80, 400000};
      CVideoEncoder* enc = CreateEncoder(id, &in, &params);
      CVideoDecoder* dec = CreateDecoder(id, &out);
      if (!enc || !dec) {
        printf("%s.codec.%s: unavailable\n", kBuild, names[id]);
        continue;
      }
      std::vector<std::vector<uint8_t>> pictures = MovingPictures(w, h, 3);
      std::vector<uint8_t> payload(1 << 20), decoded(out.header.biSizeImage);
      std::vector<std::vector<uint8_t>> stream;
      size_t t = 0;
      // Each timed call encodes the next of the thirty pictures. The first 600 successful frames
      // are copied into the stream, inside the timed call, and the decoder replays them.
      double encodeMs = MillisecondsPer([&] {
        std::vector<uint8_t>& picture = pictures[t++ % pictures.size()];
        CodecFrame f = {picture.data(), static_cast<uint32_t>(picture.size()), payload.data(), static_cast<uint32_t>(payload.size()), 0};
        if (EncodeFrame(enc, &f) && stream.size() < 600) stream.emplace_back(payload.begin(), payload.begin() + f.outputLength);
      });
      // With no encoded frame there is nothing to decode, so both codecs are destroyed and only
      // the failure is printed.
      if (stream.empty()) {
        printf("%s.codec.%s.%dx%d: encoding failed\n", kBuild, names[id], w, h);
        DestroyCodec(&enc);
        DestroyCodec(&dec);
        continue;
      }
      size_t next = 0;
      // fresh starts as the decoder already made. The first replacement destroys that object
      // through fresh, so only fresh is destroyed at the end.
      CVideoDecoder* fresh = dec;
      double decodeMs = MillisecondsPer([&] {
        if (next == stream.size()) {  // start the stream again from its key frame
          // The teardown and re-creation fall inside the timed call, once per pass over the
          // stream.
          DestroyCodec(&fresh);
          fresh = CreateDecoder(id, &out);
          next = 0;
        }
        CodecFrame f = {stream[next].data(), static_cast<uint32_t>(stream[next].size()), decoded.data(), static_cast<uint32_t>(decoded.size()), 0};
        ++next;
        // If re-creation fails, fresh stays null and later calls only advance through the stream.
        if (fresh) fresh->Process(&f);
      });
      std::string name = std::string("codec.") + names[id] + "." + std::to_string(w) + "x" + std::to_string(h);
      Print(name + ".encode_ms_per_frame", encodeMs);
      Print(name + ".decode_ms_per_frame", decodeMs);
      DestroyCodec(&enc);
      DestroyCodec(&fresh);
    }
}
#else
void BenchCodecs() {
  using namespace codecengine;
  for (int size : {320, 640}) {
    const int w = size, h = size * 3 / 4;
    tagEncoderConfig c;
    c.width = w; c.height = h; c.frameRate = 15; c.keyInterval = 15; c.bitRate = 400000;
    CMpeg4Encoder enc;
    CMpeg4Decoder dec;
    // If either side can't open at this size, the size is skipped without output.
    if (!enc.Open(c) || !dec.Open(w, h)) continue;
    // The pictures are one byte per sample over h*3/2 rows, so each holds w*h bytes for the first
    // plane and then two w*h/4 planes. For example, 320x240 gives 115200 bytes.
    const std::vector<std::vector<uint8_t>> pictures = MovingPictures(w, h * 3 / 2, 1);
    std::vector<uint8_t> payload(1 << 20);
    std::vector<std::vector<uint8_t>> stream;
    size_t t = 0;
    double encodeMs = MillisecondsPer([&] {
      const std::vector<uint8_t>& picture = pictures[t++ % pictures.size()];
      // For 320x240 the second plane starts at 76800 and the third at 96000, each 19200 bytes with
      // stride 160.
      const uint8_t* planes[3] = {picture.data(), picture.data() + w * h, picture.data() + w * h * 5 / 4};
      const int strides[3] = {w, w / 2, w / 2};
      bool key;
      int n = enc.Encode(planes, strides, false, payload.data(), payload.size(), &key);
      // Only positive byte counts are stored; the key flag is not used.
      if (n > 0 && stream.size() < 600) stream.emplace_back(payload.begin(), payload.begin() + n);
    });
    size_t next = 0;
    double decodeMs = MillisecondsPer([&] {
      // Reopening restarts decoding from the first stored frame. The reopen is part of that call's
      // time.
      if (next == stream.size()) {
        dec.Open(w, h);
        next = 0;
      }
      dec.Decode(stream[next].data(), stream[next].size());
      ++next;
    });
    std::string name = "codec.mpeg4_engine." + std::to_string(w) + "x" + std::to_string(h);
    Print(name + ".encode_ms_per_frame", encodeMs);
    Print(name + ".decode_ms_per_frame", decodeMs);
  }
}
#endif

}  // namespace

#ifdef _WIN32
void BenchRender();  // RenderBench.cpp: the receiving side per drawing strategy
#endif

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);  // every figure as soon as it is known
  // One argument picks one group: convert, filters, codecs or (on Windows) render. No argument
  // runs them all, and any other word runs none.
  std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "convert") BenchConversions();
  if (only.empty() || only == "filters") BenchFilterChain();
  if (only.empty() || only == "codecs") BenchCodecs();
#ifdef _WIN32
  if (only.empty() || only == "render") BenchRender();
#endif
  return 0;
}
