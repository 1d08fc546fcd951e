#include "DocPage.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "FileBytes.h"
#include "GbkText.h"
#include "LinkOpener.h"
#include "PictureCache.h"

namespace hestel {

namespace {

const UINT_PTR kAnimTimer = 1;
const UINT kAnimMs = 80;
const int kPendingEvery = 12;
// The scroll bar is redrawn shortly after its range or position changed, once
// for a burst of lines: drawing it takes longer than adding a message.
const UINT_PTR kScrollBarTimer = 2;
const UINT kScrollBarMs = 40;  // ticks between looks for pictures not yet arrived
const int kMaxPictureHeight = 240;
const int kIconSize = 16;
const int kWheelLines = 3;
const COLORREF kLinkColour = RGB(0, 0, 204);
const COLORREF kSelectGround = RGB(51, 153, 255);
const COLORREF kPageGround = RGB(255, 255, 255);

enum { MENU_COPY = 1, MENU_SELECT_ALL, MENU_CLEAR };
const std::string kPendingText = "图片接收中...";

bool IsSpaceByte(char c) { return c == ' ' || c == '\t'; }

// Length of the token starting at text[i]: a double-byte character, one
// blank, or a run of single-byte characters that are not blanks.
size_t TokenLength(const std::string& text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (gbk::IsLeadByte(c)) return i + 1 < text.size() ? 2 : 1;
  if (IsSpaceByte(text[i])) return 1;
  size_t j = i;
  while (j < text.size() && !IsSpaceByte(text[j]) && !gbk::IsLeadByte(static_cast<unsigned char>(text[j]))) ++j;
  return j - i;
}

size_t CharLength(const std::string& s, size_t i) {
  return (gbk::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

SIZE Extent(HDC dc, const char* text, size_t n) {
  SIZE size = {0, 0};
  if (n) GetTextExtentPoint32A(dc, text, static_cast<int>(n), &size);
  return size;
}

COLORREF Lighter(COLORREF c, int percent) {
  auto mix = [&](int v) { return v + (255 - v) * percent / 100; };
  return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

COLORREF TagColour(const std::string& cls) {
  static const COLORREF kColours[] = {RGB(204, 51, 0), RGB(0, 102, 204), RGB(0, 136, 68), RGB(153, 51, 153),
                                      RGB(204, 119, 0)};
  unsigned sum = 0;
  for (char c : cls) sum = sum * 31 + static_cast<unsigned char>(c);
  if (cls.size() >= 6 && cls.compare(0, 5, "Class") == 0 && cls[5] >= '1' && cls[5] <= '5')
    return kColours[cls[5] - '1'];
  return kColours[sum % 5];
}

}  // namespace

BEGIN_MESSAGE_MAP(CDocPage, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONUP()
  ON_WM_SETCURSOR()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
  ON_MESSAGE(WM_DROPFILES, OnDropFiles)
  ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
  ON_MESSAGE(WM_COPY, OnCopy)
END_MESSAGE_MAP()

CDocPage::CDocPage(HtmlPageKind kind, const std::string& address) : m_kind(kind), m_address(address) {
  m_styles.push_back(tagDocStyle());  // style 0: the page's text
}

CDocPage::~CDocPage() {
  for (auto& f : m_fonts) DeleteObject(f.second);
  if (m_hWnd) DestroyWindow();
}

bool CDocPage::Create(CWnd* parent, const RECT& rect, IPageHost* host) {
  m_host = host;
  m_startTick = GetTickCount();
  const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_IBEAM), nullptr, nullptr);
  if (!CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, rect, parent, 1002)) return false;
  m_tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr,
                           nullptr);
  if (m_tips) ::SendMessageA(m_tips, TTM_SETMAXTIPWIDTH, 0, 300);
  if (m_kind == PAGE_REMOTE) BuildAddress(*this, m_address);
  if (m_kind == PAGE_FRIEND_INFO || m_kind == PAGE_USER_TIP) BuildInfoFrame(*this);
  UpdateScroll();
  return true;
}

void CDocPage::Move(const RECT& rect) {
  if (m_hWnd) MoveWindow(&rect);
}

int CDocPage::AddStyle(const tagDocStyle& style) {
  for (size_t i = 0; i < m_styles.size(); ++i)
    if (m_styles[i] == style) return static_cast<int>(i);
  m_styles.push_back(style);
  return static_cast<int>(m_styles.size() - 1);
}

int CDocPage::AddLink(const tagDocLink& link) {
  m_links.push_back(link);
  return static_cast<int>(m_links.size() - 1);
}

int CDocPage::AddPicture(const tagDocPicture& picture) {
  m_pictures.push_back(picture);
  tagDocPicture& p = m_pictures.back();
  if (p.state == tagDocPicture::SHOWN) {
    p.image = CPictureCache::Instance().Get(p.path);
    if (!p.image) {
      p.state = tagDocPicture::MISSING;
      if (p.alt.empty()) p.alt = "[图片]";
    }
  }
  if (p.state == tagDocPicture::PENDING) UpdateTimer();
  return static_cast<int>(m_pictures.size() - 1);
}

HFONT CDocPage::FontOf(int style) {
  if (style < 0 || style >= static_cast<int>(m_styles.size())) style = 0;
  auto found = m_fonts.find(style);
  if (found != m_fonts.end()) return found->second;
  const tagDocStyle& s = m_styles[static_cast<size_t>(style)];
  HDC screen = ::GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  int points = s.size > 0 ? s.size : 10;
  HFONT font = CreateFontA(-MulDiv(points, dpi, 72), 0, 0, 0, s.bold ? FW_BOLD : FW_NORMAL,
                           (s.italic || s.effect == 1) ? TRUE : FALSE, s.underline ? TRUE : FALSE, FALSE,
                           GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, s.face.c_str());
  m_fonts[style] = font;
  return font;
}

int CDocPage::Width() const {
  CRect client;
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  return client.Width();
}

namespace {

// A tag placed where its text runs into a tag placed before it (the places
// come with the page, the widths from the font) moves right past that one,
// and to a row of its own below the others when the line is full.
void MoveClearOfTags(const std::vector<tagDocTag>& tags, tagDocTag& tag, int left, int right) {
  const int width = tag.rect.right - tag.rect.left, height = tag.rect.bottom - tag.rect.top;
  for (size_t tries = 0; tries <= tags.size(); ++tries) {
    const tagDocTag* hit = nullptr;
    for (const tagDocTag& other : tags) {
      if (&other == &tag) break;  // only those placed before it
      RECT overlap;
      if (::IntersectRect(&overlap, &other.rect, &tag.rect)) hit = &other;
    }
    if (!hit) return;
    int x = hit->rect.right + 2, y = tag.rect.top;
    if (x + width > right && tag.rect.left != left) {
      x = left;
      y = hit->rect.bottom + 2;
    }
    tag.rect = RECT{x, y, x + width, y + height};
  }
}

}  // namespace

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
  int avail = right - left;

