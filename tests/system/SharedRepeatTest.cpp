// A real Vesk.exe through the service program when the service, killed at
// once, hands over again what the client had already shown: each kept
// notice has a number, and the client shows and keeps a number once. A core
// of the test's own, 测试员 (10006), writes to 小维 (10001) and into their
// group. Every wait is bounded.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CHistoryMsger.h"
#include "CVeskClient.h"
#include "CoreClient.h"
#include "KeptChat.h"
#include "SharedClientsHelpers.h"
#include "TestOutput.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"

namespace {

using corvan::CServiceProcess;
using corvan::CVeskClient;
using corvan::test::CNetworkClient;
using vesktest::CVeskRoad;
using vesktest::KeptChat;

const DWORD kWait = 30000;
const int32_t kGroup = 20003;

const char kSettings[] =
    SHARED_LOGIN_10001
    "nickname=小维\nface=1\ngroups=我的好友\nfriend=10006,我的好友,\n"
    SHARED_LOGIN_10006
    "nickname=测试员\nface=5\ngroups=我的好友\nfriend=10001,我的好友,\n"
    "[community 20003]\nname=重复群\nmembers=10001,10006\nmanagers=10006\n";

const char kChatCaption[] = "测试员 聊天中";
const char kGroupCaption[] = "重复群";

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The service's store as files: what a crash leaves on the disk.
const char* const kStoreFiles[] = {"CorvanService.db", "CorvanService.db-wal", "CorvanService.db-shm"};

void CopyStore(const std::string& from, const std::string& to) {
  for (const char* name : kStoreFiles) {
    const std::string target = to + "\\" + name;
    ::DeleteFileA(target.c_str());
    ::CopyFileA((from + "\\" + name).c_str(), target.c_str(), FALSE);
  }
}

int GroupHistory() { return CHistoryMsger::CountCommHistoryMsg(10001, kGroup); }

// 测试员 logs in (again, after a restart of the service) on the service's port.
void LogInTester(CNetworkClient& tester) { ASSERT_TRUE(tester.LogIn("10006", "demo")); }

void Post(CNetworkClient& tester, const char* text) {
  _STRU_CMM_CHAT_CM post;
  post.nCommunityId = kGroup;
  post.oChat.strText = text;
  ASSERT_EQ(tester.core->SendCommand(1262, &post), 1);
}

// Opens the client's tray notices one after another until a window of the
// process for which match() holds shows.
HWND OpenNoticeUntil(const CVeskClient& client, HWND panel, const std::function<bool(HWND)>& match) {
  HWND tray = testsupport::FindDescendantById(panel, IDC_PANEL_TRAY);
  HWND found = nullptr;
  testsupport::PumpUntil([&] {
    found = testsupport::WaitForProcessWindow(client.Pid(), [&](HWND h) { return ::IsWindowVisible(h) && match(h); },
                                              1500, client.Process());
    if (!found && tray) ::PostMessageA(tray, WM_USER + 128, IDC_PANEL_TRAY, WM_LBUTTONDBLCLK);
    return found != nullptr;
  }, kWait);
  return found;
}

bool Captioned(HWND h, const char* caption) { return testsupport::GetText(h) == caption; }

// The captions of the client's visible windows, for a failure's message.
std::string Captions(const CVeskClient& client) {
  std::string captions;
  testsupport::WaitForProcessWindow(client.Pid(), [&](HWND h) {
    if (::IsWindowVisible(h)) captions += "[" + testsupport::GetText(h) + "]";
    return false;
  }, 100, client.Process());
  return captions;
}

// 测试员 writes to 小维 while he is away, once to him and once into their
// group; the service keeps both. It dies with them on its disk and comes
// back; 小维 logs in, opens both windows from the tray, reads both and his
// client keeps them (the post comes with the login, before his list of
// groups: it waits for the group's data). The service dies again before its store kept his
// client's acknowledgement, so it comes back with both still waiting and
// hands them over again, under the same numbers, when the client logs in
// again by itself. Each window shows each text once and the history keeps
// it once, while what is new arrives.
TEST(SharedService, ANoticeHandedOverAgainAfterACrashIsShownAndKeptOnce) {
  std::string folder, data, settings;
  ASSERT_TRUE(sharedtest::PrepareRun("shared_repeat", kSettings, folder, data, settings));
  const std::string snapshot = testoutput::Path("shared_repeat_store");
  ASSERT_FALSE(snapshot.empty());
  ::CreateDirectoryA(snapshot.c_str(), nullptr);
  const std::string capture = testoutput::Path("shared_repeat_10001.capture");
  ::DeleteFileA(capture.c_str());
  CHistoryMsger::SetBaseFolder(folder.c_str());

  CServiceProcess service;
  ASSERT_TRUE(service.Start(folder, data, 0, kWait, settings));
  const uint16_t port = service.Port();
  CNetworkClient tester(port, service.KeyPin());
  tester.NoticeLossesQuickly();
  ASSERT_NO_FATAL_FAILURE(LogInTester(tester));
  ASSERT_EQ(tester.Chat(10001, "只说一次"), 1);
  ASSERT_NO_FATAL_FAILURE(Post(tester, "群里只说一次"));
  ASSERT_TRUE(tester.AllTaken()) << "the service kept both";

  size_t mark = tester.sink.Count();
  service.Kill();
  CopyStore(data, snapshot);
  ASSERT_TRUE(service.Start(folder, data, port, kWait, settings));
  ASSERT_TRUE(tester.sink.WaitForCode(1401, mark, int(kWait)));
  ASSERT_NO_FATAL_FAILURE(LogInTester(tester));

  CVeskClient a;
  ASSERT_TRUE(a.Start(folder, capture));
  ASSERT_TRUE(a.LogInThroughService("127.0.0.1", port, "10001", "demo", kWait));
  HWND panel = a.WaitForPanel(kWait);
  ASSERT_NE(panel, nullptr) << "10001 did not log in";
  HWND chat = OpenNoticeUntil(a, panel, [](HWND h) { return Captioned(h, kChatCaption); });
  ASSERT_NE(chat, nullptr) << "the message's notice did not open its chat";
  HWND group = OpenNoticeUntil(a, panel, [](HWND h) { return Captioned(h, kGroupCaption); });
  ASSERT_NE(group, nullptr) << "the post's notice did not open its group's window; windows: " << Captions(a);
  const std::vector<std::string> once = {"只说一次|0"};
  ASSERT_TRUE(testsupport::PumpUntil([&] { return KeptChat(10001, 10006) == once; }, kWait))
      << KeptChat(10001, 10006).size();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return GroupHistory() == 1; }, kWait)) << GroupHistory();

  // The store as it was before the client's acknowledgement was kept.
  mark = tester.sink.Count();
  service.Kill();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return a.StatusText() == "离线"; }, kWait));
  CopyStore(snapshot, data);
  ASSERT_TRUE(service.Start(folder, data, port, kWait, settings));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CountOf(sharedtest::ReadAll(capture), "1200 account=10001") >= 2; },
                                     kWait))
      << "the client logged in again by itself";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return a.StatusText() == "在线"; }, kWait));
  ASSERT_TRUE(tester.sink.WaitForCode(1401, mark, int(kWait)));
  ASSERT_NO_FATAL_FAILURE(LogInTester(tester));

  // What is new comes after what was handed over again: once it shows, the
  // repeats have been through the client.
  ASSERT_EQ(tester.Chat(10001, "之后"), 1);
  ASSERT_NO_FATAL_FAILURE(Post(tester, "群里之后"));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CountOf(CVeskRoad::ConversationText(chat), "之后") >= 1; }, kWait));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return CountOf(CVeskRoad::ConversationText(group), "群里之后") >= 1; },
                                     kWait));
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_repeat_windows");
  const std::string shownChat = CVeskRoad::ConversationText(chat), shownGroup = CVeskRoad::ConversationText(group);
  EXPECT_EQ(CountOf(shownChat, "只说一次"), 1u) << shownChat;
  EXPECT_EQ(CountOf(shownGroup, "群里只说一次"), 1u) << shownGroup;
  EXPECT_TRUE(testsupport::PumpUntil([&] { return KeptChat(10001, 10006).size() >= 2; }, kWait));
  EXPECT_EQ(KeptChat(10001, 10006), (std::vector<std::string>{"只说一次|0", "之后|0"}));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return GroupHistory() >= 2; }, kWait));
  EXPECT_EQ(GroupHistory(), 2);

  a.Stop();
  service.Kill();
  CHistoryMsger::CloseAll();
  sharedtest::RemoveRunData(folder, data);
}

}  // namespace
