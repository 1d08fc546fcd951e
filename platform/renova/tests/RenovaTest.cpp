/*
 * Tests the updater's command parsing on good and malformed lines. On Windows it also starts the
 * built Renova.exe as the client does and checks the single line that start appends to Renova.log.
 * The program test expects Renova.exe and its log in a "bin" folder that sits beside the test
 * program's own folder.
 */
#include <gtest/gtest.h>

#include "RenovaCommand.h"

#ifdef _WIN32
#include <windows.h>

#include <fstream>
#include <sstream>
#endif

namespace {

TEST(RenovaCommand, ParsesWhatTheClientPassesAndRefusesTheRest) {
  struct Case {
    const char* args;
    bool ok;
    const char* version;
    int mode;
    const char* folder;
  } cases[] = {
      {"2.1 build 7@2@C:\\Vesk\\Renova\\", true, "2.1 build 7", 2, "C:\\Vesk\\Renova\\"},
      {"@1@D:\\u\\", true, "", 1, "D:\\u\\"},
      {"v@3@C:\\x\\", false, "", 0, ""},
      {"v@2@", false, "", 0, ""},
      {"v@2", false, "", 0, ""},
      {"", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    renova::tagRenovaCommand command;
    ASSERT_EQ(renova::ParseCommand(c.args, &command), c.ok) << c.args;
    // Refused cases give no fields to compare, so their expected values are never read.
    if (!c.ok) continue;
    EXPECT_EQ(command.version, c.version);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(command.folder, c.folder);
  }
}

#ifdef _WIN32
// The real program, started as the client starts it, records the start.
TEST(RenovaProgram, RecordsHowItWasStarted) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string bin = self;
  // From "X\tests\RenovaTest.exe" this gives "X\tests", and the next line gives "X\bin".
  bin = bin.substr(0, bin.find_last_of('\\'));
  bin = bin.substr(0, bin.find_last_of('\\')) + "\\bin";
  std::string log = bin + "\\Renova.log";
  // A stale log from an earlier run would break the exact comparison at the end.
  DeleteFileA(log.c_str());
  std::string cmd = "\"" + bin + "\\Renova.exe\" 3.4@2@" + bin + "\\Renova\\";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // CreateProcessA may write into the command line buffer, so it gets the string's own writable
  // bytes.
  ASSERT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  // A preset of 99 makes a failed exit code query fail the check below instead of passing as 0.
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);
  std::ifstream in(log, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The whole file must be exactly this one line, ending in "\r\n".
  EXPECT_EQ(text.str(), "started mode=2 version=3.4 folder=" + bin + "\\Renova\\\r\n");
}
#endif

}  // namespace
