// The 7-byte header in front of every encoded video packet: its layout, the
// writer's numbering rules (capture side) and the reader's parsing and
// sequence rules (render side). Portable; carried unchanged by Kadrel.
//
//   byte 0     group number: changes at every key frame (1..255, 0 only
//              before the first key frame of a session)
//   byte 1     index in group: 0 on the key frame, +1 per frame, wraps
//   byte 2     bit 7 always 1, bit 6 key frame, bits 3-5 codec id,
//              bits 0-2 size code
//   bytes 3-6  width, height (16-bit little-endian) of the capture format
#pragma once

#include <cstddef>
#include <cstdint>

namespace videohdr {

const size_t kHeaderSize = 7;
const uint8_t kFlagValid = 0x80;
const uint8_t kFlagKey = 0x40;
const int kSizeCodeOther = 7;
const int kCodecCount = 6;  // ids 0-5; 5 is the null codec

// Size code of a capture size: 0-6 for the standard sizes, 7 for any other.
inline int SizeCodeOf(int width, int height) {
  static const int kSizes[7][2] = {{160, 120}, {176, 144}, {320, 240}, {352, 288},
                                   {640, 480}, {704, 576}, {720, 576}};
  for (int code = 0; code < 7; ++code)
    if (kSizes[code][0] == width && kSizes[code][1] == height) return code;
  return kSizeCodeOther;
}

// Picture size of a size code; code 7 (or anything else) keeps the header's.
inline void SizeOfCode(int code, int headerWidth, int headerHeight, int* width, int* height) {
  static const int kSizes[7][2] = {{160, 120}, {176, 144}, {320, 240}, {352, 288},
                                   {640, 480}, {704, 576}, {720, 576}};
  if (code >= 0 && code < 7) {
    *width = kSizes[code][0];
    *height = kSizes[code][1];
  } else {
    *width = headerWidth;
    *height = headerHeight;
  }
}

// The fields of one header as read from a packet.
struct tagVideoFrameHeader {
  uint8_t group;
  uint8_t index;
  uint8_t flags;
  uint16_t width;   // bytes 3-4
  uint16_t height;  // bytes 5-6

  bool IsKey() const { return (flags & kFlagKey) != 0; }
  int CodecId() const { return (flags >> 3) & 7; }
  int SizeCode() const { return flags & 7; }
};

// Reads the header of a packet. False when the packet is shorter than the
// header or bit 7 of the flags is clear (such a packet is dropped).
inline bool ReadHeader(const uint8_t* packet, size_t length, tagVideoFrameHeader* out) {
  if (!packet || !out || length < kHeaderSize) return false;
  if ((packet[2] & kFlagValid) == 0) return false;
  out->group = packet[0];
  out->index = packet[1];
  out->flags = packet[2];
  out->width = static_cast<uint16_t>(packet[3] | (packet[4] << 8));
  out->height = static_cast<uint16_t>(packet[5] | (packet[6] << 8));
  return true;
}

// Writer state of one capture session: flags, group number and index.
class CHeaderWriter {
 public:
  // Called whenever the encoder is (re)created: sets the codec id and the
  // size, clears the key bit. Group number and index continue.
  void SetFormat(int codecId, int width, int height) {
    m_byFlags = static_cast<uint8_t>(kFlagValid | ((codecId & 7) << 3) | SizeCodeOf(width, height));
    m_wWidth = static_cast<uint16_t>(width);
    m_wHeight = static_cast<uint16_t>(height);
  }

  // Called for each frame the encoder accepted: numbers the frame and writes
  // the 7 header bytes into slot.
  void WriteFrame(bool key, uint8_t* slot) {
    m_byFlags = static_cast<uint8_t>(key ? (m_byFlags | kFlagKey) : (m_byFlags & ~kFlagKey));
    if (key) {
      m_byGroup = static_cast<uint8_t>(m_byGroup == 255 ? 1 : m_byGroup + 1);
      m_byIndex = 0;
    }
    slot[0] = m_byGroup;
    slot[1] = m_byIndex;
    slot[2] = m_byFlags;
    slot[3] = static_cast<uint8_t>(m_wWidth & 0xFF);
    slot[4] = static_cast<uint8_t>(m_wWidth >> 8);
    slot[5] = static_cast<uint8_t>(m_wHeight & 0xFF);
    slot[6] = static_cast<uint8_t>(m_wHeight >> 8);
    m_byIndex = static_cast<uint8_t>(m_byIndex + 1);
  }

  uint8_t Flags() const { return m_byFlags; }
  uint8_t Group() const { return m_byGroup; }

 private:
  uint8_t m_byFlags = 0;
  uint8_t m_byGroup = 0;
  uint8_t m_byIndex = 0;
  uint16_t m_wWidth = 0;
  uint16_t m_wHeight = 0;
};

// Reader's sequence rule: a key frame latches its group and index 0; a
// non-key frame is accepted only with the latched group and the next index,
// so after a lost packet nothing is accepted until the next key frame.
// Nothing is accepted before the first key frame.
class CSequenceLatch {
 public:
  bool Accept(const tagVideoFrameHeader& header) {
    if (header.IsKey()) {
      m_byGroup = header.group;
      m_byIndex = 0;
      m_bSynced = true;
      return true;
    }
    if (!m_bSynced || header.group != m_byGroup ||
        header.index != static_cast<uint8_t>(m_byIndex + 1))
      return false;
    m_byIndex = header.index;
    return true;
  }

 private:
  uint8_t m_byGroup = 0;
  uint8_t m_byIndex = 0;
  bool m_bSynced = false;
};

}  // namespace videohdr
