/*
 * Runs the message manager dialog: a contact tree on the left, and on the right either a list of
 * friends or groups or an HTML view of one history. Choosing a friend or group reads up to
 * kHistoryEnumLimit of its newest messages into m_chatRecords or m_groupRecords, which ShowPage
 * pages through. Both vectors are cleared before every read, so at most one holds records. m_shown
 * collects a plain-text line for every message put in the view, and a search uses it to tell
 * whether anything matched. Deleting, searching, exporting and importing all act on the selected
 * tree node or the range combo, then refresh the view.
 */
#include "CMSGManagerDlg.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "CHistoryMsger.h"
#include "CHtmlCtrlWnd.h"
#include "CLocalData.h"
#include "CXmlHelper.h"
#include "ChatRecordText.h"
#include "Dunmark.h"
#include "GbkText.h"
#include "HistoryRules.h"
#include "IShowOtherDlg.h"
#include "OrnalSkin.h"
#include "SocialCommon.h"

using namespace social;

namespace {

const char kAllGroups[] = "所有分组";
const char kGroupsRoot[] = "群";
const char kSystemMessages[] = "系统消息";
const char kBackupFilter[] = "聊天记录备份文件(*.imbf)|*.imbf||";
const char kCaption[] = "消息管理器";

// Backups are the user's documents: the file dialogs start in that folder.
std::string DocumentsFolder() {
  char folder[MAX_PATH] = "";
  // On failure the folder comes back empty: ImportHistory then sets no start folder, and
  // AskSavePath passes the empty folder to SuggestedBackupPath.
  if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder))) return std::string();
  return folder;
}

// A picture of the program's face folder: a custom face only as a bare file
// name that exists, else the numbered face, else face 4.
std::string UserFacePicture(const _tagLocalUserData& data) {
  // An empty custom name, or one that fails the bare-name test or names no existing file, falls
  // back to the numbered face.
  if (data.szCustomFace[0] && gbk::IsBareFileName(data.szCustomFace)) {
    std::string custom = ProgramFile((std::string("\\Images\\UserFace\\") + data.szCustomFace).c_str());
    if (::GetFileAttributesA(custom.c_str()) != INVALID_FILE_ATTRIBUTES) return custom;
  }
  return FacePicturePath(data.nFace);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMSGManagerDlg, CDialog)
  ON_BN_CLICKED(IDC_MSG_FIRST, OnFirstPage)
  ON_BN_CLICKED(IDC_MSG_PREV, OnPrevPage)
  ON_BN_CLICKED(IDC_MSG_NEXT, OnNextPage)
  ON_BN_CLICKED(IDC_MSG_LAST, OnLastPage)
  ON_BN_CLICKED(IDC_MSG_DELETE, DeleteHistory)
  ON_BN_CLICKED(IDC_MSG_SEARCH, SearchHistory)
  ON_BN_CLICKED(IDC_MSG_EXPORT, ExportHistory)
  ON_BN_CLICKED(IDC_MSG_IMPORT, ImportHistory)
  ON_COMMAND(ID_MSG_EXPORT, ExportHistory)
  ON_COMMAND(ID_MSG_IMPORT, ImportHistory)
  ON_COMMAND(ID_MSG_USER_INFO, OnUserInfo)
  ON_COMMAND(ID_MSG_GROUP_INFO, OnGroupInfo)
  ON_NOTIFY(TVN_SELCHANGEDA, IDC_MSG_TREE, OnTreeSelChanged)
  ON_MESSAGE(WM_MSG_LIST_OPEN, OnListOpen)
  ON_MESSAGE(WM_HISTORY_TREE_MENU, OnTreeMenu)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CMSGManagerDlg::CMSGManagerDlg(const tagSocialLinks& links, CWnd* pParent) : CDialog(IDD, pParent), m_links(links) {}

CMSGManagerDlg::~CMSGManagerDlg() {
  // Records go first, then the view window is destroyed before its object is deleted, so no window
  // outlives its C++ object.
  ClearRecords();
  if (m_pView) {
    if (m_pView->GetSafeHwnd()) m_pView->DestroyWindow();
    delete m_pView;
    m_pView = nullptr;
  }
  if (m_hWnd) DestroyWindow();
}

