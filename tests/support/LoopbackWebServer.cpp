/*
 * Runs a one-thread HTTP/1.0 server on a loopback port that the system picks. The constructor
 * binds and listens, then starts Serve on its own thread. Serve takes one connection at a time,
 * reads the request head and looks its path up in m_files. It answers 200 with the body or 404
 * with an empty body, then closes the connection. The test thread (SetFile, Requests) and Serve
 * share m_files and m_requests, so each access holds m_lock.
 */
#include <winsock2.h>

#include "LoopbackWebServer.h"

#include <sstream>

namespace testsupport {

CLoopbackWebServer::CLoopbackWebServer(const std::map<std::string, std::string>& files)
    : m_files(files), m_listen(INVALID_SOCKET) {
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
  m_listen = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  // sin_port stays 0 from the zeroing, so bind picks a free port and getsockname below reads which
  // one.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On any failure the thread is never started and m_port stays 0.
  if (m_listen == INVALID_SOCKET || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listen, 8) != 0)
    return;
  int length = sizeof address;
  if (::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0) m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { Serve(); });
}

CLoopbackWebServer::~CLoopbackWebServer() {
  // Serve looks at the flag between connections, at most 200 ms apart while idle, and the socket
  // is closed only after the join.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_listen != INVALID_SOCKET) ::closesocket(m_listen);
  ::WSACleanup();
}

std::string CLoopbackWebServer::HostAndPort() const { return "127.0.0.1:" + std::to_string(m_port); }

void CLoopbackWebServer::SetFile(const std::string& path, const std::string& body) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_files[path] = body;
}

int CLoopbackWebServer::Requests(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_requests.find(path);
  return it == m_requests.end() ? 0 : it->second;
}

// Bounded: it looks at its stop flag every 200 ms and ends after 1000
// requests.
void CLoopbackWebServer::Serve() {
  for (int served = 0; !m_stop && served < 1000;) {
    fd_set read;
    FD_ZERO(&read);
    FD_SET(m_listen, &read);
    timeval wait = {0, 200000};
    // Winsock ignores select's first argument; a timeout or an error goes back to the stop check.
    if (::select(0, &read, nullptr, nullptr, &wait) <= 0) continue;
    SOCKET client = ::accept(m_listen, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    ++served;
    std::string request;
    char buffer[2048];
    // Reads until the blank line that ends the head, at most 50 reads; a request body is not read.
    for (int i = 0; i < 50 && request.find("\r\n\r\n") == std::string::npos; ++i) {
      int n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, size_t(n));
    }
    // "GET <path> HTTP/1.x"
    std::string path;
    // Example: "GET /a.xml HTTP/1.0" gives start 3, end 10 and path "/a.xml"; a line with fewer
    // than two spaces leaves the path empty.
    const size_t start = request.find(' '), end = start == std::string::npos ? start : request.find(' ', start + 1);
    if (end != std::string::npos) path = request.substr(start + 1, end - start - 1);
    bool found;
    std::string body;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // Counted before the lookup, so 404 requests are counted too.
      ++m_requests[path];
      auto file = m_files.find(path);
      found = file != m_files.end();
      // The body is copied under the lock, so the send runs without it while SetFile may change
      // the map.
      if (found) body = file->second;
    }
    std::ostringstream reply;
    reply << (found ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n")
          << "Content-Length: " << body.size() << "\r\nConnection: close\r\n\r\n"
          << body;
    const std::string text = reply.str();
    ::send(client, text.data(), int(text.size()), 0);
    ::shutdown(client, SD_SEND);
    ::closesocket(client);
  }
}

}  // namespace testsupport
