/*
 * Runs the side panel of a chat window, which shows either a friend-information face (an HTML view
 * under two buttons, info and news) or a tab control holding pages for file transfer, history,
 * audio calls and video calls. Each page is registered once in m_pages with a tab title, a panel
 * width and a shown flag. ShowPage and HidePage insert and remove tabs, switch between the two
 * faces, keep the call flag in the user configuration, and post WM_SIDE_RESIZED so the parent can
 * ask GetPanelWidth. The file and history pages are made in OnInitDialog and live until the
 * destructor, while call pages are made on demand and destroyed when their close message arrives.
 * The HTML view calls back into OnNavigateComplete and JsFuncCall, and the panel pushes friend
 * details and appraisals into the page's scripts.
 */
#include "CChatSideDlg.h"

#include <ctime>
#include <random>

#include "CAudioPageDlg.h"
#include "CFileTransListDlg.h"
#include "CFriendWordsDlg.h"
#include "CFrdAppraise.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CMsgRecordDlg.h"
#include "CUrlMsger.h"
#include "CVideoPageDlg.h"
#include "ChatMessages.h"
#include "Dunmark.h"
#include "OrnalSkin.h"
#include "PeerInfoRules.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

#define TXT_FILE_PAGE "文件传输"
#define TXT_HISTORY_PAGE "历史记录"
#define TXT_AUDIO_PAGE "语音聊天"
#define TXT_VIDEO_PAGE "视频聊天"
#define TXT_SHOW_APPRAISALS "查看"

namespace {

// The box for each failed AddTransfer result (1 to 5). An empty file is
// told as such, and a file that cannot be opened is told apart from a
// folder (the list gives both result 4).
const char* FileAddFailure(int result, const char* path) {
  // Result 0 is not listed and gives nullptr like any value above 5, so the caller shows no box
  // for such results.
  switch (result) {
    case 1: return "文件创建失败";
    case 2: return "文件大小不能超过2GB";
    case 3: return "不能传输空文件";
    case 4: {
      // A null path skips the attribute query. An existing folder has the directory bit and gets
      // the folder text, while a missing path yields INVALID_FILE_ATTRIBUTES and gets the
      // not-found text.
      DWORD a = path ? ::GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
      return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? "不能传输文件夹" : "文件不存在";
    }
    case 5: return "不能重复传输相同的文件";
    default: return nullptr;
  }
}

// Now in the OLE date scale (days since 30 December 1899), local time.
double NowOleDate() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  FILETIME ft;
  ::SystemTimeToFileTime(&st, &ft);
  // 864000000000 is the number of 100 ns ticks in a day (86400 s × 10^7), so the division turns
  // the FILETIME count into days since 1601.
  ULARGE_INTEGER t;
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  // FILETIME counts 100 ns from 1601-01-01, which is day -109205 of the scale.
  return static_cast<double>(t.QuadPart) / 864000000000.0 - 109205.0;
}

}  // namespace

// The close and refresh messages come from the pages and the parent; the two buttons switch what
// the information view shows.
BEGIN_MESSAGE_MAP(CChatSideDlg, CDialog)
  ON_WM_SIZE()
  ON_MESSAGE(WM_CLOSE_FILE_PAGE, OnCloseFilePage)
  ON_MESSAGE(WM_CLOSE_HISTORY_PAGE, OnCloseHistoryPage)
  ON_MESSAGE(WM_CLOSE_AUDIO_PAGE, OnCloseAudioPage)
  ON_MESSAGE(WM_CLOSE_VIDEO_PAGE, OnCloseVideoPage)
  ON_MESSAGE(WM_REFRESH_HISTORY, OnRefreshHistory)
  ON_BN_CLICKED(IDC_SIDE_INFO, OnInfoButton)
  ON_BN_CLICKED(IDC_SIDE_NEWS, OnNewsButton)
END_MESSAGE_MAP()

CChatSideDlg::~CChatSideDlg() {
  // A call page still up goes with the window.
  for (CWnd* page : {static_cast<CWnd*>(m_pVideoPage), static_cast<CWnd*>(m_pAudioPage)})
    if (IsPageShown(page)) MarkCallPage(page, false);
  // Each window is destroyed before its object is deleted, and the member is nulled. The call flag
  // is cleared in the loop above while the page entries can still be found.
  auto release = [](auto*& wnd) {
    if (wnd && wnd->GetSafeHwnd()) wnd->DestroyWindow();
    delete wnd;
    wnd = nullptr;
  };
  release(m_pVideoPage);
  release(m_pAudioPage);
  release(m_pInfoView);
  release(m_pWordsDlg);
  release(m_pFilePage);
  release(m_pHistoryPage);
}

