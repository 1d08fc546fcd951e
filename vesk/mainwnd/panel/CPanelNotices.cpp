/*
 * Keeps the friend tree's flashing and the tray's notice queue in step, and opens a queued notice
 * when the user picks it. Chat notices use type 1310 keyed by user id, and group notices use type
 * 1262 keyed by group id; for both, the tree flash and the tray notice are added or removed
 * together. OpenNotice turns a notice's NoticeInfo fields into the host's dialog or tip, then
 * removes it from the tray. A static hook, when set, gets one text line per chat, text-carrying
 * system notice and sound.
 */
#include "CPanelNotices.h"

#include <cstdio>
#include <cstring>

#include "CTrayNotifier.h"
#include "CUserListDlg.h"
#include "IMainPanelHost.h"
#include "ImCommunityRecords.h"
#include "ImFindRecords.h"
#include "ProgramFolder.h"

namespace {

std::string ProgramFile(const char* relative) { return panel::ProgramFolder() + relative; }

// The user a friend-request notice is about.
_STRU_FIND_USER_INFO RequestUser(const NoticeInfo& n) {
  _STRU_FIND_USER_INFO user;
  user.i64UserId = n.UserId;
  user.strNickName = static_cast<const char*>(n.Name);
  user.wFace = static_cast<uint16_t>(n.Extra);
  return user;
}

CPanelNotices::NoticeHook& NoticeHookSlot() {
  static CPanelNotices::NoticeHook hook;
  return hook;
}

void TellNoticeHook(const std::string& line) {
  if (NoticeHookSlot()) NoticeHookSlot()(line);
}

// With no host, no tip is shown.
void Tip(IMainPanelHost* host, int64_t key, const char* text, int kind) {
  if (host) host->ShowFindMsgTipDlg(key, text, kind);
}

}  // namespace

void CPanelNotices::SetNoticeHook(NoticeHook hook) { NoticeHookSlot() = std::move(hook); }

void CPanelNotices::Attach(CUserListDlg* userList, CTrayNotifier* tray) {
  m_pUserList = userList;
  m_pTray = tray;
}

void CPanelNotices::NotifyChatMessage(int64_t userId, const char* text, const char* picturePath) {
  // The hook line reads "chat <id> <text>", with an empty text for null.
  TellNoticeHook("chat " + std::to_string(static_cast<long long>(userId)) + " " + (text ? text : ""));
  if (m_pUserList) m_pUserList->GetFriendTree()->SetFlash(userId, true);
  NoticeInfo notice;
  notice.UserId = userId;
  notice.Name = text ? text : "";
  notice.GroupId = 0;
  if (m_pTray) m_pTray->AddNotice(1310, notice, picturePath);
}

bool CPanelNotices::ClearChatNotice(int64_t userId) {
  if (m_pUserList) m_pUserList->GetFriendTree()->SetFlash(userId, false);
  if (m_pTray) m_pTray->RemoveNotice(1310, userId);
  return true;
}

bool CPanelNotices::NotifyGroupMessage(int64_t groupId) {
  if (m_pUserList) m_pUserList->GetGroupTree()->SetFlash(groupId, true);
  NoticeInfo notice;
  notice.UserId = 0;
  notice.GroupId = static_cast<int32_t>(groupId);
  // Group notices always show the face image 0.bmp from the program folder.
  if (m_pTray) m_pTray->AddNotice(1262, notice, ProgramFile("\\Images\\UserFace\\0.bmp").c_str());
  return true;
}

bool CPanelNotices::ClearGroupNotice(int64_t groupId) {
  if (m_pUserList) m_pUserList->GetGroupTree()->SetFlash(groupId, false);
  if (m_pTray) m_pTray->RemoveNotice(1262, groupId);
  return true;
}

bool CPanelNotices::RemoveNotice(int type, int64_t key) {
  // The type is narrowed to 16 bits for the tray; every path returns true.
  if (m_pTray) m_pTray->RemoveNotice(static_cast<uint16_t>(type), key);
  return true;
}

