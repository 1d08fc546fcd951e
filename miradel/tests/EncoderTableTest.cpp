// The encoder name table exposed to callers.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/VideoCodec.h"

namespace {

TEST(EncoderTable, NamesNeedRoomForTheirTerminatingZero) {
  char buffer[64];
  EXPECT_EQ(3, GetEncoderCount());
  // Thirteen bytes cannot hold thirteen characters plus the terminating zero, so 0 comes back;
  // fourteen bytes return the length.
  EXPECT_EQ(0u, GetEncoderName(0, buffer, 13));  // "Mpeg4 Codec 1" has 13 characters
  EXPECT_EQ(13u, GetEncoderName(0, buffer, 14));
  EXPECT_STREQ("Mpeg4 Codec 1", buffer);
  EXPECT_EQ(18u, GetEncoderName(2, buffer, 64));
  EXPECT_STREQ("Ostrel Mpeg4 Codec", buffer);
  EXPECT_EQ(0u, GetEncoderName(3, buffer, 64));
  EXPECT_EQ(0u, GetEncoderName(-1, buffer, 64));
  int32_t id = -1;
  // Each of the three indexes maps to an equal id, while index 3 finds nothing.
  for (int index = 0; index < 3; ++index) {
    ASSERT_TRUE(LookupEncoder(index, &id));
    EXPECT_EQ(index, id);
  }
  EXPECT_FALSE(LookupEncoder(3, &id));
}

}  // namespace
