// What the login dialog asks of the application that runs it, handed to the
// dialog when it is made. A dialog made without one (tests) sees no log-off,
// no main panel and no earlier login.
#pragma once

#include <windows.h>

class ILoginDlgHost {
 public:
  virtual ~ILoginDlgHost() = default;
  // The user logged off from the main panel in this run: no automatic login.
  virtual bool IsLoggedOff() const = 0;
  // The main panel's window (its skin items follow the account's colours), or null.
  virtual HWND GetMainPanelWindow() const = 0;
  // Closes the account mutex that an earlier login of this process holds.
  virtual void CloseAccountMutex() = 0;
};
