// The login road in process: the application starts, the real login dialog
// logs in, and the protocol core runs a script (its capture shows what went
// out, passwords masked). Also a login against the core's built-in service.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <AfxTestHooks.h>
#include <VeskAfx.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CClientApp.h"
#include "CCoreBridge.h"
#include "CLoginDlg.h"
#include "CMainPanelDlg.h"
#include "CServiceServer.h"
#include "CServiceStore.h"
#include "CSystemFacade.h"
#include "CXmlHelper.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "MainWndEnv.h"
#include "NetSocket.h"
#include "ServiceSettings.h"
#include "Sha256.h"
#include "TestOutput.h"
#include "TlsSession.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "PanelResource.h"

namespace {

CClientApp theApp;

struct CStartUp {
  CStartUp() {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<LPTSTR>(""), SW_SHOWNORMAL);
    _putenv("VESK_CORVAN_SCRIPT=");
  }
} startUp;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

// The command numbers of the captured requests, in order.
std::vector<int> Commands(const std::string& capture) {
  std::vector<int> out;
  for (const std::string& line : Lines(capture)) out.push_back(atoi(line.c_str()));
  return out;
}

int IndexOf(const std::vector<int>& commands, int command, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < commands.size(); ++i)
    if (commands[i] == command) return static_cast<int>(i);
  return -1;
}

CMainPanelDlg* Panel() {
  return theApp.m_pCoreBridge ? dynamic_cast<CMainPanelDlg*>(theApp.m_pCoreBridge->GetMainPanel()) : nullptr;
}

bool BoxShown(const char* text, const char* caption) {
  for (const tagAfxBoxRecord& box : AfxTestGetBoxes())
    if (box.text == text && box.caption == caption) return true;
  return false;
}

class LoginFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::DeleteFileA(mainwnd::LoginSettingsPath().c_str());
    ::DeleteFileA((mainwnd::ProgramFolder() + "\\Vesk.ini").c_str());
    m_strScript = mainwnd::ProgramFolder() + "\\login_flow.script";
    m_strCapture = mainwnd::ProgramFolder() + "\\login_flow.capture";
    ::DeleteFileA(m_strCapture.c_str());
    // No contacts cached by earlier runs: the trees show what the script sends.
    ::DeleteFileA((mainwnd::ProgramFolder() + "\\Users\\10001\\LocalUsers.dat").c_str());
    ::DeleteFileA((mainwnd::ProgramFolder() + "\\Users\\10001\\LocalComms.dat").c_str());
  }
  void TearDown() override {
    _putenv("VESK_CORVAN_SCRIPT=");
    _putenv("VESK_CORVAN_CAPTURE=");
    ::DeleteFileA(m_strScript.c_str());
    ::DeleteFileA((mainwnd::ProgramFolder() + "\\Vesk.ini").c_str());
    // Other tests of this folder start without saved accounts.
    ::DeleteFileA(mainwnd::LoginSettingsPath().c_str());
    AfxTestHooksEnable(false);
  }

  void UseScript(const char* script) {
    std::ofstream(m_strScript, std::ios::binary) << script;
    _putenv(("VESK_CORVAN_SCRIPT=" + m_strScript).c_str());
    _putenv(("VESK_CORVAN_CAPTURE=" + m_strCapture).c_str());
  }

  // Runs the application. onLogin sees the login dialog each time it opens
  // (n counts from 0); whileRunning runs once start-up is done; then the
  // program is told to quit and shut down.
  void RunApp(const std::function<void(int n, HWND dlg)>& onLogin, const std::function<void()>& whileRunning) {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    m_nLoginShown = 0;
    AfxTestSetModalResponder([&](CDialog* d) {
      HWND h = d->GetSafeHwnd();
      if (d->GetTemplateID() == IDD_LOGIN) {
        // The dialog that logs in by itself is gone before it could be seen.
        if (d->ContinueModal()) {
          if (onLogin) onLogin(m_nLoginShown, h);
          ++m_nLoginShown;
        }
        if (d->ContinueModal()) d->EndDialog(IDCANCEL);
        return;
      }
      if (testsupport::GetClassNameOf(h) != "IMMAIN") return;
      if (whileRunning) whileRunning();
      ::PostMessageA(h, WM_QUIT, 0, 0);
    });
    EXPECT_FALSE(theApp.InitInstance());
    AfxTestSetModalResponder(nullptr);
  }

  // Requests of one command number the capture holds so far.
  int CountSent(int command) const {
    int n = 0;
    for (int c : Commands(ReadAll(m_strCapture))) n += c == command;
    return n;
  }

  static void TypeAndLogIn(HWND h, const char* account, const char* password, bool hide = false) {
    testsupport::SetText(::GetDlgItem(h, IDC_LOGIN_ACCOUNT), account);
    testsupport::SetText(::GetDlgItem(h, IDC_LOGIN_PASSWORD), password);
    ::SendMessageA(::GetDlgItem(h, IDC_LOGIN_HIDE), BM_SETCHECK, hide ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageA(h, WM_COMMAND, IDOK, 0);
  }

  std::string m_strScript, m_strCapture;
  int m_nLoginShown = 0;
};

