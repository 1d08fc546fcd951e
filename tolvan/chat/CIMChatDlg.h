// The one-to-one chat window (template 4000): the peer panel (face, name,
// mood, presence), the message view where the conversation is drawn, the
// font bar and tool bar, the input view where the user writes, the send and
// close buttons with their menus, the call and file buttons, the side panel,
// and the advert picture and text strip. The chat manager creates one per
// peer, hands it the command and core interfaces, feeds it incoming
// messages and deletes it when it reports that it closed.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "CChatToolBarDlg.h"
#include "CFontBarDlg.h"
#include "CNotifyStatic.h"
#include "CPesionalFace.h"
#include "CSkinStatic.h"
#include "CToolTipStaticCtrl.h"
#include "IAVEventSink.h"
#include "IChatToolBarSink.h"
#include "IFaceEvent.h"
#include "IHtmlCtrlWndSink.h"
#include "TolvanApi.h"
#include "../res/tolvan_resource.h"

class CAVChatControl;
class CChatSideDlg;
class CFileTransSetDlg;
class CExpressionShow;
class CGifCtrl;
class CHtmlCtrl;
class CHtmlCtrlWnd;
class CScreenCaptureWnd;
class ICustomFileControl;
class IFilterText;
class IMsgtoIM;
class IShowOtherDlg;
class ISystemChat;
struct _STRU_FILE_FT_RQ;
struct _STRU_TEXT_CHAT;

