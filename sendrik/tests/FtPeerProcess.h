// Starts and ends the test peer program (sendrik_test_peer) as a process of
// its own, beside the test program.
#pragma once

#include <string>
#include <vector>

namespace ftkit {

class CPeerProcess {
 public:
  ~CPeerProcess();
  bool Start(const std::vector<std::string>& arguments);
  // Exit code, or -1 when it did not end within timeoutMs.
  int Wait(unsigned timeoutMs);
  void Kill();

 private:
#ifdef _WIN32
  void* m_process = nullptr;
#else
  int m_pid = 0;
#endif
};

}  // namespace ftkit
