// The one-to-one chat window: set-up, layout, the peer panel, window
// messages, adverts and closing. Sending, receiving and the tool-bar actions
// are in the ChatDlg*.cpp files beside it.
#include "CIMChatDlg.h"

#include <memory>

#include "CChatSideDlg.h"
#include "CFileTransSetDlg.h"
#include "CGifCtrl.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CScreenCaptureWnd.h"
#include "ChatLayout.h"
#include "ChatMessages.h"
#include "ChatRules.h"
#include "ChatTexts.h"
#include "ChatWindowParts.h"
#include "Dunmark.h"
#include "IShowOtherDlg.h"
#include "ICustomFileControl.h"
#include "OrnalSkin.h"
#include "Scrivel.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

namespace {

// Indexed by the MENU_ enum, so this order must match MENU_FILE to MENU_REPLY.
const int kMenuIds[] = {IDR_MENU_SENDFILE, IDR_MENU_SENDAUDIO, IDR_MENU_SENDVIDEO, IDR_MENU_STATUS, IDR_MENU_REPLY};

// The peer's primary data, when the peer, its friend data and its primary
// data all exist.
CUserPrimaryInfo* PeerPrimary(int64_t peer) {
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetUser(peer) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  return f ? f->GetUserPrimaryInfo() : nullptr;
}

// False when there is no current user; otherwise the style setting decides whether the remark name
// is preferred in PeerDisplayName.
bool RemarkNamesOn() {
  CCurrentUser* user = TolvanCurrentUser();
  return user && user->GetConfig()->get_moStyleCfg()->get_mbRemarkName();
}

using chatparts::Place;
using chatparts::PopMenuAtCursor;

}  // namespace

BEGIN_MESSAGE_MAP(CIMChatDlg, CChatWindowBase)
  ON_WM_TIMER()
  ON_WM_MOVE()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_CHAT_SEND, OnBtnSendClicked)
  ON_STN_CLICKED(IDC_CHAT_NAME, OnNameClicked)
  ON_BN_CLICKED(IDC_CHAT_STATUS, OnStatusButton)
  ON_BN_CLICKED(IDC_CHAT_MAP, OnMapButton)
  ON_BN_CLICKED(IDC_CHAT_VIDEO, OnVideoChat)
  ON_BN_CLICKED(IDC_CHAT_AUDIO, OnAudioChat)
  ON_BN_CLICKED(IDC_CHAT_FILE, OnSendFileMsg)
END_MESSAGE_MAP()

CIMChatDlg::CIMChatDlg(int64_t peerId, CWnd* pParent)
    : CChatWindowBase(IDD, 1, "chat window", pParent), m_i64PeerId(peerId) {}

// The side panel is destroyed before the base's parts and the owned dialogs, and the chat window
// itself last, if it still has a window.
CIMChatDlg::~CIMChatDlg() {
  if (m_pSide) {
    if (m_pSide->GetSafeHwnd()) m_pSide->DestroyWindow();
    delete m_pSide;
    m_pSide = nullptr;
  }
  DeleteParts();
  delete m_pCapture;
  m_pCapture = nullptr;
  if (m_pFileSetDlg) {
    if (m_pFileSetDlg->GetSafeHwnd()) m_pFileSetDlg->DestroyWindow();
    delete m_pFileSetDlg;
    m_pFileSetDlg = nullptr;
  }
  if (GetSafeHwnd()) DestroyWindow();
}

void CIMChatDlg::LoadMenus() {
  // In the order of the resources: file, audio, video, status, send keys,
  // effects, quick replies.
  for (int i = 0; i < MENU_REPLY; ++i) m_menus[i].LoadMenu(kMenuIds[i]);
  m_sendKeyMenu.LoadMenu(IDR_MENU_SENDKEY);
  LoadEffectMenu();
  // The loop above stops before MENU_REPLY, so the reply menu is loaded here after the send-key
  // and effect menus.
  m_menus[MENU_REPLY].LoadMenu(kMenuIds[MENU_REPLY]);
}

