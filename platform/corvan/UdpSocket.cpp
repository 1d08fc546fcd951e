#include "UdpSocket.h"

#include <cstring>

#include "NetSocket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
typedef int socklen_t;
static void CloseHandleOf(intptr_t s) { closesocket(SOCKET(s)); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
static void CloseHandleOf(intptr_t s) { close(int(s)); }
#endif

namespace corvan {

bool CUdpSocket::Open() {
  Close();
  if (!NetStartup()) return false;
  intptr_t s = intptr_t(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (s == intptr_t(-1)) return false;
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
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
  return sendto(m_handle, static_cast<const char*>(data), int(size), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
         int(size);
}

int CUdpSocket::ReceiveFrom(void* data, size_t size, int timeoutMs, std::string& address, uint16_t& port) {
  if (m_handle == -1) return -1;
#ifdef _WIN32
  fd_set set;
  FD_ZERO(&set);
  FD_SET(SOCKET(m_handle), &set);
  timeval wait;
  wait.tv_sec = timeoutMs / 1000;
  wait.tv_usec = (timeoutMs % 1000) * 1000;
  int ready = select(0, &set, nullptr, nullptr, &wait);
#else
  pollfd one;
  one.fd = int(m_handle);
  one.events = POLLIN;
  one.revents = 0;
  int ready = poll(&one, 1, timeoutMs);
#endif
  if (ready < 0) return -1;
  if (ready == 0) return 0;
  sockaddr_in a;
  socklen_t from = sizeof a;
  int got = int(recvfrom(m_handle, static_cast<char*>(data), int(size), 0, reinterpret_cast<sockaddr*>(&a), &from));
  // A datagram too large for the buffer, or an ICMP "port unreachable" on
  // Windows, is no datagram of ours: the caller waits on.
  if (got < 0) return 0;
  char text[64] = {};
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  address = text;
  port = ntohs(a.sin_port);
  return got;
}

void CUdpSocket::Close() {
  if (m_handle != -1) CloseHandleOf(m_handle);
  m_handle = -1;
}

}  // namespace corvan
