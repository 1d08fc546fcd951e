// Every window of the real Vesk.exe under Wine, opened as a user opens it
// (a video call's page in a call between two of them through the service
// program, with the tests' camera),
// has its layout checked: every caption fits its control in the control's
// own font, no two controls lie on each other (but a group box around what
// it groups), nothing reaches out of its window nor a window out of the
// screen, what controls draw themselves (tree rows, appraisal tags, list
// headings, a caption beside an arrow) fits, lies within the control and
// does not overlap, and a dialog opens over the window it was opened from
// (of the system's own dialogs, only the place). A screenshot of each
// window is kept in the test output ("screenshots/layout_*.png") for a
// person to look at.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "LayoutProbe.h"
#include "SharedClientsHelpers.h"
#include "ScreenPixels.h"
#include "TestOutput.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"
#include "res/group_resource.h"
#include "social_resource.h"
#include "tolvan_resource.h"

namespace {

using testsupport::FindDescendantById;
using testsupport::GetText;
using vesktest::CVeskRoad;
using vesktest::WaitUntil;

const DWORD kWait = 20000;
// What the emoticon manager's tab strip posts when the tab after the last is
// clicked: a new group is asked for (WM_GROUPTAB_CHANGED, lParam -1).
const UINT kGroupTabChanged = WM_USER + 100;
// The system colour dialog's red box (COLOR_RED of the common dialogs).
const int kColourDialogRed = 706;
const DWORD kCallWait = 30000;  // two clients and the service on a busy machine
const char kEchoChat[] = "回声 聊天中";

std::string Lines(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += "\n  " + p;
  return all;
}

// Where a control of top draws a text of its own (a tree's row ...), in the
// control's client coordinates; false while it draws none that holds text.
bool DrawnPlace(HWND top, int controlId, const std::string& text, RECT& place) {
  std::vector<layoutcheck::tagWindow> windows;
  if (!vesktest::DescribeWindow(top, windows)) return false;
  for (const layoutcheck::tagWindow& w : windows)
    for (const layoutcheck::tagPart& p : w.parts)
      if (w.id == controlId && p.text.find(text) != std::string::npos) {
        place = RECT{p.x, p.y, p.x + p.w, p.y + p.h};
        return true;
      }
  return false;
}

// A double click at a point of a window's client area, as the mouse gives it.
void DoubleClick(HWND window, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  ::PostMessageA(window, WM_LBUTTONUP, 0, where);
  ::PostMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
  ::PostMessageA(window, WM_LBUTTONUP, 0, where);
}

// The chat window's information page: of its document views (child 1002 of
// the view windows), the one on the right, in the side panel.
HWND InformationView(HWND chat) {
  struct tagBest {
    HWND view = nullptr;
    LONG left = 0;
  } best;
  ::EnumChildWindows(chat, [](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* b = reinterpret_cast<tagBest*>(p);
    RECT r;
    if (::GetDlgCtrlID(h) != 1002 || !::IsWindowVisible(h) || testsupport::GetClassNameOf(h) == "RichEdit20A" ||
        !::GetWindowRect(h, &r))
      return TRUE;
    if (!b->view || r.left > b->left) *b = tagBest{h, r.left};
    return TRUE;
  }, reinterpret_cast<LPARAM>(&best));
  return best.view;
}

// Where the information page shows its last link (查看全部评价 closes the
// page), in the view's client coordinates: the lowest underline drawn in the
// links' colour, as the screen shows it; false while none shows.
bool LastLinkOfPage(HWND view, POINT& at) {
  const uint32_t kLink = 0x0000CC;  // the document views' link colour, RGB(0, 0, 204)
  RECT client;
  if (!view || !::GetClientRect(view, &client)) return false;
  POINT origin = {0, 0};
  ::ClientToScreen(view, &origin);
  RECT area = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  std::vector<uint32_t> pixels = testsupport::ReadScreen(area);
  const int width = client.right;
  for (int y = client.bottom - 1; y >= 0 && !pixels.empty(); --y) {
    int run = 0;
    for (int x = 0; x < width; ++x) {
      run = (pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == kLink ? run + 1 : 0;
      if (run == 24) {  // an underline, not a stroke of a letter
        at = POINT{x - run / 2, y - 4};
        return true;
      }
    }
  }
  return false;
}

// Whether a dialog is centred on the window it was opened from (a few
// pixels either way), as the class library places a dialog whose template
// gives no place of its own.
bool CentredOn(HWND dialog, HWND owner) {
  RECT a, b;
  if (!dialog || !owner || !::GetWindowRect(dialog, &a) || !::GetWindowRect(owner, &b)) return false;
  return std::abs((a.left + a.right) - (b.left + b.right)) <= 8 && std::abs((a.top + a.bottom) - (b.top + b.bottom)) <= 8;
}

// The faults of the windows checked, told at the end of a test.
class CLayoutFaults {
 public:
  ~CLayoutFaults() { EXPECT_TRUE(m_problems.empty()) << m_problems.size() << " faults:" << Lines(m_problems); }
  // Checks a window of the program; a window the system runs (a file
  // dialog, a message box) through via, a window of the program's own; one
  // that has no owner against the window it was opened from.
  void Check(HWND window, const std::string& name, HWND via = nullptr, HWND openedFrom = nullptr) {
    if (!window) {
      m_problems.push_back(name + ": the window did not open");
      return;
    }
    Add(vesktest::CheckWindowLayout(window, name, via, openedFrom));
  }
  // Checks the place of one of the system's own dialogs.
  void CheckPlace(HWND window, const std::string& name, HWND openedFrom) {
    if (!window) {
      m_problems.push_back(name + ": the window did not open");
      return;
    }
    Add(vesktest::CheckSystemDialogPlace(window, name, openedFrom));
  }
  void Add(const std::vector<std::string>& found) { m_problems.insert(m_problems.end(), found.begin(), found.end()); }

 private:
  std::vector<std::string> m_problems;
};

class LayoutGallery : public ::testing::Test {
 protected:
  void SetUp() override {
    vesktest::EnableLayoutProbe();
    _putenv("VESK_CORVAN_SCRIPT=");
    _putenv("VESK_CORVAN_CAPTURE=");
  }
  void Check(HWND window, const std::string& name, HWND via = nullptr, HWND openedFrom = nullptr) {
    faults.Check(window, name, via, openedFrom);
  }
  HWND Title(const char* title) { return vesk.WaitForTitle(title, kWait); }
  void Close(HWND window) {
    if (!window) return;
    ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    WaitUntil([&] { return !::IsWindowVisible(window); }, kWait);
  }
  HWND LogIn() {
    if (!vesk.Start()) return nullptr;
    return vesk.LogIn("10001", "demo");
  }

  CVeskRoad vesk;
  CLayoutFaults faults;
};

TEST_F(LayoutGallery, TheLoginDialogAndItsDialogs) {
  ASSERT_TRUE(vesk.Start());
  HWND login = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_LOGIN_ACCOUNT) != nullptr; });
  Check(login, "login");
  CVeskRoad::Press(login, IDC_LOGIN_NETSET);
  HWND servers = Title("服务器配置");
  Check(servers, "login_servers");
  Close(servers);
  CVeskRoad::Press(login, IDC_LOGIN_SOFTKEY);
  HWND keyboard = vesk.WaitFor([&](HWND h) { return h != login && ::GetWindow(h, GW_OWNER) == login; }, kWait);
  Check(keyboard, "login_keyboard");
}

