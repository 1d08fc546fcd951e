// A tab bar dialog that can hold the voice, video and file-transfer pages:
// each Add appends its titled tab and selects it. The chat window's side
// panel does this tab work itself on the same template; this one stands
// alone. Escape does not close it.
#pragma once

#include <VeskAfx.h>

#include "../res/tolvan_resource.h"
#include "TolvanApi.h"

class TOLVAN_API CTabDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_CHAT_SIDE };
  enum { kTabWidth = 200, kTabHeight = 27, kBottomMargin = 10 };

  explicit CTabDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

  void AddVideoPage() { AddTab("视频聊天"); }
  void AddVoicePage() { AddTab("语音聊天"); }
  void AddFilePage() { AddTab("文件传输"); }
  // The pages leave through the side panel, which owns them; the tab bar
  // keeps its tabs.
  void RemoveVideoPage() {}
  void RemoveVoicePage() {}
  void RemoveFilePage() {}
  CTabCtrl& Tabs() { return m_tabs; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override {}
  afx_msg void OnSize(UINT type, int cx, int cy);

 private:
  void AddTab(const char* title);
  // The tab bar fills the client area but a margin at the bottom.
  void Layout(int cx, int cy);

  CTabCtrl m_tabs;
};
