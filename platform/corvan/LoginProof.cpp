/*
 * Computes the login's keys, proofs and signature with the SHA-256 helpers. SaltedPassword or
 * SaltedPasswordFromHash yields the salted secret, and KeysFromSalted turns it into what the
 * service keeps. The proof and signature functions all work over the text LoginAuthMessage builds,
 * so client and service must build it from the same values.
 */
#include "LoginProof.h"

namespace corvan {
namespace {

Sha256Digest ClientKey(const Sha256Digest& salted) { return HmacSha256(salted, "Client Key"); }

Sha256Digest Xor(const Sha256Digest& a, const Sha256Digest& b) {
  Sha256Digest out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = a[i] ^ b[i];
  return out;
}

// Keeps the count within 1..kMaxLoginIterations: 0 becomes 1, and 2000000 becomes 1000000.
uint32_t Bounded(uint32_t iterations) {
  if (iterations < 1) return 1;
  return iterations > kMaxLoginIterations ? uint32_t(kMaxLoginIterations) : iterations;
}

}  // namespace

Sha256Digest SaltedPassword(const std::string& salt, const std::string& password, uint32_t iterations) {
  // Hashing salt + password first makes this reach the same value as SaltedPasswordFromHash given
  // the hex of that same hash.
  Sha256Digest hash = Sha256(salt + password);
  return Pbkdf2Sha256(hash.data(), hash.size(), salt.data(), salt.size(), Bounded(iterations));
}

bool SaltedPasswordFromHash(const std::string& salt, const std::string& hashHex, uint32_t iterations,
                            Sha256Digest& out) {
  Sha256Digest hash;
  if (!BytesFromHex(hashHex, hash.data(), hash.size())) return false;
  out = Pbkdf2Sha256(hash.data(), hash.size(), salt.data(), salt.size(), Bounded(iterations));
  return true;
}

tagLoginKeys KeysFromSalted(const std::string& salt, uint32_t iterations, const Sha256Digest& salted) {
  tagLoginKeys keys;
  keys.salt = salt;
  // The bounded count is the one stored, so a later PasswordMatches derives with the same count
  // the keys were made with.
  keys.iterations = Bounded(iterations);
  Sha256Digest clientKey = ClientKey(salted);
  keys.storedKey = Sha256(clientKey.data(), clientKey.size());
  keys.serverKey = HmacSha256(salted, "Server Key");
  return keys;
}

std::string LoginAuthMessage(const std::string& account, const std::string& clientNonce,
                             const std::string& serverNonce, const std::string& salt, uint32_t iterations) {
  // The salt goes in as hex, so its bytes cannot add commas or fields. The count appears as
  // passed, without bounding.
  return "vesk-login-1,n=" + account + ",r=" + clientNonce + ",s=" + HexOf(salt.data(), salt.size()) +
         ",i=" + std::to_string(iterations) + ",r=" + serverNonce;
}

Sha256Digest LoginClientProof(const Sha256Digest& salted, const std::string& authMessage) {
  Sha256Digest clientKey = ClientKey(salted);
  Sha256Digest storedKey = Sha256(clientKey.data(), clientKey.size());
  return Xor(clientKey, HmacSha256(storedKey, authMessage));
}

bool VerifyLoginProof(const tagLoginKeys& keys, const std::string& authMessage, const Sha256Digest& proof) {
  // XOR with the same HMAC undoes the client's XOR, so a right proof gives back clientKey. The
  // SHA-256 of that clientKey must then equal storedKey.
  Sha256Digest clientKey = Xor(proof, HmacSha256(keys.storedKey, authMessage));
  Sha256Digest stored = Sha256(clientKey.data(), clientKey.size());
  return SameBytes(stored.data(), keys.storedKey.data(), stored.size());
}

Sha256Digest LoginServerSignature(const Sha256Digest& serverKey, const std::string& authMessage) {
  return HmacSha256(serverKey, authMessage);
}

// The password is run through the whole derivation with the stored salt and count, and the result
// is compared with storedKey.
bool PasswordMatches(const tagLoginKeys& keys, const std::string& password) {
  Sha256Digest clientKey = ClientKey(SaltedPassword(keys.salt, password, keys.iterations));
  Sha256Digest stored = Sha256(clientKey.data(), clientKey.size());
  return SameBytes(stored.data(), keys.storedKey.data(), stored.size());
}

}  // namespace corvan
