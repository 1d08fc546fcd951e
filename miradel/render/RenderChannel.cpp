/*
 * Carries one stream's packets from the caller's thread to a decode thread. Write counts each
 * packet and copies it into a free queue buffer. Run takes filled buffers one at a time and hands
 * each to the packet handler under the settings lock, then the decoder lock. The handler calls
 * back into this object to reopen the renderer, make the decoder, feed the record callback and
 * deliver pictures, which OnPicture filters, overlays, then draws or passes on. SetWindow or
 * SetPictureTarget starts the thread; Stop ends it and frees the renderer and decoder.
 */
#include "RenderChannel.h"

#include <objbase.h>

#include <cstring>

#include "BmpSnapshotFile.h"
#include "ScopedLock.h"
#include "overlay/ImageSwitch.h"
#include "common/CaughtException.h"

// Lock order: the settings lock before the decoder lock; Stop takes them one
// after the other.

CRenderChannel::CRenderChannel()
    : CFrameQueue(kQueueBuffers, kQueueBufferSize),
      CWorkerThread(nullptr),
      m_filterChain(new CImgFilterChain),
      m_textOverlay(new CTextOverlay),
      m_imageOverlay(new CImageOverlay),
      m_handler(this) {
  InitializeCriticalSection(&m_decoderLock);
  InitializeCriticalSection(&m_settingsLock);
}

CRenderChannel::~CRenderChannel() {
  // Stop takes both critical sections, so it must run before they are deleted.
  Stop();
  DeleteCriticalSection(&m_decoderLock);
  DeleteCriticalSection(&m_settingsLock);
}

void CRenderChannel::SetWindow(HWND window) {
  if (!IsWindow(window)) return;
  // Clears the stop signalled by an earlier Stop, so the channel can be started again.
  ResetStop();
  m_window = window;
  // The traffic period begins now, so the first notice comes one period after start.
  m_traffic.Start(m_tick());
  GetClientRect(window, &m_windowRect);
  Start();
}

void CRenderChannel::SetPictureTarget(VIDEO_PICTURE_CALLBACK callback, void* context) {
  if (!callback) return;
  ResetStop();
  m_pictureCallback = callback;
  m_pictureContext = context;
  m_traffic.Start(m_tick());
  Start();
}

void CRenderChannel::Stop() {
  SignalStop();
  // The thread is joined before either lock is taken: it holds the settings lock for each packet,
  // and the renderer and decoder must not be freed under it.
  Join();
  {
    CScopedLock hold(&m_settingsLock);
    m_renderer.Close();
    m_pictureOpen = false;
  }
  CScopedLock hold(&m_decoderLock);
  m_handler.DestroyDecoder();
}

void CRenderChannel::SetWindowRect(const RECT& rect) {
  RECT r = rect;
  // An empty side is widened to one pixel, e.g. {0,0,0,0} becomes {0,0,1,1}, so the width given to
  // the filter chain is never 0.
  if (r.right == r.left) r.right = r.left + 1;
  if (r.bottom == r.top) r.bottom = r.top + 1;
  m_windowRect = r;
  m_filterChain->SetWindowWidth(r.right - r.left);
  m_renderer.SetDestRect(r);
}

void CRenderChannel::Notify(LPARAM lParam) {
  HWND window = m_notifyWindow;
  // Posted, not sent, so neither the decode thread nor Write's caller waits for the window's
  // thread.
  if (IsWindow(window)) PostMessageA(window, m_notifyMessage, m_notifyWParam, lParam);
}

void CRenderChannel::Write(const uint8_t* packet, uint32_t length) {
  if (!packet || length < CPacketHandler::kMinPacket) return;
  // Counted before the queue: packets it drops are traffic too.
  uint32_t notice = 0;
  if (m_traffic.OnPacket(length, m_tick(), &notice)) Notify(static_cast<LPARAM>(notice));
  // When no free buffer is to be had at once, the packet is dropped.
  CFrameBuffer* buffer = TakeFree(0);
  if (!buffer) return;
  if (!buffer->Assign(packet, length)) {
    // A packet the buffer cannot take gives the buffer back, so the queue keeps all its buffers.
    ReturnFree(buffer);
    return;
  }
  PutFilled(buffer);
}

