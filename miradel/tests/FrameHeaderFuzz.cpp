// Fuzz target: the header reader and the sequence latch never read past the
// packet, and what they accept is consistent with the bytes.
#include <cstdint>
#include <cstdlib>

#include "VideoFrameHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  videohdr::CSequenceLatch latch;
  size_t pos = 0;
  // The input is a stream of packets, each prefixed by a length byte.
  while (pos < size) {
    size_t len = data[pos++];
    if (len > size - pos) len = size - pos;
    videohdr::tagVideoFrameHeader h;
    if (videohdr::ReadHeader(data + pos, len, &h)) {
      if (len < videohdr::kHeaderSize || !(h.flags & 0x80)) abort();
      if (h.CodecId() > 7 || h.SizeCode() > 7) abort();
      int w, hh;
      videohdr::SizeOfCode(h.SizeCode(), h.width, h.height, &w, &hh);
      if (w < 0 || hh < 0) abort();
      bool accepted = latch.Accept(h);
      if (h.IsKey() && !accepted) abort();
    }
    pos += len;
  }
  return 0;
}
