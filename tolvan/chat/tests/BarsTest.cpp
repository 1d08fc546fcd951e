// The two strips above a chat window's input, on their own under a plain
// window, and the skin guard: the tool bar's layout in both modes (group
// mode without shake, picture and capture) and what each button tells its
// owner; the font bar taking the saved font with its fallbacks (a face that
// is not installed, sizes outside 10..30), its changes posted to the owner
// and a cancelled colour dialog that changes nothing; the guard that keeps
// the skin engine off a window and leaves a mark it did not make.
#include <gtest/gtest.h>

#include <AfxTestHooks.h>

#include <string>
#include <vector>

#include "CChatToolBarDlg.h"
#include "CFontBarDlg.h"
#include "CNoSkinGuard.h"
#include "ChatMessages.h"
#include "ChatTestFixture.h"
#include "OrnalSkin.h"
#include "WindowDriver.h"

namespace chattest {
namespace {

#define TXT_SONGTI "\xCB\xCE\xCC\xE5"  // 宋体

class CRecordingSink : public IChatToolBarSink {
 public:
  std::vector<std::string> calls;
  void OnFontBtnChecked(int show) override { calls.push_back("font " + std::to_string(show)); }
  void OnExpressionBtnChecked() override { calls.push_back("emoticon"); }
  void OnShakeWndBtnChecked() override { calls.push_back("shake"); }
  void OnSendPicBtnChecked() override { calls.push_back("picture"); }
  void OnMusicBtnChecked() override { calls.push_back("music"); }
  void OnCutScreenBtnChecked() override { calls.push_back("capture"); }
  void OnMsgRecordBtnChecked() override { calls.push_back("history"); }
  void OnFontEffectBnClicked() override { calls.push_back("effect"); }
  void OnFormulaBtnChecked() override { calls.push_back("formula"); }
};

class BarsTest : public ChatWindowTest {
 protected:
  // A shown window that owns the bars, as a chat window does.
  void SetUp() override {
    ChatWindowTest::SetUp();
    ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(0), "bars", WS_POPUP | WS_VISIBLE, 20, 20, 600, 80, nullptr,
                                 nullptr));
  }
  void TearDown() override {
    m_owner.DestroyWindow();
    ChatWindowTest::TearDown();
  }

  // The bars' templates are the chat library's.
  static HINSTANCE Tolvan() { return ::GetModuleHandleA("Tolvan.dll"); }

  std::unique_ptr<CChatToolBarDlg> MakeToolBar(int mode) {
    std::unique_ptr<CChatToolBarDlg> bar(new CChatToolBarDlg(mode, nullptr));
    bar->SetToolBarSink(&m_sink);
    CAfxResourceScope tolvan(Tolvan());
    EXPECT_TRUE(bar->Create(CChatToolBarDlg::IDD, &m_owner));
    // As the chat windows place it: 5 pixels in, a strip 24 high.
    bar->SetWindowPos(nullptr, 5, 5, 560, 24, SWP_NOZORDER | SWP_NOACTIVATE);
    return bar;
  }

  std::unique_ptr<CFontBarDlg> MakeFontBar() {
    std::unique_ptr<CFontBarDlg> bar(new CFontBarDlg(nullptr));
    CAfxResourceScope tolvan(Tolvan());
    EXPECT_TRUE(bar->Create(CFontBarDlg::IDD, &m_owner));
    return bar;
  }

  void SaveFont(const std::string& face, uint8_t size, bool bold, bool italic, bool underline, uint32_t colour) {
    m_user.GetConfig()->get_moChatCfg()->set_TextChatFont(face, size, bold, italic, underline, colour);
  }

  // WM_FONT_CHANGED messages posted to the bars' owner, taken from its queue.
  int TakeFontChanges() {
    int count = 0;
    MSG msg;
    while (::PeekMessageA(&msg, m_owner.GetSafeHwnd(), WM_FONT_CHANGED, WM_FONT_CHANGED, PM_REMOVE)) ++count;
    return count;
  }

  static std::string Selected(HWND combo) {
    int index = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
    if (index < 0) return "(none)";
    char text[256] = "";
    if (::SendMessageA(combo, CB_GETLBTEXTLEN, index, 0) >= 255) return "(too long)";
    ::SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
  }