BOOL CMSGManagerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CUserPrimaryInfo* own = OwnInfo();
  if (!own) return TRUE;  // not ready: the maker destroys the window
  m_i64OwnId = own->GetUserId();

  // The tree needs InitTree before FillTree, because AddUser and AddGroup reject everything until
  // the tree is ready.
  m_tree.SubclassDlgItem(IDC_MSG_TREE, this);
  m_list.SubclassDlgItem(IDC_MSG_LIST, this);
  m_tree.InitTree(this);
  FillTree();
  // The notify windows are set only after filling, so the right-click menu and list-open messages
  // reach this dialog once its contents exist.
  m_tree.SetNotifyWnd(m_hWnd);
  m_list.SetNotifyWnd(m_hWnd);

  m_pView = new CHtmlCtrlWnd;
  if (m_pView->Create(CHtmlCtrlWnd::IDD, this)) {
    m_pView->SetHtmlCtrlSink(this);
    m_pView->ShowWindow(SW_HIDE);
    // The view starts hidden with the history page loaded, and ShowHistoryView reveals it only
    // when a friend or group is chosen.
    m_pView->GetHtmlCtrl()->LoadHtmlFromFile(ProgramFile("\\CSS\\Histroy.html").c_str());
  }

  CComboBox* range = static_cast<CComboBox*>(GetDlgItem(IDC_MSG_RANGE));
  range->ResetContent();
  // The range combo lists the three fixed ranges first and then the friend groups in tree order.
  // SearchHistory compares the chosen text against these same constants and group names.
  range->AddString(kAllGroups);
  range->AddString(kGroupsRoot);
  range->AddString(kSystemMessages);
  for (const std::string& name : m_tree.GetFriendGroupOrder()) range->AddString(name.c_str());
  range->SetCurSel(0);
  CComboBox* times = static_cast<CComboBox*>(GetDlgItem(IDC_MSG_TIME));
  // The time choices are added only when the resource supplied none, so existing entries are never
  // doubled.
  if (times->GetCount() == 0) {
    for (const char* t : {"最近一周", "最近三个月", "最近一年", "全部"}) times->AddString(t);
  }
  times->SetCurSel(0);
  ::SendDlgItemMessageA(m_hWnd, IDC_MSG_PAGE, EM_LIMITTEXT, 5, 0);

  m_strAppFolder = ProgramFile("") + "\\";
  // The page buttons keep their own look: the skin engine leaves them alone.
  for (int id : {IDC_MSG_PREV, IDC_MSG_NEXT, IDC_MSG_FIRST, IDC_MSG_LAST}) dsSkinSetNoSkin(::GetDlgItem(m_hWnd, id), TRUE);
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "systeminfodialog", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_MSG_PREV), SKIN_KIND_BUTTON, "histroy_btn_left", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_MSG_NEXT), SKIN_KIND_BUTTON, "histroy_btn_right", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_MSG_FIRST), SKIN_KIND_BUTTON, "histroy_btn_left_skip", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_MSG_LAST), SKIN_KIND_BUTTON, "histroy_btn_right_skip", 0);
  // Dropping the tool-window style and adding WS_EX_APPWINDOW lets the dialog appear as its own
  // application window.
  ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
  SetPageControls(false);
  m_tree.ExpandRoot();  // selects "所有分组": every friend in the list
  // m_bReady is set before resizing so that both the OnSize from SetWindowPos and the explicit
  // Layout call place the controls; earlier calls to Layout return at once.
  m_bReady = true;
  SetWindowPos(nullptr, 0, 0, 542, 310, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect rc;
  GetClientRect(&rc);
  Layout(rc.Width(), rc.Height());
  return TRUE;
}

BOOL CMSGManagerDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter would otherwise reach the dialog's default-button handling. Only in the page box does it
  // act, jumping to the typed page.
  if (IsEnterKey(pMsg)) {
    if (pMsg->hwnd == ::GetDlgItem(m_hWnd, IDC_MSG_PAGE)) GoToTypedPage();
    return TRUE;  // any other Enter is swallowed
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CMSGManagerDlg::FillTree() {
  CLocalData store(ProgramFile(""));
  _tagLocalUserData user = {};
  // Both scans stop at kHistoryEnumLimit entries. Negative ids are skipped, and AddUser or
  // AddGroup drops any id already in the tree.
  for (int n = 0; n < kHistoryEnumLimit && store.EnumLocalUserData(m_i64OwnId, user); ++n) {
    if (user.i64UserId < 0) continue;
    CHistoryTreeCtrl::tagUser row;
    row.groupName = user.szGroupName;
    row.id = user.i64UserId;
    // A remark name, when set, is shown in place of the nickname.
    row.shownName = user.szRemarkName[0] ? user.szRemarkName : user.szNickName;
    row.picture = UserFacePicture(user);
    row.lastTime = user.nLastTime;
    m_tree.AddUser(row);
  }
  _tagLocalCommData group = {};
  for (int n = 0; n < kHistoryEnumLimit && store.EnumLocalCommData(m_i64OwnId, group); ++n) {
    if (group.i64CommId < 0) continue;
    CHistoryTreeCtrl::tagGroup row;
    row.id = group.i64CommId;
    row.name = group.szName;
    // Groups always get face 0, since the stored group data gives no picture.
    row.picture = FacePicturePath(0);
    row.lastTime = group.nLastTime;
    m_tree.AddGroup(row);
  }
}

// ---- selection ----

void CMSGManagerDlg::SelectFriend(int64_t userId) { m_tree.SelectFriend(userId); }
void CMSGManagerDlg::SelectGroup(int64_t groupId) { m_tree.SelectGroup(groupId); }

void CMSGManagerDlg::OnTreeSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const CHistoryTreeCtrl::tagNode* node = m_tree.FindNode(m_tree.GetSelectedItem());
  if (!node) return;
  // Both friend-group and all-groups nodes show the friends list, groups show the group list, and
  // a single friend or group opens its history view.
  switch (node->kind) {
    case CHistoryTreeCtrl::NODE_FRIEND_GROUP:
    case CHistoryTreeCtrl::NODE_ALL:
      ShowListMode(CMsgViewListCtrl::MODE_FRIENDS, *node);
      break;
    case CHistoryTreeCtrl::NODE_GROUPS:
      ShowListMode(CMsgViewListCtrl::MODE_GROUPS, *node);
      break;
    case CHistoryTreeCtrl::NODE_USER:
      ShowChatHistory(node->id);
      ShowHistoryView();
      break;
    case CHistoryTreeCtrl::NODE_GROUP:
      ShowCommHistory(node->id);
      ShowHistoryView();
      break;
    default:
      break;
  }
}

