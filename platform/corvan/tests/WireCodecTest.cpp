/*
 * Tests the record and frame codecs. Records go through EncodeRecord and come back through
 * DecodeRecord; DescribeRecord is the measure of equality, and CloneRecord is checked for deep
 * copies. Damaged or mismatched bytes must decode to null. A byte stream is cut into frames by
 * CFrameReader however the bytes arrive, and a bad length header is reported as TOO_LARGE.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RecordCodec.h"
#include "WireCodec.h"

using namespace corvan;

namespace {

// Encodes one record. A failed encode is recorded as a test failure, but whatever was written is
// still returned, so the test goes on.
std::string Wire(int command, const _STRU_BASE* record) {
  std::string out;
  EXPECT_TRUE(EncodeRecord(command, record, out));
  return out;
}

TEST(WireCodec, RecordsRoundTripFieldByField) {
  _STRU_TEXT_CHAT chat;
  chat.i64UserId = 4294967296LL + 5;
  chat.strNickName = "\xBB\xD8\xC9\xF9";
  chat.strText = std::string("a\0b", 3);
  chat.pFont = new _STRU_CHAT_FONT;
  chat.pFont->nColor = -1;
  chat.pFont->strFaceName = "\xCB\xCE\xCC\xE5";
  for (int i = 0; i < 3; ++i) {
    auto* p = new _STRU_CHAT_PICTURE;
    p->strName = "p" + std::to_string(i);
    p->nValue = i;
    chat.lstPictures.Add(p);
  }
  chat.nTime = 1700000000;
  chat.byAutoReply = 1;
  _STRU_CMM_CHAT_CM group;
  group.nCommunityId = 20001;
  group.i64UserId = -7;
  group.oChat.strText = "hello";
  _STRU_COMMUNITY_DATA_RS data;
  data.lstManagers.Add(1);
  data.lstManagers.Add(INT64_MIN);
  data.wClass = 65535;
  _STRU_STATUS_LIST_RS members;
  members.nCommand = 1257;
  members.nCommunityId = 3;
  members.lstStatus.Add(new _STRU_STATUS_ITEM);

  // Each case pairs a command with the record type it must carry. The values pushed to their
  // limits above (an id above 32 bits, an embedded NUL, INT64_MIN, 65535) must come back
  // unchanged.
  struct Case { int command; const _STRU_BASE* record; } cases[] = {
      {1207, &chat}, {1262, &group}, {1253, &data}, {1257, &members}};
  for (const auto& c : cases) {
    std::string wire = Wire(c.command, c.record);
    int command = 0;
    std::unique_ptr<_STRU_BASE> back(DecodeRecord(wire.data(), wire.size(), &command));
    ASSERT_NE(back, nullptr) << c.command;
    EXPECT_EQ(command, c.command);
    // DescribeRecord text stands in for field-by-field equality, so it only catches fields that
    // DescribeRecord prints.
    EXPECT_EQ(DescribeRecord(c.command, back.get()), DescribeRecord(c.command, c.record)) << c.command;
    EXPECT_EQ(back->nCommand, c.record->nCommand);
  }
  std::unique_ptr<_STRU_BASE> copy(CloneRecord(1207, &chat));
  auto* chatCopy = dynamic_cast<_STRU_TEXT_CHAT*>(copy.get());
  ASSERT_NE(chatCopy, nullptr);
  EXPECT_EQ(chatCopy->strText.size(), 3u);
  ASSERT_NE(chatCopy->pFont, nullptr);
  // A clone has to own its own font and pictures. A shared pointer here would be freed twice when
  // both records are destroyed.
  EXPECT_NE(chatCopy->pFont, chat.pFont);
  EXPECT_EQ(chatCopy->lstPictures.size(), 3u);
}

TEST(WireCodec, RefusesRecordsThatDoNotMatchOrDoNotEndWhereTheyShould) {
  _STRU_LOGIN_OK_RS ok;
  std::string out;
  EXPECT_FALSE(EncodeRecord(1302, &ok, out));  // not the record of 1302
  EXPECT_FALSE(EncodeRecord(1900, &ok, out));
  // Neither refused encode may leave partial bytes in the output.
  EXPECT_TRUE(out.empty());

  _STRU_FRIEND_LIST_RS list;
  list.lstFriends.Add(new _STRU_FRIEND_ITEM);
  std::string good = Wire(1302, &list);
  std::string counted = good;
  // Byte 4 is the low byte of the list count, right after the 4-byte command.
  counted[4] = char(0xFF);  // the list claims 255 items with bytes for one
  CWireWriter unknown;
  unknown.U32(4242);
  struct Case { const char* what; std::string bytes; } cases[] = {
      {"empty", ""},
      {"short command", good.substr(0, 3)},
      {"cut in a field", good.substr(0, good.size() - 1)},
      {"trailing byte", good + "x"},
      {"count beyond the bytes", counted},
      {"unknown command", unknown.Out()},
      {"huge count", std::string("\x16\x05\x00\x00\xFF\xFF\xFF\x7F", 8)},
  };
  // Every case must be refused as a whole. A record that has been only partly decoded must not be
  // returned.
  for (const auto& c : cases) {
    std::unique_ptr<_STRU_BASE> r(DecodeRecord(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(r, nullptr) << c.what;
  }
  // The default chat record is encoded, and the temporary is freed as soon as the statement ends.
  std::string font = Wire(1207, &*std::unique_ptr<_STRU_TEXT_CHAT>(new _STRU_TEXT_CHAT));
  // The font flag is a byte after reserved, id, status, nick, face and text.
  size_t flag = 4 + 4 + 8 + 4 + 4 + 4 + 4;
  ASSERT_LT(flag, font.size());
  // The flag offset is 32: 4 bytes of command, then 4+8+4+4+4+4 for the fields listed. A value of
  // 2 must make the decode fail.
  font[flag] = 2;
  EXPECT_EQ(std::unique_ptr<_STRU_BASE>(DecodeRecord(font.data(), font.size())), nullptr);
}

TEST(WireCodec, FramesAreCutFromAStreamInAnyPieces) {
  std::string stream;
  AppendFrame(stream, FRAME_PING, "12345678");
  AppendFrame(stream, FRAME_RECORD, std::string(1000, 'x'));
  AppendFrame(stream, FRAME_PONG, "");
  // Feeding the stream 1 byte at a time, 7 bytes at a time and all at once tests frame headers and
  // payloads split across Append calls.
  for (size_t piece : {size_t(1), size_t(7), stream.size()}) {
    CFrameReader reader;
    std::vector<tagFrame> frames;
    for (size_t at = 0; at < stream.size(); at += piece) {
      reader.Append(stream.data() + at, std::min(piece, stream.size() - at));
      tagFrame f;
      while (reader.Next(f) == CFrameReader::FRAME) frames.push_back(f);
    }
    ASSERT_EQ(frames.size(), 3u) << piece;
    EXPECT_EQ(frames[0].kind, FRAME_PING);
    EXPECT_EQ(frames[0].version, kWireVersion);
    EXPECT_EQ(frames[1].payload.size(), 1000u);
    EXPECT_EQ(frames[2].kind, FRAME_PONG);
    // Once all three frames are read, no bytes may be left in the buffer.
    EXPECT_EQ(reader.Buffered(), 0u);
  }
  CFrameReader big;
  CWireWriter header;
  // The length header alone, 3 over the limit, is enough for Next to refuse the frame before any
  // payload comes.
  header.U32(kMaxFramePayload + 3);
  big.Append(header.Out().data(), header.Out().size());
  tagFrame f;
  EXPECT_EQ(big.Next(f), CFrameReader::TOO_LARGE);
  CFrameReader tiny;
  tiny.Append("\x01\x00\x00\x00\x01", 5);  // shorter than version and kind
  // A declared length of 1 is too short to hold version and kind. It gets the same TOO_LARGE
  // status as an oversized length.
  EXPECT_EQ(tiny.Next(f), CFrameReader::TOO_LARGE);
}

}  // namespace
