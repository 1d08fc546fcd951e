#include <gtest/gtest.h>
#include <windows.h>
#include <dsound.h>

#include <objbase.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "CallbackRecorder.h"
#include "DsDeviceSupport.h"
#include "SonvelAudio.h"

namespace {
const int kDirectSound = 1, kWave = 0;

struct tagEnumerated {
  bool primarySeen = false;
  std::vector<std::string> named;
};

BOOL CALLBACK OnEnumerated(LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) {
  tagEnumerated* e = static_cast<tagEnumerated*>(context);
  if (!guid)
    e->primarySeen = true;
  else
    e->named.push_back(description ? description : "");
  return TRUE;
}

// How long a wait for devices' calls may take: on a busy machine Wine's
// sound threads wait for the processor, and a capture buffer that does not
// start is made anew after a second. The wait ends as soon as the calls
// have come.
const DWORD kCallsMs = 15000;

// Waits until the recorder has seen at least n capture and n play calls;
// a failure says how many each side had.
::testing::AssertionResult WaitForCalls(CallbackRecorder& r, int n, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const int captured = r.CaptureCalls(), played = r.PlayCalls();
    if (captured >= n && played >= n) return ::testing::AssertionSuccess();
    if (GetTickCount() - start >= timeoutMs)
      return ::testing::AssertionFailure() << "after " << timeoutMs << " ms: " << captured << " capture and " << played
                                           << " play calls (" << n << " of each wanted)";
    Sleep(20);
  }
}

// The recorders belong to the fixture: they must outlive the engine, which
// TearDown releases after the test body has ended.
class EngineTest : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { TZAUDIO_Release(); }
  CallbackRecorder r, other, first, second;
  bool StartBoth(CallbackRecorder& r, int device = -1) {
    return TZAUDIO_StartPlay(device, &r, &CallbackRecorder::OnPlay, TZAUDIO_PLAY_ACCESS) == 1 &&
           TZAUDIO_StartCapture(device, &r, &CallbackRecorder::OnCapture, TZAUDIO_CAPTURE_ACCESS) == 1;
  }
};

std::string EngineName(const ::testing::TestParamInfo<int>& info) {
  return info.param == kDirectSound ? "DirectSound" : "Wave";
}
}  // namespace

