/*
 * A single current-user pointer lives behind accessor functions. It starts null, SetCurrentUser
 * replaces it, and nothing here frees it.
 */
#include "CoreGlobals.h"

#include "Dunmark.h"

namespace {
CCurrentUser* g_pCurrentUser = nullptr;
}

CCurrentUser* GetCurrentUser() { return g_pCurrentUser; }
void SetCurrentUser(CCurrentUser* user) { g_pCurrentUser = user; }

CUserPrimaryInfo* GetOwnPrimaryInfo() {
  CCurrentUser* user = g_pCurrentUser;
  return user && user->GetUserInfo() ? user->GetUserInfo()->GetUserPrimaryInfo() : nullptr;
}
