// What the main program's controller asks of the chat manager. The chat-windows
// library's exported CIMChatManager implements it; the controller holds the
// manager through this interface so that its reactions can be tested against
// a fake. Operations as the chat manager names them; GUI thread only.
#pragma once

#include <cstdint>

class CCurrentUser;
class CIMChatDlg;
class CIMCommentDlg;
class IMsgtoIM;
class IShowOtherDlg;
class ISystemChat;
class ISystemCommunity;
struct _STRU_CHAT_COMMAND_ID;
struct _STRU_CMM_CHAT_CM;
struct _STRU_FILE_FT_RQ;
struct _STRU_SEND_REFUSED;
struct _STRU_TEXT_CHAT;

class IChatManager {
 public:
  virtual ~IChatManager() = default;
  // Creates the manager's hidden child window (id 1001) under parent.
  virtual bool CreateManagerWnd(void* hWndParent, unsigned int nID) = 0;
  virtual void SetSystemChat(ISystemChat* chat, ISystemCommunity* community) = 0;
  virtual void SetCurrentUser(CCurrentUser* user) = 0;
  virtual void SetMsgtoIM(IMsgtoIM* core) = 0;
  virtual void SetShowOtherDlg(IShowOtherDlg* show) = 0;

  // Windows opened (or raised) on request; null when none results.
  virtual CIMChatDlg* OnShowChatDlg(int64_t userId) = 0;
  virtual CIMCommentDlg* OnShowCommentDlg(int64_t groupId) = 0;
  // Incoming messages: false when the message was stored, not shown.
  virtual bool OnResvChatMsg(_STRU_TEXT_CHAT* record) = 0;
  virtual bool OnResvCmmMsg(_STRU_CMM_CHAT_CM* record) = 0;
  virtual void OnResvFileMsg(_STRU_FILE_FT_RQ* record) = 0;
  virtual void OnRecvCommand(_STRU_CHAT_COMMAND_ID* record) = 0;
  // A message the user sent did not go: its window says why and offers
  // the text again.
  virtual void OnSendRefused(_STRU_SEND_REFUSED* record) = 0;
  virtual void OnAudioChat(int64_t userId) = 0;
  virtual void OnVideoChat(int64_t userId) = 0;
  virtual void OnSendFileMsg(int64_t userId) = 0;
  virtual void ExitChatDlg(int64_t userId) = 0;
  virtual void ExitCommentDlg(int32_t groupId) = 0;

  // Changes of users and groups the open windows show.
  virtual void ModifyUserName(int64_t userId, const char* name) = 0;
  virtual void OnUpdataUserInfo(int64_t userId) = 0;
  virtual void UpdateUserInfo(int64_t userId) = 0;
  virtual void InsertCommentMemberNotify(int32_t groupId, int64_t memberId) = 0;
  virtual void DelCommentMemberNotify(int32_t groupId, int64_t memberId) = 0;
  virtual void UpdateCommentMemberNotity(int32_t groupId, int64_t memberId) = 0;
  virtual void UpdateCommentMemberNotity(int64_t memberId) = 0;
  virtual void UpdateCommentInfo(int32_t groupId) = 0;
};
