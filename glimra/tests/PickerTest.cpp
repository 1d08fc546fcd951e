// The emoticon picker in a host window of the test's own, as a chat window
// uses it: create, pick, hover, page, lose activation, and the context
// commands of the user's own groups against the catalogue on disk.
#include <AfxTestHooks.h>
#include <EmoticonPick.h>
#include <VeskAfx.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CExpressionShow.h"
#include "GlimraTestSupport.h"
#include "WindowDriver.h"
#include "glimra_resource.h"

using namespace glimratest;
using testsupport::GetText;
using testsupport::PumpUntil;
using testsupport::PumpUntilHandled;

namespace {

const char kUser[] = "970001";
const char kDefault[] = "默认";
const char kFriends[] = "朋友";
const char kColleagues[] = "同事";

// 默认 with three faces, 朋友 with a.gif and b.gif, 同事 with c.gif.
void WriteThreeGroups() {
  WriteGroups(kUser, {{kDefault, {"0.gif", "1.gif", "2.gif"}}, {kFriends, {"a.gif", "b.gif"}}, {kColleagues, {"c.gif"}}},
              10);
}

std::string Narrow(const std::wstring& text) {
  char buffer[1024] = {0};
  ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, sizeof buffer - 1, nullptr, nullptr);
  return buffer;
}

POINT CellCentre(int k) {
  return {2 + 29 * (k % 15) + 14, 2 + 29 * (k / 15) + 14};
}

class PickerTest : public ::testing::Test {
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

  // As a chat window opens it: id, create owned by the host, place and show.
  CExpressionShow& Open(bool show = true) {
    if (!m_pPicker) m_pPicker.reset(new CExpressionShow());
    m_pPicker->SetId(kUser);
    if (m_pPicker->GetSafeHwnd()) m_pPicker->DestroyWindow();
    m_pPicker->CreateGlimra(CWnd::FromHandle(m_host.Handle()));
    if (show) {
      m_pPicker->SetWindowPos(nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
      PumpUntilHandled();  // the posted layout
    }
    return *m_pPicker;
  }
  HWND Grid(int i) { return m_pPicker->GetGrid(i)->GetSafeHwnd(); }
  std::string Label() { return GetText(::GetDlgItem(m_pPicker->GetSafeHwnd(), IDC_SHOW_PAGE)); }
  void ClickLink(int id) {
    HWND link = ::GetDlgItem(m_pPicker->GetSafeHwnd(), id);
    ::SendMessageA(m_pPicker->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(link));
  }
  void SelectTab(int i) {
    CQvShowTabCtl& tabs = m_pPicker->GetTabCtl();
    tabs.Refresh();
    CRect r = tabs.GetTabRect(i);
    Click(tabs.GetSafeHwnd(), r.CenterPoint().x, r.CenterPoint().y);
    PumpUntil([&] { return ::IsWindowVisible(Grid(i)); }, 2000);
  }

  CHostWindow m_host;
  std::unique_ptr<CExpressionShow> m_pPicker;
};

TEST_F(PickerTest, NewUserGetsTheDefaultFacesOnTwoPages) {
  CExpressionShow& picker = Open(false);
  ASSERT_TRUE(::IsWindow(picker.GetSafeHwnd()));
  EXPECT_FALSE(::IsWindowVisible(picker.GetSafeHwnd()));  // its owner shows it
  EXPECT_EQ(::GetWindow(picker.GetSafeHwnd(), GW_OWNER), m_host.Handle());
  CRect window;
  picker.GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 440);
  EXPECT_EQ(window.Height(), 295);

