/*
 * The manager window for a user's catalogue. On init it builds one tab and one hidden CQvImageWnd
 * per group, and m_grids stays aligned index for index with the tabs, so tab i shows grid i.
 * Buttons, their popup menus and grid context commands lead into ModifyImage, DeleteImages,
 * MoveImages and the group operations. Each of these writes the catalogue or the XML config first
 * and updates tabs and grids only after that succeeds. Picture commands return early when the
 * current tab is a group IsDefault accepts, MoveImages also refuses such a group as its target,
 * and such a group is never renamed or deleted. Ctrl+A and the select-all button both reach
 * SelectAll through a WM_HOTKEY the dialog sends to itself.
 */
#include "CExpressionManagerDlg.h"

#include <EmoticonPick.h>
#include <OrnalSkin.h>

#include "CUserCatalogue.h"
#include "CXmlConfig.h"
#include "CatalogueNames.h"
#include "GlimraCommands.h"
#include "GlimraDialogs.h"
#include "GlimraModule.h"
#include "GlimraTexts.h"
#include "glimra_resource.h"

namespace {

// A private id carried in WM_HOTKEY's wParam. WindowProc matches it to run SelectAll.
const int kSelectAllHotKey = 100;
const int kMinTrackWidth = 250;

bool IsDefault(const CString& group) { return glimra::IsDefaultGroup(std::string(group)); }

}  // namespace

BEGIN_MESSAGE_MAP(CExpressionManagerDlg, CDialog)
  ON_BN_CLICKED(IDC_MANAGER_ADD, OnBnClickedButton1)
  ON_BN_CLICKED(IDC_MANAGER_MODIFY, OnBnClickedButton2)
  ON_BN_CLICKED(IDC_MANAGER_DELETE, OnBnClickedButton3)
  ON_BN_CLICKED(IDC_MANAGER_MOVE, OnBnClickedButton4)
  ON_BN_CLICKED(IDC_MANAGER_GROUP, OnBnClickedButton5)
  ON_BN_CLICKED(IDC_MANAGER_SELECT_ALL, OnBnClickedButton66)
  ON_COMMAND_RANGE(ID_MOVETO_FIRST, ID_MOVETO_LAST, OnGroupCommand)
  ON_MESSAGE(WM_GROUPTAB_CHANGED, OnQvTabChanged)
  ON_MESSAGE(WM_GROUPTAB_COMMAND, OnQvCommand)
  ON_MESSAGE(WM_IMAGEGRID_COMMAND, OnImageQvCommand)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CExpressionManagerDlg::CExpressionManagerDlg(CWnd* pParent)
    : CDialog(IDD_EXPRESSION_MANAGER, pParent), m_strId("0") {}

CExpressionManagerDlg::~CExpressionManagerDlg() {
  if (m_hWnd) DestroyWindow();
  // OnDestroy deletes the grids and clears m_grids, so after DestroyWindow this loop finds nothing
  // and no grid is deleted twice.
  for (CQvImageWnd* grid : m_grids) delete grid;
}

void CExpressionManagerDlg::SetId(const char* lpszId) { m_strId = lpszId ? lpszId : ""; }

CQvImageWnd* CExpressionManagerDlg::GetGrid(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetGridCount()) return nullptr;
  return m_grids[static_cast<size_t>(nIndex)];
}

CQvImageWnd* CExpressionManagerDlg::CurrentGrid() const { return GetGrid(m_tabCtl.GetCurSel()); }

CString CExpressionManagerDlg::CurrentGroup() const { return glimra::SelectedCaption(m_tabCtl); }

void CExpressionManagerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MANAGER_ADD, m_btnAdd);
  DDX_Control(pDX, IDC_MANAGER_MODIFY, m_btnModify);
  DDX_Control(pDX, IDC_MANAGER_DELETE, m_btnDelete);
  DDX_Control(pDX, IDC_MANAGER_GROUP, m_btnGroup);
  DDX_Control(pDX, IDC_MANAGER_MOVE, m_btnMove);
  DDX_Control(pDX, IDC_MANAGER_SELECT_ALL, m_btnSelectAll);
}

