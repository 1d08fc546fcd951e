/*
 * Wraps one IPv4 UDP socket handle. Open binds a new socket to every interface with port 0, so the
 * system picks the port, which LocalPort reads back. SendTo parses a dotted address and sends one
 * datagram. ReceiveFrom sets the socket's receive time-out only when the wait it is asked for
 * differs from the one cached in m_receiveTimeoutMs. It turns time-outs and datagrams that are not
 * ours into 0, so a reading loop checks back often.
 */
#include "UdpSocket.h"

#include <cstring>

#include "NetSocket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
typedef int socklen_t;
// The handle is kept as intptr_t so one field holds both a Windows SOCKET and a descriptor; each
// platform closes it its own way.
static void CloseHandleOf(intptr_t s) { closesocket(SOCKET(s)); }
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
static void CloseHandleOf(intptr_t s) { close(int(s)); }
#endif

namespace corvan {

bool CUdpSocket::Open() {
  // Closing first means a second Open never leaves the earlier socket open.
  Close();
  if (!NetStartup()) return false;
  intptr_t s = intptr_t(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (s == intptr_t(-1)) return false;
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  // The zeroed address leaves the port at 0, which lets the system choose a free one.
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    CloseHandleOf(s);
    return false;
  }
  m_handle = s;
  return true;
}

uint16_t CUdpSocket::LocalPort() const {
  sockaddr_in a;
  socklen_t size = sizeof a;
  // Answers 0 when the socket is closed or its address cannot be read.
  if (m_handle == -1 || getsockname(m_handle, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
  return ntohs(a.sin_port);
}

bool CUdpSocket::SendTo(const std::string& address, uint16_t port, const void* data, size_t size) {
  if (m_handle == -1 || port == 0) return false;
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return false;
  // A datagram counts as sent only when every byte went.
  return sendto(m_handle, static_cast<const char*>(data), int(size), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
         int(size);
}

bool CUdpSocket::SetReceiveTimeout(int timeoutMs) {
#ifdef _WIN32
  // Windows takes the wait as a DWORD of milliseconds; elsewhere it is a timeval, so 1500 ms
  // becomes 1 s and 500000 µs.
  const DWORD wait = DWORD(timeoutMs);
#else
  timeval wait;
  wait.tv_sec = timeoutMs / 1000;
  wait.tv_usec = (timeoutMs % 1000) * 1000;
#endif
  if (setsockopt(m_handle, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait) != 0)
    return false;
  m_receiveTimeoutMs = timeoutMs;
  return true;
}

int CUdpSocket::ReceiveFrom(void* data, size_t size, int timeoutMs, std::string& address, uint16_t& port) {
  if (m_handle == -1) return -1;
  // A time-out of 0 would wait for good.
  if (timeoutMs < 1) timeoutMs = 1;
  // The option is only set again when the wait changes, so a loop calling with the same wait makes
  // one system call per datagram.
  if (timeoutMs != m_receiveTimeoutMs && !SetReceiveTimeout(timeoutMs)) return -1;
  sockaddr_in a;
  socklen_t from = sizeof a;
  int got = int(recvfrom(m_handle, static_cast<char*>(data), int(size), 0, reinterpret_cast<sockaddr*>(&a), &from));
  if (got < 0) {
#ifdef _WIN32
    const int error = WSAGetLastError();
    // A datagram too large for the buffer, or an ICMP "port unreachable",
    // is no datagram of ours: the caller waits on.
    const bool none = error == WSAETIMEDOUT || error == WSAEWOULDBLOCK || error == WSAEMSGSIZE ||
                      error == WSAECONNRESET || error == WSAEINTR;
#else
    const bool none = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED;
#endif
    return none ? 0 : -1;
  }
  char text[64] = {};
  // Any dotted IPv4 text fits in 64 characters.
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  address = text;
  port = ntohs(a.sin_port);
  return got;
}

void CUdpSocket::Close() {
  if (m_handle != -1) CloseHandleOf(m_handle);
  m_handle = -1;
  // With the cache back at 0, the next ReceiveFrom sets the time-out on whatever socket Open makes
  // next.
  m_receiveTimeoutMs = 0;
}

}  // namespace corvan
