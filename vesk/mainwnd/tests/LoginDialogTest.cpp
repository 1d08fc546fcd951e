// The login dialog, its settings file "Base.dat", the server settings dialog
// and the on-screen keyboard, run in process through the class layer's modal
// responder. Message boxes are answered and recorded by the layer's hooks.
#include <windows.h>

#include <gtest/gtest.h>

#include <AfxTestHooks.h>
#include <VeskAfx.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CLoginDlg.h"
#include "CSoftKeyboardDlg.h"
#include "CXmlHelper.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "FaceFile.h"
#include "MainWndEnv.h"
#include "OrnalSkin.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"

namespace {

// The MFC application object that these in-process dialogs need.
CWinApp theApp("VeskLoginTest");

struct CStartUp {
  // Runs AfxWinInit during static initialisation, before any test creates a dialog.
  CStartUp() { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<LPTSTR>(""), SW_SHOWNORMAL); }
} startUp;

// Returns the file's whole content as bytes, or an empty string when the file cannot be opened.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

HWND Item(HWND dlg, int id) { return ::GetDlgItem(dlg, id); }

std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> items;
  LRESULT n = ::SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    // Items are read into a 64-byte buffer, which holds the short account numbers these tests
    // list.
    char text[64] = {0};
    ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

// The responder runs before a modal dialog is first shown.
void ShowForPicture(HWND h) {
  ::ShowWindow(h, SW_SHOW);
  ::UpdateWindow(h);
  testsupport::PumpUntilHandled();
}

