// The document page's layout: each block's lines and pieces in the page's
// width, the blocks one below the other, and scrolling.
#include "DocPage.h"

#include <algorithm>
#include <functional>

#include "DocPageParts.h"
#include "PictureCache.h"

namespace hestel {

using namespace docpage;

namespace {

// The room kept between two tags, so that each reads as one of its own.
const int kTagGap = 6;

// A tag placed where its text runs into a tag placed before it, or comes
// closer to it than the gap (the places come with the page, the widths from
// the font), moves right past that one, and to a row of its own below the
// others when the line is full.
void MoveClearOfTags(const std::vector<tagDocTag>& tags, tagDocTag& tag, int left, int right) {
  const int width = tag.rect.right - tag.rect.left, height = tag.rect.bottom - tag.rect.top;
  for (size_t tries = 0; tries <= 2 * tags.size(); ++tries) {
    const tagDocTag* hit = nullptr;
    for (const tagDocTag& other : tags) {
      if (&other == &tag) break;  // only those placed before it
      RECT room = other.rect, overlap;
      ::InflateRect(&room, kTagGap, kTagGap);
      if (::IntersectRect(&overlap, &room, &tag.rect)) hit = &other;
    }
    if (!hit) return;
    int x = hit->rect.right + kTagGap, y = tag.rect.top;
    if (x + width > right) {  // below the one it met: lower each time, so this ends
      x = left;
      y = hit->rect.bottom + kTagGap;
    }
    tag.rect = RECT{x, y, x + width, y + height};
  }
}

}  // namespace

// Fills a block's lines left to right: a piece goes on the line while it
// fits, else it starts the next one.
class CLineFiller {
 public:
  CLineFiller(tagDocBlock& block, HDC dc, int left, int avail, std::function<HFONT(int)> fontOf)
      : m_block(block), m_dc(dc), m_left(left), m_avail(avail), m_fontOf(std::move(fontOf)) {
    m_line.y = block.padTop;
  }
  int Avail() const { return m_avail; }
  int X() const { return m_x; }
  // A blank would start a wrapped line.
  bool AtWrappedStart() const { return m_x == 0 && !m_line.pieces.empty(); }

  // Ends the line; an empty one is as high as the style's font.
  void Finish(int fallbackStyle) {
    if (m_line.pieces.empty()) {
      HGDIOBJ old = SelectObject(m_dc, m_fontOf(fallbackStyle));
      TEXTMETRICA tm;
      GetTextMetricsA(m_dc, &tm);
      SelectObject(m_dc, old);
      m_line.height = tm.tmHeight + 2;
      m_line.ascent = tm.tmAscent;
    }
    int y = m_line.y + m_line.height;
    m_block.lines.push_back(std::move(m_line));
    m_line = tagDocLine();
    m_line.y = y;
    m_x = 0;
  }
  // The last line, unless it is empty and not the only one.
  void End(int style) {
    if (!m_line.pieces.empty() || m_block.lines.empty()) Finish(style);
  }
  void Place(tagDocPiece piece, int ascent, int style) {
    if (m_x > 0 && m_x + piece.width > m_avail) Finish(style);
    piece.x = m_left + m_x;
    m_x += piece.width;
    int below = piece.height - ascent;
    int lineBelow = m_line.height - m_line.ascent;
    m_line.ascent = std::max(m_line.ascent, ascent);
    m_line.height = m_line.ascent + std::max(below, lineBelow);
    m_line.pieces.push_back(piece);
  }

