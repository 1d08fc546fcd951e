// The two small modal dialogs of the emoticon windows: a group name (new
// group or rename) and an image file with its group (add a picture, or move
// one to another group). They only collect input; the caller checks it
// against the catalogue.
#pragma once

#include <VeskAfx.h>

#include <string>
#include <vector>

#include "CAnimatedStatic.h"

class CGroupDlg : public CDialog {
  DECLARE_DYNAMIC(CGroupDlg)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CGroupDlg(CWnd* pParent = nullptr);
  void SetName(const CString& name) { m_strName = name; }
  void SetTitle(const CString& title) { m_strTitle = title; }
  // The accepted name, trimmed; never empty after OK.
  void GetName(CString& name) const { name = m_strName; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CString m_strName;
  CString m_strTitle;
  CEdit m_edit;
};

class CImageAddDlg : public CDialog {
  DECLARE_DYNAMIC(CImageAddDlg)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CImageAddDlg(CWnd* pParent = nullptr);
  void SetTitle(const CString& title) { m_strTitle = title; }
  void AddGroupName(const CString& name) { m_groups.push_back(std::string(name)); }
  void SetSelGroup(const CString& name) { m_strSelGroup = std::string(name); }
  void SetFile(const CString& path, const CString& name) {
    m_strPath = path;
    m_strName = name;
  }
  void SetModifyMode(int nMode) { m_nModify = nMode; }
  void GetFile(CString& path, CString& name) const {
    path = m_strPath;
    name = m_strName;
  }
  // The group chosen in the list; empty when none was chosen.
  void GetGroup(CString& group) const { group = m_strGroup; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnBrowse();

 private:
  std::vector<std::string> m_groups;
  std::string m_strSelGroup;
  CString m_strTitle;
  CString m_strPath;
  CString m_strName;
  CString m_strGroup;
  int m_nModify = 0;
  CComboBox m_combo;
  CEdit m_edit;
  CButton m_browse;
  CAnimatedStatic m_preview;
};

// Keeps the skin engine away from one window while it lives.
class CNoSkinGuard {
 public:
  explicit CNoSkinGuard(HWND hWnd);
  ~CNoSkinGuard();
  CNoSkinGuard(const CNoSkinGuard&) = delete;
  CNoSkinGuard& operator=(const CNoSkinGuard&) = delete;

 private:
  HWND m_hWnd = nullptr;
};
