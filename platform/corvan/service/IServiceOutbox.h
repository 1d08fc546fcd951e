// Where the service logic's notices go: the client's delivery thread for the
// built-in service, the connections of the service program.
#pragma once

#include <cstdint>
#include <string>

#include "ProtocolRecords.h"

namespace corvan {

typedef uint64_t SessionId;

class IServiceOutbox {
 public:
  virtual ~IServiceOutbox() = default;
  // Takes the record; it reaches the session delayMs from now, unless the
  // session has ended by then. False when the session's link had no room
  // left for what the request being handled gives to others (the sender's
  // share of what waits for that link): the record was dropped.
  virtual bool Deliver(SessionId to, _STRU_BASE* record, int delayMs) = 0;
  // A notice kept for the session's account until its client acknowledges
  // it, in its wire form. True when it has reached the client (the service
  // forgets it now); false when the client will acknowledge it
  // (CServiceLogic::AckStored).
  virtual bool DeliverStored(SessionId to, int64_t number, const std::string& wire) = 0;
  // The answer to the session's request of that number (the service
  // program counts a link's requests from 1): taken, or refused with a code
  // (EReceiptCode). Only links that number their requests hear it.
  virtual void Receipt(SessionId, uint64_t /*request*/, uint32_t /*code*/, uint32_t /*retryMs*/) {}
  // The logic has ended the session (its account logged in elsewhere).
  virtual void EndSession(SessionId session) = 0;
  // The address the session's client is seen from (dotted IPv4), which its
  // peers use to reach its file transfers; the built-in service's one
  // client is on this machine.
  virtual std::string AddressOf(SessionId) { return "127.0.0.1"; }
};

}  // namespace corvan
