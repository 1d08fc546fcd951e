// The find wizard (template 191) at this stage: one window listing the latest
// user or group search answer. Its result pages keep the answers; the search
// and request subsystem grows them into the full wizard.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProtocolRecords.h"
#include "social_resource.h"

// Users found by a search (answer 1321).
class CFindShowDlg {
 public:
  // Ignored for result 2 or an empty page; otherwise the rows are replaced.
  void OnFindUserResult(_STRU_FIND_USER_RS* record);
  const std::vector<std::string>& GetRows() const { return m_rows; }

 private:
  std::vector<std::string> m_rows;
};

// Groups found by a search (answer 501).
class CFindBevyShowDlg {
 public:
  static const int kPageSize = 10;
  // Ignored for result 2; otherwise the page count and rows are replaced.
  void OnFindGroupResult(_STRU_FIND_COMMUNITY_RS* record);
  const std::vector<std::string>& GetRows() const { return m_rows; }
  int GetPageCount() const { return m_nPages; }

 private:
  std::vector<std::string> m_rows;
  int m_nPages = 0;
};

class CFindMainDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FIND_MAIN };
  explicit CFindMainDlg(CWnd* pParent = nullptr);

  // Switches to the find-group page and resets the Next button's text.
  void ShowGroupPage();
  // Shows the result pages' rows in the list (when the window exists).
  void RefreshResults();
  // A search answer: its result page takes it and the list shows it.
  void OnFindUserResult(_STRU_FIND_USER_RS* record) {
    m_oFindShow.OnFindUserResult(record);
    RefreshResults();
  }
  void OnFindGroupResult(_STRU_FIND_COMMUNITY_RS* record) {
    m_oFindBevyShow.OnFindGroupResult(record);
    RefreshResults();
  }
  bool IsOpen() const { return m_byOpen != 0; }

  uint8_t m_byOpen = 0;  // set while the window is initialised and not closed
  CFindShowDlg m_oFindShow;
  CFindBevyShowDlg m_oFindBevyShow;
  int m_nPage = 0;  // 0 users, 1 groups

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}
  afx_msg void OnDestroy();
};
