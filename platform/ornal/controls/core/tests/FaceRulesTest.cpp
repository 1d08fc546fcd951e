/*
 * Checks that face numbers and custom names coming from the network map to picture paths, using
 * stub existence checks.
 */
#include "FaceRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace faces;

bool ExistsNothing(const std::string&) { return false; }
bool ExistsAll(const std::string&) { return true; }
// Only standard-face paths exist here, so a custom face must fall back to the standard one.
bool ExistsStandard(const std::string& p) { return p.find("UserFace") != std::string::npos; }

TEST(FaceRules, FacesFromTheNetwork) {
  struct FaceCase {
    int face;
    int safe;
  } faces[] = {{0, 0}, {4, 4}, {19, 19}, {20, 4}, {-1, 4}, {100000, 4}};
  for (const auto& c : faces) EXPECT_EQ(c.safe, SafeFaceIndex(c.face)) << c.face;

  EXPECT_EQ("F\\Images\\CustomFace\\me.bmp", FaceFilePath("F", true, "me.bmp", 3, ExistsAll));
  // A name with path parts is refused even though every file exists.
  EXPECT_EQ("F\\Images\\UserFace\\3.bmp", FaceFilePath("F", true, "..\\..\\x", 3, ExistsAll));
  EXPECT_EQ("F\\Images\\UserFace\\3.bmp", FaceFilePath("F", true, "me.bmp", 3, ExistsStandard));
  EXPECT_EQ("F\\Images\\UserFace\\4.bmp", FaceFilePath("F", false, "", 77, ExistsAll));
  // No file exists, so the fallback face is returned without a check.
  EXPECT_EQ("F\\Images\\UserFace\\4.bmp", FaceFilePath("F", false, "", 3, ExistsNothing));
}

}  // namespace