// BM_SETCHECK only sets the state; the dialog gets no BN_CLICKED notification for it.
void SetCheck(HWND dlg, int id, bool on) {
  ::SendMessageA(Item(dlg, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

class LoginDialogTest : public ::testing::Test {
 protected:
  // Every test starts without a settings file and with a fresh current user that the dialog writes
  // the login into. TearDown removes both again.
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    ::DeleteFileA(mainwnd::LoginSettingsPath().c_str());
    m_pUser = new CCurrentUser;
    SetCurrentUser(m_pUser);
  }
  void TearDown() override {
    AfxTestSetModalResponder(nullptr);
    SetCurrentUser(nullptr);
    delete m_pUser;
    ::DeleteFileA(mainwnd::LoginSettingsPath().c_str());
    AfxTestHooksEnable(false);
  }

  // Runs the login dialog; act sees it after its initialisation (unless it
  // already closed itself) and may end it; otherwise it is cancelled.
  INT_PTR Run(CLoginDlg& dlg, const std::function<void(HWND)>& act,
              const std::function<void(CDialog*)>& onSettings = nullptr) {
    // The responder is called for every modal dialog, including the nested server settings dialog,
    // which it tells apart by its template id.
    AfxTestSetModalResponder([&](CDialog* d) {
      if (d->GetTemplateID() == IDD_LOGIN_SETTING) {
        if (onSettings) onSettings(d);
        // A settings dialog that onSettings left open is cancelled, so the login dialog's loop
        // goes on.
        if (d->ContinueModal()) d->EndDialog(IDCANCEL);
        return;
      }
      // A dialog that ended itself during initialisation, such as an automatic login, is left
      // alone and act is not called.
      if (!d->ContinueModal()) return;
      if (act) act(d->GetSafeHwnd());
      if (d->ContinueModal()) d->EndDialog(IDCANCEL);
    });
    // Blocks until the dialog ends; the result is IDOK or the IDCANCEL the responder sent.
    INT_PTR result = dlg.DoModal();
    AfxTestSetModalResponder(nullptr);
    return result;
  }

  // Types an account and password, sets the three options and presses OK.
  INT_PTR LogIn(const char* account, const char* password, bool remember, bool autoLogin, bool hide) {
    CLoginDlg dlg;
    return Run(dlg, [&](HWND h) {
      testsupport::SetText(Item(h, IDC_LOGIN_ACCOUNT), account);
      testsupport::SetText(Item(h, IDC_LOGIN_PASSWORD), password);
      SetCheck(h, IDC_LOGIN_REMEMBER, remember);
      SetCheck(h, IDC_LOGIN_AUTO, autoLogin);
      SetCheck(h, IDC_LOGIN_HIDE, hide);
      ::SendMessageA(h, WM_COMMAND, IDOK, 0);
    });
  }

  CCurrentUser* m_pUser = nullptr;
};

TEST_F(LoginDialogTest, SavedAccountsRoundTripThroughTheProtectedFile) {
  // Blanks typed in the account are dropped, so "1 2 3 4 5" logs in as 12345.
  ASSERT_EQ(LogIn("1 2 3 4 5", "pw-first", true, false, false), IDOK);
  EXPECT_EQ(m_pUser->GetUserInfo()->GetUserPrimaryInfo()->GetUserIdText(), "12345");
  EXPECT_EQ(m_pUser->GetUserInfo()->GetUserPwd(), "pw-first");
  // Leading zeros are dropped too, so "007" is account 7; the hide option sets the current user's
  // invisible login.
  ASSERT_EQ(LogIn("007", "pw-second", false, false, true), IDOK);
  EXPECT_TRUE(m_pUser->GetInvisibleLogin());

  std::string bytes = FileBytes(mainwnd::LoginSettingsPath());
  ASSERT_FALSE(bytes.empty());
  // Neither a password nor an element name appears in the raw bytes, so the file is not stored as
  // plain XML.
  EXPECT_EQ(bytes.find("pw-"), std::string::npos);
  EXPECT_EQ(bytes.find("loginuser"), std::string::npos);

  // The plain document: account 7 last, saved as 7, its password not kept.
  CXmlHelper xml;
  // With encryption on, the helper reads the file back as a plain document.
  xml.SetEncrypt(true);
  ASSERT_TRUE(xml.Load(mainwnd::LoginSettingsPath().c_str()));
  ASSERT_TRUE(xml.FindChildElem("currentuser"));
  EXPECT_EQ(xml.GetChildAttrib("userid"), "7");
  xml.ResetPos();
  std::vector<std::string> entries;
  while (xml.FindChildElem("loginuser"))
    entries.push_back(xml.GetChildAttrib("userid") + ":" + xml.GetChildAttrib("userpassword") + ":" +
                      xml.GetChildAttrib("rempassword") + xml.GetChildAttrib("bhidelogin"));
  // Each entry is userid:password: followed by the remember and hide flags. "10" keeps 12345's
  // password; "7::01" keeps no password but logs in hidden.
  EXPECT_EQ(entries, (std::vector<std::string>{"12345:pw-first:10", "7::01"}));

  // A new run lists both, selects 7 without a password, and fills 12345's
  // saved password and options when it is chosen.
  CLoginDlg dlg;
  std::vector<std::string> listed;
  std::string password7, password12345;
  bool hide7 = false, remember12345 = false;
  // act runs on a dialog initialised from the file just written.
  Run(dlg, [&](HWND h) {
    listed = ComboItems(Item(h, IDC_LOGIN_ACCOUNT));
    password7 = testsupport::GetText(Item(h, IDC_LOGIN_PASSWORD));
    hide7 = testsupport::IsChecked(Item(h, IDC_LOGIN_HIDE));
    ::SendMessageA(Item(h, IDC_LOGIN_ACCOUNT), CB_SETCURSEL, 0, 0);
    ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_LOGIN_ACCOUNT, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Item(h, IDC_LOGIN_ACCOUNT)));
    // The selection notification sent above made the dialog fill the boxes from 12345's entry;
    // CB_SETCURSEL alone sends no notification.
    password12345 = testsupport::GetText(Item(h, IDC_LOGIN_PASSWORD));
    remember12345 = testsupport::IsChecked(Item(h, IDC_LOGIN_REMEMBER));
    ShowForPicture(h);
    testsupport::SaveScreenshot(h, "login_dialog");
  });
  EXPECT_EQ(listed, (std::vector<std::string>{"12345", "7"}));
  EXPECT_EQ(password7, "");
  EXPECT_TRUE(hide7);
  EXPECT_EQ(password12345, "pw-first");
  EXPECT_TRUE(remember12345);

  // Unticking 记住密码 takes the stored password away.
  ASSERT_EQ(LogIn("12345", "pw-first", false, false, false), IDOK);
  // A new helper loads the file, so the whole document is searched and not only the entry
  // elements.
  CXmlHelper again;
  again.SetEncrypt(true);
  ASSERT_TRUE(again.Load(mainwnd::LoginSettingsPath().c_str()));
  EXPECT_EQ(again.GetDoc().find("pw-first"), std::string::npos);
}

