// Custom pictures in pieces: the bounds a piece is checked against, the
// sender's queue, the receiver's assembly with its digest check, and two
// picture objects of cores passing a picture file from one folder to the
// other through their pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CCustomPictures.h"
#include "PictureName.h"
#include "TestOutput.h"
#include "WireCodec.h"

using namespace corvan;

namespace {

// Seeding mt19937 makes each test's bytes the same on every run, and each byte is the low 8 bits
// of one draw. Each test uses its own seed, so its pictures, and the names derived from them,
// differ from those of the other tests.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = char(rng());
  return bytes;
}

// Folds the whole content into the picture digest, starting from kDigestStart, and appends the
// extension. The name is therefore tied to the bytes: changing one byte gives another name, and
// that mismatch is what the assembler detects.
std::string NameOf(const std::string& bytes, const char* ext = "png") {
  uint64_t digest = picturename::AddToDigest(picturename::kDigestStart, bytes.data(), bytes.size());
  return picturename::DigestHex(digest) + "." + ext;
}

// The pieces of a picture as a sender cuts them.
std::vector<std::unique_ptr<_STRU_PICTURE_CHUNK>> PiecesOf(const std::string& bytes, const std::string& name) {
  // A fresh outbox queues the picture for user 2. Take is asked for one piece more than any
  // picture may have, so a single call returns every piece of it in index order.
  CPictureOutbox outbox;
  tagPictureTarget to;
  to.user = 2;
  EXPECT_TRUE(outbox.Add(to, name, bytes));
  return outbox.Take(kMaxPictureChunks + 1);
}

// CloneRecord selects the record type by its command number and returns a heap copy, which the
// unique_ptr then owns. Each caller gets a record independent of the one it copied.
std::unique_ptr<_STRU_PICTURE_CHUNK> Copy(const _STRU_PICTURE_CHUNK& piece) {
  return std::unique_ptr<_STRU_PICTURE_CHUNK>(
      static_cast<_STRU_PICTURE_CHUNK*>(CloneRecord(_STRU_PICTURE_CHUNK::COMMAND, &piece)));
}

// Reads the file as raw bytes. A missing file gives an empty string, so it never equals the
// non-empty picture bytes the tests compare against.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// True if the file can be opened for reading. It is used to show that a file was not written.
bool Exists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

#ifdef _WIN32
// The separator used to build expected paths, so they compare equal to the paths the receiver
// reports on this platform.
const char kSep[] = "\\";
#else
const char kSep[] = "/";
#endif

