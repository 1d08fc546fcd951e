// Dialogs of the layer: templates with GBK text and data exchange, nested
// modal loops with WM_QUIT, modeless dialogs with Enter and Esc, and the test
// hooks for boxes and system dialogs.
#include <AfxTestHooks.h>
#include <VeskAfx.h>

#include "mfc_test_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the order in which inner dialogs start and end; each nested case clears it first.
std::vector<std::string> g_events;

// Runs the layer's loop until cond() holds or 5 s pass.
template <class F>
bool PumpUntil(F cond) {
  // The deadline uses unsigned subtraction, so it still works when GetTickCount wraps around.
  DWORD start = GetTickCount();
  while (!cond()) {
    if (GetTickCount() - start > 5000) return false;
    MSG msg;
    // PM_NOREMOVE only looks. AfxPumpMessage removes and dispatches the message, so
    // PreTranslateMessage runs as it would in the layer's loop; a FALSE from it also ends the
    // wait.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!AfxPumpMessage()) return false;
    } else {
      // An empty queue sleeps for 5 ms instead of spinning.
      Sleep(5);
    }
  }
  return true;
}

// Removes a WM_QUIT a test left behind.
int TakeQuit() {
  MSG msg;
  int code = -1;
  // Every queued message is removed; the code of the last WM_QUIT wins, and -1 means none was
  // found.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) code = static_cast<int>(msg.wParam);
  return code;
}

CString TextOf(CDialog* dlg, int id) {
  CString s;
  dlg->GetDlgItemText(id, s);
  return s;
}

// The members start as if the dialog had no data; m_nRadio -1 means no radio button is checked.
class CDataDlg : public CDialog {
 public:
  CDataDlg() : CDialog(IDD_DATA) {}
  CString m_strName;
  int m_nNumber = 0;
  __int64 m_nAccount = 0;
  int m_nCheck = 0;
  int m_nRadio = -1;
  CString m_strCombo;
  CComboBox m_combo;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    // DDX_Control must come before DDX_CBString, so m_combo is attached when the string exchange
    // reads or sets it.
    DDX_Control(pDX, IDC_COMBO, m_combo);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_NUMBER, m_nNumber);
    DDX_Text(pDX, IDC_ACCOUNT, m_nAccount);
    DDX_Check(pDX, IDC_CHECK, m_nCheck);
    DDX_Radio(pDX, IDC_RADIO1, m_nRadio);
    DDX_CBString(pDX, IDC_COMBO, m_strCombo);
  }
  BOOL OnInitDialog() override {
    // The combo box is subclassed by the first exchange; fill it, then exchange again.
    CDialog::OnInitDialog();
    m_combo.AddString("\xD4\xDA\xCF\xDF");  // "在线"
    m_combo.AddString("\xC0\xEB\xBF\xAA");  // "离开"
    // The second exchange can now select m_strCombo among the strings just added.
    UpdateData(FALSE);
    return TRUE;
  }
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    AfxTestHooksReset();
    // With the hooks on, modal dialogs, boxes and system dialogs are handed to scripted responders
    // and recorded, not shown.
    AfxTestHooksEnable(true);
  }
  void TearDown() override {
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
    // A WM_QUIT left over from a test would end the next test's modal loop at once, so the queue
    // is drained.
    TakeQuit();
  }
};

