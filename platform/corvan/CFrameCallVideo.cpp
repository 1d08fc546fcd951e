/*
 * Builds a call video whose pictures go to an ICallFrameSink rather than to windows. StartStreams
 * gives the library one callback plus a tagFrameStream context per stream. OnPicture wraps each
 * buffer in a VideoFrameInfo tagged with that stream's kind. The destructor stops both streams
 * before their contexts are destroyed.
 */
#include "CFrameCallVideo.h"

#include "SessionCallVideo.h"

namespace corvan {
namespace {

// Where one stream's pictures go.
struct tagFrameStream {
  ICallFrameSink* sink;
  uint8_t kind;
};

// Called by the library with the address of m_local or m_peer as its context. Every frame is
// marked as 32 bits per pixel, and the length is cast to int.
void OnPicture(void* context, unsigned char* pixels, unsigned long length, int width, int height) {
  const tagFrameStream* stream = static_cast<const tagFrameStream*>(context);
  VideoFrameInfo frame;
  frame.pPixels = pixels;
  frame.nSize = int(length);
  frame.nWidth = width;
  frame.nHeight = height;
  frame.wBits = 32;
  stream->sink->OnVideoFrame(stream->kind, frame);
}

class CFrameCallVideo : public CSessionCallVideo {
 public:
  CFrameCallVideo(const std::string& folder, ICallFrameSink& sink)
      : CSessionCallVideo(folder), m_local{&sink, CALL_MEDIA_LOCAL_FRAMES}, m_peer{&sink, CALL_MEDIA_PEER_FRAMES} {}
  // The streams stop before their targets go.
  ~CFrameCallVideo() override { Stop(); }

 private:
  // No windows: the library hands both streams' pictures over.
  void StartStreams(void*, void*) override {
    m_api.startCapturePictures(&OnPicture, &m_local);
    m_api.startReceivePictures(&OnPicture, &m_peer);
  }

  tagFrameStream m_local, m_peer;
};

}  // namespace

std::unique_ptr<ICallVideo> NewFrameCallVideo(const std::string& folder, ICallFrameSink& sink) {
  // Returns null when HasKadrel is false for the folder, so the caller gets no video object.
  if (!HasKadrel(folder)) return nullptr;
  return std::unique_ptr<ICallVideo>(new CFrameCallVideo(folder, sink));
}

}  // namespace corvan
