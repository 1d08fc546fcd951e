// The service logic takes any records a client can put on the wire without
// failing: frames cut from the input are decoded and handed to the logic as
// requests of two logged-in accounts, with logins and logouts in between.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ServiceFixture.h"
#include "WireCodec.h"

namespace {

class CDroppingOutbox : public corvan::IServiceOutbox {
 public:
  bool Deliver(corvan::SessionId, _STRU_BASE* record, int) override {
    delete record;
    return true;
  }
  // Half the time a kept notice reaches its client at once; else it waits
  // for an acknowledgement in the input.
  bool DeliverStored(corvan::SessionId, int64_t number, const std::string&) override { return number & 1; }
  void EndSession(corvan::SessionId) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static corvan::CServiceStore* store = [] {
    auto* s = new corvan::CServiceStore;
    if (!corvan::test::OpenSeeded(*s)) abort();
    return s;
  }();
  static CDroppingOutbox outbox;
  static corvan::CServiceLogic logic(*store, outbox);
  logic.OpenSession(1, 1, 0);
  logic.OpenSession(2, 2, 0);
  static uint64_t requests = 0;
  corvan::CFrameReader reader;
  reader.Append(data, size);
  corvan::tagFrame frame;
  while (reader.Next(frame) == corvan::CFrameReader::FRAME) {
    corvan::SessionId session = 1 + (frame.kind & 1);
    if (frame.kind == 0xFF) {
      logic.CloseSession(session);
      logic.OpenSession(session, int64_t(session), frame.version & 1);
      continue;
    }
    if (frame.kind >= 0xFD) {  // an acknowledgement of any number
      uint64_t number = 0;
      corvan::CWireReader(frame.payload).U64(number);
      logic.AckStored(session, int64_t(number));
      continue;
    }
    int command = 0;
    std::unique_ptr<_STRU_BASE> record(corvan::DecodeRecord(frame.payload.data(), frame.payload.size(), &command));
    if (record) logic.HandleRequest(session, command, record.get(), ++requests);
  }
  return 0;
}
