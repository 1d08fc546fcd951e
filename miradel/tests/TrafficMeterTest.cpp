// The traffic notice of a render channel: kilobits per second in the high
// 16 bits and packets in the low 16 bits, once a second or more has passed
// since the count began, counted from the packets' whole lengths.
#include <gtest/gtest.h>

#include "render/TrafficMeter.h"

namespace {

uint32_t Notice(uint32_t kbps, uint32_t packets) { return (kbps << 16) + packets; }

TEST(TrafficMeter, FiftyPacketsOf1000BytesInASecondAre400KilobitsAndFiftyPackets) {
  CTrafficMeter meter;
  const uint32_t start = 5000;
  meter.Start(start);
  uint32_t notice = 0;
  for (uint32_t i = 0; i < 49; ++i)
    EXPECT_FALSE(meter.OnPacket(1000, start + i * 20, &notice)) << "packet " << i + 1;
  ASSERT_TRUE(meter.OnPacket(1000, start + 1000, &notice)) << "the 50th packet completes the second";
  EXPECT_EQ(Notice(400, 50), notice);
  // The count begins again with the packet that ended the period.
  EXPECT_FALSE(meter.OnPacket(125, start + 1999, &notice));
  ASSERT_TRUE(meter.OnPacket(125, start + 2000, &notice));
  EXPECT_EQ(Notice(2, 2), notice);
}

TEST(TrafficMeter, RatesAreTruncatedOverTheTimeThatReallyPassed) {
  const struct {
    uint32_t start, at, bytes;
    uint32_t kbps;
  } cases[] = {
      {1000, 2000, 999, 7},            // 7.992 kbit/s
      {1000, 3000, 500000, 2000},      // two seconds
      {1000, 1999, 5000, 0},           // not yet a second: no notice
      {0xFFFFFE00u, 0x1E8, 1000, 8},   // the tick count wrapped (1000 ms)
  };
  for (const auto& c : cases) {
    CTrafficMeter meter;
    meter.Start(c.start);
    uint32_t notice = 0;
    const bool told = meter.OnPacket(c.bytes, c.at, &notice);
    EXPECT_EQ(c.at - c.start >= 1000, told) << c.start << " " << c.at;
    if (told) {
      EXPECT_EQ(Notice(c.kbps, 1), notice) << c.bytes << " bytes in " << c.at - c.start << " ms";
    }
  }
}

TEST(TrafficMeter, AnUnstartedCountBeginsWithItsFirstPacket) {
  CTrafficMeter meter;
  uint32_t notice = 0;
  EXPECT_FALSE(meter.OnPacket(4000, 70000, &notice));
  EXPECT_FALSE(meter.OnPacket(4000, 70999, &notice));
  ASSERT_TRUE(meter.OnPacket(4000, 71000, &notice));
  EXPECT_EQ(Notice(96, 3), notice);
}

}  // namespace
