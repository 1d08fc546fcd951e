// The document page itself: its window, its styles, links and pictures, the
// blocks as they are added and replaced, what it tells its view, animation
// and pictures that arrive later, and the tags' tool tips. Laying out,
// drawing and the reader's input are in DocLayout.cpp, DocPaint.cpp and
// DocInput.cpp.
#include "DocPage.h"

#include <commctrl.h>
#include <shellapi.h>

#include "DocPageParts.h"
#include "FileBytes.h"
#include "LinkOpener.h"
#include "PictureCache.h"

namespace hestel {

using namespace docpage;

namespace {

// Told apart in OnTimer from kScrollBarTimer.
const UINT_PTR kAnimTimer = 1;
const UINT kAnimMs = 80;
// At 80 ms a tick, this looks for pictures not yet arrived about once a second.
const int kPendingEvery = 12;  // animation ticks between looks for pictures not yet arrived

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
  // Style 0 always exists, so FontOf can fall back to it.
  m_styles.push_back(tagDocStyle());  // style 0: the page's text
}

CDocPage::~CDocPage() {
  // The page owns the fonts FontOf created and deletes each one.
  for (auto& f : m_fonts) DeleteObject(f.second);
  if (m_hWnd) DestroyWindow();
}

bool CDocPage::Create(CWnd* parent, const RECT& rect, IPageHost* host) {
  m_host = host;
  m_startTick = GetTickCount();
  // CS_DBLCLKS is what lets the window receive the double clicks that OnLButtonDblClk handles.
  const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_IBEAM), nullptr, nullptr);
  if (!CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, rect, parent, 1002)) return false;
  // The tool tip window is owned by the page; the tags' tools are added to it by UpdateTips.
  m_tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr,
                           nullptr);
  // A maximum width makes long tips wrap into several lines.
  if (m_tips) ::SendMessageA(m_tips, TTM_SETMAXTIPWIDTH, 0, 300);
  // Remote and information pages build their first blocks as soon as the window exists.
  if (m_kind == PAGE_REMOTE) BuildAddress(*this, m_address);
  if (m_kind == PAGE_FRIEND_INFO || m_kind == PAGE_USER_TIP) BuildInfoFrame(*this);
  UpdateScroll();
  return true;
}

void CDocPage::Move(const RECT& rect) {
  if (m_hWnd) MoveWindow(&rect);
}

// Equal styles share one index, and so one cached font; the search is linear over the styles added
// so far.
int CDocPage::AddStyle(const tagDocStyle& style) {
  for (size_t i = 0; i < m_styles.size(); ++i)
    if (m_styles[i] == style) return static_cast<int>(i);
  m_styles.push_back(style);
  return static_cast<int>(m_styles.size() - 1);
}

// Links are not merged: each call gives a new index for a run's link field.
int CDocPage::AddLink(const tagDocLink& link) {
  m_links.push_back(link);
  return static_cast<int>(m_links.size() - 1);
}

// A SHOWN picture is loaded through the cache. When that fails, it becomes PENDING if it arrives
// later, else MISSING with a default text. The index is returned in every case.
int CDocPage::AddPicture(const tagDocPicture& picture) {
  m_pictures.push_back(picture);
  tagDocPicture& p = m_pictures.back();
  if (p.state == tagDocPicture::SHOWN) {
    p.image = CPictureCache::Instance().Get(p.path);
    if (!p.image && p.arrives) {
      // The name is in place a moment before the transfer lets go of the
      // file, which cannot be read meanwhile: it is looked at again.
      p.state = tagDocPicture::PENDING;
    } else if (!p.image) {
      p.state = tagDocPicture::MISSING;
      if (p.alt.empty()) p.alt = "[图片]";
    }
  }
  // A pending picture needs the timer so that its file is looked at again.
  if (p.state == tagDocPicture::PENDING) UpdateTimer();
  return static_cast<int>(m_pictures.size() - 1);
}

