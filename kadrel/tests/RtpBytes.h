// Builders of frames and datagrams for the transport's tests.
#pragma once

#include "RtpPacket.h"

#include <cstdint>
#include <vector>

namespace rtptest {

// A frame whose bytes depend on its seed and position.
inline std::vector<uint8_t> MakeFrame(int length, uint32_t seed) {
  std::vector<uint8_t> frame(length);
  uint32_t x = seed * 2654435761u + 1;
  for (int i = 0; i < length; ++i) {
    x = x * 1103515245u + 12345u;
    frame[i] = static_cast<uint8_t>(x >> 16);
  }
  return frame;
}

// Fragment index of a frame as the sender builds it, with fields that a test
// may then spoil.
struct tagFragmentSpec {
  uint16_t sequence = 7;
  uint32_t timestamp = 3000;
  uint32_t total = 1200;
  int count = -1;        // -1: ceil(total / 500)
  int index = 0;
  int payload = -1;      // -1: the length the index calls for
  uint8_t payloadType = rtp::kPayloadVideo;
};

inline std::vector<uint8_t> MakeFragment(const tagFragmentSpec& s, const std::vector<uint8_t>* frame = nullptr) {
  int count = s.count >= 0 ? s.count : rtp::FragmentCount(static_cast<int>(s.total));
  int length = s.payload;
  if (length < 0) {
    int rest = static_cast<int>(s.total) - s.index * rtp::kFragmentPayload;
    length = rest < rtp::kFragmentPayload ? (rest < 0 ? 0 : rest) : rtp::kFragmentPayload;
  }
  std::vector<uint8_t> d(rtp::kFragmentHeaderSize + length);
  rtp::WriteHeader(d.data(), true, 0, s.payloadType, s.sequence, s.timestamp);
  rtp::WriteFragmentExtension(d.data() + rtp::kHeaderSize, s.sequence, s.total, static_cast<uint16_t>(count),
                              static_cast<uint16_t>(s.index));
  for (int i = 0; i < length; ++i) {
    size_t at = static_cast<size_t>(s.index) * rtp::kFragmentPayload + i;
    d[rtp::kFragmentHeaderSize + i] = frame && at < frame->size() ? (*frame)[at] : static_cast<uint8_t>(at);
  }
  return d;
}

// Every fragment of a frame, in order.
inline std::vector<std::vector<uint8_t>> FragmentsOf(const std::vector<uint8_t>& frame, uint16_t sequence,
                                                     uint32_t timestamp = 0) {
  std::vector<std::vector<uint8_t>> out;
  tagFragmentSpec s;
  s.sequence = sequence;
  s.timestamp = timestamp;
  s.total = static_cast<uint32_t>(frame.size());
  for (int i = 0; i < rtp::FragmentCount(static_cast<int>(frame.size())); ++i) {
    s.index = i;
    out.push_back(MakeFragment(s, &frame));
  }
  return out;
}

// A single datagram holding a whole frame (no extension).
inline std::vector<uint8_t> MakeWhole(const std::vector<uint8_t>& payload, uint16_t sequence,
                                      uint8_t payloadType = rtp::kPayloadVideo) {
  std::vector<uint8_t> d(rtp::kHeaderSize + payload.size());
  rtp::WriteHeader(d.data(), false, 0, payloadType, sequence, 0);
  std::copy(payload.begin(), payload.end(), d.begin() + rtp::kHeaderSize);
  return d;
}

}  // namespace rtptest
