// The record encoding: what the input writes into a record reads back as the
// same pieces, hostile texts stay text, and the font packs losslessly.
#include "ChatRecordText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hestel;

namespace {

// Builds a text piece.
tagChatPiece Text(const std::string& s) {
  tagChatPiece p;
  p.kind = tagChatPiece::TEXT;
  p.text = s;
  return p;
}
// Builds a break, face or picture piece; the index defaults to 0 and is not described for BREAK.
tagChatPiece Mark(tagChatPiece::Kind kind, int index = 0) {
  tagChatPiece p;
  p.kind = kind;
  p.index = index;
  return p;
}

// "K:index" or "T:text" per piece, for compact comparisons.
std::string Describe(const std::vector<tagChatPiece>& pieces) {
  std::string out;
  for (const tagChatPiece& p : pieces) {
    // The separator goes only between pieces, so an empty list describes as "".
    if (!out.empty()) out += '|';
    switch (p.kind) {
      case tagChatPiece::TEXT: out += "T:" + p.text; break;
      case tagChatPiece::BREAK: out += "B"; break;
      case tagChatPiece::FACE: out += "F:" + std::to_string(p.index); break;
      case tagChatPiece::PICTURE: out += "P:" + std::to_string(p.index); break;
    }
  }
  return out;
}

// A GBK character whose trail byte is '{' (0x7B) and one whose trail byte is
// '\\' (0x5C): both must stay inside their text.
const std::string kTrailBrace = "\x81\x7B";
const std::string kTrailBackslash = "\xD5\x5C";

TEST(ChatRecordText, PiecesRoundTripThroughTheText) {
  // "{{p0}}" is literal text and must be escaped on encoding, or it would decode as picture 0.
  // With 2 pictures decoded, both P:1 and P:0 are valid.
  std::vector<tagChatPiece> pieces = {Text("hi {x} " + kTrailBrace + kTrailBackslash), Mark(tagChatPiece::FACE, 12),
                                      Mark(tagChatPiece::BREAK), Mark(tagChatPiece::PICTURE, 1),
                                      Text("{{p0}}"), Mark(tagChatPiece::PICTURE, 0)};
  std::string text = EncodeChatText(pieces);
  EXPECT_EQ(Describe(DecodeChatText(text, 2)), Describe(pieces));
  EXPECT_EQ(EncodeChatText({}), "");
  EXPECT_TRUE(DecodeChatText("", 0).empty());
}

TEST(ChatRecordText, DecodingTableOfTexts) {
  struct Case {
    std::string text;
    size_t pictures;
    std::string expected;
  } cases[] = {
      {"plain", 0, "T:plain"},
      {"a{f3}b", 0, "T:a|F:3|T:b"},
      {"{p0}", 0, "T:{p0}"},                 // no such picture: text
      {"{p1}{p0}", 1, "T:{p1}|P:0"},
      {"{f}", 0, "T:{f}"},
      {"{f12345}", 0, "T:{f12345}"},         // too many digits
      {"{f1000}", 0, "T:{f1000}"},           // beyond the emoticons
      {"{x1}", 0, "T:{x1}"},
      {"{{f1}", 0, "T:{f1}"},                // escaped brace, then text
      {"{", 0, "T:{"},
      {"a\r\nb\rc\nd", 0, "T:a|B|T:b|B|T:c|B|T:d"},
      {std::string("a\x01\x7f" "b", 4), 0, "T:a\x7f" "b"},
      {"x" + kTrailBrace + "f1}", 0, "T:x" + kTrailBrace + "f1}"},
      {"end\x81", 0, "T:end"},                // lone lead byte dropped
  };
  // pictures is how many pictures the message carries, so "{p1}" with one picture stays text while
  // "{p0}" becomes P:0.
  for (const Case& c : cases) EXPECT_EQ(Describe(DecodeChatText(c.text, c.pictures)), c.expected) << c.text;
}

TEST(ChatRecordText, EncodingDropsControlBytesAndJoinsLineEnds) {
  // The 7 bytes lose 0x02, and both "\r\n" and the lone "\r" become "\n", giving "a\nb\nc".
  EXPECT_EQ(EncodeChatText({Text(std::string("a\x02\r\nb\rc", 7))}), "a\nb\nc");
  // Face indexes outside the emoticons, -1 and 1000, encode to nothing.
  EXPECT_EQ(EncodeChatText({Mark(tagChatPiece::FACE, -1), Mark(tagChatPiece::FACE, 1000)}), "");
  // Only the three letters are counted; the spaces are not.
  EXPECT_EQ(CountedTextBytes("a b  c"), 3u);
  // Face and picture marks become bracketed placeholders in the plain text.
  EXPECT_EQ(ChatTextToPlain("x{f1}{p0}", 1), "x[表情][图片]");
}

TEST(ChatRecordText, FontPacksEveryFieldAndRejectsNonsense) {
  tagChatFontSpec spec;
  spec.face = "Arial";
  spec.size = 14;
  spec.colour = 0x00123456;
  spec.bold = true;
  spec.underline = true;
  spec.effect = 3;
  _STRU_CHAT_FONT font;
  // Packs then unpacks: every field set comes back, and italic, never set, stays false.
  PackChatFont(spec, font);
  tagChatFontSpec back = UnpackChatFont(&font);
  EXPECT_EQ(back.face, "Arial");
  EXPECT_EQ(back.size, 14);
  EXPECT_EQ(back.colour, 0x00123456u);
  EXPECT_TRUE(back.bold);
  EXPECT_FALSE(back.italic);
  EXPECT_TRUE(back.underline);
  EXPECT_EQ(back.effect, 3);

  // A font made elsewhere: colour 0 and style 2 (the automatic answer's).
  _STRU_CHAT_FONT other;
  other.nColor = 0;
  other.byStyle = 2;
  other.strFaceName = std::string("\x01" "bad", 4);
  // Colour 0 gives size 0 and style 2 reads as italic. The face with a control byte, and a null
  // font, both fall back to the default face.
  back = UnpackChatFont(&other);
  EXPECT_EQ(back.size, 0);
  EXPECT_TRUE(back.italic);
  EXPECT_EQ(back.face, tagChatFontSpec().face);
  EXPECT_EQ(UnpackChatFont(nullptr).face, tagChatFontSpec().face);
  other.nColor = static_cast<int32_t>(0xFF000000u);  // size 255
  // A packed size of 255 is refused and read as 0.
  EXPECT_EQ(UnpackChatFont(&other).size, 0);
}

TEST(ChatRecordText, PictureNamesAreBareAndDistinct) {
  // Inputs differing in one byte must give different digests, each 16 hex characters.
  CPictureDigest a, b;
  a.Add("abc", 3);
  b.Add("abd", 3);
  EXPECT_NE(a.Hex(), b.Hex());
  EXPECT_EQ(a.Hex().size(), 16u);
  // The travel name is the digest plus the lowercased extension, with the folder dropped.
  EXPECT_EQ(PictureTravelName(a.Hex(), "C:\\x\\Shot.JPG"), a.Hex() + ".jpg");
  // A name without an extension gets ".img", even though the folder name has a dot.
  EXPECT_EQ(PictureTravelName("0123", "C:\\x.y\\noext"), "0123.img");
  // The 0x5C trail byte in the folder name does not hide the ".gif" extension.
  EXPECT_EQ(PictureTravelName("0123", "C:\\" + kTrailBackslash + ".gif"), "0123.gif");
  // The extension check ignores case; "gif" with no dot is not a picture name.
  EXPECT_TRUE(IsPictureFileName("x.JPEG"));
  EXPECT_FALSE(IsPictureFileName("x.exe"));
  EXPECT_FALSE(IsPictureFileName("gif"));
}

TEST(ChatRecordText, CopyAndResetHandleFontAndPictures) {
  _STRU_TEXT_CHAT from;
  from.i64UserId = 5;
  from.strText = "{p0}";
  from.pFont = new _STRU_CHAT_FONT;
  from.pFont->strFaceName = "Arial";
  _STRU_CHAT_PICTURE* p = new _STRU_CHAT_PICTURE;
  p->strName = "n.gif";
  from.lstPictures.Add(p);
  _STRU_TEXT_CHAT to;
  CopyTextChat(from, to);
  CopyTextChat(from, to);  // a second fill frees the first
  ASSERT_NE(to.pFont, nullptr);
  // The target gets its own font copy, not the source's pointer.
  EXPECT_NE(to.pFont, from.pFont);
  EXPECT_EQ(to.pFont->strFaceName, "Arial");
  ASSERT_EQ(to.lstPictures.size(), 1u);
  EXPECT_EQ(to.lstPictures[0]->strName, "n.gif");
  // Reset frees the font and pictures and zeroes the id.
  ResetTextChat(to);
  EXPECT_EQ(to.pFont, nullptr);
  EXPECT_TRUE(to.lstPictures.empty());
  EXPECT_EQ(to.i64UserId, 0);
}

}  // namespace
