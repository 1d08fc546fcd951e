// File-system helpers of the message store. Paths are native: GBK on Windows
// (the ANSI code page), bytes elsewhere; SQLite takes UTF-8.
#include "HistoryDb.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#endif

namespace hestel {

#ifdef _WIN32

// Converts through UTF-16: code page 936 (GBK) to wide, then wide to UTF-8. Because -1 is passed,
// both lengths include the terminator, and the final resize drops it. If either step fails, the
// path is returned unchanged.
std::string PathForSqlite(const std::string& nativePath) {
  int wide = MultiByteToWideChar(936, 0, nativePath.c_str(), -1, nullptr, 0);
  if (wide <= 0) return nativePath;
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(936, 0, nativePath.c_str(), -1, &w[0], wide);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return nativePath;
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &out[0], bytes, nullptr, nullptr);
  out.resize(static_cast<size_t>(bytes - 1));
  return out;
}

bool RenameFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists;
  // MOVEFILE_WRITE_THROUGH returns only after the move is flushed.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

unsigned long LastFileError() { return GetLastError(); }

bool PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolder(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

#else

std::string PathForSqlite(const std::string& nativePath) { return nativePath; }

bool RenameFile(const std::string& from, const std::string& to) {
  // rename alone would replace an existing target, so the target is checked first and reported as
  // EEXIST for LastFileError.
  struct stat st;
  if (stat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

unsigned long LastFileError() { return static_cast<unsigned long>(errno); }

bool PathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A folder that already exists counts as success.
bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

#endif

}  // namespace hestel
