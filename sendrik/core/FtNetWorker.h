// The transfer object's traffic: a receive thread per socket and the table of
// packet handlers. Only the configured peer (on the second socket the second
// peer) is listened to; user data is handed on with its sender's address.
#pragma once

#include "FtThreadSlot.h"
#include "IFtSystem.h"

#include <atomic>
#include <cstdint>

#include "IUdpFileTransfer.h"

class IUdpSocket;
class UdpFileTransfer;

class FtNetWorker {
 public:
  explicit FtNetWorker(UdpFileTransfer* owner);
  ~FtNetWorker();
  bool IsReady() const { return m_lock && m_main.thread.IsReady() && m_second.thread.IsReady(); }

  bool StartMain(IUdpSocket* socket);
  bool StartSecond(IUdpSocket* socket);
  // Ends both receive loops.
  void Stop();
  void SetUserDataCallback(UserDataCallback callback, void* user);

  // Acts on one datagram as a receive loop does (tests and the fuzzer call it).
  void Dispatch(const uint8_t* datagram, int length, const char* fromAddress, int fromPort,
                int flag, bool onSecond);

 private:
  typedef void (FtNetWorker::*Handler)(const uint8_t* datagram, int length);
  struct Loop {
    explicit Loop(IFtSystem* system) : thread(system) {}
    IUdpSocket* socket = nullptr;
    CFtThreadSlot thread;
    std::atomic<bool> stop{false};
    bool second = false;
    FtNetWorker* worker = nullptr;
  };
  static void LoopEntry(void* loop);
  void ReceiveLoop(Loop* loop);
  bool StartLoop(Loop* loop, IUdpSocket* socket);
  void StopLoop(Loop* loop);
  void OnUserData(const uint8_t* datagram, int length, const char* fromAddress, int fromPort, int flag);
  void OnKeepAlive(const uint8_t* datagram, int length);
  void OnKeepAliveEcho(const uint8_t* datagram, int length);
  void OnResumeRequest(const uint8_t* datagram, int length);
  void OnResumeAnswer(const uint8_t* datagram, int length);
  void OnDataBlock(const uint8_t* datagram, int length);
  void OnBlockAck(const uint8_t* datagram, int length);
  void OnLastBlock(const uint8_t* datagram, int length);
  void OnLastBlockAck(const uint8_t* datagram, int length);
  void OnCancelRequest(const uint8_t* datagram, int length);
  void OnCancelAck(const uint8_t* datagram, int length);

  Loop m_second;
  UdpFileTransfer* m_owner;
  Handler m_handlers[11];
  UserDataCallback m_userDataCallback = nullptr;
  void* m_userDataUser = nullptr;
  IFtLock* m_lock;
  Loop m_main;
};