const char kLoginScript[] =
    "on 1200 1300 result=0 id=10001 maxfriends=100\n"
    "on 1200 1301\n"
    "+groups name=\xCD\xAC\xCA\xC2 type=3\n"  // 同事
    "on 1200 1302\n"
    "+friends id=10001 nick=Me\n"
    "+friends id=10002 nick=Bob customface=1 showpicture=1 group=\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1\n"  // 我的好友
    "+friends id=10004 nick=Zhou group=\xCD\xAC\xCA\xC2\n"
    "on 1200 1303\n"
    "once 602 1304\n"
    "+status id=10002 status=2\n"
    "once 655 1400 code=1401\n"
    "once 1210 1400 code=1402\n"
    "once 1206 1400 code=1403\n"
    "once 1209 1400 code=1404\n";

TEST_F(LoginFlowTest, AWrongPasswordShowsTheReasonAndReopensTheDialog) {
  UseScript("on 1200 1300 result=2\n");
  std::vector<std::string> boxesAtReopen;
  bool panelHidden = false;
  RunApp(
      [&](int n, HWND h) {
        if (n == 0) return TypeAndLogIn(h, "10001", "wrong-pw");
        for (const tagAfxBoxRecord& box : AfxTestGetBoxes()) boxesAtReopen.push_back(std::string(box.caption.GetString()) + "|" + box.text.GetString());
        panelHidden = Panel() && !::IsWindowVisible(Panel()->GetSafeHwnd());
      },
      [&] { testsupport::PumpUntil([&] { return m_nLoginShown >= 2; }, 10000); });
  EXPECT_EQ(m_nLoginShown, 2);
  ASSERT_EQ(boxesAtReopen.size(), 1u);
  EXPECT_EQ(boxesAtReopen[0], "错误提示|用户名或密码错误");
  EXPECT_TRUE(panelHidden);
  theApp.ExitInstance();

  std::vector<std::string> lines = Lines(ReadAll(m_strCapture));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("1900 server= port=4001 useproxy=0 proxytype=0", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "1200 account=10001 password=*** status=0");
  EXPECT_EQ(ReadAll(m_strCapture).find("wrong-pw"), std::string::npos);
}

