// The reader's side of the document page: where a point falls, selecting
// and copying, links, the context menu, keys, the wheel and the scroll bar,
// and dropped files.
#include "DocPage.h"

#include <shellapi.h>

#include <algorithm>

#include "DocPageParts.h"

namespace hestel {

using namespace docpage;

namespace {

// Each wheel notch scrolls this many 20-pixel steps, so one notch of 120 moves the page 60 pixels.
const int kWheelLines = 3;

// The ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is chosen.
enum { MENU_COPY = 1, MENU_SELECT_ALL, MENU_CLEAR };

}  // namespace

// Maps a client point to a document position: the scroll offset turns it into a page y, then the
// block, the line and the piece under it are found in turn. A point past the last line falls on
// the last line, and one past the last piece falls on the last piece.
tagDocPos CDocPage::HitTest(CPoint point) const {
  tagDocPos pos;
  int y = point.y + m_scrollY;
  int bi = BlockAt(y);
  if (bi < 0) return pos;
  const tagDocBlock& b = m_blocks[static_cast<size_t>(bi)];
  pos.block = bi;
  // A run index equal to the run count stands for the end of the block, the same end that
  // SelectAll and a double click use.
  if (y >= b.y + b.height) {  // below the last block
    pos.run = static_cast<int>(b.runs.size());
    return pos;
  }
  const tagDocLine* line = nullptr;
  for (const tagDocLine& l : b.lines) {
    line = &l;
    if (y < b.y + l.y + l.height) break;
  }
  // An empty block or line keeps the block but leaves the run and offset at their defaults.
  if (!line || line->pieces.empty()) return pos;
  const tagDocPiece* piece = &line->pieces.front();
  for (const tagDocPiece& p : line->pieces) {
    piece = &p;
    if (point.x < p.x + p.width) break;
  }
  pos.run = piece->run;
  const tagDocRun& run = b.runs[static_cast<size_t>(piece->run)];
  if (run.kind != tagDocRun::TEXT) {
    // A picture or a break counts as one unit, split at its middle: for a piece at x 100 that is
    // 40 wide, x 119 gives offset 0 and x 120 gives offset 1.
    pos.offset = point.x < piece->x + piece->width / 2 ? 0 : 1;
    return pos;
  }
  if (point.x >= piece->x + piece->width) {
    pos.offset = piece->to;
    return pos;
  }
  // Measuring needs the run's font selected into a DC; the const_cast is there because FontOf
  // creates and caches fonts.
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = SelectObject(dc, const_cast<CDocPage*>(this)->FontOf(run.style));
  size_t offset = piece->from;
  // Walks by CharLength so a double-byte character is never split, and measures each character's
  // left and right edges from the piece's start. The caret goes to the nearer edge: for a
  // character spanning 10 to 22, x 15 stops before it and x 16 passes it.
  while (offset < piece->to) {
    size_t step = CharLength(run.text, offset);
    int x0 = piece->x + Extent(dc, run.text.c_str() + piece->from, offset - piece->from).cx;
    int x1 = piece->x + Extent(dc, run.text.c_str() + piece->from, offset + step - piece->from).cx;
    if (point.x < (x0 + x1) / 2) break;
    offset += step;
  }
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  pos.offset = offset;
  return pos;
}

// Orders anchor and caret, so from never follows to, whichever way the drag went.
void CDocPage::SelectionRange(tagDocPos* from, tagDocPos* to) const {
  if (m_caret < m_anchor) {
    *from = m_caret;
    *to = m_anchor;
  } else {
    *from = m_anchor;
    *to = m_caret;
  }
}

std::string CDocPage::SelectedText() const {
  if (!HasSelection()) return std::string();
  tagDocPos from, to;
  SelectionRange(&from, &to);
  std::string out;
  // The bound on the block count keeps a caret past the last block from being read; negative
  // blocks are skipped.
  for (int bi = from.block; bi <= to.block && bi < static_cast<int>(m_blocks.size()); ++bi) {
    if (bi < 0) continue;
    const tagDocBlock& b = m_blocks[static_cast<size_t>(bi)];
    // Blocks are joined by CRLF only once something has been written, so the text never starts
    // with a line break.
    if (!out.empty() && bi > from.block) out += "\r\n";
    for (int ri = 0; ri < static_cast<int>(b.runs.size()); ++ri) {
      tagDocPos runStart{bi, ri, 0};
      const tagDocRun& run = b.runs[static_cast<size_t>(ri)];
      size_t length = run.kind == tagDocRun::TEXT ? run.text.size() : 1;
      tagDocPos runEnd{bi, ri, length};
      // Skips a run that ends at or before the start, or starts at or after the end.
      if (!(runStart < to) || !(from < runEnd)) continue;
      // Clips the run to the selection: with text "hello", a start at offset 1 in this run and an
      // end in a later run, a is 1 and z is 5, giving "ello".
      size_t a = (from < runStart) ? 0 : from.offset;
      size_t z = (runEnd < to) ? length : std::min(length, to.offset);
      if (run.kind == tagDocRun::BREAK) out += "\r\n";
      else if (run.kind == tagDocRun::PICTURE) out += "[图片]";
      else if (z > a) out += run.text.substr(a, z - a);
    }
    // A block's tags are added whole, whatever part of the block is selected.
    for (const tagDocTag& tag : b.tags) out += (out.empty() ? "" : " ") + tag.text;
  }
  return out;
}

void CDocPage::SelectAll() {
  if (m_blocks.empty()) return;
  m_anchor = tagDocPos{0, 0, 0};
  m_caret = tagDocPos{static_cast<int>(m_blocks.size() - 1), static_cast<int>(m_blocks.back().runs.size()), 0};
  Invalidate(FALSE);
}

// Puts the text on the clipboard as CF_TEXT, terminator included. Once SetClipboardData succeeds
// the memory is left to the system, and it is freed only on failure. Returns false when nothing is
// selected or the clipboard cannot be opened.
bool CDocPage::CopySelection() {
  std::string text = SelectedText();
  if (text.empty() || !OpenClipboard()) return false;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  bool ok = false;
  if (memory) {
    memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    ok = SetClipboardData(CF_TEXT, memory) != nullptr;
    if (!ok) GlobalFree(memory);
  }
  CloseClipboard();
  return ok;
}

// Unlike HitTest, this needs the point to lie inside a line and a piece, so gaps and margins give
// -1.
int CDocPage::LinkAt(CPoint point) const {
  int y = point.y + m_scrollY;
  int bi = BlockAt(y);
  if (bi < 0) return -1;
  const tagDocBlock& b = m_blocks[static_cast<size_t>(bi)];
  for (const tagDocLine& l : b.lines) {
    if (y < b.y + l.y || y >= b.y + l.y + l.height) continue;
    for (const tagDocPiece& p : l.pieces) {
      if (point.x >= p.x && point.x < p.x + p.width) return b.runs[static_cast<size_t>(p.run)].link;
    }
  }
  return -1;
}

void CDocPage::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  // The capture keeps moves and the release coming while the pointer is outside the window.
  SetCapture();
  m_pressedLink = LinkAt(point);
  m_anchor = m_caret = HitTest(point);
  m_selecting = true;
  Invalidate(FALSE);
}

