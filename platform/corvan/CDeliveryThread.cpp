/*
 * Delivers posted records from its own thread in due-time order. Post stamps each record with a
 * due time and a sequence number under m_lock and wakes Run. Run picks the earliest record, waits
 * until it is due, and passes it to the filter and then to the sink without holding the lock.
 * Delivered records stay in m_delivered, and Stop frees them together with the undelivered ones.
 */
#include "CDeliveryThread.h"

#include <algorithm>

namespace corvan {

CDeliveryThread::CDeliveryThread(IMsgQueueSink* sink) : m_sink(sink) {
  m_thread.Start([this] { Run(); });
}

CDeliveryThread::~CDeliveryThread() { Stop(); }

void CDeliveryThread::Post(_STRU_BASE* record, int delayMs) {
  if (!record) return;
  std::lock_guard<std::mutex> guard(m_lock);
  // After Stop nothing would deliver the record, so it is freed at once.
  if (m_stop) {
    delete record;
    return;
  }
  // Negative delays count as 0, and the sequence number orders records with equal due times.
  m_pending.push_back(Pending{Clock::now() + std::chrono::milliseconds(std::max(0, delayMs)),
                              m_sequence++, record});
  m_wake.notify_all();
}

void CDeliveryThread::Run() {
  std::unique_lock<std::mutex> lock(m_lock);
  while (!m_stop) {
    if (m_pending.empty()) {
      m_wake.wait(lock);
      continue;
    }
    auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
      return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    if (next->due > Clock::now()) {
      // Waiting releases the lock, and a Post may then reallocate m_pending and invalidate next.
      Clock::time_point due = next->due;  // the list may grow while waiting
      m_wake.wait_until(lock, due);
      continue;
    }
    _STRU_BASE* record = next->record;
    m_pending.erase(next);
    // Ownership moves to m_delivered before the sink sees the record, so it stays valid until
    // Stop.
    m_delivered.emplace_back(record);
    std::function<bool(_STRU_BASE*)> filter = m_filter;
    lock.unlock();
    // The sink only appends and posts, so no lock of ours is held meanwhile.
    if (!(filter && filter(record)) && m_sink) m_sink->OnCoreMsg(record->nCommand, record);
    lock.lock();
  }
}

void CDeliveryThread::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
    m_wake.notify_all();
  }
  m_thread.Join();
  std::lock_guard<std::mutex> guard(m_lock);
  for (Pending& p : m_pending) delete p.record;
  m_pending.clear();
  m_delivered.clear();
}

void CDeliveryThread::SetFilter(std::function<bool(_STRU_BASE*)> filter) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_filter = std::move(filter);
}

}  // namespace corvan
