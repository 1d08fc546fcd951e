// Files between two real Vesk.exe processes under Wine through the service
// program on 127.0.0.1: 小维 (10001) sends a file from the chat window's
// file button, 小斯 (10005) sees the offer open a chat window with a row and
// accepts it; the file arrives byte for byte in 小斯's download folder for
// 小维 and both rows end. A second file is refused by 小斯 and 小维's row
// ends too. Every wait is bounded.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "CVeskClient.h"
#include "SharedClientsHelpers.h"
#include "res/PanelResource.h"
#include "TestOutput.h"
#include "WindowDriver.h"
#include "tolvan_resource.h"

namespace {

using corvan::CServiceProcess;
using corvan::CVeskClient;

const DWORD kWait = 30000;
#define TXT_CHAT_WITH_XIAOSI "\xD0\xA1\xCB\xB9 \xC1\xC4\xCC\xEC\xD6\xD0"  // 小斯 聊天中
#define TXT_CHAT_WITH_XIAOWEI "\xD0\xA1\xCE\xAC \xC1\xC4\xCC\xEC\xD6\xD0"  // 小维 聊天中

// The two demo logins (password "demo"), friends of each other.
const char kSettings[] =
    "[account 10001]\n"
    "password.salt=ada07407e54c685b\n"
    "password.sha256=87e9258762f9e8db1190949fdcd47e417ebeb480ebcf4d8b6b1c24bffd444594\n"
    "nickname=小维\nface=1\ngroups=我的好友\n"
    "friend=10005,我的好友,\n"
    "[account 10005]\n"
    "password.salt=1738dcbde7e599a9\n"
    "password.sha256=9bc4bef86574c3b1abaa83ad4300471d4879296d25abf640cbc58c8d7db2f9e4\n"
    "nickname=小斯\nface=9\ngroups=我的好友\n"
    "friend=10001,我的好友,\n";

using sharedtest::ReadAll;
using sharedtest::RemoveLocalLists;
using sharedtest::RemoveServiceData;

HWND ChatWindow(const CVeskClient& client, const char* caption) { return sharedtest::ChatWindow(client, caption, kWait); }

// The first visible button of a file row with that id in the chat window
// (null: none).
HWND RowControl(HWND chat, int id) {
  struct tagFind {
    int id;
    HWND found;
  } find = {id, nullptr};
  ::EnumChildWindows(chat, [](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* f = reinterpret_cast<tagFind*>(p);
    if (::GetDlgCtrlID(h) != f->id || !::IsWindowVisible(h)) return TRUE;
    // A row's button: its dialog has the progress bar (the chat window
    // reuses some of these ids).
    if (!::GetDlgItem(::GetParent(h), IDC_FILE_PROGRESS)) return TRUE;
    f->found = h;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// Sends a file from the chat window: the file button, then the open-file
// dialog with the path typed in.
bool SendFile(const CVeskClient& client, HWND chat, const std::string& path) {
  ::PostMessageA(chat, WM_COMMAND, MAKEWPARAM(IDC_CHAT_FILE, BN_CLICKED), LPARAM(::GetDlgItem(chat, IDC_CHAT_FILE)));
  return sharedtest::AnswerOpenDialog(client, "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE", path, kWait);  // 打开文件
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = char(rng());
  return bytes;
}

TEST(SharedFiles, RealClientsSendAcceptAndRefuseFiles) {
  std::string folder = testsupport::ProgramFolder();
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  std::string data = testoutput::Path("shared_files_data");
  std::string settings = testoutput::Path("shared_files.ini");
  ASSERT_FALSE(data.empty());
  RemoveServiceData(data);
  {
    std::ofstream out(settings, std::ios::binary | std::ios::trunc);
    out << kSettings;
  }
  // 4 MiB of random bytes to send, a small one to refuse.
  const std::string bytes = RandomBytes(4 * 1024 * 1024, 21);
  const std::string source = testoutput::Path("shared_files_4mib.bin");
  const std::string refused = testoutput::Path("shared_files_refused.txt");
  { std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes; }
  { std::ofstream(refused, std::ios::binary | std::ios::trunc) << "no thanks"; }
  const std::string downloads = folder + "\\Users\\10001\\Downloads";
  const std::string arrived = downloads + "\\shared_files_4mib.bin";
  ::DeleteFileA(arrived.c_str());
  ::DeleteFileA((arrived + ".if").c_str());
  RemoveLocalLists(folder);

  CServiceProcess service;
  ASSERT_TRUE(service.Start(folder, data, 0, kWait, settings));
  uint16_t port = service.Port();
  CVeskClient a, b;
  ASSERT_TRUE(a.Start(folder, testoutput::Path("shared_files_10001.capture")));
  ASSERT_TRUE(a.LogInThroughService("127.0.0.1", port, "10001", "demo", kWait));
  HWND panelA = a.WaitForPanel(kWait);
  ASSERT_NE(panelA, nullptr);
  a.PlacePanel(true);
  ASSERT_TRUE(b.Start(folder, testoutput::Path("shared_files_10005.capture")));
  ASSERT_TRUE(b.LogInThroughService("127.0.0.1", port, "10005", "demo", kWait));
  ASSERT_NE(b.WaitForPanel(kWait), nullptr);
  b.PlacePanel(false);

  // 小维 opens the chat with 小斯 (on line, so first in the list).
  HWND tree = testsupport::FindDescendantById(panelA, IDC_FRIEND_TREE);
  ASSERT_NE(tree, nullptr);
  testsupport::WaitUntilPictureSettles(tree, 500, 10000);
  HWND chatA = nullptr;
  for (int i = 0; i < 5 && !chatA; ++i) {
    ::PostMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 24 + 14));
    chatA = testsupport::WaitForProcessWindow(a.Pid(), [](HWND h) {
      return ::IsWindowVisible(h) && testsupport::GetText(h) == TXT_CHAT_WITH_XIAOSI;
    }, 5000, a.Process());
  }
  ASSERT_NE(chatA, nullptr) << "10001 could not open the chat with 10005";

  // The file goes out; 小斯's window opens with the offer, 小斯 accepts.
  ASSERT_TRUE(SendFile(a, chatA, source));
  HWND chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
  ASSERT_NE(chatB, nullptr) << "the offer did not open 10005's chat window";
  HWND accept = nullptr;
  ASSERT_TRUE(testsupport::PumpUntil([&] { return (accept = RowControl(chatB, IDC_FILE_ACCEPT)) != nullptr; }, kWait));
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_files_offer");
  testsupport::Click(accept);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ReadAll(arrived) == bytes; }, kWait)) << "the file did not arrive whole";
  // Both rows end (their cancel buttons go away with them).
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    return !RowControl(chatA, IDC_FILE_CANCEL) && !RowControl(chatB, IDC_FILE_CANCEL);
  }, kWait)) << "the rows did not end";
  EXPECT_EQ(::GetFileAttributesA((arrived + ".if").c_str()), INVALID_FILE_ATTRIBUTES) << "the resume file stayed";
  testsupport::PumpFor(500);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_files_sent");

  // A second file: 小斯 refuses it, and 小维's row ends.
  ASSERT_TRUE(SendFile(a, chatA, refused));
  HWND refuse = nullptr;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    return RowControl(chatB, IDC_FILE_ACCEPT) && (refuse = RowControl(chatB, IDC_FILE_CANCEL)) != nullptr;
  }, kWait));
  EXPECT_NE(RowControl(chatA, IDC_FILE_CANCEL), nullptr) << "10001's row waits for the answer";
  testsupport::Click(refuse);
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    return !RowControl(chatA, IDC_FILE_CANCEL) && !RowControl(chatB, IDC_FILE_CANCEL);
  }, kWait)) << "the refusal did not end both rows";
  // The signals went through the service: offers, one accept, one refusal.
  std::string captureA = ReadAll(testoutput::Path("shared_files_10001.capture"));
  std::string captureB = ReadAll(testoutput::Path("shared_files_10005.capture"));
  EXPECT_NE(captureA.find("1272 kind=1"), std::string::npos);
  EXPECT_NE(captureB.find("1272 kind=2"), std::string::npos);
  EXPECT_NE(captureB.find("1272 kind=3"), std::string::npos);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_files_refused");

  a.Stop();
  b.Stop();
  service.Kill();
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  RemoveLocalLists(folder);
  RemoveServiceData(data);
}

}  // namespace
