// CDialog from a dialog template of the resource chain: modal (DoModal with
// its own message loop) or modeless (Create); and dialog data exchange.
//
// DoModal: a null parent makes the main window the owner; the owner is
// disabled while the dialog runs. Nested DoModal calls (from OnInitDialog or
// from handlers) run nested loops. A WM_QUIT taken by the loop ends it
// (result -1) and is posted again so that the outer loops end as well.
#pragma once

#include "AfxWnd.h"

class VESK_AFX_API CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
  DECLARE_MESSAGE_MAP()
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                      HINSTANCE hInst = nullptr);
  BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // Ends a modal dialog with nResult; hides a modeless one.
  void EndDialog(int nResult);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
  void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
  void GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->GetSafeHwnd(), 1); }
  void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
  DWORD GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
  void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

  // The template's resource name or MAKEINTRESOURCE id.
  LPCTSTR GetTemplateName() const { return m_lpszTemplateName; }
  UINT GetTemplateID() const;
  bool IsModal() const { return m_bModal; }

  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  LPCTSTR m_lpszTemplateName = nullptr;
  CString m_strTemplateName;
  LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;

 private:
  static INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateFromTemplate(LPCDLGTEMPLATE tmpl, HWND hWndParent, HINSTANCE hInst);
  bool m_bModal = false;
};

// State of one UpdateData pass. A failed item (text that is not a number)
// stops the pass: later DDX calls do nothing and UpdateData returns FALSE.
class VESK_AFX_API CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  bool m_bFailed = false;
  // The control's handle (null, and the pass failed, when there is none).
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
  // Marks the pass failed and moves the focus to the last prepared control.
  void Fail();
  HWND m_hWndLastControl = nullptr;
};

VESK_AFX_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, __int64& value);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, unsigned __int64& value);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
VESK_AFX_API void DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen);
VESK_AFX_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// value: index of the checked button in the group that starts at nIDC, -1 none.
VESK_AFX_API void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
VESK_AFX_API void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
VESK_AFX_API void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
VESK_AFX_API void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
VESK_AFX_API void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
VESK_AFX_API void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