bool CPanelNotices::AddSystemNotice(uint16_t type, NoticeInfo* notice) {
  // A null notice is ignored; otherwise it is queued with the message.bmp status image.
  if (m_pTray && notice) m_pTray->AddNotice(type, *notice, ProgramFile("\\Images\\Status\\message.bmp").c_str());
  return true;
}

void CPanelNotices::OpenNotice(uint16_t type, const NoticeInfo& n) {
  IMainPanelHost* host = m_pHost;
  int64_t groupId = static_cast<int64_t>(n.GroupId);
  char text[512];
  // The key each notice is removed by differs: the group id for 505 to 508 and 521, the user id
  // for 509, 511 and 1211 to 1213. Type 510 stays queued, and 1262 and 1310 also clear the tree
  // flash.
  switch (type) {
    case 505:
      Tip(host, groupId, n.Text, 0);
      RemoveNotice(type, groupId);
      break;
    case 506: {
      _STRU_COMMUNITY_JOIN_ASK_RQ request;
      request.nCommunityId = n.GroupId;
      request.nNumber = n.Param1;
      request.i64UserId = n.UserId;
      request.strNickName = static_cast<const char*>(n.Name);
      request.wFace = static_cast<uint16_t>(n.Extra);
      // Param3 supplies the high 32 bits and Param2 the low ones; Param3 1 and Param2 5 give
      // 4294967301. The unsigned cast keeps a negative Param2 from filling the high bits.
      request.i64AdminId = (static_cast<int64_t>(n.Param3) << 32) | static_cast<uint32_t>(n.Param2);
      request.strCommunityName = static_cast<const char*>(n.Name2);
      request.strRequest = static_cast<const char*>(n.Text);
      if (host) host->ShowAddBevyRSDlg(&request);
      RemoveNotice(type, groupId);
      break;
    }
    case 508: {
      _STRU_COMMUNITY_ANSWER_RQ invitation;
      invitation.i64UserId = n.UserId;
      invitation.nNumber = n.Param2;
      invitation.i64Value = n.Param3;
      invitation.nCommunityId = n.GroupId;
      invitation.strCommunityName = static_cast<const char*>(n.Name2);
      invitation.strText = static_cast<const char*>(n.Text);
      invitation.strNickName = static_cast<const char*>(n.Name);
      invitation.wValue = static_cast<uint16_t>(n.Extra);
      if (host) host->ShowFrdInviteDlg(&invitation);
      RemoveNotice(type, groupId);
      break;
    }
    case 507:
      // The reason is appended only when Name is not empty; snprintf cuts the text at 511
      // characters.
      if (!n.Name.IsEmpty())  // "%s, 拒绝理由：%s"
        snprintf(text, sizeof text, "%s, \xBE\xDC\xBE\xF8\xC0\xED\xD3\xC9\xA3\xBA%s", static_cast<const char*>(n.Text),
                 static_cast<const char*>(n.Name));
      else
        snprintf(text, sizeof text, "%s", static_cast<const char*>(n.Text));
      Tip(host, groupId, text, 0);
      RemoveNotice(type, groupId);
      break;
    case 509:
      Tip(host, groupId, n.Text, 0);
      RemoveNotice(type, n.UserId);
      break;
    case 510:
      break;  // stays queued
    case 511:  // "你已经被管理员踢出(%d)群"
      snprintf(text, sizeof text, "\xC4\xE3\xD2\xD1\xBE\xAD\xB1\xBB\xB9\xDC\xC0\xED\xD4\xB1\xCC\xDF\xB3\xF6(%d)\xC8\xBA",
               static_cast<int>(n.GroupId));
      Tip(host, groupId, text, 0);
      RemoveNotice(type, n.UserId);
      break;
    case 521:
      Tip(host, groupId, n.Text, 1);
      RemoveNotice(type, groupId);
      break;
    case 1211: {
      _STRU_FIND_USER_INFO user = RequestUser(n);
      if (host) host->ShowRequestAddFrdDlg(&user, n.Text);
      RemoveNotice(type, n.UserId);
      break;
    }
    case 1212:
      // Text "1" turns into a tip, adding Name2 as the reason when it is set. Any other text opens
      // the group-friend dialog, with 1 for text "0" and 0 otherwise.
      if (strcmp(n.Text, "1") != 0) {
        _STRU_FIND_USER_INFO user = RequestUser(n);
        if (host) host->ShowGroupFriendDlg(&user, strcmp(n.Text, "0") == 0 ? 1 : 0);
      } else {
        char refused[160];  // "(%I64d)拒绝了你的添加好友请求"
        snprintf(refused, sizeof refused,
                 "(%lld)\xBE\xDC\xBE\xF8\xC1\xCB\xC4\xE3\xB5\xC4\xCC\xED\xBC\xD3\xBA\xC3\xD3\xD1\xC7\xEB\xC7\xF3",
                 static_cast<long long>(n.UserId));
        if (!n.Name2.IsEmpty())
          snprintf(text, sizeof text, "%s, \xBE\xDC\xBE\xF8\xC0\xED\xD3\xC9\xA3\xBA%s", refused,
                   static_cast<const char*>(n.Name2));
        else
          snprintf(text, sizeof text, "%s", refused);
        Tip(host, n.UserId, text, 0);
      }
      RemoveNotice(type, n.UserId);
      break;
    case 1213:  // "%s(%I64d)已经加您为好友"
      snprintf(text, sizeof text, "%s(%lld)\xD2\xD1\xBE\xAD\xBC\xD3\xC4\xFA\xCE\xAA\xBA\xC3\xD3\xD1",
               static_cast<const char*>(n.Name), static_cast<long long>(n.UserId));
      Tip(host, n.UserId, text, 2);
      RemoveNotice(type, n.UserId);
      break;
    case 1262:
      // Opening a group or chat notice also stops the tree flash and removes the tray entry
      // through the same Clear call used elsewhere.
      if (host) host->OpenCommunityChat(groupId);
      ClearGroupNotice(groupId);
      break;
    case 1310:
      if (host) host->OpenChatWithUser(n.UserId);
      ClearChatNotice(n.UserId);
      break;
    default:
      break;
  }
}

