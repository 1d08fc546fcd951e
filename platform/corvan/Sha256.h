// SHA-256, HMAC-SHA-256 and PBKDF2-HMAC-SHA-256: the salted password hashes
// of the service's settings and the challenge-response login over them. The
// system's cryptography computes them (CNG on Windows, OpenSSL elsewhere).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

typedef std::array<uint8_t, 32> Sha256Digest;

Sha256Digest Sha256(const void* data, size_t size);
inline Sha256Digest Sha256(const std::string& text) { return Sha256(text.data(), text.size()); }
// Lower-case hex digest of the bytes of text.
std::string Sha256Hex(const std::string& text);

Sha256Digest HmacSha256(const void* key, size_t keySize, const void* data, size_t size);
inline Sha256Digest HmacSha256(const Sha256Digest& key, const std::string& data) {
  return HmacSha256(key.data(), key.size(), data.data(), data.size());
}
// One block of PBKDF2 (the 32 bytes SHA-256 gives), iterations >= 1.
Sha256Digest Pbkdf2Sha256(const void* password, size_t passwordSize, const void* salt, size_t saltSize,
                          uint32_t iterations);

std::string HexOf(const void* data, size_t size);
inline std::string HexOf(const Sha256Digest& d) { return HexOf(d.data(), d.size()); }
// False unless text is exactly 2 * size hex digits.
bool BytesFromHex(const std::string& text, void* out, size_t size);
// Compares without an early exit, so the time does not tell where they differ.
bool SameBytes(const void* a, const void* b, size_t size);
