// Fetcha's download manager: a hidden window on the GUI thread with one worker
// thread that fetches queued addresses over HTTP (WinINet) into given
// folders, one at a time in queue order, and reports each finished download
// to the sink on the GUI thread. Every download is bounded in time and size.
#pragma once

#include <VeskAfx.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "FetchaApi.h"
#include "ModuleThread.h"
#include "IDownloadSink.h"

class FETCHA_API CDownLoadManager : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  CDownLoadManager();
  ~CDownLoadManager() override;

  void SetDownloadSink(IDownloadSink* pSink) { m_pSink = pSink; }
  // Starts the worker (once); queued downloads start from then on.
  void StartMession();
  // Queues url for folder (the file keeps the last segment of the address's
  // path). false, and nothing queued, for an address whose file name could
  // leave the folder (see DownloadName.h) or an empty folder.
  bool AddDownLoadMession(const char* url, const char* folder, int64_t id, uint8_t kind);
  // Stops the worker; downloads not yet finished are dropped unreported.
  void StopMession();
  int GetPendingCount();

  static const DWORD kTimeoutMs = 10000;
  static const size_t kMaxFileBytes = 32u * 1024u * 1024u;

 protected:
  afx_msg LRESULT OnDownloadDone(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();

 private:
  struct tagTask {
    std::string url;
    std::string path;
    int64_t id;
    uint8_t kind;
    bool failed;
  };
  void WorkerLoop();
  static unsigned __stdcall WorkerEntry(void* self);
  // Why a download ended; every failure is logged with its reason.
  enum EFetchResult {
    FETCH_OK,
    FETCH_NO_SESSION,
    FETCH_NOT_REACHED,
    FETCH_BAD_STATUS,
    FETCH_CANNOT_CREATE,
    FETCH_READ_FAILED,
    FETCH_TOO_LARGE,
    FETCH_WRITE_FAILED,
    FETCH_CANNOT_REPLACE
  };
  static const char* ResultText(EFetchResult result);
  EFetchResult Fetch(const tagTask& task, DWORD* detail);

  IDownloadSink* m_pSink = nullptr;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<tagTask> m_queue;
  bool m_bStop = false;
  CModuleThread m_worker;
  void* m_hInternet = nullptr;  // the WinINet session, closed to abort a fetch
};
