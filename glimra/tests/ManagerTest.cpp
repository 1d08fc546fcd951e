// The emoticon manager, opened from the picker's "表情管理" link as a user
// does: groups added, renamed, reordered and deleted; pictures added, moved
// and removed with single and multiple selections; Ctrl+A; what survives
// reopening; and the run-time classes of its windows and dialogs.
#include <AfxTestHooks.h>
#include <EmoticonPick.h>
#include <VeskAfx.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CAnimateWnd.h"
#include "CExpressionShow.h"
#include "GlimraTestSupport.h"
#include "WindowDriver.h"
#include "glimra_resource.h"

using namespace glimratest;
using testsupport::GetText;
using testsupport::PumpUntil;
using testsupport::PumpUntilHandled;

namespace {

const char kUser[] = "970002";
const char kDefault[] = "默认";
const char kFriends[] = "朋友";
const char kColleagues[] = "同事";

// 默认 with three faces, 朋友 with a, b and c, 同事 empty.
void WriteThreeGroups() {
  WriteGroups(kUser, {{kDefault, {"0.gif", "1.gif", "2.gif"}}, {kFriends, {"a.gif", "b.gif", "c.gif"}}, {kColleagues, {}}},
              30);
}

// Answers a group name dialog: types the name and presses OK; when the
// dialog stays open (it refused the name) it is cancelled.
void AnswerGroupName(const std::string& name, std::string* title = nullptr) {
  AfxTestSetModalResponder([name, title](CDialog* dialog) {
    HWND dlg = dialog->GetSafeHwnd();
    if (title) *title = GetText(dlg);
    ::SetDlgItemTextA(dlg, IDC_NAME_EDIT, name.c_str());
    size_t boxes = AfxTestGetBoxes().size();
    ::SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    if (AfxTestGetBoxes().size() != boxes) ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
  });
}

// Answers the add-image dialog: a file through Browse (when given) and a group.
void AnswerImage(const std::string& file, const std::string& group, std::string* title = nullptr,
                 bool* browseEnabled = nullptr) {
  if (!file.empty()) AfxTestPushFileResult(true, file.c_str());
  AfxTestSetModalResponder([file, group, title, browseEnabled](CDialog* dialog) {
    HWND dlg = dialog->GetSafeHwnd();
    if (title) *title = GetText(dlg);
    if (browseEnabled) *browseEnabled = ::IsWindowEnabled(::GetDlgItem(dlg, IDC_BROWSE)) != 0;
    if (!file.empty()) ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED), 0);
    ::SendDlgItemMessageA(dlg, IDC_GROUP_COMBO, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(group.c_str()));
    ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  });
}

struct tagMenuEntry {
  std::string text;
  bool grayed;
};

std::vector<tagMenuEntry> Entries(HMENU menu) {
  std::vector<tagMenuEntry> out;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[128] = {0};
    ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    out.push_back({text, (state & MF_GRAYED) != 0});
  }
  ::DestroyMenu(menu);
  return out;
}

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    RemoveUser(kUser);
  }
  void TearDown() override {
    m_pPicker.reset();
    AfxTestSetModalResponder(nullptr);
    AfxTestHooksEnable(false);
    RemoveUser(kUser);
  }

  // The picker opened by a chat window, then its "表情管理" link.
  CExpressionManagerDlg& OpenManager() {
    if (!m_pPicker) m_pPicker.reset(new CExpressionShow());
    m_pPicker->SetId(kUser);
    if (m_pPicker->GetSafeHwnd()) m_pPicker->DestroyWindow();
    m_pPicker->CreateGlimra(CWnd::FromHandle(m_host.Handle()));
    m_pPicker->ShowWindow(SW_SHOW);
    HWND link = ::GetDlgItem(m_pPicker->GetSafeHwnd(), IDC_SHOW_MANAGE);
    ::SendMessageA(m_pPicker->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_SHOW_MANAGE, STN_CLICKED),
                   reinterpret_cast<LPARAM>(link));
    PumpUntilHandled();  // the posted layout
    return m_pPicker->GetManager();
  }
  CExpressionManagerDlg& Manager() { return m_pPicker->GetManager(); }
  HWND ManagerWnd() { return Manager().GetSafeHwnd(); }
  void Press(int button) {
    ::SendMessageA(ManagerWnd(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(ManagerWnd(), button)));
  }
  void GroupCommand(int id) {
    ::PostMessageA(ManagerWnd(), WM_GROUPTAB_COMMAND, id, 0);
    PumpUntilHandled();
  }
  void SelectTab(int i) {
    CQvTabCtl& tabs = Manager().GetTabCtl();
    tabs.Refresh();
    CRect r = tabs.GetTabRect(i);
    Click(tabs.GetSafeHwnd(), r.CenterPoint().x, r.CenterPoint().y);
    PumpUntil([&] { return ::IsWindowVisible(Manager().GetGrid(i)->GetSafeHwnd()); }, 2000);
    Manager().GetGrid(i)->Refresh();  // lays the cells out
  }
  // The centre of item i of grid g in client coordinates.
  POINT ItemCentre(int g, int i) {
    CQvImageWnd* grid = Manager().GetGrid(g);
    CRect cell = grid->GetItemCell(i);
    return {cell.CenterPoint().x, cell.CenterPoint().y - grid->GetScrollPosition()};
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    CQvTabCtl& tabs = Manager().GetTabCtl();
    for (int i = 0; i < tabs.GetTabCount(); ++i) {
      CString caption;
      tabs.GetTabText(i, caption);
      out.push_back(std::string(caption));
    }
    return out;
  }
  // Every grid still shows the group of its tab.
  void ExpectPaired() {
    std::vector<std::string> captions = Captions();
    ASSERT_EQ(static_cast<int>(captions.size()), Manager().GetGridCount());
    for (size_t i = 0; i < captions.size(); ++i) {
      EXPECT_EQ(Manager().GetGrid(static_cast<int>(i))->GetGroupName(), captions[i]);
      EXPECT_EQ(GetText(Manager().GetGrid(static_cast<int>(i))->GetSafeHwnd()), captions[i]);
    }
  }

  CHostWindow m_host;
  std::unique_ptr<CExpressionShow> m_pPicker;
};

