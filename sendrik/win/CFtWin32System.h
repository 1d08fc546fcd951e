// The transfer core's machine services inside Sendrik.dll: Win32 threads,
// critical sections and files, GetTickCount, the socket library Portly.dll
// and the system library whose compression entry points are looked up.
#pragma once

#include "IFtSystem.h"

#include <windows.h>

class CFtWin32System : public IFtSystem {
 public:
  ~CFtWin32System() override;
  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  IFtThread* StartThread(void (*entry)(void*), void* argument) override;
  IFtLock* CreateLock() override;
  IFtSignal* CreateSignal() override;
  IFtFile* OpenFile(const char* path, FtOpenMode mode) override;
  bool PathExists(const char* path) override;
  bool FolderExists(const char* path) override;
  bool RemoveFile(const char* path) override;
  bool LoadSocketLibrary() override;
  IUdpSocket* CreateSocket() override;
  bool LoadSystemLibrary() override;
  void UnloadLibraries() override;
  uint32_t NewObjectId() override;
  uint32_t LastError() override;

 private:
  HMODULE m_socketLibrary = nullptr;
  HMODULE m_systemLibrary = nullptr;
  FARPROC m_compressionEntries[3] = {nullptr, nullptr, nullptr};
};