void CMSGManagerDlg::ShowListMode(int mode, const CHistoryTreeCtrl::tagNode& node) {
  // Records are dropped so paging and search state never refer to a history that is no longer
  // shown.
  ClearRecords();
  m_list.ClearAll();
  m_list.SetMode(mode);
  m_list.MakeColumns();
  if (mode == CMsgViewListCtrl::MODE_GROUPS) {
    for (const auto& g : m_tree.GetGroups()) {
      CMsgViewListCtrl::tagRow row;
      row.name = g.second->name;
      row.id = g.second->id;
      row.lastTime = g.second->lastTime;
      row.picture = g.second->picture;
      m_list.AddRow(row);
    }
  } else {
    // A friend-group node restricts the list to friends whose groupName matches; the all-groups
    // node passes no filter and lists every friend.
    const std::string* only = node.kind == CHistoryTreeCtrl::NODE_FRIEND_GROUP ? &node.name : nullptr;
    for (const auto& u : m_tree.GetUsers()) {
      if (only && u.second->groupName != *only) continue;
      CMsgViewListCtrl::tagRow row;
      row.name = u.second->shownName;
      row.id = u.second->id;
      row.lastTime = u.second->lastTime;
      row.picture = u.second->picture;
      m_list.AddRow(row);
    }
  }
  m_list.FitLastColumn();
  m_list.ShowWindow(SW_SHOW);
  if (m_pView) m_pView->ShowWindow(SW_HIDE);
  SetPageControls(false);
  EnableItem(this, IDC_MSG_DELETE, true);
}

void CMSGManagerDlg::ShowHistoryView() {
  m_list.ShowWindow(SW_HIDE);
  if (m_pView) m_pView->ShowWindow(SW_SHOW);
  SetPageControls(true);
}

void CMSGManagerDlg::SetPageControls(bool show) {
  for (int id : {IDC_MSG_PAGE, IDC_MSG_PAGES, IDC_MSG_FIRST, IDC_MSG_PREV, IDC_MSG_NEXT, IDC_MSG_LAST})
    ShowItem(this, id, show);
}

LRESULT CMSGManagerDlg::OnListOpen(WPARAM, LPARAM) {
  // Column 2 holds the id as decimal text. Selecting the tree item raises TVN_SELCHANGED, which
  // opens that history through OnTreeSelChanged.
  int row = static_cast<int>(m_list.GetNextItem(-1, LVNI_SELECTED));
  if (row < 0) return 0;
  CString text = m_list.GetItemText(row, 2);
  int64_t id = _strtoi64(static_cast<const char*>(text), nullptr, 10);
  if (m_list.GetMode() == CMsgViewListCtrl::MODE_FRIENDS) m_tree.SelectFriend(id);
  else if (m_list.GetMode() == CMsgViewListCtrl::MODE_GROUPS) m_tree.SelectGroup(id);
  return 0;
}

// ---- history pages ----

void CMSGManagerDlg::ClearRecords() {
  // The vectors own their records; a record owns its font and pictures.
  m_chatRecords.clear();
  m_groupRecords.clear();
}

void CMSGManagerDlg::ClearView() {
  m_shown.clear();
  if (m_pView) m_pView->GetHtmlCtrl()->ClearBody();
}

