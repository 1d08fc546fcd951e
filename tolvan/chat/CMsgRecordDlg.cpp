/*
 * Shows a peer's or a group's stored messages page by page in an HTML view. ShowChatHistory and
 * ShowGroupHistory clear both record lists and load the newest records into one of them through
 * CHistoryMsger. They then hand the count to ShowLoaded, which works out the page count and opens
 * the last page. Each page change, by button, by Enter in the page box or by GoToPage, ends in
 * DrawPage, which takes the slice from chat::HistoryPageRange and redraws the view. OnInitDialog
 * must have run first: it creates the view and reads the own id that marks one's own messages.
 */
#include "CMsgRecordDlg.h"

#include "CHistoryMsger.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "ChatMessages.h"
#include "Dunmark.h"
#include "HistoryPaging.h"
#include "OrnalSkin.h"
#include "ProtocolRecords.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

// Format for the page label, filled with the page count.
#define TXT_PAGE_LABEL "页/共%d页"
#define TXT_BAD_PAGE "请输入正确的页码!"

BEGIN_MESSAGE_MAP(CMsgRecordDlg, CDialog)
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_HISTORY_CLOSE, OnClosePage)
  ON_BN_CLICKED(IDC_HISTORY_FIRST, OnFirstPage)
  ON_BN_CLICKED(IDC_HISTORY_PREVIOUS, OnPreviousPage)
  ON_BN_CLICKED(IDC_HISTORY_NEXT, OnNextPage)
  ON_BN_CLICKED(IDC_HISTORY_LAST, OnLastPage)
END_MESSAGE_MAP()

CMsgRecordDlg::CMsgRecordDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// The view is destroyed and freed before the record lists are cleared.
CMsgRecordDlg::~CMsgRecordDlg() {
  if (m_pView) {
    if (m_pView->GetSafeHwnd()) m_pView->DestroyWindow();
    delete m_pView;
    m_pView = nullptr;
  }
  ClearRecords();
}

BOOL CMsgRecordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The module folder holds the page template loaded below; the page box is limited to five
  // characters and the close button is hidden.
  m_strModuleFolder = TolvanFolder();
  ::SendDlgItemMessageA(m_hWnd, IDC_HISTORY_PAGE_BOX, EM_LIMITTEXT, 5, 0);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_HISTORY_CLOSE), SW_HIDE);
  m_pageLabel.SubclassDlgItem(IDC_HISTORY_PAGE_LABEL, this);
  m_pView = new CHtmlCtrlWnd(nullptr);
  // The view reports to this dialog as its sink, so its completed navigations reach
  // OnNavigateComplete.
  m_pView->SetHtmlCtrlSink(this);
  m_pView->Create(CHtmlCtrlWnd::IDD, this);
  m_pView->SetEffect(0, 0, 0, 0);
  std::string page = m_strModuleFolder + "\\CSS\\Histroy.html";
  m_pView->GetHtmlCtrl()->LoadHtmlFromFile(page.c_str());
  // Without a current user the own id stays 0; a user lacking primary info makes the dialog return
  // FALSE before any skinning.
  if (CCurrentUser* user = TolvanCurrentUser()) {
    CUserInfo* info = user->GetUserInfo();
    if (!info || !info->GetUserPrimaryInfo()) return FALSE;
    m_i64OwnId = info->GetUserPrimaryInfo()->GetUserId();
  }
  dsSkinWindowEx(m_hWnd, 100, "childdialog_notrans", 0);
  const struct { int id; const char* skin; } buttons[] = {
      {IDC_HISTORY_FIRST, "histroy_btn_left_skip"}, {IDC_HISTORY_PREVIOUS, "histroy_btn_left"},
      {IDC_HISTORY_NEXT, "histroy_btn_right"},      {IDC_HISTORY_LAST, "histroy_btn_right_skip"}};
  for (const auto& b : buttons) dsSkinWindowEx(::GetDlgItem(m_hWnd, b.id), 103, b.skin, 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_HISTORY_PAGE_BOX), 107, nullptr, 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_HISTORY_PAGE_LABEL), 106, nullptr, 0);
  return TRUE;
}

void CMsgRecordDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (!m_pView || !m_pView->GetSafeHwnd()) return;
  // Laid out in the width the tab gives the page (a little less than the
  // width it asks for), so the view's scroll bar and the last button show.
  const int P = cx, H = cy;
  const struct { HWND wnd; int x, y, w, h; } places[] = {
      {m_pView->GetSafeHwnd(), 0, 0, P, H - 24},
      {::GetDlgItem(m_hWnd, IDC_HISTORY_CLOSE), 0, H - 25, 45, 20},
      {::GetDlgItem(m_hWnd, IDC_HISTORY_FIRST), P - 184, H - 20, 16, 16},
      {::GetDlgItem(m_hWnd, IDC_HISTORY_PREVIOUS), P - 163, H - 20, 16, 16},
      {::GetDlgItem(m_hWnd, IDC_HISTORY_PAGE_BOX), P - 143, H - 20, 30, 16},
      {::GetDlgItem(m_hWnd, IDC_HISTORY_PAGE_LABEL), P - 108, H - 20, 50, 16},
      {::GetDlgItem(m_hWnd, IDC_HISTORY_NEXT), P - 53, H - 20, 16, 16},
      {::GetDlgItem(m_hWnd, IDC_HISTORY_LAST), P - 32, H - 20, 16, 16},
  };
  // All eight moves are applied together. Once DeferWindowPos returns null, the remaining windows
  // are skipped and EndDeferWindowPos is not called. With cx 350, the first-page button lands at x
  // 166 and the last-page button at 318, ending at 334.
  HDWP batch = ::BeginDeferWindowPos(8);
  for (const auto& p : places)
    if (batch && p.wnd)
      batch = ::DeferWindowPos(batch, p.wnd, nullptr, p.x, p.y, p.w, p.h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (batch) ::EndDeferWindowPos(batch);
}

bool CMsgRecordDlg::OnNavigateComplete(HWND, bool) {
  if (m_pView) m_pView->GetHtmlCtrl()->ResetHtml();
  return true;
}

// Both lists are emptied, so after a load RecordCount reads whichever one was filled.
void CMsgRecordDlg::ClearRecords() {
  m_chat.clear();
  m_group.clear();
  m_nCurPage = m_nPageCount = 0;
}

namespace {

// True only when the current user has primary info; without it nothing is loaded.
bool HasOwnData() {
  CCurrentUser* user = TolvanCurrentUser();
  return user && user->GetUserInfo() && user->GetUserInfo()->GetUserPrimaryInfo();
}

// The newest messages of a conversation, at most as many as can be loaded,
// oldest first; next(record) fills the next one.
template <class Record, class Next>
void LoadNewest(std::vector<std::unique_ptr<Record>>& list, CHistoryMsger& store, Next next) {
  // Asks the store for its last kHistoryMaxRecords entries. The loop stops at that cap or when
  // next reports no more, and the record that failed is freed by its unique_ptr.
  store.SetEnumLast(chat::kHistoryMaxRecords);
  for (int i = 0; i < chat::kHistoryMaxRecords; ++i) {
    std::unique_ptr<Record> record(new Record);
    if (!next(record.get())) break;
    list.push_back(std::move(record));
  }
}

}  // namespace

void CMsgRecordDlg::ShowChatHistory(int64_t peer) {
  m_i64PeerId = peer;
  if (m_pView) m_pView->GetHtmlCtrl()->ClearBody();
  ClearRecords();
  m_nStoredCount = 0;
  if (HasOwnData()) {
    // The store's count is kept for IsChatHistoryChanged and stays 0 without own data.
    m_nStoredCount = CHistoryMsger::CountChatHistoryMsg(m_i64OwnId, peer);
    CHistoryMsger store;
    LoadNewest(m_chat, store, [&](_STRU_TEXT_CHAT* r) { return store.EnumChatHistoryMsg(m_i64OwnId, peer, r); });
  }
  ShowLoaded(static_cast<int>(m_chat.size()));
}

void CMsgRecordDlg::ShowGroupHistory(int64_t group) {
  m_i64GroupId = group;
  if (m_pView) m_pView->GetHtmlCtrl()->ClearBody();
  ClearRecords();
  if (HasOwnData()) {
    CHistoryMsger store;
    LoadNewest(m_group, store, [&](_STRU_CMM_CHAT_CM* r) { return store.EnumCommHistoryMsg(m_i64OwnId, group, r); });
  }
  ShowLoaded(static_cast<int>(m_group.size()));
}

bool CMsgRecordDlg::IsChatHistoryChanged(int64_t peer) const {
  // A different peer, or any change in the stored count, reports a change.
  return peer != m_i64PeerId || CHistoryMsger::CountChatHistoryMsg(m_i64OwnId, peer) != m_nStoredCount;
}

