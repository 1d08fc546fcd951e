// Chinese typed into the layer's text controls arrives whole: key events
// carrying Unicode characters (as a keyboard layout or an input method gives
// them), WM_IME_CHAR posted or sent, and WM_CHAR byte pairs sent.
#include <VeskAfx.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// "Hello 回声 café ü" in GBK, and the same as UTF-16.
const char* kTypedGbk = "Hello \xBB\xD8\xC9\xF9 caf\xA8\xA6 \xA8\xB9";
const wchar_t* kTypedWide = L"Hello \x56DE\x58F0 caf\x00E9 \x00FC";

// Runs the layer's own loop until cond holds or ms pass.
bool PumpUntil(const std::function<bool()>& cond, DWORD ms) {
  DWORD start = ::GetTickCount();
  for (;;) {
    MSG peek;
    while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
    if (cond()) return true;
    if (::GetTickCount() - start > ms) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

std::string TextOf(HWND h) {
  char buf[256] = "";
  ::GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

void TypeUnicode(const wchar_t* text) {
  for (const wchar_t* p = text; *p; ++p) {
    INPUT keys[2] = {};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wScan = *p;
    keys[0].ki.dwFlags = KEYEVENTF_UNICODE;
    keys[1] = keys[0];
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    ::SendInput(2, keys, sizeof(INPUT));
  }
}

// A subclass of another component's own, as skinned controls have.
LRESULT CALLBACK ForeignSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto old = reinterpret_cast<WNDPROC>(reinterpret_cast<LONG_PTR>(::GetPropA(h, "TypedTextTest.old")));
  return ::CallWindowProcA(old, h, m, w, l);
}

class TypedTextTest : public ::testing::TestWithParam<int> {
 protected:
  enum { LAYER_EDIT, LAYER_RICHEDIT, PLAIN_EDIT, FOREIGN_EDIT, PLAIN_RICHEDIT, KINDS };
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "typed text", WS_POPUP | WS_VISIBLE, 0, 0, 400, 120, nullptr, nullptr));
    CRect area(10, 10, 380, 40);
    switch (GetParam()) {
      case LAYER_EDIT:
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, area, &m_parent, 10));
        m_control = m_edit.GetSafeHwnd();
        break;
      case LAYER_RICHEDIT:
        ASSERT_TRUE(m_rich.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, area, &m_parent, 10));
        m_control = m_rich.GetSafeHwnd();
        break;
      default: {
        AfxInitRichEdit2();
        const char* cls = GetParam() == PLAIN_RICHEDIT ? "RichEdit20A" : "Edit";
        m_control = ::CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 370, 30,
                                      m_parent.GetSafeHwnd(), reinterpret_cast<HMENU>(10), nullptr, nullptr);
        ASSERT_NE(m_control, nullptr);
        if (GetParam() == FOREIGN_EDIT)
          ::SetPropA(m_control, "TypedTextTest.old",
                     reinterpret_cast<HANDLE>(::SetWindowLongPtrA(m_control, GWLP_WNDPROC,
                                                                  reinterpret_cast<LONG_PTR>(&ForeignSubclass))));
      }
    }
    ::SetForegroundWindow(m_parent.GetSafeHwnd());
    ::SetFocus(m_control);
  }
  void TearDown() override { m_parent.DestroyWindow(); }

  CWnd m_parent;
  CEdit m_edit;
  CRichEditCtrl m_rich;
  HWND m_control = nullptr;
};

TEST_P(TypedTextTest, UnicodeKeyEventsArriveAsGbk) {
  ASSERT_EQ(::GetFocus(), m_control);
  TypeUnicode(kTypedWide);
  EXPECT_TRUE(PumpUntil([&] { return TextOf(m_control) == kTypedGbk; }, 5000)) << TextOf(m_control);
}

// Posted, an input method's character passes the layer's loop; sent, it
// reaches the control's procedures only, which the program's rich edits
// always have the layer's in front of (a rich edit of no one's takes the
// bytes of a sent one one by one).
TEST_P(TypedTextTest, ImeCharactersArriveWholeWhetherPostedOrSent) {
  ::PostMessageA(m_control, WM_IME_CHAR, 0xBBD8, 1);  // 回
  PumpUntil([] { return false; }, 100);
  ::PostMessageA(m_control, WM_IME_CHAR, 'a', 1);
  ASSERT_TRUE(PumpUntil([&] { return TextOf(m_control) == "\xBB\xD8" "a"; }, 3000)) << TextOf(m_control);
  if (GetParam() != PLAIN_RICHEDIT) ::SendMessageA(m_control, WM_IME_CHAR, 0xC9F9, 1);  // 声
  const std::string expected = GetParam() != PLAIN_RICHEDIT ? "\xBB\xD8" "a" "\xC9\xF9" : "\xBB\xD8" "a";
  EXPECT_TRUE(PumpUntil([&] { return TextOf(m_control) == expected; }, 3000)) << TextOf(m_control);
}

INSTANTIATE_TEST_SUITE_P(Controls, TypedTextTest, ::testing::Range(0, 5));

// Byte pairs sent straight to a control the layer subclassed (no queue in
// between) are joined there.
TEST(TypedTextSentTest, CharacterPairsSentToLayerControlsAreJoined) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "typed text", WS_POPUP, 0, 0, 400, 120, nullptr, nullptr));
  CEdit edit;
  CRichEditCtrl rich;
  ASSERT_TRUE(edit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 300, 30), &parent, 10));
  ASSERT_TRUE(rich.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 40, 300, 70), &parent, 11));
  for (HWND h : {edit.GetSafeHwnd(), rich.GetSafeHwnd()}) {
    for (BYTE b : {0x48, 0xBB, 0xD8, 0xC9, 0xF9}) ::SendMessageA(h, WM_CHAR, b, 1);
    EXPECT_EQ(TextOf(h), "H\xBB\xD8\xC9\xF9");
  }
  parent.DestroyWindow();
}

}  // namespace
