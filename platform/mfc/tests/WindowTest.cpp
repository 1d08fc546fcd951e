// Windows of the layer: message-map dispatch (ranges, inheritance, registered
// messages, reflection to controls), exceptions in handlers, and the handle
// map around WM_NCDESTROY.
#include <VeskAfx.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"

namespace {

// Records the handler calls in order. The fixture's SetUp and CreateTestWindow clear it so each
// check sees only its own calls.
std::vector<std::string> g_calls;

// The id is assigned by the system at run time, so the map matches it through
// ON_REGISTERED_MESSAGE against this variable.
const UINT WM_TEST_REGISTERED = ::RegisterWindowMessageA("VeskAfxTestRegistered");

// A base window with a few entries; the derived window overrides one of them.
class CBaseWnd : public CWnd {
 public:
  CString m_strLast;

 protected:
  afx_msg void OnBaseCommand() { g_calls.push_back("base 10"); }
  afx_msg void OnShared() { g_calls.push_back("base 11"); }
  afx_msg LRESULT OnUser1(WPARAM w, LPARAM) {
    g_calls.push_back("base user1 " + std::to_string(w));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// Command 11 is mapped here and again in CTestWnd. Command 10 and WM_USER + 1 are reached only
// through this base map.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
  ON_COMMAND(10, OnBaseCommand)
  ON_COMMAND(11, OnShared)
  ON_MESSAGE(WM_USER + 1, OnUser1)
END_MESSAGE_MAP()

class CReflectingButton : public CButton {
 public:
  // Counts reflected BN_DOUBLECLICKED notifications and DrawItem calls.
  int m_nReflected = 0;
  int m_nDrawn = 0;
  void DrawItem(LPDRAWITEMSTRUCT) override { ++m_nDrawn; }

 protected:
  afx_msg void OnReflectedClick() { ++m_nReflected; }
  DECLARE_MESSAGE_MAP()
};

// Only BN_DOUBLECLICKED is reflected. Other notifications from this button go on to the parent's
// map.
BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
  ON_CONTROL_REFLECT(BN_DOUBLECLICKED, OnReflectedClick)
END_MESSAGE_MAP()

// A static control that picks its own colours through reflection.
class CColouredStatic : public CStatic {
 public:
  // Starts at 99 so a test can tell whether CtlColor ran and which kind of message it got.
  UINT m_nKind = 99;
  HBRUSH m_hBrush = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));

 protected:
  // The reflected colour handler records the kind, sets red text on the caller's DC and returns
  // its own brush. The test then reads the colour back from that DC.
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) {
    m_nKind = nCtlColor;
    pDC->SetTextColor(RGB(255, 0, 0));
    return m_hBrush;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouredStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// A parent that colours its edit controls itself.
class CColouringWnd : public CWnd {
 public:
  UINT m_nKind = 99;

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Only edit colouring is answered here. Other kinds go to CWnd::OnCtlColor, which the test
    // expects to pass them back to the control's reflected handler.
    if (nCtlColor != CTLCOLOR_EDIT) return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
    m_nKind = nCtlColor;
    return static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouringWnd, CWnd)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class CTestWnd : public CBaseWnd {
 public:
  bool m_bPostNcDestroy = false;
  bool m_bCreated = false;
  int m_nHotKey = 0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    m_bCreated = true;
    // Calls the base so creation goes on normally after the flag is set.
    return CBaseWnd::OnCreate(cs);
  }
  afx_msg void OnDerivedShared() { g_calls.push_back("derived 11"); }
  // One handler serves ids 100–110 and receives the id that was sent.
  afx_msg void OnRange(UINT id) { g_calls.push_back("range " + std::to_string(id)); }
  afx_msg void OnChange() { g_calls.push_back("change 20"); }
  afx_msg void OnClicked() { g_calls.push_back("clicked 21"); }
  afx_msg void OnClick(NMHDR* hdr, LRESULT* result) {
    g_calls.push_back("notify " + std::to_string(hdr->idFrom));
    *result = 7;
  }
  afx_msg void OnNotifyRange(UINT id, NMHDR*, LRESULT* result) {
    g_calls.push_back("notify range " + std::to_string(id));
    *result = 8;
  }
  // Returns lParam + 1, so sending 41 gives 42.
  afx_msg LRESULT OnRegistered(WPARAM, LPARAM l) {
    g_calls.push_back("registered");
    return l + 1;
  }
  afx_msg void OnThrow() { throw std::runtime_error("handler failed"); }
  afx_msg LRESULT OnThrowText(WPARAM, LPARAM) { throw "text thrown"; }
  afx_msg void OnHotKey(UINT id, UINT, UINT) { m_nHotKey = static_cast<int>(id); }
  afx_msg void OnSize(UINT, int cx, int) { g_calls.push_back("size " + std::to_string(cx)); }
  // Only records the call. The objects live on the stack, so nothing is deleted here.
  void PostNcDestroy() override { m_bPostNcDestroy = true; }
  DECLARE_MESSAGE_MAP()
};

// Lookup tries this map first and then CBaseWnd's. That makes "derived 11" win over "base 11",
// while 10 still reaches the base.
BEGIN_MESSAGE_MAP(CTestWnd, CBaseWnd)
  ON_WM_CREATE()
  ON_COMMAND(11, OnDerivedShared)
  ON_COMMAND_RANGE(100, 110, OnRange)
  ON_EN_CHANGE(20, OnChange)
  ON_BN_CLICKED(21, OnClicked)
  ON_NOTIFY(NM_CLICK, 30, OnClick)
  ON_NOTIFY_RANGE(NM_DBLCLK, 40, 49, OnNotifyRange)
  ON_REGISTERED_MESSAGE(WM_TEST_REGISTERED, OnRegistered)
  ON_MESSAGE(WM_USER + 2, OnThrowText)
  ON_COMMAND(99, OnThrow)
  ON_WM_HOTKEY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

}  // namespace

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
  }
  CLogCapture m_log;
};