TEST_F(LayoutGallery, ThePanelAndItsDialogs) {
  HWND panel = LogIn();
  ASSERT_NE(panel, nullptr);
  Check(panel, "panel");
  testsupport::Click(FindDescendantById(panel, IDC_TAB_GROUPS));
  Check(panel, "panel_groups");
  testsupport::Click(FindDescendantById(panel, IDC_TAB_RECENT));
  Check(panel, "panel_recent");
  testsupport::Click(FindDescendantById(panel, IDC_TAB_FRIENDS));

  CVeskRoad::Press(panel, IDC_MAIN_MENU);
  HWND menu = Title("主菜单");
  Check(menu, "main_menu");
  if (menu) {
    ::PostMessageA(::GetDlgItem(menu, IDC_MENU_SYSTEM), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    HWND system = Title("系统设置");
    Check(system, "system_settings");
    Close(system);
  }
  CVeskRoad::Press(panel, IDC_PERSONAL_BUTTON);
  HWND personal = Title("个人资料");
  Check(personal, "personal_information");
  if (personal) {
    CVeskRoad::Press(personal, testids::kProfileFaceButton);
    HWND faces = Title("更换头像");
    Check(faces, "face_chooser");
    Close(faces);
    Close(personal);
  }
  CVeskRoad::Press(panel, IDC_MESSAGE_BUTTON);
  HWND manager = Title("消息管理器");
  Check(manager, "message_manager");
  if (manager) ::PostMessageA(manager, WM_CLOSE, 0, 0);
  CVeskRoad::Press(panel, IDC_MAP_BUTTON);
  HWND map = Title("Vesk雷达搜索");
  Check(map, "map");
  CVeskRoad::Press(panel, IDC_MAP_BUTTON);
  CVeskRoad::Press(panel, IDC_COLOR_BUTTON);
  HWND colours = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_LIGHT_SLIDER) != nullptr; }, kWait);
  Check(colours, "colours");
  if (colours) ::PostMessageA(colours, WM_CLOSE, 0, 0);
  ::SendMessageA(::GetDlgItem(panel, IDC_SEARCH_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1000"));
  HWND drop = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_SEARCH_TREE) != nullptr; }, kWait);
  Check(drop, "search");
  ::SendMessageA(::GetDlgItem(panel, IDC_SEARCH_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  ::PostMessageA(::GetParent(FindDescendantById(panel, IDC_FRIEND_TREE)), WM_COMMAND, 0x8094, 0);  // 新建分组
  HWND newGroup = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_MODIFY_EDIT) && ::GetDlgItem(h, IDOK); }, kWait);
  Check(newGroup, "new_friend_group");
  Close(newGroup);
}