unsigned CRenderChannel::Run() {
  const HRESULT com = CoInitialize(nullptr);
  while (CFrameBuffer* buffer = TakeFilled(kInfinite)) {
    // Held for the whole packet, so SetText, SetImage and SavePicture wait until it is decoded and
    // drawn.
    CScopedLock settings(&m_settingsLock);
    bool decoded;
    {
      CScopedLock decoder(&m_decoderLock);
      decoded = m_handler.HandlePacket(buffer->Data(), buffer->Length());
    }
    // A picture erased meanwhile is drawn again from what was last decoded.
    if (!decoded && !m_pictureCallback && m_eraseRequest && m_renderingEnabled && m_handler.Picture()) {
      m_renderer.Draw(m_handler.Picture());
      // Cleared only after a redraw, so a request made while rendering is off or nothing is
      // decoded stays pending.
      m_eraseRequest = 0;
    }
    ReturnFree(buffer);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

bool CRenderChannel::ReopenRenderer(int width, int height) {
  if (m_pictureCallback) {
    // The caller's pictures: 32-bit bottom-up rows of the stream's size.
    VIDEOFORMAT& f = m_pictureFormat;
    // Reset first so nothing of an earlier stream stays; e.g. 640 by 480 gives biSizeImage
    // 640*480*4 = 1228800 bytes. No renderer is opened in this mode.
    f = VIDEOFORMAT();
    f.header.biSize = sizeof f.header;
    f.header.biPlanes = 1;
    f.header.biWidth = width;
    f.header.biHeight = height;
    f.header.biBitCount = 32;
    f.header.biCompression = BI_RGB;
    f.header.biSizeImage = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    m_pictureOpen = true;
    return true;
  }
  VIDEOFORMAT format = {};
  format.header.biSize = sizeof format;
  format.header.biPlanes = 1;
  format.header.biWidth = width;
  format.header.biHeight = height;
  m_renderer.Close();
  if (!m_renderer.Open(m_window, &format)) return false;
  m_renderer.SetDestRect(m_windowRect);
  return true;
}

bool CRenderChannel::RendererOpen() const { return m_pictureCallback ? m_pictureOpen : m_renderer.IsOpen(); }

void CRenderChannel::GetRendererFormat(VIDEOFORMAT* format) const {
  if (!m_pictureCallback) m_renderer.GetFormat(format);
  else if (format) *format = m_pictureFormat;
}

CVideoDecoder* CRenderChannel::CreateDecoder(int codecId, const VIDEOFORMAT& format) {
  return ::CreateDecoder(codecId, &format);
}

void CRenderChannel::OnFormatChanged(const VIDEOFORMAT& format) {
  m_filterChain->SetFormat(&format.header, false);
  m_textOverlay->SetFormat(&format.header);
  m_imageOverlay->SetFormat(&format.header);
  m_positioned.SetFormat(&format.header);
  Notify(0);
}

void CRenderChannel::OnPacket(const uint8_t* packet, size_t length) {
  VIDEO_RECORD_CALLBACK callback = m_recordCallback;
  if (m_recordEnabled && callback)
    callback(m_recordContext, const_cast<uint8_t*>(packet), static_cast<unsigned long>(length));
}

void CRenderChannel::OnPicture(uint8_t* picture, size_t length, int codecId) {
  if (!m_renderingEnabled) return;
  // Pictures from codec id 1 skip the filter chain; the overlays come after it, so filtering never
  // touches them.
  if (m_postProc && codecId != 1) m_filterChain->Run(picture, length);
  if (m_textOn) m_textOverlay->Apply(picture, length);
  if (m_imageOn) m_imageOverlay->Apply(picture, length);
  m_positioned.Apply(picture, length);
  try {
    if (m_pictureCallback)
      m_pictureCallback(m_pictureContext, picture, static_cast<unsigned long>(length),
                        m_pictureFormat.header.biWidth, m_pictureFormat.header.biHeight);
    else
      m_renderer.Draw(picture);
  } catch (...) {
    // One object for all channels; an exception from the callback or the renderer is noted, and
    // the thread goes on with the next packet.
    static CCaughtException caught("render channel: drawing or handing over a picture");
    caught.Note();
  }
}

int CRenderChannel::SavePicture(const char* path) {
  // Run holds this lock across decoding, so the picture is not replaced while it is written.
  CScopedLock hold(&m_settingsLock);
  if (!m_renderingEnabled || !m_handler.Picture()) return 0;
  return WriteBmpSnapshot(m_handler.Picture(), m_handler.PictureBytes(), m_handler.PictureFormat(), path);
}

void CRenderChannel::SetText(const char* text) {
  CScopedLock hold(&m_settingsLock);
  m_textOn = text != nullptr;
  m_textOverlay->SetText(text);
}

void CRenderChannel::SetTextAt(const char* text, POINT at) { m_positioned.SetTextAt(text, at.x, at.y); }

void CRenderChannel::SetImage(const char* path, int mode) {
  CScopedLock hold(&m_settingsLock);
  // OnPicture applies the image overlay only while what SwitchImageOverlay returned is nonzero.
  m_imageOn = SwitchImageOverlay(m_imageOverlay.get(), path, mode);
}

void CRenderChannel::SetImageAt(const char* path, POINT at) { m_positioned.SetImageAt(path, at.x, at.y); }

void CRenderChannel::ApplySettings(const ImgFilterSetting& settings) { m_filterChain->ApplySettings(settings); }

void CRenderChannel::SetNotify(HWND window, UINT message, unsigned long wParam) {
  m_notifyWindow = window;
  m_notifyMessage = message;
  m_notifyWParam = wParam;
}

void CRenderChannel::SetRecord(int enable, void* context, VIDEO_RECORD_CALLBACK callback) {
  m_recordEnabled = enable;
  m_recordContext = context;
  m_recordCallback = callback;
}
