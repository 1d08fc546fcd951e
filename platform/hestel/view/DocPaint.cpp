// Drawing the document page: the blocks in view, their text in its font and
// effect, pictures, tip icons, links, appraisal tags and the selection.
#include "DocPage.h"

#include <algorithm>

#include "DocPageParts.h"
#include "PictureCache.h"

namespace hestel {

using namespace docpage;

// Returns TRUE without erasing because OnPaint fills the whole clip area with the page ground
// itself, so erasing first would only make the page flash.
BOOL CDocPage::OnEraseBkgnd(CDC*) { return TRUE; }

void CDocPage::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // An empty client area or an empty clip draws nothing.
  if (client.IsRectEmpty()) return;
  RECT clip = paint.m_ps.rcPaint;
  IntersectRect(&clip, &clip, &client);
  if (IsRectEmpty(&clip)) return;
  // Drawn off screen, only as large as what is to be drawn (often one new
  // message), in the page's own coordinates.
  HDC screen = paint.GetSafeHdc();
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap covers only the clip, and the viewport origin below shifts drawing by -clip.left,
  // -clip.top, so the page draws in client coordinates. For example, a clip of (0,300)-(400,360)
  // gives a 400x60 bitmap, and client y=310 lands on bitmap row 10.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, clip.right - clip.left, clip.bottom - clip.top);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  SetViewportOrgEx(dc, -clip.left, -clip.top, nullptr);
  HBRUSH ground = CreateSolidBrush(kPageGround);
  FillRect(dc, &clip, ground);
  DeleteObject(ground);
  SetBkMode(dc, TRANSPARENT);
  // BlockAt gives the last block whose top is at or above the clip's top in page coordinates. The
  // loop stops at the first block that starts below the clip. With no blocks it gets -1 and draws
  // none.
  for (int i = BlockAt(m_scrollY + clip.top); i >= 0 && i < static_cast<int>(m_blocks.size()); ++i) {
    const tagDocBlock& b = m_blocks[static_cast<size_t>(i)];
    int top = b.y - m_scrollY;
    if (top > clip.bottom) break;
    PaintBlock(dc, b, i, top, clip);
  }
  // The frame is drawn after the blocks so that no block ground can cover it. Only the part that
  // lies inside the clip reaches the bitmap.
  if (m_border > 0) {
    HBRUSH frame = CreateSolidBrush(RGB(160, 172, 188));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
  }
  // The source is at clip.left, clip.top because of the shifted viewport origin.
  BitBlt(screen, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, dc, clip.left, clip.top,
         SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void CDocPage::PaintIcon(HDC dc, int kind, int x, int y) {
  static const COLORREF kIcons[] = {RGB(64, 128, 224), RGB(232, 160, 0), RGB(208, 48, 48), RGB(40, 160, 72),
                                    RGB(96, 96, 200)};
  // A kind outside 0..4 gets the colour of kind 0 and, unless it is 1, the circle.
  COLORREF colour = kIcons[(kind >= 0 && kind <= 4) ? kind : 0];
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  if (kind == 1) {
    POINT triangle[3] = {{x + kIconSize / 2, y}, {x + kIconSize - 1, y + kIconSize - 2}, {x, y + kIconSize - 2}};
    Polygon(dc, triangle, 3);
  } else {
    Ellipse(dc, x, y, x + kIconSize, y + kIconSize);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  // Kinds 1 and 2 show "!", kind 3 shows "v" and every other kind shows "i".
  const char* mark = kind == 1 || kind == 2 ? "!" : kind == 3 ? "v" : "i";
  SetTextColor(dc, RGB(255, 255, 255));
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  // In the triangle the mark is moved 2 pixels down, toward the wider base.
  RECT r = {x, y + (kind == 1 ? 2 : 0), x + kIconSize, y + kIconSize};
  DrawTextA(dc, mark, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void CDocPage::PaintPicture(HDC dc, int index, const RECT& rect) {
  // An index outside the picture list draws nothing.
  if (index < 0 || index >= static_cast<int>(m_pictures.size())) return;
  tagDocPicture& p = m_pictures[static_cast<size_t>(index)];
  if (p.state == tagDocPicture::SHOWN && p.image) {
    // The frame follows the time since m_startTick; a still picture always draws frame 0.
    int frame = p.image->Animated() ? p.image->FrameAt(GetTickCount() - m_startTick) : 0;
    p.image->Draw(dc, rect, frame);
    return;
  }
  // A picture that is not shown gets a placeholder box with the pending text while it is PENDING,
  // otherwise its alt text.
  HBRUSH ground = CreateSolidBrush(RGB(240, 242, 246));
  FillRect(dc, &rect, ground);
  DeleteObject(ground);
  HBRUSH frame = CreateSolidBrush(RGB(180, 186, 196));
  FrameRect(dc, &rect, frame);
  DeleteObject(frame);
  SetTextColor(dc, RGB(110, 110, 110));
  HGDIOBJ old = SelectObject(dc, FontOf(0));
  RECT r = rect;
  const std::string text = p.state == tagDocPicture::PENDING ? kPendingText : p.alt;
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

void CDocPage::PaintText(HDC dc, const tagDocRun& run, const tagDocPiece& piece, int x, int y, int ascent) {
  // A style index at or past the end of m_styles falls back to style 0.
  const tagDocStyle& style = m_styles[static_cast<size_t>(run.style < static_cast<int>(m_styles.size()) ? run.style : 0)];
  const char* text = run.text.c_str() + piece.from;
  int n = static_cast<int>(piece.to - piece.from);
  HGDIOBJ old = SelectObject(dc, FontOf(run.style));
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  // Aligns each font on the line's baseline. For example, a line ascent of 16 and a font ascent of
  // 12 put the text 4 pixels below the line's top.
  int top = y + ascent - tm.tmAscent;
  // A link's colour replaces the style colour for every effect.
  COLORREF colour = run.link >= 0 ? kLinkColour : style.colour;
  switch (style.effect) {
    // A copy in a lighter shade goes 2 pixels down and right first; the normal text is drawn over
    // it below.
    case 1:  // slanted shadow
      SetTextColor(dc, Lighter(colour, 65));
      TextOutA(dc, x + 2, top + 2, text, n);
      break;
    // A light ground the width of the piece is filled behind the text.
    case 2: {  // watercolour ground
      RECT ground = {x - 1, top + 1, x + piece.width + 1, top + tm.tmHeight};
      HBRUSH brush = CreateSolidBrush(Lighter(colour, 82));
      FillRect(dc, &ground, brush);
      DeleteObject(brush);
      break;
    }
    // The text is drawn eight times, each one pixel off, in the colour. The white pass then leaves
    // only an outline.
    case 3:  // hollow relief: the outline in the colour, the inside light
      SetTextColor(dc, colour);
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (dx || dy) TextOutA(dc, x + dx, top + dy, text, n);
      colour = RGB(255, 255, 255);
      break;
  }
  SetTextColor(dc, colour);
  TextOutA(dc, x, top, text, n);
  // Links get a drawn line, one pixel under the baseline, only when their style has no underline
  // of its own.
  if (run.link >= 0 && !style.underline) {
    HPEN pen = CreatePen(PS_SOLID, 1, kLinkColour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, x, top + tm.tmAscent + 1, nullptr);
    LineTo(dc, x + piece.width, top + tm.tmAscent + 1);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  SelectObject(dc, old);
}

void CDocPage::PaintBlock(HDC dc, const tagDocBlock& b, int blockIndex, int top, const RECT& clip) {
  int width = Width();
  RECT area = {m_border, top, width - m_border, top + b.height};
  if (b.ground != CLR_INVALID && b.ground != kPageGround) {
    HBRUSH brush = CreateSolidBrush(b.ground);
    // The ground is inset by half the side margin and is one pixel short at the bottom, which
    // keeps neighbouring blocks' grounds apart.
    RECT inner = {area.left + m_marginX / 2, area.top, area.right - m_marginX / 2, area.bottom - 1};
    FillRect(dc, &inner, brush);
    DeleteObject(brush);
  }
  // Content starts after the border, the margin and the indent. The bar fills the 3 pixels just
  // left of it.
  int left = m_border + m_marginX + b.indent;
  if (b.bar != CLR_INVALID) {
    RECT bar = {left - 4, top + 1, left - 1, top + b.height - 1};
    HBRUSH brush = CreateSolidBrush(b.bar);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
  }
  if (b.icon >= 0) {
    // Centres the icon on the first line. max(0, ...) keeps it from rising above padTop when the
    // line is shorter than the icon.
    int lineHeight = b.lines.empty() ? kIconSize : b.lines[0].height;
    PaintIcon(dc, b.icon, left, top + b.padTop + std::max(0, (lineHeight - kIconSize) / 2));
  }
  if (b.leftPicture >= 0) {
    // The left picture is always 40x40 at the content's left edge.
    RECT face = {left, top + b.padTop, left + 40, top + b.padTop + 40};
    PaintPicture(dc, b.leftPicture, face);
  }
  tagDocPos selFrom, selTo;
  SelectionRange(&selFrom, &selTo);
  for (const tagDocLine& line : b.lines) {
    int y = top + line.y;
    // Lines come in order of y, so the first line below the clip ends the loop. Lines ending above
    // the clip are skipped.
    if (y > clip.bottom) break;
    if (y + line.height < clip.top) continue;
    for (const tagDocPiece& piece : line.pieces) {
      const tagDocRun& run = b.runs[static_cast<size_t>(piece.run)];
      if (run.kind == tagDocRun::PICTURE) {
        // The picture sits 1 pixel in from each side of its piece. Its bottom lies one pixel below
        // the baseline: top = y+ascent-height+3, bottom = top+height-2.
        RECT r = {piece.x + 1, y + line.ascent - (piece.height - 3), piece.x + piece.width - 1,
                  y + line.ascent - (piece.height - 3) + piece.height - 2};
        PaintPicture(dc, run.picture, r);
        continue;
      }
      // The selected part of the piece gets its ground first.
      if (HasSelection()) {
        tagDocPos start{blockIndex, piece.run, piece.from}, end{blockIndex, piece.run, piece.to};
        // The piece and the selection overlap as ranges of positions. a and z are cut to the
        // piece. For example, with a piece spanning 10..20 and a selection from 14 onward, the
        // ground runs from the width of 4 bytes to the width of 10.
        if (start < selTo && selFrom < end) {
          size_t a = (selFrom < start) ? piece.from : selFrom.offset;
          size_t z = (end < selTo || end == selTo) ? piece.to : selTo.offset;
          // The run's font is needed only to measure; PaintText selects it again.
          HGDIOBJ old = SelectObject(dc, FontOf(run.style));
          int x0 = piece.x + Extent(dc, run.text.c_str() + piece.from, a - piece.from).cx;
          int x1 = piece.x + Extent(dc, run.text.c_str() + piece.from, z - piece.from).cx;
          SelectObject(dc, old);
          RECT sel = {x0, y, x1, y + line.height};
          HBRUSH brush = CreateSolidBrush(Lighter(kSelectGround, 55));
          FillRect(dc, &sel, brush);
          DeleteObject(brush);
        }
      }
      PaintText(dc, run, piece, piece.x, y, line.ascent);
    }
  }
  for (const tagDocTag& tag : b.tags) {
    RECT r = tag.rect;
    // Tag rectangles are kept relative to the block's top.
    OffsetRect(&r, 0, top);
    COLORREF colour = TagColour(tag.cls);
    HBRUSH brush = CreateSolidBrush(Lighter(colour, 85));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    HBRUSH frame = CreateSolidBrush(Lighter(colour, 40));
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
    SetTextColor(dc, colour);
    HGDIOBJ old = SelectObject(dc, FontOf(0));
    DrawTextA(dc, tag.text.c_str(), static_cast<int>(tag.text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
  }
}

// The appraisal tags in view, as drawn, for the layout probe: they must fit
// and must not lie on each other.
LRESULT CDocPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the layout probe's message with a non-null wParam, which points at the list of drawn
  // parts, is handled here; every other message goes on to CWnd.
  if (message != AfxLayoutPartsMessage() || !wParam) return CWnd::WindowProc(message, wParam, lParam);
  auto& parts = *reinterpret_cast<std::vector<tagAfxDrawnPart>*>(wParam);
  CRect client;
  GetClientRect(&client);
  for (const tagDocBlock& b : m_blocks) {
    for (const tagDocTag& tag : b.tags) {
      RECT r = tag.rect;
      OffsetRect(&r, 0, b.y - m_scrollY);
      // Tags reaching above the client top or below its bottom are not reported.
      if (r.top < 0 || r.bottom > client.bottom) continue;
      parts.push_back(tagAfxDrawnPart{r, CString(tag.text.c_str()), AfxMeasureText(FontOf(0), tag.text.c_str())});
    }
  }
  return 1;
}

int CDocPage::BlockAt(int y) const {
  // Binary search for the last block whose top is at or above y; a y above the first block gives
  // 0. For example, with tops 0, 50 and 120, y=60 gives block 1.
  if (m_blocks.empty()) return -1;
  // Blocks are in order of their tops.
  size_t lo = 0, hi = m_blocks.size();
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (m_blocks[mid].y <= y) lo = mid;
    else hi = mid;
  }
  return static_cast<int>(lo);
}

}  // namespace hestel