namespace {

HWND CreateTestWindow(CTestWnd& wnd) {
  EXPECT_TRUE(wnd.CreateEx(0, nullptr, "test", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  // Creation sends a WM_SIZE that OnSize logs, so the log is cleared to give each test an empty
  // start.
  g_calls.clear();  // creation's own WM_SIZE
  return wnd.m_hWnd;
}

// The tests pass the desktop as hwndFrom, a window that has no object in the layer.
NMHDR Notify(HWND from, UINT id, UINT code) {
  NMHDR hdr{};
  hdr.hwndFrom = from;
  hdr.idFrom = id;
  hdr.code = code;
  return hdr;
}

}  // namespace

// The range bounds are inclusive, so 100 and 110 match and 111 does not. EN_UPDATE has no entry
// for control 20.
TEST_F(WindowTest, CommandsFindTheMostDerivedEntryThenTheBaseAndRanges) {
  CTestWnd wnd;
  HWND h = CreateTestWindow(wnd);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(wnd.m_bCreated);

  struct Case {
    WPARAM wParam;
    const char* expected;  // null: no handler
  } cases[] = {
      {MAKEWPARAM(10, 0), "base 10"},
      {MAKEWPARAM(11, 0), "derived 11"},
      {MAKEWPARAM(11, 1), "derived 11"},  // an accelerator is a command
      {MAKEWPARAM(100, 0), "range 100"},
      {MAKEWPARAM(105, 0), "range 105"},
      {MAKEWPARAM(110, 0), "range 110"},
      {MAKEWPARAM(111, 0), nullptr},
      {MAKEWPARAM(20, EN_CHANGE), "change 20"},
      {MAKEWPARAM(20, EN_UPDATE), nullptr},
      {MAKEWPARAM(21, BN_CLICKED), "clicked 21"},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    // Control notifications come from a control: a window of no object will do.
    bool fromControl = LOWORD(c.wParam) == 20 || LOWORD(c.wParam) == 21;
    ::SendMessageA(h, WM_COMMAND, c.wParam, fromControl ? reinterpret_cast<LPARAM>(GetDesktopWindow()) : 0);
    if (c.expected) {
      ASSERT_EQ(g_calls.size(), 1u) << LOWORD(c.wParam);
      EXPECT_EQ(g_calls[0], c.expected);
    } else {
      EXPECT_TRUE(g_calls.empty()) << LOWORD(c.wParam) << " " << g_calls[0];
    }
  }

  g_calls.clear();
  NMHDR click = Notify(GetDesktopWindow(), 30, NM_CLICK);
  // Id 44 lies inside the 40–49 range, so the range handler answers with 8. Id 50 lies outside, so
  // WM_NOTIFY returns 0 and nothing is logged.
  EXPECT_EQ(::SendMessageA(h, WM_NOTIFY, 30, reinterpret_cast<LPARAM>(&click)), 7);
  NMHDR dbl = Notify(GetDesktopWindow(), 44, NM_DBLCLK);
  EXPECT_EQ(::SendMessageA(h, WM_NOTIFY, 44, reinterpret_cast<LPARAM>(&dbl)), 8);
  NMHDR other = Notify(GetDesktopWindow(), 50, NM_DBLCLK);
  EXPECT_EQ(::SendMessageA(h, WM_NOTIFY, 50, reinterpret_cast<LPARAM>(&other)), 0);
  EXPECT_EQ(::SendMessageA(h, WM_TEST_REGISTERED, 0, 41), 42);
  ::SendMessageA(h, WM_USER + 1, 5, 0);
  ::SendMessageA(h, WM_HOTKEY, 3, MAKELPARAM(MOD_CONTROL, 'Q'));
  // The hotkey handler receives the id from wParam.
  EXPECT_EQ(wnd.m_nHotKey, 3);
  // Resizing to width 123 sends WM_SIZE, which logs "size 123", and wndTopMost sets WS_EX_TOPMOST.
  wnd.SetWindowPos(&CWnd::wndTopMost, 0, 0, 123, 50, SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOPMOST);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"notify 30", "notify range 44", "registered", "base user1 5",
                                                "size 123"}));
}

