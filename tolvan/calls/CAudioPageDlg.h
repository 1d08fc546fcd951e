// The voice call page of the one-to-one chat window's side panel: both
// parties' pictures, accept and refuse for an incoming call, hang-up, the
// speaker and microphone sliders, and the song player (CCallPagePlayer). It reports every step of the call to the
// chat window (IAVEventSink voice events) and asks the side panel to remove
// it (WM_CLOSE_AUDIO_PAGE) when the call is over.
#pragma once

#include <VeskAfx.h>

#include <cstdint>

#include "../res/tolvan_resource.h"
#include "CCallPagePlayer.h"
#include "CMixerVolume.h"
#include "TolvanApi.h"

class CAVChatControl;
class CGifCtrl;
class IAVEventSink;

class TOLVAN_API CAudioPageDlg : public CDialog {
  DECLARE_DYNAMIC(CAudioPageDlg)
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_AUDIO_PAGE };
  enum { kWidth = 198 };
  // The bottom of the song player's buttons.
  enum { kPlayerBottom = 237 };

  // Defined in the library: the player's kinds it starts with are not exported.
  explicit CAudioPageDlg(CWnd* pParent = nullptr);
  ~CAudioPageDlg() override;

  void SetOwner(CWnd* owner) { m_pOwner = owner; }
  void SetPeerId(int64_t peer) { m_i64Peer = peer; }
  void SetNotifyWnd(HWND owner) { m_hMsgOwner = owner; }
  bool StartCall(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing);
  // An incoming call not yet answered.
  bool IsRinging() const { return m_bRinging; }

  afx_msg void OnBnClickedAccept();
  afx_msg void OnBnClickedRefuse();
  afx_msg void OnBnClickedHangUp();
  afx_msg void OnBnClickedPlaySong() { m_player.OnOpen(); }
  afx_msg void OnBnClickedPlayPause() { m_player.OnPlayPause(); }
  afx_msg void OnBnClickedStopSong() { m_player.OnStop(); }
  const CCallPagePlayer& Player() const { return m_player; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnCallEvent(WPARAM code, LPARAM text);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);

 private:
  void ShowCallControls(bool inCall);
  void LayoutIncoming();
  void LayoutOutgoing();
  // The song player's controls below the play-song and hang-up buttons.
  void LayoutPlayer();
  void PlacePictures();
  void ShowPicture(CGifCtrl* control, uint8_t sex);
  void Report(uint8_t code, const char* text = nullptr);
  // The call is over: the side panel removes the page.
  void Close();

  int64_t m_i64Peer = 0;
  bool m_bOutgoing = false;
  IAVEventSink* m_pSink = nullptr;
  CAVChatControl* m_pControl = nullptr;
  CWnd* m_pOwner = nullptr;
  HWND m_hMsgOwner = nullptr;
  bool m_bClosed = false;
  bool m_bRinging = false;
  CGifCtrl* m_pPeerPicture = nullptr;
  CGifCtrl* m_pOwnPicture = nullptr;
  CMixerVolume m_speaker, m_mike;
  CCallPagePlayer m_player{CCallPagePlayer::kSong, [this] { LayoutPlayer(); }};
};
