/*
 * Implements the group settings dialog for the group whose id is in m_nGroupId; the group is
 * looked up in the current user's data on each call rather than held. Reload fills the controls
 * from the group, FillMembers lists the members with their ids kept in m_members by row, and
 * EnableByRole enables controls for the user's role and the selected member. Each save or toggle
 * action checks role and input, sends one request through the group interface, records what it
 * asked for in m_pending and shows progress in the status line. Applied later copies the matching
 * part of m_pending into the group and reloads. The receive mode is the only value stored in the
 * group at send time.
 */
#include "CGroupSettingDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CCurrentUser.h"
#include "CSettingInit.h"
#include "CSettingManager.h"
#include "ISystemFacade.h"
#include "ProtocolRecords.h"
#include "SettingsRules.h"

namespace {

// Bounds the service keeps to; longer input is cut at a character boundary.
const size_t kMaxName = 60;
const size_t kMaxIntroduction = 512;
const size_t kMaxBulletin = 1024;
const size_t kMaxCard = 30;

// Receive modes 0..3 in the order of the combo box.
const char* const kRecvModes[] = {"自动弹出", "接受并提示消息", "不提示消息只显示数目", "接受不提示消息"};

// These are the bits of the message filter byte tied to the two filter check boxes; both ticked
// gives 8 | 32 = 40.
const uint8_t kFilterFollowed = 8, kFilterManagers = 32;

// Owner ids are held as text. Empty text gives 0, the same value OwnId returns for no user, and
// strtoll also yields 0 for text without leading digits.
int64_t IdOf(const std::string& text) { return text.empty() ? 0 : strtoll(text.c_str(), nullptr, 10); }

std::string Text(CWnd* dlg, int id) {
  CString text;
  dlg->GetDlgItemText(id, text);
  return static_cast<const char*>(text);
}

bool Contains(const std::vector<int64_t>& ids, int64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// The group is looked up afresh on each call, so a group that has left the user's data gives null
// and every action stops.
CCommunity* CGroupSettingDlg::Group() const {
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  return user ? user->GetCommunityByID(m_nGroupId) : nullptr;
}

int64_t CGroupSettingDlg::OwnId() const {
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  CUserInfo* info = user ? user->GetUserInfo() : nullptr;
  return info && info->GetUserPrimaryInfo() ? info->GetUserPrimaryInfo()->GetUserId() : 0;
}

bool CGroupSettingDlg::IsOwner() const {
  CCommunity* group = Group();
  // An OwnId of 0 (no user info) is never the owner, even when the owner text is empty or 0.
  return group && OwnId() != 0 && IdOf(group->GetOwnerIdText()) == OwnId();
}

bool CGroupSettingDlg::IsManager() const {
  CCommunity* group = Group();
  return group && (IsOwner() || group->IsManager(OwnId()));
}

BOOL CGroupSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND modes = ::GetDlgItem(m_hWnd, IDC_GS_RECV_MODE);
  // Entries are added in kRecvModes order, so the combo index equals the receive mode 0..3.
  for (const char* mode : kRecvModes) ::SendMessageA(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));
  ::SendDlgItemMessageA(m_hWnd, IDC_GS_NAME, EM_LIMITTEXT, kMaxName, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_GS_INTRO, EM_LIMITTEXT, kMaxIntroduction, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_GS_BULLETIN, EM_LIMITTEXT, kMaxBulletin, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_GS_CARD, EM_LIMITTEXT, kMaxCard, 0);
  return TRUE;
}

