// The group chat window: set-up, layout, window messages, tool-bar actions,
// adverts and closing. Sending and showing are in CommentDlgSend.cpp, the
// member list in CommentDlgMembers.cpp.
#include "CIMCommentDlg.h"

#include "CGifCtrl.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "ChatMessages.h"
#include "ChatRules.h"
#include "ChatTexts.h"
#include "ChatWindowParts.h"
#include "Dunmark.h"
#include "ICustomFileControl.h"
#include "IShowOtherDlg.h"
#include "OrnalSkin.h"
#include "Scrivel.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

namespace {

CCommunity* Group(int64_t id) {
  CCurrentUser* user = TolvanCurrentUser();
  return user ? user->GetCommunityByID(static_cast<int32_t>(id)) : nullptr;
}

int SendKey() {
  CCurrentUser* user = TolvanCurrentUser();
  return user ? user->GetConfig()->get_moChatCfg()->get_mbyTCSendShotCutStyle() : 0;
}

bool Down(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

const char* EffectName(UINT id) {
  switch (id) {
    case ID_EFFECT_SHADOW: return TXT_EFFECT_SHADOW;
    case ID_EFFECT_WATERCOLOUR: return TXT_EFFECT_WATERCOLOUR;
    case ID_EFFECT_EMBOSS: return TXT_EFFECT_EMBOSS;
    default: return TXT_EFFECT_NONE;
  }
}

const int kSideHiddenWidth = -5;

}  // namespace

BEGIN_MESSAGE_MAP(CIMCommentDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_COMMENT_SEND, OnBtnSendClicked)
  ON_BN_CLICKED(IDC_COMMENT_SIDE_TOGGLE, OnBtnSpliterChecked)
  ON_STN_CLICKED(IDC_COMMENT_NAME, OnStnClickedStaticUser)
END_MESSAGE_MAP()

CIMCommentDlg::CIMCommentDlg(int64_t groupId, CWnd* pParent)
    : CDialog(IDD, pParent), m_i64GroupId(groupId), m_side(nullptr), m_toolBar(2, nullptr), m_fontBar(nullptr) {
  m_side.SetGroupId(static_cast<long>(groupId));
}

CIMCommentDlg::~CIMCommentDlg() {
  for (CHtmlCtrlWnd** view : {&m_pInputView, &m_pMessageView}) {
    if (!*view) continue;
    if ((*view)->GetSafeHwnd()) (*view)->DestroyWindow();
    delete *view;
    *view = nullptr;
  }
  delete m_pAdvert;
  m_pAdvert = nullptr;
  chatparts::DeletePicker(m_pPicker);
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CIMCommentDlg::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (!pParentWnd || !pParentWnd->GetSafeHwnd()) return FALSE;
  CAfxResourceScope tolvan(TolvanModule());
  return CDialog::Create(nIDTemplate, pParentWnd);
}

void CIMCommentDlg::SetShowOtherDlg(IShowOtherDlg* show) {
  m_pShowOther = show;
  m_side.SetShowOtherDlg(show);
}

CHtmlCtrl* CIMCommentDlg::Input() const { return m_pInputView ? m_pInputView->GetHtmlCtrl() : nullptr; }
CHtmlCtrl* CIMCommentDlg::Messages() const { return m_pMessageView ? m_pMessageView->GetHtmlCtrl() : nullptr; }

void CIMCommentDlg::Tip(int kind, const char* text) {
  if (CHtmlCtrl* view = Messages()) view->AddTipString(static_cast<BYTE>(kind), text, 0xFFFFFF);
}

void CIMCommentDlg::InsertTipString(const char* text) { Tip(1, text); }

void CIMCommentDlg::CreateViews() {
  m_pInputView = chatparts::CreateView(this, this, m_strModuleFolder, "%s\\CSS\\ChatIn.html", true);
  m_pMessageView = chatparts::CreateView(this, this, m_strModuleFolder, "%s\\CSS\\ChatOut.html", false);
  Tip(1, TXT_SAFETY_TIP);
}

BOOL CIMCommentDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_strModuleFolder = TolvanFolder();
  m_hIcon = static_cast<HICON>(::LoadImageA(TolvanModule(), MAKEINTRESOURCEA(IDI_COMMENT), IMAGE_ICON, 0, 0, 0));
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  m_sendKeyMenu.LoadMenu(IDR_MENU_SENDKEY);
  CreateViews();
  m_side.Create(CCommentSideDlg::IDD, this);
  m_effectMenu.LoadMenu(IDR_MENU_EFFECT);

