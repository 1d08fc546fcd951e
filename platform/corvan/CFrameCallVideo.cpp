#include "CFrameCallVideo.h"

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "CoreThread.h"
#include "IKadrelHost.h"
#include "ProcAddress.h"
#include "RtpSocket.h"
#include "SessionCallVideo.h"
#include "VideoCapEncParam.h"
#include "VideoSession.h"
#include "render/PacketHandler.h"

namespace corvan {
namespace {

// The capture library's string that admits its callers (not a secret).
const char kMiradelAccess[] = "Miradel-Video-Interface-Caller1";

// The capture functions of "Miradel.dll", under their C++ names.
struct tagMiradelCapture {
  void* (*create)(const VIDEO_CAPENC_PARAM&, void*, VIDEO_DATA_CALLBACK, const char*) = nullptr;
  void (*destroy)(void*&) = nullptr;
  int (*setParam)(void*, const VIDEO_CAPENC_PARAM&) = nullptr;
  void (*enableData)(void*, int) = nullptr;
  unsigned int (*inputCount)(void*) = nullptr;
  int (*setInput)(void*, unsigned int) = nullptr;
  void (*enableOverlay)(void*, int) = nullptr;
  void (*propertyPage)(void*, HWND) = nullptr;
};

bool LoadCapture(const std::string& folder, tagMiradelCapture& api) {
  HMODULE library = ::LoadLibraryA((folder + "\\Miradel.dll").c_str());
  return library &&
         ResolveProc(library, "_Z18VIDEO_CapDS_CreateRK18VIDEO_CAPENC_PARAMPvPFlS2_PhmhEPKc", api.create) &&
         ResolveProc(library, "_Z19VIDEO_CapDS_DestroyRPv", api.destroy) &&
         ResolveProc(library, "_Z20VIDEO_CapDS_SetParamPvRK18VIDEO_CAPENC_PARAM", api.setParam) &&
         ResolveProc(library, "_Z30VIDEO_CapDS_EnableDataCallbackPvi", api.enableData) &&
         ResolveProc(library, "_Z25VIDEO_CapDS_GetInputCountPv", api.inputCount) &&
         ResolveProc(library, "_Z25VIDEO_CapDS_SetInputIndexPvj", api.setInput) &&
         ResolveProc(library, "_Z31VIDEO_CapDS_EnableOverlayRenderPvi", api.enableOverlay) &&
         ResolveProc(library, "_Z28VIDEO_CapDS_ShowPropertyPagePvP6HWND__", api.propertyPage);
}

// Decodes one stream (the camera's or the peer's) on a thread of its own:
// packets (7-byte frame header and payload) are queued by the caller, who
// never waits on decoding (a full queue drops the packet, as a render
// channel does), and each picture goes to the sink as a bottom-up 32-bit
// frame.
class CDecodeChannel : private IPacketTarget {
 public:
  static const size_t kMaxQueued = 8;

