// The wire format: every kind encoded and decoded, the boundaries of each
// field, short and unknown datagrams; the byte stream; the file-name rules
// and the resume file's text.
#include "ByteStream.h"
#include "FtFileName.h"
#include "FtPacket.h"
#include "FtResumeFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Narrows each int to a byte so expected datagrams can be written as plain lists.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> v;
  for (int x : values) v.push_back(static_cast<uint8_t>(x));
  return v;
}

// A failed encode yields an empty vector, so a comparison with expected bytes fails instead of
// reading an unwritten buffer.
template <class R>
std::vector<uint8_t> EncodeToVector(const R& record) {
  uint8_t buffer[FT_PACKET_BUFFER];
  int n = FtPacket::Encode(record, buffer, sizeof(buffer));
  return n < 0 ? std::vector<uint8_t>() : std::vector<uint8_t>(buffer, buffer + n);
}

// Every kind starts with its number in two bytes, low first; 0x01020304 then goes out as 04 03 02
// 01.
TEST(PacketCodec, FixedSizeKindsHaveTheirWireBytes) {
  tagFtKeepAlive alive = {0x01020304};
  EXPECT_EQ(EncodeToVector(alive), Bytes({1, 0, 4, 3, 2, 1}));
  tagFtKeepAliveEcho echo = {7};
  EXPECT_EQ(EncodeToVector(echo), Bytes({2, 0, 7, 0, 0, 0}));
  tagFtResumeAnswer answer = {-2, false, 0, 0};
  // Status -2 is 0xfffffffe in two's complement, written low byte first.
  EXPECT_EQ(EncodeToVector(answer), Bytes({4, 0, 0xfe, 0xff, 0xff, 0xff}));
  // A sender with a file adds the block it answers and its file's identity;
  // a reader that knows only the status still reads it, and one that knows
  // the detail takes a plain answer as one without it.
  answer = {0, true, 37, 0x0102030405060708ull};
  std::vector<uint8_t> detailed = EncodeToVector(answer);
  // The 6 plain bytes, then block 37 in four bytes and the identity in eight, low byte first: 18
  // in all.
  EXPECT_EQ(detailed, Bytes({4, 0, 0, 0, 0, 0, 37, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}));
  tagFtResumeAnswer read;
  ASSERT_EQ(FtPacket::Decode(read, detailed.data(), static_cast<int>(detailed.size())), 1);
  EXPECT_TRUE(read.hasDetail && read.firstBlock == 37 && read.fileIdentity == 0x0102030405060708ull);
  // Reading only the first 6 bytes gives the plain answer with hasDetail false.
  ASSERT_EQ(FtPacket::Decode(read, detailed.data(), 6), 1);
  EXPECT_FALSE(read.hasDetail);
  EXPECT_EQ(read.status, 0);
  tagFtBlockAck ack = {0x10, 3, 4, 0x8001};
  // next in four bytes, then missing, filled and bitmap in two each: 12 bytes, with 0x8001 as 01
  // 80.
  EXPECT_EQ(EncodeToVector(ack), Bytes({6, 0, 0x10, 0, 0, 0, 3, 0, 4, 0, 1, 0x80}));
  tagFtLastBlockAck lastAck = {-1, 9};
  // Status -1 as four ff bytes, then 9 in two: 8 bytes.
  EXPECT_EQ(EncodeToVector(lastAck), Bytes({8, 0, 0xff, 0xff, 0xff, 0xff, 9, 0}));
  uint8_t buffer[16];
  tagFtCancel cancel = {-1};
  // The cancel kind comes from the caller: a request is 9, an ack 10, and any other kind is
  // refused with -1.
  ASSERT_EQ(FtPacket::EncodeCancel(FT_CANCEL_REQUEST, cancel, buffer, sizeof(buffer)), 6);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 6), Bytes({9, 0, 0xff, 0xff, 0xff, 0xff}));
  cancel.value = 0;
  ASSERT_EQ(FtPacket::EncodeCancel(FT_CANCEL_ACK, cancel, buffer, sizeof(buffer)), 6);
  EXPECT_EQ(buffer[0], 10);
  EXPECT_EQ(FtPacket::EncodeCancel(FT_KEEP_ALIVE, cancel, buffer, sizeof(buffer)), -1);

  tagFtBlockAck decoded;
  std::vector<uint8_t> wire = EncodeToVector(ack);
  ASSERT_EQ(FtPacket::Decode(decoded, wire.data(), static_cast<int>(wire.size())), 1);
  EXPECT_EQ(decoded.next, 0x10u);
  EXPECT_EQ(decoded.missing, 3);
  EXPECT_EQ(decoded.filled, 4);
  EXPECT_EQ(decoded.bitmap, 0x8001);
  // One byte short of the 12 fails.
  EXPECT_EQ(FtPacket::Decode(decoded, wire.data(), 11), -1);
}

