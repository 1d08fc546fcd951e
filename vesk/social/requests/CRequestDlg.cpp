/*
 * Implements the shared closing step, which notifies the manager before ending the dialog, and the
 * face picture that is made on first use.
 */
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
  // The control is created only once; later calls just change the picture and its status.
  if (!m_face.GetSafeHwnd()) {
    CRect rc(5, 35, 55, 85);
    m_face.SetProgramFolder(panel::ProgramFolder().c_str());
    m_face.Create(WS_CHILD | WS_VISIBLE, rc, this, IDC_REQ_FACE);
    m_face.SetFaceEventSink(this);
  }
  m_face.SetStandadFace(face);
  m_face.SetFaceStatus(2);
}
