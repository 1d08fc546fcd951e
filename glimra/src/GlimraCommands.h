// What the picker and the manager do alike with pictures: the add-image
// dialog over the user's own groups, adding a chosen file to the catalogue,
// the grids' context menu, and keeping a grid in step with the catalogue.
#pragma once

#include <VeskAfx.h>

#include <string>
#include <utility>
#include <vector>

#include "CQvTabStrip.h"
#include "CUserCatalogue.h"
#include "GlimraRecords.h"

namespace glimra {

// The caption of the strip's selected tab; empty when none is selected.
CString SelectedCaption(const CQvTabStrip& tabs);

// The add-image dialog over every group of the strip but "默认", the selected
// group preset. A new picture: *path and *group as chosen; false on Cancel.
bool AskNewImage(CWnd* pOwner, const CQvTabStrip& tabs, CString* path, CString* group);
// Another group for a picture of the selected group (the file is fixed).
bool AskImageGroup(CWnd* pOwner, const CQvTabStrip& tabs, const std::string& path, const std::string& name,
                   CString* group);
// Adds the chosen file to the group; tells the user when the file is missing
// or cannot be copied. The picture's name in the group, or "".
std::string AddImageTelling(CWnd* pOwner, CUserCatalogue& catalogue, const CString& path, const CString& group);

// An image grid's context menu: the commands, grayed when the selected tab is
// "默认", then "移动" with one entry per tab (ids from nFirstMove), grayed for
// "默认", for the grid's own group and when the commands are.
HMENU CreateGridMenu(const CQvTabStrip* pTabs, const std::string& ownGroup,
                     const std::vector<std::pair<UINT, const char*>>& commands, UINT nFirstMove);

template <class Grid>
bool GridHasItem(const Grid* grid, const std::string& name) {
  for (int i = 0; i < grid->GetItemCount(); ++i)
    if (grid->GetItemName(i) == name) return true;
  return false;
}

// Appends a picture of the catalogue to a grid (once), loaded from folder.
template <class Grid>
void AppendImage(Grid* grid, const std::string& folder, const std::string& name) {
  if (!grid || GridHasItem(grid, name)) return;
  grid->SetFolder(folder.c_str());
  tagImageItem item;
  item.name = name;
  grid->AddImageFromFile(item);
  grid->Refresh();
}

}  // namespace glimra
