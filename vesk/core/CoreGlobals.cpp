#include "CoreGlobals.h"

namespace {
CCurrentUser* g_pCurrentUser = nullptr;
}

CCurrentUser* GetCurrentUser() { return g_pCurrentUser; }
void SetCurrentUser(CCurrentUser* user) { g_pCurrentUser = user; }