void CDocPage::OnMouseMove(UINT, CPoint point) {
  if (!m_selecting) return;
  tagDocPos pos = HitTest(point);
  if (pos == m_caret) return;
  m_caret = pos;
  CRect client;
  GetClientRect(&client);
  // Dragging past the top or bottom scrolls 16 pixels for each move that changes the caret.
  if (point.y < 0) ScrollTo(m_scrollY - 16);
  else if (point.y > client.bottom) ScrollTo(m_scrollY + 16);
  Invalidate(FALSE);
}

void CDocPage::OnLButtonUp(UINT, CPoint point) {
  if (!m_selecting) return;
  m_selecting = false;
  ReleaseCapture();
  int link = m_pressedLink;
  m_pressedLink = -1;
  // A link is followed only when the press and the release fall on the same link and no text was
  // dragged over.
  if (link >= 0 && !HasSelection() && LinkAt(point) == link) FollowLink(link);
}

void CDocPage::OnLButtonDblClk(UINT, CPoint point) {
  // A double click selects the block under the pointer.
  tagDocPos pos = HitTest(point);
  if (pos.block < 0) return;
  m_anchor = tagDocPos{pos.block, 0, 0};
  // The caret's run is the block's run count, the end of the block.
  m_caret = tagDocPos{pos.block, static_cast<int>(m_blocks[static_cast<size_t>(pos.block)].runs.size()), 0};
  Invalidate(FALSE);
}

