// Turns the frames of a WAV file into the PCM a caller asked for (the call's
// 16-kHz mono 16-bit by default): samples decoded to 16 bits, channels
// mixed down or copied up, and the rate changed with the audio library's
// band-limited resampler. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "WavLayout.h"

class Resampler;

namespace vidro {

// The PCM the player hands out.
struct tagPcmFormat {
  int rate = 16000;
  int channels = 1;  // 1 or 2
  int bits = 16;     // 8 or 16
  int FrameBytes() const { return channels * bits / 8; }
  bool operator==(const tagPcmFormat& o) const { return rate == o.rate && channels == o.channels && bits == o.bits; }
};
bool IsPlayableOutput(const tagPcmFormat& format);
// The format in the 18 bytes of a WAVEFORMATEX (little-endian); false for
// anything but PCM the player can produce.
bool PcmFormatFromWaveFormat(const uint8_t* waveFormat, tagPcmFormat* format);
void WaveFormatFromPcmFormat(const tagPcmFormat& format, uint8_t* waveFormat);

class CPcmConverter {
 public:
  CPcmConverter();
  ~CPcmConverter();
  // Starts a new stream (after an open or a seek): no history carries over.
  // False when the rates cannot be converted.
  bool Reset(const tagWavLayout& source, const tagPcmFormat& output);
  // Converts frames whole source frames at data and appends the result
  // (interleaved 16-bit samples of the output's channels) to out. The
  // resampler works in blocks, so some output may come with a later call.
  void Convert(const uint8_t* data, size_t frames, std::vector<int16_t>* out);

 private:
  int16_t Sample(const uint8_t* p) const;

  tagWavLayout m_source;
  tagPcmFormat m_output;
  std::vector<std::unique_ptr<Resampler>> m_resamplers;  // one per output channel; none when the rates match
  std::vector<std::vector<int16_t>> m_pending;           // input waiting for a whole block, per channel
  long m_blockIn = 1, m_blockOut = 1;
  std::vector<int16_t> m_block;
};

}  // namespace vidro
