/*
 * Implements the personal information dialog and the ShowDialog shared by the settings dialogs.
 * Reload copies the user's primary info and details into the controls. The province, city and area
 * combos carry their area numbers as item data and are filled in a cascade from area tables loaded
 * once from three files. Apply reads the controls back into the user info and then notifies the
 * event sink. RefreshFace and RefreshSignature update single controls.
 */
#include <VeskAfx.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "CAreaManager.h"
#include "CCurrentUser.h"
#include "CSettingInit.h"
#include "CSettingManager.h"
#include "PravelModule.h"
#include "SettingDialogs.h"
#include "SettingsRules.h"

namespace {

const int kInterests = 8;

CUserInfo* OwnUser() {
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  return user ? user->GetUserInfo() : nullptr;
}

// The tables are loaded on first use and shared. The flag is set before loading, so a file that
// fails to load is not retried; levels 1, 2 and 3 are passed for the three files.
CAreaManager& Areas() {
  static CAreaManager areas;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    std::string folder = pravel::ProgramFolder() + "\\";
    areas.LoadFromFile((folder + "province.dat").c_str(), 1);
    areas.LoadFromFile((folder + "city.dat").c_str(), 2);
    areas.LoadFromFile((folder + "area.dat").c_str(), 3);
  }
  return areas;
}

// A combo box entry carrying a number.
void AddEntry(HWND combo, const char* text, int number) {
  if (!text) return;
  LRESULT index = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // The number is stored as item data so an entry can be found by number rather than by row.
  if (index >= 0) ::SendMessageA(combo, CB_SETITEMDATA, index, number);
}

// When no item carries the number, this falls back to the first entry, which is the none row in
// the area combos.
void SelectNumber(HWND combo, int number) {
  LRESULT count = ::SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, i, 0)) == number) {
      ::SendMessageA(combo, CB_SETCURSEL, i, 0);
      return;
    }
  ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

// Returns none when nothing is selected.
int SelectedNumber(HWND combo, int none) {
  LRESULT index = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  return index < 0 ? none : static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, index, 0));
}

const char kNone[] = "\xB2\xBB\xCF\xDE";  // 不限

}  // namespace

bool CSettingDialog::ShowDialog() {
  if (!GetSafeHwnd()) {
    // The date picker and bar classes are registered before the first Create.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The dialog is created from this module's resources only on the first call; later calls just
    // reload and show it.
    CAfxResourceScope scope(pravel::ThisModule());
    if (!Create(m_nIDD, nullptr)) return false;
    CenterWindow();
  }
  // Reload runs on every showing, so the controls reflect the current data each time.
  Reload();
  ShowWindow(SW_SHOW);
  ::SetForegroundWindow(m_hWnd);
  return true;
}

CPersonalInfoDlg::~CPersonalInfoDlg() {
  if (m_hFace) ::DeleteObject(m_hFace);
}

BOOL CPersonalInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND sex = ::GetDlgItem(m_hWnd, IDC_PI_SEX);
  // The sex byte as the chat window and the find wizard read it: non-zero 男.
  AddEntry(sex, "\xC4\xD0", 1);  // 男
  AddEntry(sex, "\xC5\xAE", 0);  // 女
  ::SendDlgItemMessageA(m_hWnd, IDC_PI_NICK, EM_LIMITTEXT, 31, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_PI_SIGNATURE, EM_LIMITTEXT, 100, 0);
  HWND province = ::GetDlgItem(m_hWnd, IDC_PI_PROVINCE);
  // The none row carries -1 because provinces are numbered by index from 0; the city and area
  // combos use 0 for none.
  AddEntry(province, kNone, -1);
  for (int i = 0; i < Areas().GetProvinceCount(); ++i) AddEntry(province, Areas().GetProvinceName(i), i);
  return TRUE;
}

void CPersonalInfoDlg::FillCities(int province, int city) {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PI_CITY);
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  AddEntry(combo, kNone, 0);
  const pravel::tagAreaProvince* p = Areas().GetProvince(province);
  // Cities numbered firstCity..lastCity are listed, so a province with firstCity 5 and lastCity 7
  // gives rows 0, 5, 6 and 7. An unknown province or a firstCity of 0 lists only the none row.
  for (int n = p ? p->firstCity : 0; p && n > 0 && n <= p->lastCity; ++n) AddEntry(combo, Areas().GetCityName(n), n);
  SelectNumber(combo, city);
}

