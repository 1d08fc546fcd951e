// Files between two protocol cores through the service on 127.0.0.1: the
// offer reaches the other client as notice 1270, the answer and a cancel
// travel through the service, the data flows between the cores' transfer
// engines. Each case checks the codes both transfer objects report.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CServiceServer.h"
#include "CUdpSocketForwarder.h"
#include "CoreClient.h"
#include "CoreThread.h"
#include "FtPacket.h"
#include "IFileTransfer.h"
#include "ServiceFixture.h"
#include "TestOutput.h"
#include "UdpFileTransfer.h"
#ifdef _WIN32
#include <windows.h>
#include "CFtWin32System.h"
#else
#include <sys/stat.h>
#include "CFtHostSystem.h"
#endif

using namespace corvan;
using namespace corvan::test;

namespace {

const int kWaitMs = 20000;

#ifdef _WIN32
typedef CFtWin32System CFtPlatformSystem;
#else
typedef CFtHostSystem CFtPlatformSystem;
#endif

// While not -1, the engines of the test drop every data block from this
// index on as it arrives: a received file stops there, however fast the
// machine, until the test ends the hold (the sender resends the rest).
std::atomic<int64_t> g_holdFrom{-1};
// The lowest index of a data block that arrived since the test last set it
// high: where a resumed file started.
std::atomic<int64_t> g_lowestArrived{INT64_MAX};

class CHoldingSocket final : public CUdpSocketForwarder {
 public:
  using CUdpSocketForwarder::CUdpSocketForwarder;
  bool ReceiveFrom(void* buffer, int* length, char* fromAddress, int* fromPort, int* flag) override {
    if (!m_inner->ReceiveFrom(buffer, length, fromAddress, fromPort, flag)) return false;
    const int64_t index = BlockIndexOf(buffer, *length);
    if (index < 0) return true;
    const int64_t hold = g_holdFrom.load();
    if (hold >= 0 && index >= hold) return false;  // as if none had come
    int64_t lowest = g_lowestArrived.load();
    while (index < lowest && !g_lowestArrived.compare_exchange_weak(lowest, index)) {
    }
    return true;
  }

 private:
  // The index of a data block or last block; -1 for any other datagram.
  static int64_t BlockIndexOf(const void* datagram, int length) {
    uint32_t index = 0;
    const uint8_t* data = nullptr;
    tagFtLastBlock last;
    switch (FtPacket::KindOf(datagram, length)) {
      case FT_DATA_BLOCK:
        return FtPacket::DecodeDataBlockView(&index, &data, datagram, length) < 0 ? -1 : index;
      case FT_LAST_BLOCK:
        return FtPacket::Decode(last, datagram, length) < 0 ? -1 : last.index;
      default:
        return -1;
    }
  }
};

class CHoldingSystem final : public CFtPlatformSystem {
 public:
  IUdpSocket* CreateSocket() override {
    IUdpSocket* inner = CFtPlatformSystem::CreateSocket();
    return inner ? new CHoldingSocket(inner) : nullptr;
  }
};

bool TestEngine(const char* tag, IUdpFileTransfer** out) { return FtCreateTransfer(tag, new CHoldingSystem(), out); }

// What one transfer object reported; answers the question 1220.
class CCodes {
 public:
  static int Callback(void* user, int, int code, const char*) {
    auto* self = static_cast<CCodes*>(user);
    {
      std::lock_guard<std::mutex> guard(self->m_lock);
      self->m_codes.push_back(code);
      self->m_changed.notify_all();
    }
    if (code == 1220 && self->onExists) self->onExists();
    return code == 1220 ? self->answer : 0;
  }
  bool WaitFor(int code, int ms = kWaitMs) { return WaitForAny({code}, ms); }
  // Until one of the codes came: whichever way the news travelled first.
  bool WaitForAny(std::initializer_list<int> codes, int ms = kWaitMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      return std::find_first_of(m_codes.begin(), m_codes.end(), codes.begin(), codes.end()) != m_codes.end();
    });
  }
  std::vector<int> Codes() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_codes;
  }
  int answer = 2120;
  // Runs when the question 1220 comes (on the transfer's thread).
  std::function<void()> onExists;

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<int> m_codes;
};

int FinalCount(const std::vector<int>& codes) {
  int n = 0;
  for (int c : codes)
    if (c == 1110 || c == 1120 || c == 1210 || c == 1250 || c == 1260 || c == 1270 || c == 1300 || c == 4120 ||
        c == 4130)
      ++n;
  return n;
}