void CMSGManagerDlg::AddToView(_STRU_TEXT_CHAT* record) {
  // Messages whose sender id equals the owner are drawn as the user's own.
  bool mine = record->i64UserId == m_i64OwnId;
  // Each shown message adds an id|text line, so an empty m_shown after a search means nothing
  // matched.
  m_shown.push_back(std::to_string(static_cast<long long>(record->i64UserId)) + "|" +
                     hestel::ChatTextToPlain(record->strText.str(), record->lstPictures.size()));
  if (m_pView) m_pView->GetHtmlCtrl()->AddHistoryMsg(record, mine);
}

void CMSGManagerDlg::ShowChatHistory(int64_t peerId) {
  m_i64PeerId = peerId;
  ClearView();
  ClearRecords();
  // The newest messages when a history is longer than the limit.
  CHistoryMsger reader;
  // With SetEnumLast the reader yields the newest messages, and the loop stops at the limit or at
  // the first failed read. The unread record is then freed by its unique_ptr.
  reader.SetEnumLast(kHistoryEnumLimit);
  for (size_t n = 0; n < kHistoryEnumLimit; ++n) {
    std::unique_ptr<_STRU_TEXT_CHAT> record(new _STRU_TEXT_CHAT);
    if (!reader.EnumChatHistoryMsg(m_i64OwnId, peerId, record.get())) break;
    m_chatRecords.push_back(std::move(record));
  }
  AfterRead();
}

void CMSGManagerDlg::ShowCommHistory(int64_t groupId) {
  m_i64GroupId = groupId;
  ClearView();
  ClearRecords();
  CHistoryMsger reader;
  reader.SetEnumLast(kHistoryEnumLimit);
  for (size_t n = 0; n < kHistoryEnumLimit; ++n) {
    std::unique_ptr<_STRU_CMM_CHAT_CM> record(new _STRU_CMM_CHAT_CM);
    if (!reader.EnumCommHistoryMsg(m_i64OwnId, groupId, record.get())) break;
    m_groupRecords.push_back(std::move(record));
  }
  AfterRead();
}

void CMSGManagerDlg::AfterRead() {
  // At most one vector is non-empty, so the sum is the count of the history just read.
  size_t count = m_chatRecords.size() + m_groupRecords.size();
  bool any = count > 0;
  // With zero records the page buttons are disabled and no page is drawn, leaving the view
  // cleared.
  for (int id : {IDC_MSG_FIRST, IDC_MSG_PREV, IDC_MSG_NEXT, IDC_MSG_LAST}) EnableItem(this, id, any);
  m_nPageCount = HistoryPageCount(count);
  // The newest records are last, so the last page is shown first.
  m_nPage = m_nPageCount;  // the newest page first
  char text[32];
  snprintf(text, sizeof text, "页/共%d页", m_nPageCount);
  SetItemText(this, IDC_MSG_PAGES, text);
  SetItemText(this, IDC_MSG_PAGE, std::to_string(m_nPage));
  if (any) ShowPage();
}

void CMSGManagerDlg::ShowPage() {
  ClearView();
  // The chat vector is used when it has records, otherwise the group vector, matching the one
  // ShowChatHistory or ShowCommHistory filled.
  size_t total = m_chatRecords.empty() ? m_groupRecords.size() : m_chatRecords.size();
  size_t first = 0, count = 0;
  // HistoryPageRange turns the current page and total into a first index and count; the loop shows
  // exactly that slice.
  HistoryPageRange(m_nPage, total, first, count);
  for (size_t i = first; i < first + count; ++i) {
    if (!m_chatRecords.empty()) AddToView(m_chatRecords[i].get());
    else AddToView(&m_groupRecords[i]->oChat);
  }
}

void CMSGManagerDlg::OnFirstPage() {
  // With no pages this gives 0 rather than 1.
  m_nPage = std::min(1, m_nPageCount);
  SetItemText(this, IDC_MSG_PAGE, std::to_string(m_nPage));
  ShowPage();
}

void CMSGManagerDlg::OnPrevPage() {
  // The page never goes below 1, or below 0 when there are no pages: with 5 pages, page 1 stays 1
  // and page 3 becomes 2.
  m_nPage = std::max(std::min(1, m_nPageCount), m_nPage - 1);
  SetItemText(this, IDC_MSG_PAGE, std::to_string(m_nPage));
  ShowPage();
}

void CMSGManagerDlg::OnNextPage() {
  // The page stops at the last page: with 5 pages, page 5 stays 5.
  m_nPage = std::min(m_nPageCount, m_nPage + 1);
  SetItemText(this, IDC_MSG_PAGE, std::to_string(m_nPage));
  ShowPage();
}

void CMSGManagerDlg::OnLastPage() {
  m_nPage = m_nPageCount;
  SetItemText(this, IDC_MSG_PAGE, std::to_string(m_nPage));
  ShowPage();
}