TEST_F(ManagerTest, OpensAsItsOwnWindowAndLeavesTheDefaultGroupAlone) {
  CExpressionManagerDlg& manager = OpenManager();
  ASSERT_TRUE(::IsWindowVisible(ManagerWnd()));
  EXPECT_EQ(GetText(ManagerWnd()), "表情管理器");
  EXPECT_EQ(::GetWindow(ManagerWnd(), GW_OWNER), nullptr);
  EXPECT_EQ(::GetParent(ManagerWnd()), nullptr);
  CRect window;
  manager.GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 500);
  EXPECT_EQ(window.Height(), 380);
  ASSERT_EQ(manager.GetGridCount(), 1);
  EXPECT_EQ(manager.GetGrid(0)->GetItemCount(), 124);
  // The buttons sit in one row.
  const int buttons[] = {IDC_MANAGER_ADD, IDC_MANAGER_MODIFY, IDC_MANAGER_DELETE, IDC_MANAGER_MOVE, IDC_MANAGER_GROUP};
  for (int i = 0; i < 5; ++i) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(ManagerWnd(), buttons[i]), &r);
    ::MapWindowPoints(nullptr, ManagerWnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(CRect(r), CRect(3 + 100 * i, 30, 83 + 100 * i, 55));
  }

  // 默认: no move, rename or delete is offered, and Add, Modify and Delete do nothing.
  for (const auto& entry : Entries(manager.CreateMoveToMenu())) EXPECT_TRUE(entry.grayed) << entry.text;
  auto group = Entries(manager.CreateGroupMenu());
  ASSERT_EQ(group.size(), 4u);
  EXPECT_TRUE(group[0].grayed);
  EXPECT_FALSE(group[1].grayed);
  EXPECT_FALSE(group[2].grayed);
  EXPECT_TRUE(group[3].grayed);
  bool asked = false;
  AfxTestSetModalResponder([&](CDialog* d) {
    asked = true;
    d->EndDialog(IDCANCEL);
  });
  std::string before = ReadAll(CatalogueFile(kUser));
  Click(manager.GetGrid(0)->GetSafeHwnd(), 45, 45);
  Press(IDC_MANAGER_ADD);
  Press(IDC_MANAGER_MODIFY);
  Press(IDC_MANAGER_DELETE);
  GroupCommand(ID_GROUP_RENAME);
  GroupCommand(ID_GROUP_DELETE);
  ::SendMessageA(ManagerWnd(), WM_COMMAND, ID_MOVETO_FIRST, 0);
  EXPECT_FALSE(asked);
  EXPECT_EQ(ReadAll(CatalogueFile(kUser)), before);
  EXPECT_EQ(manager.GetGrid(0)->GetItemCount(), 124);

  testsupport::WaitUntilPictureSettles(ManagerWnd(), 300, 3000);
  EXPECT_FALSE(testsupport::SaveScreenshot(ManagerWnd(), "glimra-manager").empty());
}

