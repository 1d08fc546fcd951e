// The protocol core's transfer objects and the file offers it holds: hands
// out and releases IFileTransfer objects, sends their signals through the
// core, and routes each arriving _STRU_FILE_SIGNAL to its transfer, or, for
// a new offer, keeps it and tells the client with notice 1270 (a withdrawn
// offer is a 1270 of size 0). Portable.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FileSignalRecord.h"
#include "IFileTransfer.h"
#include "IUdpFileTransfer.h"

namespace corvan {

class CFileTransfer;

typedef bool (*PFN_CREATE_SENDRIK)(const char* tag, IUdpFileTransfer** out);

// What the hub needs of the core.
class IFileSignalPort {
 public:
  virtual ~IFileSignalPort() = default;
  // To the service (or the built-in service); false when it cannot go out.
  virtual bool SendFileSignal(_STRU_FILE_SIGNAL& signal) = 0;
  // A notice for the client (owned by the callee).
  virtual void PostToClient(_STRU_BASE* record) = 0;
};

class CFileTransferHub {
 public:
  struct tagOffer {
    std::string name;
    uint32_t size = 0;
    uint16_t tag = 0;
    std::string address;
    uint16_t port = 0;
  };

  explicit CFileTransferHub(IFileSignalPort& port);
  ~CFileTransferHub();

  // Without a factory no transfer object is handed out.
  void SetEngineFactory(PFN_CREATE_SENDRIK factory);
  std::string LocalAddress();

  IFileTransfer* Create();
  void Release(int64_t id);
  // Every transfer still open ends, and every receive start is waited for
  // (the core is going away).
  void CloseAll();
  // A signal from the service; false when it was not one for files.
  bool OnSignal(const _STRU_FILE_SIGNAL& signal);

  // For the transfer objects.
  IUdpFileTransfer* NewEngine();
  bool Send(_STRU_FILE_SIGNAL& signal) { return m_port.SendFileSignal(signal); }
  // Takes the kept offer of peer with that id; false when there is none.
  bool TakeOffer(int64_t peer, int64_t transferId, tagOffer& out);
  uint16_t NewTag();

  // Receive starts still running (of open and of released transfers).
  size_t StartThreads();

 private:
  CFileTransfer* FindLocked(int64_t peer, int64_t transferId, bool sender);
  // Lets go of released transfers whose receive start has ended.
  void ReapReleased();

  IFileSignalPort& m_port;
  // The settings have a lock of their own: they are read under the core's
  // lock, which is taken under m_lock.
  mutable std::mutex m_configLock;
  PFN_CREATE_SENDRIK m_factory = nullptr;
  std::string m_localAddress = "127.0.0.1";
  std::mutex m_lock;  // the transfers and the offers
  int64_t m_nextId;
  uint16_t m_nextTag;
  std::map<int64_t, std::shared_ptr<CFileTransfer>> m_transfers;
  // Released while their receive start waited for the answer to 1220:
  // kept until it ends, then joined.
  std::vector<std::shared_ptr<CFileTransfer>> m_released;
  std::map<std::pair<int64_t, int64_t>, tagOffer> m_offers;  // (peer, transfer id)
};

}  // namespace corvan
