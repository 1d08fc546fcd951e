#include "CMiradelHost.h"

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <ctime>
#include <new>

#include "KadrelVideo.h"  // WM_VIDEO_ARRIVED
#include "MiradelVideo.h"
#include "ModuleThread.h"

int ReadEncoderIndexSetting(const std::string& folder) {
  const std::string path = folder + "\\AudioVideo.ini";
  return static_cast<int>(GetPrivateProfileIntA("video", "EncoderIndex", 2, path.c_str()));
}

void* CMiradelHost::CapCreate(const VIDEO_CAPENC_PARAM& params, void* context, VIDEO_DATA_CALLBACK callback) {
  return VIDEO_CapDS_Create(params, context, callback, MIRADEL_ACCESS_STRING);
}

void CMiradelHost::CapDestroy(void*& capture) { VIDEO_CapDS_Destroy(capture); }

int CMiradelHost::CapSetParam(void* capture, const VIDEO_CAPENC_PARAM& params) {
  return VIDEO_CapDS_SetParam(capture, params);
}

void CMiradelHost::CapEnableDataCallback(void* capture, int enable) {
  VIDEO_CapDS_EnableDataCallback(capture, enable);
}

unsigned int CMiradelHost::CapGetInputCount(void* capture) { return VIDEO_CapDS_GetInputCount(capture); }

int CMiradelHost::CapSetInputIndex(void* capture, unsigned int index) {
  return VIDEO_CapDS_SetInputIndex(capture, index);
}

void CMiradelHost::CapEnableOverlayRender(void* capture, int enable) {
  VIDEO_CapDS_EnableOverlayRender(capture, enable);
}

void CMiradelHost::CapShowPropertyPage(void* capture, void* owner) {
  VIDEO_CapDS_ShowPropertyPage(capture, static_cast<HWND>(owner));
}

void* CMiradelHost::PictureTarget(EPictureStream stream, VIDEO_PICTURE_CALLBACK callback, void* context) {
  tagPictureTarget& target = m_pictureTargets[stream];
  target.callback = callback;
  target.context = context;
  return &target;
}

const CMiradelHost::tagPictureTarget* CMiradelHost::AsPictureTarget(void* window) const {
  for (const tagPictureTarget& target : m_pictureTargets)
    if (window == &target) return &target;
  return nullptr;
}

unsigned long CMiradelHost::RenderCreate(void* window) {
  if (const tagPictureTarget* target = AsPictureTarget(window))
    return VIDEO_Render_CreateForPictures(target->callback, target->context, MIRADEL_ACCESS_STRING);
  return VIDEO_Render_Create(static_cast<HWND>(window), MIRADEL_ACCESS_STRING);
}

void CMiradelHost::RenderDestroy(unsigned long render) { VIDEO_Render_Destroy(render); }

void CMiradelHost::RenderWrite(unsigned long render, unsigned char* packet, unsigned long length) {
  VIDEO_Render_Write(render, packet, length);
}

void CMiradelHost::RenderSetWindowPos(unsigned long render, const tagVideoRect& rect) {
  RECT r = {rect.left, rect.top, rect.right, rect.bottom};
  VIDEO_Render_SetWindowPos(render, r);
}

void CMiradelHost::RenderOnEraseBk(unsigned long render) { VIDEO_Render_OnEraseBk(render); }

void CMiradelHost::RenderEnableOverlay(int enable) { VIDEO_Render_EnableOverlay(enable); }

void CMiradelHost::PostArrivalNotice(void* window) {
  if (AsPictureTarget(window)) return;  // no window to tell
  PostMessageA(static_cast<HWND>(window), WM_VIDEO_ARRIVED, 0, 0);
}

uint32_t CMiradelHost::TickMs() { return GetTickCount(); }

uint32_t CMiradelHost::NowSeconds() { return static_cast<uint32_t>(time(nullptr)); }

// ---- threads ----

namespace {

std::atomic<bool> g_unloading{false};

class CWin32KadrelThread : public IKadrelThread {
 public:
  CWin32KadrelThread(void (*entry)(void*), void* argument, uint32_t exitCode)
      : m_entry(entry), m_argument(argument), m_exitCode(exitCode) {}
  // Never waits: the session waits through WaitExit first.
  ~CWin32KadrelThread() override {
    if (m_returned) CloseHandle(m_returned);
    if (m_began) CloseHandle(m_began);
  }

