/*
 * Hosts one display page inside a child window of the view and forwards the view's calls to it.
 * Navigate and LoadHtmlFromFile pick the page kind from the address. StartLoad then swaps in a new
 * page from NewPage, inserts the body of a readable local file, and posts a completion message
 * numbered by m_loadSeq, so only the newest load reports to the view's sink. The drop, menu and
 * edit switches and the frame sizes live on the control and are reapplied to every new page.
 * CCtrlPageHost carries the page's callbacks back to the view's sink.
 */
#include "CHtmlCtrl.h"

#include <shellapi.h>

#include "CHtmlCtrlWnd.h"
#include "ChatRecordText.h"
#include "FileBytes.h"
#include "GbkText.h"
#include "HtmlPage.h"
#include "PageFactory.h"

namespace {

// Posted to the control when a load has finished: wParam the load's number,
// lParam 1 when the page could be read.
const UINT WM_HESTEL_LOAD_DONE = WM_USER + 0x4E1;
// Upper bound handed to ReadWholeFile for a local page's text.
const int kMaxPageBytes = 4 * 1024 * 1024;

// Null becomes the empty string, so every member below can take raw C strings from callers.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters are folded. A shorter s fails, and an empty prefix always matches.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// "file:///C:/a%20b/x.html" -> "C:\a b\x.html"; a plain path stays as it is.
std::string LocalPathOf(const std::string& address) {
  std::string path = address;
  if (StartsWithNoCase(path, "file:")) {
    path = path.substr(5);
    size_t k = 0;
    while (k < path.size() && (path[k] == '/' || path[k] == '\\')) ++k;
    path = path.substr(k);
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(path[i]);
      // A GBK lead byte and its trail are copied as a pair, so a trail byte that equals '/' or '%'
      // is neither converted nor decoded.
      if (gbk::IsLeadByte(c) && i + 1 < path.size()) {
        decoded.append(path, i, 2);
        ++i;
        continue;
      }
      // An escape needs two hex digits after '%', as in "%20" giving a space. A '%' without them
      // is kept literally.
      if (c == '%' && i + 2 < path.size() && isxdigit(static_cast<unsigned char>(path[i + 1])) &&
          isxdigit(static_cast<unsigned char>(path[i + 2]))) {
        decoded += static_cast<char>(strtol(path.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
        continue;
      }
      // Slashes become backslashes because the page kind and file names are later found by the
      // last backslash.
      decoded += (c == '/') ? '\\' : static_cast<char>(c);
    }
    path = decoded;
  }
  return path;
}

}  // namespace

namespace hestel {

// The control as its page sees it.
class CCtrlPageHost final : public IPageHost {
 public:
  explicit CCtrlPageHost(CHtmlCtrl* ctrl) : m_ctrl(ctrl) {}
  // Null until CreateInView has set the view.
  HWND ViewWindow() override { return m_ctrl->m_view ? m_ctrl->m_view->GetSafeHwnd() : nullptr; }
  // With no sink the call returns 0. Otherwise the arguments are copied into a CStringArray for
  // JsFuncCall.
  long CallProgram(const std::vector<std::string>& args) override {
    IHtmlCtrlWndSink* sink = Sink();
    if (!sink) return 0;
    CStringArray array;
    for (const std::string& a : args) array.Add(a.c_str());
    return sink->JsFuncCall(array);
  }
  bool DropFile(int index, const char* path) override {
    IHtmlCtrlWndSink* sink = Sink();
    // A drop reaches the sink only while the control's drop switch is on.
    return sink && m_ctrl->m_allowDrop && sink->OnAcceptDropFile(index, path);
  }
  bool FontMenu() override {
    IHtmlCtrlWndSink* sink = Sink();
    return sink && sink->OnFontSet();
  }
  bool BeforeEdit(MSG* msg) override {
    IHtmlCtrlWndSink* sink = Sink();
    return sink && sink->OnBeforeEdit(msg);
  }

