// One Win32 thread that runs a library's code: started once, joined by its
// owner, started anew after a join. Every thread of the Windows libraries
// starts through it (portable cores ask their machine layer for threads,
// which the Windows layers make with it). While the thread exists it holds a
// reference to the module its entry belongs to, so a caller that unloads the
// library with the thread still running never leaves it executing freed code.
// A library that stops its threads when it is unloaded (Kadrel) starts them
// without that reference: with it, no unload would ever come. The thread
// base classes of the libraries wrap it. Windows only.
#pragma once

#include <windows.h>

#include <process.h>

class CModuleThread {
 public:
  typedef unsigned(__stdcall* Entry)(void*);

  CModuleThread() = default;
  // Closes the handle of a thread never joined (it may be the thread itself,
  // deleting its own object); the module reference stays, since that thread
  // may still be returning through the module's code.
  ~CModuleThread() {
    if (m_hThread) CloseHandle(m_hThread);
  }
  CModuleThread(const CModuleThread&) = delete;
  CModuleThread& operator=(const CModuleThread&) = delete;

  enum EModuleHold { HOLD_MODULE, STOPPED_AT_UNLOAD };

  // Starts the thread unless one exists; true when a thread exists afterwards.
  bool Start(Entry entry, void* argument, EModuleHold hold = HOLD_MODULE) {
    if (m_hThread) return true;
    HMODULE module = nullptr;
    // The entry's address names its module (through an integer: a function
    // pointer does not convert to a data pointer directly).
    const LPCSTR address = reinterpret_cast<LPCSTR>(reinterpret_cast<uintptr_t>(entry));
    if (hold == HOLD_MODULE) GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, address, &module);
    // Created suspended so that the thread finds its own handle and id set.
    unsigned id = 0;
    HANDLE handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, entry, argument, CREATE_SUSPENDED, &id));
    if (!handle) {
      if (module) FreeLibrary(module);
      return false;
    }
    m_hModule = module;
    m_dwId = id;
    m_hThread = handle;
    ResumeThread(handle);
    return true;
  }

  // Waits for the thread without time limit and forgets it. Never call it
  // from the thread itself.
  void Join() {
    if (m_hThread) {
      WaitForSingleObject(m_hThread, INFINITE);
      HANDLE handle = InterlockedExchangePointer(&m_hThread, nullptr);
      if (handle) CloseHandle(handle);
      HMODULE module = static_cast<HMODULE>(InterlockedExchangePointer(reinterpret_cast<PVOID*>(&m_hModule), nullptr));
      if (module) FreeLibrary(module);
    }
    m_dwId = 0;
  }

  // True once the thread has ended (or when there is none) within ms.
  bool WaitFor(DWORD ms) const { return !m_hThread || WaitForSingleObject(m_hThread, ms) == WAIT_OBJECT_0; }

  HANDLE Handle() const { return m_hThread; }
  DWORD Id() const { return m_dwId; }
  // True on the thread itself.
  bool IsCurrent() const { return m_hThread && GetCurrentThreadId() == m_dwId; }

 private:
  HANDLE m_hThread = nullptr;
  DWORD m_dwId = 0;
  HMODULE m_hModule = nullptr;  // held while the thread exists
};