void CMSGManagerDlg::GoToTypedPage() {
  std::string text = GetItemText(this, IDC_MSG_PAGE);
  int page = 0;
  // ParseHistoryPage checks the typed text against the page count. On a bad entry any text in the
  // box is selected so the user can retype it.
  if (!ParseHistoryPage(text, m_nPageCount, page)) {
    Box(this, "请输入正确的页码!", "", MB_ICONSTOP);
    if (!text.empty()) ::SendDlgItemMessageA(m_hWnd, IDC_MSG_PAGE, EM_SETSEL, 0, -1);
    return;
  }
  // The box already shows the typed page, so only the view is redrawn.
  m_nPage = page;
  ShowPage();
}

// ---- deleting ----

bool CMSGManagerDlg::Ask(const std::string& question) {
  return Box(this, question.c_str(), "", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::vector<int64_t> CMSGManagerDlg::UsersOf(const std::string* groupName) {
  // A null group name collects every friend's id; otherwise only friends whose groupName matches.
  std::vector<int64_t> ids;
  for (const auto& u : m_tree.GetUsers())
    if (!groupName || u.second->groupName == *groupName) ids.push_back(u.first);
  return ids;
}

void CMSGManagerDlg::DeleteUserHistory(int64_t id) {
  // Messages are deleted, and the friend's local record is removed. The tree keeps the friend,
  // with lastTime zeroed, so the node stays selectable.
  CHistoryMsger::DeleteChatHistoryMsg(m_i64OwnId, id);
  if (CHistoryTreeCtrl::tagUser* user = m_tree.FindUser(id)) user->lastTime = 0;
  CLocalData(ProgramFile("")).DeleteLocalUser(m_i64OwnId, id);
  ClearView();
}

void CMSGManagerDlg::DeleteGroupHistory(int64_t id) {
  // A group keeps its local entry, but with its last time zeroed and written back.
  CHistoryMsger::DeleteCommHistoryMsgByCommunityID(m_i64OwnId, id);
  if (CHistoryTreeCtrl::tagGroup* group = m_tree.FindGroup(id)) group->lastTime = 0;
  CLocalData store(ProgramFile(""));
  _tagLocalCommData entry = {};
  if (store.FindLocalCommData(m_i64OwnId, id, entry)) {
    entry.nLastTime = 0;
    store.WriteLocalCommData(m_i64OwnId, entry, true);
  }
  ClearView();
}

void CMSGManagerDlg::DeleteHistory() {
  const CHistoryTreeCtrl::tagNode* node = m_tree.FindNode(m_tree.GetSelectedItem());
  if (!node) return;
  char question[400];
  switch (node->kind) {
    case CHistoryTreeCtrl::NODE_FRIEND_GROUP:
      snprintf(question, sizeof question, "确定要删除与%s组好友的聊天历史记录吗?", node->name.c_str());
      if (!Ask(question)) return;
      for (int64_t id : UsersOf(&node->name)) DeleteUserHistory(id);
      break;
    case CHistoryTreeCtrl::NODE_ALL:
      if (!Ask("确定要删除与所有好友的聊天历史记录吗?")) return;
      for (int64_t id : UsersOf(nullptr)) DeleteUserHistory(id);
      break;
    case CHistoryTreeCtrl::NODE_USER:
      snprintf(question, sizeof question, "确定要删除与%s的聊天历史记录吗?", node->name.c_str());
      if (!Ask(question)) return;
      DeleteUserHistory(node->id);
      break;
    case CHistoryTreeCtrl::NODE_GROUPS:
      if (!Ask("确定要删除所有群的聊天历史记录吗?")) return;
      // All of the owner's group messages are deleted at once, then each group's time is reset one
      // by one.
      CHistoryMsger::DeleteCommHistoryMsg(m_i64OwnId);
      for (const auto& g : m_tree.GetGroups()) DeleteGroupHistory(g.first);
      break;
    case CHistoryTreeCtrl::NODE_GROUP:
      snprintf(question, sizeof question, "确定要删除%s群的聊天历史记录吗?", node->name.c_str());
      if (!Ask(question)) return;
      DeleteGroupHistory(node->id);
      break;
    default:
      return;
  }
  // What was shown is gone: the history view says so.
  if (node->kind == CHistoryTreeCtrl::NODE_USER || node->kind == CHistoryTreeCtrl::NODE_GROUP) {
    // Only single-friend and single-group nodes had a history view open. Clearing the records and
    // rereading the count shows an empty history with disabled page buttons.
    ClearRecords();
    AfterRead();
  }
}

// ---- searching ----

void CMSGManagerDlg::SearchUser(int64_t id, const std::string& keyword, int64_t bound) {
  CHistoryMsger reader;
  // One record is reused for the whole scan. Each match is rendered at once, so results are never
  // paged or kept in the record vectors.
  reader.SetEnumLast(kHistoryEnumLimit);
  _STRU_TEXT_CHAT record;  // refilled: each fill frees what the last one held
  for (size_t n = 0; n < kHistoryEnumLimit && reader.EnumChatHistoryMsg(m_i64OwnId, id, &record); ++n) {
    // A message matches on its plain text and time against the keyword and the time bound.
    if (HistoryMatches(hestel::ChatTextToPlain(record.strText.str(), record.lstPictures.size()), record.nTime, keyword, bound))
      AddToView(&record);
  }
}

void CMSGManagerDlg::SearchGroup(int64_t id, const std::string& keyword, int64_t bound) {
  CHistoryMsger reader;
  reader.SetEnumLast(kHistoryEnumLimit);
  _STRU_CMM_CHAT_CM record;
  for (size_t n = 0; n < kHistoryEnumLimit && reader.EnumCommHistoryMsg(m_i64OwnId, id, &record); ++n) {
    const _STRU_TEXT_CHAT& chat = record.oChat;
    if (HistoryMatches(hestel::ChatTextToPlain(chat.strText.str(), chat.lstPictures.size()), chat.nTime, keyword, bound))
      AddToView(&record.oChat);
  }
}

void CMSGManagerDlg::SearchHistory() {
  std::string keyword = GetItemText(this, IDC_MSG_KEYWORD);
  if (keyword.empty()) {
    Box(this, "请输入查找的关键字！", "", MB_ICONSTOP);
    return;
  }
  // The keyword is checked first, then the time range, then the search range; the first missing
  // one stops the search with a message.
  std::string timeText = GetItemText(this, IDC_MSG_TIME);
  if (timeText.empty()) {
    Box(this, "请选择查找的时间范围！", "", MB_ICONSTOP);
    return;
  }
  // The chosen time range and the current time together give the earliest time a message may have.
  int64_t bound = TimeRangeBound(TimeRangeOfText(timeText), time(nullptr));
  std::string rangeText = GetItemText(this, IDC_MSG_RANGE);
  if (rangeText.empty()) {
    Box(this, "请选择查找的范围！", "", MB_ICONSTOP);
    return;
  }
  ClearView();
  ClearRecords();
  m_list.ShowWindow(SW_HIDE);
  if (m_pView) m_pView->ShowWindow(SW_SHOW);
  // Search results come as one unpaged list, so the page controls are hidden.
  SetPageControls(false);
  // The all-groups range searches every friend and the groups range searches every group. The
  // system-messages range searches nothing, and any other text is taken as a friend group name.
  if (rangeText == kAllGroups) {
    for (int64_t id : UsersOf(nullptr)) SearchUser(id, keyword, bound);
  } else if (rangeText == kGroupsRoot) {
    for (const auto& g : m_tree.GetGroups()) SearchGroup(g.first, keyword, bound);
  } else if (rangeText != kSystemMessages) {
    for (int64_t id : UsersOf(&rangeText)) SearchUser(id, keyword, bound);
  }
  // A search that finds nothing says so instead of leaving the pane blank.
  if (m_shown.empty() && m_pView) {
    std::string none = "没有找到包含\"" + keyword + "\"的消息记录";
    m_pView->GetHtmlCtrl()->AddTipString(1, none.c_str(), 0xFFFFFF);
  }
}

// ---- backup files ----

bool CMSGManagerDlg::AskSavePath(const std::string& name, std::string& path) {
  // Up to 100 save dialogs are shown. Cancelling returns false, and answering No to the replace
  // question opens the dialog again.
  for (int round = 0; round < 100; ++round) {
    std::string suggested = SuggestedBackupPath(DocumentsFolder(), name);
    CFileDialog dialog(FALSE, nullptr, suggested.c_str(), OFN_HIDEREADONLY, kBackupFilter, this);
    if (dialog.DoModal() != IDOK) return false;
    // The chosen path is passed through BackupFilePath before the existence check, so the check
    // and the later save use the same name.
    path = BackupFilePath(static_cast<const char*>(dialog.GetPathName()));
    if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    std::string question = path + "\n已存在,要替换它吗？";
    if (Box(this, question.c_str(), "", MB_YESNO | MB_ICONWARNING) == IDYES) return true;
  }
  return false;
}

void CMSGManagerDlg::ExportHistory() {
  const CHistoryTreeCtrl::tagNode* node = m_tree.FindNode(m_tree.GetSelectedItem());
  if (!node) return;
  std::string path;
  if (!AskSavePath(node->name, path)) return;
  CXmlHelper xml;
  // The XML header is created for the owner before any history is written into it.
  if (!CHistoryMsger::CreatSaveFileXML(xml, m_i64OwnId)) {
    Box(this, "导出聊天记录失败!", kCaption, MB_ICONSTOP);
    return;
  }
  bool ok = true;
  switch (node->kind) {
    case CHistoryTreeCtrl::NODE_FRIEND_GROUP:
      // The write call comes before && ok, so every friend is still written after one fails, and
      // ok remains false once any write fails.
      for (int64_t id : UsersOf(&node->name)) ok = CHistoryMsger::WriteSaveChatHistoryMsg(xml, m_i64OwnId, id) && ok;
      break;
    case CHistoryTreeCtrl::NODE_ALL:
      for (int64_t id : UsersOf(nullptr)) ok = CHistoryMsger::WriteSaveChatHistoryMsg(xml, m_i64OwnId, id) && ok;
      break;
    case CHistoryTreeCtrl::NODE_USER:
      ok = CHistoryMsger::WriteSaveChatHistoryMsg(xml, m_i64OwnId, node->id);
      break;
    case CHistoryTreeCtrl::NODE_GROUP:
      ok = CHistoryMsger::WriteSaveCommHistoryMsg(xml, m_i64OwnId, node->id);
      break;
    case CHistoryTreeCtrl::NODE_GROUPS:
      for (const auto& g : m_tree.GetGroups()) ok = CHistoryMsger::WriteSaveCommHistoryMsg(xml, m_i64OwnId, g.first) && ok;
      break;
    default:
      return;
  }
  // The file is written whole or not at all (a temporary file renamed).
  if (!ok || !xml.Save(path.c_str())) {
    Box(this, "导出聊天记录失败!", kCaption, MB_ICONSTOP);
    return;
  }
  std::string done = "聊天记录已导出到:\n" + path;
  Box(this, done.c_str(), kCaption, MB_ICONINFORMATION);
}

void CMSGManagerDlg::ImportHistory() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kBackupFilter, this);
  std::string documents = DocumentsFolder();
  if (!documents.empty()) dialog.m_ofn.lpstrInitialDir = documents.c_str();
  if (dialog.DoModal() != IDOK) return;
  std::string path = static_cast<const char*>(dialog.GetPathName());
  CXmlHelper xml;
  int64_t owner = 0;
  // A file that does not open, or whose owner id differs from the user's, stops the import before
  // anything is loaded.
  if (!CHistoryMsger::OpenSaveFile(path.c_str(), xml, owner)) {
    Box(this, "无法打开备份文件,请检查备份文件是否已被破坏!", "", MB_ICONQUESTION);
    return;
  }
  if (owner != m_i64OwnId) {
    Box(this, "此文件不属于您的聊天备份文件,请导入您自己的备份文件!", "", MB_ICONQUESTION);
    return;
  }
  bool chats = CHistoryMsger::LoadChatHistoryMsg(xml, m_i64OwnId);
  // GetLastImportResult describes only the latest load, so the counts are read after each of the
  // two loads and summed.
  int added = CHistoryMsger::GetLastImportResult().nAdded;
  int duplicates = CHistoryMsger::GetLastImportResult().nDuplicates;
  bool groups = CHistoryMsger::LoadCommHistoryMsg(xml, m_i64OwnId);
  added += CHistoryMsger::GetLastImportResult().nAdded;
  duplicates += CHistoryMsger::GetLastImportResult().nDuplicates;
  // The import fails only when both loads fail. A partial success still adds contacts and reports
  // counts.
  if (!chats && !groups) {
    Box(this, "导入聊天记录失败!", kCaption, MB_ICONSTOP);
    return;
  }
  // Friends and groups found only in the backup are added to the tree so their imported history
  // can be opened.
  AddBackupContacts(path.c_str());
  char text[160];
  snprintf(text, sizeof text, "导入了%d条消息记录（%d条已经存在）", added, duplicates);
  Box(this, text, kCaption, MB_ICONINFORMATION);
  // The history shown takes the imported messages.
  const CHistoryTreeCtrl::tagNode* node = m_tree.FindNode(m_tree.GetSelectedItem());
  if (node && node->kind == CHistoryTreeCtrl::NODE_USER) ShowChatHistory(node->id);
  if (node && node->kind == CHistoryTreeCtrl::NODE_GROUP) ShowCommHistory(node->id);
}