// The titles of the program's windows on show, for a failure's message.
std::string ShownTitles(DWORD pid) {
  struct tagList {
    DWORD pid;
    std::string titles;
  } list = {pid, ""};
  ::EnumWindows([](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* l = reinterpret_cast<tagList*>(p);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(h, &owner);
    char title[128] = {};
    if (owner == l->pid && ::IsWindowVisible(h) && ::GetWindowTextA(h, title, sizeof title) > 0)
      l->titles += std::string("[") + title + "]";
    return TRUE;
  }, reinterpret_cast<LPARAM>(&list));
  return list.titles;
}

TEST_F(LayoutGallery, TheFindWizard) {
  HWND panel = LogIn();
  ASSERT_NE(panel, nullptr);
  CVeskRoad::Press(panel, IDC_FIND_BUTTON);
  HWND wizard = Title("查找联系人/群");
  ASSERT_NE(wizard, nullptr);
  Check(wizard, "find_users");
  HWND byId = FindDescendantById(wizard, IDC_BASE_BY_ID);
  if (byId) ::SendMessageA(byId, BM_CLICK, 0, 0);
  ::SendMessageA(FindDescendantById(wizard, IDC_BASE_ID), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("800007"));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  HWND results = nullptr;
  WaitUntil([&] {
    results = CVeskRoad::VisibleControl(wizard, IDC_RESULT_LIST);
    return results && ListView_GetItemCount(results) == 1;
  }, kWait);
  Check(wizard, "find_user_results");
  if (results) {
    ::PostMessageA(results, WM_KEYDOWN, VK_HOME, 0);
    WaitUntil([&] { return ListView_GetSelectedCount(results) == 1; }, kWait);
    CVeskRoad::Press(wizard, IDC_FIND_STEP);  // 加为好友: he asks for a text
    HWND ask = vesk.WaitFor([&](HWND h) { return h != wizard && h != panel && GetText(h).find("好友") != std::string::npos; },
                            kWait);
    Check(ask, "add_friend");
    Close(ask);
  }
  // The closed wizard is made anew for the group page: until it is hidden
  // its title would find the old window, which the new one then replaces.
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(wizard); }, kWait));

  ::PostMessageA(::GetParent(FindDescendantById(panel, IDC_FRIEND_TREE)), WM_COMMAND, 0x80BA, 0);  // 查找群
  wizard = Title("查找联系人/群");
  ASSERT_NE(wizard, nullptr);
  HWND condition = nullptr;
  WaitUntil([&] { return (condition = CVeskRoad::VisibleControl(wizard, IDC_BEVY_CONDITION)) != nullptr; }, kWait);
  if (condition) ::SendMessageA(condition, BM_CLICK, 0, 0);
  Check(wizard, "find_groups");
  CVeskRoad::Press(CVeskRoad::VisibleControl(wizard, IDC_BEVY_CREATE) ? ::GetParent(CVeskRoad::VisibleControl(wizard, IDC_BEVY_CREATE)) : wizard,
                   IDC_BEVY_CREATE);
  WaitUntil([&] { return CVeskRoad::VisibleControl(wizard, 1090) != nullptr && !CVeskRoad::VisibleControl(wizard, IDC_BEVY_NUMBER); },
            kWait);
  Check(wizard, "create_group_category");
  ASSERT_TRUE(CVeskRoad::ChooseGroupCategory(wizard, 1090));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  HWND name = nullptr;
  WaitUntil([&] { return (name = CVeskRoad::VisibleControl(wizard, IDC_SET_NAME)) != nullptr; }, kWait);
  Check(wizard, "create_group_settings");
  ASSERT_NE(name, nullptr);

  // 确定 creates the group: its notice slides up above the tray. The mouse
  // follows it there, as a user's reaching for it, so that it stays.
  // The pop-up exists, hidden below the screen, from the start: its one
  // control is its text.
  HWND tip = testsupport::WaitForProcessWindow(vesk.Pid(), [](HWND h) {
    HWND text = ::GetDlgItem(h, IDC_SYS_TIP_TEXT);
    return text && ::GetWindow(h, GW_CHILD) == text && !::GetWindow(text, GW_HWNDNEXT);
  }, kWait, vesk.Process());
  ASSERT_NE(tip, nullptr);
  // The user search brought a friend request a moment later: its notice
  // comes first, so that it cannot take the place of the group's.
  char text[256] = {};
  EXPECT_TRUE(WaitUntil([&] {
    ::GetDlgItemTextA(tip, IDC_SYS_TIP_TEXT, text, sizeof text);
    return std::strstr(text, "请求您添加好友") != nullptr;
  }, kWait)) << "no notice of the friend request: the pop-up says \"" << text << "\"";
  ::SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("画廊小组"));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  LONG lastTop = LONG_MIN;
  int still = 0;
  EXPECT_TRUE(WaitUntil([&] {
    RECT r;
    ::GetDlgItemTextA(tip, IDC_SYS_TIP_TEXT, text, sizeof text);
    if (!::IsWindowVisible(tip) || !::GetWindowRect(tip, &r)) return false;
    // The notice of the group, not an earlier one still up or on its way out.
    if (!std::strstr(text, "创建群成功")) return false;
    const LONG bottom = std::min<LONG>(r.bottom, ::GetSystemMetrics(SM_CYSCREEN));
    if (r.top < bottom) ::SetCursorPos((r.left + r.right) / 2, (r.top + bottom) / 2);
    still = r.top == lastTop && r.top < ::GetSystemMetrics(SM_CYSCREEN) ? still + 1 : 0;
    lastTop = r.top;
    return still >= 5;  // it has stopped rising for half a second
  }, kWait)) << "the notice of the new group did not show: the pop-up says \"" << text << "\", "
              << (::IsWindowVisible(tip) ? "on show" : "hidden") << ", top " << lastTop << "; on show: " << ShownTitles(vesk.Pid());
  Check(tip, "tray_notice");
  ::SetCursorPos(0, 0);
  // The tray opens the newest notice: 消息提示 tells of the new group.
  vesk.OpenTrayNotice();
  HWND told = vesk.WaitFor([](HWND h) {
    return testsupport::GetText(h) == "消息提示" && testsupport::GetText(::GetDlgItem(h, IDC_TIP_TEXT)) == "创建群成功";
  }, kWait);
  Check(told, "group_created_notice");
  if (told) ::PostMessageA(told, WM_COMMAND, IDOK, 0);
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
}

