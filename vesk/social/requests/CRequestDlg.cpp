#include "CRequestDlg.h"

#include "CAddFrdManageWnd.h"
#include "ProgramFolder.h"
#include "social_resource.h"

void CRequestDlg::Close() {
  if (m_pManager && m_pManager->GetSafeHwnd())
    ::PostMessageA(m_pManager->GetSafeHwnd(), m_nClosed, reinterpret_cast<WPARAM>(this), 0);
  EndDialog(IDCANCEL);
}

void CRequestDlg::MakeFace(int face) {
  if (!m_oFace.GetSafeHwnd()) {
    CRect rc(5, 35, 55, 85);
    m_oFace.SetProgramFolder(panel::ProgramFolder().c_str());
    m_oFace.Create(WS_CHILD | WS_VISIBLE, rc, this, IDC_REQ_FACE);
    m_oFace.SetFaceEventSink(this);
  }
  m_oFace.SetStandadFace(face);
  m_oFace.SetFaceStatus(2);
}
