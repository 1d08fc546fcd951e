// The area store: files that are not area files are refused without a half
// list, lookups stay inside their lists, and the project's own area files
// hold every province with its cities and districts in order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AreaStore.h"

using namespace pravel;

namespace {

// Three provinces, A, B and C. The CRLF endings, the comment line and the empty line add no
// entries, as the count of 3 below shows.
const char kProvinces[] = "VESKAREA/1\tprovince\r\nA\r\nB\r\n# note\r\n\r\nC\r\n";
const char kCities[] = "VESKAREA/1\tcity\nA1\n";  // replaced per case below

// The version-1 header line naming the kind, followed by the given body.
std::string File(const char* kind, const std::string& body) { return std::string("VESKAREA/1\t") + kind + "\n" + body; }

// Each child line starts with its parent's number. Cities name a province counted from 0, and
// districts name a city counted from 1. Cities 1 and 2 belong to province 0 and city 3 to province
// 2. Districts 1 and 2 belong to city 1 and district 3 to city 3.
TEST(AreaStore, LevelsLinkByFirstAndLastNumbers) {
  CAreaStore s;
  ASSERT_TRUE(s.Load(AREA_PROVINCE, kProvinces));
  ASSERT_EQ(s.ProvinceCount(), 3);
  ASSERT_TRUE(s.Load(AREA_CITY, File("city", "0\ta1\n0\ta2\n2\tc1\n")));
  ASSERT_TRUE(s.Load(AREA_DISTRICT, File("area", "1\td1\n1\td2\n3\td3\n")));
  ASSERT_TRUE(s.Load(AREA_COLLEGE, File("college", "2\tu1\n0\tu2\n")));
  EXPECT_EQ(s.Province(0)->firstCity, 1);
  EXPECT_EQ(s.Province(0)->lastCity, 2);
  EXPECT_EQ(s.Province(1)->firstCity, -1);  // a province without cities
  EXPECT_EQ(s.Province(2)->firstCity, 3);
  EXPECT_EQ(s.City(1)->firstArea, 1);
  EXPECT_EQ(s.City(1)->lastArea, 2);
  EXPECT_EQ(s.City(2)->firstArea, -1);
  EXPECT_EQ(s.City(3)->name, "c1");
  EXPECT_EQ(s.District(3)->name, "d3");
  // CityNumber counts from the province's firstCity. Offset 1 of province 0 is city 2. Offset 2
  // runs past lastCity, province 1 has no cities, and province 3 does not exist, so each of these
  // gives -1.
  EXPECT_EQ(s.CityNumber(0, 1), 2);
  EXPECT_EQ(s.CityNumber(0, 2), -1);
  EXPECT_EQ(s.CityNumber(1, 0), -1);
  EXPECT_EQ(s.CityNumber(3, 0), -1);
  EXPECT_EQ(s.City(0), nullptr);  // numbers count from 1
  EXPECT_EQ(s.City(4), nullptr);
  EXPECT_EQ(s.District(0), nullptr);
  EXPECT_EQ(s.Province(-1), nullptr);
  EXPECT_EQ(s.CollegeCount(), 2);
  EXPECT_EQ(s.College(1)->parent, 0);
}

TEST(AreaStore, BrokenFilesAreRefusedAndLeaveNoHalfList) {
  struct Case {
    const char* name;
    int kind;
    std::string bytes;
  } cases[] = {
      {"empty", AREA_CITY, ""},
      {"wrong header", AREA_CITY, File("area", "0\tx\n")},
      {"no header", AREA_CITY, "0\tx\n"},
      {"unknown province", AREA_CITY, File("city", "0\tx\n3\ty\n")},
      {"not grouped", AREA_CITY, File("city", "2\tx\n0\ty\n")},
      {"no tab", AREA_CITY, File("city", "0 x\n")},
      {"no name", AREA_CITY, File("city", "0\t\n")},
      {"long name", AREA_CITY, File("city", "0\t" + std::string(65, 'n') + "\n")},
      {"huge number", AREA_CITY, File("city", "99999999999\tx\n")},
      {"control byte", AREA_CITY, File("city", std::string("0\tx\x01y\n"))},
      {"nul byte", AREA_CITY, File("city", std::string("0\tx\0y\n", 6))},
      {"district of city 0", AREA_DISTRICT, File("area", "0\tx\n")},
      {"unknown kind", 9, File("city", "0\tx\n")},
  };
  // Every case starts from loaded provinces and one loaded city. A refused city file must
  // therefore also clear the earlier city list and the provinces' links to it. Districts are never
  // loaded here, so their count stays 0.
  for (const Case& c : cases) {
    CAreaStore s;
    ASSERT_TRUE(s.Load(AREA_PROVINCE, kProvinces));
    ASSERT_TRUE(s.Load(AREA_CITY, File("city", "0\tfirst\n")));
    std::string error;
    EXPECT_FALSE(s.Load(c.kind, c.bytes, &error)) << c.name;
    // A refused load must also fill in the error text.
    EXPECT_FALSE(error.empty()) << c.name;
    if (c.kind == AREA_CITY) {
      EXPECT_EQ(s.CityCount(), 0) << c.name;
      EXPECT_EQ(s.Province(0)->firstCity, -1) << c.name;
    }
    EXPECT_EQ(s.DistrictCount(), 0) << c.name;
  }
  CAreaStore s;
  EXPECT_FALSE(s.Load(AREA_CITY, File("city", "0\tx\n")));  // cities need provinces
  // A file one byte over kMaxFileBytes is refused.
  EXPECT_FALSE(s.Load(AREA_PROVINCE, std::string(CAreaStore::kMaxFileBytes + 1, 'x')));
  (void)kCities;
}

// Reads a file from the folder the build passes as PRAVEL_AREA_DIR. A file that cannot be opened
// yields an empty string.
std::string ReadAreaFile(const char* name) {
  std::ifstream in(std::string(PRAVEL_AREA_DIR) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The districts and colleges are checked only against lower bounds on their counts, and so are the
// cities. The provinces must number exactly 34.
TEST(AreaStore, TheProjectsAreaFilesListChina) {
  CAreaStore s;
  ASSERT_TRUE(s.Load(AREA_PROVINCE, ReadAreaFile("province.dat")));
  ASSERT_TRUE(s.Load(AREA_CITY, ReadAreaFile("city.dat")));
  ASSERT_TRUE(s.Load(AREA_DISTRICT, ReadAreaFile("area.dat")));
  ASSERT_TRUE(s.Load(AREA_COLLEGE, ReadAreaFile("College.dat")));
  EXPECT_EQ(s.ProvinceCount(), 34);
  EXPECT_GT(s.CityCount(), 330);
  EXPECT_GT(s.DistrictCount(), 2800);
  EXPECT_GT(s.CollegeCount(), 100);
  // Beijing: one city with its 16 districts.
  const tagAreaProvince* beijing = s.Province(0);
  ASSERT_NE(beijing, nullptr);
  EXPECT_EQ(beijing->firstCity, beijing->lastCity);
  const tagAreaCity* city = s.City(beijing->firstCity);
  ASSERT_NE(city, nullptr);
  // firstArea and lastArea are both inclusive, so the number of districts is the difference plus
  // one.
  EXPECT_EQ(city->lastArea - city->firstArea + 1, 16);
  // Every city's districts lie inside the district list and name the city.
  for (int n = 1; n <= s.CityCount(); ++n) {
    const tagAreaCity* c = s.City(n);
    // A city without districts has firstArea -1 and is skipped.
    if (c->firstArea < 0) continue;
    for (int d = c->firstArea; d <= c->lastArea; ++d) ASSERT_EQ(s.District(d)->parent, n);
  }
}

}  // namespace
