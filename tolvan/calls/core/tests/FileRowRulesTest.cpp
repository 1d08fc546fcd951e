// The file rows' texts and their reaction to every status code.
#include <gtest/gtest.h>

#include "FileRowRules.h"

namespace {

using namespace files;

// Below 1048576 bytes sizes show as KB with two decimals, so 1 byte is 0.00KB and 1048575 is
// 1024.00KB. MB and GB start exactly at 2^20 and 2^30.
TEST(FileRowRules, SizeTexts) {
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {1, "大小 0.00KB"},          {1536, "大小 1.50KB"},
      {1048575, "大小 1024.00KB"}, {1048576, "大小 1.00MB"},
      {4194304, "大小 4.00MB"},    {1073741823, "大小 1024.00MB"},
      {1073741824, "大小 1.00GB"}, {2147483647, "大小 2.00GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

// The argument is counted in KB per second, and the unit switches to MB at 1024.
TEST(FileRowRules, SpeedTexts) {
  EXPECT_EQ(SpeedText(0), "速度 0.0KB/s");
  EXPECT_EQ(SpeedText(1023), "速度 1023.0KB/s");
  EXPECT_EQ(SpeedText(1024), "速度 1.0MB/s");
  EXPECT_EQ(SpeedText(1536), "速度 1.5MB/s");
}

// A negative size is a file that could not be opened and zero is an empty file. Anything up to
// 2^31 - 1 bytes is accepted.
TEST(FileRowRules, SizeChecksOfAnAddedFile) {
  EXPECT_EQ(SizeCheck(-1), ADD_CANNOT_OPEN);
  EXPECT_EQ(SizeCheck(0), ADD_EMPTY);
  EXPECT_EQ(SizeCheck(1), ADD_OK);
  EXPECT_EQ(SizeCheck(2147483647LL), ADD_OK);
  EXPECT_EQ(SizeCheck(2147483648LL), ADD_TOO_BIG);  // exactly 2048 MiB
  EXPECT_EQ(SizeCheck(5000000000LL), ADD_TOO_BIG);  // beyond 32 bits, not wrapped
}

// Each row gives a status code, whether it is the sending row and the last error, followed by the
// expected reaction. Where one code appears more than once, only the last error or the row's side
// changes, and the box or teardown follows that change.
TEST(FileRowRules, StatusActionTeardownTable) {
  struct Case {
    int code;
    bool sendRow;
    int lastError;
    bool cancel;
    EErrorBox box;
    int teardown;
    bool closePrompt;
  } cases[] = {
      {1110, true, 0, false, BOX_NONE, END_SENT, false},
      {1120, true, 3110, true, BOX_IN_USE, END_ERROR, false},
      {1120, true, 0, true, BOX_NONE, END_ERROR, false},
      {1210, false, 0, false, BOX_NONE, END_RECEIVED, false},
      {1250, false, 0, true, BOX_NONE, END_ERROR, false},
      {1260, false, 0, true, BOX_NONE, END_ERROR, false},
      {1270, false, 3120, true, BOX_DISK_FULL, END_ERROR, false},
      {1270, false, 3130, true, BOX_IN_USE, END_ERROR, false},
      {1270, false, 3140, true, BOX_NOT_CREATED, END_ERROR, false},
      {1270, false, 0, true, BOX_NONE, END_ERROR, false},
      {1300, true, 0, true, BOX_NONE, END_PEER_STOPPED_RECEIVING, false},
      {1300, false, 0, true, BOX_NONE, END_PEER_STOPPED_SENDING, false},
      {4110, true, 0, false, BOX_NONE, END_NONE, false},
      {4120, true, 0, true, BOX_NONE, END_PEER_REFUSED, false},
      {4130, true, 0, true, BOX_NONE, END_PEER_STOPPED_RECEIVING, true},
      {4130, false, 0, true, BOX_NONE, END_PEER_STOPPED_SENDING, true},
      {1100, true, 0, false, BOX_NONE, END_NONE, false},
      {1200, false, 0, false, BOX_NONE, END_NONE, false},
  };
  // sendRow and lastError are inputs only, and the four other fields are compared with the result.
  for (const Case& c : cases) {
    tagStatusAction a = ActionForStatus(c.code, c.sendRow, c.lastError);
    // A failure is tagged with its code. Codes that repeat, such as 1270, are told apart only by
    // the expected values printed beside it.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(a.cancel, c.cancel);
    EXPECT_EQ(a.box, c.box);
    EXPECT_EQ(a.teardown, c.teardown);
    EXPECT_EQ(a.closePrompt, c.closePrompt);
  }
}

// Only the in-use and not-created texts carry the file name, and BOX_NONE gives an empty text.
TEST(FileRowRules, ErrorBoxesNameTheFile) {
  EXPECT_EQ(ErrorBoxText(BOX_IN_USE, "a.txt"), "a.txt文件正在使用, 不能传输进行! ");
  EXPECT_EQ(ErrorBoxText(BOX_DISK_FULL, "a.txt"), "磁盘空间不足!");
  EXPECT_EQ(ErrorBoxText(BOX_NOT_CREATED, "a.txt"), "a.txt文件创建失败! ");
  EXPECT_EQ(ErrorBoxText(BOX_NONE, "a.txt"), "");
}

// Both backslash and slash end a directory, and a path without either is returned whole.
TEST(FileRowRules, FileNamesOfPaths) {
  EXPECT_EQ(FileNameOf("C:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(FileNameOf("b.txt"), "b.txt");
  EXPECT_EQ(FileNameOf("/x/y.bin"), "y.bin");
  // A GBK character whose trail byte is a backslash is not a separator.
  EXPECT_EQ(FileNameOf("C:\\d\\\xB1\x5C.txt"), "\xB1\x5C.txt");
}

}  // namespace
