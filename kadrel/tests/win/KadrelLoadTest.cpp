// Kadrel.dll loaded at run time as an outside caller binds to it: by its
// decorated names. Each load builds a fresh session and each unload destroys
// it; an unload with the send and receive threads still running (the
// caller forgot to stop them) returns and leaves nothing behind.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include "ProcAddress.h"
#include "ScreenPixels.h"

namespace {

const unsigned long kLoopback = 0x7F000001;  // 127.0.0.1, host order

typedef unsigned int (*InitRtpFn)(unsigned short);
typedef unsigned short (*GetReceivePortFn)();
typedef int (*SendVideoFn)(unsigned long, unsigned short, long long);
typedef int (*StartReceiveFn)(HWND);
typedef void (*StopFn)();
typedef int (*CloseRtpFn)();
typedef int (*SelfDataFn)(void*, unsigned char*, unsigned long, unsigned long, unsigned int);
typedef void (*SetSelfDataCallbackFn)(SelfDataFn, void*);
typedef int (*SendSelfDataFn)(unsigned long, unsigned short, unsigned char*, unsigned long, long long);

struct tagKadrel {
  HMODULE module = nullptr;
  InitRtpFn initRtp = nullptr;
  GetReceivePortFn getReceivePort = nullptr;
  SendVideoFn sendVideo = nullptr;
  StartReceiveFn startReceive = nullptr;
  StopFn stopSend = nullptr, stopReceive = nullptr;
  CloseRtpFn closeRtp = nullptr;
  SetSelfDataCallbackFn setSelfDataCallback = nullptr;
  SendSelfDataFn sendSelfData = nullptr;

  bool Load() {
    module = LoadLibraryA("Kadrel.dll");
    if (!module) return false;
    initRtp = ProcAddress<InitRtpFn>(module, "_Z13VIDEO_InitRTPt");
    getReceivePort = ProcAddress<GetReceivePortFn>(module, "_Z20VIDEO_GetReceivePortv");
    sendVideo = ProcAddress<SendVideoFn>(module, "_Z15VIDEO_SendVideomtx");
    startReceive = ProcAddress<StartReceiveFn>(module, "_Z23VIDEO_StartReceiveVideoP6HWND__");
    stopSend = ProcAddress<StopFn>(module, "_Z14VIDEO_StopSendv");
    stopReceive = ProcAddress<StopFn>(module, "_Z22VIDEO_StopReceiveVideov");
    closeRtp = ProcAddress<CloseRtpFn>(module, "_Z14VIDEO_CloseRTPv");
    setSelfDataCallback = ProcAddress<SetSelfDataCallbackFn>(module, "_Z32VIDEO_SetReceiveSelfDateCallBackPFiPvPhmmjES_");
    sendSelfData = ProcAddress<SendSelfDataFn>(module, "_Z18VIDEO_SendSelfDatamtPhmx");
    return setSelfDataCallback && sendSelfData && initRtp && getReceivePort && sendVideo && startReceive && stopSend && stopReceive && closeRtp;
  }
  bool Unload() {
    const bool freed = FreeLibrary(module) != 0;
    module = nullptr;
    return freed && !GetModuleHandleA("Kadrel.dll");
  }
};

// Starts both threads: sending to its own port and receiving.
unsigned short StartCall(tagKadrel& k, HWND window) {
  const unsigned int port = k.initRtp(0);
  EXPECT_NE(0u, port);
  EXPECT_EQ(1, k.sendVideo(kLoopback, static_cast<unsigned short>(port), 0));
  EXPECT_EQ(1, k.startReceive(window));
  return static_cast<unsigned short>(port);
}

volatile LONG g_selfData = 0;
int CountSelfData(void*, unsigned char*, unsigned long, unsigned long, unsigned int) {
  InterlockedIncrement(&g_selfData);
  return 0;
}

// Starts both threads of a fresh session and waits (bounded) until both run
// their loops: the send thread's first pass sends a keep-alive to a socket
// of the test's own, and self data comes back through the receive
// thread.
bool StartBothThreadsRunning(tagKadrel& k, HWND window) {
  const unsigned short port = static_cast<unsigned short>(k.initRtp(0));
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(kLoopback);
  int size = sizeof local;
  bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
  getsockname(s, reinterpret_cast<sockaddr*>(&local), &size);
  const bool sending = k.sendVideo(kLoopback, ntohs(local.sin_port), 0) == 1;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval wait = {15, 0};  // the first pass waits up to 5 s for a frame before its keep-alive
  const bool keepAlive = select(0, &readable, nullptr, nullptr, &wait) == 1;
  closesocket(s);
  g_selfData = 0;
  k.setSelfDataCallback(CountSelfData, nullptr);
  const bool receiving = k.startReceive(window) == 1;
  unsigned char data[4] = {1, 2, 3, 4};
  k.sendSelfData(kLoopback, port, data, 4, 0);
  for (int i = 0; i < 1000 && g_selfData == 0; ++i) Sleep(10);
  return port && sending && keepAlive && receiving && g_selfData > 0;
}

TEST(KadrelLoading, EachLoadHasAFreshSessionAndUnloadsCleanly) {
  HWND window = testsupport::MakeVideoWindow(0, 760, 320, 240);
  for (int round = 0; round < 2; ++round) {
    tagKadrel k;
    ASSERT_TRUE(k.Load()) << "round " << round;
    EXPECT_EQ(1000, k.getReceivePort());
    StartCall(k, window);
    k.stopReceive();
    k.stopSend();
    EXPECT_EQ(0, k.closeRtp());
    EXPECT_TRUE(k.Unload());
  }
  DestroyWindow(window);
}

TEST(KadrelLoading, AnUnloadWithThreadsStillRunningReturns) {
  HWND window = testsupport::MakeVideoWindow(0, 760, 320, 240);
  // Unloaded at once, the new threads just begun: a few rounds, since a
  // thread caught while the system still starts it crashed only now and then.
  for (int round = 0; round < 5; ++round) {
    tagKadrel k;
    ASSERT_TRUE(k.Load()) << "round " << round;
    StartCall(k, window);
    EXPECT_TRUE(k.Unload()) << "round " << round;
  }
  // Unloaded with both threads in their loops.
  tagKadrel running;
  ASSERT_TRUE(running.Load());
  EXPECT_TRUE(StartBothThreadsRunning(running, window));
  EXPECT_TRUE(running.Unload());
  // The library loads again with a fresh session, its old threads gone.
  tagKadrel again;
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(1000, again.getReceivePort());
  StartCall(again, window);
  again.stopReceive();
  again.stopSend();
  EXPECT_EQ(0, again.closeRtp());
  EXPECT_TRUE(again.Unload());
  DestroyWindow(window);
}

}  // namespace
