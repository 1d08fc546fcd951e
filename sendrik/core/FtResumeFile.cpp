/*
 * Reads and writes the resume file's single line of text and computes the two identities that line
 * may name. Format writes "size next" followed by 16 or 8 hex digits, depending on the identity
 * kind. Parse accepts those forms and the older two-number form, and fills a tagFtResumeState only
 * when every part checks out. Identity is 32-bit FNV-1a over a first block, and FileIdentity is
 * 64-bit FNV-1a over the size, the last-write time and the sampled bytes.
 */
#include "FtResumeFile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  return p;
}

uint64_t Fnv64(uint64_t hash, const void* bytes, size_t length) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < length; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

// The value's bytes, least significant first, whatever the machine's order.
uint64_t Fnv64Value(uint64_t hash, int64_t value) {
  unsigned char bytes[8];
  // Fixed little-endian bytes make the hash the same on any machine; for example, size 1024 feeds
  // 00 04 00 00 00 00 00 00.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * i));
  return Fnv64(hash, bytes, sizeof(bytes));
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

uint64_t FileIdentity(int64_t size, int64_t lastWrite, const void* samples, size_t length) {
  uint64_t hash = Fnv64Value(14695981039346656037ull, size);
  hash = Fnv64Value(hash, lastWrite);
  return Fnv64(hash, samples, length);
}

int Format(const tagFtResumeState& state, char* buffer, size_t capacity) {
  const int size = static_cast<int>(state.fileSize), next = static_cast<int>(state.nextBlock);
  int n = -1;
  // The 64-bit value is printed high half first as two 8-digit groups, so it always takes exactly
  // 16 digits. For example, size 5000, next 4 and a first-block hash 0xab give "5000 4 000000ab".
  if (state.identity.kind == FT_IDENTITY_FILE)
    n = snprintf(buffer, capacity, "%d %d %08x%08x", size, next, static_cast<unsigned>(state.identity.value >> 32),
                 static_cast<unsigned>(state.identity.value & 0xffffffffu));
  else if (state.identity.kind == FT_IDENTITY_FIRST_BLOCK)
    n = snprintf(buffer, capacity, "%d %d %08x", size, next, static_cast<unsigned>(state.identity.value));
  else
    n = snprintf(buffer, capacity, "%d %d", size, next);
  // snprintf returns the length it would have written, so n >= capacity means the text was cut
  // short.
  return (n < 0 || static_cast<size_t>(n) >= capacity) ? -1 : n;
}

bool Parse(const char* text, size_t length, tagFtResumeState* state) {
  char copy[64];
  // The text is copied into a 64-byte buffer so it can be terminated, so at most 63 bytes are
  // accepted.
  if (!text || !state || length == 0 || length >= sizeof(copy)) return false;
  memcpy(copy, text, length);
  copy[length] = '\0';
  char* p = copy;
  char* end = nullptr;
  const long size = strtol(p, &end, 10);
  // Exactly one space must follow the first number. strtol also skips leading blanks and accepts a
  // sign, but negative values then fail the range check.
  if (end == p || *end != ' ') return false;
  p = end + 1;
  const long next = strtol(p, &end, 10);
  if (end == p) return false;
  // Both numbers must fit int32_t, since the state stores them that way.
  if (size < 0 || next < 0 || size > 0x7fffffffL || next > 0x7fffffffL) return false;
  tagFtIdentity identity = {FT_IDENTITY_NONE, 0};
  // What follows the second number: nothing (the older form, perhaps with a
  // line end), or one blank and 8 or 16 hex digits.
  if (*SkipBlanks(end) != '\0') {
    // The identity must follow the second number after exactly one space, so a tab or two spaces
    // fail.
    if (*end != ' ') return false;
    p = end + 1;
    size_t digits = 0;
    while (digits < 17 && isxdigit(static_cast<unsigned char>(p[digits]))) ++digits;
    // Up to 17 hex digits are counted so that 17 or more can be told apart from 16. Only 8 or 16
    // digits followed by nothing but blanks are accepted; for example, "5000 4 000000ab\r\n" gives
    // a first-block identity of 0xab.
    if ((digits != 8 && digits != 16) || *SkipBlanks(p + digits) != '\0') return false;
    uint64_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
      const char c = p[i];
      // c | 0x20 folds upper-case hex letters to lower case.
      const unsigned nibble = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
      value = (value << 4) | nibble;
    }
    identity.kind = digits == 16 ? FT_IDENTITY_FILE : FT_IDENTITY_FIRST_BLOCK;
    identity.value = value;
  }
  state->fileSize = static_cast<int32_t>(size);
  state->nextBlock = static_cast<int32_t>(next);
  state->identity = identity;
  return true;
}

}  // namespace FtResumeFile