// The tab control is subclassed before any page is created as its child, and the module folder is
// read before InfoAddress needs it.
BOOL CChatSideDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_SIDE_TABS, this);
  m_strModuleFolder = TolvanFolder();
  {
    // The scope object covers only the Create calls, which load the page templates; the setup
    // after it runs outside that scope.
    CAfxResourceScope tolvan(TolvanModule());
    m_pFilePage = new CFileTransListDlg;
    m_pFilePage->Create(CFileTransListDlg::IDD, &m_tabs);
    m_pHistoryPage = new CMsgRecordDlg(nullptr);
    m_pHistoryPage->Create(CMsgRecordDlg::IDD, &m_tabs);
    m_pHistoryPage->SetOwner(this);
  }
  m_pFilePage->SetNotifyParent(this);
  // Transfer messages go to the chat window, or to this panel when it has no parent.
  m_pFilePage->SetMsgOwner(GetParent() ? GetParent()->GetSafeHwnd() : m_hWnd);
  // Registering adds no tab; a page appears only when ShowPage is called for it.
  RegisterPage(m_pFilePage, TXT_FILE_PAGE, CFileTransListDlg::kWidth);
  RegisterPage(m_pHistoryPage, TXT_HISTORY_PAGE, CMsgRecordDlg::kWidth);

  m_pInfoView = new CHtmlCtrlWnd(nullptr);
  m_pInfoView->Create(CHtmlCtrlWnd::IDD, this);
  m_pInfoView->SetHtmlCtrlSink(this);
  // The panel starts on the information face with the info button checked.
  m_pInfoView->Navigate2Url(InfoAddress().c_str(), false);
  ::CheckDlgButton(m_hWnd, IDC_SIDE_INFO, BST_CHECKED);
  m_tabs.SetTabCtrlEventSink(this);

  dsSkinWindowEx(m_hWnd, 100, "childdialog_notrans", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SIDE_TABS), 117, nullptr, 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SIDE_INFO), 105, "tabcheckbtn_info", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SIDE_NEWS), 105, "tabcheckbtn_new", 0);
  return TRUE;
}

std::string CChatSideDlg::InfoAddress() const {
  std::string address = "file:///" + m_strModuleFolder + "/CSS/FriendInfo.html";
  for (char& c : address)
    if (c == '\\') c = '/';
  return address;
}

void CChatSideDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Sizing before OnInitDialog has made the view is skipped.
  if (!m_pInfoView || !m_pInfoView->GetSafeHwnd()) return;
  // The buttons split a 25 px top row and the view fills the rest, while the tabs take the whole
  // client area; only one face is visible at a time. With cx = 301 each button is 150 wide, at x 0
  // and x 150.
  const struct { HWND wnd; int x, y, w, h; } places[] = {
      {::GetDlgItem(m_hWnd, IDC_SIDE_INFO), 0, 0, cx / 2, 25},
      {::GetDlgItem(m_hWnd, IDC_SIDE_NEWS), cx / 2, 0, cx / 2, 25},
      {m_pInfoView->GetSafeHwnd(), 0, 25, cx, cy - 25},
      {m_tabs.GetSafeHwnd(), 0, 0, cx, cy},
  };
  // If a DeferWindowPos call fails it returns null, and the remaining moves and the End call are
  // skipped.
  HDWP batch = ::BeginDeferWindowPos(4);
  for (const auto& p : places)
    if (batch && p.wnd)
      batch = ::DeferWindowPos(batch, p.wnd, nullptr, p.x, p.y, p.w, p.h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (batch) ::EndDeferWindowPos(batch);
  // The active page is fitted after the tab control has moved, because the page rectangle depends
  // on the tab control's new size.
  if (CWnd* page = m_tabs.GetSafeHwnd() ? m_tabs.GetActivePage() : nullptr) {
    CRect rc = m_tabs.GetPageRect();
    page->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
  }
}

// ---- pages ----