  m_face.SetProgramFolder(m_strModuleFolder.c_str());
  m_face.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this,
                IDC_COMMENT_FACE);
  m_face.SetStandadFace(0);
  m_face.SetFaceEventSink(this);
  m_fontBar.Create(CFontBarDlg::IDD, this);
  m_toolBar.SetToolBarSink(this);
  m_toolBar.Create(CChatToolBarDlg::IDD, this);

  m_pAdvert = new CGifCtrl;
  m_pAdvert->Create(CRect(0, 0, 0, 0), this, IDC_COMMENT_ADVERT);
  ShowAdvert();
  m_advertText.SubclassDlgItem(IDC_COMMENT_ADVERT_TEXT, this);
  CCurrentUser* user = TolvanCurrentUser();
  if (user) {
    CAdvertDownloadInfo* list = user->GetAdvertDownloadInfo();
    for (int i = 0; i < list->Size(); ++i) {
      tagAdvertDownload* a = list->GetAdvert(i);
      if (a && a->nKind == 2 && !a->bPicture)
        m_advertText.AddAdvertInfo(a->strText.c_str(), a->strName.c_str(), a->strLink.c_str());
    }
  }
  m_advertText.Play();
  if (!user || user->GetIMUserLevel()->GetLevelAD() == 0) m_advertText.ShowWindow(SW_HIDE);

  m_name.SubclassDlgItem(IDC_COMMENT_NAME, this);
  m_intro.SubclassDlgItem(IDC_COMMENT_INTRO, this);
  SkinControls();
  ::PostMessageA(m_hWnd, WM_FONT_CHANGED, 0, 0);
  ::PostMessageA(m_hWnd, WM_FILL_MEMBERS, 0, 0);

  RectifyChildWnd(600, 490);
  SetWindowPos(nullptr, 0, 0, 600, 490, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
  CenterWindow(CWnd::GetDesktopWindow());
  return TRUE;
}

void CIMCommentDlg::SkinControls() {
  dsSkinWindowEx(m_hWnd, 100, "chatdialog", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_COMMENT_ADVERT_TEXT), 106, nullptr, 0);
  const struct { int id, kind; const char* skin; } skins[] = {
      {IDC_COMMENT_SEND, 123, "splitbutton_send"},      {IDCANCEL, 103, "splitbutton_close"},
      {IDC_COMMENT_NAME, 106, "UserNamelink"},          {IDC_COMMENT_INTRO, 106, "UserNamelink"},
      {IDC_COMMENT_SIDE_TOGGLE, 104, "chatsplitebtn"},  {IDC_COMMENT_ADVERT_TEXT, 106, "Emotelink"},
      {IDC_COMMENT_SMS, 103, nullptr},                  {IDC_COMMENT_SPACE, 103, "chatbtncomspace"},
      {IDC_COMMENT_ALBUM, 103, "chatbtncompicture"},
  };
  for (const auto& s : skins) dsSkinWindowEx(::GetDlgItem(m_hWnd, s.id), s.kind, s.skin, 0);
}

void CIMCommentDlg::ShowAdvert() { chatparts::ShowPictureAdverts(m_pAdvert, m_strModuleFolder, 6); }

// A new window comes into view once both of its views have loaded.
bool CIMCommentDlg::OnNavigateComplete(HWND view, bool ok) {
  chatparts::OnViewLoaded(*this, "group window", m_pInputView, view, ok, m_nLoadedViews,
                          [this](int width, int height) { RectifyChildWnd(width, height); });
  return true;
}

bool CIMCommentDlg::OnFontSet() {
  OnFontBtnChecked(SW_SHOW);
  return true;
}

void CIMCommentDlg::OnFaceLBtnChecked() {
  if (m_pShowOther) m_pShowOther->ShowGroupInfo(static_cast<int32_t>(m_i64GroupId));
}