  CWnd m_owner;
  CRecordingSink m_sink;
};

// The buttons sit side by side from x = 2, 3 pixels apart, each at its own
// width; the first three at the top, the rest one pixel lower. The group
// window's bar has no shake, picture or capture button: its effect button
// follows the emoticon button. A new size lays them out again.
TEST_F(BarsTest, TheToolBarLaysItsButtonsOutSideBySideInBothModes) {
  struct Button {
    int id, y;
  };
  const struct {
    int mode;
    std::vector<Button> shown;
    std::vector<int> hidden;
  } cases[] = {
      {1,
       {{IDC_TOOL_FONT, 0}, {IDC_TOOL_EMOTICON, 0}, {IDC_TOOL_SHAKE, 0}, {IDC_TOOL_PICTURE, 1},
        {IDC_TOOL_CAPTURE, 1}, {IDC_TOOL_FORMULA, 1}, {IDC_TOOL_EFFECT, 1}, {IDC_TOOL_HISTORY, 1}},
       {IDC_TOOL_MUSIC}},
      {2,
       {{IDC_TOOL_FONT, 0}, {IDC_TOOL_EMOTICON, 0}, {IDC_TOOL_EFFECT, 1}, {IDC_TOOL_HISTORY, 1}},
       {IDC_TOOL_SHAKE, IDC_TOOL_PICTURE, IDC_TOOL_CAPTURE, IDC_TOOL_FORMULA, IDC_TOOL_MUSIC}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    std::unique_ptr<CChatToolBarDlg> bar = MakeToolBar(c.mode);
    HWND hWnd = bar->GetSafeHwnd();
    for (int pass = 0; pass < 2; ++pass) {
      int x = 2;
      for (const Button& b : c.shown) {
        HWND button = ::GetDlgItem(hWnd, b.id);
        EXPECT_TRUE(::IsWindowVisible(button)) << b.id;
        RECT at = ChildRect(button, hWnd), own;
        ::GetClientRect(button, &own);
        EXPECT_EQ(at.left, x) << "button " << b.id << " pass " << pass;
        EXPECT_EQ(at.top, b.y) << "button " << b.id;
        x += own.right + 3;
      }
      for (int id : c.hidden) EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hWnd, id))) << id;
      // Moved away, the buttons come back when the bar gets a new size.
      for (const Button& b : c.shown)
        ::SetWindowPos(::GetDlgItem(hWnd, b.id), nullptr, 200, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      bar->SetWindowPos(nullptr, 0, 0, 500, 24, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    bar->DestroyWindow();
  }
}

// Each button tells the owner; the font button asks to show the font bar
// and then to hide it; Enter and Escape in the bar do nothing.
TEST_F(BarsTest, EachToolBarButtonTellsTheOwner) {
  std::unique_ptr<CChatToolBarDlg> bar = MakeToolBar(1);
  HWND hWnd = bar->GetSafeHwnd();
  const struct {
    int id;
    const char* call;
  } presses[] = {
      {IDC_TOOL_FONT, "font 5"},         {IDC_TOOL_FONT, "font 0"},       {IDC_TOOL_FONT, "font 5"},
      {IDC_TOOL_EMOTICON, "emoticon"},   {IDC_TOOL_SHAKE, "shake"},       {IDC_TOOL_PICTURE, "picture"},
      {IDC_TOOL_CAPTURE, "capture"},     {IDC_TOOL_EFFECT, "effect"},     {IDC_TOOL_HISTORY, "history"},
      {IDC_TOOL_FORMULA, "formula"},
  };
  for (const auto& p : presses) {
    m_sink.calls.clear();
    testsupport::Click(::GetDlgItem(hWnd, p.id));
    EXPECT_EQ(m_sink.calls, std::vector<std::string>{p.call}) << p.id;
  }
  EXPECT_TRUE(bar->IsFontBarShown());
  // The music button has no handler; Enter and Escape leave the bar alone.
  m_sink.calls.clear();
  ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDC_TOOL_MUSIC, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(hWnd, IDC_TOOL_MUSIC)));
  ::SendMessageA(hWnd, WM_COMMAND, IDOK, 0);
  ::SendMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(m_sink.calls.empty());
  EXPECT_TRUE(::IsWindow(hWnd) && bar->IsWindowVisible());

  bar->SetEffectText("\xCB\xAE\xB2\xCA\xB5\xD7\xCE\xC6");  // 水彩底纹
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(hWnd, IDC_TOOL_EFFECT)), "\xCB\xAE\xB2\xCA\xB5\xD7\xCE\xC6");
  bar->DestroyWindow();
}

