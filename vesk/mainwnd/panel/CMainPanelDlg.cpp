/*
 * Runs the main panel window. OnInitDialog creates the user list, face, main menu, tray notifier,
 * web view and friend tab, attaches the notice and presence helpers, then skins and lays out the
 * controls. The destructor detaches the helpers before deleting what was created. LayoutControls
 * gathers control sizes and state, asks panel::LayoutMainPanel for places and applies them in one
 * deferred batch; RecalcLayout first rebuilds the web tabs when the tab rights change. Button
 * handlers mostly forward to the host. WindowProc routes menu commands, tab clicks, bomb window
 * closing, relogin, close, taskbar restart and auto-hide events before default handling.
 */
#include "CMainPanelDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CCurrentUser.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CLocalData.h"
#include "CPanelDialogs.h"
#include "CUrlMsger.h"
#include "PanelBehaviour.h"
#include "CTabPurview.h"
#include "CTrayNotifier.h"
#include "CUserListDlg.h"
#include "CoreGlobals.h"
#include "FaceRules.h"
#include "GbkText.h"
#include "IMainPanelHost.h"
#include "OrnalSkin.h"
#include "PanelButtonLook.h"
#include "PanelLayout.h"
#include "PanelRules.h"
#include "ProgramFolder.h"
#include "res/PanelResource.h"

namespace {

const UINT WM_SELECT_USER = CPanelFriendSearch::WM_SELECT_USER;
// Posted by the cancel-login link, so the log-off and the login dialog run after the click's own
// handling returns.
const UINT WM_RELOGIN = WM_USER + 299;
// Registered once when the module loads. The shell broadcasts it when the taskbar is recreated,
// and the tray icon is then added again.
const UINT kTaskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");

CStyleConfig* StyleConfig() {
  CCurrentUser* user = GetCurrentUser();
  return user && user->GetConfig() ? user->GetConfig()->get_moStyleCfg() : nullptr;
}


// Directories do not count, so a folder that has a face file's name is not taken as the face.
bool FileExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct tagSkin {
  int id;
  const char* cls;
  int kind;
};
// Controls by id with the skin class and kind each gets in SkinControls.
const tagSkin kSkins[] = {
    {IDC_MAIN_MENU, "mainmenubtn", 103},         {IDC_SIGNATURE_EDIT, "PersonEdit", 107},
    {IDC_STATUS_BUTTON, "statusbutton", 103},    {IDC_NICKNAME, "UserNamelink", 106},
    {IDC_MAP_BUTTON, "systemmapbtm", 103},       {IDC_PERSONAL_BUTTON, "toolsbutton", 103},
    {IDC_SYSTEM_BUTTON, "appcenterbutton", 103}, {IDC_GAME_BUTTON, "gamebutton", 103},
    {IDC_VOIP_BUTTON, "smsbutton", 103},         {IDC_SIGNATURE_BUTTON, "PersonBtn", 103},
    {IDC_MESSAGE_BUTTON, "messagebutton", 103},  {IDC_MEETING_BUTTON, "browerbutton", 103},
    {IDC_FIND_BUTTON, "findbutton", 103},        {IDC_COLOR_BUTTON, "colorbtn", 103},
    {IDC_SEARCH_EDIT, "searchedit", 107},        {IDC_MAX_BUTTON, "btnMax", 103},
    {IDC_MIN_BUTTON, "btnMin", 103},             {IDC_RESTORE_BUTTON, "btnRestore", 103},
    {IDC_HIDE_LEFT, "hideleftbtn", 104},         {IDC_TAB_UP, "movebtn_up", 103},
    {IDC_TAB_DOWN, "movebtn_down", 103},         {IDC_ADVERT_LEFT, "sysmsgbtn_left", 103},
    {IDC_ADVERT_RIGHT, "sysmsgbtn_right", 103},  {IDC_ADVERT_LINE, "Emotelink", 106},
    {IDC_LOGIN_ANIMATION, "loginanimatebtn", 103}, {IDC_CANCEL_LOGIN, "linkstatic", 106},
};

}  // namespace

