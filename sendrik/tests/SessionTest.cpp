// The sessions' handlers driven one step at a time (threads never run, sent
// datagrams are recorded): the receiver's reorder window, bitmaps and last
// block checks, and the sender's answers, acknowledgements and window table.
#include "FileRecvSession.h"
#include "FileSendSession.h"
#include "FtPacket.h"
#include "FtResumeFile.h"
#include "FtTestKit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace ftkit;

namespace {

struct tagManualEndpoint {
  tagSentLog sent;
  IUdpFileTransfer* object = nullptr;
  CStatusLog log;
  std::string folder = MakeTempFolder("session");
  explicit tagManualEndpoint(bool sender) {
    FtCreateTransfer("FT_INIT", NewManualSystem(&sent), &object);
    object->Init();
    object->SetCallback(&CStatusLog::Callback, &log);
    object->Open("127.0.0.1", 0, sender);
    if (!sender) object->SetSaveFolder(folder.c_str());
    object->SetPeer("127.0.0.1", 9, 0);
  }
  ~tagManualEndpoint() { object->Release(); }
  UdpFileTransfer* Core() { return static_cast<UdpFileTransfer*>(object); }
  FileRecvSession* Receiver() { return Core()->RecvSession(); }
  FileSendSession* Sender() { return Core()->SendSession(); }
};

tagFtDataBlock Block(uint32_t index) {
  tagFtDataBlock block;
  block.index = index;
  block.reserved = 0;
  memset(block.data, static_cast<int>(index & 0xff), sizeof(block.data));
  return block;
}

tagFtBlockAck LastAck(tagSentLog& sent) {
  tagFtBlockAck ack = {0xffffffffu, 0, 0, 0};
  auto acks = sent.OfKind(FT_BLOCK_ACK);
  if (!acks.empty()) FtPacket::Decode(ack, acks.back().data(), static_cast<int>(acks.back().size()));
  return ack;
}

std::vector<tagFtLastBlockAck> LastBlockAcks(tagSentLog& sent) {
  std::vector<tagFtLastBlockAck> out;
  for (auto& d : sent.OfKind(FT_LAST_BLOCK_ACK)) {
    tagFtLastBlockAck a;
    FtPacket::Decode(a, d.data(), static_cast<int>(d.size()));
    out.push_back(a);
  }
  return out;
}

TEST(ReceiverSession, ReorderWindowAndAcknowledgements) {
  tagManualEndpoint r(false);
  ASSERT_TRUE(r.object->StartFile("w.bin", 2000 * 1024));
  FileRecvSession* s = r.Receiver();
  EXPECT_EQ(r.object->GetFileName(), nullptr);  // while the file is open
  s->BeginDrain();
  // One block stored after a gap of fifteen: only one filled, so no bitmap yet.
  EXPECT_TRUE(s->OnBlock(Block(15)));
  r.sent.Clear();
  EXPECT_EQ(s->DrainPass(), 0);
  EXPECT_EQ(LastAck(r.sent).missing, 0);
  // A second one makes the bitmap worth sending.
  EXPECT_TRUE(s->OnBlock(Block(14)));
  EXPECT_EQ(s->DrainPass(), 0);
  tagFtBlockAck ack = LastAck(r.sent);
  EXPECT_EQ(ack.next, 0u);
  EXPECT_EQ(ack.missing, 14);
  EXPECT_EQ(ack.filled, 2);
  EXPECT_EQ(ack.bitmap, 0x3fff);
  EXPECT_FALSE(s->OnBlock(Block(512)));  // next + 512
  EXPECT_TRUE(s->OnBlock(Block(511)));
  // Blocks in order are written at most 16 a pass, and acknowledged.
  for (uint32_t i = 0; i < 14; ++i) s->OnBlock(Block(i));
  EXPECT_EQ(s->DrainPass(), 16);
  EXPECT_EQ(s->NextBlock(), 16);
  EXPECT_EQ(LastAck(r.sent).next, 16u);
  // A block below next is answered with where the receiver stands.
  r.sent.Clear();
  EXPECT_TRUE(s->OnBlock(Block(3)));
  ack = LastAck(r.sent);
  EXPECT_EQ(ack.next, 16u);
  EXPECT_EQ(ack.missing, 0);
  r.object->Cancel();
  EXPECT_STREQ(r.object->GetFileName(), "w.bin");
}

// The pass that writes every block but the last acknowledges them, however
// few it wrote since the last acknowledgement: the sender sends the last
// block only once all the others are acknowledged, and it waited for a
// resend of one of them before it heard.
TEST(ReceiverSession, TheBlocksBeforeTheLastAreAcknowledgedAtOnce) {
  tagManualEndpoint r(false);
  ASSERT_TRUE(r.object->StartFile("end.bin", 20 * 1024 + 5));  // 0 to 19 come as data, 20 as the last block
  FileRecvSession* s = r.Receiver();
  s->BeginDrain();
  for (uint32_t i = 0; i < 16; ++i) ASSERT_TRUE(s->OnBlock(Block(i)));
  r.sent.Clear();
  EXPECT_EQ(s->DrainPass(), 16);
  EXPECT_EQ(LastAck(r.sent).next, 16u);
  for (uint32_t i = 16; i < 20; ++i) ASSERT_TRUE(s->OnBlock(Block(i)));
  r.sent.Clear();
  EXPECT_EQ(s->DrainPass(), 4);
  ASSERT_EQ(r.sent.OfKind(FT_BLOCK_ACK).size(), 1u);
  EXPECT_EQ(LastAck(r.sent).next, 20u);
  r.object->Cancel();
}

// While the last block is awaited, the acknowledgement of the blocks before
// it is sent again (it may have been lost, and the sender sends the last
// block only once it hears it): after twice the 30-ms round trip, eight
// times (a lost repeat does not double the wait), then at doubling
// intervals up to the 230-ms acknowledgement interval.
TEST(ReceiverSession, TheAcknowledgementBeforeTheLastBlockIsRepeatedUntilItComes) {
  tagManualEndpoint r(false);
  ASSERT_TRUE(r.object->StartFile("tail.bin", 20 * 1024 + 5));
  FileRecvSession* s = r.Receiver();
  s->BeginDrain();
  s->UpdateAckInterval(30);
  for (uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(s->OnBlock(Block(i)));
  EXPECT_EQ(s->DrainPass(), 16);
  EXPECT_EQ(s->DrainPass(), 4);
  r.sent.Clear();
  s->BeginLastBlockWait();
  const uint32_t repeats[] = {60, 60, 60, 60, 60, 60, 60, 60, 120, 230, 230};
  for (int n = 0; n < 10; ++n) {
    AdvanceClock(repeats[n] - 5);
    EXPECT_EQ(s->LastBlockWaitPass(), 5u);
    EXPECT_EQ(r.sent.OfKind(FT_BLOCK_ACK).size(), 0u) << n;
    AdvanceClock(5);
    EXPECT_EQ(s->LastBlockWaitPass(), repeats[n + 1]);
    ASSERT_EQ(r.sent.OfKind(FT_BLOCK_ACK).size(), 1u) << n;
    const tagFtBlockAck ack = LastAck(r.sent);
    EXPECT_EQ(ack.next, 20u);
    EXPECT_EQ(ack.missing, 0);
    r.sent.Clear();
  }
  r.object->Cancel();
}

// A receiver draining a 2000-block file with a keep-alive round trip of
// 30 ms (or the one given), after the given blocks arrived (nothing sent
// recorded yet).
FileRecvSession* DrainingWithGaps(tagManualEndpoint& r, const char* name, std::initializer_list<uint32_t> arrived,
                                  uint32_t roundTrip = 30) {
  if (!r.object->StartFile(name, 2000 * 1024)) return nullptr;
  FileRecvSession* s = r.Receiver();
  s->BeginDrain();
  s->UpdateAckInterval(roundTrip);
  for (uint32_t i : arrived)
    if (!s->OnBlock(Block(i))) return nullptr;
  r.sent.Clear();
  return s;
}

// A bitmap names the gaps below the highest block that arrived, never the
// blocks above it that may still be on their way; a gap that outlives twice
// the round trip is asked for again instead of waiting for the sender's
// resend interval.
TEST(ReceiverSession, BitmapsNameGapsBelowTheHighestArrivalAndRepeatAfterTwoRoundTrips) {
  tagManualEndpoint r(false);
  FileRecvSession* s = DrainingWithGaps(r, "g.bin", {1u, 2u, 4u});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->DrainPass(), 0);
  tagFtBlockAck ack = LastAck(r.sent);
  EXPECT_EQ(ack.next, 0u);
  EXPECT_EQ(ack.bitmap, 0x9);  // blocks 0 and 3; 5 to 15 are not asked for
  EXPECT_EQ(ack.missing, 2);
  EXPECT_EQ(ack.filled, 3);
  auto bitmaps = [&] {
    int count = 0;
    for (auto& d : r.sent.OfKind(FT_BLOCK_ACK)) {
      tagFtBlockAck a;
      if (FtPacket::Decode(a, d.data(), static_cast<int>(d.size())) > 0 && a.missing > 0) ++count;
    }
    return count;
  };
  AdvanceClock(20);
  EXPECT_EQ(s->DrainPass(), 0);
  EXPECT_EQ(bitmaps(), 1);  // within two round trips: not yet
  AdvanceClock(50);
  EXPECT_EQ(s->DrainPass(), 0);
  EXPECT_EQ(bitmaps(), 2);
  EXPECT_EQ(LastAck(r.sent).bitmap, 0x9);
  // Once the gap is filled the blocks are written in one pass.
  ASSERT_TRUE(s->OnBlock(Block(0)));
  ASSERT_TRUE(s->OnBlock(Block(3)));
  EXPECT_EQ(s->DrainPass(), 5);
  EXPECT_EQ(s->NextBlock(), 5);
  r.object->Cancel();
}

// A run of lost blocks longer than the bitmap, with a later block already
// there: every one of the sixteen is a gap and all are asked for at once,
// rather than left to the sender's resends of two at a time.
TEST(ReceiverSession, ARunOfLostBlocksLongerThanTheBitmapIsAskedForWhole) {
  tagManualEndpoint r(false);
  FileRecvSession* s = DrainingWithGaps(r, "run.bin", {40u});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->DrainPass(), 0);
  tagFtBlockAck ack = LastAck(r.sent);
  EXPECT_EQ(ack.next, 0u);
  EXPECT_EQ(ack.missing, 16);
  EXPECT_EQ(ack.filled, 0);
  EXPECT_EQ(ack.bitmap, 0xffff);
  r.object->Cancel();
}

