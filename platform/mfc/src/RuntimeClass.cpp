// Run-time class information: the root, the chain walk, and the classes of
// the layer that carry it.
#include "AfxControls.h"
#include "AfxDialog.h"
#include "AfxWnd.h"

// Walks from this class up through its base classes. A class counts as derived from itself, and a
// null base gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  if (!pBaseClass) return FALSE;
  for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
    if (c == pBaseClass) return TRUE;
  return FALSE;
}

const CRuntimeClass* CCmdTarget::GetThisClass() {
  // The root record has no base, so every walk in IsDerivedFrom ends here.
  static const CRuntimeClass runtimeClass = {"CCmdTarget", static_cast<int>(sizeof(CCmdTarget)), nullptr};
  return &runtimeClass;
}

const CRuntimeClass* CCmdTarget::GetRuntimeClass() const { return GetThisClass(); }

BOOL CCmdTarget::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

// Each line pairs a class with its base, so IsKindOf on a CButton walks CButton, CWnd, CCmdTarget.
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
