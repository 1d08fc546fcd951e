/*
 * Wraps IPv4 TCP and UDP sockets over Winsock or POSIX behind one interface. Small helpers at the
 * top hide error codes, closing and non-blocking mode, and every socket made here is then used
 * non-blocking. Send and Receive return at once, with 0 meaning "try later"; SendAll, ReceiveAll,
 * Connect and WaitReady wait through WaitFor, which an abort flag can cut short. CWakeSocket lets
 * another thread wake a waiting poll, and PollSockets and CSocketPoller wait on many sockets at
 * once. The poller uses epoll on Linux when it can be made, and otherwise a list it polls on each
 * Wait.
 */
#include "NetSocket.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
typedef int socklen_t;
typedef WSAPOLLFD PollFd;
#define CORVAN_POLL WSAPoll
static int LastError() { return WSAGetLastError(); }
// A non-blocking connect still in progress and a call that would block both count as "try later"
// here.
static bool WouldBlock(int e) { return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS; }
static bool OutOfResources(int e) { return e == WSAEMFILE || e == WSAENOBUFS; }
static void CloseHandleOf(intptr_t s) { closesocket(SOCKET(s)); }
static bool SetNonBlocking(intptr_t s) {
  u_long on = 1;
  return ioctlsocket(SOCKET(s), FIONBIO, &on) == 0;
}
static const int kSendFlags = 0;
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/epoll.h>
#endif
typedef pollfd PollFd;
#define CORVAN_POLL poll
static int LastError() { return errno; }
// EINTR also counts as "try later", so a call cut short by a signal is waited for and retried
// instead of failing.
static bool WouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINPROGRESS || e == EINTR; }
// Lets Accept tell running out of descriptors or buffers apart from simply having no pending
// connection.
static bool OutOfResources(int e) { return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM; }
static void CloseHandleOf(intptr_t s) { close(int(s)); }
static bool SetNonBlocking(intptr_t s) {
  int flags = fcntl(int(s), F_GETFL, 0);
  return flags >= 0 && fcntl(int(s), F_SETFL, flags | O_NONBLOCK) == 0;
}
static const int kSendFlags = MSG_NOSIGNAL;  // a closed peer is an error, not a signal
#endif

