/*
 * Runs the capture session's lifecycle and frame path. Init sets the frame format, either by
 * opening the device graph or, in H.323 mode, by fixing a 352 x 288 RGB format. It then gives that
 * format to the previews, creates the encoder and starts the worker. OnSample, on the streaming
 * thread, copies each correctly sized frame into a free queue buffer and queues it; Run hands
 * queued buffers to ProcessFrame. The encoder is created, used and destroyed only under
 * m_encoderLock, so SetParam and OnFormatChanged can replace it while the worker runs.
 */
#include "CaptureSession.h"

#include <cstdlib>
#include <cstring>

#include "H323State.h"
#include "ScopedLock.h"

// The queue holds one buffer, so OnSample drops any frame for which TakeFree(0) yields no free
// buffer.
CCaptureSession::CCaptureSession(void* context, VIDEO_DATA_CALLBACK callback)
    : CWorkerThread(nullptr),
      CFrameQueue(1, kQueueBufferSize),
      m_output(new uint8_t[kOutputBufferSize]),
      m_callback(callback),
      m_context(context) {
  InitializeCriticalSection(&m_encoderLock);
  // With m_param zeroed, a SetParam before Init sees a changed size and goes through the full Init
  // path.
  memset(&m_param, 0, sizeof m_param);
}

CCaptureSession::~CCaptureSession() {
  // The worker is joined before m_output, which it writes into, is freed.
  Stop();
  m_previews.Clear();
  delete[] m_output;
  DeleteCriticalSection(&m_encoderLock);
}

BOOL CCaptureSession::Init(const VIDEO_CAPENC_PARAM& param) {
  m_param = param;
  if (h323::Mode()) {
    // No device: the caller hands in 352 x 288 24-bit pictures.
    memset(&m_frameFormat, 0, sizeof m_frameFormat);
    m_frameFormat.biWidth = kH323Width;
    m_frameFormat.biHeight = kH323Height;
    m_frameFormat.biBitCount = 24;
    m_frameFormat.biCompression = BI_RGB;
    m_frameFormat.biSizeImage = kH323Width * kH323Height * 3;
  } else {
    // The device is always asked for 15 frames/s; the requested rate is met
    // by thinning.
    tagCaptureRequest request = {param.nDeviceIndex, param.nWidth, param.nHeight, 15, param.nInputIndex};
    if (!OpenGraph(request)) return FALSE;
  }
  // In device mode this is whatever the graph left in m_frameFormat.
  const DIBHEADER format = ToDib(m_frameFormat);
  m_previews.SetFormat(&format);
  if (!CreateSessionEncoder()) return FALSE;
  // Undoes the SignalStop of an earlier Stop before the worker starts again.
  ResetStop();
  return Start();
}

CVideoEncoder* CCaptureSession::CreateSessionEncoder() {
  CScopedLock hold(&m_encoderLock);
  int32_t codecId;
  if (!LookupEncoder(m_param.nEncoderIndex, &codecId)) return nullptr;
  // The corrected rate is stored back, so a later SetParam with the caller's original rate
  // compares unequal and rebuilds the encoder whenever CorrectedRate changed it.
  m_param.nFrameRate = CFrameRateThinner::CorrectedRate(m_param.nFrameRate);
  m_thinner.Reset(m_param.nFrameRate);
  tagEncoderParams params = {m_param.nRateControl, m_param.nFrameRate, m_param.nKeyInterval,
                             m_param.nQuality,     80,                 m_param.nBitRate};
  const DIBHEADER format = ToDib(m_frameFormat);
  m_encoder = CreateEncoder(codecId, &format, &params);
  m_header.SetFormat(codecId, m_frameFormat.biWidth, m_frameFormat.biHeight);
  return m_encoder;
}

void CCaptureSession::DestroySessionEncoder() {
  CScopedLock hold(&m_encoderLock);
  DestroyCodec(&m_encoder);
}

BOOL CCaptureSession::SetParam(const VIDEO_CAPENC_PARAM& param) {
  // Changes fall into three tiers: size or device restarts everything, the input index only
  // reroutes the crossbar, and encoder fields only rebuild the encoder. For example, raising only
  // nBitRate keeps the graph and the worker running.
  if (param.nWidth != m_param.nWidth || param.nHeight != m_param.nHeight ||
      param.nDeviceIndex != m_param.nDeviceIndex) {
    // A restart joins the worker: never from the worker's own callback.
    if (IsWorkerThread()) return FALSE;
    Stop();
    return Init(param);
  }
  if (param.nInputIndex != m_param.nInputIndex) {
    // The new index is recorded whether or not the routing succeeded.
    SelectInputChecked(static_cast<unsigned int>(param.nInputIndex));
    m_param.nInputIndex = param.nInputIndex;
  }
  if (param.nEncoderIndex == m_param.nEncoderIndex && param.nRateControl == m_param.nRateControl &&
      param.nFrameRate == m_param.nFrameRate && param.nKeyInterval == m_param.nKeyInterval &&
      param.nBitRate == m_param.nBitRate && param.nQuality == m_param.nQuality)
    return TRUE;
  DestroySessionEncoder();
  m_param = param;
  return CreateSessionEncoder() != nullptr;
}

