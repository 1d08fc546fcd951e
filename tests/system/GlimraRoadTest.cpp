// The emoticons in the real Vesk.exe under Wine against the built-in service,
// logged in as 10001/demo: the chat window's emoticon button opens the
// picker above the tool bar, hovering a face plays it in the preview, a
// picked face is sent and comes back in 回声's answer, moving in the
// conversation. 表情管理 opens the manager, where a new group gets a picture
// from disk through the real dialogs, a group is renamed, the picture moves
// between groups, another is deleted and a group goes; the picker shows the
// groups at once, and the catalogue is whole after a restart and after the
// program was killed in the middle of the editing.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "CHistoryMsger.h"
#include "CatalogueDocument.h"
#include "KeptChat.h"
#include "PickerDriver.h"

namespace {

using glimraroad::PaintedGrid;
using glimraroad::Panes;
using glimraroad::PickerCell;
using glimraroad::SendClick;
using vesktest::CVeskRoad;
using vesktest::WaitUntil;

const int64_t kOwn = 10001, kEcho = 10002;
const char kChatWithEcho[] = "回声 聊天中";
const char kDefault[] = "默认";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Until the window's thread has begun to handle what was posted to it
// before the call. A message sent from another thread is handled when the
// thread next looks for messages, before the posted ones it finds there; its
// loops look twice for each message they take (a look that leaves it, then
// the take), so the third of three sent messages is handled only once the
// messages posted before the first are being handled.
void LetItTakeWhatWasPosted(HWND window) {
  for (int i = 0; i < 3; ++i) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
  }
}

// Clicks along the tab strip, as a user looking for the tab would, until
// done() holds; whether it did. The strip tells its window by posted
// messages, so each click is taken before the next: on a busy program the
// next click, 8 pixels on, could land on the same add-group tab (30 pixels
// wide) before its first command was taken, and ask for a second group.
bool ClickAlongTheStrip(HWND strip, const std::function<bool()>& done) {
  // The strip places its tabs when it paints.
  testsupport::WaitUntilPictureSettles(strip, 300, 3000);
  RECT rc;
  ::GetClientRect(strip, &rc);
  for (int x = 4; x < rc.right; x += 8) {
    SendClick(strip, x, rc.bottom / 2);
    LetItTakeWhatWasPosted(strip);
    if (WaitUntil(done, 500)) return true;
  }
  return false;
}

bool SelectGroup(HWND window, const std::string& name) {
  return ClickAlongTheStrip(Panes(window).strip, [&] {
    HWND shown = Panes(window).Shown();
    return shown && testsupport::GetText(shown) == name;
  });
}

// The manager grid's item i's centre (a grid without scrolling).
POINT ManagerCell(HWND grid, int i) {
  RECT rc;
  ::GetClientRect(grid, &rc);
  glimra::tagGridRect r = glimra::manager::LayoutCells(rc.right, i + 1)[static_cast<size_t>(i)];
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The user's catalogue on disk: its groups with their files.
struct tagDiskCatalogue {
  bool sound = false;
  std::vector<glimra::tagCatalogueGroup> groups;
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& g : groups) names.push_back(g.name);
    return names;
  }
  std::vector<std::string> Files(const std::string& group) const {
    for (const auto& g : groups)
      if (g.name == group) return g.files;
    return {};
  }
};

class GlimraRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    m_vesk.ForgetSettings("10001");
    m_strRecv = m_vesk.Folder() + "\\Users\\10001\\Recv";
    testsupport::RemoveTree(m_strRecv);
    CHistoryMsger::SetBaseFolder(m_vesk.Folder().c_str());
    CHistoryMsger::DeleteChatHistoryMsg(kOwn, kEcho);
    CHistoryMsger::CloseAll();
  }
  void TearDown() override {
    m_vesk.End();
    CHistoryMsger::CloseAll();
    testsupport::RemoveTree(m_strRecv);
  }

  tagDiskCatalogue Catalogue() const {
    tagDiskCatalogue c;
    glimra::CCatalogueDocument doc;
    if (doc.Parse(ReadAll(m_strRecv + "\\Recv_Info.xml")) && doc.IsSound()) {
      c.sound = true;
      c.groups = doc.ReadGroups();
    }
    return c;
  }

  void StartAndLogIn() {
    ASSERT_TRUE(m_vesk.Start());
    ASSERT_NE(m_vesk.LogIn("10001", "demo"), nullptr);
  }

  HWND OpenEcho() {
    HWND chat = m_vesk.OpenChatWithFirstFriend(kChatWithEcho);
    if (chat) testsupport::WaitUntilPictureSettles(chat, 500, 5000);
    return chat;
  }

  HWND OpenPicker(HWND chat) { return glimraroad::OpenPicker(chat, m_vesk.Pid(), m_vesk.Process()); }

  // The manager from the picker's 表情管理 link, clicked.
  HWND OpenManager(HWND picker) {
    SendClick(::GetDlgItem(picker, IDC_SHOW_MANAGE), 5, 5);
    return m_vesk.WaitForTitle("表情管理器", 10000);
  }

  // The manager's add-group tab: a new group by that name, through the name
  // dialog.
  bool AddGroup(HWND manager, const std::string& name, bool waitForIt = true) {
    HWND dialog = OpenAddGroupDialog(manager);
    if (!dialog) return false;
    return AnswerNameDialog(dialog, name, [&] {
      return !waitForIt || (Panes(manager).Shown() && testsupport::GetText(Panes(manager).Shown()) == name);
    });
  }

  // Clicks along the strip until the add-group tab is hit: the manager then
  // runs the name dialog (and is disabled meanwhile).
  HWND OpenAddGroupDialog(HWND manager) {
    ClickAlongTheStrip(Panes(manager).strip, [&] { return !::IsWindowEnabled(manager); });
    return m_vesk.WaitForTitle("添加分组", 10000);
  }

  static bool AnswerNameDialog(HWND dialog, const std::string& name, const std::function<bool()>& done) {
    ::SendMessageA(::GetDlgItem(dialog, IDC_NAME_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    CVeskRoad::Press(dialog, IDOK);
    return WaitUntil(done, 10000);
  }

  // 添加 with the current group: the add dialog, its 浏览 button, the open
  // dialog with the file typed in, then OK.
  bool AddPicture(HWND manager, const std::string& file) {
    CVeskRoad::Press(manager, IDC_MANAGER_ADD);
    HWND add = m_vesk.WaitForTitle("添加表情", 10000);
    if (!add) return false;
    CVeskRoad::Press(add, IDC_BROWSE);
    HWND open = m_vesk.WaitFor([&](HWND h) { return h != add && ::GetWindow(h, GW_OWNER) == add; }, 10000);
    if (!open) return false;
    HWND name = testsupport::FindDescendantById(open, testids::kFileDialogNameEdit);
    if (!name) name = testsupport::FindDescendant(open, "Edit", nullptr);
    if (!name) return false;
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()), SMTO_NORMAL, 5000, &ignored);
    ::PostMessageA(open, WM_COMMAND, IDOK, 0);
    if (!WaitUntil([&] { return !::IsWindow(open) || !::IsWindowVisible(open); }, 10000)) return false;
    testsupport::WaitUntilPictureSettles(add, 300, 3000);
    testsupport::SaveScreenshot(::GetDesktopWindow(), "glimra_road_add_picture");
    CVeskRoad::Press(add, IDOK);
    return WaitUntil([&] { return !::IsWindow(add); }, 10000);
  }

  // A button's menu, seen and closed; then its command as the menu sends it.
  void MenuCommand(HWND manager, int button, UINT command, const char* shot) {
    CVeskRoad::Press(manager, button);
    HWND menu = nullptr;
    WaitUntil([&] { return (menu = ::FindWindowA("#32768", nullptr)) != nullptr && ::IsWindowVisible(menu); }, 5000);
    if (shot) testsupport::SaveScreenshot(::GetDesktopWindow(), shot);
    if (menu) ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    WaitUntil([&] { return !::IsWindow(menu) || !::IsWindowVisible(menu); }, 5000);
    ::PostMessageA(manager, WM_COMMAND, command, 0);
  }

  // A picture from disk for the manager: a copy of a built-in face.
  std::string PictureFile(int face, const std::string& name) const {
    std::string path = testsupport::OutputDir() + "\\" + name;
    ::CopyFileA((m_vesk.Folder() + "\\Face\\" + std::to_string(face) + ".gif").c_str(), path.c_str(), FALSE);
    return path;
  }

  CVeskRoad m_vesk;
  std::string m_strRecv;
};

