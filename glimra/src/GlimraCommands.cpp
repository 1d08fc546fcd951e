/*
 * Glue between the windows' tab strips, the add-image dialog and CUserCatalogue. The tab captions
 * are the group names. They fill the dialog's list and the grid's move submenu, and "默认" is always
 * left out or grayed. AddImageTelling turns the catalogue's Result into a message box or a stored
 * name. This way the picker and the manager show the same behaviour.
 */
#include "GlimraCommands.h"

#include "CatalogueNames.h"
#include "GlimraDialogs.h"
#include "GlimraModule.h"
#include "GlimraTexts.h"
#include "glimra_resource.h"

namespace glimra {

// GetCurSel is -1 when no tab is selected. The caption then stays empty, as the header states.
CString SelectedCaption(const CQvTabStrip& tabs) {
  CString caption;
  tabs.GetTabText(tabs.GetCurSel(), caption);
  return caption;
}

namespace {

// The dialog over the user's own groups: every tab but "默认".
void OfferUserGroups(CImageAddDlg& dialog, const CQvTabStrip& tabs) {
  for (int i = 0; i < tabs.GetTabCount(); ++i) {
    CString caption;
    tabs.GetTabText(i, caption);
    if (!IsDefaultGroup(std::string(caption))) dialog.AddGroupName(caption);
  }
}

}  // namespace

bool AskNewImage(CWnd* pOwner, const CQvTabStrip& tabs, CString* path, CString* group) {
  CImageAddDlg dialog(pOwner);
  dialog.SetTitle(kTitleAddImage);
  OfferUserGroups(dialog, tabs);
  // The selected group is preset only when a tab is selected.
  if (tabs.GetCurSel() >= 0) dialog.SetSelGroup(SelectedCaption(tabs));
  if (RunGlimraModal(dialog, IDD_IMAGE_ADD, pOwner) != IDOK) return false;
  CString name;
  // The name is fetched but not used. The caller takes only the path and the group.
  dialog.GetFile(*path, name);
  dialog.GetGroup(*group);
  return true;
}

bool AskImageGroup(CWnd* pOwner, const CQvTabStrip& tabs, const std::string& path, const std::string& name,
                   CString* group) {
  CImageAddDlg dialog(pOwner);
  dialog.SetTitle(kTitleModifyImage);
  dialog.SetModifyMode(1);
  OfferUserGroups(dialog, tabs);
  // This is not guarded like AskNewImage. With no tab selected, an empty caption is passed in.
  dialog.SetSelGroup(SelectedCaption(tabs));
  dialog.SetFile(path.c_str(), name.c_str());
  if (RunGlimraModal(dialog, IDD_IMAGE_ADD, pOwner) != IDOK) return false;
  dialog.GetGroup(*group);
  return true;
}

std::string AddImageTelling(CWnd* pOwner, CUserCatalogue& catalogue, const CString& path, const CString& group) {
  std::string stored;
  switch (catalogue.AddImage(std::string(path), std::string(group), &stored)) {
    case CUserCatalogue::Result::Ok:
      return stored;
    case CUserCatalogue::Result::NoFile:
      pOwner->MessageBox(kMsgNoFile, nullptr, MB_OK);
      break;
    case CUserCatalogue::Result::CopyFailed:
      pOwner->MessageBox(kMsgCopyFailed, nullptr, MB_OK);
      break;
    // Refused and SaveFailed both end here, with no message, and the caller gets "".
    default:  // no group chosen, or the group is gone: nothing changes
      break;
  }
  return std::string();
}

HMENU CreateGridMenu(const CQvTabStrip* pTabs, const std::string& ownGroup,
                     const std::vector<std::pair<UINT, const char*>>& commands, UINT nFirstMove) {
  // With no strip, nothing is restricted and the move submenu stays empty.
  const bool restricted = pTabs && IsDefaultGroup(std::string(SelectedCaption(*pTabs)));
  HMENU menu = ::CreatePopupMenu();
  for (const auto& command : commands)
    ::AppendMenuA(menu, MF_STRING | (restricted ? MF_GRAYED : MF_ENABLED), command.first, command.second);
  HMENU move = ::CreatePopupMenu();
  int tabs = pTabs ? pTabs->GetTabCount() : 0;
  // Ids stop at ID_GRID_LAST. For example, with nFirstMove equal to ID_GRID_LAST - 2, at most
  // three tabs get an entry.
  for (int i = 0; i < tabs && nFirstMove + i <= ID_GRID_LAST; ++i) {
    CString caption;
    pTabs->GetTabText(i, caption);
    bool grayed = restricted || IsDefaultGroup(std::string(caption)) || std::string(caption) == ownGroup;
    ::AppendMenuA(move, MF_STRING | (grayed ? MF_GRAYED : MF_ENABLED), nFirstMove + i, caption);
  }
  ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(move), kTextMove);
  return menu;
}

}  // namespace glimra