TEST_F(DialogTest, TemplateWithGbkTextExchangesDataBothWays) {
  CDataDlg dlg;
  dlg.m_strName = "\xCE\xD2\xB5\xC4";  // "我的"
  dlg.m_nNumber = -12;
  dlg.m_nAccount = 5000000001LL;
  dlg.m_nCheck = 1;
  // Radio index 2 is the third button, IDC_RADIO3, as the responder checks.
  dlg.m_nRadio = 2;
  // This is the second string OnInitDialog adds, so the combo box shows index 1.
  dlg.m_strCombo = "\xC0\xEB\xBF\xAA";

  std::vector<CString> shown;
  AfxTestSetModalResponder([&](CDialog* d) {
    CString caption;
    d->GetWindowText(caption);
    shown = {caption, TextOf(d, IDC_LABEL), TextOf(d, IDC_NAME), TextOf(d, IDC_NUMBER), TextOf(d, IDC_ACCOUNT)};
    EXPECT_EQ(d->IsDlgButtonChecked(IDC_CHECK), 1u);
    EXPECT_EQ(d->IsDlgButtonChecked(IDC_RADIO3), 1u);
    EXPECT_EQ(d->IsDlgButtonChecked(IDC_RADIO1), 0u);
    EXPECT_EQ(static_cast<CDataDlg*>(d)->m_combo.GetCurSel(), 1);
    // The user's edits, then OK.
    d->SetDlgItemText(IDC_NAME, "\xC4\xE3\xBA\xC3 x");  // "你好 x"
    // The surrounding spaces are accepted, and 2147483647 is the largest int.
    d->SetDlgItemText(IDC_NUMBER, " 2147483647 ");
    // This value is beyond 32 bits but fits the __int64 member.
    d->SetDlgItemText(IDC_ACCOUNT, "9000000000");
    d->CheckDlgButton(IDC_CHECK, 0);
    d->CheckRadioButton(IDC_RADIO1, IDC_RADIO3, IDC_RADIO1);
    static_cast<CDataDlg*>(d)->m_combo.SetCurSel(0);
    // Posted, not sent, so the click is handled by the dialog's own loop after the responder
    // returns.
    d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(d->GetDlgItem(IDOK)->m_hWnd));
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_STREQ(shown[0], "\xCA\xFD\xBE\xDD\xBD\xBB\xBB\xBB");  // "数据交换"
  EXPECT_STREQ(shown[1], "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1");  // "我的好友"
  EXPECT_STREQ(shown[2], "\xCE\xD2\xB5\xC4");
  EXPECT_STREQ(shown[3], "-12");
  EXPECT_STREQ(shown[4], "5000000001");

  EXPECT_STREQ(dlg.m_strName, "\xC4\xE3\xBA\xC3 x");
  EXPECT_EQ(dlg.m_nNumber, 2147483647);
  EXPECT_EQ(dlg.m_nAccount, 9000000000LL);
  EXPECT_EQ(dlg.m_nCheck, 0);
  EXPECT_EQ(dlg.m_nRadio, 0);
  EXPECT_STREQ(dlg.m_strCombo, "\xD4\xDA\xCF\xDF");
  // After DoModal, the dialog window is gone and the subclassed combo box is detached.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_combo.m_hWnd, nullptr);
}

TEST_F(DialogTest, TextThatIsNoNumberKeepsTheDialogOpenWithABox) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"12", true}, {"", false}, {"12a", false}, {"2147483648", false}, {"-2147483648", true}};
  for (const Case& c : cases) {
    AfxTestHooksReset();
    CDataDlg dlg;
    int result = 0;
    std::vector<tagAfxBoxRecord> boxes;
    AfxTestSetModalResponder([&](CDialog* d) {
      d->SetDlgItemText(IDC_NUMBER, c.text);
      // lParam 0 takes the command straight to the map, and SendMessage runs OnOK before it
      // returns. When the exchange fails, a box is recorded and the dialog stays open, so the
      // responder closes it with IDCANCEL.
      d->SendMessage(WM_COMMAND, IDOK);  // OnOK: the exchange fails or ends the dialog
      // AfxTestHooksReset at the top of each case clears the previous case's boxes, so one failure
      // shows as exactly one box.
      boxes = AfxTestGetBoxes();
      if (!c.ok) d->EndDialog(IDCANCEL);
    });
    result = static_cast<int>(dlg.DoModal());
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL) << c.text;
    EXPECT_EQ(boxes.size(), c.ok ? 0u : 1u) << c.text;
    if (!c.ok && !boxes.empty()) {
      // Every rejected case expects the same fixed box text.
      EXPECT_STREQ(boxes[0].text, "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xD5\xFB\xCA\xFD\xA1\xA3");
    }
  }
}