TEST_F(GlimraRoad, AFacePickedInTheChatWindowIsSentAndComesBackMoving) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  HWND chat = OpenEcho();
  ASSERT_NE(chat, nullptr);
  HWND picker = OpenPicker(chat);
  ASSERT_NE(picker, nullptr) << "the emoticon button opens the picker";
  RECT box, tools;
  ::GetWindowRect(picker, &box);
  ::GetWindowRect(::GetParent(glimraroad::EmoticonButton(chat)), &tools);
  EXPECT_EQ(box.bottom, tools.top) << "the picker stands on the tool bar";
  glimraroad::tagPanes panes = Panes(picker);
  EXPECT_EQ(panes.Names(), std::vector<std::string>{kDefault});
  HWND grid = panes.Shown();
  ASSERT_NE(grid, nullptr);
  testsupport::WaitUntilPictureSettles(picker, 500, 5000);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "glimra_road_picker");

  // Hovering face 0 plays it in the preview, in the corner away from it.
  POINT cell = PickerCell(0), screen = cell;
  ::ClientToScreen(grid, &screen);
  ::SetCursorPos(screen.x, screen.y);
  ::PostMessageA(grid, WM_MOUSEMOVE, 0, MAKELPARAM(cell.x, cell.y));
  HWND preview = ::GetDlgItem(grid, IDC_HOVER_PREVIEW);
  RECT shown = {};
  EXPECT_TRUE(WaitUntil([&] {
    ::GetWindowRect(preview, &shown);
    return ::IsWindowVisible(preview) && shown.right - shown.left == 100;
  }, 5000)) << "the preview shows";
  EXPECT_GT(shown.left, screen.x) << "the preview stands away from the cursor";
  EXPECT_TRUE(testsupport::WaitUntilPictureMoves(preview, 4, 15000)) << "the preview plays the face";
  testsupport::SaveScreenshot(::GetDesktopWindow(), "glimra_road_picker_hover");

  // Face 5 picked: into the input, the picker gone; Enter sends it.
  EXPECT_TRUE(glimraroad::PickFace(picker, 5)) << "the picker goes";
  ASSERT_TRUE(CVeskRoad::PressEnter(chat));
  ASSERT_TRUE(WaitUntil([] { return CHistoryMsger::CountChatHistoryMsg(kOwn, kEcho) >= 2; }, 15000));
  std::vector<std::string> history = vesktest::KeptChat(kOwn, kEcho);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0], "{f5}|0") << "sent as built-in face 5";
  EXPECT_EQ(history[1], "回声：{f5}|0") << "回声 answers with it";
  HWND view = CVeskRoad::ConversationView(chat);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(testsupport::WaitUntilPictureMoves(view, 4, 15000)) << "the faces move in the conversation";
  testsupport::SaveScreenshot(chat, "glimra_road_face_sent");
  std::string said = CVeskRoad::ConversationText(chat);
  EXPECT_NE(said.find("回声：[图片]"), std::string::npos) << said;

  // The chat closed with its picker, the program ends as usual.
  ::PostMessageA(chat, WM_COMMAND, IDCANCEL, 0);
  bool ended = m_vesk.QuitFromTray();
  if (!ended) testsupport::SaveScreenshot(::GetDesktopWindow(), "glimra_road_quit_failed");
  EXPECT_TRUE(ended);
}

