// File, colour and folder dialogs. Each goes through one hookable call
// (AfxGetOpenFileName, AfxGetSaveFileName, AfxChooseColor,
// AfxBrowseForFolder) so tests can script the answers; code that needs the
// raw dialog structures calls those functions instead of the system's.
#pragma once

#include "AfxWnd.h"

#include <commdlg.h>
#include <shlobj.h>

VESK_AFX_API BOOL AfxGetOpenFileName(LPOPENFILENAMEA lpofn);
VESK_AFX_API BOOL AfxGetSaveFileName(LPOPENFILENAMEA lpofn);
VESK_AFX_API BOOL AfxChooseColor(LPCHOOSECOLORA lpcc);
// Lets the user pick a folder; TRUE and the path in rFolder when one was chosen.
VESK_AFX_API BOOL AfxBrowseForFolder(CWnd* pOwner, LPCTSTR lpszTitle, CString& rFolder,
                                     UINT ulFlags = BIF_RETURNONLYFSDIRS);

class VESK_AFX_API CFileDialog {
 public:
  // lpszFilter: pairs "text|pattern|" ending with "||"; the '|' bytes inside
  // double-byte characters are kept.
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  virtual ~CFileDialog() = default;
  virtual INT_PTR DoModal();

  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  // Multi-selection: the chosen files one after the other.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  OPENFILENAMEA m_ofn;

 private:
  BOOL m_bOpenFileDialog;
  CString m_strFilter;
  CString m_strDefExt;
  char m_szFileName[8192];
  char m_szFileTitle[MAX_PATH];
  CWnd* m_pParentWnd;
};

class VESK_AFX_API CColorDialog {
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  virtual ~CColorDialog() = default;
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }

  CHOOSECOLORA m_cc;

 private:
  COLORREF m_custColors[16];
  CWnd* m_pParentWnd;
};