CWnd* CIMChatDlg::SidePanel() const { return m_pSide; }
// 0 without a side panel; this width feeds the layout.
int CIMChatDlg::SidePanelWidth() const { return m_pSide ? m_pSide->GetPanelWidth() : 0; }

BOOL CIMChatDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  LoadMenus();
  LoadWindowIcon(IDI_CHAT);
  m_strModuleFolder = TolvanFolder();

  // The font bar reads the saved font in its own set-up as well; the block further down writes the
  // same values into it again.
  m_fontBar.Create(CFontBarDlg::IDD, this);
  m_notice.SubclassDlgItem(IDC_CHAT_NOTICE, this);
  m_notice.ShowWindow(SW_HIDE);
  CreateFace(false);
  m_toolBar.SetToolBarSink(this);
  m_toolBar.Create(CChatToolBarDlg::IDD, this);

  m_pSide = new CChatSideDlg(nullptr);
  m_pSide->SetPeerId(m_i64PeerId);
  m_pSide->Create(CChatSideDlg::IDD, this);

  CreateViews(true);

  CreateAdvertPicture();
  FillAdvertText(1);
  CCurrentUser* user = TolvanCurrentUser();
  // Created with an empty rectangle; RectifyChildWnd gives it its place, and it takes the dialog's
  // font.
  m_length.Create("", WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE, CRect(0, 0, 0, 0), this, IDC_CHAT_LENGTH);
  m_length.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);

  m_name.SubclassDlgItem(IDC_CHAT_NAME, this);
  m_mood.SubclassDlgItem(IDC_CHAT_MOOD, this);
  m_typing.SubclassDlgItem(IDC_CHAT_TYPING, this);
  // The name stays empty when the peer's data is missing, which makes this method return early
  // below.
  if (CUserPrimaryInfo* peer = PeerPrimary(m_i64PeerId))
    m_strPeerName = chat::PeerDisplayName(RemarkNamesOn(), peer->GetLocalName(), peer->GetNickName());

  SkinControls();
  ShowAdvert(3);
  ::PostMessageA(m_hWnd, WM_FONT_CHANGED, 0, 0);
  ::PostMessageA(m_hWnd, WM_REFRESH_PEER, 0, 0);

  if (user) {
    std::string face;
    uint8_t size = 0;
    uint32_t colour = 0;
    user->GetConfig()->get_moChatCfg()->get_TextChatFont(face, size, m_fontBar.m_bBold, m_fontBar.m_bItalic,
                                                         m_fontBar.m_bUnderline, colour);
    // An empty saved face keeps the face the font bar already holds; the size is clamped before
    // ShowFont selects it.
    m_fontBar.m_strFace = face.empty() ? m_fontBar.m_strFace : face;
    m_fontBar.m_nSize = chat::ClampFontSize(size);
    m_fontBar.m_crColour = colour;
    m_fontBar.ShowFont();
  }
  // Without a peer name the caption, timers, size and centring are all skipped.
  if (m_strPeerName.empty()) return FALSE;

  char caption[256];
  snprintf(caption, sizeof caption, TXT_CHAT_CAPTION, m_strPeerName.c_str());
  SetWindowText(caption);
  // One-shot: OnTimer kills FONT_TIMER and applies the saved font to the input 200 ms after
  // set-up.
  SetTimer(FONT_TIMER, 200, nullptr);
  ShowSendLength();
  // Repeats every 250 ms so the length shown follows the input.
  SetTimer(LENGTH_TIMER, 250, nullptr);
  SetWindowPos(nullptr, 0, 0, 600, 490, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // WS_EX_APPWINDOW gives the chat window its own taskbar button.
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  CenterWindow(CWnd::GetDesktopWindow());
  return TRUE;
}

