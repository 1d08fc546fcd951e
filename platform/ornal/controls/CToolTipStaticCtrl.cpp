/*
 * A ticker that scrolls one advert at a time from right to left. m_items holds the texts,
 * m_nCurrent indexes the advert on show and m_nOffset counts the pixels it has moved. Play starts
 * a 60 ms timer; each tick moves the text one pixel, and once it has fully left the line the next
 * advert starts. OnPaint draws from the same state. ShowCurrent copies the current advert into the
 * window text. WindowProc reports the visible text when asked for layout parts.
 */
#include "CToolTipStaticCtrl.h"

#include <algorithm>
#include <vector>

BEGIN_MESSAGE_MAP(CToolTipStaticCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {
const UINT_PTR kScrollTimer = 1;
}

CToolTipStaticCtrl::CToolTipStaticCtrl() = default;
CToolTipStaticCtrl::~CToolTipStaticCtrl() = default;

void CToolTipStaticCtrl::AddAdvertInfo(const char* text, const char*, const char*) {
  m_items.push_back(text ? text : "");
  // Only the first advert is shown at once; later ones wait their turn.
  if (m_items.size() == 1) ShowCurrent();
}

void CToolTipStaticCtrl::ShowCurrent() {
  // The window's text is the advert on show, for whoever reads the line
  // other than by its pixels.
  if (m_hWnd) ::SetWindowTextA(m_hWnd, m_items.empty() ? "" : m_items[m_nCurrent].c_str());
}

void CToolTipStaticCtrl::DelAdvertInfo(const char* text) {
  const std::string gone = text ? text : "";
  // Walks backwards so an erase never shifts an index still to be visited. Every equal copy goes,
  // and m_nCurrent drops once per earlier removal: items A,B,C with C current, deleting A leaves C
  // current at 1.
  for (size_t i = m_items.size(); i-- > 0;) {
    if (m_items[i] != gone) continue;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    if (static_cast<int>(i) < m_nCurrent) --m_nCurrent;
  }
  // Also covers an emptied list, so ShowCurrent then clears the text.
  if (m_nCurrent >= GetCount()) m_nCurrent = 0;
  m_nOffset = 0;
  ShowCurrent();
  if (m_hWnd) Invalidate(FALSE);
}

void CToolTipStaticCtrl::Play() {
  // A second Play reuses the same timer id, which replaces the running timer rather than adding
  // one.
  if (m_hWnd) SetTimer(kScrollTimer, 60, nullptr);
}

void CToolTipStaticCtrl::Stop() {
  if (m_hWnd) KillTimer(kScrollTimer);
}

void CToolTipStaticCtrl::NextAdvert() {
  if (m_items.empty()) return;
  m_nCurrent = (m_nCurrent + 1) % GetCount();
  m_nOffset = 0;
  ShowCurrent();
  if (m_hWnd) Invalidate(FALSE);
}

void CToolTipStaticCtrl::UpAdvert() {
  if (m_items.empty()) return;
  // Adds the count before subtracting so 0 wraps without a negative remainder: with 3 items, 0
  // becomes 2.
  m_nCurrent = (m_nCurrent + GetCount() - 1) % GetCount();
  m_nOffset = 0;
  ShowCurrent();
  if (m_hWnd) Invalidate(FALSE);
}

BOOL CToolTipStaticCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CToolTipStaticCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kScrollTimer || m_items.empty()) return;
  RECT rc;
  GetClientRect(&rc);
  m_nOffset += 1;
  HDC hdc = ::GetDC(m_hWnd);
  // Measures in the font OnPaint draws with, so the out-of-view test matches the pixels.
  HGDIOBJ old = ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE size = {0, 0};
  const std::string& text = m_items[m_nCurrent];
  ::GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(hdc, old);
  ::ReleaseDC(m_hWnd, hdc);
  // Width 200 and text 120 px: the offset passes 320 at tick 321, about 19 s.
  if (m_nOffset > rc.right + size.cx) NextAdvert();  // scrolled out: the next advert
  Invalidate(FALSE);
}

// The line scrolls its text through by design: what it shows is its height
// of the text, the width it has.
LRESULT CToolTipStaticCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // wParam is the caller's vector of parts. A zero wParam falls through to CWnd. The part spans
  // the width from y 1, with its measured size capped at the client width.
  if (message == AfxLayoutPartsMessage() && wParam) {
    RECT rc;
    GetClientRect(&rc);
    std::string text = m_items.empty() ? std::string() : m_items[m_nCurrent];
    SIZE size = AfxMeasureText(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), text.c_str());
    size.cx = std::min<LONG>(size.cx, rc.right);
    reinterpret_cast<std::vector<tagAfxDrawnPart>*>(wParam)->push_back(
        tagAfxDrawnPart{RECT{rc.left, 1, rc.right, rc.bottom}, CString(text.c_str()), size});
    return 1;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CToolTipStaticCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  ::FillRect(hdc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  if (!m_items.empty()) {
    HGDIOBJ old = ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, RGB(0, 70, 160));
    const std::string& text = m_items[m_nCurrent];
    ::TextOutA(hdc, rc.right - m_nOffset, 1, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(hdc, old);
  }
  ::EndPaint(m_hWnd, &ps);
}