TEST_F(DialogTest, ATemplateNamingItsOwnWindowClassIsCreated) {
  WNDCLASSA wc{};
  // The system dialog class is copied under a new name, so the template can name a class that
  // exists. RegisterClassA's result is not checked, so a repeated registration does not fail the
  // test.
  ASSERT_TRUE(GetClassInfoA(nullptr, "#32770", &wc));
  wc.lpszClassName = "VeskTestDialogClass";
  wc.hInstance = GetModuleHandleA(nullptr);
  RegisterClassA(&wc);
  CDialog dlg(IDD_CLASSED);
  CString cls;
  AfxTestSetModalResponder([&](CDialog* d) {
    char name[64] = {};
    GetClassNameA(d->m_hWnd, name, sizeof(name));
    cls = name;
    // 5 is an arbitrary code, checked to come back unchanged from DoModal.
    d->EndDialog(5);
  });
  EXPECT_EQ(dlg.DoModal(), 5);
  EXPECT_STREQ(cls, "VeskTestDialogClass");
}

// The outer dialog opens the inner one from OnInitDialog or from a button.
class CInnerDlg : public CDialog {
 public:
  explicit CInnerDlg(CWnd* parent) : CDialog(IDD_NESTED_INNER, parent) {}
};

class COuterDlg : public CDialog {
 public:
  enum Where { FromInit, FromHandler } m_where;
  bool m_bQuitBefore = false;
  INT_PTR m_innerResult = 0;
  HWND m_innerOwner = nullptr;
  explicit COuterDlg(Where where) : CDialog(IDD_NESTED_OUTER), m_where(where) {}

  INT_PTR RunInner() {
    // PostQuitMessage runs before the inner DoModal, so its loop meets WM_QUIT at once; the cases
    // expect -1 then.
    if (m_bQuitBefore) PostQuitMessage(9);
    CInnerDlg inner(this);
    g_events.push_back("inner start");
    m_innerResult = inner.DoModal();
    g_events.push_back("inner end " + std::to_string(m_innerResult));
    return m_innerResult;
  }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (m_where == FromInit) RunInner();
    return TRUE;
  }
  afx_msg void OnRunNested() {
    INT_PTR r = RunInner();
    // -1 means a WM_QUIT ended the inner loop, and the outer dialog is left to that quit.
    // Otherwise 100 is added, so an inner result of 7 ends the outer dialog with 107.
    if (r != -1) EndDialog(static_cast<int>(r) + 100);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COuterDlg, CDialog)
  ON_BN_CLICKED(IDC_RUN_NESTED, OnRunNested)
END_MESSAGE_MAP()

TEST_F(DialogTest, NestedModalLoopsEndInOrderAndPassWmQuitOutwards) {
  enum Quit { None, Before, During };
  struct Case {
    COuterDlg::Where where;
    Quit quit;
    INT_PTR inner, outer;
    int quitCode;  // the WM_QUIT left in the queue, -1 none
  } cases[] = {
      {COuterDlg::FromInit, None, 7, IDCANCEL, -1},
      {COuterDlg::FromHandler, None, 7, 107, -1},
      {COuterDlg::FromInit, Before, -1, -1, 9},
      {COuterDlg::FromHandler, Before, -1, -1, 9},
      {COuterDlg::FromInit, During, -1, -1, 3},
      {COuterDlg::FromHandler, During, -1, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where == COuterDlg::FromInit ? "init" : "handler") + " quit " +
                 std::to_string(c.quit));
    AfxTestHooksReset();
    g_events.clear();
    COuterDlg outer(c.where);
    outer.m_bQuitBefore = c.quit == Before;
    HWND outerWindow = nullptr;
    AfxTestSetModalResponder([&](CDialog* d) {
      // The responder runs for both dialogs, and the template id tells them apart.
      if (d->GetTemplateID() == IDD_NESTED_INNER) {
        outer.m_innerOwner = ::GetWindow(d->m_hWnd, GW_OWNER);
        outerWindow = outer.m_hWnd;
        EXPECT_FALSE(::IsWindowEnabled(outer.m_hWnd));  // the owner is disabled meanwhile
        // WM_QUIT posted while the inner dialog runs, or an ordinary end.
        if (c.quit == During) PostQuitMessage(3);
        if (c.quit == None) d->EndDialog(7);
        return;
      }
      if (c.where == COuterDlg::FromHandler) {
        d->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_RUN_NESTED, BN_CLICKED),
                       reinterpret_cast<LPARAM>(d->GetDlgItem(IDC_RUN_NESTED)->m_hWnd));
      } else if (c.quit == None) {
        // With no quit, the FromInit outer dialog closes itself with IDCANCEL; in the quit cases,
        // the WM_QUIT passed outward from the inner loop ends it.
        d->PostMessage(WM_COMMAND, IDCANCEL);
      }
    });
    INT_PTR result = outer.DoModal();
    EXPECT_EQ(outer.m_innerResult, c.inner);
    EXPECT_EQ(result, c.outer);
    EXPECT_NE(outerWindow, nullptr);
    EXPECT_EQ(outer.m_innerOwner, outerWindow);  // the parent's window owns the inner dialog
    EXPECT_EQ(g_events, (std::vector<std::string>{"inner start", "inner end " + std::to_string(c.inner)}));
    // The WM_QUIT survives both loops with its code, 9 or 3, so it is still in the queue here.
    EXPECT_EQ(TakeQuit(), c.quitCode);
  }
}

