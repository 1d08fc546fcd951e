/*
 * Drives the skin functions, the GIF control and the skinned tab control against real windows
 * under Wine. Each test gets a fresh visible host window and cleared class-layer test hooks. Skin
 * records made by the functions stay for the process, so each test makes its own windows.
 */
#include <AfxTestHooks.h>
#include <VeskAfx.h>
#include <gtest/gtest.h>

#include <string>

#include "CGifCtrl.h"
#include "CSkinTabCtrl.h"
#include "OrnalSkin.h"
#include "WindowDriver.h"

namespace {

// The source tree seen from Wine (drive Z: is the root of the host).
std::string TestData(const char* name) {
  // A data directory /d and the name x.gif give Z:\d\x.gif.
  std::string path = std::string("Z:") + ORNAL_TEST_DATA + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

class OrnalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxTestHooksEnable(true);
    // Reset drops box answers and recorded boxes from an earlier test.
    AfxTestHooksReset();
    // A visible pop-up parent for the children each test makes; TearDown destroys it.
    m_host = ::CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 10, 10, 400, 200,
                               nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    ::DestroyWindow(m_host);
    AfxTestHooksEnable(false);
  }
  HWND m_host = nullptr;
};

TEST_F(OrnalTest, SkinCallsAreRecordedPerWindow) {
  char cls[32] = {0};
  int kind = 0;
  EXPECT_FALSE(dsSkinGetWindowSkin(m_host, &kind, cls, sizeof cls));
  ASSERT_TRUE(dsSkinWindowEx(m_host, SKIN_KIND_EDIT, "PersonEdit", 0));
  ASSERT_TRUE(dsSkinGetWindowSkin(m_host, &kind, cls, sizeof cls));
  // 107 is SKIN_KIND_EDIT, read back as the value recorded.
  EXPECT_EQ(kind, 107);
  EXPECT_STREQ(cls, "PersonEdit");
  EXPECT_FALSE(dsSkinWindowEx(nullptr, 100, nullptr, 0));

  // Items 101 to 103 become visible. Hiding 102 alone leaves 101 and 103 visible.
  ASSERT_TRUE(dsSkinSetDrawItemVisible(m_host, 101, 103, TRUE, FALSE));
  EXPECT_TRUE(dsSkinIsDrawItemVisible(m_host, 102));
  ASSERT_TRUE(dsSkinSetDrawItemVisible(m_host, 102, 102, FALSE, TRUE));
  EXPECT_FALSE(dsSkinIsDrawItemVisible(m_host, 102));
  EXPECT_TRUE(dsSkinIsDrawItemVisible(m_host, 103));

  // The colour values come back as stored, a negative one included.
  dsSkinAdjustColor(10, -20, 30);
  int h = 0, s = 0, l = 0;
  dsSkinGetColor(&h, &s, &l);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(s, -20);
  EXPECT_EQ(l, 30);
}

TEST_F(OrnalTest, AWindowMarkedNoSkinIsLeftAlone) {
  ::SetPropA(m_host, "#2008_dskin_set_this_hwnd_no_skin", m_host);
  EXPECT_FALSE(dsSkinWindowEx(m_host, SKIN_KIND_DIALOG, "chatdialog", 0));
  int kind = 0;
  EXPECT_FALSE(dsSkinGetWindowSkin(m_host, &kind, nullptr, 0));
  ::RemovePropA(m_host, "#2008_dskin_set_this_hwnd_no_skin");
  EXPECT_TRUE(dsSkinWindowEx(m_host, SKIN_KIND_DIALOG, "chatdialog", 0));
  // dsSkinSetNoSkin marks it the same way, until it is cleared.
  HWND button = ::CreateWindowExA(0, "BUTTON", "b", WS_CHILD, 0, 0, 20, 20, m_host, nullptr, nullptr, nullptr);
  ASSERT_TRUE(dsSkinSetNoSkin(button, TRUE));
  // A class that would attach the previous-page painter is refused while the mark is on.
  EXPECT_FALSE(dsSkinWindowEx(button, SKIN_KIND_BUTTON, "histroy_btn_left", 0));
  EXPECT_FALSE(dsSkinGetWindowSkin(button, &kind, nullptr, 0));
  ASSERT_TRUE(dsSkinSetNoSkin(button, FALSE));
  EXPECT_TRUE(dsSkinWindowEx(button, SKIN_KIND_BUTTON, "histroy_btn_left", 0));
  ::DestroyWindow(button);
}

