// Ornal's face control: the user's own picture with a presence mark; clicks
// and hovering are reported through IFaceEvent.
#pragma once

#include <VeskAfx.h>

#include <string>

#include "FacePainter.h"
#include "IFaceEvent.h"
#include "OrnalApi.h"

class ORNAL_API CPesionalFace : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  CPesionalFace();
  ~CPesionalFace() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);
  void SetFaceEventSink(IFaceEvent* sink) { m_pSink = sink; }
  void SetShowStatusIcon(bool show);
  // A custom face: a bare file name under "Images\CustomFace" of the program folder.
  void SetCustomFace(const char* fileName);
  void SetStandadFace(int index);
  void SetFaceStatus(unsigned char status);
  // Where the face pictures are (the program folder).
  void SetProgramFolder(const char* folder) { m_faces.SetFolder(folder ? folder : ""); }

  int GetFaceIndex() const { return m_nFace; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseHover(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();

 private:
  CFacePainter m_faces;
  IFaceEvent* m_pSink = nullptr;
  bool m_bShowStatus = false;
  bool m_bCustom = false;
  std::string m_strCustom;
  int m_nFace = 0;
  unsigned char m_byStatus = 0;
  bool m_bTracking = false;
};
