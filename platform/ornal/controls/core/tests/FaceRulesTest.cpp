#include "FaceRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace faces;

bool ExistsNothing(const std::string&) { return false; }
bool ExistsAll(const std::string&) { return true; }
bool ExistsStandard(const std::string& p) { return p.find("UserFace") != std::string::npos; }

TEST(FaceRules, FacesFromTheNetwork) {
  struct NameCase {
    std::string name;
    bool bare;
  } names[] = {
      {"a.bmp", true},       {"\xC4\x5C.bmp", true},  // a GBK trail byte 0x5C is no separator
      {"", false},           {"..", false},          {"..\\x.bmp", false}, {"a/b.bmp", false},
      {"c:x.bmp", false},    {"dir\\a.bmp", false},  {"a..b", false},      {std::string("a\x01"), false},
  };
  for (const auto& c : names) EXPECT_EQ(c.bare, IsBareFileName(c.name)) << c.name;

  struct FaceCase {
    int face;
    int safe;
  } faces[] = {{0, 0}, {4, 4}, {19, 19}, {20, 4}, {-1, 4}, {100000, 4}};
  for (const auto& c : faces) EXPECT_EQ(c.safe, SafeFaceIndex(c.face)) << c.face;

  EXPECT_EQ("F\\Images\\CustomFace\\me.bmp", FaceFilePath("F", true, "me.bmp", 3, ExistsAll));
  EXPECT_EQ("F\\Images\\UserFace\\3.bmp", FaceFilePath("F", true, "..\\..\\x", 3, ExistsAll));
  EXPECT_EQ("F\\Images\\UserFace\\3.bmp", FaceFilePath("F", true, "me.bmp", 3, ExistsStandard));
  EXPECT_EQ("F\\Images\\UserFace\\4.bmp", FaceFilePath("F", false, "", 77, ExistsAll));
  EXPECT_EQ("F\\Images\\UserFace\\4.bmp", FaceFilePath("F", false, "", 3, ExistsNothing));
}

}  // namespace
