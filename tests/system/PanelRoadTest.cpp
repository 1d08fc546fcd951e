// The real Vesk.exe under Wine, logged in with a demo account: the version
// check against a loopback update server starts the updater, its advert list
// fills the advert line, the main panel's buttons open the main menu, the
// settings dialogs, the map window, the colour pop-up and the search
// drop-down, and 退出 logs off, saves the configuration and ends the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ControlIds.h"
#include "LoopbackWebServer.h"
#include "PravelResource.h"
#include "ScreenPixels.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"
#include "social_resource.h"

namespace {

using testsupport::GetText;
using testsupport::SaveScreenshot;

const char kAdvertText[] = "维斯新版本已发布";
const char kTabCaption[] = "游戏";
// A picture advert: a red GIF of 4 by 4 pixels.
const unsigned char kRedGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0xf0, 0x00,
                                 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00,
                                 0x00, 0x02, 0x04, 0x84, 0x8f, 0x09, 0x05, 0x00, 0x3b};
const char kAdvertPicture[] = "road_advert.gif";

// The update server's files: "/Upload/Ver.XML", "/Upload/advertise.xml" (a
// text advert for the panel's line and a picture advert for the chat
// windows), "/Upload/TAB.XML" and the picture; 404 for the rest.
void ServeUpdates(testsupport::CLoopbackWebServer& server, const std::string& version) {
  const std::string port = std::to_string(server.Port());
  server.SetFile("/Upload/Ver.XML", "<xml><version " + version + "/></xml>");
  server.SetFile("/Upload/advertise.xml",
                 std::string("<xml><advert place=\"3\" name=\"news\" text=\"") + kAdvertText +
                     "\" kind=\"0\"/><advert place=\"3\" name=\"pic\" picture=\"127.0.0.1:" + port + "/Upload/" +
                     kAdvertPicture + "\" kind=\"1\"/></xml>");
  server.SetFile("/Upload/TAB.XML", std::string("<xml><tab level=\"0\" caption=\"") + kTabCaption +
                                        "\" url=\"127.0.0.1/game\" own=\"0\" image=\"\"/></xml>");
  server.SetFile(std::string("/Upload/") + kAdvertPicture,
                 std::string(reinterpret_cast<const char*>(kRedGif), sizeof kRedGif));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using vesktest::CVeskRoad;

TEST(PanelRoad, UpdaterButtonsMenusSettingsAndQuit) {
  std::string folder = testsupport::ProgramFolder();
  testsupport::CLoopbackWebServer server({});
  ServeUpdates(server, "major=\"1\" minor=\"5\" text=\"1.5.0\"");
  std::string urls = folder + "\\Urls.ini";
  std::string port = std::to_string(server.Port());
  ::WritePrivateProfileStringA("Web", "Download", ("127.0.0.1:" + port).c_str(), urls.c_str());
  ::WritePrivateProfileStringA("Web", "Home", ("http://127.0.0.1:" + port + "/").c_str(), urls.c_str());
  // A service with a web site: groups are created on its page.
  ::WritePrivateProfileStringA("Web", "Site", ("http://127.0.0.1:" + port).c_str(), urls.c_str());
  ::DeleteFileA((folder + "\\Renova.log").c_str());
  std::string advertPicture = folder + "\\Images\\Advert\\" + kAdvertPicture;
  ::DeleteFileA(advertPicture.c_str());
  // The tab list this road downloads is not left for other runs of the program.
  std::string tabList = folder + "\\Images\\Advert\\TAB.XML";
  ::DeleteFileA(tabList.c_str());
  std::string config = folder + "\\Users\\10001\\Config.xml";
  ::DeleteFileA(config.c_str());

  CVeskRoad vesk;
  ASSERT_TRUE(vesk.Start());
  HWND panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(nullptr, panel);

  // A newer minor version on the update server starts the updater quietly.
  std::string log = folder + "\\Renova.log";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ReadFile(log).find("started") != std::string::npos; }, 20000));
  EXPECT_NE(std::string::npos, ReadFile(log).find("mode=2 version=1.5.0")) << ReadFile(log);
  EXPECT_GE(server.Requests("/Upload/Ver.XML"), 1);
  // The advert list replaces the built-in text of the advert line.
  HWND advertLine = ::GetDlgItem(panel, IDC_ADVERT_LINE);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return GetText(advertLine) == kAdvertText; }, 20000))
      << GetText(advertLine);
  // The picture advert is fetched, and a chat window opened now shows it in
  // its advert place.
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return ::GetFileAttributesA(advertPicture.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
  // A chat window opened before the download's notice reached the advert
  // list shows the built-in picture: it is closed and opened again until the
  // red one shows (bounded).
  bool red = false;
  HWND chat = nullptr;
  for (int attempt = 0; attempt < 6 && !red; ++attempt) {
    if (chat) {
      ::PostMessageA(chat, WM_CLOSE, 0, 0);
      testsupport::PumpUntil([&] { return !::IsWindow(chat); }, 5000);
    }
    chat = vesk.OpenChatWithFirstFriend("回声 聊天中");
    ASSERT_NE(nullptr, chat);
    HWND advert = testsupport::FindDescendantById(chat, testids::kChatAdvert);
    ASSERT_NE(nullptr, advert);
    EXPECT_TRUE(::IsWindowVisible(advert));
    // The place is read each time: the window may still be laid out or moved.
    red = testsupport::PumpUntil([&] {
      RECT place;
      ::GetWindowRect(advert, &place);
      return testsupport::ScreenColour((place.left + place.right) / 2, (place.top + place.bottom) / 2) ==
             RGB(255, 0, 0);
    }, 4000);
  }
  EXPECT_TRUE(red);
  SaveScreenshot(chat, "road_chat_picture_advert");
  ::PostMessageA(chat, WM_CLOSE, 0, 0);

  // The tab list of the update server puts its web tab into the tab column.
  HWND webTab = nullptr;
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    webTab = ::GetDlgItem(panel, IDC_WEB_TAB_FIRST);
    return webTab && ::IsWindowVisible(webTab);
  }, 20000));
  EXPECT_EQ(kTabCaption, GetText(webTab));

  // 主菜单: the menu window under its button.
  CVeskRoad::Press(panel, IDC_MAIN_MENU);
  HWND menu = vesk.WaitForTitle("主菜单");
  ASSERT_NE(nullptr, menu);
  SaveScreenshot(::GetDesktopWindow(), "road_main_menu");
  // Its 系统设置 entry opens the system settings dialog.
  ::PostMessageA(::GetDlgItem(menu, IDC_MENU_SYSTEM), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  HWND system = vesk.WaitForTitle("系统设置");
  ASSERT_NE(nullptr, system);
  SaveScreenshot(system, "road_system_settings");
  ::PostMessageA(system, WM_COMMAND, IDCANCEL, 0);

  // 个人设置 opens the personal information dialog.
  CVeskRoad::Press(panel, IDC_PERSONAL_BUTTON);
  HWND personal = vesk.WaitForTitle("个人资料");
  ASSERT_NE(nullptr, personal);
  SaveScreenshot(personal, "road_personal_info");
  ::PostMessageA(personal, WM_COMMAND, IDCANCEL, 0);

  // 雷达 shows the map window beside the panel; again hides it.
  CVeskRoad::Press(panel, IDC_MAP_BUTTON);
  HWND map = vesk.WaitForTitle("Vesk雷达搜索");
  ASSERT_NE(nullptr, map);
  SaveScreenshot(::GetDesktopWindow(), "road_map_window");
  CVeskRoad::Press(panel, IDC_MAP_BUTTON);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindowVisible(map); }, 5000));

  // 色彩配置: the colour pop-up; a texture tints the panel and is stored.
  CVeskRoad::Press(panel, IDC_COLOR_BUTTON);
  HWND colours = vesk.WaitFor([](HWND h) {
    return ::GetDlgItem(h, IDC_LIGHT_SLIDER) != nullptr && ::GetDlgItem(h, IDC_COLOR_FIRST) != nullptr;
  });
  ASSERT_NE(nullptr, colours);
  CVeskRoad::Press(colours, IDC_TEXTURE_TAB);
  testsupport::PumpUntil([&] { return ::IsWindowVisible(::GetDlgItem(colours, IDC_TEXTURE_FIRST + 2)); }, 5000);
  CVeskRoad::Press(colours, IDC_TEXTURE_FIRST + 2);
  testsupport::WaitUntilPictureSettles(panel, 300, 5000);
  SaveScreenshot(::GetDesktopWindow(), "road_colour_texture");

  // 创建群 of the group tab's menu opens the web site's create-group window
  // (without a web site the find wizard's pages do, see below).
  HWND groupTree = testsupport::FindDescendantById(panel, IDC_GROUP_TREE);
  ASSERT_NE(nullptr, groupTree);
  ::PostMessageA(::GetParent(groupTree), WM_COMMAND, 0x80BB, 0);
  HWND createGroup = vesk.WaitForTitle("Vesk创建群");
  ASSERT_NE(nullptr, createGroup);
  EXPECT_TRUE(::IsWindowVisible(createGroup));
  // The one command handler shows one window or the other.
  EXPECT_EQ(nullptr, vesk.WaitForTitle("查找联系人/群", 0));
  SaveScreenshot(createGroup, "road_create_group_site");
  ::PostMessageA(createGroup, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindowVisible(createGroup); }, 5000));

  // The search box finds the demo friends by number.
  ::SendMessageA(::GetDlgItem(panel, IDC_SEARCH_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1000"));
  HWND drop = vesk.WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_SEARCH_TREE) != nullptr; });
  EXPECT_NE(nullptr, drop);
  SaveScreenshot(::GetDesktopWindow(), "road_search");
  ::SendMessageA(::GetDlgItem(panel, IDC_SEARCH_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));

  // 退出 from the main menu: off-line, the configuration saved, the end.
  EXPECT_TRUE(vesk.QuitFromMainMenu());
  std::string saved = ReadFile(config);
  EXPECT_FALSE(saved.empty());
  EXPECT_NE(std::string::npos, saved.find("202")) << saved;
  ::DeleteFileA(urls.c_str());
  ::DeleteFileA(tabList.c_str());
}