TEST_F(LayoutGallery, TheChatWindowAndItsPages) {
  HWND panel = LogIn();
  ASSERT_NE(panel, nullptr);
  HWND chat = vesk.OpenChatWithFirstFriend(kEchoChat);
  ASSERT_NE(chat, nullptr);
  Check(chat, "chat");
  // The picker first, while nothing else comes to the chat window (it hides
  // when another window takes the activation).
  HWND emoticons = CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_EMOTICON);
  if (emoticons) CVeskRoad::Press(::GetParent(emoticons), IDC_TOOL_EMOTICON);
  HWND picker = vesk.WaitFor([](HWND h) { return ::IsWindowVisible(h) && ::GetDlgItem(h, testids::kPickerManage); }, kWait);
  Check(picker, "emoticon_picker");
  if (picker) ::ShowWindow(picker, SW_HIDE);
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FONT));
  WaitUntil([&] { return ::IsWindowVisible(CVeskRoad::BarControl(chat, IDC_FONT_FACE, IDC_FONT_BOLD)) != FALSE; }, kWait);
  Check(chat, "chat_font_bar");
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FONT));

  // 查看全部评价 at the foot of the friend's information page: the appraisal
  // dialog (while the side panel shows that page).
  ::SetWindowPos(chat, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  HWND info = InformationView(chat);
  POINT link = {};
  ASSERT_TRUE(WaitUntil([&] { return LastLinkOfPage(info, link); }, kWait)) << "the page shows no link";
  const LPARAM where = MAKELPARAM(link.x, link.y);
  ::PostMessageA(info, WM_LBUTTONDOWN, MK_LBUTTON, where);
  ::PostMessageA(info, WM_LBUTTONUP, 0, where);
  HWND appraisal = Title("好友评价");
  Check(appraisal, "appraisal");
  Close(appraisal);
  ASSERT_TRUE(CVeskRoad::Send(chat, "你好"));
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_HISTORY));
  WaitUntil([&] { return ::IsWindowVisible(FindDescendantById(chat, IDC_HISTORY_PAGE_LABEL)) != FALSE; }, kWait);
  Check(chat, "chat_history");
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_HISTORY));

  // 回声's demo file offered: the file page.
  ASSERT_TRUE(CVeskRoad::Send(chat, "文件"));
  WaitUntil([&] { return CVeskRoad::VisibleControl(chat, IDC_FILE_NAME) != nullptr; }, kWait);
  Check(chat, "chat_file_page");

  // A voice call: 回声 takes it.
  CVeskRoad::Press(chat, IDC_CHAT_AUDIO);
  WaitUntil([&] { return CVeskRoad::VisibleControl(chat, IDC_AV_HANG_UP) != nullptr; }, kWait);
  Check(chat, "chat_voice_call");
  CVeskRoad::Press(::GetParent(CVeskRoad::VisibleControl(chat, IDC_AV_HANG_UP)), IDC_AV_HANG_UP);
}

