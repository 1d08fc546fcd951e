/*
 * Creates the button, then its drop-down part as a child button kDropDownWidth pixels wide along
 * the right edge. A click on the part reaches this button as BN_CLICKED with kDropDownId. It is
 * then posted to the parent with the button's own id. Every resize moves the part back to the
 * right edge.
 */
#include "CSpliterButton.h"

#include "OrnalSkin.h"

IMPLEMENT_DYNAMIC(CSpliterButton, CButton)

BEGIN_MESSAGE_MAP(CSpliterButton, CButton)
  ON_BN_CLICKED(CSpliterButton::kDropDownId, OnDropDown)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CSpliterButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CButton::Create(text, style, rect, parent, id)) return FALSE;
  m_nId = id;
  CRect client;
  GetClientRect(&client);
  const CRect part(client.right - kDropDownWidth, 0, client.right, client.bottom);
  if (!m_dropDown.Create(text, WS_CHILD | WS_VISIBLE, part, this, kDropDownId)) return FALSE;
  dsSkinWindowEx(m_dropDown.GetSafeHwnd(), 103, "dropdownbtn", 0);
  return TRUE;
}

void CSpliterButton::OnDropDown() {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_SPLIT_DROPDOWN, m_nId, 0);
}

void CSpliterButton::OnSize(UINT type, int cx, int cy) {
  CButton::OnSize(type, cx, cy);
  PlaceDropDown(cx, cy);
}

void CSpliterButton::PlaceDropDown(int cx, int cy) {
  // Skipped while the part has no window, as is the case before Create makes it.
  if (m_dropDown.GetSafeHwnd()) m_dropDown.MoveWindow(cx - kDropDownWidth, 0, kDropDownWidth, cy);
}
