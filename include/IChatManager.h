// What the main program's controller asks of the chat manager (the chat-windows
// library's CIMChatManager implements it). The controller creates it through
// the factory the library registers, so the controller does not depend on it.
#pragma once

#include <cstdint>

class CCurrentUser;
class IMsgtoIM;
class IShowOtherDlg;
class ISystemChat;
class ISystemCommunity;

class IChatManager {
 public:
  virtual ~IChatManager() = default;
  // Creates the manager's hidden child window (id 1001) under parent.
  virtual bool CreateManagerWnd(void* hWndParent, unsigned int nID) = 0;
  virtual void SetSystemChat(ISystemChat* chat, ISystemCommunity* community) = 0;
  virtual void SetCurrentUser(CCurrentUser* user) = 0;
  virtual void SetMsgtoIM(IMsgtoIM* core) = 0;
  virtual void SetShowOtherDlg(IShowOtherDlg* show) = 0;

  virtual void OnUpdataUserInfo(int64_t userId) = 0;
  virtual void UpdateCommentMemberNotity(int64_t userId) = 0;
  virtual void UpdateUserInfo(int64_t userId) = 0;
  virtual void ExitChatDlg(int64_t userId) = 0;
  virtual void ModifyUserName(int64_t userId, const char* name) = 0;
};

// Set by the chat-windows library when it loads; null until then.
typedef IChatManager* (*PFN_CREATE_CHAT_MANAGER)();
