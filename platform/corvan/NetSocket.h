// TCP sockets for the service link and the service program: Winsock on
// Windows, BSD sockets elsewhere, non-blocking after connecting or accepting,
// and a wait on many sockets at once. Portable (the system headers stay in
// NetSocket.cpp).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvan {

// Starts the socket library once per process (Winsock); true when usable.
bool NetStartup();

// Whether text can name a host: an IPv4 address, or a name of letters,
// digits and hyphens in dot-separated labels (at most 253 characters). Text
// that cannot is never handed to the resolver.
bool IsHostText(const std::string& text);

class CTcpSocket {
 public:
  CTcpSocket() = default;
  ~CTcpSocket() { Close(); }
  CTcpSocket(CTcpSocket&& other) noexcept : m_handle(other.m_handle) { other.m_handle = -1; }
  CTcpSocket& operator=(CTcpSocket&& other) noexcept;
  CTcpSocket(const CTcpSocket&) = delete;
  CTcpSocket& operator=(const CTcpSocket&) = delete;

  // Listens on an IPv4 address ("" or "0.0.0.0": every interface); port 0
  // picks a free one.
  bool Listen(const std::string& address, uint16_t port, std::string& error);
  uint16_t LocalPort() const;
  // A waiting connection (non-blocking), or an invalid socket; peer gets
  // "a.b.c.d:port". exhausted tells that none could be taken for want of
  // descriptors or memory (the connection still waits).
  CTcpSocket Accept(std::string* peer = nullptr, bool* exhausted = nullptr);
  // Resolves host (IPv4) and connects within timeoutMs; the socket is then
  // non-blocking. The error names the step that failed. Waits end early
  // once abort (when given) is set.
  bool Connect(const std::string& host, uint16_t port, int timeoutMs, std::string& error,
               const std::atomic<bool>* abort = nullptr, const std::string& source = std::string());

  // Bytes sent (> 0), 0 when the socket buffer is full, -1 on an error.
  int Send(const void* data, size_t size);
  // Bytes read (> 0), 0 when nothing is waiting, -1 when the peer closed or
  // the connection failed.
  int Receive(void* data, size_t size);
  // Sends all of data within timeoutMs (waiting while the buffer is full).
  bool SendAll(const void* data, size_t size, int timeoutMs, const std::atomic<bool>* abort = nullptr);
  // Reads exactly size bytes within timeoutMs.
  bool ReceiveAll(void* data, size_t size, int timeoutMs, const std::atomic<bool>* abort = nullptr);
  // Waits up to timeoutMs until the socket can be read (or written).
  bool WaitReady(bool forWriting, int timeoutMs, const std::atomic<bool>* abort = nullptr) const;

  bool IsValid() const { return m_handle != -1; }
  intptr_t Handle() const { return m_handle; }
  void Close();

 private:
  explicit CTcpSocket(intptr_t handle) : m_handle(handle) {}
  intptr_t m_handle = -1;
};

// Wakes a wait on sockets from another thread: a datagram socket on
// 127.0.0.1 that sends to itself (a pipe cannot be waited on with sockets
// on Windows).
class CWakeSocket {
 public:
  CWakeSocket() = default;
  ~CWakeSocket() { Close(); }
  CWakeSocket(const CWakeSocket&) = delete;
  CWakeSocket& operator=(const CWakeSocket&) = delete;
  bool Open();
  // Any thread: the socket becomes readable.
  void Signal();
  // The waiting thread, once it woke: reads what the signals sent.
  void Drain();
  intptr_t Handle() const { return m_handle; }
  void Close();

 private:
  intptr_t m_handle = -1;
};

struct tagPollItem {
  intptr_t handle = -1;
  bool wantRead = true;
  bool wantWrite = false;
  bool readable = false;  // also set for a closed or failed socket
  bool writable = false;
};

// Waits up to timeoutMs for any item to become ready; the number of ready
// items, 0 on timeout, -1 on an error.
int PollSockets(std::vector<tagPollItem>& items, int timeoutMs);

// A wait on many sockets kept between waits (epoll on Linux, so a wait costs
// what is ready, not what is watched; WSAPoll or poll elsewhere). Each socket
// is known by a key of the caller's.
class CSocketPoller {
 public:
  struct tagEvent {
    uint64_t key;
    bool readable;  // also set for a closed or failed socket
    bool writable;
  };
  CSocketPoller();
  ~CSocketPoller();
  CSocketPoller(const CSocketPoller&) = delete;
  CSocketPoller& operator=(const CSocketPoller&) = delete;

  bool Add(intptr_t handle, uint64_t key, bool wantWrite);
  void SetWantWrite(intptr_t handle, uint64_t key, bool wantWrite);
  // Before the socket is closed.
  void Remove(intptr_t handle);
  // The ready sockets (events is replaced); false on an error.
  bool Wait(std::vector<tagEvent>& events, int timeoutMs);

 private:
  struct tagWatched {
    intptr_t handle;
    uint64_t key;
    bool wantWrite;
  };
  int m_epoll = -1;
  std::vector<tagWatched> m_watched;  // without epoll
};

}  // namespace corvan