namespace corvan {
namespace {

typedef std::chrono::steady_clock Clock;

// Milliseconds until end, never negative, so the result can be passed straight on as a timeout.
int MsLeft(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Waits in short slices so that abort is seen soon.
bool WaitFor(intptr_t s, bool write, int timeoutMs, const std::atomic<bool>* abort) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (abort && abort->load()) return false;
    int slice = MsLeft(end);
    // With an abort flag each wait lasts at most 100 ms: a 5000 ms timeout becomes up to 50 waits,
    // with the flag checked before each one.
    if (abort && slice > 100) slice = 100;
#ifdef _WIN32
    // select, not WSAPoll: WSAPoll misses a refused connection on some systems.
    fd_set set, failed;
    FD_ZERO(&set);
    FD_ZERO(&failed);
    FD_SET(SOCKET(s), &set);
    FD_SET(SOCKET(s), &failed);
    timeval wait;
    wait.tv_sec = slice / 1000;
    wait.tv_usec = (slice % 1000) * 1000;
    // A socket in the failed set, such as one whose connection was refused, also counts as ready;
    // Connect then reads SO_ERROR to tell success from failure.
    if (select(0, write ? nullptr : &set, write ? &set : nullptr, &failed, &wait) > 0) return true;
#else
    std::vector<tagPollItem> one(1);
    one[0].handle = s;
    one[0].wantRead = !write;
    one[0].wantWrite = write;
    if (PollSockets(one, slice) > 0) return true;
#endif
    // This is checked after the wait, so a timeout of 0 still polls once before giving up.
    if (MsLeft(end) == 0) return false;
  }
}

// A new TCP socket with the socket library started; -1 with a message.
intptr_t NewSocket(std::string& error) {
  // On Windows the socket library must be started before socket() can succeed.
  if (!NetStartup()) {
    error = "no socket library";
    return -1;
  }
  intptr_t s = intptr_t(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (s == intptr_t(-1)) error = "cannot make a socket";
  return s;
}

void NoDelay(intptr_t s) {
  int on = 1;
  // Turns off Nagle's delay so that small messages go out at once; a failure here is ignored.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

bool NetStartup() {
#ifdef _WIN32
  static std::once_flag once;
  static bool ok = false;
  // WSAStartup runs once per process, and later calls return its first result.
  std::call_once(once, [] {
    WSADATA data;
    ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return ok;
#else
  return true;
#endif
}

CTcpSocket& CTcpSocket::operator=(CTcpSocket&& other) noexcept {
  if (this != &other) {
    // Closes this socket's own handle before taking the other's; the other is set to -1 so that it
    // no longer owns the handle.
    Close();
    m_handle = other.m_handle;
    other.m_handle = -1;
  }
  return *this;
}

void CTcpSocket::Close() {
  if (m_handle != -1) CloseHandleOf(m_handle);
  m_handle = -1;
}

bool CTcpSocket::Listen(const std::string& address, uint16_t port, std::string& error) {
  Close();
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  // An empty address listens on every local interface.
  if (address.empty()) a.sin_addr.s_addr = htonl(INADDR_ANY);
  else if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
    error = "not an IPv4 address: " + address;
    return false;
  }
  intptr_t s = NewSocket(error);
  if (s == -1) return false;
  m_handle = s;
#ifndef _WIN32
  int on = 1;  // a restarted service takes its port back at once
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
  // Allows a backlog of 512 pending connections. The listening socket is made non-blocking so that
  // Accept returns at once when no connection waits.
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 512) != 0 || !SetNonBlocking(s)) {
    error = "cannot listen on " + (address.empty() ? std::string("*") : address) + ":" + std::to_string(port);
    Close();
    return false;
  }
  return true;
}

uint16_t CTcpSocket::LocalPort() const {
  sockaddr_in a;
  socklen_t size = sizeof a;
  // Returns 0 when the socket is closed or its name cannot be read. After a Listen on port 0 this
  // gives the port the system chose.
  if (m_handle == -1 || getsockname(m_handle, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
  return ntohs(a.sin_port);
}

CTcpSocket CTcpSocket::Accept(std::string* peer, bool* exhausted) {
  sockaddr_in a;
  socklen_t size = sizeof a;
  intptr_t s = intptr_t(accept(m_handle, reinterpret_cast<sockaddr*>(&a), &size));
  // exhausted becomes true only when accept failed for lack of descriptors or buffers; having no
  // pending connection leaves it false.
  if (exhausted) *exhausted = s == intptr_t(-1) && OutOfResources(LastError());
  if (s == intptr_t(-1)) return CTcpSocket();
  CTcpSocket accepted(s);
  // The accepted socket is set up like a connected one, non-blocking and with no delay. If
  // non-blocking mode cannot be set, an empty socket is returned.
  if (!SetNonBlocking(s)) return CTcpSocket();
  NoDelay(s);
  if (peer) {
    char text[64] = {};
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    *peer = std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
  }
  return accepted;
}

bool IsHostText(const std::string& text) {
  // 253 characters is the longest host name allowed; an IPv4 address in dotted text is accepted
  // first.
  if (text.empty() || text.size() > 253) return false;
  in_addr address;
  if (inet_pton(AF_INET, text.c_str(), &address) == 1) return true;
  bool digitsAndDots = true;
  size_t label = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      // A label may not be empty or end with '-', so "a..b" and "a-.b" fail.
      if (label == 0 || text[i - 1] == '-') return false;
      label = 0;
      continue;
    }
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-') return false;
    // Nor may a label start with '-', so "-a" fails. A label holds at most 63 characters.
    if (c == '-' && label == 0) return false;
    if (!digit) digitsAndDots = false;
    if (++label > 63) return false;
  }
  // A trailing dot ends a full name; digits and dots alone are no valid address.
  return !digitsAndDots && text.back() != '-';
}

bool CTcpSocket::Connect(const std::string& host, uint16_t port, int timeoutMs, std::string& error,
                         const std::atomic<bool>* abort, const std::string& source) {
  Close();
  if (!NetStartup()) {
    error = "no socket library";
    return false;
  }
  addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (!IsHostText(host)) {
    error = "no host name or address: " + host;
    return false;
  }
  // Only IPv4 is asked for, and only the first address found is tried.
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    error = "cannot resolve " + host;
    return false;
  }
  sockaddr_in target;
  memcpy(&target, found->ai_addr, sizeof target);
  freeaddrinfo(found);
  intptr_t s = NewSocket(error);
  if (s == -1) return false;
  m_handle = s;
  // A non-empty source binds the local end to that address before connecting, with port 0 so that
  // the system picks the port.
  if (!source.empty()) {
    sockaddr_in local;
    memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
        bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      error = "cannot connect from " + source;
      Close();
      return false;
    }
  }
  // The socket is made non-blocking before connect, so connect returns at once and the wait below
  // can honour the timeout and the abort flag.
  SetNonBlocking(s);
  NoDelay(s);
  int rc = connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target);
  if (rc != 0 && !WouldBlock(LastError())) {
    error = "cannot connect to " + host + ":" + std::to_string(port);
    Close();
    return false;
  }
  if (rc != 0) {
    int soError = 0;
    socklen_t size = sizeof soError;
    bool ready = WaitFor(s, true, timeoutMs, abort);
    // Writable means the attempt has ended, and SO_ERROR says how. Ready with an error is reported
    // as refused; a timeout or abort is reported as no answer.
    if (!ready || getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size) != 0 || soError != 0) {
      error = ready ? "connection refused by " + host + ":" + std::to_string(port)
                    : "no answer from " + host + ":" + std::to_string(port);
      Close();
      return false;
    }
  }
  return true;
}