  ASSERT_EQ(picker.GetGridCount(), 1);
  CString caption;
  ASSERT_TRUE(picker.GetTabCtl().GetTabText(0, caption));
  EXPECT_EQ(std::string(caption), kDefault);
  CQvImageShowWnd* grid = picker.GetGrid(0);
  ASSERT_EQ(grid->GetItemCount(), 124);
  EXPECT_EQ(grid->GetPageCount(), 2);
  EXPECT_EQ(Label(), "1 / 2");
  // Every built-in face is an animated picture the grid could read.
  for (int i = 0; i < 124; ++i) {
    tagImageItem item;
    ASSERT_TRUE(grid->GetItem(i, item));
    EXPECT_EQ(item.name, std::to_string(i) + ".gif");
    EXPECT_NE(item.pImage, nullptr) << item.name;
    EXPECT_GE(item.nFrameCount, 2) << item.name;
  }
  auto groups = ReadCatalogue(kUser);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].files.size(), 124u);
  EXPECT_TRUE(FileExists(ImageFolder(kUser)));

  picker.ShowWindow(SW_SHOW);
  MoveMouse(Grid(0), CellCentre(3).x, CellCentre(3).y);
  testsupport::WaitUntilPictureSettles(picker.GetSafeHwnd(), 300, 3000);
  EXPECT_FALSE(testsupport::SaveScreenshot(picker.GetSafeHwnd(), "glimra-picker").empty());
}

TEST_F(PickerTest, PickingTellsTheOwnerAndGivesTheFace) {
  CExpressionShow& picker = Open();
  tagSmpImageItem item;
  EXPECT_FALSE(picker.GetCurSelInfo(item));  // nothing selected yet
  EXPECT_TRUE(item.strName.empty());

  POINT c = CellCentre(5);
  Click(Grid(0), c.x, c.y);
  ASSERT_TRUE(PumpUntil([&] { return m_host.picks.size() == 1; }, 2000));
  EXPECT_EQ(m_host.picks[0], 1u);
  ASSERT_TRUE(picker.GetCurSelInfo(item));
  EXPECT_EQ(item.strName, "5.gif");
  EXPECT_TRUE(item.bDefault);
  std::string expected = UserFolder(kUser) + "\\Recv\\..\\..\\..\\Face\\5.gif";
  EXPECT_EQ(Narrow(item.wstrPath), expected);
  EXPECT_TRUE(FileExists(Narrow(item.wstrPath)));

  // A release outside every cell still tells the owner; the pick stays.
  Click(Grid(0), 438, 237);
  ASSERT_TRUE(PumpUntil([&] { return m_host.picks.size() == 2; }, 2000));
  EXPECT_EQ(m_host.picks[1], 1u);
  ASSERT_TRUE(picker.GetCurSelInfo(item));
  EXPECT_EQ(item.strName, "5.gif");
}

// A click that reaches the grid before it was ever painted (the picker has
// just been made) still picks the face under it.
TEST_F(PickerTest, AClickBeforeTheFirstPaintPicksTheFace) {
  CExpressionShow& picker = Open(false);
  POINT c = CellCentre(7);
  Click(Grid(0), c.x, c.y);
  tagSmpImageItem item;
  ASSERT_TRUE(picker.GetCurSelInfo(item));
  EXPECT_EQ(item.strName, "7.gif");
}

TEST_F(PickerTest, HoverPlaysThePictureInTheCornerAwayFromTheCursor) {
  CExpressionShow& picker = Open();
  HWND grid = Grid(0);
  HWND preview = ::GetDlgItem(grid, IDC_HOVER_PREVIEW);
  ASSERT_NE(preview, nullptr);
  auto previewRect = [&] {
    RECT r;
    ::GetWindowRect(preview, &r);
    ::MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&r), 2);
    return CRect(r);
  };
  auto hover = [&](int k) {
    POINT c = CellCentre(k);
    POINT screen = c;
    ::ClientToScreen(grid, &screen);
    ::SetCursorPos(screen.x, screen.y);  // the hover check follows the real cursor
    MoveMouse(grid, c.x, c.y);
  };
  hover(0);
  EXPECT_EQ(previewRect(), CRect(339, 1, 439, 101));
  EXPECT_EQ(picker.GetGrid(0)->GetHover(), 0);
  // The preview plays the animation: the frame it shows next moves on.
  tagImageItem item;
  picker.GetGrid(0)->GetItem(0, item);
  int first = item.nFrameIndex;
  EXPECT_TRUE(PumpUntil([&] {
    picker.GetGrid(0)->GetItem(0, item);
    return item.nFrameIndex != first;
  }, 2000));

  hover(14);  // a cell in the right half: the preview goes left
  EXPECT_EQ(previewRect(), CRect(1, 1, 101, 101));

  POINT away = {5, 400};
  ::ClientToScreen(grid, &away);
  ::SetCursorPos(away.x, away.y);
  EXPECT_TRUE(PumpUntil([&] { return picker.GetGrid(0)->GetHover() == -1; }, 2000));
  EXPECT_TRUE(previewRect().IsRectEmpty());
}