TEST_F(LoginFlowTest, ALoginReachesTheLoggedInStateAndStatusCodesAct) {
  UseScript(kLoginScript);
  std::ofstream(mainwnd::ProgramFolder() + "\\Vesk.ini") << "[Login]\r\nRepeatMs=200\r\n";
  std::vector<std::string> tree, notices, firstNotices;
  CMainPanelDlg::SetNoticeHook([&](const std::string& line) { notices.push_back(line); });
  struct CHookOff {
    ~CHookOff() { CMainPanelDlg::SetNoticeHook(nullptr); }
  } hookOff;
  std::string tip;
  bool loggedIn = false, resent = false, repeated = false, box1403 = false, box1404 = false, friendsOffline = false;
  RunApp([&](int, HWND h) { TypeAndLogIn(h, "10001", "right-pw"); },
         [&] {
           loggedIn = testsupport::PumpUntil([] { return theApp.m_pCoreBridge->IsLoggedInOnce(); }, 10000);
           if (!loggedIn || !Panel()) return;
           // Bob comes on-line: the tree, a notice with its sound, and the
           // own signature announced to him.
           testsupport::PumpUntil([&] { return notices.size() >= 2; }, 5000);
           tree = Panel()->GetTreeLines();
           tip = Panel()->GetTrayTip();
           firstNotices = notices;
           CSystemFacade* facade = theApp.m_pSystemFacade;
           // 1401: the server settings and the login are sent again.
           facade->RequestUserStatus(10002);
           resent = testsupport::PumpUntil([&] { return CountSent(1900) >= 2; }, 5000);
           // That login's 1303 sends the presence a second time.
           testsupport::PumpUntil([&] { return CountSent(1202) >= 2; }, 5000);
           // 1402 after a login: off-line and the repeat timer resends the login
           // until 1303 comes back (the script answers every 1200), after which
           // the presence goes out again.
           int presences = CountSent(1202);
           facade->RequestUserInfo(10002);
           repeated = testsupport::PumpUntil([&] { return CountSent(1202) > presences; }, 5000);
           // 1403: off-line with a warning.
           facade->AddFriendGroup("x");
           box1403 = testsupport::PumpUntil([] { return BoxShown("您的帐号在其它地方上线了,你被迫下线!     ", "警告"); }, 5000);
           // 1404: everyone off-line with a warning.
           facade->DeleteFriend(10002);
           box1404 = testsupport::PumpUntil([] { return BoxShown("您的帐号在其它地方上线了,您被迫下线!     ", "警告"); }, 5000);
           CUser* bob = GetCurrentUser()->GetUser(10002);
           friendsOffline = bob && bob->GetFriendUser()->GetUserPrimaryInfo()->GetStatus() == 0 &&
                            GetCurrentUser()->GetUserInfo()->GetUserPrimaryInfo()->GetStatus() == 0;
         });
  EXPECT_TRUE(loggedIn);
  EXPECT_EQ(tree, (std::vector<std::string>{"我的好友", "  Bob(在线)", "同事", "  Zhou(离线)", "陌生人", "黑名单"}));
  EXPECT_EQ(firstNotices, (std::vector<std::string>{"notice 2 10002 好友(Bob)上线", "sound 1"}));
  EXPECT_EQ(tip, "用户:Me(10001)");
  EXPECT_TRUE(resent);
  EXPECT_TRUE(repeated);
  EXPECT_TRUE(box1403);
  EXPECT_TRUE(box1404);
  EXPECT_TRUE(friendsOffline);
  theApp.ExitInstance();

  std::string capture = ReadAll(m_strCapture);
  EXPECT_EQ(capture.find("right-pw"), std::string::npos);
  EXPECT_EQ(ReadAll(mainwnd::ProgramFolder() + "\\Vesk.log").find("right-pw"), std::string::npos);
  std::vector<int> commands = Commands(capture);
  // 1900 then 1200; after 1303: presence 1202 (2, visible), then the
  // follow-up requests in order, and the group list.
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(commands[0], 1900);
  EXPECT_EQ(commands[1], 1200);
  int presence = IndexOf(commands, 1202);
  ASSERT_GE(presence, 0);
  EXPECT_NE(capture.find("1202 id=10001 second=0 status=2"), std::string::npos) << capture;
  int signatures = IndexOf(commands, 602, presence);
  int first615 = IndexOf(commands, 615, signatures);
  int second615 = IndexOf(commands, 615, first615 + 1);
  int users610 = IndexOf(commands, 610, second615 + 1);
  EXPECT_GT(signatures, presence);
  EXPECT_GT(first615, signatures);
  EXPECT_GT(second615, first615);
  EXPECT_GT(users610, second615);
  EXPECT_GE(IndexOf(commands, 1250), 0);
  EXPECT_NE(capture.find("604 text= users=[10002]"), std::string::npos) << capture;
  // 1401 and the 1402 repeat each sent the server settings and the login again.
  int logins = 0;
  for (int c : commands) logins += c == 1200;
  EXPECT_GE(logins, 3);
}