TEST_F(WindowTest, ControlsGetTheirReflectedNotificationsAndOwnerDrawing) {
  CTestWnd parent;
  HWND h = CreateTestWindow(parent);
  CReflectingButton button;
  // BS_OWNERDRAW is needed for WM_DRAWITEM to reach the button's DrawItem.
  ASSERT_TRUE(button.Create("b", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 20, 20), &parent, 21));

  // BN_DOUBLECLICKED is taken by the button's reflected entry; BN_CLICKED
  // has none there and reaches the parent's map.
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(21, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
  EXPECT_EQ(button.m_nReflected, 1);
  EXPECT_TRUE(g_calls.empty());
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(21, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
  EXPECT_EQ(g_calls, std::vector<std::string>{"clicked 21"});

  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = 21;
  dis.hwndItem = button.m_hWnd;
  dis.hDC = ::GetDC(h);
  // The parent hands WM_DRAWITEM for control 21 to the button's DrawItem and returns TRUE.
  EXPECT_EQ(::SendMessageA(h, WM_DRAWITEM, 21, reinterpret_cast<LPARAM>(&dis)), TRUE);
  ::ReleaseDC(h, dis.hDC);
  EXPECT_EQ(button.m_nDrawn, 1);
}

TEST_F(WindowTest, AnExceptionInAHandlerIsLoggedAndTheProgramGoesOn) {
  CTestWnd wnd;
  HWND h = CreateTestWindow(wnd);
  EXPECT_EQ(::SendMessageA(h, WM_COMMAND, MAKEWPARAM(99, 0), 0), 0);
  EXPECT_EQ(::SendMessageA(h, WM_USER + 2, 0, 0), 0);
  EXPECT_TRUE(m_log.Has("afx", {"exception in", "handler failed"})) << m_log.Lines();
  EXPECT_TRUE(m_log.Has("afx", {"exception in", "text thrown"})) << m_log.Lines();
  // The window still works.
  ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(10, 0), 0);
  EXPECT_EQ(g_calls, std::vector<std::string>{"base 10"});
}

