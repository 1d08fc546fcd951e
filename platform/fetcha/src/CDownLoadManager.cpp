/*
 * Runs downloads on one worker thread and reports their outcomes to a sink on the window's thread.
 * AddDownLoadMession validates the address and pushes a task under m_lock, and WorkerLoop waits on
 * m_wake, pops tasks in order and runs Fetch for each. Fetch writes into a ".part" file and
 * renames it over the target only on success. Each outcome goes back as a heap tagDoneReport
 * posted to the manager's window, where OnDownloadDone passes it to the sink. StopMession sets
 * m_bStop, clears the queue and closes the shared WinINet session, and OnDestroy afterwards frees
 * reports that were posted but never handled.
 */
#include "CDownLoadManager.h"

#include <wininet.h>

#include <cerrno>
#include <memory>

#include "DownloadName.h"
#include "Scrivel.h"

namespace {

// Posted by the worker with a heap result that the GUI thread takes over.
const UINT WM_DOWNLOAD_DONE = WM_APP + 0x146;

// Allocated by the worker, then owned by whichever side ends up with it: OnDownloadDone, the drain
// in OnDestroy, or the worker itself when posting fails.
struct tagDoneReport {
  uint8_t kind;
  uint8_t failed;
  int64_t id;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDownLoadManager, CWnd)
  ON_MESSAGE(WM_DOWNLOAD_DONE, OnDownloadDone)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDownLoadManager::CDownLoadManager() = default;

// Stops the worker before the window goes, so the worker no longer posts to it.
CDownLoadManager::~CDownLoadManager() {
  StopMession();
  if (m_hWnd) DestroyWindow();
}

// Does nothing if a worker exists or if the manager was already stopped; m_bStop is never reset,
// so a stopped manager cannot be restarted. When InternetOpenA fails, the worker still starts and
// every fetch ends with FETCH_NO_SESSION.
void CDownLoadManager::StartMession() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_worker.Handle() || m_bStop) return;
  m_hInternet = ::InternetOpenA("Vesk", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (m_hInternet) {
    DWORD timeout = kTimeoutMs;
    ::InternetSetOptionA(m_hInternet, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    ::InternetSetOptionA(m_hInternet, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    ::InternetSetOptionA(m_hInternet, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
  }
  if (!m_worker.Start(&CDownLoadManager::WorkerEntry, this))
    VESK_LOG(LOG_ERROR, "download", "the download thread could not be started (errno %d)", errno);
}

// The lock is released before notifying. Join then waits for a fetch in progress to return, which
// closing the session hastens.
void CDownLoadManager::StopMession() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bStop = true;
    m_queue.clear();
    // Closing the session aborts a fetch that is waiting on the network.
    if (m_hInternet) ::InternetCloseHandle(m_hInternet);
    m_hInternet = nullptr;
  }
  m_wake.notify_all();
  m_worker.Join();
}

// A folder not ending in a separator gets a backslash, so "C:\dl" and "a.txt" become
// "C:\dl\a.txt". Validation runs before the lock is taken, and a stopped manager refuses new
// tasks.
bool CDownLoadManager::AddDownLoadMession(const char* url, const char* folder, int64_t id,
                                          uint8_t kind) {
  std::string name;
  if (!url || !folder || !*folder || !fetcha::FileNameFromUrl(url, &name)) return false;
  std::string path = folder;
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bStop) return false;
    m_queue.push_back(tagTask{url, path, id, kind, false});
  }
  m_wake.notify_one();
  return true;
}

int CDownLoadManager::GetPendingCount() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_queue.size());
}

unsigned __stdcall CDownLoadManager::WorkerEntry(void* self) {
  static_cast<CDownLoadManager*>(self)->WorkerLoop();
  return 0;
}

// The wait wakes on stop or work, and stop wins even if tasks remain. The task is copied out and
// the lock released before Fetch, so adding and counting are not blocked during a transfer.
void CDownLoadManager::WorkerLoop() {
  for (;;) {
    tagTask task;
    {
      std::unique_lock<std::mutex> guard(m_lock);
      m_wake.wait(guard, [this] { return m_bStop || !m_queue.empty(); });
      if (m_bStop) return;
      task = m_queue.front();
      m_queue.pop_front();
    }
    DWORD detail = 0;
    EFetchResult result = Fetch(task, &detail);
    bool ok = result == FETCH_OK;
    if (!ok) {
      // The address without its query, which may carry a ticket.
      std::string where = task.url.substr(0, task.url.find('?'));
      VESK_LOG(LOG_ERROR, "download", "%s: %s (%lu)", where.c_str(), ResultText(result),
               static_cast<unsigned long>(detail));
    }
    auto* report = new tagDoneReport{task.kind, static_cast<uint8_t>(ok ? 0 : 1), task.id};
    // If there is no window or posting fails, the report is freed here, so that download goes
    // unreported.
    HWND hWnd = m_hWnd;
    if (!hWnd || !::PostMessageA(hWnd, WM_DOWNLOAD_DONE, 0, reinterpret_cast<LPARAM>(report)))
      delete report;
  }
}

