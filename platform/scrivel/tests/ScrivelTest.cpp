#include "Scrivel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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
  WriteLog(2, "system", "before %d", 1);  // before InitLog: dropped
  ASSERT_TRUE(InitLogAt(path.c_str()));
  WriteLog(2, "system", "hello %s", "world");
  WriteLog(11, "net", "%d items", 3);
  UnInitLog();
  WriteLog(2, "system", "after %d", 2);  // after UnInitLog: dropped, no crash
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
  const int line = __LINE__ + 1;
  VESK_LOG(LOG_ERROR, "download", "%s failed: status %d", "a.gif", 404);
  UnInitLog();
  std::string expected = "[1] download: a.gif failed: status 404 (ScrivelTest.cpp:" + std::to_string(line) + ")\n";
  EXPECT_NE(ReadAll(path).find(expected), std::string::npos) << ReadAll(path);
  remove(path.c_str());
}

TEST(Scrivel, InitLogOpensTheFileInTheProgramFolder) {
  ASSERT_TRUE(InitLog());
  WriteLog(2, "system", "program folder log");
  UnInitLog();
}

}  // namespace
