// Control and GDI wrappers with GBK text: what is put in is read back.
#include <VeskAfx.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a fresh parent window; the controls live on the stack as its children and are
// gone by the time TearDown destroys it.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No WS_VISIBLE, so nothing appears on screen during the test.
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override { m_parent.DestroyWindow(); }
  CRect Area() const { return CRect(0, 0, 200, 100); }
  CWnd m_parent;
};

const char* kFriend = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";  // "我的好友"

TEST_F(ControlsTest, ListViewInReportViewKeepsTextsDataAndSelection) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, Area(), &m_parent, 10));
  EXPECT_EQ(list.InsertColumn(0, "\xC3\xFB\xB3\xC6", LVCFMT_LEFT, 80), 0);  // "名称"
  EXPECT_EQ(list.InsertColumn(1, "size", LVCFMT_RIGHT, 60), 1);
  // A 700-character text checks that GetItemText returns the whole stored text, not a truncated
  // prefix.
  std::string longText(700, 'x');
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.InsertItem(i, i == 1 ? kFriend : "item"), i);
    // Items 0, 1 and 2 get the data values 100, 101 and 102.
    list.SetItemData(i, 100 + i);
  }
  EXPECT_TRUE(list.SetItemText(1, 1, longText.c_str()));
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_STREQ(list.GetItemText(1, 0), kFriend);
  EXPECT_EQ(std::string(list.GetItemText(1, 1)), longText);
  EXPECT_EQ(list.GetItemData(2), 102u);
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  POSITION pos = list.GetFirstSelectedItemPosition();
  std::string selected;
  while (pos) selected += std::to_string(list.GetNextSelectedItem(pos));
  EXPECT_EQ(selected, "02");
  EXPECT_TRUE(list.DeleteItem(0));
  // Deleting item 0 shifts the rest down, so former item 1 (data 101) is now at index 0.
  EXPECT_EQ(list.GetItemData(0), 101u);
}

TEST_F(ControlsTest, TreeComboTabSliderProgressAndRichEdit) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASLINES, Area(), &m_parent, 11));
  HTREEITEM group = tree.InsertItem(kFriend);
  HTREEITEM a = tree.InsertItem("a", group);
  // Image 1 and selected image 2; the check below packs them as 1 * 10 + 2 = 12.
  HTREEITEM b = tree.InsertItem("b", 1, 2, group);
  tree.SetItemData(b, 42);
  EXPECT_EQ(tree.GetRootItem(), group);
  EXPECT_EQ(tree.GetChildItem(group), a);
  EXPECT_EQ(tree.GetNextSiblingItem(a), b);
  EXPECT_EQ(tree.GetParentItem(b), group);
  EXPECT_STREQ(tree.GetItemText(group), kFriend);
  EXPECT_EQ(tree.GetItemData(b), 42u);
  int image = 0, selected = 0;
  EXPECT_TRUE(tree.GetItemImage(b, image, selected));
  EXPECT_EQ(image * 10 + selected, 12);
  EXPECT_TRUE(tree.SelectItem(b));
  EXPECT_EQ(tree.GetSelectedItem(), b);
  // Every item in the tree counts, nested or not: group, a and b make 3.
  EXPECT_EQ(tree.GetCount(), 3u);

  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), &m_parent, 12));
  combo.AddString("x");
  combo.AddString(kFriend);
  CString text;
  combo.GetLBText(1, text);
  EXPECT_STREQ(text, kFriend);
  // -1 searches from the first item.
  EXPECT_EQ(combo.FindStringExact(-1, kFriend), 1);

  CTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD, Area(), &m_parent, 13));
  tab.InsertItem(0, "one");
  tab.InsertItem(1, kFriend);
  EXPECT_EQ(tab.GetItemCount(), 2);
  tab.SetCurSel(1);
  EXPECT_EQ(tab.GetCurSel(), 1);

  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD, Area(), &m_parent, 14));
  slider.SetRange(0, 255);
  slider.SetPos(300);
  // 300 lies above the range 0 to 255, so the position is clamped to 255.
  EXPECT_EQ(slider.GetPos(), 255);
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD, Area(), &m_parent, 15));
  progress.SetRange32(0, 1000);
  progress.SetPos(600);
  EXPECT_EQ(progress.GetPos(), 600);

  CRichEditCtrl rich;
  ASSERT_TRUE(rich.Create(WS_CHILD | ES_MULTILINE, Area(), &m_parent, 16));
  rich.ReplaceSel(kFriend);
  // The end position -1 selects to the end of the text.
  rich.SetSel(0, -1);
  EXPECT_STREQ(rich.GetSelText(), kFriend);
  CString range;
  rich.GetTextRange(0, 2, range);
  // Positions count characters, not bytes, so the range 0 to 2 yields four bytes of GBK text.
  EXPECT_STREQ(range, "\xCE\xD2\xB5\xC4");  // two characters: "我的"

  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&m_parent));
  EXPECT_TRUE(tip.AddTool(&tree, kFriend));
  EXPECT_EQ(tip.GetToolCount(), 1);
  tip.DestroyWindow();
}

