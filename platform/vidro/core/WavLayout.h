// Where the sound of a WAV file lies and how it is coded: the RIFF chunks
// are walked through a byte source (a file, or memory in the tests) and
// only the format and the position of the data are kept, so a long song is
// never read whole. Every length is checked against the source's size; a
// file that cannot be played gives a failure result naming the reason.
// Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vidro {

// Random access to the bytes of a file.
class IByteSource {
 public:
  virtual ~IByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Exactly n bytes at offset; false when they are not all there.
  virtual bool ReadAt(uint64_t offset, void* out, size_t n) = 0;
};

// The bytes of a buffer (a copy is kept).
class CMemorySource : public IByteSource {
 public:
  CMemorySource(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}
  uint64_t Size() const override { return m_bytes.size(); }
  bool ReadAt(uint64_t offset, void* out, size_t n) override;

 private:
  std::vector<uint8_t> m_bytes;
};

enum EWavResult {
  WAV_OK = 0,
  WAV_NOT_RIFF,           // not a RIFF WAVE file
  WAV_NO_FORMAT,          // no format chunk before the data
  WAV_BAD_FORMAT,         // a format chunk that contradicts itself
  WAV_UNSUPPORTED,        // a coding other than PCM 8/16/24/32 bits or 32-bit float
  WAV_NO_DATA,            // no data chunk, or one without a whole frame
  WAV_READ_ERROR,         // the source could not be read
};
const char* WavResultText(EWavResult result);

// Codings the player decodes.
enum EWavCoding { WAV_CODING_PCM = 1, WAV_CODING_FLOAT = 3 };

struct tagWavLayout {
  int coding = 0;        // EWavCoding
  int channels = 0;      // 1 to 8
  int rate = 0;          // samples per second, 1000 to 192000
  int bits = 0;          // bits of one sample: 8, 16, 24 or 32
  int frameBytes = 0;    // bytes of one frame (all channels)
  uint64_t dataOffset = 0;
  uint64_t frames = 0;   // whole frames present in the source
  double Seconds() const { return rate > 0 ? double(frames) / rate : 0.0; }
};

// A data chunk longer than the file (a recording cut short) keeps the frames
// that are present.
EWavResult ReadWavLayout(IByteSource& source, tagWavLayout* layout);

}  // namespace vidro