std::string Folder(const char* name) {
  std::string dir = testoutput::Path(name);
#ifdef _WIN32
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir + "\\";
#else
  mkdir(dir.c_str(), 0755);
  return dir + "/";
#endif
}

std::vector<char> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<char> bytes(size);
  for (char& b : bytes) b = char(rng());
  return bytes;
}

void Write(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<char> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    int before = CCoreThread::Running();
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    threadsBefore = ThreadsWithService(before);
    one.reset(new CNetworkClient(service.Port()));
    two.reset(new CNetworkClient(service.Port()));
    one->core->SetFileEngine(&TestEngine);
    two->core->SetFileEngine(&TestEngine);
    ASSERT_TRUE(one->LogIn("1"));
    ASSERT_TRUE(two->LogIn("2"));
    from = Folder("corvan_files_from");
    to = Folder("corvan_files_to");
  }
  // Every thread of the cores (receive starts too) ends with them.
  void TearDown() override {
    g_holdFrom = -1;
    one.reset();
    two.reset();
    EXPECT_EQ(CCoreThread::Running(), threadsBefore) << "a thread of the cores outlived them";
    service.Stop();
  }

  // 1 offers a file of size bytes to 2; 2's 1270 arrives.
  _STRU_FILE_FT_RQ* Offer(const std::string& name, size_t size, unsigned seed) {
    bytes = RandomBytes(size, seed);
    Write(from + name, bytes);
    size_t mark = two->sink.Count();
    send = one->core->CreateFileTransfer();
    if (!send) return nullptr;
    sendId = send->Open(2, true);
    send->SetStatusCallback(&CCodes::Callback, &sent);
    send->SetFile((from + name).c_str(), int(size));
    send->Start();
    return two->sink.WaitFor<_STRU_FILE_FT_RQ>(1270, mark);
  }
  IFileTransfer* Receive(const _STRU_FILE_FT_RQ& offer, uint8_t answer) {
    recv = two->core->CreateFileTransfer();
    recvId = recv->Open(offer.i64SenderId, false);
    recv->SetStatusCallback(&CCodes::Callback, &received);
    recv->AnswerOffer(answer, offer.i64TransferId, offer.wExtra);
    if (answer != 1) return recv;
    recv->SetFile(offer.strFileName.c_str(), int(offer.dwFileSize));
    recv->SetFolder(to.c_str());
    recv->Start();
    return recv;
  }
  void Release() {
    if (send) {
      send->Close();
      one->core->ReleaseFileTransfer(sendId);
      send = nullptr;
    }
    if (recv) {
      recv->Close();
      two->core->ReleaseFileTransfer(recvId);
      recv = nullptr;
    }
  }

  // A file of kMidwaySize bytes offered, accepted, held at block
  // kMidwayBlock and there cancelled by the receiver (its part and resume
  // file stay). False when the receiver did not reach the block.
  bool CancelMidway(const std::string& name, unsigned seed) {
    remove((to + name).c_str());
    remove((to + name + ".if").c_str());
    g_holdFrom = kMidwayBlock;
    _STRU_FILE_FT_RQ* offer = Offer(name, kMidwaySize, seed);
    EXPECT_NE(offer, nullptr);
    if (!offer) return false;
    Receive(*offer, 1);
    const float midway = float(kMidwayBlock * 1024) / float(kMidwaySize);
    float speed = 0, fraction = 0;
    for (int i = 0; i < kWaitMs / 5 && !(recv->GetProgress(&speed, &fraction, nullptr) && fraction >= midway); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fraction, midway) << "the receiver did not stop at the held block";
    recv->Cancel(0);
    g_holdFrom = -1;
    EXPECT_TRUE(sent.WaitForAny({1300, 4130})) << ::testing::PrintToString(sent.Codes());
    return fraction == midway;
  }
  static constexpr int64_t kMidwayBlock = 1024;
  static constexpr size_t kMidwaySize = 4 * 1024 * 1024;
  // The same file offered again (after Release); 2's 1270 of it.
  _STRU_FILE_FT_RQ* OfferAgain(const std::string& name, size_t size, CCodes& codes) {
    size_t mark = two->sink.Count();
    send = one->core->CreateFileTransfer();
    sendId = send->Open(2, true);
    send->SetStatusCallback(&CCodes::Callback, &codes);
    send->SetFile((from + name).c_str(), int(size));
    send->Start();
    return two->sink.WaitFor<_STRU_FILE_FT_RQ>(1270, mark);
  }
  void ReceiveAgain(const _STRU_FILE_FT_RQ& offer, CCodes& codes) {
    recv = two->core->CreateFileTransfer();
    recvId = recv->Open(1, false);
    recv->SetStatusCallback(&CCodes::Callback, &codes);
    recv->AnswerOffer(1, offer.i64TransferId, offer.wExtra);
    recv->SetFile(offer.strFileName.c_str(), int(offer.dwFileSize));
    recv->SetFolder(to.c_str());
    recv->Start();
  }

  CLoopbackService service;
  std::unique_ptr<CNetworkClient> one, two;
  std::string from, to;
  std::vector<char> bytes;
  IFileTransfer *send = nullptr, *recv = nullptr;
  int64_t sendId = 0, recvId = 0;
  CCodes sent, received;
  int threadsBefore = 0;
};