void CMSGManagerDlg::AddBackupContacts(const char* path) {
  CXmlHelper xml;
  if (!xml.Load(path)) return;
  xml.ResetPos();
  // Each child of the VeskHistory element is one history; at most kHistoryEnumLimit are scanned.
  if (!xml.FindElem("VeskHistory") || !xml.IntoElem()) return;
  for (int n = 0; n < kHistoryEnumLimit && xml.FindElem(); ++n) {
    std::string tag = xml.GetTagName();
    // Chat elements carry the friend id in peer, and other elements carry it in group. A missing
    // or non-positive id skips the element.
    int64_t id = _strtoi64(xml.GetAttrib(tag == "Chat" ? "peer" : "group").c_str(), nullptr, 10);
    if (id <= 0) continue;
    std::string nick;
    if (xml.IntoElem()) {
      // The nickname is taken from the first of up to 1000 Msg elements whose user id equals the
      // history's id.
      for (int k = 0; k < 1000 && nick.empty() && xml.FindElem("Msg"); ++k)
        if (_strtoi64(xml.GetAttrib("user").c_str(), nullptr, 10) == id) nick = xml.GetAttrib("nick");
      xml.OutOfElem();
    }
    if (tag == "Chat" && !m_tree.FindUser(id)) {
      CHistoryTreeCtrl::tagUser user;
      // Unknown friends go into the fixed 我的好友 group, and fall back to their id as name when no
      // nickname was found.
      user.groupName = "我的好友";
      user.id = id;
      user.shownName = nick.empty() ? IdText(id) : nick;
      user.picture = FacePicturePath(0);
      m_tree.AddUser(user);
    } else if (tag == "Comm" && !m_tree.FindGroup(id)) {
      CHistoryTreeCtrl::tagGroup group;
      group.id = id;
      group.name = IdText(id);
      group.picture = FacePicturePath(0);
      m_tree.AddGroup(group);
    }
  }
}