TEST_F(LoginFlowTest, ALostConnectionBeforeTheFirstLoginReopensTheDialog) {
  UseScript("on 1200 1400 code=1402\n");
  bool panelHidden = false;
  RunApp(
      [&](int n, HWND h) {
        if (n == 0) return TypeAndLogIn(h, "10001", "pw");
        panelHidden = Panel() && !::IsWindowVisible(Panel()->GetSafeHwnd()) && !Panel()->IsLoginView();
      },
      [&] { testsupport::PumpUntil([&] { return m_nLoginShown >= 2; }, 10000); });
  EXPECT_EQ(m_nLoginShown, 2);
  EXPECT_TRUE(panelHidden);
  EXPECT_FALSE(theApp.m_pCoreBridge->IsLoggedInOnce());
  theApp.ExitInstance();
}

TEST_F(LoginFlowTest, AnUnknownProxyTypeFailsTheLoginInsteadOfWaiting) {
  UseScript("on 1200 1300 result=0 id=10001\n");
  {
    CXmlHelper xml;
    xml.SetEncrypt(true);
    xml.SetDoc("<xml><LoginServer SrvPort=\"4001\" SrvAddr=\"127.0.0.1\"/><ProxyServer ProxyType=\"7\"/>"
               "<currentuser userid=\"0\"/></xml>");
    ASSERT_TRUE(xml.Save(mainwnd::LoginSettingsPath().c_str()));
  }
  std::vector<std::string> boxesAtReopen;
  RunApp(
      [&](int n, HWND h) {
        if (n == 0) return TypeAndLogIn(h, "10001", "pw");
        for (const tagAfxBoxRecord& box : AfxTestGetBoxes())
          boxesAtReopen.push_back(std::string(box.caption.GetString()) + "|" + box.text.GetString());
      },
      nullptr);
  EXPECT_EQ(m_nLoginShown, 2);
  ASSERT_EQ(boxesAtReopen.size(), 1u);
  EXPECT_EQ(boxesAtReopen[0], "错误提示|代理类型不正确，请在网络设置中重新选择代理类型!");
  theApp.ExitInstance();
  EXPECT_EQ(ReadAll(m_strCapture), "");  // nothing was sent
}

// A login whose server cannot be reached says so and names the address it
// tried: a port where nothing listens, and a name that resolves to nothing.
TEST_F(LoginFlowTest, AnUnreachableServerIsNamedInTheFailure) {
  _putenv("VESK_CORVAN_SCRIPT=");
  _putenv("VESK_CORVAN_CAPTURE=");
  WSADATA wsa;
  ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in at = {};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof at;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&at), &size), 0);
  ::closesocket(probe);  // nothing listens there now
  const std::string closedPort = std::to_string(ntohs(at.sin_port));
  ::WSACleanup();
  // 无法连接服务器 %s,请在网络设置中检查服务器地址
  const std::string head = "错误提示|无法连接服务器 ", tail = ",请在网络设置中检查服务器地址";
  struct Case {
    std::string address, port, shown;
  } cases[] = {
      {"127.0.0.1", closedPort, head + "127.0.0.1:" + closedPort + tail},
      {"no such host!", "4001", head + "no such host!:4001" + tail},
  };
  for (const Case& c : cases) {
    {
      CXmlHelper xml;
      xml.SetEncrypt(true);
      std::string doc = "<xml><LoginServer SrvPort=\"" + c.port + "\" SrvAddr=\"" + c.address +
                        "\"/><ProxyServer ProxyType=\"0\"/><currentuser userid=\"0\"/></xml>";
      xml.SetDoc(doc.c_str());
      ASSERT_TRUE(xml.Save(mainwnd::LoginSettingsPath().c_str()));
    }
    std::vector<std::string> boxesAtReopen;
    RunApp(
        [&](int n, HWND h) {
          if (n == 0) return TypeAndLogIn(h, "10001", "demo");
          for (const tagAfxBoxRecord& box : AfxTestGetBoxes())
            boxesAtReopen.push_back(std::string(box.caption.GetString()) + "|" + box.text.GetString());
        },
        [&] { testsupport::PumpUntil([&] { return m_nLoginShown >= 2; }, 60000); });
    EXPECT_EQ(m_nLoginShown, 2) << c.address;
    ASSERT_EQ(boxesAtReopen.size(), 1u) << c.address;
    EXPECT_EQ(boxesAtReopen[0], c.shown);
    theApp.ExitInstance();
  }
}

