// The area lists of the settings library: provinces, their cities, the
// cities' districts, and colleges, read from the four area files of the
// program folder ("province.dat", "city.dat", "area.dat", "College.dat").
// Portable.
//
// File format: GBK text, one entry a line (CR LF or LF). The first line is
// "VESKAREA/1" and the kind's name ("province", "city", "area", "college")
// separated by a tab. A province line is its name; a city line is the
// number of its province, a tab and its name; a district line the number of
// its city, a tab and its name; a college line the number of its province,
// a tab and its name. Cities come grouped by province and districts by city,
// in the order of their parents. Empty lines and lines starting with '#' are
// skipped.
//
// Numbering: provinces count from 0; cities and districts count from 1, so
// that 0 never names one (-1 and 0 both mean "none").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pravel {

enum EAreaKind { AREA_PROVINCE = 1, AREA_CITY = 2, AREA_DISTRICT = 3, AREA_COLLEGE = 4 };

struct tagAreaProvince {
  std::string name;
  int32_t firstCity = -1, lastCity = -1;  // city numbers, -1 none
};

struct tagAreaCity {
  std::string name;
  int32_t province = -1;
  int32_t firstArea = -1, lastArea = -1;  // district numbers, -1 none
};

struct tagAreaEntry {
  std::string name;
  int32_t parent = -1;  // a district's city, a college's province
};

class CAreaStore {
 public:
  enum { kMaxFileBytes = 4 << 20, kMaxEntries = 50000, kMaxNameBytes = 64 };

  // Replaces the list of that kind with the file's; cities need the
  // provinces, districts the cities. False (the list left empty and the
  // levels below it too) with the reason when the text is not such a file.
  bool Load(int kind, const std::string& bytes, std::string* error = nullptr);
  void Clear();

  int ProvinceCount() const { return static_cast<int>(m_provinces.size()); }
  const tagAreaProvince* Province(int index) const;
  const tagAreaCity* City(int number) const;
  const tagAreaEntry* District(int number) const;
  int CityCount() const { return static_cast<int>(m_cities.size()); }
  int DistrictCount() const { return static_cast<int>(m_districts.size()); }
  int CollegeCount() const { return static_cast<int>(m_colleges.size()); }
  const tagAreaEntry* College(int index) const;
  // The number of the offset-th city (from 0) of a province, or -1.
  int CityNumber(int province, int offset) const;

 private:
  void ClearFrom(int kind);
  bool LoadProvinces(const std::vector<std::string>& lines, std::string& error);
  bool LoadChildren(const std::vector<std::string>& lines, int kind, std::string& error);

  std::vector<tagAreaProvince> m_provinces;
  std::vector<tagAreaCity> m_cities;       // number n at index n - 1
  std::vector<tagAreaEntry> m_districts;   // number n at index n - 1
  std::vector<tagAreaEntry> m_colleges;
};

// The kind's name in the file's first line.
const char* AreaKindName(int kind);

}  // namespace pravel
