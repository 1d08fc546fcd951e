#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CCorvanCore.h"
#include "Sha256.h"
#include "TestOutput.h"

using namespace corvan;

namespace {

// Records what the core delivers, and from which thread.
class FakeSink : public IMsgQueueSink {
 public:
  int OnCoreMsg(int, _STRU_BASE* record) override {
    std::lock_guard<std::mutex> guard(lock);
    records.push_back(record);
    commands.push_back(record->nCommand);
    threads.push_back(std::this_thread::get_id());
    changed.notify_all();
    return 1;
  }
  bool WaitFor(size_t count, int ms = 5000) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return records.size() >= count; });
  }
  std::vector<int> Commands() {
    std::lock_guard<std::mutex> guard(lock);
    return commands;
  }
  std::mutex lock;
  std::condition_variable changed;
  std::vector<_STRU_BASE*> records;
  std::vector<int> commands;
  std::vector<std::thread::id> threads;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(CorvanCore, ScriptDeliversFromItsOwnThreadAndCapturesMaskedRequests) {
  FakeSink sink;
  auto* core = new CCorvanCore(&sink);
  const std::string capture = "corvan_engine_capture.txt";
  ASSERT_TRUE(core->CaptureTo(capture));
  std::string error;
  ASSERT_TRUE(core->UseScript("at 0 1400 code=1401\n"
                              "on 1200 1300 result=0 id=10001\n"
                              "once 1200 1303\n"
                              "on 1900 1400 code=1402\n"
                              "at 60000 1400 code=1403\n",  // never due before Release
                              error))
      << error;
  ASSERT_TRUE(sink.WaitFor(1));
  _STRU_LOGIN_RQ login;
  login.strAccount = "10001";
  login.strPassword = "topsecret";
  EXPECT_EQ(core->SendCommand(1200, &login), 1);
  ASSERT_TRUE(sink.WaitFor(3));
  EXPECT_EQ(core->SendCommand(1200, &login), 1);  // "once" does not repeat
  // The answer to one more request closes the list: notices come in the
  // order they were posted, so a repeated 1303 would come before it.
  _STRU_SERVER_INFO_RQ server;
  server.strServer = "127.0.0.1";
  server.strProxyPassword = "proxysecret";
  core->SendCommand(1900, reinterpret_cast<_STRU_BASE*>(&server));
  ASSERT_TRUE(sink.WaitFor(5));
  EXPECT_EQ(sink.Commands(), (std::vector<int>{1400, 1300, 1303, 1300, 1400}));
  for (auto id : sink.threads) EXPECT_NE(id, std::this_thread::get_id());
  // Every delivered record stays valid until Release.
  for (_STRU_BASE* r : sink.records) EXPECT_EQ(r->nValid, 1);
  EXPECT_EQ(static_cast<_STRU_LOGIN_RS*>(sink.records[1])->i64UserId, 10001);

  core->Release();  // stops the thread before the 60 s notice
  EXPECT_EQ(sink.Commands().size(), 5u);

  std::string text = ReadAll(capture);
  EXPECT_EQ(text.find("topsecret"), std::string::npos) << text;
  EXPECT_EQ(text.find("proxysecret"), std::string::npos) << text;
  EXPECT_NE(text.find("1200 account=10001 password=*** status=0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1900 server=127.0.0.1 port=0"), std::string::npos) << text;
  remove(capture.c_str());
}

TEST(CorvanCore, LocalServiceLogsInAndAnswersChats) {
  FakeSink sink;
  auto* core = new CCorvanCore(&sink);
  std::string error;
  ASSERT_TRUE(core->UseLocalService("[account 1]\npassword.salt=s\npassword.sha256=" + Sha256Hex("spw") +
                                        "\nfriend=2\n[account 2]\nanswer=re:\nstatus=2\n",
                                    error));
  _STRU_LOGIN_RQ login;
  login.strAccount = "1";
  login.strPassword = "pw";
  core->SendCommand(1200, &login);
  ASSERT_TRUE(sink.WaitFor(5));
  EXPECT_EQ(sink.Commands(), (std::vector<int>{1300, 1301, 1302, 1303, 1304}));
  _STRU_TEXT_CHAT chat;
  chat.i64UserId = 2;
  chat.strText = "x";
  core->SendCommand(_STRU_TEXT_CHAT::SEND_COMMAND, &chat);
  // The friend is seen typing, then answers.
  ASSERT_TRUE(sink.WaitFor(7));
  ASSERT_EQ(sink.Commands(), (std::vector<int>{1300, 1301, 1302, 1303, 1304, 652, 1310}));
  EXPECT_EQ(static_cast<_STRU_TEXT_CHAT*>(sink.records[6])->strText, "re:x");
  core->Release();
}

// The built-in service's store is opened when the built-in service is used:
// a client logging in to a shared service leaves the file alone (another
// client of the folder may be using it).
TEST(CorvanCore, TheBuiltInStoreOpensOnlyWhenTheBuiltInServiceIsUsed) {
  const std::string path = testoutput::Path("corvan_core_store.db");
  for (const char* extra : {"", "-wal", "-shm"}) std::remove((path + extra).c_str());
  FakeSink sink;
  auto* core = new CCorvanCore(&sink);
  std::string error;
  ASSERT_TRUE(core->UseLocalService("[account 1]\npassword.salt=s\npassword.sha256=" + Sha256Hex("spw") + "\n", path,
                                    error))
      << error;
  _STRU_SERVER_INFO_RQ server;
  server.strServer = "127.0.0.1";
  server.wServerPort = 1;  // nobody listens: the link keeps trying
  core->SendCommand(1900, reinterpret_cast<_STRU_BASE*>(&server));
  _STRU_LOGIN_RQ login;
  login.strAccount = "1";
  login.strPassword = "pw";
  core->SendCommand(1200, &login);
  EXPECT_FALSE(std::ifstream(path).good()) << "a login to a shared service opened the built-in store";
  server.strServer = "";
  core->SendCommand(1900, reinterpret_cast<_STRU_BASE*>(&server));
  core->SendCommand(1200, &login);
  EXPECT_TRUE(std::ifstream(path).good());
  ASSERT_TRUE(sink.WaitFor(1));
  core->Release();
}

}  // namespace
