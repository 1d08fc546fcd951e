// The parser of arriving datagrams on arbitrary bytes: it never reads beyond
// the datagram, and what it reports lies inside it.
#include "RtpPacket.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2000) return 0;
  // An exact copy, so AddressSanitizer sees the first byte beyond it.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) memcpy(bytes.get(), data, size);
  rtp::tagRtpView view;
  if (!rtp::ParseDatagram(bytes.get(), static_cast<int>(size), &view)) return 0;
  const uint8_t* end = bytes.get() + size;
  if (view.payload < bytes.get() + rtp::kHeaderSize || view.payloadLength < 0 ||
      view.payload + view.payloadLength > end)
    abort();
  if (view.hasExtension && (view.extension + view.extensionLength > end)) abort();
  if (view.isFragment && view.extensionLength != 8) abort();
  return 0;
}
