// SHA-256, for the salted password hashes of the local service's settings.
#pragma once

#include <string>

// Lower-case hex digest of the bytes of text.
std::string Sha256Hex(const std::string& text);