TEST_F(LoginDialogTest, ClearingAccountsSelectsTheNextAndEmptiesTheBoxesAfterTheLast) {
  // Both accounts are remembered, and 22 logged in last, so it is the current account when the
  // dialog opens.
  ASSERT_EQ(LogIn("21", "pw21", true, false, false), IDOK);
  ASSERT_EQ(LogIn("22", "pw22", true, false, false), IDOK);
  CLoginDlg dlg;
  std::vector<std::string> afterFirst, afterLast;
  std::string accountAfterFirst, passwordAfterFirst, accountAfterLast, passwordAfterLast;
  // The clear control is clicked by sending its STN_CLICKED notification without a control handle.
  // Each click removes the selected account and selects the next one with its saved password.
  Run(dlg, [&](HWND h) {
    ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_LOGIN_CLEAR, STN_CLICKED), 0);  // clears 22, the current one
    afterFirst = ComboItems(Item(h, IDC_LOGIN_ACCOUNT));
    accountAfterFirst = testsupport::GetText(Item(h, IDC_LOGIN_ACCOUNT));
    passwordAfterFirst = testsupport::GetText(Item(h, IDC_LOGIN_PASSWORD));
    ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_LOGIN_CLEAR, STN_CLICKED), 0);
    afterLast = ComboItems(Item(h, IDC_LOGIN_ACCOUNT));
    accountAfterLast = testsupport::GetText(Item(h, IDC_LOGIN_ACCOUNT));
    passwordAfterLast = testsupport::GetText(Item(h, IDC_LOGIN_PASSWORD));
  });
  EXPECT_EQ(afterFirst, (std::vector<std::string>{"21"}));
  EXPECT_EQ(accountAfterFirst, "21");
  EXPECT_EQ(passwordAfterFirst, "pw21");
  // Once the last account is gone, the list and both boxes are empty.
  EXPECT_TRUE(afterLast.empty());
  EXPECT_EQ(accountAfterLast, "");
  EXPECT_EQ(passwordAfterLast, "");
  CXmlHelper xml;
  xml.SetEncrypt(true);
  ASSERT_TRUE(xml.Load(mainwnd::LoginSettingsPath().c_str()));
  // The file already holds the cleared state: no entries and a current user id of 0.
  EXPECT_FALSE(xml.FindChildElem("loginuser"));
  xml.ResetPos();
  ASSERT_TRUE(xml.FindChildElem("currentuser"));
  EXPECT_EQ(xml.GetChildAttrib("userid"), "0");
}

