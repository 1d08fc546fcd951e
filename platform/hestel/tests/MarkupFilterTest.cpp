// The markup the views accept: the file blocks and page strings the program
// builds come through as their parts; scripts, other links and broken tags
// are text.
#include "MarkupFilter.h"

#include <gtest/gtest.h>

#include <string>

using namespace hestel;

namespace {

// GBK texts written as bytes, so the host build (UTF-8 sources) reads them alike.
#define kOpenFile "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE"
#define kOpenFolder "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xBC\xD0"
#define kSize "\xB4\xF3\xD0\xA1"
#define kWarm "\xC8\xC8\xD0\xC4"
#define kAuthorSays "\xD0\xA1\xCE\xAC \xD5\xE2\xD1\xF9\xC3\xE8\xCA\xF6\xB5\xBD\xA3\xBA"

// A compact description of the nodes: T(text) B I(src) L(target) /L D(class) /D S(class@top,left) /S
std::string Describe(const std::string& html) {
  std::string out;
  // Each node becomes one token, with single spaces between tokens, so an expected string pins
  // down both the order and the kind of every node.
  for (const tagMarkupNode& n : ParseMarkup(html)) {
    if (!out.empty()) out += ' ';
    switch (n.kind) {
      case tagMarkupNode::TEXT: out += "T(" + n.text + ")"; break;
      case tagMarkupNode::BREAK: out += "B"; break;
      case tagMarkupNode::IMAGE: out += "I(" + n.target + ")"; break;
      case tagMarkupNode::LINK_START: out += "L(" + n.target + ")"; break;
      case tagMarkupNode::LINK_END: out += "/L"; break;
      case tagMarkupNode::BLOCK_START: out += "D(" + n.cls + ")"; break;
      case tagMarkupNode::BLOCK_END: out += "/D"; break;
      case tagMarkupNode::SPAN_START:
        // Top and left print as plain numbers. A span with no position style prints -1,-1, as the
        // appraisal test below shows.
        out += "S(" + n.cls + "@" + std::to_string(n.top) + "," + std::to_string(n.left) + ")";
        break;
      case tagMarkupNode::SPAN_END: out += "/S"; break;
    }
  }
  return out;
}

TEST(MarkupFilter, TheReceivedFileBlockComesThroughAsItsParts) {
  std::string block =
      "<div class=\"wrap\"><img src=\"C:\\v\\Users\\Images\\Icons\\txt.ico\" border=0 alt=\"\" />a&lt;b&gt;.txt<br>"
      "" kSize ":2 KB</div>"
      "<DIV class=\"indent\"><A href=\"FILE:\\\\\\C:\\d\\a.txt\" TARget=\"_blank\">" kOpenFile "</A>&nbsp;&nbsp;"
      "<A href=\"FILE:\\\\\\C:\\d\\\" TARget=\"_blank\">" kOpenFolder "</A></DIV>";
  EXPECT_EQ(Describe(block),
            "D(wrap) I(C:\\v\\Users\\Images\\Icons\\txt.ico) T(a<b>.txt) B T(" kSize ":2 KB) /D "
            "D(indent) L(C:\\d\\a.txt) T(" kOpenFile ") /L T(  ) L(C:\\d) T(" kOpenFolder ") /L /D");
}

// Only http(s) links and FILE links to absolute paths that stay on their drive become links;
// javascript, UNC, relative and climbing paths leave just their inner text. An unclosed link is
// closed at the end and a stray "</a>" disappears. Unknown or incomplete tags stay literal text.
// "&#60;" and "&#62;" decode, but the hex form and an unknown name stay as written. A class keeps
// its first word, and one made only of non-ASCII bytes and punctuation ends up empty.
TEST(MarkupFilter, HostileMarkupIsText) {
  struct Case {
    std::string html;
    std::string expected;
  } cases[] = {
      {"<script>alert(1)</script>", "T(<script>alert(1)</script>)"},
      {"<a href=\"javascript:alert(1)\">x</a>", "T(x)"},
      {"<a href=\"JAVASCRIPT:x\">y</a>z</a>", "T(yz)"},
      {"<a href=\"http://ok.example/p?q=1\">x</a>", "L(http://ok.example/p?q=1) T(x) /L"},
      {"<a href=\"https://ok.example\">unclosed", "L(https://ok.example) T(unclosed) /L"},
      {"<a href=\"\\\\server\\share\\x\">unc</a>", "T(unc)"},
      {"<a href=\"FILE:relative\\x\">r</a>", "T(r)"},
      {"<a href=\"FILE:C:\\a\\..\\..\\..\\x\">up</a>", "T(up)"},
      {"<img src=x onerror=alert(1)>", "I(x)"},
      {"<div", "T(<div)"},
      {"<div class=\"a", "T(<div class=\"a)"},
      {"a < b > c", "T(a < b > c)"},
      {"<iframe src=\"http://x\"></iframe>", "T(<iframe src=\"http://x\"></iframe>)"},
      {"<b>bold</b>", "T(<b>bold</b>)"},
      {"&#60;script&#62;&unknown;&#x263a;", "T(<script>&unknown;&#x263a;)"},
      {"<div class=\"x y\" onclick=\"z\">t</div>", "D(x) T(t) /D"},
      {"<div class=\"\xE4\xB8\xAD;{}\">t</div>", "D() T(t) /D"},
  };
  // The case's markup is streamed into the failure message so that a failing input can be told
  // apart from the others.
  for (const Case& c : cases) EXPECT_EQ(Describe(c.html), c.expected) << c.html;
}

TEST(MarkupFilter, GbkTrailBytesNeverStartATagOrEndAPath) {
  // 0xD5 0x5C is one character whose trail byte is '\\'; 0x81 0x3C would put
  // '<' in a trail position but 0x3C is no trail byte, so it starts a tag.
  std::string name = "\xD5\x5C";
  // The two-byte name serves as a folder, a file stem and the link text. The backslash in its
  // trail position neither splits the path nor ends the link.
  EXPECT_EQ(Describe("<a href=\"FILE:C:\\" + name + "\\" + name + ".txt\">" + name + "</a>"),
            "L(C:\\" + name + "\\" + name + ".txt) T(" + name + ") /L");
  std::string normal;
  // The ".." removes the whole two-byte folder as one component, which leaves C:\a\b.gif.
  ASSERT_TRUE(NormalizeLocalPath("C:\\a\\" + name + "\\..\\b.gif", &normal));
  EXPECT_EQ(normal, "C:\\a\\b.gif");
  // Forward slashes become backslashes and the drive letter is upper-cased. The "." component and
  // the trailing separator are dropped.
  ASSERT_TRUE(NormalizeLocalPath("c:/a/./b/", &normal));
  EXPECT_EQ(normal, "C:\\a\\b");
  // Climbing above the drive root, a path with no drive and a colon after the drive are all
  // refused.
  EXPECT_FALSE(NormalizeLocalPath("C:\\..", &normal));
  EXPECT_FALSE(NormalizeLocalPath("a\\b", &normal));
  EXPECT_FALSE(NormalizeLocalPath("C:\\a:b", &normal));
}

TEST(MarkupFilter, PathsStayInsideTheirFolder) {
  // Case and a trailing backslash on the folder don't matter, and ".." is resolved before the
  // comparison: 7\..\8 stays inside Users, while Users\..\Face leaves it.
  EXPECT_TRUE(PathIsInside("C:\\Prog\\Users\\7\\x.gif", "c:\\prog\\users"));
  EXPECT_TRUE(PathIsInside("C:\\Prog\\Users\\7\\..\\8\\x.gif", "C:\\Prog\\Users\\"));
  EXPECT_FALSE(PathIsInside("C:\\Prog\\Users\\..\\Face\\1.gif", "C:\\Prog\\Users"));
  // A sibling that only shares the folder's prefix, the folder itself and the same folder on
  // another drive all count as outside.
  EXPECT_FALSE(PathIsInside("C:\\Prog\\UsersX\\1.gif", "C:\\Prog\\Users"));
  EXPECT_FALSE(PathIsInside("C:\\Prog\\Users", "C:\\Prog\\Users"));
  EXPECT_FALSE(PathIsInside("D:\\Prog\\Users\\1.gif", "C:\\Prog\\Users"));
}

TEST(MarkupFilter, AppraisalSpansGiveTheirPlaceClassAndTitle) {
  // Position comes from the style's top and left pixel values, the class is kept and the title's
  // entities are decoded. The mouse and drag handler attributes leave no trace.
  std::string span =
      "<span onmousedown=\"drag(this);\" style=\"position: absolute; z-index: 1; top: 40px; left: 15px; \" "
      "class=\"Class2\" title=\"" kAuthorSays "" kWarm "&quot;x&quot;\" onmouseover=\"this.className='Class2_hover';\" "
      "onmouseout=\"this.className='Class2';\">" kWarm "</span>";
  std::vector<tagMarkupNode> nodes = ParseMarkup(span);
  // Three nodes: the span start, its text and the span end.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].kind, tagMarkupNode::SPAN_START);
  EXPECT_EQ(nodes[0].top, 40);
  EXPECT_EQ(nodes[0].left, 15);
  EXPECT_EQ(nodes[0].cls, "Class2");
  EXPECT_EQ(nodes[0].title, "" kAuthorSays "" kWarm "\"x\"");
  EXPECT_EQ(nodes[1].text, "" kWarm "");
  // Bare spans get -1 for both positions and an empty class. Text between spans is its own node.
  EXPECT_EQ(Describe("<span>ab</span>,<span>...</span>"), "S(@-1,-1) T(ab) /S T(,) S(@-1,-1) T(...) /S");
  // A break becomes a newline and a picture becomes the bracketed picture placeholder.
  EXPECT_EQ(MarkupToPlain("a<br>b<img src=x>"), "a\nb[图片]");
}

}  // namespace
