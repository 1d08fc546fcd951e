/*
 * Draws a row of group tabs and turns mouse input into group changes for the parent window. Tab
 * captions and drawn rectangles live in m_tabs, while CTabStripModel holds the count, selection,
 * hover, scroll arrows and add tab. Its count is kept equal to m_tabs through every add, erase,
 * swap and reset. Mouse and timer messages go to the model, which reports whether to redraw.
 * Presses and add requests are posted as WM_GROUPTAB_CHANGED, and menu commands as
 * WM_GROUPTAB_COMMAND. Each paint measures the captions, lays the tabs out in the model and draws
 * them through a back buffer.
 */
#include "CQvTabStrip.h"

#include <EmoticonPick.h>

#include "GlimraDraw.h"
#include "GlimraModule.h"
#include "TabStripModel.h"
#include "glimra_resource.h"

using glimra::tagGridRect;

namespace {

tagGridRect ToGrid(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }
CRect ToRect(const tagGridRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

BEGIN_MESSAGE_MAP(CQvTabStrip, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_COMMAND_RANGE(ID_GROUP_RENAME, ID_GROUP_DELETE, OnGroupCommand)
END_MESSAGE_MAP()

CQvTabStrip::CQvTabStrip(int nReserve, bool bAddTab, const char* lpszWindowName)
    : m_pModel(new glimra::CTabStripModel(nReserve, bAddTab)), m_lpszWindowName(lpszWindowName) {
  // The pictures are the library's own, loaded before the window exists.
  m_hBack = glimra::LoadGlimraBitmap(IDB_TAB_BACK);
  m_hSelected = glimra::LoadGlimraBitmap(IDB_TAB_SELECTED);
  m_hHot = glimra::LoadGlimraBitmap(IDB_TAB_HOT);
  // Slots are normal, hot, pressed and disabled; pressed reuses the hot picture.
  const UINT left[4] = {IDB_LEFT_NORMAL, IDB_LEFT_HOT, IDB_LEFT_HOT, IDB_LEFT_DISABLED};
  const UINT right[4] = {IDB_RIGHT_NORMAL, IDB_RIGHT_HOT, IDB_RIGHT_HOT, IDB_RIGHT_DISABLED};
  for (int i = 0; i < 4; ++i) {
    m_hLeft[i] = glimra::LoadGlimraBitmap(left[i]);
    m_hRight[i] = glimra::LoadGlimraBitmap(right[i]);
  }
}

CQvTabStrip::~CQvTabStrip() {
  if (m_hWnd) DestroyWindow();
  // Every bitmap loaded in the constructor is deleted here, after the window is gone.
  for (HBITMAP b : {m_hBack, m_hSelected, m_hHot})
    if (b) ::DeleteObject(b);
  for (int i = 0; i < 4; ++i) {
    if (m_hLeft[i]) ::DeleteObject(m_hLeft[i]);
    if (m_hRight[i]) ::DeleteObject(m_hRight[i]);
  }
}

BOOL CQvTabStrip::Create(CWnd* pParent, UINT nID) {
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  return CWnd::Create(cls, m_lpszWindowName, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                      CRect(0, 0, 0, 0), pParent, nID);
}

bool CQvTabStrip::AddTab(const tagTabItem& item) {
  m_tabs.push_back(item);
  // The model's count is kept equal to the number of captions.
  m_pModel->SetCount(static_cast<int>(m_tabs.size()));
  return true;
}

bool CQvTabStrip::DeleteTab(int nIndex) {
  if (nIndex < 0 || nIndex >= GetTabCount()) return false;
  m_tabs.erase(m_tabs.begin() + nIndex);
  m_pModel->Erase(nIndex);
  return true;
}

int CQvTabStrip::GetTabCount() const { return static_cast<int>(m_tabs.size()); }

// The index is passed to the model as it is, and 0 is always returned.
int CQvTabStrip::SetCurSel(int nIndex) {
  m_pModel->SetSelection(nIndex);
  return 0;
}

int CQvTabStrip::GetCurSel() const { return m_pModel->Selection(); }

bool CQvTabStrip::SetTabText(int nIndex, const CString& text) {
  if (nIndex < 0 || nIndex >= GetTabCount()) return false;
  m_tabs[static_cast<size_t>(nIndex)].caption = text;
  return true;
}

bool CQvTabStrip::GetTabText(int nIndex, CString& text) const {
  if (nIndex < 0 || nIndex >= GetTabCount()) return false;
  text = m_tabs[static_cast<size_t>(nIndex)].caption;
  return true;
}

// Returns the first tab whose caption matches exactly, or -1.
int CQvTabStrip::FindTab(const CString& text) const {
  for (size_t i = 0; i < m_tabs.size(); ++i)
    if (m_tabs[i].caption == text) return static_cast<int>(i);
  return -1;
}

bool CQvTabStrip::SwapTabs(int a, int b) {
  if (a < 0 || b < 0 || a >= GetTabCount() || b >= GetTabCount()) return false;
  std::swap(m_tabs[static_cast<size_t>(a)], m_tabs[static_cast<size_t>(b)]);
  m_pModel->Swap(a, b);
  return true;
}

void CQvTabStrip::GetBitmapSize(int& width, int& height) const {
  // Zero unless BitmapSize fills in the background's size.
  width = height = 0;
  glimra::BitmapSize(m_hBack, &width, &height);
}

bool CQvTabStrip::ResetTabs() {
  m_tabs.clear();
  m_pModel->Reset();
  // m_nTimerPeriod is read by OnCreate, so this does not change a timer already running.
  m_nTimerPeriod = 300;
  return true;
}

void CQvTabStrip::Refresh() {
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

int CQvTabStrip::GetHover() const { return m_pModel->Hover(); }
// The rectangle is the model's shifted one, the same one DrawTabs draws.
CRect CQvTabStrip::GetTabRect(int nIndex) const { return ToRect(m_pModel->Shifted(nIndex)); }
CRect CQvTabStrip::GetAddTabRect() const { return ToRect(m_pModel->AddTab()); }

CRect CQvTabStrip::ClientRect() const {
  CRect client;
  GetClientRect(&client);
  return client;
}

int CQvTabStrip::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The timer lets the model clear hover states after the cursor has left the strip.
  SetTimer(GLIMRA_HOVER_TIMER, static_cast<UINT>(m_nTimerPeriod));
  ModifyStyle(WS_DLGFRAME, 0);
  return 0;
}

void CQvTabStrip::OnDestroy() {
  KillTimer(GLIMRA_HOVER_TIMER);
  CWnd::OnDestroy();
}

BOOL CQvTabStrip::OnEraseBkgnd(CDC*) { return TRUE; }

void CQvTabStrip::OnPaint() {
  CPaintDC paint(this);
  CRect client = ClientRect();
  glimra::CBackBuffer buffer;
  CDC dc;
  // The buffer's DC is detached again before the CDC goes out of scope, so CDC never deletes a DC
  // it does not own.
  dc.Attach(buffer.Prepare(paint.GetSafeHdc(), client.Width(), client.Height()));
  DrawTabs(dc, client);
  dc.Detach();
  buffer.Present(paint.GetSafeHdc());
}

void CQvTabStrip::DrawTabs(CDC& dc, const CRect& client) {
  dc.SetBkMode(TRANSPARENT);
  glimra::StretchBitmap(dc, m_hBack, client);
  std::vector<int> widths;
  // Captions are measured with the font currently selected into the buffer DC.
  for (const tagTabItem& tab : m_tabs) widths.push_back(dc.GetTextExtent(tab.caption).cx);
  m_pModel->Layout(widths, ToGrid(client));
  // Rectangles are copied back, so m_tabs holds the layout of the last paint.
  for (size_t i = 0; i < m_tabs.size(); ++i) m_tabs[i].rect = ToRect(m_pModel->TabRects()[i]);

  const int selection = m_pModel->Selection(), hover = m_pModel->Hover();
  for (int i = m_pModel->FirstVisible(); i < m_pModel->LastDrawn(); ++i) {
    // A tab looks hot only when the add tab is not hot and the tab is not the selected one.
    bool hot = i == hover && !m_pModel->AddHot() && i != selection;
    DrawTab(dc, m_tabs[static_cast<size_t>(i)], ToRect(m_pModel->Shifted(i)), i == selection, hot, client);
  }
  DrawExtras(dc);
  // Arrows are drawn only when the tabs do not fit.
  if (!m_pModel->Overflow()) return;
  // Arrow pictures by state, in this priority: disabled, normal, hot, pressed.
  auto pick = [](const glimra::tagArrowState& s, HBITMAP const* set) -> HBITMAP {
    if (s.disabled) return set[3];
    if (s.normal) return set[0];
    if (s.hot) return set[1];
    if (s.pressed) return set[2];
    return nullptr;
  };
  glimra::DrawBitmapCentred(dc, pick(m_pModel->LeftState(), m_hLeft), ToRect(m_pModel->LeftArrow()), 5);
  glimra::DrawBitmapCentred(dc, pick(m_pModel->RightState(), m_hRight), ToRect(m_pModel->RightArrow()), 5);
}

void CQvTabStrip::DrawTab(CDC& dc, const tagTabItem& tab, const CRect& rect, bool bSelected, bool bHot,
                          const CRect& client) {
  if (bSelected) {
    glimra::StretchBitmap(dc, m_hSelected, rect);
    // The selected tab opens onto the page below.
    glimra::FillColour(dc, CRect(rect.left, client.bottom - 1, rect.right, client.bottom), RGB(255, 255, 255));
  } else if (bHot) {
    glimra::StretchBitmap(dc, m_hHot, rect);
  }
  // A white one-pixel right edge separates each tab from the next.
  glimra::FillColour(dc, CRect(rect.right - 1, rect.top, rect.right, rect.bottom), RGB(255, 255, 255));
  CRect text = rect;
  // DT_NOPREFIX shows an ampersand in a caption as it is, with no underline.
  dc.DrawText(tab.caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CQvTabStrip::DrawExtras(CDC&) {}

void CQvTabStrip::OnLButtonDown(UINT nFlags, CPoint point) {
  SetCapture();
  // The client's right edge lets the model hit-test the arrows and tabs near it.
  auto press = m_pModel->LeftDown(point.x, point.y, ClientRect().right);
  // A new tab index means the selection changed; the parent gets the previous index in wParam and
  // the new one in lParam.
  if (press.newTab != -1) {
    CWnd* parent = GetParent();
    if (parent) parent->PostMessage(WM_GROUPTAB_CHANGED, static_cast<WPARAM>(press.previous),
                                    static_cast<LPARAM>(press.newTab));
  }
  if (press.redraw) Refresh();
  CWnd::OnLButtonDown(nFlags, point);
}

void CQvTabStrip::OnLButtonUp(UINT nFlags, CPoint point) {
  bool addRequested = false;
  bool redraw = m_pModel->LeftUp(point.x, point.y, &addRequested);
  ::ReleaseCapture();
  // An add request is posted with the current selection and -1 in place of a new index.
  if (addRequested) {
    CWnd* parent = GetParent();
    if (parent) parent->PostMessage(WM_GROUPTAB_CHANGED, static_cast<WPARAM>(m_pModel->Selection()),
                                    static_cast<LPARAM>(-1));
  }
  if (redraw) Refresh();
  CWnd::OnLButtonUp(nFlags, point);
}

void CQvTabStrip::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_pModel->MouseMove(point.x, point.y)) Refresh();
  CWnd::OnMouseMove(nFlags, point);
}

void CQvTabStrip::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != GLIMRA_HOVER_TIMER) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  // The model decides from the cursor position whether a hover or arrow state has ended.
  if (m_pModel->Tick(cursor.x, cursor.y)) Refresh();
}

BOOL CQvTabStrip::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

void CQvTabStrip::OnGroupCommand(UINT nID) {
  CWnd* parent = GetParent();
  // The command ID is passed on as wParam; the strip acts on none of them itself.
  if (parent) parent->PostMessage(WM_GROUPTAB_COMMAND, nID, 0);
}

// CQvShowTabCtl is the plain strip, built with a reserve of 30 and without an add tab.
IMPLEMENT_DYNAMIC(CQvShowTabCtl, CQvTabStrip)

CQvShowTabCtl::CQvShowTabCtl() : CQvTabStrip(30, false, "qv_show_tab") {}
