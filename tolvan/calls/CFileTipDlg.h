// The small modal prompt that asks whether a file that exists already is
// resumed ("续传", chosen at opening) or overwritten ("覆盖"); left alone for
// 5 s it ends as with OK. One instance serves the whole process, and only
// one prompt is open at a time.
#pragma once

#include <VeskAfx.h>

#include "../res/tolvan_resource.h"
#include "TolvanApi.h"

class TOLVAN_API CFileTipDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FILE_TIP };
  enum { kTimeoutMs = 5000 };

  CFileTipDlg() : CDialog(IDD, nullptr) {}
  static CFileTipDlg& Instance();

  bool IsOpen() const { return m_byOpen != 0; }
  bool ResumeChosen() const { return m_nResume == 0; }
  // Ends an open prompt as with OK.
  void CloseIfOpen();
  // Ends the prompt as with OK when that row asked it.
  void CloseIfAskedBy(const CWnd* asker);
  // Shows the prompt (owner: the asking row's window); 2120 resume or 2110
  // overwrite. While a prompt is open a second one is not shown: resume, as
  // the prompt's own time-out would answer. A prompt that went without an
  // answer (its window destroyed, the program quitting) gives kNoAnswer.
  enum { kNoAnswer = 0 };
  int Ask(CWnd* owner);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnResume();
  afx_msg void OnOverwrite();

 private:
  int m_nResume = 0;     // 0 when "续传" is chosen
  int m_nOverwrite = 1;  // 0 when "覆盖" is chosen
  uint8_t m_byOpen = 0;
  const CWnd* m_pAsker = nullptr;
};
