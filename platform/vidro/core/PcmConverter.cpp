/*
 * Converts WAV sample data to a PCM output format, and translates between tagPcmFormat and the
 * 18-byte little-endian wave format record. Reset fixes the input layout and output format. Each
 * Convert then turns every input frame into one or two 16-bit samples by mixing or copying
 * channels. When the rates differ, samples are queued per output channel and passed through one
 * resampler per channel, in whole blocks of m_blockIn input samples that give m_blockOut output
 * samples.
 */
#include "PcmConverter.h"

#include <algorithm>
#include <cstring>

#include "Resampler.h"

namespace vidro {
namespace {

// Phases of the resampler: a rate pair needing more is approximated (a pitch
// error far below what anyone hears).
const long kMaxPhases = 4096;
// Input samples of one resampler block: at most some 0.2 s of a song.
const long kMaxBlock = 8192;
const int kResamplerQuality = 1;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
}

}  // namespace

bool IsPlayableOutput(const tagPcmFormat& f) {
  return f.rate >= 1000 && f.rate <= 192000 && (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16);
}

bool PcmFormatFromWaveFormat(const uint8_t* w, tagPcmFormat* format) {
  if (!w || !format) return false;
  tagPcmFormat f;
  // Fields read: format tag at 0 (must be 1), channels at 2, rate at 4, block align at 12 (must
  // match FrameBytes) and bits at 14.
  if (Le16(w) != 1) return false;
  f.channels = Le16(w + 2);
  // Capping before the int conversion keeps a huge rate from turning negative; IsPlayableOutput
  // then refuses it.
  f.rate = int(std::min<uint32_t>(Le32(w + 4), 1u << 30));
  f.bits = Le16(w + 14);
  if (!IsPlayableOutput(f) || Le16(w + 12) != f.FrameBytes()) return false;
  *format = f;
  return true;
}

void WaveFormatFromPcmFormat(const tagPcmFormat& f, uint8_t* w) {
  memset(w, 0, 18);
  Put(w, 1, 2);
  Put(w + 2, uint32_t(f.channels), 2);
  Put(w + 4, uint32_t(f.rate), 4);
  // Bytes per second: 44100 Hz 16-bit stereo gives 44100 * 4 = 176400. The 2 bytes at 16 stay
  // zero.
  Put(w + 8, uint32_t(f.rate * f.FrameBytes()), 4);
  Put(w + 12, uint32_t(f.FrameBytes()), 2);
  Put(w + 14, uint32_t(f.bits), 2);
}

CPcmConverter::CPcmConverter() = default;
CPcmConverter::~CPcmConverter() = default;

bool CPcmConverter::Reset(const tagWavLayout& source, const tagPcmFormat& output) {
  m_source = source;
  m_output = output;
  m_resamplers.clear();
  // One queue per output channel; an empty m_pending is what Convert checks for a converter that
  // was never reset.
  m_pending.assign(size_t(output.channels), std::vector<int16_t>());
  m_blockIn = m_blockOut = 1;
  if (source.rate <= 0 || output.rate <= 0) return false;
  // Equal rates need no resampler: Convert then appends samples directly.
  if (source.rate == output.rate) return true;
  long l = 1, m = 1;
  BestRationalApproximation(double(output.rate) / source.rate, kMaxPhases, kMaxBlock, 0.0, &l, &m);
  for (int c = 0; c < output.channels; ++c) {
    m_resamplers.emplace_back(new Resampler(double(l) / double(m), kResamplerQuality));
    const Resampler& r = *m_resamplers.back();
    // Each resampler must report exactly the chosen l/m ratio, or Reset fails with no resamplers
    // left.
    if (!r.Valid() || r.Numerator() != l || r.Denominator() != m) {
      m_resamplers.clear();
      return false;
    }
  }
  // m input samples per block give l output samples.
  m_blockIn = m;
  m_blockOut = l;
  return true;
}

int16_t CPcmConverter::Sample(const uint8_t* p) const {
  if (m_source.coding == WAV_CODING_FLOAT) {
    float v;
    uint32_t bits = Le32(p);
    memcpy(&v, &bits, 4);
    if (!(v == v)) return 0;  // NaN
    v = std::max(-1.0f, std::min(1.0f, v));
    // Floats are clamped to [-1, 1] and scaled to 16 bits; 0.5 becomes 16383.
    return int16_t(v * 32767.0f);
  }
  switch (m_source.bits) {
    case 8: return int16_t((int(p[0]) - 128) * 256);
    case 16: return int16_t(Le16(p));
    // For 24-bit and 32-bit samples only the two most significant bytes are kept.
    case 24: return int16_t(Le16(p + 1));
    default: return int16_t(Le16(p + 2));
  }
}

void CPcmConverter::Convert(const uint8_t* data, size_t frames, std::vector<int16_t>* out) {
  if (!data || !out || m_source.frameBytes <= 0 || m_pending.empty()) return;
  const int inChannels = m_source.channels, outChannels = m_output.channels;
  const int sampleBytes = m_source.bits / 8;
  const bool direct = m_resamplers.empty();
  if (direct) out->reserve(out->size() + frames * size_t(outChannels));
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* frame = data + i * size_t(m_source.frameBytes);
    int16_t mixed[2];
    if (outChannels == 1) {
      int sum = 0;
      for (int c = 0; c < inChannels; ++c) sum += Sample(frame + c * sampleBytes);
      // Mono output is the average of all input channels; stereo output takes the first two, or
      // copies a mono input to both.
      mixed[0] = int16_t(sum / inChannels);
    } else {
      mixed[0] = Sample(frame);
      mixed[1] = inChannels > 1 ? Sample(frame + sampleBytes) : mixed[0];
    }
    for (int c = 0; c < outChannels; ++c) {
      if (direct) out->push_back(mixed[c]);
      else m_pending[size_t(c)].push_back(mixed[c]);
    }
  }
  if (direct) return;
  const size_t blocks = m_pending[0].size() / size_t(m_blockIn);
  // Fewer than one block queued: the samples wait for the next call.
  if (blocks == 0) return;
  // With m_blockIn 160 and 500 samples queued, 3 blocks take 480 samples and 20 stay queued.
  const size_t inCount = blocks * size_t(m_blockIn), outCount = blocks * size_t(m_blockOut);
  const size_t base = out->size();
  out->resize(base + outCount * size_t(outChannels));
  m_block.resize(outCount);
  for (int c = 0; c < outChannels; ++c) {
    std::vector<int16_t>& in = m_pending[size_t(c)];
    m_resamplers[size_t(c)]->Process(in.data(), int(inCount), m_block.data(), int(outCount));
    // Interleaves the channel into the output: sample k of channel c goes to base + k * channels +
    // c.
    for (size_t k = 0; k < outCount; ++k) (*out)[base + k * size_t(outChannels) + size_t(c)] = m_block[k];
    in.erase(in.begin(), in.begin() + long(inCount));
  }
}

}  // namespace vidro