class TOLVAN_API CIMChatDlg : public CDialog,
                              public IChatToolBarSink,
                              public IAVEventSink,
                              public IFaceEvent,
                              public IHtmlCtrlWndSink {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_CHAT_DIALOG };
  CIMChatDlg(int64_t peerId, CWnd* pParent = nullptr);
  ~CIMChatDlg() override;

  // Creation under the chat library's resources; 0 when the parent has no window.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override;
  // What the manager hands over after creation (each setter only stores).
  void SetParentWnd(CWnd* manager) { m_pManager = manager; }
  void SetSystemChat(ISystemChat* chat) { m_pSystemChat = chat; }
  void SetMsgtoIM(IMsgtoIM* core) { m_pMsgtoIM = core; }
  void SetAVChatControl(CAVChatControl* control) { m_pAVControl = control; }
  void SetShowOtherDlg(IShowOtherDlg* show) { m_pShowOther = show; }
  void SetCustomFile(ICustomFileControl* custom) { m_pCustomFile = custom; }
  void SetFilterText(IFilterText* filter) { m_pFilter = filter; }

  int64_t GetPeerId() const { return m_i64PeerId; }
  const std::string& GetPeerName() const { return m_strPeerName; }

  // Receiving (the manager calls these).
  // Shows a message (own: one the user sent) and writes it to the history.
  void ResolveTextInfo(_STRU_TEXT_CHAT* record, bool own);
  void OnRecvShake();
  void OnRecvTyping();
  // Asks the core for the peer's details when the data model lacks them.
  void RequestPeerInfo();
  void OnUpdataUserInfo();
  void ModifyUserName(const char* name);
  void UpdateUserInfo();
  // Calls and files: each opens its page in the side panel.
  void OnVideoChat();
  void OnAudioChat();
  // WM_RING_VIDEO and WM_RING_AUDIO from the manager.
  LRESULT OnRingVideo();
  LRESULT OnRingAudio();
  void OnSendFileMsg();
  bool OnResvFileMsg(_STRU_FILE_FT_RQ* offer);

  // Sending: true only when the text was empty and nothing was sent.
  bool OnBtnSendChecked();
  // Closing: asks what must be asked, then tells the manager. Also called
  // by the manager to close the window from outside.
  void OnCancel() override;
  virtual void OnOk() {}
  // The program ends: ends what the window runs, asking nothing.
  void ShutDown();

  // What tests read: the views and bars.
  CHtmlCtrlWnd* GetInputView() const { return m_pInputView; }
  CHtmlCtrlWnd* GetMessageView() const { return m_pMessageView; }
  CFontBarDlg& GetFontBar() { return m_fontBar; }
  CNotifyStatic& GetNoticePanel() { return m_notice; }
  CChatToolBarDlg& GetToolBar() { return m_toolBar; }
  CDialog* GetPicker() { return m_pPicker; }  // null until the emoticon button is first pressed
  CChatSideDlg* GetSidePanel() const { return m_pSide; }
  CScreenCaptureWnd* GetCaptureWnd() const { return m_pCapture; }  // null until the first screenshot
  bool IsSideHidden() const { return m_bSideHidden; }
  int GetLoadedViewCount() const { return m_nLoadedViews; }
  // The font timer has put the saved font and effect on the input.
  bool IsSavedFontApplied() const { return m_bSavedFontApplied; }

  // IChatToolBarSink
  void OnFontBtnChecked(int show) override;
  void OnExpressionBtnChecked() override;
  void OnShakeWndBtnChecked() override;
  void OnSendPicBtnChecked() override;
  void OnMusicBtnChecked() override {}
  void OnCutScreenBtnChecked() override;
  void OnMsgRecordBtnChecked() override;
  void OnFontEffectBnClicked() override;
  void OnFormulaBtnChecked() override;

  // IAVEventSink
  void OnFileTransEvent(uint8_t code, const char* path) override;
  void OnAudioEvent(uint8_t code, const char* text) override;
  void OnVideoEvent(uint8_t code, const char* text) override;

  // IFaceEvent
  void OnFaceRBtnChecked() override {}
  void OnFaceLBtnChecked() override;
  void OnFaceMouseStick() override {}
  void OnFaceMouseLeave() override {}

  // IHtmlCtrlWndSink
  bool OnNavigateComplete(HWND view, bool ok) override;
  long JsFuncCall(CStringArray& args) override;
  bool OnAcceptDropFile(int index, const char* path) override;
  bool OnFontSet() override;
  bool OnBeforeEdit(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnMove(int x, int y);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnBtnSendClicked();
  afx_msg void OnBtnSpliterChecked();
  afx_msg void OnNameClicked();
  afx_msg void OnStatusButton();
  afx_msg void OnMapButton();

 private:
  enum { SHAKE_TIMER = 2, TYPING_TIMER = 3, FONT_TIMER = 4, LENGTH_TIMER = 5 };
  // The seven menus, in the order they are loaded.
  enum { MENU_FILE, MENU_AUDIO, MENU_VIDEO, MENU_STATUS, MENU_SENDKEY, MENU_EFFECT, MENU_REPLY, MENU_COUNT };

  // Set-up and layout (CIMChatDlg.cpp).
  void LoadMenus();
  void CreateViews();
  void ShowAdvert();
  void SkinControls();
  void OnFullChildItem();
  void RectifyChildWnd(int width, int height);
  void OnResizeWidth();
  // The peer's history in the side panel (opened first when hidden).
  void ShowHistoryPage();
  // "sound\call.wav" beside the library, without waiting.
  void PlayRing();
  LRESULT OnSplitButtonDown(WPARAM wParam, LPARAM lParam);
  CHtmlCtrl* Input() const;
  CHtmlCtrl* Messages() const;
  // A tip line in the message view (kind 0, 1 or 2).
  void Tip(int kind, const char* text);
  // ChatDlgFiles.cpp: the received-file block, its icon, the folder dialog.
  void ShowReceivedFile(const char* path);
  bool SaveFileIcon(const char* path, std::string& iconPath);
  void OnFileSettings();

  // Sending (ChatDlgSend.cpp).
  void SendTypingNotice();
  // The input's length against the send limit, beside the buttons.
  void ShowSendLength();
  void OnQuickReply(UINT id);
  void OnSendKey(UINT id);
  void ActOnKey(int action);

  // Tool-bar actions (ChatDlgTools.cpp).
  void ApplyFontToInput();
  LRESULT OnFontSetChange();
  void ApplySavedFont();
  void OnEffectCommand(UINT id);
  LRESULT OnEmoticonPicked(WPARAM wParam);
  void ShakeStep();
  void InsertPictureFile();
  const std::string& CreateCustomImagesDir();
  // ChatDlgCapture.cpp: the screenshot.
  LRESULT OnPasteCapture();
  std::string SaveScreenPic(HBITMAP bitmap);

  const int64_t m_i64PeerId;
  std::string m_strPeerName;
  HICON m_hIcon = nullptr;
  bool m_bSideHidden = false;
  bool m_bSavedFontApplied = false;
  CWnd* m_pManager = nullptr;
  std::string m_strModuleFolder;
  int m_nLoadedViews = 0;

  ISystemChat* m_pSystemChat = nullptr;
  IMsgtoIM* m_pMsgtoIM = nullptr;
  CAVChatControl* m_pAVControl = nullptr;
  IShowOtherDlg* m_pShowOther = nullptr;
  ICustomFileControl* m_pCustomFile = nullptr;
  IFilterText* m_pFilter = nullptr;

  CChatToolBarDlg m_toolBar;
  CChatSideDlg* m_pSide = nullptr;
  CPesionalFace m_face;
  CDialog* m_pPicker = nullptr;  // the emoticon library's picker, made on first use
  CFileTransSetDlg* m_pFileSetDlg = nullptr;  // the receive-folder dialog, made on first use
  CScreenCaptureWnd* m_pCapture = nullptr;    // made on the first screenshot, then reused
  CFontBarDlg m_fontBar;
  CSkinStatic m_name, m_mood, m_typing;
  CNotifyStatic m_notice;  // hidden until a notice is shown; its close mark hides it again
  CHtmlCtrlWnd* m_pInputView = nullptr;
  CHtmlCtrlWnd* m_pMessageView = nullptr;
  CGifCtrl* m_pAdvert = nullptr;
  CToolTipStaticCtrl m_advertText;
  CStatic m_length;
  bool m_bLengthShown = false;
  bool m_bLengthOver = false;
  int m_nLengthChars = -1;  // the input's characters when last counted

  std::string m_strCustomImagesDir;  // made on first use
  long long m_llLastShake = 0;
  int m_nShakeStep = 0;  // this window's own animation step
  CMenu m_menus[MENU_COUNT];
};
