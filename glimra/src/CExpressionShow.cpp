/*
 * The picker popup for a user's catalogue. Like the manager, it builds one tab and one hidden
 * CQvImageShowWnd per group and keeps m_grids aligned with the tabs. It adds a row with a page
 * label and previous, next and manage links below the grids. Grid context commands add, regroup,
 * delete or move the current picture through the catalogue, then update the grids and the page
 * label. Picks and deactivation reach the parent as WM_EMOTICON_PICKED, and the manage link opens
 * a new m_manager for the same user id.
 */
#include "CExpressionShow.h"

#include <OrnalSkin.h>

#include "CUserCatalogue.h"
#include "CatalogueNames.h"
#include "GlimraCommands.h"
#include "GlimraModule.h"
#include "GlimraTexts.h"
#include "glimra_resource.h"

namespace {

const int kPickerWidth = 440, kPickerHeight = 295;
const int kManagerWidth = 500, kManagerHeight = 380;

}  // namespace

BEGIN_MESSAGE_MAP(CExpressionShow, CDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KILLFOCUS()
  ON_MESSAGE(WM_GROUPTAB_CHANGED, OnQvShowTabChanged)
  ON_MESSAGE(WM_IMAGEGRID_COMMAND, OnImageShowQvCommand)
  ON_STN_CLICKED(IDC_SHOW_PREV, OnStaticPervPage)
  ON_STN_CLICKED(IDC_SHOW_NEXT, OnStaticNextPage)
  ON_STN_CLICKED(IDC_SHOW_MANAGE, OnStaticManage)
END_MESSAGE_MAP()

CExpressionShow::CExpressionShow(CWnd* pParent) : CDialog(IDD_EXPRESSION_SHOW, pParent), m_strId("0") {}

CExpressionShow::~CExpressionShow() {
  if (m_hWnd) DestroyWindow();
  for (CQvImageShowWnd* grid : m_grids) delete grid;
}

void CExpressionShow::SetId(const char* lpszId) {
  m_strId = lpszId ? lpszId : "";
  // The manager is given the same id, so it edits the same user's catalogue.
  m_manager.SetId(m_strId);
}

void CExpressionShow::CreateGlimra(CWnd* pParent) {
  // The template and everything the picker loads come from this library.
  CAfxResourceScope scope(glimra::GlimraModule());
  // The resource scope must be active here, because the dialog template ids overlap other modules'
  // ids.
  Create(IDD_EXPRESSION_SHOW, pParent);
}

CQvImageShowWnd* CExpressionShow::GetGrid(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetGridCount()) return nullptr;
  return m_grids[static_cast<size_t>(nIndex)];
}

CQvImageShowWnd* CExpressionShow::CurrentGrid() const { return GetGrid(m_tabCtl.GetCurSel()); }

CString CExpressionShow::CurrentGroup() const { return glimra::SelectedCaption(m_tabCtl); }

void CExpressionShow::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SHOW_PAGE, m_pageLabel);
  DDX_Control(pDX, IDC_SHOW_PREV, m_prevLink);
  DDX_Control(pDX, IDC_SHOW_NEXT, m_nextLink);
  DDX_Control(pDX, IDC_SHOW_MANAGE, m_manageLink);
}

void CExpressionShow::UpdatePageLabel(CQvImageShowWnd* pGrid) {
  if (!pGrid || !m_pageLabel.GetSafeHwnd()) return;
  int pages = pGrid->GetPageCount();
  // Example: page index 2 of 5 pages passes 3 and 5 to the format. A grid with no pages passes 0
  // and 0.
  int current = pages > 0 ? pGrid->GetCurPage() : -1;
  CString text;
  text.Format(glimra::kPageLabelFormat, current + 1, pages);
  m_pageLabel.SetWindowText(text, false);
}

