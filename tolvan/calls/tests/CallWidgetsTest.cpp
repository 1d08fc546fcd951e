// The split button and the call tab dialog under Xvfb: the drop-down part
// sits over the button's right edge after every resize and its click tells
// the button's parent which button it was; the tab dialog appends and
// selects its three tabs, removes each by its title, fills itself with its
// tab bar and stays on Escape; both, the call pages and the appraisal dialog
// are run-time classes of their own.
// The video frame view draws bottom-up and top-down frames into a memory
// picture, again after the queue ran dry, and leaves its inset's corner.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CAudioPageDlg.h"
#include "CFriendWordsDlg.h"
#include "CSpliterButton.h"
#include "CTabDlg.h"
#include "CVideoPageDlg.h"
#include "CVideoFrameView.h"
#include "ScreenPixels.h"
#include "WindowDriver.h"

namespace {

// A parent that records the drop-down notices it gets.
class CDropHost : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  struct tagNotice {
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<tagNotice> notices;

 protected:
  afx_msg LRESULT OnDropDown(WPARAM wParam, LPARAM lParam) {
    notices.push_back({wParam, lParam});
    return 0;
  }
};

BEGIN_MESSAGE_MAP(CDropHost, CWnd)
  ON_MESSAGE(WM_SPLIT_DROPDOWN, OnDropDown)
END_MESSAGE_MAP()

// The part's place in its button's client coordinates.
RECT PartPlace(CSpliterButton& button) {
  RECT rc;
  ::GetWindowRect(button.DropDownPart().GetSafeHwnd(), &rc);
  ::MapWindowPoints(nullptr, button.GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

TEST(SplitButton, TheDropDownPartFollowsTheRightEdgeAndNamesItsButton) {
  CDropHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "split host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                            nullptr));
  CSpliterButton button;
  ASSERT_TRUE(button.Create("发送", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 34), &host, 4321));
  HWND part = button.DropDownPart().GetSafeHwnd();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(::GetParent(part), button.GetSafeHwnd());
  EXPECT_EQ(::GetDlgCtrlID(part), CSpliterButton::kDropDownId);
  EXPECT_TRUE(::IsWindowVisible(part));
  EXPECT_EQ(testsupport::GetText(part), "发送");
  const struct {
    int width, height;
  } sizes[] = {{100, 24}, {160, 30}, {40, 18}};
  for (const auto& s : sizes) {
    button.MoveWindow(10, 10, s.width, s.height);
    RECT rc = PartPlace(button);
    EXPECT_EQ(rc.left, s.width - 15) << s.width;
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right - rc.left, 15);
    EXPECT_EQ(rc.bottom - rc.top, s.height);
  }
  // A click on the part: the parent hears the button's own id.
  testsupport::Click(part);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !host.notices.empty(); }, 5000));
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0].wParam, WPARAM(4321));
  EXPECT_EQ(host.notices[0].lParam, 0);
  button.DestroyWindow();
  host.DestroyWindow();
}

// The call widgets, the call pages and the appraisal dialog are run-time
// classes of their own, below the layer's classes.
TEST(CallWidgets, TheyAreRunTimeClassesOfTheirOwn) {
  const struct {
    std::unique_ptr<CWnd> object;
    const char* name;
    const CRuntimeClass* base;
  } cases[] = {
      {std::make_unique<CSpliterButton>(), "CSpliterButton", RUNTIME_CLASS(CButton)},
      {std::make_unique<CTabDlg>(), "CTabDlg", RUNTIME_CLASS(CDialog)},
      {std::make_unique<CAudioPageDlg>(), "CAudioPageDlg", RUNTIME_CLASS(CDialog)},
      {std::make_unique<CVideoPageDlg>(), "CVideoPageDlg", RUNTIME_CLASS(CDialog)},
      {std::make_unique<CVideoDlg>(), "CVideoDlg", RUNTIME_CLASS(CDialog)},
      {std::make_unique<CFriendWordsDlg>(), "CFriendWordsDlg", RUNTIME_CLASS(CDialog)},
  };
  for (const auto& c : cases) {
    const CRuntimeClass* own = c.object->GetRuntimeClass();
    EXPECT_STREQ(own->m_lpszClassName, c.name);
    EXPECT_STREQ(own->GetBaseClass()->m_lpszClassName, c.base->m_lpszClassName) << c.name;
    EXPECT_TRUE(c.object->IsKindOf(c.base)) << c.name;
    for (const auto& other : cases) {
      if (&other == &c) continue;
      EXPECT_FALSE(c.object->IsKindOf(other.object->GetRuntimeClass())) << c.name << " as " << other.name;
    }
  }
}

