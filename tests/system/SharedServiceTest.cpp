// Two real Vesk.exe processes under Wine reach each other through the service
// program CorvanService.exe on 127.0.0.1: each points its login dialog at the
// service and logs in. A third user, 测试员 (10006), is a protocol core of
// the test's own on the same service: it talks to the real clients while they
// have no chat window to type into. Every wait is bounded.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CHistoryMsger.h"
#include "CVeskClient.h"
#include "CoreClient.h"
#include "KeptChat.h"
#include "PickerDriver.h"
#include "PictureName.h"
#include "SharedClientsHelpers.h"
#include "TestOutput.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
// The picker's resource header and the panel's name different menu items
// alike; this test uses neither, and takes the panel's.
#undef ID_GROUP_DELETE
#undef ID_GROUP_RENAME
#include "res/PanelResource.h"

namespace {

using corvan::CServiceProcess;
using corvan::CVeskClient;
using corvan::test::CNetworkClient;
using sharedtest::ReadAll;
using sharedtest::RemoveLocalLists;
using vesktest::CVeskRoad;
using vesktest::KeptChat;

const DWORD kWait = 30000;

// The service's data: the two demo logins with their demo keys (password
// "demo"), and 10006, a friend of both, with the same password.
const char kSettings[] =
    SHARED_LOGIN_10001
    "nickname=小维\nface=1\ngroups=我的好友\n"
    "friend=10005,我的好友,\nfriend=10006,我的好友,\n"
    SHARED_LOGIN_10005
    "nickname=小斯\nface=9\ngroups=我的好友\n"
    "friend=10001,我的好友,\nfriend=10006,我的好友,\n"
    SHARED_LOGIN_10006
    "nickname=测试员\nface=5\ngroups=我的好友\n"
    "friend=10001,我的好友,\nfriend=10005,我的好友,\n";

// For the chat windows' road: a group of 小维 and 小斯.
const char kPictureGroup[] = "[community 20002]\nname=图片群\nmembers=10001,10005\nmanagers=10001\n";

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Waits until the capture file holds what at least count times.
bool CaptureHas(const std::string& path, const std::string& what, size_t count = 1) {
  return testsupport::PumpUntil([&] { return CountOf(ReadAll(path), what) >= count; }, kWait);
}

// A pop-up of the process whose static text holds text (the tray's notice).
HWND WaitForNotice(DWORD pid, const std::string& text) {
  return testsupport::WaitForProcessWindow(pid, [&](HWND h) {
    if (!::IsWindowVisible(h)) return false;
    for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (testsupport::GetText(c).find(text) != std::string::npos) return true;
    return false;
  }, kWait);
}

// A 24-bit bitmap file of w x h pixels in one colour.
std::string SolidBitmap(int w, int h, COLORREF colour) {
  const int row = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + DWORD(row * h);
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  std::string line(size_t(row), '\0');
  for (int x = 0; x < w; ++x) {
    line[size_t(x * 3)] = char(GetBValue(colour));
    line[size_t(x * 3 + 1)] = char(GetGValue(colour));
    line[size_t(x * 3 + 2)] = char(GetRValue(colour));
  }
  for (int y = 0; y < h; ++y) bytes += line;
  return bytes;
}

// How many pixels of the window's client area the screen shows in that
// colour (give or take a little).
int PixelsOfColour(HWND window, COLORREF colour) {
  RECT rc;
  if (!::GetClientRect(window, &rc) || rc.right <= 0 || rc.bottom <= 0) return 0;
  POINT origin = {0, 0};
  ::ClientToScreen(window, &origin);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = rc.right;
  bi.bmiHeader.biHeight = -rc.bottom;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  int count = 0;
  if (dib && bits) {
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, rc.right, rc.bottom, screen, origin.x, origin.y, SRCCOPY);
    ::SelectObject(mem, old);
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    for (long i = 0; i < long(rc.right) * rc.bottom; ++i) {
      int r = int((p[i] >> 16) & 0xFF), g = int((p[i] >> 8) & 0xFF), b = int(p[i] & 0xFF);
      if (abs(r - GetRValue(colour)) < 12 && abs(g - GetGValue(colour)) < 12 && abs(b - GetBValue(colour)) < 12) ++count;
    }
  }
  if (dib) ::DeleteObject(dib);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return count;
}

