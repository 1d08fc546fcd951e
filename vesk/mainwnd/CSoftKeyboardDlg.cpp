/*
 * Skins the on-screen keyboard and its keys, passes each key press to the owning login dialog as a
 * 1-based index, and hides the keyboard once it loses activation.
 */
#include "CSoftKeyboardDlg.h"

#include "CLoginDlg.h"
#include "OrnalSkin.h"

BEGIN_MESSAGE_MAP(CSoftKeyboardDlg, CDialog)
  ON_COMMAND_RANGE(IDC_KEY_FIRST, IDC_KEY_LAST, OnKey)
  ON_WM_ACTIVATE()
  ON_WM_NCACTIVATE()
END_MESSAGE_MAP()

BOOL CSoftKeyboardDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog_notrans", 0);
  // Keys up to 1054, and the blank key, take one button skin; keys from 1055 to IDC_KEY_LAST take
  // the other.
  for (int id = IDC_KEY_FIRST; id <= 1054; ++id)
    dsSkinWindowEx(::GetDlgItem(m_hWnd, id), SKIN_KIND_BUTTON, "softboardbtn1", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_KEY_BLANK), SKIN_KIND_BUTTON, "softboardbtn1", 0);
  for (int id = 1055; id <= IDC_KEY_LAST; ++id)
    dsSkinWindowEx(::GetDlgItem(m_hWnd, id), SKIN_KIND_BUTTON, "softboardbtn2", 0);
  return TRUE;
}

void CSoftKeyboardDlg::OnKey(UINT nID) {
  // IDC_KEY_FIRST becomes index 1; a press with no owner is dropped.
  if (m_pOwner) m_pOwner->OnSoftKey(static_cast<int>(nID) - (IDC_KEY_FIRST - 1));
}

void CSoftKeyboardDlg::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE) ShowWindow(SW_HIDE);
}

BOOL CSoftKeyboardDlg::OnNcActivate(BOOL bActive) {
  // Hides on every activation change; a click on a key keeps the keyboard
  // active, so it stays up while it is used.
  if (!bActive) ShowWindow(SW_HIDE);
  return CDialog::OnNcActivate(bActive);
}