BOOL CExpressionShow::OnInitDialog() {
  CDialog::OnInitDialog();
  glimra::CUserCatalogue catalogue(m_strId);
  catalogue.Prepare();
  ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

  tagRecv recv = catalogue.Read();
  for (const tagRecvGroup& group : recv.groups) {
    tagTabItem tab;
    tab.caption = group.name.c_str();
    m_tabCtl.AddTab(tab);
    auto* grid = new CQvImageShowWnd();
    grid->LoadGroup(glimra::JoinPath(catalogue.Paths().catalogueFolder, group.folder).c_str(), group);
    grid->Create(this, IDC_IMAGE_GRID);
    grid->SetTabCtl(&m_tabCtl);
    grid->SetWindowText(group.name.c_str());
    grid->ShowWindow(SW_HIDE);
    m_grids.push_back(grid);
  }
  if (!m_grids.empty()) {
    m_tabCtl.Create(this, IDC_GROUP_TABS);
    m_tabCtl.SetCurSel(0);
    m_grids[0]->ShowWindow(SW_SHOW);
    UpdatePageLabel(m_grids[0]);
  }
  // The picker has a fixed size. OnSize then lays out the children inside it.
  SetWindowPos(nullptr, 0, 0, kPickerWidth, kPickerHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  dsSkinSetNoSkin(m_prevLink.GetSafeHwnd(), FALSE);
  dsSkinSetNoSkin(m_nextLink.GetSafeHwnd(), TRUE);
  dsSkinSetNoSkin(m_manageLink.GetSafeHwnd(), 2);
  dsSkinSetNoSkin(m_pageLabel.GetSafeHwnd(), 3);
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog_notrans", 0);
  for (CStatic* link : {&m_prevLink, &m_nextLink, &m_manageLink})
    dsSkinWindowEx(link->GetSafeHwnd(), SKIN_KIND_STATIC, "linkstatic", 0);
  dsSkinWindowEx(m_pageLabel.GetSafeHwnd(), SKIN_KIND_STATIC, nullptr, 0);

  // Posting defers the layout until after init. OnSize reads the client rectangle itself.
  PostMessage(WM_SIZE, 0, 0);
  return TRUE;
}

void CExpressionShow::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  int stripHeight = 0;
  if (m_tabCtl.GetSafeHwnd()) {
    int bw = 0;
    m_tabCtl.GetBitmapSize(bw, stripHeight);
    m_tabCtl.MoveWindow(0, 0, w, stripHeight);
  }
  bool anyGrid = false;
  for (CQvImageShowWnd* grid : m_grids) {
    if (!grid->GetSafeHwnd()) continue;
    // The grids leave 30 pixels at the bottom for the link row.
    grid->MoveWindow(0, stripHeight, w, h - 30 - stripHeight);
    anyGrid = true;
  }
  // Example: for a client area 432 wide and 268 high, the row sits at y 243, the label at x 212
  // and the links at 282, 332 and 382. With no grid, the row moves up to y 5.
  const int y = anyGrid ? h - 25 : 5;
  struct {
    CWnd* control;
    int x;
  } row[] = {{&m_pageLabel, w - 220}, {&m_prevLink, w - 150}, {&m_nextLink, w - 100}, {&m_manageLink, w - 50}};
  for (const auto& r : row) {
    if (!r.control->GetSafeHwnd()) continue;
    r.control->SetWindowPos(nullptr, r.x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  }
}

void CExpressionShow::OnDestroy() {
  CDialog::OnDestroy();
  for (CQvImageShowWnd* grid : m_grids) {
    grid->DestroyWindow();
    delete grid;
  }
  m_grids.clear();
  m_tabCtl.ResetTabs();
}

LRESULT CExpressionShow::OnQvShowTabChanged(WPARAM wParam, LPARAM lParam) {
  int previous = static_cast<int>(wParam), next = static_cast<int>(lParam);
  // Unlike the manager, the picker ignores the strip's add request (-1), so no group can be
  // created here.
  if (next == -1) return 0;
  if (CQvImageShowWnd* grid = GetGrid(next)) {
    grid->ShowWindow(SW_SHOW);
    UpdatePageLabel(grid);
  }
  if (previous != next)
    if (CQvImageShowWnd* grid = GetGrid(previous)) grid->ShowWindow(SW_HIDE);
  return 0;
}

void CExpressionShow::OnStaticPervPage() {
  CQvImageShowWnd* grid = CurrentGrid();
  if (!grid) return;
  int page = grid->GetCurPage() - 1;
  // An out-of-range page keeps the current one; for example, previous on page 0. The label and the
  // grid are refreshed either way.
  if (page >= 0 && page <= grid->GetPageCount() - 1) grid->SetCurPage(page);
  UpdatePageLabel(grid);
  grid->Refresh();
}

void CExpressionShow::OnStaticNextPage() {
  CQvImageShowWnd* grid = CurrentGrid();
  if (!grid) return;
  int page = grid->GetCurPage() + 1;
  if (page >= 0 && page <= grid->GetPageCount() - 1) grid->SetCurPage(page);
  UpdatePageLabel(grid);
  grid->Refresh();
}

void CExpressionShow::OnStaticManage() {
  // Any open manager is destroyed first, so each click opens a new one that reads the catalogue
  // again.
  if (m_manager.GetSafeHwnd()) m_manager.DestroyWindow();
  {
    CAfxResourceScope scope(glimra::GlimraModule());
    // The manager's template is loaded from this library, with the desktop as the creation parent.
    m_manager.Create(IDD_EXPRESSION_MANAGER, CWnd::GetDesktopWindow());
  }
  if (!m_manager.GetSafeHwnd()) return;
  // A top-level window of its own: no parent, no owner.
  ::SetWindowLongPtrA(m_manager.GetSafeHwnd(), GWLP_HWNDPARENT, 0);
  m_manager.SetWindowPos(nullptr, 0, 0, kManagerWidth, kManagerHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // It opens over the window the picker serves (the chat window), not in
  // the screen's corner.
  HWND served = ::GetWindow(m_hWnd, GW_OWNER);
  m_manager.CenterWindow(served ? CWnd::FromHandle(served) : nullptr);
  m_manager.ShowWindow(SW_SHOW);
}

void CExpressionShow::OnLButtonDblClk(UINT, CPoint) {
  // The window is gone afterwards: nothing of it may be touched.
  DestroyWindow();
}

void CExpressionShow::OnKillFocus(CWnd* pNewWnd) { CDialog::OnKillFocus(pNewWnd); }

LRESULT CExpressionShow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EMOTICON_PICKED) {
    // From a grid on a left button release: the owner asks what was picked.
    if (CWnd* owner = GetParent()) owner->PostMessage(WM_EMOTICON_PICKED, 1, 0);
    return 0;
  }
  // Deactivation tells the owner, with wParam 0, that nothing was picked. The message returns 0
  // without default dialog handling.
  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
    if (m_hWnd && ::IsWindow(m_hWnd))
      if (CWnd* owner = GetParent()) owner->PostMessage(WM_EMOTICON_PICKED, 0, 0);
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

bool CExpressionShow::GetCurSelInfo(tagSmpImageItem& item) {
  CQvImageShowWnd* grid = CurrentGrid();
  if (!grid) return false;
  tagImageItem image;
  if (!grid->GetItem(grid->GetCurSel(), image)) return false;
  item.strName = image.name;
  item.wstrPath = image.path;
  // bDefault is set only when the current tab's caption equals kDefaultGroup exactly.
  item.bDefault = CurrentGroup() == glimra::kDefaultGroup;
  return true;
}

LRESULT CExpressionShow::OnImageShowQvCommand(WPARAM wParam, LPARAM) {
  UINT id = static_cast<UINT>(wParam);
  // Grid command ids: 1000 adds, 1001 modifies, 1002 deletes, and from 1003 on, the id moves the
  // picture to tab id−1003. For example, 1005 becomes ID_MOVETO_FIRST+2, which is tab 2.
  if (id == ID_GRID_FIRST) AddImage();
  else if (id == ID_GRID_FIRST + 1) ModifyImage();
  else if (id == ID_GRID_FIRST + 2) DeleteImage();
  else if (id > ID_GRID_FIRST + 2 && id <= ID_GRID_LAST) OnGroupCommand(id - (ID_GRID_FIRST + 3) + ID_MOVETO_FIRST);
  return 0;
}

void CExpressionShow::AddImage() {
  CString path, group;
  if (!glimra::AskNewImage(this, m_tabCtl, &path, &group)) return;
  glimra::CUserCatalogue catalogue(m_strId);
  std::string stored = glimra::AddImageTelling(this, catalogue, path, group);
  if (stored.empty()) return;
  CQvImageShowWnd* grid = GetGrid(m_tabCtl.FindTab(group));
  glimra::AppendImage(grid, catalogue.GroupFolder(std::string(group)), stored);
  // The page label is updated only when the picture went into the grid that is showing.
  if (grid && grid == CurrentGrid()) UpdatePageLabel(grid);
}

void CExpressionShow::ModifyImage() {
  CQvImageShowWnd* grid = CurrentGrid();
  if (!grid || grid->GetCurSel() < 0 || grid->GetCurSel() >= grid->GetItemCount()) return;
  const CString current = CurrentGroup();
  if (glimra::IsDefaultGroup(std::string(current))) return;
  glimra::CUserCatalogue catalogue(m_strId);
  std::string name = grid->GetItemName(grid->GetCurSel());
  std::string path = glimra::JoinPath(catalogue.GroupFolder(std::string(current)), name);
  CString chosen;
  if (!glimra::AskImageGroup(this, m_tabCtl, path, name, &chosen) || chosen == current) return;
  MoveSelected(chosen, m_tabCtl.FindTab(chosen));
}

void CExpressionShow::DeleteImage() {
  CQvImageShowWnd* grid = CurrentGrid();
  if (!grid || grid->GetCurSel() < 0 || grid->GetCurSel() >= grid->GetItemCount()) return;
  const CString current = CurrentGroup();
  glimra::CUserCatalogue catalogue(m_strId);
  // Only one name is passed, so removed has exactly one entry.
  std::vector<bool> removed = catalogue.DeleteImages(std::string(current), {grid->GetItemName(grid->GetCurSel())});
  if (!removed[0]) return;  // the picture file stays on disk
  grid->RemoveItem(grid->GetCurSel());
  grid->SetCurSel(-1);
  grid->Refresh();
  UpdatePageLabel(grid);
}

void CExpressionShow::OnGroupCommand(UINT nID) {
  // nID is ID_MOVETO_FIRST plus the target tab's index. A tab that does not exist makes GetTabText
  // fail, and the method returns.
  int target = static_cast<int>(nID) - ID_MOVETO_FIRST;
  CString caption;
  if (!m_tabCtl.GetTabText(target, caption)) return;
  CQvImageShowWnd* grid = CurrentGrid();
  if (!grid || grid->GetCurSel() < 0 || grid->GetCurSel() >= grid->GetItemCount()) return;
  if (caption == CurrentGroup()) return;
  MoveSelected(caption, target);
}

void CExpressionShow::MoveSelected(const CString& target, int nTargetTab) {
  CQvImageShowWnd* grid = CurrentGrid();
  const CString current = CurrentGroup();
  if (!grid || glimra::IsDefaultGroup(std::string(current))) return;
  int selection = grid->GetCurSel();
  std::string name = grid->GetItemName(selection);
  glimra::CUserCatalogue catalogue(m_strId);
  std::vector<std::string> moved = catalogue.MoveImages(std::string(current), std::string(target), {name});
  // An empty moved[0] means the catalogue did not move the picture, so both grids stay as they
  // were.
  if (moved[0].empty()) return;
  grid->RemoveItem(selection);
  grid->SetCurSel(-1);
  grid->Refresh();
  UpdatePageLabel(grid);
  if (CQvImageShowWnd* targetGrid = GetGrid(nTargetTab)) {
    // The source grid is updated first. The target grid then gets its group name before the stored
    // picture is appended.
    targetGrid->SetGroupName(target);
    glimra::AppendImage(targetGrid, catalogue.GroupFolder(std::string(target)), moved[0]);
  }
}
