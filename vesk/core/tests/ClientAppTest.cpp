// The application object's start-up and shut-down in process: the spine is
// wired, the hidden main window runs its modal loop, a login against the
// protocol core's built-in service fills the data model, and shut-down
// releases everything.
#include <windows.h>

#include <gtest/gtest.h>

#include <AfxTestHooks.h>
#include <VeskAfx.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>

#include "CClientApp.h"
#include "CCoreBridge.h"
#include "CSystemFacade.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "LogCapture.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace {

CClientApp theApp;

struct CStartUp {
  CStartUp() {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<LPTSTR>(""), SW_SHOWNORMAL);
    _putenv("VESK_CORVAN_SCRIPT=");
    // Login settings left by another test program in this folder (an
    // automatic invisible login, say) must not steer these runs.
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string base = exe;
    ::DeleteFileA((base.substr(0, base.find_last_of('\\')) + "\\Base.dat").c_str());
    // The built-in service starts from its settings file, whatever other
    // tests changed in its store.
    for (const char* extra : {"", "-wal", "-shm"})
      ::DeleteFileA((testsupport::ProgramFolder() + "\\Users\\CorvanService.db" + extra).c_str());
  }
} startUp;

// What the responder saw of the hidden main window while it ran.
struct Seen {
  std::string className;
  RECT rect = {};
  DWORD exStyle = 0;
  bool stillThere = false;
  bool loggedIn = false;
  int friends = 0;
  std::string echoNick;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Logs in through the facade and pumps until the controller took notice 1303.
bool LogIn(const char* account, const char* password) {
  if (!theApp.m_pSystemFacade) return false;
  theApp.m_pSystemFacade->Login(account, password, 0);
  return testsupport::PumpUntil([] { return theApp.m_pCoreBridge && theApp.m_pCoreBridge->IsLoggedInOnce(); }, 10000);
}

bool BoxShown(const char* text, const char* caption) {
  for (const tagAfxBoxRecord& box : AfxTestGetBoxes())
    if (box.text == text && box.caption == caption) return true;
  return false;
}

// Runs InitInstance with a responder that inspects the hidden main window,
// runs whileRunning, then quits as the main panel's quit command does.
Seen RunApp(const std::function<void(Seen&)>& whileRunning) {
  Seen seen;
  AfxTestHooksEnable(true);
  AfxTestHooksReset();
  AfxTestSetModalResponder([&](CDialog* dlg) {
    HWND hWnd = dlg->GetSafeHwnd();
    seen.className = testsupport::GetClassNameOf(hWnd);
    ::GetWindowRect(hWnd, &seen.rect);
    seen.exStyle = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_EXSTYLE));
    // Enter and Esc do nothing to it.
    ::SendMessageA(hWnd, WM_COMMAND, IDOK, 0);
    ::SendMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    seen.stillThere = ::IsWindow(hWnd) && dlg->ContinueModal();
    if (whileRunning) whileRunning(seen);
    ::PostMessageA(hWnd, WM_QUIT, 0, 0);
  });
  EXPECT_FALSE(theApp.InitInstance());
  AfxTestSetModalResponder(nullptr);
  return seen;
}

TEST(ClientApp, StartsLogsInAgainstTheBuiltInServiceAndShutsDown) {
  theApp.m_pszCoreLibrary = "Corvan.dll";
  Seen seen = RunApp([](Seen& seen) {
    seen.loggedIn = LogIn("10001", "demo");
    testsupport::PumpUntil([] { return GetCurrentUser()->GetFriendCount() >= 3; }, 5000);
    seen.friends = GetCurrentUser()->GetFriendCount();
    if (CFriendUser* echo = GetCurrentUser()->GetAFriend("10002"))
      seen.echoNick = echo->GetUserPrimaryInfo()->GetNickName();
  });
  EXPECT_TRUE(seen.stillThere);
  EXPECT_NE(theApp.m_pMsgtoIM, nullptr);
  EXPECT_STREQ(theApp.m_pszRegistryKey, "应用程序向导生成的本地应用程序");
  char exe[MAX_PATH];
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder = exe;
  EXPECT_EQ(folder.substr(0, folder.find_last_of('\\')), theApp.m_szProgramFolder);

  // The hidden main window: class IMMAIN, off the screen, no task-bar button.
  EXPECT_EQ(seen.className, "IMMAIN");
  EXPECT_LE(seen.rect.right, 0);
  EXPECT_LE(seen.rect.bottom, 0);
  EXPECT_EQ(seen.rect.left, -1000);
  EXPECT_TRUE(seen.exStyle & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(seen.exStyle & WS_EX_APPWINDOW);
  // The class is a copy of the dialog class.
  WNDCLASSA mine = {}, dialog = {};
  ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), "IMMAIN", &mine));
  ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), "#32770", &dialog));
  EXPECT_EQ(mine.lpfnWndProc, dialog.lpfnWndProc);
  EXPECT_EQ(mine.style, dialog.style);

  // The login reached notice 1303 and the friend list is in the data model.
  EXPECT_TRUE(seen.loggedIn);
  EXPECT_GE(seen.friends, 3);
  EXPECT_EQ(seen.echoNick, "回声");
  ASSERT_NE(theApp.m_pCoreBridge, nullptr);
  ASSERT_NE(theApp.m_hAccountMutex, nullptr);
  HANDLE mutex = ::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "IM$10001");
  EXPECT_NE(mutex, nullptr);
  if (mutex) ::CloseHandle(mutex);

  theApp.ExitInstance();
  EXPECT_EQ(theApp.m_pCoreBridge, nullptr);
  EXPECT_EQ(GetCurrentUser(), nullptr);
  EXPECT_EQ(theApp.m_pMsgtoIM, nullptr);
  EXPECT_EQ(theApp.m_hCoreLibrary, nullptr);
  EXPECT_EQ(theApp.m_hAccountMutex, nullptr);
  EXPECT_EQ(theApp.m_pMsgQueue, nullptr);
  mutex = ::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "IM$10001");
  EXPECT_EQ(mutex, nullptr);  // released at shut-down

  // The log names the account, never the password.
  std::string log = ReadAll(std::string(theApp.m_szProgramFolder) + "\\Vesk.log");
  EXPECT_NE(log.find("system: 10001\n"), std::string::npos);
  EXPECT_EQ(log.find("demo"), std::string::npos);
}