// The titles of the bar's tabs, in order.
std::string Titles(CTabCtrl& bar) {
  std::string titles;
  for (int i = 0; i < bar.GetItemCount(); ++i) {
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (bar.GetItem(i, &item)) titles += std::string(text) + "|";
  }
  return titles;
}

TEST(CallTabDialog, TabsAreAddedAndSelectedAndEscapeIsIgnored) {
  CDropHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "tab host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                            nullptr));
  CTabDlg tabs(&host);
  {
    CAfxResourceScope tolvan(::GetModuleHandleA("Tolvan.dll"));
    ASSERT_TRUE(tabs.Create(CTabDlg::IDD, &host));
  }
  tabs.MoveWindow(0, 0, 420, 300);
  CTabCtrl& bar = tabs.Tabs();
  EXPECT_TRUE(bar.IsWindowVisible());
  RECT rc;
  bar.GetWindowRect(&rc);
  EXPECT_EQ(rc.right - rc.left, 420);
  EXPECT_EQ(rc.bottom - rc.top, 300 - 10) << "the bar leaves 10 pixels at the bottom";

  const struct {
    void (CTabDlg::*add)();
    const char* title;
  } steps[] = {{&CTabDlg::AddVideoPage, "视频聊天"}, {&CTabDlg::AddVoicePage, "语音聊天"}, {&CTabDlg::AddFilePage, "文件传输"}};
  int index = 0;
  for (const auto& step : steps) {
    (tabs.*step.add)();
    ASSERT_EQ(bar.GetItemCount(), index + 1) << step.title;
    EXPECT_EQ(bar.GetCurSel(), index) << "the new tab is selected";
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(bar.GetItem(index, &item));
    EXPECT_STREQ(text, step.title);
    RECT tab;
    ASSERT_TRUE(bar.GetItemRect(index, &tab));
    EXPECT_EQ(tab.right - tab.left, CTabDlg::kTabWidth);
    EXPECT_EQ(tab.bottom - tab.top, CTabDlg::kTabHeight);
    ++index;
  }
  // Escape (the dialog's Cancel) leaves it open.
  ::SendMessageA(tabs.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  MSG escape = {tabs.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  ::IsDialogMessageA(tabs.GetSafeHwnd(), &escape);
  testsupport::PumpUntilHandled();
  EXPECT_TRUE(::IsWindow(tabs.GetSafeHwnd()));
  EXPECT_TRUE(tabs.IsWindowVisible());
  EXPECT_EQ(bar.GetItemCount(), 3);

  // Each removal takes its own tab away, whatever its place; the selection
  // goes to the last tab when the selected one went, and stays otherwise.
  bar.SetCurSel(1);
  tabs.RemoveVideoPage();
  EXPECT_EQ(Titles(bar), "语音聊天|文件传输|");
  EXPECT_EQ(bar.GetCurSel(), 0) << "the voice tab stays selected";
  tabs.RemoveVoicePage();
  EXPECT_EQ(Titles(bar), "文件传输|");
  EXPECT_EQ(bar.GetCurSel(), 0);
  tabs.RemoveVoicePage();  // not there: nothing changes
  EXPECT_EQ(Titles(bar), "文件传输|");
  tabs.RemoveFilePage();
  EXPECT_EQ(bar.GetItemCount(), 0);
  tabs.DestroyWindow();
  host.DestroyWindow();
}

// A memory picture of 200 x 100 pixels, filled with one colour, that a view
// paints into.
class CCanvas {
 public:
  CCanvas() {
    BITMAPINFO info = testsupport::TopDownBitmapInfo(kWidth, kHeight);
    m_hDc = ::CreateCompatibleDC(nullptr);
    m_hBitmap = ::CreateDIBSection(m_hDc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_pBits), nullptr, 0);
    m_hOld = ::SelectObject(m_hDc, m_hBitmap);
  }
  ~CCanvas() {
    ::SelectObject(m_hDc, m_hOld);
    ::DeleteObject(m_hBitmap);
    ::DeleteDC(m_hDc);
  }
  void Fill(COLORREF c) {
    ::GdiFlush();
    for (int i = 0; i < kWidth * kHeight; ++i) m_pBits[i] = RGB(GetBValue(c), GetGValue(c), GetRValue(c));
  }
  COLORREF At(int x, int y) {
    ::GdiFlush();
    const uint32_t v = m_pBits[y * kWidth + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  HDC Dc() const { return m_hDc; }
  static const int kWidth = 200, kHeight = 100;

 private:
  HDC m_hDc = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOld = nullptr;
  uint32_t* m_pBits = nullptr;
};

// A frame of one colour (24 bits; height negative for top-down rows).
struct tagPlainFrame {
  std::vector<uint8_t> bytes;
  VideoFrameInfo info;
  tagPlainFrame(int w, int h, COLORREF c) {
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    bytes.assign(stride * size_t(h < 0 ? -h : h), 0);
    for (size_t row = 0; row < bytes.size() / stride; ++row)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &bytes[row * stride + size_t(x) * 3];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      }
    info.pPixels = bytes.data();
    info.nSize = int(bytes.size());
    info.nWidth = w;
    info.nHeight = h;
    info.wBits = 24;
  }
};

bool Near(COLORREF a, COLORREF b) {
  return testsupport::Near({GetRValue(a), GetGValue(a), GetBValue(a)}, GetRValue(b), GetGValue(b), GetBValue(b), 12);
}

TEST(VideoFrameView, DrawsEitherRowOrderAndLeavesItsInset) {
  const COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0);
  CCanvas canvas;
  CVideoFrameView view;  // no owner: nothing is posted
  const RECT target = {0, 0, CCanvas::kWidth, CCanvas::kHeight};
  view.SetTargetRect(target);
  // Before any frame the view is black.
  canvas.Fill(kBlue);
  ASSERT_TRUE(view.Paint(canvas.Dc()));
  EXPECT_TRUE(Near(canvas.At(100, 50), RGB(0, 0, 0)));

  const struct {
    const char* what;
    int height;  // negative: top-down
    COLORREF colour;
  } frames[] = {{"bottom-up rows (DrawDib)", 120, kRed}, {"top-down rows (DIB section)", -120, kGreen}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.what);
    tagPlainFrame frame(160, f.height, f.colour);
    VideoFrameInfo info = frame.info;
    CVideoFrameView::OnFrame(&view, &info);
    canvas.Fill(kBlue);
    view.SetInset(0);
    ASSERT_TRUE(view.Paint(canvas.Dc()));
    for (POINT p : {POINT{5, 5}, POINT{100, 50}, POINT{195, 95}}) EXPECT_TRUE(Near(canvas.At(p.x, p.y), f.colour)) << p.x;
    // The queue ran dry: the last frame is drawn again, here with the inset.
    canvas.Fill(kBlue);
    view.SetInset(1);
    view.SetInsetSize(60, 40);
    ASSERT_TRUE(view.Paint(canvas.Dc()));
    EXPECT_TRUE(Near(canvas.At(5, 5), f.colour));
    EXPECT_TRUE(Near(canvas.At(100, 50), f.colour));
    EXPECT_TRUE(Near(canvas.At(5, 95), f.colour)) << "the band beside the inset";
    EXPECT_TRUE(Near(canvas.At(180, 85), kBlue)) << "the inset's corner is left alone";
  }
  view.SetEnabled(0);
  EXPECT_FALSE(view.Paint(canvas.Dc()));
}

}  // namespace
