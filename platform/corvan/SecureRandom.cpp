/*
 * Fills buffers from the system generator. On Windows it calls rand_s in sizeof(unsigned int)
 * steps; elsewhere it calls getrandom, looping over partial reads and retrying on EINTR.
 * SecureRandomHex draws size bytes and hex-encodes them, returning empty for zero or failure.
 */
#ifdef _WIN32
#define _CRT_RAND_S  // rand_s: the system generator (RtlGenRandom)
#endif
#include "SecureRandom.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Sha256.h"

#ifndef _WIN32
#include <cerrno>
#include <sys/random.h>
#endif

bool FillSecureRandom(void* out, size_t size) {
  uint8_t* p = static_cast<uint8_t*>(out);
#ifdef _WIN32
  while (size > 0) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) return false;
    // For example, size 6 takes 4 bytes, then 2, and discards the rest of the second value.
    size_t take = size < sizeof value ? size : sizeof value;
    memcpy(p, &value, take);
    p += take;
    size -= take;
  }
  return true;
#else
  while (size > 0) {
    ssize_t n = getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= size_t(n);
  }
  return true;
#endif
}

std::string SecureRandomHex(size_t size) {
  std::vector<uint8_t> bytes(size);
  if (size == 0 || !FillSecureRandom(bytes.data(), size)) return std::string();
  return HexOf(bytes.data(), size);
}
