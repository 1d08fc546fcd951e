// Kadrel's RTP wire format: the 12-byte RTP header, the 12-byte fragment
// extension of frames longer than 500 bytes, the raw keep-alive and self-data
// datagrams, and the bounded parser of arriving datagrams.
//
//   0      0x80 (0x90 with the fragment extension)
//   1      marker bit and payload type 110
//   2-3    sequence number (big-endian): one per frame
//   4-7    timestamp (big-endian): +30 per frame
//   8-11   SSRC 0
//   12-13  extension profile: the sequence number again (big-endian)
//   14-15  extension length in words: 2 (big-endian)
//   16-19  total frame length (little-endian)
//   20-21  fragment count = ceil(total / 500) (little-endian)
//   22-23  fragment index (little-endian)
//   then   500 bytes of the frame (the last fragment: the rest)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rtp {

const int kHeaderSize = 12;
const int kExtensionSize = 12;          // 4-byte extension header + 8 bytes of fragment fields
const int kFragmentHeaderSize = kHeaderSize + kExtensionSize;
const int kFragmentPayload = 500;
const int kMaxFrameLength = 614400;     // both sides: longer frames are neither sent nor rebuilt
const int kMaxFragments = (kMaxFrameLength + kFragmentPayload - 1) / kFragmentPayload;  // 1229
const int kMaxDatagram = 1500;          // longer datagrams are dropped
const uint8_t kVersionByte = 0x80;
const uint8_t kExtensionBit = 0x10;
const uint8_t kPaddingBit = 0x20;
const uint8_t kPayloadVideo = 110;
const uint8_t kPayloadKeepAlive = 100;
const uint8_t kPayloadSelfData = 104;
const uint16_t kFragmentWords = 2;      // extension length of a fragment

inline int FragmentCount(int64_t total) {
  return static_cast<int>((total + kFragmentPayload - 1) / kFragmentPayload);
}

// Serial-number order of 16-bit sequence numbers: a comes before b when b is
// less than half the number space ahead of it, so the order holds across the wrap.
inline bool SequenceBefore(uint16_t a, uint16_t b) {
  return a != b && static_cast<uint16_t>(b - a) < 0x8000;
}

// One parsed datagram; the pointers point into the bytes it was parsed from.
struct tagRtpView {
  uint16_t sequence;
  uint32_t timestamp;
  uint32_t ssrc;
  uint8_t csrcCount;
  uint8_t marker;
  uint8_t payloadType;
  uint8_t hasExtension;
  uint16_t extensionProfile;
  int extensionLength;          // bytes
  const uint8_t* extension;     // extension data (after its 4-byte header)
  // The fragment fields: only when isFragment.
  uint8_t isFragment;
  uint32_t totalLength;
  uint16_t fragmentCount;
  uint16_t fragmentIndex;
  const uint8_t* payload;
  int payloadLength;
};

// Parses a datagram. False when it is no RTP version-2 packet or any part
// (CSRC list, extension, padding) reaches beyond its length. A packet with
// the extension bit is a fragment only when the extension is 2 words long.
bool ParseDatagram(const uint8_t* bytes, int length, tagRtpView* out);

// Writes the 12-byte RTP header.
void WriteHeader(uint8_t* out, bool extension, uint8_t marker, uint8_t payloadType, uint16_t sequence,
                 uint32_t timestamp);
// Writes the 12 extension bytes of fragment index of a frame of total bytes.
void WriteFragmentExtension(uint8_t* out, uint16_t sequence, uint32_t total, uint16_t count,
                            uint16_t index);

}  // namespace rtp

// One packet taken from the transport: a whole frame (rebuilt from its
// fragments, or sent in one datagram) or a raw datagram, with its sender.
// It owns its bytes; the view's pointers point into them.
struct RtpPacket {
  uint32_t ip = 0;      // sender, host order
  uint16_t port = 0;
  rtp::tagRtpView view = {};
  std::unique_ptr<uint8_t[]> bytes;
  int length = 0;

  uint16_t Sequence() const { return view.sequence; }
  uint8_t PayloadType() const { return view.payloadType; }
  const uint8_t* Payload() const { return view.payload; }
  int PayloadLength() const { return view.payloadLength; }
};

// A packet owning bytes (length bytes, parsed anew); null when they do not parse.
std::unique_ptr<RtpPacket> MakeRtpPacket(std::unique_ptr<uint8_t[]> bytes, int length, uint32_t ip,
                                         uint16_t port);
