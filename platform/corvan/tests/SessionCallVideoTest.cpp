// The COM that a call's video takes for its capture graph on the thread that
// starts it: given back only on that thread, whichever thread stops the
// video, with the real "Kadrel.dll" (the session's port opened and closed;
// no camera or window needed).
#include <winsock2.h>
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "SessionCallVideo.h"

namespace {

using namespace corvan;

// The session with nothing to show: only its port and COM are looked at.
class CPortOnlyVideo : public CSessionCallVideo {
 public:
  explicit CPortOnlyVideo(const std::string& folder) : CSessionCallVideo(folder) {}
  ~CPortOnlyVideo() override { Stop(); }

 private:
  void StartStreams(void*, void*) override {}
};

// A thread of its own that runs what it is given, one at a time, and stays
// until the end of the test (as the core's delivery thread does).
class CWorker {
 public:
  CWorker() : m_thread([this] { Loop(); }) {}
  ~CWorker() {
    Run(nullptr);
    m_thread.join();
  }
  // Runs job there and waits for it; a null job ends the thread.
  void Run(std::function<void()> job) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_job = job ? job : [this] { m_end = true; };
    m_pending = true;
    m_changed.notify_all();
    m_changed.wait(guard, [this] { return !m_pending; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_end) {
      m_changed.wait(guard, [this] { return m_pending; });
      m_job();
      m_pending = false;
      m_changed.notify_all();
    }
  }
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::function<void()> m_job;
  bool m_pending = false;
  bool m_end = false;
  std::thread m_thread;
};

// Whether COM is initialised on the calling thread, left as it was.
bool ComInitialised() {
  const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(hr)) ::CoUninitialize();
  return hr != S_OK;  // S_FALSE: already in the MTA; RPC_E_CHANGED_MODE: in an STA
}

enum EApartment { NO_COM, SINGLE_THREADED, MULTITHREADED };

// The calling thread's apartment, left as it was.
EApartment Apartment() {
  const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(hr)) ::CoUninitialize();
  return hr == S_OK ? NO_COM : hr == S_FALSE ? SINGLE_THREADED : MULTITHREADED;
}

// The folder "Kadrel.dll" is loaded from beside the test.
std::string KadrelFolder() {
  HMODULE library = ::LoadLibraryA("Kadrel.dll");
  if (!library) return std::string();
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(library, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of("\\/"));
}

class SessionCallVideoCom : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = KadrelFolder();
    ASSERT_FALSE(folder.empty()) << "Kadrel.dll was not found";
  }
  std::string folder;
};

// The caller hangs up himself: the video started on the delivery thread
// stops on the window thread, whose own COM (an STA here) must stay.
TEST_F(SessionCallVideoCom, StopOnAnotherThreadLeavesItsComAlone) {
  ASSERT_EQ(S_OK, ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  CWorker delivery;
  CPortOnlyVideo video(folder);
  uint16_t port = 0;
  delivery.Run([&] { port = video.Start(nullptr, nullptr); });
  ASSERT_NE(0, port);
  video.Stop();
  EXPECT_EQ(S_FALSE, ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) << "the window thread lost its COM";
  ::CoUninitialize();
  ::CoUninitialize();
  // The delivery thread keeps one initialisation until the video starts and
  // stops there again; then it has none left, however often calls ran.
  for (int call = 0; call < 3; ++call) {
    delivery.Run([&] { port = video.Start(nullptr, nullptr); });
    ASSERT_NE(0, port);
    video.Stop();
  }
  delivery.Run([&] {
    port = video.Start(nullptr, nullptr);
    video.Stop();
  });
  ASSERT_NE(0, port);
  bool held = true;
  delivery.Run([&] { held = ComInitialised(); });
  EXPECT_FALSE(held) << "the delivery thread kept initialisations of COM";
}

// Started and stopped on one thread: COM is there while the video runs and
// given back after, and a thread already in an STA is left in it.
TEST_F(SessionCallVideoCom, SameThreadGivesBackOnlyItsOwn) {
  CWorker thread;
  bool during = false, after = true;
  thread.Run([&] {
    CPortOnlyVideo video(folder);
    ASSERT_NE(0, video.Start(nullptr, nullptr));
    during = ComInitialised();
    video.Stop();
    after = ComInitialised();
  });
  EXPECT_TRUE(during);
  EXPECT_FALSE(after);

  thread.Run([&] {
    ASSERT_EQ(S_OK, ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    CPortOnlyVideo video(folder);
    ASSERT_NE(0, video.Start(nullptr, nullptr));
    video.Stop();
    EXPECT_EQ(S_FALSE, ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) << "the STA was given back";
    ::CoUninitialize();
    ::CoUninitialize();
  });
}

// A callee accepts in his chat window: a window thread without COM takes
// a single-threaded apartment for the video, as the program's window thread
// has, and gives it back at the stop; a thread without windows takes the
// multithreaded one.
TEST_F(SessionCallVideoCom, AWindowThreadTakesASingleThreadedApartment) {
  const struct {
    bool window;
    EApartment during;
  } cases[] = {{true, SINGLE_THREADED}, {false, MULTITHREADED}};
  for (const auto& c : cases) {
    CWorker thread;
    EApartment during = NO_COM, after = MULTITHREADED;
    thread.Run([&] {
      HWND window = c.window ? ::CreateWindowExA(0, "STATIC", "chat", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                                 nullptr, nullptr)
                             : nullptr;
      ASSERT_EQ(c.window, window != nullptr);
      CPortOnlyVideo video(folder);
      ASSERT_NE(0, video.Start(nullptr, nullptr));
      during = Apartment();
      video.Stop();
      after = Apartment();
      if (window) ::DestroyWindow(window);
    });
    EXPECT_EQ(c.during, during) << (c.window ? "window thread" : "thread without windows");
    EXPECT_EQ(NO_COM, after) << (c.window ? "window thread" : "thread without windows");
  }
}

}  // namespace
