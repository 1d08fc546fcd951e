// The far end of the two-process test: a second program with its own
// Kadrel.dll session. It captures the test camera, sends to the relay port
// given on its command line, draws what arrives in its receive window, and
// keeps running until the parent's event is set (bounded). Exit code 0 when
// the peer's video was drawn, 2 when it was not, 3 on a start-up failure.
// Usage: kadrel_peer <relay port> <event name> <window x> <window y>
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "KadrelVideo.h"
#include "KadrelVideoCheck.h"
#include "WindowDriver.h"

int main(int argc, char** argv) {
  if (argc < 5) return 3;
  const unsigned short relay = static_cast<unsigned short>(atoi(argv[1]));
  HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
  const int x = atoi(argv[3]), y = atoi(argv[4]);
  if (!relay || !done || FAILED(CoInitialize(nullptr))) return 3;

  VIDEO_CAPENC_PARAM p;
  VIDEO_GetLocalVideoParam(p);
  p.nDeviceIndex = ktest::CameraIndex();
  if (p.nDeviceIndex < 0) return 3;
  VIDEO_SetLocalParam(p);
  HWND preview = ktest::MakeVideoWindow(x + 330, y);
  HWND received = ktest::MakeVideoWindow(x, y);
  const unsigned int port = VIDEO_InitRTP(22000);
  if (!port || !VIDEO_StartCapture(preview) || !VIDEO_SendVideo(ktest::kLoopback, relay, 0) ||
      !VIDEO_StartReceiveVideo(received))
    return 3;
  VIDEO_SetReceiveViewRect(CRect(0, 0, 320, 240));
  printf("peer: port %u\n", port);
  fflush(stdout);

  const bool drawn = ktest::WaitForBars(received, 40000) && ktest::WaitForMovement(received, 5000);
  printf("peer: video %s, %d notices\n", drawn ? "drawn" : "not drawn", static_cast<int>(ktest::ArrivalNotices(preview)));
  fflush(stdout);
  if (drawn) testsupport::SaveScreenshot(received, "kadrel-two-process-peer");
  // Keep sending until the parent has seen this side's video too.
  testsupport::PumpUntil([&] { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; }, 40000);

  ktest::EndCall(preview, received);
  CoUninitialize();
  return drawn ? 0 : 2;
}
