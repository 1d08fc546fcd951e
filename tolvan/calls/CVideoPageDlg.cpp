/*
 * Runs the video call page. StartCall hooks the peer's and the own frame views to the call
 * object's media callbacks. For video-type calls it also hands the core two child windows to draw
 * in itself. Placeholders, an advert or start picture for the peer and a picture for the user,
 * fill both places until video shows. Call events arrive as WM_CALL_EVENT and are reported to the
 * event sink; refusal, busy, hang-up and error end the page. Close unregisters once and posts
 * WM_CLOSE_VIDEO_PAGE to the owner.
 */
#include "CVideoPageDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "CAVChatControl.h"
#include "CallPageParts.h"
#include "CCurrentUser.h"
#include "CGifCtrl.h"
#include "CNoSkinGuard.h"
#include "ChatMessages.h"
#include "ChatRules.h"
#include "GbkText.h"
#include "IAVEventSink.h"
#include "OrnalSkin.h"
#include "Scrivel.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

namespace {

// Video events to the chat window.
enum {
  // These values go to the sink's OnVideoEvent as the code. YOU_ values are the user's own acts;
  // PEER_ values are the peer's.
  VIDEO_YOU_HUNG_UP = 1,
  VIDEO_YOU_ACCEPTED = 2,
  VIDEO_YOU_REFUSED = 3,
  VIDEO_PEER_HUNG_UP = 4,
  VIDEO_PEER_ACCEPTED = 5,
  VIDEO_PEER_REFUSED = 6,
  VIDEO_ERROR = 7,
  VIDEO_STATUS = 8,
  VIDEO_PEER_BUSY = 9,
  VIDEO_CONNECTED = 10,
};

// A connected event whose text starts with this prefix is not reported as VIDEO_CONNECTED.
const char kVoicePrefix[] = "语音";
const char kChattingWith[] = "正在与%s视频聊天中";
// Adverts of this place go into the large placeholder.
const int kVideoAdvertPlace = 5;

using callpage::PlaceRect;
using callpage::Show;

// The peer's name as the user's lists show it: the remark when remark
// names are on and there is one, else the nickname.
std::string PeerName(int64_t peer) {
  // Any link in the chain may be missing; a gap anywhere gives an empty name.
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetUser(peer) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  CUserPrimaryInfo* p = f ? f->GetUserPrimaryInfo() : nullptr;
  if (!p) return std::string();
  return chat::PeerDisplayName(user->GetConfig()->get_moStyleCfg()->get_mbRemarkName(), p->GetLocalName(),
                               p->GetNickName());
}

// A missing control gives an empty rectangle, so the view has no target and Paint draws nothing.
RECT ClientOf(HWND control) {
  RECT rc = {0, 0, 0, 0};
  if (control) ::GetClientRect(control, &rc);
  return rc;
}

}  // namespace

IMPLEMENT_DYNAMIC(CVideoDlg, CDialog)

BEGIN_MESSAGE_MAP(CVideoDlg, CDialog)
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_USER + 188, OnVideoArrived)
END_MESSAGE_MAP()

BOOL CVideoDlg::OnEraseBkgnd(CDC* dc) {
  CRect rc;
  GetClientRect(&rc);
  HBRUSH dark = ::CreateSolidBrush(RGB(0, 0, 15));
  ::FillRect(dc->GetSafeHdc(), &rc, dark);
  ::DeleteObject(dark);
  return TRUE;
}

LRESULT CVideoDlg::OnVideoArrived(WPARAM, LPARAM) {
  // WM_USER + 188 on one of these drawing windows is passed on to the page as
  // WM_VIDEO_ARRIVED_PAGE.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_VIDEO_ARRIVED_PAGE, 0, 0);
  return 0;
}

IMPLEMENT_DYNAMIC(CVideoPageDlg, CDialog)