const char* CDownLoadManager::ResultText(EFetchResult result) {
  switch (result) {
    case FETCH_OK: return "fetched";
    case FETCH_NO_SESSION: return "no internet session";
    case FETCH_NOT_REACHED: return "the address could not be reached";
    case FETCH_BAD_STATUS: return "the server answered with a status other than 200";
    case FETCH_CANNOT_CREATE: return "the file could not be created";
    case FETCH_READ_FAILED: return "reading from the network failed";
    case FETCH_TOO_LARGE: return "the file is larger than allowed";
    case FETCH_WRITE_FAILED: return "writing the file failed";
    case FETCH_CANNOT_REPLACE: return "the file could not take its place";
  }
  return "failed";
}

// detail: the status code for FETCH_BAD_STATUS, the system's error otherwise.
CDownLoadManager::EFetchResult CDownLoadManager::Fetch(const tagTask& task, DWORD* detail) {
  HINTERNET session;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    session = m_hInternet;
  }
  if (!session) return FETCH_NO_SESSION;
  HINTERNET request = ::InternetOpenUrlA(
      session, task.url.c_str(), nullptr, 0,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
          INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTO_REDIRECT,
      0);
  if (!request) {
    *detail = ::GetLastError();
    return FETCH_NOT_REACHED;
  }
  DWORD status = 0, size = sizeof status;
  EFetchResult result = FETCH_OK;
  if (!::HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
      status != 200) {
    *detail = status;
    result = FETCH_BAD_STATUS;
  }
  // Written beside the target first, so a broken transfer never replaces a
  // good file.
  std::string part = task.path + ".part";
  HANDLE file = INVALID_HANDLE_VALUE;
  if (result == FETCH_OK) {
    file = ::CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      *detail = ::GetLastError();
      result = FETCH_CANNOT_CREATE;
    }
  }
  size_t total = 0;
  char buffer[8192];
  // Runs until end of data or the first failure. The limit is checked before writing, so a chunk
  // that would pass kMaxFileBytes is never written and the part file stays within the limit.
  while (result == FETCH_OK) {
    DWORD got = 0;
    if (!::InternetReadFile(request, buffer, sizeof buffer, &got)) {
      *detail = ::GetLastError();
      result = FETCH_READ_FAILED;
      break;
    }
    if (got == 0) break;
    total += got;
    DWORD written = 0;
    if (total > kMaxFileBytes) {
      *detail = static_cast<DWORD>(kMaxFileBytes);
      result = FETCH_TOO_LARGE;
    } else if (!::WriteFile(file, buffer, got, &written, nullptr) || written != got) {
      *detail = ::GetLastError();
      result = FETCH_WRITE_FAILED;
    }
  }
  ::InternetCloseHandle(request);
  // The part file is closed before the rename, since it was opened without sharing.
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  if (result == FETCH_OK && !::MoveFileExA(part.c_str(), task.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    *detail = ::GetLastError();
    result = FETCH_CANNOT_REPLACE;
  }
  // On any failure the part file is removed; the target file, if there was one, is left as it was.
  if (result != FETCH_OK) ::DeleteFileA(part.c_str());
  return result;
}

// The unique_ptr frees the report even when there is no sink. The sink gets a pointer to a local
// copy of the id, valid only during the call.
LRESULT CDownLoadManager::OnDownloadDone(WPARAM, LPARAM lParam) {
  std::unique_ptr<tagDoneReport> report(reinterpret_cast<tagDoneReport*>(lParam));
  if (report && m_pSink) {
    int64_t id = report->id;
    m_pSink->OnDownloadEvent(report->kind, report->failed, &id);
  }
  return 0;
}

// Stopping first means the worker can post no more reports, so the drain below catches every one
// still queued for this window.
void CDownLoadManager::OnDestroy() {
  StopMession();
  // Reports already posted are dropped with the window.
  MSG msg;
  while (::PeekMessageA(&msg, m_hWnd, WM_DOWNLOAD_DONE, WM_DOWNLOAD_DONE, PM_REMOVE))
    delete reinterpret_cast<tagDoneReport*>(msg.lParam);
  CWnd::OnDestroy();
}
