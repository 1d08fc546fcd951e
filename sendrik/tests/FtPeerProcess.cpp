/*
 * Starts the test peer program that sits in the same folder as the running test executable, waits
 * for it to exit within a timeout, or kills it. There is one Windows version built on
 * CreateProcessA handles and one POSIX version built on posix_spawn and waitpid. A process handle
 * or pid is held from a successful Start until a Wait that saw the process end, or until Kill. The
 * destructor calls Kill, so a peer still running when its owner goes away is ended and reaped.
 */
#include "FtPeerProcess.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace ftkit {

namespace {

// The result is the running executable's folder followed by the peer's file name. If readlink
// fails, p is empty, find_last_of gives npos, and npos + 1 wraps to 0, so only the bare name is
// returned.
std::string PeerProgram() {
#ifdef _WIN32
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string p(path);
  return p.substr(0, p.find_last_of('\\') + 1) + "sendrik_test_peer.exe";
#else
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string p(path, n > 0 ? static_cast<size_t>(n) : 0);
  return p.substr(0, p.find_last_of('/') + 1) + "sendrik_test_peer";
#endif
}

}  // namespace

CPeerProcess::~CPeerProcess() { Kill(); }

#ifdef _WIN32
bool CPeerProcess::Start(const std::vector<std::string>& arguments) {
  std::string line = "\"" + PeerProgram() + "\"";
  // Every argument is wrapped in quotes. If an argument is empty or made only of backslashes,
  // find_last_not_of gives npos, which wraps to 0, so trailing becomes the argument's whole
  // length.
  for (const std::string& a : arguments) {
    // Backslashes before the closing quote are doubled, or the quote would be taken as text.
    size_t trailing = a.size() - (a.find_last_not_of('\\') + 1);
    line += " \"" + a + std::string(trailing, '\\') + "\"";
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  // The command line is passed as a writable buffer, because CreateProcessA may change that
  // argument in place. Only the process handle is kept; the thread handle is closed at once.
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  CloseHandle(info.hThread);
  m_process = info.hProcess;
  return true;
}

int CPeerProcess::Wait(unsigned timeoutMs) {
  // On timeout the handle is kept, so a later Wait or Kill can still reach the process.
  if (!m_process || WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(m_process, &code);
  CloseHandle(m_process);
  m_process = nullptr;
  return static_cast<int>(code);
}

void CPeerProcess::Kill() {
  if (!m_process) return;
  // The process is ended with exit code 9. The wait of up to 5 s lets it finish ending before its
  // handle is closed.
  TerminateProcess(m_process, 9);
  WaitForSingleObject(m_process, 5000);
  CloseHandle(m_process);
  m_process = nullptr;
}
#else
// posix_spawn takes non-const char pointers, so argv points into local copies of the program path
// and the arguments. The program path is argv[0], and the array ends with a null pointer.
bool CPeerProcess::Start(const std::vector<std::string>& arguments) {
  std::string program = PeerProgram();
  std::vector<char*> argv;
  argv.push_back(&program[0]);
  std::vector<std::string> copies(arguments);
  for (std::string& a : copies) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  m_pid = pid;
  return true;
}

int CPeerProcess::Wait(unsigned timeoutMs) {
  if (!m_pid) return -1;
  // Polls every 10 ms without blocking. waited counts sleeps, not real time, and a timeout of 0
  // checks exactly once. A process that ended by a signal reports 128.
  for (unsigned waited = 0;; waited += 10) {
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      m_pid = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    if (waited >= timeoutMs) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void CPeerProcess::Kill() {
  if (!m_pid) return;
  // The blocking waitpid reaps the killed child, so no zombie is left behind.
  kill(m_pid, SIGKILL);
  int status = 0;
  waitpid(m_pid, &status, 0);
  m_pid = 0;
}
#endif

}  // namespace ftkit
