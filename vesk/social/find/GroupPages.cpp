/*
 * Drives the group pages' radios and edits and copies their state out for the wizard. The category
 * radios come from the shared category table, so OnCommand handles them instead of the message
 * maps, and CheckCategory keeps exactly one of them checked. The search page switches between
 * exact mode (number only) and condition mode (keyword, online-only and category). The settings
 * page ties the password edits to the verify policy. Each Read copies every field whatever the
 * mode, and the caller picks the ones that count.
 */
#include "GroupPages.h"

#include "GroupCategories.h"
#include "OrnalSkin.h"

using namespace social;

namespace {

// Checks the radio of code alone among the category radios.
void CheckCategory(CWnd* page, int code) {
  // Every radio in the table is set or cleared, so switching category never leaves two radios
  // checked.
  int radio = CategoryRadio(code);
  for (int i = 0; i < kCategoryCount; ++i) {
    int id = GroupCategoryTable()[i].radioId;
    CheckItem(page, id, id == radio);
  }
}

// The category of a clicked radio, or 0.
int ClickedCategory(WPARAM wParam) {
  // For any notification other than BN_CLICKED this returns 0 without looking up the control, so
  // focus and other changes are left to the base handler.
  return HIWORD(wParam) == BN_CLICKED ? CategoryOfRadio(LOWORD(wParam)) : 0;
}

}  // namespace

// ---- group search -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CBevyFindDlg, CSocialPage)
  ON_BN_CLICKED(IDC_BEVY_EXACT, OnExactMode)
  ON_BN_CLICKED(IDC_BEVY_CONDITION, OnConditionMode)
  ON_BN_CLICKED(IDC_BEVY_ONLINE, OnOnlineOnly)
  ON_BN_CLICKED(IDC_BEVY_CREATE, OnCreateGroup)
END_MESSAGE_MAP()

BOOL CBevyFindDlg::OnInitDialog() {
  CSocialPage::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "allbgdialog", 0);
  // The category is reset each time the window is created. OnExactMode below then disables the
  // radios but leaves this one checked.
  m_nCategory = kFirstCategory;
  CheckCategory(this, m_nCategory);
  // A group number is a positive 32-bit number: ten digits at most.
  ::SendDlgItemMessageA(m_hWnd, IDC_BEVY_NUMBER, EM_LIMITTEXT, kGroupNumberDigits, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_BEVY_KEYWORD, EM_LIMITTEXT, 20, 0);
  // The page starts in exact mode, where only the number edit can be used until the user picks
  // condition mode.
  OnExactMode();
  return TRUE;
}

void CBevyFindDlg::RefreshCategories(bool enable) {
  for (int i = 0; i < kCategoryCount; ++i) EnableItem(this, GroupCategoryTable()[i].radioId, enable);
}

void CBevyFindDlg::OnExactMode() {
  m_bExact = true;
  CheckItem(this, IDC_BEVY_EXACT, true);
  CheckItem(this, IDC_BEVY_CONDITION, false);
  EnableItem(this, IDC_BEVY_NUMBER, true);
  EnableItem(this, IDC_BEVY_KEYWORD, false);
  EnableItem(this, IDC_BEVY_ONLINE, false);
  RefreshCategories(false);
}

void CBevyFindDlg::OnConditionMode() {
  m_bExact = false;
  CheckItem(this, IDC_BEVY_EXACT, false);
  CheckItem(this, IDC_BEVY_CONDITION, true);
  EnableItem(this, IDC_BEVY_NUMBER, false);
  // The keyword stays disabled while online-only is on, which matches OnOnlineOnly.
  EnableItem(this, IDC_BEVY_KEYWORD, !m_bOnlineOnly);
  EnableItem(this, IDC_BEVY_ONLINE, true);
  RefreshCategories(true);
  // Checks the remembered category again, so the radios match m_nCategory once they become usable.
  CheckCategory(this, m_nCategory);
}

void CBevyFindDlg::OnOnlineOnly() {
  // Each click flips the flag, and the checkbox is then set from the flag so the two stay in step.
  m_bOnlineOnly = !m_bOnlineOnly;
  CheckItem(this, IDC_BEVY_ONLINE, m_bOnlineOnly);
  EnableItem(this, IDC_BEVY_KEYWORD, !m_bOnlineOnly);
}

