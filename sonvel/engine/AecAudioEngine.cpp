/*
 * Carries out the DirectSound engine's device calls. Device lists and names come from
 * DsDeviceList, captured frames reach the base class through CaptureEntry, and the playback device
 * pulls its frames through PlaybackEntry. Each start call refuses to run without the matching
 * access string or a usable engine format, since frameBytes_ stays 0 for an unsupported rate.
 */
#include "AecAudioEngine.h"

#include "DsDeviceList.h"

AecAudioEngine::AecAudioEngine(int sampleRate) : AudioEngineBase(sampleRate) {
  // The device indices later given to the name and start calls refer to these lists, which are
  // built once for each engine.
  DsDeviceList::Refresh(DsDeviceList::kBoth);
}

AecAudioEngine::~AecAudioEngine() {
  // Each device is stopped before it is closed.
  play_.Stop();
  play_.Close();
  capture_.Stop();
  capture_.Close();
}

int AecAudioEngine::GetCapDevicesCount() { return DsDeviceList::Count(DsDeviceList::kCapture); }

int AecAudioEngine::GetCapDeviceName(int index, char* buf, int len) {
  return DsDeviceList::Name(DsDeviceList::kCapture, index, buf, len);
}

int AecAudioEngine::GetPlayDevicesCount() { return DsDeviceList::Count(DsDeviceList::kPlayback); }

int AecAudioEngine::GetPlayDeviceName(int index, char* buf, int len) {
  return DsDeviceList::Name(DsDeviceList::kPlayback, index, buf, len);
}

int AecAudioEngine::StartCapture(int device, void* user, AudioCaptureCallback callback, const char* access) {
  if (!CaptureAccessAllowed(access) || frameBytes_ <= 0) return 0;
  // The entry is set before Open because Open already starts the capture thread, which delivers
  // frames through it.
  capture_.SetEntry(this, &AudioEngineBase::CaptureEntry);
  // A device that cannot be opened is reported, not left silent.
  if (!capture_.Open(device, &format_, frameBytes_)) return 0;
  return FinishStartCapture(device, user, callback);
}

void AecAudioEngine::StopCapture() {
  capture_.Stop();
  ReleaseMicrophoneControl();
}

int AecAudioEngine::StartPlay(int device, void* user, AudioPlayCallback callback, const char* access) {
  if (!PlayAccessAllowed(access) || frameBytes_ <= 0) return 0;
  // The callback is set before the device starts, because the device thread's first frame reads it
  // in OnPlayFrame.
  SetPlayCallback(user, callback);
  play_.Stop();
  if (!play_.Open(GetDesktopWindow(), &format_, device)) {
    play_.Close();
    return 0;
  }
  play_.SetEntry(&AudioEngineBase::PlaybackEntry, this);
  if (!play_.Start()) {
    play_.Close();
    return 0;
  }
  Mixer().OpenOutputControl(device);
  return 1;
}

void AecAudioEngine::StopPlay() {
  play_.Stop();
  play_.Close();
}

void AecAudioEngine::GetFormat(WAVEFORMATEX* format) {
  if (format) *format = format_;
}
