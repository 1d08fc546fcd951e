/*
 * Wraps one non-blocking IPv4 UDP socket behind the IUdpSocket table, with small shims that hide
 * the Winsock and POSIX differences in handles, errors, closing and blocking mode. Create must
 * succeed before Bind, SendTo, ReceiveFrom or the option calls; each of them returns false while
 * no OS socket exists. Sends and receives never block inside the OS call: a would-block result
 * leads to a bounded select wait in WaitReady, so every call returns within its limit. m_lastError
 * keeps the last OS error seen by any call, and the proxy calls always refuse.
 */
#include "CUdpSocket.h"

#include <cstring>
#include <new>

#include "Scrivel.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
typedef int socklen_t;
// The handle is kept as intptr_t so one member can hold either a Winsock SOCKET or a POSIX
// descriptor.
static const intptr_t kNoSocket = static_cast<intptr_t>(INVALID_SOCKET);
static int LastNetError() { return WSAGetLastError(); }
static bool WouldBlock(int error) { return error == WSAEWOULDBLOCK; }
static void CloseNative(intptr_t s) { closesocket(static_cast<SOCKET>(s)); }
static bool MakeNonBlocking(intptr_t s) {
  u_long on = 1;
  return ioctlsocket(static_cast<SOCKET>(s), FIONBIO, &on) == 0;
}
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
static const intptr_t kNoSocket = -1;
static int LastNetError() { return errno; }
static bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
static void CloseNative(intptr_t s) { close(static_cast<int>(s)); }
// Keeps the existing status flags and adds O_NONBLOCK; if F_GETFL fails, nothing is changed and
// the result is false.
static bool MakeNonBlocking(intptr_t s) {
  int flags = fcntl(static_cast<int>(s), F_GETFL, 0);
  return flags >= 0 && fcntl(static_cast<int>(s), F_SETFL, flags | O_NONBLOCK) == 0;
}
#endif

