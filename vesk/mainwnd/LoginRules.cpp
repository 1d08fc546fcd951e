/*
 * Validates and formats what the login and server dialogs take in. Account text is stripped of
 * blanks and bounded to a non-negative 32-bit value, and port text to 0..65535. Saved accounts are
 * narrowed to signed 32 bits. The connecting and unreachable messages are built around one shared
 * host, port and proxy text.
 */
#include "LoginRules.h"

#include <cstdio>
#include <cstdlib>

namespace login {

AccountCheck CheckAccountText(const std::string& text, std::string* cleaned, int64_t* accountId) {
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  if (cleaned) *cleaned = digits;
  if (digits.empty()) return AccountCheck::Empty;
  for (char c : digits)
    if (c < '0' || c > '9') return AccountCheck::NotDigits;
  // Leading zeros carry no value; more than ten significant digits cannot fit.
  size_t first = digits.find_first_not_of('0');
  // An all-zero entry keeps one digit, so "000" checks as account 0 and "007" becomes "7"; at most
  // ten digits reach strtoll, well inside its range, before the 2147483647 bound applies.
  std::string significant = first == std::string::npos ? "0" : digits.substr(first);
  if (significant.size() > 10) return AccountCheck::OutOfRange;
  long long value = std::strtoll(significant.c_str(), nullptr, 10);
  if (value > 2147483647LL) return AccountCheck::OutOfRange;
  if (accountId) *accountId = value;
  return AccountCheck::Ok;
}

bool ParsePortText(const std::string& text, uint16_t* port) {
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  // Only blanks are trimmed, so a tab or sign fails the digit test; the five-digit cap comes
  // before strtol, so "99999" reaches the 65535 check and fails.
  std::string digits = text.substr(b, e - b + 1);
  if (digits.size() > 5) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  long value = std::strtol(digits.c_str(), nullptr, 10);
  if (value > 65535) return false;
  if (port) *port = static_cast<uint16_t>(value);
  return true;
}

std::string AccountNumberText(int64_t accountId) {
  // Example: 4294967295 keeps its low 32 bits and prints as -1.
  return std::to_string(static_cast<long long>(static_cast<int32_t>(static_cast<uint32_t>(accountId))));
}

int64_t ReadSavedAccount(const std::string& text) {
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  // Only the low 32 bits of strtoll's result remain, so the text "4294967295" reads as -1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

namespace {

// "host:port", and "(经代理 host:port)" after it when the way goes through a proxy.
std::string ServerWhereText(const char* host, unsigned port, int proxyType, const char* proxyHost, unsigned proxyPort) {
  char text[256];
  snprintf(text, sizeof text, "%s:%u", host ? host : "", port);
  std::string out = text;
  if (proxyType != 0) {
    // (经代理 %s:%u)
    snprintf(text, sizeof text, "(\xBE\xAD\xB4\xFA\xC0\xED %s:%u)", proxyHost ? proxyHost : "", proxyPort);
    out += text;
  }
  return out;
}

}  // namespace

std::string ConnectingText(const char* host, unsigned port, int proxyType, const char* proxyHost, unsigned proxyPort) {
  std::string name = host ? host : "";
  // A blank or all-space host yields no text at all, unlike UnreachableServerText, which still
  // names it.
  if (name.find_first_not_of(' ') == std::string::npos) return std::string();  // the built-in service
  // 正在连接 %s…
  return "\xD5\xFD\xD4\xDA\xC1\xAC\xBD\xD3 " + ServerWhereText(host, port, proxyType, proxyHost, proxyPort) +
         "\xA1\xAD";
}

std::string UnreachableServerText(const char* host, unsigned port, int proxyType, const char* proxyHost,
                                  unsigned proxyPort) {
  // 无法连接服务器 %s
  std::string out = "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7 " +
                    ServerWhereText(host, port, proxyType, proxyHost, proxyPort);
  // ,请在网络设置中检查服务器地址
  out += ",\xC7\xEB\xD4\xDA\xCD\xF8\xC2\xE7\xC9\xE8\xD6\xC3\xD6\xD0\xBC\xEC\xB2\xE9\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xD8\xD6\xB7";
  return out;
}

}  // namespace login
