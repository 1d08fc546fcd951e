// One logged-in account's session as the service logic keeps it.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "IServiceOutbox.h"

namespace corvan {

struct tagServiceSession {
  SessionId id = 0;
  int64_t account = 0;
  uint8_t presence = 2;  // the state the user chose
  uint8_t shown = 0;     // what others were last told
  std::set<int32_t> greeted;  // groups whose demo member greeted this session
  // The last group search, which continuations go on with (the client
  // sends only the position and flags of the answer before).
  struct {
    uint8_t flags = 0;
    int32_t id = 0;
    uint16_t category = 0;
    std::string keyword;
  } groupSearch;
};

}  // namespace corvan
