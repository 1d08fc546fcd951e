// A new user's first roads through the real Vesk.exe under Wine: Chinese typed
// from the keyboard (key events carrying Unicode characters, as a keyboard
// layout or an input method gives them) arrives in every edit it meets, read
// back in GBK; and two accounts that log in in turn each keep their own
// settings.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "PravelResource.h"
// The settings' and the call page's speaker controls share a name; neither is used here.
#undef IDC_AV_SPEAKER
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"
#include "tolvan_resource.h"

namespace {

using vesktest::CVeskRoad;
using vesktest::WaitUntil;

#define TXT_ECHO "\xBB\xD8\xC9\xF9"  // 回声

TEST(UserRoad, ChineseTypedFromTheKeyboardArrivesInEveryEdit) {
  CVeskRoad vesk;
  ASSERT_TRUE(vesk.Start());
  HWND login = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_LOGIN_ACCOUNT) != nullptr; });
  ASSERT_NE(login, nullptr);

  // The login dialog's password box (the account box takes digits only).
  HWND password = ::GetDlgItem(login, IDC_LOGIN_PASSWORD);
  ASSERT_NE(password, nullptr);
  EXPECT_TRUE(CVeskRoad::TypeInto(password, L"\x56DE\x58F0 caf\x00E9", TXT_ECHO " caf\xA8\xA6"))
      << testsupport::ControlText(password);
  testsupport::SaveScreenshot(login, "road_typed_login");

  HWND panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(panel, nullptr);
  // The panel the user now sees holds the keyboard, not the hidden main window.
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == panel; }, 5000));
  // The panel's search box.
  HWND search = testsupport::FindDescendantById(panel, IDC_SEARCH_EDIT);
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(CVeskRoad::TypeInto(search, L"caf\x00E9 \x00FC", "caf\xA8\xA6 \xA8\xB9"))
      << testsupport::ControlText(search);
  testsupport::SaveScreenshot(panel, "road_typed_search");
  testsupport::SetText(search, "");

  // 回声's chat input, typed and through the input method's characters.
  HWND chat = vesk.OpenChatWithFirstFriend(TXT_ECHO " \xC1\xC4\xCC\xEC\xD6\xD0");  // 回声 聊天中
  ASSERT_NE(chat, nullptr);
  HWND input = CVeskRoad::InputEditor(chat);
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(CVeskRoad::TypeInto(input, L"Hello \x56DE\x58F0", "Hello " TXT_ECHO))
      << testsupport::ControlText(input);
  // Both posted, as an input method does: a sent one would overtake the posted.
  ::PostMessageA(input, WM_IME_CHAR, 0xC4E3, 1);  // 你
  ::PostMessageA(input, WM_IME_CHAR, 0xBAC3, 1);  // 好
  EXPECT_TRUE(WaitUntil([&] { return testsupport::ControlText(input) == "Hello " TXT_ECHO "\xC4\xE3\xBA\xC3"; }, 5000))
      << testsupport::ControlText(input);
  testsupport::WaitUntilPictureSettles(chat, 300, 3000);
  testsupport::SaveScreenshot(chat, "road_typed_chat");
  ::PostMessageA(chat, WM_CLOSE, 0, 0);
  // Closed before the next window opens: a chat window going away later
  // would hand the activation on and take it from the settings.
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(chat); }, 5000));

  // A field of 系统设置: the answer while away.
  CVeskRoad::Press(panel, IDC_SYSTEM_BUTTON);
  HWND system = vesk.WaitForTitle("系统设置");
  ASSERT_NE(system, nullptr);
  HWND away = ::GetDlgItem(system, IDC_SS_AWAY_TEXT);
  ASSERT_NE(away, nullptr);
  EXPECT_TRUE(CVeskRoad::TypeInto(away, L"\x6211\x4E0D\x5728", "\xCE\xD2\xB2\xBB\xD4\xDA"))  // 我不在
      << testsupport::ControlText(away);
  testsupport::SaveScreenshot(system, "road_typed_settings");
  ::PostMessageA(system, WM_COMMAND, IDCANCEL, 0);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of one setting in an account's configuration file, empty when
// the file does not name it.
std::string Setting(const std::string& folder, const char* account, const std::string& key) {
  std::string text = FileText(folder + "\\Users\\" + account + "\\Config.xml");
  size_t at = text.find("<" + key + ">");
  if (at == std::string::npos) return std::string();
  at += key.size() + 2;
  return text.substr(at, text.find('<', at) - at);
}

struct tagChoices {
  bool bold = false;
  POINT panelAt = {0, 0};
};