std::vector<tagFtBlockAck> Acks(tagSentLog& sent) {
  std::vector<tagFtBlockAck> out;
  for (auto& d : sent.OfKind(FT_BLOCK_ACK)) {
    tagFtBlockAck a;
    if (FtPacket::Decode(a, d.data(), static_cast<int>(d.size())) > 0) out.push_back(a);
  }
  return out;
}

// A gap asked for is not asked for again while its resend can still be on
// the way, also not when next moves on to it: once a gap has been timed, the
// repeat waits half as long again as the gap took to fill (the clock runs
// on beside the steps, hence the margins). Streaming blocks are
// acknowledged sixteen at a time, not in every pass.
TEST(ReceiverSession, AGapIsAskedForOncePerRepairTimeAndAcksCoverSixteenBlocks) {
  tagManualEndpoint r(false);
  FileRecvSession* s = DrainingWithGaps(r, "q.bin", {1u, 3u, 4u});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->DrainPass(), 0);
  ASSERT_EQ(Acks(r.sent).size(), 1u);
  EXPECT_EQ(Acks(r.sent)[0].bitmap, 0x5);  // blocks 0 and 2
  AdvanceClock(40);
  ASSERT_TRUE(s->OnBlock(Block(0)));  // the gap took 40 ms to fill
  EXPECT_EQ(s->DrainPass(), 2);
  EXPECT_EQ(Acks(r.sent).size(), 1u);  // block 2 was asked for 40 ms ago: not again yet
  AdvanceClock(10);
  EXPECT_EQ(s->DrainPass(), 0);
  EXPECT_EQ(Acks(r.sent).size(), 1u);
  AdvanceClock(20);  // 70 ms after it was asked for: past one and a half times the 40 ms
  EXPECT_EQ(s->DrainPass(), 0);
  ASSERT_EQ(Acks(r.sent).size(), 2u);
  EXPECT_EQ(Acks(r.sent)[1].next, 2u);
  EXPECT_EQ(Acks(r.sent)[1].bitmap, 0x1);
  // The gap filled, blocks in order: fifteen written since the last
  // acknowledgement say nothing yet, nineteen do.
  ASSERT_TRUE(s->OnBlock(Block(2)));
  EXPECT_EQ(s->DrainPass(), 3);
  for (uint32_t i = 5; i < 17; ++i) ASSERT_TRUE(s->OnBlock(Block(i)));
  EXPECT_EQ(s->DrainPass(), 12);
  EXPECT_EQ(Acks(r.sent).size(), 2u);
  for (uint32_t i = 17; i < 21; ++i) ASSERT_TRUE(s->OnBlock(Block(i)));
  EXPECT_EQ(s->DrainPass(), 4);
  ASSERT_EQ(Acks(r.sent).size(), 3u);
  EXPECT_EQ(Acks(r.sent)[2].next, 21u);
  EXPECT_EQ(Acks(r.sent)[2].missing, 0);
  r.object->Cancel();
}

