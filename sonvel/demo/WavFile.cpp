/*
 * Reads and writes 16-bit PCM WAV data. ReadWavFile loads a whole file into memory and hands it to
 * ParseWav, which walks the RIFF chunks, takes the format from the fmt chunk and mixes the first
 * data chunk down to mono. WriteWavFile builds a complete mono file with a 44-byte header in
 * memory and writes it in one call. The little-endian helpers read and write fields byte by byte,
 * so the host's byte order does not matter.
 */
#include "WavFile.h"

#include <cstdio>
#include <cstring>

namespace {
// The top byte is widened to uint32_t before the shift by 24, so it cannot land in an int's sign
// bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

bool Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}
}  // namespace

// Requires the 12-byte RIFF header, then reads chunks while 8 header bytes remain. A fmt chunk
// must come before the data chunk, and parsing stops at the first data chunk.
bool ParseWav(const uint8_t* data, size_t size, tagWavAudio* audio, std::string* error) {
  if (!data || !audio) return Fail(error, "nothing to read");
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF WAVE file");
  int channels = 0, bits = 0, rate = 0;
  bool haveFormat = false;
  size_t offset = 12;
  while (size - offset >= 8) {
    const uint8_t* chunk = data + offset;
    const uint32_t length = Le32(chunk + 4);
    const size_t body = offset + 8;
    // Comparing length against the bytes left, rather than adding, keeps body + length from
    // overflowing size_t.
    if (length > size - body) return Fail(error, "a chunk runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) return Fail(error, "format chunk too short");
      const uint16_t tag = Le16(data + body);
      channels = Le16(data + body + 2);
      rate = static_cast<int>(Le32(data + body + 4));
      bits = Le16(data + body + 14);
      // Accepts plain PCM (tag 1) and the extensible tag. The fields are stored before this check,
      // but a failed check returns at once.
      if (tag != 1 && tag != 0xFFFE) return Fail(error, "not PCM");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return Fail(error, "data before format");
      // The format is checked only once a data chunk is found, so a later fmt chunk overrides an
      // earlier one.
      if (bits != 16 || channels < 1 || channels > 2 || rate < 1000 || rate > 192000)
        return Fail(error, "only 16-bit PCM with one or two channels is read");
      // A trailing partial frame is dropped; for example, 10 bytes of stereo give 2 frames.
      const size_t frames = length / (2 * channels);
      audio->rate = rate;
      audio->samples.resize(frames);
      for (size_t i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c)
          sum += static_cast<int16_t>(Le16(data + body + 2 * (i * channels + c)));
        // Channels are averaged with integer division, which truncates toward zero: a stereo pair
        // of 3 and -4 sums to -1 and gives 0.
        audio->samples[i] = static_cast<int16_t>(sum / channels);
      }
      return true;
    }
    // Chunks are padded to an even length.
    offset = body + length + (length & 1);
    // An odd-length last chunk can push offset past size; breaking here keeps size - offset from
    // wrapping around.
    if (offset > size) break;
  }
  return Fail(error, "no data chunk");
}

// Reads in 64 KiB blocks and stops once the total would pass 256 MiB. The whole file is held in
// memory before parsing.
bool ReadWavFile(const char* path, tagWavAudio* audio, std::string* error) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return Fail(error, "cannot open the file");
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof(block), file)) > 0) {
    if (bytes.size() + n > (256u << 20)) {
      std::fclose(file);
      return Fail(error, "file too large");
    }
    bytes.insert(bytes.end(), block, block + n);
  }
  std::fclose(file);
  return ParseWav(bytes.data(), bytes.size(), audio, error);
}

// The header holds a RIFF size of 36 plus the data bytes, format tag 1, one channel, the rate, a
// byte rate of twice the rate, a block align of 2 and 16 bits. At 16000 Hz the byte rate is 32000.
bool WriteWavFile(const char* path, int rate, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(&out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(&out, 16);
  Put16(&out, 1);
  Put16(&out, 1);
  Put32(&out, static_cast<uint32_t>(rate));
  Put32(&out, static_cast<uint32_t>(rate) * 2);
  Put16(&out, 2);
  Put16(&out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(&out, dataBytes);
  // Each sample goes out low byte first.
  for (int16_t s : samples) Put16(&out, static_cast<uint16_t>(s));
  std::FILE* file = path ? std::fopen(path, "wb") : nullptr;
  if (!file) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose's result counts as well, since buffered bytes may only reach the file when it is
  // closed.
  return std::fclose(file) == 0 && ok;
}
