// Random bytes from the operating system's generator, for login nonces and
// salts. Portable.
#pragma once

#include <cstddef>
#include <string>

// False when the system gave no randomness (the caller must not go on).
bool FillSecureRandom(void* out, size_t size);
// size random bytes as lower-case hex; empty on failure.
std::string SecureRandomHex(size_t size);