// Each case gives the length announced, the bytes carried after the 6-byte header, what Encode
// returns for the announced length and whether the hand-built datagram decodes; 512 is the most a
// datagram carries, making 518 bytes.
TEST(PacketCodec, UserDataLengthBoundaries) {
  struct Case { uint32_t announced; int carried; int encodedSize; bool decodes; };
  const Case cases[] = {
      {0, 0, 6, true}, {512, 512, 518, true}, {513, 513, -1, false},
      {600, 600, -1, false}, {10, 5, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announced);
    tagFtUserData data;
    data.length = c.announced;
    memset(data.data, 0x5a, sizeof(data.data));
    uint8_t buffer[FT_PACKET_BUFFER];
    // Encode writes the announced length from data, so announcing 10 yields 16 bytes, while a
    // datagram that announces 10 but carries 5 does not decode.
    EXPECT_EQ(FtPacket::Encode(data, buffer, FT_USER_DATA_BUFFER), c.encodedSize);
    // Build the datagram by hand so announced and carried can differ.
    std::vector<uint8_t> wire = Bytes({0, 0, static_cast<int>(c.announced & 0xff),
                                       static_cast<int>((c.announced >> 8) & 0xff), 0, 0});
    wire.resize(6 + static_cast<size_t>(c.carried), 0x5a);
    tagFtUserData out;
    // Preset so that a decode leaving the field alone would show.
    out.length = 77;
    EXPECT_EQ(FtPacket::Decode(out, wire.data(), static_cast<int>(wire.size())), c.decodes ? 1 : -1);
    if (c.decodes) {
      EXPECT_EQ(out.length, c.announced);
    }
  }
}

TEST(PacketCodec, ResumeRequestNameLimitsAndIdentity) {
  tagFtResumeRequest request;
  memset(&request, 0, sizeof(request));
  request.fileSize = 5000;
  strcpy(request.name, "a");
  request.firstBlock = 37;
  std::vector<uint8_t> wire = EncodeToVector(request);
  // Kind 3, size 5000 (0x1388) low first in four bytes, the name as length 2 counting its NUL,
  // 'a', 0, then first block 37 in four: 14 bytes with no identity.
  EXPECT_EQ(wire, Bytes({3, 0, 0x88, 0x13, 0, 0, 2, 0, 'a', 0, 37, 0, 0, 0}));

  tagFtResumeRequest out;
  ASSERT_EQ(FtPacket::Decode(out, wire.data(), static_cast<int>(wire.size())), 1);
  EXPECT_STREQ(out.name, "a");
  EXPECT_EQ(out.firstBlock, 37u);
  EXPECT_EQ(out.identity.kind, FT_IDENTITY_NONE);

  // The identity follows the first block: a first block's hash in 4 bytes,
  // a file's identity in 8 (low half first).
  request.identity = {FT_IDENTITY_FIRST_BLOCK, 0xdeadbeef};
  wire = EncodeToVector(request);
  // 14 bytes plus the 4-byte first-block hash.
  ASSERT_EQ(wire.size(), 18u);
  ASSERT_EQ(FtPacket::Decode(out, wire.data(), static_cast<int>(wire.size())), 1);
  EXPECT_EQ(out.identity.kind, FT_IDENTITY_FIRST_BLOCK);
  EXPECT_EQ(out.identity.value, 0xdeadbeefu);
  request.identity = {FT_IDENTITY_FILE, 0x0123456789abcdefull};
  wire = EncodeToVector(request);
  // 14 bytes plus 8, with bytes 14 to 21 holding the value low byte first.
  ASSERT_EQ(wire.size(), 22u);
  EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 14, wire.end()), Bytes({0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01}));
  ASSERT_EQ(FtPacket::Decode(out, wire.data(), static_cast<int>(wire.size())), 1);
  EXPECT_EQ(out.identity.kind, FT_IDENTITY_FILE);
  EXPECT_EQ(out.identity.value, 0x0123456789abcdefull);

  // Name length field 511 decodes, 512 does not; a name without its NUL is
  // cut to L - 1 bytes, so it encodes again to what decodes.
  for (int length : {511, 512}) {
    // Kind 3, size 0, the name length L, L bytes of 'x' with no NUL, then first block 0.
    std::vector<uint8_t> raw = Bytes({3, 0, 0, 0, 0, 0, length & 0xff, length >> 8});
    raw.resize(raw.size() + static_cast<size_t>(length), 'x');
    raw.insert(raw.end(), {0, 0, 0, 0});
    EXPECT_EQ(FtPacket::Decode(out, raw.data(), static_cast<int>(raw.size())), length == 511 ? 1 : -1);
    if (length == 511) {
      EXPECT_EQ(strlen(out.name), 510u);
      wire = EncodeToVector(out);
      // 12 fixed bytes (kind 2, size 4, L 2, first block 4) plus L = 511 counting the NUL.
      EXPECT_EQ(wire.size(), 12u + 511u);
      EXPECT_EQ(FtPacket::Decode(out, wire.data(), static_cast<int>(wire.size())), 1);
    }
  }
  // The longest name that decodes (510 bytes, L = 511) encodes; a 511-byte
  // one (L = 512) no peer reads, so it does not encode.
  request.identity = {FT_IDENTITY_NONE, 0};
  memset(request.name, 'n', 510);
  request.name[510] = '\0';
  EXPECT_EQ(EncodeToVector(request).size(), 12u + 511u);
  memset(request.name, 'n', 511);
  request.name[511] = '\0';
  uint8_t buffer[FT_PACKET_BUFFER];
  // A 511-byte name needs L = 512.
  EXPECT_EQ(FtPacket::Encode(request, buffer, sizeof(buffer)), -1);
}

