/*
 * Writes the BMP built by BuildBmpSnapshot to a file, replacing any existing one, and returns 1
 * only when every byte was written.
 */
#include "BmpSnapshotFile.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "BmpSnapshot.h"

int WriteBmpSnapshot(const uint8_t* picture, size_t size, const VIDEOFORMAT& format, const char* path) {
  if (!path || !*path || strlen(path) > kMaxSnapshotPath) return 0;
  std::vector<uint8_t> file;
  if (!BuildBmpSnapshot(picture, size, format, &file)) return 0;
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps other opens out while it is
  // written.
  HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const BOOL ok = WriteFile(handle, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
  CloseHandle(handle);
  return ok && written == file.size() ? 1 : 0;
}
