/*
 * Checks the record codec and script reader used by the protocol cores: DescribeRecord masks
 * password fields, and BuildRecord fills records, including nested chats, fonts and list items,
 * from parsed fields. It also checks that escaping round-trips, that each record type matches only
 * its own command numbers, and that ParseScript reads trigger lines and reports errors with their
 * line number. Sha256Hex is checked against fixed digests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CoreScript.h"
#include "RecordCodec.h"
#include "Sha256.h"

using namespace corvan;

namespace {

TEST(RecordCodec, PasswordsAreMaskedInDescriptions) {
  _STRU_LOGIN_RQ login;
  login.strAccount = "10001";
  login.strPassword = "s3cret";
  _STRU_SERVER_INFO_RQ server;
  server.strServer = "im.example";
  server.strProxyPassword = "pr0xy";
  _STRU_CREATE_COMMUNITY_RQ create;
  create.strPassword = "gr0up";
  // Each record's description must not contain its password and must show the masked field in
  // place of it.
  struct Case { int command; const void* record; const char* secret; const char* shown; } cases[] = {
      {1200, &login, "s3cret", "account=10001 password=*** status=0"},
      {1900, &server, "pr0xy", "proxypassword=***"},
      {520, &create, "gr0up", "password=***"},
  };
  for (const auto& c : cases) {
    std::string text = DescribeRecord(c.command, c.record);
    EXPECT_EQ(text.find(c.secret), std::string::npos) << text;
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
  }
}

TEST(RecordCodec, BuildsNoticesWithListsFontsAndEmbeddedChats) {
  FieldMap fields;
  // Dotted field names reach the nested chat and its font, and "%20" is unescaped to a space.
  ASSERT_TRUE(ParseFields("community=20001 id=10002 chat.text=hello%20there chat.font.color=255 "
                          "chat.nick=\xBB\xD8\xC9\xF9",
                          fields));
  ItemList items = {{"chat.pictures", {{"name", "a.gif"}, {"value", "3"}}}};
  std::unique_ptr<_STRU_BASE> record(BuildRecord(1262, fields, items));
  auto* cm = dynamic_cast<_STRU_CMM_CHAT_CM*>(record.get());
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->nCommand, 1262);
  EXPECT_EQ(cm->nCommunityId, 20001);
  EXPECT_EQ(cm->i64UserId, 10002);
  EXPECT_EQ(cm->oChat.strText, "hello there");
  EXPECT_EQ(cm->oChat.strNickName, "\xBB\xD8\xC9\xF9");
  ASSERT_NE(cm->oChat.pFont, nullptr);
  EXPECT_EQ(cm->oChat.pFont->nColor, 255);
  ASSERT_EQ(cm->oChat.lstPictures.size(), 1u);
  EXPECT_EQ(cm->oChat.lstPictures[0]->nValue, 3);

  // The second id is above the 32-bit range and must survive as a 64-bit value.
  ItemList friends = {{"friends", {{"id", "10002"}, {"group", "a b"}}}, {"friends", {{"id", "4294967296"}}}};
  std::unique_ptr<_STRU_BASE> list(BuildRecord(1302, {}, friends));
  auto* fl = dynamic_cast<_STRU_FRIEND_LIST_RS*>(list.get());
  ASSERT_NE(fl, nullptr);
  ASSERT_EQ(fl->lstFriends.size(), 2u);
  EXPECT_EQ(fl->lstFriends[0]->strGroup, "a b");
  EXPECT_EQ(fl->lstFriends[1]->i64UserId, 4294967296LL);
  // The description lists every field, even empty ones, and escapes the space in the group name as
  // "%20".
  EXPECT_EQ(DescribeRecord(1302, list.get()),
            "friends=[{id=10002 nick= remark= group=a%20b face=0 customface=0 value1=0 showpicture=0 "
            "value2=0 last=},{id=4294967296 nick= remark= group= face=0 customface=0 value1=0 "
            "showpicture=0 value2=0 last=}]");

  // Shared record types carry the number they were built for.
  std::unique_ptr<_STRU_BASE> members(BuildRecord(1257, {{"community", "7"}}, {}));
  EXPECT_EQ(members->nCommand, 1257);
  // A command number with no record gives nullptr. NewRecord gives nullptr for 1900 as well,
  // although DescribeRecord accepts a record described under 1900.
  EXPECT_EQ(BuildRecord(1234, {}, {}), nullptr);
  EXPECT_EQ(NewRecord(1900), nullptr);
}

TEST(RecordCodec, EscapingRoundTripsAndKeepsGbkWhole) {
  // The texts cover empty text, a lone percent sign, separator characters, a two-byte sequence
  // whose second byte is a backslash, a line break, and a lone high byte.
  const char* texts[] = {"", "a b", "100%", "x=y,[z]{w}", "\xCE\xD2\\\x95\x5C", "line\nbreak", "\x81"};
  for (const char* t : texts) EXPECT_EQ(UnescapeValue(EscapeValue(t)), t) << t;
  EXPECT_EQ(EscapeValue("\x95\x5C a"), "\x95\x5C%20a");  // the trail byte 0x5C is not escaped alone
  // Incomplete or non-hex escapes are kept as they are, not dropped.
  EXPECT_EQ(UnescapeValue("%4"), "%4");
  EXPECT_EQ(UnescapeValue("%zz"), "%zz");
}

TEST(RecordCodec, RecordsMatchOnlyTheirOwnNumbers) {
  _STRU_LOGIN_RQ login;
  EXPECT_TRUE(RecordMatches(1200, &login));
  EXPECT_FALSE(RecordMatches(1207, &login));
  EXPECT_FALSE(RecordMatches(1200, nullptr));
  _STRU_TEXT_CHAT chat;
  EXPECT_TRUE(RecordMatches(1207, &chat));
  // One chat record type matches two command numbers.
  EXPECT_TRUE(RecordMatches(1310, &chat));
}

TEST(CoreScript, ParsesTriggersAndItemsAndNamesBadLines) {
  std::vector<ScriptNotice> notices;
  std::string error;
  // The script has a comment line, a blank line and a CRLF ending. The "+groups" line adds an item
  // to the notice before it, which is why notices[1] has one item.
  ASSERT_TRUE(ParseScript("# demo\n\nat 50 1400 code=1401\non 1200 1301\n+groups name=a type=2\r\n"
                          "once 1207 1310 id=2 text=hi\n",
                          notices, error))
      << error;
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].trigger, ScriptNotice::AT);
  EXPECT_EQ(notices[0].value, 50);
  EXPECT_EQ(notices[1].items.size(), 1u);
  EXPECT_EQ(notices[2].trigger, ScriptNotice::ONCE);
  EXPECT_EQ(notices[2].fields.at("text"), "hi");

  struct Bad { const char* text; const char* message; } bad[] = {
      {"later 1 1300\n", "line 1: unknown trigger"},
      {"at x 1300\n", "line 1: expected two numbers"},
      {"at 0 9999\n", "line 1: no record"},
      {"+friends id=1\n", "line 1: bad list item"},
      {"at 0 1300\nat 0 1300 result\n", "line 2: bad field"},
  };
  for (const auto& b : bad) {
    std::vector<ScriptNotice> n;
    EXPECT_FALSE(ParseScript(b.text, n, error)) << b.text;
    // Every error message starts with the number of the line that failed.
    EXPECT_EQ(error.find(b.message), 0u) << error;
  }
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Only the first eight hex digits are compared for the 64-byte input.
  EXPECT_EQ(Sha256Hex(std::string(64, 'a')).substr(0, 8), "ffe054fe");
}

}  // namespace
