// The right-hand panel of the one-to-one chat window (template 4002). It
// has two faces: without pages, the buttons "基本信息" and "最新动态" over a
// view of the friend's profile with the appraisals other users wrote, or of
// his news page; with pages, a tab control holding them (the file page, the
// voice and video call pages, the history page). It reports its
// width to the chat window, which sizes itself around it.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../res/tolvan_resource.h"
#include "CSkinTabCtrl.h"
#include "IHtmlCtrlWndSink.h"
#include "ITabCtrlEventSink.h"
#include "TolvanApi.h"

class CAVChatControl;
class CAudioPageDlg;
class CFileTransListDlg;
class CFriendWordsDlg;
class CHtmlCtrlWnd;
class CMsgRecordDlg;
class CVideoPageDlg;
class IAVEventSink;
class IMsgtoIM;

class TOLVAN_API CChatSideDlg : public CDialog, public ITabCtrlEventSink, public IHtmlCtrlWndSink {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_CHAT_SIDE };
  static const int kWidthWithoutPage = 168;

  explicit CChatSideDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  ~CChatSideDlg() override;
  void SetPeerId(int64_t peer) { m_i64Peer = peer; }
  int64_t GetPeerId() const { return m_i64Peer; }

  int GetPanelWidth() const;

  // ---- pages: each is a child of the tab control with its title and width ----
  // Registers a page (once); it stays the caller's. Pages of other parts
  // (calls) register themselves the same way.
  void RegisterPage(CWnd* page, const char* title, int width);
  // Inserts the page when missing, brings it to the front and shows the
  // tab control; posts WM_SIDE_RESIZED.
  void ShowPage(CWnd* page);
  // Removes the page's tab; the last one brings the first face back.
  void HidePage(CWnd* page);
  bool IsPageShown(CWnd* page) const;

  bool HasFilePage() const;
  bool HasVideoPage() const;
  bool HasAudioPage() const;
  bool HasMsgRecordPage() const;
  // The file page: a send row (send true; size, id and tag 0) or an offer
  // (send false); an offer of size 0 or without a name is a withdrawn one.
  // Returns the list's result (0: added); failures are told in a box.
  int AddFileTrans(IMsgtoIM* core, IAVEventSink* sink, int64_t peer, const char* path, bool send, uint32_t size,
                   int64_t transferId, uint16_t tag);
  int GetFileCount() const;
  void CancelAllFiles();
  void HideFilePage();
  CFileTransListDlg* GetFilePage() const { return m_pFilePage; }

  // ---- the call pages ----
  // The voice page, made and inserted once per call, brought to the front
  // and started; outgoing: this user calls (hang-up shown), else accept and
  // refuse are shown.
  void ShowAudioPage(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing);
  CAudioPageDlg* GetAudioPage() const { return m_pAudioPage; }
  // The video page, likewise.
  void ShowVideoPage(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing);
  CVideoPageDlg* GetVideoPage() const { return m_pVideoPage; }
  // The call of the voice or the video page is hung up (refused while it
  // rings); nothing without that page.
  void HangUpAudio();
  void HangUpVideo();
  // The page leaves the tab control; its call (if any) goes on, and the page
  // can be shown again. The page's removal message does the same and then
  // lets the page go, its call being over.
  void HideAudioPage();
  void HideVideoPage();
  // The chat window closes: a call under way is hung up.
  void EndCalls();

  // ---- the history page ----
  void ShowMsgRecordPage(int64_t peer);
  void HideMsgRecordPage();
  CMsgRecordDlg* GetHistoryPage() const { return m_pHistoryPage; }

  // ---- the information face ----
  // The friend's profile block; nothing while the view is not ready or the
  // friend's data is missing.
  void ShowBaseInfo();
  // Re-reads the appraisal file "<folder>\Images\Advert\<peer>.XML" and shows
  // its tags; asks the chat window for a download (WM_SHOW_APPRAISAL) when
  // the file is missing, or stale and noDownload is false. With noDownload
  // (the download has just arrived) nothing is asked again.
  void UpdatePeerInfo(bool noDownload);
  CHtmlCtrlWnd* GetInfoView() const { return m_pInfoView; }
  CFriendWordsDlg* GetAppraisalDlg() const { return m_pWordsDlg; }

  // ITabCtrlEventSink
  void OnTabPageChanged() override;
  // IHtmlCtrlWndSink (the information view)
  bool OnNavigateComplete(HWND view, bool ok) override;
  long JsFuncCall(CStringArray& args) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnCloseFilePage(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseHistoryPage(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseAudioPage(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseVideoPage(WPARAM, LPARAM);
  afx_msg LRESULT OnRefreshHistory(WPARAM, LPARAM);
  afx_msg void OnInfoButton();
  afx_msg void OnNewsButton();

 private:
  struct tagSidePage {
    CWnd* page;
    std::string title;
    int width;
    bool shown;
  };
  tagSidePage* FindPage(CWnd* page);
  const tagSidePage* FindPage(CWnd* page) const;
  // A call page whose call is over: removed (hide), forgotten and freed.
  template <typename TCallPage>
  void ReleaseCallPage(TCallPage*& page, void (CChatSideDlg::*hide)());
  // The configuration's call-page flag follows the voice and video pages.
  void MarkCallPage(CWnd* page, bool shown);
  void ShowFirstFace(bool show);
  void PostResized();
  std::string InfoAddress() const;

  int64_t m_i64Peer = 0;
  CSkinTabCtrl m_tabs;
  std::vector<tagSidePage> m_pages;
  CFileTransListDlg* m_pFilePage = nullptr;
  CMsgRecordDlg* m_pHistoryPage = nullptr;
  CAudioPageDlg* m_pAudioPage = nullptr;  // made for a call, deleted when it ends
  CVideoPageDlg* m_pVideoPage = nullptr;
  CFriendWordsDlg* m_pWordsDlg = nullptr;
  CHtmlCtrlWnd* m_pInfoView = nullptr;
  std::string m_strModuleFolder;
};