TEST(PacketCodec, DataAndLastBlockBoundaries) {
  tagFtDataBlock block;
  block.index = 3;
  block.reserved = 0;
  for (int i = 0; i < FT_BLOCK_SIZE; ++i) block.data[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> wire = EncodeToVector(block);
  ASSERT_EQ(wire.size(), static_cast<size_t>(FT_DATA_BLOCK_SIZE));
  tagFtDataBlock out;
  // 1034 bytes is the whole datagram; 1033 is too short.
  EXPECT_EQ(FtPacket::Decode(out, wire.data(), 1034), 1);
  EXPECT_EQ(0, memcmp(out.data, block.data, FT_BLOCK_SIZE));
  EXPECT_EQ(FtPacket::Decode(out, wire.data(), 1033), -1);

  // The header written in place before the bytes makes the same datagram,
  // and the view decoder reads what Decode reads, from the same lengths.
  uint8_t inPlace[FT_PACKET_BUFFER];
  ASSERT_EQ(FtPacket::EncodeDataBlockHeader(3, inPlace, sizeof(inPlace)), FtPacket::FT_DATA_BLOCK_HEADER);
  memcpy(inPlace + FtPacket::FT_DATA_BLOCK_HEADER, block.data, FT_BLOCK_SIZE);
  EXPECT_EQ(0, memcmp(inPlace, wire.data(), wire.size()));
  // The header writer asks room for the whole datagram, not only for its header.
  EXPECT_EQ(FtPacket::EncodeDataBlockHeader(3, inPlace, FT_DATA_BLOCK_SIZE - 1), -1);
  for (int length : {1034, 1033, 10, 0}) {
    SCOPED_TRACE(length);
    uint32_t index = 0;
    const uint8_t* data = nullptr;
    const int viewed = FtPacket::DecodeDataBlockView(&index, &data, wire.data(), length);
    EXPECT_EQ(viewed, FtPacket::Decode(out, wire.data(), length));
    if (viewed > 0) {
      EXPECT_EQ(index, 3u);
      // The view points into the datagram instead of copying the bytes.
      EXPECT_EQ(data, wire.data() + FtPacket::FT_DATA_BLOCK_HEADER);
    }
  }

  struct Case { uint32_t length; int size; };
  // The last block has a 12-byte header, so length 0 gives 12 bytes and 1024 gives 1036; 1025 is
  // refused both ways.
  for (const Case& c : {Case{0, 12}, Case{1024, 1036}, Case{1025, -1}}) {
    SCOPED_TRACE(c.length);
    tagFtLastBlock last;
    last.index = 2;
    last.length = c.length;
    last.counter = 4;
    memset(last.data, 1, sizeof(last.data));
    uint8_t buffer[FT_PACKET_BUFFER];
    EXPECT_EQ(FtPacket::Encode(last, buffer, sizeof(buffer)), c.size);
    // Kind 7, index 2, the length in four bytes low first, then counter 4 in two.
    std::vector<uint8_t> raw = Bytes({7, 0, 2, 0, 0, 0, static_cast<int>(c.length & 0xff),
                                      static_cast<int>(c.length >> 8), 0, 0, 4, 0});
    raw.resize(raw.size() + c.length, 1);
    tagFtLastBlock decoded;
    EXPECT_EQ(FtPacket::Decode(decoded, raw.data(), static_cast<int>(raw.size())), c.length <= 1024 ? 1 : -1);
    if (c.length <= 1024) {
      EXPECT_EQ(decoded.counter, 4);
    }
  }
}

// A kind needs two bytes and a known number: {5} is too short, 11 is unknown, and {5, 1} reads as
// 261.
TEST(PacketCodec, ShortAndUnknownDatagramsHaveNoKind) {
  const uint8_t one[] = {5};
  const uint8_t eleven[] = {11, 0, 0, 0};
  const uint8_t high[] = {5, 1};
  const uint8_t ten[] = {10, 0};
  EXPECT_EQ(FtPacket::KindOf(one, 1), -1);
  EXPECT_EQ(FtPacket::KindOf(eleven, 4), -1);
  EXPECT_EQ(FtPacket::KindOf(high, 2), -1);
  EXPECT_EQ(FtPacket::KindOf(ten, 2), 10);
  EXPECT_EQ(FtPacket::KindOf(nullptr, 2), -1);
  tagFtCancel cancel;
  EXPECT_EQ(FtPacket::DecodeCancel(cancel, ten, 2), -1);  // kind alone, field missing
}

// A U32 fits in 5 bytes; the U16 then needs 2 with 1 left, so it fails and the size stays 4.
TEST(ByteStream, FieldsNeedRoomAndStringsStayTerminated) {
  uint8_t buffer[8];
  ByteStream s;
  s.Init(buffer, 5, ByteStream::kWrite);
  uint32_t v = 1;
  uint16_t w = 2;
  EXPECT_EQ(s.U32(v), 1);
  EXPECT_EQ(s.U16(w), -1);
  EXPECT_EQ(s.Size(), 4);
  char text[8] = "abc";
  s.Init(buffer, 6, ByteStream::kWrite);
  EXPECT_EQ(s.String(text, sizeof(text)), 1);  // 2 + 4 bytes
  EXPECT_EQ(s.Size(), 6);
  // A string field whose bytes carry no NUL still reads as a terminated
  // text: the NUL takes the place of the last of its L bytes.
  uint8_t raw[] = {3, 0, 'x', 'y', 'z'};
  char out[8];
  memset(out, '#', sizeof(out));
  s.Init(raw, sizeof(raw), ByteStream::kRead);
  EXPECT_EQ(s.String(out, sizeof(out)), 1);
  EXPECT_STREQ(out, "xy");
  s.Init(raw, sizeof(raw), ByteStream::kRead);
  EXPECT_EQ(s.String(out, 3), -1);  // length 3 is not below 3
  s.Init(buffer, 8, ByteStream::kWrite);
  EXPECT_EQ(s.String(text, 4), -1);  // "abc" needs L = 4, not below 4
  uint8_t bytes[4];
  s.Init(raw, sizeof(raw), ByteStream::kRead);
  EXPECT_EQ(s.Bytes(bytes, 4, 3), -1);
  EXPECT_EQ(s.Bytes(bytes, 6, 8), -1);
}

// Refused: empty and dot names, separators, drive or stream colons, device names alone or with an
// extension, wildcards, angle brackets, a trailing dot or blank, control bytes and a cut
// double-byte character; COM0 and CONSOLE are not device names.
TEST(FileNameRules, OnlyPlainComponentsAreAccepted) {
  struct Case { const char* name; bool plain; };
  const Case cases[] = {
      {"a.txt", true}, {"report 2024.doc", true}, {"\xCE\xC4\xBC\xFE.txt", true},  // 文件.txt
      {"\xB1\x5C.txt", true},  // a double-byte character whose trail byte is 0x5C
      {"", false}, {".", false}, {"..", false}, {"..\\x", false}, {"a\\b", false}, {"a/b", false},
      {"C:x", false}, {"a:stream", false}, {"CON", false}, {"con.txt", false}, {"NUL", false},
      {"com1", false}, {"LPT9.log", false}, {"COM0", true}, {"CONSOLE", true}, {"a?", false},
      {"a*", false}, {"a<b", false}, {"tail.", false}, {"tail ", false}, {"\x01x", false},
      {"\xB1", false},  // a lead byte without its trail
  };
  for (const Case& c : cases) EXPECT_EQ(FtFileName::IsPlainName(c.name), c.plain) << c.name;
  // 511 bytes is the longest plain name; 512 is not.
  std::string longName(511, 'a');
  EXPECT_TRUE(FtFileName::IsPlainName(longName.c_str()));
  longName += 'a';
  EXPECT_FALSE(FtFileName::IsPlainName(longName.c_str()));
  // With this 6-character folder a 206-character path fits and a 256-character one does not.
  EXPECT_TRUE(FtFileName::FitsFolder("C:\\in\\", std::string(200, 'a').c_str()));
  EXPECT_FALSE(FtFileName::FitsFolder("C:\\in\\", std::string(250, 'a').c_str()));
}

TEST(FileNameRules, BaseNameIsThePartAfterTheLastBackslash) {
  EXPECT_STREQ(FtFileName::BaseName("C:\\dir\\a.txt"), "a.txt");
  EXPECT_STREQ(FtFileName::BaseName("plain.bin"), "plain.bin");
  // The 0x5C trail byte inside the double-byte character is not taken for a separator, so the
  // whole name after the folder's last backslash comes back.
  EXPECT_STREQ(FtFileName::BaseName("C:\\d\\\xB1\x5C.txt"), "\xB1\x5C.txt");
}

TEST(ResumeFile, TextRoundTripsAndRejectsWhatIsNotOurs) {
  struct Case { tagFtIdentity identity; const char* text; };
  // Format writes size, next block and the identity in hex: 16 digits for a file identity, 8 with
  // leading zeros for a first-block hash, none without one.
  const Case cases[] = {{{FT_IDENTITY_FILE, 0x0123456789abcdefull}, "5000 3 0123456789abcdef"},
                        {{FT_IDENTITY_FIRST_BLOCK, 0x00abcdef}, "5000 3 00abcdef"},
                        {{FT_IDENTITY_NONE, 0}, "5000 3"}};
  for (const Case& c : cases) {
    tagFtResumeState state = {5000, 3, c.identity};
    char text[64];
    int n = FtResumeFile::Format(state, text, sizeof(text));
    EXPECT_STREQ(text, c.text);
    tagFtResumeState back;
    ASSERT_TRUE(FtResumeFile::Parse(text, static_cast<size_t>(n), &back)) << c.text;
    EXPECT_EQ(back.fileSize, 5000);
    EXPECT_EQ(back.nextBlock, 3);
    EXPECT_EQ(back.identity.kind, c.identity.kind);
    EXPECT_EQ(back.identity.value, c.identity.value);
  }
  // The older two-number form is read, without an identity, and so is a
  // text padded with blanks.
  tagFtResumeState back;
  for (const char* old : {"5000 3", "5000 3\r\n", "5000 3 00abcdef   "}) {
    ASSERT_TRUE(FtResumeFile::Parse(old, strlen(old), &back)) << old;
    EXPECT_EQ(back.fileSize, 5000);
    EXPECT_EQ(back.nextBlock, 3);
  }
  // Refused: a lone number, non-numbers, negatives, a hex part too short or too long, a double
  // blank, a trailing word and a number run into a letter.
  for (const char* bad : {"5000", "", "x y z", "-1 3 00000000", "5000 3 abc", "5000 -2 00000000", "5000 -2",
                          "5000 3  00abcdef", "5000 3 00abcdef x", "5000 3x", "5000 3 0123456789abcdef0",
                          "5000 3 0123456789a"})
    EXPECT_FALSE(FtResumeFile::Parse(bad, strlen(bad), &back)) << bad;
  // Each identity changes when one byte of its text or either leading number changes.
  EXPECT_NE(FtResumeFile::Identity("abc", 3), FtResumeFile::Identity("abd", 3));
  EXPECT_NE(FtResumeFile::FileIdentity(3, 1, "abc", 3), FtResumeFile::FileIdentity(3, 2, "abc", 3));
  EXPECT_NE(FtResumeFile::FileIdentity(3, 1, "abc", 3), FtResumeFile::FileIdentity(4, 1, "abc", 3));
  EXPECT_NE(FtResumeFile::FileIdentity(3, 1, "abc", 3), FtResumeFile::FileIdentity(3, 1, "abd", 3));
}

}  // namespace