TEST_F(DialogTest, ANullParentMakesTheMainWindowTheOwner) {
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // With no parent given, the dialog must take this main window as its owner.
  AfxGetApp()->m_pMainWnd = &main;
  HWND owner = nullptr;
  BOOL ownerEnabled = TRUE;
  AfxTestSetModalResponder([&](CDialog* d) {
    owner = ::GetWindow(d->m_hWnd, GW_OWNER);
    ownerEnabled = ::IsWindowEnabled(main.m_hWnd);
    d->EndDialog(IDOK);
  });
  CInnerDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(owner, main.m_hWnd);
  EXPECT_FALSE(ownerEnabled);
  // The owner was disabled while the dialog ran and is enabled again after it ends.
  EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
  main.DestroyWindow();
  // On WM_NCDESTROY, FinishNcDestroy clears the application's pointer to the destroyed window.
  EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
}

// Makes a temporary CWnd, then looks at the temporaries once its loop was idle.
class CIdleDlg : public CDialog {
 public:
  CIdleDlg(CWnd* parent, int depthToNest) : CDialog(IDD_NESTED_INNER, parent), m_nNest(depthToNest) {}
  int m_nNest;
  int m_nTempsAfterIdle = -1;
  int m_nTempsAfterInner = -1;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // A plain STATIC window has no CWnd, so FromHandle must make a temporary one for it.
    m_hPlain = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    m_pTemp = CWnd::FromHandle(m_hPlain);
    SetTimer(1, 50, nullptr);  // fires after the loop has been idle
    return TRUE;
  }
  afx_msg void OnTimer(UINT_PTR) {
    KillTimer(1);
    // Only the count of temporaries is read; the first output is not asked for.
    AfxGetHandleMapCounts(nullptr, &m_nTempsAfterIdle);
    if (m_nNest > 0) {
      // Depth 0 keeps the inner dialog from nesting again; its own count after idle is kept below.
      CIdleDlg inner(this, 0);
      inner.DoModal();
      m_nTempsAfterInner = inner.m_nTempsAfterIdle;
    }
    ::DestroyWindow(m_hPlain);
    EndDialog(IDOK);
  }
  DECLARE_MESSAGE_MAP()
  HWND m_hPlain = nullptr;
  CWnd* m_pTemp = nullptr;
};