void CGroupSettingDlg::Reload() {
  CCommunity* group = Group();
  if (!group || !GetSafeHwnd()) return;
  std::string caption = "群设置 - " + group->GetName();
  SetWindowText(caption.c_str());
  SetDlgItemText(IDC_GS_ID, std::to_string(group->GetCommunityId()).c_str());
  SetDlgItemText(IDC_GS_OWNER, group->GetOwnerIdText().c_str());
  SetDlgItemText(IDC_GS_NAME, group->GetName().c_str());
  SetDlgItemText(IDC_GS_INTRO, group->GetBriefIntroduction().c_str());
  SetDlgItemText(IDC_GS_BULLETIN, group->GetCommunityBulletin().c_str());
  // A join policy or message setting above 2 shows as 0. The value is an offset from the first
  // radio button of each range, so policy 2 checks the third button.
  uint8_t policy = group->GetJoinPolicy() <= 2 ? group->GetJoinPolicy() : 0;
  CheckRadioButton(IDC_GS_JOIN_ANY, IDC_GS_JOIN_NONE, IDC_GS_JOIN_ANY + policy);
  uint8_t setting = group->GetMessageSetting() <= 2 ? group->GetMessageSetting() : 0;
  CheckRadioButton(IDC_GS_MSG_ALL, IDC_GS_MSG_BLOCK, IDC_GS_MSG_ALL + setting);
  CheckDlgButton(IDC_GS_FILTER_FOLLOWED, (group->GetMessageFilter() & kFilterFollowed) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_GS_FILTER_MANAGERS, (group->GetMessageFilter() & kFilterManagers) ? BST_CHECKED : BST_UNCHECKED);
  ::SendDlgItemMessageA(m_hWnd, IDC_GS_RECV_MODE, CB_SETCURSEL, group->GetRecvMode() <= 3 ? group->GetRecvMode() : 0, 0);
  CCommunityMemberInfo* self = group->GetMemberInfo(OwnId());
  // The card edit shows card 0 of the user's own member entry, and is empty when he is not in the
  // member list.
  SetDlgItemText(IDC_GS_CARD, self ? self->Card(0).c_str() : "");
  // Members are filled before EnableByRole because the member buttons depend on the selected row.
  FillMembers();
  EnableByRole();
}

// One row a member: "nickname(id)" with his role, and a star when followed.
void CGroupSettingDlg::FillMembers() {
  CCommunity* group = Group();
  HWND list = ::GetDlgItem(m_hWnd, IDC_GS_MEMBERS);
  // The selection is read before the list is reset and restored by member id afterwards, so a
  // refill keeps the same member selected even when rows move.
  int64_t selected = SelectedMember();
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  m_members.clear();
  if (!group) return;
  int64_t owner = IdOf(group->GetOwnerIdText());
  for (int i = 0; i < group->GetMemberCounts(); ++i) {
    CCommunityMemberInfo* info = group->GetMemberInfoByIndex(i);
    // Missing entries are skipped without adding a row, which keeps m_members in step with the
    // list rows.
    if (!info) continue;
    int64_t id = info->GetMemberId();
    char row[160];
    // The owner tag takes precedence over the manager tag. The 160-byte buffer cuts off an
    // over-long row.
    snprintf(row, sizeof row, "%s(%lld)%s%s", info->GetNickName().c_str(), static_cast<long long>(id),
             id == owner ? " [群主]" : group->IsManager(id) ? " [管理员]" : "",
             group->IsAttentionFrd(id) ? " ★" : "");
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    m_members.push_back(id);
  }
  if (selected) SelectMember(selected);
}

void CGroupSettingDlg::SelectMember(int64_t member) {
  auto it = std::find(m_members.begin(), m_members.end(), member);
  // An unknown member gives -1, which clears the list selection.
  int index = it == m_members.end() ? -1 : static_cast<int>(it - m_members.begin());
  ::SendDlgItemMessageA(m_hWnd, IDC_GS_MEMBERS, LB_SETCURSEL, index, 0);
  EnableByRole();
}

int64_t CGroupSettingDlg::SelectedMember() const {
  if (!GetSafeHwnd()) return 0;
  LRESULT index = ::SendDlgItemMessageA(m_hWnd, IDC_GS_MEMBERS, LB_GETCURSEL, 0, 0);
  // No window, no selection or a row outside m_members gives 0, which the actions treat as nobody
  // selected.
  return index >= 0 && static_cast<size_t>(index) < m_members.size() ? m_members[index] : 0;
}