  CDecodeChannel(ICallFrameSink& sink, uint8_t kind) : m_sink(sink), m_kind(kind), m_handler(this) {
    m_thread.Start([this] { Run(); });
  }
  ~CDecodeChannel() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.Join();
  }
  void Write(const uint8_t* packet, unsigned long length) {
    if (!packet || length == 0) return;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_stop || m_packets.size() >= kMaxQueued) return;
      m_packets.emplace_back(packet, packet + length);
    }
    m_wake.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::vector<uint8_t> packet;
      {
        std::unique_lock<std::mutex> lock(m_lock);
        m_wake.wait(lock, [this] { return m_stop || !m_packets.empty(); });
        if (m_stop) break;
        packet.swap(m_packets.front());
        m_packets.pop_front();
      }
      m_handler.HandlePacket(packet.data(), packet.size());
    }
    m_handler.DestroyDecoder();
  }

  // IPacketTarget (on the channel's thread): the "renderer" is the sink,
  // always open, taking 32-bit bottom-up pictures of the stream's size.
  bool ReopenRenderer(int width, int height) override {
    m_format = VIDEOFORMAT();
    m_format.header.biSize = sizeof m_format.header;
    m_format.header.biWidth = width;
    m_format.header.biHeight = height;
    m_format.header.biPlanes = 1;
    m_format.header.biBitCount = 32;
    m_format.header.biCompression = kBiRgb;
    m_format.header.biSizeImage = uint32_t(width) * uint32_t(height) * 4;
    m_open = true;
    return true;
  }
  bool RendererOpen() const override { return m_open; }
  void GetRendererFormat(VIDEOFORMAT* format) const override {
    if (format) *format = m_format;
  }
  CVideoDecoder* CreateDecoder(int codecId, const VIDEOFORMAT& format) override {
    return ::CreateDecoder(codecId, &format);
  }
  void OnFormatChanged(const VIDEOFORMAT&) override {}
  void OnPacket(const uint8_t*, size_t) override {}
  void OnPicture(uint8_t* picture, size_t length, int) override {
    VideoFrameInfo frame;
    frame.pPixels = picture;
    frame.nSize = int(length);
    frame.nWidth = m_format.header.biWidth;
    frame.nHeight = m_format.header.biHeight;
    frame.wBits = 32;
    m_sink.OnVideoFrame(m_kind, frame);
  }

  ICallFrameSink& m_sink;
  const uint8_t m_kind;
  CPacketHandler m_handler;  // the channel's thread only
  VIDEOFORMAT m_format = {};
  bool m_open = false;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::vector<uint8_t>> m_packets;
  bool m_stop = false;
  CCoreThread m_thread{"video decode"};
};

// A thread of the video session. The session deletes it once it ended (or
// keeps it for good), so deleting it joins it.
class CSessionThread : public IKadrelThread {
 public:
  bool Start(void (*entry)(void*), void* argument) {
    return m_thread.Start([this, entry, argument] {
      entry(argument);
      std::lock_guard<std::mutex> guard(m_lock);
      m_ended = true;
      m_endedChanged.notify_all();
    });
  }
  bool WaitExit(uint32_t ms) override {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_endedChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_ended; });
  }
  bool IsCurrent() override { return m_thread.IsCurrent(); }

 private:
  std::mutex m_lock;
  std::condition_variable m_endedChanged;
  bool m_ended = false;
  CCoreThread m_thread{"video session"};
};

// The video session's surroundings: Miradel's capture, and in place of its
// render channels the decode channels above. The session's "windows" are
// two markers that say which stream a channel decodes.
class CFrameVideoHost : public IKadrelHost {
 public:
  CFrameVideoHost(const std::string& folder, const tagMiradelCapture& capture, ICallFrameSink& sink)
      : m_folder(folder), m_capture(capture), m_sink(sink) {}

  void* LocalMarker() { return &m_localMarker; }
  void* PeerMarker() { return &m_peerMarker; }

  void* CapCreate(const VIDEO_CAPENC_PARAM& params, void* context, VIDEO_DATA_CALLBACK callback) override {
    return m_capture.create(params, context, callback, kMiradelAccess);
  }
  void CapDestroy(void*& capture) override {
    if (capture) m_capture.destroy(capture);
    capture = nullptr;
  }
  int CapSetParam(void* capture, const VIDEO_CAPENC_PARAM& params) override {
    return capture ? m_capture.setParam(capture, params) : 0;
  }
  void CapEnableDataCallback(void* capture, int enable) override {
    if (capture) m_capture.enableData(capture, enable);
  }
  unsigned int CapGetInputCount(void* capture) override { return capture ? m_capture.inputCount(capture) : 0; }
  int CapSetInputIndex(void* capture, unsigned int index) override {
    return capture ? m_capture.setInput(capture, index) : 0;
  }
  void CapEnableOverlayRender(void* capture, int enable) override {
    if (capture) m_capture.enableOverlay(capture, enable);
  }
  void CapShowPropertyPage(void* capture, void* owner) override {
    if (capture) m_capture.propertyPage(capture, static_cast<HWND>(owner));
  }

