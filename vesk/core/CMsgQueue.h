// The event queue between the protocol core's thread and the GUI thread: the
// core appends each notice under a lock and the hidden main window is woken
// with one WM_CORE_NOTICE per notice; on the GUI thread each wake-up takes one
// notice and hands it to the reply dispatcher. The queue never owns notices.
#pragma once

#include <windows.h>

#include <list>

#include "CMsgDispatcher.h"
#include "IMsgQueueCtrl.h"
#include "IMsgtoIM.h"

class CSystemFacade;

class CMsgQueue : public IMsgQueueSink, public IMsgQueueCtrl {
 public:
  // Shows a plain message box (no owner); the application passes the class
  // layer's box so its test hooks see it.
  typedef int (*PFN_SHOWBOX)(const char* text, const char* caption);

  CMsgQueue();
  virtual ~CMsgQueue();
  CMsgQueue(const CMsgQueue&) = delete;
  CMsgQueue& operator=(const CMsgQueue&) = delete;

  // IMsgQueueSink, on the core's thread. Returns the posting result; a notice
  // that arrives before the window is known waits and is posted by SetHwnd.
  int OnCoreMsg(int command, _STRU_BASE* record) override;

  // IMsgQueueCtrl, on the GUI thread.
  void DealMsg() override;
  void SetHwnd(HWND hWnd) override;
  void SetUserEventSink(IUserEventSink* sink) override { m_pDispatcher->SetUserEventSink(sink); }
  void SetChatEventSink(IChatEventSink* sink) override { m_pDispatcher->SetChatEventSink(sink); }
  void SetFriendInfoEventSink(IFriendInfoEventSink* sink) override { m_pDispatcher->SetFriendInfoEventSink(sink); }
  void SetFindEventSink(IFindEventSink* sink) override { m_pDispatcher->SetFindEventSink(sink); }
  void SetPersonalEventSink(IPersonalEventSink* sink) override { m_pDispatcher->SetPersonalEventSink(sink); }
  void SetCommunityEventSink(ICommunityEventSink* sink) override { m_pDispatcher->SetCommunityEventSink(sink); }
  void SetImageEventSink(IImageEventSink* sink) override { m_pDispatcher->SetImageEventSink(sink); }

  void SetSystemFacade(CSystemFacade* facade) { m_pDispatcher->SetSystemFacade(facade); }
  void SetDispatchHost(IDispatchHost* host) { m_pDispatcher->SetHost(host); }
  void SetBoxFunction(PFN_SHOWBOX showBox) { m_pfnShowBox = showBox; }
  size_t PendingCount();

 private:
  _STRU_BASE* PopMsg();

  std::list<_STRU_BASE*> m_pending;
  CRITICAL_SECTION m_cs;
  HWND m_hWnd = nullptr;
  size_t m_nUnposted = 0;  // notices that arrived before the window was known
  CMsgDispatcher* m_pDispatcher;
  PFN_SHOWBOX m_pfnShowBox;
};