// The owner and managers edit the information and the join policy; the
// owner alone names managers and hands the group over.
void CGroupSettingDlg::EnableByRole() {
  CCommunity* group = Group();
  bool manager = IsManager(), owner = IsOwner();
  for (int id : {IDC_GS_NAME, IDC_GS_INTRO, IDC_GS_BULLETIN})
    ::SendDlgItemMessageA(m_hWnd, id, EM_SETREADONLY, manager ? FALSE : TRUE, 0);
  for (int id : {IDC_GS_SAVE_INFO, IDC_GS_JOIN_ANY, IDC_GS_JOIN_VERIFY, IDC_GS_JOIN_NONE, IDC_GS_SAVE_JOIN})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), manager);
  int64_t member = SelectedMember();
  // other means a member is selected and that member is not the user himself.
  bool other = member != 0 && member != OwnId();
  // The owner does not count as a manager for the button label, even when he is in the manager
  // list.
  bool isManager = group && group->IsManager(member) && member != IdOf(group->GetOwnerIdText());
  SetDlgItemText(IDC_GS_MANAGER, isManager ? "取消管理员" : "设为管理员");
  SetDlgItemText(IDC_GS_FOLLOW, group && group->IsAttentionFrd(member) ? "取消关注" : "关注此人");
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GS_MANAGER), owner && other);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GS_HAND_OVER), owner && other);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GS_FOLLOW), other);
}

void CGroupSettingDlg::SetStatus(const char* text) {
  if (GetSafeHwnd()) SetDlgItemText(IDC_GS_STATUS, text);
}

bool CGroupSettingDlg::SaveInfo() {
  ISystemCommunity* community = CSettingInit::GetCommunityPtr();
  std::string name = pravel::CutGbk(Text(this, IDC_GS_NAME), kMaxName);
  // The name is read and cut before the checks. A name made only of spaces, tabs or line breaks is
  // refused with a status message.
  if (!Group() || !IsManager() || !community) return false;
  if (name.find_first_not_of(" \t\r\n") == std::string::npos) {
    SetStatus("群名称不能为空");
    return false;
  }
  _STRU_COMMUNITY_BASEINFO_RQ rq;
  rq.nCommunityId = m_nGroupId;
  // Values are stored in m_pending at send time, and Applied copies them into the group when the
  // success comes back.
  rq.strName = m_pending.name = name;
  rq.strIntroduction = m_pending.intro = pravel::CutGbk(Text(this, IDC_GS_INTRO), kMaxIntroduction);
  rq.strBulletin = m_pending.bulletin = pravel::CutGbk(Text(this, IDC_GS_BULLETIN), kMaxBulletin);
  community->SendCommunity525(&rq);
  SetStatus("正在保存群资料...");
  return true;
}

bool CGroupSettingDlg::SaveJoinPolicy() {
  ISystemCommunity* community = CSettingInit::GetCommunityPtr();
  if (!Group() || !IsManager() || !community) return false;
  _STRU_COMMUNITY_VALIDINFO_RQ rq;
  rq.nCommunityId = m_nGroupId;
  rq.byJoinPolicy = m_pending.joinPolicy =
      IsDlgButtonChecked(IDC_GS_JOIN_NONE) ? 2 : IsDlgButtonChecked(IDC_GS_JOIN_VERIFY) ? 1 : 0;
  community->SendCommunity532(&rq);
  SetStatus("正在保存加入方式...");
  return true;
}

