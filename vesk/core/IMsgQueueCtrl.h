// The event queue's control interface, operations in slot order; used by the
// application object and the hidden main window on the GUI thread.
#pragma once

#include <windows.h>

#include "ICoreEventSinks.h"

// The wake-up message posted to the hidden main window for each notice.
#define WM_CORE_NOTICE (WM_USER + 121)

class IMsgQueueCtrl {
 public:
  // Takes one notice and dispatches it.
  virtual void DealMsg() = 0;
  virtual void SetHwnd(HWND hWnd) = 0;
  virtual void SetUserEventSink(IUserEventSink* sink) = 0;
  virtual void SetChatEventSink(IChatEventSink* sink) = 0;
  virtual void SetFriendInfoEventSink(IFriendInfoEventSink* sink) = 0;
  virtual void SetFindEventSink(IFindEventSink* sink) = 0;
  virtual void SetPersonalEventSink(IPersonalEventSink* sink) = 0;
  virtual void SetCommunityEventSink(ICommunityEventSink* sink) = 0;
  virtual void SetImageEventSink(IImageEventSink* sink) = 0;
};
