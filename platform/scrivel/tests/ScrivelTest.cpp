/*
 * Tests the log through its file and its sinks. Each test opens its own log file in the working
 * folder, writes, closes it and reads the whole file back. The tests show the numbers that reach
 * the file: LOG_INFO as 2, LOG_DETAIL as 11 and LOG_ERROR as 1. The sink test checks that a
 * channel's own sink takes that channel's lines away from the file, while a capture of every
 * channel still sees them.
 */
#include "Scrivel.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Scrivel, WritesLevelAndChannelPerLineAndDropsCallsOutsideItsLife) {
  const std::string path = "scrivel_test.log";
  remove(path.c_str());
  // Nothing is open yet and no sink is added, so the line is lost.
  WriteLog(LOG_INFO, "system", "before %d", 1);  // before InitLog: dropped
  ASSERT_TRUE(InitLogAt(path.c_str()));
  WriteLog(LOG_INFO, "system", "hello %s", "world");
  WriteLog(LOG_DETAIL, "net", "%d items", 3);
  UnInitLog();
  WriteLog(LOG_INFO, "system", "after %d", 2);  // after UnInitLog: dropped, no crash
  // UnInitLog leaves g_file null, so a second call finds nothing to close.
  UnInitLog();                            // twice: harmless

  std::string text = ReadAll(path);
  EXPECT_NE(text.find("[2] system: hello world\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[11] net: 3 items\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("before"), std::string::npos);
  EXPECT_EQ(text.find("after"), std::string::npos);
  remove(path.c_str());
}

TEST(Scrivel, ALocatedLineNamesItsFileAndLineWithoutTheBuildsFolders) {
  const std::string path = "scrivel_located.log";
  remove(path.c_str());
  ASSERT_TRUE(InitLogAt(path.c_str()));
  // Taken on the line just above the log call, so the expected "file:line" matches; putting
  // anything between them breaks the test.
  const int line = __LINE__ + 1;
  VESK_LOG(LOG_ERROR, "download", "%s failed: status %d", "a.gif", 404);
  UnInitLog();
  // Only the file's base name appears, not the build folder in __FILE__.
  std::string expected = "[1] download: a.gif failed: status 404 (ScrivelTest.cpp:" + std::to_string(line) + ")\n";
  EXPECT_NE(ReadAll(path).find(expected), std::string::npos) << ReadAll(path);
  remove(path.c_str());
}

// Only checks that the program folder's log opens; its content is not read back.
TEST(Scrivel, InitLogOpensTheFileInTheProgramFolder) {
  ASSERT_TRUE(InitLog());
  WriteLog(LOG_INFO, "system", "program folder log");
  UnInitLog();
}

// A library with a file of its own takes its channel's lines away from the
// program's file; a sink of every channel still sees them, line ends trimmed.
TEST(Scrivel, SinksTakeTheirChannelsLinesAndSeeEveryLine) {
  const std::string path = "scrivel_sinks.log";
  remove(path.c_str());
  std::vector<std::string> own;
  // A lambda that captures nothing converts to the LOG_SINK function pointer; the vector reaches
  // it through the context.
  const int ownId = AddLogSink(
      "sonvel", [](void* context, int, const char*, const char* text) {
        static_cast<std::vector<std::string>*>(context)->push_back(text);
      },
      &own);
  ASSERT_NE(ownId, 0);
  // Added after the channel sink, yet it still sees "sonvel" lines, since sinks for every channel
  // are called for every line.
  CLogCapture capture;
  // Written before any file is open: the sinks still receive it, with the "\r\n" trimmed.
  WriteLog(LOG_ERROR, "sonvel", "before the file\r\n");
  ASSERT_TRUE(InitLogAt(path.c_str()));
  WriteLog(LOG_ERROR, "sonvel", "capture start: error %d\n", 5);
  WriteLog(LOG_INFO, "system", "program line");
  // From here on "sonvel" lines go to the file again.
  RemoveLogSink(ownId);
  WriteLog(LOG_ERROR, "sonvel", "after the sink went");
  UnInitLog();

  EXPECT_EQ(own, (std::vector<std::string>{"before the file", "capture start: error 5"}));
  const std::string text = ReadAll(path);
  // The channel's own sink took this line, so it never reached the file.
  EXPECT_EQ(text.find("capture start"), std::string::npos) << text;
  EXPECT_NE(text.find("[2] system: program line\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[1] sonvel: after the sink went\n"), std::string::npos) << text;
  EXPECT_TRUE(capture.Has("sonvel", {"capture start", "error 5"})) << capture.Lines();
  EXPECT_EQ(capture.LevelOf("system", {"program line"}), LOG_INFO);
  EXPECT_TRUE(capture.Has("sonvel", {"before the file"}));
  remove(path.c_str());
}

}  // namespace
