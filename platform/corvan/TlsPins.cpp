/*
 * Key pins are the text "sha256:" followed by 64 hex digits of the SHA-256 of the DER public key
 * info. Both TLS sides compare pins in lower case.
 */
#include "TlsSession.h"

#include <cctype>

#include "Sha256.h"

namespace corvan {

namespace {
const char kPinPrefix[] = "sha256:";
const size_t kPinPrefixSize = sizeof kPinPrefix - 1;
}  // namespace

bool IsKeyPin(const std::string& text) {
  Sha256Digest d;
  // The hex part must decode in full; the decoded bytes are discarded.
  return text.size() == kPinPrefixSize + 64 && text.compare(0, kPinPrefixSize, kPinPrefix) == 0 &&
         BytesFromHex(text.substr(kPinPrefixSize), d.data(), d.size());
}

std::string CanonicalKeyPin(std::string text) {
  for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string KeyPinOf(const void* publicKeyInfo, size_t size) {
  return kPinPrefix + HexOf(Sha256(publicKeyInfo, size));
}

}  // namespace corvan
