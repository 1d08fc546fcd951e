/*
 * Runs a proxy's handshake on a socket already connected to it, so that afterwards the socket
 * carries the service's bytes straight through. ProxyTunnel picks SOCKS5 or HTTP CONNECT by the
 * proxy's type. Each step sends with SendAll and reads exactly the length the answer must have
 * with ReceiveAll, failing with a message that names the step. Base64 serves the HTTP Basic
 * header.
 */
#include "ProxyConnect.h"

#include <cstring>

namespace corvan {
namespace {

bool Socks5(CTcpSocket& s, const tagProxy& proxy, const std::string& host, uint16_t port, int timeoutMs,
            std::string& error, const std::atomic<bool>* abort) {
  // Each of these goes on the wire after a single length byte, so 255 is the most that byte can
  // say.
  if (host.size() > 255 || proxy.user.size() > 255 || proxy.password.size() > 255) {
    error = "SOCKS5: a name is too long";
    return false;
  }
  bool withLogin = !proxy.user.empty();
  std::string hello = withLogin ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
  unsigned char choice[2];
  if (!s.SendAll(hello.data(), hello.size(), timeoutMs, abort) || !s.ReceiveAll(choice, 2, timeoutMs, abort)) {
    error = "SOCKS5: no answer from the proxy";
    return false;
  }
  // The proxy's pick must be 0 (no login) or, only when we offered it, 2 (user name and password).
  if (choice[0] != 5 || (choice[1] != 0 && !(withLogin && choice[1] == 2))) {
    error = "SOCKS5: the proxy accepts none of our ways to log in";
    return false;
  }
  if (choice[1] == 2) {
    std::string login;
    login += char(1);
    login += char(proxy.user.size());
    login += proxy.user;
    login += char(proxy.password.size());
    login += proxy.password;
    unsigned char status[2];
    if (!s.SendAll(login.data(), login.size(), timeoutMs, abort) || !s.ReceiveAll(status, 2, timeoutMs, abort)) {
      error = "SOCKS5: no answer to the proxy login";
      return false;
    }
    if (status[1] != 0) {
      error = "SOCKS5: the proxy refused the user name or password";
      return false;
    }
  }
  // Sends the host as a name, so the proxy resolves it, then the port with its high byte first.
  std::string request("\x05\x01\x00\x03", 4);
  request += char(host.size());
  request += host;
  request += char(port >> 8);
  request += char(port & 0xFF);
  unsigned char head[4];
  if (!s.SendAll(request.data(), request.size(), timeoutMs, abort) || !s.ReceiveAll(head, 4, timeoutMs, abort)) {
    error = "SOCKS5: no answer to the connect request";
    return false;
  }
  static const char* const kReplies[] = {"succeeded", "general failure", "not allowed by the rule set",
                                         "network unreachable", "host unreachable", "connection refused",
                                         "TTL expired", "command not supported", "address type not supported"};
  if (head[0] != 5 || head[1] != 0) {
    // The reply code indexes kReplies; codes past its end read as an unknown failure.
    error = std::string("SOCKS5: ") + (head[1] < 9 ? kReplies[head[1]] : "unknown failure");
    return false;
  }
  // The reply ends with the bound address, whose length its type gives (4, 16, or a length byte),
  // then two port bytes. They are read and thrown away so the next byte belongs to the tunnel;
  // bound holds at most 255 + 2.
  size_t rest = 0;
  if (head[3] == 1) rest = 4;
  else if (head[3] == 4) rest = 16;
  else if (head[3] == 3) {
    unsigned char length = 0;
    if (!s.ReceiveAll(&length, 1, timeoutMs, abort)) {
      error = "SOCKS5: the answer ends early";
      return false;
    }
    rest = length;
  } else {
    error = "SOCKS5: unknown address type in the answer";
    return false;
  }
  unsigned char bound[258];
  if (!s.ReceiveAll(bound, rest + 2, timeoutMs, abort)) {
    error = "SOCKS5: the answer ends early";
    return false;
  }
  return true;
}

bool HttpConnect(CTcpSocket& s, const tagProxy& proxy, const std::string& host, uint16_t port, int timeoutMs,
                 std::string& error, const std::atomic<bool>* abort) {
  // A CR, LF or space in the host would break the request line or add header lines.
  for (char c : host)
    if (c == '\r' || c == '\n' || c == ' ') {
      error = "HTTP proxy: bad host name";
      return false;
    }
  std::string target = host + ":" + std::to_string(port);
  std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
  if (!proxy.user.empty()) request += "Proxy-Authorization: Basic " + Base64(proxy.user + ":" + proxy.password) + "\r\n";
  request += "\r\n";
  if (!s.SendAll(request.data(), request.size(), timeoutMs, abort)) {
    error = "HTTP proxy: cannot send the request";
    return false;
  }
  // The answer's head, read byte by byte so nothing of the tunnel is taken.
  std::string head;
  // Stops at the blank line that ends the head, or at 8192 bytes.
  while (head.size() < 8192 && (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0)) {
    char c;
    if (!s.ReceiveAll(&c, 1, timeoutMs, abort)) {
      error = "HTTP proxy: no complete answer";
      return false;
    }
    head += c;
  }
  if (head.size() >= 8192) {
    error = "HTTP proxy: the answer is too long";
    return false;
  }
  size_t space = head.find(' ');
  // Success needs a status line starting with HTTP/ and the code 200 after the first space;
  // anything else is reported with that status line.
  if (head.compare(0, 5, "HTTP/") != 0 || space == std::string::npos || head.compare(space + 1, 3, "200") != 0) {
    error = "HTTP proxy: " + head.substr(0, head.find('\r'));
    return false;
  }
  return true;
}

}  // namespace

bool ProxyTunnel(CTcpSocket& socket, const tagProxy& proxy, const std::string& host, uint16_t port, int timeoutMs,
                 std::string& error, const std::atomic<bool>* abort) {
  if (proxy.type == PROXY_SOCKS5) return Socks5(socket, proxy, host, port, timeoutMs, error, abort);
  if (proxy.type == PROXY_HTTP) return HttpConnect(socket, proxy, host, port, timeoutMs, error, abort);
  // No proxy, or a type not known here, leaves the socket as it is and succeeds.
  return true;
}

std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Each three bytes give four characters of six bits each.
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int k = 3; k >= 0; --k) out += kAlphabet[(v >> (6 * k)) & 63];
  }
  // One or two leftover bytes are padded with '=' to four characters: "Ma" gives "TWE=".
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace corvan