BEGIN_MESSAGE_MAP(CVideoPageDlg, CDialog)
  ON_BN_CLICKED(IDC_AV_ACCEPT, OnBnClickedAccept)
  ON_BN_CLICKED(IDC_AV_REFUSE, OnBnClickedRefuse)
  ON_BN_CLICKED(IDC_AV_HANG_UP, OnBnClickedHangUp)
  ON_BN_CLICKED(IDC_AV_VOICE, OnVoice)
  ON_BN_CLICKED(IDC_AV_PLAY_MOVIE, OnBnClickedPlayMovie)
  ON_BN_CLICKED(IDC_AV_PLAY, OnBnClickedPlayPause)
  ON_BN_CLICKED(IDC_AV_STOP, OnBnClickedStopMovie)
  ON_WM_TIMER()
  ON_MESSAGE(WM_CALL_EVENT, OnCallEvent)
  ON_MESSAGE(WM_VIDEO_FRAME, OnVideoFrame)
  ON_MESSAGE(WM_VIDEO_ARRIVED_PAGE, OnVideoArrived)
  ON_WM_HSCROLL()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CVideoPageDlg::CVideoPageDlg(CWnd* pParent) : CDialog(IDD, pParent), m_remote(this), m_local(this) {}

CVideoPageDlg::~CVideoPageDlg() {
  // The placeholders are raw owned pointers: the window is destroyed first, then the object is
  // deleted.
  for (CGifCtrl** p : {&m_pLargePlaceholder, &m_pSmallPlaceholder}) {
    if (*p && (*p)->GetSafeHwnd()) (*p)->DestroyWindow();
    delete *p;
    *p = nullptr;
  }
}

BOOL CVideoPageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  {
    // The two video statics keep their own look: they show the pictures.
    CNoSkinGuard large(::GetDlgItem(m_hWnd, IDC_AV_LARGE)), small(::GetDlgItem(m_hWnd, IDC_AV_SMALL));
    dsSkinWindowEx(m_hWnd, 100, "NoTransparentWnd", 0);
  }
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_AV_SOUND_ICON), 106, "vediosoundstatic", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_AV_MIKE_ICON2), 106, "videostaticmike", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_AV_MIKE_ICON), 106, "videostaticsignal", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_AV_POSITION), 115, "videoslider", 0);
  CRect rc;
  GetClientRect(&rc);
  // These are initial fixed places. LayoutBand, at the end of this method, recomputes them from
  // the client size through PlacePictures.
  PlaceRect(m_hWnd, IDC_AV_LARGE, 2, 2, 350, 222);
  PlaceRect(m_hWnd, IDC_AV_SMALL, rc.Width() - 162, 250, rc.Width() - 2, 360);
  // These are the two windows the core may draw video into. They take the statics' places.
  m_largeVideo.Create(CVideoDlg::IDD, this);
  m_smallVideo.Create(CVideoDlg::IDD, this);
  m_largeVideo.MoveWindow(2, 2, 348, 220);
  m_smallVideo.MoveWindow(rc.Width() - 162, 250, 160, 110);
  // The targets are the statics' client rectangles, because OnDrawItem paints into each static's
  // own DC.
  m_remote.SetTargetRect(ClientOf(::GetDlgItem(m_hWnd, IDC_AV_LARGE)));
  m_local.SetTargetRect(ClientOf(::GetDlgItem(m_hWnd, IDC_AV_SMALL)));
  callpage::InitVolume(m_hWnd, m_speaker, m_mike);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_AV_PLAY_MOVIE), FALSE);
  LayoutBand();
  ::CheckDlgButton(m_hWnd, IDC_AV_VOICE, BST_CHECKED);
  return TRUE;
}

// The peer's picture at the top, as wide as the page and ending above the
// band of controls; the own picture at the right, above the page's bottom
// and below the peer's.
void CVideoPageDlg::PlacePictures() {
  CRect rc;
  GetClientRect(&rc);
  // For a 350x400 page, smallTop is 250 and largeBottom is 222. For 350x300, smallTop is min(250,
  // 188) = 188 and largeBottom is min(222, 168, 186) = 168. The large picture never ends above 40.
  const int W = rc.Width(), b = rc.Height();
  const int smallTop = std::min(250, b - 112);
  const int largeBottom = std::min({222, b - 132, smallTop - 2});
  const RECT large = {2, 2, W - 2, std::max(largeBottom, 40)};
  const RECT small = {W - 162, smallTop, W - 2, smallTop + 110};
  PlaceRect(m_hWnd, IDC_AV_LARGE, large.left, large.top, large.right, large.bottom);
  PlaceRect(m_hWnd, IDC_AV_SMALL, small.left, small.top, small.right, small.bottom);
  // The core's windows and the placeholders follow the statics' rectangles. Placeholders that were
  // not made yet or were already destroyed are skipped.
  for (auto& p : {std::make_pair(&m_largeVideo, large), std::make_pair(&m_smallVideo, small)})
    if (p.first->GetSafeHwnd())
      p.first->MoveWindow(p.second.left, p.second.top, p.second.right - p.second.left, p.second.bottom - p.second.top);
  for (auto& p : {std::make_pair(m_pLargePlaceholder, large), std::make_pair(m_pSmallPlaceholder, small)})
    if (p.first && p.first->GetSafeHwnd())
      p.first->MoveWindow(p.second.left, p.second.top, p.second.right - p.second.left, p.second.bottom - p.second.top);
}