BEGIN_MESSAGE_MAP(CMainPanelDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_BN_CLICKED(IDC_STATUS_BUTTON, OnStatusButton)
  ON_BN_CLICKED(IDC_SIGNATURE_BUTTON, OnEditSignature)
  ON_EN_KILLFOCUS(IDC_SIGNATURE_EDIT, OnSignatureKillFocus)
  ON_STN_CLICKED(IDC_NICKNAME, OnNicknameClicked)
  ON_BN_CLICKED(IDC_HIDE_LEFT, OnHideLeft)
  ON_BN_CLICKED(IDC_TAB_UP, OnTabScrollUp)
  ON_BN_CLICKED(IDC_TAB_DOWN, OnTabScrollDown)
  ON_BN_CLICKED(IDC_ADVERT_LEFT, OnAdvertLeft)
  ON_BN_CLICKED(IDC_ADVERT_RIGHT, OnAdvertRight)
  ON_BN_CLICKED(IDC_MIN_BUTTON, OnMinimize)
  ON_BN_CLICKED(IDC_FIND_BUTTON, OnFindButton)
  ON_BN_CLICKED(IDC_MESSAGE_BUTTON, OnMessageButton)
  ON_BN_CLICKED(IDC_MAIN_MENU, OnMainMenuButton)
  ON_BN_CLICKED(IDC_MAP_BUTTON, OnMapButton)
  ON_BN_CLICKED(IDC_PERSONAL_BUTTON, OnPersonalButton)
  ON_BN_CLICKED(IDC_SYSTEM_BUTTON, OnSystemButton)
  ON_BN_CLICKED(IDC_COLOR_BUTTON, OnColorButton)
  ON_BN_CLICKED(IDC_MAX_BUTTON, OnMaxRestore)
  ON_BN_CLICKED(IDC_RESTORE_BUTTON, OnMaxRestore)
  ON_STN_CLICKED(IDC_CANCEL_LOGIN, OnCancelLogin)
  ON_WM_TIMER()
  ON_EN_CHANGE(IDC_SEARCH_EDIT, OnSearchTextChanged)
  ON_MESSAGE(WM_USER + 255, OnFriendStatusRefresh)
  ON_MESSAGE(WM_SELECT_USER, OnSelectUser)
END_MESSAGE_MAP()

CMainPanelDlg::CMainPanelDlg(IMainPanelHost* host, CWnd* pParent)
    : CDialog(IDD_MAIN_PANEL, pParent), m_pHost(host), m_strFolder(panel::ProgramFolder()) {}

CMainPanelDlg::~CMainPanelDlg() {
  auto release = [](auto*& p) {
    delete p;
    p = nullptr;
  };
  // The helpers are detached first, so nothing they hold refers to the objects deleted next.
  m_notices.Attach(nullptr, nullptr);
  m_presence.Attach(nullptr, nullptr, nullptr, nullptr, nullptr);
  release(m_pUserList);
  release(m_pTray);
  m_search.Destroy();
  release(m_pFace);
  // The menu window is destroyed before its object is deleted, as the bomb windows are below.
  if (m_pMainMenu && m_pMainMenu->GetSafeHwnd()) m_pMainMenu->DestroyWindow();
  release(m_pMainMenu);
  release(m_pFriendTab);
  m_webTabs.Destroy();
  release(m_pHtmlView);
  for (CBombWndDlg* bomb : m_bombs) {
    if (bomb->GetSafeHwnd()) bomb->DestroyWindow();
    delete bomb;
  }
  m_bombs.clear();
  m_signature.Destroy();
}

bool CMainPanelDlg::ShowBombWnd(uint8_t kind, uint16_t height, uint16_t width, const char* text) {
  CBombWndDlg* bomb = new CBombWndDlg;
  // Height and width are taken as signed 16-bit values, and a null text becomes empty. The window
  // stays in m_bombs until it reports WM_BOMBWND_CLOSED.
  bomb->SetBombInfo(kind, static_cast<int16_t>(height), static_cast<int16_t>(width), text ? text : "", this);
  bomb->Create(IDD_BOMB, this);
  m_bombs.push_back(bomb);
  return true;
}

void CMainPanelDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NICKNAME, m_nickname);
}