BOOL CDocPage::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Links show a hand and the rest of the client area an I-beam; other areas, such as the scroll
  // bar, are left to CWnd.
  if (nHitTest == HTCLIENT) {
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    ::SetCursor(::LoadCursor(nullptr, LinkAt(point) >= 0 ? IDC_HAND : IDC_IBEAM));
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CDocPage::OnRButtonUp(UINT, CPoint point) {
  // The context menu appears only when SetSwitches has turned it on.
  if (!m_menu) return;
  ClientToScreen(&point);
  ShowMenu(point);
}

void CDocPage::ShowMenu(CPoint screen) {
  HMENU menu = CreatePopupMenu();
  // Copy is greyed out without a selection.
  AppendMenuA(menu, MF_STRING | (HasSelection() ? 0 : MF_GRAYED), MENU_COPY, "复制(&C)");
  AppendMenuA(menu, MF_STRING, MENU_SELECT_ALL, "全选(&A)");
  if (m_kind == PAGE_MESSAGE || m_kind == PAGE_HISTORY) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, MENU_CLEAR, "清屏(&L)");
  }
  int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
  // The menu is destroyed before the chosen command runs, so clearing or copying works without it.
  DestroyMenu(menu);
  if (command == MENU_COPY) CopySelection();
  else if (command == MENU_SELECT_ALL) SelectAll();
  else if (command == MENU_CLEAR) ClearBody();
}

void CDocPage::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  CRect client;
  GetClientRect(&client);
  // Arrow keys scroll 20 pixels, as the scroll bar's arrows do; End asks for the content height,
  // which ScrollTo clamps to the last position.
  int line = 20;
  switch (nChar) {
    case 'C':
      if (ctrl) CopySelection();
      break;
    case 'A':
      if (ctrl) SelectAll();
      break;
    case VK_UP: ScrollTo(m_scrollY - line); break;
    case VK_DOWN: ScrollTo(m_scrollY + line); break;
    case VK_PRIOR: ScrollTo(m_scrollY - client.Height()); break;
    case VK_NEXT: ScrollTo(m_scrollY + client.Height()); break;
    case VK_HOME: ScrollTo(0); break;
    case VK_END: ScrollTo(m_contentHeight); break;
    default: CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}

// Asks the dialog manager to hand arrow keys and characters to the page instead of using them to
// move between controls.
LRESULT CDocPage::OnGetDlgCode(WPARAM, LPARAM) { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

LRESULT CDocPage::OnCopy(WPARAM, LPARAM) {
  CopySelection();
  return 0;
}

void CDocPage::OnVScroll(UINT nSBCode, UINT, CScrollBar*) {
  CRect client;
  GetClientRect(&client);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  // The thumb position is read through SIF_TRACKPOS, which gives the full position rather than the
  // message's 16-bit one.
  GetScrollInfo(SB_VERT, &si);
  switch (nSBCode) {
    case SB_LINEUP: ScrollTo(m_scrollY - 20); break;
    case SB_LINEDOWN: ScrollTo(m_scrollY + 20); break;
    case SB_PAGEUP: ScrollTo(m_scrollY - client.Height()); break;
    case SB_PAGEDOWN: ScrollTo(m_scrollY + client.Height()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(si.nTrackPos); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(m_contentHeight); break;
  }
}

BOOL CDocPage::OnMouseWheel(UINT, short zDelta, CPoint) {
  // A positive delta rolls away from the reader and scrolls up.
  ScrollTo(m_scrollY - zDelta * kWheelLines * 20 / WHEEL_DELTA);
  return TRUE;
}

void CDocPage::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // Whether the reader was at the end is taken before the new width changes the content height.
  bool atEnd = AtEnd();
  Relayout(atEnd);
}

LRESULT CDocPage::OnDropFiles(WPARAM wParam, LPARAM) {
  // The drop goes to DeliverDrop with the host and the drop switch.
  DeliverDrop(reinterpret_cast<HDROP>(wParam), m_host, m_drop);
  return 0;
}

}  // namespace hestel