// 创建群 of the group tab's menu: the find wizard's category and settings
// pages create a group; its notice's tip offers 邀请好友加入, whose dialog
// lists the friends, and the invited friend's answer comes back as a notice.
TEST(PanelRoad, CreateAGroupAndInviteAFriend) {
  CVeskRoad vesk;
  ASSERT_TRUE(vesk.Start());
  HWND panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(nullptr, panel);
  HWND groupTree = testsupport::FindDescendantById(panel, IDC_GROUP_TREE);
  ASSERT_NE(nullptr, groupTree);
  ::PostMessageA(::GetParent(groupTree), WM_COMMAND, 0x80BB, 0);
  HWND wizard = vesk.WaitForTitle("查找联系人/群");
  ASSERT_NE(nullptr, wizard);
  // 生活休闲 of the category page (the group search page has one of that id too).
  ASSERT_TRUE(CVeskRoad::ChooseGroupCategory(wizard, 1090));
  SaveScreenshot(wizard, "road_create_group_category");
  ASSERT_TRUE(CVeskRoad::NameNewGroup(wizard, "路上同学"));

  // The service created it: the notice's tip, with 邀请好友加入.
  auto tipSaying = [&](const char* text) {
    HWND tip = nullptr;
    testsupport::PumpUntil([&] {
      vesk.OpenTrayNotice();
      tip = vesk.WaitFor([&](HWND h) {
        return GetText(h) == "消息提示" && GetText(::GetDlgItem(h, IDC_TIP_TEXT)).find(text) != std::string::npos;
      }, 1500);
      return tip != nullptr;
    }, 20000);
    return tip;
  };
  HWND tip = tipSaying("创建群成功");
  ASSERT_NE(nullptr, tip);
  HWND invite = ::GetDlgItem(tip, IDC_TIP_CHECK);
  EXPECT_TRUE(::IsWindowVisible(invite));
  ::SendMessageA(invite, BM_CLICK, 0, 0);
  CVeskRoad::Press(tip, IDOK);

  // The invitation dialog: the new group and the four demo friends.
  HWND dialog = vesk.WaitForTitle("邀请好友加入群");
  ASSERT_NE(nullptr, dialog);
  EXPECT_NE(std::string::npos, GetText(::GetDlgItem(dialog, IDC_IM_GROUP)).find("路上同学"))
      << GetText(::GetDlgItem(dialog, IDC_IM_GROUP));
  HWND friends = ::GetDlgItem(dialog, IDC_IM_FRIENDS);
  EXPECT_EQ(4, ::SendMessageA(friends, LB_GETCOUNT, 0, 0));
  ::SendMessageA(friends, LB_SETSEL, TRUE, 0);
  SaveScreenshot(dialog, "road_invite_members");
  CVeskRoad::Press(dialog, IDOK);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindowVisible(dialog); }, 5000));

  // The friend accepts: his answer is the next notice.
  HWND answer = tipSaying("同意加入");
  ASSERT_NE(nullptr, answer);
  EXPECT_NE(std::string::npos, GetText(::GetDlgItem(answer, IDC_TIP_TEXT)).find("路上同学"));
  SaveScreenshot(answer, "road_invitation_accepted");
  CVeskRoad::Press(answer, IDOK);
  // The group tab lists the new group beside the demo group.
  testsupport::Click(testsupport::FindDescendantById(panel, IDC_TAB_GROUPS));
  testsupport::PumpUntil([&] { return ::IsWindowVisible(groupTree) != FALSE; }, 5000);
  SaveScreenshot(panel, "road_group_tab_created");
  EXPECT_TRUE(vesk.QuitFromMainMenu());
}

}  // namespace
