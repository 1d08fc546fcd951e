// The one video call leg of the library: local capture through Miradel with a
// preview, encoded frames queued and sent as RTP to the destinations, the
// peer's frames received and written to a receive render channel, and small
// self-data datagrams beside the video.
//
// Threads: Miradel's capture worker runs OnEncodedFrame (and the rate
// control); the send thread sends queued frames; the receive thread reads the
// socket. New encoder parameters from the rate control are applied by the
// send or receive thread, or by the caller's next start or read of the
// parameters, never inside Miradel's callback, so the parameter lock is never
// taken on the capture worker.
#pragma once

#include "IKadrelHost.h"
#include "PacketQueue.h"
#include "RtpTransport.h"
#include "VideoCapEncParam.h"
#include "VideoRateControl.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// Receives self data (without its 12-byte header) and the sender, host order.
typedef int (*SelfDataCallback)(void* user, unsigned char* data, unsigned long len, unsigned long ip,
                                unsigned int port);

// What the session counted (read from any thread).
struct tagVideoSessionStats {
  uint64_t framesEncoded;     // frames from Miradel's callback
  uint64_t framesQueued;
  uint64_t framesDropped;     // no free buffer, or no room for the copy
  uint64_t framesSent;
  uint64_t framesTooLong;     // taken from the queue and not sent
  uint64_t framesRendered;    // received frames written to the receive render
  uint64_t arrivalNotices;
  uint64_t keepAlives;
  uint64_t rateChanges;       // targets applied to the capture
};

class VideoSession {
 public:
  static const int kQueueBuffers = 5;
  static const uint16_t kDefaultReceivePort = 1000;
  static const uint32_t kStopWaitMs = 1000;

  VideoSession(IKadrelHost* host, RtpSocketFactory socketFactory);
  ~VideoSession();
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;

  int StartCapture(void* previewWindow);
  void StopCapture();
  int SendVideo(uint32_t ip, uint16_t port);
  void StopSend();
  void GetLocalVideoParam(VIDEO_CAPENC_PARAM* out);
  void OnEraseLocalBk();
  int StartReceive(void* window);
  void StopReceive();
  unsigned int InitRTP(uint16_t port);
  int CloseRTP();
  int SetLocalParam(const VIDEO_CAPENC_PARAM& params);
  int SetLocalVideoPreviewRect(const tagVideoRect& rect);
  void SetReceiveSelfDataCallBack(SelfDataCallback callback, void* user);
  int SendSelfData(uint32_t ip, uint16_t port, const unsigned char* data, unsigned long length);
  void ShowLocalPropertyPage(void* owner);
  int SetReceiveViewRect(const tagVideoRect& rect);
  uint16_t GetReceivePort() const { return m_receivePort; }

  // Miradel's data callback (context = the session).
  static long FrameCallback(void* context, unsigned char* data, unsigned long length, unsigned char key);
  void OnEncodedFrame(const unsigned char* data, int length, bool key);

  // Before the library is unloaded with a call still running (the caller did
  // not stop it): stops the send and receive threads and switches the
  // capture's data callback off, but leaves the capture and the render
  // channels to Miradel, which outlives the library (destroying them would
  // wait for Miradel's threads, which cannot end during an unload).
  void LeaveForUnload();

  // True while a send or receive thread may still run (a stop that timed out).
  bool ThreadsAlive();
  tagVideoSessionStats Stats() const;
  RtpTransport& Transport() { return m_transport; }
  PacketQueue& Queue() { return m_queue; }

 private:
  struct tagWorker;
  static void SendThreadEntry(void* worker);
  static void ReceiveThreadEntry(void* worker);
  void SendThread(tagWorker* worker);
  void ReceiveThread(tagWorker* worker);
  static void OnSelfData(void* context, const uint8_t* bytes, int length, uint32_t ip, uint16_t port);
  void RateControl(int length);
  // wait: take the parameter lock (callers that take it anyway); else only
  // try it, so nothing stalls behind an open property page.
  void ApplyPendingRate(bool wait);
  void HandleReceived(const RtpPacket& packet);
  bool StopWorker(std::shared_ptr<tagWorker>& worker);
  bool StartWorker(std::shared_ptr<tagWorker>& worker, void (*entry)(void*), uint32_t exitCode);

  IKadrelHost* m_host;
  PacketQueue m_queue;
  RtpTransport m_transport;

  // Capture and its parameters (under the parameter lock).
  std::recursive_mutex m_paramLock;
  void* m_capture = nullptr;
  VIDEO_CAPENC_PARAM m_params;
  std::atomic<int> m_rateControlMode{0};
  std::atomic<void*> m_previewWindow{nullptr};
  std::atomic<unsigned long> m_previewRender{0};

  // Rate control: counted on the capture worker, applied by the threads.
  VideoRateControl m_rate;
  std::atomic<bool> m_ratePending{false};
  std::atomic<int> m_pendingTarget{VideoRateControl::kInitialTarget};

  // Sending.
  std::mutex m_sendLock;  // starts and stops of the send thread
  std::shared_ptr<tagWorker> m_sendWorker;
  std::atomic<uint32_t> m_keepAliveIp{0};
  std::atomic<uint16_t> m_keepAlivePort{0};
  uint32_t m_lastKeepAlive = 0;  // seconds; send thread only

  // Receiving.
  std::mutex m_receiveLock;  // starts and stops of the receive thread
  std::shared_ptr<tagWorker> m_receiveWorker;
  std::atomic<unsigned long> m_receiveRender{0};
  std::atomic<bool> m_rtpInitialised{false};
  std::atomic<uint16_t> m_receivePort{kDefaultReceivePort};
  // Each receive start owes the preview window a notice at its first
  // frame, then at most one per interval.
  std::atomic<bool> m_arrivalNoticeDue{true};  // set by StartReceive
  // The first frame of each start, for the log's account of a call: one
  // line each, never one a frame.
  std::atomic<bool> m_firstEncodedDue{true}, m_firstSentDue{true}, m_firstArrivedDue{true};
  uint32_t m_lastArrivalNotice = 0;            // receive thread only

  std::mutex m_selfDataLock;
  SelfDataCallback m_selfDataCallback = nullptr;
  void* m_selfDataUser = nullptr;

  struct tagCounters {
    std::atomic<uint64_t> framesEncoded{0}, framesQueued{0}, framesDropped{0}, framesSent{0},
        framesTooLong{0}, framesRendered{0}, arrivalNotices{0}, keepAlives{0}, rateChanges{0};
  } m_counters;
};