TEST(SharedService, RealClientsSeePresenceGetMessagesLiveAndOffLineAndComeBackAfterARestart) {
  std::string folder, data, settings;
  ASSERT_TRUE(sharedtest::PrepareRun("shared_service", kSettings, folder, data, settings));
  std::string captureA = testoutput::Path("shared_client_10001.capture");
  std::string captureB = testoutput::Path("shared_client_10005.capture");
  ::DeleteFileA(captureA.c_str());
  ::DeleteFileA(captureB.c_str());

  CServiceProcess service;
  ASSERT_TRUE(service.Start(folder, data, 0, kWait, settings));
  uint16_t port = service.Port();

  CVeskClient a, b;
  ASSERT_TRUE(a.Start(folder, captureA));
  ASSERT_TRUE(a.LogInThroughService("127.0.0.1", port, "10001", "demo", kWait));
  ASSERT_NE(a.WaitForPanel(kWait), nullptr) << "10001 did not log in";
  a.PlacePanel(true);
  EXPECT_EQ(a.StatusText(), "在线");
  // The password went to the core only, never into the capture or onto the wire.
  EXPECT_EQ(ReadAll(captureA).find("demo"), std::string::npos);

  // 测试员 logs in, sees 小维 on line and sends a message: the real client
  // shows its notice.
  CNetworkClient tester(port, service.KeyPin());
  tester.NoticeLossesQuickly();
  ASSERT_TRUE(tester.LogIn("10006", "demo"));
  EXPECT_TRUE(tester.sink.WaitForPresence(10001, 2, 0, int(kWait))) << "测试员 did not see 小维 on line";
  EXPECT_EQ(tester.Chat(10001, "你好，小维"), 1);
  EXPECT_NE(WaitForNotice(a.Pid(), "您有好友测试员(10006)的消息"), nullptr) << "10001 got no message";
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_service_live_message");

  // A message for 小斯, who has not logged in yet: the service keeps it.
  EXPECT_EQ(tester.Chat(10005, "小斯，回来请回电"), 1);
  ASSERT_TRUE(tester.RoundTrip(10006));
  // The service has kept it (not only read it) before it dies.
  ASSERT_TRUE(tester.AllTaken());

  // The service dies mid-conversation: the client goes off-line, and logs in
  // again by itself once the service is back on the same data and port.
  size_t mark = tester.sink.Count();
  service.Kill();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return a.StatusText() == "离线"; }, kWait));
  EXPECT_TRUE(tester.sink.WaitForCode(1402, mark, int(kWait)));
  ASSERT_TRUE(service.Start(folder, data, port, kWait, settings));
  EXPECT_TRUE(CaptureHas(captureA, "1200 account=10001", 2));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return a.StatusText() == "在线"; }, kWait));
  ASSERT_TRUE(tester.sink.WaitForCode(1401, mark, int(kWait)));
  ASSERT_TRUE(tester.LogIn("10006", "demo"));

  // 小斯 logs in: the message kept across the restart arrives as an
  // off-line message, and the presence crosses both ways.
  mark = tester.sink.Count();
  ASSERT_TRUE(b.Start(folder, captureB));
  ASSERT_TRUE(b.LogInThroughService("127.0.0.1", port, "10005", "demo", kWait));
  ASSERT_NE(b.WaitForPanel(kWait), nullptr) << "10005 did not log in";
  b.PlacePanel(false);
  EXPECT_NE(WaitForNotice(b.Pid(), "您有好友测试员(10006)的消息"), nullptr) << "the off-line message did not arrive";
  EXPECT_NE(WaitForNotice(a.Pid(), "好友(小斯)上线"), nullptr) << "10001 did not see 10005 come on line";
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_service_two_clients");
  EXPECT_TRUE(tester.sink.WaitForPresence(10005, 2, mark, int(kWait)));
  // Each client announced its signature to the other one it saw come on line.
  EXPECT_TRUE(CaptureHas(captureA, "users=[10005]"));
  EXPECT_TRUE(CaptureHas(captureB, "users=[10001]"));

  // Killed again with both clients on line: both log in again by themselves.
  service.Kill();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return a.StatusText() == "离线" && b.StatusText() == "离线"; }, kWait));
  mark = tester.sink.Count();
  ASSERT_TRUE(service.Start(folder, data, port, kWait, settings));
  EXPECT_TRUE(CaptureHas(captureA, "1200 account=10001", 3));
  EXPECT_TRUE(CaptureHas(captureB, "1200 account=10005", 2));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return a.StatusText() == "在线" && b.StatusText() == "在线"; }, kWait));
  ASSERT_TRUE(tester.sink.WaitForCode(1401, mark, int(kWait)));
  mark = tester.sink.Count();
  ASSERT_TRUE(tester.LogIn("10006", "demo"));
  EXPECT_TRUE(tester.sink.WaitForPresence(10001, 2, mark, int(kWait)));
  EXPECT_TRUE(tester.sink.WaitForPresence(10005, 2, mark, int(kWait)));
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_service_after_restart");

  // 小斯 leaves: 小维 and 测试员 see it.
  mark = tester.sink.Count();
  b.Stop();
  EXPECT_NE(WaitForNotice(a.Pid(), "好友(小斯) 下线"), nullptr) << "10001 did not see 10005 go off-line";
  EXPECT_TRUE(tester.sink.WaitForPresence(10005, 0, mark, int(kWait))) << "测试员 did not see 小斯 go off-line";

  a.Stop();
  service.Kill();
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  RemoveLocalLists(folder);
}