// A skinned window's children are skinned with it, each by its own kind,
// unless the no-skin property keeps one off or it has a skin already; one
// that took its parent's skin is known for it after a skin of its own.
TEST_F(OrnalTest, TheChildrenOfASkinnedWindowTakeTheSkinUnlessMarked) {
  // Children are hidden: only the skin records are checked.
  auto child = [&](const char* cls, DWORD style) {
    return ::CreateWindowExA(0, cls, "c", WS_CHILD | style, 0, 0, 20, 20, m_host, nullptr, nullptr, nullptr);
  };
  HWND button = child("BUTTON", BS_PUSHBUTTON), check = child("BUTTON", BS_AUTOCHECKBOX),
       picture = child("STATIC", 0), marked = child("STATIC", 0), skinned = child("EDIT", 0),
       reskinned = child("STATIC", 0);
  // The order matters. marked and skinned are set up before the host is skinned; reskinned gets
  // its own skin afterwards.
  ASSERT_TRUE(dsSkinSetNoSkin(marked, TRUE));
  ASSERT_TRUE(dsSkinWindowEx(skinned, SKIN_KIND_EDIT, "PersonEdit", 0));
  ASSERT_TRUE(dsSkinWindowEx(m_host, SKIN_KIND_DIALOG, "chatdialog", 0));
  ASSERT_TRUE(dsSkinWindowEx(reskinned, SKIN_KIND_STATIC, "linkstatic", 0));
  const struct {
    HWND window;
    BOOL skinned;
    int kind;
    const char* skinClass;
    BOOL withParent;
  } cases[] = {{button, TRUE, SKIN_KIND_BUTTON, "", TRUE},
               {check, TRUE, SKIN_KIND_CHECKBOX, "", TRUE},
               {picture, TRUE, SKIN_KIND_STATIC, "", TRUE},
               {marked, FALSE, 0, "", FALSE},
               {skinned, TRUE, SKIN_KIND_EDIT, "PersonEdit", FALSE},
               {reskinned, TRUE, SKIN_KIND_STATIC, "linkstatic", TRUE}};
  for (const auto& c : cases) {
    int kind = 0;
    char cls[32] = "";
    // A window that was never skinned writes nothing, so kind stays 0 and the class stays empty.
    EXPECT_EQ(c.skinned, dsSkinGetWindowSkin(c.window, &kind, cls, sizeof cls)) << c.kind;
    EXPECT_EQ(c.kind, kind);
    EXPECT_STREQ(c.skinClass, cls);
    EXPECT_EQ(c.withParent, dsSkinIsSkinnedWithParent(c.window)) << c.kind << " " << c.skinClass;
  }
  // A window skinned directly never counts as skinned with its parent.
  EXPECT_FALSE(dsSkinIsSkinnedWithParent(m_host));
  for (HWND h : {button, check, picture, marked, skinned, reskinned}) ::DestroyWindow(h);
}

TEST_F(OrnalTest, ASplitButtonsDropDownPartTellsItsParent) {
  HWND button = ::CreateWindowExA(0, "BUTTON", "send", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 24, m_host,
                                  reinterpret_cast<HMENU>(77), nullptr, nullptr);
  ASSERT_TRUE(dsSkinWindowEx(button, SKIN_KIND_SPLITBUTTON, "splitbutton_send", 0));
  ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(95, 12));
  MSG msg;
  // The filter takes only the drop-down message posted to the host.
  ASSERT_TRUE(::PeekMessageA(&msg, m_host, 0xBBE, 0xBBE, PM_REMOVE));  // posted at once
  EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(button));
  // The rest of the button is an ordinary button: no drop-down.
  ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 12));
  ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(20, 12));
  EXPECT_FALSE(::PeekMessageA(&msg, m_host, 0xBBE, 0xBBE, PM_REMOVE));
  ::DestroyWindow(button);
}

