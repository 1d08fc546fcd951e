// The service program killed at once (kill -9, or TerminateProcess) in the
// middle of a burst of messages and group posts: after a restart, every
// message whose sender heard it was taken reaches its receiver, and every
// post each member, whether he was off line or on line without reading
// when the service died.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "RunningService.h"
#include "ServiceFixture.h"

using namespace corvan;
using namespace corvan::test;

namespace {

typedef std::chrono::steady_clock Clock;

// The service program as a process of its own.
class CServiceProgram {
 public:
  ~CServiceProgram() { Kill(); }
  bool Start(const std::string& data, const std::string& settings, const std::string& portFile) {
    std::vector<std::string> args = {"--address", "127.0.0.1", "--port",      "0",
                                     "--data",    data,        "--settings", settings,
                                     "--port-file", portFile};
    std::remove(portFile.c_str());
    if (!Launch(args)) return false;
    // Its port, once it listens.
    auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      std::ifstream in(portFile);
      unsigned port = 0;
      if (in >> port && port) {
        m_port = uint16_t(port);
        // Its key's pin, written before it listens.
        std::ifstream pin(data + (data.find('\\') != std::string::npos ? "\\" : "/") + "CorvanService.pin");
        return bool(pin >> m_pin) && IsKeyPin(m_pin);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Starts the program with these arguments.
  bool Launch(const std::vector<std::string>& args) {
#ifdef _WIN32
    std::string line = "\"" + HostPath(CORVAN_SERVICE_PROGRAM) + "\"";
    for (const std::string& a : args) line += " \"" + a + "\"";
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    ZeroMemory(&info, sizeof info);
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return false;
    CloseHandle(info.hThread);
    m_process = info.hProcess;
#else
    m_pid = fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(CORVAN_SERVICE_PROGRAM));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(CORVAN_SERVICE_PROGRAM, argv.data());
      _exit(127);
    }
#endif
    return true;
  }
  // The program's exit code once it ended by itself within ms; -1 when it
  // still runs (then it is killed).
  int WaitForEnd(int ms) {
    int code = -1;
#ifdef _WIN32
    DWORD exit = 0;
    if (m_process && WaitForSingleObject(m_process, DWORD(ms)) == WAIT_OBJECT_0 && GetExitCodeProcess(m_process, &exit)) {
      code = int(exit);
      CloseHandle(m_process);
      m_process = nullptr;
    }
#else
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); m_pid > 0 && Clock::now() < end;) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        m_pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
#endif
    Kill();
    return code;
  }
  // At once, as kill -9: nothing of the program runs any more.
  void Kill() {
#ifdef _WIN32
    if (!m_process) return;
    TerminateProcess(m_process, 9);
    WaitForSingleObject(m_process, 30000);
    CloseHandle(m_process);
    m_process = nullptr;
#else
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
#endif
  }
  uint16_t Port() const { return m_port; }
  const std::string& Pin() const { return m_pin; }

 private:
  std::string m_pin;
#ifdef _WIN32
  // The build names the program by its Unix path; Wine maps / to Z:.
  static std::string HostPath(std::string path) {
    if (path.empty() || path[0] != '/') return path;
    for (char& c : path)
      if (c == '/') c = '\\';
    return "Z:" + path;
  }
  HANDLE m_process = nullptr;
#else
  pid_t m_pid = -1;
#endif
  uint16_t m_port = 0;
};

std::string ChatWire(int64_t to, const std::string& text) {
  _STRU_TEXT_CHAT chat;
  chat.i64UserId = to;
  chat.strText = text;
  std::string wire;
  EncodeRecord(_STRU_TEXT_CHAT::SEND_COMMAND, &chat, wire);
  return wire;
}

std::string PostWire(int32_t community, const std::string& text) {
  _STRU_CMM_CHAT_CM post;
  post.nCommunityId = community;
  post.oChat.strText = text;
  std::string wire;
  EncodeRecord(1262, &post, wire);
  return wire;
}

// Reads frames until the time is up; receipts and the texts of kept
// notices are collected, the notices acknowledged when asked.
void Collect(CRawClient& c, int timeoutMs, bool acknowledge, std::map<uint64_t, uint32_t>* receipts,
             std::vector<std::string>* texts, const std::function<bool()>& done = nullptr) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end && !(done && done())) {
    tagFrame f;
    if (!c.Read(f, 100)) {
      if (c.IsClosed()) return;
      continue;
    }
    CWireReader r(f.payload);
    uint64_t number = 0;
    uint32_t code = 0, wait = 0;
    if (f.kind == FRAME_RECEIPT && receipts && r.U64(number) && r.U32(code) && r.U32(wait)) (*receipts)[number] = code;
    if (f.kind != FRAME_STORED || !r.U64(number)) continue;
    std::unique_ptr<_STRU_BASE> record(DecodeRecord(r.Position(), r.Left()));
    auto* chat = dynamic_cast<_STRU_TEXT_CHAT*>(record.get());
    auto* post = dynamic_cast<_STRU_CMM_CHAT_CM*>(record.get());
    if (chat && texts) texts->push_back(chat->strText.str());
    if (post && texts) texts->push_back(post->oChat.strText.str());
    if (!acknowledge) continue;
    CWireWriter ack;
    ack.U64(number);
    c.SendFrame(FRAME_STORED_ACK, ack.Out());
  }
}

