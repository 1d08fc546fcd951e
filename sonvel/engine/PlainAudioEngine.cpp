/*
 * Runs the engine's capture and playback on the Windows wave functions. StartCapture and StartPlay
 * each create one device object, open it on the engine's format_ and frameBytes_, and tie it to
 * the base class's capture or playback entry; the Stop methods stop and delete it. Each Start
 * stops any earlier device first. Narrow-band audio given through GiveH323Audio goes to a shared
 * feed, which hands it back chunk by chunk to the wave-in device as if the card had recorded it.
 * Device counts and names come straight from the wave API.
 */
#include "PlainAudioEngine.h"

#include <cstring>

#include "NarrowbandFeed.h"
#include "WaveInDevice.h"
#include "WaveOutDevice.h"

namespace {
// One feed for the library: it outlives Release and Init.
NarrowbandFeed& SharedFeed() {
  // A function-local static is built on first use and destroyed only at program exit, so it lives
  // across every engine created and deleted.
  static NarrowbandFeed feed;
  return feed;
}

// The name of a wave device when it fits into buf with its terminator.
int CopyDeviceName(const char* name, char* buf, int len) {
  // szPname is a fixed array of MAXPNAMELEN chars, so strnlen never reads past it even without a
  // terminator. The name and its terminator must fit: a 10-char name needs len of at least 11, or
  // 0 is returned.
  const int length = static_cast<int>(strnlen(name, MAXPNAMELEN));
  if (!buf || len <= 0 || length >= len) return 0;
  std::memcpy(buf, name, length);
  buf[length] = '\0';
  return length;
}
}  // namespace

PlainAudioEngine::PlainAudioEngine(int sampleRate) : AudioEngineBase(sampleRate) {}

PlainAudioEngine::~PlainAudioEngine() {
  StopCapture();
  StopPlay();
}

int PlainAudioEngine::StartCapture(int device, void* user, AudioCaptureCallback callback, const char* access) {
  if (!CaptureAccessAllowed(access)) return 0;
  // A second StartCapture replaces the running device rather than leaking it.
  StopCapture();
  if (frameBytes_ <= 0) return 0;
  waveIn_ = new WaveInDevice();
  // The entry is set before Open because Open starts the card, and returned buffers reach
  // HandleBuffer, which calls the entry, from then on.
  waveIn_->SetEntry(this, &AudioEngineBase::CaptureEntry, NoCapture());
  format_.cbSize = 0;
  if (!waveIn_->Open(static_cast<UINT>(device), &format_, frameBytes_)) {
    delete waveIn_;
    waveIn_ = nullptr;
    return 0;
  }
  // The base class finishes the start with the user and callback; its result is returned.
  return FinishStartCapture(device, user, callback);
}

void PlainAudioEngine::StopCapture() {
  if (!waveIn_) return;
  waveIn_->Stop();
  delete waveIn_;
  waveIn_ = nullptr;
  ReleaseMicrophoneControl();
}

int PlainAudioEngine::StartPlay(int device, void* user, AudioPlayCallback callback, const char* access) {
  if (!PlayAccessAllowed(access)) return 0;
  // The play callback is stored before the old device is stopped, and it is kept even when the
  // open below fails.
  SetPlayCallback(user, callback);
  StopPlay();
  if (frameBytes_ <= 0) return 0;
  waveOut_ = new WaveOutDevice();
  if (!waveOut_->Open(static_cast<UINT>(device), &format_, frameBytes_)) {
    delete waveOut_;
    waveOut_ = nullptr;
    return 0;
  }
  // Open has already queued silence. A buffer that returns before this line is refilled with
  // silence, because entry_ is still null.
  waveOut_->SetEntry(&AudioEngineBase::PlaybackEntry, this);
  // The speaker control is opened, but its result does not change the return value.
  Mixer().OpenOutputControl(device);
  return 1;
}

void PlainAudioEngine::StopPlay() {
  if (!waveOut_) return;
  waveOut_->Stop();
  delete waveOut_;
  waveOut_ = nullptr;
}

// engine is the this passed to the feed in GiveH323Audio. Each call brings one chunk of
// kChunkBytes bytes.
void PlainAudioEngine::DeliverH323Chunk(void* engine, const uint8_t* chunk) {
  PlainAudioEngine* self = static_cast<PlainAudioEngine*>(engine);
  // A carrier of our own: the caller's header is never rewritten.
  WAVEHDR carrier = {};
  // The const_cast only makes the pointer fit WAVEHDR; HandleBuffer only reads lpData.
  carrier.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(chunk));
  carrier.dwBufferLength = NarrowbandFeed::kChunkBytes;
  carrier.dwBytesRecorded = NarrowbandFeed::kChunkBytes;
  // The marker makes HandleBuffer skip Requeue, since this header was never prepared for the
  // driver.
  carrier.dwUser = WaveInDevice::kH323Marker;
  self->waveIn_->HandleBuffer(&carrier);
}

void PlainAudioEngine::GiveH323Audio(WAVEHDR* header) {
  // Nothing is fed without an open capture device or without data.
  if (!waveIn_ || !header || !header->lpData) return;
  SharedFeed().Give(reinterpret_cast<const uint8_t*>(header->lpData), header->dwBufferLength,
                    &PlainAudioEngine::DeliverH323Chunk, this);
}

int PlainAudioEngine::GetCapDevicesCount() { return static_cast<int>(waveInGetNumDevs()); }

int PlainAudioEngine::GetPlayDevicesCount() { return static_cast<int>(waveOutGetNumDevs()); }

// The index is checked against the live device count before the caps are asked for. The result is
// the name's length, or 0 on any failure.
int PlainAudioEngine::GetCapDeviceName(int index, char* buf, int len) {
  WAVEINCAPSA caps = {};
  if (index < 0 || index >= GetCapDevicesCount() ||
      waveInGetDevCapsA(static_cast<UINT_PTR>(index), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
    return 0;
  return CopyDeviceName(caps.szPname, buf, len);
}

int PlainAudioEngine::GetPlayDeviceName(int index, char* buf, int len) {
  WAVEOUTCAPSA caps = {};
  if (index < 0 || index >= GetPlayDevicesCount() ||
      waveOutGetDevCapsA(static_cast<UINT_PTR>(index), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
    return 0;
  return CopyDeviceName(caps.szPname, buf, len);
}

// Leaves format untouched when no playback device is open.
void PlainAudioEngine::GetFormat(WAVEFORMATEX* format) {
  if (waveOut_) waveOut_->GetFormat(format);
}