void CCaptureSession::Stop() {
  // The graph is closed before the encoder is destroyed, so no new frames arrive. Joining is
  // skipped on the worker itself, which cannot wait for its own exit.
  SignalStop();
  CloseGraph();
  DestroySessionEncoder();
  if (!IsWorkerThread()) Join();
}

void CCaptureSession::OnFormatChanged() {
  // The device's format pages changed the frame size: previews and encoder
  // follow it, and the header carries the new size.
  const DIBHEADER format = ToDib(m_frameFormat);
  m_previews.SetFormat(&format);
  DestroySessionEncoder();
  // Storing the new size means a later SetParam that repeats the old size triggers a full restart.
  m_param.nWidth = m_frameFormat.biWidth;
  m_param.nHeight = m_frameFormat.biHeight;
  CreateSessionEncoder();
}

void CCaptureSession::OnSample(double, BYTE* data, long length) {
  // Frames whose length does not match the current format's image size are dropped, such as frames
  // still in flight after a format change.
  if (!data || length <= 0 || static_cast<uint32_t>(length) != DibImageSize(ToDib(m_frameFormat))) return;
  CFrameBuffer* buffer = TakeFree(0);
  if (!buffer) return;
  uint8_t* block = buffer->Prepare(static_cast<uint32_t>(length));
  if (!block) {
    // The buffer goes back to the free side; otherwise the queue's only buffer would be lost.
    ReturnFree(buffer);
    return;
  }
  memcpy(block, data, static_cast<size_t>(length));
  buffer->SetLength(static_cast<uint32_t>(length));
  PutFilled(buffer);
}

unsigned CCaptureSession::Run() {
  while (CFrameBuffer* buffer = TakeFilled(kInfinite)) {
    ProcessFrame(buffer->Data(), buffer->Length());
    ReturnFree(buffer);
  }
  return 0;
}

void CCaptureSession::ProcessFrame(uint8_t* data, uint32_t length) {
  // Odd-line interpolation runs only on frames at least 640 wide, and only when a callback or a
  // preview will see them.
  if (m_frameFormat.biWidth >= 640 && (m_callbackEnabled || m_previews.GetCount() > 0))
    InterpolateOddLines(data, m_frameFormat.biWidth, std::abs(m_frameFormat.biHeight), m_frameFormat.biBitCount);

  const bool send = h323::Send() != 0;
  tagRawFrame raw = send ? h323::RawFrame() : tagRawFrame{nullptr, 0, nullptr};
  m_previews.RenderAll(data, length, send ? &raw : nullptr);
  // The callback is read once, so a concurrent SetRawFrameCallback cannot clear it between the
  // test and the call.
  VIDEO_DATA_CALLBACK rawCallback = m_rawCallback;
  if (send && rawCallback && raw.buffer) rawCallback(nullptr, raw.buffer, *raw.length, 0);

  // The thinner sees every frame, even while the callback is disabled, so its schedule keeps up
  // with real time.
  if (!m_thinner.Admit(GetTickCount())) return;
  if (!m_encoder || !m_callbackEnabled) return;

  // The header sits 64 bytes into m_output and the payload directly after it. The encoder's
  // capacity is what remains of the 524288 bytes.
  uint8_t* slot = m_output + kHeaderSlot;
  uint32_t payload = 0;
  bool key = false;
  {
    CScopedLock hold(&m_encoderLock);
    CodecFrame frame = {data, length, slot + videohdr::kHeaderSize,
                        kOutputBufferSize - kHeaderSlot - static_cast<uint32_t>(videohdr::kHeaderSize), 0};
    // Returning here still releases the lock through the scoped holder.
    if (!EncodeFrame(m_encoder, &frame)) return;
    key = frame.key != 0;
    m_header.WriteFrame(key, slot);
    payload = frame.outputLength;
  }
  // The callback runs without the encoder lock: a caller that changes the
  // parameters or calls back into the library from it cannot deadlock
  // against a thread that holds its own lock and waits for ours. The output
  // buffer is written by this thread only, so the block stays valid.
  VIDEO_DATA_CALLBACK callback = m_callback;
  // The reported length covers the header plus the payload, and the last argument is 1 for a key
  // frame.
  if (callback && payload > 0)
    callback(m_context, slot, payload + static_cast<unsigned long>(videohdr::kHeaderSize), key ? 1 : 0);
}
