/*
 * The add button runs OnAdd: the count box is read into m_nCount, raised by one and written back;
 * a box that is not a number changes nothing.
 */
#include "SampleDlg.h"

#include "sample_resource.h"

BEGIN_MESSAGE_MAP(CSampleDlg, CDialog)
  ON_BN_CLICKED(IDC_ADD, OnAdd)
END_MESSAGE_MAP()

CSampleDlg::CSampleDlg() : CDialog(IDD_SAMPLE) {}

void CSampleDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_COUNT, m_nCount); }

BOOL CSampleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(AfxGetApp()->LoadStandardIcon(IDI_APPLICATION), TRUE);
  return TRUE;
}

void CSampleDlg::OnAdd() {
  if (!UpdateData(TRUE)) return;  // not a number: the box said so
  ++m_nCount;
  UpdateData(FALSE);
}