CChatSideDlg::tagSidePage* CChatSideDlg::FindPage(CWnd* page) {
  // Pages are matched by pointer; a null page is never registered, so looking up null finds
  // nothing.
  for (tagSidePage& p : m_pages)
    if (p.page == page) return &p;
  return nullptr;
}

const CChatSideDlg::tagSidePage* CChatSideDlg::FindPage(CWnd* page) const {
  return const_cast<CChatSideDlg*>(this)->FindPage(page);
}

void CChatSideDlg::RegisterPage(CWnd* page, const char* title, int width) {
  // A null page or title, or a page already listed, is ignored, so each page has at most one
  // entry, and it starts as not shown.
  if (!page || !title || FindPage(page)) return;
  m_pages.push_back({page, title, width, false});
}

bool CChatSideDlg::IsPageShown(CWnd* page) const {
  const tagSidePage* p = FindPage(page);
  return p && p->shown;
}

bool CChatSideDlg::HasFilePage() const { return IsPageShown(m_pFilePage); }

bool CChatSideDlg::HasVideoPage() const { return m_pVideoPage && IsPageShown(m_pVideoPage); }
bool CChatSideDlg::HasAudioPage() const { return m_pAudioPage && IsPageShown(m_pAudioPage); }
bool CChatSideDlg::HasMsgRecordPage() const { return IsPageShown(m_pHistoryPage); }

// The two faces exclude each other: showing the info face hides the tabs, and hiding it shows
// them.
void CChatSideDlg::ShowFirstFace(bool show) {
  int how = show ? SW_SHOW : SW_HIDE;
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SIDE_INFO), how);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SIDE_NEWS), how);
  if (m_pInfoView) m_pInfoView->ShowWindow(how);
  m_tabs.ShowWindow(show ? SW_HIDE : SW_SHOW);
}

// The message is posted, so the parent reads the new width after this handler returns.
void CChatSideDlg::PostResized() {
  if (GetParent()) GetParent()->PostMessage(WM_SIDE_RESIZED, 0, 0);
}

// The configuration says whether a call page is up (the call pages set it
// when they come and clear it when they go).
void CChatSideDlg::MarkCallPage(CWnd* page, bool shown) {
  // Only the two call pages touch the configuration; for the file and history pages this does
  // nothing.
  if (!page || (page != m_pVideoPage && page != m_pAudioPage)) return;
  if (CCurrentUser* user = TolvanCurrentUser()) user->GetConfig()->get_moChatCfg()->set_mbAVChatting(shown);
}

void CChatSideDlg::ShowPage(CWnd* page) {
  tagSidePage* p = FindPage(page);
  if (!p || !m_tabs.GetSafeHwnd()) return;
  MarkCallPage(page, true);
  // Tabs are found by title, so showing a page again does not add a second tab.
  if (!m_tabs.GetPage(p->title.c_str())) m_tabs.InsertPage(page, p->title.c_str());
  // The page asked for comes to the front.
  for (int i = 0; i < m_tabs.GetItemCount(); ++i)
    if (m_tabs.GetPageOfTab(i) == page && m_tabs.GetCurSel() != i) {
      // Setting the selection in code raises no change notification, so the page switch is done
      // explicitly.
      m_tabs.SetCurSel(i);
      m_tabs.SelectPageChanged();
    }
  // The first page to appear switches to the tab face, and the layout is rerun with the current
  // client size so the tabs and page get their sizes.
  if (!m_tabs.IsWindowVisible()) {
    ShowFirstFace(false);
    CRect rc;
    GetClientRect(&rc);
    OnSize(SIZE_RESTORED, rc.Width(), rc.Height());
  }
  p->shown = true;
  PostResized();
}

void CChatSideDlg::HidePage(CWnd* page) {
  tagSidePage* p = FindPage(page);
  if (!p || !m_tabs.GetSafeHwnd()) return;
  // The call flag is cleared only for a page that was marked shown.
  if (p->shown) MarkCallPage(page, false);
  m_tabs.RemovePage(p->title.c_str());
  // When the last tab goes, the information face returns.
  if (!m_tabs.GetActivePage()) ShowFirstFace(true);
  p->shown = false;
  PostResized();
}

// The width of the active page, or kWidthWithoutPage when there is no tab control or no active
// page.
int CChatSideDlg::GetPanelWidth() const {
  if (!m_tabs.GetSafeHwnd()) return kWidthWithoutPage;
  const tagSidePage* p = FindPage(m_tabs.GetActivePage());
  return p ? p->width : kWidthWithoutPage;
}

