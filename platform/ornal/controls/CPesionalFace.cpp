/*
 * A face window that shows a picture with an optional presence mark and reports clicks and
 * hovering to an optional IFaceEvent sink. Each setter stores state and invalidates, so the
 * setters may run before Create and take effect on the first paint. OnPaint gets the bitmap from
 * m_faces and draws it through CFacePainter. Hover and leave notices need TrackMouseEvent, which
 * is armed on a mouse move and re-armed only after a leave, so hover is reported once per stay.
 */
#include "CPesionalFace.h"

BEGIN_MESSAGE_MAP(CPesionalFace, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEHOVER()
  ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CPesionalFace::CPesionalFace() = default;

CPesionalFace::~CPesionalFace() {
  // Destroys any window still open so the HWND does not outlive its object.
  if (m_hWnd) DestroyWindow();
}

BOOL CPesionalFace::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID) {
  // A class with a hand cursor and no background brush, matching the skipped erase.
  LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_HAND), nullptr, nullptr);
  return CWnd::Create(cls, "", dwStyle, rect, pParent, nID);
}

void CPesionalFace::SetShowStatusIcon(bool show) {
  m_bShowStatus = show;
  if (m_hWnd) Invalidate(FALSE);
}

void CPesionalFace::SetCustomFace(const char* fileName) {
  m_bCustom = true;
  m_strCustom = fileName ? fileName : "";
  if (m_hWnd) Invalidate(FALSE);
}

void CPesionalFace::SetStandadFace(int index) {
  m_bCustom = false;
  m_nFace = index;
  if (m_hWnd) Invalidate(FALSE);
}

void CPesionalFace::SetFaceStatus(unsigned char status) {
  m_byStatus = status;
  if (m_hWnd) Invalidate(FALSE);
}

BOOL CPesionalFace::OnEraseBkgnd(CDC*) { return TRUE; }

void CPesionalFace::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  ::FillRect(hdc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // Draws a square 2 px in from the top left: a 50×40 client area gives a 36-pixel face. At 4 px
  // or less, only the frame is drawn.
  int size = (rc.right < rc.bottom ? rc.right : rc.bottom) - 4;
  if (size > 0) {
    HBITMAP face = m_faces.FaceBitmap(m_bCustom, m_strCustom, m_nFace);
    // Status 0 or 1 counts as offline, and the face is drawn as offline only while the presence
    // mark is shown.
    bool offline = m_byStatus == 0 || m_byStatus == 1;
    CFacePainter::Draw(hdc, face, 2, 2, size, m_bShowStatus && offline);
    if (m_bShowStatus) CFacePainter::DrawPresenceMark(hdc, 2, 2, size, m_byStatus);
  }
  ::FrameRect(hdc, &rc, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
  ::EndPaint(m_hWnd, &ps);
}

void CPesionalFace::OnLButtonUp(UINT, CPoint) {
  if (m_pSink) m_pSink->OnFaceLBtnChecked();
}

void CPesionalFace::OnRButtonUp(UINT, CPoint) {
  if (m_pSink) m_pSink->OnFaceRBtnChecked();
}

void CPesionalFace::OnMouseMove(UINT, CPoint) {
  if (m_bTracking) return;
  TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE | TME_HOVER, m_hWnd, HOVER_DEFAULT};
  // m_bTracking is set only on success, so a failed request is retried on the next move.
  m_bTracking = ::TrackMouseEvent(&tme) != FALSE;
}

void CPesionalFace::OnMouseHover(UINT, CPoint) {
  if (m_pSink) m_pSink->OnFaceMouseStick();
}

void CPesionalFace::OnMouseLeave() {
  // Cleared so the next move arms tracking again.
  m_bTracking = false;
  if (m_pSink) m_pSink->OnFaceMouseLeave();
}