BOOL CMainPanelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_presence.LoadMenu();
  m_faceMenu.LoadMenu(IDR_FACE_MENU);

  // The user list comes first, because the notice and presence helpers attached below and
  // LayoutControls all use it.
  m_pUserList = new CUserListDlg(m_pHost, this);
  m_pUserList->SetProgramFolder(m_strFolder);
  m_pUserList->SetNoticeSink(this);
  // Quitting a group drops its waiting notice from the tray.
  m_pUserList->SetNoticeRemover([this](int type, int64_t key) { RemoveNotice(type, key); });
  m_pUserList->Create(IDD_USER_LIST, this);

  m_pFace = new CPesionalFace;
  m_pFace->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_PANEL_FACE);
  m_pFace->SetProgramFolder(m_strFolder.c_str());
  m_pFace->SetFaceEventSink(this);
  m_pFace->SetShowStatusIcon(true);

  m_pMainMenu = new CMainMenuDlg(this);
  m_pMainMenu->Create(IDD_MAIN_MENU, this);
  m_pMainMenu->SetOwner(this);

  m_pTray = new CTrayNotifier(m_pHost);
  m_pTray->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), this, IDC_PANEL_TRAY);
  m_pTray->SetSink(this);
  m_pTray->LoadStatusIcons();
  m_pTray->LoadConnectIcons();
  m_pTray->SetStatusIcon(0);
  // Both helpers are attached only after the user list, face and tray exist, since they are handed
  // those objects.
  m_notices.Attach(m_pUserList, m_pTray);
  m_presence.Attach(this, m_pFace, m_pTray, m_pUserList, m_nickname.m_hWnd);

  // The web tabs' page view (hidden until a web tab is chosen).
  m_pHtmlView = new CHtmlCtrlWnd;
  if (m_pHtmlView->Create(3005, this)) {
    m_pHtmlView->SetHtmlCtrlSink(this);
    m_pHtmlView->ShowWindow(SW_HIDE);
    m_pHtmlView->GetHtmlCtrl()->EnabledRightMenu(1);
  }

  m_pFriendTab = new CTabBtn;
  m_pFriendTab->Create("\xBA\xC3\xD3\xD1\xC1\xD0\xB1\xED", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE | BS_MULTILINE,
                       CRect(2, 10, 30, 38), this, IDC_FRIEND_TAB);  // 好友列表
  m_pFriendTab->SetImgPath((m_strFolder + "\\Images\\Advert\\mainpage.png").c_str());
  dsSkinWindowEx(m_pFriendTab->m_hWnd, SKIN_KIND_TABBUTTON, "maintabbtn", 0);
  dsSkinSetSelfPaint(m_pFriendTab->m_hWnd, 1);

  IMainPanelHost* host = m_pHost;
  CTabPurview* rights = host ? host->GetTabPurview() : nullptr;
  // Without tab rights from the host, initialisation stops here with FALSE. The friend tab check,
  // search box, advert line, signature, skins and layout are then not set up.
  if (!rights) return FALSE;
  m_webTabs.Build(this, *rights, m_strFolder);
  m_pFriendTab->SetCheck(BST_CHECKED);
  m_search.Create(this, IDC_SEARCH_EDIT);
  CCurrentUser* user = GetCurrentUser();
  if (user) user->GetTmpState()->SetWnd(this);

  m_advert.SubclassDlgItem(IDC_ADVERT_LINE, this);
  // The built-in advert shows until LoadAdvertLine replaces it with downloaded ones.
  m_advert.AddAdvertInfo(kBuiltInAdvert, "", "");
  m_advert.Play();

  m_signature.Create(this, m_pHost);
  SkinControls();
  CRect client;
  GetClientRect(&client);
  LayoutControls(client.Width(), client.Height());
  // The tool-window style keeps the panel off the taskbar; the tray icon brings it back.
  ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  CenterWindow();
  return TRUE;
}

void CMainPanelDlg::SkinControls() {
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "maindialog", 0);
  for (const tagSkin& s : kSkins) dsSkinWindowEx(::GetDlgItem(m_hWnd, s.id), s.kind, s.cls, 0);
  // The command row and the tab column are narrow: fit their captions.
  auto item = [this](int id) { return ::GetDlgItem(m_hWnd, id); };
  panel::FitButtonFonts({item(IDC_SYSTEM_BUTTON), item(IDC_PERSONAL_BUTTON), item(IDC_MESSAGE_BUTTON),
                         item(IDC_MAP_BUTTON), item(IDC_COLOR_BUTTON)},
                        panel::kPushButtonMargin, panel::kPushButtonMargin);
  panel::FitButtonFonts({m_pFriendTab->m_hWnd}, panel::kPushButtonMargin, panel::kPushButtonMargin);
}

// Sets have, and returns the level's tab info, or 0 when the user or the level object is missing.
int CMainPanelDlg::UserLevel(bool& have) const {
  CCurrentUser* user = GetCurrentUser();
  have = user && user->GetIMUserLevel();
  return have ? user->GetIMUserLevel()->GetLevelTabInfo() : 0;
}

void CMainPanelDlg::LayoutControls(int width, int height) {
  // Nothing is placed until the friend tab exists, since a size change can arrive before
  // OnInitDialog creates it.
  if (!m_pFriendTab || !m_pFriendTab->m_hWnd) return;
  panel::tagPanelLayoutIn in;
  in.width = width;
  in.height = height;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT rc;
    ::GetWindowRect(child, &rc);
    // Every child's current size is recorded under its control id.
    in.ownSize[::GetDlgCtrlID(child)] = {rc.right - rc.left, rc.bottom - rc.top};
  }
  RECT nick;
  ::GetWindowRect(m_nickname.m_hWnd, &nick);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&nick), 2);
  in.nickRight = nick.right;
  in.nickTop = nick.top;
  in.leftHidden = m_bLeftHidden;
  in.tabOffset = m_nTabOffset;
  in.loginAnimationVisible = ::IsWindowVisible(::GetDlgItem(m_hWnd, IDC_LOGIN_ANIMATION)) != FALSE;
  IMainPanelHost* host = m_pHost;
  CTabPurview* rights = host ? host->GetTabPurview() : nullptr;
  in.haveTabRights = rights != nullptr;
  in.userLevel = UserLevel(in.haveUserLevel);
  const std::vector<CTabBtn*>& webTabs = m_webTabs.GetButtons();
  for (size_t i = 0; rights && i < webTabs.size(); ++i) {
    const tagTabPurview* entry = rights->GetTabPur(static_cast<int>(i));
    // A tab with no rights entry gets minimum level -1, and atoi gives 0 for a level that is not a
    // number.
    in.tabMinLevels.push_back(entry ? atoi(entry->level.c_str()) : -1);
    RECT rc;
    ::GetClientRect(webTabs[i]->m_hWnd, &rc);
    in.tabHeights.push_back(rc.bottom);
  }
  // If any DeferWindowPos fails, it returns null. The remaining places are then skipped and
  // EndDeferWindowPos is not called.
  HDWP batch = ::BeginDeferWindowPos(32);
  for (const panel::tagPlace& p : panel::LayoutMainPanel(in)) {
    HWND h = p.id == panel::kPlaceUserList   ? m_pUserList->GetSafeHwnd()
             : p.id == panel::kPlaceHtmlView ? (m_pHtmlView ? m_pHtmlView->GetSafeHwnd() : nullptr)
                                             : ::GetDlgItem(m_hWnd, p.id);
    if (!h || !batch) continue;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
    // A show value of 1 shows the control, 0 hides it, and any other value leaves its visibility
    // as it is.
    if (p.show == 1) flags |= SWP_SHOWWINDOW;
    if (p.show == 0) flags |= SWP_HIDEWINDOW;
    batch = ::DeferWindowPos(batch, h, nullptr, p.x, p.y, p.cx, p.cy, flags);
  }
  if (batch) ::EndDeferWindowPos(batch);
}

