// The codec stand-ins' decoding side on damaged frames from a peer: a short
// stream encoded for a picture size taken from the input, then changed at
// the places the input names, goes through the picture decoder into a
// buffer of exactly one picture of each layout. Nothing may read or write
// outside the buffers, whatever the stream or the size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "DibLayout.h"
#include "Mpeg4Engine.h"
#include "PictureCodec.h"

using namespace codecengine;

namespace {

const int kFrames = 3;

// Frames of a moving picture of w x h, encoded once per size.
const std::vector<std::vector<uint8_t>>& StreamFor(int w, int h) {
  static std::map<std::pair<int, int>, std::vector<std::vector<uint8_t>>> cache;
  auto found = cache.find({w, h});
  if (found != cache.end()) return found->second;
  std::vector<std::vector<uint8_t>>& frames = cache[{w, h}];
  tagEncoderConfig config;
  config.width = w;
  config.height = h;
  config.keyInterval = 2;
  config.quantizer = 8;
  CMpeg4Encoder encoder;
  if (!encoder.Open(config)) return frames;
  const int cw = (w + 1) / 2, ch = (h + 1) / 2;
  std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(static_cast<size_t>(cw) * ch), v(u.size());
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4 + 4096);
  for (int t = 0; t < kFrames; ++t) {
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) y[static_cast<size_t>(r) * w + c] = static_cast<uint8_t>(16 + (r * 3 + c * 5 + t * 7) % 200);
    for (size_t i = 0; i < u.size(); ++i) u[i] = static_cast<uint8_t>(100 + (i + t) % 50), v[i] = static_cast<uint8_t>(150 - (i + t) % 50);
    const uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    const int strides[3] = {w, cw, cw};
    bool key = false;
    const int n = encoder.Encode(planes, strides, false, out.data(), out.size(), &key);
    if (n > 0) frames.emplace_back(out.begin(), out.begin() + n);
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // A small picture of any side from 1 to 64, and the layout to decode into.
  const int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
  const PixelLayout layout = static_cast<PixelLayout>(data[2] % 9);
  std::vector<std::vector<uint8_t>> frames = StreamFor(w, h);
  // The rest: changes, three bytes each (frame and place, new byte value).
  for (size_t i = 3; i + 3 <= size; i += 3) {
    if (frames.empty()) break;
    std::vector<uint8_t>& f = frames[data[i] % frames.size()];
    if (f.empty()) continue;
    const size_t at = (static_cast<size_t>(data[i] / frames.size()) << 8 | data[i + 1]) % f.size();
    f[at] = data[i + 2];
  }
  // Cut the last frame where the input says, when it is long enough to say.
  if (!frames.empty() && (size % 3) == 1) frames.back().resize(frames.back().size() / 2);

  CPictureDecoder decoder;
  if (!decoder.Open(layout, w, h)) return 0;
  std::vector<uint8_t> picture(decoder.PictureSize());
  for (const std::vector<uint8_t>& f : frames) decoder.Decode(f.data(), f.size(), picture.data(), picture.size());
  return 0;
}
