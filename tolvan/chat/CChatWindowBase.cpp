/*
 * Builds and runs the parts that both chat windows share. It provides set-up helpers that the
 * derived window calls to make the views, face, bars and adverts. OnSize calls the derived
 * RectifyChildWnd on each size change. The tool-bar sink drives the font bar, the emoticon picker,
 * picture insertion and the effect menu. The send-key setting is read from the current user's chat
 * configuration in PreTranslateMessage and in the editor hook. This window's shake is driven by a
 * timer. The side panel's width comes from the derived class, and WM_SIDE_RESIZED keeps the
 * message view's width while that panel changes.
 */
#include "CChatWindowBase.h"

#include "CGifCtrl.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "ChatLayout.h"
#include "ChatMessages.h"
#include "ChatRules.h"
#include "ChatTexts.h"
#include "ChatWindowParts.h"
#include "Dunmark.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"
#include "../res/tolvan_resource.h"

namespace {

// The high bit tells whether the key is down right now, not as of the message being handled.
bool Down(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

const char* EffectName(int effect) {
  switch (effect) {
    case 1: return TXT_EFFECT_SHADOW;
    case 2: return TXT_EFFECT_WATERCOLOUR;
    case 3: return TXT_EFFECT_EMBOSS;
    default: return TXT_EFFECT_NONE;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CChatWindowBase, CDialog)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_CHAT_SIDE_TOGGLE, OnBtnSpliterChecked)
END_MESSAGE_MAP()

CChatWindowBase::CChatWindowBase(UINT templateId, int toolBarMode, const char* windowName, CWnd* pParent)
    : CDialog(templateId, pParent), m_pszWindowName(windowName), m_toolBar(toolBarMode, nullptr), m_fontBar(nullptr) {}

// DeleteParts nulls each pointer. When a derived destructor has already called it, this second
// call therefore finds nothing left to delete.
CChatWindowBase::~CChatWindowBase() {
  DeleteParts();
  if (GetSafeHwnd()) DestroyWindow();
}

void CChatWindowBase::DeleteParts() {
  // Each view's window is destroyed before its object is deleted, and then the pointer is cleared.
  for (CHtmlCtrlWnd** view : {&m_pInputView, &m_pMessageView}) {
    if (!*view) continue;
    if ((*view)->GetSafeHwnd()) (*view)->DestroyWindow();
    delete *view;
    *view = nullptr;
  }
  delete m_pAdvert;
  m_pAdvert = nullptr;
  chatparts::DeletePicker(m_pPicker);
}

BOOL CChatWindowBase::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  // Without a parent window nothing is created. While the scope lives, the dialog template is
  // looked up in the chat library's module.
  if (!pParentWnd || !pParentWnd->GetSafeHwnd()) return FALSE;
  CAfxResourceScope tolvan(TolvanModule());
  return CDialog::Create(nIDTemplate, pParentWnd);
}

CHtmlCtrl* CChatWindowBase::Input() const { return m_pInputView ? m_pInputView->GetHtmlCtrl() : nullptr; }
CHtmlCtrl* CChatWindowBase::Messages() const { return m_pMessageView ? m_pMessageView->GetHtmlCtrl() : nullptr; }

void CChatWindowBase::Tip(int kind, const char* text) {
  if (CHtmlCtrl* view = Messages()) view->AddTipString(static_cast<BYTE>(kind), text, 0xFFFFFF);
}

void CChatWindowBase::ShowNotSent(int reason, const char* text) {
  // The tip comes first. The unsent text then goes back into the input; a null text inserts an
  // empty string.
  Tip(1, chat::NotSentTip(reason).c_str());
  if (CHtmlCtrl* input = Input()) input->InsertString(text ? text : "");
}

// ---- set-up ----

void CChatWindowBase::LoadWindowIcon(int iconId) {
  // The icon is loaded from the chat module and set as both the large and the small icon.
  m_hIcon = static_cast<HICON>(::LoadImageA(TolvanModule(), MAKEINTRESOURCEA(iconId), IMAGE_ICON, 0, 0, 0));
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
}

void CChatWindowBase::CreateViews(bool messageDrop) {
  // The input view always takes drops; the message view takes them only when messageDrop is set.
  // The safety tip needs the message view, so it comes after both views exist.
  m_pInputView = chatparts::CreateView(this, this, m_strModuleFolder, "%s\\CSS\\ChatIn.html", true);
  m_pMessageView = chatparts::CreateView(this, this, m_strModuleFolder, "%s\\CSS\\ChatOut.html", messageDrop);
  Tip(1, TXT_SAFETY_TIP);
}

void CChatWindowBase::CreateFace(bool withDefaultFace) {
  m_face.SetProgramFolder(m_strModuleFolder.c_str());
  m_face.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this, IDC_CHAT_FACE);
  if (withDefaultFace) m_face.SetStandadFace(0);
  m_face.SetFaceEventSink(this);
}

