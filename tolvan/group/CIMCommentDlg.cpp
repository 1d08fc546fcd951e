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
#include "GroupWindowMarks.h"
#include "ICustomFileControl.h"
#include "IShowOtherDlg.h"
#include "OrnalSkin.h"
#include "Scrivel.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

namespace {

// The 64-bit window id is narrowed to the 32-bit community id; returns null when nobody is logged
// in or the group is unknown.
CCommunity* Group(int64_t id) {
  CCurrentUser* user = TolvanCurrentUser();
  return user ? user->GetCommunityByID(static_cast<int32_t>(id)) : nullptr;
}

// Used as the side width while the panel is hidden: with W=600 the views become 600+5-15=590 wide,
// instead of 417 with the panel's 168.
const int kSideHiddenWidth = -5;

}  // namespace

BEGIN_MESSAGE_MAP(CIMCommentDlg, CChatWindowBase)
  ON_BN_CLICKED(IDC_COMMENT_SEND, OnBtnSendClicked)
  ON_STN_CLICKED(IDC_COMMENT_NAME, OnStnClickedStaticUser)
END_MESSAGE_MAP()

CIMCommentDlg::CIMCommentDlg(int64_t groupId, CWnd* pParent)
    : CChatWindowBase(IDD, 2, "group window", pParent), m_i64GroupId(groupId), m_side(nullptr) {
  // Passed on at construction so the side panel already has its group when OnInitDialog creates
  // it.
  m_side.SetGroupId(static_cast<long>(groupId));
}

CIMCommentDlg::~CIMCommentDlg() {
  DeleteParts();
  // The window can still exist here because OnCancel only hides it when a manager is present.
  if (GetSafeHwnd()) DestroyWindow();
}

void CIMCommentDlg::SetShowOtherDlg(IShowOtherDlg* show) {
  m_pShowOther = show;
  // The side panel gets the same services, so its member menus act through the same interface.
  m_side.SetShowOtherDlg(show);
}

CWnd* CIMCommentDlg::SidePanel() const { return const_cast<CCommentSideDlg*>(&m_side); }

void CIMCommentDlg::InsertTipString(const char* text) { Tip(1, text); }

BOOL CIMCommentDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_strModuleFolder = TolvanFolder();
  LoadWindowIcon(IDI_COMMENT);
  m_sendKeyMenu.LoadMenu(IDR_MENU_SENDKEY);
  CreateViews(false);
  // Created before the bars and adverts so that the first RectifyChildWnd below finds the side
  // panel already in place.
  m_side.Create(CCommentSideDlg::IDD, this);
  LoadEffectMenu();

  CreateFace(true);
  CreateBars();

  CreateAdvertPicture();
  ShowAdvert(6);
  FillAdvertText(2);

  m_name.SubclassDlgItem(IDC_COMMENT_NAME, this);
  m_intro.SubclassDlgItem(IDC_COMMENT_INTRO, this);
  SkinControls();
  ::PostMessageA(m_hWnd, WM_FONT_CHANGED, 0, 0);
  ::PostMessageA(m_hWnd, WM_FILL_MEMBERS, 0, 0);

  // The posted font and member-fill messages run after this returns, once the layout and the
  // window size are set.
  RectifyChildWnd(600, 490);
  SetWindowPos(nullptr, 0, 0, 600, 490, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Swapping the tool-window style for the app-window style gives the window a taskbar button.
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

void CIMCommentDlg::OnFaceLBtnChecked() {
  // Opening the group's info needs the window services; without them a click does nothing.
  if (m_pShowOther) m_pShowOther->ShowGroupInfo(static_cast<int32_t>(m_i64GroupId));
}

void CIMCommentDlg::OnStnClickedStaticUser() { OnFaceLBtnChecked(); }

void CIMCommentDlg::UpdateCommentInfo() {
  CCommunity* group = Group(m_i64GroupId);
  if (!group) return;
  m_name.SetWindowText(group->GetName().c_str(), true);
  m_intro.SetWindowText(group->GetBriefIntroduction().c_str(), true);
  m_side.UpdateBulletin();
  // Rebuilding the rows picks up changed roles, names and presence together with the caption.
  RefreshMembers();  // roles may have changed with the data
}

void CIMCommentDlg::RectifyChildWnd(int W, int H) {
  if (!m_toolBar.GetSafeHwnd()) return;
  // S is the gap left for the side column, and sideWidth is the panel's real width. The panel
  // keeps its width even while hidden and is moved to x=W, just past the right edge.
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
  // Worked case with the panel shown at W=600, H=490 and S=168: the bars are 417 wide, send sits
  // at x 342, the side toggle at 422 and the panel at 427.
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
    // The advert picture is kept 10 pixels in from the right edge at its own size.
    chatparts::Place(batch, m_pAdvert->GetSafeHwnd(), at(W - picture.cx - 10, 38, picture.cx, picture.cy));
  }
  chatparts::Place(batch, m_advertText.GetSafeHwnd(), at(20, H - 20));
  if (batch) ::EndDeferWindowPos(batch);
  Invalidate();
}

