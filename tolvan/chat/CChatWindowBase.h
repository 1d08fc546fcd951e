// What the one-to-one and the group chat window have in common: the face,
// the name static, the input and message views, the font bar and tool bar,
// the emoticon picker, the send-key and effect menus, the advert picture and
// text strip, the side panel's toggle and the window's own shake. Each window
// adds its own panel, side panel and layout; the controls shared here have
// the same ids in both templates.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "CChatToolBarDlg.h"
#include "CFontBarDlg.h"
#include "CPesionalFace.h"
#include "CSkinStatic.h"
#include "CToolTipStaticCtrl.h"
#include "IChatToolBarSink.h"
#include "IFaceEvent.h"
#include "IHtmlCtrlWndSink.h"
#include "TolvanApi.h"

class CGifCtrl;
class CHtmlCtrl;
class CHtmlCtrlWnd;
class ICustomFileControl;
class IFilterText;
class IShowOtherDlg;

class TOLVAN_API CChatWindowBase : public CDialog,
                                   public IChatToolBarSink,
                                   public IHtmlCtrlWndSink,
                                   public IFaceEvent {
  DECLARE_MESSAGE_MAP()
 public:
  ~CChatWindowBase() override;

  // Creation under the chat library's resources; 0 when the parent has no window.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override;
  // What the manager hands over after creation (each setter only stores).
  void SetParentWnd(CWnd* manager) { m_pManager = manager; }
  void SetCustomFile(ICustomFileControl* custom) { m_pCustomFile = custom; }
  void SetFilterText(IFilterText* filter) { m_pFilter = filter; }
  virtual void OnOk() {}
  // A message sent from this window did not go (reason as the protocol
  // core gives it): a tip says why, and its text goes back into the input.
  virtual void ShowNotSent(int reason, const char* text);

  // What tests read: the views and bars.
  CHtmlCtrlWnd* GetInputView() const { return m_pInputView; }
  CHtmlCtrlWnd* GetMessageView() const { return m_pMessageView; }
  CFontBarDlg& GetFontBar() { return m_fontBar; }
  CChatToolBarDlg& GetToolBar() { return m_toolBar; }
  // The tool bar's 特效 menu, its current effect checked.
  CMenu* GetEffectPopup() const { return m_effectMenu.GetSubMenu(0); }
  CDialog* GetPicker() { return m_pPicker; }  // null until the emoticon button is first pressed
  bool IsSideHidden() const { return m_bSideHidden; }
  // The window shakes (sent or received) and has not come to rest yet.
  bool IsShaking() const { return m_bShaking; }
  int GetLoadedViewCount() const { return m_nLoadedViews; }

  // IChatToolBarSink: the parts both windows do alike.
  void OnFontBtnChecked(int show) override;
  void OnExpressionBtnChecked() override;
  void OnSendPicBtnChecked() override;
  void OnMusicBtnChecked() override {}
  void OnFontEffectBnClicked() override;

  // IHtmlCtrlWndSink
  // A new window comes into view once both of its views have loaded.
  bool OnNavigateComplete(HWND view, bool ok) override;
  bool OnFontSet() override;
  // The editor's keys: send or close as the send-key setting says.
  bool OnBeforeEdit(MSG* msg) override;

  // IFaceEvent: only the left click does something (each window its own).
  void OnFaceRBtnChecked() override {}
  void OnFaceMouseStick() override {}
  void OnFaceMouseLeave() override {}

 protected:
  // windowName names the window in log lines.
  CChatWindowBase(UINT templateId, int toolBarMode, const char* windowName, CWnd* pParent);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  // The side panel comes and goes while the chat area keeps its width.
  afx_msg void OnBtnSpliterChecked();

  // What each window has of its own.
  virtual void RectifyChildWnd(int width, int height) = 0;
  virtual CWnd* SidePanel() const = 0;  // null before it exists
  virtual int SidePanelWidth() const = 0;
  // The send through the window's own facade (the keys' and menus' send).
  virtual void SendInput() = 0;
  // The user typed into the input (a key the editor keeps).
  virtual void OnInputTyped() {}
  // Whether the shake brings the window to the top.
  virtual bool ShakeRaises() const { return false; }

  // Set-up pieces.
  void LoadWindowIcon(int iconId);
  // The input and message views (drops on the message view when allowed)
  // and the safety tip.
  void CreateViews(bool messageDrop);
  void CreateFace(bool withDefaultFace);
  void CreateBars();
  // The advert picture control and the text strip with the text adverts of
  // one advert place; both hidden for users whose level shows no adverts.
  void CreateAdvertPicture();
  void FillAdvertText(int place);
  void ShowAdvert(int place);
  // The whole client area laid out again.
  void Relayout();

  CHtmlCtrl* Input() const;
  CHtmlCtrl* Messages() const;
  // A tip line in the message view (kind 0, 1 or 2).
  void Tip(int kind, const char* text);
  // The message view's width kept while the side panel's width changes.
  void OnResizeWidth();
  // The client area made the width given, inside the screen's work area.
  void SetClientWidth(int width);
  LRESULT OnFontSetChange();
  LRESULT OnEmoticonPicked(WPARAM wParam);
  // The send button's menu of send keys, with the current key checked.
  void PopSendKeyMenu();
  void OnSendKey(UINT id);
  // A text effect on the input and the tool bar's caption (0 none, 1 to 3).
  void ApplyEffect(int effect);
  // The 特效 menu, loaded with 特效:无 checked; the check put on an effect.
  void LoadEffectMenu();
  void MarkEffect(int effect);
  static int EffectOf(UINT id);
  void StartShake();
  void StopShake();
  // The views, the advert picture and the picker deleted (the windows'
  // destructors call it before their window goes).
  void DeleteParts();

  static int SendKey();

  const char* const m_pszWindowName;
  HICON m_hIcon = nullptr;
  bool m_bSideHidden = false;
  CWnd* m_pManager = nullptr;
  std::string m_strModuleFolder;
  int m_nLoadedViews = 0;

  IShowOtherDlg* m_pShowOther = nullptr;
  ICustomFileControl* m_pCustomFile = nullptr;
  IFilterText* m_pFilter = nullptr;

  CChatToolBarDlg m_toolBar;
  CPesionalFace m_face;
  CDialog* m_pPicker = nullptr;  // the emoticon library's picker, made on first use
  CFontBarDlg m_fontBar;
  CSkinStatic m_name;
  CHtmlCtrlWnd* m_pInputView = nullptr;
  CHtmlCtrlWnd* m_pMessageView = nullptr;
  CGifCtrl* m_pAdvert = nullptr;
  CToolTipStaticCtrl m_advertText;
  CMenu m_sendKeyMenu, m_effectMenu;

 private:
  enum { SHAKE_TIMER = 2 };
  void ShakeStep();
  void ActOnKey(int action);

  int m_nShakeStep = 0;  // this window's own step (one shared counter would mix two shakes)
  bool m_bShaking = false;
};