// How long gaps take to fill is the median of the latest fills: one gap
// whose original came late (or whose resend was lost) does not hold back
// the repeat of the gaps after it.
TEST(ReceiverSession, ALateFillDoesNotSetTheRepairTime) {
  tagManualEndpoint r(false);
  FileRecvSession* s = DrainingWithGaps(r, "late.bin", {1u, 2u});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->DrainPass(), 0);  // asks for block 0
  AdvanceClock(600);
  ASSERT_TRUE(s->OnBlock(Block(0)));  // came late
  EXPECT_EQ(s->DrainPass(), 3);
  // Two gaps filled at once after that.
  for (uint32_t gap : {3u, 6u}) {
    ASSERT_TRUE(s->OnBlock(Block(gap + 1)));
    ASSERT_TRUE(s->OnBlock(Block(gap + 2)));
    EXPECT_EQ(s->DrainPass(), 0);
    AdvanceClock(10);
    ASSERT_TRUE(s->OnBlock(Block(gap)));
    EXPECT_EQ(s->DrainPass(), 3);
  }
  // The next gap is asked for again once it outlives one and a half times
  // the usual 10 ms, not 600 ms.
  ASSERT_TRUE(s->OnBlock(Block(10)));
  ASSERT_TRUE(s->OnBlock(Block(11)));
  r.sent.Clear();
  EXPECT_EQ(s->DrainPass(), 0);
  AdvanceClock(30);
  EXPECT_EQ(s->DrainPass(), 0);
  std::vector<tagFtBlockAck> asks;
  for (const tagFtBlockAck& a : Acks(r.sent))
    if (a.missing > 0) asks.push_back(a);
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(asks[1].next, 9u);
  EXPECT_EQ(asks[1].bitmap, 0x1);
  r.object->Cancel();
}

// Asks for block 0 of a receiver holding blocks 1 and 2, fills it at once
// (the first repair, timed at 0 ms), then asks for block 3 behind blocks 4
// and 5 (sent recorded from that ask on).
void RepairAtOnceThenAskForBlock3(tagManualEndpoint& r, FileRecvSession* s) {
  EXPECT_EQ(s->DrainPass(), 0);  // asks for block 0
  ASSERT_TRUE(s->OnBlock(Block(0)));  // filled at once
  EXPECT_EQ(s->DrainPass(), 3);
  ASSERT_TRUE(s->OnBlock(Block(4)));
  ASSERT_TRUE(s->OnBlock(Block(5)));
  r.sent.Clear();
  EXPECT_EQ(s->DrainPass(), 0);  // asks for block 3
}

