/*
 * Runs the friend list page: three tree controls sit behind three tab buttons, and only the tree
 * whose tab is checked is visible. OnInitDialog creates the trees with the folder set by
 * SetProgramFolder, so that setter has to be called first. The trees are filled from the local
 * cache for the id given to SetOwnId. Tree events arrive through the ITreeEventSink methods and
 * become tip-bar, video-chat and notice calls to the host or sink, or requests to ISystemMain.
 * Before a group or remark request is sent, its name is stored so that GetLastGroupName and
 * GetLastOldName can report the pending change.
 */
#include "CUserListDlg.h"

#include <cstdio>
#include <cstring>

#include "CCurrentUser.h"
#include "CLocalData.h"
#include "CModifyToolDlg.h"
#include "CoreGlobals.h"
#include "IMainPanelHost.h"
#include "ISystemFacade.h"
#include "OrnalSkin.h"
#include "PanelButtonLook.h"
#include "PanelLayout.h"
#include "PanelRules.h"
#include "PanelResource.h"

namespace {

// Name of the hidden node that holds every item of the group and recent trees, so those trees show
// as flat lists; it is inserted, hidden and expanded around their items.
const char kDefaultGroup[] = "default";
const UINT WM_SHOW_PICTURE_QUERY = 0x5584;
const UINT WM_TREE_QUERY = 0x666;
// Caps how many records one enumeration reads, so the loop stops even if the reader keeps
// returning true.
const size_t kMaxCachedRecords = 100000;

// Looks up the friend data through the current user's records, keyed by the id as decimal text.
// The id is narrowed to 32 bits first, e.g. 10001 gives "10001". Returns null with no current
// user, an unknown id, or no friend data; 24 chars hold any 32-bit value.
CFriendUser* FriendOf(int64_t id) {
  CCurrentUser* user = GetCurrentUser();
  if (!user) return nullptr;
  char idText[24];
  snprintf(idText, sizeof idText, "%ld", static_cast<long>(static_cast<int32_t>(id)));
  CUser* u = user->GetAUser(idText);
  return u ? u->GetFriendUser() : nullptr;
}

// True only when a current user exists and its community list has the id, taken as 32 bits.
bool CommunityKnown(int64_t id) {
  CCurrentUser* user = GetCurrentUser();
  return user && user->GetCommunityByID(static_cast<int32_t>(id)) != nullptr;
}

// Calls fn for each cached record of the account, at most kMaxCachedRecords.
template <typename Record, typename Fn>
void ForEachCached(const std::string& folder, int64_t ownId, bool (CLocalData::*next)(int64_t, Record&), Fn fn) {
  CLocalData cache(folder);
  Record d;
  for (size_t i = 0; i < kMaxCachedRecords; ++i) {
    // The record is zeroed before each read so fields the reader leaves unset are zero rather than
    // left over from the previous record.
    memset(&d, 0, sizeof d);
    // A false from the reader ends the loop; fn is not called for that record.
    if (!(cache.*next)(ownId, d)) break;
    fn(d);
  }
}

// A cached group with a contact time that the data model knows becomes an
// item under the hidden "default" node.
bool InsertCachedGroup(CUserTreeCtrl* tree, const _tagLocalCommData& d, uint32_t time) {
  // Returns false and inserts nothing when the record has no contact time or the community is
  // unknown; callers count only true results. LoadLocalGroups passes time 0, LoadRecentContacts
  // the record's own time.
  if (d.nLastTime == 0 || !CommunityKnown(d.i64CommId)) return false;
  tree->InsertItem(kDefaultGroup, d.i64CommId, false, 0, "", d.szName, "", "", 2, false, false, true, false, time);
  return true;
}

}  // namespace

// All three tab buttons route to OnTabButton, which reads the check states rather than which
// button sent the click.
BEGIN_MESSAGE_MAP(CUserListDlg, CDialog)
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_TAB_FRIENDS, OnTabButton)
  ON_BN_CLICKED(IDC_TAB_GROUPS, OnTabButton)
  ON_BN_CLICKED(IDC_TAB_RECENT, OnTabButton)
