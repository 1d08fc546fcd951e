/*
 * Serves a fixed three-row table that maps encoder indexes 0-2 to a codec id and a display name;
 * each lookup rejects indexes outside 0-2.
 */
#include <cstring>

#include "VideoCodec.h"

namespace {
struct tagEncoderRow {
  int32_t codecId;
  char name[64];
};
const tagEncoderRow kEncoders[3] = {
    {0, "Mpeg4 Codec 1"},
    {1, "Mpeg4 Codec 2"},
    {2, "Ostrel Mpeg4 Codec"},
};
}  // namespace

bool LookupEncoder(int index, int32_t* codecId) {
  if (index < 0 || index > 2) return false;
  if (codecId) *codecId = kEncoders[index].codecId;
  return true;
}

int GetEncoderCount() { return 3; }

unsigned int GetEncoderName(int index, char* buffer, unsigned int size) {
  if (index < 0 || index > 2 || !buffer) return 0;
  size_t length = strlen(kEncoders[index].name);
  // Needs length + 1 bytes: "Mpeg4 Codec 1" (13 characters) needs a size of at least 14.
  if (size <= length) return 0;
  memcpy(buffer, kEncoders[index].name, length + 1);
  return static_cast<unsigned int>(length);
}
