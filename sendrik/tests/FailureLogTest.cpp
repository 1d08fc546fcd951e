// Every way the transfer object can fail to become ready, and a file it
// cannot create, reaches the log with the step that failed and the system's
// code of that failure.
#include "FtTestKit.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ftkit;

namespace {

enum EFault { kNoFault, kLockFromCall, kSocketLibrary, kNoSocket, kSystemLibrary };

// The test machine with one service failing, as the system would: the
// failing call leaves its code for LastError.
class CFaultySystem : public IFtSystem {
 public:
  CFaultySystem(EFault fault, int failingLock) : m_inner(NewTestSystem()), m_fault(fault), m_failingLock(failingLock) {}
  uint32_t NowMs() override { return m_inner->NowMs(); }
  void SleepMs(uint32_t ms) override { m_inner->SleepMs(ms); }
  IFtThread* StartThread(void (*entry)(void*), void* argument) override {
    return m_inner->StartThread(entry, argument);
  }
  IFtLock* CreateLock() override {
    if (m_fault == kLockFromCall && m_locks++ >= m_failingLock) {
      Fail(8);  // not enough memory
      return nullptr;
    }
    return m_inner->CreateLock();
  }
  IFtSignal* CreateSignal() override { return m_inner->CreateSignal(); }
  IFtFile* OpenFile(const char* path, FtOpenMode mode) override { return m_inner->OpenFile(path, mode); }
  bool PathExists(const char* path) override { return m_inner->PathExists(path); }
  bool FolderExists(const char* path) override { return m_inner->FolderExists(path); }
  bool RemoveFile(const char* path) override { return m_inner->RemoveFile(path); }
  bool LoadSocketLibrary() override {
    return m_fault == kSocketLibrary ? Fail(126) : m_inner->LoadSocketLibrary();  // module not found
  }
  IUdpSocket* CreateSocket() override {
    if (m_fault != kNoSocket) return m_inner->CreateSocket();
    Fail(10047);  // address family not supported
    return nullptr;
  }
  bool LoadSystemLibrary() override {
    return m_fault == kSystemLibrary ? Fail(127) : m_inner->LoadSystemLibrary();  // entry not found
  }
  void UnloadLibraries() override { m_inner->UnloadLibraries(); }
  uint32_t NewObjectId() override { return m_inner->NewObjectId(); }
  uint32_t LastError() override { return m_error ? m_error : m_inner->LastError(); }

 private:
  // Keeps the code; the failed call's result is false or null.
  bool Fail(uint32_t code) {
    m_error = code;
    return false;
  }

  std::unique_ptr<IFtSystem> m_inner;
  EFault m_fault;
  int m_failingLock;
  int m_locks = 0;
  uint32_t m_error = 0;
};

TEST(FailureLog, EachCauseOfAFailedInitIsLoggedWithItsCode) {
  // The object makes three locks and its keep-alive thread's lock when it is
  // made; Init makes the network worker's locks.
  const struct {
    const char* what;
    EFault fault;
    int failingLock;
    const char* step;
    const char* code;
  } cases[] = {
      {"first lock", kLockFromCall, 0, "the locks could not be made", "(error 8)"},
      {"keep-alive thread's lock", kLockFromCall, 3, "the keep-alive thread could not be prepared", "(error 8)"},
      {"worker's lock", kLockFromCall, 4, "the network worker could not be made", "(error 8)"},
      {"socket library", kSocketLibrary, 0, "the socket library could not be loaded", "(error 126)"},
      {"socket", kNoSocket, 0, "no socket could be made", "(error 10047)"},
      {"system library", kSystemLibrary, 0, "the system library could not be loaded", "(error 127)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLogCapture log;
    IUdpFileTransfer* transfer = nullptr;
    ASSERT_TRUE(FtCreateTransfer("FT_INIT", new CFaultySystem(c.fault, c.failingLock), &transfer));
    EXPECT_EQ(transfer->Init(), 0);
    EXPECT_TRUE(log.Has("sendrik", {"init: ", c.step, c.code})) << log.Lines();
    EXPECT_EQ(log.LevelOf("sendrik", {c.step}), LOG_ERROR);
    transfer->Release();
  }
}

// A receiver whose folder went away logs the file it could not create, the
// result it reports and the system's "path not found".
TEST(FailureLog, AFileThatCannotBeCreatedNamesTheFileAndTheSystemsCode) {
  CLogCapture log;
  CEndpoint receiver;
  const std::string gone = MakeTempFolder("log_gone");
  ASSERT_TRUE(receiver.Open(false, gone.c_str()));
  ASSERT_TRUE(RemoveFolder(gone));
  EXPECT_FALSE(receiver->StartFile("a.bin", 10));
#ifdef _WIN32
  const std::string code = "(error 3)";  // ERROR_PATH_NOT_FOUND
#else
  const std::string code = "(error 2)";  // ENOENT
#endif
  EXPECT_TRUE(log.Has("sendrik", {"creating the file failed for ", "a.bin", "result 3140", code})) << log.Lines();
}

}  // namespace
