// The object behind a capture handle: frames from the device (or, in H.323
// mode, from the caller) go through a one-slot queue to a worker thread,
// which shows them in the previews, thins them to the requested rate,
// encodes them and hands header + payload to the data callback. Parameter
// changes rebuild only what they touch. Windows only.
#pragma once

#include "CaptureGraph.h"
#include "FrameRateThinner.h"
#include "PreviewRender.h"
#include "VideoCapEncParam.h"
#include "VideoFrameHeader.h"
#include "codecs/VideoCodec.h"
#include "common/FrameQueue.h"
#include "WorkerThread.h"

class CCaptureSession : public CCaptureGraph, public CWorkerThread, public CFrameQueue {
 public:
  static const uint32_t kQueueBufferSize = 786432;
  static const uint32_t kOutputBufferSize = 524288;
  static const uint32_t kHeaderSlot = 64;  // offset of the header in the output buffer
  // The H.323 mode's frames: 352 x 288, 24 bits.
  static const int kH323Width = 352, kH323Height = 288;

  CCaptureSession(void* context, VIDEO_DATA_CALLBACK callback);
  ~CCaptureSession() override;

  BOOL Init(const VIDEO_CAPENC_PARAM& param);
  BOOL SetParam(const VIDEO_CAPENC_PARAM& param);
  // Stops the graph and the worker and deletes the encoder; Init starts again.
  void Stop();
  void OnSample(double sampleTime, BYTE* data, long length) override;
  void OnFormatChanged() override;

  void EnableDataCallback(int enable) { m_callbackEnabled = enable; }
  void SetRawFrameCallback(VIDEO_DATA_CALLBACK callback) { m_rawCallback = callback; }
  CPreviewRenderList& Previews() { return m_previews; }
  const VIDEO_CAPENC_PARAM& Param() const { return m_param; }
  bool HasEncoder() const { return m_encoder != nullptr; }

 private:
  unsigned Run() override;
  void ProcessFrame(uint8_t* data, uint32_t length);
  CVideoEncoder* CreateSessionEncoder();
  void DestroySessionEncoder();

  VIDEO_DATA_CALLBACK m_rawCallback = nullptr;
  CRITICAL_SECTION m_encoderLock;
  CVideoEncoder* m_encoder = nullptr;
  VIDEO_CAPENC_PARAM m_param;
  uint8_t* m_output;
  VIDEO_DATA_CALLBACK m_callback;
  void* m_context;
  volatile LONG m_callbackEnabled = 0;
  videohdr::CHeaderWriter m_header;
  CFrameRateThinner m_thinner;
  CPreviewRenderList m_previews;
};
