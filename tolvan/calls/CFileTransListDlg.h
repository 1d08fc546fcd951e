// The file-transfer page of the chat window's side panel: a scrolling column
// of rows, one per file sent or offered, in the order added. It tells the
// chat window how each transfer ended and its parent (the side panel) when
// the last row is gone (WM_CLOSE_FILE_PAGE).
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <list>

#include "../res/tolvan_resource.h"
#include "TolvanApi.h"

class IMsgtoIM;
class IAVEventSink;
class CFileTransItemDlg;

class TOLVAN_API CFileTransListDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FILE_LIST };
  enum { kWidth = 230 };

  CFileTransListDlg() : CDialog(IDD, nullptr) {}
  ~CFileTransListDlg() override;

  void SetNotifyParent(CWnd* parent) { m_pParent = parent; }
  void SetMsgOwner(HWND owner) { m_hMsgOwner = owner; }
  void SetEventSink(IAVEventSink* sink) { m_pSink = sink; }

  // 5 when a row of the same file name is listed, else the row's Init result
  // (0: the row was added).
  uint8_t AddTransfer(IMsgtoIM* core, int64_t peer, const char* path, uint8_t send, int32_t size,
                      int64_t requestId, uint16_t tag);
  bool IsEmpty() const { return m_rows.empty(); }
  int GetCount() const { return int(m_rows.size()); }
  // Every row ends (the chat window closes).
  void CancelAll();
  // The peer withdrew the offer of that request id: its row ends.
  void CloseTransfer(int64_t requestId);
  int GetScrollPos() const { return m_nScrollPos; }
  bool IsScrollShown() const;
  const std::list<CFileTransItemDlg*>& Rows() const { return m_rows; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnRowEnded(WPARAM row, LPARAM reason);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);

 private:
  void Layout();
  void UpdateScrollBar();
  void RemoveRow(CFileTransItemDlg* row);

  CWnd* m_pParent = nullptr;
  int m_nScrollPos = 0;
  int m_nRowHeight = 0;
  bool m_bSized = false;
  HWND m_hMsgOwner = nullptr;
  int m_nWidth = kWidth;
  std::list<CFileTransItemDlg*> m_rows;
  IAVEventSink* m_pSink = nullptr;
};