 private:
  tagDocBlock& m_block;
  HDC m_dc;
  const int m_left, m_avail;
  std::function<HFONT(int)> m_fontOf;
  tagDocLine m_line;
  int m_x = 0;
};

void CDocPage::LayoutBlock(tagDocBlock& block, HDC dc) {
  int width = Width();
  block.laidWidth = width;
  block.lines.clear();
  int left = m_border + m_marginX + block.indent;
  if (block.icon >= 0) left += kIconSize + 4;
  int leftPictureHeight = 0;
  if (block.leftPicture >= 0 && block.leftPicture < static_cast<int>(m_pictures.size())) {
    left += 48;
    leftPictureHeight = 42;
  }
  int right = std::max(left + 40, width - m_border - m_marginX);

  CLineFiller lines(block, dc, left, right - left, [this](int style) { return FontOf(style); });
  int lastStyle = 0;
  for (size_t r = 0; r < block.runs.size(); ++r) {
    const tagDocRun& run = block.runs[r];
    if (run.kind == tagDocRun::BREAK) {
      lines.Finish(lastStyle);
    } else if (run.kind == tagDocRun::PICTURE) {
      SIZE size = PictureSize(run.picture, dc, lines.Avail());
      tagDocPiece piece;
      piece.run = static_cast<int>(r);
      piece.width = size.cx + 2;
      piece.height = size.cy + 2;
      lines.Place(piece, piece.height - 3, lastStyle);
    } else {
      lastStyle = run.style;
      LayoutText(run, static_cast<int>(r), dc, lines);
    }
  }
  lines.End(lastStyle);
  int y = block.lines.empty() ? block.padTop : block.lines.back().y + block.lines.back().height;
  if (!block.tags.empty()) y = PlaceTags(block, dc, left, right, y);
  block.height = std::max(y, block.padTop + leftPictureHeight) + block.padBottom;
}

// A picture within the line's width and its own limits; one that is not
// shown (on its way, missing) as a placeholder as wide as what it says.
SIZE CDocPage::PictureSize(int picture, HDC dc, int avail) {
  SIZE size = {64, 40};
  if (picture < 0 || picture >= static_cast<int>(m_pictures.size())) return size;
  tagDocPicture& p = m_pictures[static_cast<size_t>(picture)];
  int maxW = p.maxWidth > 0 ? std::min(p.maxWidth, avail) : avail;
  int maxH = p.maxHeight > 0 ? p.maxHeight : kMaxPictureHeight;
  if (p.state == tagDocPicture::SHOWN && p.image) return FitPicture(p.image->Width(), p.image->Height(), maxW, maxH);
  const bool pending = p.state == tagDocPicture::PENDING;
  const std::string& say = pending ? kPendingText : p.alt;
  HGDIOBJ old = SelectObject(dc, FontOf(0));
  SIZE text = Extent(dc, say.c_str(), say.size());
  SelectObject(dc, old);
  size.cx = std::min<LONG>(text.cx + (pending ? 20 : 8), avail);
  size.cy = text.cy + (pending ? 24 : 4);
  return size;
}

// A text run token by token: a double-byte character, a blank or a word.
void CDocPage::LayoutText(const tagDocRun& run, int runIndex, HDC dc, CLineFiller& lines) {
  HGDIOBJ old = SelectObject(dc, FontOf(run.style));
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  const std::string& text = run.text;
  const int avail = lines.Avail();
  for (size_t i = 0; i < text.size();) {
    size_t n = TokenLength(text, i);
    if (n == 1 && IsSpaceByte(text[i]) && lines.AtWrappedStart()) {
      ++i;  // no blank at the start of a wrapped line
      continue;
    }
    SIZE size = Extent(dc, &text[i], n);
    if (size.cx > avail && n > 1) {
      // A word wider than the line is cut where it fills the line.
      size_t fit = 0;
      while (fit < n) {
        size_t step = CharLength(text, i + fit);
        if (Extent(dc, &text[i], fit + step).cx > avail - lines.X() && fit > 0) break;
        fit += step;
      }
      n = std::max<size_t>(fit, 1);
      size = Extent(dc, &text[i], n);
    }
    tagDocPiece piece;
    piece.run = runIndex;
    piece.from = i;
    piece.to = i + n;
    piece.width = size.cx + (m_styles[static_cast<size_t>(run.style)].effect != 0 ? 1 : 0);
    piece.height = tm.tmHeight + 2;
    lines.Place(piece, tm.tmAscent + 1, run.style);
    i += n;
  }
  SelectObject(dc, old);
}

// The appraisal tags below the text, each at its place unless it would lie
// on one before it; the result is the block's height below them.
int CDocPage::PlaceTags(tagDocBlock& block, HDC dc, int left, int right, int top) {
  int areaTop = top + 2;
  int bottom = areaTop;
  HGDIOBJ old = SelectObject(dc, FontOf(0));
  for (tagDocTag& tag : block.tags) {
    SIZE size = Extent(dc, tag.text.c_str(), tag.text.size());
    tag.rect.left = left + tag.left;
    tag.rect.top = areaTop + tag.top;
    tag.rect.right = tag.rect.left + size.cx + 8;
    tag.rect.bottom = tag.rect.top + size.cy + 4;
    // A tag whose place would run past the right edge keeps within it.
    const int overrun = std::min<int>(tag.rect.right - right, tag.rect.left - left);
    if (overrun > 0) ::OffsetRect(&tag.rect, -overrun, 0);
    MoveClearOfTags(block.tags, tag, left, right);
    bottom = std::max<int>(bottom, tag.rect.bottom);
  }
  SelectObject(dc, old);
  return std::max(bottom, areaTop + block.tagAreaHeight) + 2;
}

void CDocPage::PlaceBlocks(size_t from) {
  int y = m_marginY + m_border;
  if (from > 0 && from <= m_blocks.size()) y = m_blocks[from - 1].y + m_blocks[from - 1].height;
  for (size_t i = from; i < m_blocks.size(); ++i) {
    m_blocks[i].y = y;
    y += m_blocks[i].height;
  }
  m_contentHeight = y + m_marginY + m_border;
}

void CDocPage::LayoutAll() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  for (tagDocBlock& block : m_blocks) LayoutBlock(block, dc.GetSafeHdc());
  PlaceBlocks(0);
}

