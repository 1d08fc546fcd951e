// Rules for what the user types into the login and server dialogs. Portable.
#pragma once

#include <cstdint>
#include <string>

namespace login {

enum class AccountCheck { Ok, Empty, NotDigits, OutOfRange };

// Removes every blank from text (written back into *cleaned) and checks the
// rest: non-empty, digits only, and a value that fits the signed 32-bit
// account number the system carries (never wrapped into another number).
AccountCheck CheckAccountText(const std::string& text, std::string* cleaned, int64_t* accountId);

// A port typed as decimal text: digits only (blanks around allowed), 0..65535.
bool ParsePortText(const std::string& text, uint16_t* port);

// The account number's text as the system prints it: its low 32 bits as a
// signed decimal.
std::string AccountNumberText(int64_t accountId);

// The C library's reading of a saved number: leading decimal digits with an
// optional sign, 0 when there are none, taken as signed 32 bits and
// sign-extended (the settings file stores accounts that way).
int64_t ReadSavedAccount(const std::string& text);

// What a login that cannot reach its server says: the server's address and
// port, and the proxy's when the way goes through one (proxyType 0: none).
std::string UnreachableServerText(const char* host, unsigned port, int proxyType, const char* proxyHost,
                                  unsigned proxyPort);

// What the login waits for while it connects: "正在连接 " with the server (and
// proxy) as above, then "…"; empty without a server address (the built-in
// service answers at once).
std::string ConnectingText(const char* host, unsigned port, int proxyType, const char* proxyHost, unsigned proxyPort);

}  // namespace login