// Fonts are made once per style index and cached. A style out of range uses style 0.
HFONT CDocPage::FontOf(int style) {
  if (style < 0 || style >= static_cast<int>(m_styles.size())) style = 0;
  auto found = m_fonts.find(style);
  if (found != m_fonts.end()) return found->second;
  const tagDocStyle& s = m_styles[static_cast<size_t>(style)];
  HDC screen = ::GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // A size of zero or less is taken as 10 points.
  int points = s.size > 0 ? s.size : 10;
  // The negative height asks for the character height in pixels: 10 points at 96 dpi gives
  // -MulDiv(10, 96, 72) = -13. Effect 1 also sets italic.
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

void CDocPage::Append(tagDocBlock block) {
  // Without a window the block is only stored; LayoutAll lays it out later.
  bool atEnd = !m_hWnd || AtEnd();
  m_blocks.push_back(std::move(block));
  if (!m_hWnd) return;
  {
    CClientDC dc(this);
    // Only the new block is laid out, and only blocks from it onward are placed.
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

// Removes every block of the slot and puts the new ones where the first one was. A slot not yet on
// the page goes before the "frame" block, unless it is the frame itself. With blocks [a, frame], a
// new slot "x" gives [a, x..., frame].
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
  // Keeps the insertion point within the blocks left.
  if (at > m_blocks.size()) at = m_blocks.size();
  for (tagDocBlock& b : blocks) b.slot = slot;
  m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(blocks.begin()),
                  std::make_move_iterator(blocks.end()));
  // Positions hold block indices, which the replacement shifts, so the selection is dropped.
  m_anchor = m_caret = tagDocPos();
  Relayout(false);
  UpdateTimer();
}

void CDocPage::ClearBody() {
  // Information pages keep their frame (the blocks without text from a call).
  std::vector<tagDocBlock> kept;
  for (tagDocBlock& b : m_blocks)
    if (b.slot == "frame") kept.push_back(std::move(b));
  // Blocks outside the frame are dropped, and the selection and scroll start again at the top.
  m_blocks.swap(kept);
  m_anchor = m_caret = tagDocPos();
  m_scrollY = 0;
  Relayout(false);
}

// Building blocks is left to the docpage builders, which add them to this page.
void CDocPage::AddTip(int kind, const std::string& text, COLORREF ground) { BuildTip(*this, kind, text, ground); }

void CDocPage::AddMessage(const _STRU_TEXT_CHAT& record, bool own, COLORREF ground, bool history) {
  BuildMessage(*this, record, own, ground, history);
}

void CDocPage::InsertMarkup(const std::string& html) { BuildMarkup(*this, html, std::string()); }

// Returns false and adds no block when the cache cannot load the file; the picture entry stays in
// the list anyway.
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
  // The result is always left empty; only the call's success is reported.
  if (result) result->clear();
  return CallInfoFunction(*this, name, args);
}

void CDocPage::SetSwitches(bool drop, bool menu, bool) {
  m_menu = menu;
  // The third switch is not used.
  if (drop != m_drop && m_hWnd) DragAcceptFiles(drop);
  m_drop = drop;
}

void CDocPage::SetFrame(int border, int marginX, int marginY) {
  m_border = border;
  m_marginX = marginX;
  m_marginY = marginY;
  // A reader at the end stays at the end after the margins change.
  Relayout(AtEnd());
}

// Lists one item per reported block and one APPRAISAL item per tag, even for blocks that are not
// reported. A continuation block adds its links, pictures and text (after a newline) to the item
// before it; with no item before it, it is listed on its own.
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

// Counts distinct links in reading order. Within a block, runs carrying the link just counted
// count once, even with unlinked runs between them. Runs with links [-1, 2, -1, 2, 5] give index 0
// for link 2 and index 1 for link 5.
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
      // GetFileAttributesA fails for a path that is not there.
      if (attributes != INVALID_FILE_ATTRIBUTES) OpenLinkTarget(l.target);
      break;
    }
    case tagDocLink::WEB_LINK:
      OpenLinkTarget(l.target);
      break;
  }
}

// ---- animation, pictures that arrive later, tool tips ----

void CDocPage::UpdateTimer() {
  // The timer runs only while some picture is pending or animated; m_timer keeps it from being set
  // or killed twice.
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

// One-shot scroll-bar timer: it draws the bar that UpdateScroll(false) left for later. The
// animation timer does two jobs: it looks for pending pictures every kPendingEvery ticks, and it
// redraws the animated pictures in view on each tick.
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
    // The picture now has its real size, so the page is laid out again; the timer may no longer be
    // needed.
    if (arrived) {
      Relayout(AtEnd());
      UpdateTimer();
    }
  }
  // Animated pictures: redraw what shows of them.
  CRect client;
  GetClientRect(&client);
  // Goes from the first block in view until one starts below the client area. A block showing an
  // animated picture is redrawn across its full width.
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

// Removes every tool, by the ids 1 to m_tipCount, and adds one for each tag with a title. This
// must run again after layout or scrolling, because the rectangles are in client coordinates.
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
      // TTF_SUBCLASS lets the tip window see the page's mouse messages without relaying.
      tool.uFlags = TTF_SUBCLASS;
      tool.hwnd = m_hWnd;
      tool.uId = ++m_tipCount;
      tool.rect = t.rect;
      // The tag's rectangle counts from the block's top, so the block's place less the scroll puts
      // it in the client area.
      OffsetRect(&tool.rect, 0, b.y - m_scrollY);
      // The text points into the tag's title, which the tool uses as it stands.
      tool.lpszText = const_cast<char*>(t.title.c_str());
      ::SendMessageA(m_tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
}

}  // namespace hestel

