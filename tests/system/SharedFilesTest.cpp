// Files between two real Vesk.exe processes under Wine through the service
// program on 127.0.0.1: 小维 (10001) sends a file from the chat window's
// file button, 小斯 (10005) sees the offer open a chat window with a row and
// accepts it; the file arrives byte for byte in 小斯's download folder for
// 小维 and both rows end. A second file is refused by 小斯 and 小维's row
// ends too. A large file cancelled from either side mid-way resumes where it
// stopped once 小斯 chooses 续传, and ten files go at once. When 小斯 quits
// from the tray while he is asked whether to resume, the program ends within
// 5 s and the part that arrived stays. Every wait is bounded.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CVeskClient.h"
#include "SharedClientsHelpers.h"
#include "res/PanelResource.h"
#include "TestOutput.h"
#include "WindowDriver.h"
#include "tolvan_resource.h"

namespace {

using corvan::CVeskClient;

const DWORD kWait = 30000;
#define TXT_CHAT_WITH_XIAOWEI "\xD0\xA1\xCE\xAC \xC1\xC4\xCC\xEC\xD6\xD0"  // 小维 聊天中

// The two demo logins (password "demo"), friends of each other.
const char kSettings[] =
    SHARED_LOGIN_10001
    "nickname=小维\nface=1\ngroups=我的好友\n"
    "friend=10005,我的好友,\n"
    SHARED_LOGIN_10005
    "nickname=小斯\nface=9\ngroups=我的好友\n"
    "friend=10001,我的好友,\n";

using sharedtest::ReadAll;

HWND ChatWindow(const CVeskClient& client, const char* caption) { return sharedtest::ChatWindow(client, caption, kWait); }

// The first visible button of a file row with that id in the chat window
// (null: none): a row's button, whose dialog has the progress bar (the chat
// window reuses some of these ids).
HWND RowControl(HWND chat, int id) { return sharedtest::VisibleControlBeside(chat, id, IDC_FILE_PROGRESS); }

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

// Bytes of the file at path so far (0: none).
uint64_t FileBytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Waits for an offer in the chat window and accepts it.
bool AcceptOffer(HWND chat) {
  HWND accept = nullptr;
  if (!testsupport::PumpUntil([&] { return (accept = RowControl(chat, IDC_FILE_ACCEPT)) != nullptr; }, kWait))
    return false;
  testsupport::Click(accept);
  return true;
}

bool RowsEnded(HWND chatA, HWND chatB, DWORD timeoutMs = kWait) {
  return testsupport::PumpUntil([&] {
    return !RowControl(chatA, IDC_FILE_CANCEL) && !RowControl(chatB, IDC_FILE_CANCEL);
  }, timeoutMs);
}

// The two clients through the service program, 小维's chat with 小斯 open.
class SharedFiles : public sharedtest::CTwoClientsTest {
 protected:
  void SetUp() override {
    OpenRun("shared_files", kSettings);
    downloads = folder + "\\Users\\10001\\Downloads";
  }
  // A file of random bytes in the test's output, and where it arrives
  // (removed with its resume file, as if never sent).
  std::string MakeFile(const std::string& name, size_t size, unsigned seed, std::string& bytes) {
    bytes = RandomBytes(size, seed);
    const std::string source = testoutput::Path(name);
    { std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes; }
    ::DeleteFileA((downloads + "\\" + name).c_str());
    ::DeleteFileA((downloads + "\\" + name + ".if").c_str());
    return source;
  }

