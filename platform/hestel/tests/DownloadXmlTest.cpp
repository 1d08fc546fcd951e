/*
 * Tests the advert list parser. Each advert's seven attributes are read by index as texts, with a
 * missing attribute read as empty and an index out of range refused. Malformed, missing or
 * oversized lists leave the list empty or capped at kMaxEntries.
 */
#include "CDownloadXML.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DownloadXml, ReadsTheAdvertsSevenTextsInOrder) {
  CDownloadXML list;
  ASSERT_TRUE(list.ParseAdvertXML(
      "<xml><advert place=\"3\" name=\"n\" text=\"\xD0\xC2\xB0\xE6\" picture=\"h/Upload/a.gif\" link=\"h/l\""
      " kind=\"1\" extra=\"e\"/><advert kind=\"0\"/></xml>"));
  ASSERT_EQ(list.GetAdvertCount(), 2);
  tagAdvertDownloadEx a;
  ASSERT_TRUE(list.ReadAdvertXML(0, a));
  EXPECT_EQ(a.place, "3");
  EXPECT_EQ(a.name, "n");
  EXPECT_EQ(a.text, "\xD0\xC2\xB0\xE6");  // 新版
  EXPECT_EQ(a.picture, "h/Upload/a.gif");
  EXPECT_EQ(a.link, "h/l");
  EXPECT_EQ(a.kind, "1");
  EXPECT_EQ(a.extra, "e");
  ASSERT_TRUE(list.ReadAdvertXML(1, a));
  EXPECT_EQ(a.place, "");  // a missing attribute is an empty text
  EXPECT_FALSE(list.ReadAdvertXML(2, a));
  EXPECT_FALSE(list.ReadAdvertXML(-1, a));
}

TEST(DownloadXml, MalformedMissingOrHugeListsAreBoundedOrEmpty) {
  CDownloadXML list;
  ASSERT_TRUE(list.ParseAdvertXML("<xml><advert/></xml>"));
  // A failed parse also drops the one advert parsed before, so the count is 0.
  EXPECT_FALSE(list.ParseAdvertXML("<xml><advert kind=\"0\"></xml>"));
  EXPECT_EQ(list.GetAdvertCount(), 0);
  ASSERT_TRUE(list.ParseAdvertXML("<xml><advert/></xml>"));
  // A file that cannot be read empties the list too, and a null path answers false.
  EXPECT_FALSE(list.loadAdvertXML("/no/such/advertise.xml"));
  EXPECT_EQ(list.GetAdvertCount(), 0);
  EXPECT_FALSE(list.loadAdvertXML(nullptr));

  std::string many = "<xml>";
  // kMaxEntries + 50 adverts still parse, but the count is capped at kMaxEntries.
  for (int i = 0; i < CDownloadXML::kMaxEntries + 50; ++i) many += "<advert kind=\"0\"/>";
  ASSERT_TRUE(list.ParseAdvertXML(many + "</xml>"));
  EXPECT_EQ(list.GetAdvertCount(), CDownloadXML::kMaxEntries);
}

}  // namespace