  tagDocLine line;
  line.y = block.padTop;
  int x = 0;
  auto finishLine = [&](int fallbackStyle) {
    if (line.pieces.empty()) {
      HGDIOBJ old = SelectObject(dc, FontOf(fallbackStyle));
      TEXTMETRICA tm;
      GetTextMetricsA(dc, &tm);
      SelectObject(dc, old);
      line.height = tm.tmHeight + 2;
      line.ascent = tm.tmAscent;
    }
    int y = line.y + line.height;
    block.lines.push_back(std::move(line));
    line = tagDocLine();
    line.y = y;
    x = 0;
  };
  auto place = [&](tagDocPiece piece, int ascent, int style) {
    if (x > 0 && x + piece.width > avail) finishLine(style);
    piece.x = left + x;
    x += piece.width;
    int below = piece.height - ascent;
    int lineBelow = line.height - line.ascent;
    line.ascent = std::max(line.ascent, ascent);
    line.height = line.ascent + std::max(below, lineBelow);
    line.pieces.push_back(piece);
  };

  int lastStyle = 0;
  for (size_t r = 0; r < block.runs.size(); ++r) {
    const tagDocRun& run = block.runs[r];
    if (run.kind == tagDocRun::BREAK) {
      finishLine(lastStyle);
      continue;
    }
    if (run.kind == tagDocRun::PICTURE) {
      tagDocPiece piece;
      piece.run = static_cast<int>(r);
      SIZE size = {64, 40};
      if (run.picture >= 0 && run.picture < static_cast<int>(m_pictures.size())) {
        tagDocPicture& p = m_pictures[static_cast<size_t>(run.picture)];
        int maxW = p.maxWidth > 0 ? std::min(p.maxWidth, avail) : avail;
        int maxH = p.maxHeight > 0 ? p.maxHeight : kMaxPictureHeight;
        if (p.state == tagDocPicture::SHOWN && p.image) {
          size = FitPicture(p.image->Width(), p.image->Height(), maxW, maxH);
        } else {
          // A placeholder as wide as what it says.
          const std::string& say = p.state == tagDocPicture::PENDING ? kPendingText : p.alt;
          HGDIOBJ old = SelectObject(dc, FontOf(0));
          SIZE text = Extent(dc, say.c_str(), say.size());
          SelectObject(dc, old);
          size.cx = std::min<LONG>(text.cx + (p.state == tagDocPicture::PENDING ? 20 : 8), avail);
          size.cy = text.cy + (p.state == tagDocPicture::PENDING ? 24 : 4);
        }
      }
      piece.width = size.cx + 2;
      piece.height = size.cy + 2;
      place(piece, piece.height - 3, lastStyle);
      continue;
    }
    lastStyle = run.style;
    HGDIOBJ old = SelectObject(dc, FontOf(run.style));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    const std::string& text = run.text;
    for (size_t i = 0; i < text.size();) {
      size_t n = TokenLength(text, i);
      if (n == 1 && IsSpaceByte(text[i]) && x == 0 && !line.pieces.empty()) {
        ++i;  // no blank at the start of a wrapped line
        continue;
      }
      SIZE size = Extent(dc, &text[i], n);
      if (size.cx > avail && n > 1) {
        // A word wider than the line is cut where it fills the line.
        size_t fit = 0;
        while (fit < n) {
          size_t step = CharLength(text, i + fit);
          if (Extent(dc, &text[i], fit + step).cx > avail - x && fit > 0) break;
          fit += step;
        }
        n = std::max<size_t>(fit, 1);
        size = Extent(dc, &text[i], n);
      }
      tagDocPiece piece;
      piece.run = static_cast<int>(r);
      piece.from = i;
      piece.to = i + n;
      piece.width = size.cx + (m_styles[static_cast<size_t>(run.style)].effect != 0 ? 1 : 0);
      piece.height = tm.tmHeight + 2;
      place(piece, tm.tmAscent + 1, run.style);
      i += n;
    }
    SelectObject(dc, old);
  }
  if (!line.pieces.empty() || block.lines.empty()) finishLine(lastStyle);
  int y = block.lines.empty() ? block.padTop : block.lines.back().y + block.lines.back().height;

