// What the end-to-end tests of real clients through the service program
// share: reading a capture, removing the clients' local lists and the
// service's data of earlier runs, finding a client's chat window, and
// answering a client's open-file dialog.
#pragma once

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CVeskClient.h"
#include "WindowDriver.h"

namespace sharedtest {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The clients' local friend lists and message stores of earlier runs.
inline void RemoveLocalLists(const std::string& folder) {
  for (const char* account : {"10001", "10005"})
    for (const char* name : {"LocalUsers.dat", "History.db", "History.db-wal", "History.db-shm", "Config.xml"})
      ::DeleteFileA((folder + "\\Users\\" + account + "\\" + name).c_str());
}

inline void RemoveServiceData(const std::string& folder) {
  for (const char* name : {"CorvanService.db", "CorvanService.db-wal", "CorvanService.db-shm", "port.txt"})
    ::DeleteFileA((folder + "\\" + name).c_str());
  ::RemoveDirectoryA(folder.c_str());
}

inline HWND ChatWindow(const corvan::CVeskClient& client, const char* caption, DWORD timeoutMs) {
  return testsupport::WaitForProcessWindow(client.Pid(), [&](HWND h) {
    return ::IsWindowVisible(h) && testsupport::GetText(h) == caption;
  }, timeoutMs, client.Process());
}

// Waits for the client's open-file dialog of that title, types the path into
// its name box and presses OK; true once the dialog went.
inline bool AnswerOpenDialog(const corvan::CVeskClient& client, const std::string& title, const std::string& path,
                             DWORD timeoutMs) {
  HWND dialog = testsupport::WaitForProcessWindow(client.Pid(), [&](HWND h) {
    return ::IsWindowVisible(h) && testsupport::GetText(h) == title;
  }, timeoutMs, client.Process());
  if (!dialog) return false;
  // The name box: the combo box of the explorer-style dialog, or its edit.
  HWND name = ::GetDlgItem(dialog, 1148);
  if (!name) name = ::GetDlgItem(dialog, 1152);
  if (!name) return false;
  ::SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return testsupport::PumpUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, timeoutMs);
}

}  // namespace sharedtest