void CVideoPageDlg::LayoutBand() {
  PlacePictures();
  CRect rc;
  GetClientRect(&rc);
  int b = rc.Height();
  // The band's places count from the page bottom b, so the band stays at the bottom as the page
  // grows.
  PlaceRect(m_hWnd, IDC_AV_VOICE, 10, b - 110, 60, b - 90);
  PlaceRect(m_hWnd, IDC_AV_MIKE_ICON, 2, b - 130, 20, b - 113);
  // The name line reaches to the own picture (PlacePictures puts it 162
  // pixels from the right edge): "正在与…视频聊天中" with a name is wider
  // than the 100 pixels a bare name needs.
  PlaceRect(m_hWnd, IDC_AV_PEER_NAME, 28, b - 127, std::min(190, rc.Width() - 166), b - 113);
  PlaceRect(m_hWnd, IDC_AV_SOUND_ICON, 70, b - 107, 87, b - 90);
  PlaceRect(m_hWnd, IDC_AV_MIKE_ICON2, 70, b - 85, 87, b - 68);
  // The play-movie/hang-up pair and the accept/refuse pair share the same places; ShowCallButtons
  // shows only one pair.
  PlaceRect(m_hWnd, IDC_AV_PLAY_MOVIE, 10, b - 58, 70, b - 38);
  PlaceRect(m_hWnd, IDC_AV_HANG_UP, 80, b - 58, 140, b - 38);
  PlaceRect(m_hWnd, IDC_AV_ACCEPT, 10, b - 58, 70, b - 38);
  PlaceRect(m_hWnd, IDC_AV_REFUSE, 80, b - 58, 140, b - 38);
  // The volume sliders end before the own picture, which comes to lie
  // beside them once the camera runs.
  const int sliderRight = rc.Width() - 166 < 192 ? rc.Width() - 166 : 192;
  PlaceRect(m_hWnd, IDC_AV_SPEAKER, 92, b - 107, sliderRight, b - 87);
  PlaceRect(m_hWnd, IDC_AV_MIKE, 92, b - 84, sliderRight, b - 64);
  if (m_player.IsShown()) LayoutPlayer();
}

void CVideoPageDlg::LayoutPlayer() {
  CRect rc;
  GetClientRect(&rc);
  RECT small = {0, 0, 0, 0};
  if (HWND s = ::GetDlgItem(m_hWnd, IDC_AV_SMALL)) {
    ::GetWindowRect(s, &small);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&small), 2);
  }
  const int b = rc.Height();
  // The label under the small video, the position slider under the buttons
  // beside it: both stay on a page no taller than the chat window's.
  const int labelTop = small.bottom < b - 18 ? small.bottom : b - 18;
  PlaceRect(m_hWnd, IDC_AV_TIME, small.left, labelTop, small.left + 150, labelTop + 18);
  PlaceRect(m_hWnd, IDC_AV_PLAY, 10, b - 36, 70, b - 16);
  PlaceRect(m_hWnd, IDC_AV_STOP, 80, b - 36, 140, b - 16);
  // The slider ends 4 pixels left of the small video, but never before x = 150.
  PlaceRect(m_hWnd, IDC_AV_POSITION, 10, b - 15, small.left - 4 > 150 ? small.left - 4 : 150, b - 1);
}