void CChatWindowBase::CreateBars() {
  m_fontBar.Create(CFontBarDlg::IDD, this);
  // The sink is set before the tool bar's window is created.
  m_toolBar.SetToolBarSink(this);
  m_toolBar.Create(CChatToolBarDlg::IDD, this);
}

void CChatWindowBase::CreateAdvertPicture() {
  m_pAdvert = new CGifCtrl;
  m_pAdvert->Create(CRect(0, 0, 0, 0), this, IDC_CHAT_ADVERT);
}

void CChatWindowBase::FillAdvertText(int place) {
  // Only text adverts of the given place are added; picture adverts are skipped. The strip plays
  // even when it is then hidden, which happens when there is no current user or the user's level
  // has advert level 0.
  m_advertText.SubclassDlgItem(IDC_CHAT_ADVERT_TEXT, this);
  CCurrentUser* user = TolvanCurrentUser();
  if (user) {
    CAdvertDownloadInfo* list = user->GetAdvertDownloadInfo();
    for (int i = 0; i < list->Size(); ++i) {
      tagAdvertDownload* a = list->GetAdvert(i);
      if (a && a->nKind == place && !a->bPicture)
        m_advertText.AddAdvertInfo(a->strText.c_str(), a->strName.c_str(), a->strLink.c_str());
    }
  }
  m_advertText.Play();
  if (!user || user->GetIMUserLevel()->GetLevelAD() == 0) m_advertText.ShowWindow(SW_HIDE);
}

void CChatWindowBase::ShowAdvert(int place) { chatparts::ShowPictureAdverts(m_pAdvert, m_strModuleFolder, place); }

// ---- views ----

bool CChatWindowBase::OnNavigateComplete(HWND view, bool ok) {
  // The helper counts loaded views in m_nLoadedViews and lays the window out through the lambda,
  // which calls the derived RectifyChildWnd.
  chatparts::OnViewLoaded(*this, m_pszWindowName, m_pInputView, view, ok, m_nLoadedViews,
                          [this](int width, int height) { RectifyChildWnd(width, height); });
  return true;
}

bool CChatWindowBase::OnFontSet() {
  // A font request from the editor opens the font bar.
  OnFontBtnChecked(SW_SHOW);
  return true;
}

// ---- layout and the side panel ----

void CChatWindowBase::Relayout() {
  CRect rc;
  GetClientRect(&rc);
  RectifyChildWnd(rc.Width(), rc.Height());
}

void CChatWindowBase::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // A minimized window reports zero sizes, so the layout is skipped rather than squeezing every
  // child.
  if (nType != SIZE_MINIMIZED) RectifyChildWnd(cx, cy);
}

void CChatWindowBase::OnGetMinMaxInfo(MINMAXINFO* info) {
  // The minimum width depends on whether the side panel is hidden and on its current width.
  info->ptMinTrackSize.x = chat::MinTrackWidth(m_bSideHidden, SidePanelWidth());
  info->ptMinTrackSize.y = chat::kMinTrackHeight;
}

// The client area becomes the width given (its height kept). A window that
// would then reach past the right edge of its screen's work area moves left
// as it widens, so its close box stays on the screen.
void CChatWindowBase::SetClientWidth(int width) {
  CRect client, window;
  GetClientRect(&client);
  GetWindowRect(&window);
  // The frame is the difference between window and client size. Example: a 500-wide window with a
  // 484-wide client gives frameW 16, so a width of 700 asks for a 716-wide window.
  const int frameW = window.Width() - client.Width(), frameH = window.Height() - client.Height();
  const int windowWidth = width + frameW;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  int left = window.left;
  // If the monitor cannot be queried, the window keeps its left edge.
  if (::GetMonitorInfoA(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor))
    left = chat::LeftWithinWorkArea(window.left, windowWidth, monitor.rcWork.left, monitor.rcWork.right);
  // SWP_NOMOVE is used when the left edge did not change, so only the size changes.
  SetWindowPos(nullptr, left, window.top, windowWidth, client.Height() + frameH,
               SWP_NOZORDER | (left == window.left ? SWP_NOMOVE : 0));
}

