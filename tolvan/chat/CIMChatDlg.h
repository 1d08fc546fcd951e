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

#include "CChatWindowBase.h"
#include "CNotifyStatic.h"
#include "IAVEventSink.h"
#include "../res/tolvan_resource.h"

class CAVChatControl;
class CChatSideDlg;
class CFileTransSetDlg;
class CScreenCaptureWnd;
class IMsgtoIM;
class ISystemChat;
struct _STRU_FILE_FT_RQ;
struct _STRU_TEXT_CHAT;

class TOLVAN_API CIMChatDlg : public CChatWindowBase, public IAVEventSink {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_CHAT_DIALOG };
  CIMChatDlg(int64_t peerId, CWnd* pParent = nullptr);
  ~CIMChatDlg() override;

  // What the manager hands over after creation (each setter only stores).
  void SetSystemChat(ISystemChat* chat) { m_pSystemChat = chat; }
  void SetMsgtoIM(IMsgtoIM* core) { m_pMsgtoIM = core; }
  void SetAVChatControl(CAVChatControl* control) { m_pAVControl = control; }
  void SetShowOtherDlg(IShowOtherDlg* show) { m_pShowOther = show; }

  int64_t GetPeerId() const { return m_i64PeerId; }

  // Receiving (the manager calls these).
  // Shows a message (own: one the user sent) and writes it to the history.
  void ResolveTextInfo(_STRU_TEXT_CHAT* record, bool own);
  void OnRecvShake();
  void OnRecvTyping();
  // The typing notice gives way to the presence (his message came, his
  // presence changed, or 5 seconds passed without a new notice).
  void EndPeerTyping();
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
  // The program ends: ends what the window runs, asking nothing.
  void ShutDown();

  // What tests read besides the views and bars.
  CNotifyStatic& GetNoticePanel() { return m_notice; }
  CChatSideDlg* GetSidePanel() const { return m_pSide; }
  CScreenCaptureWnd* GetCaptureWnd() const { return m_pCapture; }  // null until the first screenshot
  // The font timer has put the saved font and effect on the input.
  bool IsSavedFontApplied() const { return m_bSavedFontApplied; }

  // IChatToolBarSink (the font, emoticon, picture and effect buttons as the
  // base does them)
  void OnShakeWndBtnChecked() override;
  void OnCutScreenBtnChecked() override;
  void OnMsgRecordBtnChecked() override;
  void OnFormulaBtnChecked() override;

  // IAVEventSink
  void OnFileTransEvent(uint8_t code, const char* path) override;
  void OnAudioEvent(uint8_t code, const char* text) override;
  void OnVideoEvent(uint8_t code, const char* text) override;

  // IFaceEvent
  void OnFaceLBtnChecked() override;

  // IHtmlCtrlWndSink (the loading, font and key parts as the base does them)
  long JsFuncCall(CStringArray& args) override;
  bool OnAcceptDropFile(int index, const char* path) override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnMove(int x, int y);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnBtnSendClicked();
  afx_msg void OnNameClicked();
  afx_msg void OnStatusButton();
  afx_msg void OnMapButton();

 private:
  enum { TYPING_TIMER = 3, FONT_TIMER = 4, LENGTH_TIMER = 5 };
  // The window's own menus (the send-key and effect menus are the base's).
  enum { MENU_FILE, MENU_AUDIO, MENU_VIDEO, MENU_STATUS, MENU_REPLY, MENU_COUNT };

  // What the base asks of the window.
  void RectifyChildWnd(int width, int height) override;
  CWnd* SidePanel() const override;
  int SidePanelWidth() const override;
  void SendInput() override { OnBtnSendChecked(); }
  void OnInputTyped() override { SendTypingNotice(); }
  bool ShakeRaises() const override { return true; }
  void FlashChatWnd();

  // Set-up and layout (CIMChatDlg.cpp).
  void LoadMenus();
  void SkinControls();
  void OnFullChildItem();
  // The peer's history in the side panel (opened first when hidden).
  void ShowHistoryPage();
  // "sound\call.wav" beside the library, without waiting.
  void PlayRing();
  LRESULT OnSplitButtonDown(WPARAM wParam, LPARAM lParam);
  // ChatDlgFiles.cpp: the received-file block, its icon, the folder dialog.
  void ShowReceivedFile(const char* path);
  bool SaveFileIcon(const char* path, std::string& iconPath);
  void OnFileSettings();

  // Sending (ChatDlgSend.cpp).
  void SendTypingNotice();
  // The input's length against the send limit, beside the buttons.
  void ShowSendLength();
  void OnQuickReply(UINT id);

  // Tool-bar actions (ChatDlgTools.cpp).
  void ApplySavedFont();
  void OnEffectCommand(UINT id);
  const std::string& CreateCustomImagesDir();
  // ChatDlgCapture.cpp: the screenshot.
  LRESULT OnPasteCapture();
  std::string SaveScreenPic(HBITMAP bitmap);

  const int64_t m_i64PeerId;
  std::string m_strPeerName;
  bool m_bSavedFontApplied = false;

  ISystemChat* m_pSystemChat = nullptr;
  IMsgtoIM* m_pMsgtoIM = nullptr;
  CAVChatControl* m_pAVControl = nullptr;

  CChatSideDlg* m_pSide = nullptr;
  CFileTransSetDlg* m_pFileSetDlg = nullptr;  // the receive-folder dialog, made on first use
  CScreenCaptureWnd* m_pCapture = nullptr;    // made on the first screenshot, then reused
  CSkinStatic m_mood, m_typing;
  CNotifyStatic m_notice;  // hidden until a notice is shown; its close mark hides it again
  CStatic m_length;
  bool m_bLengthShown = false;
  bool m_bLengthOver = false;
  int m_nLengthChars = -1;  // the input's characters when last counted

  std::string m_strCustomImagesDir;  // made on first use
  long long m_llLastShake = 0;
  CMenu m_menus[MENU_COUNT];
};