// The windows that open over a chat window: the font bar's colour dialog
// (the system's: only its place is ours), the emoticon manager from the
// picker's 表情管理 link, and the manager's 添加分组 and 添加表情 dialogs.
// A group made here is gone again at the end.
TEST_F(LayoutGallery, TheEmoticonManagerAndTheColourDialog) {
  const std::string catalogue = vesk.Folder() + "\\Users\\10001\\Recv";
  testsupport::RemoveTree(catalogue);
  struct tagCleanUp {
    std::string folder;
    ~tagCleanUp() { testsupport::RemoveTree(folder); }
  } cleanUp{catalogue};
  HWND panel = LogIn();
  ASSERT_NE(panel, nullptr);
  HWND chat = vesk.OpenChatWithFirstFriend(kEchoChat);
  ASSERT_NE(chat, nullptr);

  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FONT));
  HWND colourButton = CVeskRoad::BarControl(chat, IDC_FONT_FACE, IDC_FONT_COLOUR);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(colourButton) != FALSE; }, kWait));
  CVeskRoad::Press(::GetParent(colourButton), IDC_FONT_COLOUR);
  HWND colours = vesk.WaitFor([&](HWND h) { return ::GetDlgItem(h, kColourDialogRed) && ::GetDlgItem(h, IDOK); }, kWait);
  faults.CheckPlace(colours, "font_colour", chat);
  if (colours) ::PostMessageA(colours, WM_COMMAND, IDCANCEL, 0);
  WaitUntil([&] { return !::IsWindow(colours); }, kWait);
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FONT));

  HWND emoticons = CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_EMOTICON);
  ASSERT_NE(emoticons, nullptr);
  CVeskRoad::Press(::GetParent(emoticons), IDC_TOOL_EMOTICON);
  HWND picker = vesk.WaitFor([](HWND h) { return ::IsWindowVisible(h) && ::GetDlgItem(h, testids::kPickerManage); }, kWait);
  ASSERT_NE(picker, nullptr);
  HWND link = ::GetDlgItem(picker, testids::kPickerManage);
  ::PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::PostMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  HWND manager = Title("表情管理器");
  Check(manager, "emoticon_manager", nullptr, chat);
  ASSERT_NE(manager, nullptr);
  // The tab after the last one (as a click on it does) asks for a new group.
  ::PostMessageA(manager, kGroupTabChanged, 0, -1);
  HWND group = Title("添加分组");
  Check(group, "emoticon_add_group", nullptr, manager);
  EXPECT_TRUE(CentredOn(group, manager)) << "添加分组 is not centred on the manager";
  ASSERT_NE(group, nullptr);
  ::SendMessageA(::GetDlgItem(group, testids::kGroupNameEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("画廊"));
  CVeskRoad::Press(group, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(group) || !::IsWindowVisible(group); }, kWait));
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(manager) != FALSE; }, kWait));
  // 添加 adds to the new group once it is the current one: pressed again,
  // while no dialog runs, until it asks for a picture.
  HWND add = nullptr;
  WaitUntil([&] {
    if (::IsWindowEnabled(manager)) CVeskRoad::Press(manager, testids::kManagerAdd);
    return (add = vesk.WaitForTitle("添加表情", 1000)) != nullptr;
  }, kWait);
  Check(add, "emoticon_add_picture", nullptr, manager);
  EXPECT_TRUE(CentredOn(add, manager)) << "添加表情 is not centred on the manager";
  Close(add);
  ::PostMessageA(manager, WM_CLOSE, 0, 0);
}