void CChatWindowBase::OnResizeWidth() {
  if (!m_pMessageView || !m_pMessageView->GetSafeHwnd() || !SidePanel()) return;
  CRect view;
  m_pMessageView->GetClientRect(&view);
  // The side panel's width, plus the message view's current width, plus a 15-pixel margin.
  // Example: panel 168 and view 400 give a client width of 583.
  SetClientWidth(SidePanelWidth() + view.Width() + 15);
  Invalidate();
}

void CChatWindowBase::OnBtnSpliterChecked() {
  m_bSideHidden = !m_bSideHidden;
  CWnd* side = SidePanel();
  if (!m_pMessageView || !side || !side->GetSafeHwnd()) return;
  CRect view, panel;
  m_pMessageView->GetClientRect(&view);
  side->GetClientRect(&panel);
  ::CheckDlgButton(m_hWnd, IDC_CHAT_SIDE_TOGGLE, m_bSideHidden ? BST_CHECKED : BST_UNCHECKED);
  // Hidden: view plus 10. Shown: view plus panel plus 15. With a view of 400 and a panel of 168,
  // that is 410 or 583. Relayout then places the children in the new width.
  SetClientWidth(m_bSideHidden ? view.Width() + 10 : view.Width() + panel.Width() + 15);
  Relayout();
}

// ---- tool bar ----

void CChatWindowBase::OnFontBtnChecked(int show) {
  // show is SW_SHOW or SW_HIDE. The relayout gives the bar's space to the other children or takes
  // it back.
  if (m_fontBar.GetSafeHwnd()) m_fontBar.ShowWindow(show);
  Relayout();
}

LRESULT CChatWindowBase::OnFontSetChange() {
  // The font bar's choice goes to the input editor and is then saved.
  chatparts::ApplyFontBar(Input(), m_fontBar);
  chatparts::SaveFontBar(m_fontBar);
  return 0;
}

// The emoticon picker of the emoticon library, placed above the tool bar.
void CChatWindowBase::OnExpressionBtnChecked() {
  CCurrentUser* user = TolvanCurrentUser();
  if (!user) return;
  // The picker is keyed by this user's id text. Nothing happens without a current user or their
  // primary info.
  if (CUserPrimaryInfo* own = user->GetUserInfo()->GetUserPrimaryInfo())
    chatparts::ShowEmoticonPicker(m_pPicker, this, m_toolBar, own->GetUserIdText());
}

LRESULT CChatWindowBase::OnEmoticonPicked(WPARAM wParam) {
  chatparts::OnEmoticonPicked(m_pPicker, wParam, Input());
  return 0;
}

void CChatWindowBase::OnSendPicBtnChecked() {
  char file[MAX_PATH];
  if (!chatparts::AskPictureFile(m_hWnd, file)) return;
  if (CHtmlCtrl* input = Input()) input->InsertImage(file);
}

int CChatWindowBase::EffectOf(UINT id) {
  // Any other command id maps to 0, meaning no effect.
  return id == ID_EFFECT_SHADOW ? 1 : id == ID_EFFECT_WATERCOLOUR ? 2 : id == ID_EFFECT_EMBOSS ? 3 : 0;
}

void CChatWindowBase::LoadEffectMenu() {
  m_effectMenu.LoadMenu(IDR_MENU_EFFECT);
  MarkEffect(0);
}

void CChatWindowBase::MarkEffect(int effect) {
  const UINT items[] = {ID_EFFECT_NONE, ID_EFFECT_SHADOW, ID_EFFECT_WATERCOLOUR, ID_EFFECT_EMBOSS};
  // The items follow the effect numbers, so effect i checks items[i]. An effect outside 0 to 3
  // leaves all four unchecked.
  if (CMenu* popup = GetEffectPopup())
    for (int i = 0; i < 4; ++i)
      popup->CheckMenuItem(items[i], MF_BYCOMMAND | (i == effect ? MF_CHECKED : MF_UNCHECKED));
}

void CChatWindowBase::ApplyEffect(int effect) {
  m_toolBar.SetEffectText(EffectName(effect));
  MarkEffect(effect);
  if (CHtmlCtrl* input = Input()) input->SetEditEffect(static_cast<uint8_t>(effect));
}

void CChatWindowBase::OnFontEffectBnClicked() { chatparts::PopMenuAtCursor(m_effectMenu, m_hWnd); }

// ---- the shake: this window only ----

void CChatWindowBase::StartShake() {
  // ShakeStartStep picks the starting step from whether a shake is already under way. The timer
  // then fires every 10 ms.
  m_nShakeStep = chat::ShakeStartStep(m_bShaking, m_nShakeStep);
  m_bShaking = true;
  SetTimer(SHAKE_TIMER, 10, nullptr);
}

