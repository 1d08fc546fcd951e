/*
 * Shows a voice call in a dialog page and ties its buttons and the controller's events to the chat
 * window's sink. StartCall must follow OnInitDialog, which creates the picture controls. StartCall
 * registers the page with the controller and shows accept and refuse for an incoming call, or
 * hang-up and the volume sliders for an outgoing one. Button handlers call the controller first,
 * then report to the sink, then call Close. The controller's WM_CALL_EVENT messages arrive in
 * OnCallEvent, which reports them and frees their text. The embedded song player calls
 * LayoutPlayer whenever its controls appear or vanish.
 */
#include "CAudioPageDlg.h"

#include <commctrl.h>

#include "CAVChatControl.h"
#include "CallPageParts.h"
#include "CCurrentUser.h"
#include "CGifCtrl.h"
#include "CNoSkinGuard.h"
#include "ChatMessages.h"
#include "IAVEventSink.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

namespace {

// Voice events to the chat window.
enum {
  VOICE_YOU_HUNG_UP = 1,
  VOICE_YOU_ACCEPTED = 2,
  VOICE_YOU_REFUSED = 3,
  VOICE_PEER_HUNG_UP = 4,
  VOICE_PEER_ACCEPTED = 5,
  VOICE_PEER_REFUSED = 6,
  VOICE_ERROR = 7,
  VOICE_STATUS = 8,
  VOICE_PEER_BUSY = 9,
  VOICE_CONNECTED = 10,
};

using callpage::Show;

// Returns 0 when there is no current user, no entry or no friend record, so an unknown peer gets
// the picture for 0.
uint8_t SexOf(int64_t id) {
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetUser(id) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  return f ? f->GetDetails().bySex : 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CAudioPageDlg, CDialog)

BEGIN_MESSAGE_MAP(CAudioPageDlg, CDialog)
  ON_BN_CLICKED(IDC_AV_ACCEPT, OnBnClickedAccept)
  ON_BN_CLICKED(IDC_AV_REFUSE, OnBnClickedRefuse)
  ON_BN_CLICKED(IDC_AV_HANG_UP, OnBnClickedHangUp)
  ON_BN_CLICKED(IDC_AV_PLAY_SONG, OnBnClickedPlaySong)
  ON_BN_CLICKED(IDC_AV_PLAY, OnBnClickedPlayPause)
  ON_BN_CLICKED(IDC_AV_STOP, OnBnClickedStopSong)
  ON_WM_TIMER()
  ON_MESSAGE(WM_CALL_EVENT, OnCallEvent)
  ON_WM_HSCROLL()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAudioPageDlg::CAudioPageDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CAudioPageDlg::~CAudioPageDlg() {
  // Both controls come from new in OnInitDialog; each window is destroyed before its object is
  // deleted, and null pointers are skipped.
  for (CGifCtrl** p : {&m_pPeerPicture, &m_pOwnPicture}) {
    if (*p && (*p)->GetSafeHwnd()) (*p)->DestroyWindow();
    delete *p;
    *p = nullptr;
  }
}

BOOL CAudioPageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  {
    // The song's position slider gets a skin of its own below.
    CNoSkinGuard position(::GetDlgItem(m_hWnd, IDC_AV_POSITION));
    dsSkinWindowEx(m_hWnd, 100, "NoTransparentWnd", 0);
  }
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_AV_SPEAKER_ICON), 106, "vediosoundstatic", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_AV_MIKE_ICON), 106, "videostaticmike", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_AV_POSITION), 115, "videoslider", 0);
  // ShowPicture returns early on controls without a window, so pictures only appear when StartCall
  // comes after this.
  m_pPeerPicture = new CGifCtrl;
  m_pPeerPicture->Create(CRect(10, 5, 198, 105), this, IDC_AV_PEER_PICTURE);
  m_pOwnPicture = new CGifCtrl;
  m_pOwnPicture->Create(CRect(10, 110, 198, 260), this, IDC_AV_OWN_PICTURE);
  callpage::InitVolume(m_hWnd, m_speaker, m_mike);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_AV_PLAY_SONG), FALSE);
  return TRUE;
}