  unsigned long RenderCreate(void* window) override {
    if (window != LocalMarker() && window != PeerMarker()) return 0;
    const uint8_t kind = window == LocalMarker() ? CALL_MEDIA_LOCAL_FRAMES : CALL_MEDIA_PEER_FRAMES;
    std::lock_guard<std::mutex> guard(m_lock);
    const unsigned long id = ++m_lastChannel;
    m_channels[id] = std::make_shared<CDecodeChannel>(m_sink, kind);
    return id;
  }
  void RenderDestroy(unsigned long render) override {
    std::shared_ptr<CDecodeChannel> gone;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      auto it = m_channels.find(render);
      if (it == m_channels.end()) return;
      gone = it->second;
      m_channels.erase(it);
    }
    // Its thread ends when the last writer lets go of it.
  }
  void RenderWrite(unsigned long render, unsigned char* packet, unsigned long length) override {
    std::shared_ptr<CDecodeChannel> channel;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      auto it = m_channels.find(render);
      if (it == m_channels.end()) return;
      channel = it->second;
    }
    channel->Write(packet, length);
  }
  // Nothing is drawn here.
  void RenderSetWindowPos(unsigned long, const tagVideoRect&) override {}
  void RenderOnEraseBk(unsigned long) override {}
  void RenderEnableOverlay(int) override {}
  void PostArrivalNotice(void*) override {}

  int ReadEncoderIndex() override {
    return int(::GetPrivateProfileIntA("video", "EncoderIndex", 2, (m_folder + "\\AudioVideo.ini").c_str()));
  }
  uint32_t TickMs() override { return ::GetTickCount(); }
  uint32_t NowSeconds() override { return uint32_t(time(nullptr)); }
  IKadrelThread* StartThread(void (*entry)(void*), void* argument, uint32_t) override {
    std::unique_ptr<CSessionThread> thread(new CSessionThread);
    return thread->Start(entry, argument) ? thread.release() : nullptr;
  }

 private:
  std::string m_folder;
  tagMiradelCapture m_capture;
  ICallFrameSink& m_sink;
  char m_localMarker = 0, m_peerMarker = 0;
  std::mutex m_lock;
  unsigned long m_lastChannel = 0;
  std::map<unsigned long, std::shared_ptr<CDecodeChannel>> m_channels;
};

class CFrameCallVideo : public CSessionCallVideo {
 public:
  CFrameCallVideo(const std::string& folder, ICallFrameSink& sink) : CSessionCallVideo(folder), m_sink(sink) {}
  ~CFrameCallVideo() override {
    Stop();
    m_session.reset();
    m_host.reset();
  }

 private:
  bool Load() override {
    tagMiradelCapture capture;
    if (!LoadCapture(m_folder, capture)) return false;
    m_host.reset(new CFrameVideoHost(m_folder, capture, m_sink));
    m_session.reset(new VideoSession(m_host.get(), CreateNativeRtpSocket));
    return true;
  }
  unsigned int OpenPort() override { return m_session->InitRTP(0); }
  void GetParam(VIDEO_CAPENC_PARAM& param) override { m_session->GetLocalVideoParam(&param); }
  void SetParam(const VIDEO_CAPENC_PARAM& param) override { m_session->SetLocalParam(param); }
  // No windows: the host's markers name the two streams it decodes.
  void StartStreams(void*, void*) override {
    m_session->StartCapture(m_host->LocalMarker());
    m_session->StartReceive(m_host->PeerMarker());
  }
  void SendTo(unsigned long ip, uint16_t port) override { m_session->SendVideo(uint32_t(ip), port); }
  void StopStreams() override {
    m_session->StopSend();
    m_session->StopReceive();
    m_session->StopCapture();
    m_session->CloseRTP();
  }

  ICallFrameSink& m_sink;
  std::unique_ptr<CFrameVideoHost> m_host;
  std::unique_ptr<VideoSession> m_session;
};

}  // namespace

std::unique_ptr<ICallVideo> NewFrameCallVideo(const std::string& folder, ICallFrameSink& sink) {
  if (::GetFileAttributesA((folder + "\\Miradel.dll").c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  return std::unique_ptr<ICallVideo>(new CFrameCallVideo(folder, sink));
}

}  // namespace corvan