TEST(ServiceCrash, AServiceKilledDuringABurstLosesNothingItTook) {
  std::string data = testoutput::Path("crash_data");
  std::string settings = testoutput::Path("crash_settings.ini");
  std::string portFile = testoutput::Path("crash_port.txt");
  ASSERT_FALSE(data.empty());
  for (const char* name : {"CorvanService.db", "CorvanService.db-wal", "CorvanService.db-shm", "CorvanService.lock"})
    std::remove((data + (data.find('\\') != std::string::npos ? "\\" : "/") + name).c_str());
#ifdef _WIN32
  CreateDirectoryA(data.c_str(), nullptr);
#else
  mkdir(data.c_str(), 0755);
#endif
  {
    std::ofstream out(settings, std::ios::binary | std::ios::trunc);
    out << Settings() << "[community 51]\nname=crash\nmembers=1,2,3\n";
  }

  CServiceProgram service;
  ASSERT_TRUE(service.Start(data, settings, portFile));
  CRawClient slow, sender;  // 2 is on line and reads nothing; 3 is off line
  ASSERT_TRUE(slow.Connect(service.Port(), "", service.Pin()));
  ASSERT_EQ(slow.LogIn("2", "pw").kind, FRAME_WELCOME);
  ASSERT_TRUE(sender.Connect(service.Port(), "", service.Pin()));
  ASSERT_EQ(sender.LogIn("1", "pw").kind, FRAME_WELCOME);

  // A burst within the link's rate, to both, sent thirty at a time, every
  // third a post to the group of both; the service dies once a third of it
  // was taken, while more is on its way.
  const int kCount = 300;
  std::map<uint64_t, std::string> sent;
  std::map<uint64_t, uint32_t> receipts;
  auto receivers = [](uint64_t request) {
    int k = int(request) - 1;
    return k % 3 == 2 ? std::string("23") : std::string(k % 2 ? "3" : "2");
  };
  auto aThirdTaken = [&] { return receipts.size() >= kCount / 3; };
  for (int i = 0; i < kCount && !aThirdTaken(); i += 30) {
    std::string chunk;
    for (int k = i; k < i + 30; ++k) {
      std::string text = "crash " + std::to_string(k);
      AppendFrame(chunk, FRAME_RECORD, k % 3 == 2 ? PostWire(51, text) : ChatWire(k % 2 ? 3 : 2, text));
      sent[uint64_t(k + 1)] = text;
    }
    ASSERT_TRUE(sender.SendBytes(chunk));
    Collect(sender, 5, false, &receipts, nullptr, aThirdTaken);
  }
  Collect(sender, 20000, false, &receipts, nullptr, aThirdTaken);
  service.Kill();
  Collect(sender, 500, false, &receipts, nullptr);  // what arrived before the link broke
  std::set<uint64_t> taken;
  for (const auto& r : receipts)
    if (r.second == RECEIPT_TAKEN) taken.insert(r.first);
  ASSERT_GE(taken.size(), size_t(kCount / 3)) << "the service took part of the burst before it died";
  printf("taken before the kill: %zu of %zu sent\n", taken.size(), sent.size());

  // Restarted on the same data: the receivers log in and read everything.
  CServiceProgram again;
  ASSERT_TRUE(again.Start(data, settings, portFile));
  EXPECT_EQ(again.Pin(), service.Pin()) << "the service keeps its key";
  size_t lost = 0, expected = 0;
  for (const char* account : {"2", "3"}) {
    CRawClient reader;
    ASSERT_TRUE(reader.Connect(again.Port(), "", again.Pin()));
    ASSERT_EQ(reader.LogIn(account, "pw").kind, FRAME_WELCOME);
    std::vector<std::string> texts;
    auto forHim = [&](uint64_t request) { return receivers(request).find(account[0]) != std::string::npos; };
    auto missing = [&] {
      std::set<std::string> got(texts.begin(), texts.end());
      size_t n = 0;
      for (uint64_t request : taken) n += forHim(request) && !got.count(sent[request]);
      return n;
    };
    Collect(reader, 20000, true, nullptr, &texts, [&] { return missing() == 0; });
    lost += missing();
    for (uint64_t request : taken) expected += forHim(request);
  }
  EXPECT_EQ(lost, 0u) << "of " << expected << " messages and posts taken for their receivers";
  again.Kill();
}

// The service program keeps a log beside its data: why it could not start
// (here its database is a folder) is read there after the fact, as the
// rest of the system's log lines are written.
TEST(ServiceProgram, WhyItStoppedIsInTheLogBesideItsData) {
  const std::string data = testoutput::Path("log_data");
  ASSERT_FALSE(data.empty());
  const std::string sep = data.find('\\') != std::string::npos ? "\\" : "/";
  const std::string log = data + sep + "CorvanService.log", database = data + sep + "CorvanService.db";
  std::remove(log.c_str());
#ifdef _WIN32
  CreateDirectoryA(data.c_str(), nullptr);
  CreateDirectoryA(database.c_str(), nullptr);
#else
  mkdir(data.c_str(), 0755);
  mkdir(database.c_str(), 0755);
#endif
  CServiceProgram service;
  ASSERT_TRUE(service.Launch({"--address", "127.0.0.1", "--port", "0", "--data", data}));
  EXPECT_EQ(service.WaitForEnd(60000), 1) << "the service ends with a failure";
  const std::string text = FileText(log);
  EXPECT_NE(text.find("[1] service: "), std::string::npos) << text;
  EXPECT_NE(text.find("CorvanService.db"), std::string::npos) << text;
}

}  // namespace