// A server that takes no connection (the queue of its listening socket is
// full, so a connect to it is never answered) ends the login within the
// link's bound (10 s to connect) with the failure that names it; while the
// login waits, the panel says which server it connects to.
TEST_F(LoginFlowTest, AServerThatNeverAnswersEndsTheLoginInItsBoundAndIsNamedWhileItWaits) {
  _putenv("VESK_CORVAN_SCRIPT=");
  _putenv("VESK_CORVAN_CAPTURE=");
  WSADATA wsa;
  ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in at = {};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof at;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size), 0);
  // Connections nobody takes fill the queue; a later one waits unanswered.
  std::vector<SOCKET> untaken;
  for (int i = 0; i < 3; ++i) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    ::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    untaken.push_back(s);
  }
  const std::string port = std::to_string(ntohs(at.sin_port));
  {
    CXmlHelper xml;
    xml.SetEncrypt(true);
    std::string doc = "<xml><LoginServer SrvPort=\"" + port +
                      "\" SrvAddr=\"127.0.0.1\"/><ProxyServer ProxyType=\"0\"/><currentuser userid=\"0\"/></xml>";
    xml.SetDoc(doc.c_str());
    ASSERT_TRUE(xml.Save(mainwnd::LoginSettingsPath().c_str()));
  }
  std::vector<std::string> boxesAtReopen;
  std::string waitText;
  bool ended = false;
  DWORD sentAt = 0, endedAfter = 0;
  RunApp(
      [&](int n, HWND h) {
        if (n == 0) {
          sentAt = ::GetTickCount();
          return TypeAndLogIn(h, "10001", "demo");
        }
        endedAfter = ::GetTickCount() - sentAt;
        for (const tagAfxBoxRecord& box : AfxTestGetBoxes())
          boxesAtReopen.push_back(std::string(box.caption.GetString()) + "|" + box.text.GetString());
      },
      [&] {
        HWND state = nullptr;
        testsupport::PumpUntil(
            [&] {
              CMainPanelDlg* panel = Panel();
              state = panel ? ::GetDlgItem(panel->m_hWnd, IDC_LOGIN_STATE) : nullptr;
              return (state && ::IsWindowVisible(state)) || m_nLoginShown >= 2;
            },
            20000);
        if (state && ::IsWindowVisible(state)) {
          waitText = testsupport::GetText(state);
          testsupport::SaveScreenshot(Panel()->m_hWnd, "login_wait_connecting");
        }
        // The link gives up connecting after 10 s; the rest is the program's.
        ended = testsupport::PumpUntil([&] { return m_nLoginShown >= 2; }, 30000);
      });
  for (SOCKET s : untaken) ::closesocket(s);
  ::closesocket(listener);
  ::WSACleanup();
  EXPECT_EQ(waitText, "正在连接 127.0.0.1:" + port + "…");
  ASSERT_TRUE(ended) << "the login to a server that never answers did not end within 30 s";
  std::printf("the login ended %lu ms after it was sent\n", static_cast<unsigned long>(endedAfter));
  ASSERT_EQ(boxesAtReopen.size(), 1u);
  EXPECT_EQ(boxesAtReopen[0], "错误提示|无法连接服务器 127.0.0.1:" + port + ",请在网络设置中检查服务器地址");
  theApp.ExitInstance();
}