// Each row pairs a control with a skin kind and skin name for dsSkinWindowEx; the typing label
// gets a kind but no skin name.
void CIMChatDlg::SkinControls() {
  dsSkinWindowEx(m_hWnd, 100, "chatdialog", 0);
  const struct { int id, kind; const char* skin; } skins[] = {
      {IDC_CHAT_SEND, 123, "splitbutton_send"},    {IDCANCEL, 103, "splitbutton_close"},
      {IDC_CHAT_VIDEO, 123, "splitbutton_camera"}, {IDC_CHAT_AUDIO, 123, "splitbutton_mike"},
      {IDC_CHAT_FILE, 123, "splitbutton_file"},    {IDC_CHAT_ADVERT_TEXT, 106, "Emotelink"},
      {IDC_CHAT_NAME, 106, "UserNamelink"},        {IDC_CHAT_MOOD, 106, "Emotelink"},
      {IDC_CHAT_STATUS, 103, "statusbutton"},      {IDC_CHAT_TYPING, 106, nullptr},
      {IDC_CHAT_SIDE_TOGGLE, 104, "chatsplitebtn"}, {IDC_CHAT_SPACE, 103, "spacebtn"},
      {IDC_CHAT_MAP, 103, "chatbtnsearch"},        {IDC_CHAT_REPORT, 103, "chatbtnreport"},
  };
  for (const auto& s : skins) dsSkinWindowEx(::GetDlgItem(m_hWnd, s.id), s.kind, s.skin, 0);
}

// Every script call is answered with 1 and its arguments are ignored.
long CIMChatDlg::JsFuncCall(CStringArray&) { return 1; }

// Handled in WindowProc, which forwards to ShowFriendInfo when the show interface is set.
void CIMChatDlg::OnFaceLBtnChecked() { ::PostMessageA(m_hWnd, WM_SHOW_FRIEND_INFO, 0, 0); }

void CIMChatDlg::OnFullChildItem() {
  CUserPrimaryInfo* peer = PeerPrimary(m_i64PeerId);
  // Without the peer's data the panel keeps whatever it showed before.
  if (!peer) return;
  std::string customFace = m_strModuleFolder + "\\Images\\CustomFace\\" + peer->GetCustomFaceFile();
  // The custom face is used only when the peer has one, its file name is set and that file exists
  // under Images\CustomFace in the module folder; otherwise the standard face number is shown.
  if (peer->GetCustomFace() && !peer->GetCustomFaceFile().empty() &&
      ::GetFileAttributesA(customFace.c_str()) != INVALID_FILE_ATTRIBUTES)
    m_face.SetCustomFace(peer->GetCustomFaceFile().c_str());
  else
    m_face.SetStandadFace(peer->GetFace());
  m_strPeerName = chat::PeerDisplayName(RemarkNamesOn(), peer->GetLocalName(), peer->GetNickName());
  m_name.SetWindowText(m_strPeerName.c_str(), true);
  m_mood.SetWindowText(chat::MoodText(peer->GetEmotion()).c_str(), true);
  // The presence shown below replaces a typing notice at once.
  EndPeerTyping();
  m_typing.SetWindowText(TXT_PEER_TYPING, false);
  char caption[256];
  snprintf(caption, sizeof caption, TXT_CHAT_CAPTION, m_strPeerName.c_str());
  SetWindowText(caption);
  CCurrentUser* user = TolvanCurrentUser();
  // The presence combines the peer's status with whether the temporary state marks the peer
  // active.
  chat::tagPresence presence =
      chat::PeerPresence(peer->GetStatus(), user && user->GetTmpState()->GetActiveState(m_i64PeerId));
  m_face.SetFaceStatus(presence.faceStatus);
  ::SetDlgItemTextA(m_hWnd, IDC_CHAT_STATUS, presence.text);
  // Details that arrived after the side panel's page loaded show there too.
  if (m_pSide) m_pSide->ShowBaseInfo();
  // The name's width may have changed, and the status is placed right of it.
  Relayout();
}