// On a fast path (repairs within a millisecond, over a round trip of tens of
// milliseconds at most) each ask goes twice, and where gaps are filled at
// once a gap still missing is asked for again a millisecond later: a lost
// ask or resend costs the drain's next step, not a floor of four
// milliseconds, while nothing arrives after the ask. A slower path asks
// once, after four.
TEST(ReceiverSession, OnAFastPathAsksGoTwiceAndARepeatComesAfterAMillisecond) {
  struct Case { uint32_t roundTrip; size_t copies; uint32_t repeatAfter; };
  const Case cases[] = {{0, 2, 1}, {1, 2, 1}, {60, 1, 4}};
  for (const Case& c : cases) {
    tagManualEndpoint r(false);
    FileRecvSession* s = DrainingWithGaps(r, "quick.bin", {1u, 2u}, c.roundTrip);
    ASSERT_TRUE(s);
    RepairAtOnceThenAskForBlock3(r, s);
    std::vector<tagFtBlockAck> asks = Acks(r.sent);
    ASSERT_EQ(asks.size(), c.copies) << c.roundTrip;
    for (const tagFtBlockAck& a : asks) {
      EXPECT_EQ(a.next, 3u);
      EXPECT_EQ(a.bitmap, 0x1);
    }
    EXPECT_EQ(s->DrainPass(), 0);  // not again at once
    AdvanceClock(c.repeatAfter - 1);
    EXPECT_EQ(s->DrainPass(), 0);
    EXPECT_EQ(Acks(r.sent).size(), c.copies) << c.roundTrip;
    AdvanceClock(1);
    EXPECT_EQ(s->DrainPass(), 0);
    asks = Acks(r.sent);
    ASSERT_EQ(asks.size(), 2 * c.copies) << c.roundTrip;
    EXPECT_EQ(asks.back().next, 3u);
    EXPECT_EQ(asks.back().bitmap, 0x1);
    // A block that arrives after the ask may stand before the resend: the
    // repeat interval (four) holds again.
    AdvanceClock(1);
    ASSERT_TRUE(s->OnBlock(Block(6)));
    EXPECT_EQ(s->DrainPass(), 0);
    AdvanceClock(2);
    EXPECT_EQ(s->DrainPass(), 0);
    EXPECT_EQ(Acks(r.sent).size(), 2 * c.copies) << c.roundTrip;
    AdvanceClock(1);
    EXPECT_EQ(s->DrainPass(), 0);
    EXPECT_EQ(Acks(r.sent).size(), 3 * c.copies) << c.roundTrip;
    r.object->Cancel();
  }
}

// On a fast path a gap after whose ask nothing came is asked for again after
// a millisecond three times at most; after that the repeat interval holds
// (a path slower than its repairs made it look asks no more than that).
TEST(ReceiverSession, AQuietGapIsAskedForQuicklyThreeTimesAtMost) {
  tagManualEndpoint r(false);
  FileRecvSession* s = DrainingWithGaps(r, "quiet.bin", {1u, 2u}, 0);
  ASSERT_TRUE(s);
  RepairAtOnceThenAskForBlock3(r, s);  // a fast path: twice
  const size_t expected[] = {4, 6, 8, 8, 8, 8, 10};  // after 1, 2, ... 7 ms
  for (size_t ms = 0; ms < sizeof(expected) / sizeof(expected[0]); ++ms) {
    AdvanceClock(1);
    EXPECT_EQ(s->DrainPass(), 0);
    EXPECT_EQ(Acks(r.sent).size(), expected[ms]) << ms + 1;
  }
  r.object->Cancel();
}

// A path counts as fast only while all of the latest repairs but one took
// a millisecond at most: under Wine with reordering, late originals fill
// many gaps at once while resends take milliseconds.
TEST(ReceiverSession, RepairsThatAreSlowNowAndThenMakeNoFastPath) {
  struct Case { std::vector<uint32_t> repairs; size_t copies; };
  const Case cases[] = {{{0, 3, 0, 0}, 2}, {{0, 3, 0, 3}, 1}, {{3, 0, 0, 0, 0, 3}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.repairs));
    tagManualEndpoint r(false);
    FileRecvSession* s = DrainingWithGaps(r, "mixed.bin", {}, 0);
    ASSERT_TRUE(s);
    uint32_t gap = 0;
    for (uint32_t ms : c.repairs) {
      ASSERT_TRUE(s->OnBlock(Block(gap + 1)));
      ASSERT_TRUE(s->OnBlock(Block(gap + 2)));
      EXPECT_EQ(s->DrainPass(), 0);  // asks for the gap
      AdvanceClock(ms);
      ASSERT_TRUE(s->OnBlock(Block(gap)));
      EXPECT_EQ(s->DrainPass(), 3);
      gap += 3;
    }
    ASSERT_TRUE(s->OnBlock(Block(gap + 1)));
    ASSERT_TRUE(s->OnBlock(Block(gap + 2)));
    r.sent.Clear();
    EXPECT_EQ(s->DrainPass(), 0);
    EXPECT_EQ(Acks(r.sent).size(), c.copies);
    r.object->Cancel();
  }
}

// A sender that answers each ask inside its send (on loopback the resend
// can come before the send returns).
void AnswerAsksAtOnce(tagSentLog& sent, FileRecvSession* s) {
  sent.onSend = [s](const std::vector<uint8_t>& d) {
    tagFtBlockAck a;
    if (FtPacket::KindOf(d.data(), static_cast<int>(d.size())) != FT_BLOCK_ACK ||
        FtPacket::Decode(a, d.data(), static_cast<int>(d.size())) <= 0 || a.missing == 0)
      return;
    for (uint32_t n = 0; n < 16; ++n)
      if (a.bitmap & (1u << n)) s->OnBlock(Block(a.next + n));
  };
}

// A gap whose resend arrives before its ask's send returns is still timed:
// quick repairs make a fast path (asks go twice). Marked only after the
// send, such a gap was never timed, nor any gap after it.
TEST(ReceiverSession, AGapFilledBeforeItsAskReturnsIsTimed) {
  tagManualEndpoint r(false);
  FileRecvSession* s = DrainingWithGaps(r, "instant.bin", {1u, 2u}, 0);
  ASSERT_TRUE(s);
  AnswerAsksAtOnce(r.sent, s);
  EXPECT_EQ(s->DrainPass(), 0);  // asks for block 0, which comes at once
  r.sent.onSend = nullptr;
  EXPECT_EQ(s->DrainPass(), 3);
  for (uint32_t gap : {3u, 6u}) {
    SCOPED_TRACE(gap);
    ASSERT_TRUE(s->OnBlock(Block(gap + 1)));
    ASSERT_TRUE(s->OnBlock(Block(gap + 2)));
    r.sent.Clear();
    EXPECT_EQ(s->DrainPass(), 0);
    ASSERT_EQ(Acks(r.sent).size(), 2u);
    EXPECT_EQ(Acks(r.sent)[1].next, gap);
    EXPECT_EQ(Acks(r.sent)[1].bitmap, 0x1);
    ASSERT_TRUE(s->OnBlock(Block(gap)));
    EXPECT_EQ(s->DrainPass(), 3);
  }
  r.object->Cancel();
}

