// The built-in service's own end of files: a demo account (one that never
// logs in) takes every file the user sends it into a folder, and offers the
// user a demo file when asked with the message "文件". Its transfers run on
// the same transfer library as the client's, its signals reach the client's
// transfer objects as if the service had relayed them. Portable.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CDeliveryThread.h"
#include "CFileTransferHub.h"
#include "FileSignalRecord.h"

namespace corvan {

class CDemoFilePeer {
 public:
  CDemoFilePeer(CFileTransferHub& hub, CDeliveryThread& delivery);
  ~CDemoFilePeer();

  // The folder (existing) that received files go to and the demo file lies in.
  void SetFolder(const std::string& folder);
  const std::string& Folder() const { return m_folder; }
  // A signal of the user to the demo account demo.
  void OnUserSignal(int64_t user, int64_t demo, const _STRU_FILE_SIGNAL& signal);
  // The demo account offers its demo file to the user; false without a
  // folder or a transfer library.
  bool OfferDemoFile(int64_t demo, int64_t user);
  void CloseAll();
  static const char kDemoFileName[];  // "演示文件.txt"

 private:
  struct tagTransfer {
    CDemoFilePeer* owner = nullptr;
    int64_t demo = 0, user = 0, transferId = 0;
    uint16_t tag = 0;
    bool sending = false;
    std::string path;
    int size = 0;
    IUdpFileTransfer* engine = nullptr;
    bool done = false;
  };
  static int EngineStatus(void* user, int id, int code, const char* fileName);
  tagTransfer* Find(int64_t user, int64_t transferId);
  // Ends the engines of finished transfers (never from their own threads).
  void Reap();
  void Post(uint8_t kind, const tagTransfer& t, uint16_t port);
  IUdpFileTransfer* OpenEngine(tagTransfer& t, bool sender);
  bool MakeDemoFile(std::string& path, int& size);

  CFileTransferHub& m_hub;
  CDeliveryThread& m_delivery;
  std::string m_folder;
  std::mutex m_lock;
  std::vector<std::unique_ptr<tagTransfer>> m_transfers;
  int64_t m_nextId = 0x7E00000000000001LL;
};

}  // namespace corvan
