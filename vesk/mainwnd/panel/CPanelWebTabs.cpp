/*
 * Makes one hidden tab button per tab-rights entry and remembers, per button, a string built from
 * its entry, so Matches tells whether the rights changed and Build must run again. Build destroys
 * the old buttons first; Show then reveals the ones the user's level allows. The class owns the
 * buttons and deletes them in Destroy.
 */
#include "CPanelWebTabs.h"

#include <cstdlib>

#include "CTabPurview.h"
#include "GbkText.h"
#include "OrnalSkin.h"
#include "PanelButtonLook.h"
#include "res/PanelResource.h"

namespace {

std::string MadeFrom(const tagTabPurview* entry) {
  // Caption, url, image and own-image flag joined with '|'; a missing entry gives an empty string.
  return entry ? entry->caption + "|" + entry->url + "|" + entry->image + "|" + std::to_string(entry->ownImage)
               : std::string();
}

}  // namespace

void CPanelWebTabs::Destroy() {
  for (CTabBtn* tab : m_buttons) {
    if (tab->GetSafeHwnd()) tab->DestroyWindow();
    delete tab;
  }
  m_buttons.clear();
  m_made.clear();
}

// A button's own picture is a file of the advert folder named by the entry,
// when the entry says so; the default picture otherwise.
void CPanelWebTabs::Build(CWnd* panel, const CTabPurview& rights, const std::string& programFolder) {
  Destroy();
  const std::string advertFolder = programFolder + "\\Images\\Advert\\";
  for (int i = 0; i < rights.GetCount(); ++i) {
    const tagTabPurview* entry = rights.GetTabPur(i);
    CTabBtn* tab = new CTabBtn;
    tab->Create(entry ? entry->caption.c_str() : "", WS_CHILD | BS_AUTORADIOBUTTON | BS_PUSHLIKE | BS_MULTILINE,
                CRect(2, 10, 30, 38), panel, IDC_WEB_TAB_FIRST + i);
    std::string own = entry && entry->ownImage ? gbk::FileNameOf(entry->image) : std::string();
    // The own picture is used only when it is a bare file name that exists in the advert folder.
    bool ownPicture = gbk::IsBareFileName(own) && ::GetFileAttributesA((advertFolder + own).c_str()) != INVALID_FILE_ATTRIBUTES;
    tab->SetImgPath((advertFolder + (ownPicture ? own : std::string("mainpage.png"))).c_str());
    dsSkinWindowEx(tab->m_hWnd, SKIN_KIND_TABBUTTON, "maintabbtn", 0);
    dsSkinSetSelfPaint(tab->m_hWnd, 1);
    panel::FitButtonFonts({tab->m_hWnd}, panel::kPushButtonMargin, panel::kPushButtonMargin);
    m_buttons.push_back(tab);
    m_made.push_back(MadeFrom(entry));
  }
}

bool CPanelWebTabs::Matches(const CTabPurview& rights) const {
  if (static_cast<size_t>(rights.GetCount()) != m_made.size()) return false;
  for (size_t i = 0; i < m_made.size(); ++i)
    if (MadeFrom(rights.GetTabPur(static_cast<int>(i))) != m_made[i]) return false;
  return true;
}

void CPanelWebTabs::Show(const CTabPurview& rights, int userLevel, int show) {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const tagTabPurview* entry = rights.GetTabPur(static_cast<int>(i));
    // The level is read with atoi, so text that is not a number counts as 0; buttons above the
    // user's level are not touched, and a missing entry skips its button.
    if (entry && atoi(entry->level.c_str()) <= userLevel) m_buttons[i]->ShowWindow(show);
  }
}
