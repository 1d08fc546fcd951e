/*
 * Runs the client's start-up and shut-down as the MFC application object. InitInstance calls
 * StartSpine, which sets up common controls, COM and the log, loads the protocol core and hands it
 * the message queue. StartSpine then creates the current user and the core bridge, and wires one
 * system facade and the bridge's event sinks into the queue and the settings. The main dialog runs
 * modally, and InitInstance returns FALSE so MFC goes on to ExitInstance. ExitInstance removes the
 * bridge, the user, the core interface and library, then the queue and facade, with COM and the
 * log last. A single global pointer lets GetClientApp reach the instance.
 */
#include "CClientApp.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>

#include "CCoreBridge.h"
#include "CSettingInit.h"
#include "CIMMainDlg.h"
#include "CMsgQueue.h"
#include "CSystemFacade.h"
#include "CoreGlobals.h"
#include "CoreTexts.h"
#include "Dunmark.h"
#include "ModuleFolder.h"
#include "OrnalSkin.h"
#include "ProcAddress.h"
#include "Scrivel.h"

namespace {
// The constructor sets this pointer, and the destructor clears it only if it still points at that
// object.
CClientApp* g_pClientApp = nullptr;

int ShowPlainBox(const char* text, const char* caption) {
  return AfxShowMessageBox(nullptr, text, caption, MB_OK);
}
}  // namespace

CClientApp* GetClientApp() { return g_pClientApp; }

CClientApp::CClientApp() {
  m_szProgramFolder[0] = '\0';
  g_pClientApp = this;
}

CClientApp::~CClientApp() {
  if (g_pClientApp == this) g_pClientApp = nullptr;
}

bool CClientApp::LoadProtocolCore() {
  // The queue and facade are created before anything can fail, so StartSpine can wire them even
  // when no core binds.
  m_pMsgQueue = new CMsgQueue;
  m_pSystemFacade = new CSystemFacade;
  m_pMsgQueue->SetSystemFacade(m_pSystemFacade);
  m_pMsgQueue->SetBoxFunction(ShowPlainBox);
  m_pMsgtoIM = nullptr;
  m_hCoreLibrary = nullptr;
  // Each step that fails says so with the system's code.
  m_hCoreLibrary = ::LoadLibraryA(m_pszCoreLibrary);
  if (!m_hCoreLibrary) {
    WriteLog(LOG_ERROR, "system", "protocol core %s not bound: loading the library failed (error %lu)",
             m_pszCoreLibrary, ::GetLastError());
    return false;
  }
  m_pfnCoreEntry = ProcAddress<PFN_KDIMDLLINIT>(m_hCoreLibrary, IM_CORE_ENTRY_NAME);
  if (!m_pfnCoreEntry) {
    // The library stays loaded until shut-down.
    WriteLog(LOG_ERROR, "system", "protocol core %s not bound: it has no entry %s (error %lu)", m_pszCoreLibrary,
             IM_CORE_ENTRY_NAME, ::GetLastError());
    return false;
  }
  // The entry receives the queue and fills in the interface pointer. Success is judged by that
  // pointer alone; the result code is only logged.
  const int result = m_pfnCoreEntry(m_pMsgQueue, &m_pMsgtoIM);
  if (!m_pMsgtoIM)
    WriteLog(LOG_ERROR, "system", "protocol core %s not bound: its entry %s gave no interface (result %d)",
             m_pszCoreLibrary, IM_CORE_ENTRY_NAME, result);
  return m_pMsgtoIM != nullptr;
}