TEST_F(PickerTest, PagingLinksStayWithinThePages) {
  CExpressionShow& picker = Open();
  CQvImageShowWnd* grid = picker.GetGrid(0);
  ClickLink(IDC_SHOW_PREV);
  EXPECT_EQ(grid->GetCurPage(), 0);
  ClickLink(IDC_SHOW_NEXT);
  EXPECT_EQ(grid->GetCurPage(), 1);
  EXPECT_EQ(Label(), "2 / 2");
  ClickLink(IDC_SHOW_NEXT);
  EXPECT_EQ(grid->GetCurPage(), 1);
  // Page 2 shows faces 120..123 in its first cells.
  POINT c = CellCentre(3);
  Click(Grid(0), c.x, c.y);
  tagSmpImageItem item;
  ASSERT_TRUE(picker.GetCurSelInfo(item));
  EXPECT_EQ(item.strName, "123.gif");
  ClickLink(IDC_SHOW_PREV);
  EXPECT_EQ(Label(), "1 / 2");
}

TEST_F(PickerTest, LosingActivationTellsTheOwnerAndDoubleClickCloses) {
  CExpressionShow& picker = Open();
  ::SetActiveWindow(picker.GetSafeHwnd());
  PumpUntilHandled();
  m_host.picks.clear();
  ::SetActiveWindow(m_host.Handle());
  ASSERT_TRUE(PumpUntil([&] { return !m_host.picks.empty(); }, 2000));
  EXPECT_EQ(m_host.picks[0], 0u);

  ::SendMessageA(picker.GetSafeHwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 290));
  EXPECT_FALSE(::IsWindow(picker.GetSafeHwnd()));
  EXPECT_EQ(picker.GetSafeHwnd(), nullptr);
  // The chat window opens it again later: all there as before.
  Open();
  EXPECT_EQ(m_pPicker->GetGrid(0)->GetItemCount(), 124);
}

TEST_F(PickerTest, ContextMenuOfTheDefaultGroupOffersNothing) {
  Open();
  POINT c = CellCentre(2);
  CMenuProbe probe;
  RightClick(Grid(0), c.x, c.y);
  ASSERT_TRUE(PumpUntil([&] { return probe.opened; }, 2000));
  for (const char* entry : {"添加", "修改", "删除"}) {
    const auto* item = probe.Find(entry);
    ASSERT_NE(item, nullptr) << entry;
    EXPECT_TRUE(item->grayed) << entry;
  }
  const auto* move = probe.Find("移动");
  ASSERT_NE(move, nullptr);
  ASSERT_EQ(move->sub.size(), 1u);
  EXPECT_TRUE(move->sub[0].grayed);
  EXPECT_EQ(m_pPicker->GetGrid(0)->GetCurSel(), 2);  // the right click selected the face
}

