/*
 * Builds the user-search pages and reads their choices into one tagUserSearchInput. The mode page
 * creates the basic and advanced pages as children laid over the same frame and shows one of them.
 * Its Read records the mode and then passes on to the page for that mode. The advanced page loads
 * four area files into an area store and fills linked province, city and district lists, each
 * headed by 不限 at index 0. It also gives the province names to the current user, so the results
 * can show provinces. Combo positions are read as they stand, with 0 meaning any.
 */
#include "UserSearchPages.h"

#include <string>
#include <vector>

#include "Dunmark.h"
#include "OrnalSkin.h"

using namespace social;

namespace {

// This is entry 0 of every combo, so index 0 means no restriction.
const char kAny[] = "不限";
const char* const kSexes[] = {kAny, "男", "女"};
const char* const kAges[] = {kAny, "18岁以下", "18-25岁", "25-30岁", "30-40岁", "40岁以上"};

CComboBox* Combo(CWnd* page, int id) { return static_cast<CComboBox*>(page->GetDlgItem(id)); }

void ResetToAny(CComboBox* list) {
  list->ResetContent();
  list->AddString(kAny);
  list->SetCurSel(0);
}

}  // namespace

// ---- basic page -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPerBaseFindDlg, CSocialPage)
  ON_BN_CLICKED(IDC_BASE_ONLINE, OnOnlineMode)
  ON_BN_CLICKED(IDC_BASE_BY_ID, OnIdMode)
  ON_BN_CLICKED(IDC_BASE_BY_NICK, OnNickMode)
END_MESSAGE_MAP()

BOOL CPerBaseFindDlg::OnInitDialog() {
  CSocialPage::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog", 0);
  // The page starts in online mode, so both edits stay disabled until a lookup kind is chosen.
  OnOnlineMode();
  SetItemText(this, IDC_BASE_ID, "");
  SetItemText(this, IDC_BASE_NICK, "");
  ::SendDlgItemMessageA(m_hWnd, IDC_BASE_ID, EM_LIMITTEXT, 15, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_BASE_NICK, EM_LIMITTEXT, 20, 0);
  return TRUE;
}

// Exactly one radio is checked, and only the edit for that kind is enabled.
void CPerBaseFindDlg::Choose(int radio) {
  CheckItem(this, IDC_BASE_ONLINE, radio == IDC_BASE_ONLINE);
  CheckItem(this, IDC_BASE_BY_ID, radio == IDC_BASE_BY_ID);
  CheckItem(this, IDC_BASE_BY_NICK, radio == IDC_BASE_BY_NICK);
  EnableItem(this, IDC_BASE_ID, radio == IDC_BASE_BY_ID);
  EnableItem(this, IDC_BASE_NICK, radio == IDC_BASE_BY_NICK);
}

void CPerBaseFindDlg::OnOnlineMode() { Choose(IDC_BASE_ONLINE); }
void CPerBaseFindDlg::OnIdMode() { Choose(IDC_BASE_BY_ID); }
void CPerBaseFindDlg::OnNickMode() { Choose(IDC_BASE_BY_NICK); }

void CPerBaseFindDlg::Read(tagUserSearchInput& in) {
  // The kind reads as 0 for online, 1 for by id and 2 otherwise. Both edit texts are copied
  // whatever the kind.
  in.basicKind = IsItemChecked(this, IDC_BASE_ONLINE) ? 0 : IsItemChecked(this, IDC_BASE_BY_ID) ? 1 : 2;
  in.accountText = GetItemText(this, IDC_BASE_ID);
  in.nickName = GetItemText(this, IDC_BASE_NICK);
}

// ---- advanced page ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CHighFindDlg, CSocialPage)
  ON_CBN_SELCHANGE(IDC_HIGH_PROVINCE, OnProvinceChange)
  ON_CBN_SELCHANGE(IDC_HIGH_CITY, OnCityChange)
  ON_BN_CLICKED(IDC_HIGH_CAMERA, OnCamera)
  ON_BN_CLICKED(IDC_HIGH_CHAT, OnChat)
END_MESSAGE_MAP()

BOOL CHighFindDlg::OnInitDialog() {
  CSocialPage::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog", 0);
  // The camera and chat boxes are hidden, so m_bCamera and m_bChat are read with whatever values
  // they hold.
  ShowItem(this, IDC_HIGH_CAMERA, false);
  ShowItem(this, IDC_HIGH_CHAT, false);
  LoadAreaLists();
  return TRUE;
}

void CHighFindDlg::LoadAreaLists() {
  CComboBox* sex = Combo(this, IDC_HIGH_SEX);
  CComboBox* age = Combo(this, IDC_HIGH_AGE);
  sex->ResetContent();
  for (const char* s : kSexes) sex->AddString(s);
  sex->SetCurSel(0);
  age->ResetContent();
  for (const char* a : kAges) age->AddString(a);
  age->SetCurSel(0);

  // Kinds 1 to 4 match these files in order, so kind 1 reads province.dat and kind 4 reads
  // College.dat.
  static const char* const kFiles[] = {"\\province.dat", "\\city.dat", "\\area.dat", "\\College.dat"};
  // Loading stops at the first file that fails, before any area list is filled.
  for (int kind = 1; kind <= 4; ++kind)
    if (!m_areas.LoadFromFile(ProgramFile(kFiles[kind - 1]).c_str(), kind)) return;  // the lists stay empty
  CComboBox* provinces = Combo(this, IDC_HIGH_PROVINCE);
  provinces->ResetContent();
  Combo(this, IDC_HIGH_CITY)->ResetContent();
  Combo(this, IDC_HIGH_DISTRICT)->ResetContent();
  provinces->AddString(kAny);
  // Only names that exist are added, so the names vector matches the combo entries after 不限,
  // position for position.
  std::vector<std::string> names;
  for (int i = 0; i < m_areas.GetProvinceCount(); ++i)
    if (const char* name = m_areas.GetProvinceName(i)) {
      provinces->AddString(name);
      names.push_back(name);
    }
  // Found users name their province by its number in this list.
  if (CCurrentUser* user = User()) user->SetUserAreas(names);
  provinces->SetCurSel(0);
  ResetToAny(Combo(this, IDC_HIGH_CITY));
  ResetToAny(Combo(this, IDC_HIGH_DISTRICT));
}

