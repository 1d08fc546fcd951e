/*
 * Wraps an audio library loaded at run time behind ICallAudio. NewSonvelCallAudio loads the
 * library once, resolves its required entry points (returning null if any is missing) and the
 * optional device-listing ones, then builds the object around them. Start restarts the engine,
 * applies echo cancelling from the settings, picks the saved microphone and speaker by name, and
 * starts capture and playback with static callbacks. The library calls those callbacks on its own
 * threads with the object as the user pointer, and they hand samples to the sink held in an atomic
 * pointer.
 */
#include "CSonvelCallAudio.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "DeviceChoice.h"
#include "ProcAddress.h"
#include "SavedDevice.h"
#include "Scrivel.h"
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
  PFN_TZAUDIO_Switch setAec = nullptr;
  PFN_TZAUDIO_Switch setAutoGain = nullptr;
  // For the devices chosen in the settings (optional).
  PFN_TZAUDIO_GetDevicesCount captureCount = nullptr, playCount = nullptr;
  PFN_TZAUDIO_GetDeviceName captureName = nullptr, playName = nullptr;
};

// Names are fetched by index, at most 64 of them. The list is empty when either optional entry
// point is missing. Each buffer starts zeroed, so a name call that writes nothing yields an empty
// name.
std::vector<std::string> DeviceNames(PFN_TZAUDIO_GetDevicesCount count, PFN_TZAUDIO_GetDeviceName name) {
  std::vector<std::string> names;
  if (!count || !name) return names;
  const int n = count();
  for (int i = 0; i < n && i < 64; ++i) {
    char text[256] = {};
    name(i, text, int(sizeof text));
    names.push_back(text);
  }
  return names;
}

// "EchoCancellation" of section "audio" of "<folder>\AudioVideo.ini": 0
// switches the canceller off; missing or anything else keeps it on.
bool EchoCancellingWanted(const std::string& folder) {
  return ::GetPrivateProfileIntA("audio", "EchoCancellation", 1, (folder + "\\AudioVideo.ini").c_str()) != 0;
}

// The bool only reports whether the entry point was found. For the optional ones it is ignored,
// and the pointer stays null.
template <class F>
bool Resolve(HMODULE library, const char* name, F& out) {
  out = ProcAddress<F>(library, name);
  return out != nullptr;
}

class CSonvelCallAudio : public ICallAudio {
 public:
  CSonvelCallAudio(const tagSonvel& api, const std::string& folder) : m_api(api), m_folder(folder) {}
  ~CSonvelCallAudio() override { Stop(); }

  bool Start(ICallAudioSink* sink) override {
    // Stopping first means a second Start releases the running engine before init is called again.
    Stop();
    m_sink = sink;
    if (!m_api.init(1, TZAUDIO_SAMPLE_RATE)) return false;
    // Marks a successful init so that Stop releases the engine exactly once. On a failed init Stop
    // does nothing.
    m_engine = true;
    // Every call cancels the loudspeaker's echo unless the settings switch
    // it off; the microphone's automatic gain keeps the library's default
    // (on), which no setting changes.
    const bool cancelEcho = EchoCancellingWanted(m_folder);
    m_api.setAec(cancelEcho ? 1 : 0);
    m_api.setAutoGain(1);
    // The devices chosen in the settings, read at every call (the engine
    // lists the devices when it starts).
    const int microphone = ChosenDevice(SavedDevice(m_folder, "Microphone"),
                                        DeviceNames(m_api.captureCount, m_api.captureName), 0);
    const int speaker = ChosenDevice(SavedDevice(m_folder, "Speaker"), DeviceNames(m_api.playCount, m_api.playName), 0);
    // Start counts as a success when either direction starts. A call with only a working speaker
    // still plays, and Stop later stops both directions anyway.
    bool capture = m_api.startCapture(microphone, this, &Captured, TZAUDIO_CAPTURE_ACCESS) != 0;
    bool play = m_api.startPlay(speaker, this, &Play, TZAUDIO_PLAY_ACCESS) != 0;
    VESK_LOG(LOG_INFO, "call", "sound: echo cancelling %s, automatic gain on; microphone %d %s, speaker %d %s",
             cancelEcho ? "on" : "off", microphone, capture ? "started" : "failed", speaker,
             play ? "started" : "failed");
    return capture || play;
  }

  // This is a no-op unless init succeeded. The sink is cleared only after capture, playback and
  // the engine have been stopped and released.
  void Stop() override {
    if (!m_engine) return;
    m_api.stopCapture();
    m_api.stopPlay();
    m_api.release();
    m_engine = false;
    m_sink = nullptr;
  }

 private:
  // Lengths arrive in bytes and are halved into 16-bit samples. For example, 640 bytes gives 320
  // samples, one 20-ms frame at 16000 Hz.
  static void Captured(void* user, AudioFrame*, const int16_t* samples, int lenBytes) {
    ICallAudioSink* sink = static_cast<CSonvelCallAudio*>(user)->m_sink;
    if (sink && samples && lenBytes > 0) sink->OnCaptured(samples, lenBytes / 2);
  }
  // With no sink the buffer is left untouched. The result is always 0.
  static int Play(void* user, void*, void* buffer, int lenBytes) {
    ICallAudioSink* sink = static_cast<CSonvelCallAudio*>(user)->m_sink;
    if (sink && buffer && lenBytes > 0) sink->FillPlayback(static_cast<int16_t*>(buffer), lenBytes / 2);
    return 0;
  }

  tagSonvel m_api;
  std::string m_folder;  // where "AudioVideo.ini" lies
  bool m_engine = false;
  // The pointer is atomic because Start and Stop write it while the library's capture and playback
  // threads read it.
  std::atomic<ICallAudioSink*> m_sink{nullptr};  // read on the devices' threads
};

}  // namespace

std::unique_ptr<ICallAudio> NewSonvelCallAudio(const std::string& folder) {
  // Being static, the library is loaded only on the first call, from that call's folder. Later
  // calls reuse the same handle, null or not.
  static HMODULE library = LoadLibraryA((folder + "\\Sonvel.dll").c_str());
  tagSonvel api;
  // All eight entry points are required, and any one missing gives null.
  if (!library || !Resolve(library, "TZAUDIO_Init", api.init) || !Resolve(library, "TZAUDIO_Release", api.release) ||
      !Resolve(library, "TZAUDIO_StartCapture", api.startCapture) ||
      !Resolve(library, "TZAUDIO_StopCapture", api.stopCapture) ||
      !Resolve(library, "TZAUDIO_StartPlay", api.startPlay) || !Resolve(library, "TZAUDIO_StopPlay", api.stopPlay) ||
      !Resolve(library, "TZAUDIO_SetAEC", api.setAec) || !Resolve(library, "TZAUDIO_SetVolumeControl", api.setAutoGain))
    return nullptr;
  // Missing device-listing functions stay null, so DeviceNames returns no names for that
  // direction.
  Resolve(library, "TZAUDIO_GetCapDevicesCount", api.captureCount);
  Resolve(library, "TZAUDIO_GetCapDeviceName", api.captureName);
  Resolve(library, "TZAUDIO_GetPlayDevicesCount", api.playCount);
  Resolve(library, "TZAUDIO_GetPlayDeviceName", api.playName);
  return std::unique_ptr<ICallAudio>(new CSonvelCallAudio(api, folder));
}

}  // namespace corvan