// ---- menu, profile and layout ----

LRESULT CMSGManagerDlg::OnTreeMenu(WPARAM, LPARAM) {
  const CHistoryTreeCtrl::tagNode* node = m_tree.FindNode(m_tree.GetSelectedItem());
  if (!node) return 0;
  // Export and import are always offered. Profile items are added only for a single friend or a
  // single group, and their commands go through the message map.
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING, ID_MSG_EXPORT, "导出消息记录");
  ::AppendMenuA(menu, MF_STRING, ID_MSG_IMPORT, "导入消息记录");
  if (node->kind == CHistoryTreeCtrl::NODE_USER) ::AppendMenuA(menu, MF_STRING, ID_MSG_USER_INFO, "查看用户资料");
  if (node->kind == CHistoryTreeCtrl::NODE_GROUP) ::AppendMenuA(menu, MF_STRING, ID_MSG_GROUP_INFO, "查看群资料");
  ::SetForegroundWindow(m_hWnd);
  POINT at;
  ::GetCursorPos(&at);
  dsSkinTrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  return 0;
}

void CMSGManagerDlg::OnUserInfo() {
  const CHistoryTreeCtrl::tagNode* node = m_tree.FindNode(m_tree.GetSelectedItem());
  IShowOtherDlg* other = m_links.pShowOther;
  // The profile is shown only when the links supply an IShowOther and a single friend is selected.
  if (node && node->kind == CHistoryTreeCtrl::NODE_USER && other) other->ShowFriendInfo(node->id);
}