void CMainPanelDlg::RecalcLayout() {
  IMainPanelHost* host = m_pHost;
  CTabPurview* rights = host ? host->GetTabPurview() : nullptr;
  // Tab rights read again (a new "TAB.XML"): the tab column follows them.
  if (rights && m_pFriendTab && m_pFriendTab->GetSafeHwnd() && !m_webTabs.Matches(*rights)) {
    m_webTabs.Build(this, *rights, m_strFolder);
    // The offset resets when it passes the last start that still leaves five tabs. For example, 8
    // tabs allow offsets 0..3, so an offset of 4 becomes 0.
    if (m_nTabOffset > std::max(0, rights->GetCount() - 5)) m_nTabOffset = 0;
    ShowWebTabs(m_bLoginView ? SW_HIDE : SW_SHOW);
  }
  CRect client;
  GetClientRect(&client);
  LayoutControls(client.Width(), client.Height());
}

void CMainPanelDlg::OnSize(UINT, int cx, int cy) {
  if (::GetDlgItem(m_hWnd, IDC_MAIN_MENU)) LayoutControls(cx, cy);
  // The search drop-down is hidden on every size change.
  m_search.Hide();
}

BOOL CMainPanelDlg::PreTranslateMessage(MSG* pMsg) {
  m_signature.RelayToTip(pMsg);
  if (m_search.PreTranslateMessage(pMsg)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CMainPanelDlg::OnEraseBkgnd(CDC* pDC) {
  if (m_pFace && m_pFace->m_hWnd) m_pFace->Invalidate(FALSE);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // The skin colour the user chose tints the panel.
  int hue = 0, saturation = 100, lightness = 0;
  dsSkinGetColor(&hue, &saturation, &lightness);
  COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // The button-face colour is repacked as 0xRRGGBB, the order TintColour's result uses, and
  // unpacked into a COLORREF for the brush.
  uint32_t rgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  // Any non-default hue, saturation or lightness replaces that colour with a tint of the fixed
  // base colour.
  if (saturation != 100 || hue != 0 || lightness != 0) rgb = panel::TintColour(0xB8D0F0, hue, saturation, lightness);
  HBRUSH brush = ::CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  ::FillRect(pDC->GetSafeHdc(), &rc, brush);
  ::DeleteObject(brush);
  // A texture shows as a band of lines behind the own information.
  for (int item = 101; item <= 106; ++item) {
    if (!dsSkinIsDrawItemVisible(m_hWnd, item)) continue;
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = ::SelectObject(pDC->GetSafeHdc(), pen);
    // Only the first visible texture item draws. Its line spacing grows with its number: item 101
    // gives 4 pixels and item 106 gives 14.
    int step = 4 + (item - 101) * 2;
    // Lines start at x -90, so the diagonal band also covers the left edge.
    for (int x = -90; x < rc.right; x += step) {
      ::MoveToEx(pDC->GetSafeHdc(), x, 90, nullptr);
      ::LineTo(pDC->GetSafeHdc(), x + 90, 0);
    }
    ::SelectObject(pDC->GetSafeHdc(), old);
    ::DeleteObject(pen);
    break;
  }
  return TRUE;
}

void CMainPanelDlg::ShowWebTabs(int show) {
  bool have = false;
  int level = UserLevel(have);
  // Nothing is shown or hidden without a user level or without web tabs, and a hidden left column
  // always hides the tabs.
  if (!have || m_webTabs.GetButtons().empty()) return;
  IMainPanelHost* host = m_pHost;
  CTabPurview* rights = host ? host->GetTabPurview() : nullptr;
  if (rights) m_webTabs.Show(*rights, level, m_bLeftHidden ? SW_HIDE : show);
}

void CMainPanelDlg::ShowLoginView(int show, const char* text) {
  // Only SW_SHOW enters the login view; any other value, such as the 0 OnHideLeft passes, leaves
  // it.
  m_bLoginView = show == SW_SHOW;
  int s = m_bLoginView ? SW_HIDE : SW_SHOW;
  if (m_pFace) m_pFace->ShowWindow(s);
  const int normal[] = {IDC_MAIN_MENU,   IDC_NICKNAME,         IDC_SYSTEM_BUTTON, IDC_PERSONAL_BUTTON,
                        IDC_MESSAGE_BUTTON, IDC_FIND_BUTTON,   IDC_GAME_BUTTON,   IDC_SIGNATURE_BUTTON,
                        IDC_STATUS_BUTTON, IDC_COLOR_BUTTON,   IDC_SEARCH_EDIT,   IDC_MAP_BUTTON,
                        IDC_ADVERT_LINE,   IDC_HIDE_LEFT,      IDC_ADVERT_LEFT,   IDC_ADVERT_RIGHT};
  for (int id : normal) ::ShowWindow(::GetDlgItem(m_hWnd, id), s);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MEETING_BUTTON), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_VOIP_BUTTON), SW_HIDE);
  // The user list shows only while the friend tab is the checked one; otherwise a web page takes
  // its place.
  bool friendTab = m_pFriendTab && m_pFriendTab->GetCheck() == BST_CHECKED;
  if (m_pUserList) m_pUserList->ShowWindow(friendTab ? s : SW_HIDE);
  int column = m_bLeftHidden ? SW_HIDE : s;
  if (m_pFriendTab) m_pFriendTab->ShowWindow(column);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_TAB_UP), column);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_TAB_DOWN), column);
  ShowWebTabs(s);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LOGIN_ANIMATION), m_bLoginView ? SW_SHOW : SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CANCEL_LOGIN), m_bLoginView ? SW_SHOW : SW_HIDE);
  // What the login waits for (the server it connects to) stands under the
  // animation while it waits.
  bool stated = m_bLoginView && text && *text;
  ::SetDlgItemTextA(m_hWnd, IDC_LOGIN_STATE, stated ? text : "");
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LOGIN_STATE), stated ? SW_SHOW : SW_HIDE);
  ShowWindow(SW_SHOW);
  if (m_pTray) {
    if (m_bLoginView)
      m_pTray->StartConnecting();
    else
      m_pTray->StopConnecting();
  }
  // The layout runs after the visibility changes because LayoutControls reads the login
  // animation's visibility.
  RecalcLayout();
  Invalidate();
}

