/*
 * Keeps a friend tree of named groups in memory and shows it as indented lines in a list box,
 * refilling the box after each change. Chat messages, notices and sounds are only recorded as text
 * notes, bounded to the newest 500. The state label shows the user's own nickname, id and presence
 * unless the login view is up. Closing the panel posts WM_QUIT.
 */
#include "CSimpleMainPanel.h"

#include "CoreGlobals.h"
#include "Dunmark.h"

namespace {

// Presence names by state code.
const char* const kStatusNames[] = {"离线", "隐身", "在线", "离开", "忙碌"};

// Codes 0..4 have names; any other code shows as "?".
const char* StatusName(uint8_t status) { return status < 5 ? kStatusNames[status] : "?"; }

// Notices are kept for tests and the later panel; the list stays bounded.
const size_t kMaxNotices = 500;

}  // namespace

BEGIN_MESSAGE_MAP(CSimpleMainPanel, CDialog)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CSimpleMainPanel::CSimpleMainPanel() : CDialog(IDD, nullptr) {}

void CSimpleMainPanel::Note(const std::string& text) {
  // At the bound, the oldest note is dropped before the new one is added.
  if (m_notices.size() >= kMaxNotices) m_notices.erase(m_notices.begin());
  m_notices.push_back(text);
}

// Sets a flag that stops ShowOwnState until ShowNormalView clears it.
void CSimpleMainPanel::ShowLoginView(int nCmdShow) {
  m_bLoginView = true;
  SetDlgItemText(IDC_SIMPLE_PANEL_STATE, "正在登录...");
  ShowWindow(nCmdShow);
}

void CSimpleMainPanel::ShowNormalView() {
  m_bLoginView = false;
  UpdateOwnInfo();
}

// Returns the first item with the id across all groups; the pointer is valid only until the groups
// change.
tagFriendItem* CSimpleMainPanel::FindItem(int64_t userId) {
  for (tagGroup& g : m_groups)
    for (tagFriendItem& item : g.items)
      if (item.userId == userId) return &item;
  return nullptr;
}

// A group name already present is ignored, as is a null name.
void CSimpleMainPanel::AddFriendGroup(const char* name) {
  if (!name) return;
  for (const tagGroup& g : m_groups)
    if (g.name == name) return;
  m_groups.push_back(tagGroup{name, {}});
  Refresh();
}

void CSimpleMainPanel::AddFriendItem(const char* groupName, const tagFriendItem& item) {
  // A user id is kept unique across the whole tree: an id found in any group is refused. The group
  // is created on demand.
  if (!groupName || FindItem(item.userId)) return;
  AddFriendGroup(groupName);
  for (tagGroup& g : m_groups)
    if (g.name == groupName) g.items.push_back(item);
  Refresh();
}

void CSimpleMainPanel::UpdateFriendItem(const tagFriendItem& item) {
  // The list is refreshed even when no item has the id.
  if (tagFriendItem* found = FindItem(item.userId)) *found = item;
  Refresh();
}

void CSimpleMainPanel::SetFriendStatus(int64_t userId, uint8_t status) {
  if (tagFriendItem* found = FindItem(userId)) found->status = status;
  Refresh();
}

void CSimpleMainPanel::DeleteFriendItem(int64_t userId) {
  // After an erase, i-- keeps the index on the element that moved into place, so every item with
  // the id is removed.
  for (tagGroup& g : m_groups)
    for (size_t i = 0; i < g.items.size(); ++i)
      if (g.items[i].userId == userId) g.items.erase(g.items.begin() + static_cast<std::ptrdiff_t>(i--));
  Refresh();
}

void CSimpleMainPanel::SetFriendItemText(int64_t userId, const char* text) {
  if (tagFriendItem* found = FindItem(userId)) found->remark = text ? text : "";
  Refresh();
}

void CSimpleMainPanel::DeleteFriendGroup(const char* name) {
  // Every group with the name is removed, along with its items; a null name removes nothing.
  for (size_t i = 0; name && i < m_groups.size(); ++i)
    if (m_groups[i].name == name) m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(i--));
  Refresh();
}

void CSimpleMainPanel::RenameFriendGroup(const char* oldName, const char* newName) {
  for (tagGroup& g : m_groups)
    if (oldName && newName && g.name == oldName) g.name = newName;
  Refresh();
}

void CSimpleMainPanel::ClearFriendTree() {
  m_groups.clear();
  Refresh();
}

std::vector<std::string> CSimpleMainPanel::GetTreeLines() const {
  std::vector<std::string> lines;
  // Each group gives its name line, then one line per friend of two spaces, the remark or else the
  // nickname, and the status in brackets. Nickname "Li" with status 7 gives "  Li(?)".
  for (const tagGroup& g : m_groups) {
    lines.push_back(g.name);
    for (const tagFriendItem& item : g.items)
      lines.push_back("  " + (item.remark.empty() ? item.nickName : item.remark) + "(" +
                      StatusName(item.status) + ")");
  }
  return lines;
}

// Does nothing before the window exists. Redraw is off while the box is emptied and refilled, then
// the box is repainted once.
void CSimpleMainPanel::Refresh() {
  HWND list = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_SIMPLE_PANEL_TREE) : nullptr;
  if (!list) return;
  ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : GetTreeLines())
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
}

// Recorded as "chat", the id, nickname, status and face file, separated by spaces; a null text
// becomes empty.
void CSimpleMainPanel::NotifyChatMessage(int64_t userId, const char* nickName, uint8_t status,
                                      const char* faceFile) {
  Note("chat " + std::to_string(static_cast<long long>(userId)) + " " + (nickName ? nickName : "") + " " +
       std::to_string(status) + " " + (faceFile ? faceFile : ""));
}

void CSimpleMainPanel::AddSystemNotice(uint16_t type, int64_t userId, const char* text) {
  Note("notice " + std::to_string(type) + " " + std::to_string(static_cast<long long>(userId)) + " " +
       (text ? text : ""));
}

void CSimpleMainPanel::PlayNoticeSound(int sound) { Note("sound " + std::to_string(sound)); }

void CSimpleMainPanel::UpdateOwnInfo() {
  CCurrentUser* user = GetCurrentUser();
  // The panel's status is copied from the current user's primary info before it is shown.
  if (user) m_byStatus = user->GetUserInfo()->GetUserPrimaryInfo()->GetStatus();
  ShowOwnState();
}

void CSimpleMainPanel::SetStatus(uint8_t status) {
  m_byStatus = status;
  ShowOwnState();
}

void CSimpleMainPanel::ShowOwnState() {
  CCurrentUser* user = GetCurrentUser();
  // Nothing is shown during the login view, without a current user, or before the window exists.
  if (m_bLoginView || !user || !m_hWnd) return;
  CUserPrimaryInfo* own = user->GetUserInfo()->GetUserPrimaryInfo();
  std::string text = own->GetNickName() + " (" + own->GetUserIdText() + ") " + StatusName(m_byStatus);
  SetDlgItemText(IDC_SIMPLE_PANEL_STATE, text.c_str());
}

void CSimpleMainPanel::QuitNow() {
  // Without a main window the handle is null, and PostMessage then posts WM_QUIT to the calling
  // thread's queue.
  CWnd* main = AfxGetMainWnd();
  ::PostMessageA(main ? main->GetSafeHwnd() : nullptr, WM_QUIT, 0, 0);
}

void CSimpleMainPanel::OnClose() { QuitNow(); }
