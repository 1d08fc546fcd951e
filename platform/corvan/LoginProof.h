// The challenge-response login over the salted password hash. The settings
// keep, per account, a salt and SHA-256(salt + password); the service derives
// from it, and keeps, only two keys:
//   salted    = PBKDF2-HMAC-SHA-256(SHA-256(salt + password), salt, iterations)
//   clientKey = HMAC(salted, "Client Key"), storedKey = SHA-256(clientKey)
//   serverKey = HMAC(salted, "Server Key")
// A login: the client names the account and a nonce; the service answers with
// the salt, the iteration count and its own nonce; the client proves it knows
// the password with clientKey XOR HMAC(storedKey, authMessage); the service
// checks SHA-256(proof XOR HMAC(storedKey, authMessage)) == storedKey and
// proves itself with HMAC(serverKey, authMessage). Neither the password nor
// anything that logs in without it crosses the wire or lies on disk. Portable.
#pragma once

#include <cstdint>
#include <string>

#include "Sha256.h"

namespace corvan {

enum { kDefaultLoginIterations = 4096, kMaxLoginIterations = 1000000 };

struct tagLoginKeys {
  std::string salt;
  uint32_t iterations = kDefaultLoginIterations;
  Sha256Digest storedKey{};
  Sha256Digest serverKey{};
};

// The client's secret from the password (what a client may cache per salt).
Sha256Digest SaltedPassword(const std::string& salt, const std::string& password, uint32_t iterations);
// The same from the settings' hex of SHA-256(salt + password); false when
// the hex is not a digest.
bool SaltedPasswordFromHash(const std::string& salt, const std::string& hashHex, uint32_t iterations,
                            Sha256Digest& out);
tagLoginKeys KeysFromSalted(const std::string& salt, uint32_t iterations, const Sha256Digest& salted);

// What both sides sign: binds the account, both nonces, salt and count.
std::string LoginAuthMessage(const std::string& account, const std::string& clientNonce,
                             const std::string& serverNonce, const std::string& salt, uint32_t iterations);
Sha256Digest LoginClientProof(const Sha256Digest& salted, const std::string& authMessage);
bool VerifyLoginProof(const tagLoginKeys& keys, const std::string& authMessage, const Sha256Digest& proof);
Sha256Digest LoginServerSignature(const Sha256Digest& serverKey, const std::string& authMessage);
// The check of the built-in service, which receives the password itself.
bool PasswordMatches(const tagLoginKeys& keys, const std::string& password);

}  // namespace corvan
