#include "TolvanGlobals.h"

#include "ChatRules.h"

namespace {
CCurrentUser* g_pCurrentUser = nullptr;
}  // namespace

CCurrentUser* TolvanCurrentUser() { return g_pCurrentUser; }
void SetTolvanCurrentUser(CCurrentUser* user) { g_pCurrentUser = user; }

chat::CTypingThrottle& TolvanTypingThrottle() {
  static chat::CTypingThrottle throttle;
  return throttle;
}