void CVideoPageDlg::MakePlaceholders() {
  // The method runs again for each call, destroying and replacing any earlier placeholders.
  for (CGifCtrl** p : {&m_pLargePlaceholder, &m_pSmallPlaceholder}) {
    if (*p && (*p)->GetSafeHwnd()) (*p)->DestroyWindow();
    delete *p;
    *p = new CGifCtrl;
  }
  std::string folder = TolvanFolder();
  // These are first rectangles only; PlacePictures at the end moves both placeholders to the
  // statics' current places.
  m_pLargePlaceholder->Create(CRect(2, 2, 350, 222), this, IDC_AV_PEER_PICTURE);
  m_pSmallPlaceholder->Create(CRect(kWidth - 162, 250, kWidth - 2, 360), this, IDC_AV_OWN_PICTURE);
  // The large one shows a video advert that has arrived (the control holds
  // one picture: the first that loads), else the start page.
  bool advert = false;
  CCurrentUser* user = TolvanCurrentUser();
  CAdvertDownloadInfo* adverts = user ? user->GetAdvertDownloadInfo() : nullptr;
  for (int i = 0; adverts && i < adverts->Size() && !advert; ++i) {
    const tagAdvertDownload* a = adverts->GetAdvert(i);
    // Only downloaded picture adverts of the video place qualify. The first one that AddAdvertInfo
    // loads ends the loop.
    if (!a || a->nKind != kVideoAdvertPlace || !a->bPicture || !a->bDownloaded) continue;
    advert = m_pLargePlaceholder->AddAdvertInfo((folder + "\\Images\\Advert\\" + a->strName).c_str(),
                                                a->strLink.c_str());
  }
  if (!advert) m_pLargePlaceholder->AddAdvertInfo((folder + "\\Images\\video\\video_startpage.gif").c_str(), "");
  m_pSmallPlaceholder->AddAdvertInfo((folder + "\\Images\\video\\video_mypage.gif").c_str(), "");
  m_pLargePlaceholder->Play();
  m_pSmallPlaceholder->Play();
  PlacePictures();
}

bool CVideoPageDlg::StartCall(CAVChatControl* control, IAVEventSink* sink, bool outgoing) {
  m_pSink = sink;
  m_bOutgoing = outgoing;
  // An incoming call rings until it is accepted. An outgoing one starts straight away with the
  // in-call buttons.
  m_bRinging = !outgoing;
  m_bClosed = false;
  m_pControl = control;
  if (m_pControl) {
    // Callback 0 is cleared. Callback 3 feeds the peer's view and callback 1 the own view; each
    // view is passed as the user pointer for OnFrame.
    m_pControl->SetMediaCallback(0, nullptr, nullptr);
    m_pControl->SetMediaCallback(3, &CVideoFrameView::OnFrame, &m_remote);
    m_pControl->SetMediaCallback(1, &CVideoFrameView::OnFrame, &m_local);
    // The page becomes the call's notify window. Unregister gives it up only while the page still
    // holds it.
    m_pControl->SetNotifyWindow(m_hWnd);
    // m_bWindowsSet records whether the core took the two windows. Only then does CONNECTED show
    // the small window for it.
    if (m_pControl->IsVideoType())
      m_bWindowsSet = m_pControl->SetVideoWindows(m_smallVideo.GetSafeHwnd(), m_largeVideo.GetSafeHwnd());
  }
  ShowCallButtons(outgoing);
  m_player.Attach(m_hWnd, m_pControl);
  m_player.EnableOpen(false);
  Show(m_hWnd, IDC_AV_SPEAKER, true);
  Show(m_hWnd, IDC_AV_MIKE, true);
  // The statics stay hidden until their first frame, with the placeholders showing meanwhile.
  Show(m_hWnd, IDC_AV_LARGE, false);
  Show(m_hWnd, IDC_AV_SMALL, false);
  MakePlaceholders();
  Show(m_hWnd, IDC_AV_PEER_NAME, false);
  // These are reset for each call, so the new call's first frame or arrival swaps the placeholders
  // again.
  m_bLocalShown = m_bRemoteShown = m_bDrawnByCore = false;
  m_largeVideo.ShowWindow(SW_HIDE);
  m_smallVideo.ShowWindow(SW_HIDE);
  return true;
}

void CVideoPageDlg::ShowCallButtons(bool inCall) {
  Show(m_hWnd, IDC_AV_ACCEPT, !inCall);
  Show(m_hWnd, IDC_AV_REFUSE, !inCall);
  Show(m_hWnd, IDC_AV_PLAY_MOVIE, inCall);
  Show(m_hWnd, IDC_AV_HANG_UP, inCall);
}

void CVideoPageDlg::Report(uint8_t code, const char* text) {
  if (m_pSink) m_pSink->OnVideoEvent(code, text);
}

void CVideoPageDlg::DiscardFrames() {
  m_remote.DiscardOne();
  m_local.DiscardOne();
}

