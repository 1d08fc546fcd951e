// The event queue: notices from another thread are dispatched on the window's
// thread in order, one per wake-up; thrown texts are reported and the next
// notice still runs; pending notices are never deleted by the queue.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CMsgQueue.h"
#include "CoreTestDoubles.h"

namespace {

CMsgQueue* g_queue = nullptr;
int g_wakeUps = 0;

LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CORE_NOTICE) {
    ++g_wakeUps;
    g_queue->DealMsg();
    return 0;
  }
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// Runs the thread's message loop until cond() holds or 5 s pass.
template <class F>
bool PumpUntil(F cond) {
  const DWORD start = GetTickCount();
  MSG msg;
  for (;;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (cond()) return true;
    if (GetTickCount() - start > 5000) return false;
    Sleep(5);
  }
}

// Runs the loop until no message is left: what was posted has been handled.
void PumpPosted() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Throws the thrown text when told a status code.
class ThrowingController : public RecordingController {
 public:
  bool OnStatusCode(uint32_t code) override {
    if (code == 1402) throw "boom";
    return RecordingController::OnStatusCode(code);
  }
};

std::vector<std::string> g_boxes;
int RecordBox(const char* text, const char* caption) {
  g_boxes.push_back(std::string(caption) + "|" + text);
  return IDOK;
}

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VeskQueueTest";
    RegisterClassA(&wc);
    hWnd = CreateWindowA("VeskQueueTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    queue = new CMsgQueue;
    g_queue = queue;
    g_wakeUps = 0;
    g_boxes.clear();
    queue->SetUserEventSink(&controller);
    queue->SetBoxFunction(RecordBox);
  }
  void TearDown() override {
    delete queue;
    g_queue = nullptr;
    DestroyWindow(hWnd);
  }
  static _STRU_STATUS_CODE_RS* Code(int code) {
    auto* r = new _STRU_STATUS_CODE_RS;
    r->nCode = code;
    return r;
  }
  HWND hWnd = nullptr;
  CMsgQueue* queue = nullptr;
  ThrowingController controller;
};

TEST_F(Queue, NoticesFromAnotherThreadAreDispatchedInOrderOnePerWakeUp) {
  queue->SetHwnd(hWnd);
  std::vector<_STRU_STATUS_CODE_RS*> notices = {Code(1401), Code(1400), Code(1403)};
  std::thread core([&] {
    for (auto* n : notices) EXPECT_NE(queue->OnCoreMsg(0, n), 0);
  });
  core.join();
  EXPECT_TRUE(PumpUntil([] { return g_wakeUps == 3; }));
  EXPECT_EQ(controller.Received(), (std::vector<std::string>{"OnStatusCode 1401", "OnStatusCode 1400", "OnStatusCode 1403"}));
  for (auto* n : notices) {
    EXPECT_EQ(n->nValid, 1);  // the queue never deletes a notice
    delete n;
  }
}

TEST_F(Queue, UnknownNumbersAreTakenAndDropped) {
  queue->SetHwnd(hWnd);
  _STRU_BASE unknown;
  unknown.nCommand = 9999;
  _STRU_STATUS_CODE_RS after;
  after.nCode = 1401;
  queue->OnCoreMsg(0, &unknown);
  queue->OnCoreMsg(0, &after);
  PumpUntil([&] { return queue->PendingCount() == 0; });
  EXPECT_EQ(queue->PendingCount(), 0u);
  EXPECT_EQ(controller.Received(), std::vector<std::string>{"OnStatusCode 1401"});
  queue->DealMsg();  // a wake-up with nothing queued does nothing
}

TEST_F(Queue, AThrownTextIsReportedAndTheNextNoticeStillRuns) {
  queue->SetHwnd(hWnd);
  _STRU_STATUS_CODE_RS throws, next;
  throws.nCode = 1402;
  next.nCode = 1403;
  queue->OnCoreMsg(0, &throws);
  queue->OnCoreMsg(0, &next);
  PumpUntil([&] { return !controller.Received().empty(); });
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "异常报告|DealMsg()异常:boom");
  EXPECT_EQ(controller.Received(), std::vector<std::string>{"OnStatusCode 1403"});
}

TEST_F(Queue, NoticesBeforeTheWindowWaitAndPendingOnesSurviveShutDown) {
  _STRU_STATUS_CODE_RS early, late;
  early.nCode = 1401;
  late.nCode = 1403;
  EXPECT_EQ(queue->OnCoreMsg(0, &early), 0);  // no window yet: nothing posted
  PumpPosted();
  EXPECT_TRUE(controller.Received().empty());
  queue->SetHwnd(hWnd);
  PumpUntil([&] { return !controller.Received().empty(); });
  EXPECT_EQ(controller.Received(), std::vector<std::string>{"OnStatusCode 1401"});
  // Closing while a notice is queued drops it without deleting it.
  queue->OnCoreMsg(0, &late);
  delete queue;
  queue = nullptr;
  g_queue = nullptr;
  MSG msg;
  while (PeekMessageA(&msg, hWnd, WM_CORE_NOTICE, WM_CORE_NOTICE, PM_REMOVE)) {
  }
  EXPECT_EQ(late.nValid, 1);
  EXPECT_EQ(late.nCode, 1403);
}

}  // namespace
