// The screenshot road in a real chat window under Xvfb: a window of a known
// pattern lies on the screen; the user presses the screenshot button, drags
// a rectangle over the frozen screen, adjusts it with a handle and double
// clicks. The clipboard then holds exactly the selected pixels, the JPEG
// file inserted into the input has the selection's size and colours, and
// the message goes out with it. Cancels (right click, Esc) and an empty
// selection insert nothing; two captures in one second make two files.
#include <windows.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CScreenCaptureWnd.h"
#include "ChatTestFixture.h"
#include "ScreenPixels.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace chattest {
namespace {

const int kPatternX = 10, kPatternY = 10, kPatternW = 300, kPatternH = 240;

// Blocks of 20 pixels in distinct colours, with a fine grain inside each
// block so a pixel-exact copy is told from a shifted one.
COLORREF PatternAt(int x, int y) {
  int bx = x / 20, by = y / 20;
  return RGB((bx * 37 + (x % 2) * 3) & 0xFF, (by * 53 + (y % 2) * 3) & 0xFF, ((bx + by) * 29) & 0xFF);
}

LRESULT CALLBACK PatternProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    BITMAPINFO bi = testsupport::TopDownBitmapInfo(kPatternW, kPatternH);
    std::vector<uint32_t> pixels(kPatternW * kPatternH);
    for (int y = 0; y < kPatternH; ++y)
      for (int x = 0; x < kPatternW; ++x) {
        COLORREF c = PatternAt(x, y);
        pixels[y * kPatternW + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      }
    ::SetDIBitsToDevice(dc, 0, 0, kPatternW, kPatternH, 0, 0, 0, kPatternH, pixels.data(), &bi, DIB_RGB_COLORS);
    ::EndPaint(hwnd, &ps);
    return 0;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND MakePatternWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PatternProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "capture test pattern";
  ::RegisterClassA(&wc);
  HWND hwnd = ::CreateWindowExA(0, wc.lpszClassName, "pattern", WS_POPUP | WS_VISIBLE, kPatternX, kPatternY, kPatternW,
                                kPatternH, nullptr, nullptr, wc.hInstance, nullptr);
  ::UpdateWindow(hwnd);
  return hwnd;
}

// The screen shows the pattern window's corners.
bool PatternShown() {
  const POINT corners[] = {{0, 0}, {kPatternW - 1, 0}, {0, kPatternH - 1}, {kPatternW - 1, kPatternH - 1}};
  for (const POINT& p : corners)
    if (testsupport::ScreenColour(kPatternX + p.x, kPatternY + p.y) != PatternAt(p.x, p.y)) return false;
  return true;
}

// The bitmap's pixels, top row first, as COLORREF.
std::vector<COLORREF> PixelsOf(HBITMAP bitmap, int& w, int& h) {
  std::vector<COLORREF> out;
  for (uint32_t p : testsupport::ReadBitmap(bitmap, w, h)) out.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  return out;
}

class CaptureTest : public ChatWindowTest {
 protected:
  void SetUp() override {
    ChatWindowTest::SetUp();
    m_hPattern = MakePatternWindow();
    // The capture freezes what the screen shows: wait until it shows the pattern.
    testsupport::PumpUntil([] { return PatternShown(); }, 5000);
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
  }
  void TearDown() override {
    Gdiplus::GdiplusShutdown(m_gdiplus);
    ::DestroyWindow(m_hPattern);
    ChatWindowTest::TearDown();
  }

  CScreenCaptureWnd* StartCapture(CIMChatDlg* dlg) {
    testsupport::Click(::GetDlgItem(dlg->GetToolBar().GetSafeHwnd(), IDC_TOOL_CAPTURE));
    CScreenCaptureWnd* cap = dlg->GetCaptureWnd();
    EXPECT_NE(nullptr, cap);
    if (cap) {
      EXPECT_TRUE(cap->IsWindowVisible());
    }
    return cap;
  }
  static void Mouse(CScreenCaptureWnd* cap, UINT message, WPARAM keys, int x, int y) {
    ::SendMessageA(cap->GetSafeHwnd(), message, keys, MAKELPARAM(x, y));
  }
  // A first drag from one corner to the other (either way round).
  static void Drag(CScreenCaptureWnd* cap, int x0, int y0, int x1, int y1) {
    Mouse(cap, WM_LBUTTONDOWN, MK_LBUTTON, x0, y0);
    Mouse(cap, WM_MOUSEMOVE, MK_LBUTTON, (x0 + x1) / 2, (y0 + y1) / 2);
    Mouse(cap, WM_MOUSEMOVE, MK_LBUTTON, x1, y1);
    Mouse(cap, WM_LBUTTONUP, 0, x1, y1);
  }
  // A handle drag: the moves wait in the queue for the tracker's loop,
  // which the button-up ends.
  static void DragHandle(CScreenCaptureWnd* cap, int fromX, int fromY, int toX, int toY) {
    HWND w = cap->GetSafeHwnd();
    ::PostMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((fromX + toX) / 2, (fromY + toY) / 2));
    ::PostMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, toY));
    ::PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(toX, toY));
    Mouse(cap, WM_LBUTTONDOWN, MK_LBUTTON, fromX, fromY);
  }
  std::vector<std::string> InputPictures(CIMChatDlg* dlg) {
    CStringArray paths;
    Input(dlg)->GetCustomImageArray(paths);
    std::vector<std::string> out;
    for (int i = 0; i < paths.GetSize(); ++i) out.push_back(static_cast<const char*>(paths[i]));
    return out;
  }

  HWND m_hPattern = nullptr;
  ULONG_PTR m_gdiplus = 0;
};

