// Drives a real Vesk.exe from outside, as a person at the screen would: starts
// it, points its login dialog at a shared service through 服务器配置 and logs
// in. Used by the end-to-end tests of the shared service and by the demo
// that scripts/run.sh --shared starts. Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "VeskRoad.h"

namespace corvan {

// The road driver's program (its windows, chat and quitting), started and
// logged in through a shared service.
class CVeskClient : public vesktest::CVeskRoad {
 public:
  ~CVeskClient();
  // Starts Vesk.exe from folder; capture (when not empty) names the file
  // that receives every request the client sends (passwords masked).
  bool Start(const std::string& folder, const std::string& capture = std::string());
  // As Start, under Wine through launcher: the Unix path of a program that
  // Wine's start command runs with the program folder's Unix path and the
  // program, and that runs the program under Wine in a setting of its own
  // (e.g. a sound server of its own: a child started the usual way shares
  // this process's Unix environment). folder must be on Wine's drive Z:.
  bool StartThroughLauncher(const std::string& folder, const std::string& capture, const std::string& launcher);
  // Sets the service's address in the login dialog's server settings, then
  // logs in with the account. False when a window did not come in time.
  bool LogInThroughService(const std::string& host, uint16_t port, const char* account, const char* password,
                           DWORD timeoutMs);
  // The main panel once it shows its normal view (the status button shows a
  // presence); null after the time.
  HWND WaitForPanel(DWORD timeoutMs);
  // Puts the panel on the left or right side of the screen, so two clients
  // stand side by side.
  void PlacePanel(bool left);
  // The presence the panel's status button shows ("在线", "离线" ...).
  std::string StatusText();
  // Ends the client: asks its hidden main window to quit, else terminates it.
  void Stop();
};

// The service program as a child process.
class CServiceProcess {
 public:
  ~CServiceProcess() { Kill(); }
  // Starts CorvanService.exe of folder with its data in dataFolder on port
  // (0: a free one); waits until it listens. Retries while the port is still
  // held by an earlier run. settings (when not empty) names the settings
  // file imported at the first start instead of the program folder's. The
  // clients of folder then trust its key: its pin goes into the folder's
  // "ServiceKeys.ini" for 127.0.0.1 and the port.
  bool Start(const std::string& folder, const std::string& dataFolder, uint16_t port, DWORD timeoutMs,
             const std::string& settings = std::string());
  uint16_t Port() const { return m_port; }
  const std::string& KeyPin() const { return m_pin; }
  // Ends it the hard way, as a crash would.
  void Kill();

 private:
  bool PinForClients(const std::string& folder, const std::string& dataFolder);
  PROCESS_INFORMATION m_pi = {};
  uint16_t m_port = 0;
  std::string m_pin;
};

}  // namespace corvan