TEST_F(LoginDialogTest, AutomaticLoginPressesOkItselfInvisiblyUnlessTheUserLoggedOff) {
  ASSERT_EQ(LogIn("4321", "auto-pw", true, true, true), IDOK);
  // Cleared so that the next check proves the dialog set invisibility again from the saved hide
  // option.
  m_pUser->SetInvisibleLogin(false);

  bool shown = false;
  CLoginDlg automatic;
  // The dialog presses OK during its initialisation, so Run never calls act and the result is
  // IDOK.
  EXPECT_EQ(Run(automatic, [&](HWND) { shown = true; }), IDOK);
  EXPECT_FALSE(shown);
  EXPECT_EQ(automatic.m_i64AccountId, 4321);
  EXPECT_EQ(automatic.m_byHideLogin, 1);
  EXPECT_TRUE(m_pUser->GetInvisibleLogin());

  // After a log-off in this run (as the application tells the dialog it
  // makes) the dialog stays up with 自动登陆 unticked.
  struct CLoggedOffHost : ILoginDlgHost {
    // Reports a log-off in this run; the other two services do nothing here.
    bool IsLoggedOff() const override { return true; }
    HWND GetMainPanelWindow() const override { return nullptr; }
    void CloseAccountMutex() override {}
  } loggedOff;
  CLoginDlg afterLogOff(nullptr, &loggedOff);
  bool autoTicked = true;
  // The dialog stays up, so act runs and Run cancels it.
  EXPECT_EQ(Run(afterLogOff, [&](HWND h) { autoTicked = testsupport::IsChecked(Item(h, IDC_LOGIN_AUTO)); }),
            IDCANCEL);
  EXPECT_FALSE(autoTicked);
}

