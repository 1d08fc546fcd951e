/*
 * Keeps a group of picture items for a child window. LoadGroup and AddImageFromFile copy the
 * items, clear each picture pointer and mark, and load the picture from the current folder;
 * FreePictures releases them again. The hover preview is handed a pointer to the same group
 * record, so it is told to show no item before items are replaced or erased. Subclasses react to
 * new items through OnItemsChanged, while EraseItem leaves every index fix to its caller.
 */
#include "CQvImageGrid.h"

#include "GlimraModule.h"
#include "glimra_resource.h"

CQvImageGrid::~CQvImageGrid() {
  // Destroying the window also destroys the preview child, before the pictures it draws are
  // released.
  if (m_hWnd) DestroyWindow();
  FreePictures();
}

void CQvImageGrid::FreePictures() {
  for (tagImageItem& item : m_group.items) glimra::FreeItemPicture(item);
}

BOOL CQvImageGrid::CreateGrid(CWnd* pParent, UINT nID, DWORD dwExtraStyle) {
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  return CWnd::Create(cls, m_lpszWindowName, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | dwExtraStyle,
                      CRect(0, 0, 0, 0), pParent, nID);
}

void CQvImageGrid::CreatePreview() {
  m_preview.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_HOVER_PREVIEW);
  m_preview.SetGroupRecord(&m_group);
}

bool CQvImageGrid::LoadGroup(const char* lpszFolder, const tagRecvGroup& group) {
  // The preview indexes into m_group, so it lets go of its item before the items are freed and
  // replaced.
  m_preview.SetCurItem(-1);
  FreePictures();
  m_strFolder = lpszFolder ? lpszFolder : "";
  m_group = group;
  for (tagImageItem& item : m_group.items) {
    item.pImage = nullptr;  // the copy's pictures are not ours
    item.bMarked = false;
    glimra::LoadItemPicture(item, m_strFolder);
  }
  OnItemsChanged();
  return true;
}

// The picture is loaded from m_strFolder, so SetFolder or LoadGroup must have set the folder
// first.
bool CQvImageGrid::AddImageFromFile(const tagImageItem& item) {
  tagImageItem added = item;
  added.pImage = nullptr;
  added.bMarked = false;
  glimra::LoadItemPicture(added, m_strFolder);
  m_group.items.push_back(added);
  OnItemsChanged();
  return true;
}

bool CQvImageGrid::GetItem(int nIndex, tagImageItem& item) const {
  // Out of range leaves item untouched and returns false.
  if (nIndex < 0 || nIndex >= GetItemCount()) return false;
  item = m_group.items[static_cast<size_t>(nIndex)];
  return true;
}

bool CQvImageGrid::SetFolder(const char* lpszFolder) {
  m_strFolder = lpszFolder ? lpszFolder : "";
  return true;
}

bool CQvImageGrid::SetGroupName(const char* lpszName) {
  m_group.name = lpszName ? lpszName : "";
  return true;
}

std::string CQvImageGrid::GetItemName(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount()) return std::string();
  return m_group.items[static_cast<size_t>(nIndex)].name;
}

void CQvImageGrid::Refresh() {
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CQvImageGrid::HidePreview() {
  m_preview.SetCurItem(-1);
  if (m_preview.GetSafeHwnd()) m_preview.MoveWindow(0, 0, -1, -1, TRUE);
  m_preview.Refresh();
}

// Unlike the load paths, this does not call OnItemsChanged; each subclass's RemoveItem adjusts its
// own hover, selection and scroll state afterwards.
bool CQvImageGrid::EraseItem(int nIndex) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return false;
  m_preview.SetCurItem(-1);
  m_preview.Refresh();
  glimra::FreeItemPicture(m_group.items[static_cast<size_t>(nIndex)]);
  m_group.items.erase(m_group.items.begin() + nIndex);
  return true;
}
