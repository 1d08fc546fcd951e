#include "CSonvelCallAudio.h"

#include <windows.h>

#include <atomic>

#include "SonvelAudio.h"

namespace corvan {
namespace {

struct tagSonvel {
  PFN_TZAUDIO_Init init = nullptr;
  PFN_TZAUDIO_Release release = nullptr;
  PFN_TZAUDIO_StartCapture startCapture = nullptr;
  PFN_TZAUDIO_Stop stopCapture = nullptr;
  PFN_TZAUDIO_StartPlay startPlay = nullptr;
  PFN_TZAUDIO_Stop stopPlay = nullptr;
};

template <class F>
bool Resolve(HMODULE library, const char* name, F& out) {
  out = reinterpret_cast<F>(GetProcAddress(library, name));
  return out != nullptr;
}

class CSonvelCallAudio : public ICallAudio {
 public:
  explicit CSonvelCallAudio(const tagSonvel& api) : m_api(api) {}
  ~CSonvelCallAudio() override { Stop(); }

  bool Start(ICallAudioSink* sink) override {
    Stop();
    m_sink = sink;
    if (!m_api.init(1, TZAUDIO_SAMPLE_RATE)) return false;
    m_engine = true;
    bool capture = m_api.startCapture(0, this, &Captured, TZAUDIO_CAPTURE_ACCESS) != 0;
    bool play = m_api.startPlay(0, this, &Play, TZAUDIO_PLAY_ACCESS) != 0;
    return capture || play;
  }

  void Stop() override {
    if (!m_engine) return;
    m_api.stopCapture();
    m_api.stopPlay();
    m_api.release();
    m_engine = false;
    m_sink = nullptr;
  }

 private:
  static void Captured(void* user, AudioFrame*, const int16_t* samples, int lenBytes) {
    ICallAudioSink* sink = static_cast<CSonvelCallAudio*>(user)->m_sink;
    if (sink && samples && lenBytes > 0) sink->OnCaptured(samples, lenBytes / 2);
  }
  static int Play(void* user, void*, void* buffer, int lenBytes) {
    ICallAudioSink* sink = static_cast<CSonvelCallAudio*>(user)->m_sink;
    if (sink && buffer && lenBytes > 0) sink->FillPlayback(static_cast<int16_t*>(buffer), lenBytes / 2);
    return 0;
  }

  tagSonvel m_api;
  bool m_engine = false;
  std::atomic<ICallAudioSink*> m_sink{nullptr};  // read on the devices' threads
};

}  // namespace

std::unique_ptr<ICallAudio> NewSonvelCallAudio(const std::string& folder) {
  static HMODULE library = LoadLibraryA((folder + "\\Sonvel.dll").c_str());
  tagSonvel api;
  if (!library || !Resolve(library, "TZAUDIO_Init", api.init) || !Resolve(library, "TZAUDIO_Release", api.release) ||
      !Resolve(library, "TZAUDIO_StartCapture", api.startCapture) ||
      !Resolve(library, "TZAUDIO_StopCapture", api.stopCapture) ||
      !Resolve(library, "TZAUDIO_StartPlay", api.startPlay) || !Resolve(library, "TZAUDIO_StopPlay", api.stopPlay))
    return nullptr;
  return std::unique_ptr<ICallAudio>(new CSonvelCallAudio(api));
}

}  // namespace corvan
