/*
 * Holds one process-wide current user, set by SetTolvanCurrentUser; the lookups here return null
 * while it is unset. Also holds one typing throttle shared by all callers.
 */
#include "TolvanGlobals.h"

#include "ChatRules.h"
#include "Dunmark.h"

namespace {
CCurrentUser* g_pCurrentUser = nullptr;
}  // namespace

CCurrentUser* TolvanCurrentUser() { return g_pCurrentUser; }
void SetTolvanCurrentUser(CCurrentUser* user) { g_pCurrentUser = user; }

CUserPrimaryInfo* TolvanOwnInfo() {
  return g_pCurrentUser ? g_pCurrentUser->GetUserInfo()->GetUserPrimaryInfo() : nullptr;
}

CFriendUser* TolvanFriendEntry(int64_t peer) {
  CUser* entry = g_pCurrentUser ? g_pCurrentUser->GetUser(peer) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  return f && f->GetUserPrimaryInfo() ? f : nullptr;
}

chat::CTypingThrottle& TolvanTypingThrottle() {
  // A function-local static, built on the first call and shared by every caller.
  static chat::CTypingThrottle throttle;
  return throttle;
}