// Sends the whole follow list together with the current message setting and filter boxes, so a
// follow toggle also sends whatever those controls show at that moment. No role check is made, so
// every member may call it.
bool CGroupSettingDlg::SendAttention(const std::vector<int64_t>& followed) {
  ISystemCommunity* community = CSettingInit::GetCommunityPtr();
  if (!Group() || !community) return false;
  _STRU_COMMUNITY_ATTENTION_RQ rq;
  rq.nCommunityId = m_nGroupId;
  rq.byMessageSetting = m_pending.messageSetting =
      IsDlgButtonChecked(IDC_GS_MSG_BLOCK) ? 2 : IsDlgButtonChecked(IDC_GS_MSG_FILTER) ? 1 : 0;
  rq.byFilter = m_pending.filter = (IsDlgButtonChecked(IDC_GS_FILTER_FOLLOWED) ? kFilterFollowed : 0) |
                                   (IsDlgButtonChecked(IDC_GS_FILTER_MANAGERS) ? kFilterManagers : 0);
  m_pending.followed = followed;
  for (int64_t id : followed) rq.lstFollowed.Add(id);
  community->SendCommunity529(&rq);
  SetStatus("正在保存消息设置...");
  return true;
}

// The message settings; a changed receive mode goes out as the group item's
// menu sends it and is kept at once.
bool CGroupSettingDlg::SaveMessageSettings() {
  CCommunity* group = Group();
  ISystemCommunity* community = CSettingInit::GetCommunityPtr();
  if (!group || !community) return false;
  LRESULT mode = ::SendDlgItemMessageA(m_hWnd, IDC_GS_RECV_MODE, CB_GETCURSEL, 0, 0);
  // Only a valid, changed mode is sent, and the group is updated at once without waiting for
  // Applied. The attention request goes out in every case.
  if (mode >= 0 && mode <= 3 && mode != group->GetRecvMode()) {
    _STRU_COMMUNITY_SET_RQ rq;
    rq.nCommunityId = m_nGroupId;
    // Class and type are copied unchanged from the group.
    rq.wClass = group->GetClass();
    rq.wValue3 = group->GetType();
    rq.wRecvMode = static_cast<uint16_t>(mode);
    community->SetCommunity(&rq);
    group->SetRecvMode(rq.wRecvMode);
  }
  return SendAttention(group->AttentionIds());
}

bool CGroupSettingDlg::SaveCard() {
  ISystemCommunity* community = CSettingInit::GetCommunityPtr();
  CCommunity* group = Group();
  if (!group || !community || !group->GetMemberInfo(OwnId())) return false;
  _STRU_COMMUNITY_CARD_RQ rq;
  rq.nCommunityId = m_nGroupId;
  rq.strCard = m_pending.card = pravel::CutGbk(Text(this, IDC_GS_CARD), kMaxCard);
  community->SendCommunity512(&rq);
  SetStatus("正在保存群名片...");
  return true;
}

bool CGroupSettingDlg::ToggleFollow() {
  CCommunity* group = Group();
  int64_t member = SelectedMember();
  if (!group || member == 0 || member == OwnId()) return false;
  std::vector<int64_t> followed = group->AttentionIds();
  // The new list is built from the group's current one: every copy of the member is removed if he
  // is present; otherwise he is appended.
  if (Contains(followed, member))
    followed.erase(std::remove(followed.begin(), followed.end(), member), followed.end());
  else
    followed.push_back(member);
  return SendAttention(followed);
}

bool CGroupSettingDlg::ToggleManager() {
  CCommunity* group = Group();
  ISystemCommunity* community = CSettingInit::GetCommunityPtr();
  int64_t member = SelectedMember();
  // Only the owner may do this, and never on himself or with nobody selected.
  if (!group || !community || !IsOwner() || member == 0 || member == OwnId()) return false;
  _STRU_COMMUNITY_SUBADMIN_RQ rq;
  rq.nCommunityId = m_nGroupId;
  rq.i64MemberId = m_pending.manager = member;
  // The request asks for the opposite of the member's current manager state.
  rq.byManager = m_pending.makeManager = !group->IsManager(member);
  community->SendCommunity527(&rq);
  SetStatus("正在修改管理员...");
  return true;
}