void CMainPanelDlg::ApplyStyleConfig() {
  CStyleConfig* style = StyleConfig();
  if (!style) return;
  m_bLeftHidden = style->Get_HideLeft();
  ::CheckDlgButton(m_hWnd, IDC_HIDE_LEFT, m_bLeftHidden ? BST_CHECKED : BST_UNCHECKED);
  m_autoHide.Enable(style->get_mbFormAutoHide());
  // Without auto-hide, the panel is shown again through OnTrayShowPanel, which moves it back if it
  // sits at or past the right or bottom screen edge.
  if (!style->get_mbFormAutoHide()) OnTrayShowPanel();
  SetWindowPos(style->get_mbEnableWindowTop() ? &CWnd::wndTopMost : &CWnd::wndNoTopMost, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RecalcLayout();
}

void CMainPanelDlg::OnHideLeft() {
  m_bLeftHidden = !m_bLeftHidden;
  // Shows the normal view again so the left column follows the new flag; this also leaves the
  // login view.
  ShowLoginView(0, nullptr);
  RecalcLayout();
  if (CStyleConfig* style = StyleConfig()) style->Set_HideLeft(m_bLeftHidden);
}

void CMainPanelDlg::OnTabScrollUp() {
  if (m_nTabOffset <= 0) return;
  --m_nTabOffset;
  RecalcLayout();
  // The new offset is written to the style configuration.
  if (CStyleConfig* style = StyleConfig()) style->Set_HideBtnTop(m_nTabOffset);
}

void CMainPanelDlg::OnTabScrollDown() {
  IMainPanelHost* host = m_pHost;
  CTabPurview* rights = host ? host->GetTabPurview() : nullptr;
  // The offset stops at the tab count minus five.
  if (!rights || m_nTabOffset >= rights->GetCount() - 5) return;
  ++m_nTabOffset;
  RecalcLayout();
  if (CStyleConfig* style = StyleConfig()) style->Set_HideBtnTop(m_nTabOffset);
}

void CMainPanelDlg::OnAdvertLeft() { m_advert.NextAdvert(); }
void CMainPanelDlg::OnAdvertRight() { m_advert.UpAdvert(); }
void CMainPanelDlg::OnMinimize() { MinimizeToTray(); }

// The find wizard and the message manager.
void CMainPanelDlg::OnFindButton() {
  if (IMainPanelHost* host = m_pHost) host->ShowFindMainDlg();
}

void CMainPanelDlg::OnMessageButton() {
  if (IMainPanelHost* host = m_pHost) host->ShowMsgManagerDlg();
}
void CMainPanelDlg::OnCancel() { MinimizeToTray(); }

void CMainPanelDlg::OnMainMenuButton() {
  if (!m_pMainMenu) return;
  RECT rc;
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_MAIN_MENU), &rc);
  // Opens 2 pixels below the button, aligned with its left edge, in screen coordinates.
  m_pMainMenu->ShowAt(rc.left, rc.bottom + 2);
}

