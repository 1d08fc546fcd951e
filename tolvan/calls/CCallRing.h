// The ring of a call: its sound file played once, as PlaySound plays a
// sound asynchronously, but from a thread of the ring's own, so that its
// owner can stop it and know its thread has ended before the owner goes.
// Under Wine a process that ended while a ring played killed the sound's
// threads in the middle of their work with the sound server, and crashed or
// hung on its way out. Played and stopped from one thread (the GUI's).
#pragma once

#include <windows.h>

#include <string>

#include "ModuleThread.h"

class CCallRing {
 public:
  CCallRing() = default;
  ~CCallRing();
  CCallRing(const CCallRing&) = delete;
  CCallRing& operator=(const CCallRing&) = delete;

  // Plays the file once (nothing when it cannot be played); a ring still
  // playing stops first.
  void Play(const std::string& file);
  // Stops the ring and returns once its thread has ended.
  void Stop();

 private:
  static unsigned __stdcall Run(void* param);

  CModuleThread m_thread;
  std::string m_strFile;
};