// The saved font as the bar shows it: a face that is not installed becomes
// 宋体; a size below 10 or above 30 becomes 10, 30 stays and leaves the size
// list without a selection; the sizes 10 to 29 in order.
TEST_F(BarsTest, TheFontBarTakesTheSavedFontWithItsFallbacks) {
  SaveFont("", 12, false, false, false, 0);
  std::unique_ptr<CFontBarDlg> probe = MakeFontBar();
  HWND faces = ::GetDlgItem(probe->GetSafeHwnd(), IDC_FONT_FACE);
  ASSERT_GT(::SendMessageA(faces, CB_GETCOUNT, 0, 0), 0) << "the installed families are listed";
  char installed[256] = "";
  ::SendMessageA(faces, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(installed));
  const std::string songti = Selected(faces);  // 宋体 when the system lists it, else none
  EXPECT_TRUE(songti == TXT_SONGTI || songti == "(none)") << songti;
  HWND sizes = ::GetDlgItem(probe->GetSafeHwnd(), IDC_FONT_SIZE);
  ASSERT_EQ(::SendMessageA(sizes, CB_GETCOUNT, 0, 0), 20);
  for (int i = 0; i < 20; ++i) {
    char text[8] = "";
    ::SendMessageA(sizes, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::string(text), std::to_string(10 + i));
  }
  probe->DestroyWindow();

  const struct {
    std::string face;
    uint8_t size;
    bool bold, italic, underline;
    std::string usedFace, shownFace;
    int usedSize;
    const char* shownSize;
  } cases[] = {
      {installed, 16, true, false, true, installed, installed, 16, "16"},
      {"No Such Face Here", 9, false, true, false, TXT_SONGTI, songti, 10, "10"},
      {"", 31, false, false, false, TXT_SONGTI, songti, 10, "10"},
      {installed, 30, false, false, false, installed, installed, 30, "(none)"},
      {installed, 10, false, false, false, installed, installed, 10, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face + " " + std::to_string(c.size));
    SaveFont(c.face, c.size, c.bold, c.italic, c.underline, 0x336699);
    std::unique_ptr<CFontBarDlg> bar = MakeFontBar();
    HWND hWnd = bar->GetSafeHwnd();
    EXPECT_EQ(bar->m_strFace, c.usedFace);
    EXPECT_EQ(bar->m_nSize, c.usedSize);
    EXPECT_EQ(bar->m_crColour, 0x336699u);
    EXPECT_EQ(Selected(::GetDlgItem(hWnd, IDC_FONT_FACE)), c.shownFace);
    EXPECT_EQ(Selected(::GetDlgItem(hWnd, IDC_FONT_SIZE)), c.shownSize);
    EXPECT_EQ(testsupport::IsChecked(::GetDlgItem(hWnd, IDC_FONT_BOLD)), c.bold);
    EXPECT_EQ(testsupport::IsChecked(::GetDlgItem(hWnd, IDC_FONT_ITALIC)), c.italic);
    EXPECT_EQ(testsupport::IsChecked(::GetDlgItem(hWnd, IDC_FONT_UNDERLINE)), c.underline);
    EXPECT_FALSE(bar->IsWindowVisible()) << "hidden until the owner shows it";
    EXPECT_EQ(TakeFontChanges(), 0) << "taking the saved font is no change";
    bar->DestroyWindow();
  }
}