// Before the first keep-alive echo, the round trip that keeps a slower path
// from counting as fast is the time the sender took to answer the resume
// request, or to send the first block if that came sooner; tens of
// milliseconds (threads waking on a busy machine) do not count against
// quick repairs, more do.
TEST(ReceiverSession, AFastPathIsJudgedByTheAnswerToTheRequestAndTheRepairs) {
  struct Case { int answerMs; uint32_t firstBlockMs; size_t copies; };
  const Case cases[] = {{0, 3, 2}, {-1, 30, 2}, {2, 80, 2}, {-1, 80, 1}, {60, 60, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.answerMs) + " " + std::to_string(c.firstBlockMs));
    tagManualEndpoint r(false);
    ASSERT_TRUE(r.object->StartFile("first.bin", 2000 * 1024));
    FileRecvSession* s = r.Receiver();
    ASSERT_TRUE(s->SendResumeRequest());
    uint32_t elapsed = 0;
    if (c.answerMs >= 0) {
      AdvanceClock(static_cast<uint32_t>(c.answerMs));
      elapsed = static_cast<uint32_t>(c.answerMs);
      const tagFtResumeAnswer answer = {FT_RESUME_OK, true, 0, 77};
      s->OnResumeAnswer(answer);
    }
    AdvanceClock(c.firstBlockMs - elapsed);
    ASSERT_TRUE(s->OnBlock(Block(1)));
    ASSERT_TRUE(s->OnBlock(Block(2)));
    s->BeginDrain();
    RepairAtOnceThenAskForBlock3(r, s);
    EXPECT_EQ(Acks(r.sent).size(), c.copies);
    r.object->Cancel();
  }
}

// Until the first block comes the request goes again every 400 ms; a sender
// that answers that it has no file open yet (its caller starts the file a
// moment later) is asked again after 10 ms, then 20, 40 and so on, not
// 400 ms later.
TEST(ReceiverSession, ASenderWithoutItsFileYetIsAskedAgainSoon) {
  tagManualEndpoint r(false);
  ASSERT_TRUE(r.object->StartFile("early.bin", 2000 * 1024));
  FileRecvSession* s = r.Receiver();
  r.sent.Clear();
  auto requests = [&] { return r.sent.OfKind(FT_RESUME_REQUEST).size(); };
  s->BeginFirstBlockWait();
  EXPECT_EQ(requests(), 1u);
  AdvanceClock(399);
  EXPECT_EQ(s->FirstBlockWaitPass(), 1u);
  EXPECT_EQ(requests(), 1u);
  AdvanceClock(1);
  EXPECT_EQ(s->FirstBlockWaitPass(), 400u);
  EXPECT_EQ(requests(), 2u);
  const tagFtResumeAnswer notReady = {FT_RESUME_BAD, false, 0, 0};
  size_t expected = 2;
  for (uint32_t soon : {10u, 20u, 40u}) {
    s->OnResumeAnswer(notReady);
    EXPECT_EQ(s->FirstBlockWaitPass(), soon);
    EXPECT_EQ(requests(), expected) << soon;
    AdvanceClock(soon);
    EXPECT_EQ(s->FirstBlockWaitPass(), 400u);
    EXPECT_EQ(requests(), ++expected) << soon;
  }
  // The first block ends the requests.
  ASSERT_TRUE(s->OnBlock(Block(0)));
  AdvanceClock(1000);
  EXPECT_EQ(s->FirstBlockWaitPass(), 0u);
  EXPECT_EQ(requests(), expected);
  r.object->Cancel();
}

// The last full blocks of a file have no later block to show them missing
// (the last one comes only once every other is acknowledged): when nothing
// has arrived for the repeat interval, the blocks before the last that are
// not here are asked for, instead of waiting for the sender's resends.
TEST(ReceiverSession, MissingBlocksBeforeTheLastAreAskedForOnceNothingArrives) {
  tagManualEndpoint r(false);
  ASSERT_TRUE(r.object->StartFile("end.bin", 20 * 1024 + 5));  // blocks 0..19, the last is 20
  FileRecvSession* s = r.Receiver();
  s->BeginDrain();
  s->UpdateAckInterval(30);
  for (uint32_t i = 0; i < 16; ++i) ASSERT_TRUE(s->OnBlock(Block(i)));
  ASSERT_TRUE(s->OnBlock(Block(17)));
  EXPECT_EQ(s->DrainPass(), 16);
  r.sent.Clear();
  EXPECT_EQ(s->DrainPass(), 0);
  for (const tagFtBlockAck& a : Acks(r.sent)) EXPECT_EQ(a.missing, 0);  // they may still be on their way
  AdvanceClock(60);  // twice the round trip without an arrival
  EXPECT_EQ(s->DrainPass(), 0);
  const tagFtBlockAck ask = LastAck(r.sent);
  EXPECT_EQ(ask.next, 16u);
  EXPECT_EQ(ask.bitmap, 0xd);  // 16, 18 and 19
  EXPECT_EQ(ask.missing, 3);
  EXPECT_EQ(ask.filled, 1);
  // Once they are here the drain reaches the last block.
  for (uint32_t i : {16u, 18u, 19u}) ASSERT_TRUE(s->OnBlock(Block(i)));
  EXPECT_EQ(s->DrainPass(), 4);
  EXPECT_EQ(s->NextBlock(), 20);
  r.object->Cancel();
}