TEST_F(LayoutGallery, TheGroupChatWindow) {
  HWND panel = LogIn();
  ASSERT_NE(panel, nullptr);
  testsupport::Click(FindDescendantById(panel, IDC_TAB_GROUPS));
  HWND tree = FindDescendantById(panel, IDC_GROUP_TREE);
  RECT row = {};
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(tree) && DrawnPlace(panel, IDC_GROUP_TREE, "维斯演示群", row); },
                        kWait));
  DoubleClick(tree, POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
  HWND group = vesk.WaitFor([](HWND h) {
    HWND members = FindDescendantById(h, IDC_COMMENT_MEMBER_LIST);
    return GetText(h) == "维斯演示群" && members && ::SendMessageA(members, LB_GETCOUNT, 0, 0) > 0;
  }, kWait);
  Check(group, "group_chat");
}

// The message manager's 导出记录 and 导入记录 of the talk with 回声: the
// save dialog, the confirmation, the open dialog and the result, each a
// window the system draws for the manager.
TEST_F(LayoutGallery, TheHistoryExportAndImport) {
  HWND panel = LogIn();
  ASSERT_NE(panel, nullptr);
  HWND chat = vesk.OpenChatWithFirstFriend(kEchoChat);
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(CVeskRoad::Send(chat, "你好"));
  ASSERT_TRUE(WaitUntil([&] { return CVeskRoad::ConversationText(chat).find("回声：你好") != std::string::npos; }, kWait));
  Close(chat);

  CVeskRoad::Press(panel, IDC_MESSAGE_BUTTON);
  HWND manager = Title("消息管理器");
  ASSERT_NE(manager, nullptr);
  HWND tree = ::GetDlgItem(manager, IDC_MSG_TREE);
  ::PostMessageA(tree, WM_KEYDOWN, VK_HOME, 0);
  ASSERT_TRUE(WaitUntil([&] { return TreeView_GetSelection(tree) != nullptr; }, kWait));
  const std::string backup = testoutput::Path("layout_history.imbf");
  ::DeleteFileA(backup.c_str());
  // The system's windows the manager opens, by what they hold.
  auto messageBox = [&] {
    return vesk.WaitFor([&](HWND h) {
      return ::GetWindow(h, GW_OWNER) == manager && ::GetDlgItem(h, testids::kMessageBoxText) &&
             !::GetDlgItem(h, testids::kFileDialogNameCombo) && !::GetDlgItem(h, testids::kFileDialogNameEdit);
    }, kWait);
  };
  auto fileDialog = [&] {
    return vesk.WaitFor([&](HWND h) {
      return ::GetWindow(h, GW_OWNER) == manager &&
             (::GetDlgItem(h, testids::kFileDialogNameCombo) || ::GetDlgItem(h, testids::kFileDialogNameEdit));
    }, kWait);
  };

  // 导出记录 into the file, then 导入记录 from it: each asks for the file in
  // the system's dialog, then tells what it did in a message box.
  const struct {
    int button;
    const char *dialog, *result;
  } steps[] = {{IDC_MSG_EXPORT, "history_export", "history_exported"},
               {IDC_MSG_IMPORT, "history_import", "history_imported"}};
  for (const auto& step : steps) {
    CVeskRoad::Press(manager, step.button);
    HWND dialog = fileDialog();
    Check(dialog, step.dialog, manager);
    ASSERT_NE(dialog, nullptr) << step.dialog;
    HWND name = ::GetDlgItem(dialog, testids::kFileDialogNameCombo);
    if (!name) name = ::GetDlgItem(dialog, testids::kFileDialogNameEdit);
    ::SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(backup.c_str()));
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    HWND box = messageBox();
    Check(box, step.result, manager);
    ASSERT_NE(box, nullptr) << step.result;
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, kWait));
    EXPECT_NE(::GetFileAttributesA(backup.c_str()), INVALID_FILE_ATTRIBUTES) << backup;
  }
  ::PostMessageA(manager, WM_CLOSE, 0, 0);
}