void CPersonalInfoDlg::FillAreas(int city, int area) {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_PI_AREA);
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  AddEntry(combo, kNone, 0);
  const pravel::tagAreaCity* c = Areas().GetCity(city);
  for (int n = c ? c->firstArea : 0; c && n > 0 && n <= c->lastArea; ++n) AddEntry(combo, Areas().GetAreaName(n), n);
  SelectNumber(combo, area);
}

void CPersonalInfoDlg::Reload() {
  CUserInfo* own = OwnUser();
  if (!own || !GetSafeHwnd()) return;
  CUserPrimaryInfo* p = own->GetUserPrimaryInfo();
  const tagUserDetails& d = own->GetDetails();
  char id[32];
  snprintf(id, sizeof id, "%lld", static_cast<long long>(p->GetUserId()));
  SetDlgItemText(IDC_PI_ID, id);
  SetDlgItemText(IDC_PI_NICK, p->GetNickName().c_str());
  SetDlgItemText(IDC_PI_SIGNATURE, p->GetEmotion().c_str());
  SelectNumber(::GetDlgItem(m_hWnd, IDC_PI_SEX), d.bySex ? 1 : 0);
  SYSTEMTIME birthday = {};
  // A day number of 0 means no birthday, and the picker then shows the default year, month and day
  // set here.
  int y = 1990, m = 1, day = 1;
  if (d.nBirthday) pravel::DateFromDayNumber(d.nBirthday, y, m, day);
  birthday.wYear = static_cast<WORD>(y);
  birthday.wMonth = static_cast<WORD>(m);
  birthday.wDay = static_cast<WORD>(day);
  ::SendDlgItemMessageA(m_hWnd, IDC_PI_BIRTHDAY, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&birthday));
  // Area numbers are held as text, and a province the tables do not know shows as none.
  int province = atoi(d.strProvince.c_str()), city = atoi(d.strCity.c_str()), area = atoi(d.strArea.c_str());
  if (!Areas().GetProvince(province)) province = -1;
  SelectNumber(::GetDlgItem(m_hWnd, IDC_PI_PROVINCE), province);
  // The city and area combos are refilled for the stored province and city, each selecting its
  // stored number or falling back to none.
  FillCities(province, city);
  FillAreas(city, area);
  for (int i = 0; i < kInterests; ++i)
    CheckDlgButton(IDC_PI_INTEREST_FIRST + i, (d.nInterests >> i) & 1 ? BST_CHECKED : BST_UNCHECKED);
  RefreshFace();
}

void CPersonalInfoDlg::RefreshFace() {
  CUserInfo* own = OwnUser();
  if (!own || !GetSafeHwnd()) return;
  CUserPrimaryInfo* p = own->GetUserPrimaryInfo();
  std::string folder = pravel::ProgramFolder();
  // A stock face outside 0..19 falls back to face 0.
  std::string path = folder + "\\Images\\UserFace\\" + std::to_string(p->GetFace() >= 0 && p->GetFace() < 20 ? p->GetFace() : 0) + ".bmp";
  if (p->GetCustomFace() && !p->GetCustomFaceFile().empty()) {
    std::string custom = folder + "\\Images\\CustomFace\\" + p->GetCustomFaceFile();
    // The custom face replaces the stock one only when its extension is .bmp, as LoadImageA is
    // asked for IMAGE_BITMAP.
    if (pravel::CustomFaceExtension(custom) == ".bmp") path = custom;
  }
  HBITMAP face = static_cast<HBITMAP>(::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 40, 40, LR_LOADFROMFILE));
  ::SendDlgItemMessageA(m_hWnd, IDC_PI_FACE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(face));
  // The old handle is freed only after the control holds the new image, and the destructor frees
  // the last one.
  if (m_hFace) ::DeleteObject(m_hFace);
  m_hFace = face;
}