// Every grid starts hidden and carries its group name as window text. The tab-change handler shows
// it when its tab is selected.
CQvImageWnd* CExpressionManagerDlg::NewGrid(const std::string& folder, const tagRecvGroup& group) {
  auto* grid = new CQvImageWnd();
  grid->LoadGroup(folder.c_str(), group);
  grid->Create(this, IDC_IMAGE_GRID);
  grid->SetTabCtl(&m_tabCtl);
  grid->SetWindowText(group.name.c_str());
  grid->ShowWindow(SW_HIDE);
  return grid;
}

// The catalogue is prepared before it is read. Each group read adds a tab and a grid in the same
// order, which sets up the index pairing the rest of the class relies on.
BOOL CExpressionManagerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  glimra::CUserCatalogue catalogue(m_strId);
  catalogue.Prepare();
  // Ctrl+A is handled while the manager is active (PreTranslateMessage); no
  // system-wide hot key takes it from other programs.
  ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
  tagRecv recv = catalogue.Read();
  for (const tagRecvGroup& group : recv.groups) {
    tagTabItem tab;
    tab.caption = group.name.c_str();
    m_tabCtl.AddTab(tab);
    m_grids.push_back(NewGrid(glimra::JoinPath(catalogue.Paths().catalogueFolder, group.folder), group));
  }
  // The tab strip window is created only when at least one group was read. With no groups,
  // m_tabCtl has no window and OnSize keeps the grid top at 60.
  if (!m_grids.empty()) {
    m_tabCtl.Create(this, IDC_GROUP_TABS);
    m_tabCtl.SetCurSel(0);
    m_grids[0]->ShowWindow(SW_SHOW);
  }
  // Posting defers the first layout until the dialog is up. OnSize reads the client rectangle
  // itself, so the zero sizes in the message do not matter.
  PostMessage(WM_SIZE, 0, 0);
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, nullptr, 1);
  return TRUE;
}

void CExpressionManagerDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  CRect client;
  GetClientRect(&client);
  // The buttons sit 100 pixels apart. For example, the fifth button (i=4) is placed at x=403,
  // y=30, with a size of 80×25.
  const int buttons[] = {IDC_MANAGER_ADD, IDC_MANAGER_MODIFY, IDC_MANAGER_DELETE, IDC_MANAGER_MOVE, IDC_MANAGER_GROUP};
  for (int i = 0; i < 5; ++i) {
    if (CWnd* button = GetDlgItem(buttons[i]))
      button->SetWindowPos(nullptr, 3 + 100 * i, 30, 80, 25, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  int stripBottom = 60;
  if (m_tabCtl.GetSafeHwnd()) {
    int w = 0, h = 0;
    m_tabCtl.GetBitmapSize(w, h);
    m_tabCtl.MoveWindow(5, 60, client.right - 10, h);
    stripBottom = 60 + h;
  }
  // 全选 sits in the row below the grid, clear of it and of the bottom edge.
  CWnd* selectAll = GetDlgItem(IDC_MANAGER_SELECT_ALL);
  CRect button(0, 0, 0, 23);
  if (selectAll) selectAll->GetWindowRect(&button);
  // Example: with a client bottom of 380 and a 23-pixel button, the button top is 353 and the
  // grids end at 349.
  const int buttonTop = client.bottom - button.Height() - 4, gridBottom = buttonTop - 4;
  for (CQvImageWnd* grid : m_grids)
    if (grid->GetSafeHwnd()) grid->MoveWindow(5, stripBottom, client.right - 10, gridBottom - stripBottom);
  if (selectAll) selectAll->SetWindowPos(nullptr, 5, buttonTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Only the minimum tracking width is set. Every other limit stays as Windows filled it in.
void CExpressionManagerDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { lpMMI->ptMinTrackSize.x = kMinTrackWidth; }

void CExpressionManagerDlg::OnClose() { DestroyWindow(); }  // modeless: Close ends the window

void CExpressionManagerDlg::OnDestroy() {
  CDialog::OnDestroy();
  for (CQvImageWnd* grid : m_grids) {
    grid->DestroyWindow();
    delete grid;
  }
  m_grids.clear();
  // The tabs are cleared along with the grids, so a later Create runs OnInitDialog from an empty
  // strip. The picker's manage link relies on this.
  m_tabCtl.ResetTabs();
}

BOOL CExpressionManagerDlg::PreTranslateMessage(MSG* pMsg) {
  // Ctrl+A in the manager (not in another program) selects every picture.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000) &&
      !(::GetKeyState(VK_MENU) & 0x8000) && m_hWnd &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    // Sending the message makes SelectAll run before this returns. Returning TRUE keeps the key
    // from reaching the focused control or the dialog.
    SendMessage(WM_HOTKEY, kSelectAllHotKey, MAKELPARAM(MOD_CONTROL, 'A'));
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CExpressionManagerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message still goes on to CDialog after SelectAll has run.
  if (message == WM_HOTKEY && wParam == kSelectAllHotKey) SelectAll();
  return CDialog::WindowProc(message, wParam, lParam);
}

void CExpressionManagerDlg::SelectAll() {
  if (CQvImageWnd* grid = CurrentGrid()) grid->SelectAll();
}

BOOL CExpressionManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // An lParam of 0 marks a menu command rather than a control notification. This matters because
  // the tab strip and the grids use id 2000, the same value as ID_GROUP_RENAME. Posting lets the
  // popup menu finish tracking and be destroyed before a rename or group dialog opens.
  if (lParam == 0 && id >= ID_GROUP_RENAME && id <= ID_GROUP_DELETE) {
    PostMessage(WM_GROUPTAB_COMMAND, id, 0);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// lParam is 0 here, unlike the Ctrl+A path. WindowProc checks only wParam.
void CExpressionManagerDlg::OnBnClickedButton66() { SendMessage(WM_HOTKEY, kSelectAllHotKey, 0); }

// ---- pictures ----

void CExpressionManagerDlg::OnBnClickedButton1() {
  // Adding is refused while the default group is showing. The new picture's group comes from
  // AskNewImage, and the picture is appended to the grid of the tab with that name. An empty
  // stored name means nothing is appended.
  if (IsDefault(CurrentGroup())) return;
  CString path, group;
  if (!glimra::AskNewImage(this, m_tabCtl, &path, &group)) return;
  glimra::CUserCatalogue catalogue(m_strId);
  std::string stored = glimra::AddImageTelling(this, catalogue, path, group);
  if (!stored.empty())
    glimra::AppendImage(GetGrid(m_tabCtl.FindTab(group)), catalogue.GroupFolder(std::string(group)), stored);
}

void CExpressionManagerDlg::OnBnClickedButton2() { ModifyImage(); }
void CExpressionManagerDlg::OnBnClickedButton3() { DeleteImages(); }

void CExpressionManagerDlg::ModifyImage() {
  const CString current = CurrentGroup();
  CQvImageWnd* grid = CurrentGrid();
  // Modify here means regrouping one picture. A multi-selection, or no valid current item, returns
  // without doing anything.
  if (IsDefault(current) || !grid || grid->HasMultiSelection()) return;
  int item = grid->GetCurSel();
  if (item < 0 || item >= grid->GetItemCount()) return;
  glimra::CUserCatalogue catalogue(m_strId);
  std::string name = grid->GetItemName(item);
  std::string path = glimra::JoinPath(catalogue.GroupFolder(std::string(current)), name);
  CString chosen;
  // Cancelling, or choosing the current group, changes nothing. Otherwise the move goes through
  // MoveImages with the chosen tab's index.
  if (!glimra::AskImageGroup(this, m_tabCtl, path, name, &chosen) || chosen == current) return;
  MoveImages(m_tabCtl.FindTab(chosen));
}

// The marked pictures, or else the current one.
std::vector<int> CExpressionManagerDlg::SelectedImages(CQvImageWnd* grid) const {
  std::vector<int> indices;
  if (grid->HasMultiSelection()) grid->GetSelection(indices);
  else if (grid->GetCurSel() >= 0 && grid->GetCurSel() < grid->GetItemCount()) indices.push_back(grid->GetCurSel());
  return indices;
}

void CExpressionManagerDlg::DeleteImages() {
  const CString current = CurrentGroup();
  CQvImageWnd* grid = CurrentGrid();
  if (IsDefault(current) || !grid) return;
  std::vector<int> indices = SelectedImages(grid);
  if (indices.empty()) return;
  std::vector<std::string> names;
  for (int i : indices) names.push_back(grid->GetItemName(i));
  // The catalogue entries go; the picture files stay on disk.
  glimra::CUserCatalogue catalogue(m_strId);
  // removed is parallel to names, so removed[k] tells whether the picture at indices[k] left the
  // catalogue. Only those pictures leave the grid. Example: indices {1,4,6} with removed
  // {true,false,true} removes items 1 and 6.
  std::vector<bool> removed = catalogue.DeleteImages(std::string(current), names);
  std::vector<int> gone;
  for (size_t k = 0; k < indices.size(); ++k)
    if (removed[k]) gone.push_back(indices[k]);
  if (gone.empty()) return;
  grid->RemoveItems(gone);
  // The selection is reset because the remaining items' indices have shifted.
  grid->SetCurSel(-1);
  grid->Refresh();
}

// The menu id minus ID_MOVETO_FIRST is the target tab. For example, ID_MOVETO_FIRST+2 moves the
// pictures to tab 2.
void CExpressionManagerDlg::OnGroupCommand(UINT nID) { MoveImages(static_cast<int>(nID) - ID_MOVETO_FIRST); }

void CExpressionManagerDlg::MoveImages(int nTarget) {
  CQvImageWnd* grid = CurrentGrid();
  CString target;
  const CString current = CurrentGroup();
  if (!grid || !m_tabCtl.GetTabText(nTarget, target) || target == current) return;
  // "默认" is never emptied, and nothing is ever moved into it.
  if (IsDefault(current) || IsDefault(target)) return;
  std::vector<int> indices = SelectedImages(grid);
  if (indices.empty()) return;
  std::vector<std::string> names;
  for (int i : indices) names.push_back(grid->GetItemName(i));

  glimra::CUserCatalogue catalogue(m_strId);
  // moved is parallel to names. moved[k] holds the picture's stored name in the target group, or
  // is empty when that picture did not move.
  std::vector<std::string> moved = catalogue.MoveImages(std::string(current), std::string(target), names);
  CQvImageWnd* targetGrid = GetGrid(nTarget);
  // The target grid is given its group name before any picture is appended to it.
  if (targetGrid) targetGrid->SetGroupName(target);
  std::string targetFolder = catalogue.GroupFolder(std::string(target));
  std::vector<int> gone;
  for (size_t k = 0; k < indices.size(); ++k) {
    if (moved[k].empty()) continue;
    gone.push_back(indices[k]);
    glimra::AppendImage(targetGrid, targetFolder, moved[k]);
  }
  if (gone.empty()) return;
  grid->RemoveItems(gone);
  grid->SetCurSel(-1);
  grid->Refresh();
  if (targetGrid) targetGrid->Refresh();
}

LRESULT CExpressionManagerDlg::OnImageQvCommand(WPARAM wParam, LPARAM) {
  UINT id = static_cast<UINT>(wParam);
  // Grid command ids: 1000 modifies, 1001 deletes, and from 1002 on, the id moves the pictures to
  // tab id−1002. For example, 1004 moves them to tab 2.
  if (id == ID_GRID_FIRST) ModifyImage();
  else if (id == ID_GRID_FIRST + 1) DeleteImages();
  else if (id >= ID_GRID_FIRST + 2 && id <= ID_GRID_LAST) MoveImages(static_cast<int>(id) - (ID_GRID_FIRST + 2));
  return 0;
}

// ---- menus of the buttons ----

HMENU CExpressionManagerDlg::CreateMoveToMenu() const {
  const bool restricted = IsDefault(CurrentGroup());
  // When the current group is the default one, every entry is grayed, so nothing can leave it.
  // Otherwise only the current tab and default targets are grayed.
  HMENU menu = ::CreatePopupMenu();
  // The id range caps the menu at 501 entries, ids 5000 to 5500.
  for (int i = 0; i < m_tabCtl.GetTabCount() && ID_MOVETO_FIRST + i <= ID_MOVETO_LAST; ++i) {
    CString caption;
    m_tabCtl.GetTabText(i, caption);
    // "默认" is no target: a move there would write into the program's faces.
    bool grayed = restricted || i == m_tabCtl.GetCurSel() || IsDefault(caption);
    ::AppendMenuA(menu, MF_STRING | (grayed ? MF_GRAYED : MF_ENABLED), ID_MOVETO_FIRST + i, caption);
  }
  return menu;
}

HMENU CExpressionManagerDlg::CreateGroupMenu() const {
  // Rename and delete are grayed for the default group. Moving a group forward or back is always
  // offered.
  const UINT state = IsDefault(CurrentGroup()) ? MF_GRAYED : MF_ENABLED;
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING | state, ID_GROUP_RENAME, glimra::kTextRename);
  ::AppendMenuA(menu, MF_STRING, ID_GROUP_FORWARD, glimra::kTextMoveGroupForward);
  ::AppendMenuA(menu, MF_STRING, ID_GROUP_BACK, glimra::kTextMoveGroupBack);
  ::AppendMenuA(menu, MF_STRING | state, ID_GROUP_DELETE, glimra::kTextDeleteGroup);
  return menu;
}

void CExpressionManagerDlg::ShowMenuUnder(HMENU hMenu, int nButtonId) {
  CRect button(0, 0, 0, 0);
  if (CWnd* b = GetDlgItem(nButtonId)) b->GetWindowRect(&button);
  // The menu opens at the button's bottom-left corner in screen coordinates, or at 0,0 when the
  // button is missing. The menu is destroyed once tracking returns, and OnCommand posts the group
  // commands so they run after that.
  dsSkinTrackPopupMenu(hMenu, 0, button.left, button.bottom, m_hWnd, nullptr);
  ::DestroyMenu(hMenu);
}

void CExpressionManagerDlg::OnBnClickedButton4() { ShowMenuUnder(CreateMoveToMenu(), IDC_MANAGER_MOVE); }
void CExpressionManagerDlg::OnBnClickedButton5() { ShowMenuUnder(CreateGroupMenu(), IDC_MANAGER_GROUP); }

// ---- groups ----

LRESULT CExpressionManagerDlg::OnQvCommand(WPARAM wParam, LPARAM) {
  switch (wParam) {
    case ID_GROUP_RENAME: RenameGroup(); break;
    // Forward means toward tab 0.
    case ID_GROUP_FORWARD: MoveGroup(-1); break;
    case ID_GROUP_BACK: MoveGroup(+1); break;
    case ID_GROUP_DELETE: DeleteGroup(); break;
    default: break;
  }
  return 0;
}

void CExpressionManagerDlg::RenameGroup() {
  int selection = m_tabCtl.GetCurSel();
  const CString old = CurrentGroup();
  if (selection < 0 || IsDefault(old)) return;
  CGroupDlg dialog(this);
  dialog.SetTitle(glimra::kTitleRenameGroup);
  dialog.SetName(old);
  if (glimra::RunGlimraModal(dialog, IDD_GROUP, this) != IDOK) return;
  CString name;
  dialog.GetName(name);
  // The checks run in order: an unchanged name quietly does nothing, then a reserved name is
  // rejected, then a taken name. The config is renamed before the tab and grid change, so a failed
  // rename leaves the window unchanged.
  if (name == old) return;
  if (IsDefault(name)) {
    MessageBox(glimra::kMsgGroupNameReserved, nullptr, MB_OK);
    return;
  }
  if (m_tabCtl.FindTab(name) != -1) {
    MessageBox(glimra::kMsgGroupNameTaken, nullptr, MB_OK);
    return;
  }
  glimra::CUserCatalogue catalogue(m_strId);
  CXmlConfig config;
  config.Load(catalogue.Paths().file.c_str());
  if (!config.ReNameGroup(old, name)) return;
  m_tabCtl.SetTabText(selection, name);
  m_tabCtl.Refresh();
  if (CQvImageWnd* grid = GetGrid(selection)) {
    grid->SetWindowText(name);
    grid->SetGroupName(name);
    grid->Refresh();
  }
}

void CExpressionManagerDlg::MoveGroup(int nDelta) {
  int s = m_tabCtl.GetCurSel();
  // Example: selected tab 2 with delta −1 swaps with tab 1 and selects tab 1. Forward from tab 0,
  // or back from the last tab, returns without doing anything.
  int t = s + nDelta;
  if (s < 0 || t < 0 || t >= m_tabCtl.GetTabCount()) return;
  m_tabCtl.SwapTabs(s, t);
  m_tabCtl.SetCurSel(t);
  m_tabCtl.Refresh();
  // The grids are swapped along with the tabs, so tab i still shows grid i.
  if (s < GetGridCount() && t < GetGridCount()) std::swap(m_grids[static_cast<size_t>(s)], m_grids[static_cast<size_t>(t)]);
}

void CExpressionManagerDlg::DeleteGroup() {
  int selection = m_tabCtl.GetCurSel();
  const CString group = CurrentGroup();
  if (selection < 0 || IsDefault(group)) return;
  glimra::CUserCatalogue catalogue(m_strId);
  CXmlConfig config;
  config.Load(catalogue.Paths().file.c_str());
  if (!config.DelGroup(group)) return;  // the group's picture files stay on disk
  m_tabCtl.DeleteTab(selection);
  if (CQvImageWnd* grid = GetGrid(selection)) {
    grid->DestroyWindow();
    delete grid;
    // Erasing keeps m_grids aligned with the tabs after DeleteTab. The deleted grid was the
    // visible one, so no other grid needs hiding.
    m_grids.erase(m_grids.begin() + selection);
  }
  // The selection falls back to the first tab, and its grid is shown. With no tabs left the
  // selection is -1 and GetGrid(0) returns null.
  m_tabCtl.SetCurSel(m_tabCtl.GetTabCount() > 0 ? 0 : -1);
  m_tabCtl.Refresh();
  if (CQvImageWnd* first = GetGrid(0)) first->ShowWindow(SW_SHOW);
}

LRESULT CExpressionManagerDlg::OnQvTabChanged(WPARAM wParam, LPARAM lParam) {
  int previous = static_cast<int>(wParam), next = static_cast<int>(lParam);
  // A negative next index is the strip's request for a new group. Otherwise the next grid is shown
  // before the previous one is hidden.
  if (next >= 0) {
    if (CQvImageWnd* grid = GetGrid(next)) grid->ShowWindow(SW_SHOW);
    if (previous != next)
      if (CQvImageWnd* grid = GetGrid(previous)) grid->ShowWindow(SW_HIDE);
    return 0;
  }
  AddGroup();
  return 0;
}

void CExpressionManagerDlg::AddGroup() {
  CGroupDlg dialog(this);
  dialog.SetTitle(glimra::kTitleAddGroup);
  if (glimra::RunGlimraModal(dialog, IDD_GROUP, this) != IDOK) return;
  CString name;
  dialog.GetName(name);
  // A duplicate name is rejected before anything is written to the config.
  if (m_tabCtl.FindTab(name) != -1) {
    MessageBox(glimra::kMsgGroupNameTaken, nullptr, MB_OK);
    return;
  }
  glimra::CUserCatalogue catalogue(m_strId);
  CXmlConfig config;
  config.Load(catalogue.Paths().file.c_str());
  if (!config.AddGroup(name)) return;
  int previous = m_tabCtl.GetCurSel();
  tagTabItem tab;
  tab.caption = name;
  m_tabCtl.AddTab(tab);
  tagRecvGroup group;
  group.name = std::string(name);
  // The new group starts empty: its tagRecvGroup has only a name, and its folder comes from
  // catalogue.GroupFolder.
  CQvImageWnd* grid = NewGrid(catalogue.GroupFolder(group.name), group);
  m_grids.push_back(grid);
  m_tabCtl.SetCurSel(m_tabCtl.GetTabCount() - 1);
  // Sending the size message lays out the new grid before it is shown.
  SendMessage(WM_SIZE, 0, 0);
  grid->ShowWindow(SW_SHOW);
  if (CQvImageWnd* old = GetGrid(previous)) old->ShowWindow(SW_HIDE);
  m_tabCtl.Refresh();
}
