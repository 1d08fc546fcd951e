// The application object, threads, the library's WinMain and the resource
// chain.
//
// A program defines one global object of a class derived from CWinApp and
// links the target vesk_mfc_main, which holds WinMain; WinMain calls
// AfxWinMain: InitInstance, then Run (the message loop) when it returned TRUE,
// and ExitInstance, whose result is the exit code.
//
// Resource chain: AfxFindResourceHandle looks for a resource in this order:
// the current resource module (AfxGetResourceHandle), the program's module,
// then each module registered with AfxAddResourceModule in the order they were
// registered. A library that shows its own dialogs registers its module when
// it loads and sets itself current (CAfxResourceScope) while it loads them,
// since resource ids collide between modules.
#pragma once

#include "AfxWnd.h"

class VESK_AFX_API CWinThread : public CCmdTarget {
 public:
  CWinThread();
  ~CWinThread() override;

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  // When TRUE the object deletes itself (and closes m_hThread) when the thread ends.
  BOOL m_bAutoDelete = TRUE;
  CWnd* m_pMainWnd = nullptr;

  operator HANDLE() const { return m_hThread; }
  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
  BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
  int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The message loop: pre-translation, dispatch, idle work; ends on WM_QUIT.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL OnIdle(LONG lCount);

  // Worker threads (AfxBeginThread).
  typedef UINT(__cdecl* AFX_THREADPROC)(LPVOID);
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

 protected:
  int m_nExitCode = 0;
};

typedef CWinThread::AFX_THREADPROC AFX_THREADPROC;

class VESK_AFX_API CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  HINSTANCE m_hInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;
  LPCTSTR m_pszProfileName = nullptr;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Profile settings under HKEY_CURRENT_USER\Software\<key>\<profile name>
  // once SetRegistryKey was called.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);

  HICON LoadIcon(LPCTSTR lpszResourceName) const;
  HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }
  HICON LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }

  // Sets up the names and handles; called by AfxWinMain (tests may call it).
  void SetInstance(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow);

 private:
  CString m_strAppName, m_strExeName, m_strRegistryKey, m_strProfileName;
  HKEY OpenSectionKey(LPCTSTR lpszSection, bool create);
};

VESK_AFX_API CWinApp* AfxGetApp();
// The worker thread object of the calling thread, else the application.
VESK_AFX_API CWinThread* AfxGetThread();
VESK_AFX_API CWnd* AfxGetMainWnd();
VESK_AFX_API HINSTANCE AfxGetInstanceHandle();
VESK_AFX_API LPCTSTR AfxGetAppName();
VESK_AFX_API BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
VESK_AFX_API int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
VESK_AFX_API void AfxPostQuitMessage(int nExitCode);
// ActiveX hosting is not provided; the call exists for start-up code.
VESK_AFX_API void AfxEnableControlContainer();
// Loads the rich edit 2.0 library once (class "RichEdit20A").
VESK_AFX_API BOOL AfxInitRichEdit2();

// Starts a worker thread running pfnThreadProc(pParam). A thread procedure that
// throws ends its thread with exit code (UINT)-1 after logging the exception.
VESK_AFX_API CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                        int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                                        DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
VESK_AFX_API void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

// ---- resource chain ----
VESK_AFX_API HINSTANCE AfxGetResourceHandle();
VESK_AFX_API void AfxSetResourceHandle(HINSTANCE hInstResource);
VESK_AFX_API void AfxAddResourceModule(HINSTANCE hModule);
VESK_AFX_API void AfxRemoveResourceModule(HINSTANCE hModule);
// The first module of the chain that has the resource; the current resource
// module when none has it.
VESK_AFX_API HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);

// Makes a module the current resource module for a scope.
class CAfxResourceScope {
 public:
  explicit CAfxResourceScope(HINSTANCE hModule) : m_hOld(AfxGetResourceHandle()) {
    AfxSetResourceHandle(hModule);
  }
  ~CAfxResourceScope() { AfxSetResourceHandle(m_hOld); }
  CAfxResourceScope(const CAfxResourceScope&) = delete;
  CAfxResourceScope& operator=(const CAfxResourceScope&) = delete;

 private:
  HINSTANCE m_hOld;
};

// Message boxes with the application's name as the default caption; answered
// by the test hooks when they are on (AfxTestHooks.h).
VESK_AFX_API int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
VESK_AFX_API int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// The one place every box of the layer goes through; other layers (such as
// the skin engine's message box) call it so the hooks see their boxes too.
VESK_AFX_API int AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);