  // Cancels the transfer from the chat window of client (a row's cancel
  // button, then 是 in the box that asks whether to stop) once more than
  // least bytes have arrived at arrived; the bytes there then (0: it did not
  // come to that).
  uint64_t CancelMidway(const CVeskClient& client, HWND chat, const std::string& arrived, uint64_t least,
                        const char* shot) {
    if (!testsupport::PumpUntil([&] { return FileBytes(arrived) > least; }, kWait)) return 0;
    HWND cancel = RowControl(chat, IDC_FILE_CANCEL);
    if (!cancel) return 0;
    // Posted: the box runs inside the click.
    ::PostMessageA(cancel, BM_CLICK, 0, 0);
    HWND box = testsupport::WaitForProcessWindow(client.Pid(), [](HWND h) {
      return ::IsWindowVisible(h) && ::GetDlgItem(h, IDYES) && ::GetDlgItem(h, IDNO);
    }, kWait, client.Process());
    if (!box) return 0;
    testsupport::SaveScreenshot(::GetDesktopWindow(), shot);
    ::PostMessageA(::GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    return FileBytes(arrived);
  }
  // The receiver's prompt whether to resume (null: it did not come).
  HWND ResumePrompt() {
    return testsupport::WaitForProcessWindow(b.Pid(), [](HWND h) {
      return ::IsWindowVisible(h) && ::GetDlgItem(h, IDC_FILE_RESUME) && ::GetDlgItem(h, IDC_FILE_OVERWRITE);
    }, kWait, b.Process());
  }

  std::string downloads;
};

// The size of the file sent whole: 4 MiB, or VESK_SHARED_FILE_MIB MiB (e.g.
// 200, to try a large file by hand; not in the usual run, for its time).
size_t WholeFileBytes() {
  const char* mib = std::getenv("VESK_SHARED_FILE_MIB");
  const long n = mib ? std::atol(mib) : 0;
  return size_t(n > 0 && n <= 2048 ? n : 4) * 1024 * 1024;
}

TEST_F(SharedFiles, RealClientsSendAcceptAndRefuseFiles) {
  // Random bytes to send, a small file to refuse.
  std::string bytes, no;
  const std::string source = MakeFile("shared_files_whole.bin", WholeFileBytes(), 21, bytes);
  const std::string refused = MakeFile("shared_files_refused.txt", 9, 22, no);
  const std::string arrived = downloads + "\\shared_files_whole.bin";
  // Half a minute, and a second more for every 2 MiB.
  const DWORD arrival = kWait + DWORD(bytes.size() / (2 * 1024 * 1024)) * 1000;

  // The file goes out; 小斯's window opens with the offer, 小斯 accepts.
  ASSERT_TRUE(SendFile(a, chatA, source));
  HWND chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
  ASSERT_NE(chatB, nullptr) << "the offer did not open 10005's chat window";
  HWND accept = nullptr;
  ASSERT_TRUE(testsupport::PumpUntil([&] { return (accept = RowControl(chatB, IDC_FILE_ACCEPT)) != nullptr; }, kWait));
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_files_offer");
  const DWORD started = ::GetTickCount();
  testsupport::Click(accept);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return FileBytes(arrived) == bytes.size() && RowsEnded(chatA, chatB, 0); },
                                     arrival));
  std::printf("%zu bytes arrived in %.1f s\n", bytes.size(), (::GetTickCount() - started) / 1000.0);
  EXPECT_TRUE(ReadAll(arrived) == bytes) << "the file did not arrive whole";
  // Both rows end (their cancel buttons go away with them).
  EXPECT_TRUE(RowsEnded(chatA, chatB)) << "the rows did not end";
  EXPECT_EQ(::GetFileAttributesA((arrived + ".if").c_str()), INVALID_FILE_ATTRIBUTES) << "the resume file stayed";
  testsupport::WaitUntilPictureSettles(chatA, 300, 5000);
  testsupport::WaitUntilPictureSettles(chatB, 300, 5000);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_files_sent");

  // A second file: 小斯 refuses it, and 小维's row ends.
  ASSERT_TRUE(SendFile(a, chatA, refused));
  HWND refuse = nullptr;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    return RowControl(chatB, IDC_FILE_ACCEPT) && (refuse = RowControl(chatB, IDC_FILE_CANCEL)) != nullptr;
  }, kWait));
  // 10001's program shows its row only after the offer has gone out (the
  // row is laid out once the transfer has started), so 10005's row may come
  // first.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return RowControl(chatA, IDC_FILE_CANCEL) != nullptr; }, kWait))
      << "10001's row waits for the answer";
  testsupport::Click(refuse);
  EXPECT_TRUE(RowsEnded(chatA, chatB)) << "the refusal did not end both rows";
  // The signals went through the service: offers, one accept, one refusal.
  EXPECT_NE(ReadAll(captureA).find("1272 kind=1"), std::string::npos);
  EXPECT_NE(ReadAll(captureB).find("1272 kind=2"), std::string::npos);
  EXPECT_NE(ReadAll(captureB).find("1272 kind=3"), std::string::npos);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_files_refused");
}

// A large file is cancelled mid-way by the receiver, sent again and resumed
// (小斯 answers the prompt with 续传), cancelled mid-way by the sender, sent
// again and resumed to the end: it arrives byte for byte.
TEST_F(SharedFiles, ACancelledFileResumesWhereItStopped) {
  std::string bytes;
  const std::string source = MakeFile("shared_files_large.bin", 64 * 1024 * 1024, 23, bytes);
  const std::string arrived = downloads + "\\shared_files_large.bin";
  // Answers the receiver's prompt with 续传.
  auto resume = [&]() -> bool {
    HWND prompt = ResumePrompt();
    if (!prompt) return false;
    testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_files_resume_prompt");
    ::PostMessageA(::GetDlgItem(prompt, IDC_FILE_RESUME), BM_CLICK, 0, 0);
    ::PostMessageA(::GetDlgItem(prompt, IDOK), BM_CLICK, 0, 0);
    return true;
  };

  ASSERT_TRUE(SendFile(a, chatA, source));
  HWND chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
  ASSERT_NE(chatB, nullptr);
  ASSERT_TRUE(AcceptOffer(chatB));
  const uint64_t first = CancelMidway(b, chatB, arrived, 1024 * 1024, "shared_files_receiver_cancels");
  ASSERT_GT(first, 0u) << "nothing arrived before the receiver's cancel";
  ASSERT_LT(first, bytes.size()) << "the file arrived whole before the cancel: make it larger";
  EXPECT_TRUE(RowsEnded(chatA, chatB)) << "the receiver's cancel did not end both rows";
  EXPECT_NE(::GetFileAttributesA((arrived + ".if").c_str()), INVALID_FILE_ATTRIBUTES) << "no resume file was kept";

  ASSERT_TRUE(SendFile(a, chatA, source));
  ASSERT_TRUE(AcceptOffer(chatB));
  ASSERT_TRUE(resume()) << "no resume prompt for the part that arrived";
  const uint64_t second = CancelMidway(a, chatA, arrived, FileBytes(arrived) + 1024 * 1024, "shared_files_sender_cancels");
  ASSERT_GT(second, first) << "the resumed transfer did not go on";
  ASSERT_LT(second, bytes.size()) << "the file arrived whole before the sender's cancel: make it larger";
  EXPECT_TRUE(RowsEnded(chatA, chatB)) << "the sender's cancel did not end both rows";

  ASSERT_TRUE(SendFile(a, chatA, source));
  ASSERT_TRUE(AcceptOffer(chatB));
  ASSERT_TRUE(resume());
  EXPECT_TRUE(testsupport::PumpUntil([&] { return FileBytes(arrived) == bytes.size() && ReadAll(arrived) == bytes; },
                                     5 * kWait)) << "the resumed file did not arrive whole";
  EXPECT_TRUE(RowsEnded(chatA, chatB));
  EXPECT_EQ(::GetFileAttributesA((arrived + ".if").c_str()), INVALID_FILE_ATTRIBUTES) << "the resume file stayed";
  ::DeleteFileA(arrived.c_str());
  ::DeleteFileA(source.c_str());
}

