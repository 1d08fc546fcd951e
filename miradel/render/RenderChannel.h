// One render channel: received packets of one remote video stream are
// queued by the caller's thread (Write never waits) and decoded, filtered,
// overlaid and drawn into one window on the channel's own thread, or handed
// as 32-bit pictures to the caller's picture callback.
// Windows only.
#pragma once

#include <windows.h>

#include <memory>

#include "PacketHandler.h"
#include "TrafficMeter.h"
#include "VideoCapEncParam.h"
#include "VideoRender.h"
#include "common/FrameQueue.h"
#include "WorkerThread.h"
#include "overlay/ImageOverlay.h"
#include "overlay/PosOverlayList.h"
#include "overlay/TextOverlay.h"
#include "postproc/ImgFilterChain.h"

class CRenderChannel : public CFrameQueue, public CWorkerThread, private IPacketTarget {
 public:
  static const int kQueueBuffers = 4;
  static const uint32_t kQueueBufferSize = 0x20000;

  CRenderChannel();
  ~CRenderChannel() override;

  // Starts decoding into window; an invalid window leaves the channel idle.
  void SetWindow(HWND window);
  // Starts decoding for callback instead of a window (a null callback leaves
  // the channel idle).
  void SetPictureTarget(VIDEO_PICTURE_CALLBACK callback, void* context);
  // Stops the decode thread, closes the renderer and deletes the decoder.
  void Stop();
  void SetWindowRect(const RECT& rect);
  // One packet: traffic statistics, then into the queue or dropped.
  void Write(const uint8_t* packet, uint32_t length);
  // The current picture as a 24-bit BMP; 0 when nothing was written.
  int SavePicture(const char* path);

  void SetText(const char* text);
  void SetTextAt(const char* text, POINT at);
  void SetImage(const char* path, int mode);
  void SetImageAt(const char* path, POINT at);
  void SetPostProc(int on) { m_postProc = on; }
  void ApplySettings(const ImgFilterSetting& settings);
  void SetNotify(HWND window, UINT message, unsigned long wParam);
  void SetRecord(int enable, void* context, VIDEO_RECORD_CALLBACK callback);
  void SetRenderingEnabled(int on) { m_renderingEnabled = on; }
  void RequestErase() { m_eraseRequest = 1; }

  unsigned short Width() const { return m_handler.Width(); }
  unsigned short Height() const { return m_handler.Height(); }
  HWND Window() const { return m_window; }
  // The clock of the traffic statistics (GetTickCount unless a test sets one).
  typedef DWORD(WINAPI* TickSource)();
  void SetTickSource(TickSource tick) { m_tick = tick ? tick : &GetTickCount; }

 private:
  unsigned Run() override;
  void Notify(LPARAM lParam);

  // IPacketTarget: called on the decode thread under both channel locks.
  bool ReopenRenderer(int width, int height) override;
  bool RendererOpen() const override;
  void GetRendererFormat(VIDEOFORMAT* format) const override;
  CVideoDecoder* CreateDecoder(int codecId, const VIDEOFORMAT& format) override;
  void OnFormatChanged(const VIDEOFORMAT& format) override;
  void OnPacket(const uint8_t* packet, size_t length) override;
  void OnPicture(uint8_t* picture, size_t length, int codecId) override;

  volatile LONG m_postProc = 0;
  std::unique_ptr<CImgFilterChain> m_filterChain;
  volatile LONG m_textOn = 0;
  std::unique_ptr<CTextOverlay> m_textOverlay;
  std::unique_ptr<CImageOverlay> m_imageOverlay;
  volatile LONG m_imageOn = 0;
  HWND m_notifyWindow = nullptr;
  UINT m_notifyMessage = 0;
  unsigned long m_notifyWParam = 0;
  volatile LONG m_recordEnabled = 0;
  void* m_recordContext = nullptr;
  VIDEO_RECORD_CALLBACK m_recordCallback = nullptr;
  HWND m_window = nullptr;
  CVideoRender m_renderer;
  // In place of the renderer: the caller's callback and the format it gets.
  VIDEO_PICTURE_CALLBACK m_pictureCallback = nullptr;
  void* m_pictureContext = nullptr;
  VIDEOFORMAT m_pictureFormat = {};
  bool m_pictureOpen = false;
  CPacketHandler m_handler;
  RECT m_windowRect = {0, 0, 1, 1};
  CRITICAL_SECTION m_decoderLock;
  CRITICAL_SECTION m_settingsLock;
  volatile LONG m_renderingEnabled = 1;
  volatile LONG m_eraseRequest = 0;
  TickSource m_tick = &GetTickCount;
  CTrafficMeter m_traffic;
  CPosOverlayList m_positioned;
};
