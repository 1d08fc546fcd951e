/*
 * Wraps one native UDP socket behind IRtpSocket for the RTP transport. On Windows each instance
 * starts Winsock in its constructor and releases it in its destructor, so sockets can be made and
 * dropped without other setup. Open creates a fresh non-blocking IPv4 socket and closes any
 * earlier one, so it must come before SetReceiveBuffer, Bind and the rest, which all fail or
 * return 0 until a socket exists. Reads go through WaitReadable and then ReceiveFrom, which maps
 * the platform's error codes to the shared results: nothing yet, an error, or a length.
 */
#include "RtpSocket.h"

#include <cstring>
#include <new>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#ifndef SIO_UDP_CONNRESET
// Defined here for headers that lack it; it switches off Winsock's reporting of ICMP
// port-unreachable messages as receive errors.
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif
typedef int socklen_t;
typedef SOCKET NativeSocket;
static const intptr_t kNoSocket = static_cast<intptr_t>(INVALID_SOCKET);
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
typedef int NativeSocket;
static const intptr_t kNoSocket = -1;
#endif

namespace {

NativeSocket Native(intptr_t socket) { return static_cast<NativeSocket>(socket); }

// Resets (a peer's port was closed) say nothing about this socket: a few in a
// row are skipped within one read.
const int kMaxResetsPerRead = 64;

// Platform-neutral classes of a failed recvfrom, so ReceiveFrom has one switch for both builds.
enum ReadError { READ_WOULD_BLOCK, READ_RESET, READ_TOO_LONG, READ_FAILED };

ReadError LastReadError() {
#ifdef _WIN32
  switch (WSAGetLastError()) {
    case WSAEWOULDBLOCK: return READ_WOULD_BLOCK;
    case WSAECONNRESET: case WSAENETRESET: return READ_RESET;
    case WSAEMSGSIZE: return READ_TOO_LONG;
    default: return READ_FAILED;
  }
#else
  switch (errno) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    // An interrupted call is reported as "nothing yet", so the caller waits and reads again
    // instead of treating it as a failure.
    case EINTR:
      return READ_WOULD_BLOCK;
    // Both are treated like Winsock's resets: the datagram is skipped and the read goes on.
    case ECONNREFUSED: case ECONNRESET: return READ_RESET;
    default: return READ_FAILED;
  }
#endif
}

}  // namespace

int CRtpSocket::LastError() {
#ifdef _WIN32
  return WSAGetLastError();
#else
  return errno;
#endif
}

IRtpSocket* CreateNativeRtpSocket() { return new (std::nothrow) CRtpSocket(); }

// m_netStarted starts true for BSD sockets, which need no startup; only Winsock can fail here, and
// then Open always refuses.
CRtpSocket::CRtpSocket() : m_socket(kNoSocket), m_netStarted(true) {
#ifdef _WIN32
  WSADATA data;
  m_netStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
#endif
}

CRtpSocket::~CRtpSocket() {
  CloseNative();
#ifdef _WIN32
  if (m_netStarted) WSACleanup();
#endif
}

void CRtpSocket::CloseNative() {
  if (m_socket == kNoSocket) return;
#ifdef _WIN32
  closesocket(Native(m_socket));
#else
  close(Native(m_socket));
#endif
  m_socket = kNoSocket;
}

bool CRtpSocket::Open() {
  // Reopening drops the earlier socket and its bound port.
  CloseNative();
  if (!m_netStarted) return false;
#ifdef _WIN32
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return false;
  u_long on = 1;
  // Without this, an ICMP "port unreachable" for an earlier send makes the
  // next receive fail with a reset.
  BOOL report = FALSE;
  DWORD returned = 0;
  WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof(report), nullptr, 0, &returned, nullptr, nullptr);
  // Non-blocking, so ReceiveFrom returns at once when no datagram is queued.
  if (ioctlsocket(s, FIONBIO, &on) != 0) {
    closesocket(s);
    return false;
  }
  m_socket = static_cast<intptr_t>(s);
