/*
 * Drives a real Vesk.exe and the CorvanService.exe service from outside, through processes and
 * window messages. A client is started either directly or through a Wine launcher, and in the
 * launcher case its process is found afterwards by comparing Vesk.exe snapshots. Logging in fills
 * the login and server dialogs with posted and sent messages, then WaitForPanel waits for the main
 * panel, which PlacePanel and StatusText then need. The service is started repeatedly until it
 * writes its port file; its key pin is then written into the program folder's ServiceKeys.ini for
 * that address.
 */
#include "CVeskClient.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "ProgramStart.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"
#include "res/mainwnd_resource.h"

namespace corvan {
namespace {

const char kLoginTitle[] = "Vesk2010-用户登陆";
const char kServerTitle[] = "服务器配置";

void SetItemText(HWND dlg, int id, const std::string& text) {
  ::SendMessageA(::GetDlgItem(dlg, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The ids of the running Vesk.exe processes.
std::set<DWORD> VeskProcesses() {
  std::set<DWORD> ids;
  // When the snapshot fails the set is empty, so StartThroughLauncher would then take any running
  // Vesk.exe as the new one.
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  // The comparison ignores case, so "VESK.EXE" counts too.
  for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry))
    if (_stricmp(entry.szExeFile, "Vesk.exe") == 0) ids.insert(entry.th32ProcessID);
  ::CloseHandle(snapshot);
  return ids;
}

// Runs cmd with the capture setting in its environment (this process's own
// is put back).
bool RunWithCapture(const std::string& cmd, const std::string& folder, const std::string& capture, DWORD flags,
                    PROCESS_INFORMATION& pi) {
  ::SetEnvironmentVariableA("VESK_CORVAN_CAPTURE", capture.empty() ? nullptr : capture.c_str());
  // The child gets its environment when it is created, so the variable is set only around the
  // start and removed afterwards; an empty capture passes null, which removes the variable for the
  // child as well.
  bool ok = testsupport::StartProgram(cmd, folder, pi, flags);
  ::SetEnvironmentVariableA("VESK_CORVAN_CAPTURE", nullptr);
  return ok;
}

}  // namespace

CVeskClient::~CVeskClient() { Stop(); }

bool CVeskClient::Start(const std::string& folder, const std::string& capture) {
  return RunWithCapture("\"" + folder + "\\Vesk.exe\"", folder, capture, 0, m_pi);
}

bool CVeskClient::StartThroughLauncher(const std::string& folder, const std::string& capture,
                                       const std::string& launcher) {
  if (folder.size() < 3 || _strnicmp(folder.c_str(), "Z:\\", 3) != 0) return false;
  std::string unixFolder = folder.substr(2);
  for (char& c : unixFolder)
    if (c == '\\') c = '/';
  // Taken before the launcher runs, so the new client is the one id that is missing from this set.
  const std::set<DWORD> before = VeskProcesses();
  PROCESS_INFORMATION start = {};
  if (!RunWithCapture("start.exe /unix \"" + launcher + "\" \"" + unixFolder + "\" \"" + folder + "\\Vesk.exe\"",
                      folder, capture, CREATE_NO_WINDOW, start))
    return false;
  ::WaitForSingleObject(start.hProcess, 10000);
  ::CloseHandle(start.hThread);
  ::CloseHandle(start.hProcess);
  // The program is not this process's child: it is found as the Vesk.exe
  // that was not running before.
  DWORD pid = 0;
  // If several new Vesk.exe processes appear, the last one in the set's order wins; pid stays 0
  // when none appears within 20 s.
  vesktest::WaitUntil([&] {
    for (DWORD id : VeskProcesses())
      if (!before.count(id)) pid = id;
    return pid != 0;
  }, 20000);
  HANDLE process = pid ? ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid) : nullptr;
  if (!process) return false;
  // There is no thread handle here, so Stop's and the destructor's hThread check skips it.
  m_pi = PROCESS_INFORMATION();
  m_pi.hProcess = process;
  m_pi.dwProcessId = pid;
  return true;
}

bool CVeskClient::LogInThroughService(const std::string& host, uint16_t port, const char* account,
                                      const char* password, DWORD timeoutMs) {
  HWND login = WaitForTitle(kLoginTitle, timeoutMs);
  if (!login) return false;
  // 服务器配置 runs modally from the login dialog.
  ::PostMessageA(login, WM_COMMAND, IDC_LOGIN_NETSET, 0);
  HWND settings = WaitForTitle(kServerTitle, timeoutMs);
  if (!settings) return false;
  SetItemText(settings, IDC_SET_SRVADDR, host);
  SetItemText(settings, IDC_SET_SRVPORT, std::to_string(port));
  ::PostMessageA(settings, WM_COMMAND, IDOK, 0);
  // The settings dialog counts as accepted once it is destroyed or hidden.
  if (!vesktest::WaitUntil([&] { return !::IsWindow(settings) || !::IsWindowVisible(settings); }, timeoutMs))
    return false;
  SetItemText(login, IDC_LOGIN_ACCOUNT, account);
  SetItemText(login, IDC_LOGIN_PASSWORD, password);
  ::PostMessageA(login, WM_COMMAND, IDOK, 0);
  // True only means the login was submitted; whether it succeeded shows later through
  // WaitForPanel.
  return true;
}

HWND CVeskClient::WaitForPanel(DWORD timeoutMs) {
  // A login dialog or a panel that is still loading does not match: the status button must be
  // visible and show a presence, not the placeholder "状态".
  m_panel = WaitFor([](HWND h) {
    if (!::GetDlgItem(h, IDC_SIGNATURE_BUTTON)) return false;
    HWND status = ::GetDlgItem(h, IDC_STATUS_BUTTON);
    std::string text = testsupport::GetText(status);
    return ::IsWindowVisible(status) && !text.empty() && text != "状态";
  }, timeoutMs);
  return m_panel;
}

void CVeskClient::PlacePanel(bool left) {
  RECT r;
  if (!m_panel || !::GetWindowRect(m_panel, &r)) return;
  // Right side example: screen 1920, panel 300 wide gives x = 1920 - 300 - 20 = 1600.
  int width = r.right - r.left, screen = ::GetSystemMetrics(SM_CXSCREEN);
  ::SetWindowPos(m_panel, nullptr, left ? 20 : screen - width - 20, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

std::string CVeskClient::StatusText() {
  return m_panel ? testsupport::GetText(::GetDlgItem(m_panel, IDC_STATUS_BUTTON)) : std::string();
}

void CVeskClient::Stop() {
  if (!m_pi.hProcess) return;
  // What the tray menu's 退出 does: the hidden main window's loop ends.
  if (IsRunning()) {
    // If no IMMAIN window shows within 1 s, nothing is posted and the wait below ends in
    // termination.
    if (HWND main = testsupport::WaitForProcessWindow(m_pi.dwProcessId, [](HWND h) {
          return testsupport::GetClassNameOf(h) == "IMMAIN";
        }, 1000, m_pi.hProcess))
      ::PostMessageA(main, WM_QUIT, 0, 0);
  }
  // After 15 s without exit, the process is terminated with code 99.
  if (::WaitForSingleObject(m_pi.hProcess, 15000) == WAIT_TIMEOUT) ::TerminateProcess(m_pi.hProcess, 99);
  if (m_pi.hThread) ::CloseHandle(m_pi.hThread);
  ::CloseHandle(m_pi.hProcess);
  m_pi = PROCESS_INFORMATION();
  m_panel = nullptr;
}

bool CServiceProcess::Start(const std::string& folder, const std::string& dataFolder, uint16_t port,
                            DWORD timeoutMs, const std::string& settings) {
  // A previous run of this object is killed first, so its handles are not overwritten.
  Kill();
  ::CreateDirectoryA(dataFolder.c_str(), nullptr);
  std::string portFile = dataFolder + "\\port.txt";
  ::DeleteFileA((dataFolder + "\\CorvanService.pin").c_str());
  DWORD start = ::GetTickCount();
  // The unsigned subtraction stays right across a GetTickCount wrap.
  while (::GetTickCount() - start < timeoutMs) {
    ::DeleteFileA(portFile.c_str());
    std::string cmd = "\"" + folder + "\\CorvanService.exe\" --port " + std::to_string(port) + " --data \"" +
                      dataFolder + "\" --port-file \"" + portFile + "\"";
    if (!settings.empty()) cmd += " --settings \"" + settings + "\"";
    if (!testsupport::StartProgram(cmd, folder, m_pi, CREATE_NO_WINDOW)) return false;
    // Listening once the port file is there; an exit means the port is not free yet.
    while (::GetTickCount() - start < timeoutMs && ::WaitForSingleObject(m_pi.hProcess, 100) == WAIT_TIMEOUT) {
      FILE* f = fopen(portFile.c_str(), "rb");
      unsigned value = 0;
      bool read = f && fscanf(f, "%u", &value) == 1;
      if (f) fclose(f);
      // A zero or unreadable value means the file is not written yet, so polling goes on.
      if (read && value) {
        m_port = uint16_t(value);
        return PinForClients(folder, dataFolder);
      }
    }
    // Reached after an exit or a timeout; the 300 ms pause gives the port time to come free before
    // the next try.
    Kill();
    ::Sleep(300);
  }
  return false;
}

bool CServiceProcess::PinForClients(const std::string& folder, const std::string& dataFolder) {
  // The service writes its key's pin before it listens.
  char pin[128] = {};
  FILE* f = fopen((dataFolder + "\\CorvanService.pin").c_str(), "rb");
  // At most 100 characters are read, which fits the 128-byte buffer with its terminator.
  bool read = f && fscanf(f, "%100s", pin) == 1;
  if (f) fclose(f);
  if (!read) return false;
  m_pin = pin;
  // The folder's other services keep their keys; this address gets this one.
  std::string path = folder + "\\ServiceKeys.ini", section = "[127.0.0.1:" + std::to_string(m_port) + "]", kept;
  if (FILE* in = fopen(path.c_str(), "rb")) {
    char line[512];
    bool skip = false;
    while (fgets(line, sizeof line, in)) {
      std::string l(line);
      // A header line decides whether the lines that follow are skipped: this address's old
      // section and its header are dropped, and every other section is copied as it is.
      if (!l.empty() && l[0] == '[') skip = l.compare(0, section.size(), section) == 0;
      if (!skip) kept += l;
    }
    fclose(in);
  }
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  // A new or empty file starts with a comment line.
  if (kept.empty()) kept = "; The keys of the shared services these clients trust\r\n";
  bool written = fprintf(out, "%s%s\r\nkey=%s\r\n", kept.c_str(), section.c_str(), pin) > 0;
  // fclose is checked because a buffered write can first fail there.
  return fclose(out) == 0 && written;
}

void CServiceProcess::Kill() {
  if (!m_pi.hProcess) return;
  ::TerminateProcess(m_pi.hProcess, 9);
  ::WaitForSingleObject(m_pi.hProcess, 10000);
  if (m_pi.hThread) ::CloseHandle(m_pi.hThread);
  ::CloseHandle(m_pi.hProcess);
  m_pi = PROCESS_INFORMATION();
}

}  // namespace corvan