TEST_F(OrnalTest, MessageBoxesGoThroughTheClassLayerHook) {
  // The hook answers the next box with IDNO, and the call returns that answer.
  AfxTestPushBoxAnswer(IDNO);
  EXPECT_EQ(dsSkinMessageBox(m_host, "\xB4\xED\xCE\xF3", "\xBE\xAF\xB8\xE6", MB_YESNO | MB_ICONSTOP),
            IDNO);  // 错误 / 警告
  auto boxes = AfxTestGetBoxes();
  // Exactly one box is recorded, with owner, text, caption and type as passed.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].hWndOwner, m_host);
  EXPECT_EQ(boxes[0].text, "\xB4\xED\xCE\xF3");
  EXPECT_EQ(boxes[0].caption, "\xBE\xAF\xB8\xE6");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONSTOP));
}

TEST_F(OrnalTest, GifControlPlaysAnimatedPicturesAndKeepsItsLink) {
  CGifCtrl gif;
  ASSERT_TRUE(gif.Create(CRect(7, 32, 335, 95), CWnd::FromHandle(m_host), 1020));
  EXPECT_EQ(::GetDlgCtrlID(gif.GetSafeHwnd()), 1020);
  // A missing file fails, but the link is kept.
  EXPECT_FALSE(gif.AddAdvertInfo(TestData("missing.gif").c_str(), "http://127.0.0.1/"));
  EXPECT_EQ(gif.GetLink(), "http://127.0.0.1/");
  gif.Play();
  // With no picture, Play does not start playing.
  EXPECT_FALSE(gif.IsPlaying());

  ASSERT_TRUE(gif.AddAdvertInfo(TestData("two_frames.gif").c_str(), "http://127.0.0.1/home"));
  // The test picture has two frames, so Play arms the frame timer.
  EXPECT_EQ(gif.GetFrameCount(), 2);
  gif.Play();
  EXPECT_TRUE(gif.IsPlaying());
  // Messages are pumped so the control paints before the screenshot.
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(m_host, "ornal_gif_ctrl");
}

TEST_F(OrnalTest, ATabShowsOnlyItsCurrentPageAndHidesTheOneItReplaced) {
  CSkinTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 150), CWnd::FromHandle(m_host), 5));
  CWnd pages[3];
  for (CWnd& page : pages) {
    HWND h = ::CreateWindowExA(0, "BUTTON", "page", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, tab.m_hWnd, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(page.Attach(h));
  }
  // Inserting returns each page's index; only the first page is shown.
  ASSERT_EQ(0, tab.InsertPage(&pages[0], "one"));
  ASSERT_EQ(1, tab.InsertPage(&pages[1], "two"));
  EXPECT_TRUE(pages[0].IsWindowVisible());
  EXPECT_FALSE(pages[1].IsWindowVisible());
  // The current tab swaps its page: the earlier one goes, with the focus it had.
  ::SetFocus(pages[0].m_hWnd);
  // Replacing the current tab's page hides the page it replaced, and moves the focus that page had
  // to the tab control.
  ASSERT_TRUE(tab.ChangePage(&pages[2], "three"));
  EXPECT_FALSE(pages[0].IsWindowVisible());
  EXPECT_FALSE(pages[1].IsWindowVisible());
  EXPECT_TRUE(pages[2].IsWindowVisible());
  EXPECT_EQ(tab.m_hWnd, ::GetFocus());
  EXPECT_EQ(&pages[2], tab.GetActivePage());
  // Detaching before destroying leaves the CWnd objects without handles when they leave scope.
  for (CWnd& page : pages) ::DestroyWindow(page.Detach());
}

}  // namespace