TEST_F(ControlsTest, MemoryDcDrawsWithPensBrushesAndRegions) {
  CClientDC screen(&m_parent);
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 40, 30));
  // The original bitmap is kept so it can be selected back into the DC before bitmap is destroyed.
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
  CBrush red(RGB(255, 0, 0));
  CRect box(5, 5, 15, 15);
  // FillRect leaves out the right and bottom edges, so pixels 5 to 14 are red, and (10,10) lies
  // inside.
  mem.FillRect(&box, &red);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CPen* oldPen = mem.SelectObject(&pen);
  mem.MoveTo(0, 20);
  // The line at y = 20 covers x = 0 to 39, because LineTo leaves out its end point; (30,20) checks
  // a pixel in its middle.
  mem.LineTo(40, 20);
  mem.SelectObject(oldPen);
  EXPECT_EQ(mem.GetPixel(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(30, 20), RGB(0, 0, 255));
  // (30,5) lies outside both the box and the line, so it keeps the white fill.
  EXPECT_EQ(mem.GetPixel(30, 5), RGB(255, 255, 255));
  mem.SelectObject(old);

  CRgn round, square, both;
  ASSERT_TRUE(round.CreateEllipticRgn(0, 0, 20, 20));
  ASSERT_TRUE(square.CreateRectRgn(10, 10, 30, 30));
  // An empty region serves as the destination that CombineRgn overwrites.
  ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
  EXPECT_NE(both.CombineRgn(&round, &square, RGN_AND), ERROR);
  // (12,12) lies in both the circle and the square; (25,25) lies only in the square; (1,1) is a
  // corner of the circle's bounding box, outside the ellipse.
  EXPECT_TRUE(both.PtInRegion(12, 12));
  EXPECT_FALSE(both.PtInRegion(25, 25));
  EXPECT_FALSE(round.PtInRegion(1, 1));

  CFont font;
  // CreatePointFont takes tenths of a point, so 90 means 9 points; the negative lfHeight below
  // marks a character height, not a cell height.
  ASSERT_TRUE(font.CreatePointFont(90, "SimSun"));
  LOGFONTA lf{};
  font.GetLogFont(&lf);
  EXPECT_LT(lf.lfHeight, 0);
  EXPECT_STREQ(lf.lfFaceName, "SimSun");
}

TEST(Geometry, RectPointAndSizeArithmetic) {
  // Width is 110 - 10 = 100, height is 70 - 20 = 50, and the center is (60,45).
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
  r.OffsetRect(CPoint(5, -5));
  EXPECT_EQ(r, CRect(15, 15, 115, 65));
  // Moving by (5,-5) gives (15,15,115,65); deflating by 5 on every side gives (20,20,110,60),
  // which has size 90 x 40.
  r.DeflateRect(5, 5);
  EXPECT_EQ(r.TopLeft(), CPoint(20, 20));
  EXPECT_EQ(r.Size(), CSize(90, 40));
  EXPECT_TRUE(r.PtInRect(CPoint(20, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(110, 60)));  // right and bottom edges are outside
  // Against (0,0,30,30), the intersection is (20,20,30,30) and the union's bounding box is
  // (0,0,110,60).
  EXPECT_EQ(r & CRect(0, 0, 30, 30), CRect(20, 20, 30, 30));
  EXPECT_EQ(r | CRect(0, 0, 30, 30), CRect(0, 0, 110, 60));
  CRect flipped(10, 10, 0, 0);
  flipped.NormalizeRect();
  EXPECT_EQ(flipped, CRect(0, 0, 10, 10));
  // The low word of the LPARAM is 0xFFFD; building a CPoint from it must sign-extend that word
  // back to -3.
  EXPECT_EQ(CPoint(MAKELPARAM(-3, 4)), CPoint(-3, 4));
  EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
}

TEST_F(ControlsTest, MenusAndImageLists) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 100, kFriend);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 101, "quit");
  // The separator counts as an item, so there are 3.
  EXPECT_EQ(menu.GetMenuItemCount(), 3u);
  CString text;
  menu.GetMenuString(100, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, kFriend);
  menu.CheckMenuItem(101, MF_CHECKED);
  EXPECT_TRUE(menu.GetMenuState(101, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(CMenu::FromHandlePermanent(menu.m_hMenu), &menu);
  HMENU h = menu.m_hMenu;
  menu.DestroyMenu();
  // DestroyMenu also removes the permanent map entry, so the old handle no longer finds the
  // object.
  EXPECT_EQ(CMenu::FromHandlePermanent(h), nullptr);

  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
  // Add returns the index of the new image: 0, then 1.
  EXPECT_EQ(images.Add(::LoadIconA(nullptr, IDI_APPLICATION)), 0);
  EXPECT_EQ(images.Add(::LoadIconA(nullptr, IDI_INFORMATION)), 1);
  EXPECT_EQ(images.GetImageCount(), 2);
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 50, 50), &m_parent, 20));
  list.SetImageList(&images, LVSIL_SMALL);
  EXPECT_EQ(list.GetImageList(LVSIL_SMALL)->GetSafeHandle(), images.m_hImageList);
  list.SetImageList(nullptr, LVSIL_SMALL);
}

}  // namespace
