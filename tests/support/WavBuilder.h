// WAV files made by the tests: a tone in any coding, rate and channel count,
// with room for odd chunks before the sound.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vidrotest {

// The fields go straight into the fmt chunk, and coding also picks how SampleBytes writes each
// sample.
struct tagWavSpec {
  int coding = 1;  // 1 PCM, 3 float, 0xFFFE extensible PCM
  int channels = 1;
  int rate = 16000;
  int bits = 16;
};

// Writes little-endian, low byte first: 0x1234 in 2 bytes gives 34 12.
inline void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

inline void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A sine of hz at amplitude amp (of full scale), the same on every channel.
inline std::vector<double> Tone(double hz, int rate, double seconds, double amp = 0.5) {
  // The sample count truncates seconds*rate: 0.5 s at 16000 gives 8000 samples.
  std::vector<double> v(size_t(seconds * rate));
  for (size_t i = 0; i < v.size(); ++i) v[i] = amp * std::sin(2 * 3.14159265358979 * hz * double(i) / rate);
  return v;
}

inline std::vector<uint8_t> FormatChunk(const tagWavSpec& s) {
  std::vector<uint8_t> f;
  // For example, 2 channels of 16 bits give block 4 and, at 16000 Hz, 64000 bytes a second.
  const int block = s.channels * s.bits / 8;
  Put(f, uint32_t(s.coding), 2);
  Put(f, uint32_t(s.channels), 2);
  Put(f, uint32_t(s.rate), 4);
  Put(f, uint32_t(s.rate * block), 4);
  Put(f, uint32_t(block), 2);
  Put(f, uint32_t(s.bits), 2);
  // The extensible form appends a size of 22, the valid bits, a zero channel mask and a 16-byte
  // subformat.
  if (s.coding == 0xFFFE) {
    const uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    Put(f, 22, 2);
    Put(f, uint32_t(s.bits), 2);
    Put(f, 0, 4);
    f.insert(f.end(), pcm, pcm + 16);
  }
  return f;
}

inline std::vector<uint8_t> SampleBytes(const tagWavSpec& s, const std::vector<double>& mono) {
  std::vector<uint8_t> d;
  for (double x : mono) {
    for (int c = 0; c < s.channels; ++c) {
      // Float coding stores each value's float bits in 4 bytes, whatever bits says.
      if (s.coding == 3) {
        float f = float(x);
        uint32_t u;
        memcpy(&u, &f, 4);
        Put(d, u, 4);
      } else if (s.bits == 8) {
        // 8-bit samples are unsigned around 128: 0.5*127 rounds to 64, which is written as 192.
        d.push_back(uint8_t(std::lround(x * 127.0) + 128));
      } else {
        // For 16 bits, 0.5*32767=16383.5 rounds away from zero to 16384 and is written as 00 40. A
        // negative value keeps its two's-complement low bytes.
        const double full = std::ldexp(1.0, s.bits - 1) - 1;
        Put(d, uint32_t(int64_t(std::llround(x * full))), s.bits / 8);
      }
    }
  }
  return d;
}

inline std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> c;
  PutTag(c, tag);
  Put(c, uint32_t(body.size()), 4);
  c.insert(c.end(), body.begin(), body.end());
  // An odd body gets a pad byte, while the size field keeps the unpadded length.
  if (body.size() & 1) c.push_back(0);
  return c;
}

// RIFF, WAVE, the given chunks in order.
inline std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body;
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size counts the WAVE tag as well as all chunks, hence the added 4.
  Put(out, uint32_t(body.size() + 4), 4);
  PutTag(out, "WAVE");
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline std::vector<uint8_t> MakeWav(const tagWavSpec& s, const std::vector<double>& mono) {
  return Riff({Chunk("fmt ", FormatChunk(s)), Chunk("data", SampleBytes(s, mono))});
}

}  // namespace vidrotest