void CHighFindDlg::OnProvinceChange() {
  CComboBox* cities = Combo(this, IDC_HIGH_CITY);
  CComboBox* districts = Combo(this, IDC_HIGH_DISTRICT);
  cities->ResetContent();
  districts->ResetContent();
  int sel = Combo(this, IDC_HIGH_PROVINCE)->GetCurSel();
  // With no province chosen (0 for 不限, or -1 for no selection), the city and district lists stay
  // empty, without even a 不限 entry.
  if (sel <= 0) return;
  // Combo positions are one past area positions because of 不限, so combo position 3 is province 2.
  const pravel::tagAreaProvince* province = m_areas.GetProvince(sel - 1);
  if (!province || province->firstCity == -1) return;
  // A lastCity of -1 means the province has only firstCity. The range includes both ends.
  int last = province->lastCity == -1 ? province->firstCity : province->lastCity;
  ResetToAny(cities);
  for (int n = province->firstCity; n <= last; ++n)
    if (const char* name = m_areas.GetCityName(n)) cities->AddString(name);
  cities->SetCurSel(0);
  ResetToAny(districts);
}

void CHighFindDlg::OnCityChange() {
  CComboBox* districts = Combo(this, IDC_HIGH_DISTRICT);
  // The district list is reset to 不限 first, so every early return leaves that single entry.
  ResetToAny(districts);
  int province = Combo(this, IDC_HIGH_PROVINCE)->GetCurSel();
  int city = Combo(this, IDC_HIGH_CITY)->GetCurSel();
  if (province <= 0 || city <= 0) return;
  // Both positions are lowered by one for 不限 before asking for the city's number.
  int number = m_areas.GetAreaIndex(province - 1, city - 1);
  // A number of -1 or 0 leaves only 不限 in the district list.
  if (number == -1 || number == 0) return;
  const pravel::tagAreaCity* c = m_areas.GetCity(number);
  if (!c || c->firstArea == -1) return;
  int last = c->lastArea == -1 ? c->firstArea : c->lastArea;
  for (int n = c->firstArea; n <= last; ++n)
    if (const char* name = m_areas.GetAreaName(n)) districts->AddString(name);
  districts->SetCurSel(0);
}

void CHighFindDlg::Read(tagUserSearchInput& in) {
  in.camera = m_bCamera;
  in.wantsChat = m_bChat;
  // A combo with no selection, such as a city list left empty, reads as 0, the same as 不限.
  auto sel = [this](int id) {
    int s = Combo(this, id)->GetCurSel();
    return s < 0 ? 0 : s;
  };
  in.province = sel(IDC_HIGH_PROVINCE);
  in.city = sel(IDC_HIGH_CITY);
  in.district = sel(IDC_HIGH_DISTRICT);
  in.sex = sel(IDC_HIGH_SEX);
  in.age = sel(IDC_HIGH_AGE);
}

// ---- mode page --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPerFindModeDlg, CSocialPage)
  ON_BN_CLICKED(IDC_MODE_BASIC, OnBasicMode)
  ON_BN_CLICKED(IDC_MODE_ADVANCED, OnAdvancedMode)
END_MESSAGE_MAP()

BOOL CPerFindModeDlg::OnInitDialog() {
  CSocialPage::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "allbgdialog", 0);
  // The basic and advanced pages sit inside the mode's frame (the page's
  // client below the choices reached past the tab's page and the frame).
  CRect rc;
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_MODE_FRAME), &rc);
  ScreenToClient(&rc);
  // Both child pages get this same inset rectangle and overlap, and only the shown one is visible.
  rc.DeflateRect(4, 10, 4, 4);
  m_base.Create(CPerBaseFindDlg::IDD, this);
  m_base.SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  m_high.Create(CHighFindDlg::IDD, this);
  m_high.SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // Basic mode is shown first.
  OnBasicMode();
  return TRUE;
}

void CPerFindModeDlg::OnBasicMode() {
  m_nMode = 0;
  CheckItem(this, IDC_MODE_BASIC, true);
  CheckItem(this, IDC_MODE_ADVANCED, false);
  m_base.ShowWindow(SW_SHOW);
  m_high.ShowWindow(SW_HIDE);
}

void CPerFindModeDlg::OnAdvancedMode() {
  m_nMode = 1;
  CheckItem(this, IDC_MODE_BASIC, false);
  CheckItem(this, IDC_MODE_ADVANCED, true);
  m_base.ShowWindow(SW_HIDE);
  m_high.ShowWindow(SW_SHOW);
}

void CPerFindModeDlg::Read(tagUserSearchInput& in) {
  // Only the shown page's fields are filled, and the other fields of in keep the values they
  // already held.
  in.mode = m_nMode;
  if (m_nMode == 0)
    m_base.Read(in);
  else
    m_high.Read(in);
}