void CIMChatDlg::RectifyChildWnd(int width, int height) {
  // Both windows exist only after set-up has created them, so layouts requested before then do
  // nothing.
  if (!m_toolBar.GetSafeHwnd() || !m_name.GetSafeHwnd()) return;
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  chat::tagChatLayoutInput in;
  in.width = width;
  in.height = height;
  in.sideHidden = m_bSideHidden;
  in.sideWidth = m_pSide ? m_pSide->GetPanelWidth() : 0;
  in.fontBarVisible = m_fontBar.GetSafeHwnd() && m_fontBar.IsWindowVisible();
  HWND notice = ::GetDlgItem(m_hWnd, IDC_CHAT_NOTICE);
  in.noticeVisible = notice && ::IsWindowVisible(notice);
  CRect nameRect;
  m_name.GetWindowRect(&nameRect);
  ScreenToClient(&nameRect);
  // The status sits right of the name as it is now drawn.
  CString nameText;
  m_name.GetWindowText(nameText);
  HDC dc = ::GetDC(m_name.GetSafeHwnd());
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(m_name.SendMessage(WM_GETFONT)));
  SIZE extent = {0, 0};
  ::GetTextExtentPoint32A(dc, nameText, nameText.GetLength(), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_name.GetSafeHwnd(), dc);
  // The status starts right of the drawn name: a name 60 pixels wide gives 75 + 60 + 8 = 143.
  in.nameRight = 75 + extent.cx + 8;
  // A hidden or missing advert leaves the advert size in the input at its default.
  if (m_pAdvert && m_pAdvert->GetSafeHwnd() && m_pAdvert->IsWindowVisible()) {
    CSize picture = m_pAdvert->GetImageSize();
    in.advertWidth = picture.cx;
    in.advertHeight = picture.cy;
  }
  // The call, file and map buttons and the space link as wide as their
  // captions need (a split button's caption sits left of its arrow).
  const int buttons[5] = {IDC_CHAT_VIDEO, IDC_CHAT_AUDIO, IDC_CHAT_FILE, IDC_CHAT_MAP, IDC_CHAT_REPORT};
  // The first three are split buttons and keep room for their arrow; the map and report buttons
  // use plain button room, and hidden buttons keep the default width.
  for (int i = 0; i < 5; ++i) {
    HWND button = ::GetDlgItem(m_hWnd, buttons[i]);
    if (button && ::IsWindowVisible(button))
      in.buttonWidth[i] = chatparts::CaptionWidth(button, i < 3 ? chatparts::kSplitArrowRoom : chatparts::kButtonRoom);
  }
  in.spaceWidth = chatparts::CaptionWidth(::GetDlgItem(m_hWnd, IDC_CHAT_SPACE), chatparts::kButtonRoom);
  chat::tagChatLayout l = chat::LayOutChatWindow(in);
  // The name and advert text keep their measured heights rather than the computed ones, and the
  // name is as wide as its text plus 4.
  l.name.w = extent.cx + 4;
  l.name.h = nameRect.Height();
  CRect advertRect;
  m_advertText.GetWindowRect(&advertRect);
  l.advertText.h = advertRect.Height();

  // All moves are batched so the controls change place together; EndDeferWindowPos runs only when
  // the batch was created.
  HDWP batch = ::BeginDeferWindowPos(32);
  Place(batch, m_name.GetSafeHwnd(), l.name);
  Place(batch, ::GetDlgItem(m_hWnd, IDC_CHAT_SPACE), l.space);
  Place(batch, m_mood.GetSafeHwnd(), l.mood);
  Place(batch, ::GetDlgItem(m_hWnd, IDC_CHAT_STATUS), l.status);
  // The typing notice and the status button share one rectangle, as one replaces the other.
  Place(batch, m_typing.GetSafeHwnd(), l.status);
  Place(batch, m_face.GetSafeHwnd(), l.face);
  for (int i = 0; i < 5; ++i) Place(batch, ::GetDlgItem(m_hWnd, buttons[i]), l.buttons[i]);
  Place(batch, m_fontBar.GetSafeHwnd(), l.fontBar);
  Place(batch, m_toolBar.GetSafeHwnd(), l.toolBar);
  Place(batch, ::GetDlgItem(m_hWnd, IDC_CHAT_SEND), l.send);
  Place(batch, ::GetDlgItem(m_hWnd, IDCANCEL), l.close);
  if (m_pInputView) Place(batch, m_pInputView->GetSafeHwnd(), l.input);
  // The notice is placed only while it is visible.
  if (in.noticeVisible) Place(batch, notice, l.notice);
  if (m_pMessageView) Place(batch, m_pMessageView->GetSafeHwnd(), l.messages);
  Place(batch, ::GetDlgItem(m_hWnd, IDC_CHAT_SIDE_TOGGLE), l.sideToggle);
  if (m_pSide) Place(batch, m_pSide->GetSafeHwnd(), l.side);
  if (m_pAdvert) Place(batch, m_pAdvert->GetSafeHwnd(), l.advert);
  Place(batch, m_advertText.GetSafeHwnd(), l.advertText);
  Place(batch, m_length.GetSafeHwnd(), l.length);
  if (batch) ::EndDeferWindowPos(batch);
  Invalidate();
}