BEGIN_MESSAGE_MAP(CIdleDlg, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(DialogTest, TemporariesGoWhenTheOutermostLoopIsIdleOnly) {
  // Temporaries left over from earlier tests are cleared, so the counts start at zero.
  CWnd::DeleteTempMap();
  CIdleDlg outer(nullptr, 1);
  EXPECT_EQ(outer.DoModal(), IDOK);
  // The outer loop (the thread's outermost) freed its temporary before the
  // timer; the nested loop kept what a handler of the outer dialog may hold.
  EXPECT_EQ(outer.m_nTempsAfterIdle, 0);
  EXPECT_GE(outer.m_nTempsAfterInner, 1);
}

class CModelessDlg : public CDialog {
 public:
  bool m_bTakeEscape = false;
  std::vector<std::string> m_seen;

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
      m_seen.push_back(pMsg->wParam == VK_RETURN ? "enter" : "esc");
      // TRUE swallows the key, so with m_bTakeEscape set, Esc never reaches the base.
      if (m_bTakeEscape && pMsg->wParam == VK_ESCAPE) return TRUE;
    }
    // The cases expect the base to turn Enter into OnOK and Esc into OnCancel.
    return CDialog::PreTranslateMessage(pMsg);
  }
  void OnOK() override {
    m_seen.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    m_seen.push_back("cancel");
    CDialog::OnCancel();
  }
};

TEST_F(DialogTest, ModelessDialogTakesEnterAndEscThroughPreTranslateMessage) {
  struct Case {
    UINT key;
    bool takeEscape;
    std::vector<std::string> seen;
    bool hidden;
  } cases[] = {
      {VK_RETURN, false, {"enter", "ok"}, true},
      {VK_ESCAPE, false, {"esc", "cancel"}, true},
      {VK_ESCAPE, true, {"esc"}, false},
  };
  for (const Case& c : cases) {
    CModelessDlg dlg;
    dlg.m_bTakeEscape = c.takeEscape;
    ASSERT_TRUE(dlg.Create(IDD_MODELESS));
    EXPECT_FALSE(dlg.IsModal());
    ASSERT_TRUE(dlg.IsWindowVisible());
    HWND edit = ::GetDlgItem(dlg.m_hWnd, IDC_EDIT);
    ::PostMessageA(edit, WM_KEYDOWN, c.key, 1);
    ::PostMessageA(dlg.m_hWnd, WM_NULL, 0, 0);
    // The wait ends once the expected number of events has arrived or 5 s have passed.
    PumpUntil([&] { return dlg.m_seen.size() >= c.seen.size(); });
    DWORD settle = GetTickCount();  // let any further reaction happen
    // A further 100 ms of pumping lets any extra reaction show up as an unexpected event.
    PumpUntil([&] { return GetTickCount() - settle > 100; });
    EXPECT_EQ(dlg.m_seen, c.seen);
    EXPECT_EQ(!dlg.IsWindowVisible(), c.hidden);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));  // ending a modeless dialog hides it
    dlg.DestroyWindow();
  }
}

TEST_F(DialogTest, HooksAnswerAndRecordMessageBoxes) {
  // The scripted answer is used by the first box only; later boxes get their defaults.
  AfxTestPushBoxAnswer(IDNO);
  EXPECT_EQ(AfxMessageBox("\xCC\xE1\xCA\xBE", MB_YESNO | MB_ICONQUESTION), IDNO);  // "提示"
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // Without a scripted answer a box takes its default button.
  struct Case {
    UINT type;
    int answer;
  } cases[] = {{MB_OK, IDOK},
               {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
               {MB_YESNO | MB_DEFBUTTON2, IDNO},
               {MB_YESNOCANCEL, IDYES},
               {MB_RETRYCANCEL, IDRETRY}};
  for (const Case& c : cases) EXPECT_EQ(wnd.MessageBox("text", "caption", c.type), c.answer);
  EXPECT_EQ(AfxShowMessageBox(nullptr, "skin", "\xBE\xAF\xB8\xE6", MB_OK), IDOK);  // "警告"

  std::vector<tagAfxBoxRecord> boxes = AfxTestGetBoxes();
  // 1 AfxMessageBox + 5 MessageBox calls + 1 AfxShowMessageBox make 7 records.
  ASSERT_EQ(boxes.size(), 7u);
  EXPECT_STREQ(boxes[0].text, "\xCC\xE1\xCA\xBE");
  // AfxMessageBox takes no caption argument, so the caption recorded here is the one it supplies.
  EXPECT_STREQ(boxes[0].caption, "VeskAfxTest");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[0].answer, IDNO);
  EXPECT_EQ(boxes[1].hWndOwner, wnd.m_hWnd);
  EXPECT_STREQ(boxes[1].caption, "caption");
  EXPECT_STREQ(boxes[6].caption, "\xBE\xAF\xB8\xE6");
  wnd.DestroyWindow();
}