namespace {

// Short enough that a receive loop notices its stop flag quickly.
const int kDefaultReceiveTimeoutMs = 50;
// A send waits at most this long for room in a full send buffer.
const int kSendWaitMs = 1000;

// Waits until the socket can be read (or written); false on timeout.
bool WaitReady(intptr_t socket, bool forWriting, int milliseconds) {
  // The wait is split into seconds and microseconds (1500 ms becomes 1 s and 500000 us). A select
  // error (-1) counts as not ready, the same as a timeout.
  fd_set set;
  FD_ZERO(&set);
  FD_SET(static_cast<int>(socket), &set);
  timeval wait;
  wait.tv_sec = milliseconds / 1000;
  wait.tv_usec = (milliseconds % 1000) * 1000;
  return select(static_cast<int>(socket) + 1, forWriting ? nullptr : &set, forWriting ? &set : nullptr,
                nullptr, &wait) > 0;
}

// Null or empty text means any local address, which lets Bind(nullptr, 0) work; any other text
// must be dotted IPv4 that inet_pton accepts. The port is put in network order in both cases.
bool ParseAddress(const char* address, unsigned short port, sockaddr_in* out) {
  memset(out, 0, sizeof(*out));
  out->sin_family = AF_INET;
  out->sin_port = htons(port);
  if (!address || !*address) {
    out->sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  return inet_pton(AF_INET, address, &out->sin_addr) == 1;
}

}  // namespace

// nothrow new, so a failed allocation yields the null that callers check for instead of an
// exception.
IUdpSocket* PortlyCreateUdpSocket() { return new (std::nothrow) CUdpSocket(); }

// No OS socket exists yet; Create makes one. On Windows each object starts Winsock and records
// whether that worked, so the destructor calls WSACleanup only to balance a successful start.
CUdpSocket::CUdpSocket()
    : m_socket(kNoSocket), m_receiveTimeoutMs(kDefaultReceiveTimeoutMs), m_lastError(0) {
#ifdef _WIN32
  WSADATA data;
  m_netStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
#endif
}

// The socket is closed before WSACleanup so the handle is released while Winsock is still running.
CUdpSocket::~CUdpSocket() {
  CloseSocket();
#ifdef _WIN32
  if (m_netStarted) WSACleanup();
#endif
}

// The only way to destroy the object, because the destructor is private; the pointer must not be
// used afterwards.
void CUdpSocket::Release() { delete this; }

// No proxy is reachable from this socket layer yet: the set-up reports failure
// rather than pretending datagrams would travel through one.
int CUdpSocket::SetProxyType(unsigned short) { return 0; }

bool CUdpSocket::SetProxyServer(const char*, unsigned short, const char*, const char*) {
  return false;
}

bool CUdpSocket::SendToViaProxy(const void*, int, const char*, unsigned short) { return false; }

// A second call on a created socket returns true and makes no new socket. On failure the error is
// stored and logged, and the object stays without a socket.
bool CUdpSocket::Create() {
  if (m_socket != kNoSocket) return true;
  intptr_t s = static_cast<intptr_t>(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (s == kNoSocket) {
    m_lastError = LastNetError();
    VESK_LOG(LOG_ERROR, "socket", "no UDP socket could be made (error %d)", m_lastError);
    return false;
  }
  // Non-blocking, so a busy receive costs one call and waits happen in select.
  if (!MakeNonBlocking(s)) {
    m_lastError = LastNetError();
    VESK_LOG(LOG_ERROR, "socket", "the UDP socket could not be made non-blocking (error %d)", m_lastError);
    // The half-made socket is closed so a failed Create leaks no descriptor and m_socket stays
    // kNoSocket.
    CloseNative(s);
    return false;
  }
  m_socket = s;
  return true;
}

bool CUdpSocket::IsCreated() { return m_socket != kNoSocket; }

// Port 0 lets the OS choose a port, which GetLocalPort then reports. An address that does not
// parse fails without touching m_lastError.
bool CUdpSocket::Bind(const char* address, unsigned short port) {
  sockaddr_in local;
  if (m_socket == kNoSocket) return false;
  if (!ParseAddress(address, port, &local)) {
    VESK_LOG(LOG_ERROR, "socket", "bind: \"%s\" is not an address", address ? address : "");
    return false;
  }
  if (bind(static_cast<int>(m_socket), reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
    m_lastError = LastNetError();
    VESK_LOG(LOG_ERROR, "socket", "bind to %s:%u failed (error %d)", address ? address : "", port, m_lastError);
    return false;
  }
  return true;
}

// ParseAddress would turn a null address into "any", so the separate null check is what refuses
// it; port 0 is refused too.
bool CUdpSocket::SendTo(const void* data, int length, const char* address, unsigned short port) {
  sockaddr_in to;
  if (m_socket == kNoSocket || !data || length < 0 || !ParseAddress(address, port, &to) ||
      !address || port == 0)
    return false;
  // A complete send returns true. A would-block error waits up to kSendWaitMs for room and then
  // tries again. A partial count, any other error or a wait that times out returns false.
  for (;;) {
    int sent = static_cast<int>(sendto(static_cast<int>(m_socket), static_cast<const char*>(data),
                                       length, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
    if (sent == length) return true;
    m_lastError = LastNetError();
    if (sent >= 0 || !WouldBlock(m_lastError) || !WaitReady(m_socket, true, kSendWaitMs)) return false;
  }
}

// Zero is allowed and makes a receive return at once when nothing is queued; a negative value is
// refused and the old timeout kept.
bool CUdpSocket::SetReceiveTimeout(int milliseconds) {
  if (milliseconds < 0) return false;
  m_receiveTimeoutMs = milliseconds;
  return true;
}

bool CUdpSocket::ReceiveFrom(void* buffer, int* length, char* fromAddress, int* fromPort,
                             int* flag) {
  if (m_socket == kNoSocket || !buffer || !length || *length <= 0) return false;
  sockaddr_in from;
  int got = -1;
  // recvfrom is called at most twice: once at once, and, only if that would block, once more after
  // waiting up to m_receiveTimeoutMs. A zero-length datagram gives got == 0 and counts as success.
  for (int attempt = 0; attempt < 2 && got < 0; ++attempt) {
    // Reset on each attempt because recvfrom overwrites it with the sender's address size.
    socklen_t fromLength = sizeof(from);
    got = static_cast<int>(recvfrom(static_cast<int>(m_socket), static_cast<char*>(buffer), *length, 0,
                                    reinterpret_cast<sockaddr*>(&from), &fromLength));
    if (got >= 0) break;
    m_lastError = LastNetError();
    // Nothing queued: wait for a datagram, at most the receive timeout.
    if (attempt > 0 || !WouldBlock(m_lastError) || !WaitReady(m_socket, false, m_receiveTimeoutMs))
      return false;
  }
  if (got < 0) return false;
  *length = got;
  // At most 29 characters are copied and index 29 is set to '\0', which fits the 30-byte buffer
  // the interface demands; IPv4 text is at most 15 characters.
  if (fromAddress) {
    char text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
    strncpy(fromAddress, text, 29);
    fromAddress[29] = '\0';
  }
  if (fromPort) *fromPort = ntohs(from.sin_port);
  // Always 0, since every datagram comes straight from the socket and none through a proxy.
  if (flag) *flag = 0;
  return true;
}

// Only Portly's SOL_SOCKET level with its send-buffer or receive-buffer option maps to a native
// pair; anything else yields false, so GetOption and SetOption refuse it.
bool CUdpSocket::MapOption(int level, int option, int* nativeLevel, int* nativeOption) const {
  if (level != PORTLY_SOL_SOCKET) return false;
  *nativeLevel = SOL_SOCKET;
  if (option == PORTLY_SO_SNDBUF) *nativeOption = SO_SNDBUF;
  else if (option == PORTLY_SO_RCVBUF) *nativeOption = SO_RCVBUF;
  else return false;
  return true;
}

// *size must have room for an int on input; on success it becomes the byte count that getsockopt
// wrote.
bool CUdpSocket::GetOption(int level, int option, int* value, int* size) {
  int nativeLevel = 0, nativeOption = 0;
  if (m_socket == kNoSocket || !value || !size || *size < static_cast<int>(sizeof(int)) ||
      !MapOption(level, option, &nativeLevel, &nativeOption))
    return false;
  socklen_t length = sizeof(int);
  if (getsockopt(static_cast<int>(m_socket), nativeLevel, nativeOption,
                 reinterpret_cast<char*>(value), &length) != 0)
    return false;
  *size = static_cast<int>(length);
  return true;
}

// Exactly sizeof(int) bytes are passed, even when size is larger.
bool CUdpSocket::SetOption(int level, int option, const int* value, int size) {
  int nativeLevel = 0, nativeOption = 0;
  if (m_socket == kNoSocket || !value || size < static_cast<int>(sizeof(int)) ||
      !MapOption(level, option, &nativeLevel, &nativeOption))
    return false;
  return setsockopt(static_cast<int>(m_socket), nativeLevel, nativeOption,
                    reinterpret_cast<const char*>(value), sizeof(int)) == 0;
}

// Stops traffic in both directions but keeps the handle; CloseSocket is still needed to release
// it.
void CUdpSocket::Shutdown() {
#ifdef _WIN32
  if (m_socket != kNoSocket) shutdown(static_cast<SOCKET>(m_socket), SD_BOTH);
#else
  if (m_socket != kNoSocket) shutdown(static_cast<int>(m_socket), SHUT_RDWR);
#endif
}

// Calling it again does nothing. Afterwards IsCreated is false and Create can make a fresh socket.
void CUdpSocket::CloseSocket() {
  if (m_socket == kNoSocket) return;
  CloseNative(m_socket);
  m_socket = kNoSocket;
}

// Returns 0 when there is no socket or getsockname fails, so callers read 0 as no port.
unsigned short CUdpSocket::GetLocalPort() {
  sockaddr_in local;
  socklen_t length = sizeof(local);
  if (m_socket == kNoSocket ||
      getsockname(static_cast<int>(m_socket), reinterpret_cast<sockaddr*>(&local), &length) != 0)
    return 0;
  return ntohs(local.sin_port);
}
