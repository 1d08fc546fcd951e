// CDialog: dialogs from templates of the resource chain, modal and modeless.
#include "AfxDialog.h"
#include "AfxInternal.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

LPCDLGTEMPLATE LoadDialogTemplate(LPCTSTR name, HINSTANCE* phInst) {
  HINSTANCE hInst = AfxFindResourceHandle(name, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
  HRSRC res = ::FindResourceA(hInst, name, MAKEINTRESOURCEA(5));
  HGLOBAL mem = res ? ::LoadResource(hInst, res) : nullptr;
  *phInst = hInst;
  return mem ? static_cast<LPCDLGTEMPLATE>(::LockResource(mem)) : nullptr;
}

void LogMissingTemplate(LPCTSTR name) {
  if (IS_INTRESOURCE(name)) {
    AfxLog("dialog template %u not found in the resource chain",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
  } else {
    AfxLog("dialog template \"%s\" not found in the resource chain", name);
  }
}

// The owner of a modal dialog: the top-level window of its parent, else the
// main window.
HWND ModalOwner(CWnd* pParent) {
  HWND h = pParent->GetSafeHwnd();
  if (!h) h = AfxGetMainWnd()->GetSafeHwnd();
  if (h) h = ::GetAncestor(h, GA_ROOT);
  return (h && ::IsWindow(h)) ? h : nullptr;
}

// Whether a dialog of this template is centred on its owner once it is
// initialised, as the class library does it: a pop-up whose template gives
// no place of its own (0, 0, and neither an absolute nor a centred one).
bool TemplateAsksCentring(LPCDLGTEMPLATE tmpl) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(tmpl);
  WORD signature = 0;
  DWORD style = 0;
  short x = 0, y = 0;
  std::memcpy(&signature, bytes + 2, sizeof signature);
  const bool extended = signature == 0xFFFF;  // DLGTEMPLATEEX
  std::memcpy(&style, bytes + (extended ? 12 : 0), sizeof style);
  std::memcpy(&x, bytes + (extended ? 18 : 10), sizeof x);
  std::memcpy(&y, bytes + (extended ? 20 : 12), sizeof y);
  return !(style & (WS_CHILD | DS_ABSALIGN | DS_CENTER | DS_CENTERMOUSE)) && x == 0 && y == 0;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether the dialog being made asks for centring: set right before the
// system makes it and read when its WM_INITDIALOG comes, which the system
// sends before the creation returns (a dialog made from OnInitDialog sets
// it anew only after the outer one has read it).
thread_local bool t_bCentreNext = false;

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd), m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_lpszTemplateName = lpszTemplateName;
  } else {
    m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName;
  }
}

CDialog::~CDialog() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

UINT CDialog::GetTemplateID() const {
  return IS_INTRESOURCE(m_lpszTemplateName) ? static_cast<UINT>(reinterpret_cast<uintptr_t>(m_lpszTemplateName)) : 0;
}

bool CDialog::CreateFromTemplate(LPCDLGTEMPLATE tmpl, HWND hWndParent, HINSTANCE hInst) {
  t_bCentreNext = TemplateAsksCentring(tmpl);
  HWND hWnd;
  {
    CCreateHookScope hook(this);
    hWnd = ::CreateDialogIndirectParamA(hInst, tmpl, hWndParent, &CDialog::AfxDlgProc,
                                        reinterpret_cast<LPARAM>(this));
  }
  t_bCentreNext = false;
  if (!hWnd) {
    AfxLog("CreateDialogIndirectParam failed (error %lu)", ::GetLastError());
    return false;
  }
  return m_hWnd == hWnd;
}

INT_PTR CALLBACK CDialog::AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  CDialog* dlg = dynamic_cast<CDialog*>(FromHandlePermanent(hWnd));
  if (!dlg) return TRUE;
  BOOL focusDefault = TRUE;
  const bool centre = t_bCentreNext;
  t_bCentreNext = false;
  RECT placed{};
  ::GetWindowRect(hWnd, &placed);
  AfxGuard("OnInitDialog", [&] { focusDefault = dlg->OnInitDialog(); });
  // Centred on its owner unless its template or its initialisation placed it.
  RECT now{};
  if (centre && ::IsWindow(hWnd) && ::GetWindowRect(hWnd, &now) && SameRect(now, placed)) dlg->CenterWindow();
  if (dlg->m_bModal && ::IsWindow(hWnd)) AfxHookRunModalResponder(dlg);
  return focusDefault;
}

INT_PTR CDialog::DoModal() {
  HINSTANCE hInst = AfxGetResourceHandle();
  LPCDLGTEMPLATE tmpl = m_lpDialogTemplate;
  if (!tmpl) tmpl = LoadDialogTemplate(m_lpszTemplateName, &hInst);
  if (!tmpl) {
    LogMissingTemplate(m_lpszTemplateName);
    return -1;
  }
  HWND hOwner = ModalOwner(m_pParentWnd);
  bool enableOwner = hOwner && ::IsWindowEnabled(hOwner);
  if (enableOwner) ::EnableWindow(hOwner, FALSE);

  m_bModal = true;
  m_bModalEnded = false;
  m_nModalResult = -1;
  if (CreateFromTemplate(tmpl, hOwner, hInst)) {
    if (ContinueModal()) RunModalLoop();
    if (m_hWnd)
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (enableOwner) ::EnableWindow(hOwner, TRUE);
  if (hOwner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hOwner);
  DestroyWindow();
  m_bModal = false;
  return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_lpszTemplateName = lpszTemplateName;
    if (!m_nIDHelp) m_nIDHelp = GetTemplateID();
  } else {
    m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName;
  }
  HINSTANCE hInst = nullptr;
  LPCDLGTEMPLATE tmpl = LoadDialogTemplate(m_lpszTemplateName, &hInst);
  if (!tmpl) {
    LogMissingTemplate(m_lpszTemplateName);
    return FALSE;
  }
  return CreateIndirect(tmpl, pParentWnd, hInst);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  if (m_hWnd || !lpDialogTemplate) return FALSE;
  m_pParentWnd = pParentWnd;
  m_bModal = false;
  m_bModalEnded = false;
  return CreateFromTemplate(lpDialogTemplate, pParentWnd->GetSafeHwnd(), hInst ? hInst : AfxGetResourceHandle());
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_pParentWnd = pParentWnd;
  return lpDialogTemplate != nullptr;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult) {
  if (m_bModal) EndModalLoop(nResult);
  if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  bool keyboard = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
  bool mouse = pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST;
  if (!keyboard && !mouse) return FALSE;
  // Enter, Esc and Tab of the dialog's own controls: the dialog manager.
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  return ::IsDialogMessageA(m_hWnd, pMsg);
}
