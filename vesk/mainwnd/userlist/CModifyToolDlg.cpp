/*
 * One-line edit dialog that serves three modes, picked with SetMode before it opens. OnInitDialog
 * skins the window, sets the title by mode, limits the edit to 20 characters, fills it with the
 * SetText text and selects it. OnOK normalizes the typed text into m_strText, which GetText then
 * returns. In the two group modes it refuses names IsAllowedNewGroupName rejects.
 */
#include "CModifyToolDlg.h"

#include "OrnalSkin.h"
#include "PanelRules.h"
#include "PanelResource.h"

CModifyToolDlg::CModifyToolDlg(CWnd* pParent) : CDialog(IDD_MODIFY_TOOL, pParent) {}

BOOL CModifyToolDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 1);
  HWND edit = ::GetDlgItem(m_hWnd, IDC_MODIFY_EDIT);
  ::SendMessageA(edit, EM_LIMITTEXT, 20, 0);
  // An unknown mode keeps the resource's own title.
  switch (m_byMode) {
    case kNewGroup: SetWindowText("\xD0\xC2\xBD\xA8\xD3\xC3\xBB\xA7\xB7\xD6\xD7\xE9"); break;  // 新建用户分组
    case kRenameGroup: SetWindowText("\xB7\xD6\xD7\xE9\xD6\xD8\xC3\xFC\xC3\xFB"); break;       // 分组重命名
    case kRemarkName: SetWindowText("\xD0\xDE\xB8\xC4\xB1\xB8\xD7\xA2\xC3\xFB\xB3\xC6"); break;  // 修改备注名称
    default: break;
  }
  ::SetWindowTextA(edit, m_strText);
  ::SendMessageA(edit, EM_SETSEL, 0, 20);
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  ::SetFocus(edit);
  // FALSE keeps the dialog manager from moving focus away from the edit.
  return FALSE;  // the focus is set
}

void CModifyToolDlg::OnOK() {
  CString text;
  GetDlgItemText(IDC_MODIFY_EDIT, text);
  // The text is normalized before any check, so the checks and GetText both see the normalized
  // form.
  m_strText = panel::NormalizeEditText(static_cast<const char*>(text)).c_str();
  bool isGroupName = m_byMode == kNewGroup || m_byMode == kRenameGroup;
  if (isGroupName && !panel::IsAllowedNewGroupName(static_cast<const char*>(m_strText))) {
    // "组名不允许空" for an empty name; the fixed groups' names are refused as well.
    const char* text = m_strText.IsEmpty() ? "\xD7\xE9\xC3\xFB\xB2\xBB\xD4\xCA\xD0\xED\xBF\xD5"
                                           : "\xB2\xBB\xC4\xDC\xD0\xDE\xB8\xC4\xCF\xB5\xCD\xB3\xD7\xE9\xB5\xC4\xC3\xFB\xD7\xD6!";
    // An empty name for a new group closes the dialog with IDOK and no message; an empty rename or
    // a refused non-empty name shows the message and keeps the dialog open. The remark-name mode
    // skips the group-name check.
    if (m_byMode == kRenameGroup || !m_strText.IsEmpty()) {
      dsSkinMessageBox(m_hWnd, text, "\xCC\xE1\xCA\xBE", MB_ICONERROR);  // 提示
      return;
    }
  }
  EndDialog(IDOK);
}