// ---- tool bar ----

// The shake moves this window only; nothing is sent to the group.
void CIMCommentDlg::OnShakeWndBtnChecked() { StartShake(); }

// The group's history in the side panel (opened first when hidden); a
// second press takes it away.
void CIMCommentDlg::OnMsgRecordBtnChecked() {
  // Opening the side panel first means the history is never added to a hidden column.
  if (m_bSideHidden) OnBtnSpliterChecked();
  if (m_side.HasMsgRecordPage()) {
    // The hide path does not call OnResizeWidth; HideMsgRecordPage posts WM_SIDE_RESIZED itself.
    m_side.HideMsgRecordPage();
    return;
  }
  m_side.ShowMsgRecordPage(m_i64GroupId);
  OnResizeWidth();
}

// ---- keys, menus, messages ----

// The send button keeps its pressed look while its menu is open.
LRESULT CIMCommentDlg::OnSplitButtonDown(WPARAM wParam) {
  HWND button = reinterpret_cast<HWND>(wParam);
  HWND send = ::GetDlgItem(m_hWnd, IDC_COMMENT_SEND);
  // The lock is set and released for any split button, but only the send button opens the send-key
  // menu.
  dsSkinLockState(send, TRUE);
  if (button == send) PopSendKeyMenu();
  dsSkinLockState(send, FALSE);
  return 0;
}

// The group window does not keep the chosen effect.
void CIMCommentDlg::OnMenuCommand(UINT id) {
  switch (id) {
    case ID_SENDKEY_ENTER:
    case ID_SENDKEY_CTRL_ENTER: OnSendKey(id); break;
    case ID_EFFECT_NONE:
    case ID_EFFECT_SHADOW:
    case ID_EFFECT_WATERCOLOUR:
    // The effect is applied to the text and not stored anywhere in this window.
    case ID_EFFECT_EMBOSS: ApplyEffect(EffectOf(id)); break;
    default: break;
  }
}

LRESULT CIMCommentDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Answered here without passing it to the base.
    case WM_FILL_MEMBERS: return OnFullChildItem();
    case WM_SPLIT_DROPDOWN: return OnSplitButtonDown(wParam);
    // The property is removed, and destruction then continues in the base.
    case WM_DESTROY: ::RemovePropA(m_hWnd, GROUP_DROPPED_OF_BLOCKED_PROP); break;
    case WM_COMMAND:
      // A zero notification code with no control handle marks a menu command; the message still
      // goes on to the base afterwards.
      if (HIWORD(wParam) == 0 && lParam == 0) OnMenuCommand(LOWORD(wParam));
      break;
    default: break;
  }
  return CChatWindowBase::WindowProc(message, wParam, lParam);
}

// Closing asks nothing: pictures on their way are dropped, the manager is
// told and deletes the window.
void CIMCommentDlg::OnCancel() {
  StopShake();
  // The file interface is told that this group's chat is closing, before the window is hidden or
  // destroyed.
  if (m_pCustomFile) m_pCustomFile->CloseGroupChat(static_cast<int32_t>(m_i64GroupId));
  if (m_pManager && m_pManager->GetSafeHwnd()) {
    ::PostMessageA(m_pManager->GetSafeHwnd(), WM_COMMENT_CLOSED, reinterpret_cast<WPARAM>(this), 0);
    ShowWindow(SW_HIDE);
  } else {
    // Without a manager nothing else will delete the object, so only the window is destroyed.
    DestroyWindow();
  }
}