// Waits (bounded) until the core runs no receive start.
bool NoStartThreads(CCorvanCore& core) {
  for (int i = 0; i < kWaitMs / 5; ++i) {
    if (core.Files().StartThreads() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST_F(FileTransfer, AnAcceptedFileArrivesWholeAndEachSideEndsOnce) {
  remove((to + "whole.bin").c_str());
  _STRU_FILE_FT_RQ* offer = Offer("whole.bin", 1024 * 1024 + 77, 1);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->i64SenderId, 1);
  EXPECT_EQ(offer->strFileName.str(), "whole.bin");
  EXPECT_EQ(offer->dwFileSize, 1024u * 1024 + 77);
  EXPECT_EQ(offer->i64TransferId, sendId);
  EXPECT_TRUE(sent.WaitFor(4110));
  Receive(*offer, 1);
  ASSERT_TRUE(sent.WaitFor(1110)) << "sender codes " << ::testing::PrintToString(sent.Codes()) << " receiver codes "
                                  << ::testing::PrintToString(received.Codes()) << " error " << recv->GetLastError();
  ASSERT_TRUE(received.WaitFor(1210)) << "receiver codes " << ::testing::PrintToString(received.Codes());
  EXPECT_TRUE(Read(to + "whole.bin") == bytes);
  Release();
  EXPECT_EQ(FinalCount(sent.Codes()), 1);
  EXPECT_EQ(FinalCount(received.Codes()), 1);
}

TEST_F(FileTransfer, ARefusedOfferEndsTheSenderWith4120) {
  _STRU_FILE_FT_RQ* offer = Offer("refused.bin", 5000, 2);
  ASSERT_NE(offer, nullptr);
  Receive(*offer, 2);
  EXPECT_TRUE(sent.WaitFor(4120));
  Release();
  EXPECT_EQ(FinalCount(sent.Codes()), 1);
  EXPECT_TRUE(received.Codes().empty());
}

TEST_F(FileTransfer, AWithdrawnOfferReachesTheReceiverAsAnOfferOfSizeZero) {
  _STRU_FILE_FT_RQ* offer = Offer("withdrawn.bin", 5000, 3);
  ASSERT_NE(offer, nullptr);
  int64_t id = offer->i64TransferId;
  size_t mark = two->sink.Count();
  send->Cancel(0);
  auto* gone = two->sink.WaitFor<_STRU_FILE_FT_RQ>(1270, mark);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->i64TransferId, id);
  EXPECT_EQ(gone->dwFileSize, 0u);
  // Accepting it now finds nothing: the receiver hears that the peer cancelled.
  Receive(*offer, 1);
  EXPECT_TRUE(received.WaitFor(4130));
  Release();
}

TEST_F(FileTransfer, AnOfferToSomebodyOffLineFailsAtOnce) {
  bytes = RandomBytes(100, 4);
  Write(from + "nobody.bin", bytes);
  IFileTransfer* t = one->core->CreateFileTransfer();
  ASSERT_NE(t, nullptr);
  int64_t id = t->Open(3, true);  // 3 has not logged in
  ASSERT_NE(id, 0);
  t->SetStatusCallback(&CCodes::Callback, &sent);
  t->SetFile((from + "nobody.bin").c_str(), 100);
  t->Start();
  EXPECT_TRUE(sent.WaitFor(1120));
  EXPECT_EQ(t->GetLastError(), 0);
  t->Close();
  one->core->ReleaseFileTransfer(id);
}

// The file to send went away before the peer accepted it: the row hears
// 1120 with the last error 3110, the code it tells its user about.
TEST_F(FileTransfer, AFileGoneBeforeTheAnswerEndsTheSenderWith1120And3110) {
  _STRU_FILE_FT_RQ* offer = Offer("gone.bin", 5000, 6);
  ASSERT_NE(offer, nullptr);
  ASSERT_EQ(remove((from + "gone.bin").c_str()), 0);
  Receive(*offer, 1);
  EXPECT_TRUE(sent.WaitFor(1120)) << ::testing::PrintToString(sent.Codes());
  EXPECT_EQ(send->GetLastError(), 3110);
  EXPECT_TRUE(received.WaitFor(4130)) << ::testing::PrintToString(received.Codes());
  Release();
}

// The receiver stops midway; the sender hears it once. The same file offered
// again resumes after the question 1220 and arrives whole.
TEST_F(FileTransfer, ACancelledReceiveEndsBothSidesAndTheNextOfferResumes) {
  ASSERT_TRUE(CancelMidway("resumed.bin", 5));
  Release();
  EXPECT_EQ(FinalCount(sent.Codes()), 1);
  EXPECT_EQ(FinalCount(received.Codes()), 0);  // the user's own cancel is no news to the row

  CCodes sent2, received2;
  g_lowestArrived = INT64_MAX;
  _STRU_FILE_FT_RQ* offer = OfferAgain("resumed.bin", kMidwaySize, sent2);
  ASSERT_NE(offer, nullptr);
  ReceiveAgain(*offer, received2);
  // The rest of the file: the usual wait, and a second more for every MiB.
  ASSERT_TRUE(received2.WaitFor(1210, kWaitMs + int(kMidwaySize / (1024 * 1024)) * 1000))
      << ::testing::PrintToString(received2.Codes());
  EXPECT_TRUE(sent2.WaitFor(1110));
  auto codes = received2.Codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 1220), codes.end()) << "the resume question was not asked";
  EXPECT_EQ(g_lowestArrived.load(), kMidwayBlock) << "the file did not go on where it stopped";
  EXPECT_TRUE(Read(to + "resumed.bin") == bytes);
  Release();
}

