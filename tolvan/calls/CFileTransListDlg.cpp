/*
 * Keeps the rows of the file-transfer page in m_rows, which owns them. AddTransfer creates a row,
 * rejecting a file name already listed. Layout stacks the rows at one row height from the scroll
 * position, and UpdateScrollBar shows the bar only when they overflow the client height. A row
 * that ends posts WM_FILE_ROW_ENDED: the list passes the notice to the sink, deletes the row, and
 * posts WM_CLOSE_FILE_PAGE to its parent once the list is empty.
 */
#include "CFileTransListDlg.h"

#include <algorithm>
#include <cstring>

#include "CFileTransItemDlg.h"
#include "ChatMessages.h"
#include "FileMessages.h"
#include "FileRowRules.h"
#include "IAVEventSink.h"
#include "IFileTransfer.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"

BEGIN_MESSAGE_MAP(CFileTransListDlg, CDialog)
  ON_MESSAGE(WM_FILE_ROW_ENDED, OnRowEnded)
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFileTransListDlg::~CFileTransListDlg() {
  // Rows never delete themselves, so any still listed are destroyed and freed here.
  for (CFileTransItemDlg* row : m_rows) {
    if (row->GetSafeHwnd()) row->DestroyWindow();
    delete row;
  }
  m_rows.clear();
}

BOOL CFileTransListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, 100, "childdialog_notrans", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_FILE_SCROLL), 114, nullptr, 0);
  return TRUE;
}

// The rows paint themselves (no flicker under them); only the space below
// the last one is filled.
BOOL CFileTransListDlg::OnEraseBkgnd(CDC* dc) {
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  int shown = 0;
  for (CFileTransItemDlg* row : m_rows)
    if (::IsWindowVisible(row->GetSafeHwnd())) ++shown;
  // The fill starts below the visible rows, capped at the bottom: 3 visible rows of 40 px in a 200
  // px client fill 120 to 200.
  rc.top = std::min<LONG>(rc.bottom, LONG(shown) * m_nRowHeight);
  if (dc && rc.top < rc.bottom) ::FillRect(dc->GetSafeHdc(), &rc, ::GetSysColorBrush(COLOR_3DFACE));
  return TRUE;
}

uint8_t CFileTransListDlg::AddTransfer(IMsgtoIM* core, int64_t peer, const char* path, uint8_t send, int32_t size,
                                       int64_t requestId, uint16_t tag) {
  const std::string name = files::FileNameOf(path ? path : "");
  // Only the file name is compared, so the same name sent from another folder also counts as a
  // duplicate.
  for (CFileTransItemDlg* row : m_rows)
    if (name == row->GetFileName()) return files::ADD_DUPLICATE;
  auto* row = new CFileTransItemDlg;
  {
    CAfxResourceScope tolvan(TolvanModule());
    if (!row->Create(CFileTransItemDlg::IDD, this)) {
      delete row;
      return files::ADD_NO_TRANSFER;
    }
  }
  row->SetMsgOwner(m_hMsgOwner);
  // A failed row is destroyed with reason 0, so it posts no WM_FILE_ROW_ENDED for a row that is
  // never listed.
  uint8_t result = row->Init(core, peer, path, send, size, requestId, tag);
  if (result != 0) {
    row->DestroyWindow();
    delete row;
    return result;
  }
  m_rows.push_back(row);
  RECT rc;
  ::GetClientRect(row->GetSafeHwnd(), &rc);
  // The latest row's height serves for every row in layout, scrolling and painting.
  m_nRowHeight = rc.bottom - rc.top;
  Layout();
  UpdateScrollBar();
  return 0;
}

bool CFileTransListDlg::IsScrollShown() const {
  HWND bar = ::GetDlgItem(m_hWnd, IDC_FILE_SCROLL);
  return bar && ::IsWindowVisible(bar);
}

