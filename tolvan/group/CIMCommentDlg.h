// The group chat window (template 4001): the group's face, name and
// introduction, the message view, the font bar and tool bar, the input view,
// the send and close buttons, the side panel with the bulletin and the
// members, and the advert picture and text strip. The chat manager creates
// one per group, hands it the community facade and the other interfaces,
// feeds it incoming group messages and deletes it when it reports that it
// closed. Unlike the one-to-one window it has no call or file pages, no
// typing notice and no screen capture.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "CChatWindowBase.h"
#include "CCommentSideDlg.h"
#include "CommentUserItem.h"
#include "GroupRules.h"
#include "res/group_resource.h"

// Posted once by the window to itself at set-up: fill the member list.
const UINT WM_FILL_MEMBERS = WM_USER + 1103;

class CCommunity;
class ISystemCommunity;
struct _STRU_CMM_CHAT_CM;

class TOLVAN_API CIMCommentDlg : public CChatWindowBase {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_COMMENT_DIALOG };
  CIMCommentDlg(int64_t groupId, CWnd* pParent = nullptr);
  ~CIMCommentDlg() override;

  void SetSystemCmm(ISystemCommunity* community) { m_pSystemCmm = community; }
  void SetShowOtherDlg(IShowOtherDlg* show);

  int64_t GetGroupId() const { return m_i64GroupId; }

  // Shows one group message (own: the one the user just sent) and keeps it
  // in the history, unless its sender is blocked.
  void ResolveTextInfo(_STRU_CMM_CHAT_CM* record, bool own);
  // The send: checks, sends through the community facade, shows.
  void OnBtnSendChecked();
  // As the base tells it; a post that did not go went nowhere, so the guard
  // against the same text twice within 3 s lets it go again at once.
  void ShowNotSent(int reason, const char* text) override;
  // Members: a row added, refreshed (with the caption) or removed.
  void InsertUser(int64_t member);
  void UpdateUser(int64_t member);
  void DelMember(int64_t member);
  // Every member's row again (roles, names, presence) with the caption.
  void RefreshMembers();
  // The group's data changed: name, whole introduction and bulletin.
  void UpdateCommentInfo();
  void InsertTipString(const char* text);
  void UserListSortByStatus();
  // The member's card in this group; empty when there is none.
  std::string GetCommunityMemberName(int64_t member) const;
  void OnCancel() override;

  // What tests read besides the views and bars.
  CCommentSideDlg& GetSidePanel() { return m_side; }
  int GetMemberCount() const { return m_nMemberCount; }
  // Where the repeat guard takes its time (tests give their own clock).
  void SetTickSource(uint32_t (*tick)()) { m_pfnTick = tick; }

  // IChatToolBarSink (the font, emoticon, picture and effect buttons as the
  // base does them)
  void OnShakeWndBtnChecked() override;
  void OnCutScreenBtnChecked() override {}
  void OnMsgRecordBtnChecked() override;
  void OnFormulaBtnChecked() override {}

  // IFaceEvent
  void OnFaceLBtnChecked() override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnBtnSendClicked() { OnBtnSendChecked(); }
  afx_msg void OnStnClickedStaticUser();

 private:
  // What the base asks of the window.
  void RectifyChildWnd(int width, int height) override;
  CWnd* SidePanel() const override;
  int SidePanelWidth() const override { return m_side.GetPanelWidth(); }
  void SendInput() override { OnBtnSendChecked(); }

  // Set-up and layout (CIMCommentDlg.cpp).
  void SkinControls();
  LRESULT OnSplitButtonDown(WPARAM wParam);
  void OnMenuCommand(UINT id);
  // Members (CommentDlgMembers.cpp).
  LRESULT OnFullChildItem();
  bool BuildRow(CCommunity* group, int64_t member, _tagCommentUserItem& row, bool countOnline);
  int CountOnline(CCommunity* group);

  const int64_t m_i64GroupId;
  int m_nOnlineCount = 0;
  int m_nMemberCount = 0;
  int m_nDroppedOfBlocked = 0;  // messages of blocked members dropped unseen
  CCommentSideDlg m_side;

  ISystemCommunity* m_pSystemCmm = nullptr;

  CSkinStatic m_intro;

  chat::tagLastSend m_lastSend;
  uint32_t (*m_pfnTick)() = nullptr;
};