bool CDocPage::AtEnd() const {
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  return m_scrollY + client.Height() >= m_contentHeight - 4;
}

void CDocPage::UpdateScroll(bool drawNow) {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int maxScroll = std::max(0, m_contentHeight - client.Height());
  if (m_scrollY > maxScroll) m_scrollY = maxScroll;
  if (m_scrollY < 0) m_scrollY = 0;
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = std::max(0, m_contentHeight - 1);
  si.nPage = static_cast<UINT>(client.Height());
  si.nPos = m_scrollY;
  SetScrollInfo(SB_VERT, &si, drawNow ? TRUE : FALSE);
  if (!drawNow && !m_scrollBarDue) m_scrollBarDue = SetTimer(kScrollBarTimer, kScrollBarMs, nullptr) != 0;
}

void CDocPage::ScrollTo(int y) {
  CRect client;
  GetClientRect(&client);
  int maxScroll = std::max(0, m_contentHeight - client.Height());
  y = std::max(0, std::min(y, maxScroll));
  if (y == m_scrollY) return;
  int dy = y - m_scrollY;
  m_scrollY = y;
  UpdateScroll();
  UpdateTips();
  // What stays in view moves; only what comes into view is drawn.
  CRect inner = client;
  inner.DeflateRect(m_border, m_border);
  if (dy > -inner.Height() && dy < inner.Height())
    ::ScrollWindowEx(m_hWnd, 0, -dy, &inner, &inner, nullptr, nullptr, SW_INVALIDATE);
  else
    Invalidate(FALSE);
}

void CDocPage::Relayout(bool keepEnd) {
  if (!m_hWnd) return;
  LayoutAll();
  UpdateScroll();
  if (keepEnd) ScrollTo(m_contentHeight);
  UpdateTips();
  Invalidate(FALSE);
}

}  // namespace hestel
