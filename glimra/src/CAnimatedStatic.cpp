/*
 * An owner-drawn static that loads a picture through the shared glimra loader, steps through its
 * time frames on a 100 ms timer and paints the active frame through a back buffer.
 * LoadAnimatedImage must come before Play, which selects frame 0 and restarts the timer. OnTimer
 * selects each following frame and invalidates, and DrawItem paints whichever frame GDI+ has
 * active. The mouse handlers show a hand cursor, and a click opens the link, only when a link is
 * set.
 */
#include "CAnimatedStatic.h"

#include <gdiplus.h>
#include <shellapi.h>

#include "GlimraDraw.h"
#include "GlimraModule.h"
#include "GridGeometry.h"

namespace {
const UINT_PTR kFrameTimer = 1;
const UINT kFramePeriod = 100;
}  // namespace

BEGIN_MESSAGE_MAP(CAnimatedStatic, CStatic)
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAnimatedStatic::CAnimatedStatic() : m_hHand(::LoadCursor(nullptr, IDC_HAND)) {}

CAnimatedStatic::~CAnimatedStatic() { FreePicture(); }

void CAnimatedStatic::FreePicture() {
  // FreeItemPicture takes a tagImageItem, so the bare pointer is wrapped in one. The frame fields
  // are then cleared so that a later load starts from zero.
  tagImageItem holder;
  holder.pImage = m_pImage;
  glimra::FreeItemPicture(holder);
  m_pImage = nullptr;
  m_dimensions.clear();
  m_nFrameCount = 0;
  m_nFrameIndex = 0;
}

void CAnimatedStatic::LoadAnimatedImage(const char* lpszPath) {
  FreePicture();
  std::string path = lpszPath ? lpszPath : "";
  tagImageItem item;
  item.name = path;
  // The path travels in item.name. If loading fails, pImage stays null and the early return below
  // leaves the control empty with no frames.
  glimra::LoadItemPicture(item, std::string());
  m_pImage = item.pImage;
  m_nFrameCount = item.nFrameCount;
  if (!m_pImage) return;
  UINT count = m_pImage->GetFrameDimensionsCount();
  m_dimensions.resize(count);
  if (count) m_pImage->GetFrameDimensionsList(m_dimensions.data(), count);
}

void CAnimatedStatic::Play() {
  if (!m_pImage) return;
  m_nFrameIndex = 0;
  GUID time = Gdiplus::FrameDimensionTime;
  m_pImage->SelectActiveFrame(&time, 0);
  ShowWindow(SW_SHOW);
  // Killing the timer first keeps a repeated Play from stacking timers. Setting the index to 1
  // makes the first tick show the frame after frame 0.
  KillTimer(kFrameTimer);
  SetTimer(kFrameTimer, kFramePeriod);
  m_nFrameIndex = 1;
  Invalidate(FALSE);
}

void CAnimatedStatic::SetLink(const char* lpszLink) { m_strLink = lpszLink ? lpszLink : ""; }

void CAnimatedStatic::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kFrameTimer || !m_pImage) return;
  if (m_nFrameCount > 0) {
    // The index wraps around, so with 4 frames the ticks select 0, 1, 2, 3, 0 and so on.
    if (m_nFrameIndex >= m_nFrameCount) m_nFrameIndex = 0;
    GUID time = Gdiplus::FrameDimensionTime;
    m_pImage->SelectActiveFrame(&time, static_cast<UINT>(m_nFrameIndex));
    m_nFrameIndex = (m_nFrameIndex + 1) % m_nFrameCount;
  }
  Invalidate(FALSE);
}

void CAnimatedStatic::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!m_pImage) return;
  CRect r;
  GetClientRect(&r);
  // PlacePicture fits the picture's own width and height into the client rectangle, and the frame
  // is drawn into the rectangle it returns.
  glimra::tagGridRect place = glimra::PlacePicture({r.left, r.top, r.right, r.bottom},
                                                   static_cast<int>(m_pImage->GetWidth()),
                                                   static_cast<int>(m_pImage->GetHeight()));
  glimra::CBackBuffer buffer;
  HDC dc = buffer.Prepare(lpDrawItemStruct->hDC, r.Width(), r.Height());
  glimra::FillColour(dc, r, RGB(244, 249, 253));
  {
    // The Graphics object is scoped so that it is released from the buffer's DC before Present
    // copies the buffer to the control.
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(m_pImage, place.left, place.top, place.Width(), place.Height());
  }
  buffer.Present(lpDrawItemStruct->hDC);
}

void CAnimatedStatic::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_bTracking) {
    // Leave tracking is requested once per entry. OnMouseLeave clears m_bTracking, so the next
    // move into the control asks again.
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    m_bTracking = true;
  }
  if (!m_strLink.IsEmpty()) m_hOldCursor = ::SetCursor(m_hHand);
  CStatic::OnMouseMove(nFlags, point);
}

void CAnimatedStatic::OnMouseLeave() {
  m_bTracking = false;
  if (!m_strLink.IsEmpty() && m_hOldCursor) ::SetCursor(m_hOldCursor);
}

void CAnimatedStatic::OnLButtonDown(UINT nFlags, CPoint point) {
  // Only a web address is opened, by the user's own browser; nothing else
  // (programs, files, other schemes) is ever run from a link.
  std::string link(m_strLink);
  bool web = link.compare(0, 7, "http://") == 0 || link.compare(0, 8, "https://") == 0;
  if (web && link.find_first_of(" \"\t\r\n") == std::string::npos)
    ::ShellExecuteA(nullptr, "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  CStatic::OnLButtonDown(nFlags, point);
}

void CAnimatedStatic::OnDestroy() {
  KillTimer(kFrameTimer);
  CStatic::OnDestroy();
}