void CIMCommentDlg::OnStnClickedStaticUser() { OnFaceLBtnChecked(); }

void CIMCommentDlg::UpdateCommentInfo() {
  CCommunity* group = Group(m_i64GroupId);
  if (!group) return;
  m_name.SetWindowText(group->GetName().c_str(), true);
  m_intro.SetWindowText(group->GetBriefIntroduction().c_str(), true);
  m_side.UpdateBulletin();
  RefreshMembers();  // roles may have changed with the data
}

void CIMCommentDlg::RectifyChildWnd(int W, int H) {
  if (!m_toolBar.GetSafeHwnd()) return;
  int S = m_bSideHidden ? kSideHiddenWidth : m_side.GetPanelWidth();
  bool fontBar = m_fontBar.GetSafeHwnd() && m_fontBar.IsWindowVisible();
  int sideWidth = m_side.GetPanelWidth();
  auto at = [](int x, int y, int w = -1, int h = -1) {
    chat::tagBox b;
    b.x = x;
    b.y = y;
    b.w = w;
    b.h = h;
    return b;
  };
  HDWP batch = ::BeginDeferWindowPos(32);
  chatparts::Place(batch, m_name.GetSafeHwnd(), at(72, 10));
  chatparts::Place(batch, m_intro.GetSafeHwnd(), at(72, 26));
  chatparts::Place(batch, ::GetDlgItem(m_hWnd, IDC_COMMENT_SMS), at(70, 45));
  chatparts::Place(batch, m_face.GetSafeHwnd(), at(6, 11, 60, 60));
  chatparts::Place(batch, ::GetDlgItem(m_hWnd, IDC_COMMENT_SPACE), at(80, 43));
  chatparts::Place(batch, ::GetDlgItem(m_hWnd, IDC_COMMENT_ALBUM), at(120, 43));
  chatparts::Place(batch, m_fontBar.GetSafeHwnd(), at(5, H - 178, W - S - 15, 24));
  chatparts::Place(batch, m_toolBar.GetSafeHwnd(), at(5, H - 156, W - S - 15, 24));
  chatparts::Place(batch, ::GetDlgItem(m_hWnd, IDC_COMMENT_SEND), at(W - S - 90, H - 25, 80, 23));
  chatparts::Place(batch, ::GetDlgItem(m_hWnd, IDCANCEL), at(W - S - 175, H - 25, 75, 23));
  if (m_pInputView) chatparts::Place(batch, m_pInputView->GetSafeHwnd(), at(5, H - 132, W - S - 15, 105));
  if (m_pMessageView)
    chatparts::Place(batch, m_pMessageView->GetSafeHwnd(), at(5, 73, W - S - 15, H - (fontBar ? 251 : 229)));
  chatparts::Place(batch, ::GetDlgItem(m_hWnd, IDC_COMMENT_SIDE_TOGGLE),
                   at(m_bSideHidden ? W - 5 : W - S - 10, H / 2 - 50, 5, 135));
  chatparts::Place(batch, m_side.GetSafeHwnd(), at(m_bSideHidden ? W : W - S - 5, 73, sideWidth, H - 100));
  if (m_pAdvert && m_pAdvert->GetSafeHwnd()) {
    CSize picture = m_pAdvert->GetImageSize();
    chatparts::Place(batch, m_pAdvert->GetSafeHwnd(), at(W - picture.cx - 10, 38, picture.cx, picture.cy));
  }
  chatparts::Place(batch, m_advertText.GetSafeHwnd(), at(20, H - 20));
  if (batch) ::EndDeferWindowPos(batch);
  Invalidate();
}

void CIMCommentDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) RectifyChildWnd(cx, cy);
}

void CIMCommentDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  info->ptMinTrackSize.x = chat::MinTrackWidth(m_bSideHidden, m_side.GetPanelWidth());
  info->ptMinTrackSize.y = chat::kMinTrackHeight;
}