// The focus once the dialog runs: the account field while no account is
// remembered, the password once one is.
TEST_F(LoginDialogTest, TheFocusStartsOnThePasswordOfARememberedAccount) {
  // Static because the timer callback must be a lambda without captures so that it converts to a
  // TIMERPROC.
  static int focused;  // the control that holds the focus (a combo box for its edit)
  struct Case {
    bool remembered;
    int control;
  } cases[] = {{false, IDC_LOGIN_ACCOUNT}, {true, IDC_LOGIN_PASSWORD}};
  for (const Case& c : cases) {
    if (c.remembered) {
      // Logging in once leaves the account remembered, although its password is not kept.
      ASSERT_EQ(LogIn("12345", "pw", false, false, false), IDOK);
    }
    focused = 0;
    CLoginDlg dlg;
    // The responder runs before the dialog shows, so a 100 ms timer reads the focus once the
    // dialog's message loop runs, then cancels the dialog.
    AfxTestSetModalResponder([](CDialog* d) {
      ::SetTimer(d->GetSafeHwnd(), 1, 100, [](HWND h, UINT, UINT_PTR id, DWORD) WINAPI {
        ::KillTimer(h, id);
        HWND focus = ::GetFocus();
        // A combo box's focus sits in its child edit, so the parent's id is taken unless the
        // focused window is a direct child of the dialog.
        focused = ::GetDlgCtrlID(::GetParent(focus) == h ? focus : ::GetParent(focus));
        ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
      });
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    AfxTestSetModalResponder(nullptr);
    EXPECT_EQ(focused, c.control) << (c.remembered ? "remembered" : "none remembered");
  }
}

// The skin colour and texture are those of the account: the remembered
// one's while the dialog shows, the one's that logs in after it, and the
// skin's own start for an account that chose none.
TEST_F(LoginDialogTest, TheSkinFollowsTheAccountThatLogsIn) {
  struct CPanelHost : ILoginDlgHost {
    HWND panel = nullptr;
    bool IsLoggedOff() const override { return true; }
    HWND GetMainPanelWindow() const override { return panel; }
    void CloseAccountMutex() override {}
  } host;
  // A hidden popup window is offered as the main panel window; the skin's draw item 105 is queried
  // on it.
  host.panel = ::CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host.panel, nullptr);
  CConfig config;
  // Account 31001 gets a skin colour and texture in its configuration.
  config.LoadConfig(31001);
  config.get_moStyleCfg()->set_SkinInfo(-50, 50, 10, 204);  // a texture (draw item 105)
  ASSERT_TRUE(config.SaveConfig(31001));
  CConfig none;
  none.LoadConfig(31005);
  ASSERT_TRUE(none.SaveConfig(31005));  // a configuration without a skin
  ASSERT_EQ(LogIn("31005", "pw", false, false, false), IDOK);
  // 31001 logs in last, so it is the remembered account when the next dialog opens.
  ASSERT_EQ(LogIn("31001", "pw", false, false, false), IDOK);

  auto skin = [&] {
    int hue = 0, saturation = 0, lightness = 0;
    dsSkinGetColor(&hue, &saturation, &lightness);
    return std::to_string(hue) + "," + std::to_string(saturation) + "," + std::to_string(lightness) +
           (dsSkinIsDrawItemVisible(host.panel, 105) ? " texture" : "");
  };
  // The skin starts at zero, so any colour seen afterwards comes from the dialog.
  dsSkinAdjustColor(0, 0, 0);
  std::string shown;
  CLoginDlg dlg(nullptr, &host);
  EXPECT_EQ(Run(dlg, [&](HWND h) {
    shown = skin();
    testsupport::SetText(Item(h, IDC_LOGIN_ACCOUNT), "31005");
    testsupport::SetText(Item(h, IDC_LOGIN_PASSWORD), "pw");
    ::SendMessageA(h, WM_COMMAND, IDOK, 0);
  }), IDOK);
  EXPECT_EQ(shown, "-50,50,10 texture") << "the remembered account's skin while the dialog shows";
  // The login as 31005 replaced the remembered account's skin with the zero start.
  EXPECT_EQ(skin(), "0,0,0") << "31005 chose no skin";

  CLoginDlg back(nullptr, &host);
  EXPECT_EQ(Run(back, [&](HWND h) {
    testsupport::SetText(Item(h, IDC_LOGIN_ACCOUNT), "31001");
    testsupport::SetText(Item(h, IDC_LOGIN_PASSWORD), "pw");
    ::SendMessageA(h, WM_COMMAND, IDOK, 0);
  }), IDOK);
  // Logging in as 31001 again brings its colour and texture back.
  EXPECT_EQ(skin(), "-50,50,10 texture");
  // Reset so that later tests start with the zero skin.
  dsSkinAdjustColor(0, 0, 0);
  ::DestroyWindow(host.panel);
}

TEST_F(LoginDialogTest, CorruptOrTruncatedSettingsGiveEmptySettings) {
  // A valid file is written first, so the half-length case is a real file cut short.
  ASSERT_EQ(LogIn("555", "x", true, false, false), IDOK);
  std::string good = FileBytes(mainwnd::LoginSettingsPath());
  const std::string cases[] = {good.substr(0, good.size() / 2), "garbage", std::string(5000, '\xFF'), ""};
  for (const std::string& bytes : cases) {
    std::ofstream(mainwnd::LoginSettingsPath(), std::ios::binary) << bytes;
    CLoginDlg dlg;
    // The list starts as "?", so a list that act never read fails the check.
    std::vector<std::string> listed{"?"};
    Run(dlg, [&](HWND h) { listed = ComboItems(Item(h, IDC_LOGIN_ACCOUNT)); });
    EXPECT_TRUE(listed.empty());
    // Every damaged file leaves the defaults: port 4001, no server address, no proxy and no
    // password.
    EXPECT_EQ(dlg.m_server.wPort, 4001);
    EXPECT_STREQ(dlg.m_server.szAddress, "");
    EXPECT_EQ(dlg.m_byProxyType, 0);
    EXPECT_TRUE(dlg.m_strPassword.IsEmpty());
  }
}

TEST_F(LoginDialogTest, SettingsThatCannotBeWrittenAreReportedAndTheLoginGoesOn) {
  // A folder in the file's place: nothing can be written there.
  ASSERT_TRUE(::CreateDirectoryA(mainwnd::LoginSettingsPath().c_str(), nullptr));
  // The login succeeds although saving fails, and the account still reaches the current user.
  EXPECT_EQ(LogIn("2468", "pw", true, false, false), IDOK);
  EXPECT_EQ(m_pUser->GetUserInfo()->GetUserPrimaryInfo()->GetUserIdText(), "2468");
  CLoginDlg dlg;
  // SaveLoginSettings reports the failure itself, and it succeeds once the folder is gone.
  dlg.m_i64AccountId = 2468;
  EXPECT_FALSE(dlg.SaveLoginSettings());
  ::RemoveDirectoryA(mainwnd::LoginSettingsPath().c_str());
  EXPECT_TRUE(dlg.SaveLoginSettings());
}

TEST_F(LoginDialogTest, AccountRulesAndTheOtherClientsMutexKeepTheDialogOpen) {
  // Holding this named mutex makes account 4242 look logged in by another client.
  HANDLE other = ::CreateMutexA(nullptr, FALSE, "IM$4242");
  ASSERT_NE(other, nullptr);
  struct Case {
    const char* account;
    const char* password;
    const char* message;
    const char* accountAfter;
  } cases[] = {
      {"12a", "p", "帐号只能输入数字，请检查后重新输入!", "12a"},
      {"   ", "p", "帐号不能为空，请检查后重新输入!", ""},
      {"1 2", "", "密码不能为空，请检查后重新输入!", "12"},
      {"99999999999", "p", "帐号超出范围，请检查后重新输入!", "99999999999"},
      {"4242", "p", "您已登录4242，不能重复登录", "4242"},
  };
  // Each case shows one error box, keeps the dialog open and leaves the account text as listed.
  // Blanks are dropped first, so "   " becomes empty and "1 2" becomes 12 before the empty
  // password is refused.
  for (const Case& c : cases) {
    // Boxes are counted separately for each case.
    AfxTestHooksReset();
    CLoginDlg dlg;
    bool stillOpen = false;
    std::string accountAfter;
    Run(dlg, [&](HWND h) {
      testsupport::SetText(Item(h, IDC_LOGIN_ACCOUNT), c.account);
      testsupport::SetText(Item(h, IDC_LOGIN_PASSWORD), c.password);
      ::SendMessageA(h, WM_COMMAND, IDOK, 0);
      // Checked right after OK, while a dialog that had accepted the login would already be
      // ending.
      stillOpen = ::IsWindow(h) && dlg.ContinueModal();
      accountAfter = testsupport::GetText(Item(h, IDC_LOGIN_ACCOUNT));
    });
    EXPECT_TRUE(stillOpen) << c.account;
    EXPECT_EQ(accountAfter, c.accountAfter) << c.account;
    auto boxes = AfxTestGetBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.account;
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, "错误");
    EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
  }
  ::CloseHandle(other);
}