// Every change the user makes is posted to the owner once; a cancelled
// colour dialog changes nothing and posts nothing; the colour already in
// use, chosen again, is a change.
TEST_F(BarsTest, FontBarChangesArePostedAndACancelledColourChangesNothing) {
  SaveFont("", 12, false, false, false, 0x000080);
  std::unique_ptr<CFontBarDlg> bar = MakeFontBar();
  HWND hWnd = bar->GetSafeHwnd();
  bar->ShowWindow(SW_SHOW);  // as the owner shows it
  TakeFontChanges();

  testsupport::Click(::GetDlgItem(hWnd, IDC_FONT_BOLD));
  EXPECT_TRUE(bar->m_bBold);
  EXPECT_EQ(TakeFontChanges(), 1);
  testsupport::Click(::GetDlgItem(hWnd, IDC_FONT_UNDERLINE));
  EXPECT_TRUE(bar->m_bUnderline);
  EXPECT_EQ(TakeFontChanges(), 1);
  HWND sizes = ::GetDlgItem(hWnd, IDC_FONT_SIZE);
  ::SendMessageA(sizes, CB_SETCURSEL, 12, 0);  // "22"
  ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDC_FONT_SIZE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
  EXPECT_EQ(bar->m_nSize, 22);
  EXPECT_EQ(TakeFontChanges(), 1);

  AfxTestHooksEnable(true);
  AfxTestHooksReset();
  HWND colour = ::GetDlgItem(hWnd, IDC_FONT_COLOUR);
  testsupport::Click(colour);  // nothing scripted: the dialog is cancelled
  EXPECT_EQ(bar->m_crColour, 0x000080u);
  EXPECT_EQ(TakeFontChanges(), 0);
  AfxTestPushColorResult(true, RGB(0, 0, 0x80));  // the colour in use
  testsupport::Click(colour);
  EXPECT_EQ(bar->m_crColour, RGB(0, 0, 0x80));
  EXPECT_EQ(TakeFontChanges(), 1);
  AfxTestPushColorResult(true, RGB(200, 10, 10));
  testsupport::Click(colour);
  EXPECT_EQ(bar->m_crColour, RGB(200, 10, 10));
  EXPECT_EQ(TakeFontChanges(), 1);
  std::vector<tagAfxDialogRecord> dialogs = AfxTestGetDialogs();
  AfxTestHooksReset();
  AfxTestHooksEnable(false);
  ASSERT_EQ(dialogs.size(), 3u);
  for (const tagAfxDialogRecord& d : dialogs) EXPECT_EQ(d.kind, tagAfxDialogRecord::Color);
  EXPECT_FALSE(dialogs[0].answered);
  bar->DestroyWindow();
}

// The guard marks a window for as long as it lives, and the skin engine
// leaves a marked window alone; a guard for a window marked already (by an
// outer guard, or by anybody) neither marks nor, when it goes, unmarks it.
TEST_F(BarsTest, TheSkinGuardKeepsTheSkinOffOnlyWhatItMarked) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "guarded", WS_CHILD, 0, 0, 10, 10, m_owner.GetSafeHwnd(),
                              nullptr));
  HWND hWnd = window.GetSafeHwnd();
  auto marked = [&] { return ::GetPropA(hWnd, NO_SKIN_PROPERTY) != nullptr; };
  {
    CNoSkinGuard outer(hWnd);
    EXPECT_EQ(outer.GetMarked(), hWnd);
    EXPECT_EQ(::GetPropA(hWnd, NO_SKIN_PROPERTY), static_cast<HANDLE>(hWnd));
    EXPECT_FALSE(dsSkinWindowEx(hWnd, SKIN_KIND_DIALOG, "childdialog", 0)) << "left unskinned";
    {
      CNoSkinGuard inner(hWnd);
      EXPECT_EQ(inner.GetMarked(), nullptr);
    }
    EXPECT_TRUE(marked()) << "the inner guard leaves the outer one's mark";
  }
  EXPECT_FALSE(marked());
  EXPECT_TRUE(dsSkinWindowEx(hWnd, SKIN_KIND_DIALOG, "childdialog", 0));

  ::SetPropA(hWnd, NO_SKIN_PROPERTY, hWnd);  // marked by somebody else
  {
    CNoSkinGuard guard(hWnd);
    EXPECT_EQ(guard.GetMarked(), nullptr);
  }
  EXPECT_TRUE(marked());
  ::RemovePropA(hWnd, NO_SKIN_PROPERTY);
  CNoSkinGuard none(nullptr);
  EXPECT_EQ(none.GetMarked(), nullptr);
  window.DestroyWindow();
}

}  // namespace
}  // namespace chattest