 private:
  // The sink is looked up on every call, so it follows whatever sink the view holds at that
  // moment.
  IHtmlCtrlWndSink* Sink() { return m_ctrl->m_view ? m_ctrl->m_view->GetHtmlCtrlSink() : nullptr; }
  CHtmlCtrl* m_ctrl;
};

// The 0xFFFFFFFF index asks for the file count. Only the first 64 files are delivered, each with
// its index. DragFinish runs even when drops are refused, so the drop handle is always released.
void DeliverDrop(HDROP drop, IPageHost* host, bool allowed) {
  if (allowed && host) {
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count && i < 64; ++i) {
      char path[MAX_PATH] = {0};
      if (DragQueryFileA(drop, i, path, MAX_PATH)) host->DropFile(static_cast<int>(i), path);
    }
  }
  DragFinish(drop);
}

// http, https and about: addresses are remote. Anything else is turned into a local path, and its
// file name, compared without case, picks a special page or falls back to PAGE_LOCAL. Both
// "histroy.html" and "history.html" give the history page.
HtmlPageKind PageKindOf(const std::string& address) {
  if (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
      StartsWithNoCase(address, "about:"))
    return PAGE_REMOTE;
  std::string path = LocalPathOf(address);
  long slash = gbk::FindLast(path.c_str(), '\\');
  std::string name = path.substr(static_cast<size_t>(slash + 1));
  std::string lower;
  for (char c : name) lower += Lower(c);
  if (lower == "chatin.html") return PAGE_INPUT;
  if (lower == "chatout.html") return PAGE_MESSAGE;
  if (lower == "histroy.html" || lower == "history.html") return PAGE_HISTORY;
  if (lower == "friendinfo.html") return PAGE_FRIEND_INFO;
  if (lower == "usertipinfo.html") return PAGE_USER_TIP;
  if (lower == "bombwnd.html") return PAGE_SYSTEM_NOTICE;
  return PAGE_LOCAL;
}

}  // namespace hestel

using namespace hestel;

BEGIN_MESSAGE_MAP(CHtmlCtrl, CWnd)
  ON_WM_SIZE()
  ON_MESSAGE(WM_HESTEL_LOAD_DONE, OnLoadDone)
END_MESSAGE_MAP()

CHtmlCtrl::CHtmlCtrl() : m_host(new CCtrlPageHost(this)), m_script(new CWebJScript(this)) {}

CHtmlCtrl::~CHtmlCtrl() {
  // The page's window is destroyed before its object is deleted; then the script, the host and the
  // control's own window follow.
  if (m_page && m_page->Window() && ::IsWindow(m_page->Window())) ::DestroyWindow(m_page->Window());
  delete m_page;
  delete m_script;
  delete static_cast<CCtrlPageHost*>(m_host);
  if (m_hWnd) DestroyWindow();
}

// Creates the child window over the view's whole client area and immediately an empty PAGE_NONE
// page. It fails if either one can't be made.
bool CHtmlCtrl::CreateInView(CHtmlCtrlWnd* pView) {
  m_view = pView;
  CRect client;
  pView->GetClientRect(&client);
  const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
  if (!CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, pView, 1001)) return false;
  ReplacePage(PAGE_NONE);
  return m_page != nullptr;
}

RECT CHtmlCtrl::PageRect() const {
  CRect client;
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  return client;
}

// Does nothing before the window exists. NewPage reads m_address, so StartLoad sets it first.
void CHtmlCtrl::ReplacePage(HtmlPageKind kind) {
  if (!m_hWnd) return;
  CHtmlPage* page = NewPage(kind, m_address);
  if (!page || !page->Create(this, PageRect(), m_host)) {
    delete page;
    return;
  }
  // The new page gets the stored switches and frame before it replaces the old page. If creation
  // fails, the old page stays shown.
  page->SetSwitches(m_allowDrop, m_menuEnabled, m_editable);
  page->SetFrame(m_border, m_marginX, m_marginY);
  CHtmlPage* old = m_page;
  m_page = page;
  if (old) {
    if (old->Window() && ::IsWindow(old->Window())) ::DestroyWindow(old->Window());
    delete old;
  }
}

void CHtmlCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_page) m_page->Move(PageRect());
}

void CHtmlCtrl::StartLoad(HtmlPageKind kind, const std::string& address, bool readable) {
  m_address = address;
  // Numbering each load lets OnLoadDone ignore completions of loads that were replaced before
  // their message arrived.
  ++m_loadSeq;
  m_ready = false;
  m_loadPending = true;
  ReplacePage(kind);
  if (readable && kind == PAGE_LOCAL && m_page) {
    std::string text;
    if (ReadWholeFile(address.c_str(), kMaxPageBytes, &text)) {
      // Only the text from the first "<body" or "<BODY" is inserted. Any other spelling, or no
      // body tag, inserts the whole file.
      size_t body = text.find("<body");
      if (body == std::string::npos) body = text.find("<BODY");
      if (body != std::string::npos) text = text.substr(body);
      m_page->InsertMarkup(text);
    }
  }
  // Completion is posted rather than reported directly, so the sink hears of it after the caller
  // has returned. lParam records whether the page could be read.
  if (m_hWnd) PostMessage(WM_HESTEL_LOAD_DONE, m_loadSeq, readable ? 1 : 0);
}

LRESULT CHtmlCtrl::OnLoadDone(WPARAM wParam, LPARAM lParam) {
  // For example, if loads 3 and 4 start before either message is handled, the message carrying 3
  // is ignored and only 4 reports to the sink.
  if (static_cast<unsigned>(wParam) != m_loadSeq || !m_loadPending) return 0;  // a newer load took over
  m_loadPending = false;
  m_ready = lParam != 0;
  IHtmlCtrlWndSink* sink = m_view ? m_view->GetHtmlCtrlSink() : nullptr;
  if (sink) sink->OnNavigateComplete(m_view->GetSafeHwnd(), m_ready);
  return 0;
}

bool CHtmlCtrl::LoadHtmlFromFile(const char* pszPath) {
  std::string path = LocalPathOf(Text(pszPath));
  // A missing file still replaces the page, so the old content goes away, and the load reports not
  // ready.
  bool readable = !path.empty() && FileExists(path.c_str());
  StartLoad(PageKindOf(path), path, readable);
  return readable;
}

bool CHtmlCtrl::Navigate(const char* pszAddress) {
  std::string address = Text(pszAddress);
  HtmlPageKind kind = PageKindOf(address);
  // Remote addresses always succeed; everything else goes through LoadHtmlFromFile, which also
  // accepts "file:" addresses.
  if (kind == PAGE_REMOTE) {
    StartLoad(kind, address, true);
    return true;
  }
  return LoadHtmlFromFile(address.c_str());
}

void CHtmlCtrl::Reload() {
  if (m_address.empty()) return;
  // Copied first, so the argument does not point into m_address, which StartLoad overwrites.
  std::string address = m_address;
  Navigate(address.c_str());
}

void CHtmlCtrl::ResetHtml() {
  if (m_page) m_page->ResetInput();
}

void CHtmlCtrl::ClearBody() {
  if (m_page) m_page->ClearBody();
}

void CHtmlCtrl::AddTipString(BYTE byKind, const char* pszText, COLORREF clrBack) {
  if (m_page) m_page->AddTip(byKind, Text(pszText), clrBack);
}

void CHtmlCtrl::AddRecord(_STRU_TEXT_CHAT* pRecord, bool bOwn, COLORREF clrBack) {
  if (m_page && pRecord) m_page->AddMessage(*pRecord, bOwn, clrBack, false);
}