// Rows from the first visible one on, one below the other from the top.
void CFileTransListDlg::Layout() {
  if (!m_hWnd || m_rows.empty() || m_nRowHeight <= 0) return;
  // The scroll position is rounded up to whole rows: position 50 with 40 px rows gives first 2, so
  // row 2 sits at y 0.
  int first = m_nScrollPos / m_nRowHeight + (m_nScrollPos % m_nRowHeight ? 1 : 0);
  for (CFileTransItemDlg* row : m_rows) ::ShowWindow(row->GetSafeHwnd(), SW_HIDE);
  // If the batch fails, it becomes null and the rows not yet placed stay hidden.
  HDWP batch = ::BeginDeferWindowPos(32);
  int index = 0, y = 0;
  for (CFileTransItemDlg* row : m_rows) {
    if (index++ < first) continue;
    if (batch)
      batch = ::DeferWindowPos(batch, row->GetSafeHwnd(), nullptr, 0, y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    y += m_nRowHeight;
  }
  if (batch) ::EndDeferWindowPos(batch);
}

void CFileTransListDlg::UpdateScrollBar() {
  HWND bar = ::GetDlgItem(m_hWnd, IDC_FILE_SCROLL);
  if (!bar) return;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  ::MoveWindow(bar, rc.right - 17, 0, 23, rc.bottom, TRUE);
  int total = int(m_rows.size()) * m_nRowHeight;
  if (total > rc.bottom) {
    // Range 0 to total with a page of the client height: 6 rows of 40 px in a 200 px client show
    // the bar.
    SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, total, UINT(rc.bottom), m_nScrollPos, 0};
    ::SetScrollInfo(bar, SB_CTL, &info, TRUE);
    ::ShowWindow(bar, SW_SHOW);
  } else {
    m_nScrollPos = 0;
    ::ShowWindow(bar, SW_HIDE);
  }
}

LRESULT CFileTransListDlg::OnRowEnded(WPARAM wParam, LPARAM reason) {
  auto* row = reinterpret_cast<CFileTransItemDlg*>(wParam);
  // A row can post its end more than once, and a pointer no longer listed is ignored without being
  // touched.
  if (std::find(m_rows.begin(), m_rows.end(), row) == m_rows.end()) return 0;
  // The notice names the file: the path, or the offered name when the row
  // never got one (a refused or withdrawn offer).
  if (m_pSink) m_pSink->OnFileTransEvent(uint8_t(reason), row->GetEventPath().c_str());
  RemoveRow(row);
  return 0;
}

void CFileTransListDlg::RemoveRow(CFileTransItemDlg* row) {
  m_rows.remove(row);
  if (row->GetSafeHwnd()) row->DestroyWindow();
  delete row;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  if (m_nRowHeight > 0) {
    // Clamps the position to the rows that remain: 5 rows of 40 px in 130 px (3 fit) allow at most
    // 80, and never less than 0.
    int most = (int(m_rows.size()) - rc.bottom / m_nRowHeight) * m_nRowHeight;
    m_nScrollPos = std::max(0, std::min(m_nScrollPos, most));
  }
  UpdateScrollBar();
  Layout();
  if (m_rows.empty() && m_pParent && m_pParent->GetSafeHwnd())
    ::PostMessageA(m_pParent->GetSafeHwnd(), WM_CLOSE_FILE_PAGE, 0, 0);
}

void CFileTransListDlg::CancelAll() {
  // Sent rows are cancelled (1 before any status came), accepted receives are cancelled, and
  // unanswered offers are refused. Each Teardown only posts its end, so removal comes later from
  // the message loop.
  std::list<CFileTransItemDlg*> rows = m_rows;
  for (CFileTransItemDlg* row : rows) {
    if (IFileTransfer* t = row->GetTransfer()) {
      if (row->IsSendRow()) t->Cancel(row->HadEvent() ? 0 : 1);
      else if (row->IsAccepted()) t->Cancel(0);
      else t->AnswerOffer(FT_ANSWER_REFUSE_OFFER, row->GetRequestId(), row->GetTag());
    }
    row->Teardown(files::END_SEND_CANCELLED);
  }
}

void CFileTransListDlg::CloseTransfer(int64_t requestId) {
  for (CFileTransItemDlg* row : m_rows)
    if (!row->IsSendRow() && row->GetRequestId() == requestId) {
      row->Teardown(files::END_PEER_STOPPED_SENDING);
      return;
    }
}

void CFileTransListDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  Layout();
  // The first WM_SIZE only lays out; the scroll bar follows resizes from the second on.
  if (!m_bSized) {
    m_bSized = true;
    return;
  }
  UpdateScrollBar();
}

void CFileTransListDlg::OnVScroll(UINT code, UINT pos, CScrollBar*) {
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  int page = rc.bottom, at = m_nScrollPos;
  switch (code) {
    case SB_LINEUP: at -= m_nRowHeight; break;
    case SB_LINEDOWN: at += m_nRowHeight; break;
    case SB_PAGEUP: at -= page; break;
    case SB_PAGEDOWN: at += page; break;
    // Other codes, such as the end of a scroll, change nothing.
    case SB_THUMBTRACK: at = int(pos); break;
    default: return;
  }
  // The largest position is all rows minus one page (6×40−200 = 40); when all rows fit this is
  // negative and clamps to 0.
  int most = int(m_rows.size()) * m_nRowHeight - page;
  m_nScrollPos = std::max(0, std::min(at, most));
  UpdateScrollBar();
  Layout();
}