// While the receiving client asks its user whether to resume (1220), the
// user may cancel the transfer or quit, which closes it: neither waits for
// the question's answer (the question holds no lock of the transfer).
TEST_F(FileTransfer, CancelAndCloseDuringTheResumeQuestionDoNotWaitForItsAnswer) {
  ASSERT_TRUE(CancelMidway("asked.bin", 9));
  Release();

  CCodes sent2, asked;
  std::mutex lock;
  std::condition_variable changed;
  bool gone = false;
  std::thread user;
  // The row's question: the user quits meanwhile (on another thread, as
  // the GUI thread would), and the question waits for that, boundedly.
  std::atomic<bool> quitWhileAsked{false}, answered{false};
  asked.onExists = [&] {
    user = std::thread([&] {
      recv->Cancel(0);
      recv->Close();
      std::lock_guard<std::mutex> guard(lock);
      gone = true;
      changed.notify_all();
    });
    {
      std::unique_lock<std::mutex> wait(lock);
      quitWhileAsked = changed.wait_for(wait, std::chrono::milliseconds(kWaitMs), [&] { return gone; });
    }
    answered = true;
  };
  _STRU_FILE_FT_RQ* offer = OfferAgain("asked.bin", kMidwaySize, sent2);
  ASSERT_NE(offer, nullptr);
  ReceiveAgain(*offer, asked);
  ASSERT_TRUE(asked.WaitFor(1220)) << ::testing::PrintToString(asked.Codes());
  for (int i = 0; i < 4 * kWaitMs / 5 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(answered);
  user.join();
  EXPECT_TRUE(quitWhileAsked) << "cancel and close waited for the user's answer";
  // The sender hears that the receiver stopped.
  EXPECT_TRUE(sent2.WaitForAny({4130, 1300})) << ::testing::PrintToString(sent2.Codes());
  Release();
}

// The client may release a receiving transfer while its user is being asked
// 1220 (the GUI thread answers, and it is the one releasing): the release
// waits for no answer, and the start thread ends, joined, once the answer
// comes. A release with no question under way joins the start at once.
TEST_F(FileTransfer, ReleasingDuringTheResumeQuestionWaitsForNoAnswerAndItsThreadEndsAfterIt) {
  ASSERT_TRUE(CancelMidway("released.bin", 11));
  Release();
  EXPECT_EQ(two->core->Files().StartThreads(), 0u) << "a release without a question under way left its start running";

  CCodes sent2, asked;
  std::mutex lock;
  std::condition_variable changed;
  bool released = false, answered = false;
  // The question waits for the release (boundedly), as a user would who
  // closes the window instead of answering.
  asked.onExists = [&] {
    std::unique_lock<std::mutex> wait(lock);
    changed.wait_for(wait, std::chrono::milliseconds(kWaitMs), [&] { return released; });
    answered = true;
  };
  _STRU_FILE_FT_RQ* offer = OfferAgain("released.bin", kMidwaySize, sent2);
  ASSERT_NE(offer, nullptr);
  ReceiveAgain(*offer, asked);
  ASSERT_TRUE(asked.WaitFor(1220)) << ::testing::PrintToString(asked.Codes());
  two->core->ReleaseFileTransfer(recvId);
  recv = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_FALSE(answered) << "the release waited for the answer";
    released = true;
    changed.notify_all();
  }
  EXPECT_TRUE(NoStartThreads(*two->core)) << "the start thread did not end after the answer";
  EXPECT_TRUE(sent2.WaitForAny({4130, 1300})) << ::testing::PrintToString(sent2.Codes());
  Release();
}