  if (!block.tags.empty()) {
    int areaTop = y + 2;
    int bottom = areaTop;
    for (tagDocTag& tag : block.tags) {
      HGDIOBJ old = SelectObject(dc, FontOf(0));
      SIZE size = Extent(dc, tag.text.c_str(), tag.text.size());
      SelectObject(dc, old);
      tag.rect.left = left + tag.left;
      tag.rect.top = areaTop + tag.top;
      tag.rect.right = tag.rect.left + size.cx + 8;
      tag.rect.bottom = tag.rect.top + size.cy + 4;
      MoveClearOfTags(block.tags, tag, left, right);
      bottom = std::max<int>(bottom, tag.rect.bottom);
    }
    y = std::max(bottom, areaTop + block.tagAreaHeight) + 2;
  }
  block.height = std::max(y, block.padTop + leftPictureHeight) + block.padBottom;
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

void CDocPage::Append(tagDocBlock block) {
  bool atEnd = !m_hWnd || AtEnd();
  m_blocks.push_back(std::move(block));
  if (!m_hWnd) return;
  {
    CClientDC dc(this);
    LayoutBlock(m_blocks.back(), dc.GetSafeHdc());
  }
  PlaceBlocks(m_blocks.size() - 1);
  UpdateScroll();
  // Only the new block is drawn; the reader at the end follows it.
  if (atEnd) ScrollTo(m_contentHeight);
  const tagDocBlock& b = m_blocks.back();
  CRect rect(0, b.y - m_scrollY, Width(), b.y - m_scrollY + b.height);
  InvalidateRect(&rect, FALSE);
  if (!b.tags.empty()) UpdateTips();
  UpdateTimer();
}

void CDocPage::ReplaceSlot(const std::string& slot, std::vector<tagDocBlock> blocks) {
  size_t at = m_blocks.size();
  for (size_t i = 0; i < m_blocks.size();) {
    if (m_blocks[i].slot == slot) {
      if (at == m_blocks.size()) at = i;
      m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (at >= m_blocks.size() && slot != "frame") {
    // A new slot goes before the page's frame, which stays last.
    for (size_t i = 0; i < m_blocks.size(); ++i) {
      if (m_blocks[i].slot == "frame") {
        at = i;
        break;
      }
    }
  }
  if (at > m_blocks.size()) at = m_blocks.size();
  for (tagDocBlock& b : blocks) b.slot = slot;
  m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(blocks.begin()),
                  std::make_move_iterator(blocks.end()));
  m_anchor = m_caret = tagDocPos();
  Relayout(false);
  UpdateTimer();
}

void CDocPage::ClearBody() {
  // Information pages keep their frame (the blocks without text from a call).
  std::vector<tagDocBlock> kept;
  for (tagDocBlock& b : m_blocks)
    if (b.slot == "frame") kept.push_back(std::move(b));
  m_blocks.swap(kept);
  m_anchor = m_caret = tagDocPos();
  m_scrollY = 0;
  Relayout(false);
}

void CDocPage::AddTip(int kind, const std::string& text, COLORREF ground) { BuildTip(*this, kind, text, ground); }

void CDocPage::AddMessage(const _STRU_TEXT_CHAT& record, bool own, COLORREF ground, bool history) {
  BuildMessage(*this, record, own, ground, history);
}

void CDocPage::InsertMarkup(const std::string& html) { BuildMarkup(*this, html, std::string()); }

bool CDocPage::InsertPicture(const std::string& path) {
  tagDocPicture picture;
  picture.state = tagDocPicture::SHOWN;
  picture.path = path;
  picture.label = path;
  int index = AddPicture(picture);
  if (m_pictures[static_cast<size_t>(index)].state != tagDocPicture::SHOWN) return false;
  tagDocBlock block;
  tagDocRun run;
  run.kind = tagDocRun::PICTURE;
  run.picture = index;
  block.runs.push_back(run);
  block.item.kind = tagHtmlViewItem::PIECE;
  block.item.text = "[图片]";
  block.item.pictures.push_back(path);
  Append(std::move(block));
  return true;
}

bool CDocPage::CallFunction(const std::string& name, const std::vector<std::string>& args, std::string* result) {
  if (result) result->clear();
  return CallInfoFunction(*this, name, args);
}

void CDocPage::SetSwitches(bool drop, bool menu, bool) {
  m_menu = menu;
  if (drop != m_drop && m_hWnd) DragAcceptFiles(drop);
  m_drop = drop;
}

void CDocPage::SetFrame(int border, int marginX, int marginY) {
  m_border = border;
  m_marginX = marginX;
  m_marginY = marginY;
  Relayout(AtEnd());
}

std::vector<tagHtmlViewItem> CDocPage::Content() const {
  std::vector<tagHtmlViewItem> items;
  for (const tagDocBlock& b : m_blocks) {
    if (b.continuation && !items.empty()) {
      tagHtmlViewItem& last = items.back();
      last.links.insert(last.links.end(), b.item.links.begin(), b.item.links.end());
      last.pictures.insert(last.pictures.end(), b.item.pictures.begin(), b.item.pictures.end());
      if (!b.item.text.empty()) last.text += (last.text.empty() ? "" : "\n") + b.item.text;
      continue;
    }
    if (b.report) items.push_back(b.item);
    for (const tagDocTag& t : b.tags) {
      tagHtmlViewItem tag;
      tag.kind = tagHtmlViewItem::APPRAISAL;
      tag.name = t.title;
      tag.text = t.text;
      tag.top = t.top;
      tag.left = t.left;
      items.push_back(tag);
    }
  }
  return items;
}

bool CDocPage::ClickLink(int index) {
  int seen = -1;
  for (const tagDocBlock& b : m_blocks) {
    int last = -1;
    for (const tagDocRun& r : b.runs) {
      if (r.link < 0 || r.link == last) continue;
      last = r.link;
      if (++seen == index) {
        FollowLink(r.link);
        return true;
      }
    }
  }
  return false;
}

void CDocPage::FollowLink(int link) {
  if (link < 0 || link >= static_cast<int>(m_links.size())) return;
  tagDocLink l = m_links[static_cast<size_t>(link)];  // a call may change the page
  switch (l.kind) {
    case tagDocLink::COMMAND:
      if (m_host) m_host->CallProgram(l.args);
      break;
    case tagDocLink::FILE_LINK: {
      // Only something that is there is opened.
      DWORD attributes = GetFileAttributesA(l.target.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES) OpenLinkTarget(l.target);
      break;
    }
    case tagDocLink::WEB_LINK:
      OpenLinkTarget(l.target);
      break;
  }
}

// ---- painting ----

BOOL CDocPage::OnEraseBkgnd(CDC*) { return TRUE; }

void CDocPage::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  RECT clip = paint.m_ps.rcPaint;
  IntersectRect(&clip, &clip, &client);
  if (IsRectEmpty(&clip)) return;
  // Drawn off screen, only as large as what is to be drawn (often one new
  // message), in the page's own coordinates.
  HDC screen = paint.GetSafeHdc();
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, clip.right - clip.left, clip.bottom - clip.top);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  SetViewportOrgEx(dc, -clip.left, -clip.top, nullptr);
  HBRUSH ground = CreateSolidBrush(kPageGround);
  FillRect(dc, &clip, ground);
  DeleteObject(ground);
  SetBkMode(dc, TRANSPARENT);
  for (int i = BlockAt(m_scrollY + clip.top); i >= 0 && i < static_cast<int>(m_blocks.size()); ++i) {
    const tagDocBlock& b = m_blocks[static_cast<size_t>(i)];
    int top = b.y - m_scrollY;
    if (top > clip.bottom) break;
    PaintBlock(dc, b, i, top, clip);
  }
  if (m_border > 0) {
    HBRUSH frame = CreateSolidBrush(RGB(160, 172, 188));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
  }
  BitBlt(screen, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, dc, clip.left, clip.top,
         SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void CDocPage::PaintIcon(HDC dc, int kind, int x, int y) {
  static const COLORREF kIcons[] = {RGB(64, 128, 224), RGB(232, 160, 0), RGB(208, 48, 48), RGB(40, 160, 72),
                                    RGB(96, 96, 200)};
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
  const char* mark = kind == 1 || kind == 2 ? "!" : kind == 3 ? "v" : "i";
  SetTextColor(dc, RGB(255, 255, 255));
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT r = {x, y + (kind == 1 ? 2 : 0), x + kIconSize, y + kIconSize};
  DrawTextA(dc, mark, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void CDocPage::PaintPicture(HDC dc, int index, const RECT& rect) {
  if (index < 0 || index >= static_cast<int>(m_pictures.size())) return;
  tagDocPicture& p = m_pictures[static_cast<size_t>(index)];
  if (p.state == tagDocPicture::SHOWN && p.image) {
    int frame = p.image->Animated() ? p.image->FrameAt(GetTickCount() - m_startTick) : 0;
    p.image->Draw(dc, rect, frame);
    return;
  }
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
  const tagDocStyle& style = m_styles[static_cast<size_t>(run.style < static_cast<int>(m_styles.size()) ? run.style : 0)];
  const char* text = run.text.c_str() + piece.from;
  int n = static_cast<int>(piece.to - piece.from);
  HGDIOBJ old = SelectObject(dc, FontOf(run.style));
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  int top = y + ascent - tm.tmAscent;
  COLORREF colour = run.link >= 0 ? kLinkColour : style.colour;
  switch (style.effect) {
    case 1:  // slanted shadow
      SetTextColor(dc, Lighter(colour, 65));
      TextOutA(dc, x + 2, top + 2, text, n);
      break;
    case 2: {  // watercolour ground
      RECT ground = {x - 1, top + 1, x + piece.width + 1, top + tm.tmHeight};
      HBRUSH brush = CreateSolidBrush(Lighter(colour, 82));
      FillRect(dc, &ground, brush);
      DeleteObject(brush);
      break;
    }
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
    RECT inner = {area.left + m_marginX / 2, area.top, area.right - m_marginX / 2, area.bottom - 1};
    FillRect(dc, &inner, brush);
    DeleteObject(brush);
  }
  int left = m_border + m_marginX + b.indent;
  if (b.bar != CLR_INVALID) {
    RECT bar = {left - 4, top + 1, left - 1, top + b.height - 1};
    HBRUSH brush = CreateSolidBrush(b.bar);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
  }
  if (b.icon >= 0) {
    int lineHeight = b.lines.empty() ? kIconSize : b.lines[0].height;
    PaintIcon(dc, b.icon, left, top + b.padTop + std::max(0, (lineHeight - kIconSize) / 2));
  }
  if (b.leftPicture >= 0) {
    RECT face = {left, top + b.padTop, left + 40, top + b.padTop + 40};
    PaintPicture(dc, b.leftPicture, face);
  }
  tagDocPos selFrom, selTo;
  SelectionRange(&selFrom, &selTo);
  for (const tagDocLine& line : b.lines) {
    int y = top + line.y;
    if (y > clip.bottom) break;
    if (y + line.height < clip.top) continue;
    for (const tagDocPiece& piece : line.pieces) {
      const tagDocRun& run = b.runs[static_cast<size_t>(piece.run)];
      if (run.kind == tagDocRun::PICTURE) {
        RECT r = {piece.x + 1, y + line.ascent - (piece.height - 3), piece.x + piece.width - 1,
                  y + line.ascent - (piece.height - 3) + piece.height - 2};
        PaintPicture(dc, run.picture, r);
        continue;
      }
      // The selected part of the piece gets its ground first.
      if (HasSelection()) {
        tagDocPos start{blockIndex, piece.run, piece.from}, end{blockIndex, piece.run, piece.to};
        if (start < selTo && selFrom < end) {
          size_t a = (selFrom < start) ? piece.from : selFrom.offset;
          size_t z = (end < selTo || end == selTo) ? piece.to : selTo.offset;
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
  if (message != AfxLayoutPartsMessage() || !wParam) return CWnd::WindowProc(message, wParam, lParam);
  auto& parts = *reinterpret_cast<std::vector<tagAfxDrawnPart>*>(wParam);
  CRect client;
  GetClientRect(&client);
  for (const tagDocBlock& b : m_blocks) {
    for (const tagDocTag& tag : b.tags) {
      RECT r = tag.rect;
      OffsetRect(&r, 0, b.y - m_scrollY);
      if (r.top < 0 || r.bottom > client.bottom) continue;
      parts.push_back(tagAfxDrawnPart{r, CString(tag.text.c_str()), AfxMeasureText(FontOf(0), tag.text.c_str())});
    }
  }
  return 1;
}

int CDocPage::BlockAt(int y) const {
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

// ---- selection, links, mouse and keys ----

tagDocPos CDocPage::HitTest(CPoint point) const {
  tagDocPos pos;
  int y = point.y + m_scrollY;
  int bi = BlockAt(y);
  if (bi < 0) return pos;
  const tagDocBlock& b = m_blocks[static_cast<size_t>(bi)];
  pos.block = bi;
  if (y >= b.y + b.height) {  // below the last block
    pos.run = static_cast<int>(b.runs.size());
    return pos;
  }
  const tagDocLine* line = nullptr;
  for (const tagDocLine& l : b.lines) {
    line = &l;
    if (y < b.y + l.y + l.height) break;
  }
  if (!line || line->pieces.empty()) return pos;
  const tagDocPiece* piece = &line->pieces.front();
  for (const tagDocPiece& p : line->pieces) {
    piece = &p;
    if (point.x < p.x + p.width) break;
  }
  pos.run = piece->run;
  const tagDocRun& run = b.runs[static_cast<size_t>(piece->run)];
  if (run.kind != tagDocRun::TEXT) {
    pos.offset = point.x < piece->x + piece->width / 2 ? 0 : 1;
    return pos;
  }
  if (point.x >= piece->x + piece->width) {
    pos.offset = piece->to;
    return pos;
  }
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = SelectObject(dc, const_cast<CDocPage*>(this)->FontOf(run.style));
  size_t offset = piece->from;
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
  for (int bi = from.block; bi <= to.block && bi < static_cast<int>(m_blocks.size()); ++bi) {
    if (bi < 0) continue;
    const tagDocBlock& b = m_blocks[static_cast<size_t>(bi)];
    if (!out.empty() && bi > from.block) out += "\r\n";
    for (int ri = 0; ri < static_cast<int>(b.runs.size()); ++ri) {
      tagDocPos runStart{bi, ri, 0};
      const tagDocRun& run = b.runs[static_cast<size_t>(ri)];
      size_t length = run.kind == tagDocRun::TEXT ? run.text.size() : 1;
      tagDocPos runEnd{bi, ri, length};
      if (!(runStart < to) || !(from < runEnd)) continue;
      size_t a = (from < runStart) ? 0 : from.offset;
      size_t z = (runEnd < to) ? length : std::min(length, to.offset);
      if (run.kind == tagDocRun::BREAK) out += "\r\n";
      else if (run.kind == tagDocRun::PICTURE) out += "[图片]";
      else if (z > a) out += run.text.substr(a, z - a);
    }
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

const tagDocTag* CDocPage::TagAt(CPoint point) const {
  int y = point.y + m_scrollY;
  int bi = BlockAt(y);
  if (bi < 0) return nullptr;
  const tagDocBlock& b = m_blocks[static_cast<size_t>(bi)];
  for (const tagDocTag& t : b.tags) {
    RECT r = t.rect;
    OffsetRect(&r, 0, b.y);
    if (point.x >= r.left && point.x < r.right && y >= r.top && y < r.bottom) return &t;
  }
  return nullptr;
}

void CDocPage::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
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
  if (link >= 0 && !HasSelection() && LinkAt(point) == link) FollowLink(link);
}

void CDocPage::OnLButtonDblClk(UINT, CPoint point) {
  // A double click selects the block under the pointer.
  tagDocPos pos = HitTest(point);
  if (pos.block < 0) return;
  m_anchor = tagDocPos{pos.block, 0, 0};
  m_caret = tagDocPos{pos.block, static_cast<int>(m_blocks[static_cast<size_t>(pos.block)].runs.size()), 0};
  Invalidate(FALSE);
}

BOOL CDocPage::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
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
  if (!m_menu) return;
  ClientToScreen(&point);
  ShowMenu(point);
}

void CDocPage::ShowMenu(CPoint screen) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING | (HasSelection() ? 0 : MF_GRAYED), MENU_COPY, "复制(&C)");
  AppendMenuA(menu, MF_STRING, MENU_SELECT_ALL, "全选(&A)");
  if (m_kind == PAGE_MESSAGE || m_kind == PAGE_HISTORY) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, MENU_CLEAR, "清屏(&L)");
  }
  int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
  DestroyMenu(menu);
  if (command == MENU_COPY) CopySelection();
  else if (command == MENU_SELECT_ALL) SelectAll();
  else if (command == MENU_CLEAR) ClearBody();
}

void CDocPage::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  CRect client;
  GetClientRect(&client);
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
  ScrollTo(m_scrollY - zDelta * kWheelLines * 20 / WHEEL_DELTA);
  return TRUE;
}

void CDocPage::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  bool atEnd = AtEnd();
  Relayout(atEnd);
}

LRESULT CDocPage::OnDropFiles(WPARAM wParam, LPARAM) {
  DeliverDrop(reinterpret_cast<HDROP>(wParam), m_host, m_drop);
  return 0;
}

// ---- animation, pictures that arrive later, tool tips ----

void CDocPage::UpdateTimer() {
  if (!m_hWnd) return;
  bool needed = false;
  for (const tagDocPicture& p : m_pictures) {
    if (p.state == tagDocPicture::PENDING || (p.state == tagDocPicture::SHOWN && p.image && p.image->Animated())) {
      needed = true;
      break;
    }
  }
  if (needed && !m_timer) m_timer = SetTimer(kAnimTimer, kAnimMs, nullptr) != 0;
  if (!needed && m_timer) {
    KillTimer(kAnimTimer);
    m_timer = false;
  }
}

void CDocPage::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kScrollBarTimer) {
    KillTimer(kScrollBarTimer);
    m_scrollBarDue = false;
    UpdateScroll(true);  // the bar alone, not the page
    return;
  }
  if (nIDEvent != kAnimTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  if (++m_pendingChecks >= kPendingEvery) {
    m_pendingChecks = 0;
    bool arrived = false;
    for (tagDocPicture& p : m_pictures) {
      if (p.state != tagDocPicture::PENDING || !FileExists(p.path.c_str())) continue;
      CPictureCache::Instance().Forget(p.path);
      p.image = CPictureCache::Instance().Get(p.path);
      if (p.image) {
        p.state = tagDocPicture::SHOWN;
        arrived = true;
        // What the page lists names the file now.
        for (tagDocBlock& b : m_blocks)
          for (std::string& label : b.item.pictures)
            if (label == p.label) label = p.path;
        p.label = p.path;
      }
    }
    if (arrived) {
      Relayout(AtEnd());
      UpdateTimer();
    }
  }
  // Animated pictures: redraw what shows of them.
  CRect client;
  GetClientRect(&client);
  for (int i = BlockAt(m_scrollY); i >= 0 && i < static_cast<int>(m_blocks.size()); ++i) {
    const tagDocBlock& b = m_blocks[static_cast<size_t>(i)];
    if (b.y - m_scrollY > client.bottom) break;
    bool animated = false;
    for (const tagDocRun& r : b.runs) {
      if (r.kind == tagDocRun::PICTURE && r.picture >= 0 && r.picture < static_cast<int>(m_pictures.size())) {
        const tagDocPicture& p = m_pictures[static_cast<size_t>(r.picture)];
        if (p.image && p.image->Animated()) animated = true;
      }
    }
    if (animated) {
      CRect rect(0, b.y - m_scrollY, client.right, b.y - m_scrollY + b.height);
      InvalidateRect(&rect, FALSE);
    }
  }
}

void CDocPage::UpdateTips() {
  if (!m_tips) return;
  TOOLINFOA info = {};
  info.cbSize = sizeof info;
  info.hwnd = m_hWnd;
  for (size_t i = 0; i < m_tipCount; ++i) {
    info.uId = i + 1;
    ::SendMessageA(m_tips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }
  m_tipCount = 0;
  for (const tagDocBlock& b : m_blocks) {
    for (const tagDocTag& t : b.tags) {
      if (t.title.empty()) continue;
      TOOLINFOA tool = {};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_SUBCLASS;
      tool.hwnd = m_hWnd;
      tool.uId = ++m_tipCount;
      tool.rect = t.rect;
      OffsetRect(&tool.rect, 0, b.y - m_scrollY);
      tool.lpszText = const_cast<char*>(t.title.c_str());
      ::SendMessageA(m_tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
}

}  // namespace hestel