// The DirectSound playback's next frame goes one block after the last one
// while that place is free, else two blocks ahead of the write cursor;
// never where the cursor has played and the thread has still to read back
// (it would be read back as played although nobody heard it). A buffer of
// 30 blocks of 640 bytes.
TEST(DirectSoundPlayback, WritesTheNextFrameOnlyWhereNothingWasPlayed) {
  const DWORD block = 640, size = 30 * block;
  struct {
    const char* name;
    DWORD next;
    bool written;
    DWORD writeCursor, readBack, expected;
  } cases[] = {
      {"first frame", 0, false, 320, 0, 1280},
      {"steady", 1920, true, 960, 640, 1920},
      {"a late thread: the place was played and not read back", 1920, true, 3520, 640, 4480},
      {"the place is being played", 1920, true, 2000, 1280, 3200},
      {"free across the buffer's end", 18560, true, 18000, 17920, 18560},
      {"two blocks ahead wraps", 0, true, 18500, 17920, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, NextWriteOffset(c.next, c.written, c.writeCursor, c.readBack, block, size)) << c.name;
}

// The DirectSound lists hold every enumerated device but the primary entry;
// an index outside the list has no name and opens the default device.
TEST(DirectSoundDeviceLists, SkipThePrimaryEntryAndDefaultOutsideTheList) {
  tagEnumerated capture, playback;
  DirectSoundCaptureEnumerateA(&OnEnumerated, &capture);
  DirectSoundEnumerateA(&OnEnumerated, &playback);
  ASSERT_TRUE(capture.primarySeen);
  ASSERT_TRUE(playback.primarySeen);
  ASSERT_FALSE(capture.named.empty()) << "the loopback offers no capture device";

  ASSERT_EQ(1, TZAUDIO_Init(kDirectSound, 16000));
  ASSERT_EQ(static_cast<int>(capture.named.size()), TZAUDIO_GetCapDevicesCount());
  ASSERT_EQ(static_cast<int>(playback.named.size()), TZAUDIO_GetPlayDevicesCount());
  char name[256];
  for (size_t i = 0; i < capture.named.size(); ++i) {
    const int length = TZAUDIO_GetCapDeviceName(static_cast<int>(i), name, sizeof(name));
    EXPECT_EQ(capture.named[i], std::string(name, length > 0 ? length : 0));
  }
  for (size_t i = 0; i < playback.named.size(); ++i) {
    const int length = TZAUDIO_GetPlayDeviceName(static_cast<int>(i), name, sizeof(name));
    EXPECT_EQ(playback.named[i], std::string(name, length > 0 ? length : 0));
  }
  // A name exactly as long as the buffer does not fit with its terminator.
  const int length = static_cast<int>(capture.named[0].size());
  EXPECT_EQ(0, TZAUDIO_GetCapDeviceName(0, name, length));
  EXPECT_EQ(length, TZAUDIO_GetCapDeviceName(0, name, length + 1));
  EXPECT_EQ(0, TZAUDIO_GetCapDeviceName(10, name, sizeof(name)));
  EXPECT_EQ(0, TZAUDIO_GetPlayDeviceName(-1, name, sizeof(name)));

  CallbackRecorder r;
  ReleaseEngineOnExit release;
  ASSERT_TRUE(TZAUDIO_StartPlay(57, &r, &CallbackRecorder::OnPlay, TZAUDIO_PLAY_ACCESS) == 1);
  ASSERT_TRUE(TZAUDIO_StartCapture(57, &r, &CallbackRecorder::OnCapture, TZAUDIO_CAPTURE_ACCESS) == 1);
  EXPECT_TRUE(WaitForCalls(r, 10, kCallsMs));
  TZAUDIO_Release();
}

TEST(WaveDeviceLists, NameEveryWaveDevice) {
  ASSERT_EQ(1, TZAUDIO_Init(kWave, 16000));
  ASSERT_EQ(static_cast<int>(waveInGetNumDevs()), TZAUDIO_GetCapDevicesCount());
  ASSERT_EQ(static_cast<int>(waveOutGetNumDevs()), TZAUDIO_GetPlayDevicesCount());
  ASSERT_GT(TZAUDIO_GetCapDevicesCount(), 0);
  char name[64];
  WAVEINCAPSA in = {};
  ASSERT_EQ(MMSYSERR_NOERROR, waveInGetDevCapsA(0, &in, sizeof(in)));
  const int length = TZAUDIO_GetCapDeviceName(0, name, sizeof(name));
  EXPECT_STREQ(in.szPname, name);
  EXPECT_EQ(0, TZAUDIO_GetCapDeviceName(0, name, length));
  EXPECT_EQ(0, TZAUDIO_GetCapDeviceName(TZAUDIO_GetCapDevicesCount(), name, sizeof(name)));
  EXPECT_EQ(0, TZAUDIO_GetPlayDeviceName(-2, name, sizeof(name)));
  // A wave device that does not exist cannot be opened.
  CallbackRecorder r;
  ReleaseEngineOnExit release;
  EXPECT_EQ(0, TZAUDIO_StartCapture(57, &r, &CallbackRecorder::OnCapture, TZAUDIO_CAPTURE_ACCESS));
  EXPECT_EQ(0, TZAUDIO_StartPlay(57, &r, &CallbackRecorder::OnPlay, TZAUDIO_PLAY_ACCESS));
  TZAUDIO_Release();
}

// A wrong access string is refused at once and leaves running devices alone.
// (What a refused start would have called is told by the devices' own pace:
// the recorder of a good start counts frames meanwhile.)
TEST_P(EngineTest, WrongAccessStringsAreRefused) {
  ASSERT_EQ(1, TZAUDIO_Init(GetParam(), 16000));
  const char* wrong[] = {nullptr, "", TZAUDIO_PLAY_ACCESS, "Sonvel-Capture-2"};
  for (const char* access : wrong)
    EXPECT_EQ(0, TZAUDIO_StartCapture(-1, &first, &CallbackRecorder::OnCapture, access));
  EXPECT_EQ(0, TZAUDIO_StartPlay(-1, &first, &CallbackRecorder::OnPlay, TZAUDIO_CAPTURE_ACCESS));
  EXPECT_EQ(0, TZAUDIO_StartPlay(-1, &first, &CallbackRecorder::OnPlay, nullptr));

  ASSERT_TRUE(StartBoth(r));
  ASSERT_TRUE(WaitForCalls(r, 5, kCallsMs));
  EXPECT_EQ(0, first.CaptureCalls());
  EXPECT_EQ(0, first.PlayCalls());
  EXPECT_EQ(0, TZAUDIO_StartCapture(-1, &other, &CallbackRecorder::OnCapture, "wrong"));
  EXPECT_EQ(0, TZAUDIO_StartPlay(-1, &other, &CallbackRecorder::OnPlay, "wrong"));
  const int captured = r.CaptureCalls(), played = r.PlayCalls();
  EXPECT_TRUE(WaitForCalls(r, std::max(captured, played) + 5, kCallsMs)) << "the running devices went on";
  EXPECT_EQ(0, other.CaptureCalls());
  EXPECT_EQ(0, other.PlayCalls());
}

// Init while devices run stops and destroys the first engine before the
// second exists; Release with devices running stops them too.
TEST_P(EngineTest, InitTwiceAndReleaseStopRunningDevices) {
  ASSERT_EQ(1, TZAUDIO_Init(GetParam(), 16000));
  ASSERT_TRUE(StartBoth(first));
  ASSERT_TRUE(WaitForCalls(first, 5, kCallsMs));
  ASSERT_EQ(1, TZAUDIO_Init(GetParam(), 16000));
  const int captured = first.CaptureCalls(), played = first.PlayCalls();
  // While the second engine's devices run 5 frames, the first's stay still.
  ASSERT_TRUE(StartBoth(second));
  ASSERT_TRUE(WaitForCalls(second, 5, kCallsMs));
  EXPECT_EQ(captured, first.CaptureCalls());
  EXPECT_EQ(played, first.PlayCalls());

  EXPECT_EQ(1, TZAUDIO_Release());
  const int capturedAfter = second.CaptureCalls(), playedAfter = second.PlayCalls();
  EXPECT_EQ(0, TZAUDIO_StartCapture(-1, &second, &CallbackRecorder::OnCapture, TZAUDIO_CAPTURE_ACCESS));
  // Likewise after the release: another engine's 5 frames.
  ASSERT_EQ(1, TZAUDIO_Init(GetParam(), 16000));
  ASSERT_TRUE(StartBoth(r));
  ASSERT_TRUE(WaitForCalls(r, 5, kCallsMs));
  EXPECT_EQ(capturedAfter, second.CaptureCalls());
  EXPECT_EQ(playedAfter, second.PlayCalls());
}

// The pace at which the device asks: the median, over every run of five
// successive calls from `from` on, of the run's time per call. On a busy
// machine Wine's sound threads wait for the processor and then hand in
// the frames they owe in a burst, so single intervals are 0 ms and then
// 100 ms; five calls span a burst and its wait. Where the machine starves
// the device itself (the sound server fills the gap), a run holding the
// gap is slow, but the median follows the runs where it was not.
double MedianPace(const std::vector<DWORD>& times, DWORD from) {
  const size_t kRun = 5;
  std::vector<DWORD> after;
  for (DWORD t : times)
    if (t - from < 0x80000000u) after.push_back(t);
  std::vector<double> paces;
  for (size_t i = 0; i + kRun < after.size(); ++i) paces.push_back((after[i + kRun] - after[i]) / double(kRun));
  if (paces.empty()) return 0.0;
  std::sort(paces.begin(), paces.end());
  return paces[paces.size() / 2];
}

// Full duplex: 640-byte frames reach the capture callback and the play
// callback is asked for them every 20 ms: the median pace over 100 calls
// of each once the devices run (two seconds on a quiet machine, longer
// where the machine leaves Wine's threads less of the processor). A
// device asking once per wake-up instead of once per 20-ms block played
// falls behind that pace; frames that a late thread hands in may come
// in a burst, but never more than one per 20 ms since the start (and the
// few buffers a device queues ahead).
TEST_P(EngineTest, FramesOf20MsFlowBothWays) {
  const int kCalls = 100;
  ASSERT_EQ(1, TZAUDIO_Init(GetParam(), 16000));
  const DWORD started = timeGetTime();
  ASSERT_TRUE(StartBoth(r));
  ASSERT_TRUE(WaitForCalls(r, 10, kCallsMs));
  const DWORD from = timeGetTime();
  const int capturedBefore = r.CaptureCalls(), playedBefore = r.PlayCalls();
  for (DWORD start = GetTickCount(); GetTickCount() - start < kCallsMs;) {
    if (r.CaptureCalls() - capturedBefore > kCalls && r.PlayCalls() - playedBefore > kCalls) break;
    Sleep(20);
  }
  TZAUDIO_StopCapture();
  TZAUDIO_StopPlay();
  const DWORD to = timeGetTime();
  const int captured = r.CaptureCallsBetween(from, to), played = r.PlayCallsBetween(from, to);
  const double capturePace = MedianPace(r.CaptureTimes(), from), playPace = MedianPace(r.PlayTimes(), from);
  std::printf("%s engine: %d capture and %d play calls in %lu ms, every %.1f and %.1f ms (medians of 5-call runs)\n",
              GetParam() == kDirectSound ? "DirectSound" : "wave", captured, played,
              static_cast<unsigned long>(to - from), capturePace, playPace);
  EXPECT_NEAR(20.0, capturePace, 10.0);
  EXPECT_NEAR(20.0, playPace, 10.0);
  const int framesSinceStart = static_cast<int>(to - started) / 20 + 10;
  EXPECT_LE(r.CaptureCallsBetween(started, to + 1), framesSinceStart);
  EXPECT_LE(r.PlayCallsBetween(started, to + 1), framesSinceStart);
  for (int size : r.CaptureSizes()) ASSERT_EQ(640, size);
  for (int size : r.PlaySizes()) ASSERT_EQ(640, size);
}

// COM is used in balance on each thread: a thread that started the devices
// has no COM left once another thread has released them, and a thread in
// the multithreaded apartment (where CoInitialize is refused) still starts
// its devices and keeps its apartment.
TEST(DirectSoundEngine, LeavesEachThreadsComAsItWas) {
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE released = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CallbackRecorder r, mta;
  ReleaseEngineOnExit release;
  bool startedOnThread = false;
  HRESULT afterwards = E_FAIL;
  ASSERT_EQ(1, TZAUDIO_Init(kDirectSound, 16000));
  std::thread starter([&] {
    startedOnThread = TZAUDIO_StartPlay(-1, &r, &CallbackRecorder::OnPlay, TZAUDIO_PLAY_ACCESS) == 1 &&
                      TZAUDIO_StartCapture(-1, &r, &CallbackRecorder::OnCapture, TZAUDIO_CAPTURE_ACCESS) == 1;
    SetEvent(started);
    WaitForSingleObject(released, 10000);
    afterwards = CoInitialize(nullptr);
    if (SUCCEEDED(afterwards)) CoUninitialize();
  });
  WaitForSingleObject(started, 10000);
  EXPECT_TRUE(startedOnThread);
  EXPECT_TRUE(WaitForCalls(r, 5, kCallsMs));
  TZAUDIO_Release();
  SetEvent(released);
  starter.join();
  EXPECT_EQ(S_OK, afterwards) << "COM was left initialised on the starting thread";

  bool startedInMta = false;
  HRESULT apartment = E_FAIL;
  std::thread multithreaded([&] {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
    TZAUDIO_Init(kDirectSound, 16000);
    startedInMta = TZAUDIO_StartPlay(-1, &mta, &CallbackRecorder::OnPlay, TZAUDIO_PLAY_ACCESS) == 1 &&
                   TZAUDIO_StartCapture(-1, &mta, &CallbackRecorder::OnCapture, TZAUDIO_CAPTURE_ACCESS) == 1;
    WaitForCalls(mta, 5, kCallsMs);
    TZAUDIO_Release();
    apartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // S_FALSE: still in it
    if (SUCCEEDED(apartment)) CoUninitialize();
    CoUninitialize();
  });
  multithreaded.join();
  EXPECT_TRUE(startedInMta);
  EXPECT_GE(mta.CaptureCalls(), 5);
  EXPECT_EQ(S_FALSE, apartment);
  CloseHandle(started);
  CloseHandle(released);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::Values(kDirectSound, kWave), EngineName);
