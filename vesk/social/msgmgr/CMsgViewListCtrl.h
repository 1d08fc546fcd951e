// The message manager's contact list: the friends of a friend group, all
// friends or all groups, each with its picture, id and last chat time. A
// double click asks the dialog (WM_USER+220) to open that contact's history.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CImageListCtrl.h"

enum { WM_MSG_LIST_OPEN = WM_USER + 220 };

class CMsgViewListCtrl : public CImageListCtrl {
  DECLARE_MESSAGE_MAP()
 public:
  enum { MODE_FRIENDS = 1, MODE_GROUPS = 2 };
  struct tagRow {
    int kind = 1;
    std::string name;
    int64_t id = 0;
    int32_t lastTime = 0;  // seconds since 1970, 0 none
    std::string picture;
  };

  void SetMode(int mode) { m_nMode = mode; }
  int GetMode() const { return m_nMode; }
  // The columns, made the first time; their titles follow the mode.
  void MakeColumns();
  // The last column takes what the others leave of the list's width, so
  // that none runs past the list's edge behind a scroll bar: the columns
  // are made while the list still has its template's size.
  void FitLastColumn();
  void AddRow(const tagRow& row);
  void ClearAll();
  void SetNotifyWnd(HWND wnd) { m_hNotify = wnd; }

 protected:
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);

 private:
  int m_nMode = 0;
  bool m_bColumnsMade = false;
  HWND m_hNotify = nullptr;
  std::vector<tagRow> m_rows;
};