END_MESSAGE_MAP()

CUserListDlg::CUserListDlg(IMainPanelHost* host, CWnd* pParent) : CDialog(IDD_USER_LIST, pParent), m_pHost(host) {}

// Both accessors return null without a host, so every caller checks the result.
ISystemMain* CUserListDlg::SystemMain() const { return m_pHost ? m_pHost->GetSystemMain() : nullptr; }

ISystemCommunity* CUserListDlg::SystemCommunity() const {
  return m_pHost ? m_pHost->GetSystemCommunity() : nullptr;
}

// Safe when OnInitDialog never ran, because the tree pointers default to null.
CUserListDlg::~CUserListDlg() {
  for (CUserTreeCtrl** tree : {&m_pFriendTree, &m_pGroupTree, &m_pRecentTree}) {
    delete *tree;
    *tree = nullptr;
  }
}

// Created with an empty rectangle; RecalcLayout gives it its place. InitTreeCtrl gets the cache
// folder and this dialog.
CUserTreeCtrl* CUserListDlg::CreateTree(UINT id) {
  CUserTreeCtrl* tree = new CUserTreeCtrl;
  tree->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this, id);
  tree->InitTreeCtrl(m_strFolder.c_str(), this);
  return tree;
}

BOOL CUserListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog", 0);
  m_tabFriends.SubclassDlgItem(IDC_TAB_FRIENDS, this);
  m_tabGroups.SubclassDlgItem(IDC_TAB_GROUPS, this);
  m_tabRecent.SubclassDlgItem(IDC_TAB_RECENT, this);
  dsSkinWindowEx(m_tabFriends.m_hWnd, SKIN_KIND_TABBUTTON, "TabButton1", 0);
  dsSkinWindowEx(m_tabGroups.m_hWnd, SKIN_KIND_TABBUTTON, "TabButton2", 0);
  dsSkinWindowEx(m_tabRecent.m_hWnd, SKIN_KIND_TABBUTTON, "TabButton3", 0);
  m_tabFriends.CreateChildButton(CRect(0, 0, 0, 0));
  m_tabGroups.CreateChildButton(CRect(85, 4, 5, 6));
  m_tabRecent.CreateChildButton(CRect(85, 4, 5, 6));
  // Friends is checked at start, matching the later hiding of the group and recent trees.
  m_tabFriends.SetCheck(BST_CHECKED);
  m_pFriendTree = CreateTree(IDC_FRIEND_TREE);
  m_pGroupTree = CreateTree(IDC_GROUP_TREE);
  m_pRecentTree = CreateTree(IDC_RECENT_TREE);
  // The group tree's items all go under this hidden, expanded node.
  m_pGroupTree->InsertGroupItem(kDefaultGroup, false);
  m_pGroupTree->HideGroupItem(kDefaultGroup);
  m_pGroupTree->ExpandGroupItem(kDefaultGroup);
  m_pGroupTree->ShowWindow(SW_HIDE);
  m_pRecentTree->ShowWindow(SW_HIDE);
  CRect client;
  GetClientRect(&client);
  // The first layout is done here because OnSize can arrive before the tab buttons are subclassed,
  // when RecalcLayout returns at once.
  RecalcLayout(client.Width(), client.Height());
  return TRUE;
}

void CUserListDlg::OnSize(UINT, int cx, int cy) { RecalcLayout(cx, cy); }

