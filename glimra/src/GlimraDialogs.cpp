/*
 * Implements the group-name and image-file dialogs, both skinned when they open. CNoSkinGuard tags
 * one window with a property for as long as the guard lives. CImageAddDlg uses it so that skinning
 * the dialog passes over its preview control. Neither dialog runs data exchange on OK. Each reads
 * its controls itself into members, and the caller fetches those members after IDOK.
 */
#include "GlimraDialogs.h"

#include <AfxCommonDialogs.h>
#include <OrnalSkin.h>

#include "CatalogueNames.h"
#include "GlimraModule.h"
#include "GlimraTexts.h"
#include "glimra_resource.h"

namespace {
const char kNoSkinProperty[] = "#2008_dskin_set_this_hwnd_no_skin";
}  // namespace

CNoSkinGuard::CNoSkinGuard(HWND hWnd) {
  // A window that already has the property is left alone. That way only the guard that set the
  // property removes it, and an outer setting survives a nested guard.
  if (!hWnd || ::GetPropA(hWnd, kNoSkinProperty)) return;
  // The window handle serves as the property's value, because any non-null value reads back as
  // set.
  if (::SetPropA(hWnd, kNoSkinProperty, hWnd)) m_hWnd = hWnd;
}

CNoSkinGuard::~CNoSkinGuard() {
  if (m_hWnd) ::RemovePropA(m_hWnd, kNoSkinProperty);
  m_hWnd = nullptr;
}

// ---- CGroupDlg ----

IMPLEMENT_DYNAMIC(CGroupDlg, CDialog)

BEGIN_MESSAGE_MAP(CGroupDlg, CDialog)
END_MESSAGE_MAP()

CGroupDlg::CGroupDlg(CWnd* pParent) : CDialog(IDD_GROUP, pParent) {}

void CGroupDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NAME_EDIT, m_edit);
}

BOOL CGroupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "exdialog", 1);
  SetWindowText(m_strTitle);
  m_edit.SetWindowText(m_strName);
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  // FALSE, because focus was placed on the edit box here and must not be moved.
  return FALSE;
}

void CGroupDlg::OnOK() {
  CString text;
  m_edit.GetWindowText(text);
  // Blanks around the name go first: a name of blanks is no name.
  text.Trim();
  if (text.IsEmpty()) {
    MessageBox(glimra::kMsgEnterGroupName, nullptr, MB_OK);
    return;
  }
  m_strName = text;
  EndDialog(IDOK);
}

// ---- CImageAddDlg ----

IMPLEMENT_DYNAMIC(CImageAddDlg, CDialog)

BEGIN_MESSAGE_MAP(CImageAddDlg, CDialog)
  ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CImageAddDlg::CImageAddDlg(CWnd* pParent) : CDialog(IDD_IMAGE_ADD, pParent) {}

void CImageAddDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GROUP_COMBO, m_combo);
  DDX_Control(pDX, IDC_PATH_EDIT, m_edit);
  DDX_Control(pDX, IDC_BROWSE, m_browse);
  DDX_Control(pDX, IDC_PREVIEW, m_preview);
}

BOOL CImageAddDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The guard lives until OnInitDialog returns. So the property covers the dsSkinWindowEx call on
  // the next line and is removed afterwards.
  CNoSkinGuard guard(m_preview.GetSafeHwnd());
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "exdialog", 1);
  SetWindowText(m_strTitle);
  // In modify mode 1 the file is fixed, so browsing is disabled.
  if (m_nModify == 1) m_browse.EnableWindow(FALSE);
  for (const std::string& group : m_groups) m_combo.AddString(group.c_str());
  // The static's type bits are replaced by owner-draw, so that CAnimatedStatic paints the preview
  // itself.
  m_preview.ModifyStyle(SS_TYPEMASK, WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_OWNERDRAW);
  m_preview.SetWindowText("");
  if (!m_strSelGroup.empty()) m_combo.SelectString(-1, m_strSelGroup.c_str());
  m_edit.SetWindowText(m_strPath);
  // A preview is loaded only when a file was preset through SetFile.
  if (!m_strPath.IsEmpty()) {
    m_preview.LoadAnimatedImage(m_strPath);
    m_preview.Play();
  }
  return TRUE;
}

void CImageAddDlg::OnBrowse() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, glimra::kImageFilter, this);
  if (dialog.DoModal() != IDOK) return;
  m_strPath = dialog.GetPathName();
  // The name is taken from the chosen path, so GetFile returns both.
  m_strName = glimra::FileNameOfPath(std::string(m_strPath)).c_str();
  m_edit.SetWindowText(m_strPath);
  m_preview.LoadAnimatedImage(m_strPath);
  m_preview.Play();
  m_preview.Invalidate(TRUE);
}

void CImageAddDlg::OnOK() {
  // Only an entry of the list counts, not text typed into the box.
  int selection = m_combo.GetCurSel();
  m_strGroup.Empty();
  // CB_ERR, meaning nothing selected, leaves m_strGroup empty. OK still closes the dialog with
  // IDOK.
  if (selection != CB_ERR) m_combo.GetLBText(selection, m_strGroup);
  EndDialog(IDOK);
}