void CPersonalInfoDlg::RefreshSignature() {
  CUserInfo* own = OwnUser();
  if (own && GetSafeHwnd()) SetDlgItemText(IDC_PI_SIGNATURE, own->GetUserPrimaryInfo()->GetEmotion().c_str());
}

bool CPersonalInfoDlg::Apply() {
  CUserInfo* own = OwnUser();
  if (!own) return false;
  CString nick, signature;
  GetDlgItemText(IDC_PI_NICK, nick);
  GetDlgItemText(IDC_PI_SIGNATURE, signature);
  // The nickname is checked before anything is written, so a refused name leaves every field
  // untouched.
  if (!pravel::IsValidNickName(static_cast<const char*>(nick))) {
    // "昵称不能为空，且不能超过31个字节!"
    AfxMessageBox("\xEA\xC7\xB3\xC6\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5\xA3\xAC\xC7\xD2\xB2\xBB\xC4\xDC\xB3\xAC\xB9\xFD"
                  "31\xB8\xF6\xD7\xD6\xBD\xDA!",
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  CUserPrimaryInfo* p = own->GetUserPrimaryInfo();
  tagUserDetails& d = own->GetDetails();
  p->SetNickName(static_cast<const char*>(nick));
  // Sex is taken from the item data, 1 or 0, and is 0 when nothing is selected.
  d.bySex = static_cast<uint8_t>(SelectedNumber(::GetDlgItem(m_hWnd, IDC_PI_SEX), 0));
  SYSTEMTIME birthday = {};
  int32_t day = 0;
  // The birthday changes only when the picker gives a valid date that converts; otherwise the old
  // day number stays.
  if (::SendDlgItemMessageA(m_hWnd, IDC_PI_BIRTHDAY, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&birthday)) ==
          GDT_VALID &&
      pravel::DayNumberFromDate(birthday.wYear, birthday.wMonth, birthday.wDay, day))
    d.nBirthday = day;
  d.strProvince = std::to_string(SelectedNumber(::GetDlgItem(m_hWnd, IDC_PI_PROVINCE), -1));
  // The none province, -1, is stored as 0.
  if (d.strProvince == "-1") d.strProvince = "0";
  d.strCity = std::to_string(SelectedNumber(::GetDlgItem(m_hWnd, IDC_PI_CITY), 0));
  d.strArea = std::to_string(SelectedNumber(::GetDlgItem(m_hWnd, IDC_PI_AREA), 0));
  int interests = 0;
  for (int i = 0; i < kInterests; ++i)
    if (IsDlgButtonChecked(IDC_PI_INTEREST_FIRST + i) == BST_CHECKED) interests |= 1 << i;
  d.nInterests = interests;
  ISettingEventSink* sink = m_pManager->GetEventSink();
  // The signature is cut to 100 bytes. The sink hears of it only when it changed, while the save
  // notice goes out on every Apply.
  std::string text = pravel::CutGbk(static_cast<const char*>(signature), 100);
  if (text != p->GetEmotion()) {
    p->SetEmotion(text);
    if (sink) sink->OnSignatureEdited(text.c_str());
  }
  if (sink) sink->OnConfigSaved(1);
  return true;
}

void CPersonalInfoDlg::OnOK() {
  if (Apply()) ShowWindow(SW_HIDE);
}

BOOL CPersonalInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  if (id == IDC_PI_APPLY) {
    Apply();
    return TRUE;
  }
  if (id == IDC_PI_FACE_BUTTON) {
    m_pManager->ShowSetPerFace();
    return TRUE;
  }
  if (HIWORD(wParam) == CBN_SELCHANGE && id == IDC_PI_PROVINCE) {
    // A new province resets city and area to none.
    FillCities(SelectedNumber(::GetDlgItem(m_hWnd, IDC_PI_PROVINCE), -1), 0);
    FillAreas(0, 0);
    return TRUE;
  }
  if (HIWORD(wParam) == CBN_SELCHANGE && id == IDC_PI_CITY) {
    FillAreas(SelectedNumber(::GetDlgItem(m_hWnd, IDC_PI_CITY), 0), 0);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