bool CGroupSettingDlg::HandOver() {
  ISystemCommunity* community = CSettingInit::GetCommunityPtr();
  int64_t member = SelectedMember();
  if (!Group() || !community || !IsOwner() || member == 0 || member == OwnId()) return false;
  _STRU_COMMUNITY_MANAGER_RQ rq;
  rq.nCommunityId = m_nGroupId;
  rq.i64MemberId = m_pending.newOwner = member;
  community->SendCommunity514(&rq);
  SetStatus("正在转让本群...");
  return true;
}

// Reads only m_pending, so it must follow the matching send. A second send of the same kind before
// the answer replaces the pending values.
void CGroupSettingDlg::Applied(EChange change) {
  CCommunity* group = Group();
  if (!group) return;
  const char* status = "";
  // This is a reference into the group's manager list, so the manager and owner cases edit that
  // list in place.
  std::vector<int64_t>& managers = group->Managers();
  switch (change) {
    case CHANGE_INFO:
      group->SetName(m_pending.name);
      group->SetBriefIntroduction(m_pending.intro);
      group->SetCommunityBulletin(m_pending.bulletin);
      status = "群资料已修改";
      break;
    case CHANGE_JOIN:
      group->SetJoinPolicy(m_pending.joinPolicy);
      status = "加入方式已修改";
      break;
    case CHANGE_MESSAGES:
      group->SetMessageSetting(m_pending.messageSetting);
      group->SetMessageFilter(m_pending.filter);
      group->AttentionIds() = m_pending.followed;
      status = "消息设置已保存";
      break;
    case CHANGE_MANAGER:
      // Removing first keeps the id in the list at most once before it is re-added for a grant.
      managers.erase(std::remove(managers.begin(), managers.end(), m_pending.manager), managers.end());
      if (m_pending.makeManager) managers.push_back(m_pending.manager);
      status = "管理员已修改";
      break;
    case CHANGE_OWNER:
      group->SetOwnerIdText(std::to_string(m_pending.newOwner));
      // The new owner goes to the front of the manager list and the user, the old owner, is
      // appended; each is added only when not already there.
      if (!Contains(managers, m_pending.newOwner)) managers.insert(managers.begin(), m_pending.newOwner);
      if (!Contains(managers, OwnId())) managers.push_back(OwnId());
      status = "本群已转让";
      break;
    case CHANGE_CARD:
      if (CCommunityMemberInfo* self = group->GetMemberInfo(OwnId())) self->Card(0) = m_pending.card;
      status = "群名片已修改";
      break;
    case CHANGE_MEMBERS:
      break;
  }
  // The group's window and item show the change.
  if (change != CHANGE_MEMBERS && change != CHANGE_MESSAGES && change != CHANGE_CARD)
    if (ISettingEventSink* sink = m_pManager->GetEventSink()) sink->OnGroupInfoChanged(m_nGroupId, 0);
  // Reload rebuilds every control before the status line is set; a member change only reloads and
  // sets no status.
  Reload();
  if (*status) SetStatus(status);
}

BOOL CGroupSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_GS_SAVE_INFO: SaveInfo(); return TRUE;
    case IDC_GS_SAVE_JOIN: SaveJoinPolicy(); return TRUE;
    case IDC_GS_SAVE_MSG: SaveMessageSettings(); return TRUE;
    case IDC_GS_SAVE_CARD: SaveCard(); return TRUE;
    case IDC_GS_MANAGER: ToggleManager(); return TRUE;
    case IDC_GS_FOLLOW: ToggleFollow(); return TRUE;
    case IDC_GS_HAND_OVER: HandOver(); return TRUE;
    case IDC_GS_MEMBERS:
      // Selecting another member only updates the buttons and labels for that member.
      if (HIWORD(wParam) == LBN_SELCHANGE) EnableByRole();
      return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}