void CMsgRecordDlg::ShowLoaded(int records) {
  char text[64];
  if (records > 0) {
    EnableControls(true);
    // HistoryPageCount turns the loaded count into pages, and the last page, holding the newest
    // messages, is shown first.
    m_nPageCount = chat::HistoryPageCount(records);
    SetCurrentPage(m_nPageCount);
    snprintf(text, sizeof text, TXT_PAGE_LABEL, m_nPageCount);
  } else {
    ::SetDlgItemTextA(m_hWnd, IDC_HISTORY_PAGE_BOX, "0");
    snprintf(text, sizeof text, TXT_PAGE_LABEL, 0);
    EnableControls(false);
  }
  if (m_pageLabel.GetSafeHwnd()) m_pageLabel.SetWindowText(text, true);
}

void CMsgRecordDlg::EnableControls(bool enable) {
  for (int id : {IDC_HISTORY_FIRST, IDC_HISTORY_PREVIOUS, IDC_HISTORY_LAST, IDC_HISTORY_NEXT, IDC_HISTORY_PAGE_BOX})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
}

void CMsgRecordDlg::SetCurrentPage(int page) {
  m_nCurPage = page;
  ::SetDlgItemInt(m_hWnd, IDC_HISTORY_PAGE_BOX, static_cast<UINT>(page), TRUE);
  DrawPage(page);
}

// A page of the list that holds records: the one-to-one list, else the
// group list (a group record draws the message it carries).
void CMsgRecordDlg::DrawPage(int page) {
  int n = RecordCount();
  // An empty history or a missing view leaves the view as it is, and a range starting past the
  // last record returns before the view is cleared, keeping the previous page.
  if (!m_pView || n < 1) return;
  chat::tagPageRange range = chat::HistoryPageRange(page, n);
  if (range.from >= n) return;
  CHtmlCtrl* view = m_pView->GetHtmlCtrl();
  view->ClearBody();
  for (int i = range.from; i < range.to; ++i) {
    if (!m_chat.empty()) {
      // A record counts as one's own when its sender id equals the id read in OnInitDialog.
      view->AddHistoryMsg(m_chat[i].get(), m_chat[i]->i64UserId == m_i64OwnId);
    } else {
      _STRU_CMM_CHAT_CM* record = m_group[i].get();
      view->AddHistoryMsg(&record->oChat, record->i64UserId == m_i64OwnId);
    }
  }
}

void CMsgRecordDlg::OnClosePage() {
  // Only the owner is told, by a posted WM_CLOSE_HISTORY_PAGE.
  if (m_pOwner && m_pOwner->GetSafeHwnd()) ::PostMessageA(m_pOwner->GetSafeHwnd(), WM_CLOSE_HISTORY_PAGE, 0, 0);
}

void CMsgRecordDlg::OnFirstPage() { SetCurrentPage(1); }
// Previous and next clamp at the first and last page; with 0 pages, next sets page 0, which
// DrawPage ignores.
void CMsgRecordDlg::OnPreviousPage() { SetCurrentPage(m_nCurPage > 1 ? m_nCurPage - 1 : 1); }
void CMsgRecordDlg::OnNextPage() { SetCurrentPage(m_nCurPage < m_nPageCount ? m_nCurPage + 1 : m_nPageCount); }
void CMsgRecordDlg::OnLastPage() { SetCurrentPage(m_nPageCount); }

void CMsgRecordDlg::GoToPage() {
  HWND box = ::GetDlgItem(m_hWnd, IDC_HISTORY_PAGE_BOX);
  char typed[16] = "";
  ::GetWindowTextA(box, typed, sizeof typed);
  // TypedHistoryPage returns 0 for text it does not accept. The message box then says so and any
  // typed text is selected for retyping, with the page left as it was.
  int page = chat::TypedHistoryPage(typed, m_nPageCount);
  if (page == 0) {
    dsSkinMessageBox(m_hWnd, TXT_BAD_PAGE, "", MB_ICONHAND);
    if (*typed) ::SendMessageA(box, EM_SETSEL, 0, -1);
    return;
  }
  m_nCurPage = page;
  DrawPage(page);
}

BOOL CMsgRecordDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter is swallowed in the whole dialog so it never triggers a default button; only in the page
  // box does it jump to the typed page.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    if (pMsg->hwnd == ::GetDlgItem(m_hWnd, IDC_HISTORY_PAGE_BOX)) GoToPage();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}