TEST(ReceiverSession, TheLastBlockCompletesOnlyTheFileItBelongsTo) {
  tagManualEndpoint r(false);
  const int size = 2 * 1024 + 952;
  ASSERT_TRUE(r.object->StartFile("l.bin", size));
  FileRecvSession* s = r.Receiver();
  const uint16_t counter = r.Core()->FileCounter();
  s->BeginDrain();
  tagFtLastBlock last;
  last.index = 2;
  last.length = 952;
  last.counter = counter;
  memset(last.data, 2, sizeof(last.data));
  s->OnLastBlock(last);  // blocks 0 and 1 are still missing
  last.index = 1;
  s->OnLastBlock(last);  // not the last index
  last.index = 2;
  last.length = 1024;
  s->OnLastBlock(last);  // not the last length
  EXPECT_TRUE(LastBlockAcks(r.sent).empty());
  EXPECT_EQ(r.log.Count(FT_STATUS_RECEIVED), 0);

  s->OnBlock(Block(0));
  s->OnBlock(Block(1));
  s->OnBlock(Block(2));  // the last block never travels as a DataBlock
  EXPECT_EQ(s->DrainPass(), 2);
  last.length = 951;
  last.counter = static_cast<uint16_t>(counter + 1);
  s->OnLastBlock(last);  // a later file's, not this one's last block: no answer
  EXPECT_TRUE(LastBlockAcks(r.sent).empty());
  last.length = 952;
  last.counter = counter;
  s->OnLastBlock(last);
  EXPECT_EQ(r.log.Count(FT_STATUS_RECEIVED), 1);
  s->OnLastBlock(last);  // a repeat is answered again, and reported no more
  EXPECT_EQ(r.log.Count(FT_STATUS_RECEIVED), 1);
  auto answers = LastBlockAcks(r.sent);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].status, 0);
  EXPECT_EQ(answers[1].status, 0);
  std::vector<uint8_t> got;
  ASSERT_TRUE(ReadBytes(r.folder + "l.bin", &got));
  ASSERT_EQ(got.size(), static_cast<size_t>(size));
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1024], 1);
  EXPECT_EQ(got[2048], 2);
  EXPECT_FALSE(Exists(r.folder + "l.bin.if"));

  // A file that was cancelled is never said to be written.
  ASSERT_TRUE(r.object->StartFile("m.bin", 10));
  r.object->Cancel();
  last.index = 0;
  last.length = 10;
  last.counter = r.Core()->FileCounter();
  r.sent.Clear();
  s->OnLastBlock(last);
  answers = LastBlockAcks(r.sent);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, -1);
}

// A file of at most one block has no DataBlock: its LastBlock is its first
// block, and the receiver says so (1200) before it says the file is there.
TEST(ReceiverSession, FilesOfOneBlockOrNoneStartBeforeTheyEnd) {
  for (int size : {0, 1, 1023, 1024}) {
    SCOPED_TRACE(size);
    tagManualEndpoint r(false);
    const std::string name = "one" + std::to_string(size) + ".bin";
    ASSERT_TRUE(r.object->StartFile(name.c_str(), size));
    tagFtLastBlock last;
    last.index = 0;
    last.length = static_cast<uint32_t>(size);
    last.counter = r.Core()->FileCounter();
    memset(last.data, 7, sizeof(last.data));
    r.Receiver()->OnLastBlock(last);
    EXPECT_EQ(r.log.Codes(), std::vector<int>({FT_STATUS_RECEIVE_STARTED, FT_STATUS_RECEIVED}));
  }
}

// The sender counted a file that the receiver never started (refused at the
// question 1220): its counter runs one ahead, and its LastBlock still
// completes the file this side has open, which brings the counters together.
TEST(ReceiverSession, ALastBlockFromASenderThatCountedARefusedFileCompletes) {
  tagManualEndpoint r(false);
  ASSERT_TRUE(r.object->StartFile("a.bin", 2 * 1024 + 10));
  FileRecvSession* s = r.Receiver();
  const uint16_t mine = r.Core()->FileCounter();
  s->BeginDrain();
  tagFtLastBlock last;
  last.index = 2;
  last.length = 10;
  last.counter = static_cast<uint16_t>(mine + 1);
  memset(last.data, 2, sizeof(last.data));
  s->OnLastBlock(last);  // blocks 0 and 1 are missing: not this file's end yet
  EXPECT_TRUE(LastBlockAcks(r.sent).empty());
  last.length = 11;
  s->OnBlock(Block(0));
  s->OnBlock(Block(1));
  EXPECT_EQ(s->DrainPass(), 2);
  s->OnLastBlock(last);  // not the length of this file's last block
  EXPECT_TRUE(LastBlockAcks(r.sent).empty());
  last.length = 10;
  s->OnLastBlock(last);
  EXPECT_EQ(r.log.Count(FT_STATUS_RECEIVED), 1);
  EXPECT_EQ(r.Core()->FileCounter(), last.counter);
  auto answers = LastBlockAcks(r.sent);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 0);
  EXPECT_EQ(answers[0].counter, last.counter);
  // A later file's LastBlock with no file open is still not answered.
  last.counter = static_cast<uint16_t>(last.counter + 1);
  s->OnLastBlock(last);
  EXPECT_EQ(LastBlockAcks(r.sent).size(), 1u);
}