TEST_F(ManagerTest, GroupsAreAddedRenamedReorderedAndDeleted) {
  CExpressionManagerDlg& manager = OpenManager();
  CQvTabCtl& tabs = manager.GetTabCtl();
  auto clickAddTab = [&] {
    tabs.Refresh();
    CRect add = tabs.GetAddTabRect();
    Click(tabs.GetSafeHwnd(), add.CenterPoint().x, add.CenterPoint().y);
    PumpUntilHandled();
  };
  std::string title;
  AnswerGroupName(kFriends, &title);
  clickAddTab();
  EXPECT_EQ(title, "添加分组");
  ASSERT_EQ(Captions(), (std::vector<std::string>{kDefault, kFriends}));
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_TRUE(::IsWindowVisible(manager.GetGrid(1)->GetSafeHwnd()));
  EXPECT_FALSE(::IsWindowVisible(manager.GetGrid(0)->GetSafeHwnd()));
  EXPECT_EQ(GroupNames(ReadCatalogue(kUser)), (std::vector<std::string>{kDefault, kFriends}));

  // Refused: a name in use, a name of blanks (the dialog stays open and says so).
  AnswerGroupName(kFriends);
  clickAddTab();
  AnswerGroupName("   ");
  clickAddTab();
  auto boxes = AfxTestGetBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(std::string(boxes[0].text), "该分组名已存在!");
  EXPECT_EQ(std::string(boxes[1].text), "请输入组名!");
  EXPECT_EQ(Captions().size(), 2u);

  AnswerGroupName(kColleagues);
  clickAddTab();
  ASSERT_EQ(Captions(), (std::vector<std::string>{kDefault, kFriends, kColleagues}));

  // Rename 同事: not to 默认, not to 朋友; to 好友 it is saved.
  AnswerGroupName(kDefault);
  GroupCommand(ID_GROUP_RENAME);
  AnswerGroupName(kFriends);
  GroupCommand(ID_GROUP_RENAME);
  boxes = AfxTestGetBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(std::string(boxes[2].text), "不能使用\"默认\"作为分组名!");
  EXPECT_EQ(std::string(boxes[3].text), "该分组名已存在!");
  AnswerGroupName("好友", &title);
  GroupCommand(ID_GROUP_RENAME);
  EXPECT_EQ(title, "修改表情分组");
  EXPECT_EQ(Captions(), (std::vector<std::string>{kDefault, kFriends, "好友"}));
  EXPECT_EQ(GroupNames(ReadCatalogue(kUser)), (std::vector<std::string>{kDefault, kFriends, "好友"}));
  ExpectPaired();

  // Move it forward twice: the first tab now; the second time at the front nothing happens.
  GroupCommand(ID_GROUP_FORWARD);
  GroupCommand(ID_GROUP_FORWARD);
  GroupCommand(ID_GROUP_FORWARD);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"好友", kDefault, kFriends}));
  EXPECT_EQ(tabs.GetCurSel(), 0);
  ExpectPaired();
  // Deleting the first tab keeps the others paired.
  GroupCommand(ID_GROUP_DELETE);
  EXPECT_EQ(Captions(), (std::vector<std::string>{kDefault, kFriends}));
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_TRUE(::IsWindowVisible(manager.GetGrid(0)->GetSafeHwnd()));
  ExpectPaired();
  EXPECT_EQ(GroupNames(ReadCatalogue(kUser)), (std::vector<std::string>{kDefault, kFriends}));

  // The order of tabs is not kept; the groups are.
  SelectTab(1);
  GroupCommand(ID_GROUP_FORWARD);
  EXPECT_EQ(Captions(), (std::vector<std::string>{kFriends, kDefault}));
  OpenManager();
  EXPECT_EQ(Captions(), (std::vector<std::string>{kDefault, kFriends}));
}

