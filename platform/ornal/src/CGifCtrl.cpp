/*
 * Loads a picture through GDI+, keeps a delay in milliseconds for each frame, and steps through
 * the frames on a window timer, painting the active frame stretched over the client area. A click
 * opens the stored link. The timer needs the window, so Play animates only after Create. OnTimer
 * advances one frame and re-arms with that frame's delay while playing. Stop, OnDestroy and
 * AddAdvertInfo all kill the timer.
 */
#include "CGifCtrl.h"

#include <gdiplus.h>
#include <shellapi.h>

#include <mutex>
#include <string>

namespace {

const UINT_PTR kFrameTimer = 1;

// GDI+ is started once for the process and left running: pictures may be
// drawn until the very end.
void StartGdiplus() {
  static std::once_flag once;
  // call_once starts GDI+ only once, even when two controls load pictures at the same time.
  std::call_once(once, [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  });
}

std::wstring Wide(const char* text) {
  // n counts the terminating null: "ab" gives 3, the buffer holds 3, and the resize keeps 2.
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGifCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CGifCtrl::CGifCtrl() = default;

CGifCtrl::~CGifCtrl() {
  // Destroying first runs OnDestroy, which stops the timer while the image still exists.
  if (m_hWnd) DestroyWindow();
  FreeImage();
}

BOOL CGifCtrl::Create(const CRect& rect, CWnd* pParent, UINT nID) {
  LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                    reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
  return CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE, rect, pParent, nID);
}

void CGifCtrl::FreeImage() {
  delete m_pImage;
  m_pImage = nullptr;
  m_delays.clear();
  // A frame count of 0 makes ScheduleNextFrame and OnTimer do nothing until a new picture loads.
  m_nFrames = 0;
  m_nFrame = 0;
}

bool CGifCtrl::AddAdvertInfo(const char* lpszPicture, const char* lpszLink) {
  // Stopping before FreeImage keeps a pending tick off the old picture.
  Stop();
  FreeImage();
  // The link is stored before the picture checks, so a failed load keeps it.
  m_strLink = lpszLink ? lpszLink : "";
  if (!lpszPicture || ::GetFileAttributesA(lpszPicture) == INVALID_FILE_ATTRIBUTES) return false;
  StartGdiplus();
  Gdiplus::Image* image = Gdiplus::Image::FromFile(Wide(lpszPicture).c_str());
  // GDI+ can hand back an object whose status reports the failure; it is deleted here.
  if (!image || image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    return false;
  }
  m_pImage = image;
  GUID dimension = Gdiplus::FrameDimensionTime;
  UINT frames = image->GetFrameCount(&dimension);
  // A still picture reports no frames in the time dimension and is treated as one frame.
  m_nFrames = frames > 0 ? static_cast<int>(frames) : 1;
  m_delays.assign(static_cast<size_t>(m_nFrames), 100);
  UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay);
  if (size >= sizeof(Gdiplus::PropertyItem)) {
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (image->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
      // Delays are stored in hundredths of a second, so 5 becomes 50 ms, and 0 or 1 becomes 100
      // ms. Frames past the stored count keep 100 ms.
      size_t count = item->length / sizeof(UINT);
      const UINT* delays = static_cast<const UINT*>(item->value);
      for (size_t i = 0; i < count && i < m_delays.size(); ++i)
        m_delays[i] = delays[i] > 1 ? delays[i] * 10 : 100;  // hundredths of a second
    }
  }
  if (m_hWnd) Invalidate();
  return true;
}

CSize CGifCtrl::GetImageSize() const {
  if (!m_pImage) return CSize(0, 0);
  return CSize(static_cast<int>(m_pImage->GetWidth()), static_cast<int>(m_pImage->GetHeight()));
}

void CGifCtrl::Play() {
  m_bPlaying = m_pImage != nullptr;
  m_nFrame = 0;
  if (m_bPlaying) ScheduleNextFrame();
  if (m_hWnd) Invalidate();
}

void CGifCtrl::Stop() {
  m_bPlaying = false;
  if (m_hWnd) KillTimer(kFrameTimer);
}

void CGifCtrl::ScheduleNextFrame() {
  // A still picture, or one loaded before Create, sets no timer and just shows its first frame.
  if (!m_hWnd || m_nFrames <= 1) return;
  SetTimer(kFrameTimer, m_delays[static_cast<size_t>(m_nFrame)], nullptr);
}

void CGifCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kFrameTimer || !m_pImage || m_nFrames <= 1) return;
  // Each tick is one-shot because the next frame may have a different delay.
  KillTimer(kFrameTimer);
  // With two frames the index runs 0, 1, 0, 1.
  m_nFrame = (m_nFrame + 1) % m_nFrames;
  GUID dimension = Gdiplus::FrameDimensionTime;
  m_pImage->SelectActiveFrame(&dimension, static_cast<UINT>(m_nFrame));
  Invalidate(FALSE);
  // After Stop the current frame stays on screen with no timer pending.
  if (m_bPlaying) ScheduleNextFrame();
}

void CGifCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Without a picture the paint DC only validates the window, and the class brush shows.
  if (!m_pImage) return;
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  // The picture is stretched to the client rectangle, not drawn at its own size.
  graphics.DrawImage(m_pImage, 0, 0, client.Width(), client.Height());
}

void CGifCtrl::OnLButtonUp(UINT, CPoint) {
  if (m_strLink.IsEmpty()) return;
  ::ShellExecuteA(nullptr, "open", "IEXPLORE", m_strLink, nullptr, SW_SHOWDEFAULT);
}

BOOL CGifCtrl::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursor(nullptr, m_strLink.IsEmpty() ? IDC_ARROW : IDC_HAND));
  return TRUE;
}

void CGifCtrl::OnDestroy() {
  // Stop runs while m_hWnd is still valid, so KillTimer reaches the window.
  Stop();
  CWnd::OnDestroy();
}