void CIMChatDlg::OnMove(int x, int y) {
  CDialog::OnMove(x, y);
  // The side panel is asked, by a posted message, to refresh its history after the move.
  if (m_pSide && m_pSide->GetSafeHwnd()) ::PostMessageA(m_pSide->GetSafeHwnd(), WM_REFRESH_HISTORY, 0, 0);
}

void CIMChatDlg::OnNameClicked() {
  // Posted to itself, so WindowProc forwards it to ShowFriendInfo.
  if (m_pShowOther) ::PostMessageA(m_hWnd, WM_SHOW_FRIEND_INFO, 0, 0);
}

void CIMChatDlg::OnStatusButton() { PopMenuAtCursor(m_menus[MENU_STATUS], m_hWnd); }

void CIMChatDlg::OnMapButton() {
  if (m_pShowOther) m_pShowOther->ShowUserOnMap(m_i64PeerId);
}

// wParam is the split button's handle; its control id picks the menu, and other buttons are
// ignored.
LRESULT CIMChatDlg::OnSplitButtonDown(WPARAM wParam, LPARAM) {
  HWND button = reinterpret_cast<HWND>(wParam);
  int id = ::GetDlgCtrlID(button);
  switch (id) {
    case IDC_CHAT_SEND: PopSendKeyMenu(); break;
    case IDC_CHAT_VIDEO: PopMenuAtCursor(m_menus[MENU_VIDEO], m_hWnd); break;
    case IDC_CHAT_AUDIO: PopMenuAtCursor(m_menus[MENU_AUDIO], m_hWnd); break;
    case IDC_CHAT_FILE: PopMenuAtCursor(m_menus[MENU_FILE], m_hWnd); break;
    default: break;
  }
  return 0;
}

// The program's own messages are handled before the message map; each returns 0 unless a handler
// supplies a result.
LRESULT CIMChatDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CAPTURE_DONE) return OnPasteCapture();
  if (message == WM_SHOW_FRIEND_INFO) {
    if (m_pShowOther) m_pShowOther->ShowFriendInfo(m_i64PeerId);
    return 0;
  }
  if (message == WM_RING_AUDIO) return OnRingAudio();
  if (message == WM_RING_VIDEO) return OnRingVideo();
  if (message == WM_REFRESH_PEER) {
    OnFullChildItem();
    return 0;
  }
  if (message == WM_SHOW_APPRAISAL) {
    if (m_pShowOther) m_pShowOther->DownloadAppraisal(m_i64PeerId);
    return 0;
  }
  if (message == WM_SPLIT_DROPDOWN) return OnSplitButtonDown(wParam, lParam);
  if (message == WM_NOTICE_CLOSED) {
    m_notice.ShowWindow(SW_HIDE);
    Relayout();
    return 0;
  }
  // A high word of 0 marks a command from a menu; ids not listed here go on to the base.
  if (message == WM_COMMAND && HIWORD(wParam) == 0) {
    UINT id = LOWORD(wParam);
    switch (id) {
      case ID_STATUS_HISTORY: ShowHistoryPage(); return 0;
      case ID_STATUS_PROFILE:
        if (m_pShowOther) ::PostMessageA(m_hWnd, WM_SHOW_FRIEND_INFO, 0, 0);
        return 0;
      case ID_SENDKEY_ENTER:
      // Both send-key choices go to one handler, which tells them apart by id.
      case ID_SENDKEY_CTRL_ENTER: OnSendKey(id); return 0;
      case ID_EFFECT_NONE:
      case ID_EFFECT_SHADOW:
      case ID_EFFECT_WATERCOLOUR:
      case ID_EFFECT_EMBOSS: OnEffectCommand(id); return 0;
      case ID_REPLY_KNOW:
      case ID_REPLY_SO:
      case ID_REPLY_JOKING:
      case ID_REPLY_OK: OnQuickReply(id); return 0;
      case ID_VIDEO_CHAT: OnVideoChat(); return 0;
      case ID_AUDIO_CHAT: OnAudioChat(); return 0;
      case ID_FILE_SEND: OnSendFileMsg(); return 0;
      case ID_FILE_SETTINGS: OnFileSettings(); return 0;
      case ID_AUDIO_SETTINGS:
        if (m_pShowOther) m_pShowOther->ShowAudioSetting();
        return 0;
      case ID_VIDEO_SETTINGS:
        if (m_pShowOther) m_pShowOther->ShowVideoSetting();
        return 0;
      default: break;
    }
  }
  return CChatWindowBase::WindowProc(message, wParam, lParam);
}

