// The application object: its start-up wires the spine of the client (queue,
// facade, protocol core, current user, controller) and runs the hidden main
// window, whose modal loop is the program's main loop; its shut-down releases
// the same objects in a fixed order and drops any exception of a destructor.
#pragma once

#include <VeskAfx.h>

#include "IMsgtoIM.h"

class CCoreBridge;
class CMsgQueue;
class CSystemFacade;

class CClientApp : public CWinApp {
 public:
  CClientApp();
  ~CClientApp() override;

  // Runs the whole life of the program; always FALSE.
  BOOL InitInstance() override;
  int ExitInstance() override;
  // Creates the queue and the facade and binds the protocol core; true only
  // when the core's interface was filled.
  bool LoadProtocolCore();

  char m_szProgramFolder[260];
  CCoreBridge* m_pCoreBridge = nullptr;
  IMsgtoIM* m_pMsgtoIM = nullptr;
  HANDLE m_hAccountMutex = nullptr;
  CMsgQueue* m_pMsgQueue = nullptr;
  CSystemFacade* m_pSystemFacade = nullptr;
  HMODULE m_hCoreLibrary = nullptr;
  PFN_KDIMDLLINIT m_pfnCoreEntry = nullptr;
  // The protocol core's file name, found by the usual search order.
  const char* m_pszCoreLibrary = "Corvan.dll";

  // The steps of InitInstance before the hidden main window runs, and the
  // window class it needs (tests run them on their own).
  bool StartSpine();
  static bool RegisterMainWindowClass(HINSTANCE hInstance);
};

// The one application object (null before it exists).
CClientApp* GetClientApp();

// The registry key under which the framework keeps the profile.
#define VESK_REGISTRY_KEY "应用程序向导生成的本地应用程序"