bool CClientApp::RegisterMainWindowClass(HINSTANCE hInstance) {
  WNDCLASSA wc = {};
  // The main window class copies the standard dialog class "#32770" under the name IMMAIN for this
  // instance. A class that is already registered counts as success.
  if (!::GetClassInfoA(hInstance, "#32770", &wc)) return false;
  wc.hInstance = hInstance;
  wc.lpszClassName = "IMMAIN";
  return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CClientApp::StartSpine() {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(VESK_REGISTRY_KEY);

  ::CoInitialize(nullptr);
  InitLog();

  gbk::CopyBounded(m_szProgramFolder, sizeof m_szProgramFolder, gbk::ModuleFolder(nullptr, std::string()).c_str());

  // A failed core load does not stop start-up here; InitInstance checks m_pMsgtoIM afterwards and
  // tells the user.
  if (LoadProtocolCore()) m_pSystemFacade->SetMsgtoIM(m_pMsgtoIM);

  // The nothrow form gives null instead of throwing, which ends start-up with false.
  CCurrentUser* user = new (std::nothrow) CCurrentUser;
  if (!user) return false;
  SetCurrentUser(user);

  m_pCoreBridge = new CCoreBridge;
  m_pCoreBridge->SetSystemMain(m_pSystemFacade);
  m_pCoreBridge->SetSystemChat(m_pSystemFacade);
  m_pCoreBridge->SetSystemCfg(m_pSystemFacade);
  m_pCoreBridge->SetSystemFind(m_pSystemFacade);
  m_pCoreBridge->SetSystemFriend(m_pSystemFacade);
  m_pCoreBridge->SetSystemCommunity(m_pSystemFacade);
  m_pCoreBridge->SetSystemDownload(m_pSystemFacade);

  CSettingInit::SetCurrentUser(user);
  CSettingInit::SetCommunityPtr(m_pSystemFacade);
  CSettingInit::SetISystemDownload(m_pSystemFacade);
  CSettingInit::SetISystemMainPtr(m_pSystemFacade);
  CSettingInit::SetISystemCfgPtr(m_pSystemFacade);
  CSettingInit::SetISystemFindPtr(m_pSystemFacade);

  IMsgQueueCtrl* queue = m_pMsgQueue;
  queue->SetUserEventSink(m_pCoreBridge->GetUserEventSink());
  queue->SetChatEventSink(m_pCoreBridge->GetChatEventSink());
  queue->SetFriendInfoEventSink(m_pCoreBridge->GetFriendInfoEventSink());
  queue->SetFindEventSink(m_pCoreBridge->GetFindEventSink());
  queue->SetPersonalEventSink(m_pCoreBridge->GetPersonalEventSink());
  queue->SetCommunityEventSink(m_pCoreBridge->GetCommunityEventSink());
  queue->SetImageEventSink(m_pCoreBridge->GetImageEventSink());
  m_pMsgQueue->SetDispatchHost(m_pCoreBridge);

  return RegisterMainWindowClass(AfxGetInstanceHandle());
}

BOOL CClientApp::InitInstance() {
  if (!StartSpine()) return FALSE;
  // Without a protocol core nothing can log in: the user is told, and the
  // program ends in order instead of waiting at the login for ever.
  if (!m_pMsgtoIM) {
    char text[512];
    snprintf(text, sizeof text, TXT_NO_PROTOCOL_CORE, m_pszCoreLibrary ? m_pszCoreLibrary : "");
    dsSkinMessageBox(nullptr, text, TXT_CORE_ERROR_CAPTION, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // The dialog lives on the stack, so m_pMainWnd is cleared after DoModal returns and before the
  // dialog goes out of scope.
  CIMMainDlg dlg(m_pCoreBridge);
  m_pMainWnd = &dlg;
  dlg.SetMsgQueue(m_pMsgQueue, m_pSystemFacade);
  dlg.DoModal();
  m_pMainWnd = nullptr;
  // Returning FALSE makes MFC skip its message loop and go to ExitInstance.
  return FALSE;
}

int CClientApp::ExitInstance() {
  delete m_pCoreBridge;
  m_pCoreBridge = nullptr;

  if (CCurrentUser* user = GetCurrentUser()) {
    user->clear_All();
    delete user;
    SetCurrentUser(nullptr);
  }
  if (m_pMsgtoIM) {
    // The core interface is released before its library is freed, because the code behind the
    // interface lives in that library.
    m_pMsgtoIM->Release();
    m_pMsgtoIM = nullptr;
  }
  if (m_hCoreLibrary) {
    ::FreeLibrary(m_hCoreLibrary);
    m_hCoreLibrary = nullptr;
  }
  // From here on no core thread calls the queue.
  if (m_hAccountMutex) {
    ::ReleaseMutex(m_hAccountMutex);
    ::CloseHandle(m_hAccountMutex);
    m_hAccountMutex = nullptr;
  }
  // The queue and facade are deleted only after the core library is unloaded and the account mutex
  // is closed.
  delete m_pMsgQueue;
  m_pMsgQueue = nullptr;
  delete m_pSystemFacade;
  m_pSystemFacade = nullptr;

  // COM and the log end last, after every object that may hold a COM
  // interface or write to the log is gone.
  ::CoUninitialize();
  UnInitLog();
  return CWinApp::ExitInstance();
}