BOOL CBevyFindDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Category clicks are consumed here and return TRUE. Anything else goes to the base, so the
  // message map still runs.
  if (int code = ClickedCategory(wParam)) {
    m_nCategory = code;
    EnableItem(this, IDC_BEVY_KEYWORD, !m_bOnlineOnly);
    CheckCategory(this, m_nCategory);
    return TRUE;
  }
  return CSocialPage::OnCommand(wParam, lParam);
}

void CBevyFindDlg::OnCreateGroup() {
  // Without a windows link the click does nothing.
  if (m_links.pWindows) m_links.pWindows->ShowCreateGroupDlg();
}

void CBevyFindDlg::Read(tagGroupSearchInput& in) {
  // The fields of both modes are copied, and in.exact tells the caller which ones apply.
  in.exact = m_bExact;
  in.number = GetItemText(this, IDC_BEVY_NUMBER);
  in.onlineOnly = m_bOnlineOnly;
  in.keyword = GetItemText(this, IDC_BEVY_KEYWORD);
  in.category = m_nCategory;
}

// ---- create group: category -------------------------------------------------

BOOL CCommentSelDlg::OnInitDialog() {
  CSocialPage::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog", 0);
  // This is reset each time the window is created, so a reopened wizard starts from the first
  // category.
  m_nCategory = kFirstCategory;
  CheckCategory(this, m_nCategory);
  return TRUE;
}

BOOL CCommentSelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (int code = ClickedCategory(wParam)) {
    m_nCategory = code;
    CheckCategory(this, m_nCategory);
    return TRUE;
  }
  return CSocialPage::OnCommand(wParam, lParam);
}

// ---- create group: settings -------------------------------------------------

BEGIN_MESSAGE_MAP(CSetBevyfDlg, CSocialPage)
  ON_BN_CLICKED(IDC_SET_HIDDEN, OnHidden)
  ON_BN_CLICKED(IDC_SET_ANYONE, OnAnyone)
  ON_BN_CLICKED(IDC_SET_VERIFY, OnVerify)
  ON_BN_CLICKED(IDC_SET_NOBODY, OnNobody)
END_MESSAGE_MAP()

BOOL CSetBevyfDlg::OnInitDialog() {
  CSocialPage::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog", 0);
  // The page starts with the anyone policy, which also empties and disables the password edits.
  OnAnyone();
  return TRUE;
}

// Checks only the given radio. The two password edits can be used only under the verify policy.
void CSetBevyfDlg::ChoosePolicy(int radio) {
  CheckItem(this, IDC_SET_ANYONE, radio == IDC_SET_ANYONE);
  CheckItem(this, IDC_SET_VERIFY, radio == IDC_SET_VERIFY);
  CheckItem(this, IDC_SET_NOBODY, radio == IDC_SET_NOBODY);
  bool password = radio == IDC_SET_VERIFY;
  if (!password) {
    // A password typed for another policy is not kept.
    SetItemText(this, IDC_SET_PASSWORD, "");
    SetItemText(this, IDC_SET_CONFIRM, "");
  }
  EnableItem(this, IDC_SET_PASSWORD, password);
  EnableItem(this, IDC_SET_CONFIRM, password);
}

void CSetBevyfDlg::OnAnyone() { ChoosePolicy(IDC_SET_ANYONE); }
void CSetBevyfDlg::OnVerify() { ChoosePolicy(IDC_SET_VERIFY); }
void CSetBevyfDlg::OnNobody() { ChoosePolicy(IDC_SET_NOBODY); }

void CSetBevyfDlg::OnHidden() {
  m_bHidden = !m_bHidden;
  CheckItem(this, IDC_SET_HIDDEN, m_bHidden);
}

void CSetBevyfDlg::Read(tagCreateGroupInput& in) {
  in.hidden = m_bHidden;
  in.name = GetItemText(this, IDC_SET_NAME);
  in.introduction = GetItemText(this, IDC_SET_INTRO);
  in.password = GetItemText(this, IDC_SET_PASSWORD);
  in.confirmation = GetItemText(this, IDC_SET_CONFIRM);
  // The policy reads as 0 for anyone, 1 for verify and 2 otherwise, so with no radio checked it
  // reads as nobody.
  in.policy = IsItemChecked(this, IDC_SET_ANYONE) ? 0 : IsItemChecked(this, IDC_SET_VERIFY) ? 1 : 2;
}
