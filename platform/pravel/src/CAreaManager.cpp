/*
 * Wraps CAreaStore for the Windows side. LoadFromFile reads a whole area file from disk and hands
 * its bytes to the store. Each getter forwards to the store and turns a missing entry into null.
 * The manager owns the store from construction to destruction and cannot be copied.
 */
#include "CAreaManager.h"

#include <string>

namespace {

// The whole file, at most the store's limit (+1 so an oversized file fails).
bool ReadAreaFile(const char* path, std::string& bytes) {
  HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  // A file over kMaxFileBytes is refused before any read, so the buffer never grows past the
  // store's limit.
  bool ok = ::GetFileSizeEx(h, &size) && size.QuadPart <= pravel::CAreaStore::kMaxFileBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file succeeds without calling ReadFile. A read that returns fewer bytes than the
    // size counts as a failure.
    ok = bytes.empty() || (::ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                           read == bytes.size());
  }
  ::CloseHandle(h);
  return ok;
}

}  // namespace

CAreaManager::CAreaManager() : m_pStore(new pravel::CAreaStore) {}

CAreaManager::~CAreaManager() { delete m_pStore; }

BOOL CAreaManager::LoadFromFile(const char* pszPath, int nKind) {
  std::string bytes;
  if (!pszPath || !ReadAreaFile(pszPath, bytes)) {
    m_pStore->Load(nKind, std::string());  // empties the list as a failed load does
    return FALSE;
  }
  return m_pStore->Load(nKind, bytes) ? TRUE : FALSE;
}

int CAreaManager::GetProvinceCount() const { return m_pStore->ProvinceCount(); }

const char* CAreaManager::GetProvinceName(int nIndex) const {
  const pravel::tagAreaProvince* p = m_pStore->Province(nIndex);
  // The name points into the store's entry and is not a copy.
  return p ? p->name.c_str() : nullptr;
}

const pravel::tagAreaProvince* CAreaManager::GetProvince(int nIndex) const { return m_pStore->Province(nIndex); }

const char* CAreaManager::GetCityName(int nNumber) const {
  const pravel::tagAreaCity* c = m_pStore->City(nNumber);
  return c ? c->name.c_str() : nullptr;
}

// A province or offset with no such city gives -1 from the store.
int CAreaManager::GetAreaIndex(int nProvince, int nOffset) const { return m_pStore->CityNumber(nProvince, nOffset); }

const pravel::tagAreaCity* CAreaManager::GetCity(int nNumber) const { return m_pStore->City(nNumber); }

const char* CAreaManager::GetAreaName(int nNumber) const {
  const pravel::tagAreaEntry* d = m_pStore->District(nNumber);
  return d ? d->name.c_str() : nullptr;
}

int CAreaManager::GetCollegeCount() const { return m_pStore->CollegeCount(); }