TEST_F(DialogTest, HooksScriptFileColourAndFolderDialogs) {
  // "墊" ends with the byte '|': the filter's text must not split there.
  const char* filter = "\x89\x7C (*.txt)|*.txt|All (*.*)|*.*||";
  // The file name's first character is a double-byte character whose trail byte equals '\\'
  // (0x5C). GetFileName and GetFolderPath must split only at the real separator.
  AfxTestPushFileResult(true, "C:\\dir\\\x8A\x5C" "file.log");
  CFileDialog open(TRUE, "txt", nullptr, OFN_HIDEREADONLY, filter);
  // The separators are turned into NULs, so reading the filter as a C string stops after the first
  // part.
  EXPECT_STREQ(open.m_ofn.lpstrFilter, "\x89\x7C (*.txt)");
  ASSERT_EQ(open.DoModal(), IDOK);
  EXPECT_STREQ(open.GetPathName(), "C:\\dir\\\x8A\x5C" "file.log");
  EXPECT_STREQ(open.GetFileName(), "\x8A\x5C" "file.log");
  EXPECT_STREQ(open.GetFileExt(), "log");
  EXPECT_STREQ(open.GetFolderPath(), "C:\\dir");

  CFileDialog save(FALSE, nullptr, "keep.txt");
  // With nothing scripted, the dialog is recorded as unanswered and returns IDCANCEL.
  EXPECT_EQ(save.DoModal(), IDCANCEL);  // nothing scripted: cancelled, never shown

  AfxTestPushColorResult(true, RGB(1, 2, 3));
  CColorDialog color(RGB(2, 0, 0));
  ASSERT_EQ(color.DoModal(), IDOK);
  EXPECT_EQ(color.GetColor(), RGB(1, 2, 3));
  AfxTestPushColorResult(false, 0);
  // The scripted false makes this dialog return IDCANCEL.
  EXPECT_EQ(CColorDialog().DoModal(), IDCANCEL);

  CString folder("unchanged");
  AfxTestPushFolderResult(true, "D:\\\xCA\xD5\xB5\xBD");  // "收到"
  EXPECT_TRUE(AfxBrowseForFolder(nullptr, "\xC7\xEB\xD1\xA1\xD4\xF1", folder));
  EXPECT_STREQ(folder, "D:\\\xCA\xD5\xB5\xBD");
  // With no scripted result, AfxBrowseForFolder returns false and leaves folder as it was.
  EXPECT_FALSE(AfxBrowseForFolder(nullptr, "again", folder));
  EXPECT_STREQ(folder, "D:\\\xCA\xD5\xB5\xBD");

  std::vector<tagAfxDialogRecord> dialogs = AfxTestGetDialogs();
  // The six records are open, save, two colour dialogs and two folder browses, in call order.
  ASSERT_EQ(dialogs.size(), 6u);
  EXPECT_EQ(dialogs[0].kind, tagAfxDialogRecord::OpenFile);
  // The record keeps the '|' separators; the double '|' that ends the filter appears as a single
  // one.
  EXPECT_STREQ(dialogs[0].filter, "\x89\x7C (*.txt)|*.txt|All (*.*)|*.*|");
  EXPECT_TRUE(dialogs[0].answered);
  EXPECT_EQ(dialogs[1].kind, tagAfxDialogRecord::SaveFile);
  EXPECT_STREQ(dialogs[1].initial, "keep.txt");
  EXPECT_FALSE(dialogs[1].answered);
  // The initial colour RGB(2,0,0) is the COLORREF 0x000002, recorded as six hex digits.
  EXPECT_STREQ(dialogs[2].initial, "000002");
  EXPECT_EQ(dialogs[4].kind, tagAfxDialogRecord::Folder);
  EXPECT_STREQ(dialogs[4].title, "\xC7\xEB\xD1\xA1\xD4\xF1");
  // The second folder browse had no scripted result.
  EXPECT_FALSE(dialogs[5].answered);
}

}  // namespace
