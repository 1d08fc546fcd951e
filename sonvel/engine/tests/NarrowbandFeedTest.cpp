/*
 * Checks the narrow-band feed from outside: pieces of any size go in through Give, each full
 * 320-byte chunk leaves through the sink callback, and the output is compared with everything
 * given and with the count still pending.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NarrowbandFeed.h"

namespace {
struct Collected {
  std::vector<uint8_t> bytes;
  int chunks = 0;
};

// Sink for Give: copies one chunk of kChunkBytes into the context's Collected and counts it.
void Collect(void* context, const uint8_t* chunk) {
  Collected* c = static_cast<Collected*>(context);
  c->bytes.insert(c->bytes.end(), chunk, chunk + NarrowbandFeed::kChunkBytes);
  ++c->chunks;
}
}  // namespace

// Pieces of many sizes, including ones larger than the pending buffer: every
// byte leaves in order, in chunks of 320, and only while more than 320 wait.
TEST(NarrowbandFeed, PassesEveryByteInOrderWhateverThePieceSizes) {
  struct Case {
    const char* name;
    std::vector<size_t> pieces;
    int chunks;
    size_t pending;
  } cases[] = {
      {"exactly one chunk waits", {320}, 0, 320},
      {"one byte more releases it", {320, 1}, 1, 1},
      {"odd pieces", {1, 3, 7, 333, 319}, 2, 23},
      {"larger than the buffer", {25000}, 78, 40},
      {"buffer size exactly", {10000}, 31, 80},
      {"after a remainder, a huge piece", {300, 20001}, 63, 141},
      {"nothing", {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NarrowbandFeed feed;
    Collected out;
    std::vector<uint8_t> given;
    int chunks = 0;
    for (size_t n : c.pieces) {
      std::vector<uint8_t> piece(n);
      // Each byte's value follows its position in the whole stream, so a dropped, repeated or
      // swapped byte shows in the comparison.
      for (size_t i = 0; i < n; ++i) piece[i] = static_cast<uint8_t>((given.size() + i) * 7 + 3);
      given.insert(given.end(), piece.begin(), piece.end());
      chunks += feed.Give(piece.data(), piece.size(), &Collect, &out);
    }
    EXPECT_EQ(c.chunks, chunks);
    EXPECT_EQ(c.chunks, out.chunks);
    EXPECT_EQ(c.pending, feed.Pending());
    // The output must be a prefix of the input; this check comes first so std::equal never reads
    // past the end of given.
    ASSERT_LE(out.bytes.size(), given.size());
    EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), given.begin()));
  }
}

TEST(NarrowbandFeed, RefusesMissingDataOrSink) {
  NarrowbandFeed feed;
  Collected out;
  uint8_t bytes[400] = {};
  EXPECT_EQ(0, feed.Give(nullptr, 400, &Collect, &out));
  EXPECT_EQ(0, feed.Give(bytes, sizeof(bytes), nullptr, &out));
  EXPECT_EQ(0u, feed.Pending());
}
