#include "FtResumeFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  return p;
}

}  // namespace

namespace FtResumeFile {

uint32_t Identity(const void* firstBlock, size_t length) {
  uint32_t hash = 2166136261u;
  const unsigned char* p = static_cast<const unsigned char*>(firstBlock);
  for (size_t i = 0; i < length; ++i) {
    hash ^= p[i];
    hash *= 16777619u;
  }
  return hash;
}

int Format(const tagFtResumeState& state, char* buffer, size_t capacity) {
  int n = snprintf(buffer, capacity, "%d %d %08x", static_cast<int>(state.fileSize),
                   static_cast<int>(state.nextBlock), static_cast<unsigned>(state.identity));
  return (n < 0 || static_cast<size_t>(n) >= capacity) ? -1 : n;
}

bool Parse(const char* text, size_t length, tagFtResumeState* state) {
  char copy[64];
  if (!text || !state || length == 0 || length >= sizeof(copy)) return false;
  memcpy(copy, text, length);
  copy[length] = '\0';
  long size = 0, next = 0;
  unsigned long identity = 0;
  char* p = copy;
  char* end = nullptr;
  size = strtol(p, &end, 10);
  if (end == p || *end != ' ') return false;
  p = end + 1;
  next = strtol(p, &end, 10);
  if (end == p) return false;
  // What follows the second number: nothing (the older form, perhaps with a
  // line end), or one blank and the eight hex digits of the identity.
  const char* rest = SkipBlanks(end);
  const bool hasIdentity = *rest != '\0';
  if (hasIdentity) {
    if (*end != ' ' || rest != end + 1) return false;
    p = end + 1;
    identity = strtoul(p, &end, 16);
    if (end == p || (end - p) != 8 || *SkipBlanks(end) != '\0') return false;
  }
  if (size < 0 || next < 0 || size > 0x7fffffffL || next > 0x7fffffffL) return false;
  state->fileSize = static_cast<int32_t>(size);
  state->nextBlock = static_cast<int32_t>(next);
  state->identity = static_cast<uint32_t>(identity);
  state->hasIdentity = hasIdentity;
  return true;
}

}  // namespace FtResumeFile
