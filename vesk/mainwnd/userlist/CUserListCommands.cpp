// The friend list page's menus and their commands: the context menus of the
// three trees and the tab view menus, prepared with their check marks, the
// move-friend entries and the group receive mode, and every command they
// send (view settings, chats and profiles, moves, deletes, group receive
// mode and quitting, recent contacts).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CCurrentUser.h"
#include "CLocalData.h"
#include "CUserListDlg.h"
#include "CoreGlobals.h"
#include "IMainPanelHost.h"
#include "ISystemFacade.h"
#include "ImFindRecords.h"
#include "ModuleFolderPath.h"
#include "OrnalSkin.h"
#include "PanelRules.h"
#include "PanelResource.h"

namespace {

// Command ids of the move submenu: kMoveToMyFriends for the panel::kMyFriends entry and
// kMoveToBlackList for panel::kBlackList. Other groups get ids in kMoveFirst..kMoveLast, counted
// down from kMoveToBlackList by BuildMoveMenu.
const UINT kMoveToMyFriends = 0x80D6;
const UINT kMoveToBlackList = 42000;
const UINT kMoveFirst = 41901, kMoveLast = 41999;
// The friend tab entry whose caption flips between kShowOnline and kShowAll; ToggleOnlineOnly
// reads the current mode from that caption.
const UINT kOnlineFilter = 0x80BC;
// Positions of submenus inside the loaded popups: the move submenu of the user item menu, and the
// receive-mode and icon submenus of the comment item menu.
const int kMovePopupPosition = 6;
const int kReceivePopupPosition = 3;
const int kIconPopupPosition = 2;
// Caps the records read per kind in ClearRecent, so each enumeration loop ends even if the cache
// keeps yielding records.
const size_t kMaxCachedRecords = 100000;

// GetPopup indexes this array by EMenu value, so its order has to follow that enum.
const UINT kMenuIds[] = {IDR_MENU_GROUPITEM,  IDR_MENU_USERITEM,  IDR_MENU_COMMENTITEM,    IDR_MENU_LASTITEM,
                         IDR_MENU_TABFRIEND, IDR_MENU_TABCOMMENT, IDR_MENU_TABLASTFRIEND};

const char kShowOnline[] = "\xCF\xD4\xCA\xBE\xD4\xDA\xCF\xDF\xC1\xAA\xCF\xB5\xC8\xCB";  // 显示在线联系人
const char kShowAll[] = "\xCF\xD4\xCA\xBE\xC8\xAB\xB2\xBF\xC1\xAA\xCF\xB5\xC8\xCB";     // 显示全部联系人
const char kAsk[] = "\xCC\xE1\xCA\xBE";                                                // 提示

// Receive modes by command: 自动弹出 0, 接受并提示消息 1, 接受不提示消息 3, 不提示消息只显示数目 2.
int ReceiveModeOf(UINT command) {
  // The last two commands are crossed: 0x80B2 gives mode 3 and 0x80B3 gives mode 2. Any other id
  // gives -1.
  switch (command) {
    case 0x80B0: return 0;
    case 0x80B1: return 1;
    case 0x80B2: return 3;
    case 0x80B3: return 2;
    default: return -1;
  }
}

// Inverse of ReceiveModeOf, e.g. mode 2 gives 0x80B3. An unknown mode gives 0, which PrepareMenu
// takes as nothing to check.
UINT ReceiveCommandOf(int mode) {
  switch (mode) {
    case 0: return 0x80B0;
    case 1: return 0x80B1;
    case 2: return 0x80B3;
    case 3: return 0x80B2;
    default: return 0;
  }
}

void Check(HMENU menu, UINT id, bool on) {
  ::CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// One of two commands marked, the other not.
void Pick(HMENU menu, UINT first, UINT second, bool firstOn) {
  Check(menu, first, firstOn);
  Check(menu, second, !firstOn);
}

// Null when no user is logged in; otherwise whatever the current user's GetUser returns for the
// id.
CUser* UserOf(int64_t id) {
  CCurrentUser* user = GetCurrentUser();
  return user ? user->GetUser(id) : nullptr;
}

// True only for a Yes answer.
bool Ask(HWND owner, const char* text) { return dsSkinMessageBox(owner, text, kAsk, MB_YESNO) == IDYES; }

}  // namespace

// Each resource is loaded on first request and kept in m_menus, so marks and captions set on a
// popup persist between showings. Returns the first submenu, or null for an out-of-range menu.
CMenu* CUserListDlg::GetPopup(EMenu menu) {
  if (menu < 0 || menu >= kMenus) return nullptr;
  if (!m_menus[menu].m_hMenu) m_menus[menu].LoadMenu(kMenuIds[menu]);
  return m_menus[menu].GetSubMenu(0);
}

void CUserListDlg::BuildMoveMenu(int64_t id) {
  CCurrentUser* user = GetCurrentUser();
  CMenu* popup = GetPopup(kUserItem);
  HMENU move = popup ? ::GetSubMenu(popup->m_hMenu, kMovePopupPosition) : nullptr;
  // Without a user or a move submenu nothing is rebuilt, and the earlier entries remain.
  if (!user || !move) return;
  // Deleting from the last position down keeps the positions still to be deleted unchanged, and
  // drops the entries built for a previous user.
  for (int i = ::GetMenuItemCount(move) - 1; i >= 0; --i) ::DeleteMenu(move, i, MF_BYPOSITION);
  std::string current;
  if (CUser* u = user->GetUser(id))
    if (u->GetGroupPtr() && u->GetGroupPtr()->GetGroupInfo()) current = u->GetGroupPtr()->GetGroupInfo()->get_mstrName();
  // The count ends as the number of entries appended.
  m_nMoveMenuCount = 0;
  for (int i = 0; i < user->GetGroupCounts(); ++i) {
    CGroup* group = user->GetGroupByIndex(i);
    if (!group || !group->GetGroupInfo()) continue;
    const std::string& name = group->GetGroupInfo()->get_mstrName();
    if (name == panel::kStrangers || name == current) continue;
    ++m_nMoveMenuCount;
    // Every appended entry raises the count, the fixed ones included, so the n-th entry, if it is
    // an ordinary group, gets 42000 - n. For example, panel::kMyFriends first and an ordinary
    // group second get 0x80D6 and 41998. For n from 1 to 99 the id lies in kMoveFirst..kMoveLast,
    // the range OnMenuCommand routes to MoveFriendTo.
    UINT command = name == panel::kBlackList   ? kMoveToBlackList
                   : name == panel::kMyFriends ? kMoveToMyFriends
                                               : kMoveToBlackList - m_nMoveMenuCount;
    ::AppendMenuA(move, MF_STRING, command, name.c_str());
  }
}

// Sets a popup's marks and captions from the user's style flags and menu bytes just before showing
// it. Returns false without a user, configuration or popup, or for a known user without a group;
// ShowMenu then shows nothing. The byte indices are the ones OnMenuCommand writes.
bool CUserListDlg::PrepareMenu(EMenu menu, int64_t id, bool tabMenu) {
  CCurrentUser* user = GetCurrentUser();
  CMenu* popup = GetPopup(menu);
  if (!user || !user->GetConfig() || !popup) return false;
  HMENU h = popup->m_hMenu;
  CStyleConfig* style = user->GetConfig()->get_moStyleCfg();
  CMenuConfig* bytes = user->GetConfig()->get_moMenuCfg();
  switch (menu) {
    case kUserItem: {
      // An id unknown to the current user still gets the menu; only a known user lacking a group
      // is refused.
      CUser* u = UserOf(id);
      // A known user without a group shows no menu.
      if (u && (!u->GetGroupPtr() || !u->GetGroupPtr()->GetGroupInfo())) return false;
      BuildMoveMenu(id);
      break;
    }
    case kTabFriend:
      // Without an item and not from the tab, the marks come from the stored bytes. Byte 2 equal
      // to 1 checks 0x8070, the choice OnMenuCommand stores together with turning remark names
      // off.
      if (id == 0 && !tabMenu) {
        Pick(h, 0x806C, 0x806D, bytes->GetByte(0) == 1);
        Pick(h, 0x8072, 0x80BF, bytes->GetByte(1) != 0);
        Pick(h, 0x8070, 0x806F, bytes->GetByte(2) == 1);
      } else {
        // From the tab or for an item, size and remark marks follow the style flags. The filter
        // caption is rewritten to offer the opposite of the current online-only setting.
        Pick(h, 0x806C, 0x806D, style->get_mbLargeImage());
        Pick(h, 0x8072, 0x80BF, bytes->GetByte(1) == 1);
        Pick(h, 0x806F, 0x8070, style->get_mbRemarkName());
        ::ModifyMenuA(h, kOnlineFilter, MF_BYCOMMAND | MF_STRING, kOnlineFilter,
                      style->get_mbOnlyOnlineUser() ? kShowAll : kShowOnline);
      }
      break;
    case kGroupItem:
      Pick(h, 0x808E, 0x808F, bytes->GetByte(0) == 1);
      Pick(h, 0x8091, 0x8090, bytes->GetByte(2) == 1);
      Pick(h, 0x8092, 0x8093, bytes->GetByte(1) != 0);
      break;
    case kLastItem:
      Pick(h, 0x80C8, 0x80C9, bytes->GetByte(4) == 1);
      break;
    case kTabComment:
      if (tabMenu) Pick(h, 0x80D7, 0x80D8, style->get_mbLargeImage());
      break;
    case kTabLastFriend:
      if (tabMenu) {
        Pick(h, 0x80CD, 0x80C0, bytes->GetByte(4) == 1);
        int order = bytes->GetByte(5);
        // Byte 5 selects the order radio: 1 gives 0x8081, 0 gives 0x8082 and any other value
        // 0x8083, matching what OnMenuCommand stores.
        UINT chosen = order == 1 ? 0x8081 : order == 0 ? 0x8082 : 0x8083;
        ::CheckMenuRadioItem(h, 0x8081, 0x8083, chosen, MF_BYCOMMAND);
      }
      break;
    case kCommentItem: {
      // Group ids are narrowed to 32 bits for the community lookup.
      CCommunity* group = user->GetCommunityByID(static_cast<int32_t>(id));
      HMENU receive = ::GetSubMenu(h, kReceivePopupPosition);
      UINT chosen = group ? ReceiveCommandOf(group->GetRecvMode()) : 0;
      // All four receive marks are cleared first, so an unknown group or an unmapped mode leaves
      // none checked instead of a stale one.
      for (UINT c = 0x80B0; c <= 0x80B3; ++c) Check(receive, c, false);
      if (chosen) ::CheckMenuRadioItem(receive, 0x80B0, 0x80B3, chosen, MF_BYCOMMAND);
      // The icon submenu's radio mark follows the large picture flag.
      HMENU icons = ::GetSubMenu(h, kIconPopupPosition);
      ::CheckMenuRadioItem(icons, 0x8089, 0x808A, style->get_mbLargeImage() ? 0x8089 : 0x808A, MF_BYCOMMAND);
      break;
    }
    default:
      break;
  }
  return true;
}

// The menu opens at the cursor position read here. After PrepareMenu returns true the popup is
// loaded, so GetPopup below is not null.
void CUserListDlg::ShowMenu(EMenu menu, int64_t id, bool tabMenu) {
  POINT pt;
  ::GetCursorPos(&pt);
  if (!PrepareMenu(menu, id, tabMenu)) return;
  dsSkinTrackPopupMenu(GetPopup(menu)->m_hMenu, TPM_RIGHTBUTTON, pt.x, pt.y, m_hWnd, nullptr);
}

// Prefills the host's add-friend dialog with the friend's id, nickname, face narrowed to 16 bits,
// and status. Nothing happens for a non-friend or without a host.
void CUserListDlg::OpenAddFriendDialog(int64_t id) {
  CUser* u = UserOf(id);
  CFriendUser* f = u ? u->GetFriendUser() : nullptr;
  IMainPanelHost* host = m_pHost;
  if (!f || !host) return;
  CUserPrimaryInfo* p = f->GetUserPrimaryInfo();
  _STRU_FIND_USER_INFO info;
  info.i64UserId = p->GetUserId();
  info.strNickName = p->GetNickName();
  info.wFace = static_cast<uint16_t>(p->GetFace());
  info.byStatus = p->GetStatus();
  host->ShowAddFriendDlg(&info);
}

// Moves the friend tree's current item to the group a move command names. For ordinary groups the
// name is the caption BuildMoveMenu gave that command, so the move submenu must still hold this
// user's entries. A user now in the black list or strangers group is offered to the add-friend
// dialog instead, unless the confirmed target is the black list.
void CUserListDlg::MoveFriendTo(UINT command) {
  int64_t id = m_pFriendTree->GetCurItem();
  CUser* u = UserOf(id);
  CGroupInfo* info = u && u->GetGroupPtr() ? u->GetGroupPtr()->GetGroupInfo() : nullptr;
  if (!info) return;
  std::string current = info->get_mstrName();
  uint8_t kind = info->get_mbyType();
  bool outsider = current == panel::kBlackList || current == panel::kStrangers;
  std::string target;
  // Kinds passed to MoveFriend: 1 for the black list, 2 for panel::kMyFriends, 3 for any other
  // group.
  uint8_t targetKind = 3;
  if (command == kMoveToMyFriends) {
    target = panel::kMyFriends;
    targetKind = 2;
  } else if (command == kMoveToBlackList) {
    // "是否真的移入黑名单?"
    if (!Ask(m_hWnd, "\xCA\xC7\xB7\xF1\xD5\xE6\xB5\xC4\xD2\xC6\xC8\xEB\xBA\xDA\xC3\xFB\xB5\xA5?")) return;
    target = panel::kBlackList;
    targetKind = 1;
    outsider = false;
  } else {
    char caption[64] = {0};
    CMenu* popup = GetPopup(kUserItem);
    HMENU move = popup ? ::GetSubMenu(popup->m_hMenu, kMovePopupPosition) : nullptr;
    // An id with no entry in the submenu, or an empty caption, ends the move.
    if (!move || ::GetMenuStringA(move, command, caption, sizeof caption, MF_BYCOMMAND) <= 0) return;
    target = caption;
  }
  // A stranger or a black-listed user becomes a friend only by a request.
  if (outsider) {
    OpenAddFriendDialog(id);
    return;
  }
  ISystemMain* system = SystemMain();
  if (!system) return;
  system->MoveFriend(id, target.c_str(), targetKind, current.c_str(), kind);
  // After the request, the tree item is moved under the target name locally.
  m_pFriendTree->ModifyItem(id, target.c_str());
}

// Only the four receive commands reach here, so the mode is never -1. The request carries the
// group's id, class and type with the new mode. The local group and the cached popup's radio mark
// are updated right after it is sent.
void CUserListDlg::SetReceiveMode(UINT command) {
  CCurrentUser* user = GetCurrentUser();
  int64_t id = m_pGroupTree->GetCurItem();
  CCommunity* group = user ? user->GetCommunityByID(static_cast<int32_t>(id)) : nullptr;
  if (!group) return;
  ISystemCommunity* community = SystemCommunity();
  if (!community) return;
  _STRU_COMMUNITY_SET_RQ rq;
  rq.nCommunityId = group->GetCommunityId();
  rq.wClass = group->GetClass();
  rq.wValue3 = group->GetType();
  rq.wRecvMode = static_cast<uint16_t>(ReceiveModeOf(command));
  community->SetCommunity(&rq);
  group->SetRecvMode(rq.wRecvMode);
  CMenu* popup = GetPopup(kCommentItem);
  if (popup) ::CheckMenuRadioItem(::GetSubMenu(popup->m_hMenu, kReceivePopupPosition), 0x80B0, 0x80B3, command,
                                  MF_BYCOMMAND);
}

void CUserListDlg::QuitGroup() {
  CCurrentUser* user = GetCurrentUser();
  int64_t id = m_pGroupTree->GetCurItem();
  CCommunity* group = user ? user->GetCommunityByID(static_cast<int32_t>(id)) : nullptr;
  if (!group) return;
  // The owner id is kept as text; a non-numeric text parses as 0.
  int64_t owner = _atoi64(group->GetOwnerIdText().c_str());
  // The owner may leave only as the last member: an owner of a group of 3 is refused, an ordinary
  // member is not.
  if (group->GetMemberTotal() > 1 && owner == m_i64OwnId) {
    // "群中有其他成员，管理员不能退出"
    dsSkinMessageBox(m_hWnd, "\xC8\xBA\xD6\xD0\xD3\xD0\xC6\xE4\xCB\xFB\xB3\xC9\xD4\xB1\xA3\xAC\xB9\xDC\xC0\xED\xD4\xB1"
                             "\xB2\xBB\xC4\xDC\xCD\xCB\xB3\xF6",
                     kAsk, MB_OK);
    return;
  }
  _STRU_COMMUNITY_QUIT_RQ rq;
  rq.nValue1 = group->GetClass();
  rq.nValue2 = group->GetCommunityId();
  rq.strText = group->GetName();
  // 1 when the leaver is the only member left, else 0.
  rq.byValue = group->GetMemberTotal() <= 1 ? 1 : 0;
  ISystemCommunity* community = SystemCommunity();
  if (!community) return;
  community->QuitCommunity(&rq);
  // The notice, when set, gets the group id before the group's cached record is deleted.
  if (m_removeNotice) m_removeNotice(1262, id);
  CLocalData cache(m_strFolder);
  cache.DeleteLocalCommData(m_i64OwnId, id);
}

// After confirmation, sends the delete for the friend tree's current item and drops its cached
// record. This method does not edit the tree itself.
void CUserListDlg::DeleteFriend() {
  if (!Ask(m_hWnd, "\xCA\xC7\xB7\xF1\xD5\xE6\xB5\xC4\xC9\xBE\xB3\xFD?")) return;  // 是否真的删除?
  ISystemMain* system = SystemMain();
  if (!system) return;
  int64_t id = m_pFriendTree->GetCurItem();
  system->DeleteFriend(id);
  CLocalData cache(m_strFolder);
  cache.DeleteLocalUser(m_i64OwnId, id);
}

// Removing a recent contact marks it taken off (a group: not contacted): the
// cached record stays for the friend and group trees of the next login, and
// the next contact brings it back.
void CUserListDlg::RemoveRecent() {
  int64_t id = m_pRecentTree->GetCurItem();
  CLocalData cache(m_strFolder);
  // A group record that is zero except for its id has nLastTime 0, which ClearRecent also treats
  // as not recent. A user record is marked with kRemovedFromRecent instead.
  if (m_pRecentTree->IsComment()) {
    _tagLocalCommData d;
    memset(&d, 0, sizeof d);
    d.i64CommId = id;
    cache.WriteLocalCommData(m_i64OwnId, d, true);
  } else {
    _tagLocalUserData d;
    memset(&d, 0, sizeof d);
    d.i64UserId = id;
    d.nLastTime = kRemovedFromRecent;
    cache.WriteLocalUserData(m_i64OwnId, d, true);
  }
  m_pRecentTree->DeleteItem(id);
}

// Works in two passes: every id to clear is collected first, then rewritten as removed through a
// second CLocalData. No record is written while an enumeration is running.
void CUserListDlg::ClearRecent() {
  // "确定要清空最近联系人列表吗?"
  if (!Ask(m_hWnd, "\xC8\xB7\xB6\xA8\xD2\xAA\xC7\xE5\xBF\xD5\xD7\xEE\xBD\xFC\xC1\xAA\xCF\xB5\xC8\xCB\xC1\xD0\xB1\xED\xC2\xF0?"))
    return;
  CLocalData cache(m_strFolder);
  std::vector<int64_t> users, groups;
  _tagLocalUserData u;
  for (size_t i = 0; i < kMaxCachedRecords; ++i) {
    memset(&u, 0, sizeof u);
    if (!cache.EnumLocalUserData(m_i64OwnId, u)) break;
    // Users count as recent only with a non-negative nLastTime, and groups only with a nonzero
    // one.
    if (u.nLastTime >= 0) users.push_back(u.i64UserId);
  }
  _tagLocalCommData g;
  for (size_t i = 0; i < kMaxCachedRecords; ++i) {
    memset(&g, 0, sizeof g);
    if (!cache.EnumLocalCommData(m_i64OwnId, g)) break;
    if (g.nLastTime) groups.push_back(g.i64CommId);
  }
  CLocalData writer(m_strFolder);
  for (int64_t id : users) {
    memset(&u, 0, sizeof u);
    u.i64UserId = id;
    u.nLastTime = kRemovedFromRecent;
    writer.WriteLocalUserData(m_i64OwnId, u, true);
  }
  for (int64_t id : groups) {
    memset(&g, 0, sizeof g);
    g.i64CommId = id;
    writer.WriteLocalCommData(m_i64OwnId, g, true);
  }
  m_pRecentTree->Clear();
}

// The caption is the state. Reading kShowOnline means online-only is being turned on, so the flag
// is set, the tree is filtered and the caption becomes kShowAll; kShowAll works the other way.
// PrepareMenu keeps the caption in step with the flag.
void CUserListDlg::ToggleOnlineOnly() {
  CCurrentUser* user = GetCurrentUser();
  CMenu* popup = GetPopup(kTabFriend);
  if (!user || !popup) return;
  char caption[64] = {0};
  ::GetMenuStringA(popup->m_hMenu, kOnlineFilter, caption, sizeof caption, MF_BYCOMMAND);
  CStyleConfig* style = user->GetConfig()->get_moStyleCfg();
  bool onlineOnly = strcmp(caption, kShowOnline) == 0;
  style->set_mbOnlyOnlineUser(onlineOnly);
  if (onlineOnly)
    m_pFriendTree->ShowOnline();
  else
    m_pFriendTree->ShowAll();
  ::ModifyMenuA(popup->m_hMenu, kOnlineFilter, MF_BYCOMMAND | MF_STRING, kOnlineFilter,
                onlineOnly ? kShowAll : kShowOnline);
}

// Runs a command from any of the popups. Returns true when the id is handled, and false for
// unknown ids or when the user, configuration or user info is missing. The current items of all
// three trees are read up front, and each command uses its own tree's item.
bool CUserListDlg::OnMenuCommand(UINT id) {
  CCurrentUser* user = GetCurrentUser();
  if (!user || !user->GetConfig() || !user->GetUserInfo()) return false;
  CStyleConfig* style = user->GetConfig()->get_moStyleCfg();
  CMenuConfig* bytes = user->GetConfig()->get_moMenuCfg();
  IMainPanelHost* host = m_pHost;
  int64_t friendId = m_pFriendTree->GetCurItem();
  int64_t groupId = m_pGroupTree->GetCurItem();
  int64_t recentId = m_pRecentTree->GetCurItem();
  bool recentGroup = m_pRecentTree->IsComment();
  // Paired ids from different menus store the same values, so a choice made in one menu shows
  // checked in its partner the next time PrepareMenu runs.
  if (OnViewCommand(id)) {
    // The view settings in memory (saved with the configuration).
    switch (id) {
      case 0x8089: case 0x80D7: style->set_mbLargeImage(true); break;
      case 0x808A: case 0x80D8: style->set_mbLargeImage(false); break;
      case 0x808E: case 0x806C: style->set_mbLargeImage(true); bytes->SetByte(0, 1); break;
      case 0x808F: case 0x806D: style->set_mbLargeImage(false); bytes->SetByte(0, 0); break;
      case 0x8090: case 0x806F: style->set_mbRemarkName(true); bytes->SetByte(2, 0); break;
      case 0x8091: case 0x8070: style->set_mbRemarkName(false); bytes->SetByte(2, 1); break;
      case 0x8092: case 0x8072: bytes->SetByte(1, 1); break;
      case 0x8093: case 0x80BF: bytes->SetByte(1, 0); break;
      case 0x80C8: case 0x80CD: bytes->SetByte(4, 1); break;
      case 0x80C9: case 0x80C0: bytes->SetByte(4, 0); break;
      case 0x8081: bytes->SetByte(5, 1); break;
      case 0x8082: bytes->SetByte(5, 0); break;
      case 0x8083: bytes->SetByte(5, 2); break;
      default: break;
    }
    // The order radio mark is set at once as well.
    if (id >= 0x8081 && id <= 0x8083)
      if (CMenu* popup = GetPopup(kTabLastFriend)) ::CheckMenuRadioItem(popup->m_hMenu, 0x8081, 0x8083, id, MF_BYCOMMAND);
    return true;
  }
  switch (id) {
    // Showing the strangers or black list group also checks its entry and clears the matching hide
    // flag.
    case 0x80BD:
      m_pFriendTree->ShowGroupItem(panel::kStrangers);
      if (CMenu* popup = GetPopup(kTabFriend)) Check(popup->m_hMenu, 0x80BD, true);
      style->Set_StrangGroupHide(false);
      return true;
    case 0x8078:
      m_pFriendTree->ShowGroupItem(panel::kBlackList);
      if (CMenu* popup = GetPopup(kTabFriend)) Check(popup->m_hMenu, 0x8078, true);
      style->Set_BlackGroupHide(false);
      return true;
    case kOnlineFilter: ToggleOnlineOnly(); return true;
    case ID_USER_CHAT: if (host) host->OpenChatWithUser(friendId); return true;
    case 0x80B9: if (host) host->OpenFileTransfer(friendId); return true;
    case 0x8098: if (host) host->StartAudioChat(friendId); return true;
    case 0x8099: if (host) host->StartVideoChat(friendId); return true;
    case 0x80A0: if (host) host->ShowMsgManagerForUser(friendId); return true;
    case 0x80A1: if (host) host->ShowFriendInfoDlg(friendId); return true;
    case 0x8088: if (host) host->OpenCommunityChat(static_cast<int32_t>(groupId)); return true;
    case 0x808B: if (host) host->ShowMsgManagerForGroup(groupId); return true;
    case 0x808C: if (host) host->ShowGroupInfoDlg(static_cast<int32_t>(groupId)); return true;
    case ID_GROUP_INVITE: if (host) host->ShowRequestMemberDlg(static_cast<int32_t>(groupId)); return true;
    // Recent-contact commands act on a group or a user, depending on the recent tree's current
    // item.
    case 0x80C2:
      if (host && recentGroup) host->OpenCommunityChat(static_cast<int32_t>(recentId));
      if (host && !recentGroup) host->OpenChatWithUser(recentId);
      return true;
    case 0x80C5:
      if (host && recentGroup) host->ShowMsgManagerForGroup(recentId);
      if (host && !recentGroup) host->ShowMsgManagerForUser(recentId);
      return true;
    case 0x80DB:
      if (host && recentGroup) host->ShowGroupInfoDlg(static_cast<int32_t>(recentId));
      if (host && !recentGroup) host->ShowFriendInfoDlg(recentId);
      return true;
    case 0x80BA: if (host) host->ShowFindGroupPage(); return true;
    case 0x80BB: if (host) host->ShowCreateGroupDlg(); return true;
    case 0x80B0: case 0x80B1: case 0x80B2: case 0x80B3: SetReceiveMode(id); return true;
    case 0x808D: QuitGroup(); return true;
    case ID_GROUP_NEW: OnNewFriendGroup(); return true;
    case ID_GROUP_DELETE: {
      CString name = m_pFriendTree->GetCurItemGroupName();
      // A group IsMayDeleteGroup rejects is skipped, but the command still counts as handled.
      if (!m_pFriendTree->IsMayDeleteGroup(name)) return true;
      if (ISystemMain* system = SystemMain()) system->DeleteFriendGroup(name);
      return true;
    }
    case ID_GROUP_RENAME: OnRenameFriendGroup(); return true;
    case ID_USER_REMARK: OnRemarkName(); return true;
    case 0x809F: DeleteFriend(); return true;
    case 0x80DC: RemoveRecent(); return true;
    case 0x80DA: ClearRecent(); return true;
    case kMoveToMyFriends: case kMoveToBlackList: MoveFriendTo(id); return true;
    default:
      if (id >= kMoveFirst && id <= kMoveLast) {
        MoveFriendTo(id);
        return true;
      }
      return false;
  }
}

// Fills the answer with the friend's online minutes and picture path. Returns 1 for null arguments
// and 0 otherwise, leaving the answer untouched for a non-friend.
LRESULT CUserListDlg::OnShowPictureQuery(const int64_t* id, tagPictureAnswer* answer) {
  if (!id || !answer) return 1;
  CUser* u = UserOf(*id);
  CFriendUser* f = u ? u->GetFriendUser() : nullptr;
  if (!f) return 0;
  CUserPrimaryInfo* p = f->GetUserPrimaryInfo();
  answer->nValue = f->GetDetails().nOnlineMinutes;
  // Pictures are looked up under the folder of the DLL named here, not the executable's folder.
  std::string folder = static_cast<const char*>(GetModuleFolderPath(::GetModuleHandleA("Tolvan.dll")));
  const std::string& show = p->GetShowPictureName();
  // For example, a shown name of a.gif gives <folder>\Images\Show\a.gif. A name with a slash,
  // colon or two dots, or no shown picture, falls back to the default image: the boy image for
  // bySex 0, otherwise the girl image.
  std::string path;
  // Only a bare file name from the server may name the picture.
  if (p->GetShowPicture() && !show.empty() && show.find_first_of("\\/:") == std::string::npos && show.find("..") == std::string::npos)
    path = folder + "\\Images\\Show\\" + show;
  else
    path = folder + (f->GetDetails().bySex == 0 ? "\\Images\\Show\\default_av_boy.gif" : "\\Images\\Show\\default_av_girl.gif");
  // snprintf cuts a path longer than szPath and always ends it with a terminator.
  snprintf(answer->szPath, sizeof answer->szPath, "%s", path.c_str());
  return 0;
}