bool CAudioPageDlg::StartCall(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing) {
  m_bOutgoing = outgoing;
  m_pSink = sink;
  m_pControl = control;
  m_bClosed = false;
  // An incoming page rings until Accept clears the flag.
  m_bRinging = !outgoing;
  if (m_pControl) {
    m_pControl->SetMediaCallback(0, nullptr, nullptr);
    m_pControl->SetMediaCallback(1, nullptr, nullptr);
    m_pControl->SetMediaCallback(3, nullptr, nullptr);  // a voice page draws no video
    // From here on, the controller posts this call's events to this page.
    m_pControl->SetNotifyWindow(m_hWnd);
  }
  m_i64Peer = peer;
  ShowCallControls(outgoing);
  m_player.Attach(m_hWnd, m_pControl);
  m_player.EnableOpen(false);
  ShowPicture(m_pPeerPicture, SexOf(peer));
  CCurrentUser* user = TolvanCurrentUser();
  ShowPicture(m_pOwnPicture, user ? user->GetUserInfo()->GetDetails().bySex : 0);
  PlacePictures();
  return true;
}

void CAudioPageDlg::ShowPicture(CGifCtrl* control, uint8_t sex) {
  if (!control || !control->GetSafeHwnd()) return;
  // Sex 0 selects the first image; any other value selects the second.
  std::string path = TolvanFolder() + (sex == 0 ? "\\Images\\Show\\default_av_boy.gif" : "\\Images\\Show\\default_av_girl.gif");
  control->AddAdvertInfo(path.c_str(), "");
  control->Play();
}

// In a call (or calling): volume and hang-up; ringing: accept and refuse.
void CAudioPageDlg::ShowCallControls(bool inCall) {
  Show(m_hWnd, IDC_AV_ACCEPT, !inCall);
  Show(m_hWnd, IDC_AV_REFUSE, !inCall);
  for (int id : {IDC_AV_SPEAKER_ICON, IDC_AV_MIKE_ICON, IDC_AV_PLAY_SONG, IDC_AV_SPEAKER, IDC_AV_HANG_UP, IDC_AV_MIKE})
    Show(m_hWnd, id, inCall);
  if (inCall) LayoutOutgoing();
  else LayoutIncoming();
}

void CAudioPageDlg::LayoutIncoming() {
  callpage::PlaceAt(m_hWnd, IDC_AV_ACCEPT, 10, 150, 60, 20);
  callpage::PlaceAt(m_hWnd, IDC_AV_REFUSE, 90, 150, 60, 20);
}

void CAudioPageDlg::LayoutOutgoing() {
  callpage::PlaceAt(m_hWnd, IDC_AV_SPEAKER_ICON, 10, 110, 16, 16);
  callpage::PlaceAt(m_hWnd, IDC_AV_SPEAKER, 46, 110, 110, 20);
  callpage::PlaceAt(m_hWnd, IDC_AV_MIKE_ICON, 10, 130, 16, 16);
  callpage::PlaceAt(m_hWnd, IDC_AV_MIKE, 46, 130, 110, 20);
  callpage::PlaceAt(m_hWnd, IDC_AV_PLAY_SONG, 10, 155, 60, 20);
  callpage::PlaceAt(m_hWnd, IDC_AV_HANG_UP, 90, 155, 60, 20);
}

void CAudioPageDlg::LayoutPlayer() {
  CRect rc;
  GetClientRect(&rc);
  // The rows are labelTop 177, sliderTop 199 and buttonsTop 217; adding the buttons' 20 pixels
  // gives 237, which equals kPlayerBottom.
  const int labelTop = 155 + 20 + 2, sliderTop = labelTop + 20 + 2, buttonsTop = sliderTop + 16 + 2;
  static_assert(buttonsTop + 20 == kPlayerBottom, "the pictures make room for the player");
  callpage::PlaceAt(m_hWnd, IDC_AV_TIME, 0, labelTop, 150, 20);
  callpage::PlaceAt(m_hWnd, IDC_AV_POSITION, 0, sliderTop, rc.Width(), 16);
  callpage::PlaceAt(m_hWnd, IDC_AV_PLAY, 10, buttonsTop, 60, 20);
  callpage::PlaceAt(m_hWnd, IDC_AV_STOP, 90, buttonsTop, 60, 20);
  PlacePictures();
}

void CAudioPageDlg::PlacePictures() {
  CRect rc;
  GetClientRect(&rc);
  // As wide as the page the tab gives leaves them, 10 pixels in on either side.
  const int width = rc.Width() - 20 > 40 ? rc.Width() - 20 : 40;
  if (m_pPeerPicture && m_pPeerPicture->GetSafeHwnd()) m_pPeerPicture->MoveWindow(10, 5, width, 100);
  if (m_pOwnPicture && m_pOwnPicture->GetSafeHwnd()) {
    if (m_player.IsShown()) {
      // Below the player's buttons, in what is left of the page.
      const int top = kPlayerBottom + 5;
      // For example, a client height of 400 gives top 242 and height 153; the height never drops
      // below 40.
      m_pOwnPicture->MoveWindow(10, top, width, rc.Height() - 5 - top > 40 ? rc.Height() - 5 - top : 40);
      return;
    }
    // For example, a height of 400 gives top 250, while a height of 300 gives 150, which is raised
    // to 180.
    int top = rc.Height() - 150 > 180 ? rc.Height() - 150 : 180;
    m_pOwnPicture->MoveWindow(10, top, width, 150);
  }
}

