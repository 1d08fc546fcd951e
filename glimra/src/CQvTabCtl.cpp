/*
 * Extends the tab strip with an add tab drawn from three pictures, and a right-button menu on the
 * selected tab. The menu can rename, move or delete the group; renaming and deleting are greyed
 * out for the default group. Chosen commands go through the base strip's command range to its
 * parent.
 */
#include "CQvTabCtl.h"

#include <OrnalSkin.h>

#include "CatalogueNames.h"
#include "GlimraDraw.h"
#include "GlimraModule.h"
#include "GlimraTexts.h"
#include "TabStripModel.h"
#include "glimra_resource.h"

IMPLEMENT_DYNAMIC(CQvTabCtl, CQvTabStrip)

BEGIN_MESSAGE_MAP(CQvTabCtl, CQvTabStrip)
  ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CQvTabCtl::CQvTabCtl() : CQvTabStrip(90, true, "qv_tab") {
  // Index 0 is normal, 1 hot and 2 pressed, the order DrawExtras picks from.
  m_hAdd[0] = glimra::LoadGlimraBitmap(IDB_ADDTAB);
  m_hAdd[1] = glimra::LoadGlimraBitmap(IDB_ADDTAB_HOT);
  m_hAdd[2] = glimra::LoadGlimraBitmap(IDB_ADDTAB_PRESSED);
}

CQvTabCtl::~CQvTabCtl() {
  for (HBITMAP b : m_hAdd)
    if (b) ::DeleteObject(b);
}

void CQvTabCtl::DrawExtras(CDC& dc) {
  HBITMAP picture = m_hAdd[0];
  if (m_pModel->AddPressed()) picture = m_hAdd[2];
  else if (m_pModel->AddHot() && m_pModel->Hover() == -1) picture = m_hAdd[1];
  glimra::tagGridRect add = m_pModel->AddTab();
  if (add.IsEmpty()) return;  // no tab at all: the add tab has no height
  glimra::DrawBitmapCentred(dc, picture, CRect(add.left, add.top, add.right, add.bottom), 5);
}

void CQvTabCtl::OnRButtonUp(UINT nFlags, CPoint point) {
  // Only the selected tab has a menu.
  int selection = m_pModel->Selection();
  // Shifted gives the rectangle the tab is drawn at, so the test matches what the user sees.
  glimra::tagGridRect tab = m_pModel->Shifted(selection);
  if (selection < 0 || !tab.Contains(point.x, point.y)) {
    CQvTabStrip::OnRButtonUp(nFlags, point);
    return;
  }
  CString caption;
  GetTabText(selection, caption);
  // The default group is recognised by its caption.
  bool isDefault = glimra::IsDefaultGroup(std::string(caption));
  UINT restricted = isDefault ? MF_GRAYED : MF_ENABLED;
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING | restricted, ID_GROUP_RENAME, glimra::kTextRename);
  ::AppendMenuA(menu, MF_STRING, ID_GROUP_FORWARD, glimra::kTextMoveGroupForward);
  ::AppendMenuA(menu, MF_STRING, ID_GROUP_BACK, glimra::kTextMoveGroupBack);
  ::AppendMenuA(menu, MF_STRING | restricted, ID_GROUP_DELETE, glimra::kTextDeleteGroup);
  CPoint screen = point;
  ClientToScreen(&screen);
  // The menu's owner is this window, so commands in the ID_GROUP_RENAME to ID_GROUP_DELETE range
  // reach OnGroupCommand.
  dsSkinTrackPopupMenu(menu, 0, screen.x, screen.y, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  CQvTabStrip::OnRButtonUp(nFlags, point);
}
