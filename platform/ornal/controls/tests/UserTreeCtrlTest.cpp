// Ornal's user tree as a window: opening, moving and renaming reach the sink;
// the sound player refuses what is not a wave file.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "CSoundMgr.h"
#include "CUserTreeCtrl.h"
#include "WindowDriver.h"

namespace {

// Records each reported event as text, so a test compares the whole sequence at once; button,
// hover and leave events are ignored.
struct RecordingSink : ITreeEventSink {
  std::vector<std::string> events;
  void OnItemOpen(int64_t id, CUserTreeCtrl*) override { events.push_back("open " + std::to_string(id)); }
  void OnGroupMenu(const char* g, CUserTreeCtrl*) override { events.push_back(std::string("groupmenu ") + g); }
  void OnItemMenu(int64_t id, CUserTreeCtrl*) override { events.push_back("menu " + std::to_string(id)); }
  void OnItemButton(int64_t, int, CUserTreeCtrl*) override {}
  void OnItemRenamed(uint8_t kind, const char* n, const char* o, int64_t id) override {
    events.push_back("renamed " + std::to_string(kind) + " " + n + " " + o + " " + std::to_string(id));
  }
  void OnItemMoved(int64_t id, const char* t, const char* s) override {
    events.push_back("moved " + std::to_string(id) + " " + t + " " + s);
  }
  void OnItemHover(int64_t, const RECT*, CUserTreeCtrl*) override {}
  void OnItemLeave() override {}
};

// Client coordinates packed as a mouse message's lParam.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// Each test gets a popup parent with a 220 by 280 tree holding groups A and B and item 7 in A, so
// rows run A 0..24, item 7 24..52, B 52..76.
class UserTree : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.CreateEx(0, AfxRegisterWndClass(0), "tree", WS_POPUP | WS_VISIBLE, 100, 100, 240, 300, nullptr, nullptr);
    tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 220, 280), &parent, 2100);
    tree.InitTreeCtrl(".", &sink);
    tree.SetIconType(0);  // rows: group 24 px, item 28 px
    tree.InsertGroupItem("A", false);
    tree.InsertGroupItem("B", false);
    tree.InsertItem("A", 7, false, 1, "", "seven", "", "", 2, false, false, false, false, 0);
  }
  void TearDown() override { parent.DestroyWindow(); }
  CWnd parent;
  CUserTreeCtrl tree;
  RecordingSink sink;
};

TEST_F(UserTree, OpenMenuAndDragMoveReachTheSink) {
  tree.SendMessage(WM_LBUTTONDBLCLK, 0, At(50, 30));  // item 7 (24..52)
  tree.SendMessage(WM_RBUTTONUP, 0, At(50, 60));      // group B (52..76)
  // A right click below every row still reports an item menu, with id 0 for no item.
  tree.SendMessage(WM_RBUTTONUP, 0, At(50, 200));     // nothing
  // Press on item 7, move within it and then onto B, release over B: exactly one move from A to B
  // is reported.
  tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 30));
  tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(50, 45));
  tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(50, 60));
  tree.SendMessage(WM_LBUTTONUP, 0, At(50, 60));
  EXPECT_EQ((std::vector<std::string>{"open 7", "groupmenu B", "menu 0", "moved 7 B A"}), sink.events);
  EXPECT_EQ("A", tree.Model().FindItem(7)->group);  // the owner decides whether it moves
}

