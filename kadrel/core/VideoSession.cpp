#include "VideoSession.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "Scrivel.h"

using namespace rtp;

namespace {

// A start the caller asked for that failed, with why, in the program's log;
// returns the exports' failure result (0).
int StartFailed(const char* what) {
  WriteLog(LOG_ERROR, "kadrel", "session: %s", what);
  return 0;
}

// A step of a call's video in the program's log, with the session's receive
// port (the two clients of a test share one log): starts, stops and each
// start's first frame, so that a call whose picture stays dark shows where
// its video stopped.
void Note(uint16_t port, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  WriteLog(LOG_INFO, "kadrel", "session on port %u: %s", static_cast<unsigned>(port), text);
}

// The inner header in front of every frame in the RTP payload.
const uint8_t kInnerHeader[12] = {0x80, 102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const int kInnerHeaderSize = 12;
const uint8_t kInnerVideoKind = 102;
const uint8_t kKeepAlive[12] = {0x80, kPayloadKeepAlive, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const uint32_t kTimestampStep = 30;
const uint32_t kSendWaitMs = 5000;
const uint32_t kKeepAliveSeconds = 5;     // sent when more than this has passed
const uint32_t kArrivalNoticeMs = 10000;  // at most one notice per this time
// The receive thread waits this long for datagrams per pass: short enough
// that a stop is seen at once, long enough that an idle thread sleeps.
const uint32_t kReceiveWaitMs = 20;
// A thread that has not ended within the first wait gets this much more;
// after that it is left to end by itself (never killed: it may hold a lock).
const uint32_t kStopGraceMs = 5000;

std::mutex g_stragglerLock;

}  // namespace

struct VideoSession::tagWorker {
  VideoSession* session = nullptr;
  std::atomic<bool> run{true};
  std::atomic<bool> ended{false};
  std::unique_ptr<IKadrelThread> thread;
};

namespace {
// Workers whose thread did not end when asked: kept alive for it.
std::vector<std::shared_ptr<void>> g_stragglers;
}

VideoSession::VideoSession(IKadrelHost* host, RtpSocketFactory socketFactory)
    : m_host(host), m_queue(kQueueBuffers, 0), m_transport(socketFactory) {
  m_params.nDeviceIndex = 0;
  m_params.nWidth = 320;
  m_params.nHeight = 240;
  m_params.nInputIndex = 0;
  m_params.nEncoderIndex = 2;
  m_params.nRateControl = 0;
  m_params.nFrameRate = 15;
  m_params.nQuality = 80;
  m_params.nBitRate = 256000;
  m_params.nKeyInterval = 15;
}

VideoSession::~VideoSession() {
  // Callers stop everything first; what still runs is asked to stop here,
  // except the calling thread itself.
  if (m_sendWorker && !m_sendWorker->thread->IsCurrent()) StopSend();
  if (m_receiveWorker && !m_receiveWorker->thread->IsCurrent()) StopReceive();
  m_transport.SetSelfDataEntry(nullptr, nullptr);
  m_transport.Close();
}

void VideoSession::LeaveForUnload() {
  StopSend();
  {
    std::lock_guard<std::mutex> guard(m_receiveLock);
    StopWorker(m_receiveWorker);
    m_receiveRender = 0;
  }
  std::lock_guard<std::recursive_mutex> guard(m_paramLock);
  if (m_capture) m_host->CapEnableDataCallback(m_capture, 0);
  m_capture = nullptr;
  m_previewRender = 0;
}

bool VideoSession::StartWorker(std::shared_ptr<tagWorker>& worker, void (*entry)(void*), uint32_t exitCode) {
  std::shared_ptr<tagWorker> created(new (std::nothrow) tagWorker);
  if (!created) return false;
  created->session = this;
  created->thread.reset(m_host->StartThread(entry, created.get(), exitCode));
  if (!created->thread) return false;
  worker = created;
  return true;
}

bool VideoSession::StopWorker(std::shared_ptr<tagWorker>& worker) {
  if (!worker) return true;
  std::shared_ptr<tagWorker> stopping;
  stopping.swap(worker);
  stopping->run = false;
  // Even a thread past its loop is waited for, so that none runs the
  // library's code once a stop has returned (the thread object knows how to
  // wait at unload, when the thread cannot end before the loader lock is free).
  if (stopping->thread->IsCurrent()) {
    // Asked from the thread itself (a callback): it ends when it returns.
    std::lock_guard<std::mutex> guard(g_stragglerLock);
    g_stragglers.push_back(stopping);
    return true;
  }
  if (stopping->thread->WaitExit(kStopWaitMs) || stopping->thread->WaitExit(kStopGraceMs)) return true;
  std::lock_guard<std::mutex> guard(g_stragglerLock);
  g_stragglers.push_back(stopping);
  return false;
}

bool VideoSession::ThreadsAlive() {
  if ((m_sendWorker && !m_sendWorker->ended) || (m_receiveWorker && !m_receiveWorker->ended)) return true;
  std::lock_guard<std::mutex> guard(g_stragglerLock);
  for (const auto& s : g_stragglers) {
    auto* worker = static_cast<tagWorker*>(s.get());
    if (worker->session == this && !worker->ended) return true;
  }
  return false;
}

// ---- capture ----

int VideoSession::StartCapture(void* previewWindow) {
  if (!previewWindow) return 0;
  m_previewWindow = previewWindow;
  StopCapture();
  std::lock_guard<std::recursive_mutex> guard(m_paramLock);
  ApplyPendingRate(true);  // a change made while no call ran: the new capture starts with it
  m_params.nEncoderIndex = m_host->ReadEncoderIndex();
  void* capture = m_host->CapCreate(m_params, this, FrameCallback);
  if (!capture) {
    WriteLog(LOG_ERROR, "kadrel", "session: the capture of device %d at %dx%d could not start",
             static_cast<int>(m_params.nDeviceIndex), static_cast<int>(m_params.nWidth), static_cast<int>(m_params.nHeight));
    return 0;
  }
  m_capture = capture;
  m_host->CapEnableDataCallback(capture, 1);
  unsigned int inputs = m_host->CapGetInputCount(capture);
  if (inputs > 0) {
    m_host->CapSetInputIndex(capture, inputs - 1);
    m_params.nInputIndex = static_cast<int32_t>(inputs - 1);
  }
  m_host->CapEnableOverlayRender(capture, 1);
  m_host->RenderEnableOverlay(1);
  unsigned long preview = m_host->RenderCreate(previewWindow);
  m_previewRender = preview;
  m_firstEncodedDue = true;
  Note(m_receivePort, "capture of device %d started, preview %s", static_cast<int>(m_params.nDeviceIndex),
       preview ? "made" : "missing");
  return preview ? 1 : StartFailed("the preview picture could not be made");
}

void VideoSession::StopCapture() {
  std::lock_guard<std::recursive_mutex> guard(m_paramLock);
  if (unsigned long preview = m_previewRender.exchange(0)) m_host->RenderDestroy(preview);
  if (m_capture) {
    m_host->CapDestroy(m_capture);
    Note(m_receivePort, "capture stopped");
  }
  m_capture = nullptr;
}

void VideoSession::GetLocalVideoParam(VIDEO_CAPENC_PARAM* out) {
  if (!out) return;
  std::lock_guard<std::recursive_mutex> guard(m_paramLock);
  ApplyPendingRate(true);  // the caller sees, and hands back, what the rate control chose
  *out = m_params;
}

int VideoSession::SetLocalParam(const VIDEO_CAPENC_PARAM& params) {
  std::lock_guard<std::recursive_mutex> guard(m_paramLock);
  m_params = params;
  m_rateControlMode = params.nRateControl;
  m_ratePending = false;  // the caller's parameters win over a change not yet applied
  if (!m_capture) return 0;
  return m_host->CapSetParam(m_capture, m_params) ? 1 : 0;
}

void VideoSession::OnEraseLocalBk() {
  if (unsigned long preview = m_previewRender) m_host->RenderOnEraseBk(preview);
}

int VideoSession::SetLocalVideoPreviewRect(const tagVideoRect& rect) {
  unsigned long preview = m_previewRender;
  if (!preview) return 0;
  m_host->RenderSetWindowPos(preview, rect);
  return 1;
}

void VideoSession::ShowLocalPropertyPage(void* owner) {
  // The lock keeps the capture alive while its page is open; the rate
  // control only tries this lock, so sending goes on meanwhile.
  std::lock_guard<std::recursive_mutex> guard(m_paramLock);
  m_host->CapShowPropertyPage(m_capture, owner);
}

long VideoSession::FrameCallback(void* context, unsigned char* data, unsigned long length, unsigned char key) {
  if (context && length <= static_cast<unsigned long>(INT32_MAX))
    static_cast<VideoSession*>(context)->OnEncodedFrame(data, static_cast<int>(length), key != 0);
  return static_cast<long>(length);
}

void VideoSession::OnEncodedFrame(const unsigned char* data, int length, bool key) {
  if (length <= 0 || !data) return;
  ++m_counters.framesEncoded;
  if (m_firstEncodedDue.exchange(false))
    Note(m_receivePort, "first frame captured (%d bytes, %s, preview %s)", length, key ? "key" : "not key",
         m_previewRender ? "there" : "missing");
  // The preview shows the very packets being sent, decoded by Miradel.
  if (unsigned long preview = m_previewRender)
    m_host->RenderWrite(preview, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
  if (m_rateControlMode == 0) RateControl(length);
  // A key frame goes out before anything older that still waits.
  if (key) m_queue.DropFilled(m_queue.FilledCount(), false);
  PacketBuffer* buffer = m_queue.TakeFree(0);
  if (!buffer) {
    ++m_counters.framesDropped;
    return;
  }
  if (!buffer->SetContent(kInnerHeader, kInnerHeaderSize, data, length)) {
    m_queue.ReturnFree(buffer);
    ++m_counters.framesDropped;
    return;
  }
  m_queue.PutFilled(buffer);
  ++m_counters.framesQueued;
}

// ---- rate control ----

void VideoSession::RateControl(int length) {
  // Runs on Miradel's capture worker inside its callback: only records the
  // new target. A send or receive thread applies it; without one, the next
  // start of a capture, of sending or receiving, or a read of the
  // parameters does, so a change made between calls holds in the next.
  if (m_rate.OnFrame(length, m_host->TickMs())) {
    m_pendingTarget = m_rate.Target();
    m_ratePending = true;
  }
}

void VideoSession::ApplyPendingRate(bool wait) {
  if (!m_ratePending) return;
  std::unique_lock<std::recursive_mutex> guard(m_paramLock, std::defer_lock);
  if (wait) {
    guard.lock();
  } else if (!guard.try_lock()) {
    return;  // a property page or a stop holds it: next pass
  }
  if (!m_ratePending.exchange(false)) return;
  VideoRateControl::ApplyTarget(m_pendingTarget, &m_params);
  if (m_capture) m_host->CapSetParam(m_capture, m_params);
  ++m_counters.rateChanges;
}

// ---- sending ----

int VideoSession::SendVideo(uint32_t ip, uint16_t port) {
  if (m_transport.AddDestination(ip, port) != RTP_OK) return StartFailed("the destination could not be kept (out of memory)");
  std::lock_guard<std::mutex> guard(m_sendLock);
  m_queue.SignalStop();
  StopWorker(m_sendWorker);
  m_queue.ClearStop();
  m_keepAliveIp = ip;
  m_keepAlivePort = port;
  m_firstSentDue = true;
  Note(m_receivePort, "sending to port %u", static_cast<unsigned>(port));
  // The call sends with what the rate control chose before it (the thread
  // tries again while a property page holds the lock).
  ApplyPendingRate(false);
  return StartWorker(m_sendWorker, SendThreadEntry, 9090) ? 1 : StartFailed("the send thread could not be started");
}

void VideoSession::StopSend() {
  std::lock_guard<std::mutex> guard(m_sendLock);
  m_queue.SignalStop();
  const bool sending = m_sendWorker != nullptr;
  StopWorker(m_sendWorker);
  if (sending) Note(m_receivePort, "sending stopped");
}

void VideoSession::SendThreadEntry(void* argument) {
  auto* worker = static_cast<tagWorker*>(argument);
  worker->session->SendThread(worker);
  worker->ended = true;
}

void VideoSession::SendThread(tagWorker* worker) {
  while (worker->run) {
    ApplyPendingRate(false);
    if (PacketBuffer* buffer = m_queue.TakeFilled(kSendWaitMs)) {
      const int length = buffer->Length();
      if (length >= 1 && length <= kMaxFrameLength && buffer->Data()) {
        m_transport.SendFragmented(buffer->Data(), length, kPayloadVideo, 0, kTimestampStep);
        ++m_counters.framesSent;
        if (m_firstSentDue.exchange(false)) Note(m_receivePort, "first frame sent (%d bytes)", length);
      } else {
        ++m_counters.framesTooLong;
      }
      m_queue.ReturnFree(buffer);
    }
    const uint32_t now = m_host->NowSeconds();
    if (now - m_lastKeepAlive > kKeepAliveSeconds) {
      m_transport.SendRaw(kKeepAlive, sizeof(kKeepAlive), m_keepAliveIp, m_keepAlivePort);
      m_lastKeepAlive = now;
      ++m_counters.keepAlives;
    }
  }
}

// ---- receiving ----

int VideoSession::StartReceive(void* window) {
  if (!m_rtpInitialised) return StartFailed("receiving was asked for before the receive port was opened");
  StopReceive();
  std::lock_guard<std::mutex> guard(m_receiveLock);
  unsigned long render = m_host->RenderCreate(window);
  if (!render) return StartFailed("the received picture could not be made");
  m_receiveRender = render;
  // A new call's first frame is announced at once, however recently the
  // previous call's video was.
  m_arrivalNoticeDue = true;
  m_firstArrivedDue = true;
  Note(m_receivePort, "receiving started");
  ApplyPendingRate(false);
  return StartWorker(m_receiveWorker, ReceiveThreadEntry, 10013) ? 1 : StartFailed("the receive thread could not be started");
}

void VideoSession::StopReceive() {
  std::lock_guard<std::mutex> guard(m_receiveLock);
  StopWorker(m_receiveWorker);
  if (unsigned long render = m_receiveRender.exchange(0)) {
    m_host->RenderDestroy(render);
    Note(m_receivePort, "receiving stopped");
  }
}

int VideoSession::SetReceiveViewRect(const tagVideoRect& rect) {
  unsigned long render = m_receiveRender;
  if (!render) return 0;
  m_host->RenderSetWindowPos(render, rect);
  return 1;
}

void VideoSession::ReceiveThreadEntry(void* argument) {
  auto* worker = static_cast<tagWorker*>(argument);
  worker->session->ReceiveThread(worker);
  worker->ended = true;
}

void VideoSession::ReceiveThread(tagWorker* worker) {
  while (worker->run) {
    ApplyPendingRate(false);
    if (m_transport.ProcessIncoming(kReceiveWaitMs) != RTP_OK)
      std::this_thread::sleep_for(std::chrono::milliseconds(kReceiveWaitMs));  // closed: nothing to wait on
    while (std::unique_ptr<RtpPacket> packet = m_transport.PopPacket()) {
      if (!worker->run) break;
      HandleReceived(*packet);
    }
  }
}

void VideoSession::HandleReceived(const RtpPacket& packet) {
  // Only video (payload type 110) behind the inner header reaches the render
  // channel: keep-alives are empty, and self data is never drawn as video.
  if (packet.PayloadType() != kPayloadVideo || packet.PayloadLength() <= kInnerHeaderSize ||
      packet.Payload()[1] != kInnerVideoKind)
    return;
  if (m_firstArrivedDue.exchange(false))
    Note(m_receivePort, "first frame arrived (%d bytes; picture %s, notice %s)", static_cast<int>(packet.PayloadLength()),
         m_receiveRender ? "there" : "missing", m_previewWindow ? "due" : "with no window to go to");
  const uint32_t now = m_host->TickMs();
  if (m_arrivalNoticeDue || now - m_lastArrivalNotice > kArrivalNoticeMs) {
    if (void* window = m_previewWindow) {
      m_host->PostArrivalNotice(window);
      ++m_counters.arrivalNotices;
    }
    m_arrivalNoticeDue = false;
    m_lastArrivalNotice = now;
  }
  if (unsigned long render = m_receiveRender) {
    m_host->RenderWrite(render, const_cast<unsigned char*>(packet.Payload() + kInnerHeaderSize),
                        static_cast<unsigned long>(packet.PayloadLength() - kInnerHeaderSize));
    ++m_counters.framesRendered;
  }
}

// ---- network ----

unsigned int VideoSession::InitRTP(uint16_t port) {
  m_transport.Close();
  const int result = m_transport.Bind(port);
  if (result != RTP_OK) {
    WriteLog(LOG_ERROR, "kadrel", "session: the receive port could not be opened from %u: result %d (error %d)",
             static_cast<unsigned>(port), result, m_transport.LastSocketError());
    return 0;
  }
  m_rtpInitialised = true;
  m_receivePort = m_transport.BoundPort();
  Note(m_receivePort, "receive port opened");
  return m_receivePort;
}

int VideoSession::CloseRTP() { return m_transport.Close(); }

void VideoSession::SetReceiveSelfDataCallBack(SelfDataCallback callback, void* user) {
  {
    std::lock_guard<std::mutex> guard(m_selfDataLock);
    m_selfDataCallback = callback;
    m_selfDataUser = user;
  }
  m_transport.SetSelfDataEntry(OnSelfData, this);
}

void VideoSession::OnSelfData(void* context, const uint8_t* bytes, int length, uint32_t ip, uint16_t port) {
  auto* session = static_cast<VideoSession*>(context);
  SelfDataCallback callback;
  void* user;
  {
    std::lock_guard<std::mutex> guard(session->m_selfDataLock);
    callback = session->m_selfDataCallback;
    user = session->m_selfDataUser;
  }
  if (callback && length > kHeaderSize)
    callback(user, const_cast<unsigned char*>(bytes + kHeaderSize), static_cast<unsigned long>(length - kHeaderSize),
             ip, port);
}

int VideoSession::SendSelfData(uint32_t ip, uint16_t port, const unsigned char* data, unsigned long length) {
  if (!m_rtpInitialised) return 0;
  if (length > static_cast<unsigned long>(kMaxFrameLength - kHeaderSize) || (length && !data)) return 0;
  std::unique_ptr<uint8_t[]> datagram(new (std::nothrow) uint8_t[length + kHeaderSize]);
  if (!datagram) return 0;
  memset(datagram.get(), 0, kHeaderSize);
  datagram[0] = kVersionByte;
  datagram[1] = kPayloadSelfData;
  if (length) memcpy(datagram.get() + kHeaderSize, data, length);
  m_transport.SendRaw(datagram.get(), static_cast<int>(length + kHeaderSize), ip, port);
  return 1;
}

tagVideoSessionStats VideoSession::Stats() const {
  tagVideoSessionStats s;
  s.framesEncoded = m_counters.framesEncoded;
  s.framesQueued = m_counters.framesQueued;
  s.framesDropped = m_counters.framesDropped;
  s.framesSent = m_counters.framesSent;
  s.framesTooLong = m_counters.framesTooLong;
  s.framesRendered = m_counters.framesRendered;
  s.arrivalNotices = m_counters.arrivalNotices;
  s.keepAlives = m_counters.keepAlives;
  s.rateChanges = m_counters.rateChanges;
  return s;
}
