// Names the calling thread for the system (SetThreadDescription, where the
// system has it: Windows 10 and later, and Wine, which passes the name on to
// the host's thread), so that a tool listing threads finds it, and so does a
// test's sound setting that gives the sound path the precedence its threads
// ask for (Wine passes no thread priority on). A name has at most 15
// characters (the host keeps no more) and a hyphen, which no program's name
// here has (Wine names a program's main thread after it). Nothing happens
// where the call is missing. Windows only.
#pragma once

#include <windows.h>

#include "ProcAddress.h"

inline void NameCurrentThread(const wchar_t* name) {
  typedef HRESULT(WINAPI * SetDescription)(HANDLE, const wchar_t*);
  static const SetDescription set =
      ProcAddress<SetDescription>(GetModuleHandleA("kernel32.dll"), "SetThreadDescription");
  if (set) set(GetCurrentThread(), name);
}
