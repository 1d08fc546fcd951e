// The notice record and the tray notifier's owner interface (implemented by
// the main panel).
#pragma once

#include <VeskAfx.h>

#include <cstdint>

struct NoticeInfo {
  int64_t UserId = 0;   // the user the notice is about (0 for group notices)
  int16_t Extra = 0;    // carried for the opener
  CString Name;         // nickname of that user, or the first text
  int32_t GroupId = 0;  // group id, 0 when none
  int32_t Param1 = 0, Param2 = 0, Param3 = 0;
  CString Name2;        // a second name (the group's name in an invitation)
  CString Text;         // the notice's own text
};

class ITrayNotifySink {
 public:
  virtual void OnTrayNoticeOpen(uint16_t type, NoticeInfo notice) = 0;
  virtual void OnTrayStatus(uint8_t status) = 0;
  virtual void OnTraySound(bool on) = 0;
  virtual void OnTrayShowPanel() = 0;
  virtual void OnTrayExit(int now) = 0;
};
