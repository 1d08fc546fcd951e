// The way through a proxy to the service, on a socket already connected to
// the proxy: SOCKS5 (RFC 1928, with the user name and password of RFC 1929
// when given) or HTTP CONNECT (with Basic authorisation when given). Each
// step waits at most timeoutMs; every answer is read with its length checked.
// Portable.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "NetSocket.h"

namespace corvan {

enum EProxyType { PROXY_NONE = 0, PROXY_HTTP = 1, PROXY_SOCKS5 = 2 };

struct tagProxy {
  uint8_t type = PROXY_NONE;
  std::string host;
  uint16_t port = 0;
  std::string user, password;
};

// False with a message naming what the proxy refused or got wrong.
bool ProxyTunnel(CTcpSocket& socket, const tagProxy& proxy, const std::string& host, uint16_t port, int timeoutMs,
                 std::string& error, const std::atomic<bool>* abort = nullptr);

std::string Base64(const std::string& bytes);

}  // namespace corvan
