// Two endpoints for a test: a sender and a receiver with their folders,
// directly over loopback or through a relay the test can watch and stop.
#pragma once

#include "CFtRelay.h"
#include "FtTestKit.h"

#include <string>

namespace ftkit {

struct tagPair {
  CEndpoint sender, receiver;
  std::string out = MakeTempFolder("out"), in = MakeTempFolder("in");
  bool Open() {
    return sender.Open(true) && receiver.Open(false, in.c_str());
  }
};

// The relay sits between the two so tests can watch and stop the traffic.
struct tagRelayedPair : tagPair {
  CFtRelay relay;
  explicit tagRelayedPair(const tagImpairment& impairment = tagImpairment(), uint32_t seed = 7)
      : relay(impairment, seed) {}
  bool Start() {
    return Open() && ConnectThroughRelay(sender, receiver, relay);
  }
  // Waits (up to 5 s) until the relay has let no datagram of a kind through
  // for 300 ms: none is on its way to the peer then. One sent before the
  // clock moves but heard after the move makes the peer's silence count from
  // the move, on a busy machine too.
  void WaitUntilNoneOnTheWay(int kind) {
    int seen = relay.Forwarded(kind);
    for (int quiet = 0, waited = 0; quiet < 300 && waited < 5000; waited += 10) {
      SleepMs(10);
      const int now = relay.Forwarded(kind);
      quiet = now == seen ? quiet + 10 : 0;
      seen = now;
    }
  }
};

}  // namespace ftkit
