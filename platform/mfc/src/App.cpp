// The application object and the library's start-up (AfxWinMain).
#include "AfxInternal.h"

#include <commctrl.h>

namespace {
// The one application object: each CWinApp constructor stores itself here, and its destructor
// clears it only if it is still the one stored.
CWinApp* g_pApp = nullptr;
// Set by AfxWinInit; until then AfxGetInstanceHandle falls back to the executable's module.
HINSTANCE g_hInstance = nullptr;
}  // namespace

CWinThread::CWinThread() = default;

CWinThread::~CWinThread() {
  // The handle is closed only when m_pfnThreadProc is also set; otherwise it is left open.
  if (m_hThread && m_pfnThreadProc) ::CloseHandle(m_hThread);
}

BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return m_nExitCode; }

// The object constructed last wins, with a log line. A null name leaves m_strAppName empty, so
// SetInstance later takes the executable's name.
CWinApp::CWinApp(LPCTSTR lpszAppName) {
  if (g_pApp) AfxLog("a second application object replaces the first");
  g_pApp = this;
  if (lpszAppName) {
    m_strAppName = lpszAppName;
    m_pszAppName = m_strAppName;
  }
}

CWinApp::~CWinApp() {
  if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return m_nExitCode; }

// From the module path, "C:\Tools\Sample.exe" gives the exe name "Sample". A path with no
// backslash is kept whole, and a dot at index 0 is not cut. The app name comes from it only when
// none was given, and the profile name comes from the app name only when it is empty.
void CWinApp::SetInstance(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow) {
  m_hInstance = hInstance;
  m_lpCmdLine = lpCmdLine;
  m_nCmdShow = nCmdShow;
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(hInstance, path, MAX_PATH);
  CString exe(path);
  exe = exe.Mid(exe.ReverseFind('\\') + 1);
  int dot = exe.ReverseFind('.');
  if (dot > 0) exe = exe.Left(dot);
  m_strExeName = exe;
  m_pszExeName = m_strExeName;
  if (m_strAppName.IsEmpty()) m_strAppName = exe;
  m_pszAppName = m_strAppName;
  if (m_strProfileName.IsEmpty()) m_strProfileName = m_strAppName;
  m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
  m_pszRegistryKey = m_strRegistryKey;
}

// Builds HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>. It returns null
// before SetRegistryKey gave a non-empty key, for a null section, or when the open or create
// fails; the caller closes the key it gets.
HKEY CWinApp::OpenSectionKey(LPCTSTR lpszSection, bool create) {
  if (m_strRegistryKey.IsEmpty() || !lpszSection) return nullptr;
  CString path = "Software\\" + m_strRegistryKey + "\\" + m_strProfileName + "\\" + lpszSection;
  HKEY key = nullptr;
  LONG rc = create ? ::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                   : ::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  return rc == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  HKEY key = OpenSectionKey(lpszSection, false);
  if (!key) return static_cast<UINT>(nDefault);
  DWORD value = 0, type = 0, size = sizeof(value);
  LONG rc = ::RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  ::RegCloseKey(key);
  // A missing key, a missing value or a value of any type but REG_DWORD all give nDefault.
  return (rc == ERROR_SUCCESS && type == REG_DWORD) ? value : static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  HKEY key = OpenSectionKey(lpszSection, true);
  if (!key) return FALSE;
  DWORD value = static_cast<DWORD>(nValue);
  LONG rc = ::RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  HKEY key = OpenSectionKey(lpszSection, false);
  if (!key) return CString(lpszDefault);
  DWORD type = 0, size = 0;
  CString result(lpszDefault);
  if (::RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    CString value;
    // The first query gives the size in bytes. The one extra byte lets buf[size] end a value
    // stored without its zero. If the second query fails, the default is kept.
    char* buf = value.GetBufferSetLength(static_cast<int>(size) + 1);
    if (::RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS) {
      buf[size] = '\0';
      value.ReleaseBuffer();
      result = value;
    }
  }
  ::RegCloseKey(key);
  return result;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  HKEY key = OpenSectionKey(lpszSection, true);
  if (!key) return FALSE;
  // A null value deletes the entry; otherwise the text is written with its terminating zero.
  LONG rc = lpszValue ? ::RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                         static_cast<DWORD>(lstrlenA(lpszValue) + 1))
                      : ::RegDeleteValueA(key, lpszEntry);
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
  return ::LoadIconA(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */),
                     lpszResourceName);
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
  return ::LoadCursorA(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(12) /* RT_GROUP_CURSOR */),
                       lpszResourceName);
}

CWinApp* AfxGetApp() { return g_pApp; }

// The calling thread's worker object if it has one, else the application object.
CWinThread* AfxGetThread() {
  CWinThread* thread = AfxGetThreadState()->pThread;
  return thread ? thread : g_pApp;
}

// A worker thread's main window comes first; otherwise the application's, or null when there is no
// application object.
CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThreadState()->pThread;
  if (thread && thread->m_pMainWnd) return thread->m_pMainWnd;
  return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() { return g_hInstance ? g_hInstance : ::GetModuleHandleA(nullptr); }

LPCTSTR AfxGetAppName() { return (g_pApp && g_pApp->m_pszAppName) ? g_pApp->m_pszAppName : ""; }

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
  g_hInstance = hInstance ? hInstance : ::GetModuleHandleA(nullptr);
  // The common control classes are registered here, which AfxWinMain does before InitInstance
  // runs.
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  if (g_pApp) g_pApp->SetInstance(g_hInstance, lpCmdLine, nCmdShow);
  return TRUE;
}

// When InitInstance returns TRUE, Run's result is the exit code. When it returns FALSE or throws,
// a main window that still exists is destroyed and ExitInstance gives the code. A program that
// does its work in InitInstance and returns FALSE, as the sample does, therefore exits with the
// m_nExitCode it set. An exception in Run leaves the code at -1.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (!app) {
    AfxLog("AfxWinMain: the program has no application object");
    return -1;
  }
  AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
  int code = -1;
  bool initialised = false;
  if (!AfxGuard("InitInstance", [&] { initialised = app->InitInstance() != FALSE; })) initialised = false;
  if (initialised) {
    AfxGuard("Run", [&] { code = app->Run(); });
  } else {
    if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd()) app->m_pMainWnd->DestroyWindow();
    AfxGuard("ExitInstance", [&] { code = app->ExitInstance(); });
  }
  return code;
}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

void AfxEnableControlContainer() {}

BOOL AfxInitRichEdit2() {
  // The library is loaded once per process and never freed; later calls repeat the first result.
  static HMODULE riched = ::LoadLibraryA("riched20.dll");
  return riched != nullptr;
}