void CVideoPageDlg::Unregister() {
  if (!m_pControl) return;
  m_pControl->SetMediaCallback(3, nullptr, nullptr);
  m_pControl->SetMediaCallback(1, nullptr, nullptr);
  // A notify window set by someone else is left in place.
  if (m_pControl->GetNotifyWindow() == m_hWnd) m_pControl->SetNotifyWindow(nullptr);
}

void CVideoPageDlg::Close() {
  // Frames are discarded even when Close runs again. m_bClosed lets the rest happen only once, so
  // the owner is posted only once.
  DiscardFrames();
  if (m_bClosed) return;
  m_bClosed = true;
  m_player.OnCallOver();
  // No frame may reach the views after the page is gone.
  Unregister();
  if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(WM_CLOSE_VIDEO_PAGE, 0, 0);
}

void CVideoPageDlg::OnBnClickedAccept() {
  // When settings block acceptance, the page keeps ringing with accept and refuse shown.
  if (callpage::SettingsBlockAccept(m_hMsgOwner ? m_hMsgOwner : m_hWnd)) return;
  m_bRinging = false;
  Report(VIDEO_YOU_ACCEPTED);
  callpage::Accept(m_pControl);
  ShowCallButtons(true);
  m_player.EnableOpen(true);
}

void CVideoPageDlg::OnBnClickedRefuse() {
  if (m_pControl) m_pControl->Reply(12);
  Close();
  // Close runs before Report, so the owner's close message is already posted when the sink hears
  // of the refusal.
  Report(VIDEO_YOU_REFUSED);
}

void CVideoPageDlg::OnBnClickedHangUp() {
  if (m_pControl) m_pControl->HangUp();
  Close();
  Report(VIDEO_YOU_HUNG_UP);
}

void CVideoPageDlg::OnVoice() {
  if (m_pControl) m_pControl->EnableVoice(::IsDlgButtonChecked(m_hWnd, IDC_AV_VOICE) == BST_CHECKED ? 1 : 0);
}

LRESULT CVideoPageDlg::OnCallEvent(WPARAM code, LPARAM lParam) {
  // The text may be null. It belongs to this handler, and every path, unknown codes included,
  // frees it with delete[] at the end.
  char* text = reinterpret_cast<char*>(lParam);
  switch (code) {
    case CALL_EVENT_STATUS:
      Report(VIDEO_STATUS, text);
      DiscardFrames();
      break;
    case CALL_EVENT_CONNECTED:
      // A missing text, or one that does not start with the voice prefix, counts as a video
      // connection.
      if (!text || strncmp(text, kVoicePrefix, strlen(kVoicePrefix)) != 0) Report(VIDEO_CONNECTED);
      m_player.EnableOpen(true);
      if (m_bWindowsSet && !m_bLocalShown) {
        // The core draws the camera in the small window.
        if (m_pSmallPlaceholder) m_pSmallPlaceholder->ShowWindow(SW_HIDE);
        CRect rc;
        GetClientRect(&rc);
        // The own window goes to the bottom-right corner: 162 pixels from the right edge, 130 from
        // the bottom, 160x110 in size.
        m_smallVideo.MoveWindow(rc.Width() - 162, rc.Height() - 130, 160, 110);
        m_smallVideo.ShowWindow(SW_SHOW);
        m_bLocalShown = true;
        WriteLog(LOG_INFO, "system", "video page: own view shown for the core to draw in");
      }
      break;
    case CALL_EVENT_ACCEPTED:
      Report(VIDEO_PEER_ACCEPTED);
      m_player.EnableOpen(true);
      break;
    case CALL_EVENT_REFUSED:
    case CALL_EVENT_REFUSED2:
      Report(VIDEO_PEER_REFUSED);
      Close();
      break;
    case CALL_EVENT_BUSY:
      Report(VIDEO_PEER_BUSY);
      Close();
      break;
    case CALL_EVENT_HUNG_UP:
      Report(VIDEO_PEER_HUNG_UP);
      Close();
      break;
    case CALL_EVENT_ERROR:
      Report(VIDEO_ERROR);
      Close();
      break;
    default: break;
  }
  delete[] text;
  return 0;
}

