// The right-hand panel of the one-to-one chat window (template 4002). It
// reports its width to the chat window, which sizes itself around it. The
// pages it hosts (calls, files, history) come with the call and history
// windows; until then it has no pages and shows its two tab buttons.
#pragma once

#include <VeskAfx.h>

#include <cstdint>

#include "../res/tolvan_resource.h"
#include "TolvanApi.h"
#include "CSkinTabCtrl.h"

class CAVChatControl;
class CAudioPageDlg;
class CVideoPageDlg;
class CFileTransListDlg;
class IAVEventSink;
class IMsgtoIM;

class TOLVAN_API CChatSideDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_CHAT_SIDE };
  static const int kWidthWithoutPage = 168;

  explicit CChatSideDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  ~CChatSideDlg() override;
  void SetPeerId(int64_t peer) { m_i64Peer = peer; }
  int64_t GetPeerId() const { return m_i64Peer; }

  int GetPanelWidth() const;
  bool HasFilePage() const { return m_bFilePageShown; }
  bool HasVideoPage() const { return m_pVideoPage != nullptr; }
  bool HasAudioPage() const { return m_pAudioPage != nullptr; }
  bool HasMsgRecordPage() const { return false; }
  // The file page: a send row (send true; size, id and tag 0) or an offer
  // (send false); an offer of size 0 or without a name is a withdrawn one.
  // Returns the list's result (0: added); failures are told in a box.
  int AddFileTrans(IMsgtoIM* core, IAVEventSink* sink, int64_t peer, const char* path, bool send, uint32_t size,
                   int64_t transferId, uint16_t tag);
  int GetFileCount() const;
  void CancelAllFiles();
  void HideFilePage();
  CFileTransListDlg* GetFilePage() const { return m_pFilePage; }
  // The voice page, made and inserted once per call, brought to the front
  // and started; outgoing: this user calls (hang-up shown), else accept and
  // refuse are shown.
  void ShowAudioPage(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing);
  CAudioPageDlg* GetAudioPage() const { return m_pAudioPage; }
  // The video page, likewise.
  void ShowVideoPage(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing);
  CVideoPageDlg* GetVideoPage() const { return m_pVideoPage; }
  // The chat window closes: a call under way is hung up.
  void EndCalls();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnCloseFilePage(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseAudioPage(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseVideoPage(WPARAM, LPARAM);

 private:
  // The tab control that holds the pages: shown with the first page,
  // hidden again with the last.
  void ShowTabPage(CWnd* page, const char* title);
  void RemoveTabPage(const char* title);

  int64_t m_i64Peer = 0;
  CSkinTabCtrl m_tabs;
  CFileTransListDlg* m_pFilePage = nullptr;
  bool m_bFilePageShown = false;
  CAudioPageDlg* m_pAudioPage = nullptr;
  CVideoPageDlg* m_pVideoPage = nullptr;
};
