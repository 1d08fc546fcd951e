/*
 * Plays a song or movie file into a running call through the controller's player library and
 * drives the page's player controls. Attach takes the player from the controller. EnableOpen
 * enables the open button only during a call with a usable player. OnOpen opens a file, restarts
 * it in the call's audio format, switches the call's media mode, shows the controls and starts the
 * timer. OnTimer tracks the position and stops at the end, and OnStop and OnCallOver close the
 * player. The kSong and kMovie kinds differ in their button, their two media modes and their label
 * format.
 */
#include "CCallPagePlayer.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "CAVChatControl.h"
#include "CPlayerLibrary.h"
#include "IAVCallObject.h"
#include "../res/tolvan_resource.h"

namespace {

// The song and the movie are given the video size the call's movie uses.
const int kVideoWidth = 320, kVideoHeight = 240, kVideoBits = 24;
const int kPlayerVolume = 255;

void FormatTime(int seconds, char* out, size_t size) {
  if (seconds < 0) seconds = 0;
  // For example, 3725 seconds gives 01:02:05: 3725/3600 is 1, 3725/60 is 62 and 62%60 is 2, and
  // 3725%60 is 5.
  snprintf(out, size, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void SetRange(HWND slider, int high, int pos) {
  if (!slider) return;
  ::SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, high));
  ::SendMessageA(slider, TBM_SETPAGESIZE, 0, 1);
  ::SendMessageA(slider, TBM_SETPOS, TRUE, pos);
}

}  // namespace

const CCallPagePlayer::tagKind CCallPagePlayer::kSong = {IDC_AV_PLAY_SONG, CALL_PLAY_SONG, CALL_STOP_SONG,
                                                         "播放  %s/%s"};
const CCallPagePlayer::tagKind CCallPagePlayer::kMovie = {IDC_AV_PLAY_MOVIE, CALL_PLAY_MOVIE, CALL_STOP_MOVIE,
                                                          "播放 %s/%s"};

void CCallPagePlayer::Attach(HWND page, CAVChatControl* control) {
  m_hPage = page;
  m_pControl = control;
  m_pPlayer = control ? control->GetPlayer() : nullptr;
  m_bPlaying = false;
}

// The player must exist and hold an open handle.
bool CCallPagePlayer::HasPlayer() const { return m_pPlayer && m_pPlayer->GetHandle(); }

void CCallPagePlayer::EnableOpen(bool inCall) {
  ::EnableWindow(::GetDlgItem(m_hPage, m_kind.openButton), inCall && HasPlayer());
}

void CCallPagePlayer::OnOpen() {
  if (!HasPlayer() || !m_pControl) return;
  m_pPlayer->SetVideoSizeEx(kVideoWidth, kVideoHeight, kVideoBits);
  // Cancelling the dialog returns with nothing changed.
  if (!m_pPlayer->OpenWithDialog()) return;
  // The file chosen is played afresh in the call's audio format.
  m_pPlayer->Close();
  uint8_t format[18] = {};
  m_pControl->GetMediaFormat(CALL_FORMAT_AUDIO, format);
  m_pPlayer->SetWaveFormat(format);
  m_pPlayer->Start();
  m_pPlayer->Play();
  m_pControl->SetMediaMode(m_kind.playMode);
  ShowControls(true);
  m_bPlaying = true;
  ::SetDlgItemTextA(m_hPage, IDC_AV_PLAY, "暂停");
  // The slider's range is 0 to the duration, in the same units that OnTimer later writes as the
  // position.
  SetRange(::GetDlgItem(m_hPage, IDC_AV_POSITION), int(m_pPlayer->GetDuration()), 0);
  m_pPlayer->SetVolume(kPlayerVolume);
  // Filling the label and slider at once avoids waiting for the first tick.
  OnTimer();
}

void CCallPagePlayer::OnPlayPause() {
  // Does nothing while the player's controls are hidden.
  if (!HasPlayer() || !m_bShown) return;
  if (m_bPlaying) {
    m_pPlayer->Pause();
    m_bPlaying = false;
    ::SetDlgItemTextA(m_hPage, IDC_AV_PLAY, "播放");
  } else {
    m_pPlayer->Play();
    m_bPlaying = true;
    ::SetDlgItemTextA(m_hPage, IDC_AV_PLAY, "暂停");
  }
}

void CCallPagePlayer::OnStop() {
  ClosePlayer();
  m_bPlaying = false;
  ShowControls(false);
  if (m_pControl) m_pControl->SetMediaMode(m_kind.stopMode);
}

void CCallPagePlayer::OnCallOver() {
  ::KillTimer(m_hPage, kTimer);
  ClosePlayer();
  m_bPlaying = false;
}

void CCallPagePlayer::ClosePlayer() {
  if (m_pPlayer) m_pPlayer->Close();
}

void CCallPagePlayer::OnTimer() {
  if (!HasPlayer() || !m_bShown) return;
  const int position = int(m_pPlayer->GetCurrentPosition());
  const int duration = int(m_pPlayer->GetDuration());
  if (HWND slider = ::GetDlgItem(m_hPage, IDC_AV_POSITION)) ::SendMessageA(slider, TBM_SETPOS, TRUE, position);
  char now[16], total[16], label[64];
  FormatTime(position, now, sizeof now);
  FormatTime(duration, total, sizeof total);
  snprintf(label, sizeof label, m_kind.labelFormat, now, total);
  ::SetDlgItemTextA(m_hPage, IDC_AV_TIME, label);
  // OnStop also hides the controls and kills the timer; a duration of 0 stops the player on the
  // first tick.
  if (position >= duration) OnStop();
}

bool CCallPagePlayer::OnSlider(HWND slider) {
  if (!slider || !m_bShown) return false;
  const int pos = int(::SendMessageA(slider, TBM_GETPOS, 0, 0));
  // Position and microphone slider moves count as handled even without a player, so they never
  // reach the mixer volume.
  if (slider == ::GetDlgItem(m_hPage, IDC_AV_POSITION)) {
    if (HasPlayer()) m_pPlayer->SetCurrentPosition(pos);
    return true;
  }
  if (slider == ::GetDlgItem(m_hPage, IDC_AV_MIKE)) {
    if (HasPlayer()) m_pPlayer->SetVolume(pos);
    return true;
  }
  return false;
}

// Shown, the microphone slider drives the player's volume (0 to 255).
void CCallPagePlayer::ShowControls(bool show) {
  m_bShown = show;
  // Shown, the range and position are 255; hidden, the slider goes back to 100 for 100.
  SetRange(::GetDlgItem(m_hPage, IDC_AV_MIKE), show ? kPlayerVolume : 100, show ? kPlayerVolume : 100);
  for (int id : {IDC_AV_POSITION, IDC_AV_PLAY, IDC_AV_STOP, IDC_AV_TIME})
    if (HWND c = ::GetDlgItem(m_hPage, id)) ::ShowWindow(c, show ? SW_SHOW : SW_HIDE);
  // The page's callback rearranges its controls and pictures for the new state.
  if (m_layout) m_layout();
  if (show) ::SetTimer(m_hPage, kTimer, kTimerMs, nullptr);
  else ::KillTimer(m_hPage, kTimer);
}