void CMainPanelDlg::OnMapButton() {
  if (IMainPanelHost* host = m_pHost) host->ToggleMapWnd();
}

void CMainPanelDlg::OnPersonalButton() {
  if (IMainPanelHost* host = m_pHost) host->ShowSetPersonalInfoDlg();
}

void CMainPanelDlg::OnSystemButton() {
  if (IMainPanelHost* host = m_pHost) host->ShowSetSysInfoDlg();
}

void CMainPanelDlg::OnColorButton() {
  RECT rc;
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_COLOR_BUTTON), &rc);
  if (IMainPanelHost* host = m_pHost) host->ShowColorDlg(rc.left, rc.bottom + 2);
}

void CMainPanelDlg::OnMaxRestore() {
  // The maximise and restore buttons swap. When maximised, the maximise button shows and the panel
  // is restored; otherwise the restore button shows and the panel is maximised.
  bool maximised = IsZoomed() != FALSE;
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RESTORE_BUTTON), maximised ? SW_HIDE : SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_MAX_BUTTON), maximised ? SW_SHOW : SW_HIDE);
  ShowWindow(maximised ? SW_RESTORE : SW_MAXIMIZE);
}

void CMainPanelDlg::OnTabClicked(UINT id) {
  if (id == IDC_FRIEND_TAB) {
    if (m_pHtmlView) m_pHtmlView->ShowWindow(SW_HIDE);
    if (m_pUserList && !m_pUserList->IsWindowVisible()) m_pUserList->ShowWindow(SW_SHOW);
    return;
  }
  IMainPanelHost* host = m_pHost;
  CTabPurview* rights = host ? host->GetTabPurview() : nullptr;
  // Web tab ids run on from IDC_WEB_TAB_FIRST, and an index past the built buttons is ignored. An
  // id below that start wraps to a huge size_t and is rejected the same way.
  size_t index = id - IDC_WEB_TAB_FIRST;
  if (!rights || !m_pHtmlView || index >= m_webTabs.GetButtons().size()) return;
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!user || !own) return;
  const tagTabPurview* entry = rights->GetTabPur(static_cast<int>(index));
  // The pages are remote: the view shows its placeholder for the address.
  std::string address = panel::WebTabAddress(entry ? entry->url : "", CUrlMsger::GetHomePageLink(), own->GetUserId(),
                                             user->GetLoginKey());
  m_pHtmlView->Navigate2Url(address.c_str(), true);
  m_pHtmlView->ShowWindow(SW_SHOW);
  if (m_pUserList && m_pUserList->IsWindowVisible()) m_pUserList->ShowWindow(SW_HIDE);
  RecalcLayout();
}

void CMainPanelDlg::OnCancelLogin() { PostMessage(WM_RELOGIN, 0, 0); }

// Logs off before hiding the panel and stopping the connect animation, then opens the login
// dialog.
void CMainPanelDlg::OnRelogin() {
  IMainPanelHost* host = m_pHost;
  if (host) host->LogOff();
  ShowWindow(SW_HIDE);
  if (m_pTray) m_pTray->StopConnecting();
  if (host) host->RunLoginDlg();
}

void CMainPanelDlg::AnimateTo(bool toTray) {
  if (!m_pTray) return;
  RECT tray = m_pTray->GetTrayNotifyRect(), window;
  GetWindowRect(&window);
  // The animation runs from the window to the tray when minimising, and from the tray to the
  // window when showing.
  if (toTray)
    ::DrawAnimatedRects(m_hWnd, IDANI_CAPTION, &window, &tray);
  else
    ::DrawAnimatedRects(m_hWnd, IDANI_CAPTION, &tray, &window);
}

void CMainPanelDlg::MinimizeToTray() {
  AnimateTo(true);
  ShowWindow(SW_HIDE);
}

void CMainPanelDlg::OnTimer(UINT_PTR id) {
  // Timer ticks reach the auto-hide helper only while a style configuration exists.
  if (StyleConfig()) m_autoHide.OnTimer(id);
}

