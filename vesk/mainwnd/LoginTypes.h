// The login dialog's server and proxy blocks, copied whole between the login
// dialog, the server settings dialog and the controller.
#pragma once

#include <cstdint>

struct LoginServerInfo {
  uint16_t wPort;
  char szAddress[32];  // NUL-terminated, at most 31 bytes
};
static_assert(sizeof(LoginServerInfo) == 34, "LoginServerInfo is one 34-byte block");

struct ProxyInfo {
  uint16_t wPort;
  char szUserName[32];
  char szPassword[32];
  char szAddress[32];
};
static_assert(sizeof(ProxyInfo) == 98, "ProxyInfo is one 98-byte block");

enum { PROXY_NONE = 0, PROXY_HTTP = 1, PROXY_SOCKS5 = 2 };

// The login server a new installation uses (a setting of the deployment).
// No address: the protocol core's built-in service answers, so a new user
// logs in without any server; an address names a shared service.
#define VESK_DEFAULT_LOGIN_SERVER ""
#define VESK_DEFAULT_LOGIN_PORT 4001
