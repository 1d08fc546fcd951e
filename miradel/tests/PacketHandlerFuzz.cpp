// Fuzz target: the render channel's packet handler on any stream of packets.
// The fake decoder fills the whole picture it is given room for, so a
// picture buffer smaller than the format it was made for shows under
// AddressSanitizer; the handler must never read past a packet either.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FakePacketTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFakePacketTarget target;
  CPacketHandler handler(&target);
  size_t pos = 0;
  // A stream of packets, each prefixed by a length byte; each packet is
  // copied so that reading past it is caught.
  while (pos < size) {
    size_t len = data[pos++];
    if (len > size - pos) len = size - pos;
    std::vector<uint8_t> packet(data + pos, data + pos + len);
    bool decoded = handler.HandlePacket(packet.empty() ? nullptr : packet.data(), packet.size());
    if (decoded && (len < CPacketHandler::kMinPacket || !handler.Picture())) abort();
    if (handler.Width() > CPacketHandler::kMaxSide || handler.Height() > CPacketHandler::kMaxSide) abort();
    pos += len;
  }
  return 0;
}
