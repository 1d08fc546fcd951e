// Two real Vesk.exe processes under Wine reach each other through the service
// program: each points its login dialog at the service, logs in, and sees
// the other come on line; when the service dies and comes back on the same
// data, both log in again by themselves.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CVeskClient.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace {

using corvan::CServiceProcess;
using corvan::CVeskClient;

const DWORD kWait = 30000;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Waits until the capture file holds what at least count times.
bool CaptureHas(const std::string& path, const std::string& what, size_t count = 1) {
  return testsupport::PumpUntil([&] { return CountOf(ReadAll(path), what) >= count; }, kWait);
}

// A pop-up of the process whose static text is text (the tray's notice).
HWND WaitForNotice(DWORD pid, const std::string& text) {
  return testsupport::WaitForProcessWindow(pid, [&](HWND h) {
    if (!::IsWindowVisible(h)) return false;
    for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (testsupport::GetText(c).find(text) != std::string::npos) return true;
    return false;
  }, kWait);
}

void RemoveFolder(const std::string& folder) {
  for (const char* name : {"CorvanService.db", "CorvanService.db-wal", "CorvanService.db-shm", "port.txt"})
    ::DeleteFileA((folder + "\\" + name).c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST(SharedService, TwoClientsSeeEachOtherAndComeBackAfterTheServiceRestarts) {
  std::string folder = testsupport::ProgramFolder();
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  std::string data = testoutput::Path("shared_service_data");
  ASSERT_FALSE(data.empty());
  RemoveFolder(data);
  std::string captureA = testoutput::Path("shared_client_10001.capture");
  std::string captureB = testoutput::Path("shared_client_10005.capture");
  ::DeleteFileA(captureA.c_str());
  ::DeleteFileA(captureB.c_str());

  CServiceProcess service;
  ASSERT_TRUE(service.Start(folder, data, 0, kWait));
  uint16_t port = service.Port();

  CVeskClient a, b;
  ASSERT_TRUE(a.Start(folder, captureA));
  ASSERT_TRUE(a.LogInThroughService("127.0.0.1", port, "10001", "demo", kWait));
  ASSERT_NE(a.WaitForPanel(kWait), nullptr) << "10001 did not log in";
  a.PlacePanel(true);
  EXPECT_EQ(a.StatusText(), "在线");
  // The password went to the core only, never into the capture or onto the wire.
  EXPECT_EQ(ReadAll(captureA).find("demo"), std::string::npos);

  ASSERT_TRUE(b.Start(folder, captureB));
  ASSERT_TRUE(b.LogInThroughService("127.0.0.1", port, "10005", "demo", kWait));
  ASSERT_NE(b.WaitForPanel(kWait), nullptr) << "10005 did not log in";
  b.PlacePanel(false);

  // Presence: 10001 is told that 小斯 came on line, and each client
  // announced its signature to the other one it saw come on line.
  HWND notice = WaitForNotice(a.Pid(), "小斯");
  EXPECT_NE(notice, nullptr);
  if (notice) testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_service_two_clients");
  EXPECT_TRUE(CaptureHas(captureA, "users=[10005]"));
  EXPECT_TRUE(CaptureHas(captureB, "users=[10001]"));

  // The service dies: both clients go off-line, and log in again by
  // themselves once it is back on the same data and port.
  service.Kill();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return a.StatusText() == "离线" && b.StatusText() == "离线"; }, kWait));
  ASSERT_TRUE(service.Start(folder, data, port, kWait));
  EXPECT_TRUE(CaptureHas(captureA, "1200 account=10001", 2));
  EXPECT_TRUE(CaptureHas(captureB, "1200 account=10005", 2));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return a.StatusText() == "在线" && b.StatusText() == "在线"; }, kWait));
  testsupport::SaveScreenshot(::GetDesktopWindow(), "shared_service_after_restart");

  b.Stop();
  a.Stop();
  service.Kill();
  ::DeleteFileA((folder + "\\Base.dat").c_str());
}

}  // namespace
