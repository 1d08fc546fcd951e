// Corvan.dll as the client binds it: its export table, its entry, both modes.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "IMsgtoIM.h"
#include "ProcAddress.h"
#include "ProtocolRecords.h"

namespace {

// Keeps the command of every notice the core delivers and wakes any waiter on each one.
class Sink : public IMsgQueueSink {
 public:
  int OnCoreMsg(int, _STRU_BASE* record) override {
    std::lock_guard<std::mutex> guard(lock);
    commands.push_back(record->nCommand);
    changed.notify_all();
    return 1;
  }
  // Scans the whole list on each wake-up, so a notice that came before the call still counts;
  // gives up and returns false after 10 seconds.
  bool WaitForCommand(int command) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(10), [&] {
      for (int c : commands)
        if (c == command) return true;
      return false;
    });
  }
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> commands;
};

// Walks the loaded image's PE headers (DOS header, then NT headers at e_lfanew, then the export
// directory) and reads each name as an RVA from the module base; an image with no export directory
// gives an empty list.
std::vector<std::string> ExportNames(HMODULE module) {
  auto* base = reinterpret_cast<const unsigned char*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  if (dir.VirtualAddress == 0) return names;
  auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.push_back(reinterpret_cast<const char*>(base + nameRvas[i]));
  return names;
}

class CorvanDll : public ::testing::Test {
 protected:
  // Each test loads the library afresh and resolves the entry by IM_CORE_ENTRY_NAME; a failed
  // ASSERT here skips the test body.
  void SetUp() override {
    module = LoadLibraryA("Corvan.dll");
    ASSERT_NE(module, nullptr);
    entry = ProcAddress<PFN_KDIMDLLINIT>(module, IM_CORE_ENTRY_NAME);
    ASSERT_NE(entry, nullptr);
  }
  // The unload test frees the module itself and clears it, so this frees it only once.
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  // Binds a core to the sink, sends a login and waits for the notice.
  bool LoginAndWait(Sink& sink, const char* account, const char* password, int notice) {
    IMsgtoIM* core = nullptr;
    // The entry hands the core back through its second argument; null there means no core was
    // made.
    entry(&sink, &core);
    if (!core) return false;
    _STRU_LOGIN_RQ login;
    login.strAccount = account;
    login.strPassword = password;
    core->SendCommand(1200, &login);
    bool seen = sink.WaitForCommand(notice);
    // Released whether or not the notice came, so the core's threads end before the test goes on.
    core->Release();
    return seen;
  }
  HMODULE module = nullptr;
  PFN_KDIMDLLINIT entry = nullptr;
};

TEST_F(CorvanDll, ExportsExactlyTheDecoratedEntry) {
  // The single export is the stdcall-decorated name: @8 is the bytes of its two pointer arguments
  // on 32-bit Windows.
  EXPECT_EQ(ExportNames(module), std::vector<std::string>{"_KDIMDLLInit@8"});
}

TEST_F(CorvanDll, BuiltInServiceLogsTheDemoAccountIn) {
  // With the variable emptied, the core uses the built-in service instead of a script.
  _putenv("VESK_CORVAN_SCRIPT=");
  Sink sink;
  EXPECT_TRUE(LoginAndWait(sink, "10001", "demo", 1303));
  std::lock_guard<std::mutex> guard(sink.lock);
  EXPECT_EQ(sink.commands.front(), 1300);
}

// Each thread of the core holds the library while it runs: once a core that
// ran (logged in, delivering) is released, none is left, and the library
// unloads.
TEST_F(CorvanDll, AReleasedCoreLeavesNoThreadAndTheLibraryUnloads) {
  _putenv("VESK_CORVAN_SCRIPT=");
  Sink sink;
  EXPECT_TRUE(LoginAndWait(sink, "10001", "demo", 1303));
  // GetModuleHandleA returning null shows the last reference went away, so no thread of the
  // released core still holds the library.
  EXPECT_TRUE(FreeLibrary(module));
  module = nullptr;
  EXPECT_EQ(GetModuleHandleA("Corvan.dll"), nullptr);
}

TEST_F(CorvanDll, ScriptModeIsChosenByTheEnvironment) {
  const char* script = "corvan_dll_test.script";
  const char* capture = "corvan_dll_test.capture";
  FILE* f = fopen(script, "wb");
  ASSERT_NE(f, nullptr);
  fputs("on 1200 1300 result=1\n", f);
  fclose(f);
  // Set before the entry runs and emptied afterwards, so later tests get the built-in service
  // again.
  _putenv((std::string("VESK_CORVAN_SCRIPT=") + script).c_str());
  _putenv((std::string("VESK_CORVAN_CAPTURE=") + capture).c_str());
  Sink sink;
  EXPECT_TRUE(LoginAndWait(sink, "5", "pw", 1300));
  _putenv("VESK_CORVAN_SCRIPT=");
  _putenv("VESK_CORVAN_CAPTURE=");
  char line[256] = {};
  f = fopen(capture, "rb");
  ASSERT_NE(f, nullptr);
  fgets(line, sizeof line, f);
  fclose(f);
  // The capture's first line records the login with the password masked.
  EXPECT_STREQ(line, "1200 account=5 password=*** status=0\n");
  remove(script);
  remove(capture);
}

}  // namespace
