// The video call page of the one-to-one chat window's side panel: the peer's
// video large and the local camera small, accept, refuse, hang-up, the
// voice box, the volume sliders and the movie player. With the call object of "VideoType" 0
// the page draws the frames the object hands it through two frame views;
// with the other one (ITAudioVideo) the object draws into the page's two
// video windows itself. Steps go to the chat window as video events;
// WM_CLOSE_VIDEO_PAGE asks the side panel to remove the page.
#pragma once

#include <VeskAfx.h>

#include <cstdint>

#include "../res/tolvan_resource.h"
#include "CCallPagePlayer.h"
#include "CMixerVolume.h"
#include "CVideoFrameView.h"
#include "TolvanApi.h"

class CAVChatControl;
class CGifCtrl;
class IAVEventSink;

// A window the call object draws video in: a dark background, and the
// video library's WM_VIDEO_ARRIVED passed on to the page.
class TOLVAN_API CVideoDlg : public CDialog {
  DECLARE_DYNAMIC(CVideoDlg)
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_VIDEO_WND };
  CVideoDlg() : CDialog(IDD, nullptr) {}

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnVideoArrived(WPARAM, LPARAM);
};

const UINT WM_VIDEO_ARRIVED_PAGE = WM_USER + 189;

class TOLVAN_API CVideoPageDlg : public CDialog {
  DECLARE_DYNAMIC(CVideoPageDlg)
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_VIDEO_PAGE };
  enum { kWidth = 355 };

  explicit CVideoPageDlg(CWnd* pParent = nullptr);
  ~CVideoPageDlg() override;

  void SetOwner(CWnd* owner) { m_pOwner = owner; }
  void SetPeerId(int64_t peer) { m_i64Peer = peer; }
  void SetNotifyWnd(HWND owner) { m_hMsgOwner = owner; }
  bool StartCall(CAVChatControl* control, IAVEventSink* sink, bool outgoing);
  bool IsRinging() const { return m_bRinging; }
  CVideoFrameView& RemoteView() { return m_remote; }
  CVideoFrameView& LocalView() { return m_local; }
  bool IsRemoteShown() const { return m_bRemoteShown; }
  bool IsLocalShown() const { return m_bLocalShown; }

  afx_msg void OnBnClickedAccept();
  afx_msg void OnBnClickedRefuse();
  afx_msg void OnBnClickedHangUp();
  afx_msg void OnBnClickedPlayMovie() { m_player.OnOpen(); }
  afx_msg void OnBnClickedPlayPause() { m_player.OnPlayPause(); }
  afx_msg void OnBnClickedStopMovie() { m_player.OnStop(); }
  const CCallPagePlayer& Player() const { return m_player; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnVoice();
  afx_msg LRESULT OnCallEvent(WPARAM code, LPARAM text);
  afx_msg LRESULT OnVideoFrame(WPARAM view, LPARAM);
  afx_msg LRESULT OnVideoArrived(WPARAM, LPARAM);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR id);
  // The two video statics draw their view's newest (or last) frame.
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);

 private:
  void ShowCallButtons(bool inCall);
  void LayoutBand();
  void PlacePictures();
  // The movie player's controls under the small video and the buttons.
  void LayoutPlayer();
  void MakePlaceholders();
  void ShowPeerNameLine();
  void Report(uint8_t code, const char* text = nullptr);
  void DiscardFrames();
  // The call is over: the frames stop coming and the side panel removes the page.
  void Close();
  void Unregister();

  CWnd* m_pOwner = nullptr;
  int64_t m_i64Peer = 0;
  bool m_bOutgoing = false;
  bool m_bRinging = false;
  bool m_bClosed = false;
  IAVEventSink* m_pSink = nullptr;
  CAVChatControl* m_pControl = nullptr;
  CVideoFrameView m_remote, m_local;
  CVideoDlg m_largeVideo, m_smallVideo;
  CGifCtrl* m_pLargePlaceholder = nullptr;
  CGifCtrl* m_pSmallPlaceholder = nullptr;
  bool m_bLocalShown = false, m_bRemoteShown = false, m_bWindowsSet = false, m_bDrawnByCore = false;
  CMixerVolume m_speaker, m_mike;
  HWND m_hMsgOwner = nullptr;
  CCallPagePlayer m_player{CCallPagePlayer::kMovie, [this] { LayoutPlayer(); }};
};