TEST_F(LoginFlowTest, AnInvisibleAutomaticLoginAgainstTheBuiltInService) {
  _putenv("VESK_CORVAN_SCRIPT=");
  _putenv("VESK_CORVAN_CAPTURE=");
  // First run: a demo account logs in through the dialog, saved as invisible
  // with 记住密码 and 自动登陆.
  bool loggedIn = false;
  std::string echoNick, profileText;
  RunApp(
      [&](int, HWND h) {
        ::SendMessageA(::GetDlgItem(h, IDC_LOGIN_REMEMBER), BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageA(::GetDlgItem(h, IDC_LOGIN_AUTO), BM_SETCHECK, BST_CHECKED, 0);
        TypeAndLogIn(h, "10001", "demo", true);
      },
      [&] {
        loggedIn = testsupport::PumpUntil([] { return theApp.m_pCoreBridge->IsLoggedInOnce(); }, 10000);
        testsupport::PumpUntil([] { return GetCurrentUser()->GetFriendCount() >= 3; }, 5000);
        if (CFriendUser* echo = GetCurrentUser()->GetAFriend("10002"))
          echoNick = echo->GetUserPrimaryInfo()->GetNickName();
        // The friend's profile, as the friend tree opens it, lists his groups
        // once the service answered.
        theApp.m_pCoreBridge->ShowFriendInfoDlg(10002);
        HWND profile = testsupport::WaitForTopWindow(nullptr, "好友资料", 5000);
        HWND text = profile ? testsupport::FindDescendant(profile, "Edit", nullptr) : nullptr;
        testsupport::PumpUntil([&] { return text && testsupport::GetText(text).find("(20001)") != std::string::npos; },
                               5000);
        if (text) profileText = testsupport::GetText(text);
        if (profile) {
          testsupport::SaveScreenshot(profile, "friend_profile_groups");
          ::ShowWindow(profile, SW_HIDE);
        }
        if (Panel()) {
          ::ShowWindow(Panel()->GetSafeHwnd(), SW_SHOW);
          testsupport::PumpUntilHandled();
          testsupport::SaveScreenshot(Panel()->GetSafeHwnd(), "main_panel_logged_in");
        }
      });
  EXPECT_TRUE(loggedIn);
  EXPECT_EQ(echoNick, "回声");
  EXPECT_NE(profileText.find("所在群: \r\n    维斯演示群 (20001)\r\n"), std::string::npos) << profileText;
  EXPECT_EQ(m_nLoginShown, 1);
  theApp.ExitInstance();

  // Second run: the dialog presses OK by itself and logs in invisibly.
  bool again = false;
  uint8_t ownStatus = 99;
  RunApp([&](int, HWND) { ADD_FAILURE() << "the automatic login showed the dialog"; },
         [&] {
           again = testsupport::PumpUntil([] { return theApp.m_pCoreBridge->IsLoggedInOnce(); }, 10000);
           ownStatus = GetCurrentUser()->GetUserInfo()->GetUserPrimaryInfo()->GetStatus();
         });
  EXPECT_TRUE(again);
  EXPECT_EQ(ownStatus, 1);
  EXPECT_EQ(m_nLoginShown, 0);
  theApp.ExitInstance();
}

// A shared service of the test's own on 127.0.0.1 with a key of its own;
// 10001 logs in with "pw". Served from a thread until it goes.
class CKeyedService {
 public:
  ~CKeyedService() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  bool Start() {
    const std::string salt = "keyed-10001";
    std::string settings = "[account 10001]\npassword.salt=" + salt + "\npassword.sha256=" +
                           Sha256Hex(salt + "pw") + "\npassword.iterations=16\nnickname=Me\n";
    corvan::tagServiceSeed seed;
    std::string error;
    if (!corvan::NetStartup() || !corvan::ParseServiceSettings(settings, seed, error) ||
        !m_store.Open(":memory:", error) || !m_store.ImportSeed(seed, error) || !m_key.Make(error))
      return false;
    m_pServer.reset(new corvan::CServiceServer(m_store, m_key));
    if (!m_pServer->Listen("127.0.0.1", 0, error)) return false;
    m_thread = std::thread([this] { m_pServer->Run(m_bStop); });
    return true;
  }
  uint16_t Port() const { return m_pServer->Port(); }
  const std::string& Pin() const { return m_key.Pin(); }

 private:
  corvan::CServiceStore m_store;
  corvan::CTlsServiceKey m_key;
  std::unique_ptr<corvan::CServiceServer> m_pServer;
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
};

// A login to a shared service whose key the client's settings do not pin,
// or pin as another key, tells the user why and gives the dialog back; once
// the service's own key is pinned, that same dialog logs in.
TEST_F(LoginFlowTest, AnUntrustedServiceKeyIsShownAndTheDialogLogsInOnceItIsPinned) {
  _putenv("VESK_CORVAN_SCRIPT=");
  _putenv("VESK_CORVAN_CAPTURE=");
  CKeyedService service;
  ASSERT_TRUE(service.Start());
  corvan::CTlsServiceKey other;
  std::string error;
  ASSERT_TRUE(other.Make(error)) << error;
  ASSERT_NE(other.Pin(), service.Pin());
  // The core reads "ServiceKeys.ini" beside itself: a copy of it in a folder
  // of this test's own keeps the other tests' services' keys out of reach.
  std::string core = testoutput::Path("login_flow_core");
  ASSERT_FALSE(core.empty());
  ::CreateDirectoryA(core.c_str(), nullptr);
  std::string coreLibrary = core + "\\Corvan.dll", keys = core + "\\ServiceKeys.ini";
  ASSERT_TRUE(::CopyFileA((testsupport::ProgramFolder() + "\\Corvan.dll").c_str(), coreLibrary.c_str(), FALSE));
  const char* ownCore = theApp.m_pszCoreLibrary;
  theApp.m_pszCoreLibrary = coreLibrary.c_str();
  struct CRestore {
    const char* library;
    std::string keys;
    ~CRestore() {
      theApp.m_pszCoreLibrary = library;
      ::DeleteFileA(keys.c_str());
    }
  } restore{ownCore, keys};
  const std::string section = "[127.0.0.1:" + std::to_string(service.Port()) + "]\r\n";
  auto pin = [&](const std::string& key) {
    std::ofstream(keys, std::ios::binary | std::ios::trunc)
        << "; keys of the services this client trusts\r\n" << (key.empty() ? "" : section + "key=" + key + "\r\n");
  };
  {
    CXmlHelper xml;
    xml.SetEncrypt(true);
    std::string doc = "<xml><LoginServer SrvPort=\"" + std::to_string(service.Port()) +
                      "\" SrvAddr=\"127.0.0.1\"/><ProxyServer ProxyType=\"0\"/><currentuser userid=\"0\"/></xml>";
    xml.SetDoc(doc.c_str());
    ASSERT_TRUE(xml.Save(mainwnd::LoginSettingsPath().c_str()));
  }
  struct Case {
    const char* name;
    std::string pinned, shown;
  } cases[] = {
      {"no key pinned", "", "错误提示|未设置此服务器的密钥(ServiceKeys.ini)"},
      {"another key pinned", other.Pin(), "错误提示|服务器的密钥与设置的不符,未登录"},
  };
  for (const Case& c : cases) {
    pin(c.pinned);
    std::vector<std::string> boxesAtReopen;
    bool usable = false, loggedIn = false;
    RunApp(
        [&](int n, HWND h) {
          if (n == 0) return TypeAndLogIn(h, "10001", "pw");
          for (const tagAfxBoxRecord& box : AfxTestGetBoxes())
            boxesAtReopen.push_back(std::string(box.caption.GetString()) + "|" + box.text.GetString());
          usable = ::IsWindowEnabled(::GetDlgItem(h, IDC_LOGIN_ACCOUNT)) &&
                   ::IsWindowEnabled(::GetDlgItem(h, IDC_LOGIN_PASSWORD)) && ::IsWindowEnabled(::GetDlgItem(h, IDOK));
          if (n > 1) return;  // the pinned key did not help: the dialog is cancelled
          pin(service.Pin());
          TypeAndLogIn(h, "10001", "pw");
        },
        [&] { loggedIn = testsupport::PumpUntil([] { return theApp.m_pCoreBridge->IsLoggedInOnce(); }, 20000); });
    EXPECT_EQ(m_nLoginShown, 2) << c.name;
    ASSERT_EQ(boxesAtReopen.size(), 1u) << c.name;
    EXPECT_EQ(boxesAtReopen[0], c.shown) << c.name;
    EXPECT_TRUE(usable) << c.name;
    EXPECT_TRUE(loggedIn) << c.name;
    theApp.ExitInstance();
  }
}

}  // namespace
