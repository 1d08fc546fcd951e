// Transfers through a seeded impairment relay: random loss, duplication,
// reordering and delay, and drops aimed at the packets that end or start a
// file. Every file must arrive byte-identical with one final status per side.
#include "CFtRelay.h"
#include "FtPacket.h"
#include "FtExpect.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ftkit;

namespace {

// One parameterized case: name becomes the test's suffix, impairment and the fixed seed 1234 drive
// the relay's random drops, and size is the file sent, with the optional rule layered on top.
struct tagImpairmentCase {
  const char* name;
  tagImpairment impairment;
  size_t size;
  // Set up targeted drops on the relay (may be empty).
  void (*rule)(CFtRelay& relay);
};

// The counter lives in a shared_ptr so the lambda the relay keeps still owns it after this
// returns; the first three LastBlocks in either direction are dropped and the fourth and later
// pass, so the sender must repeat its last block.
void DropFirstThreeLastBlocks(CFtRelay& relay) {
  auto dropped = std::make_shared<std::atomic<int>>(0);
  relay.SetRule([dropped](int kind, const uint8_t*, int, bool) {
    return kind == FT_LAST_BLOCK && ++*dropped <= 3;
  });
}

// The two-second window opens at the first acknowledgement the relay sees, not when the rule is
// set; exchange lets only that first call set the deadline, and until starts at max so nothing is
// judged against an unset time.
void DropAllAcksForTwoSeconds(CFtRelay& relay) {
  auto until = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::time_point::max());
  auto started = std::make_shared<std::atomic<bool>>(false);
  relay.SetRule([until, started](int kind, const uint8_t*, int, bool) {
    if (kind != FT_BLOCK_ACK) return false;
    auto now = std::chrono::steady_clock::now();
    if (!started->exchange(true)) *until = now + std::chrono::seconds(2);
    return now < *until;
  });
}

// Drops the first three resume requests, so the receiver must ask again before any block can flow.
void DropFirstResumeRequests(CFtRelay& relay) {
  auto dropped = std::make_shared<std::atomic<int>>(0);
  relay.SetRule([dropped](int kind, const uint8_t*, int, bool) {
    return kind == FT_RESUME_REQUEST && ++*dropped <= 3;
  });
}

class ImpairedTransfer : public ::testing::TestWithParam<tagImpairmentCase> {};

// The rule is installed before ConnectThroughRelay so it covers the first datagram; the content
// seed 77 is fixed, so every run sends the same bytes.
TEST_P(ImpairedTransfer, ArrivesIntact) {
  const tagImpairmentCase& c = GetParam();
  CEndpoint sender, receiver;
  const std::string out = MakeTempFolder("imp_out"), in = MakeTempFolder("imp_in");
  ASSERT_TRUE(sender.Open(true));
  ASSERT_TRUE(receiver.Open(false, in.c_str()));
  CFtRelay relay(c.impairment, 1234);
  if (c.rule) c.rule(relay);
  ASSERT_TRUE(ConnectThroughRelay(sender, receiver, relay));
  tagTransferResult r = Transfer(sender, receiver, out, "f.bin", c.size, 77);
  ExpectSingleCleanTransfer(r, sender, receiver);
}

// Each helper sets one field of a default tagImpairment and leaves the rest at their defaults.
tagImpairment Loss(double p) { tagImpairment i; i.drop = p; return i; }
tagImpairment Duplicate(double p) { tagImpairment i; i.duplicate = p; return i; }
tagImpairment Reorder(double p) { tagImpairment i; i.reorder = p; return i; }
tagImpairment Delay(uint32_t ms, uint32_t jitter) { tagImpairment i; i.delayMs = ms; i.jitterMs = jitter; return i; }
tagImpairment Mixed() { tagImpairment i; i.drop = 0.05; i.duplicate = 0.05; i.reorder = 0.1; return i; }

// Most sizes end off a 1024-byte block (512 KiB + 7 leaves 7 bytes in the last block); 20 KiB ends
// exactly on a block boundary.
INSTANTIATE_TEST_SUITE_P(
    Relay, ImpairedTransfer,
    ::testing::Values(
        tagImpairmentCase{"loss1", Loss(0.01), 2 << 20, nullptr},
        tagImpairmentCase{"loss10", Loss(0.10), 512 * 1024 + 7, nullptr},
        tagImpairmentCase{"loss30", Loss(0.30), 256 * 1024 + 7, nullptr},
        tagImpairmentCase{"duplicate5", Duplicate(0.05), 1 << 20, nullptr},
        tagImpairmentCase{"reorder", Reorder(0.2), 1 << 20, nullptr},
        tagImpairmentCase{"delay", Delay(5, 15), 512 * 1024 + 7, nullptr},
        tagImpairmentCase{"mixed", Mixed(), 512 * 1024 + 7, nullptr},
        tagImpairmentCase{"lastBlocks", tagImpairment(), 100 * 1024 + 3, &DropFirstThreeLastBlocks},
        tagImpairmentCase{"acksForTwoSeconds", tagImpairment(), 512 * 1024 + 7, &DropAllAcksForTwoSeconds},
        tagImpairmentCase{"resumeRequests", tagImpairment(), 20 * 1024, &DropFirstResumeRequests}),
    [](const ::testing::TestParamInfo<tagImpairmentCase>& info) { return std::string(info.param.name); });

}  // namespace