void CMSGManagerDlg::OnGroupInfo() {
  const CHistoryTreeCtrl::tagNode* node = m_tree.FindNode(m_tree.GetSelectedItem());
  IShowOtherDlg* other = m_links.pShowOther;
  if (node && node->kind == CHistoryTreeCtrl::NODE_GROUP && other) other->ShowGroupInfo(static_cast<int32_t>(node->id));
}

bool CMSGManagerDlg::OnNavigateComplete(HWND, bool bOk) {
  // The view's HTML is reset only after a successful navigation.
  if (bOk && m_pView) m_pView->GetHtmlCtrl()->ResetHtml();
  return true;
}

void CMSGManagerDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  Layout(cx, cy);
}

void CMSGManagerDlg::Layout(int w, int h) {
  // Before OnInitDialog finishes, the child windows are not yet all set up, so sizing is skipped.
  if (!m_bReady) return;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // The tree stays 202 pixels wide on the left; the list and the view share the rest. At the
  // minimum 790 by 535 client size they are 559 wide and 400 tall.
  m_tree.SetWindowPos(nullptr, 10, 95, 202, h - 106, flags);
  m_list.SetWindowPos(nullptr, 222, 95, w - 231, h - 135, flags);
  m_list.FitLastColumn();
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->SetWindowPos(nullptr, 222, 95, w - 231, h - 135, flags);
  struct {
    int id, x, width;
  } const row[] = {{IDC_MSG_FIRST, w - 184, 16}, {IDC_MSG_PREV, w - 163, 16}, {IDC_MSG_PAGE, w - 143, 30},
                   {IDC_MSG_PAGES, w - 108, 50}, {IDC_MSG_NEXT, w - 53, 16},  {IDC_MSG_LAST, w - 32, 16}};
  for (const auto& r : row)
    ::SetWindowPos(::GetDlgItem(m_hWnd, r.id), nullptr, r.x, h - 25, r.width, 16, flags);
}

void CMSGManagerDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  // Only a minimum size is set, and the maximum keeps the system default.
  lpMMI->ptMinTrackSize.x = 790;
  lpMMI->ptMinTrackSize.y = 535;
}