TEST_F(WindowTest, NcDestroyDetachesTheObjectAndClearsTheMainWindow) {
  int permanentBefore = 0, tempBefore = 0;
  AfxGetHandleMapCounts(&permanentBefore, &tempBefore);
  HWND h = nullptr, hChild = nullptr;
  {
    CTestWnd wnd;
    h = CreateTestWindow(wnd);
    CEdit edit;
    hChild = ::CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 50, 20, h, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ASSERT_TRUE(edit.SubclassDlgItem(5, &wnd));
    // SubclassDlgItem attaches the existing child, so both objects are now permanent map entries
    // (the +2 at 919).
    EXPECT_EQ(CWnd::FromHandlePermanent(hChild), &edit);
    EXPECT_EQ(CWnd::FromHandle(h), &wnd);
    AfxGetApp()->m_pMainWnd = &wnd;

    int permanent = 0;
    AfxGetHandleMapCounts(&permanent, nullptr);
    EXPECT_EQ(permanent, permanentBefore + 2);

    // Destroying the parent also destroys the child. WM_NCDESTROY detaches both objects, clears
    // their m_hWnd, calls PostNcDestroy and clears m_pMainWnd, which pointed at wnd.
    wnd.DestroyWindow();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(edit.m_hWnd, nullptr);
    EXPECT_TRUE(wnd.m_bPostNcDestroy);
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hChild), nullptr);
  }
  int permanentAfter = 0;
  AfxGetHandleMapCounts(&permanentAfter, nullptr);
  // Leaving the scope leaves the permanent map at its starting count, so no entry outlives its
  // object.
  EXPECT_EQ(permanentAfter, permanentBefore);

  // An object that dies before its window takes the window with it.
  HWND orphan = nullptr;
  {
    // The object is destroyed while still attached, and its destructor takes the window down with
    // it.
    CTestWnd wnd;
    orphan = CreateTestWindow(wnd);
  }
  EXPECT_FALSE(::IsWindow(orphan));
  AfxGetHandleMapCounts(&permanentAfter, nullptr);
  EXPECT_EQ(permanentAfter, permanentBefore);

  // Windows without an object get temporary ones until the map is emptied.
  HWND plain = ::CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CWnd* temp = CWnd::FromHandle(plain);
  ASSERT_NE(temp, nullptr);
  // A second lookup returns the same temporary object, but it never appears in the permanent map.
  EXPECT_EQ(CWnd::FromHandle(plain), temp);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  int tempCount = 0;
  AfxGetHandleMapCounts(nullptr, &tempCount);
  EXPECT_GE(tempCount, 1);
  CWnd::DeleteTempMap();
  AfxGetHandleMapCounts(nullptr, &tempCount);
  EXPECT_EQ(tempCount, 0);
  EXPECT_TRUE(::IsWindow(plain));  // temporaries never own their window
  ::DestroyWindow(plain);
}

TEST_F(WindowTest, PreTranslateMessageSeesMessagesOfChildWindowsFirst) {
  struct CFilterWnd : public CWnd {
    std::vector<UINT> seen;
    BOOL PreTranslateMessage(MSG* pMsg) override {
      if (pMsg->message == WM_KEYDOWN) {
        seen.push_back(static_cast<UINT>(pMsg->wParam));
        return pMsg->wParam == VK_ESCAPE;  // Esc is taken here
      }
      return FALSE;
    }
  };
  CFilterWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "filter", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 7));
  ::PostMessageA(edit.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  ::PostMessageA(edit.m_hWnd, WM_KEYDOWN, 'A', 0);
  ::PostMessageA(parent.m_hWnd, WM_NULL, 0, 0);
  // The WM_NULL is posted last so that three pumps handle exactly the three posted messages. Each
  // pump must return TRUE because no WM_QUIT is queued.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(AfxPumpMessage());
  // The parent's PreTranslateMessage saw both key messages, even though they were posted to the
  // child.
  EXPECT_EQ(parent.seen, (std::vector<UINT>{VK_ESCAPE, 'A'}));
  parent.DestroyWindow();
}

TEST_F(WindowTest, ProfileSettingsLiveUnderTheRegistryKey) {
  CWinApp* app = AfxGetApp();
  // With no registry key set, the default 5 comes back.
  EXPECT_EQ(app->GetProfileInt("Test", "Count", 5), 5u);  // no key set: the default
  app->SetRegistryKey("\xD3\xA6\xD3\xC3\xB3\xCC\xD0\xF2");  // "应用程序"
  // Removes what an earlier run wrote, so the next read gives the default again.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\\xD3\xA6\xD3\xC3\xB3\xCC\xD0\xF2");  // an earlier run's
  EXPECT_EQ(app->GetProfileInt("Test", "Count", 5), 5u);
  EXPECT_STREQ(app->m_pszRegistryKey, "\xD3\xA6\xD3\xC3\xB3\xCC\xD0\xF2");
  EXPECT_TRUE(app->WriteProfileInt("Test", "Count", 7));
  EXPECT_TRUE(app->WriteProfileString("Test", "Name", "\xCE\xD2"));
  EXPECT_EQ(app->GetProfileInt("Test", "Count", 5), 7u);
  EXPECT_STREQ(app->GetProfileString("Test", "Name"), "\xCE\xD2");
  EXPECT_STREQ(app->GetProfileString("Test", "Missing", "dflt"), "dflt");
  // Writing a null value deletes it, so the next read returns the supplied default.
  EXPECT_TRUE(app->WriteProfileString("Test", "Name", nullptr));
  EXPECT_STREQ(app->GetProfileString("Test", "Name", "gone"), "gone");
}

