/*
 * Starts session threads on std::thread behind IKadrelThread and counts, process-wide, those whose
 * entry has not yet returned. Each thread object shares a tagEnd record with its running thread.
 * The thread stores its id there before running the entry and sets done after the entry returns,
 * and WaitExit and IsCurrent read that record under its mutex. A thread that cannot be started is
 * logged and yields null.
 */
#include "StdKadrelThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "Scrivel.h"

namespace {

std::atomic<int> g_running{0};

struct tagEnd {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread::id id;
};

class CStdKadrelThread : public IKadrelThread {
 public:
  CStdKadrelThread(void (*entry)(void*), void* argument) : m_end(std::make_shared<tagEnd>()) {
    // The lambda holds its own copy of the record, so the record stays valid after the destructor
    // detaches the thread and the object is gone.
    std::shared_ptr<tagEnd> end = m_end;
    // Counted before the thread exists, so the count never misses a thread that is already
    // running; the catch below undoes this if creation throws.
    ++g_running;
    try {
      m_thread = std::thread([end, entry, argument] {
        {
          std::lock_guard<std::mutex> lock(end->mutex);
          end->id = std::this_thread::get_id();
        }
        entry(argument);
        --g_running;
        std::lock_guard<std::mutex> lock(end->mutex);
        end->done = true;
        end->ended.notify_all();
      });
    } catch (...) {
      --g_running;
      throw;
    }
  }
  // The owner waits for its thread; only a thread deleting its own object
  // cannot, and lets itself end (it is past the session's code by then).
  ~CStdKadrelThread() override {
    if (!m_thread.joinable()) return;
    if (IsCurrent()) m_thread.detach();
    else m_thread.join();
  }
  bool WaitExit(uint32_t ms) override {
    std::unique_lock<std::mutex> lock(m_end->mutex);
    // True as soon as done is set; false if ms passes first. With ms 0 it only checks.
    return m_end->ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_end->done; });
  }
  bool IsCurrent() override {
    std::lock_guard<std::mutex> lock(m_end->mutex);
    // Until the thread has stored its id, the record holds a default id, which equals no thread's
    // id, so every caller gets false.
    return std::this_thread::get_id() == m_end->id;
  }

 private:
  std::shared_ptr<tagEnd> m_end;
  std::thread m_thread;
};

}  // namespace

IKadrelThread* StartStdKadrelThread(void (*entry)(void*), void* argument) {
  try {
    return new CStdKadrelThread(entry, argument);
  } catch (const std::system_error& e) {
    WriteLog(LOG_ERROR, "kadrel", "a session thread could not be started: %s (error %d)", e.what(), e.code().value());
  } catch (const std::bad_alloc&) {
    WriteLog(LOG_ERROR, "kadrel", "a session thread could not be started: out of memory");
  }
  return nullptr;
}

int StdKadrelThreadsRunning() { return g_running; }
