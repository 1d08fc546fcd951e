// The right-hand panel of the one-to-one chat window (template 4002). It
// reports its width to the chat window, which sizes itself around it. The
// pages it hosts (calls, files, history) come with the call and history
// windows; until then it has no pages and shows its two tab buttons.
#pragma once

#include <VeskAfx.h>

#include <cstdint>

#include "../res/tolvan_resource.h"

class CChatSideDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_CHAT_SIDE };
  static const int kWidthWithoutPage = 168;

  explicit CChatSideDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  void SetPeerId(int64_t peer) { m_i64Peer = peer; }
  int64_t GetPeerId() const { return m_i64Peer; }

  int GetPanelWidth() const { return kWidthWithoutPage; }
  bool HasFilePage() const { return false; }
  bool HasVideoPage() const { return false; }
  bool HasAudioPage() const { return false; }
  bool HasMsgRecordPage() const { return false; }
  int GetFileCount() const { return 0; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);

 private:
  int64_t m_i64Peer = 0;
};
