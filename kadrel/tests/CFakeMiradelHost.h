// The video session's surroundings for tests and the native benchmark: a
// Miradel of the test's own (capture sessions that hand the test's frames to
// the data callback under their encoder lock, as Miradel's worker does;
// render channels that record every packet written), arrival notices
// counted per window, a settable encoder index and crossbar, and a clock the
// test can hold and move.
#pragma once

#include "IKadrelHost.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

class CFakeMiradelHost : public IKadrelHost {
 public:
  struct tagCapture {
    VIDEO_CAPENC_PARAM params;
    void* context = nullptr;
    VIDEO_DATA_CALLBACK callback = nullptr;
    bool dataEnabled = false;
    bool overlay = false;
    int inputIndex = -1;
    int setParamCalls = 0;
    std::mutex encoderLock;  // held while the callback runs, and by SetParam and Destroy
  };

  // Settings the session reads.
  std::atomic<int> encoderIndex{2};
  std::atomic<unsigned int> inputCount{0};
  std::atomic<bool> refuseCapture{false};
  std::atomic<bool> refuseRender{false};

  // Render writes are recorded unless this is cleared (the benchmark only
  // counts them, and hands each to onWrite when set).
  std::atomic<bool> recordPackets{true};
  void (*onWrite)(void* context, unsigned long render, const unsigned char* packet, unsigned long length) = nullptr;
  void* onWriteContext = nullptr;

  // The clock: real time until HoldClock, then only what the test sets.
  void HoldClock(uint32_t tickMs, uint32_t seconds);
  void AdvanceClock(uint32_t ms);

  // Miradel's worker: hands one encoded frame to the live capture's data
  // callback under its encoder lock. False without a capture or while its
  // data callback is off.
  bool Deliver(const std::vector<uint8_t>& frame, bool key);

  // What the session did.
  std::vector<std::vector<uint8_t>> Packets(unsigned long render);
  size_t PacketCount(unsigned long render);
  bool WaitPackets(unsigned long render, size_t count, uint32_t ms);
  unsigned long LastRender() const { return m_nextRender - 1; }
  void* RenderWindow(unsigned long render);
  bool RenderAlive(unsigned long render);
  int Notices(void* window);
  tagCapture* LiveCapture();  // null when none
  VIDEO_CAPENC_PARAM LastCreateParams();
  int CapturesCreated() const { return m_created; }
  int SetParamInsideCallback() const { return m_setParamInsideCallback; }
  int OverlayPermission() const { return m_overlayPermission; }
  int PropertyPages() const { return m_propertyPages; }

  // IKadrelHost
  void* CapCreate(const VIDEO_CAPENC_PARAM& params, void* context, VIDEO_DATA_CALLBACK callback) override;
  void CapDestroy(void*& capture) override;
  int CapSetParam(void* capture, const VIDEO_CAPENC_PARAM& params) override;
  void CapEnableDataCallback(void* capture, int enable) override;
  unsigned int CapGetInputCount(void* capture) override;
  int CapSetInputIndex(void* capture, unsigned int index) override;
  void CapEnableOverlayRender(void* capture, int enable) override;
  void CapShowPropertyPage(void* capture, void* owner) override;
  unsigned long RenderCreate(void* window) override;
  void RenderDestroy(unsigned long render) override;
  void RenderWrite(unsigned long render, unsigned char* packet, unsigned long length) override;
  void RenderSetWindowPos(unsigned long render, const tagVideoRect& rect) override;
  void RenderOnEraseBk(unsigned long render) override;
  void RenderEnableOverlay(int enable) override { m_overlayPermission = enable; }
  void PostArrivalNotice(void* window) override;
  int ReadEncoderIndex() override { return encoderIndex; }
  uint32_t TickMs() override;
  uint32_t NowSeconds() override;
  IKadrelThread* StartThread(void (*entry)(void*), void* argument, uint32_t exitCode) override;

 private:
  struct tagRender {
    void* window = nullptr;
    bool alive = true;
    std::vector<std::vector<uint8_t>> packets;
    tagVideoRect rect = {};
    int erased = 0;
  };
  std::mutex m_mutex;
  std::condition_variable m_written;
  tagCapture* m_capture = nullptr;
  VIDEO_CAPENC_PARAM m_lastCreate = {};
  int m_created = 0;
  std::map<unsigned long, tagRender> m_renders;
  std::atomic<unsigned long> m_nextRender{1};
  std::map<void*, int> m_notices;
  std::atomic<int> m_setParamInsideCallback{0};
  std::atomic<int> m_overlayPermission{0};
  std::atomic<int> m_propertyPages{0};
  std::atomic<bool> m_clockHeld{false};
  std::atomic<uint32_t> m_tick{0}, m_seconds{0};
};