// The picture is one full piece plus 10 bytes, so it is cut into exactly two pieces. Each case
// spoils only the full piece 0.
TEST(PictureChunks, APieceIsSaneOnlyWithinItsPicturesBounds) {
  const std::string bytes = RandomBytes(kPictureChunkBytes + 10, 1);
  const std::string name = NameOf(bytes);
  // Each case changes one field of piece 0, and sane is what IsSaneChunk must answer. "too large"
  // also raises the count to match, so that only the size bound can fail. The two byte cases show
  // that a piece other than the last must carry exactly kPictureChunkBytes.
  struct Case {
    const char* what;
    void (*spoil)(_STRU_PICTURE_CHUNK&);
    bool sane;
  } cases[] = {
      {"as cut", [](_STRU_PICTURE_CHUNK&) {}, true},
      {"a path for a name", [](_STRU_PICTURE_CHUNK& c) { c.strName = "..\\" + c.strName.str(); }, false},
      {"a separator in the name", [](_STRU_PICTURE_CHUNK& c) { c.strName = c.strName.str().substr(0, 8) + "/" + c.strName.str().substr(9); }, false},
      {"upper-case digits", [](_STRU_PICTURE_CHUNK& c) { c.strName = "ABCDEF0123456789.png"; }, false},
      {"too few digits", [](_STRU_PICTURE_CHUNK& c) { c.strName = "abcdef.png"; }, false},
      {"not a picture", [](_STRU_PICTURE_CHUNK& c) { c.strName = c.strName.str().substr(0, 16) + ".exe"; }, false},
      {"an extension the sender never makes", [](_STRU_PICTURE_CHUNK& c) { c.strName = c.strName.str() + ".png"; }, false},
      {"no size", [](_STRU_PICTURE_CHUNK& c) { c.dwSize = 0; }, false},
      {"too large", [](_STRU_PICTURE_CHUNK& c) { c.dwSize = kMaxPictureBytes + 1; c.wCount = uint16_t(kMaxPictureChunks + 1); }, false},
      {"a count the size does not give", [](_STRU_PICTURE_CHUNK& c) { c.wCount = 3; }, false},
      {"an index past the count", [](_STRU_PICTURE_CHUNK& c) { c.wIndex = 2; }, false},
      {"a byte short", [](_STRU_PICTURE_CHUNK& c) { c.strData.str().pop_back(); }, false},
      {"a byte too many", [](_STRU_PICTURE_CHUNK& c) { c.strData.str().push_back('x'); }, false},
  };
  // Fresh pieces are cut for every case, so one spoil never carries over into the next case.
  for (const Case& c : cases) {
    auto pieces = PiecesOf(bytes, name);
    ASSERT_EQ(pieces.size(), 2u);
    c.spoil(*pieces[0]);
    EXPECT_EQ(IsSaneChunk(*pieces[0]), c.sane) << c.what;
  }
  // The last piece carries the remainder, 10 bytes here. It must still count as sane although it
  // is shorter than a full piece.
  auto pieces = PiecesOf(bytes, name);
  EXPECT_EQ(pieces[1]->strData.size(), 10u);
  EXPECT_TRUE(IsSaneChunk(*pieces[1]));
}

// Three full pieces plus 100 bytes give four pieces, indexes 0 to 3. The "jpg" name checks a
// second extension.
TEST(PictureChunks, TheAssemblerGivesAPictureOnlyWhenAllItsBytesMatchItsName) {
  const std::string bytes = RandomBytes(3 * kPictureChunkBytes + 100, 2);
  const std::string name = NameOf(bytes, "jpg");
  tagPictureTarget from;
  from.user = 1;
  // last is the result of the final Add only. The results of earlier Adds are not checked.
  struct Case {
    const char* what;
    std::vector<int> order;  // indexes of the pieces fed, in this order
    bool corrupt;            // one byte of piece 1 changed
    CPictureAssembler::EResult last;
  } cases[] = {
      {"in order", {0, 1, 2, 3}, false, CPictureAssembler::PICTURE_COMPLETE},
      {"out of order", {3, 1, 0, 2}, false, CPictureAssembler::PICTURE_COMPLETE},
      {"with duplicates", {0, 0, 1, 3, 1, 2}, false, CPictureAssembler::PICTURE_COMPLETE},
      {"a piece missing", {0, 1, 3}, false, CPictureAssembler::PIECE_KEPT},
      {"a duplicate last", {0, 1, 2, 2}, false, CPictureAssembler::PIECE_DUPLICATE},
      {"a wrong byte", {0, 1, 2, 3}, true, CPictureAssembler::PICTURE_CORRUPT},
  };
  for (const Case& c : cases) {
    CPictureAssembler assembler;
    auto pieces = PiecesOf(bytes, name);
    ASSERT_EQ(pieces.size(), 4u);
    // Flipping the low bit of one byte keeps the size, count and name valid. Only the digest over
    // the assembled bytes can reveal the change.
    if (c.corrupt) pieces[1]->strData.str()[7] ^= 1;
    // Every case feeds at least one piece, so this start value is always overwritten.
    CPictureAssembler::EResult result = CPictureAssembler::PIECE_REFUSED;
    std::string out;
    for (int i : c.order) {
      // Every Add gets its own copy, so a duplicate arrives as a separate record, as it would over
      // the wire.
      result = assembler.Add(from, *Copy(*pieces[size_t(i)]), out);
    }
    EXPECT_EQ(result, c.last) << c.what;
    // out holds the picture only when the result is PICTURE_COMPLETE. A corrupt picture must not
    // hand out its bytes.
    EXPECT_EQ(out == bytes, c.last == CPictureAssembler::PICTURE_COMPLETE) << c.what;
    bool ended = c.last == CPictureAssembler::PICTURE_COMPLETE || c.last == CPictureAssembler::PICTURE_CORRUPT;
    // A complete or corrupt picture frees its buffer. After "a piece missing" or "a duplicate
    // last" (pieces 0, 1, 2, 2), piece 3 is still awaited, so the bytes stay buffered.
    EXPECT_EQ(assembler.BufferedBytes() == 0, ended) << c.what;
  }
}

