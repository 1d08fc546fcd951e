// The appraisal reader: the file's entries in order, class names limited to
// style-name characters, malformed files refused.
#include "CFrdAppraise.h"

#include <gtest/gtest.h>

namespace {

// The second entry has empty words and is left out, so the third becomes index 1. Its words come
// from the element's text, and its class loses the decoded quote, the space and the semicolon,
// giving "abcd". Indexes 2 and -1 fall outside the two entries and give null.
TEST(FrdAppraise, ReadsEntriesInFileOrder) {
  CFrdAppraise a;
  ASSERT_TRUE(a.ReadFrdAppText(
      "<?xml version=\"1.0\" encoding=\"GBK\"?><FrdAppraise time=\"1700000000\">"
      "<Appraise words=\"ab\" class=\"Class1\" author=\"x\"/>"
      "<Appraise words=\"\" author=\"skipped\"/>"
      "<Appraise class=\"a&quot;b c;d\" author=\"y\">cd</Appraise>"
      "</FrdAppraise>"));
  EXPECT_EQ(a.GetLongTime(), 1700000000L);
  ASSERT_EQ(a.GetFrdAppCount(), 2);
  EXPECT_EQ(a.GetFrdAppInfo(0)->strWords, "ab");
  EXPECT_EQ(a.GetFrdAppInfo(0)->strClass, "Class1");
  EXPECT_EQ(a.GetFrdAppInfo(1)->strWords, "cd");
  EXPECT_EQ(a.GetFrdAppInfo(1)->strClass, "abcd");
  EXPECT_EQ(a.GetFrdAppInfo(1)->strAuthor, "y");
  EXPECT_EQ(a.GetFrdAppInfo(2), nullptr);
  EXPECT_EQ(a.GetFrdAppInfo(-1), nullptr);
}

// Each reader first holds one good entry, so a failed read must also drop the earlier entries and
// set the time back to 0. Empty text, a non-numeric time, a time of 99999999999, a foreign root
// and an unclosed element all fail. A root with no entries still reads as true.
TEST(FrdAppraise, MalformedFilesGiveFalseAndNoEntries) {
  const char* bad[] = {"", "<FrdAppraise time=\"x\"/>", "<Other/>", "<FrdAppraise><Appraise words=\"a\">",
                       "<FrdAppraise time=\"99999999999\"/>"};
  for (const char* text : bad) {
    CFrdAppraise a;
    a.ReadFrdAppText("<FrdAppraise><Appraise words=\"old\"/></FrdAppraise>");
    EXPECT_FALSE(a.ReadFrdAppText(text)) << text;
    EXPECT_EQ(a.GetFrdAppCount(), 0) << text;
    EXPECT_EQ(a.GetLongTime(), 0L);
  }
  CFrdAppraise missing;
  EXPECT_FALSE(missing.ReadFrdAppXML("no/such/file.XML"));
  EXPECT_FALSE(missing.ReadFrdAppXML(nullptr));
  CFrdAppraise empty;
  EXPECT_TRUE(empty.ReadFrdAppText("<FrdAppraise/>"));
  EXPECT_EQ(empty.GetFrdAppCount(), 0);
}

}  // namespace