// Ten files offered one after the other are ten rows; 小斯 accepts them all
// and each arrives byte for byte.
TEST_F(SharedFiles, TenFilesAtOnce) {
  std::vector<std::string> sources, contents(10);
  for (unsigned i = 0; i < 10; ++i)
    sources.push_back(MakeFile("shared_files_row" + std::to_string(i) + ".bin", 48 * 1024 + i * 4099, 30 + i,
                               contents[i]));
  for (const std::string& source : sources) ASSERT_TRUE(SendFile(a, chatA, source));
  HWND chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
  ASSERT_NE(chatB, nullptr);
  // Every offer has a row with its accept button; accept them one by one.
  int accepted = 0;
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    if (HWND accept = RowControl(chatB, IDC_FILE_ACCEPT)) {
      if (accepted == 0) testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_files_ten_rows");
      testsupport::Click(accept);
      ++accepted;
      testsupport::PumpUntil([&] { return !::IsWindowVisible(accept); }, kWait);  // the next row's comes next
    }
    return accepted == 10;
  }, 2 * kWait)) << accepted << " of 10 offers accepted";
  for (unsigned i = 0; i < 10; ++i) {
    const std::string arrived = downloads + "\\shared_files_row" + std::to_string(i) + ".bin";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return ReadAll(arrived) == contents[i]; }, kWait)) << arrived;
  }
  EXPECT_TRUE(RowsEnded(chatA, chatB));
}

// 小斯 is asked whether to resume a file that arrived in part (续传 or 覆盖)
// and quits from the tray while the question is up: the program ends within
// 5 s, the part and its resume file stay as they were, and 小维's row ends.
TEST_F(SharedFiles, QuittingDuringTheResumeQuestionEndsTheProgramAndKeepsThePart) {
  std::string bytes;
  const std::string source = MakeFile("shared_files_quit.bin", 64 * 1024 * 1024, 25, bytes);
  const std::string arrived = downloads + "\\shared_files_quit.bin";
  ASSERT_TRUE(SendFile(a, chatA, source));
  HWND chatB = ChatWindow(b, TXT_CHAT_WITH_XIAOWEI);
  ASSERT_NE(chatB, nullptr);
  ASSERT_TRUE(AcceptOffer(chatB));
  ASSERT_GT(CancelMidway(b, chatB, arrived, 1024 * 1024, "shared_files_quit_cancel"), 0u)
      << "nothing arrived before the receiver's cancel";
  ASSERT_TRUE(RowsEnded(chatA, chatB));
  // What arrived until the transfer had ended.
  const uint64_t part = FileBytes(arrived);
  ASSERT_LT(part, bytes.size()) << "the file arrived whole before the cancel: make it larger";

  ASSERT_TRUE(SendFile(a, chatA, source));
  ASSERT_TRUE(AcceptOffer(chatB));
  ASSERT_NE(ResumePrompt(), nullptr) << "no resume prompt for the part that arrived";
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_files_quit_prompt");
  EXPECT_TRUE(b.QuitFromTray(5000)) << "10005 did not end within 5 s of the tray's 退出";
  EXPECT_EQ(FileBytes(arrived), part) << "the part that arrived was changed";
  EXPECT_NE(::GetFileAttributesA((arrived + ".if").c_str()), INVALID_FILE_ATTRIBUTES) << "the resume file went";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !RowControl(chatA, IDC_FILE_CANCEL); }, kWait))
      << "10001's row waits for a receiver that quit";
  ::DeleteFileA(arrived.c_str());
  ::DeleteFileA((arrived + ".if").c_str());
  ::DeleteFileA(source.c_str());
}

}  // namespace
