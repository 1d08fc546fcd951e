// Delivers notices to the client's queue sink from a thread of its own, in
// due-time order (equal times in the order posted), and keeps every delivered
// record valid until Stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "CoreThread.h"
#include "IMsgtoIM.h"

namespace corvan {

class CDeliveryThread {
 public:
  explicit CDeliveryThread(IMsgQueueSink* sink);
  ~CDeliveryThread();
  CDeliveryThread(const CDeliveryThread&) = delete;
  CDeliveryThread& operator=(const CDeliveryThread&) = delete;

  // Takes ownership; delivered delayMs from now.
  void Post(_STRU_BASE* record, int delayMs);
  // Ends the thread (a delivery under way finishes first) and frees every
  // record, delivered or not. Nothing is delivered afterwards.
  void Stop();
  // Called on the thread for each record before the sink; true: the record
  // was the core's own business and the client does not get it (it is
  // still freed at Stop).
  void SetFilter(std::function<bool(_STRU_BASE*)> filter);

 private:
  typedef std::chrono::steady_clock Clock;
  struct Pending {
    Clock::time_point due;
    uint64_t sequence;
    _STRU_BASE* record;
  };
  void Run();

  IMsgQueueSink* m_sink;
  std::function<bool(_STRU_BASE*)> m_filter;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<Pending> m_pending;
  std::vector<std::unique_ptr<_STRU_BASE>> m_delivered;
  uint64_t m_sequence = 0;
  bool m_stop = false;
  CCoreThread m_thread{"delivery"};
};

}  // namespace corvan
