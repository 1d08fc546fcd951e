// The receive path after the socket on a stream of datagrams: raw bytes, or
// fragments built from the input with fields near the edges (totals, counts,
// indexes, lengths, sequence numbers across the wrap, several senders).
// Nothing may crash or leak, and every packet handed out must hold a whole
// frame made only of fragments sent for it (the built fragments carry the
// pattern byte i == i mod 256, so a hole or a foreign fragment shows).
#include "RtpBytes.h"
#include "RtpTransport.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

IRtpSocket* NoSocket() { return nullptr; }

struct tagReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
};

const uint32_t kTotals[] = {1, 499, 500, 501, 1000, 1001, 2500, 20000, 614400, 614401, 0x7FFFFFFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RtpTransport transport(NoSocket);
  tagReader in{data, size};
  int datagrams = 0;
  while (in.More() && datagrams++ < 400) {
    uint8_t kind = in.Byte();
    uint16_t port = static_cast<uint16_t>(7000 + (kind >> 6));
    if ((kind & 3) == 0) {
      port = 6999;  // raw bytes come from a sender of their own
      // Raw bytes of the given length.
      size_t length = in.Word() % 1600;
      if (length > in.size - in.at) length = in.size - in.at;
      std::vector<uint8_t> raw(in.data + in.at, in.data + in.at + length);
      in.at += length;
      transport.AddDatagram(raw.data(), static_cast<int>(raw.size()), 0x7F000001, port);
    } else {
      rtptest::tagFragmentSpec spec;
      spec.sequence = static_cast<uint16_t>(65530 + (in.Byte() & 15));
      uint8_t shape = in.Byte();
      spec.total = kTotals[shape % (sizeof(kTotals) / sizeof(kTotals[0]))];
      if (shape & 0x80) spec.count = in.Word();
      spec.index = in.Byte() & 7;
      if (spec.total == 614400 && (shape & 0x40)) spec.index = 1228;
      if (kind & 4) spec.payload = in.Word() % 600;
      std::vector<uint8_t> fragment = rtptest::MakeFragment(spec);
      transport.AddDatagram(fragment.data(), static_cast<int>(fragment.size()), 0x7F000001, port);
    }
    while (std::unique_ptr<RtpPacket> packet = transport.PopPacket()) {
      if (packet->view.hasExtension) abort();
      if (packet->PayloadLength() < 0 || packet->PayloadLength() > rtp::kMaxFrameLength) abort();
      if (packet->port == 6999) continue;
      for (int i = 0; i < packet->PayloadLength(); ++i)
        if (packet->Payload()[i] != static_cast<uint8_t>(i)) abort();
    }
    if (transport.Stats().slotsInUse > RtpReassemblyTable::kSlotCount) abort();
  }
  return 0;
}
