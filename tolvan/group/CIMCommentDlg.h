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

#include "CChatToolBarDlg.h"
#include "CCommentSideDlg.h"
#include "CFontBarDlg.h"
#include "CPesionalFace.h"
#include "CSkinStatic.h"
#include "CToolTipStaticCtrl.h"
#include "CommentUserItem.h"
#include "GroupRules.h"
#include "IChatToolBarSink.h"
#include "IFaceEvent.h"
#include "IHtmlCtrlWndSink.h"
#include "TolvanApi.h"
#include "res/group_resource.h"

// Posted once by the window to itself at set-up: fill the member list.
const UINT WM_FILL_MEMBERS = WM_USER + 1103;

class CCommunity;
class CGifCtrl;
class CHtmlCtrl;
class CHtmlCtrlWnd;
class ICustomFileControl;
class IFilterText;
class IShowOtherDlg;
class ISystemCommunity;
struct _STRU_CMM_CHAT_CM;

class TOLVAN_API CIMCommentDlg : public CDialog,
                                 public IChatToolBarSink,
                                 public IHtmlCtrlWndSink,
                                 public IFaceEvent {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_COMMENT_DIALOG };
  CIMCommentDlg(int64_t groupId, CWnd* pParent = nullptr);
  ~CIMCommentDlg() override;

  // Creation under the chat library's resources; 0 when the parent has no window.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override;
  void SetParentWnd(CWnd* manager) { m_pManager = manager; }
  void SetSystemCmm(ISystemCommunity* community) { m_pSystemCmm = community; }
  void SetShowOtherDlg(IShowOtherDlg* show);
  void SetCustomFile(ICustomFileControl* custom) { m_pCustomFile = custom; }
  void SetFilterText(IFilterText* filter) { m_pFilter = filter; }

  int64_t GetGroupId() const { return m_i64GroupId; }

  // Shows one group message (own: the one the user just sent) and keeps it
  // in the history, unless its sender is blocked.
  void ResolveTextInfo(_STRU_CMM_CHAT_CM* record, bool own);
  // The send: checks, sends through the community facade, shows.
  void OnBtnSendChecked();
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
  virtual void OnOk() {}

  // What tests read.
  CHtmlCtrlWnd* GetInputView() const { return m_pInputView; }
  CHtmlCtrlWnd* GetMessageView() const { return m_pMessageView; }
  CCommentSideDlg& GetSidePanel() { return m_side; }
  CFontBarDlg& GetFontBar() { return m_fontBar; }
  bool IsSideHidden() const { return m_bSideHidden; }
  int GetMemberCount() const { return m_nMemberCount; }
  int GetOnlineCount() const { return m_nOnlineCount; }
  // Where the repeat guard takes its time (tests give their own clock).
  void SetTickSource(uint32_t (*tick)()) { m_pfnTick = tick; }

  // IChatToolBarSink
  void OnFontBtnChecked(int show) override;
  void OnExpressionBtnChecked() override;
  void OnShakeWndBtnChecked() override;
  void OnSendPicBtnChecked() override;
  void OnMusicBtnChecked() override {}
  void OnCutScreenBtnChecked() override {}
  void OnMsgRecordBtnChecked() override;
  void OnFontEffectBnClicked() override;
  void OnFormulaBtnChecked() override {}

  // IHtmlCtrlWndSink
  bool OnNavigateComplete(HWND view, bool ok) override;
  long JsFuncCall(CStringArray&) override { return 0; }
  bool OnAcceptDropFile(int, const char*) override { return false; }
  bool OnFontSet() override;
  bool OnBeforeEdit(MSG* msg) override;

  // IFaceEvent
  void OnFaceRBtnChecked() override {}
  void OnFaceLBtnChecked() override;
  void OnFaceMouseStick() override {}
  void OnFaceMouseLeave() override {}

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnBtnSendClicked() { OnBtnSendChecked(); }
  afx_msg void OnBtnSpliterChecked();
  afx_msg void OnStnClickedStaticUser();

 private:
  enum { SHAKE_TIMER = 2 };

  // Set-up and layout (CIMCommentDlg.cpp).
  void CreateViews();
  void ShowAdvert();
  void SkinControls();
  void RectifyChildWnd(int width, int height);
  void OnResizeWidth();
  LRESULT OnSplitButtonDown(WPARAM wParam);
  LRESULT OnFontSetChange();
  LRESULT OnEmoticonPicked(WPARAM wParam);
  void OnMenuCommand(UINT id);
  CHtmlCtrl* Input() const;
  CHtmlCtrl* Messages() const;
  void Tip(int kind, const char* text);
  // Members (CommentDlgMembers.cpp).
  LRESULT OnFullChildItem();
  bool BuildRow(CCommunity* group, int64_t member, _tagCommentUserItem& row, bool countOnline);
  int CountOnline(CCommunity* group);

  const int64_t m_i64GroupId;
  int m_nOnlineCount = 0;
  int m_nMemberCount = 0;
  HICON m_hIcon = nullptr;
  bool m_bSideHidden = false;
  CWnd* m_pManager = nullptr;
  std::string m_strModuleFolder;
  int m_nLoadedViews = 0;
  CCommentSideDlg m_side;

  ISystemCommunity* m_pSystemCmm = nullptr;
  IShowOtherDlg* m_pShowOther = nullptr;
  ICustomFileControl* m_pCustomFile = nullptr;
  IFilterText* m_pFilter = nullptr;

  CChatToolBarDlg m_toolBar;
  CPesionalFace m_face;
  CDialog* m_pPicker = nullptr;
  CFontBarDlg m_fontBar;
  CSkinStatic m_name, m_intro;
  CHtmlCtrlWnd* m_pInputView = nullptr;
  CHtmlCtrlWnd* m_pMessageView = nullptr;
  CToolTipStaticCtrl m_advertText;
  CGifCtrl* m_pAdvert = nullptr;
  CMenu m_effectMenu, m_sendKeyMenu;

  chat::tagLastSend m_lastSend;
  uint32_t (*m_pfnTick)() = nullptr;
  int m_nShakeStep = 0;  // this window's own step (one shared counter would mix two shakes)
};
