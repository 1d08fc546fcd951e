// The small player of a call page: the voice page plays a song into the
// call, the video page a movie. The open button picks a file with the
// player's dialog and plays it into the call (the call mixes the player's
// sound, in the call's own format, into what it sends); play/pause, stop,
// the position slider and the time label follow it, and while it is shown
// the microphone slider sets the player's volume. The player is the
// protocol core's (the call controller's GetPlayer); without one, or with
// one that has no player handle, the controls do nothing.
#pragma once

#include <windows.h>

#include <functional>

class CAVChatControl;
class CPlayerLibrary;

class CCallPagePlayer {
 public:
  struct tagKind {
    int openButton;         // 4026 "放歌" or 4030 "放电影"
    int playMode;           // SetMediaMode when it starts
    int stopMode;           // and when it stops
    const char* labelFormat;  // "播放  %s/%s" or "播放 %s/%s"
  };
  static const tagKind kSong, kMovie;
  enum { kTimer = 1, kTimerMs = 1000 };

  // layout places the controls when they are shown or hidden (the page's
  // own arrangement).
  CCallPagePlayer(const tagKind& kind, std::function<void()> layout) : m_kind(kind), m_layout(std::move(layout)) {}

  void Attach(HWND page, CAVChatControl* control);
  bool HasPlayer() const;
  // The open button is usable once the call is under way and a player exists.
  void EnableOpen(bool inCall);
  bool IsShown() const { return m_bShown; }
  bool IsPlaying() const { return m_bPlaying; }

  // The open button: a file is picked and plays into the call.
  void OnOpen();
  void OnPlayPause();
  // The stop button, and the end of the file.
  void OnStop();
  // The call ends: the timer stops and the player is closed.
  void OnCallOver();
  void OnTimer();
  // A slider moved: true when it was the player's (position, or the
  // microphone slider while the controls are shown).
  bool OnSlider(HWND slider);

 private:
  void ShowControls(bool show);
  void ClosePlayer();

  tagKind m_kind;
  std::function<void()> m_layout;
  HWND m_hPage = nullptr;
  CAVChatControl* m_pControl = nullptr;
  CPlayerLibrary* m_pPlayer = nullptr;
  bool m_bShown = false;
  bool m_bPlaying = false;
};