#else
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (s < 0) return false;
  int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) {
    close(s);
    return false;
  }
  m_socket = s;
#endif
  return true;
}

bool CRtpSocket::SetReceiveBuffer(int bytes) {
  if (m_socket == kNoSocket) return false;
  return setsockopt(Native(m_socket), SOL_SOCKET, SO_RCVBUF,
                    reinterpret_cast<const char*>(&bytes), sizeof(bytes)) == 0;
}

// Binds on all local addresses; port 0 lets the system choose, which LocalPort then reports.
bool CRtpSocket::Bind(uint16_t port) {
  if (m_socket == kNoSocket) return false;
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  return bind(Native(m_socket), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

uint16_t CRtpSocket::LocalPort() {
  if (m_socket == kNoSocket) return 0;
  sockaddr_in address;
  socklen_t size = sizeof(address);
  if (getsockname(Native(m_socket), reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

// True only when the whole datagram was accepted; a short or failed send returns false.
bool CRtpSocket::SendTo(const uint8_t* data, int length, uint32_t ip, uint16_t port) {
  if (m_socket == kNoSocket || !data || length < 0) return false;
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(ip);
  address.sin_port = htons(port);
  return sendto(Native(m_socket), reinterpret_cast<const char*>(data), length, 0,
                reinterpret_cast<sockaddr*>(&address), sizeof(address)) == length;
}

bool CRtpSocket::WaitReadable(uint32_t ms) {
  if (m_socket == kNoSocket) return false;
#ifdef _WIN32
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Native(m_socket), &set);
  timeval wait;
  // Splits the wait, so 1500 ms gives 1 s and 500000 µs; Winsock ignores select's first argument.
  wait.tv_sec = static_cast<long>(ms / 1000);
  wait.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return select(0, &set, nullptr, nullptr, &wait) > 0;
#else
  pollfd entry;
  entry.fd = Native(m_socket);
  entry.events = POLLIN;
  entry.revents = 0;
  return poll(&entry, 1, static_cast<int>(ms)) > 0 && (entry.revents & POLLIN) != 0;
#endif
}

int CRtpSocket::ReceiveFrom(uint8_t* buffer, int capacity, uint32_t* ip, uint16_t* port) {
  if (m_socket == kNoSocket || !buffer || capacity <= 0) return RTP_RECV_ERROR;
  // Each reset costs one pass; up to 64 in a row are skipped in a single call before it gives up.
  for (int resets = 0; resets < kMaxResetsPerRead; ++resets) {
    sockaddr_in from;
    memset(&from, 0, sizeof(from));
    socklen_t size = sizeof(from);
#ifdef _WIN32
    int got = recvfrom(Native(m_socket), reinterpret_cast<char*>(buffer), capacity, 0,
                       reinterpret_cast<sockaddr*>(&from), &size);
#else
    // MSG_TRUNC: the result is the datagram's full size even when it did not fit.
    int got = static_cast<int>(recvfrom(Native(m_socket), buffer, capacity, MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&from), &size));
#endif
    // The address was zeroed first, so after a failed read the sender comes out as 0 and port 0.
    if (ip) *ip = ntohl(from.sin_addr.s_addr);
    if (port) *port = ntohs(from.sin_port);
    if (got >= 0) return got;
    switch (LastReadError()) {
      case READ_WOULD_BLOCK: return RTP_RECV_NONE;
      case READ_RESET: continue;
      // Any length above capacity tells the caller the datagram did not fit; on POSIX, MSG_TRUNC
      // gives the true larger size instead.
      case READ_TOO_LONG: return capacity + 1;  // Winsock: the rest was discarded
      case READ_FAILED: return RTP_RECV_ERROR;
    }
  }
  // After 64 resets in a row this reports nothing, so the caller waits again rather than spinning.
  return RTP_RECV_NONE;
}