  enum EStart { STARTED, NOT_CREATED, CANCELLED };
  // The thread holds no reference to the library: the library stops its
  // threads when it is unloaded, which such a reference would prevent.
  // Returns once the thread runs the library's code. An unload can then
  // always stop it: a thread that has not yet begun cannot be stopped while
  // the unloading caller holds the loader lock it needs to begin, and ending
  // it then (TerminateThread) can kill Wine's own start of the thread midway,
  // which crashes the process.
  EStart Start() {
    m_returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_began = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_returned || !m_began) return NOT_CREATED;
    if (!m_thread.Start(&ThreadProc, this, CModuleThread::STOPPED_AT_UNLOAD)) return NOT_CREATED;
    if (WaitForSingleObject(m_began, kBeginWaitMs) == WAIT_OBJECT_0) return STARTED;
    int expected = kNotStarted;
    if (!m_state.compare_exchange_strong(expected, kCancelled)) return STARTED;  // began just now
    // Not begun in time (the caller may hold the loader lock). Whenever it
    // begins it returns at once: this object stays for it, and the library
    // stays loaded so that its code is still there.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&g_unloading), &self);
    return CANCELLED;
  }
  // Normally until the thread has ended, so that it runs none of the
  // library's code afterwards. At unload the caller holds the loader lock
  // that an ending thread needs: then until its entry function has returned.
  // No thread is ever killed.
  bool WaitExit(uint32_t ms) override {
    if (!g_unloading) return m_thread.WaitFor(ms);
    if (WaitForSingleObject(m_returned, ms) != WAIT_OBJECT_0) return false;
    // After setting the event the thread still runs a few of this library's
    // instructions on its way out; the library must not be unmapped under
    // them. Its exit proper may wait for the loader lock the unloading caller
    // holds, but by then it has left this library, so the wait is bounded.
    m_thread.WaitFor(kLeaveMs);
    return true;
  }
  bool IsCurrent() override { return m_thread.IsCurrent(); }

 private:
  static unsigned __stdcall ThreadProc(void* parameter) {
    auto* self = static_cast<CWin32KadrelThread*>(parameter);
    int expected = kNotStarted;
    if (!self->m_state.compare_exchange_strong(expected, kRunning)) return 0;  // given up by Start
    SetEvent(self->m_began);
    // The object may be deleted once the event is set: read first.
    const DWORD code = self->m_exitCode;
    HANDLE returned = self->m_returned;
    HANDLE keep = nullptr;
    DuplicateHandle(GetCurrentProcess(), returned, GetCurrentProcess(), &keep, 0, FALSE, DUPLICATE_SAME_ACCESS);
    // New encoder parameters reach Miradel from these threads, and a
    // changed input index re-routes the card's crossbar through COM.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    self->m_entry(self->m_argument);
    // At unload COM is left to the thread's end: leaving it may need the
    // loader lock that the unloading caller holds.
    if (com && !g_unloading) CoUninitialize();
    if (keep) {
      SetEvent(keep);
      CloseHandle(keep);
    }
    return code;
  }
  enum { kNotStarted, kRunning, kCancelled };
  static const DWORD kLeaveMs = 500;
  // A new thread begins within milliseconds, unless the loader lock is held
  // all along.
  static const DWORD kBeginWaitMs = 10000;
  std::atomic<int> m_state{kNotStarted};
  void (*m_entry)(void*);
  void* m_argument;
  uint32_t m_exitCode;
  CModuleThread m_thread;
  HANDLE m_returned = nullptr;
  HANDLE m_began = nullptr;
};

}  // namespace

void KadrelThreadsUnloading() { g_unloading = true; }

IKadrelThread* StartWin32KadrelThread(void (*entry)(void*), void* argument, uint32_t exitCode) {
  auto* thread = new (std::nothrow) CWin32KadrelThread(entry, argument, exitCode);
  if (!thread) return nullptr;
  switch (thread->Start()) {
    case CWin32KadrelThread::STARTED:
      return thread;
    case CWin32KadrelThread::NOT_CREATED:
      delete thread;
      return nullptr;
    case CWin32KadrelThread::CANCELLED:
      return nullptr;  // kept for the thread, which returns as soon as it begins
  }
  return nullptr;
}
