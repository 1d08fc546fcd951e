// Pravel's area manager: the provinces, cities, districts and colleges of
// the four area files in the program folder, for the windows that let a
// user pick an area. Load the files with the kinds 1 (province), 2 (city),
// 3 (district) and 4 (college) in that order. Provinces count from 0;
// cities and districts count from 1, so 0 and -1 both mean "none" (see
// AreaStore.h for the files' format).
#pragma once

#include <windows.h>

#include "AreaStore.h"
#include "PravelApi.h"

class PRAVEL_API CAreaManager {
 public:
  CAreaManager();
  ~CAreaManager();
  CAreaManager(const CAreaManager&) = delete;
  CAreaManager& operator=(const CAreaManager&) = delete;

  // False when the file cannot be read or is no area file of that kind (the
  // list is then empty, as are the lists that refer to it).
  BOOL LoadFromFile(const char* pszPath, int nKind);
  int GetProvinceCount() const;
  // Null when there is no such entry.
  const char* GetProvinceName(int nIndex) const;
  const pravel::tagAreaProvince* GetProvince(int nIndex) const;
  const char* GetCityName(int nNumber) const;
  // The number of the nOffset-th city (from 0) of a province, or -1.
  int GetAreaIndex(int nProvince, int nOffset) const;
  const pravel::tagAreaCity* GetCity(int nNumber) const;
  const char* GetAreaName(int nNumber) const;
  int GetCollegeCount() const;

 private:
  pravel::CAreaStore* m_pStore;
};
