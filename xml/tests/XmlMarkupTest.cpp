/*
 * Exercises CXmlMarkup only through its public cursor API. The cases cover a login-settings file
 * walked child by child, edits written out and parsed back, removal, data holding CDATA and
 * references, malformed and over-deep input, calls made with nothing current, and a stored file
 * whose escaped bytes must survive a round trip. Each test builds its own instance, so no cursor
 * state carries between them.
 */
#include "XmlMarkup.h"

#include <gtest/gtest.h>

#include <string>

using xmldoc::CXmlMarkup;

namespace {

// CRLF line ends and the declaration form the prolog; the two loginuser elements with different
// userids let the walk check document order.
const char kLoginDoc[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<xml>\r\n"
    "<LoginServer SrvPort=\"4001\" SrvAddr=\"127.0.0.1\"/>\r\n"
    "<ProxyServer ProxyType=\"0\" ProxyPort=\"0\" ProxyServer=\"\"/>\r\n"
    "<currentuser userid=\"7\"/>\r\n"
    "<loginuser userid=\"5\" autologin=\"0\"/>\r\n"
    "<loginuser userid=\"7\" autologin=\"1\"/>\r\n"
    "</xml>\r\n";

TEST(XmlMarkup, WalksChildrenWithTheCursorAsTheLoginSettingsDo) {
  CXmlMarkup xml;
  ASSERT_TRUE(xml.SetDoc(kLoginDoc));
  xml.ResetPos();
  // With nothing current after ResetPos, FindChildElem first makes the top-level xml element
  // current, then searches its children for LoginServer.
  ASSERT_TRUE(xml.FindChildElem("LoginServer"));
  // IntoElem makes LoginServer the current element, so its attributes are read with GetAttrib
  // rather than GetChildAttrib.
  ASSERT_TRUE(xml.IntoElem());
  EXPECT_EQ(xml.GetAttrib("SrvPort"), "4001");
  EXPECT_EQ(xml.GetAttrib("SrvAddr"), "127.0.0.1");
  EXPECT_EQ(xml.GetAttrib("Missing"), "");
  // OutOfElem puts xml back as current with LoginServer as its current child, so the next child
  // search starts after LoginServer.
  ASSERT_TRUE(xml.OutOfElem());
  ASSERT_TRUE(xml.FindChildElem("currentuser"));
  EXPECT_EQ(xml.GetChildAttrib("userid"), "7");
  // After currentuser, the loginuser children in document order.
  std::string ids;
  while (xml.FindChildElem("loginuser")) ids += xml.GetChildAttrib("userid") + ",";
  // The search resumes after currentuser, finds userid 5 and then 7, and fails at the end, which
  // gives "5,7,".
  EXPECT_EQ(ids, "5,7,");
  // A search that passed its target does not find it again.
  EXPECT_FALSE(xml.FindChildElem("LoginServer"));
}

TEST(XmlMarkup, EditsRoundTripThroughTheText) {
  CXmlMarkup xml;
  // A text holding only a prolog parses to an empty document that keeps the declaration, and
  // AddElem then places xml at the top level.
  ASSERT_TRUE(xml.SetDoc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  ASSERT_TRUE(xml.AddElem("xml"));
  ASSERT_TRUE(xml.AddChildElem("LoginServer"));
  // The second child goes after LoginServer because LoginServer is still the current child.
  ASSERT_TRUE(xml.AddChildElem("loginuser"));
  ASSERT_TRUE(xml.IntoElem());
  // The long long overload stores the number as attribute text, which reads back as "7" once
  // replaced below.
  ASSERT_TRUE(xml.SetAttrib("userid", 12345));
  // Markup characters and GBK bytes (including a 0x5C trail byte) survive.
  const std::string tricky = "a<b>&\"'\xD6\\\xCE\xC4";
  ASSERT_TRUE(xml.SetAttrib("name", tricky));
  ASSERT_TRUE(xml.SetAttrib("userid", 7));  // replaces, keeps its place
  ASSERT_TRUE(xml.OutOfElem());

  std::string text = xml.GetDoc();
  // rfind at position 0 checks that the text starts with the prolog followed directly by the xml
  // element.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xml>", 0), 0u) << text;
  CXmlMarkup again;
  ASSERT_TRUE(again.SetDoc(text)) << text;
  ASSERT_TRUE(again.FindChildElem("loginuser"));
  EXPECT_EQ(again.GetChildAttrib("userid"), "7");
  EXPECT_EQ(again.GetChildAttrib("name"), tricky);
  // Writing the reparsed document gives the same text, so the escaping is stable over a second
  // pass.
  EXPECT_EQ(again.GetDoc(), text);
}

TEST(XmlMarkup, RemoveElemMakesThePreviousSiblingCurrent) {
  CXmlMarkup xml;
  ASSERT_TRUE(xml.SetDoc(kLoginDoc));
  ASSERT_TRUE(xml.FindChildElem("loginuser"));
  // The first call entered xml and found userid 5; this one continues past it to userid 7.
  ASSERT_TRUE(xml.FindChildElem("loginuser"));  // userid 7
  ASSERT_TRUE(xml.IntoElem());
  ASSERT_TRUE(xml.RemoveElem());
  EXPECT_EQ(xml.GetAttrib("userid"), "5");
  ASSERT_TRUE(xml.OutOfElem());
  xml.ResetPos();
  int count = 0;
  while (xml.FindChildElem("loginuser")) ++count;
  EXPECT_EQ(count, 1);
}

TEST(XmlMarkup, DataAndSiblingsAtOneLevel) {
  CXmlMarkup xml;
  // The second g mixes CDATA, an entity and decimal and hex character references; GetData returns
  // them all decoded.
  ASSERT_TRUE(xml.SetDoc("<root><g>one</g><g><![CDATA[a<b]]> &amp; &#65;&#x42;</g></root>"));
  ASSERT_TRUE(xml.FindElem("root"));
  ASSERT_TRUE(xml.IntoElem());
  ASSERT_TRUE(xml.FindElem("g"));
  EXPECT_EQ(xml.GetData(), "one");
  ASSERT_TRUE(xml.FindElem("g"));
  EXPECT_EQ(xml.GetData(), "a<b & AB");
  EXPECT_FALSE(xml.FindElem("g"));
  ASSERT_TRUE(xml.AddElem("g", "three"));
  // SetData replaces the data given to AddElem, so the written text holds 3 rather than three.
  ASSERT_TRUE(xml.SetData("3"));
  ASSERT_TRUE(xml.OutOfElem());
  EXPECT_NE(xml.GetDoc().find("<g>3</g>"), std::string::npos);
}

TEST(XmlMarkup, MalformedTextGivesAnEmptyDocument) {
  const char* cases[] = {
      "<a>",                      // unclosed
      "<a></b>",                  // mismatched
      "<a b=1/>",                 // unquoted attribute
      "<a b=\"1/>",               // unterminated value
      "text<a/>",                 // text outside the root
      "<a><!-- open </a>",        // unterminated comment
      "<>",                       // no name
      "</a>",                     // stray end tag
      "<a",                       // truncated
      "<a b/>",                   // attribute without value
      "<?xml version=\"1.0\"",   // truncated declaration
  };
  for (const char* text : cases) {
    CXmlMarkup xml;
    EXPECT_FALSE(xml.SetDoc(text)) << text;
    EXPECT_TRUE(xml.IsEmpty()) << text;
    EXPECT_FALSE(xml.FindChildElem("a")) << text;
    EXPECT_EQ(xml.GetAttrib("b"), "") << text;
  }
}

TEST(XmlMarkup, DeepNestingIsRefusedNotRecursed) {
  std::string deep;
  // The nesting exceeds kMaxDepth by five levels, and the test expects refusal.
  for (size_t i = 0; i < CXmlMarkup::kMaxDepth + 5; ++i) deep += "<a>";
  for (size_t i = 0; i < CXmlMarkup::kMaxDepth + 5; ++i) deep += "</a>";
  CXmlMarkup xml;
  EXPECT_FALSE(xml.SetDoc(deep));
}

TEST(XmlMarkup, CursorOperationsWithoutPositionFailCleanly) {
  CXmlMarkup xml;
  // A fresh document has nothing current, so the cursor edits below all return false.
  EXPECT_FALSE(xml.IntoElem());
  EXPECT_FALSE(xml.OutOfElem());
  EXPECT_FALSE(xml.SetAttrib("a", "b"));
  EXPECT_FALSE(xml.AddChildElem("c"));
  EXPECT_FALSE(xml.RemoveElem());
  EXPECT_FALSE(xml.AddElem("bad name"));
  EXPECT_TRUE(xml.AddElem("ok"));
  // "ok" is now current, so this fails only because the attribute name is invalid.
  EXPECT_FALSE(xml.SetAttrib("bad=name", "x"));
}

}  // namespace

// A file as the engine has always stored it: attribute values and text with
// the five entities ("'" as "&apos;"), and a character reference another
// writer may have left. It reads back the same, and written again it keeps
// its bytes.
TEST(XmlMarkup, StoredFilesReadTheSameAndWriteBackUnchanged) {
  // The final comparison requires GetDoc to reproduce these bytes exactly, including the
  // apostrophes stored as &apos;.
  const std::string stored =
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
      "<xml>\r\n<group name=\"Tom&apos;s &quot;best&quot; &lt;1&gt; &amp; more\">it&apos;s &lt;ok&gt;</group>\r\n</xml>\r\n";
  CXmlMarkup xml;
  ASSERT_TRUE(xml.SetDoc(stored));
  ASSERT_TRUE(xml.FindChildElem("group"));
  EXPECT_EQ("Tom's \"best\" <1> & more", xml.GetChildAttrib("name"));
  EXPECT_EQ("it's <ok>", xml.GetChildData());
  EXPECT_EQ(stored, xml.GetDoc());

  CXmlMarkup other;
  // A numeric character reference must decode to the same text as &apos; does.
  ASSERT_TRUE(other.SetDoc("<xml><group name=\"Tom&#39;s\"/></xml>"));
  ASSERT_TRUE(other.FindChildElem("group"));
  EXPECT_EQ("Tom's", other.GetChildAttrib("name"));
}
