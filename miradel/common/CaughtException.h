// An exception from code outside the library's control (a codec, a renderer)
// caught where a frame is handled: the frame is dropped and the log says
// where, at most once a second per place with how many were caught, since
// a broken codec throws on every frame.
#pragma once

#include <atomic>
#include <ctime>
#include <exception>

#include "Scrivel.h"

class CCaughtException {
 public:
  explicit CCaughtException(const char* where) : m_where(where) {}

  // Call inside catch (...): names the exception when it is a standard one.
  void Note() {
    const char* what = "not a standard exception";
    try {
      throw;
    } catch (const std::exception& e) {
      Log(e.what());
      return;
    } catch (...) {
    }
    Log(what);
  }

 private:
  void Log(const char* what) {
    const long long now = static_cast<long long>(time(nullptr));
    const int caught = ++m_caught;
    long long last = m_lastSecond.load();
    if (now == last || !m_lastSecond.compare_exchange_strong(last, now)) return;
    m_caught -= caught;
    WriteLog(LOG_ERROR, "miradel", "%s: exception caught, frame dropped (%s; %d since the last line)", m_where,
             what, caught);
  }

  const char* m_where;
  std::atomic<long long> m_lastSecond{0};
  std::atomic<int> m_caught{0};
};