// The picker's and the manager's windows and the manager's two dialogs are
// run-time classes of their own, below the layer's classes.
TEST_F(ManagerTest, ItsWindowsAndDialogsAreRunTimeClassesOfTheirOwn) {
  WriteThreeGroups();
  CExpressionManagerDlg& manager = OpenManager();
  CAnimateWnd preview;
  // What a dialog opened by the manager answers for itself.
  std::vector<const CRuntimeClass*> dialogs;
  AfxTestSetModalResponder([&](CDialog* d) {
    dialogs.push_back(d->GetRuntimeClass());
    d->EndDialog(IDCANCEL);
  });
  manager.GetTabCtl().Refresh();
  CRect add = manager.GetTabCtl().GetAddTabRect();
  Click(manager.GetTabCtl().GetSafeHwnd(), add.CenterPoint().x, add.CenterPoint().y);
  PumpUntilHandled();
  SelectTab(1);
  Press(IDC_MANAGER_ADD);
  ASSERT_EQ(dialogs.size(), 2u);
  const struct {
    const CRuntimeClass* own;
    const char* name;
    const CRuntimeClass* base;
  } cases[] = {
      {m_pPicker->GetTabCtl().GetRuntimeClass(), "CQvShowTabCtl", RUNTIME_CLASS(CWnd)},
      {m_pPicker->GetGrid(0)->GetRuntimeClass(), "CQvImageShowWnd", RUNTIME_CLASS(CWnd)},
      {preview.GetRuntimeClass(), "CAnimateWnd", RUNTIME_CLASS(CStatic)},
      {manager.GetTabCtl().GetRuntimeClass(), "CQvTabCtl", RUNTIME_CLASS(CWnd)},
      {manager.GetGrid(0)->GetRuntimeClass(), "CQvImageWnd", RUNTIME_CLASS(CWnd)},
      {dialogs[0], "CGroupDlg", RUNTIME_CLASS(CDialog)},
      {dialogs[1], "CImageAddDlg", RUNTIME_CLASS(CDialog)},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.own->m_lpszClassName, c.name);
    EXPECT_TRUE(c.own->IsDerivedFrom(c.base)) << c.name;
    for (const auto& other : cases) {
      if (&other == &c) continue;
      EXPECT_FALSE(c.own->IsDerivedFrom(other.own)) << c.name << " as " << other.name;
    }
  }
}