void CIMCommentDlg::OnResizeWidth() {
  if (!m_pMessageView || !m_pMessageView->GetSafeHwnd()) return;
  CRect view, client, window;
  m_pMessageView->GetClientRect(&view);
  GetClientRect(&client);
  GetWindowRect(&window);
  int width = m_side.GetPanelWidth() + view.Width() + 15;
  int frameW = window.Width() - client.Width(), frameH = window.Height() - client.Height();
  SetWindowPos(nullptr, 0, 0, width + frameW, client.Height() + frameH, SWP_NOMOVE | SWP_NOZORDER);
  Invalidate();
}

// The side panel comes and goes while the chat area keeps its width.
void CIMCommentDlg::OnBtnSpliterChecked() {
  m_bSideHidden = !m_bSideHidden;
  if (!m_pMessageView || !m_side.GetSafeHwnd()) return;
  CRect view, side, client, window;
  m_pMessageView->GetClientRect(&view);
  m_side.GetClientRect(&side);
  GetClientRect(&client);
  GetWindowRect(&window);
  int width = m_bSideHidden ? view.Width() + 10 : view.Width() + side.Width() + 15;
  ::CheckDlgButton(m_hWnd, IDC_COMMENT_SIDE_TOGGLE, m_bSideHidden ? BST_CHECKED : BST_UNCHECKED);
  int frameW = window.Width() - client.Width(), frameH = window.Height() - client.Height();
  SetWindowPos(nullptr, 0, 0, width + frameW, client.Height() + frameH, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(&client);
  RectifyChildWnd(client.Width(), client.Height());
}

// ---- tool bar ----

void CIMCommentDlg::OnFontBtnChecked(int show) {
  if (m_fontBar.GetSafeHwnd()) m_fontBar.ShowWindow(show);
  CRect rc;
  GetClientRect(&rc);
  RectifyChildWnd(rc.Width(), rc.Height());
}

LRESULT CIMCommentDlg::OnFontSetChange() {
  chatparts::ApplyFontBar(Input(), m_fontBar);
  chatparts::SaveFontBar(m_fontBar);
  return 0;
}

void CIMCommentDlg::OnExpressionBtnChecked() {
  CCurrentUser* user = TolvanCurrentUser();
  if (!user) return;
  chatparts::ShowEmoticonPicker(m_pPicker, this, m_toolBar,
                                user->GetUserInfo()->GetUserPrimaryInfo()->GetUserIdText());
}

LRESULT CIMCommentDlg::OnEmoticonPicked(WPARAM wParam) {
  chatparts::OnEmoticonPicked(m_pPicker, wParam, Input());
  return 0;
}

// The shake moves this window only; nothing is sent to the group.
void CIMCommentDlg::OnShakeWndBtnChecked() {
  m_nShakeStep = 0;
  SetTimer(SHAKE_TIMER, 10, nullptr);
}

void CIMCommentDlg::OnSendPicBtnChecked() {
  char file[MAX_PATH];
  if (chatparts::AskPictureFile(m_hWnd, file))
    if (CHtmlCtrl* input = Input()) input->InsertImage(file);
}

// The group's history in the side panel (opened first when hidden); a
// second press takes it away.
void CIMCommentDlg::OnMsgRecordBtnChecked() {
  if (m_bSideHidden) OnBtnSpliterChecked();
  if (m_side.HasMsgRecordPage()) {
    m_side.HideMsgRecordPage();
    return;
  }
  m_side.ShowMsgRecordPage(m_i64GroupId);
  OnResizeWidth();
}

void CIMCommentDlg::OnFontEffectBnClicked() { chatparts::PopMenuAtCursor(m_effectMenu, m_hWnd); }

void CIMCommentDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != SHAKE_TIMER) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  CRect rc;
  GetWindowRect(&rc);
  chat::tagShakeStep step = chat::ShakeStep(m_nShakeStep);
  SetWindowPos(nullptr, rc.left + step.dx, rc.top + step.dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (++m_nShakeStep >= chat::kShakeSteps) {
    m_nShakeStep = 0;
    KillTimer(SHAKE_TIMER);
  }
}

// ---- keys, menus, messages ----

