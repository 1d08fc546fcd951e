// A protocol core whose entry gives no interface: what the application
// says when the third step of binding a core fails.
#include "IMsgtoIM.h"

extern "C" int IM_CORE_CALL KDIMDLLInit(IMsgQueueSink*, IMsgtoIM** core) {
  if (core) *core = nullptr;
  return 0;
}