// 小维 (10001) and 小斯 (10005), friends of each other, on the service program.
const char kTwoFriends[] =
    SHARED_LOGIN_10001
    "nickname=小维\nface=1\ngroups=我的好友\nfriend=10005,我的好友,\n"
    SHARED_LOGIN_10005
    "nickname=小斯\nface=9\ngroups=我的好友\nfriend=10001,我的好友,\n";

// Whether the screen shows a picture of several colours (the camera's bars)
// across the middle of the video page's view that lies where the page
// places the picture of that id: the picture itself, or the window the
// protocol core draws into over it, whichever shows.
bool ShowsPicture(HWND chat, int picture) {
  HWND hangUp = CVeskRoad::VisibleControl(chat, IDC_AV_HANG_UP);
  RECT place;
  if (!hangUp || !::GetClientRect(::GetDlgItem(::GetParent(hangUp), picture), &place)) return false;
  struct tagFind {
    LONG width, height;
    HWND found;
  } find = {place.right, place.bottom, nullptr};
  ::EnumChildWindows(::GetParent(hangUp), [](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* f = reinterpret_cast<tagFind*>(p);
    RECT rc;
    if (!::IsWindowVisible(h) || !::GetClientRect(h, &rc) || rc.right != f->width || rc.bottom != f->height) return TRUE;
    f->found = h;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&find));
  RECT rc;
  if (!find.found || !::GetWindowRect(find.found, &rc)) return false;
  RECT line = {rc.left, (rc.top + rc.bottom) / 2, rc.right, (rc.top + rc.bottom) / 2 + 1};
  std::vector<uint32_t> colours;
  for (uint32_t c : testsupport::ReadScreen(line)) {
    const uint32_t coarse = c & 0xC0C0C0;  // bars, not the noise of a coder
    if (std::find(colours.begin(), colours.end(), coarse) == colours.end()) colours.push_back(coarse);
  }
  return colours.size() >= 4;
}