// TYPING_TIMER ends the typing notice, FONT_TIMER runs once, LENGTH_TIMER repeats, and any other
// timer belongs to the base.
void CIMChatDlg::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TYPING_TIMER:
      EndPeerTyping();
      return;
    case FONT_TIMER:
      KillTimer(FONT_TIMER);
      ApplySavedFont();
      m_bSavedFontApplied = true;
      return;
    case LENGTH_TIMER:
      ShowSendLength();
      return;
    default: CChatWindowBase::OnTimer(nIDEvent);
  }
}

// The program ends: whatever the window still runs is ended first, before
// the window and the objects it borrows go away.
void CIMChatDlg::ShutDown() {
  if (m_pCustomFile) m_pCustomFile->CloseChat(m_i64PeerId);
  // Cleared so that a later OnCancel does not close the chat on the custom file interface a second
  // time.
  m_pCustomFile = nullptr;
  StopShake();
  KillTimer(TYPING_TIMER);
  KillTimer(FONT_TIMER);
  KillTimer(LENGTH_TIMER);
}

// Closing: every question is asked before anything is ended, so a "No"
// leaves the chat, its transfers and its calls as they were. Any file on the
// file page (offered, taken, or the user's own waiting or going out) ends
// with the window, so its question comes whenever the page is up.
void CIMChatDlg::OnCancel() {
  // Questions are asked in this order: files, then video, then audio; any answer other than yes
  // leaves the window open and changes nothing.
  if (m_pSide) {
    if (m_pSide->HasFilePage() &&
        dsSkinMessageBox(m_hWnd, TXT_CLOSE_FILES, TXT_WARNING, MB_YESNO | MB_ICONERROR) != IDYES)
      return;
    if (m_pSide->HasVideoPage() &&
        dsSkinMessageBox(m_hWnd, TXT_CLOSE_VIDEO, TXT_WARNING, MB_YESNO | MB_ICONERROR) != IDYES)
      return;
    if (m_pSide->HasAudioPage() &&
        dsSkinMessageBox(m_hWnd, TXT_CLOSE_AUDIO, TXT_WARNING, MB_YESNO | MB_ICONERROR) != IDYES)
      return;
  }
  // Every question answered yes: the transfers and the call end with the window.
  if (m_pSide) {
    m_pSide->CancelAllFiles();
    m_pSide->EndCalls();
  }
  // Unlike ShutDown, the pointer is kept; the window may be shown again.
  if (m_pCustomFile) m_pCustomFile->CloseChat(m_i64PeerId);
  // With a live manager window the chat only hides and posts WM_CHAT_CLOSED carrying this pointer;
  // the manager deletes it later, so the object must still exist when the message arrives.
  if (m_pManager && m_pManager->GetSafeHwnd()) {
    ::PostMessageA(m_pManager->GetSafeHwnd(), WM_CHAT_CLOSED, reinterpret_cast<WPARAM>(this), 0);
    ShowWindow(SW_HIDE);
  } else {
    // Without a manager the window destroys its own window, which ends the chat.
    DestroyWindow();
  }
}
