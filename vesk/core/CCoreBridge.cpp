#include "CCoreBridge.h"

#include <windows.h>

#include "CClientApp.h"
#include "Scrivel.h"

namespace {
CCoreBridge* g_pCoreBridge = nullptr;
}

CCoreBridge* GetCoreBridge() { return g_pCoreBridge; }

CCoreBridge::CCoreBridge() { g_pCoreBridge = this; }

CCoreBridge::~CCoreBridge() {
  if (g_pCoreBridge == this) g_pCoreBridge = nullptr;
}

bool CCoreBridge::Note(const std::string& call) {
  WriteLog(2, "system", "notice: %s", call.c_str());
  return CNoticeRecorder::Note(call);
}

void CCoreBridge::CreateAccountMutex(const char* name) {
  CNoticeRecorder::CreateAccountMutex(name);
  CClientApp* app = GetClientApp();
  if (!app || !name) return;
  // An existing mutex of that name means another login of this account: keep nothing.
  HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
  if (existing) {
    CloseHandle(existing);
    return;
  }
  HANDLE created = CreateMutexA(nullptr, FALSE, name);
  if (!created) return;
  if (app->m_hAccountMutex) CloseHandle(app->m_hAccountMutex);
  app->m_hAccountMutex = created;
}