TEST_F(UserTree, InPlaceRenameOfAGroupNodeIsReported) {
  ASSERT_TRUE(tree.SelectGroupItem("B"));
  // F2 on the selected node opens an edit box as the tree's only child window, holding the current
  // name.
  tree.SendMessage(WM_KEYDOWN, VK_F2, 0);
  HWND edit = ::GetWindow(tree.m_hWnd, GW_CHILD);
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ("B", testsupport::GetText(edit));
  ::SetWindowTextA(edit, "Club");
  ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  // The rename may arrive only after further messages, so the test pumps until the sink hears of
  // it.
  testsupport::PumpUntil([&] { return !sink.events.empty(); }, 2000);
  // Kind 2 is a group rename: new name, old name, then id 0 since no item is involved. Unlike a
  // drag move, the model is renamed too, and the edit box is gone.
  EXPECT_EQ((std::vector<std::string>{"renamed 2 Club B 0"}), sink.events);
  EXPECT_GE(tree.Model().FindGroup("Club"), 0);
  EXPECT_EQ(nullptr, ::GetWindow(tree.m_hWnd, GW_CHILD));
  // Esc leaves the name as it was.
  tree.SendMessage(WM_KEYDOWN, VK_F2, 0);
  edit = ::GetWindow(tree.m_hWnd, GW_CHILD);
  ASSERT_NE(nullptr, edit);
  ::SetWindowTextA(edit, "Other");
  ::SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  // Esc reports nothing: there is still one event, and the group keeps the name Club.
  ASSERT_TRUE(testsupport::PumpUntilHandled());
  EXPECT_EQ(1u, sink.events.size());
  EXPECT_GE(tree.Model().FindGroup("Club"), 0);
}

TEST_F(UserTree, ASignatureOrAFaceChangesOnlyThatOfTheItem) {
  // Item 8 in B starts with the fields checked below, and then gets a pending flash.
  tree.InsertItem("B", 8, false, 2, "", "eight", "mate", "old words", 3, true, false, false, false, 0);
  tree.SetFlash(8, true);
  // A 200-character signature is stored cut to 127, the same limit an inserted signature gets.
  EXPECT_TRUE(tree.UpdataItemEmotion(8, std::string(200, 'w').c_str()));
  EXPECT_TRUE(tree.UpdataItemFace(8, "me.bmp"));
  const tagUserTreeItem* it = tree.Model().FindItem(8);
  ASSERT_NE(nullptr, it);
  EXPECT_EQ(std::string(127, 'w'), it->signature);  // cut as an inserted signature is
  EXPECT_TRUE(it->customFace);
  EXPECT_EQ("me.bmp", it->customFaceFile);
  // Everything else the item showed stays: names, face number, presence,
  // camera mark, group and the pending flash.
  EXPECT_EQ("eight", it->nickName);
  EXPECT_EQ("mate", it->remarkName);
  EXPECT_EQ(2, it->face);
  EXPECT_EQ(3, it->status);
  EXPECT_TRUE(it->flagA);
  EXPECT_EQ("B", it->group);
  EXPECT_TRUE(it->flashing);
  // The other item and an absent id are untouched.
  EXPECT_EQ("", tree.Model().FindItem(7)->signature);
  EXPECT_FALSE(tree.Model().FindItem(7)->customFace);
  // Both updates return false for an id the tree does not hold.
  EXPECT_FALSE(tree.UpdataItemEmotion(99, "x"));
  EXPECT_FALSE(tree.UpdataItemFace(99, "x.bmp"));
}

TEST(SoundMgr, OnlyWaveFilesAreLoaded) {
  std::string dir = testsupport::OutputDir();
  // The file starts with a RIFF header whose form type is AVI rather than WAVE, so the loader must
  // refuse it despite the extension.
  std::ofstream(dir + "\\not_a_wave.wav", std::ios::binary) << "RIFF1234AVI LIST padding padding padding padding";
  CSoundMgr sounds;
  EXPECT_FALSE(sounds.LoadWaveFile(1, (dir + "\\not_a_wave.wav").c_str()));
  EXPECT_FALSE(sounds.LoadWaveFile(2, (dir + "\\missing.wav").c_str()));
  // Nothing was loaded under id 1, so playing fails and the play count stays 0.
  EXPECT_FALSE(sounds.Play(1));
  EXPECT_EQ(0, sounds.GetPlayCount());
}

}  // namespace