// 小维 and 小斯 talk through their chat windows: 小维 opens the chat from the
// friend list and writes; 小斯 gets the tray notice, opens it and answers;
// both conversations show both lines and both stores keep them. Then a face
// picked from 小维's picker arrives and shows at 小斯's.
TEST(SharedService, TwoRealClientsTalkThroughTheirChatWindows) {
  std::string folder = testsupport::ProgramFolder();
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  RemoveLocalLists(folder);
  std::string data = testoutput::Path("shared_service_chat_data");
  std::string settings = testoutput::Path("shared_service_chat.ini");
  sharedtest::RemoveServiceData(data);
  {
    std::ofstream out(settings, std::ios::binary);
    out << kSettings << kPictureGroup;
  }
  CHistoryMsger::SetBaseFolder(folder.c_str());

  CServiceProcess service;
  ASSERT_TRUE(service.Start(folder, data, 0, kWait, settings));
  CVeskClient a, b;
  ASSERT_TRUE(a.Start(folder));
  ASSERT_TRUE(a.LogInThroughService("127.0.0.1", service.Port(), "10001", "demo", kWait));
  HWND panelA = a.WaitForPanel(kWait);
  ASSERT_NE(panelA, nullptr);
  a.PlacePanel(true);
  ASSERT_TRUE(b.Start(folder));
  ASSERT_TRUE(b.LogInThroughService("127.0.0.1", service.Port(), "10005", "demo", kWait));
  HWND panelB = b.WaitForPanel(kWait);
  ASSERT_NE(panelB, nullptr);
  b.PlacePanel(false);
  ASSERT_NE(WaitForNotice(a.Pid(), "好友(小斯)上线"), nullptr);

  // 小斯 is on line and 测试员 is not: 小斯 leads the friend list.
  HWND chatA = a.OpenChatWithFirstFriend("小斯 聊天中");
  ASSERT_NE(chatA, nullptr) << "10001's chat with 10005 did not open";
  ASSERT_TRUE(CVeskRoad::Send(chatA, "小斯，你好"));
  ASSERT_NE(WaitForNotice(b.Pid(), "您有好友小维(10001)的消息"), nullptr) << "10005 got no message";

  HWND tray = testsupport::FindDescendantById(panelB, IDC_PANEL_TRAY);
  ASSERT_NE(tray, nullptr);
  ::PostMessageA(tray, WM_USER + 128, IDC_PANEL_TRAY, WM_LBUTTONDBLCLK);
  HWND chatB = sharedtest::ChatWindow(b, "小维 聊天中", kWait);
  ASSERT_NE(chatB, nullptr) << "opening the notice did not open the chat";
  ASSERT_TRUE(CVeskRoad::Send(chatB, "小维，收到"));
  const std::vector<std::string> both = {"小斯，你好|0", "小维，收到|0"};
  EXPECT_TRUE(testsupport::PumpUntil([&] { return KeptChat(10001, 10005) == both; }, kWait)) << KeptChat(10001, 10005).size();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return KeptChat(10005, 10001) == both; }, kWait)) << KeptChat(10005, 10001).size();
  // Side by side under the panels, so the pictures show both.
  ::SetWindowPos(chatA, nullptr, 0, 530, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(chatB, nullptr, 640, 530, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND chat : {chatA, chatB}) {
    std::string shown = CVeskRoad::ConversationText(chat);
    size_t first = shown.find("小斯，你好"), second = shown.find("小维，收到");
    EXPECT_TRUE(first != std::string::npos && second != std::string::npos && first < second) << shown;
  }
  testsupport::WaitUntilPictureSettles(chatA, 500, 5000);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_service_two_chat_windows");

  // A face from 小维's picker: 小斯 keeps it and shows it.
  HWND picker = glimraroad::OpenPicker(chatA, a.Pid(), a.Process());
  ASSERT_NE(picker, nullptr) << "the emoticon button opens the picker";
  ASSERT_TRUE(glimraroad::PickFace(picker, 7));
  ASSERT_TRUE(CVeskRoad::PressEnter(chatA));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return KeptChat(10005, 10001).size() == 3; }, kWait));
  if (KeptChat(10005, 10001).size() == 3) {
    EXPECT_EQ(KeptChat(10005, 10001)[2], "{f7}|0");
  }
  std::string shown = CVeskRoad::ConversationText(chatB);
  EXPECT_NE(shown.find("[图片]"), std::string::npos) << shown;
  // The face's frames follow each other (four different looks of the view).
  EXPECT_TRUE(testsupport::WaitUntilPictureMoves(CVeskRoad::ConversationView(chatB), 4, kWait))
      << "the face moves at 小斯's";
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_service_face");

  // A picture file from 小维's picture button: it reaches 小斯's picture
  // folder byte for byte, and 小斯's window shows it once it is there.
  const COLORREF kPictureColour = RGB(230, 30, 160);
  const std::string picture = SolidBitmap(96, 64, kPictureColour);
  const std::string source = testoutput::Path("shared_service_picture.bmp");
  { std::ofstream(source, std::ios::binary | std::ios::trunc) << picture; }
  const std::string name =
      picturename::DigestHex(picturename::AddToDigest(picturename::kDigestStart, picture.data(), picture.size())) +
      ".bmp";
  const std::string arrived = folder + "\\Users\\10005\\Images\\" + name;
  ::DeleteFileA(arrived.c_str());
  HWND pictureButton = CVeskRoad::BarControl(chatA, IDC_TOOL_HISTORY, IDC_TOOL_PICTURE);
  ASSERT_NE(pictureButton, nullptr);
  CVeskRoad::Press(::GetParent(pictureButton), IDC_TOOL_PICTURE);
  ASSERT_TRUE(sharedtest::AnswerOpenDialog(a, "打开图片", source, kWait)) << "the picture button opens its dialog";
  ASSERT_TRUE(CVeskRoad::PressEnter(chatA));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ReadAll(arrived) == picture; }, kWait)) << "the picture did not arrive";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return KeptChat(10005, 10001).size() == 4; }, kWait));
  if (KeptChat(10005, 10001).size() == 4) {
    EXPECT_EQ(KeptChat(10005, 10001)[3], "{p0}|1");
  }
  ::SetWindowPos(chatB, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  HWND viewB = CVeskRoad::ConversationView(chatB);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return PixelsOfColour(viewB, kPictureColour) > 96 * 64 / 2; }, kWait))
      << "小斯's window does not show the picture: " << PixelsOfColour(viewB, kPictureColour) << " pixels";
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_service_picture");

  // The same in a group: 小维 opens 图片群 from his group tab and sends a
  // picture into it; 小斯's group window pops up and shows it. The group
  // window's tool bar hides its picture button (a user's pictures reach a
  // group as his own emoticons, from the picker); its command, sent to the
  // bar, puts a picture file into the input all the same.
  HWND groupTab = testsupport::FindDescendantById(panelA, IDC_TAB_GROUPS);
  ASSERT_NE(groupTab, nullptr);
  testsupport::Click(groupTab);
  HWND groupTree = testsupport::FindDescendantById(panelA, IDC_GROUP_TREE);
  ASSERT_NE(groupTree, nullptr);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return ::IsWindowVisible(groupTree) != FALSE; }, 5000));
  auto groupWindow = [](const CVeskClient& client, DWORD ms) {
    return testsupport::WaitForProcessWindow(client.Pid(), [](HWND h) {
      return ::IsWindowVisible(h) && testsupport::GetText(h) == "图片群";
    }, ms, client.Process());
  };
  HWND groupA = nullptr;
  for (int y = 10; y <= 70 && !groupA; y += 12) {
    ::PostMessageA(groupTree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
    ::PostMessageA(groupTree, WM_LBUTTONUP, 0, MAKELPARAM(60, y));
    ::PostMessageA(groupTree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, y));
    groupA = groupWindow(a, 2500);
  }
  ASSERT_NE(groupA, nullptr) << "10001's group window did not open";
  const COLORREF kGroupColour = RGB(20, 170, 230);
  const std::string groupPicture = SolidBitmap(80, 56, kGroupColour);
  const std::string groupSource = testoutput::Path("shared_service_group_picture.bmp");
  { std::ofstream(groupSource, std::ios::binary | std::ios::trunc) << groupPicture; }
  const std::string groupArrived =
      folder + "\\Users\\10005\\Images\\" +
      picturename::DigestHex(picturename::AddToDigest(picturename::kDigestStart, groupPicture.data(), groupPicture.size())) +
      ".bmp";
  ::DeleteFileA(groupArrived.c_str());
  HWND groupButton = CVeskRoad::BarControl(groupA, IDC_TOOL_HISTORY, IDC_TOOL_PICTURE);
  ASSERT_NE(groupButton, nullptr);
  CVeskRoad::Press(::GetParent(groupButton), IDC_TOOL_PICTURE);
  ASSERT_TRUE(sharedtest::AnswerOpenDialog(a, "打开图片", groupSource, kWait));
  ASSERT_TRUE(CVeskRoad::PressEnter(groupA));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ReadAll(groupArrived) == groupPicture; }, kWait))
      << "the group's picture did not arrive";
  HWND groupB = groupWindow(b, kWait);
  ASSERT_NE(groupB, nullptr) << "10005's group window did not pop up";
  ::SetWindowPos(groupA, HWND_TOP, 0, 530, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ::SetWindowPos(groupB, HWND_TOP, 640, 530, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  HWND groupViewB = CVeskRoad::ConversationView(groupB);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return PixelsOfColour(groupViewB, kGroupColour) > 80 * 56 / 2; }, kWait))
      << "小斯's group window does not show the picture: " << PixelsOfColour(groupViewB, kGroupColour) << " pixels";
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_service_group_picture");

  b.Stop();
  a.Stop();
  service.Kill();
  CHistoryMsger::CloseAll();
  sharedtest::RemoveServiceData(data);
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  RemoveLocalLists(folder);
}

}  // namespace
