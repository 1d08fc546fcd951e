// The frame reader and the record decoder take any bytes without failing;
// what decodes encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "WireCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvan::CFrameReader reader;
  reader.Append(data, size);
  corvan::tagFrame frame;
  while (reader.Next(frame) == corvan::CFrameReader::FRAME) {
    int command = 0;
    std::unique_ptr<_STRU_BASE> record(corvan::DecodeRecord(frame.payload.data(), frame.payload.size(), &command));
    if (!record) continue;
    std::string again;
    if (!corvan::EncodeRecord(command, record.get(), again) || again != frame.payload) abort();
  }
  // The bytes as one record payload, too.
  std::unique_ptr<_STRU_BASE> direct(corvan::DecodeRecord(data, size));
  return 0;
}
