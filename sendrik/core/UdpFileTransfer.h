// The transfer object: one role per Open (sender or receiver), the main and
// the optional second socket, the network worker, the keep-alive thread and
// the file session of its role. Portable: the machine comes in as IFtSystem.
#pragma once

#include "IUdpFileTransfer.h"
#include "FtThreadSlot.h"
#include "IFtSystem.h"

#include <atomic>
#include <cstdint>

class FileSendSession;
class FileRecvSession;
class FtNetWorker;

class UdpFileTransfer final : public IUdpFileTransfer {
 public:
  // Takes ownership of system.
  explicit UdpFileTransfer(IFtSystem* system);

  int Init() override;
  void Release() override;
  bool Open(const char* bindAddress, unsigned short port, bool isSender) override;
  void Close() override;
  bool StartFile(const char* path, int size) override;
  bool Cancel() override;
  void SetCallback(TransferStatusCallback callback, void* user) override;
  void SetUserDataCallback(UserDataCallback callback, void* user) override;
  int GetLastError() override;
  bool GetProgress(float* kilobytesPerSecond, float* fraction, int* secondsLeft) override;
  bool SetProxy(unsigned char type, const char* host, unsigned short port, const char* user,
                const char* password) override;
  bool IsOpen() override { return m_open.load(); }
  bool SetPeer(const char* address, unsigned short port, int viaProxy) override;
  bool GetLocalPort(unsigned short* out) override;
  bool GetProxyPort(unsigned short* out) override;
  void Reserved15(int, int) override {}
  bool SetSaveFolder(const char* folder) override;
  const char* GetSaveFolder() override;
  bool SendUserData(const void* data, int len, const char* address, unsigned short port,
                    int viaProxy) override;
  int GetId() override { return m_id; }
  const char* GetFileName() override;
  IUdpSocket* GetSocket() override;
  bool OpenSecondChannel(unsigned short port) override;
  bool SendUserDataSecond(const void* data, int len, const char* address,
                          unsigned short port) override;
  bool SetSecondPeer(const char* address, unsigned short port) override;
  bool EnableSecondChannel() override;
  bool GetSecondLocalPort(unsigned short* out) override;

  // Used by the sessions and the worker.
  IFtSystem* System() { return m_system; }
  bool IsSender() const { return m_sender.load(); }
  FileSendSession* SendSession() { return m_sendSession; }
  FileRecvSession* RecvSession() { return m_recvSession; }
  FtNetWorker* Worker() { return m_worker; }
  uint16_t FileCounter() const { return m_fileCounter.load(); }
  // The receiver takes the sender's count when the sender counted a file
  // that never started on this side (see FileRecvSession::OnLastBlock).
  void AdoptFileCounter(uint16_t counter) { m_fileCounter = counter; }
  const char* FileNameField() const { return m_fileName; }
  void SetFileNameField(const char* name);
  // Calls the status callback (when set) with the file name field.
  int Report(int code);
  bool HasStatusCallback();
  bool SendToPeer(const void* packet, int length);
  bool SendToSecondPeer(const void* packet, int length);
  void SendCancel();
  // Sends a data block on the main or, while alternating, every other one on
  // the second socket.
  bool SendDataBlock(const void* packet, int length);
  bool IsPeer(const char* address, int port);
  bool IsSecondPeer(const char* address, int port);
  bool HasPeer();
  // A peer is learned from a keep-alive only while none is set.
  void LearnPeer(const char* address, int port, int viaProxy);
  void MarkPeerAnswered() { m_peerAnswered = true; }
  void ClearAlternate() { m_alternate = false; }
  // Data blocks the peer's socket buffer holds at most.
  int32_t PeerBufferBlocks() const { return m_peerBufferBlocks.load(); }

  // Why this object's last file could not be started or went wrong: the
  // step (3110 to 3210), read with GetLastError. Each object keeps its own,
  // so two objects of one process do not overwrite each other's. The log
  // gets the step that failed, the file and the system's code of that
  // failure. The first form takes the code of the calling thread's latest
  // failed system call.
  void SetLastErrorCode(int step, const char* what, const char* path);
  void SetLastErrorCode(int step, const char* what, const char* path, unsigned long systemCode);
  // The system's code of the latest send that failed on either socket.
  unsigned long SendError() const { return m_sendError.load(); }
  bool PeerAnswered() const { return m_peerAnswered.load(); }

 private:
  ~UdpFileTransfer();
  bool PrepareSocket(IUdpSocket* socket);
  int32_t BufferBlocks(IUdpSocket* socket);
  bool BindPorts(IUdpSocket* socket, const char* bindAddress, unsigned short port,
                 unsigned short randomBase);
  bool OpenSecondSocket(const char* bindAddress, unsigned short port);
  // Sends on socket under the send lock, keeping the socket's code of a failure.
  bool SendOn(IUdpSocket* socket, const void* packet, int length, const char* address, unsigned short port,
              int viaProxy);
  void StopKeepAlive();
  static void KeepAliveEntry(void* self);
  void KeepAliveThread();
  void OnKeepAliveFailure();
  uint32_t NextRandom();
  int EncodeUserData(const void* data, int len, uint8_t* packet);
  // Logs why Init could not make the object ready; returns Init's failure (0).
  int InitFailed(const char* step);

  IFtSystem* m_system;
  std::atomic<bool> m_open{false};
  std::atomic<bool> m_sender{false};
  std::atomic<int> m_lastError{0};
  int m_id = 0;
  FileRecvSession* m_recvSession = nullptr;
  FileSendSession* m_sendSession = nullptr;
  FtNetWorker* m_worker = nullptr;
  bool m_libraryLoaded = false;
  IUdpSocket* m_socket = nullptr;
  IFtLock* m_sendLock = nullptr;
  IFtLock* m_callbackLock = nullptr;
  IFtLock* m_peerLock = nullptr;
  TransferStatusCallback m_statusCallback = nullptr;
  void* m_statusUser = nullptr;
  char m_fileName[512] = {0};
  char m_peerAddress[20] = {0};
  unsigned short m_peerPort = 0;
  int m_peerViaProxy = 0;
  std::atomic<bool> m_peerAnswered{false};
  std::atomic<unsigned long> m_sendError{0};
  std::atomic<uint32_t> m_peerSetTime{0};  // when SetPeer started the keep-alive
  CFtThreadSlot m_keepAliveThread;
  std::atomic<bool> m_keepAliveStop{false};
  bool m_proxySet = false;
  unsigned char m_proxyType = 0;
  char m_proxyHost[20] = {0};
  unsigned short m_proxyPort = 0;
  char m_proxyUser[128] = {0};
  char m_proxyPassword[128] = {0};
  std::atomic<uint16_t> m_fileCounter{0};
  IUdpSocket* m_secondSocket = nullptr;
  std::atomic<bool> m_secondOpen{false};
  char m_secondPeerAddress[20] = {0};
  unsigned short m_secondPeerPort = 0;
  std::atomic<bool> m_alternate{false};
  std::atomic<int32_t> m_peerBufferBlocks{100};
  std::atomic<int> m_nextOnSecond{0};
  bool m_systemLibraryLoaded = false;
  uint32_t m_randomState = 1;
};

// Creates a transfer object on the given machine services when tag is
// "FT_INIT" (all 8 bytes, NUL included); takes ownership of system either way.
bool FtCreateTransfer(const char* tag, IFtSystem* system, IUdpFileTransfer** out);
