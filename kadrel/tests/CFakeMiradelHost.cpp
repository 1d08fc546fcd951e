/*
 * Provides a test host that mimics Miradel's capture and render calls and the library's clock and
 * threads, and records what the session does with them. One capture at a time is live: Deliver
 * plays Miradel's capture worker, calling the session's data callback under that capture's encoder
 * lock, and CapDestroy takes the same lock, so a destroy waits for a delivery in progress. A
 * thread-local flag marks the delivering thread, so CapSetParam can count and refuse calls made
 * from inside the callback. Render channels live in a map under m_mutex; their written packets,
 * window positions and erasures stay readable after destroy, and WaitPackets lets a test block
 * until enough writes arrive.
 */
#include "CFakeMiradelHost.h"

#include "StdKadrelThread.h"

#include <chrono>
#include <ctime>

namespace {
// Per thread, so only a call made on the thread that is inside Deliver's callback sees it set.
thread_local bool t_inCallback = false;
}

void CFakeMiradelHost::HoldClock(uint32_t tickMs, uint32_t seconds) {
  m_tick = tickMs;
  m_seconds = seconds;
  m_clockHeld = true;
}

void CFakeMiradelHost::AdvanceClock(uint32_t ms) {
  uint32_t before = m_tick.fetch_add(ms);
  // Carries the milliseconds into whole seconds: at tick 1900, advancing 250 gives (900 + 250) /
  // 1000 = 1 second added.
  m_seconds += (before % 1000 + ms) / 1000;
}

uint32_t CFakeMiradelHost::TickMs() {
  // A held clock returns only what HoldClock and AdvanceClock set; otherwise the steady clock's
  // milliseconds, cut to 32 bits.
  if (m_clockHeld) return m_tick;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

uint32_t CFakeMiradelHost::NowSeconds() {
  if (m_clockHeld) return m_seconds;
  return static_cast<uint32_t>(std::time(nullptr));
}

IKadrelThread* CFakeMiradelHost::StartThread(void (*entry)(void*), void* argument, uint32_t) {
  return StartStdKadrelThread(entry, argument);
}

bool CFakeMiradelHost::Deliver(const std::vector<uint8_t>& frame, bool key) {
  // The encoder lock is taken before the capture can be unlisted: a destroy
  // then waits for this delivery instead of freeing the capture under it, as
  // Miradel's worker belongs to its capture.
  std::unique_lock<std::mutex> guard(m_mutex);
  tagCapture* capture = m_capture;
  if (!capture) return false;
  std::lock_guard<std::mutex> encoder(capture->encoderLock);
  // m_mutex is released before the callback runs, so host calls from inside it that take m_mutex
  // do not block on this delivery.
  guard.unlock();
  // Returns false with no call when CapEnableDataCallback switched data off, as a session stopping
  // its capture does.
  if (!capture->dataEnabled || !capture->callback) return false;
  t_inCallback = true;
  capture->callback(capture->context, const_cast<unsigned char*>(frame.data()),
                    static_cast<unsigned long>(frame.size()), key ? 1 : 0);
  t_inCallback = false;
  return true;
}

void* CFakeMiradelHost::CapCreate(const VIDEO_CAPENC_PARAM& params, void* context, VIDEO_DATA_CALLBACK callback) {
  if (refuseCapture) return nullptr;
  tagCapture* capture = new tagCapture;
  capture->params = params;
  capture->context = context;
  capture->callback = callback;
  std::lock_guard<std::mutex> guard(m_mutex);
  // The newest capture becomes the one Deliver feeds; m_created counts every capture made.
  m_capture = capture;
  m_lastCreate = params;
  ++m_created;
  return capture;
}

void CFakeMiradelHost::CapDestroy(void*& handle) {
  if (!handle) return;
  auto* capture = static_cast<tagCapture*>(handle);
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_capture == capture) m_capture = nullptr;
  }
  // Like Miradel's Stop: waits for the worker to leave the callback.
  { std::lock_guard<std::mutex> encoder(capture->encoderLock); }
  delete capture;
  handle = nullptr;
}

int CFakeMiradelHost::CapSetParam(void* handle, const VIDEO_CAPENC_PARAM& params) {
  if (!handle) return 0;
  auto* capture = static_cast<tagCapture*>(handle);
  if (t_inCallback) {
    // Counted so a test can prove the session never sets parameters on the capture worker; returns
    // 0 like a refused change.
    ++m_setParamInsideCallback;  // would deadlock on Miradel's encoder lock
    return 0;
  }
  std::lock_guard<std::mutex> encoder(capture->encoderLock);
  capture->params = params;
  ++capture->setParamCalls;
  return 1;
}