// What an account shows of its choices: the font bar's bold button in a chat
// window, and the panel's place.
tagChoices ShownChoices(CVeskRoad& vesk, HWND panel) {
  tagChoices shown;
  RECT r;
  ::GetWindowRect(panel, &r);
  shown.panelAt = {r.left, r.top};
  // 回声 leads both accounts' lists (on-line first).
  HWND chat = vesk.OpenChatWithFirstFriend(TXT_ECHO " \xC1\xC4\xCC\xEC\xD6\xD0");  // 回声 聊天中
  if (!chat) return shown;
  HWND tools = CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FONT);
  testsupport::Click(tools);
  HWND bold = CVeskRoad::BarControl(chat, IDC_FONT_FACE, IDC_FONT_BOLD);
  WaitUntil([&] { return bold && ::IsWindowVisible(bold); }, 5000);
  shown.bold = bold && ::SendMessageA(bold, BM_GETCHECK, 0, 0) == BST_CHECKED;
  ::PostMessageA(chat, WM_CLOSE, 0, 0);
  return shown;
}

// 10001 chooses bold, Ctrl+Enter to send, 只显示在线好友 and a place for the
// panel, then quits. 10005 logs in next (the login dialog remembers 10001):
// none of it is his. 10001 comes back to his own.
TEST(UserRoad, EachAccountKeepsItsOwnSettings) {
  CVeskRoad vesk;
  vesk.ForgetSettings("10001");
  vesk.ForgetSettings("10005");
  const std::string folder = vesk.Folder();

  ASSERT_TRUE(vesk.Start());
  HWND panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(panel, nullptr);
  ::SetWindowPos(panel, nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND chat = vesk.OpenChatWithFirstFriend(TXT_ECHO " \xC1\xC4\xCC\xEC\xD6\xD0");  // 回声 聊天中
  ASSERT_NE(chat, nullptr);
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FONT));
  HWND bold = CVeskRoad::BarControl(chat, IDC_FONT_FACE, IDC_FONT_BOLD);
  ASSERT_TRUE(WaitUntil([&] { return bold && ::IsWindowVisible(bold); }, 5000));
  testsupport::Click(bold);
  ::PostMessageA(chat, WM_COMMAND, ID_SENDKEY_CTRL_ENTER, 0);
  HWND friends = testsupport::FindDescendantById(panel, IDC_FRIEND_TREE);
  ASSERT_NE(friends, nullptr);
  ::PostMessageA(::GetParent(friends), WM_COMMAND, 0x80BC, 0);  // 只显示在线好友
  ::PostMessageA(chat, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vesk.QuitFromTray(20000));
  EXPECT_EQ(Setting(folder, "10001", "Chat.FontBold"), "1");
  EXPECT_EQ(Setting(folder, "10001", "Chat.mbyTCSendShotCutStyle"), "2");
  EXPECT_EQ(Setting(folder, "10001", "Style.mbOnlyOnlineUser"), "1");
  EXPECT_EQ(Setting(folder, "10001", "Style.mlMainFormLeft"), "37");

  // 10005 after 10001, with the login settings 10001 left.
  ASSERT_TRUE(vesk.Start(true));
  panel = vesk.LogIn("10005", "demo");
  ASSERT_NE(panel, nullptr);
  tagChoices other = ShownChoices(vesk, panel);
  EXPECT_FALSE(other.bold) << "10001's bold";
  EXPECT_NE(other.panelAt.x, 37) << "10001's panel place";
  ASSERT_TRUE(vesk.QuitFromTray(20000));
  EXPECT_NE(Setting(folder, "10005", "Chat.FontBold"), "1");
  EXPECT_NE(Setting(folder, "10005", "Chat.mbyTCSendShotCutStyle"), "2");
  EXPECT_NE(Setting(folder, "10005", "Style.mbOnlyOnlineUser"), "1");
  EXPECT_NE(Setting(folder, "10005", "Style.mlMainFormLeft"), "37");

  // 10001 again, after 10005: his own choices, and none of 10005's.
  ASSERT_TRUE(vesk.Start(true));
  panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(panel, nullptr);
  tagChoices own = ShownChoices(vesk, panel);
  EXPECT_TRUE(own.bold);
  EXPECT_EQ(own.panelAt.x, 37);
  EXPECT_EQ(own.panelAt.y, 41);
  ASSERT_TRUE(vesk.QuitFromTray(20000));
  EXPECT_EQ(Setting(folder, "10001", "Chat.FontBold"), "1");
  EXPECT_EQ(Setting(folder, "10001", "Chat.mbyTCSendShotCutStyle"), "2");
  EXPECT_EQ(Setting(folder, "10001", "Style.mbOnlyOnlineUser"), "1");
}

}  // namespace