// A new frame in one of the views: the first replaces that side's
// placeholder, every one is painted.
LRESULT CVideoPageDlg::OnVideoFrame(WPARAM wParam, LPARAM) {
  auto* view = reinterpret_cast<CVideoFrameView*>(wParam);
  bool local = view == &m_local;
  // A wParam that is neither of this page's views is ignored.
  if (!local && view != &m_remote) return 0;
  HWND target = ::GetDlgItem(m_hWnd, local ? IDC_AV_SMALL : IDC_AV_LARGE);
  if (local && !m_bLocalShown) {
    if (m_pSmallPlaceholder) m_pSmallPlaceholder->DestroyWindow();
    CRect rc;
    GetClientRect(&rc);
    ::MoveWindow(target, rc.Width() - 162, rc.Height() - 130, 160, 110, TRUE);
    ::ShowWindow(target, SW_SHOW);
    // The target is set again after the move, so scaling follows the static's new client area.
    // Until Paint takes a queued frame, the current frame is black.
    m_local.SetTargetRect(ClientOf(target));
    m_bLocalShown = true;
    WriteLog(LOG_INFO, "system", "video page: own view shown with its first frame");
  } else if (!local && !m_bRemoteShown) {
    if (m_pLargePlaceholder) m_pLargePlaceholder->DestroyWindow();
    ::ShowWindow(target, SW_SHOW);
    m_bRemoteShown = true;
    WriteLog(LOG_INFO, "system", "video page: peer's view shown with its first frame");
    // Only the first peer frame sets the name line; later frames only repaint.
    ShowPeerNameLine();
  }
  ::InvalidateRect(target, nullptr, FALSE);
  ::UpdateWindow(target);
  return 0;
}

// The core's video of the peer arrives in the large window.
LRESULT CVideoPageDlg::OnVideoArrived(WPARAM, LPARAM) {
  // This happens once per call, and only for video-type calls whose core windows draw the peer.
  if (!m_pControl || !m_pControl->IsVideoType() || m_bDrawnByCore) return 0;
  m_bDrawnByCore = true;
  if (m_pLargePlaceholder) m_pLargePlaceholder->DestroyWindow();
  m_largeVideo.ShowWindow(SW_SHOW);
  WriteLog(LOG_INFO, "system", "video page: peer's view shown for the core to draw in");
  ShowPeerNameLine();
  return 0;
}

// "正在与…视频聊天中" once the peer's video shows.
void CVideoPageDlg::ShowPeerNameLine() {
  char line[300];
  // gbk::Truncate caps the name at 255 bytes, and snprintf keeps the whole line within 300 bytes.
  snprintf(line, sizeof line, kChattingWith, gbk::Truncate(PeerName(m_i64Peer), 255).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_AV_PEER_NAME, line);
  // On a page shorter than the band's place below the large video the line
  // lies over the video's lower edge: it stays above it (the video windows
  // clip their siblings).
  if (HWND name = ::GetDlgItem(m_hWnd, IDC_AV_PEER_NAME))
    ::SetWindowPos(name, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CVideoPageDlg::OnHScroll(UINT, UINT, CScrollBar* bar) {
  HWND slider = bar ? bar->GetSafeHwnd() : nullptr;
  // The player sees the slider first; only sliders it does not take go on to the volume handling.
  if (!m_player.OnSlider(slider)) callpage::OnVolumeSlider(m_hWnd, slider, m_speaker, m_mike);
}

void CVideoPageDlg::OnTimer(UINT_PTR id) {
  if (id == CCallPagePlayer::kTimer) m_player.OnTimer();
}

BOOL CVideoPageDlg::OnEraseBkgnd(CDC* dc) {
  callpage::FillWhite(m_hWnd, dc->GetSafeHdc());
  return TRUE;
}

void CVideoPageDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Layout waits until the controls exist, because WM_SIZE can arrive before the dialog's children
  // are made.
  if (::GetDlgItem(m_hWnd, IDC_AV_VOICE)) LayoutBand();
}

void CVideoPageDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (!item || (id != IDC_AV_LARGE && id != IDC_AV_SMALL)) return;
  CVideoFrameView& view = id == IDC_AV_LARGE ? m_remote : m_local;
  // When Paint fails (disabled, no target, no frame or a failed draw), the item is filled black.
  if (!view.Paint(item->hDC))
    ::FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

void CVideoPageDlg::OnDestroy() {
  // The callbacks are removed here even if Close never ran, so no frame is posted to the destroyed
  // page.
  if (m_player.IsShown()) m_player.OnCallOver();
  Unregister();
  CDialog::OnDestroy();
}