void CChatWindowBase::StopShake() {
  m_bShaking = false;
  KillTimer(SHAKE_TIMER);
}

// One step of this window's shake: 4 pixels left, up, right or down.
void CChatWindowBase::ShakeStep() {
  CRect rc;
  GetWindowRect(&rc);
  // With ShakeRaises the window is also brought to the top on each step, still without being
  // activated.
  chat::tagShakeStep step = chat::ShakeStep(m_nShakeStep);
  if (ShakeRaises())
    SetWindowPos(&CWnd::wndTop, rc.left + step.dx, rc.top + step.dy, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  else
    SetWindowPos(nullptr, rc.left + step.dx, rc.top + step.dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // After kShakeSteps steps the counter resets and the timer stops, so the next shake starts from
  // step 0.
  if (++m_nShakeStep >= chat::kShakeSteps) {
    m_nShakeStep = 0;
    m_bShaking = false;
    KillTimer(SHAKE_TIMER);
  }
}

void CChatWindowBase::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == SHAKE_TIMER) ShakeStep();
  else CDialog::OnTimer(nIDEvent);
}

// ---- keys and menus ----

int CChatWindowBase::SendKey() {
  CCurrentUser* user = TolvanCurrentUser();
  // Without a current user this returns 0. OnSendKey stores 1 for Enter and 2 for Ctrl+Enter.
  return user ? user->GetConfig()->get_moChatCfg()->get_mbyTCSendShotCutStyle() : 0;
}

void CChatWindowBase::PopSendKeyMenu() {
  HMENU sub = m_sendKeyMenu.GetSafeHmenu() ? ::GetSubMenu(m_sendKeyMenu.GetSafeHmenu(), 0) : nullptr;
  int key = SendKey();
  if (sub) {
    ::CheckMenuItem(sub, ID_SENDKEY_ENTER, MF_BYCOMMAND | MF_UNCHECKED);
    ::CheckMenuItem(sub, ID_SENDKEY_CTRL_ENTER, MF_BYCOMMAND | MF_UNCHECKED);
    // Any other stored value leaves both items unchecked.
    if (key == 1 || key == 2)
      ::CheckMenuRadioItem(sub, ID_SENDKEY_ENTER, ID_SENDKEY_CTRL_ENTER,
                           key == 1 ? ID_SENDKEY_ENTER : ID_SENDKEY_CTRL_ENTER, MF_BYCOMMAND);
  }
  chatparts::PopMenuAtCursor(m_sendKeyMenu, m_hWnd);
}

void CChatWindowBase::OnSendKey(UINT id) {
  if (CCurrentUser* user = TolvanCurrentUser())
    user->GetConfig()->get_moChatCfg()->set_mbyTCSendShotCutStyle(id == ID_SENDKEY_ENTER ? 1 : 2);
  HMENU sub = m_sendKeyMenu.GetSafeHmenu() ? ::GetSubMenu(m_sendKeyMenu.GetSafeHmenu(), 0) : nullptr;
  if (sub) ::CheckMenuRadioItem(sub, ID_SENDKEY_ENTER, ID_SENDKEY_CTRL_ENTER, id, MF_BYCOMMAND);
}

void CChatWindowBase::ActOnKey(int action) {
  if (action == chat::KEY_SEND) SendInput();
  else if (action == chat::KEY_CLOSE) OnCancel();
}

BOOL CChatWindowBase::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN &&
      chat::DialogKey(true, static_cast<unsigned>(pMsg->wParam), SendKey(), Down(VK_CONTROL)) == chat::KEY_SEND) {
    SendInput();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

bool CChatWindowBase::OnBeforeEdit(MSG* msg) {
  if (!msg) return false;
  bool handled = false;
  chat::EKeyAction action =
      chat::EditorKey(msg->message, static_cast<unsigned>(msg->wParam), static_cast<uint32_t>(msg->lParam),
                      SendKey(), Down(VK_CONTROL), (::GetKeyState(VK_MENU) & 0x8000) != 0, handled);
  // The action is carried out before the handled flag is checked. A key that is not handled counts
  // as typing and is left for the editor, which is why false is returned.
  ActOnKey(action);
  if (handled) return true;
  OnInputTyped();
  return false;
}

LRESULT CChatWindowBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_FONT_CHANGED: return OnFontSetChange();
    // The side panel posts WM_SIDE_RESIZED whenever it changes which page it shows.
    case WM_SIDE_RESIZED: OnResizeWidth(); return 0;
    case WM_EMOTICON_PICKED:
      // Other wParam values fall through to the default processing.
      if (wParam == 0 || wParam == 1) return OnEmoticonPicked(wParam);
      break;
    default: break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
