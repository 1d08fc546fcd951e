// One row of the file-transfer page: one file the user sends to the peer,
// or one the peer offers. It drives one transfer object of the protocol
// core, shows the file's icon, name, size, speed and progress, offers
// accept, save-as and cancel, turns status codes into message boxes and
// reports how the transfer ended to its list (WM_FILE_ROW_ENDED). The list
// creates, places and deletes rows; a row never deletes itself.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "../res/tolvan_resource.h"
#include "ModuleThread.h"
#include "TolvanApi.h"

class IMsgtoIM;
class IFileTransfer;

class TOLVAN_API CFileTransItemDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FILE_ITEM };

  CFileTransItemDlg();
  ~CFileTransItemDlg() override;

  // 0 success, else a files::EAddResult (the list deletes the row then).
  // Receive rows pass the offer's name, size, request id and tag; send rows
  // the file's path, 0, 0, 0.
  uint8_t Init(IMsgtoIM* core, int64_t peer, const char* path, uint8_t send, int32_t size, int64_t requestId,
               uint16_t tag);
  void SetMsgOwner(HWND owner) { m_hMsgOwner = owner; }
  // How often the rows ask their transfer for its progress and show it
  // (500 ms); rows made later use it.
  static void SetProgressPeriod(DWORD ms);
  static DWORD GetProgressPeriod();
  // How long a file sent waits for the peer's answer (the data starting)
  // before its row ends as failed: a minute; rows made later use it.
  static void SetAnswerLimit(DWORD ms);
  // Ends the transfer; a non-zero reason is reported to the list.
  void Teardown(uint8_t reason);

  const std::string& GetPath() const { return m_strPath; }
  const char* GetFileName() const { return m_szFileName; }
  int64_t GetRequestId() const { return m_i64RequestId; }
  bool IsSendRow() const { return m_bySend != 0; }
  bool HadEvent() const { return m_byEvent != 0; }
  bool IsAccepted() const { return m_byAccepted != 0; }
  IFileTransfer* GetTransfer() const { return m_pTransfer; }
  uint16_t GetTag() const { return m_wTag; }
  // The text the row's notice names: the path, or the name when no path is set.
  std::string GetEventPath() const { return m_strPath.empty() ? std::string(m_szFileName) : m_strPath; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnAccept();
  afx_msg void OnSaveAs();
  afx_msg void OnCancelTransfer();
  afx_msg LRESULT OnStatus(WPARAM code, LPARAM text);
  afx_msg LRESULT OnProgress(WPARAM percent, LPARAM speed);
  afx_msg LRESULT OnAskResume(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);

 private:
  static int __cdecl StatusCallback(void* user, int id, int code, const char* text);
  static int __cdecl SecondCallback(void* user, int id, int code, const char* text);
  static unsigned __stdcall ProgressThread(void* row);
  void StartAccepted(const std::string& folder);
  bool PeerOnLine() const;
  void StartSending();
  // Once a second until the data flows: a row that waited for an off-line
  // peer starts when he comes on line; one that waited out the answer limit
  // ends as failed.
  void WatchAnswer();
  void ShowErrorBox(const std::string& text);

  std::string m_strPath;
  int64_t m_i64TransferId = 0;
  int64_t m_i64RequestId = 0;
  IFileTransfer* m_pTransfer = nullptr;
  uint8_t m_bySend = 0;
  uint8_t m_byEvent = 0;
  uint8_t m_byAccepted = 0;
  uint16_t m_wTag = 0;
  char m_szFileName[256];
  int32_t m_nFileSize = 0;
  int64_t m_i64Peer = 0;
  volatile uint8_t m_byStop = 0;
  CModuleThread m_progressThread;
  HANDLE m_hStopEvent = nullptr;  // wakes the progress thread at once
  IMsgtoIM* m_pCore = nullptr;
  HWND m_hMsgOwner = nullptr;
  HICON m_hIcon = nullptr;
  // A send row: the transfer was started, and when (for the answer limit);
  // the data flows (1100 came).
  bool m_bStarted = false;
  DWORD m_dwStartedAt = 0;
  bool m_bSending = false;
};
