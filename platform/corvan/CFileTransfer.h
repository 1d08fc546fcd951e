// One file between this client and a peer: the protocol core's transfer
// object behind IFileTransfer. The offer, the answer and a cancel travel as
// _STRU_FILE_SIGNAL records through the service; the data flows directly
// between the two clients through a transfer object of the transfer library
// (Sendrik), whose status codes are passed on, together with the core's own
// 4110 (offer sent), 4120 (refused) and 4130 (the peer cancelled). Each
// transfer ends with exactly one final code. Portable.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "CoreThread.h"
#include "FileSignalRecord.h"
#include "IFileTransfer.h"
#include "IUdpFileTransfer.h"

namespace corvan {

class CFileTransferHub;

class CFileTransfer final : public IFileTransfer {
 public:
  CFileTransfer(CFileTransferHub& hub, int64_t id);
  ~CFileTransfer();

  int64_t Open(int64_t peer, bool send) override;
  void SetFile(const char* pathOrName, int size) override;
  void Start() override;
  void Cancel(int nothingYet) override;
  void SetStatusCallback(TransferStatusCallback callback, void* user) override;
  void SetSecondCallback(TransferSecondCallback callback, void* user) override;
  int GetLastError() override;
  void AnswerOffer(uint8_t answer, int64_t requestId, uint16_t tag) override;
  void SetFolder(const char* folder) override;
  bool GetProgress(float* speed, float* fraction, int* secondsLeft) override;
  void Close() override;

  int64_t Id() const { return m_id; }
  int64_t Peer() const { return m_peer; }
  bool IsSender() const { return m_send; }
  // The sender's id of the transfer: the own id when sending, the offer's
  // when receiving (0 before an offer was answered).
  int64_t TransferId() const { return m_send ? m_id : m_requestId.load(); }
  // A signal of the peer for this transfer (the hub found it by its ids).
  void OnSignal(const _STRU_FILE_SIGNAL& signal);
  // Closes the transfer and waits for its receive start, unless that start
  // waits for the answer to 1220 (whoever answers may be the caller, on
  // the GUI thread) or this is its thread: false then, and the hub keeps the
  // transfer until StartEnded.
  bool End();
  // True once no receive start runs (joined or about to return).
  bool StartEnded() const { return !m_startRunning; }
  // Waits for the receive start without condition (the core is ending).
  void JoinStart() { m_starter.Join(); }

 private:
  enum EState { NEW, OFFERED, ACCEPTED, STARTING, RUNNING, ENDED };
  void StartReceiving();
  static int EngineStatus(void* user, int id, int code, const char* fileName);
  // Passes a code to the row; a code after the final one is dropped.
  int Report(int code, const char* text);
  bool OpenEngine(bool sender);
  void SendSignal(uint8_t kind);
  void Fail(int code, int lastError);
  std::string NameForSignal() const;

  CFileTransferHub& m_hub;
  const int64_t m_id;

  std::mutex m_lock;  // the state and the engine
  EState m_state = NEW;
  // Read by the hub's search without the lock.
  std::atomic<bool> m_send{false};
  std::atomic<int64_t> m_peer{0};
  std::atomic<int64_t> m_requestId{0};
  uint16_t m_tag = 0;
  std::string m_file;  // sender: full path; receiver: the offered name
  int m_size = 0;
  std::string m_folder;
  std::string m_peerAddress;
  uint16_t m_peerPort = 0;
  IUdpFileTransfer* m_engine = nullptr;
  // The receiving thread's StartFile holds the engine (it may ask 1220 for
  // a while): a Close meanwhile leaves the engine to that thread.
  bool m_startingFile = false;
  // The receiving thread of StartFile: joined by End, or by the hub once
  // it has ended.
  CCoreThread m_starter{"file start"};
  std::atomic<bool> m_startRunning{false};  // read by the hub without the lock
  bool m_closed = false;
  std::atomic<IUdpFileTransfer*> m_engineForErrors{nullptr};

  std::mutex m_callbackLock;  // the row's callback and the final flag
  TransferStatusCallback m_callback = nullptr;
  void* m_user = nullptr;
  bool m_finished = false;
  // The row's callback is answering 1220.
  bool m_asking = false;
  int m_lastError = 0;
};

}  // namespace corvan