TEST_F(CaptureTest, ASelectionGoesToTheClipboardAndIntoTheInputAsAJpeg) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  CScreenCaptureWnd* cap = StartCapture(dlg);
  ASSERT_NE(nullptr, cap);
  EXPECT_EQ(-1, cap->GetState());
  // Bottom right to top left, then the bottom-right handle out and back.
  const int left = kPatternX + 30, top = kPatternY + 40;
  Drag(cap, left + 160, top + 130, left, top);
  EXPECT_EQ(1, cap->GetState());
  EXPECT_EQ((chat::tagSelRect{left, top, left + 160, top + 130}), cap->GetSelection());
  DragHandle(cap, left + 160, top + 130, left + 200, top + 150);
  EXPECT_EQ((chat::tagSelRect{left, top, left + 200, top + 150}), cap->GetSelection());
  DragHandle(cap, left + 200, top + 150, left + 160, top + 130);
  EXPECT_EQ((chat::tagSelRect{left, top, left + 160, top + 130}), cap->GetSelection());
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(::GetDesktopWindow(), "chat_capture_in_progress");

  Mouse(cap, WM_LBUTTONDBLCLK, MK_LBUTTON, left + 50, top + 50);
  EXPECT_FALSE(cap->IsWindowVisible());
  // Before the chat window takes it: exactly the selected pixels.
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HBITMAP clip = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
  ASSERT_NE(nullptr, clip);
  int w = 0, h = 0;
  std::vector<COLORREF> pixels = PixelsOf(clip, w, h);
  ::CloseClipboard();
  ASSERT_EQ(160, w);
  ASSERT_EQ(130, h);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pixels[y * w + x] != PatternAt(x + 30, y + 40)) ++wrong;
  EXPECT_EQ(0, wrong);

  ASSERT_TRUE(testsupport::PumpUntil([&] { return InputPictures(dlg).size() == 1; }, 3000));
  std::string path = InputPictures(dlg)[0];
  EXPECT_NE(std::string::npos, path.find("\\Users\\10001\\Images\\")) << path;
  EXPECT_EQ(".jpg", path.substr(path.size() - 4));
  {
    std::wstring wide(path.begin(), path.end());
    Gdiplus::Bitmap jpeg(wide.c_str());
    ASSERT_EQ(Gdiplus::Ok, jpeg.GetLastStatus());
    ASSERT_EQ(160u, jpeg.GetWidth());
    ASSERT_EQ(130u, jpeg.GetHeight());
    // Block centres keep their colour through the compression.
    for (int y = 10; y < 130; y += 20)
      for (int x = 20; x < 160; x += 20) {
        Gdiplus::Color c;
        jpeg.GetPixel(x, y, &c);
        COLORREF want = PatternAt(x + 30, y + 40);
        EXPECT_LE(std::abs(c.GetR() - GetRValue(want)) + std::abs(c.GetG() - GetGValue(want)) +
                      std::abs(c.GetB() - GetBValue(want)),
                  60)
            << x << "," << y;
      }
  }

  // A second capture within the second makes a second file.
  cap = StartCapture(dlg);
  Drag(cap, left, top, left + 40, top + 30);
  ::SendMessageA(cap->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return InputPictures(dlg).size() == 2; }, 3000));
  std::vector<std::string> both = InputPictures(dlg);
  EXPECT_NE(both[0], both[1]);
  for (const std::string& p : both) EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(p.c_str())) << p;

  PressKey(dlg, WM_KEYDOWN, VK_RETURN);
  ASSERT_EQ(1u, m_chat.texts.size());
  EXPECT_EQ(2u, m_chat.texts[0].pictures);
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "chat_capture_sent");
}

TEST_F(CaptureTest, CancelsAndAnEmptySelectionInsertNothing) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  struct {
    const char* what;
    std::function<void(CScreenCaptureWnd*)> act;
  } cancels[] = {
      {"right click", [](CScreenCaptureWnd* c) { Mouse(c, WM_RBUTTONDOWN, MK_RBUTTON, 50, 50); }},
      {"Esc", [](CScreenCaptureWnd* c) { ::SendMessageA(c->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"Shift", [](CScreenCaptureWnd* c) { ::SendMessageA(c->GetSafeHwnd(), WM_KEYDOWN, VK_SHIFT, 0); }},
  };
  for (const auto& c : cancels) {
    CScreenCaptureWnd* cap = StartCapture(dlg);
    ASSERT_NE(nullptr, cap);
    Drag(cap, 20, 20, 120, 90);
    c.act(cap);
    EXPECT_FALSE(cap->IsWindowVisible()) << c.what;
    EXPECT_EQ(-1, cap->GetState()) << c.what;
    // A double click after the cancel finishes nothing.
    Mouse(cap, WM_LBUTTONDBLCLK, MK_LBUTTON, 50, 50);
    // A finished capture tells the window by a posted message: once the
    // queue is handled, nothing more can arrive.
    ASSERT_TRUE(testsupport::PumpUntilHandled());
    EXPECT_TRUE(InputPictures(dlg).empty()) << c.what;
  }
  EXPECT_EQ((chat::tagSelRect{0, 0, 0, 0}), dlg->GetCaptureWnd()->GetSelection()) << "Shift forgets the selection";

  // A press without a drag selects nothing: no picture, no notice.
  CScreenCaptureWnd* cap = StartCapture(dlg);
  Drag(cap, 60, 60, 60, 60);
  Mouse(cap, WM_LBUTTONDBLCLK, MK_LBUTTON, 60, 60);
  EXPECT_FALSE(cap->IsWindowVisible());
  ASSERT_TRUE(testsupport::PumpUntilHandled());
  EXPECT_TRUE(InputPictures(dlg).empty());
}

}  // namespace
}  // namespace chattest