TEST_F(ManagerTest, PicturesMoveAndGoWithOneOrManySelected) {
  WriteThreeGroups();
  CExpressionManagerDlg& manager = OpenManager();
  ASSERT_EQ(manager.GetGridCount(), 3);
  SelectTab(1);
  CQvImageWnd* friends = manager.GetGrid(1);
  CQvImageWnd* colleagues = manager.GetGrid(2);
  HWND grid = friends->GetSafeHwnd();

  // Ctrl-click a and c: several selected.
  POINT a = ItemCentre(1, 0), c = ItemCentre(1, 2);
  Click(grid, a.x, a.y, MK_CONTROL);
  Click(grid, c.x, c.y, MK_CONTROL);
  EXPECT_TRUE(friends->HasMultiSelection());
  std::vector<int> selection;
  friends->GetSelection(selection);
  EXPECT_EQ(selection, (std::vector<int>{0, 2}));

  // The move menu: never 默认, never the own group.
  auto moveTo = Entries(manager.CreateMoveToMenu());
  ASSERT_EQ(moveTo.size(), 3u);
  EXPECT_TRUE(moveTo[0].grayed);
  EXPECT_TRUE(moveTo[1].grayed);
  EXPECT_FALSE(moveTo[2].grayed);
  // Modify does nothing while several are selected.
  bool asked = false;
  AfxTestSetModalResponder([&](CDialog* d) {
    asked = true;
    d->EndDialog(IDCANCEL);
  });
  Press(IDC_MANAGER_MODIFY);
  EXPECT_FALSE(asked);

  ::SendMessageA(ManagerWnd(), WM_COMMAND, ID_MOVETO_FIRST + 2, 0);
  auto groups = ReadCatalogue(kUser);
  EXPECT_EQ(FilesOf(groups, kFriends), std::vector<std::string>{"b.gif"});
  EXPECT_EQ(FilesOf(groups, kColleagues), (std::vector<std::string>{"a.gif", "c.gif"}));
  ASSERT_EQ(friends->GetItemCount(), 1);
  EXPECT_EQ(friends->GetItemName(0), "b.gif");
  ASSERT_EQ(colleagues->GetItemCount(), 2);

  // A marquee over 同事 marks both; Delete takes them out of the catalogue only.
  SelectTab(2);
  HWND grid2 = colleagues->GetSafeHwnd();
  ::SendMessageA(grid2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  MoveMouse(grid2, 60, 40, MK_LBUTTON);
  MoveMouse(grid2, 200, 120, MK_LBUTTON);
  ::SendMessageA(grid2, WM_LBUTTONUP, 0, MAKELPARAM(200, 120));
  colleagues->GetSelection(selection);
  EXPECT_EQ(selection, (std::vector<int>{0, 1}));
  EXPECT_EQ(colleagues->GetCurSel(), -1);
  Press(IDC_MANAGER_DELETE);
  EXPECT_EQ(colleagues->GetItemCount(), 0);
  EXPECT_TRUE(FilesOf(ReadCatalogue(kUser), kColleagues).empty());
  for (const char* name : {"a.gif", "c.gif"}) EXPECT_TRUE(FileExists(ImageFolder(kUser) + "\\" + name)) << name;

  // Add a picture from disk into 同事, then change its group to 朋友 with Modify.
  std::string picture = TestPicture(40, "wave.gif");
  std::string title;
  AnswerImage(picture, kColleagues, &title);
  Press(IDC_MANAGER_ADD);
  EXPECT_EQ(title, "添加表情");
  ASSERT_EQ(colleagues->GetItemCount(), 1);
  EXPECT_EQ(FilesOf(ReadCatalogue(kUser), kColleagues), std::vector<std::string>{"wave.gif"});
  colleagues->Refresh();
  POINT w = ItemCentre(2, 0);
  Click(grid2, w.x, w.y);
  bool browse = true;
  AnswerImage("", kFriends, &title, &browse);
  Press(IDC_MANAGER_MODIFY);
  EXPECT_EQ(title, "修改表情");
  EXPECT_FALSE(browse);  // the file itself cannot change
  groups = ReadCatalogue(kUser);
  EXPECT_TRUE(FilesOf(groups, kColleagues).empty());
  EXPECT_EQ(FilesOf(groups, kFriends), (std::vector<std::string>{"b.gif", "wave.gif"}));
  EXPECT_EQ(friends->GetItemCount(), 2);
  EXPECT_EQ(colleagues->GetItemCount(), 0);

  // All of it is there when the manager opens again.
  OpenManager();
  ASSERT_EQ(Manager().GetGridCount(), 3);
  EXPECT_EQ(Manager().GetGrid(1)->GetItemCount(), 2);
  EXPECT_EQ(Manager().GetGrid(2)->GetItemCount(), 0);
}

// Another program reading the catalogue while the manager saves an edit
// (here for a tenth of a second) delays the save; the edit is not lost.
TEST_F(ManagerTest, AnEditSavedWhileAnotherProgramReadsTheCatalogueIsKept) {
  WriteThreeGroups();
  CExpressionManagerDlg& manager = OpenManager();
  SelectTab(1);
  CQvImageWnd* friends = manager.GetGrid(1);
  POINT b = ItemCentre(1, 1);
  Click(friends->GetSafeHwnd(), b.x, b.y);
  ASSERT_EQ(friends->GetCurSel(), 1);

  HANDLE opened = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread reader([&] {
    std::ifstream held(CatalogueFile(kUser), std::ios::binary);
    ::SetEvent(opened);
    ::Sleep(100);  // the other program's read, which the save must outlast
  });
  ASSERT_EQ(::WaitForSingleObject(opened, 5000), WAIT_OBJECT_0);
  Press(IDC_MANAGER_DELETE);
  reader.join();
  ::CloseHandle(opened);
  EXPECT_EQ(FilesOf(ReadCatalogue(kUser), kFriends), (std::vector<std::string>{"a.gif", "c.gif"}));
  EXPECT_EQ(friends->GetItemCount(), 2);
}

TEST_F(ManagerTest, CtrlASelectsAllOnlyInTheManager) {
  WriteThreeGroups();
  CExpressionManagerDlg& manager = OpenManager();
  SelectTab(1);
  CQvImageWnd* friends = manager.GetGrid(1);
  BYTE keys[256], saved[256];
  ::GetKeyboardState(saved);
  memcpy(keys, saved, sizeof keys);
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  auto pressCtrlA = [](HWND target) {
    MSG msg = {target, WM_KEYDOWN, 'A', 1, 0, {0, 0}};
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  };
  pressCtrlA(m_host.Handle());  // another window has the keyboard: not the manager's
  std::vector<int> selection;
  friends->GetSelection(selection);
  EXPECT_TRUE(selection.empty());
  pressCtrlA(friends->GetSafeHwnd());
  friends->GetSelection(selection);
  EXPECT_EQ(selection, (std::vector<int>{0, 1, 2}));
  ::SetKeyboardState(saved);

  // The button does the same.
  Click(friends->GetSafeHwnd(), 2, 2);
  friends->GetSelection(selection);
  EXPECT_TRUE(selection.empty());
  Press(IDC_MANAGER_SELECT_ALL);
  friends->GetSelection(selection);
  EXPECT_EQ(selection.size(), 3u);
}

}  // namespace