void CFakeMiradelHost::CapEnableDataCallback(void* handle, int enable) {
  if (!handle) return;
  auto* capture = static_cast<tagCapture*>(handle);
  std::lock_guard<std::mutex> encoder(capture->encoderLock);
  capture->dataEnabled = enable != 0;
}

unsigned int CFakeMiradelHost::CapGetInputCount(void* handle) { return handle ? inputCount.load() : 0; }

int CFakeMiradelHost::CapSetInputIndex(void* handle, unsigned int index) {
  // Accepts only an index below inputCount.
  if (!handle || index >= inputCount) return 0;
  static_cast<tagCapture*>(handle)->inputIndex = static_cast<int>(index);
  return 1;
}

void CFakeMiradelHost::CapEnableOverlayRender(void* handle, int enable) {
  if (handle) static_cast<tagCapture*>(handle)->overlay = enable != 0;
  // Stored even without a capture, so a test sees the last request.
  m_overlayPermission = enable;
}

void CFakeMiradelHost::CapShowPropertyPage(void* handle, void*) {
  if (handle) ++m_propertyPages;
}

unsigned long CFakeMiradelHost::RenderCreate(void* window) {
  // 0 marks a refused render, matching a failed RenderCreate in the session.
  if (refuseRender || !window) return 0;
  std::lock_guard<std::mutex> guard(m_mutex);
  unsigned long handle = m_nextRender++;
  m_renders[handle].window = window;
  return handle;
}

void CFakeMiradelHost::RenderDestroy(unsigned long render) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_renders.find(render);
  // Only marked dead, so tests can still read what the channel received and see that it was
  // destroyed.
  if (found != m_renders.end()) found->second.alive = false;
}

void CFakeMiradelHost::RenderWrite(unsigned long render, unsigned char* packet, unsigned long length) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_renders.find(render);
  if (found == m_renders.end() || !found->second.alive || !packet) return;
  // The hook runs under m_mutex, so it must not call back into this host.
  if (onWrite) onWrite(onWriteContext, render, packet, length);
  if (recordPackets) found->second.packets.emplace_back(packet, packet + length);
  else found->second.packets.emplace_back();
  m_written.notify_all();
}

void CFakeMiradelHost::RenderSetWindowPos(unsigned long render, const tagVideoRect& rect) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_renders.find(render);
  if (found != m_renders.end()) found->second.rect = rect;
}

void CFakeMiradelHost::RenderOnEraseBk(unsigned long render) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_renders.find(render);
  if (found != m_renders.end()) ++found->second.erased;
}

void CFakeMiradelHost::PostArrivalNotice(void* window) {
  std::lock_guard<std::mutex> guard(m_mutex);
  ++m_notices[window];
}

std::vector<std::vector<uint8_t>> CFakeMiradelHost::Packets(unsigned long render) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_renders.find(render);
  return found == m_renders.end() ? std::vector<std::vector<uint8_t>>() : found->second.packets;
}

size_t CFakeMiradelHost::PacketCount(unsigned long render) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_renders.find(render);
  return found == m_renders.end() ? 0 : found->second.packets.size();
}

bool CFakeMiradelHost::WaitPackets(unsigned long render, size_t count, uint32_t ms) {
  std::unique_lock<std::mutex> guard(m_mutex);
  // Returns whether the count was reached before ms ran out, waking on each write.
  return m_written.wait_for(guard, std::chrono::milliseconds(ms), [&] {
    auto found = m_renders.find(render);
    return found != m_renders.end() && found->second.packets.size() >= count;
  });
}

void* CFakeMiradelHost::RenderWindow(unsigned long render) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_renders.find(render);
  return found == m_renders.end() ? nullptr : found->second.window;
}

bool CFakeMiradelHost::RenderAlive(unsigned long render) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_renders.find(render);
  return found != m_renders.end() && found->second.alive;
}

int CFakeMiradelHost::Notices(void* window) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Checked first so an unknown window is not added to the map by operator[].
  return m_notices.count(window) ? m_notices[window] : 0;
}

CFakeMiradelHost::tagCapture* CFakeMiradelHost::LiveCapture() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_capture;
}

VIDEO_CAPENC_PARAM CFakeMiradelHost::LastCreateParams() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_lastCreate;
}
