// The transfer core's machine services for the host build: std threads and
// mutexes, POSIX files (backslashes in paths become slashes) and Portly's
// socket compiled natively. The clock is the steady clock plus an offset that
// tests move forward to reach time limits without waiting.
#pragma once

#include "IFtSystem.h"

class CFtHostSystem : public IFtSystem {
 public:
  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  IFtThread* StartThread(void (*entry)(void*), void* argument) override;
  IFtLock* CreateLock() override;
  IFtSignal* CreateSignal() override;
  IFtFile* OpenFile(const char* path, FtOpenMode mode) override;
  bool PathExists(const char* path) override;
  bool FolderExists(const char* path) override;
  bool RemoveFile(const char* path) override;
  bool LoadSocketLibrary() override { return true; }
  IUdpSocket* CreateSocket() override;
  bool LoadSystemLibrary() override { return true; }
  void UnloadLibraries() override {}
  uint32_t NewObjectId() override;
  uint32_t LastError() override;
  // Linux reports twice the size set and keeps the other half for its own
  // bookkeeping: 113 blocks in the 262,144 bytes it reports for 131,072.
  int DatagramsHeld(int reportedBytes, int datagramBytes) override {
    return IFtSystem::DatagramsHeld(reportedBytes / 2, datagramBytes);
  }

  // Moves the clock of every host system in the process forward.
  static void AdvanceClock(uint32_t ms);
};