TEST_F(LoginDialogTest, ServerDialogEditsCopiesAndRefusesBadPorts) {
  CLoginDlg dlg;
  std::string port, address, proxyType;
  // The starting values are the opposite of the expected ones, so a callback that never ran fails
  // the checks.
  bool proxyFieldsEnabledBefore = true, proxyFieldsEnabledAfter = false, openAfterBadPort = false;
  size_t boxesAfterBadPort = 0;
  Run(
      dlg, [&](HWND h) { ::SendMessageA(h, WM_COMMAND, IDC_LOGIN_NETSET, 0); },
      [&](CDialog* s) {
        HWND h = s->GetSafeHwnd();
        // Read before any edit; the defaults shown are port 4001, no address and no proxy.
        port = testsupport::GetText(Item(h, IDC_SET_SRVPORT));
        address = testsupport::GetText(Item(h, IDC_SET_SRVADDR));
        proxyType = testsupport::GetText(Item(h, IDC_SET_PROXYTYPE));
        proxyFieldsEnabledBefore = ::IsWindowEnabled(Item(h, IDC_SET_PROXYADDR)) != 0;
        ShowForPicture(h);
        testsupport::SaveScreenshot(h, "server_settings_dialog");
        // 70000 is above 65535, the largest port, so OK shows one box and the dialog stays open.
        testsupport::SetText(Item(h, IDC_SET_SRVPORT), "70000");
        ::SendMessageA(h, WM_COMMAND, IDOK, 0);
        openAfterBadPort = s->ContinueModal() != 0;
        boxesAfterBadPort = AfxTestGetBoxes().size();
        testsupport::SetText(Item(h, IDC_SET_SRVPORT), "8000");
        testsupport::SetText(Item(h, IDC_SET_SRVADDR), "10.0.0.1");
        ::SendMessageA(Item(h, IDC_SET_PROXYTYPE), CB_SETCURSEL, 2, 0);
        ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_SET_PROXYTYPE, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(Item(h, IDC_SET_PROXYTYPE)));
        // Choosing proxy type 2 and sending the change notification enables the proxy fields.
        proxyFieldsEnabledAfter = ::IsWindowEnabled(Item(h, IDC_SET_PROXYADDR)) != 0;
        testsupport::SetText(Item(h, IDC_SET_PROXYADDR), "proxy.local");
        testsupport::SetText(Item(h, IDC_SET_PROXYPORT), "1080");
        testsupport::SetText(Item(h, IDC_SET_PROXYUSER), "u");
        testsupport::SetText(Item(h, IDC_SET_PROXYPASS), "proxy-secret");
        ::SendMessageA(h, WM_COMMAND, IDOK, 0);
      });
  EXPECT_EQ(port, "4001");
  EXPECT_EQ(address, "");
  EXPECT_EQ(proxyType, "不使用代理");
  EXPECT_FALSE(proxyFieldsEnabledBefore);
  EXPECT_TRUE(openAfterBadPort);
  EXPECT_EQ(boxesAfterBadPort, 1u);
  EXPECT_TRUE(proxyFieldsEnabledAfter);
  // OK copied the edits into the login dialog's server and proxy members.
  EXPECT_EQ(dlg.m_server.wPort, 8000);
  EXPECT_STREQ(dlg.m_server.szAddress, "10.0.0.1");
  EXPECT_EQ(dlg.m_byProxyType, 2);
  EXPECT_EQ(dlg.m_proxy.wPort, 1080);
  EXPECT_STREQ(dlg.m_proxy.szAddress, "proxy.local");
  EXPECT_STREQ(dlg.m_proxy.szPassword, "proxy-secret");

  // Cancel changes nothing.
  Run(
      dlg, [&](HWND h) { ::SendMessageA(h, WM_COMMAND, IDC_LOGIN_NETSET, 0); },
      [&](CDialog* s) { testsupport::SetText(Item(s->GetSafeHwnd(), IDC_SET_SRVPORT), "9"); });
  // The cancelled edit to port 9 left the copied values as they were.
  EXPECT_EQ(dlg.m_server.wPort, 8000);

  // Saved with the next login, never in clear text.
  AfxTestSetModalResponder([](CDialog* d) {
    HWND h = d->GetSafeHwnd();
    testsupport::SetText(Item(h, IDC_LOGIN_ACCOUNT), "31");
    testsupport::SetText(Item(h, IDC_LOGIN_PASSWORD), "p31");
    ::SendMessageA(h, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  AfxTestSetModalResponder(nullptr);
  // The proxy password is absent from the raw file, yet it comes back through LoadLoginSettings.
  EXPECT_EQ(FileBytes(mainwnd::LoginSettingsPath()).find("proxy-secret"), std::string::npos);
  CLoginDlg reread;
  ASSERT_TRUE(reread.LoadLoginSettings());
  EXPECT_EQ(reread.m_byProxyType, 2);
  EXPECT_STREQ(reread.m_proxy.szPassword, "proxy-secret");
}

TEST_F(LoginDialogTest, KeyboardEditsThePasswordAndHidesWhenLeft) {
  CLoginDlg dlg;
  std::string typed;
  bool shown = false, hiddenAfter = false;
  Run(dlg, [&](HWND h) {
    // The password already holds x, and the keyboard appends to it.
    testsupport::SetText(Item(h, IDC_LOGIN_PASSWORD), "x");
    ::SendMessageA(h, WM_COMMAND, IDC_LOGIN_SOFTKEY, 0);
    // The soft-key command shows the dialog's keyboard window.
    HWND keyboard = dlg.m_keyboard.GetSafeHwnd();
    shown = keyboard && ::IsWindowVisible(keyboard);
    for (int id : {1008, 1033, 1045, 1054, 1037, 1055, 1056, 1057, 1058, 1009})
      ::SendMessageA(keyboard, WM_COMMAND, id, 0);
    typed = testsupport::GetText(Item(h, IDC_LOGIN_PASSWORD));
    // The login dialog is shown, and the keyboard is shown without taking activation, so the
    // desktop screenshot holds both.
    ShowForPicture(h);
    ::ShowWindow(keyboard, SW_SHOWNOACTIVATE);
    testsupport::PumpUntilHandled();
    testsupport::SaveScreenshot(::GetDesktopWindow(), "login_dialog_with_keyboard");
    ::SendMessageA(keyboard, WM_ACTIVATE, WA_INACTIVE, 0);
    hiddenAfter = !::IsWindowVisible(keyboard);
  });
  EXPECT_TRUE(shown);
  // a z 1 0 \ blank, SHIFT and 回车 nothing, 退格 removes the blank, then b.
  EXPECT_EQ(typed, "xaz10\\b");
  EXPECT_TRUE(hiddenAfter);
}

}  // namespace

namespace {

TEST(FaceFile, CustomFaceThenStandardFaceThenFaceFour) {
  // Faces are looked up under Images in the program folder, which this test creates when absent.
  std::string folder = mainwnd::ProgramFolder() + "\\Images";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\UserFace").c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\CustomFace").c_str(), nullptr);
  // Small real pictures: a 1x1 bitmap for faces 4 and 11, a GIF custom face.
  const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                               0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 255, 0};
  // Faces 4 and 11 and the custom me.bmp get valid pictures, while broken.gif gets plain text.
  for (const char* face : {"\\UserFace\\4.bmp", "\\UserFace\\11.bmp", "\\CustomFace\\me.bmp"})
    std::ofstream(folder + face, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
  std::ofstream(folder + "\\CustomFace\\broken.gif", std::ios::binary) << "not a picture";

  struct Case {
    uint8_t custom;
    const char* customName;
    int face;
    const char* expected;
  } cases[] = {
      {1, "me.bmp", 11, "\\CustomFace\\me.bmp"},
      {1, "broken.gif", 11, "\\UserFace\\11.bmp"},
      {1, "missing.gif", 11, "\\UserFace\\11.bmp"},
      {1, "", 11, "\\UserFace\\11.bmp"},
      {0, "me.bmp", 11, "\\UserFace\\11.bmp"},
      {0, "", 9, "\\UserFace\\4.bmp"},
      {1, "..\\UserFace\\11.bmp", 9, "\\UserFace\\4.bmp"},
  };
  for (const Case& c : cases) {
    CUserPrimaryInfo contact;
    contact.SetCustomFace(c.custom);
    contact.SetCustomFaceFile(c.customName);
    contact.SetFace(c.face);
    EXPECT_EQ(mainwnd::FaceFileFor(contact), folder + c.expected) << c.customName << " " << c.face;
  }
  // The test programs share one folder: other tests must not find these faces.
  for (const char* face : {"\\UserFace\\4.bmp", "\\UserFace\\11.bmp", "\\CustomFace\\me.bmp", "\\CustomFace\\broken.gif"})
    ::DeleteFileA((folder + face).c_str());
  // The subfolders go first, then Images itself through the empty suffix. RemoveDirectoryA removes
  // only empty folders, so folders still holding other files stay.
  for (const char* sub : {"\\UserFace", "\\CustomFace", ""}) ::RemoveDirectoryA((folder + sub).c_str());
}

}  // namespace
