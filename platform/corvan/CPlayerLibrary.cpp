// Loading and unloading of the media player binding (Windows).
#include "CPlayerLibrary.h"

#include <windows.h>

#include <cstring>

static_assert(sizeof(FARPROC) == sizeof(void*), "one pointer per entry");

bool CPlayerLibrary::Load(const char* path) {
  Unload();
  char buffer[MAX_PATH] = {};
  if (!path) {
    // The program's folder: the module name cut after its last separator.
    DWORD n = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    char* cut = buffer;
    for (char* p = buffer; *p; p = ::CharNextA(p))
      if (*p == '\\' || *p == '/') cut = p + 1;
    *cut = '\0';
    if (strlen(buffer) + strlen("Vidro.dll") >= MAX_PATH) return false;
    strcat(buffer, "Vidro.dll");
    path = buffer;
  }
  HMODULE module = ::LoadLibraryA(path);
  if (!module) return false;
  m_hModule = module;
  // The fields are the entries in table order, one pointer each.
  for (int i = 0; i < kEntryCount; ++i) {
    FARPROC entry = ::GetProcAddress(module, kVidroEntryNames[i]);
    memcpy(reinterpret_cast<char*>(this) + i * sizeof(entry), &entry, sizeof(entry));
  }
  if (m_pfnInitialize) m_hPlayer = m_pfnInitialize();
  return true;
}

void CPlayerLibrary::Unload() {
  if (m_pfnRelease && m_hPlayer) m_pfnRelease(m_hPlayer);
  m_hPlayer = nullptr;
  if (m_hModule) ::FreeLibrary(static_cast<HMODULE>(m_hModule));
  m_hModule = nullptr;
  memset(static_cast<void*>(this), 0, kEntryCount * sizeof(void*));
}

void CPlayerLibrary::Restart() {
  if (!m_hPlayer) return;
  StopIfPossible();
  ::Sleep(300);
  Play();
}