void CChatSideDlg::OnTabPageChanged() { PostResized(); }

// ---- the file page ----

int CChatSideDlg::AddFileTrans(IMsgtoIM* core, IAVEventSink* sink, int64_t peer, const char* path, bool send,
                               uint32_t size, int64_t transferId, uint16_t tag) {
  // Returns 1 when the file page is not up; no box is shown in that case.
  if (!m_pFilePage || !m_pFilePage->GetSafeHwnd()) return 1;
  // An incoming transfer with no size or no path is closed rather than added, and counts as
  // success.
  if (!send && (size == 0 || !path || !*path)) {
    m_pFilePage->CloseTransfer(transferId);
    return 0;
  }
  // The page is shown before adding. If the add fails and leaves the list empty, the page is
  // hidden again before the box appears.
  ShowPage(m_pFilePage);
  uint8_t result = m_pFilePage->AddTransfer(core, peer, path, send ? 1 : 0, int32_t(size), transferId, tag);
  if (result == 0) {
    m_pFilePage->SetEventSink(sink);
    return 0;
  }
  if (m_pFilePage->IsEmpty()) HideFilePage();
  // Results without a text show no box but are still returned.
  if (const char* text = FileAddFailure(result, path))
    dsSkinMessageBox(GetParent() ? GetParent()->GetSafeHwnd() : m_hWnd, text, "提示", 0);
  return result;
}

int CChatSideDlg::GetFileCount() const { return m_pFilePage ? m_pFilePage->GetCount() : 0; }

void CChatSideDlg::CancelAllFiles() {
  if (m_pFilePage) m_pFilePage->CancelAll();
}

void CChatSideDlg::HideFilePage() { HidePage(m_pFilePage); }

LRESULT CChatSideDlg::OnCloseFilePage(WPARAM, LPARAM) {
  // Asked for when the last row went; a file added since keeps the page.
  if (m_pFilePage && !m_pFilePage->IsEmpty()) return 0;
  HideFilePage();
  return 0;
}

// ---- the call pages ----

void CChatSideDlg::ShowAudioPage(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing) {
  // A call page is made once and reused. Its peer id is set only at creation; later calls pass the
  // peer through StartCall instead.
  if (!m_tabs.GetSafeHwnd()) return;
  if (!m_pAudioPage) {
    m_pAudioPage = new CAudioPageDlg;
    {
      CAfxResourceScope tolvan(TolvanModule());
      m_pAudioPage->Create(CAudioPageDlg::IDD, &m_tabs);
    }
    m_pAudioPage->SetOwner(this);
    m_pAudioPage->SetNotifyWnd(GetParent() ? GetParent()->GetSafeHwnd() : m_hWnd);
    m_pAudioPage->SetPeerId(peer);
    RegisterPage(m_pAudioPage, TXT_AUDIO_PAGE, CAudioPageDlg::kWidth);
  }
  ShowPage(m_pAudioPage);
  // The audio page gets the peer with each call; the video page below does not.
  m_pAudioPage->StartCall(peer, control, sink, outgoing);
}

void CChatSideDlg::ShowVideoPage(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing) {
  if (!m_tabs.GetSafeHwnd()) return;
  if (!m_pVideoPage) {
    m_pVideoPage = new CVideoPageDlg;
    {
      CAfxResourceScope tolvan(TolvanModule());
      m_pVideoPage->Create(CVideoPageDlg::IDD, &m_tabs);
    }
    m_pVideoPage->SetOwner(this);
    m_pVideoPage->SetNotifyWnd(GetParent() ? GetParent()->GetSafeHwnd() : m_hWnd);
    m_pVideoPage->SetPeerId(peer);
    RegisterPage(m_pVideoPage, TXT_VIDEO_PAGE, CVideoPageDlg::kWidth);
  }
  ShowPage(m_pVideoPage);
  m_pVideoPage->StartCall(control, sink, outgoing);
}

namespace {

// A call still ringing is refused rather than hung up, so the caller hears
// the refusal.
template <typename TCallPage>
void EndCallOf(TCallPage* page) {
  // Nothing happens when the page was never made or its window is gone.
  if (!page || !page->GetSafeHwnd()) return;
  if (page->IsRinging())
    page->OnBnClickedRefuse();
  else
    page->OnBnClickedHangUp();
}

}  // namespace

