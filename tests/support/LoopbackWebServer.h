// A web server on 127.0.0.1 for tests of what the program downloads: it
// answers GET requests for the paths it was given with their bodies (200),
// anything else with 404, one request per connection, until it is
// destroyed. It counts the requests of each path.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class CLoopbackWebServer {
 public:
  // path (e.g. "/Upload/advertise.xml") -> body
  explicit CLoopbackWebServer(const std::map<std::string, std::string>& files);
  ~CLoopbackWebServer();
  CLoopbackWebServer(const CLoopbackWebServer&) = delete;
  CLoopbackWebServer& operator=(const CLoopbackWebServer&) = delete;

  // 0 when the server could not listen.
  int Port() const { return m_port; }
  // "127.0.0.1:<port>"
  std::string HostAndPort() const;
  // Serves body at path from now on (a body may name the server's port).
  void SetFile(const std::string& path, const std::string& body);
  int Requests(const std::string& path);

 private:
  void Serve();

  std::map<std::string, std::string> m_files;
  uintptr_t m_listen;  // the listening socket (a SOCKET)
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::map<std::string, int> m_requests;
  std::thread m_thread;
};

}  // namespace testsupport
