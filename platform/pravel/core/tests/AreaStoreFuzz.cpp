// Any bytes as each kind of area file: loads or refuses, never reads out of
// bounds; the lookups of what loaded stay inside their lists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AreaStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int split = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t cut = bytes.empty() ? 0 : (split * bytes.size()) / 256;
  pravel::CAreaStore s;
  s.Load(pravel::AREA_PROVINCE, std::string("VESKAREA/1\tprovince\n") + bytes.substr(0, cut));
  s.Load(pravel::AREA_CITY, std::string("VESKAREA/1\tcity\n") + bytes.substr(cut));
  s.Load(pravel::AREA_DISTRICT, bytes);
  s.Load(pravel::AREA_COLLEGE, bytes);
  for (int p = -1; p <= s.ProvinceCount(); ++p) {
    const pravel::tagAreaProvince* province = s.Province(p);
    if (!province) continue;
    for (int offset = 0; offset < 3; ++offset) {
      const pravel::tagAreaCity* city = s.City(s.CityNumber(p, offset));
      if (city && city->firstArea > 0) s.District(city->lastArea);
    }
  }
  return 0;
}
