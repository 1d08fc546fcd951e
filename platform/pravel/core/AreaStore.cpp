/*
 * Parses the four area files into CAreaStore's vectors and answers lookups by index or number.
 * Load checks size, text, header and entry count, then hands the remaining lines to LoadProvinces
 * or LoadChildren. ClearFrom empties the loaded kind and every list that refers to it, both before
 * parsing and again on failure, so no half list remains. Children are appended in file order while
 * their parents' first and last ranges grow, so parents must be loaded first: provinces, then
 * cities, then districts; colleges need only provinces.
 */
#include "AreaStore.h"

#include <cstdlib>

namespace pravel {
namespace {

const char kMagic[] = "VESKAREA/1";

// Splits into lines without their CR LF; false when a line holds a NUL or
// another control character (other than tab).
bool SplitLines(const std::string& bytes, std::vector<std::string>& lines) {
  std::string line;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    // A newline is assumed after the last byte, so "a\n" yields "a" and an empty line, and empty
    // input yields one empty line.
    char c = i < bytes.size() ? bytes[i] : '\n';
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
      continue;
    }
    unsigned char u = static_cast<unsigned char>(c);
    // CR passes here but is kept inside a line unless it comes just before LF, and NameIsValid
    // then rejects it.
    if (u < 0x20 && c != '\t' && c != '\r') return false;
    line.push_back(c);
  }
  return true;
}

bool IsSkipped(const std::string& line) { return line.empty() || line[0] == '#'; }

bool NameIsValid(const std::string& name) {
  return !name.empty() && name.size() <= CAreaStore::kMaxNameBytes && name.find('\t') == std::string::npos &&
         name.find('\r') == std::string::npos;
}

// "<number>\t<name>" with a decimal number of at most 9 digits.
bool SplitNumbered(const std::string& line, int& number, std::string& name) {
  size_t tab = line.find('\t');
  // At most 9 digits keeps the value within 999999999, so an int cannot overflow; "12\tFoo" gives
  // 12 and "Foo".
  if (tab == std::string::npos || tab == 0 || tab > 9) return false;
  int value = 0;
  for (size_t i = 0; i < tab; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    value = value * 10 + (line[i] - '0');
  }
  number = value;
  name = line.substr(tab + 1);
  return NameIsValid(name);
}

}  // namespace

const char* AreaKindName(int kind) {
  switch (kind) {
    case AREA_PROVINCE: return "province";
    case AREA_CITY: return "city";
    case AREA_DISTRICT: return "area";
    case AREA_COLLEGE: return "college";
    default: return nullptr;
  }
}

void CAreaStore::Clear() {
  m_provinces.clear();
  m_cities.clear();
  m_districts.clear();
  m_colleges.clear();
}

bool CAreaStore::Load(int kind, const std::string& bytes, std::string* error) {
  std::string reason;
  const char* kindName = AreaKindName(kind);
  // Replaces the old list up front, so a failed load leaves this kind and the kinds below it
  // empty; an unknown kind clears nothing.
  ClearFrom(kind);
  std::vector<std::string> lines;
  bool ok = false;
  if (!kindName) {
    reason = "unknown kind";
  } else if (bytes.size() > kMaxFileBytes) {
    reason = "file too large";
  } else if (!SplitLines(bytes, lines) || lines.empty()) {
    reason = "not a text file";
  } else if (lines[0] != std::string(kMagic) + "\t" + kindName) {
    reason = "first line is not the header of this kind";
  } else if (lines.size() > kMaxEntries + 1) {
    reason = "too many entries";
  } else {
    lines.erase(lines.begin());
    ok = kind == AREA_PROVINCE ? LoadProvinces(lines, reason) : LoadChildren(lines, kind, reason);
  }
  if (!ok) ClearFrom(kind);  // no half list
  if (error) *error = ok ? std::string() : reason;
  return ok;
}