void CMainPanelDlg::OnNcMouseMoveAutoHide() {
  CStyleConfig* style = StyleConfig();
  if (!style || !style->get_mbFormAutoHide()) return;
  // When the helper reports true, the host hides the map window.
  if (m_autoHide.OnFrameMouseMove())
    if (IMainPanelHost* host = m_pHost) host->HideMapWnd();
}

// ---- own information, presence and signature ----

bool CMainPanelDlg::RefreshOwnInfo() {
  CCurrentUser* user = GetCurrentUser();
  if (!user) return false;
  // The panel is marked shown before the primary-info check, so OnTrayShowPanel works even when
  // the refresh stops early.
  m_bOwnInfoShown = true;
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!own) return false;
  // If the pending presence is not sent, the tip, face, signature, nickname and status stay as
  // they were.
  if (!m_presence.SendPending(*own)) return false;
  char tip[128];
  snprintf(tip, sizeof tip, "\xD3\xC3\xBB\xA7:%s(%lld)", own->GetNickName().c_str(),  // 用户:%s(%I64d)
           static_cast<long long>(own->GetUserId()));
  SetTrayTip(tip);
  std::string custom = own->GetCustomFaceFile();
  // A custom face is used only for a bare file name that exists under Images\CustomFace. Otherwise
  // the standard face is set, its index passed through SafeFaceIndex.
  if (own->GetCustomFace() && gbk::IsBareFileName(custom) &&
      FileExists(m_strFolder + "\\Images\\CustomFace\\" + custom))
    m_pFace->SetCustomFace(custom.c_str());
  else
    m_pFace->SetStandadFace(faces::SafeFaceIndex(own->GetFace()));
  SetSignature(own->GetEmotion().c_str());
  m_nickname.SetWindowText(own->GetNickName().c_str(), true);
  SetStatus(own->GetStatus());
  return true;
}

void CMainPanelDlg::SetTrayTip(const char* text) {
  m_strTrayTip = text ? text : "";
  if (m_pTray) m_pTray->SetTip(text);
}

void CMainPanelDlg::OnNicknameClicked() { OnFaceLBtnChecked(); }

// ---- face events ----

void CMainPanelDlg::OnFaceRBtnChecked() {
  POINT pt;
  ::GetCursorPos(&pt);
  CMenu* popup = m_faceMenu.GetSubMenu(0);
  // Pops up the face menu's first sub-menu at the cursor. Its commands arrive as WM_COMMAND with
  // lParam 0, which WindowProc routes to OnStatusCommand.
  if (popup) dsSkinTrackPopupMenu(popup->m_hMenu, 2, pt.x, pt.y, m_hWnd, nullptr);
}

void CMainPanelDlg::OnFaceLBtnChecked() {
  IMainPanelHost* host = m_pHost;
  if (host) host->ShowSetPersonalInfoDlg();
}

void CMainPanelDlg::OnFaceMouseStick() {
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  IMainPanelHost* host = m_pHost;
  if (!own || !host) return;
  RECT rc;
  m_pFace->GetWindowRect(&rc);
  host->ShowUserTipBar(own->GetUserId(), &rc, 5);
}

void CMainPanelDlg::OnFaceMouseLeave() {
  IMainPanelHost* host = m_pHost;
  if (host) host->ShowUserTipBar(0, nullptr, 0);
}

// ---- tray sink ----

void CMainPanelDlg::OnTraySound(bool) {}

void CMainPanelDlg::OnTrayShowPanel() {
  // Nothing is shown before own information has been refreshed once.
  if (!m_bOwnInfoShown) return;
  if (!IsWindowVisible()) AnimateTo(false);
  int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  CRect rc;
  GetWindowRect(&rc);
  // The panel moves when the auto-hide helper asks, or when it sits within 10 pixels of the right
  // or bottom edge. If it is off screen, it goes 10 pixels from the right edge near the top. For
  // example, on a 1024x768 screen a 250-wide panel gets left 764, top 20, right 1014 and bottom
  // 570.
  if (m_autoHide.TakeBackOnScreen() || rc.left >= cx - 10 || rc.top >= cy - 10) {
    if (panel::IsOffScreen(rc.left, rc.top, cx, cy)) rc = CRect(cx - rc.Width() - 10, 20, cx - rc.Width() + 240, 570);
    MoveWindow(&rc, TRUE);
  }
  ShowWindow(SW_RESTORE);
  ::SetForegroundWindow(m_hWnd);
}

void CMainPanelDlg::OnTrayExit(int now) {
  IMainPanelHost* host = m_pHost;
  // Only a call with 1 skips the question. If the user chooses to keep the program, the panel goes
  // to the tray.
  if (now != 1) {
    CAskQuitDlg ask(nullptr);
    if (ask.DoModal() != IDOK) return;
    if (!ask.GetQuitChoice()) {
      MinimizeToTray();
      return;
    }
  }
  // Off-line with the position and the configuration saved, then the end
  // (a client that never logged in has nothing to announce or save).
  if (host && host->IsLoggedInOnce()) host->LogOff();
  // The trees are cleared before the host quits the application.
  if (m_pUserList) m_pUserList->ClearTrees();
  if (host) host->QuitApplication();
}