void CHtmlCtrl::AddHistoryMsg(_STRU_TEXT_CHAT* pRecord, bool bOwn) {
  if (m_page && pRecord) m_page->AddMessage(*pRecord, bOwn, RGB(255, 255, 255), true);
}

void CHtmlCtrl::InsertString(const char* pszHtml) {
  if (m_page) m_page->InsertMarkup(Text(pszHtml));
}

bool CHtmlCtrl::InsertImage(const char* pszPath) { return m_page && m_page->InsertPicture(Text(pszPath)); }

void CHtmlCtrl::SetFtFormat(const char* pszFace, WORD wSize, DWORD clrText, bool bBold, bool bItalic,
                            bool bUnderline) {
  // Only the low 24 bits, the RGB part of the colour, reach the page.
  if (m_page) m_page->SetInputFont(Text(pszFace), wSize, clrText & 0x00FFFFFF, bBold, bItalic, bUnderline);
}

void CHtmlCtrl::SetEditEffect(BYTE byEffect) {
  // Effects above 3 fall back to 0.
  if (m_page) m_page->SetInputEffect(byEffect <= 3 ? byEffect : 0);
}

bool CHtmlCtrl::GetRecord(_STRU_TEXT_CHAT* pRecord) { return m_page && pRecord && m_page->FillRecord(*pRecord); }

bool CHtmlCtrl::GetCustomImageArray(CStringArray& paths) {
  std::vector<std::string> list;
  if (!m_page || !m_page->CustomPictures(list)) return false;
  for (const std::string& p : list) paths.Add(p.c_str());
  return true;
}

void CHtmlCtrl::SetAllowDrop(int nAllow) {
  // Each switch is kept on the control, and all three are sent together so the page always holds
  // the full set.
  m_allowDrop = nAllow != 0;
  if (m_page) m_page->SetSwitches(m_allowDrop, m_menuEnabled, m_editable);
}

void CHtmlCtrl::EnabledMenu(int nEnable) {
  m_menuEnabled = nEnable != 0;
  if (m_page) m_page->SetSwitches(m_allowDrop, m_menuEnabled, m_editable);
}

// The right-button menu shares the one menu switch.
void CHtmlCtrl::EnabledRightMenu(int nEnable) { EnabledMenu(nEnable); }

void CHtmlCtrl::EnabledEditer(int nEnable) {
  m_editable = nEnable != 0;
  if (m_page) m_page->SetSwitches(m_allowDrop, m_menuEnabled, m_editable);
}

void CHtmlCtrl::SetFrame(int nBorder, int nMarginX, int nMarginY) {
  // Clamped and stored so that later pages get them too. For example, a border of -3 becomes 0, a
  // margin of 100 becomes 64, and the border stays within 0 to 4.
  m_border = nBorder < 0 ? 0 : (nBorder > 4 ? 4 : nBorder);
  m_marginX = nMarginX < 0 ? 0 : (nMarginX > 64 ? 64 : nMarginX);
  m_marginY = nMarginY < 0 ? 0 : (nMarginY > 64 ? 64 : nMarginY);
  if (m_page) m_page->SetFrame(m_border, m_marginX, m_marginY);
}

CWebJScript* CHtmlCtrl::GetScript() { return m_script; }

HtmlPageKind CHtmlCtrl::GetPageKind() const { return m_page ? m_page->Kind() : PAGE_NONE; }

std::vector<tagHtmlViewItem> CHtmlCtrl::GetContent() const {
  return m_page ? m_page->Content() : std::vector<tagHtmlViewItem>();
}

HWND CHtmlCtrl::GetEditorWindow() const { return m_page ? m_page->Editor() : nullptr; }

bool CHtmlCtrl::ClickLink(int nIndex) { return m_page && m_page->ClickLink(nIndex); }

std::string CHtmlCtrl::GetSelectedText() const { return m_page ? m_page->Selection() : std::string(); }
