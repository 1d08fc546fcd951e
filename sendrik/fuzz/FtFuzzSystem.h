// Machine services for the fuzz targets: files are real (in a temporary
// folder), but threads never run and sockets only swallow what is sent, so
// the target drives the receiver's handlers and drain passes itself.
#pragma once

#include "CFtHostSystem.h"
#include "CUdpSocketBase.h"

class CFtSilentSocket final : public CUdpSocketBase {
 public:
  void Release() override { delete this; }
  int SetProxyType(unsigned short) override { return 0; }
  bool SetProxyServer(const char*, unsigned short, const char*, const char*) override { return false; }
  bool Create() override { return true; }
  bool IsCreated() override { return true; }
  bool Bind(const char*, unsigned short) override { return true; }
  bool SendTo(const void*, int, const char*, unsigned short) override { return true; }
  int GetLastSocketError() override { return 0; }
  bool SendToViaProxy(const void*, int, const char*, unsigned short) override { return true; }
  bool SetReceiveTimeout(int) override { return true; }
  bool ReceiveFrom(void*, int*, char*, int*, int*) override { return false; }
  bool GetOption(int, int, int*, int*) override { return false; }
  bool SetOption(int, int, const int*, int) override { return true; }
  void Shutdown() override {}
  void CloseSocket() override {}
  unsigned short GetProxyPort() override { return 0; }
  unsigned short GetLocalPort() override { return 4500; }
};

class CFtIdleThread : public IFtThread {
 public:
  bool WaitExit(uint32_t) override { return true; }
  bool IsCurrent() override { return false; }
};

class CFtFuzzSystem : public CFtHostSystem {
 public:
  IFtThread* StartThread(void (*)(void*), void*) override { return new CFtIdleThread(); }
  IUdpSocket* CreateSocket() override { return new CFtSilentSocket(); }
  void SleepMs(uint32_t) override {}
};
