// The search, request and message windows: the find wizard and the request
// manager (made with the controller, their windows on demand), the message
// manager and the create-group window (made on first use). Owns all four
// and publishes the first two in the links for the search reactions. GUI
// thread only.
#pragma once

#include <cstdint>

#include "CoreLinks.h"
#include "SocialLinks.h"

class CCreateGroup;
class CMSGManagerDlg;
class ICommunityEventSink;
struct _STRU_COMMUNITY_ANSWER_RQ;
struct _STRU_COMMUNITY_JOIN_ASK_RQ;

class CSocialWindows {
 public:
  // The windows are made with social; the create-group window reports to
  // groups.
  CSocialWindows(tagCoreLinks& links, const tagSocialLinks& social, ICommunityEventSink& groups);
  ~CSocialWindows();
  CSocialWindows(const CSocialWindows&) = delete;
  CSocialWindows& operator=(const CSocialWindows&) = delete;

  // The request manager's hidden window under the main panel.
  bool CreateRequestManager();

  bool ShowMsgManagerDlg();
  void ShowMsgManagerForUser(int64_t userId);
  void ShowMsgManagerForGroup(int64_t groupId);
  void ShowFindMainDlg();
  void ShowFindGroupPage();
  bool ShowCreateGroupDlg();
  void ShowAddFriendDlg(_STRU_FIND_USER_INFO* user);
  int ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag);
  void ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text);
  void ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card);
  int ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* record);
  void ShowFindMsgTipDlg(int64_t userId, const char* text, uint8_t flag);
  int ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* record);

  CMSGManagerDlg* GetMsgManager() const { return m_pMsgManager; }
  CCreateGroup* GetCreateGroupDlg() const { return m_pCreateGroup; }
  int GetDialogX() const { return m_nDialogX; }

 private:
  tagCoreLinks& m_links;
  const tagSocialLinks& m_social;
  ICommunityEventSink& m_groups;
  CMSGManagerDlg* m_pMsgManager = nullptr;
  CCreateGroup* m_pCreateGroup = nullptr;
  // The screen point at which the find wizard is shown.
  int m_nDialogX = 0;
  int m_nDialogY = 0;
};