// 表情管理 from the picker: a new group gets a picture from disk, a second
// group is renamed, the picture moves into it; two more pictures move there
// taken with a marquee, and two are picked with Ctrl-click and deleted; the
// first group goes. The picker shows the groups at once, and
// what was saved is whole after the program was killed mid-way and after a
// restart.
TEST_F(GlimraRoad, TheManagerEditsACatalogueThatSurvivesAKillAndARestart) {
  const std::string cat = PictureFile(40, "glimra_road_cat.gif"), dog = PictureFile(41, "glimra_road_dog.gif"),
                    bird = PictureFile(42, "glimra_road_bird.gif");
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  HWND chat = OpenEcho();
  ASSERT_NE(chat, nullptr);
  HWND picker = OpenPicker(chat);
  ASSERT_NE(picker, nullptr);
  HWND manager = OpenManager(picker);
  ASSERT_NE(manager, nullptr) << "表情管理 opens the manager";
  EXPECT_EQ(Panes(manager).Names(), std::vector<std::string>{kDefault});
  testsupport::WaitUntilPictureSettles(manager, 500, 5000);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "glimra_road_manager_opened");

  // 旅行 with a picture from disk.
  ASSERT_TRUE(AddGroup(manager, "旅行"));
  ASSERT_TRUE(AddPicture(manager, cat));
  ASSERT_TRUE(WaitUntil([&] { return Catalogue().Files("旅行").size() == 1; }, 5000));
  const std::string stored = Catalogue().Files("旅行")[0];
  EXPECT_TRUE(Exists(m_strRecv + "\\Images\\" + stored)) << stored;
  testsupport::WaitUntilPictureSettles(manager, 500, 5000);
  testsupport::SaveScreenshot(manager, "glimra_road_manager");

  // Killed while a group is being added: what was saved before is whole.
  HWND dialog = OpenAddGroupDialog(manager);
  ASSERT_NE(dialog, nullptr);
  AnswerNameDialog(dialog, "半途", [] { return true; });
  m_vesk.Kill();
  tagDiskCatalogue afterKill = Catalogue();
  EXPECT_TRUE(afterKill.sound) << ReadAll(m_strRecv + "\\Recv_Info.xml");
  EXPECT_EQ(afterKill.Files("旅行"), std::vector<std::string>{stored});
  EXPECT_FALSE(Exists(m_strRecv + "\\Recv_Info.xml.bak"));

  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  chat = OpenEcho();
  ASSERT_NE(chat, nullptr);
  picker = OpenPicker(chat);
  ASSERT_NE(picker, nullptr);
  std::vector<std::string> groups = Panes(picker).Names();
  ASSERT_GE(groups.size(), 2u);
  EXPECT_EQ(groups[1], "旅行") << "the picker shows the group after the kill";
  manager = OpenManager(picker);
  ASSERT_NE(manager, nullptr);
  if (groups.size() > 2) {  // the kill came after the group was saved: it goes again
    ASSERT_TRUE(SelectGroup(manager, "半途"));
    MenuCommand(manager, IDC_MANAGER_GROUP, ID_GROUP_DELETE, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Catalogue().Names() == std::vector<std::string>{kDefault, "旅行"}; }, 5000));
  }

  // A second group, renamed through the 分组 button's menu.
  ASSERT_TRUE(AddGroup(manager, "同事"));
  MenuCommand(manager, IDC_MANAGER_GROUP, ID_GROUP_RENAME, "glimra_road_group_menu");
  HWND rename = m_vesk.WaitForTitle("修改表情分组", 10000);
  ASSERT_NE(rename, nullptr);
  ASSERT_TRUE(AnswerNameDialog(rename, "朋友", [&] { return Catalogue().Names().back() == "朋友"; }));
  EXPECT_EQ(Panes(manager).Names(), (std::vector<std::string>{kDefault, "旅行", "朋友"}));

  // The picture of 旅行 moves to 朋友 (移动到, the third group).
  ASSERT_TRUE(SelectGroup(manager, "旅行"));
  HWND grid = PaintedGrid(manager);
  POINT item = ManagerCell(grid, 0);
  SendClick(grid, item.x, item.y);
  MenuCommand(manager, IDC_MANAGER_MOVE, ID_MOVETO_FIRST + 2, "glimra_road_move_menu");
  ASSERT_TRUE(WaitUntil([&] { return Catalogue().Files("朋友").size() == 1; }, 5000));
  EXPECT_TRUE(Catalogue().Files("旅行").empty());

  // Two more pictures into 旅行, both taken with a marquee and moved to 朋友;
  // there both picked with Ctrl-click and deleted; then 旅行 goes.
  ASSERT_TRUE(AddPicture(manager, dog));
  ASSERT_TRUE(AddPicture(manager, bird));
  ASSERT_TRUE(WaitUntil([&] { return Catalogue().Files("旅行").size() == 2; }, 5000));
  grid = PaintedGrid(manager);
  POINT end = ManagerCell(grid, 1);
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), SMTO_NORMAL, 1000, &ignored);
  ::SendMessageTimeoutA(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(end.x, end.y), SMTO_NORMAL, 1000, &ignored);
  ::SendMessageTimeoutA(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(end.x + 30, end.y + 30), SMTO_NORMAL, 1000, &ignored);
  ::SendMessageTimeoutA(grid, WM_LBUTTONUP, 0, MAKELPARAM(end.x + 30, end.y + 30), SMTO_NORMAL, 1000, &ignored);
  MenuCommand(manager, IDC_MANAGER_MOVE, ID_MOVETO_FIRST + 2, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Catalogue().Files("朋友").size() == 3; }, 5000)) << "the marquee took both";
  EXPECT_TRUE(Catalogue().Files("旅行").empty());
  ASSERT_TRUE(SelectGroup(manager, "朋友"));
  grid = PaintedGrid(manager);
  for (int i : {1, 2}) {
    item = ManagerCell(grid, i);
    ::SendMessageTimeoutA(grid, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(item.x, item.y), SMTO_NORMAL,
                          1000, &ignored);
    ::SendMessageTimeoutA(grid, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(item.x, item.y), SMTO_NORMAL, 1000, &ignored);
  }
  testsupport::WaitUntilPictureSettles(manager, 300, 3000);
  testsupport::SaveScreenshot(manager, "glimra_road_manager_two_picked");
  CVeskRoad::Press(manager, IDC_MANAGER_DELETE);
  ASSERT_TRUE(WaitUntil([&] { return Catalogue().Files("朋友") == std::vector<std::string>{stored}; }, 5000))
      << ReadAll(m_strRecv + "\\Recv_Info.xml");
  ASSERT_TRUE(SelectGroup(manager, "旅行"));
  MenuCommand(manager, IDC_MANAGER_GROUP, ID_GROUP_DELETE, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Catalogue().Names() == std::vector<std::string>{kDefault, "朋友"}; }, 5000));
  testsupport::WaitUntilPictureSettles(manager, 500, 5000);
  testsupport::SaveScreenshot(manager, "glimra_road_manager_edited");

  // The picker shows the groups at once: 朋友 with its picture.
  ::PostMessageA(manager, WM_CLOSE, 0, 0);
  picker = OpenPicker(chat);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(Panes(picker).Names(), (std::vector<std::string>{kDefault, "朋友"}));
  ASSERT_TRUE(SelectGroup(picker, "朋友"));
  testsupport::WaitUntilPictureSettles(picker, 500, 5000);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "glimra_road_picker_own_group");

  // After 退出 and a new start the catalogue is as it was left.
  const tagDiskCatalogue before = Catalogue();
  ::PostMessageA(chat, WM_COMMAND, IDCANCEL, 0);
  bool ended = m_vesk.QuitFromTray();
  if (!ended) testsupport::SaveScreenshot(::GetDesktopWindow(), "glimra_road_quit_failed2");
  ASSERT_TRUE(ended);
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  EXPECT_EQ(Catalogue().Names(), before.Names());
  EXPECT_EQ(Catalogue().Files("朋友"), before.Files("朋友"));
  chat = OpenEcho();
  ASSERT_NE(chat, nullptr);
  picker = OpenPicker(chat);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(Panes(picker).Names(), (std::vector<std::string>{kDefault, "朋友"}));
}

}  // namespace