// The send button keeps its pressed look while its menu is open.
LRESULT CIMCommentDlg::OnSplitButtonDown(WPARAM wParam) {
  HWND button = reinterpret_cast<HWND>(wParam);
  HWND send = ::GetDlgItem(m_hWnd, IDC_COMMENT_SEND);
  dsSkinLockState(send, TRUE);
  if (button == send) {
    HMENU sub = m_sendKeyMenu.GetSafeHmenu() ? ::GetSubMenu(m_sendKeyMenu.GetSafeHmenu(), 0) : nullptr;
    int key = SendKey();
    if (sub) {
      ::CheckMenuItem(sub, ID_SENDKEY_ENTER, MF_BYCOMMAND | MF_UNCHECKED);
      ::CheckMenuItem(sub, ID_SENDKEY_CTRL_ENTER, MF_BYCOMMAND | MF_UNCHECKED);
      if (key == 1 || key == 2)
        ::CheckMenuRadioItem(sub, ID_SENDKEY_ENTER, ID_SENDKEY_CTRL_ENTER,
                             key == 1 ? ID_SENDKEY_ENTER : ID_SENDKEY_CTRL_ENTER, MF_BYCOMMAND);
    }
    chatparts::PopMenuAtCursor(m_sendKeyMenu, m_hWnd);
  }
  dsSkinLockState(send, FALSE);
  return 0;
}

void CIMCommentDlg::OnMenuCommand(UINT id) {
  CCurrentUser* user = TolvanCurrentUser();
  switch (id) {
    case ID_SENDKEY_ENTER:
    case ID_SENDKEY_CTRL_ENTER:
      if (user) user->GetConfig()->get_moChatCfg()->set_mbyTCSendShotCutStyle(id == ID_SENDKEY_ENTER ? 1 : 2);
      break;
    case ID_EFFECT_NONE:
    case ID_EFFECT_SHADOW:
    case ID_EFFECT_WATERCOLOUR:
    case ID_EFFECT_EMBOSS:
      m_toolBar.SetEffectText(EffectName(id));
      if (CHtmlCtrl* input = Input()) input->SetEditEffect(static_cast<uint8_t>(id - ID_EFFECT_NONE));
      break;
    default: break;
  }
}

BOOL CIMCommentDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN &&
      chat::DialogKey(true, static_cast<unsigned>(pMsg->wParam), SendKey(), Down(VK_CONTROL)) == chat::KEY_SEND) {
    OnBtnSendChecked();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

bool CIMCommentDlg::OnBeforeEdit(MSG* msg) {
  if (!msg) return false;
  bool handled = false;
  chat::EKeyAction action =
      chat::EditorKey(msg->message, static_cast<unsigned>(msg->wParam), static_cast<uint32_t>(msg->lParam),
                      SendKey(), Down(VK_CONTROL), (::GetKeyState(VK_MENU) & 0x8000) != 0, handled);
  if (action == chat::KEY_SEND) OnBtnSendChecked();
  else if (action == chat::KEY_CLOSE) OnCancel();
  return handled;
}

LRESULT CIMCommentDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_FONT_CHANGED: return OnFontSetChange();
    case WM_SIDE_RESIZED: OnResizeWidth(); return 0;
    case WM_FILL_MEMBERS: return OnFullChildItem();
    case WM_SPLIT_DROPDOWN: return OnSplitButtonDown(wParam);
    case WM_EMOTICON_PICKED:
      if (wParam == 0 || wParam == 1) return OnEmoticonPicked(wParam);
      break;
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && lParam == 0) OnMenuCommand(LOWORD(wParam));
      break;
    default: break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// Closing asks nothing: pictures on their way are dropped, the manager is
// told and deletes the window.
void CIMCommentDlg::OnCancel() {
  KillTimer(SHAKE_TIMER);
  if (m_pCustomFile) m_pCustomFile->CloseGroupChat(static_cast<int32_t>(m_i64GroupId));
  if (m_pManager && m_pManager->GetSafeHwnd()) {
    ::PostMessageA(m_pManager->GetSafeHwnd(), WM_COMMENT_CLOSED, reinterpret_cast<WPARAM>(this), 0);
    ShowWindow(SW_HIDE);
  } else {
    DestroyWindow();
  }
}
