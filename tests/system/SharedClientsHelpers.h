// What the end-to-end tests of real clients through the service program
// share: reading a capture, removing the clients' local lists and the
// service's data of earlier runs, finding a client's chat window, and
// answering a client's open-file dialog.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ControlIds.h"
#include "CVeskClient.h"
#include "TestOutput.h"
#include "WindowDriver.h"

// The demo logins' sections of the service's settings, up to their keys
// (password "demo"); a test adds each one's name, face, groups and friends.
#define SHARED_LOGIN_10001 \
  "[account 10001]\n" \
  "password.salt=ada07407e54c685b\n" \
  "password.sha256=87e9258762f9e8db1190949fdcd47e417ebeb480ebcf4d8b6b1c24bffd444594\n"
#define SHARED_LOGIN_10005 \
  "[account 10005]\n" \
  "password.salt=1738dcbde7e599a9\n" \
  "password.sha256=9bc4bef86574c3b1abaa83ad4300471d4879296d25abf640cbc58c8d7db2f9e4\n"
#define SHARED_LOGIN_10006 \
  "[account 10006]\n" \
  "password.salt=5e1f0c9a7b3d2e48\n" \
  "password.sha256=897cfea4cd9ee6c1524049817c0ae22299d3955e4f00eea6cf6687998019bcdb\n"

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
  for (const char* name :
       {"CorvanService.db", "CorvanService.db-wal", "CorvanService.db-shm", "CorvanService.lock", "port.txt",
        "CorvanService.key", "CorvanService.pin"})
    ::DeleteFileA((folder + "\\" + name).c_str());
  ::RemoveDirectoryA(folder.c_str());
}

// What a run leaves: the program folder's base file, the clients' lists
// and stores, the service's data.
inline void RemoveRunData(const std::string& programFolder, const std::string& serviceData) {
  ::DeleteFileA((programFolder + "\\Base.dat").c_str());
  ::DeleteFileA((programFolder + "\\ServiceKeys.ini").c_str());
  RemoveLocalLists(programFolder);
  RemoveServiceData(serviceData);
}

inline HWND ChatWindow(const corvan::CVeskClient& client, const char* caption, DWORD timeoutMs) {
  return testsupport::WaitForProcessWindow(client.Pid(), [&](HWND h) {
    return ::IsWindowVisible(h) && testsupport::GetText(h) == caption;
  }, timeoutMs, client.Process());
}

// Waits for the client's open-file dialog of that title, types the path into
// its name box and presses OK; true once the dialog went.
// The first visible control with that id in the chat window whose dialog also
// holds a control with markerId (the chat window reuses some ids, so the
// marker says which page or row it belongs to); null: none.
inline HWND VisibleControlBeside(HWND chat, int id, int markerId) {
  struct tagFind {
    int id, marker;
    HWND found;
  } find = {id, markerId, nullptr};
  ::EnumChildWindows(chat, [](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* f = reinterpret_cast<tagFind*>(p);
    if (::GetDlgCtrlID(h) != f->id || !::IsWindowVisible(h)) return TRUE;
    if (!::GetDlgItem(::GetParent(h), f->marker)) return TRUE;
    f->found = h;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

inline bool AnswerOpenDialog(const corvan::CVeskClient& client, const std::string& title, const std::string& path,
                             DWORD timeoutMs) {
  HWND dialog = testsupport::WaitForProcessWindow(client.Pid(), [&](HWND h) {
    return ::IsWindowVisible(h) && testsupport::GetText(h) == title;
  }, timeoutMs, client.Process());
  if (!dialog) return false;
  // The name box: the combo box of the explorer-style dialog, or its edit.
  HWND name = ::GetDlgItem(dialog, testids::kFileDialogNameCombo);
  if (!name) name = ::GetDlgItem(dialog, testids::kFileDialogNameEdit);
  if (!name) return false;
  ::SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return testsupport::PumpUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, timeoutMs);
}

// A run's places: the program folder, the service's data folder (name +
// "_data" in the test's output) and its settings file (name + ".ini", written
// from text), cleared of what an earlier run left there. False when the
// test's output has no place.
inline bool PrepareRun(const std::string& name, const char* text, std::string& folder, std::string& data,
                       std::string& settings) {
  folder = testsupport::ProgramFolder();
  data = testoutput::Path(name + "_data");
  settings = testoutput::Path(name + ".ini");
  if (data.empty() || settings.empty()) return false;
  RemoveRunData(folder, data);
  std::ofstream out(settings, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

// Logs the client in through the service on port and puts its panel on the
// left or right; the panel, or null.
inline HWND LogInBeside(corvan::CVeskClient& client, uint16_t port, const char* account, bool left, DWORD timeoutMs) {
  if (!client.LogInThroughService("127.0.0.1", port, account, "demo", timeoutMs)) return nullptr;
  HWND panel = client.WaitForPanel(timeoutMs);
  if (panel) client.PlacePanel(left);
  return panel;
}

// The service program with the test's settings, 小维 (10001) and 小斯 (10005)
// logged in through it side by side, and 小维's chat window with 小斯 (on line,
// so first in his list) open. Each client's requests go to a capture file
// named after the run; launchers (when given) start the clients, as
// CVeskClient::StartThroughLauncher says.
class CTwoClientsTest : public ::testing::Test {
 protected:
  void OpenRun(const std::string& name, const char* settingsText, const std::string& launcherA = std::string(),
               const std::string& launcherB = std::string()) {
    ASSERT_TRUE(PrepareRun(name, settingsText, folder, data, settings));
    captureA = testoutput::Path(name + "_10001.capture");
    captureB = testoutput::Path(name + "_10005.capture");
    ASSERT_TRUE(service.Start(folder, data, 0, kWaitMs, settings));
    port = service.Port();
    ASSERT_TRUE(launcherA.empty() ? a.Start(folder, captureA) : a.StartThroughLauncher(folder, captureA, launcherA));
    panelA = LogInBeside(a, port, "10001", true, kWaitMs);
    ASSERT_NE(panelA, nullptr);
    ASSERT_TRUE(launcherB.empty() ? b.Start(folder, captureB) : b.StartThroughLauncher(folder, captureB, launcherB));
    ASSERT_NE(LogInBeside(b, port, "10005", false, kWaitMs), nullptr);
    chatA = a.OpenChatWithFirstFriend("\xD0\xA1\xCB\xB9 \xC1\xC4\xCC\xEC\xD6\xD0");  // 小斯 聊天中
    ASSERT_NE(chatA, nullptr) << "10001 could not open the chat with 10005";
  }
  void TearDown() override {
    a.Stop();
    b.Stop();
    service.Kill();
    RemoveRunData(folder, data);
  }

  static const DWORD kWaitMs = 30000;
  std::string folder, data, settings, captureA, captureB;
  corvan::CServiceProcess service;
  uint16_t port = 0;
  corvan::CVeskClient a, b;
  HWND panelA = nullptr, chatA = nullptr;
};

}  // namespace sharedtest