TEST_F(PickerTest, OwnGroupsTakeDeleteMoveAndAdd) {
  WriteThreeGroups();
  CExpressionShow& picker = Open();
  ASSERT_EQ(picker.GetGridCount(), 3);
  SelectTab(1);
  ASSERT_EQ(picker.GetTabCtl().GetCurSel(), 1);
  CQvImageShowWnd* friends = picker.GetGrid(1);
  CQvImageShowWnd* colleagues = picker.GetGrid(2);
  ASSERT_EQ(friends->GetItemCount(), 2);

  {  // The menu of an own group: everything but the moves to 默认 and to itself.
    CMenuProbe probe;
    POINT c = CellCentre(0);
    RightClick(Grid(1), c.x, c.y);
    ASSERT_TRUE(PumpUntil([&] { return probe.opened; }, 2000));
    EXPECT_FALSE(probe.Find("添加")->grayed);
    EXPECT_FALSE(probe.Find("删除")->grayed);
    const auto* move = probe.Find("移动");
    ASSERT_EQ(move->sub.size(), 3u);
    EXPECT_TRUE(move->sub[0].grayed);   // 默认
    EXPECT_TRUE(move->sub[1].grayed);   // 朋友, its own
    EXPECT_FALSE(move->sub[2].grayed);  // 同事
  }
  {  // Delete: out of the catalogue, the file stays.
    CMenuProbe probe(ID_GRID_FIRST + 2);
    POINT c = CellCentre(0);
    RightClick(Grid(1), c.x, c.y);
    ASSERT_TRUE(PumpUntil([&] { return friends->GetItemCount() == 1; }, 2000));
    EXPECT_EQ(FilesOf(ReadCatalogue(kUser), kFriends), std::vector<std::string>{"b.gif"});
    EXPECT_TRUE(FileExists(ImageFolder(kUser) + "\\a.gif"));
  }
  {  // Move b.gif to 同事.
    CMenuProbe probe(ID_GRID_FIRST + 3 + 2);
    POINT c = CellCentre(0);
    RightClick(Grid(1), c.x, c.y);
    ASSERT_TRUE(PumpUntil([&] { return colleagues->GetItemCount() == 2; }, 2000));
    EXPECT_EQ(friends->GetItemCount(), 0);
    auto groups = ReadCatalogue(kUser);
    EXPECT_TRUE(FilesOf(groups, kFriends).empty());
    EXPECT_EQ(FilesOf(groups, kColleagues), (std::vector<std::string>{"c.gif", "b.gif"}));
    EXPECT_EQ(colleagues->GetItemName(1), "b.gif");
  }
  // A move to the own group or to 默认, asked by id, changes nothing.
  std::string before = ReadAll(CatalogueFile(kUser));
  SelectTab(2);
  POINT c = CellCentre(0);
  Click(Grid(2), c.x, c.y);
  picker.OnGroupCommand(ID_MOVETO_FIRST + 2);
  picker.OnGroupCommand(ID_MOVETO_FIRST + 0);
  EXPECT_EQ(ReadAll(CatalogueFile(kUser)), before);
  EXPECT_FALSE(FileExists(ProgramFolder() + "\\Face\\c.gif"));

  // Add a picture from disk into 朋友 through the add dialog.
  std::string picture = TestPicture(20, "smile.gif");
  std::string chosen = picture;  // what the file dialog answers next
  AfxTestPushFileResult(true, picture.c_str());
  AfxTestSetModalResponder([&](CDialog* dialog) {
    HWND dlg = dialog->GetSafeHwnd();
    EXPECT_EQ(GetText(dlg), "添加表情");
    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED), 0);
    EXPECT_EQ(GetText(::GetDlgItem(dlg, IDC_PATH_EDIT)), chosen);
    ::SendDlgItemMessageA(dlg, IDC_GROUP_COMBO, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(kFriends));
    ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  });
  {
    CMenuProbe probe(ID_GRID_FIRST);
    RightClick(Grid(2), c.x, c.y);
    ASSERT_TRUE(PumpUntil([&] { return friends->GetItemCount() == 1; }, 3000));
  }
  EXPECT_EQ(friends->GetItemName(0), "smile.gif");
  EXPECT_EQ(FilesOf(ReadCatalogue(kUser), kFriends), std::vector<std::string>{"smile.gif"});
  EXPECT_EQ(ReadAll(ImageFolder(kUser) + "\\smile.gif"), ReadAll(picture));
  tagImageItem added;
  friends->GetItem(0, added);
  EXPECT_NE(added.pImage, nullptr);

  // Another picture of the same name keeps the first one and gets a name of its own.
  std::string other = TestPicture(21, "smile.gif");
  chosen = other;
  AfxTestPushFileResult(true, other.c_str());
  {
    CMenuProbe probe(ID_GRID_FIRST);
    RightClick(Grid(2), c.x, c.y);
    ASSERT_TRUE(PumpUntil([&] { return friends->GetItemCount() == 2; }, 3000));
  }
  EXPECT_EQ(friends->GetItemName(1), "smile(1).gif");
  EXPECT_EQ(ReadAll(ImageFolder(kUser) + "\\smile(1).gif"), ReadAll(other));
  EXPECT_NE(ReadAll(ImageFolder(kUser) + "\\smile.gif"), ReadAll(other));

  // A file that is not there is refused with a message.
  before = ReadAll(CatalogueFile(kUser));
  chosen = ProgramFolder() + "\\no-such-picture.gif";
  AfxTestPushFileResult(true, chosen.c_str());
  {
    CMenuProbe probe(ID_GRID_FIRST);
    RightClick(Grid(2), c.x, c.y);
    ASSERT_TRUE(PumpUntil([&] { return !AfxTestGetBoxes().empty(); }, 3000));
  }
  EXPECT_EQ(std::string(AfxTestGetBoxes().back().text), "文件不存在，拒绝添加!");
  EXPECT_EQ(ReadAll(CatalogueFile(kUser)), before);
}

