/*
 * Reads and writes the RTP wire format. ParseDatagram checks each variable part against the length
 * before reading it and fills a tagRtpView whose pointers alias the caller's bytes. MakeRtpPacket
 * parses first and only then keeps the bytes, so a packet's view points into its own buffer. The
 * writers produce what ParseDatagram and the reassembly table read back.
 */
#include "RtpPacket.h"

#include <cstring>
#include <new>

namespace rtp {

namespace {

// RTP header fields are big-endian; the fragment fields inside the extension are little-endian.
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

bool ParseDatagram(const uint8_t* bytes, int length, tagRtpView* out) {
  if (!bytes || !out || length < kHeaderSize) return false;
  // The top two bits must be version 2: 0x80 and 0x90 pass, 0x40 fails.
  if ((bytes[0] & 0xC0) != 0x80) return false;
  tagRtpView v;
  memset(&v, 0, sizeof(v));
  v.csrcCount = bytes[0] & 0x0F;
  // Each CSRC takes 4 bytes: a first byte 0x83 means 3 CSRCs, so the payload starts no earlier
  // than byte 24.
  int offset = kHeaderSize + 4 * v.csrcCount;
  if (offset > length) return false;
  if (bytes[0] & kExtensionBit) {
    // The 4-byte extension header must fit before its length word is read; that length counts
    // 32-bit words.
    if (offset + 4 > length) return false;
    int words = Be16(bytes + offset + 2);
    v.hasExtension = 1;
    v.extensionProfile = Be16(bytes + offset);
    v.extensionLength = 4 * words;
    v.extension = bytes + offset + 4;
    offset += 4 + 4 * words;
    if (offset > length) return false;
    // Only a 2-word extension is read as fragment fields; e.g. a 1200-byte frame gives total 1200,
    // count 3, index 0 to 2.
    if (words == kFragmentWords) {
      v.isFragment = 1;
      v.totalLength = Le32(v.extension);
      v.fragmentCount = Le16(v.extension + 4);
      v.fragmentIndex = Le16(v.extension + 6);
    }
  }
  int end = length;
  if (bytes[0] & kPaddingBit) {
    // The last byte counts the padding, itself included; length is at least 12 here, so it exists.
    int padding = bytes[length - 1];
    if (padding == 0) return false;
    end -= padding;
  }
  // An empty payload (end equal to offset) is allowed; a padding count reaching into the header is
  // not.
  if (end < offset) return false;
  v.sequence = Be16(bytes + 2);
  v.timestamp = Be32(bytes + 4);
  v.ssrc = Be32(bytes + 8);
  v.payloadType = bytes[1] & 0x7F;
  v.marker = bytes[1] >> 7;
  v.payload = bytes + offset;
  v.payloadLength = end - offset;
  *out = v;
  return true;
}

void WriteHeader(uint8_t* out, bool extension, uint8_t marker, uint8_t payloadType, uint16_t sequence,
                 uint32_t timestamp) {
  out[0] = static_cast<uint8_t>(kVersionByte | (extension ? kExtensionBit : 0));
  out[1] = static_cast<uint8_t>((marker ? 0x80 : 0) | (payloadType & 0x7F));
  PutBe16(out + 2, sequence);
  PutBe32(out + 4, timestamp);
  // The SSRC is written as 0 here.
  PutBe32(out + 8, 0);
}

// A length word of 2 is what makes ParseDatagram treat the packet as a fragment.
void WriteFragmentExtension(uint8_t* out, uint16_t sequence, uint32_t total, uint16_t count,
                            uint16_t index) {
  PutBe16(out, sequence);
  PutBe16(out + 2, kFragmentWords);
  PutLe32(out + 4, total);
  PutLe16(out + 8, count);
  PutLe16(out + 10, index);
}

}  // namespace rtp

std::unique_ptr<RtpPacket> MakeRtpPacket(std::unique_ptr<uint8_t[]> bytes, int length, uint32_t ip,
                                         uint16_t port) {
  rtp::tagRtpView view;
  if (!rtp::ParseDatagram(bytes.get(), length, &view)) return nullptr;
  std::unique_ptr<RtpPacket> packet(new (std::nothrow) RtpPacket);
  if (!packet) return nullptr;
  packet->ip = ip;
  packet->port = port;
  // The view is copied before the bytes are moved in; moving a unique_ptr keeps the address, so
  // its pointers stay valid.
  packet->view = view;
  packet->bytes = std::move(bytes);
  packet->length = length;
  return packet;
}