TEST(PictureChunks, TheAssemblerRefusesPiecesAtOddsAndKeepsItsBounds) {
  tagPictureTarget from;
  from.user = 1;
  CPictureAssembler assembler;
  std::string out;
  // The same name with another size is refused.
  const std::string bytes = RandomBytes(2 * kPictureChunkBytes, 3);
  auto pieces = PiecesOf(bytes, NameOf(bytes));
  // The first piece of a two-piece picture opens an unfinished picture under this name.
  EXPECT_EQ(assembler.Add(from, *pieces[0], out), CPictureAssembler::PIECE_KEPT);
  // Same name but a one-piece size of 10 bytes: this disagrees with the size already recorded for
  // the name, so the assembler refuses it.
  _STRU_PICTURE_CHUNK odd;
  odd.strName = pieces[1]->strName;
  odd.dwSize = 10;
  odd.wCount = 1;
  odd.strData = std::string(10, 'x');
  EXPECT_EQ(assembler.Add(from, odd, out), CPictureAssembler::PIECE_REFUSED);
  // Many unfinished pictures: the oldest go, the bounds hold.
  for (unsigned i = 0; i < 40; ++i) {
    _STRU_PICTURE_CHUNK first;
    first.strName = picturename::DigestHex(i) + ".png";
    first.dwSize = uint32_t(kMaxPictureBytes);
    first.wCount = uint16_t(kMaxPictureChunks);
    first.strData = std::string(kPictureChunkBytes, 'x');
    EXPECT_EQ(assembler.Add(from, first, out), CPictureAssembler::PIECE_KEPT);
    EXPECT_LE(assembler.Unfinished(), size_t(CPictureAssembler::kMaxPictures));
    EXPECT_LE(assembler.BufferedBytes(), size_t(CPictureAssembler::kMaxBufferedBytes));
  }
}

TEST(PictureChunks, TheOutboxSendsEachPictureOnceAChatInOrderOfQueueing) {
  CPictureOutbox outbox;
  tagPictureTarget peer, group;
  peer.user = 5;
  group.community = 5;  // a group of the same number is another target
  // a is two full pieces plus one byte, so three pieces; b fits in one piece.
  const std::string a = RandomBytes(kPictureChunkBytes * 2 + 1, 4), b = RandomBytes(100, 5);
  EXPECT_TRUE(outbox.Add(peer, NameOf(a), a));
  // The same picture to the same target is refused while it is still queued.
  EXPECT_FALSE(outbox.Add(peer, NameOf(a), a));
  EXPECT_TRUE(outbox.Add(group, NameOf(a), a));
  EXPECT_TRUE(outbox.Add(peer, NameOf(b), b));
  // An empty picture is never queued.
  EXPECT_FALSE(outbox.Add(peer, NameOf(""), ""));
  // The first two pieces taken are a's pieces 0 and 1 to the peer, in queueing order. They are
  // addressed to user 5 with no community.
  auto first = outbox.Take(2);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]->i64ToId, 5);
  EXPECT_EQ(first[0]->nCommunityId, 0);
  EXPECT_EQ(first[1]->wIndex, 1);
  // Closing the chat with the peer drops his pieces still waiting, and the
  // next chat sends the picture again; the group's go on.
  outbox.Drop(peer);
  // What remains is the group's three pieces of a. a's third piece and b's piece to the peer went
  // with Drop.
  auto rest = outbox.Take(100);
  ASSERT_EQ(rest.size(), 3u);
  for (auto& piece : rest) EXPECT_EQ(piece->nCommunityId, 5);
  EXPECT_TRUE(outbox.Empty());
  EXPECT_TRUE(outbox.Add(peer, NameOf(a), a));
}

