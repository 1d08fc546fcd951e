// Two programs, each with its own Kadrel.dll session and the test camera,
// exchange live video on 127.0.0.1 through a relay that loses 1 % of the
// datagrams both ways: each side draws the other's colour bars in its
// receive window.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <string>

#include "KadrelVideo.h"
#include "KadrelVideoCheck.h"
#include "ProgramStart.h"
#include "WindowDriver.h"

namespace {

std::string PeerProgram() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\')) + "\\kadrel_peer.exe";
}

TEST(KadrelTwoProcesses, LiveVideoBothWaysThroughALossyRelay) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  VIDEO_CAPENC_PARAM p;
  VIDEO_GetLocalVideoParam(p);
  p.nDeviceIndex = ktest::CameraIndex();
  ASSERT_GE(p.nDeviceIndex, 0) << "the test camera is not registered";
  VIDEO_SetLocalParam(p);
  HWND preview = ktest::MakeVideoWindow(330, 760);
  HWND received = ktest::MakeVideoWindow(0, 760);
  const unsigned int port = VIDEO_InitRTP(23000);
  ASSERT_NE(0u, port);

  ktest::CLossyRelay relay;
  ASSERT_TRUE(relay.Start(static_cast<uint16_t>(port), 10, 20261214));
  ASSERT_EQ(1, VIDEO_StartCapture(preview));
  ASSERT_EQ(1, VIDEO_SendVideo(ktest::kLoopback, relay.Port(), 0));
  ASSERT_EQ(1, VIDEO_StartReceiveVideo(received));
  VIDEO_SetReceiveViewRect(CRect(0, 0, 320, 240));

  const std::string event = "KadrelPeerDone-" + std::to_string(GetCurrentProcessId());
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
  ASSERT_NE(nullptr, done);
  std::string command = "\"" + PeerProgram() + "\" " + std::to_string(relay.Port()) + " " + event + " 660 760";
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(testsupport::StartProgram(command, std::string(), pi));

  EXPECT_TRUE(ktest::WaitForBars(received, 40000)) << ktest::DistinctBars(received);
  // The relay drops by a seeded sequence, so its first loss comes after a
  // fixed number of datagrams, which a fast run may not have reached yet
  // when the bars show: the call goes on until it has, and the picture must
  // still move after it.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return relay.Dropped() > 0; }, 30000))
      << relay.Forwarded() << " datagrams forwarded, none lost";
  EXPECT_TRUE(ktest::WaitForMovement(received, 5000)) << "the peer's picture is frozen";
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ktest::ArrivalNotices(preview) >= 1; }, 5000));
  testsupport::SaveScreenshot(received, "kadrel-two-process-received");
  SetEvent(done);
  DWORD exitCode = 99;
  EXPECT_TRUE(testsupport::PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 60000));
  GetExitCodeProcess(pi.hProcess, &exitCode);
  EXPECT_EQ(0u, exitCode) << "the peer did not draw this side's video (2) or did not start (3)";
  if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(done);

  // Both ways lost datagrams and video still got through. The loss is 1 % of
  // however many datagrams a fast or slow run carried: allow a few beyond it.
  const long total = relay.Forwarded() + relay.Dropped();
  EXPECT_GT(relay.Dropped(), 0);
  EXPECT_LE(relay.Dropped(), total / 20 + 3) << total << " datagrams";
  relay.Stop();
  ktest::EndCall(preview, received);
  CoUninitialize();
}

}  // namespace