void CPanelNotices::AddSystemNotice(uint16_t type, int64_t userId, const char* text) {
  // The hook sees "notice <type> <id> <text>" before the notice is queued.
  TellNoticeHook("notice " + std::to_string(type) + " " + std::to_string(static_cast<long long>(userId)) + " " +
                 (text ? text : ""));
  NoticeInfo notice;
  notice.UserId = userId;
  notice.Text = text ? text : "";
  AddSystemNotice(type, &notice);
}

// Every field of the input is copied into the NoticeInfo before it is queued like any other system
// notice.
void CPanelNotices::AddSystemNotice(uint16_t type, const tagSystemNotice& in) {
  TellNoticeHook("notice " + std::to_string(type) + " " + std::to_string(static_cast<long long>(in.userId)) + " " +
                 in.text);
  NoticeInfo notice;
  notice.UserId = in.userId;
  notice.Extra = in.extra;
  notice.Name = in.name.c_str();
  notice.GroupId = in.groupId;
  notice.Param1 = in.param1;
  notice.Param2 = in.param2;
  notice.Param3 = in.param3;
  notice.Name2 = in.name2.c_str();
  notice.Text = in.text.c_str();
  AddSystemNotice(type, &notice);
}

void CPanelNotices::PlayNoticeSound(int sound) {
  TellNoticeHook("sound " + std::to_string(sound));
  // The sound number is narrowed to an unsigned char before it reaches the tray, so 257 arrives as
  // 1.
  if (m_pTray) m_pTray->PlaySoundIfOn(static_cast<unsigned char>(sound));
}