// A core's port that hands every piece to the other core, as the service
// would (the sender set from the "session").
class CHandOver : public IPictureChunkPort {
 public:
  // Keeps its own copy of each piece so it can be fed to the receiver after the call. It marks the
  // copy as coming from user 1, which the receiver's events then show, and reports every send as
  // successful.
  bool SendPictureChunk(_STRU_PICTURE_CHUNK& chunk) override {
    sent.push_back(Copy(chunk));
    sent.back()->i64FromId = 1;
    return true;
  }
  std::vector<std::unique_ptr<_STRU_PICTURE_CHUNK>> sent;
};

class PictureObjects : public ::testing::Test {
 protected:
  // The receiver is user 2. OwnFolder is read only after SetOwnId, because the test expects the
  // account number inside the folder path (Users/2/Images).
  void SetUp() override {
    root = testoutput::Folder();
    users = root + kSep + "picture_objects" + kSep + "Users";
    receiver.SetPictureFolder((users + kSep + "Images").c_str());
    receiver.SetOwnId(2);
    receiver.SetEventCallback(&PictureObjects::OnEvent, this);
    folder = receiver.OwnFolder();
  }
  void TearDown() override {
    sender.Stop();
    receiver.Stop();
  }
  // Records each event as "id:code:text", so a test can compare the whole event list at once. It
  // always returns 0.
  static int OnEvent(void* user, int64_t id, int code, const char* text) {
    static_cast<PictureObjects*>(user)->events.push_back(std::to_string(id) + ":" + std::to_string(code) + ":" + text);
    return 0;
  }
  // The source lies under the output root, outside any Users folder. Truncating removes the
  // content of an earlier run.
  std::string WriteSource(const std::string& name, const std::string& bytes) {
    std::string path = root + kSep + "picture_" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  // SendRound returns how many pieces went out in that round, so the loop ends once nothing is
  // left. The collected pieces are then handed to the receiver in sending order and cleared, so a
  // later call does not deliver them twice.
  void DeliverAll() {
    while (sender.SendRound(100) > 0) {
    }
    for (auto& piece : port.sent) receiver.OnChunk(*piece);
    port.sent.clear();
  }

  std::string root, users, folder;
  // port collects what the sender sends. unused is the receiver's port, which these tests never
  // read.
  CHandOver port, unused;
  // The test drives the sending rounds itself.
  CCustomPictures sender{port, false}, receiver{unused, false};
  std::vector<std::string> events;
};

TEST_F(PictureObjects, APictureFileArrivesByteForByteInTheReceiversOwnFolder) {
  EXPECT_EQ(folder, users + kSep + "2" + kSep + "Images");
  const std::string bytes = RandomBytes(kPictureChunkBytes * 3 + 17, 6);
  // The expected name uses the lower-case "gif" although the source file is named Shot.GIF.
  const std::string name = NameOf(bytes, "gif");
  const std::string arrived = folder + kSep + name;
  // Removes a file left by an earlier run, so the read below proves that this run wrote it.
  std::remove(arrived.c_str());
  std::string source = WriteSource("Shot.GIF", bytes);
  EXPECT_EQ(sender.SendCustomFile(2, source.c_str(), long(bytes.size())), CUSTOM_FILE_QUEUED);
  // The second request for the same picture to the same user is answered as already queued.
  EXPECT_EQ(sender.SendCustomFile(2, source.c_str(), long(bytes.size())), CUSTOM_FILE_ALREADY);
  DeliverAll();
  EXPECT_EQ(ReadFile(arrived), bytes);
  EXPECT_FALSE(Exists(arrived + ".part"));
  EXPECT_EQ(events, std::vector<std::string>{"1:1:" + name});
  // The message that names it points to it; a name from the peer that is
  // not a picture's travel name points nowhere.
  _STRU_TEXT_CHAT chat;
  chat.nCommand = 1310;
  // Three names: the travel name, the same name behind a parent-folder step, and a drive path.
  // Each carries the sender's own path, so the test sees whether the receiver replaces or empties
  // it.
  for (const std::string& n : {name, std::string("..") + kSep + name, std::string("c:") + kSep + "x.gif"}) {
    auto* p = new _STRU_CHAT_PICTURE;
    p->strName = n;
    p->strPath = "C:\\Sender\\Own\\Shot.GIF";
    chat.lstPictures.Add(p);
  }
  receiver.PointPictures(&chat);
  EXPECT_EQ(chat.lstPictures[0]->strPath, arrived.c_str());
  EXPECT_TRUE(chat.lstPictures[1]->strPath.empty());
  EXPECT_TRUE(chat.lstPictures[2]->strPath.empty());
  // Pieces of a picture already kept are not put together again.
  sender.CloseChat(2);
  // After CloseChat the sender queues the picture again rather than answering that it is already
  // queued. The receiver gets every piece but raises no second event.
  EXPECT_EQ(sender.SendCustomFile(2, source.c_str(), long(bytes.size())), CUSTOM_FILE_QUEUED);
  DeliverAll();
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(PictureObjects, WhatCannotTravelIsRefusedAndBadPiecesWriteNothing) {
  // One byte over the limit. The file itself is checked, whatever size is claimed.
  const std::string big = RandomBytes(kMaxPictureBytes + 1, 7);
  std::string tooBig = WriteSource("big.png", big);
  EXPECT_EQ(sender.SendCustomFile(2, tooBig.c_str(), long(big.size())), CUSTOM_FILE_FAILED);
  EXPECT_EQ(sender.SendCustomFile(2, tooBig.c_str(), 10), CUSTOM_FILE_FAILED) << "the size is read, not believed";
  std::string text = WriteSource("notes.txt", "not a picture");
  // A text extension is refused even though the file exists.
  EXPECT_EQ(sender.SendCustomFile(2, text.c_str(), 13), CUSTOM_FILE_FAILED);
  std::string empty = WriteSource("empty.png", "");
  EXPECT_EQ(sender.SendCustomFile(2, empty.c_str(), 0), CUSTOM_FILE_FAILED);
  EXPECT_EQ(sender.SendCustomFile(2, (root + kSep + "missing.png").c_str(), 10), CUSTOM_FILE_FAILED);
  EXPECT_EQ(sender.SendCustomFile(0, text.c_str(), 13), CUSTOM_FILE_FAILED);
  // None of the refused requests queued anything.
  EXPECT_EQ(sender.SendRound(100), 0u);

  // A picture whose bytes were changed on the way, and one whose chat
  // closed before its pieces went: nothing is written.
  const std::string bytes = RandomBytes(kPictureChunkBytes + 5, 8);
  const std::string name = NameOf(bytes, "bmp");
  std::remove((folder + kSep + name).c_str());
  std::string source = WriteSource("changed.bmp", bytes);
  ASSERT_EQ(sender.SendGroupCustomFile(7, source.c_str(), long(bytes.size())), CUSTOM_FILE_QUEUED);
  while (sender.SendRound(100) > 0) {
  }
  ASSERT_EQ(port.sent.size(), 2u);
  EXPECT_EQ(port.sent[0]->nCommunityId, 7);
  EXPECT_EQ(port.sent[0]->i64ToId, 0);
  // The piece is changed after it was sent but before delivery. The receiver then assembles bytes
  // that do not match the name.
  port.sent[1]->strData.str()[0] ^= 0x55;
  DeliverAll();
  // Closing the group chat lets the same picture be queued again. Closing it once more before any
  // round drops those pieces, so the next DeliverAll delivers nothing.
  sender.CloseGroupChat(7);
  ASSERT_EQ(sender.SendGroupCustomFile(7, source.c_str(), long(bytes.size())), CUSTOM_FILE_QUEUED);
  sender.CloseGroupChat(7);
  DeliverAll();
  EXPECT_FALSE(Exists(folder + kSep + name));
  EXPECT_TRUE(events.empty());
}

}  // namespace
