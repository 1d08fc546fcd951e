/*
 * Implements the FileBytes functions twice, with the Win32 file API on Windows and with stdio
 * elsewhere. Reads load the whole file under a byte cap. Writes flush or close the temporary file
 * before renaming it over the target, and remove it on any failure. WipeBytes zeroes a string's
 * buffer in a form the compiler cannot skip.
 */
#include "FileBytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <sys/stat.h>
#endif

namespace hestel {

#ifdef _WIN32

// The size is checked before reading, so a file over maxBytes is refused unread. One ReadFile call
// must return every byte. FILE_SHARE_WRITE allows opening a file another process holds for
// writing.
bool ReadWholeFile(const char* path, size_t maxBytes, std::string* bytes) {
  if (!path) return false;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
            static_cast<unsigned long long>(size.QuadPart) <= maxBytes;
  if (ok) {
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file skips ReadFile and succeeds with an empty string.
    ok = bytes->empty() ||
         (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
          read == bytes->size());
  }
  CloseHandle(file);
  return ok;
}

bool WriteWholeFile(const char* path, const std::string& bytes) {
  if (!path) return false;
  std::string temp = std::string(path) + ".tmp";
  // Share mode 0 keeps other openers out while the temporary file is written.
  HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() ||
            (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size());
  // The data is flushed to disk before the rename, so the replacement never points at unwritten
  // contents.
  if (ok) ok = FlushFileBuffers(file) != 0;
  CloseHandle(file);
  // MOVEFILE_WRITE_THROUGH makes the call return only after the move is on disk.
  if (ok) ok = MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileA(temp.c_str());
  return ok;
}

bool FileExists(const char* path) {
  if (!path || !*path) return false;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void WipeBytes(std::string& bytes) {
  if (!bytes.empty()) SecureZeroMemory(&bytes[0], bytes.size());
}

#else

// Reads in 64 KB chunks and fails as soon as a chunk would pass maxBytes. For example, with
// maxBytes 100000 a 131072-byte file fails on its second chunk, because 65536 + 65536 > 100000.
bool ReadWholeFile(const char* path, size_t maxBytes, std::string* bytes) {
  if (!path) return false;
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  bytes->clear();
  char buf[65536];
  bool ok = true;
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, file)) > 0) {
    if (bytes->size() + n > maxBytes) {
      ok = false;
      break;
    }
    bytes->append(buf, n);
  }
  if (ferror(file)) ok = false;
  fclose(file);
  return ok;
}

bool WriteWholeFile(const char* path, const std::string& bytes) {
  if (!path) return false;
  std::string temp = std::string(path) + ".tmp";
  FILE* file = fopen(temp.c_str(), "wb");
  if (!file) return false;
  bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose is checked because buffered data is written when the file is closed.
  ok = (fclose(file) == 0) && ok;
  if (ok) ok = rename(temp.c_str(), path) == 0;
  if (!ok) remove(temp.c_str());
  return ok;
}

bool FileExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void WipeBytes(std::string& bytes) {
  // Volatile stores keep the zeroing from being removed as dead writes before the string is freed.
  volatile char* p = bytes.empty() ? nullptr : &bytes[0];
  for (size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

#endif

}  // namespace hestel
