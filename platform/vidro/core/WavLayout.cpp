/*
 * Finds the format and the sound data of a RIFF WAVE file by reading only chunk headers and the
 * format chunk through an IByteSource. ReadWavLayout walks the chunks from offset 12 and passes
 * each format chunk's body to ReadFormat, which checks it and fills the layout. The walk stops at
 * the data chunk, which must come after a format chunk. Every failure returns at once as an
 * EWavResult, and WavResultText gives each result an English text. CMemorySource serves the reads
 * from its own copy of a buffer.
 */
#include "WavLayout.h"

#include <cstring>

namespace vidro {
namespace {

const uint16_t kTagPcm = 1, kTagFloat = 3, kTagExtensible = 0xFFFE;
// The tail of the sub-format GUIDs of WAVE_FORMAT_EXTENSIBLE (after the
// two bytes that hold the coding).
const uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Enough for any real file; a source of nothing but tiny chunks ends here.
const int kMaxChunks = 4096;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The top byte is widened to uint32_t before its shift, so a byte of 0x80 or more does not shift
// into the sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// f starts zeroed and at most 40 bytes are read, so fields beyond a short chunk read as 0. For the
// extensible tag, the coding in its sub-format replaces the tag before any range is checked.
EWavResult ReadFormat(IByteSource& source, uint64_t offset, uint32_t length, tagWavLayout* layout) {
  if (length < 16) return WAV_BAD_FORMAT;
  uint8_t f[40] = {};
  const size_t n = length < sizeof(f) ? length : sizeof(f);
  if (!source.ReadAt(offset, f, n)) return WAV_READ_ERROR;
  uint16_t tag = Le16(f);
  const int channels = Le16(f + 2);
  const uint32_t rate = Le32(f + 4);
  const int blockAlign = Le16(f + 12);
  const int bits = Le16(f + 14);
  if (tag == kTagExtensible) {
    // Extensible needs all 40 bytes and an extension size (bytes 16-17) of at least 22, so that
    // the sub-format in bytes 24 to 39 is really there.
    if (n < 40 || Le16(f + 16) < 22) return WAV_BAD_FORMAT;
    if (memcmp(f + 26, kSubFormatTail, sizeof(kSubFormatTail)) != 0) return WAV_UNSUPPORTED;
    tag = Le16(f + 24);
  }
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 192000) return WAV_UNSUPPORTED;
  if (tag == kTagPcm) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return WAV_UNSUPPORTED;
  } else if (tag == kTagFloat) {
    if (bits != 32) return WAV_UNSUPPORTED;
  } else {
    return WAV_UNSUPPORTED;
  }
  // For example, 2 channels of 16 bits need a block align of 4. Since channels is at least 1 and
  // bits at least 8 by now, frameBytes is never 0.
  if (blockAlign != channels * bits / 8) return WAV_BAD_FORMAT;
  layout->coding = tag;
  layout->channels = channels;
  layout->rate = int(rate);
  layout->bits = bits;
  layout->frameBytes = blockAlign;
  return WAV_OK;
}

}  // namespace

bool CMemorySource::ReadAt(uint64_t offset, void* out, size_t n) {
  // offset is checked first so size - offset cannot wrap. n is compared with the remainder rather
  // than adding offset + n, which could overflow.
  if (offset > m_bytes.size() || n > m_bytes.size() - offset) return false;
  // A zero-length read touches neither buffer.
  if (n) memcpy(out, m_bytes.data() + offset, n);
  return true;
}

const char* WavResultText(EWavResult result) {
  switch (result) {
    case WAV_OK: return "ok";
    case WAV_NOT_RIFF: return "not a RIFF WAVE file";
    case WAV_NO_FORMAT: return "no format chunk before the sound data";
    case WAV_BAD_FORMAT: return "the format chunk is damaged";
    case WAV_UNSUPPORTED: return "the sound is coded in a way this player does not play";
    case WAV_NO_DATA: return "the file holds no sound data";
    case WAV_READ_ERROR: return "the file could not be read";
  }
  // Values outside the enumerators land here.
  return "unknown failure";
}

EWavResult ReadWavLayout(IByteSource& source, tagWavLayout* layout) {
  if (!layout) return WAV_READ_ERROR;
  *layout = tagWavLayout();
  const uint64_t size = source.Size();
  uint8_t head[12];
  if (size < 12 || !source.ReadAt(0, head, 12)) return WAV_NOT_RIFF;
  if (memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0) return WAV_NOT_RIFF;
  // The RIFF length is not trusted: writers that were cut short leave it wrong.
  bool haveFormat = false;
  uint64_t offset = 12;
  // offset never exceeds size here (it starts at 12 and the break below keeps it in range), so
  // size - offset cannot wrap. kMaxChunks bounds the walk.
  for (int i = 0; i < kMaxChunks && size - offset >= 8; ++i) {
    uint8_t chunk[8];
    if (!source.ReadAt(offset, chunk, 8)) return WAV_READ_ERROR;
    const uint32_t length = Le32(chunk + 4);
    const uint64_t body = offset + 8;
    if (memcmp(chunk, "fmt ", 4) == 0) {
      // The whole body must lie inside the source before ReadFormat reads it. A later format chunk
      // replaces an earlier one.
      if (length > size - body) return WAV_BAD_FORMAT;
      EWavResult r = ReadFormat(source, body, length, layout);
      if (r != WAV_OK) return r;
      haveFormat = true;
    } else if (memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return WAV_NO_FORMAT;
      // A data chunk that claims 6400 bytes with only 6394 left keeps 6394 bytes. At 4 bytes a
      // frame that is 1598 frames, and the half frame is dropped.
      const uint64_t present = length < size - body ? length : size - body;
      layout->dataOffset = body;
      layout->frames = present / uint64_t(layout->frameBytes);
      return layout->frames > 0 ? WAV_OK : WAV_NO_DATA;
    }
    // Chunks are padded to an even length.
    offset = body + uint64_t(length) + (length & 1);
    // For example, a 7-byte chunk at offset 12 has its body at 20 and the next header at 28. A
    // length running past the end stops the walk.
    if (offset > size) break;
  }
  // The walk ended without reaching a data chunk.
  return haveFormat ? WAV_NO_DATA : WAV_NO_FORMAT;
}

}  // namespace vidro