void CChatSideDlg::HangUpAudio() { EndCallOf(m_pAudioPage); }

void CChatSideDlg::HangUpVideo() { EndCallOf(m_pVideoPage); }

// The audio call is ended before the video call.
void CChatSideDlg::EndCalls() {
  HangUpAudio();
  HangUpVideo();
}

void CChatSideDlg::HideAudioPage() { HidePage(m_pAudioPage); }

void CChatSideDlg::HideVideoPage() { HidePage(m_pVideoPage); }

// The order matters. Hiding comes first, because HidePage needs the page's entry to remove the tab
// and clear the call flag; then the entry is erased, the window destroyed and the member nulled,
// so the next Show call creates a fresh page.
template <typename TCallPage>
void CChatSideDlg::ReleaseCallPage(TCallPage*& page, void (CChatSideDlg::*hide)()) {
  if (!page) return;
  (this->*hide)();
  for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
    if (it->page == page) {
      m_pages.erase(it);
      break;
    }
  if (page->GetSafeHwnd()) page->DestroyWindow();
  delete page;
  page = nullptr;
}

// The call of a page is over: the page goes.
LRESULT CChatSideDlg::OnCloseVideoPage(WPARAM, LPARAM) {
  ReleaseCallPage(m_pVideoPage, &CChatSideDlg::HideVideoPage);
  return 0;
}

LRESULT CChatSideDlg::OnCloseAudioPage(WPARAM, LPARAM) {
  ReleaseCallPage(m_pAudioPage, &CChatSideDlg::HideAudioPage);
  return 0;
}

// ---- the history page ----

void CChatSideDlg::ShowMsgRecordPage(int64_t peer) {
  // The history is loaded for the peer before the tab is brought up.
  if (!m_pHistoryPage) return;
  m_pHistoryPage->ShowChatHistory(peer);
  ShowPage(m_pHistoryPage);
}

void CChatSideDlg::HideMsgRecordPage() { HidePage(m_pHistoryPage); }

LRESULT CChatSideDlg::OnCloseHistoryPage(WPARAM, LPARAM) {
  HideMsgRecordPage();
  return 0;
}

// On every move of the chat window: the active history page is loaded again,
// but only when the conversation changed since it was loaded.
LRESULT CChatSideDlg::OnRefreshHistory(WPARAM, LPARAM) {
  // Only the history page on the front tab is checked and reloaded; a hidden one keeps its rows.
  if (m_pHistoryPage && m_tabs.GetSafeHwnd() && m_tabs.GetActivePage() == m_pHistoryPage &&
      m_pHistoryPage->IsChatHistoryChanged(m_i64Peer))
    m_pHistoryPage->ShowChatHistory(m_i64Peer);
  return 0;
}

// ---- the information face ----

void CChatSideDlg::OnInfoButton() {
  // Reloading the local page leads to OnNavigateComplete, which fills it again.
  if (m_pInfoView) m_pInfoView->Navigate2Url(InfoAddress().c_str(), false);
}

// The friend's news page on the social web site. The web-login key stays
// out of the address (see CFriendWordsDlg).
void CChatSideDlg::OnNewsButton() {
  if (!m_pInfoView) return;
  CCurrentUser* user = TolvanCurrentUser();
  CUserInfo* own = user ? user->GetUserInfo() : nullptr;
  // The own id is 0 when there is no current user or no primary info.
  int64_t ownId = own && own->GetUserPrimaryInfo() ? own->GetUserPrimaryInfo()->GetUserId() : 0;
  char query[160];
  // For example, own id 10 and peer 20 give "/imsns/NewDynamic.aspx?uin=10&fuid=20", which is
  // appended to the social link.
  snprintf(query, sizeof query, "/imsns/NewDynamic.aspx?uin=%lld&fuid=%lld", static_cast<long long>(ownId),
           static_cast<long long>(m_i64Peer));
  m_pInfoView->Navigate2Url((CUrlMsger::GetSnsLink() + query).c_str(), true);
}

bool CChatSideDlg::OnNavigateComplete(HWND, bool) {
  // A finished navigation fills the page only while the info button is checked.
  if (::IsDlgButtonChecked(m_hWnd, IDC_SIDE_INFO) == BST_CHECKED) {
    ShowBaseInfo();
    UpdatePeerInfo(false);
  }
  return true;
}