// The video page in a call between two real clients, each with a sound
// server of its own (the test runs beside them) and the test camera: 小维
// calls 小斯 with the chat window's 视频聊天, 小斯's page rings and is
// checked, 小斯 accepts, and once both of 小维's views show the camera's
// picture (his own and 小斯's) 小维's page is checked.
class LayoutGalleryOfACall : public sharedtest::CTwoClientsTest {
 protected:
  void SetUp() override {
    vesktest::EnableLayoutProbe();
    const char* launchA = std::getenv("VESK_LAUNCH_A");
    const char* launchB = std::getenv("VESK_LAUNCH_B");
    OpenRun("layout_video_call", kTwoFriends, launchA ? launchA : "", launchB ? launchB : "");
  }
  CLayoutFaults faults;
};

TEST_F(LayoutGalleryOfACall, TheVideoPageOfACall) {
  ::PostMessageA(chatA, WM_COMMAND, MAKEWPARAM(IDC_CHAT_VIDEO, BN_CLICKED), LPARAM(::GetDlgItem(chatA, IDC_CHAT_VIDEO)));
  ASSERT_TRUE(WaitUntil([&] { return CVeskRoad::VisibleControl(chatA, IDC_AV_HANG_UP) != nullptr; }, kCallWait))
      << "no video page at the caller";
  HWND chatB = sharedtest::ChatWindow(b, "小维 聊天中", kCallWait);
  ASSERT_NE(chatB, nullptr) << "the call did not open 小斯's chat window";
  // The two clients share one desktop: the second one's window opens apart
  // from the first one's, not exactly over it.
  RECT placeA, placeB;
  ASSERT_TRUE(::GetWindowRect(chatA, &placeA) && ::GetWindowRect(chatB, &placeB));
  EXPECT_FALSE(placeA.left == placeB.left && placeA.top == placeB.top)
      << "both chat windows opened at " << placeA.left << "," << placeA.top;
  HWND accept = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (accept = CVeskRoad::VisibleControl(chatB, IDC_AV_ACCEPT)) != nullptr; }, kCallWait))
      << "小斯's video page does not ring";
  ::SetWindowPos(chatB, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  faults.Check(chatB, "chat_video_ringing");
  testsupport::Click(accept);
  // 小维's window comes up over 小斯's.
  ASSERT_TRUE(WaitUntil([&] { return CVeskRoad::VisibleControl(chatB, IDC_AV_HANG_UP) != nullptr; }, kCallWait));
  ::SetWindowPos(chatA, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  auto showsBothPictures = [&](HWND chat) {
    return WaitUntil([&] { return ShowsPicture(chat, IDC_AV_LARGE) && ShowsPicture(chat, IDC_AV_SMALL); }, kCallWait);
  };
  EXPECT_TRUE(showsBothPictures(chatA)) << "the video page's views stay dark";
  faults.Check(chatA, "chat_video_call");
  // The check's picture is taken right after a redraw, which empties the
  // views until their next frames: the picture kept shows them running.
  EXPECT_TRUE(showsBothPictures(chatA)) << "the video page's views went dark";
  testsupport::SaveScreenshot(chatA, "layout_chat_video_call", false);
  if (HWND hangUp = CVeskRoad::VisibleControl(chatA, IDC_AV_HANG_UP)) testsupport::Click(hangUp);
  EXPECT_TRUE(WaitUntil([&] { return !CVeskRoad::VisibleControl(chatA, IDC_AV_HANG_UP); }, kCallWait));
}

}  // namespace