int CTcpSocket::Send(const void* data, size_t size) {
  if (m_handle == -1) return -1;
  // Returns the number of bytes sent, which may be fewer than size; 0 means the send buffer is
  // full for now.
  int n = int(send(m_handle, static_cast<const char*>(data), int(size), kSendFlags));
  if (n >= 0) return n;
  return WouldBlock(LastError()) ? 0 : -1;
}

int CTcpSocket::Receive(void* data, size_t size) {
  if (m_handle == -1) return -1;
  int n = int(recv(m_handle, static_cast<char*>(data), int(size), 0));
  if (n > 0) return n;
  // A recv result of 0 is reported as -1, like an error, so callers stop. This function's own 0
  // means only that no data has arrived yet.
  if (n == 0) return -1;  // the peer closed
  return WouldBlock(LastError()) ? 0 : -1;
}

bool CTcpSocket::WaitReady(bool forWriting, int timeoutMs, const std::atomic<bool>* abort) const {
  return m_handle != -1 && WaitFor(m_handle, forWriting, timeoutMs, abort);
}

bool CTcpSocket::SendAll(const void* data, size_t size, int timeoutMs, const std::atomic<bool>* abort) {
  // One deadline covers the whole transfer, and each wait gets only the time left.
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    int n = Send(p, size);
    if (n < 0) return false;
    // On this path n is 0, so the pointer steps below change nothing and Send is retried after the
    // wait.
    if (n == 0 && !WaitFor(m_handle, true, MsLeft(end), abort)) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool CTcpSocket::ReceiveAll(void* data, size_t size, int timeoutMs, const std::atomic<bool>* abort) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char* p = static_cast<char*>(data);
  while (size > 0) {
    int n = Receive(p, size);
    if (n < 0) return false;
    if (n == 0 && !WaitFor(m_handle, false, MsLeft(end), abort)) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool CWakeSocket::Open() {
  Close();
  if (!NetStartup()) return false;
  intptr_t s = intptr_t(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (s == intptr_t(-1)) return false;
  m_handle = s;
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  // The socket is bound to loopback with port 0 and then connected to the address getsockname
  // reports, so it sends to itself. A poll on it wakes when another thread calls Signal.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !SetNonBlocking(s)) {
    Close();
    return false;
  }
  return true;
}

void CWakeSocket::Signal() {
  char one = 1;
  if (m_handle != -1) send(m_handle, &one, 1, kSendFlags);  // a full buffer is already a signal
}

void CWakeSocket::Drain() {
  char buffer[256];
  // Reads up to 64 queued datagrams, one per signal, and stops early when none is left; any
  // further signals wait for the next Drain.
  for (int i = 0; i < 64 && m_handle != -1; ++i)
    if (recv(m_handle, buffer, sizeof buffer, 0) <= 0) return;
}

void CWakeSocket::Close() {
  if (m_handle != -1) CloseHandleOf(m_handle);
  m_handle = -1;
}

int PollSockets(std::vector<tagPollItem>& items, int timeoutMs) {
  std::vector<PollFd> fds(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    memset(&fds[i], 0, sizeof fds[i]);
    fds[i].fd = decltype(fds[i].fd)(items[i].handle);
    fds[i].events = short((items[i].wantRead ? POLLIN : 0) | (items[i].wantWrite ? POLLOUT : 0));
  }
  if (fds.empty()) {  // nothing to wait on: just wait
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return 0;
  }
  int n = CORVAN_POLL(fds.data(), decltype(fds.size())(fds.size()), timeoutMs);
  for (size_t i = 0; i < items.size(); ++i) {
    // When the poll fails or times out, every item's flags are cleared, so no flag from an earlier
    // call survives.
    short r = n > 0 ? fds[i].revents : 0;
    // Hang-up, error and an invalid handle count as readable, so the caller's Receive finds the
    // closed or failed socket.
    items[i].readable = (r & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    items[i].writable = (r & POLLOUT) != 0;
  }
  return n;
}

CSocketPoller::CSocketPoller() {
#ifdef __linux__
  // If epoll cannot be made, m_epoll stays negative and every method falls back to the m_watched
  // list.
  m_epoll = epoll_create1(EPOLL_CLOEXEC);
#endif
}

CSocketPoller::~CSocketPoller() {
#ifdef __linux__
  if (m_epoll >= 0) close(m_epoll);
#endif
}

bool CSocketPoller::Add(intptr_t handle, uint64_t key, bool wantWrite) {
#ifdef __linux__
  if (m_epoll >= 0) {
    epoll_event e;
    memset(&e, 0, sizeof e);
    // Read interest is always on; write interest is added only when asked for.
    e.events = EPOLLIN | (wantWrite ? EPOLLOUT : 0);
    e.data.u64 = key;
    return epoll_ctl(m_epoll, EPOLL_CTL_ADD, int(handle), &e) == 0;
  }
#endif
  // The list is polled afresh on each Wait, and Add never fails on this path.
  m_watched.push_back(tagWatched{handle, key, wantWrite});
  return true;
}

void CSocketPoller::SetWantWrite(intptr_t handle, uint64_t key, bool wantWrite) {
#ifdef __linux__
  if (m_epoll >= 0) {
    epoll_event e;
    memset(&e, 0, sizeof e);
    e.events = EPOLLIN | (wantWrite ? EPOLLOUT : 0);
    e.data.u64 = key;
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, int(handle), &e);
    return;
  }
#endif
  (void)key;  // the poll list finds a socket by its handle
  // Every entry with this handle is changed.
  for (tagWatched& w : m_watched)
    if (w.handle == handle) w.wantWrite = wantWrite;
}

void CSocketPoller::Remove(intptr_t handle) {
#ifdef __linux__
  if (m_epoll >= 0) {
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, int(handle), nullptr);
    return;
  }
#endif
  for (size_t i = 0; i < m_watched.size(); ++i) {
    if (m_watched[i].handle != handle) continue;
    // Moves the last entry into the gap, which keeps removal cheap but changes the list's order.
    m_watched[i] = m_watched.back();
    m_watched.pop_back();
    return;
  }
}

bool CSocketPoller::Wait(std::vector<tagEvent>& events, int timeoutMs) {
  events.clear();
#ifdef __linux__
  if (m_epoll >= 0) {
    epoll_event ready[256];
    // Takes at most 256 events per call; further ready sockets are reported by the next Wait.
    int n = epoll_wait(m_epoll, ready, 256, timeoutMs);
    // An interrupted wait is not a failure: it returns true with no events.
    if (n < 0) return errno == EINTR;
    for (int i = 0; i < n; ++i)
      events.push_back(tagEvent{ready[i].data.u64, (ready[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0,
                                (ready[i].events & EPOLLOUT) != 0});
    return true;
  }
#endif
  std::vector<tagPollItem> items(m_watched.size());
  for (size_t i = 0; i < m_watched.size(); ++i) {
    items[i].handle = m_watched[i].handle;
    items[i].wantWrite = m_watched[i].wantWrite;
  }
  // A poll error gives false; a timeout gives true with no events.
  if (PollSockets(items, timeoutMs) < 0) return false;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].readable || items[i].writable)
      events.push_back(tagEvent{m_watched[i].key, items[i].readable, items[i].writable});
  return true;
}

}  // namespace corvan
