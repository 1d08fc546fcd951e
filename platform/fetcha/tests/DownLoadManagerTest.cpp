// The manager against a loopback HTTP server (tests/with_http_server.sh).
#include <VeskAfx.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CDownLoadManager.h"
#include "Scrivel.h"
#include "WindowDriver.h"

namespace {

// One recorded sink call, with the thread that made it.
struct tagEvent {
  uint8_t kind;
  uint8_t failed;
  int64_t id;
  DWORD thread;
};

class CRecordingSink : public IDownloadSink {
 public:
  void OnDownloadEvent(uint8_t kind, uint8_t failed, int64_t* id) override {
    events.push_back({kind, failed, id ? *id : -1, ::GetCurrentThreadId()});
  }
  std::vector<tagEvent> events;
};

// A fixed folder under the system temp directory; an existing one is reused.
std::string Folder() {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string folder = std::string(dir) + "vesk_fetcha_test";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Without FETCH_TEST_PORT, the base uses port 9, the same port as the address expected to be
// unreachable.
std::string Base() {
  const char* port = std::getenv("FETCHA_TEST_PORT");
  return std::string("http://127.0.0.1:") + (port ? port : "9") + "/";
}

TEST(DownLoadManager, FetchesIntoTheFolderAndReportsOnTheGuiThread) {
  // A hidden popup to parent the manager, which is created as a child window.
  HWND host = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CRecordingSink sink;
  CDownLoadManager manager;
  ASSERT_TRUE(manager.Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20),
                             CWnd::FromHandle(host), 218));
  manager.SetDownloadSink(&sink);
  std::string folder = Folder();
  DeleteFileA((folder + "\\hello.txt").c_str());
  std::string log = folder + "\\fetcha.log";
  DeleteFileA(log.c_str());
  ASSERT_TRUE(InitLogAt(log.c_str()));

  // Refused: a last segment of "..", a backslash in the name, and an empty folder.
  EXPECT_FALSE(manager.AddDownLoadMession((Base() + "a/..").c_str(), folder.c_str(), 1, 0));
  EXPECT_FALSE(manager.AddDownLoadMession((Base() + "..\\x.txt").c_str(), folder.c_str(), 1, 0));
  EXPECT_FALSE(manager.AddDownLoadMession((Base() + "hello.txt").c_str(), "", 1, 0));
  // Tasks are queued before the worker starts and begin only with StartMession.
  ASSERT_TRUE(manager.AddDownLoadMession((Base() + "hello.txt").c_str(), folder.c_str(), 42, 6));
  ASSERT_TRUE(manager.AddDownLoadMession((Base() + "missing.xml").c_str(), folder.c_str(), 43, 7));
  ASSERT_TRUE(manager.AddDownLoadMession("http://127.0.0.1:9/closed.txt", folder.c_str(), 44, 5));
  manager.StartMession();

  // Reports arrive as posted messages, so the message loop must be pumped, here for up to 30 s.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return sink.events.size() >= 3; }, 30000));
  ASSERT_EQ(sink.events.size(), 3u);
  const DWORD gui = ::GetCurrentThreadId();
  // Reports come in queue order, all on the test's own thread.
  const tagEvent expected[] = {{6, 0, 42, gui}, {7, 1, 43, gui}, {5, 1, 44, gui}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sink.events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(sink.events[i].failed, expected[i].failed) << i;
    EXPECT_EQ(sink.events[i].id, expected[i].id) << i;
    EXPECT_EQ(sink.events[i].thread, gui) << i;
  }
  std::ifstream in(folder + "\\hello.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "hello from the web folder\r\n");
  EXPECT_EQ(GetFileAttributesA((folder + "\\missing.xml").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA((folder + "\\missing.xml.part").c_str()), INVALID_FILE_ATTRIBUTES);
  // Each failure left a line with its reason and where it was found.
  UnInitLog();
  std::ifstream logIn(log, std::ios::binary);
  std::stringstream lines;
  lines << logIn.rdbuf();
  // A failed line names the address, the reason, the status in parentheses and the source file.
  EXPECT_NE(lines.str().find("missing.xml: the server answered with a status other than 200 (404) (CDownLoadManager.cpp:"),
            std::string::npos) << lines.str();
  EXPECT_NE(lines.str().find("closed.txt: the address could not be reached ("), std::string::npos) << lines.str();
  // A download that works writes no log line.
  EXPECT_EQ(lines.str().find("hello.txt"), std::string::npos) << "a download that worked is not a failure";

  manager.DestroyWindow();
  // Destroying the window stopped the manager, so new tasks are refused.
  EXPECT_FALSE(manager.AddDownLoadMession((Base() + "hello.txt").c_str(), folder.c_str(), 1, 0));
  ::DestroyWindow(host);
}

}  // namespace
