// Keeps the skin engine off one window while the guard lives: it marks the
// window with the property the engine looks for, unless the window carries
// it already (then an outer guard is in charge and this one does nothing).
#pragma once

#include <windows.h>

#include "TolvanApi.h"

#define NO_SKIN_PROPERTY "#2008_dskin_set_this_hwnd_no_skin"

class TOLVAN_API CNoSkinGuard {
 public:
  explicit CNoSkinGuard(HWND window);
  ~CNoSkinGuard();
  CNoSkinGuard(const CNoSkinGuard&) = delete;
  CNoSkinGuard& operator=(const CNoSkinGuard&) = delete;
  HWND GetMarked() const { return m_hMarked; }

 private:
  HWND m_hMarked = nullptr;
};
