/*
 * Carries protocol-core notices from the core's thread to the GUI thread. OnCoreMsg appends each
 * record under the critical section and posts one WM_CORE_NOTICE per record, or counts it while no
 * window is set; SetHwnd later posts the counted ones. DealMsg pops one record per call and
 * dispatches it by its own nCommand. The lock guards m_pending, m_hWnd and m_nUnposted together,
 * and the dispatcher made here is deleted by the destructor.
 */
#include "CMsgQueue.h"

#include <cstdio>

namespace {
int PlainBox(const char* text, const char* caption) {
  return ::MessageBoxA(nullptr, text, caption, MB_OK);
}
}  // namespace

CMsgQueue::CMsgQueue() : m_pDispatcher(new CMsgDispatcher), m_pfnShowBox(PlainBox) {
  InitializeCriticalSection(&m_cs);
}

CMsgQueue::~CMsgQueue() {
  delete m_pDispatcher;
  m_pDispatcher = nullptr;
  // The notices belong to the core: forgotten, not deleted.
  m_pending.clear();
  DeleteCriticalSection(&m_cs);
}

// The command argument is ignored; dispatch later uses record->nCommand. A null record is neither
// queued nor posted.
int CMsgQueue::OnCoreMsg(int, _STRU_BASE* record) {
  if (!record) return 0;
  HWND target;
  EnterCriticalSection(&m_cs);
  m_pending.push_back(record);
  target = m_hWnd;
  if (!target) ++m_nUnposted;
  LeaveCriticalSection(&m_cs);
  // A failed post leaves the notice queued; a later wake-up takes it.
  return target ? PostMessageA(target, WM_CORE_NOTICE, 0, 0) : 0;
}

void CMsgQueue::SetHwnd(HWND hWnd) {
  size_t waiting;
  EnterCriticalSection(&m_cs);
  m_hWnd = hWnd;
  // Setting a null window posts nothing and keeps the count, so notices keep counting until a real
  // window arrives; for example, three early notices give three posts here.
  waiting = hWnd ? m_nUnposted : 0;
  if (hWnd) m_nUnposted = 0;
  LeaveCriticalSection(&m_cs);
  for (size_t i = 0; i < waiting; ++i) PostMessageA(hWnd, WM_CORE_NOTICE, 0, 0);
}

_STRU_BASE* CMsgQueue::PopMsg() {
  _STRU_BASE* record = nullptr;
  EnterCriticalSection(&m_cs);  // the emptiness test and the take under one lock
  if (!m_pending.empty()) {
    record = m_pending.front();
    m_pending.pop_front();
  }
  LeaveCriticalSection(&m_cs);
  return record;
}

size_t CMsgQueue::PendingCount() {
  EnterCriticalSection(&m_cs);
  size_t n = m_pending.size();
  LeaveCriticalSection(&m_cs);
  return n;
}

// Only a thrown const char* is caught and shown, cut to 1023 bytes by snprintf; any other
// exception leaves DealMsg.
void CMsgQueue::DealMsg() {
  try {
    _STRU_BASE* record = PopMsg();
    if (!record) return;
    m_pDispatcher->Dispatch(record->nCommand, record);
  } catch (const char* text) {
    char message[1024];
    snprintf(message, sizeof message, "DealMsg()异常:%s", text ? text : "");
    if (m_pfnShowBox) m_pfnShowBox(message, "异常报告");
  }
}
