/*
 * Computes SHA-256, HMAC-SHA-256 and PBKDF2-HMAC-SHA-256 through CNG on Windows and OpenSSL
 * elsewhere, and converts bytes to and from hex. Every digest function reports a system failure by
 * returning 32 zero bytes instead of an error. On Windows, Sha256 and HmacSha256 both go through
 * Digest, which takes its algorithm handle from Provider; Pbkdf2Sha256 uses the keyed handle
 * directly.
 */
#include "Sha256.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace {

const char kHexDigits[] = "0123456789abcdef";

// Gives the value of one hex digit in either case, or -1 for anything else; for example 'B' gives
// 11 and 'g' gives -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

#ifdef _WIN32
// The providers are opened once and shared: CNG's algorithm handles may be
// used by many threads at once.
BCRYPT_ALG_HANDLE Provider(bool hmac) {
  // Each static is opened only once. A failed open stores nullptr for the life of the process, so
  // every later Digest call returns zeros.
  static BCRYPT_ALG_HANDLE plain = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    return BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0 ? h : nullptr;
  }();
  static BCRYPT_ALG_HANDLE keyed = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    return BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) >= 0 ? h
                                                                                                                 : nullptr;
  }();
  return hmac ? keyed : plain;
}

// A digest of data (keyed when key is given); all zero when the system failed.
Sha256Digest Digest(const void* key, size_t keySize, const void* data, size_t size, bool hmac) {
  Sha256Digest out{};
  BCRYPT_ALG_HANDLE alg = Provider(hmac);
  BCRYPT_HASH_HANDLE h = nullptr;
  // Gives CNG a non-null address when the key or data is empty. The length passed is 0 in that
  // case, so the byte itself is never read.
  static const UCHAR kNoKey = 0;
  if (!alg || BCryptCreateHash(alg, &h, nullptr, 0, hmac ? PUCHAR(keySize ? key : &kNoKey) : nullptr,
                               hmac ? ULONG(keySize) : 0, 0) < 0)
    return out;
  // A failure here may leave part of the digest written, so it is zeroed to keep the all-zero
  // rule. The hash handle is destroyed on both paths.
  if (BCryptHashData(h, PUCHAR(size ? data : &kNoKey), ULONG(size), 0) < 0 ||
      BCryptFinishHash(h, out.data(), ULONG(out.size()), 0) < 0)
    out.fill(0);
  BCryptDestroyHash(h);
  return out;
}
#endif

}  // namespace

Sha256Digest Sha256(const void* data, size_t size) {
#ifdef _WIN32
  return Digest(nullptr, 0, data, size, false);
#else
  Sha256Digest out{};
  unsigned int length = 0;
  if (!EVP_Digest(data, size, out.data(), &length, EVP_sha256(), nullptr)) out.fill(0);
  return out;
#endif
}

std::string Sha256Hex(const std::string& text) {
  Sha256Digest d = Sha256(text);
  return HexOf(d.data(), d.size());
}

Sha256Digest HmacSha256(const void* key, size_t keySize, const void* data, size_t size) {
#ifdef _WIN32
  return Digest(key, keySize, data, size, true);
#else
  Sha256Digest out{};
  unsigned int length = 0;
  static const unsigned char kNoKey = 0;
  if (!HMAC(EVP_sha256(), keySize ? key : &kNoKey, int(keySize), static_cast<const unsigned char*>(data), size,
            out.data(), &length))
    out.fill(0);
  return out;
#endif
}

Sha256Digest Pbkdf2Sha256(const void* password, size_t passwordSize, const void* salt, size_t saltSize,
                          uint32_t iterations) {
  Sha256Digest out{};
  // An iteration count of 0 is raised to 1, so callers never get an error for it.
  if (iterations < 1) iterations = 1;
#ifdef _WIN32
  static const UCHAR kNone = 0;
  BCRYPT_ALG_HANDLE alg = Provider(true);
  if (!alg || BCryptDeriveKeyPBKDF2(alg, PUCHAR(passwordSize ? password : &kNone), ULONG(passwordSize),
                                    PUCHAR(saltSize ? salt : &kNone), ULONG(saltSize), iterations, out.data(),
                                    ULONG(out.size()), 0) < 0)
    out.fill(0);
#else
  if (!PKCS5_PBKDF2_HMAC(static_cast<const char*>(password), int(passwordSize),
                         static_cast<const unsigned char*>(salt), int(saltSize), int(iterations), EVP_sha256(),
                         int(out.size()), out.data()))
    out.fill(0);
#endif
  return out;
}

std::string HexOf(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Each byte becomes two lower-case digits; for example 0xA7 gives 0xA7 >> 4 = 10, which is 'a',
  // and 0xA7 & 15 = 7, which is '7'.
  std::string out(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = kHexDigits[p[i] >> 4];
    out[2 * i + 1] = kHexDigits[p[i] & 15];
  }
  return out;
}

bool BytesFromHex(const std::string& text, void* out, size_t size) {
  // For a 32-byte output the text must be exactly 64 characters. If a bad digit is found later,
  // the bytes before it have already been written to out.
  if (text.size() != size * 2) return false;
  uint8_t* p = static_cast<uint8_t*>(out);
  for (size_t i = 0; i < size; ++i) {
    int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    p[i] = uint8_t(hi * 16 + lo);
  }
  return true;
}

bool SameBytes(const void* a, const void* b, size_t size) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  unsigned diff = 0;
  // The XORs are ORed together, so any differing bit makes diff non-zero. The loop always runs
  // over all size bytes.
  for (size_t i = 0; i < size; ++i) diff |= unsigned(x[i] ^ y[i]);
  return diff == 0;
}
