// What Ornal's tab control tells its owner: the user chose another tab and
// the control now shows that tab's page (ask GetActivePage which).
#pragma once

class ITabCtrlEventSink {
 public:
  virtual void OnTabPageChanged() = 0;

 protected:
  ~ITabCtrlEventSink() = default;
};
