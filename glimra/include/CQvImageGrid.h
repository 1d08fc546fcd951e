// What the picker's and the manager's image grids share: the group they show
// (its items own their GDI+ pictures), the folder the pictures come from, the
// hover preview, the tab strip read for the context menu, and the window
// class. The grids add their own layout, selection and mouse handling.
#pragma once

#include <VeskAfx.h>

#include <string>

#include "CAnimateWnd.h"
#include "GlimraApi.h"
#include "GlimraRecords.h"

class CQvTabStrip;

class GLIMRA_API CQvImageGrid : public CWnd {
 public:
  ~CQvImageGrid() override;

  // Stores the folder, copies the group and loads every item's picture.
  bool LoadGroup(const char* lpszFolder, const tagRecvGroup& group);
  // Appends a copy of the item and loads its picture from the folder.
  bool AddImageFromFile(const tagImageItem& item);
  bool GetItem(int nIndex, tagImageItem& item) const;
  bool SetFolder(const char* lpszFolder);
  bool SetGroupName(const char* lpszName);
  std::string GetGroupName() const { return m_group.name; }
  std::string GetFolder() const { return m_strFolder; }
  // The item's file name; empty when out of range.
  std::string GetItemName(int nIndex) const;
  int GetItemCount() const { return static_cast<int>(m_group.items.size()); }
  void SetTabCtl(CQvTabStrip* pTabCtl) { m_pTabCtl = pTabCtl; }
  // Invalidates the whole window and repaints it at once.
  void Refresh();

 protected:
  explicit CQvImageGrid(const char* lpszWindowName) : m_lpszWindowName(lpszWindowName) {}
  BOOL CreateGrid(CWnd* pParent, UINT nID, DWORD dwExtraStyle);
  // The hover preview, made by the grid's create handler.
  void CreatePreview();
  // Frees the item's picture and erases it; the preview shows nothing.
  bool EraseItem(int nIndex);
  void HidePreview();
  // Called when items were loaded or appended.
  virtual void OnItemsChanged() {}

  std::string m_strFolder;
  tagRecvGroup m_group;
  CAnimateWnd m_preview;
  CQvTabStrip* m_pTabCtl = nullptr;

 private:
  void FreePictures();
  const char* m_lpszWindowName;
};