// The resume file keeps up with what is written: passes a little apart in
// time each record every block that earlier passes wrote, so a receiver
// that dies loses at most the last moment of the transfer.
TEST(ReceiverSession, TheResumeFileKeepsUpWithTheBlocksWritten) {
  tagManualEndpoint r(false);
  const int32_t size = 4000 * 1024;
  ASSERT_TRUE(r.object->StartFile("k.bin", size));
  FileRecvSession* s = r.Receiver();
  s->BeginDrain();
  auto recorded = [&] {
    std::vector<uint8_t> text;
    if (!ReadBytes(r.folder + "k.bin.if", &text)) return -1;
    text.push_back(0);
    int recordedSize = 0, next = -1;
    sscanf(reinterpret_cast<const char*>(text.data()), "%d %d", &recordedSize, &next);
    return recordedSize == size ? next : -1;
  };
  uint32_t index = 0;
  int32_t previous = 0;
  for (int pass = 0; pass < 8; ++pass) {
    SCOPED_TRACE(pass);
    for (int i = 0; i < 16; ++i) s->OnBlock(Block(index++));
    ASSERT_EQ(s->DrainPass(), 16);
    EXPECT_GE(recorded(), previous);
    previous = s->NextBlock();
    AdvanceClock(300);
  }
  r.object->Cancel();
  EXPECT_EQ(recorded(), previous);  // everything, once the file is closed
}

TEST(SenderSession, ResumeAnswersAndAcknowledgements) {
  tagManualEndpoint e(true);
  tagFtResumeRequest request;
  memset(&request, 0, sizeof(request));
  request.fileSize = 100 * 1024;
  EXPECT_EQ(e.Sender()->OnResumeRequest(request).status, FT_RESUME_BAD);  // no file yet: ask again later
  EXPECT_FALSE(e.Sender()->OnResumeRequest(request).hasDetail);
  const std::string path = e.folder + "s.bin";
  const std::vector<uint8_t> bytes = RandomBytes(100 * 1024, 4);
  ASSERT_TRUE(WriteBytes(path, bytes));
  ASSERT_FALSE(e.object->StartFile(path.c_str(), 100 * 1024 + 1));  // not the file's size
  ASSERT_TRUE(e.object->StartFile(path.c_str(), 100 * 1024));
  FileSendSession* s = e.Sender();
  request.fileSize = 5;
  EXPECT_EQ(s->OnResumeRequest(request).status, FT_RESUME_SIZE_DIFFERS);
  request.fileSize = 100 * 1024;
  request.firstBlock = 100;
  EXPECT_EQ(s->OnResumeRequest(request).status, FT_RESUME_BAD);  // beyond the file
  // Another file's prefix, by either identity, is not continued; the answer
  // names the block it answers and this file's identity.
  request.firstBlock = 37;
  request.identity = {FT_IDENTITY_FIRST_BLOCK, 1};
  EXPECT_EQ(s->OnResumeRequest(request).status, FT_RESUME_SIZE_DIFFERS);
  request.identity = {FT_IDENTITY_FILE, 1};
  tagFtResumeAnswer answer = s->OnResumeRequest(request);
  EXPECT_EQ(answer.status, FT_RESUME_SIZE_DIFFERS);
  EXPECT_TRUE(answer.hasDetail);
  EXPECT_EQ(answer.firstBlock, 37u);
  request.identity = {FT_IDENTITY_FILE, answer.fileIdentity};
  EXPECT_EQ(s->OnResumeRequest(request).status, FT_RESUME_OK);
  EXPECT_EQ(s->NextBlock(), 37);
  request.firstBlock = 5;
  EXPECT_EQ(s->OnResumeRequest(request).status, FT_RESUME_OK);  // already started: unchanged
  EXPECT_EQ(s->NextBlock(), 37);
  // The first block's hash of an older resume file is taken too.
  tagManualEndpoint older(true);
  ASSERT_TRUE(older.object->StartFile(path.c_str(), 100 * 1024));
  request.firstBlock = 37;
  request.identity = {FT_IDENTITY_FIRST_BLOCK, FtResumeFile::Identity(bytes.data(), 1024)};
  EXPECT_EQ(older.Sender()->OnResumeRequest(request).status, FT_RESUME_OK);
  older.object->Cancel();

  tagFtBlockAck ack = {90, 0, 0, 0};
  s->OnAck(ack);  // nothing past block 37 was sent
  EXPECT_EQ(s->BaseBlock(), 37);
  ack.next = 10;
  s->OnAck(ack);  // below base: only refreshes the time
  EXPECT_EQ(s->BaseBlock(), 37);

  tagFtLastBlockAck other = {0, static_cast<uint16_t>(e.Core()->FileCounter() + 1)};
  s->OnLastBlockAck(other);
  EXPECT_EQ(e.log.Count(FT_STATUS_SENT), 0);
  EXPECT_TRUE(s->HasOpenFile());
  tagFtLastBlockAck mine = {0, e.Core()->FileCounter()};
  s->OnLastBlockAck(mine);
  EXPECT_EQ(e.log.Count(FT_STATUS_SENT), 1);
  EXPECT_FALSE(s->HasOpenFile());
}

