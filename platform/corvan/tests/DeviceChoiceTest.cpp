// The sound devices chosen in the settings, found among the sound library's
// devices by name (a wave device's name is cut at 31 characters).
#include <gtest/gtest.h>

#include "DeviceChoice.h"

using corvan::ChosenDevice;

TEST(DeviceChoice, TheChosenDeviceIsFoundByItsWholeOrCutName) {
  const std::vector<std::string> names = {"Primary Sound Driver", "USB Headset",
                                          "Speakers (High Definition Audio Device)"};
  struct {
    const char* saved;
    int expected;
  } cases[] = {
      {"", 0},                                         // nothing chosen: the first
      {"USB Headset", 1},                              // the same name
      {"Speakers (High Definition Audio Device)", 2},
      {"Speakers (High Definition Audio", 2},          // cut at 31 characters
      {"Speakers (High Definition Aud", 0},            // shorter than a cut name: no match
      {"USB", 0},                                      // a short name must match whole
      {"Gone Device", 0},                              // not there any more
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, ChosenDevice(c.saved, names, 0)) << c.saved;
  EXPECT_EQ(-1, ChosenDevice("USB Headset", {}, -1));
}