// Empties the list of a kind and what refers to it: colleges and cities
// name provinces, districts name cities.
void CAreaStore::ClearFrom(int kind) {
  switch (kind) {
    case AREA_PROVINCE:
      m_provinces.clear();
      m_colleges.clear();
      m_cities.clear();
      m_districts.clear();
      break;
    case AREA_CITY:
      m_cities.clear();
      m_districts.clear();
      for (tagAreaProvince& p : m_provinces) p.firstCity = p.lastCity = -1;
      break;
    case AREA_DISTRICT:
      m_districts.clear();
      for (tagAreaCity& c : m_cities) c.firstArea = c.lastArea = -1;
      break;
    case AREA_COLLEGE:
      m_colleges.clear();
      break;
    default:
      break;
  }
}

bool CAreaStore::LoadProvinces(const std::vector<std::string>& lines, std::string& error) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSkipped(lines[i])) continue;
    if (!NameIsValid(lines[i])) {
      error = "bad province name on line " + std::to_string(i + 2);
      return false;
    }
    tagAreaProvince p;
    p.name = lines[i];
    m_provinces.push_back(p);
  }
  return true;
}

bool CAreaStore::LoadChildren(const std::vector<std::string>& lines, int kind, std::string& error) {
  // Cities and colleges name provinces from 0; districts name cities from 1, so the valid range
  // starts at 1 for districts.
  int parents = kind == AREA_DISTRICT ? CityCount() : ProvinceCount();
  int firstParent = kind == AREA_DISTRICT ? 1 : 0;
  int lastParent = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSkipped(lines[i])) continue;
    int parent = 0;
    std::string name;
    std::string where = " on line " + std::to_string(i + 2);
    if (!SplitNumbered(lines[i], parent, name)) {
      error = "bad entry" + where;
      return false;
    }
    if (parent < firstParent || parent >= firstParent + parents) {
      error = "unknown parent" + where;
      return false;
    }
    // Cities and districts must arrive with parent numbers that never go down, because each parent
    // keeps only one first-to-last range; colleges may come in any order.
    if (kind != AREA_COLLEGE && parent < lastParent) {
      error = "entries not grouped by parent" + where;
      return false;
    }
    lastParent = parent;
    if (kind == AREA_CITY) {
      tagAreaCity c;
      c.name = name;
      c.province = parent;
      m_cities.push_back(c);
      // Counted after the push, so this is the new city's number (its index plus 1).
      int number = CityCount();
      tagAreaProvince& p = m_provinces[parent];
      if (p.firstCity < 0) p.firstCity = number;
      p.lastCity = number;
    } else {
      tagAreaEntry e;
      e.name = name;
      e.parent = parent;
      if (kind == AREA_COLLEGE) {
        m_colleges.push_back(e);
        continue;
      }
      m_districts.push_back(e);
      int number = DistrictCount();
      // City numbers start at 1, so city n sits at index n - 1.
      tagAreaCity& c = m_cities[parent - 1];
      if (c.firstArea < 0) c.firstArea = number;
      c.lastArea = number;
    }
  }
  return true;
}

const tagAreaProvince* CAreaStore::Province(int index) const {
  return index >= 0 && index < ProvinceCount() ? &m_provinces[index] : nullptr;
}

const tagAreaCity* CAreaStore::City(int number) const {
  return number >= 1 && number <= CityCount() ? &m_cities[number - 1] : nullptr;
}

const tagAreaEntry* CAreaStore::District(int number) const {
  return number >= 1 && number <= DistrictCount() ? &m_districts[number - 1] : nullptr;
}

const tagAreaEntry* CAreaStore::College(int index) const {
  return index >= 0 && index < CollegeCount() ? &m_colleges[index] : nullptr;
}

// Province 2 with cities 4 to 6: offset 2 gives 6 and offset 3 gives -1.
int CAreaStore::CityNumber(int province, int offset) const {
  const tagAreaProvince* p = Province(province);
  if (!p || p->firstCity < 0 || offset < 0) return -1;
  int number = p->firstCity + offset;
  return number <= p->lastCity ? number : -1;
}

}  // namespace pravel