// Once every block but the last is acknowledged, the LastBlock goes at once,
// again after twice the round trip eight times, then at doubling intervals
// up to 100 ms (without a round trip, every 100 ms); an acknowledgement
// showing that the receiver still waits for it sends it at once.
TEST(SenderSession, TheLastBlockIsRepeatedSoonThenLessOften) {
  struct Case { int64_t roundTrip; std::vector<uint32_t> waits; };
  const Case cases[] = {{3, {6, 6, 6, 6, 6, 6, 6, 6, 12, 24, 48, 96, 100, 100}}, {-1, {100, 100, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roundTrip);
    tagManualEndpoint e(true);
    const std::string path = e.folder + "last.bin";
    ASSERT_TRUE(WriteBytes(path, RandomBytes(5 * 1024 + 10, 6)));
    ASSERT_TRUE(e.object->StartFile(path.c_str(), 5 * 1024 + 10));
    FileSendSession* s = e.Sender();
    tagFtResumeRequest request;
    memset(&request, 0, sizeof(request));
    request.fileSize = 5 * 1024 + 10;
    request.firstBlock = 5;  // only the last block is left to send
    ASSERT_EQ(s->OnResumeRequest(request).status, FT_RESUME_OK);
    if (c.roundTrip >= 0) s->UpdateRtt(static_cast<uint32_t>(c.roundTrip));
    e.sent.Clear();
    s->BeginLastBlock();
    EXPECT_EQ(s->LastBlockPass(), c.waits[0]);
    EXPECT_EQ(e.sent.OfKind(FT_LAST_BLOCK).size(), 1u);
    for (size_t n = 0; n + 1 < c.waits.size(); ++n) {
      SCOPED_TRACE(n);
      AdvanceClock(c.waits[n] - 1);
      EXPECT_EQ(s->LastBlockPass(), 1u);
      EXPECT_EQ(e.sent.OfKind(FT_LAST_BLOCK).size(), n + 1);
      AdvanceClock(1);
      EXPECT_EQ(s->LastBlockPass(), c.waits[n + 1]);
      EXPECT_EQ(e.sent.OfKind(FT_LAST_BLOCK).size(), n + 2);
    }
    const tagFtBlockAck waiting = {5, 0, 0, 0};
    s->OnAck(waiting);
    s->LastBlockPass();
    EXPECT_EQ(e.sent.OfKind(FT_LAST_BLOCK).size(), c.waits.size() + 1);
    e.object->Cancel();
  }
}

TEST(SenderSession, RoundTripTimesSetTheWindowAndResendInterval) {
  struct Case { uint32_t sample; uint16_t ceiling, floor; uint32_t resend; };
  const Case cases[] = {{30, 300, 100, 80}, {260, 20, 10, 560}, {100, 250, 80, 180},
                        {150, 150, 20, 250}, {200, 40, 15, 500}, {41, 250, 80, 121}};
  for (const Case& c : cases) {
    tagManualEndpoint e(true);
    e.Sender()->UpdateRtt(c.sample);
    EXPECT_EQ(e.Sender()->WindowCeiling(), c.ceiling) << c.sample;
    EXPECT_EQ(e.Sender()->WindowFloor(), c.floor) << c.sample;
    EXPECT_EQ(e.Sender()->ResendInterval(), c.resend) << c.sample;
  }
}

// A seeded run of the drain: blocks lost, held back, repeated and
// reordered on their way, the bitmaps' asks answered late, the clock moving
// by small steps between passes. What the drain sends, where it stands after
// each pass and the file it writes are digested: the figure was taken before
// the drain was split into its steps, so a change to what it sends shows
// here at once.
TEST(ReceiverSession, ASeededRunOfTheDrainSendsWhatItAlwaysSent) {
  tagManualEndpoint r(false);
  const uint32_t blocks = 600;
  ASSERT_TRUE(r.object->StartFile("seeded.bin", static_cast<int>(blocks * 1024 + 77)));
  FileRecvSession* s = r.Receiver();
  s->BeginDrain();
  s->UpdateAckInterval(20);
  r.sent.Clear();
  uint32_t seed = 12345;
  auto random = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 16) & 0x7fff) % below;
  };
  uint64_t digest = 1469598103934665603ull;
  auto mix = [&digest](const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) digest = (digest ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  };
  std::vector<uint32_t> onTheWay;
  uint32_t sent = 0;
  int passes = 0;
  for (; passes < 5000 && s->NextBlock() < static_cast<int32_t>(blocks - 1); ++passes) {
    for (uint32_t n = random(6); n > 0 && sent < blocks - 1; --n, ++sent)
      if (random(10) != 0) onTheWay.push_back(sent);  // one in ten is lost
    for (const auto& d : r.sent.datagrams) {
      mix(d.data(), d.size());
      tagFtBlockAck ack;
      if (FtPacket::KindOf(d.data(), static_cast<int>(d.size())) != FT_BLOCK_ACK ||
          !FtPacket::Decode(ack, d.data(), static_cast<int>(d.size())))
        continue;
      for (int n = 0; n < 16; ++n)
        if (ack.bitmap & (1u << n)) onTheWay.push_back(ack.next + static_cast<uint32_t>(n));
    }
    r.sent.Clear();
    // The sender's own resend of where the receiver stands, now and then.
    if (passes % 40 == 39) onTheWay.push_back(static_cast<uint32_t>(s->NextBlock()));
    for (uint32_t n = random(8); n > 0 && !onTheWay.empty(); --n) {
      const size_t at = random(static_cast<uint32_t>(onTheWay.size()));
      s->OnBlock(Block(onTheWay[at]));
      onTheWay.erase(onTheWay.begin() + static_cast<long>(at));
    }
    if (sent > 0 && random(7) == 0) s->OnBlock(Block(random(sent)));  // a late copy
    AdvanceClock(random(3));
    const int written = s->DrainPass();
    const int32_t next = s->NextBlock();
    mix(&written, sizeof written);
    mix(&next, sizeof next);
  }
  EXPECT_EQ(s->NextBlock(), static_cast<int32_t>(blocks - 1)) << "the drain did not reach the last block";
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadBytes(r.folder + "seeded.bin", &file));
  mix(file.data(), file.size());
  std::printf("seeded drain: %d passes, digest %016llx\n", passes, static_cast<unsigned long long>(digest));
  EXPECT_EQ(digest, 0xca11bd8b91c63587ull);
}

}  // namespace