// By hand (--gtest_also_run_disabled_tests): a 200 MiB file, with the time it took.
TEST_F(FileTransfer, DISABLED_TwoHundredMiB) {
  const size_t size = 200u * 1024 * 1024;
  remove((to + "big.bin").c_str());
  remove((to + "big.bin.if").c_str());
  auto start = std::chrono::steady_clock::now();
  _STRU_FILE_FT_RQ* offer = Offer("big.bin", size, 7);
  ASSERT_NE(offer, nullptr);
  Receive(*offer, 1);
  ASSERT_TRUE(received.WaitFor(1210, 600000)) << ::testing::PrintToString(received.Codes());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("200 MiB in %.1f s: %.1f MiB/s\n", seconds, 200.0 / seconds);
  EXPECT_TRUE(Read(to + "big.bin") == bytes);
  Release();
}

// The built-in service: its demo account 9 takes a file into its folder and
// offers its demo file when the user writes "文件".
TEST(BuiltInServiceFiles, ADemoAccountTakesFilesAndOffersItsOwn) {
  CCoreSink sink;
  CCorvanCore* core = new CCorvanCore(&sink);
  std::string error;
  ASSERT_TRUE(core->UseLocalService(Settings(), error)) << error;
  core->SetFileEngine(&TestEngine);
  std::string demoFolder = Folder("corvan_demo_files"), mine = Folder("corvan_demo_mine");
  core->SetDemoFileFolder(demoFolder.substr(0, demoFolder.size() - 1));
  _STRU_LOGIN_RQ login;
  login.strAccount = "1";
  login.strPassword = "pw";
  core->SendCommand(1200, &login);
  ASSERT_NE(sink.WaitFor<_STRU_LOGIN_OK_RS>(1303), nullptr);

  std::vector<char> bytes = RandomBytes(300 * 1024 + 5, 9);
  remove((demoFolder + "to_demo.bin").c_str());
  Write(mine + "to_demo.bin", bytes);
  CCodes sent;
  IFileTransfer* t = core->CreateFileTransfer();
  ASSERT_NE(t, nullptr);
  int64_t id = t->Open(9, true);
  t->SetStatusCallback(&CCodes::Callback, &sent);
  t->SetFile((mine + "to_demo.bin").c_str(), int(bytes.size()));
  t->Start();
  EXPECT_TRUE(sent.WaitFor(1110)) << ::testing::PrintToString(sent.Codes());
  EXPECT_TRUE(Read(demoFolder + "to_demo.bin") == bytes);
  t->Close();
  core->ReleaseFileTransfer(id);

  size_t mark = sink.Count();
  _STRU_TEXT_CHAT chat;
  chat.i64UserId = 9;
  chat.strText = "\xCE\xC4\xBC\xFE";  // 文件
  core->SendCommand(1207, &chat);
  auto* offer = sink.WaitFor<_STRU_FILE_FT_RQ>(1270, mark);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->i64SenderId, 9);
  CCodes received;
  IFileTransfer* r = core->CreateFileTransfer();
  int64_t rid = r->Open(9, false);
  r->SetStatusCallback(&CCodes::Callback, &received);
  r->AnswerOffer(1, offer->i64TransferId, offer->wExtra);
  r->SetFile(offer->strFileName.c_str(), int(offer->dwFileSize));
  r->SetFolder(mine.c_str());
  remove((mine + offer->strFileName.str()).c_str());
  remove((mine + offer->strFileName.str() + ".if").c_str());
  r->Start();
  EXPECT_TRUE(received.WaitFor(1210)) << ::testing::PrintToString(received.Codes());
  EXPECT_EQ(Read(mine + offer->strFileName.str()).size(), offer->dwFileSize);
  r->Close();
  core->ReleaseFileTransfer(rid);
  core->Release();
}

}  // namespace
