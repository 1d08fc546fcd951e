// The chat manager: the exported class through which the main program drives
// the chat library. A hidden window that owns every open one-to-one and group
// chat window, routes each incoming message, chat command and file offer to the
// right window (opening it, storing the message until it opens, or dropping
// it), answers automatically while the user is away or busy, opens windows
// on the controller's request and deletes a window when it reports that it
// closed. GUI thread only.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "IChatManager.h"
#include "TolvanApi.h"

class CAVChatControl;
class CCommunity;
class CIMChatDlg;
class CIMCommentDlg;
class ICustomFileControl;
class IFilterText;

// A text advert (nothing in the client fills or reads the list).
struct tagAdvertText {
  std::string strText, strName, strLink;
};

class TOLVAN_API CIMChatManager : public CWnd, public IChatManager {
  DECLARE_MESSAGE_MAP()
 public:
  CIMChatManager();
  ~CIMChatManager() override;

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;
  // IChatManager
  bool CreateManagerWnd(void* hWndParent, unsigned int nID) override;
  void SetSystemChat(ISystemChat* chat, ISystemCommunity* community) override;
  void SetCurrentUser(CCurrentUser* user) override;
  void SetMsgtoIM(IMsgtoIM* core) override;
  void SetShowOtherDlg(IShowOtherDlg* show) override;
  CIMChatDlg* OnShowChatDlg(int64_t userId) override;
  CIMCommentDlg* OnShowCommentDlg(int64_t groupId) override;
  bool OnResvChatMsg(_STRU_TEXT_CHAT* record) override;
  bool OnResvCmmMsg(_STRU_CMM_CHAT_CM* record) override;
  void OnResvFileMsg(_STRU_FILE_FT_RQ* record) override;
  void OnRecvCommand(_STRU_CHAT_COMMAND_ID* record) override;
  void OnSendRefused(_STRU_SEND_REFUSED* record) override;
  void OnAudioChat(int64_t userId) override;
  void OnVideoChat(int64_t userId) override;
  void OnSendFileMsg(int64_t userId) override;
  void ExitChatDlg(int64_t userId) override;
  void ExitCommentDlg(int32_t groupId) override;
  void ModifyUserName(int64_t userId, const char* name) override;
  void OnUpdataUserInfo(int64_t userId) override;
  void UpdateUserInfo(int64_t userId) override;
  void InsertCommentMemberNotify(int32_t groupId, int64_t memberId) override;
  void DelCommentMemberNotify(int32_t groupId, int64_t memberId) override;
  void UpdateCommentMemberNotity(int32_t groupId, int64_t memberId) override;
  void UpdateCommentMemberNotity(int64_t memberId) override;
  void UpdateCommentInfo(int32_t groupId) override;

  void AddAdvertText(tagAdvertText advert) { m_adverts.push_back(advert); }
  // Sends the automatic answer to the peer when the user is away or busy.
  void AutoRevertInfo(int64_t peerId);
  CIMChatDlg* FindIMChatDlg(int64_t userId) const;
  CIMCommentDlg* FindIMCommentDlg(int64_t groupId) const;
  // A group message for a group without window, by the group's receive
  // mode; false when the controller is to announce it.
  bool CommunityRecvType(CCommunity* group, _STRU_CMM_CHAT_CM* record);
  // The custom-picture object's events: nothing to do with them here.
  static int FileControlEventCallBack(void* user, int64_t id, int code, const char* text);

  size_t GetChatDlgCount() const { return m_chatDlgs.size(); }
  size_t GetCommentDlgCount() const { return m_commentDlgs.size(); }
  CAVChatControl* GetAVChatControl() const { return m_pAVControl; }

 protected:
  afx_msg LRESULT OnRemoveChatDlg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoveCommentDlg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCreateAVDlg(WPARAM wParam, LPARAM lParam);

 private:
  // Marks the sender as having written recently; false when the data model
  // knows him without friend data (the message is then dropped).
  bool MarkSender(int64_t senderId);
  bool StoreChatMessage(_STRU_TEXT_CHAT* record);
  void DeleteChatDlg(CIMChatDlg* dlg);
  void PlaceBesideOpenWindows(CWnd* dlg);
  // Group windows (tolvan/group/ChatManagerGroups.cpp).
  bool StoreGroupMessage(CCommunity* group, _STRU_CMM_CHAT_CM* record);
  bool StoreUnlistedGroupMessage(_STRU_CMM_CHAT_CM* record);
  void ClearGroupUnread(CCommunity* group);
  void DeleteCommentDlgs();

  std::string m_strFolder;
  ISystemCommunity* m_pSystemCommunity = nullptr;
  ISystemChat* m_pSystemChat = nullptr;
  IShowOtherDlg* m_pShowOther = nullptr;
  IMsgtoIM* m_pMsgtoIM = nullptr;
  CAVChatControl* m_pAVControl = nullptr;
  ICustomFileControl* m_pCustomFile = nullptr;
  IFilterText* m_pFilter = nullptr;
  std::vector<CIMChatDlg*> m_chatDlgs;
  std::vector<CIMCommentDlg*> m_commentDlgs;
  std::vector<tagAdvertText> m_adverts;
};