TEST_F(WindowTest, TheApplicationLoopDispatchesUntilWmQuitAndReturnsItsCode) {
  CTestWnd wnd;
  HWND h = CreateTestWindow(wnd);
  ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(10, 0), 0);
  ::PostQuitMessage(5);
  // Run dispatches the posted command, then stops at WM_QUIT and returns its exit code 5.
  EXPECT_EQ(AfxGetApp()->Run(), 5);
  EXPECT_EQ(g_calls, std::vector<std::string>{"base 10"});
}

TEST_F(WindowTest, ColourMessagesReachTheParentOrGoBackToTheControl) {
  CColouringWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "colours", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CColouredStatic label;
  ASSERT_TRUE(label.Create("x", WS_CHILD, CRect(0, 0, 20, 20), &parent, 3));
  HDC dc = ::GetDC(parent.m_hWnd);
  // WM_CTLCOLOREDIT: the parent's handler answers.
  LRESULT edit = ::SendMessageA(parent.m_hWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(label.m_hWnd));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(edit), ::GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(parent.m_nKind, static_cast<UINT>(CTLCOLOR_EDIT));
  // WM_CTLCOLORSTATIC: the parent passes it on and the control answers.
  LRESULT stat = ::SendMessageA(parent.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(label.m_hWnd));
  // For the static kind, the parent passes the message on and the label's reflected handler
  // answers with its own brush.
  EXPECT_EQ(reinterpret_cast<HBRUSH>(stat), label.m_hBrush);
  EXPECT_EQ(label.m_nKind, static_cast<UINT>(CTLCOLOR_STATIC));
  // The red text colour the label set stays on the DC that was passed in.
  EXPECT_EQ(::GetTextColor(dc), RGB(255, 0, 0));
  ::ReleaseDC(parent.m_hWnd, dc);
  parent.DestroyWindow();
}

namespace {

// Run-time classes declared outside the layer, as a library's are.
class CNamedButton : public CButton {
  // Declares a run-time class outside the layer; CPlainButton below inherits it without declaring
  // its own.
  DECLARE_DYNAMIC(CNamedButton)
};
IMPLEMENT_DYNAMIC(CNamedButton, CButton)

class CPlainButton : public CNamedButton {};  // declares nothing of its own

}  // namespace

TEST(RuntimeClass, ClassesAnswerForThemselvesAndTheirBases) {
  CNamedButton named;
  CPlainButton plain;
  CDialog dialog;
  const struct {
    const CCmdTarget* object;
    const char* name;
    std::vector<const CRuntimeClass*> kinds, notKinds;
  } cases[] = {
      {&named, "CNamedButton", {RUNTIME_CLASS(CNamedButton), RUNTIME_CLASS(CButton), RUNTIME_CLASS(CWnd),
                                RUNTIME_CLASS(CCmdTarget)}, {RUNTIME_CLASS(CDialog), RUNTIME_CLASS(CStatic), nullptr}},
      {&plain, "CNamedButton", {RUNTIME_CLASS(CNamedButton), RUNTIME_CLASS(CButton)}, {RUNTIME_CLASS(CEdit)}},
      {&dialog, "CDialog", {RUNTIME_CLASS(CDialog), RUNTIME_CLASS(CWnd)}, {RUNTIME_CLASS(CButton)}},
  };
  for (const auto& c : cases) {
    // CPlainButton declares nothing, so it reports CNamedButton's run-time class.
    // IsKindOf(nullptr) is expected to be false.
    EXPECT_STREQ(c.name, c.object->GetRuntimeClass()->m_lpszClassName);
    for (const CRuntimeClass* kind : c.kinds) EXPECT_TRUE(c.object->IsKindOf(kind)) << c.name << " " << kind->m_lpszClassName;
    for (const CRuntimeClass* kind : c.notKinds)
      EXPECT_FALSE(c.object->IsKindOf(kind)) << c.name << " " << (kind ? kind->m_lpszClassName : "null");
  }
  // The run-time class records the object size and the base-class link. CCmdTarget ends the chain
  // with no base.
  EXPECT_EQ(static_cast<int>(sizeof(CNamedButton)), RUNTIME_CLASS(CNamedButton)->m_nObjectSize);
  EXPECT_EQ(RUNTIME_CLASS(CButton), RUNTIME_CLASS(CNamedButton)->GetBaseClass());
  EXPECT_EQ(nullptr, RUNTIME_CLASS(CCmdTarget)->GetBaseClass());
}