// Each of the three steps of binding the core can fail: the library does not
// load, it has no entry, the entry gives no interface. The log says which,
// with the system's code; the user is told, and the main loop never runs.
TEST(ClientApp, WithoutAProtocolCoreItSaysSoAndEnds) {
  const struct {
    const char* library;
    const char* logged;
  } cases[] = {
      {"NoSuchCore.dll", "protocol core NoSuchCore.dll not bound: loading the library failed (error 126)"},
      {"kernel32.dll", "protocol core kernel32.dll not bound: it has no entry _KDIMDLLInit@8 (error 127)"},
      {"null_core.dll", "protocol core null_core.dll not bound: its entry _KDIMDLLInit@8 gave no interface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    CLogCapture log;
    theApp.m_pszCoreLibrary = c.library;
    Seen seen = RunApp(nullptr);
    EXPECT_EQ(theApp.m_pMsgtoIM, nullptr);
    EXPECT_EQ(log.LevelOf("system", {c.logged}), LOG_ERROR) << log.Lines();
    const std::string box = std::string("无法加载通讯组件") + c.library + "，程序不能登录，即将退出。";
    EXPECT_TRUE(BoxShown(box.c_str(), "错误"));
    EXPECT_EQ(seen.className, "");
    theApp.ExitInstance();
    EXPECT_EQ(theApp.m_hCoreLibrary, nullptr);
    EXPECT_EQ(GetCurrentUser(), nullptr);
    EXPECT_EQ(theApp.m_pCoreBridge, nullptr);
    EXPECT_EQ(theApp.m_pMsgQueue, nullptr);
  }
}

TEST(ClientApp, AScriptDrivesTheClientAndItsRequestsAreCaptured) {
  const std::string script = testoutput::Path("client_app_test.script"),
                    capture = testoutput::Path("client_app_test.capture");
  ASSERT_FALSE(script.empty());
  FILE* f = fopen(script.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("at 0 1400 code=1403\n"
        "on 1200 1300 result=0 id=10001 maxfriends=100\n"
        "on 1200 1302\n"
        "+friends id=10002 nick=Bob\n"
        "+friends id=2147483653 nick=Big\n"
        "on 1200 1303\n",
        f);
  fclose(f);
  _putenv(("VESK_CORVAN_SCRIPT=" + script).c_str());
  _putenv(("VESK_CORVAN_CAPTURE=" + capture).c_str());
  theApp.m_pszCoreLibrary = "Corvan.dll";
  // The responder runs for the login dialog and again for the main window,
  // each time logging in: the first login's 1303 already counts for the
  // second, whose answers (after the login dialog emptied the data model)
  // are waited for by the friend they bring.
  Seen seen = RunApp([](Seen& seen) {
    seen.loggedIn = LogIn("10001", "s3cret");
    testsupport::PumpUntil([] { return GetCurrentUser() && GetCurrentUser()->IsFriend("2147483653"); }, 5000);
  });
  _putenv("VESK_CORVAN_SCRIPT=");
  _putenv("VESK_CORVAN_CAPTURE=");
  EXPECT_TRUE(seen.loggedIn);
  // The timed notice reached the controller: 1403 warns of a log-in elsewhere.
  EXPECT_TRUE(BoxShown("您的帐号在其它地方上线了,你被迫下线!     ", "警告"));
  EXPECT_TRUE(GetCurrentUser()->IsFriend("2147483653"));
  theApp.ExitInstance();

  std::string text = ReadAll(capture);
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  for (const char* line : {"1200 account=10001 password=*** status=0\n", "1202 id=10001 second=0 status=2 value=255\n",
                           "650 users=[10002,2147483653]\n", "602 id=10001\n", "615 id=10001 users=[10001] flag=0\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  remove(script.c_str());
  remove(capture.c_str());
}

}  // namespace