void CMainPanelDlg::QuitNow() {
  IMainPanelHost* host = m_pHost;
  if (host && host->IsLoggedInOnce()) host->LogOff();
  OnTrayExit(1);
}

// WM_USER+255: a friend's presence shown again (mode 0) or as on line (mode
// 1) in the tree and the chat window; the data model keeps its value.
LRESULT CMainPanelDlg::OnFriendStatusRefresh(WPARAM wParam, LPARAM lParam) {
  // Only the low 32 bits of the id travel in wParam; they are widened back without sign extension.
  int64_t id = static_cast<int64_t>(static_cast<uint32_t>(wParam));
  CCurrentUser* user = GetCurrentUser();
  CUser* u = user ? user->GetUser(id) : nullptr;
  IMainPanelHost* host = m_pHost;
  if (!u || !u->GetFriendUser() || !host || !host->HasChatManager() || lParam < 0 || lParam > 1) return 0;
  uint8_t status = u->GetFriendUser()->GetUserPrimaryInfo()->GetStatus();
  // Only presences 0 and 1 are refreshed. Mode 1 shows the friend with status 2, and mode 0 shows
  // the stored value again.
  if (status > 1) return 0;
  SetFriendStatus(id, lParam == 1 ? 2 : status);
  host->UpdateChatPeer(id);
  return 0;
}

// WM_USER+250 from the search drop-down: the friend tree selects the friend
// picked (wParam the low 32 bits of the id); lParam 1 (Enter) opens the chat.
LRESULT CMainPanelDlg::OnSelectUser(WPARAM wParam, LPARAM lParam) {
  int64_t id = static_cast<int64_t>(static_cast<uint32_t>(wParam));
  if (m_pUserList) m_pUserList->GetFriendTree()->SelectItem(id);
  m_search.Hide();
  if (lParam == 1)
    if (IMainPanelHost* host = m_pHost) host->OpenChatWithUser(id);
  return 0;
}

LRESULT CMainPanelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Menu commands carry lParam 0; the status and face menu ranges go to OnStatusCommand.
  if (message == WM_COMMAND && lParam == 0) {
    UINT id = LOWORD(wParam);
    if ((id >= ID_STATUS_ONLINE && id <= ID_STATUS_MYINFO) || (id >= ID_FACE_MYINFO && id <= ID_FACE_SYSSET)) {
      OnStatusCommand(id);
      return 0;
    }
  }
  // Tab clicks are handled here and still fall through to the handling below.
  if (message == WM_COMMAND && LOWORD(wParam) >= IDC_FRIEND_TAB && LOWORD(wParam) < IDC_WEB_TAB_FIRST + static_cast<UINT>(m_webTabs.GetButtons().size()))
    OnTabClicked(LOWORD(wParam));
  if (message == WM_COMMAND && LOWORD(wParam) == ID_APP_ABOUT_CMD && lParam == 0) {
    ShowAboutBox();
    return 0;
  }
  // wParam names the closing bomb window, which is removed from the list, destroyed and deleted. A
  // pointer not in the list is ignored.
  if (message == WM_BOMBWND_CLOSED) {
    for (auto it = m_bombs.begin(); it != m_bombs.end(); ++it) {
      if (*it != reinterpret_cast<CBombWndDlg*>(wParam)) continue;
      CBombWndDlg* bomb = *it;
      m_bombs.erase(it);
      if (bomb->GetSafeHwnd()) bomb->DestroyWindow();
      delete bomb;
      break;
    }
    return 0;
  }
  if (message == WM_RELOGIN) {
    OnRelogin();
    return 0;
  }
  // The low four bits of a system command are used by the system, so they are masked off. The
  // close box then goes through the quit question (mode 0).
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    OnTrayExit(0);
    return 0;
  }
  if (message == kTaskbarCreated) {
    if (m_pTray) m_pTray->AddIconAgain();
    return 0;
  }
  if (message == WM_NCLBUTTONDOWN) {
    m_autoHide.OnFramePressed();
    OnSignatureKillFocus();
  }
  if (message == WM_NCMOUSEMOVE) OnNcMouseMoveAutoHide();
  if (message == WM_LBUTTONUP) m_autoHide.OnButtonUp();
  // Default handling runs first, so the window has moved before the map docks to it.
  if (message == WM_MOVE || message == WM_SIZING) {
    LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    if (message == WM_MOVE) m_search.Hide();
    if (IMainPanelHost* host = m_pHost) host->DockMapToMainPanel();
    return result;
  }
  // Owner-drawn glyph buttons that DrawGlyphButton draws stop here with TRUE; all other messages
  // go to default handling.
  if (message == WM_DRAWITEM && panel::DrawGlyphButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
  return CDialog::WindowProc(message, wParam, lParam);
}