void CChatSideDlg::ShowBaseInfo() {
  // Nothing is pushed until the view is ready and the peer is a known friend.
  if (!m_pInfoView || !m_pInfoView->IsReady()) return;
  CFriendUser* f = TolvanFriendEntry(m_i64Peer);
  if (!f) return;
  CUserPrimaryInfo* peer = f->GetUserPrimaryInfo();
  const tagUserDetails& d = f->GetDetails();
  // The script takes its arguments by position, so this order must match it: name, id, level
  // icons, level, sex, age, emotion, interests.
  int level = chat::LevelFromMinutes(d.nOnlineMinutes);
  CStringArray args;
  args.Add(peer->GetNickName().c_str());
  args.Add(std::to_string(static_cast<long long>(m_i64Peer)).c_str());
  args.Add(chat::LevelIcons(m_strModuleFolder, level).c_str());
  args.Add(std::to_string(level).c_str());
  args.Add(d.bySex ? "男" : "女");
  args.Add(std::to_string(chat::AgeInYears(d.nBirthday, NowOleDate())).c_str());
  args.Add(peer->GetEmotion().c_str());
  args.Add(chat::InterestsText(static_cast<uint32_t>(d.nInterests)).c_str());
  if (CWebJScript* script = m_pInfoView->GetWebJScript()) script->CallJScript("fnCallVcFuncBaseInfo", args, nullptr);
}

void CChatSideDlg::UpdatePeerInfo(bool noDownload) {
  if (!m_pInfoView || !m_pInfoView->IsReady()) return;
  char path[MAX_PATH];
  // Each peer has its own appraisal file under the module folder, named by its id.
  snprintf(path, sizeof path, "%s\\Images\\Advert\\%lld.XML", m_strModuleFolder.c_str(),
           static_cast<long long>(m_i64Peer));
  CFrdAppraise appraise;
  if (appraise.ReadFrdAppXML(path)) {
    CFriendUser* f = TolvanFriendEntry(m_i64Peer);
    if (!f) return;
    // A stored file whose time differs from the friend's appraisal time asks the parent for a new
    // one, unless noDownload is set.
    if (appraise.GetLongTime() != f->GetUserPrimaryInfo()->GetAppraiseTime() && !noDownload)
      ::PostMessageA(GetParent() ? GetParent()->GetSafeHwnd() : nullptr, WM_SHOW_APPRAISAL, 0, 0);
  } else if (!noDownload) {
    // Asked once per load of the page: a download that brings no readable
    // file does not ask again (UpdatePeerInfo(true) follows it).
    ::PostMessageA(GetParent() ? GetParent()->GetSafeHwnd() : nullptr, WM_SHOW_APPRAISAL, 0, 0);
  }
  // With no readable file the list is empty, and the script is still called with whatever
  // AppraisalSpans makes of it.
  std::vector<chat::tagAppraisalEntry> entries;
  for (int i = 0; i < appraise.GetFrdAppCount(); ++i)
    if (tagFrdAppraise* a = appraise.GetFrdAppInfo(i)) entries.push_back({a->strWords, a->strClass, a->strAuthor});
  // The generator is seeded once, on its first use, and is shared by every panel.
  static std::minstd_rand random(static_cast<unsigned>(time(nullptr)));
  // The mask keeps each random value non-negative.
  std::string spans = chat::AppraisalSpans(entries, [] { return static_cast<int>(random() & 0x7FFFFFFF); });
  if (CWebJScript* script = m_pInfoView->GetWebJScript())
    script->CallJScript("fnCallVcFuncAppraise", CString(spans.c_str()), nullptr);
}

long CChatSideDlg::JsFuncCall(CStringArray& args) {
  // Only a first argument equal to the show-appraisals text (case ignored) does anything; every
  // call returns 0.
  if (args.GetSize() < 1 || CString(args[0]).CompareNoCase(TXT_SHOW_APPRAISALS) != 0) return 0;
  // The words dialog is made once with the current peer and shown again on later calls.
  if (!m_pWordsDlg) {
    m_pWordsDlg = new CFriendWordsDlg(nullptr);
    m_pWordsDlg->SetPeerId(m_i64Peer);
    m_pWordsDlg->Create(CFriendWordsDlg::IDD, this);
  }
  m_pWordsDlg->ShowWindow(SW_SHOW);
  return 0;
}
