// A tab bar dialog that can hold the voice, video and file-transfer pages:
// each Add appends its titled tab and selects it, each Remove takes the tab
// of that title away (the last tab left is selected when it was the
// selected one). The chat window's side panel does this tab work itself on
// the same template; this one stands alone. Escape does not close it.
#pragma once

#include <VeskAfx.h>

#include "../res/tolvan_resource.h"
#include "TolvanApi.h"

class TOLVAN_API CTabDlg : public CDialog {
  DECLARE_DYNAMIC(CTabDlg)
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_CHAT_SIDE };
  enum { kTabWidth = 200, kTabHeight = 27, kBottomMargin = 10 };

  explicit CTabDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

  void AddVideoPage() { AddTab(kVideoTitle); }
  void AddVoicePage() { AddTab(kVoiceTitle); }
  void AddFilePage() { AddTab(kFileTitle); }
  void RemoveVideoPage() { RemoveTab(kVideoTitle); }
  void RemoveVoicePage() { RemoveTab(kVoiceTitle); }
  void RemoveFilePage() { RemoveTab(kFileTitle); }
  CTabCtrl& Tabs() { return m_tabs; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override {}
  afx_msg void OnSize(UINT type, int cx, int cy);

 private:
  static constexpr const char* kVideoTitle = "视频聊天";
  static constexpr const char* kVoiceTitle = "语音聊天";
  static constexpr const char* kFileTitle = "文件传输";

  void AddTab(const char* title);
  void RemoveTab(const char* title);
  // The tab bar fills the client area but a margin at the bottom.
  void Layout(int cx, int cy);

  CTabCtrl m_tabs;
};