void CAudioPageDlg::Report(uint8_t code, const char* text) {
  if (m_pSink) m_pSink->OnAudioEvent(code, text);
}

void CAudioPageDlg::Close() {
  // Refuse, hang-up and a later peer event can all reach Close; the flag makes only the first one
  // stop the player and ask for removal.
  if (m_bClosed) return;
  m_bClosed = true;
  m_player.OnCallOver();
  // The request is posted, so the side panel removes the page after the current handler returns.
  if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(WM_CLOSE_AUDIO_PAGE, 0, 0);
}

void CAudioPageDlg::OnBnClickedAccept() {
  // The settings check can veto accepting the call, in which case the page keeps ringing.
  if (callpage::SettingsBlockAccept(m_hMsgOwner ? m_hMsgOwner : m_hWnd)) return;
  m_bRinging = false;
  Report(VOICE_YOU_ACCEPTED);
  callpage::Accept(m_pControl);
  ShowCallControls(true);
  m_player.EnableOpen(true);
}

void CAudioPageDlg::OnBnClickedRefuse() {
  // Any code other than ACCEPTED also marks the controller as free.
  if (m_pControl) m_pControl->Reply(12);
  Report(VOICE_YOU_REFUSED);
  Close();
}

void CAudioPageDlg::OnBnClickedHangUp() {
  if (m_pControl) m_pControl->HangUp();
  Report(VOICE_YOU_HUNG_UP);
  Close();
}

LRESULT CAudioPageDlg::OnCallEvent(WPARAM code, LPARAM lParam) {
  char* text = reinterpret_cast<char*>(lParam);
  switch (code) {
    case CALL_EVENT_STATUS: Report(VOICE_STATUS, text); break;
    case CALL_EVENT_CONNECTED:
      Report(VOICE_CONNECTED);
      m_player.EnableOpen(true);
      break;
    case CALL_EVENT_ACCEPTED:
      Report(VOICE_PEER_ACCEPTED);
      m_player.EnableOpen(true);
      break;
    case CALL_EVENT_REFUSED:
    case CALL_EVENT_REFUSED2:
      Report(VOICE_PEER_REFUSED);
      Close();
      break;
    case CALL_EVENT_BUSY:
      Report(VOICE_PEER_BUSY);
      Close();
      break;
    case CALL_EVENT_HUNG_UP:
      Report(VOICE_PEER_HUNG_UP);
      Close();
      break;
    case CALL_EVENT_ERROR:
      Report(VOICE_ERROR);
      Close();
      break;
    default: break;  // 10, the invitation, changes nothing
  }
  // Frees the text for every code, including ones with no text, where deleting null does nothing.
  delete[] text;
  return 0;
}

void CAudioPageDlg::OnHScroll(UINT, UINT, CScrollBar* bar) {
  HWND slider = bar ? bar->GetSafeHwnd() : nullptr;
  // The player claims the position and microphone sliders while its controls are shown; otherwise
  // they adjust the mixer volumes.
  if (!m_player.OnSlider(slider)) callpage::OnVolumeSlider(m_hWnd, slider, m_speaker, m_mike);
}

void CAudioPageDlg::OnTimer(UINT_PTR id) {
  if (id == CCallPagePlayer::kTimer) m_player.OnTimer();
}

void CAudioPageDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  PlacePictures();
}

BOOL CAudioPageDlg::OnEraseBkgnd(CDC* dc) {
  callpage::FillWhite(m_hWnd, dc->GetSafeHdc());
  return TRUE;
}

// The controller must not post to a page that is gone.
void CAudioPageDlg::OnDestroy() {
  // Closes the song and kills its timer before the window that owns the timer goes away.
  if (m_player.IsShown()) m_player.OnCallOver();
  // The notify window is cleared only if it still points to this page, so a newer page's
  // registration survives.
  if (m_pControl && m_pControl->GetNotifyWindow() == m_hWnd) m_pControl->SetNotifyWindow(nullptr);
  CDialog::OnDestroy();
}