TEST_F(PickerTest, DamagedOrHostileCataloguesNeverReachOutside) {
  WriteCatalogue(kUser, "<RecvInfo><Groups><Group><GroupName>x");  // cut short
  Open(false);
  ASSERT_EQ(m_pPicker->GetGridCount(), 1);
  EXPECT_EQ(m_pPicker->GetGrid(0)->GetItemCount(), 124);
  EXPECT_EQ(ReadAll(CatalogueFile(kUser) + ".bak"), "<RecvInfo><Groups><Group><GroupName>x");

  WriteCatalogue(kUser, std::string("<RecvInfo><DefaultPath>..\\..\\..\\Face</DefaultPath><RelativePath>"
                                    "..\\..\\..\\..\\Windows</RelativePath><Groups><Group><GroupName>") +
                            kDefault + "</GroupName><FileInfo><FileName>..\\..\\..\\Vesk.exe</FileName>"
                            "<FileName>7.gif</FileName></FileInfo></Group><Group><GroupName>g</GroupName>"
                            "<FileInfo><FileName>C:\\boot.ini</FileName></FileInfo></Group></Groups></RecvInfo>");
  Open(false);
  ASSERT_EQ(m_pPicker->GetGridCount(), 2);
  EXPECT_EQ(m_pPicker->GetGrid(0)->GetItemCount(), 1);
  EXPECT_EQ(m_pPicker->GetGrid(0)->GetItemName(0), "7.gif");
  EXPECT_EQ(m_pPicker->GetGrid(1)->GetItemCount(), 0);
  EXPECT_EQ(m_pPicker->GetGrid(1)->GetFolder(), UserFolder(kUser) + "\\Recv\\.\\Images");

  // An id that is not an account number opens no catalogue anywhere.
  m_pPicker->SetId("..\\..\\x");
  m_pPicker->DestroyWindow();
  m_pPicker->CreateGlimra(CWnd::FromHandle(m_host.Handle()));
  EXPECT_EQ(m_pPicker->GetGridCount(), 0);
  EXPECT_FALSE(FileExists(ProgramFolder() + "\\x"));
}

}  // namespace
