/*
 * Looks up a service's pinned key in ini-style settings text. It walks the text line by line,
 * trimming spaces, tabs and '\r' and skipping blanks and ';' or '#' lines. It tracks whether the
 * current section header, lowered through CanonicalKeyPin, equals host:port.
 */
#include "ServiceKeys.h"

#include <cctype>

#include "TlsSession.h"

namespace corvan {
namespace {

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}


}  // namespace

std::string PinnedServiceKey(const std::string& settings, const std::string& host, uint16_t port) {
  // Addresses and names compare as the pins do, whatever their case.
  auto lower = [](const std::string& text) { return CanonicalKeyPin(text); };
  const std::string wanted = lower(host) + ":" + std::to_string(port);
  bool inSection = false;
  size_t at = 0;
  while (at < settings.size()) {
    size_t end = settings.find('\n', at);
    if (end == std::string::npos) end = settings.size();
    std::string line = Trimmed(settings.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header without ']' leaves no section selected.
      inSection = close != std::string::npos && lower(Trimmed(line.substr(1, close - 1))) == wanted;
      continue;
    }
    size_t equals = line.find('=');
    if (!inSection || equals == std::string::npos || lower(Trimmed(line.substr(0, equals))) != "key") continue;
    std::string pin = CanonicalKeyPin(Trimmed(line.substr(equals + 1)));
    // The first key line in a matching section decides: a value that IsKeyPin rejects returns
    // empty, without looking at later sections.
    return IsKeyPin(pin) ? pin : std::string();
  }
  return std::string();
}

}  // namespace corvan
