/*
 * Table tests for the login text rules. Account text is cleaned of spaces and accepted only as
 * digits within the signed 32-bit range. Ports are accepted only as plain decimal up to 65535, and
 * saved accounts are read back as signed 32-bit values. The connecting and unreachable-server
 * messages name the host and port, plus the proxy when one is used.
 */
#include "LoginRules.h"

#include <gtest/gtest.h>

namespace {

using login::AccountCheck;

// The cleaned text is filled in even when the check fails. Leading zeros stay in the cleaned text
// but not in the id ("007" gives 7). 2147483647 is the largest accepted value; one more is
// OutOfRange rather than wrapping.
TEST(LoginRules, AccountTextsAreCleanedAndCheckedWithoutWrapping) {
  struct Case {
    const char* text;
    AccountCheck result;
    const char* cleaned;
    int64_t id;
  } cases[] = {
      {"1 2 3 4 5", AccountCheck::Ok, "12345", 12345},
      {"007", AccountCheck::Ok, "007", 7},
      {"   ", AccountCheck::Empty, "", 0},
      {"", AccountCheck::Empty, "", 0},
      {"12a", AccountCheck::NotDigits, "12a", 0},
      {"-5", AccountCheck::NotDigits, "-5", 0},
      {"\xD6\xD0", AccountCheck::NotDigits, "\xD6\xD0", 0},  // 中
      {"2147483647", AccountCheck::Ok, "2147483647", 2147483647},
      {"2147483648", AccountCheck::OutOfRange, "2147483648", 0},
      {"4294967297", AccountCheck::OutOfRange, "4294967297", 0},
      {"000000000000012", AccountCheck::Ok, "000000000000012", 12},
      {"99999999999999999999999", AccountCheck::OutOfRange, "99999999999999999999999", 0},
  };
  for (const Case& c : cases) {
    std::string cleaned;
    int64_t id = 0;
    EXPECT_EQ(login::CheckAccountText(c.text, &cleaned, &id), c.result) << c.text;
    EXPECT_EQ(cleaned, c.cleaned) << c.text;
    // The id is compared only for Ok cases, since a failed check promises no particular id.
    if (c.result == AccountCheck::Ok) {
      EXPECT_EQ(id, c.id) << c.text;
    }
  }
}

// Surrounding spaces are trimmed (" 80 " gives 80), but an inner space fails. A zero-padded
// "000080" is refused although a lone "0" is accepted.
TEST(LoginRules, PortsAreDecimalWithinSixteenBits) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t port;
  } cases[] = {
      {"4001", true, 4001}, {" 80 ", true, 80}, {"0", true, 0},   {"65535", true, 65535},
      {"65536", false, 0},  {"70000", false, 0}, {"-1", false, 0}, {"abc", false, 0},
      {"", false, 0},       {"12 34", false, 0}, {"000080", false, 0},
  };
  for (const Case& c : cases) {
    uint16_t port = 0;
    EXPECT_EQ(login::ParsePortText(c.text, &port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

// "4294967295" reads as -1, so the value is taken as 32 bits and read as signed. AccountNumberText
// keeps only the low 32 bits, as 0x100000007 printing "7" shows.
TEST(LoginRules, SavedAccountsReadAsSignedThirtyTwoBits) {
  EXPECT_EQ(login::ReadSavedAccount("7"), 7);
  EXPECT_EQ(login::ReadSavedAccount(""), 0);
  EXPECT_EQ(login::ReadSavedAccount("x"), 0);
  EXPECT_EQ(login::ReadSavedAccount("4294967295"), -1);
  EXPECT_EQ(login::AccountNumberText(7), "7");
  EXPECT_EQ(login::AccountNumberText(0x100000007LL), "7");
}

TEST(LoginRules, AnUnreachableServerIsNamedWithItsPortAndProxy) {
  // 无法连接服务器 ... ,请在网络设置中检查服务器地址
  const std::string head = "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7 ";
  const std::string tail =
      ",\xC7\xEB\xD4\xDA\xCD\xF8\xC2\xE7\xC9\xE8\xD6\xC3\xD6\xD0\xBC\xEC\xB2\xE9\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xD8\xD6\xB7";
  // Proxy type 0 adds no proxy part. A nonzero type appends the proxy host and port in
  // parentheses, and the host text is used as given.
  EXPECT_EQ(login::UnreachableServerText("127.0.0.1", 4001, 0, "", 0), head + "127.0.0.1:4001" + tail);
  EXPECT_EQ(login::UnreachableServerText("no such host", 70, 1, "127.0.0.9", 8080),
            head + "no such host:70(\xBE\xAD\xB4\xFA\xC0\xED 127.0.0.9:8080)" + tail);  // (经代理 ...)
}

// While a login connects, the panel names the server (and proxy) it waits
// for; the built-in service (no address) answers at once and is not named.
TEST(LoginRules, AConnectingLoginNamesItsServer) {
  const std::string head = "\xD5\xFD\xD4\xDA\xC1\xAC\xBD\xD3 ", tail = "\xA1\xAD";  // 正在连接 ... …
  struct Case {
    const char* host;
    unsigned port;
    int proxyType;
    std::string shown;
  } cases[] = {
      {"192.0.2.10", 4001, 0, head + "192.0.2.10:4001" + tail},
      {"example.org", 70, 2, head + "example.org:70(\xBE\xAD\xB4\xFA\xC0\xED 127.0.0.9:1080)" + tail},
      {"", 4001, 0, ""},
      {"   ", 4001, 0, ""},
      {nullptr, 4001, 0, ""},
  };
  // A null, empty or all-space host yields an empty string, so nothing is shown.
  for (const Case& c : cases)
    EXPECT_EQ(login::ConnectingText(c.host, c.port, c.proxyType, "127.0.0.9", 1080), c.shown) << (c.host ? c.host : "null");
}

}  // namespace
