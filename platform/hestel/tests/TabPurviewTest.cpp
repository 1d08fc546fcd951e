/*
 * Checks that CTabPurview reads its three lists from XML text and files. Tab entries without a url
 * are dropped. Domain urls take a number wherever they hold a placeholder. A version exists only
 * after a version list has been read. A malformed or missing file leaves the lists empty.
 */
#include "CTabPurview.h"

#include <gtest/gtest.h>

namespace {

TEST(TabPurview, ReadsTheThreeListsAndSkipsEntriesWithoutAddress) {
  CTabPurview tabs;
  ASSERT_TRUE(tabs.ParseTabXML(
      "<xml><tab level=\"1\" caption=\"\xD0\xC2\xCE\xC5\" url=\"h/news\" own=\"0\" image=\"h/n.bmp\"/>"
      "<tab caption=\"no address\"/><tab url=\"h/own\" own=\"1\"/></xml>"));
  ASSERT_EQ(tabs.GetCount(), 2);
  EXPECT_EQ(tabs.GetTabPur(0)->caption, "\xD0\xC2\xCE\xC5");  // 新闻
  EXPECT_EQ(tabs.GetTabPur(0)->ownImage, 0);
  EXPECT_EQ(tabs.GetTabPur(1)->ownImage, 1);
  EXPECT_EQ(tabs.GetTabPur(2), nullptr);
  EXPECT_EQ(tabs.GetTabPur(-1), nullptr);

  // "&amp;" decodes to "&" and every "{id}" takes the number. A url with no placeholder gets the
  // number appended, as -5 after "u=" shows.
  ASSERT_TRUE(tabs.ParseDomainXML("<xml><domain low=\"1\" high=\"99\" url=\"h/a?u={id}&amp;x={id}\"/></xml>"));
  ASSERT_EQ(tabs.GetDomainCount(), 1);
  EXPECT_EQ(CTabPurview::CompoundDomain(42, tabs.GetDomainInfo(0)->url), "h/a?u=42&x=42");
  EXPECT_EQ(CTabPurview::CompoundDomain(-5, "h/a?u="), "h/a?u=-5");

  tagVersionInfo version;
  EXPECT_FALSE(tabs.GetVersionInfo(version));
  // 65538 is 65536 + 2, so keeping the low 16 bits gives major 2.
  ASSERT_TRUE(tabs.ParseVerXML("<xml><version major=\"65538\" minor=\"3\" text=\"v2.3\"/></xml>"));
  ASSERT_TRUE(tabs.GetVersionInfo(version));
  EXPECT_EQ(version.major, 2);  // low 16 bits
  EXPECT_EQ(version.minor, 3);
  EXPECT_EQ(version.text, "v2.3");
}

TEST(TabPurview, MissingOrMalformedFilesLeaveEmptyLists) {
  CTabPurview tabs;
  ASSERT_TRUE(tabs.ParseTabXML("<xml><tab url=\"a\"/></xml>"));
  // The unclosed tab makes the parse fail, and the list read just before is cleared too.
  EXPECT_FALSE(tabs.ParseTabXML("<xml><tab url=\"a\"></xml>"));
  EXPECT_EQ(tabs.GetCount(), 0);
  EXPECT_FALSE(tabs.ReadDomainXML("/no/such/Domain.XML"));
  EXPECT_EQ(tabs.GetDomainCount(), 0);
  EXPECT_FALSE(tabs.ReadVerXML(nullptr));
  tagVersionInfo version;
  EXPECT_FALSE(tabs.GetVersionInfo(version));
}

}  // namespace