void CUserListDlg::RecalcLayout(int cx, int cy) {
  // Nothing to lay out until OnInitDialog has subclassed the tab buttons.
  if (!m_tabFriends.m_hWnd) return;
  // Tab heights are measured from their current window rectangles and keyed by control id, so the
  // layout keeps each tab at its own height.
  std::map<int, int> heights;
  for (CTabButton* tab : {&m_tabFriends, &m_tabGroups, &m_tabRecent}) {
    CRect rc;
    tab->GetWindowRect(&rc);
    heights[tab->GetDlgCtrlID()] = rc.Height();
  }
  // All moves go in one deferred batch. If a DeferWindowPos call fails it returns null, the rest
  // are skipped, and EndDeferWindowPos is not called.
  HDWP batch = ::BeginDeferWindowPos(32);
  for (const panel::tagPlace& p : panel::LayoutUserList(cx, cy, heights)) {
    HWND h = ::GetDlgItem(m_hWnd, p.id);
    if (h && batch)
      batch = ::DeferWindowPos(batch, h, nullptr, p.x, p.y, p.cx, p.cy,
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
  if (batch) ::EndDeferWindowPos(batch);
  panel::FitButtonFonts({m_tabFriends.m_hWnd, m_tabGroups.m_hWnd, m_tabRecent.m_hWnd}, 3, 2);
}

// Leaves exactly one tab checked for a known id. An unknown id unchecks all three, and OnTabButton
// then changes no tree.
void CUserListDlg::SelectTab(int tabId) {
  m_tabFriends.SetCheck(tabId == IDC_TAB_FRIENDS ? BST_CHECKED : BST_UNCHECKED);
  m_tabGroups.SetCheck(tabId == IDC_TAB_GROUPS ? BST_CHECKED : BST_UNCHECKED);
  m_tabRecent.SetCheck(tabId == IDC_TAB_RECENT ? BST_CHECKED : BST_UNCHECKED);
  OnTabButton();
}

// The first checked tab wins. Only the friends branch brings its tab button to the top, and only
// the recent branch reloads its tree, so the recent list is rebuilt each time it is shown.
void CUserListDlg::OnTabButton() {
  if (m_tabFriends.GetCheck() == BST_CHECKED) {
    m_pGroupTree->ShowWindow(SW_HIDE);
    m_pRecentTree->ShowWindow(SW_HIDE);
    m_pFriendTree->ShowWindow(SW_SHOW);
    m_tabFriends.BringWindowToTop();
  } else if (m_tabGroups.GetCheck() == BST_CHECKED) {
    m_pRecentTree->ShowWindow(SW_HIDE);
    m_pFriendTree->ShowWindow(SW_HIDE);
    m_pGroupTree->ShowWindow(SW_SHOW);
  } else if (m_tabRecent.GetCheck() == BST_CHECKED) {
    LoadRecentContacts();
    m_pGroupTree->ShowWindow(SW_HIDE);
    m_pFriendTree->ShowWindow(SW_HIDE);
    m_pRecentTree->ShowWindow(SW_SHOW);
  }
}

// Always returns true.
bool CUserListDlg::InsertGroup(const char* name) {
  m_pFriendTree->InsertGroupItem(name, false);
  return true;
}

int CUserListDlg::LoadLocalFriends() {
  // Without an own id, nothing is read and 0 is returned.
  if (m_i64OwnId == 0) return 0;
  int count = 0;
  // Each cached user goes under its cached group name with status 0 and no time; count is the
  // number of records inserted.
  ForEachCached(m_strFolder, m_i64OwnId, &CLocalData::EnumLocalUserData, [&](const _tagLocalUserData& d) {
    m_pFriendTree->InsertItem(d.szGroupName, d.i64UserId, d.byCustomFace != 0, d.nFace, d.szCustomFace,
                              d.szNickName, d.szRemarkName, d.szSignature, 0, false, false, false, false, 0);
    ++count;
  });
  return count;
}

void CUserListDlg::LoadLocalGroups() {
  // Only groups with a contact time that the data model knows are inserted, with time 0.
  ForEachCached(m_strFolder, m_i64OwnId, &CLocalData::EnumLocalCommData,
                [&](const _tagLocalCommData& d) { InsertCachedGroup(m_pGroupTree, d, 0); });
}

int CUserListDlg::LoadRecentContacts() {
  if (m_i64OwnId == 0) return 0;
  // Filled afresh each time (no duplicate rows), with every cached user but
  // those the user took off the recent contacts.
  m_pRecentTree->Clear();
  // The default node is inserted again after Clear, before any item goes under it.
  m_pRecentTree->InsertGroupItem(kDefaultGroup, false);
  int count = 0;
  ForEachCached(m_strFolder, m_i64OwnId, &CLocalData::EnumLocalUserData, [&](const _tagLocalUserData& d) {
    // Records with a negative time are skipped; zero and positive times stay.
    if (d.nLastTime < 0) return;
    // A friend the data model knows shows its current data and flags, as in
    // the friend tree.
    CFriendUser* f = FriendOf(d.i64UserId);
    CUserPrimaryInfo* p = f ? f->GetUserPrimaryInfo() : nullptr;
    // The negative check above means the cast keeps the value unchanged.
    uint32_t time = static_cast<uint32_t>(d.nLastTime);
    // With friend data, the row takes live fields: status, a camera flag, and a flag that is true
    // when the extra text is empty. Otherwise it uses the cached fields with status 0 and no
    // flags.
    if (p)
      m_pRecentTree->InsertItem(kDefaultGroup, p->GetUserId(), p->GetCustomFace() != 0, p->GetFace(),
                                p->GetCustomFaceFile().c_str(), p->GetNickName().c_str(), p->GetLocalName().c_str(),
                                p->GetEmotion().c_str(), p->GetStatus(), f->GetCamera() != 0,
                                p->GetExtraText().empty(), false, false, time);
    else
      m_pRecentTree->InsertItem(kDefaultGroup, d.i64UserId, d.byCustomFace != 0, d.nFace, d.szCustomFace,
                                d.szNickName, d.szRemarkName, d.szSignature, 0, false, false, false, false, time);
    ++count;
  });
  // Groups count only when InsertCachedGroup actually inserted them.
  ForEachCached(m_strFolder, m_i64OwnId, &CLocalData::EnumLocalCommData, [&](const _tagLocalCommData& d) {
    if (InsertCachedGroup(m_pRecentTree, d, static_cast<uint32_t>(d.nLastTime))) ++count;
  });
  // The node is hidden and expanded and the tree sorted by time only after all items are in.
  m_pRecentTree->HideGroupItem(kDefaultGroup);
  m_pRecentTree->ExpandGroupItem(kDefaultGroup);
  m_pRecentTree->SortByTime();
  CCurrentUser* user = GetCurrentUser();
  // Large icons only when a current user has a config whose menu byte 4 equals 1; otherwise small.
  bool large = user && user->GetConfig() && user->GetConfig()->get_moMenuCfg()->GetByte(4) == 1;
  m_pRecentTree->SetIconType(large ? 1 : 0);
  return count;
}

// Returns only the friend tree's Clear result; the other two are cleared either way.
bool CUserListDlg::ClearTrees() {
  m_pGroupTree->Clear();
  m_pRecentTree->Clear();
  return m_pFriendTree->Clear();
}

BOOL CUserListDlg::PreTranslateMessage(MSG* pMsg) {
  // A key press goes to the visible tree, whose result is ignored, and then to normal dialog
  // handling, so the dialog still sees it.
  if (pMsg->message == WM_KEYDOWN) {
    if (m_tabFriends.GetCheck() == BST_CHECKED) m_pFriendTree->PreTranslateMessage(pMsg);
    if (m_tabGroups.GetCheck() == BST_CHECKED) m_pGroupTree->PreTranslateMessage(pMsg);
    if (m_tabRecent.GetCheck() == BST_CHECKED) m_pRecentTree->PreTranslateMessage(pMsg);
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// ---- tree events ----

void CUserListDlg::OnItemOpen(int64_t id, CUserTreeCtrl* tree) {
  // The tip card the pointer brought up goes with the window that opens.
  if (IMainPanelHost* host = m_pHost) host->ShowUserTipBar(0, nullptr, 0);
  // Without a sink, opening only hides the tip card.
  if (!m_pNoticeSink) return;
  NoticeInfo notice;
  // An item is a group when it comes from the group tree, or from the recent tree when that tree's
  // IsComment is true.
  bool group = tree == m_pGroupTree || (tree == m_pRecentTree && tree->IsComment());
  // Events from any other tree are ignored.
  if (tree != m_pFriendTree && tree != m_pGroupTree && tree != m_pRecentTree) return;
  if (group) {
    // The group id is narrowed to 32 bits.
    notice.GroupId = static_cast<int32_t>(id);
    m_pNoticeSink->OnTrayNoticeOpen(1262, notice);
  } else {
    notice.UserId = id;
    m_pNoticeSink->OnTrayNoticeOpen(1310, notice);
  }
}

void CUserListDlg::OnGroupMenu(const char*, CUserTreeCtrl* tree) {
  // Only the friend tree's group nodes have a menu; the group name is not used.
  if (tree == m_pFriendTree) ShowMenu(kGroupItem, 0);
}

void CUserListDlg::OnItemMenu(int64_t id, CUserTreeCtrl* tree) {
  // An id of 0 shows the tab's view menu instead of the item menu.
  if (tree == m_pFriendTree) ShowMenu(id ? kUserItem : kTabFriend, id);
  if (tree == m_pGroupTree) ShowMenu(id ? kCommentItem : kTabComment, id);
  if (tree == m_pRecentTree) ShowMenu(id ? kLastItem : kTabLastFriend, id);
}

void CUserListDlg::OnItemButton(int64_t, int code, CUserTreeCtrl* tree) {
  IMainPanelHost* host = m_pHost;
  // Only code 102 on the friend tree acts, and only with a host: it starts a video chat with the
  // current item.
  if (tree == m_pFriendTree && code == 102 && host) host->StartVideoChat(tree->GetCurItem());
}

// The calls below fix the kinds: 1 is a new friend group, 2 a group rename, 3 a remark name.
void CUserListDlg::OnItemRenamed(uint8_t kind, const char* newText, const char* oldText, int64_t id) {
  ISystemMain* system = SystemMain();
  std::string name = newText ? newText : "";
  std::string old = oldText ? oldText : "";
  // A friend group never takes a fixed group's name or an empty one: the
  // node goes back to what it was.
  if ((kind == 1 || kind == 2) && !panel::IsAllowedNewGroupName(name)) {
    // A rejected new node is deleted; a rejected rename gets the old name back.
    if (kind == 1)
      m_pFriendTree->DeleteGroup(name.c_str());
    else
      m_pFriendTree->UpdataGroupName(name.c_str(), old.c_str());
    return;
  }
  if (!system) {
    // Nothing can make the change: the tree shows what it was.
    if (kind == 1) m_pFriendTree->DeleteGroup(name.c_str());
    if (kind == 2) m_pFriendTree->UpdataGroupName(name.c_str(), old.c_str());
    return;
  }
  // Recorded before the request goes out. The old name is kept only for a rename; a remark stores
  // its text as the last name.
  m_strLastGroupName = name;
  m_strLastOldName = kind == 2 ? old : std::string();
  if (kind == 1) system->AddFriendGroup(name.c_str());
  if (kind == 2) system->RenameFriendGroup(name.c_str(), old.c_str());
  if (kind == 3) system->SetRemarkName(id, name.c_str());
}

void CUserListDlg::OnItemMoved(int64_t id, const char* targetGroup, const char* sourceGroup) {
  std::string target = targetGroup ? targetGroup : "";
  std::string source = sourceGroup ? sourceGroup : "";
  if (target == panel::kStrangers) return;
  // A drop on the black list asks yes or no first; any answer but yes cancels it.
  if (target == panel::kBlackList &&
      dsSkinMessageBox(m_hWnd, "\xCA\xC7\xB7\xF1\xD5\xE6\xB5\xC4\xD2\xC6\xC8\xEB\xBA\xDA\xC3\xFB\xB5\xA5?",  // 是否真的移入黑名单?
                       "\xCC\xE1\xCA\xBE", MB_YESNO) != IDYES)
    return;
  ISystemMain* system = SystemMain();
  CCurrentUser* user = GetCurrentUser();
  // A stranger moved to the black list is moved directly with target kind 1 and source kind 0, and
  // only when the user is known.
  if (source == panel::kStrangers && target == panel::kBlackList) {
    if (!user || !user->GetUser(id) || !system) return;
    system->MoveFriend(id, target.c_str(), 1, source.c_str(), 0);
    m_pFriendTree->ModifyItem(id, target.c_str());
    return;
  }
  // A stranger or a black-listed user becomes a friend only by a request.
  if (source == panel::kBlackList || source == panel::kStrangers) {
    OpenAddFriendDialog(id);
    return;
  }
  // For an ordinary move, the source name and type come from the user's current group info rather
  // than from sourceGroup; the tree is updated after the request.
  CUser* u = user ? user->GetUser(id) : nullptr;
  CGroupInfo* info = u && u->GetGroupPtr() ? u->GetGroupPtr()->GetGroupInfo() : nullptr;
  if (!info || !system) return;
  system->MoveFriend(id, target.c_str(), static_cast<uint8_t>(panel::FriendGroupKind(target)),
                     info->get_mstrName().c_str(), info->get_mbyType());
  m_pFriendTree->ModifyItem(id, target.c_str());
}

void CUserListDlg::OnItemHover(int64_t id, const RECT* item, CUserTreeCtrl* tree) {
  IMainPanelHost* host = m_pHost;
  // Tip cards show only for the friend tree.
  if (tree == m_pFriendTree && host) host->ShowUserTipBar(id, item, 5);
}

void CUserListDlg::OnItemLeave() {
  IMainPanelHost* host = m_pHost;
  // Any leave hides the tip card, whichever tree sent it.
  if (host) host->ShowUserTipBar(0, nullptr, 0);
}

// ---- commands ----

void CUserListDlg::OnNewFriendGroup() {
  CModifyToolDlg dlg(this);
  dlg.SetMode(CModifyToolDlg::kNewGroup);
  if (dlg.DoModal() != IDOK) return;
  CString text;
  dlg.GetText(text);
  // A rejected name ends the command with no node and no request.
  if (!panel::IsAllowedNewGroupName(static_cast<const char*>(text))) return;
  // No node without a request that makes the group.
  ISystemMain* system = SystemMain();
  if (!system) return;
  // The node is inserted and the last names set before the request.
  m_pFriendTree->InsertGroupItem(text, false);
  m_strLastGroupName = static_cast<const char*>(text);
  m_strLastOldName.clear();
  system->AddFriendGroup(text);
}

void CUserListDlg::OnRenameFriendGroup() {
  int64_t id = 0;
  CString current;
  // An id of 0 from GetCurItemText marks a group node; otherwise the item is a user.
  if (!m_pFriendTree->GetCurItemText(id, current)) return;
  if (panel::IsFixedGroupName(static_cast<const char*>(current))) {
    // "不能修改系统组的名字!           "
    dsSkinMessageBox(nullptr, "\xB2\xBB\xC4\xDC\xD0\xDE\xB8\xC4\xCF\xB5\xCD\xB3\xD7\xE9\xB5\xC4\xC3\xFB\xD7\xD6!           ",
                     "\xBE\xAF\xB8\xE6", MB_ICONEXCLAMATION);  // 警告
    return;
  }
  CModifyToolDlg dlg(this);
  dlg.SetMode(CModifyToolDlg::kRenameGroup);
  dlg.SetText(current);
  if (dlg.DoModal() != IDOK) return;
  CString text;
  dlg.GetText(text);
  if (text.IsEmpty()) return;
  ISystemMain* system = SystemMain();
  if (!system) return;
  m_strLastGroupName = static_cast<const char*>(text);
  // The old name is kept only for a group rename; a remark leaves it empty.
  m_strLastOldName = id == 0 ? static_cast<const char*>(current) : "";
  // The tree shows the new text before the request is sent.
  m_pFriendTree->ReNameCurItem(text);
  if (id == 0)
    system->RenameFriendGroup(text, current);
  else
    system->SetRemarkName(id, text);
}

void CUserListDlg::OnRemarkName() {
  int64_t id = 0;
  CString current;
  if (!m_pFriendTree->GetCurItemText(id, current)) return;
  CModifyToolDlg dlg(this);
  // One command covers both kinds of node: a group node opens in rename mode, a user in remark
  // mode.
  dlg.SetMode(id == 0 ? CModifyToolDlg::kRenameGroup : CModifyToolDlg::kRemarkName);
  dlg.SetText(current);
  if (dlg.DoModal() != IDOK) return;
  CString text;
  dlg.GetText(text);
  ISystemMain* system = SystemMain();
  if (!system) return;
  if (id == 0) {
    // A group name may not be empty; a remark may, and then null is passed to ReNameCurItem.
    if (text.IsEmpty()) return;
    m_pFriendTree->ReNameCurItem(text);
    system->RenameFriendGroup(text, current);
    return;
  }
  // The name type is set to 0 before the remark is applied.
  m_pFriendTree->SetNameType(0);
  system->SetRemarkName(id, text);
  m_pFriendTree->ReNameCurItem(text.IsEmpty() ? nullptr : static_cast<const char*>(text));
}

bool CUserListDlg::OnViewCommand(UINT id) {
  // Each case joins several command ids to one action. Icon commands for the friend list apply to
  // the friend and group trees together; the recent-tree commands touch only that tree. Unknown
  // ids return false.
  switch (id) {
    case 0x806C: case 0x808E: case 0x8089: case 0x80D7:
      m_pFriendTree->SetIconType(1); m_pGroupTree->SetIconType(1); return true;
    case 0x806D: case 0x808F: case 0x808A: case 0x80D8:
      m_pFriendTree->SetIconType(0); m_pGroupTree->SetIconType(0); return true;
    case 0x806F: case 0x8090: m_pFriendTree->SetNameType(0); return true;
    case 0x8070: case 0x8091: m_pFriendTree->SetNameType(1); return true;
    case 0x8072: case 0x8092: m_pFriendTree->SortByStatus(); return true;
    case 0x80BF: case 0x8093: m_pFriendTree->SortByName(); return true;
    case 0x80C8: case 0x80CD: m_pRecentTree->SetIconType(1); return true;
    case 0x80C9: case 0x80C0: m_pRecentTree->SetIconType(0); return true;
    case 0x8081: m_pRecentTree->SortByStatus(); return true;
    case 0x8082: m_pRecentTree->SortByName(); return true;
    case 0x8083: m_pRecentTree->SortByTime(); return true;
    default: return false;
  }
}

// A tab button's drop-down part: that tab's view menu.
void CUserListDlg::OnTabMenu(UINT tabId) {
  // A tab id other than the three shows nothing.
  if (tabId == IDC_TAB_FRIENDS) ShowMenu(kTabFriend, 0, true);
  if (tabId == IDC_TAB_GROUPS) ShowMenu(kTabComment, 0, true);
  if (tabId == IDC_TAB_RECENT) ShowMenu(kTabLastFriend, 0, true);
}

LRESULT CUserListDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A WM_COMMAND with notification 0 and no control handle is a menu command. It also falls
  // through to the default handling below.
  if (message == WM_COMMAND && HIWORD(wParam) == 0 && lParam == 0) {
    OnMenuCommand(LOWORD(wParam));
  } else if (message == WM_TABBUTTON_MENU) {
    // The tab menu message is consumed here and returns 0.
    OnTabMenu(static_cast<UINT>(wParam));
    return 0;
  } else if (message == WM_SHOW_PICTURE_QUERY) {
    // Pointers are taken only from a sender of this thread (the page's trees).
    if (::InSendMessage()) return 1;
    return OnShowPictureQuery(reinterpret_cast<const int64_t*>(wParam), reinterpret_cast<tagPictureAnswer*>(lParam));
  } else if (message == WM_TREE_QUERY) {
    // Answered with 0 and kept from the default handling.
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
