// The test script of the protocol core: notices to deliver at a time after
// start-up or in answer to a request.
//
//   # comment
//   at 0 1400 code=1401            deliver 0 ms after start-up
//   on 1200 1300 result=0 id=10001 deliver after every request 1200
//   once 1207 1310 id=10002 text=hi  deliver after the first request 1207
//   +friends id=10002 nick=Bob     an item of the previous notice's list
//
// Values are escaped as in the capture (%20 for a space).
#pragma once

#include <string>
#include <vector>

#include "RecordCodec.h"

namespace corvan {

struct ScriptNotice {
  enum Trigger { AT, ON, ONCE };
  Trigger trigger = AT;
  int value = 0;  // milliseconds (AT) or the request's command (ON, ONCE)
  int command = 0;
  FieldMap fields;
  ItemList items;
  bool fired = false;
};

// Parses a script; false with a message naming the line on the first error.
bool ParseScript(const std::string& text, std::vector<ScriptNotice>& notices, std::string& error);

}  // namespace corvan
