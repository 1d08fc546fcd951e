/*
 * Records the card as 8000-Hz 16-bit mono and turns each returned buffer into one engine frame.
 * Open prepares and queues five buffers and starts the buffer thread. The driver callback only
 * posts returned headers; the pump thread passes them to HandleBuffer unless the device is
 * stopping or the microphone is replaced. HandleBuffer resamples or copies into the one
 * AudioFrame, stamps it, calls the engine entry and requeues the header. Stop marks stopping_,
 * resets the driver, waits for the buffers and then releases everything.
 */
#include "WaveInDevice.h"

#include <cstring>

#include "AudioFrame.h"
#include "DeviceFailure.h"
#include "Resampler.h"
#include "WaveFormat.h"

namespace {
const char kDevice[] = "capture (wave)";
}  // namespace

// The card format is fixed; the engine format starts equal to it and Open overwrites it.
WaveInDevice::WaveInDevice() : deviceFormat_(MonoPcm16(kWaveDeviceRate)), engineFormat_(deviceFormat_) {
  InitializeCriticalSection(&handlerLock_);
}

WaveInDevice::~WaveInDevice() {
  Stop();
  delete frame_;
  DeleteCriticalSection(&handlerLock_);
}

void WaveInDevice::SetEntry(void* engine, FrameEntry entry, void* noCapture) {
  engine_ = engine;
  entry_ = entry;
  noCapture_ = noCapture;
}

int WaveInDevice::Open(UINT deviceId, const WAVEFORMATEX* engineFormat, int frameBytes) {
  // A second Open while a handle is held is refused; Stop must come first.
  if (!engineFormat || frameBytes <= 0 || handle_) return 0;
  engineFormat_ = *engineFormat;
  resampler_.reset();
  if (engineFormat_.nSamplesPerSec != kWaveDeviceRate)
    resampler_.reset(new Resampler(static_cast<double>(engineFormat_.nSamplesPerSec) / kWaveDeviceRate, 1));
  delete frame_;
  frame_ = new AudioFrame(frameBytes);
  counter_ = 0;
  // stopping_ gates OnReturned and Requeue, so it must be clear before the driver opens.
  stopping_ = 0;

  MMRESULT result = waveInOpen(&handle_, deviceId, &deviceFormat_, reinterpret_cast<DWORD_PTR>(&WaveInDevice::OnDriverMessage),
                 reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
  if (result != MMSYSERR_NOERROR) {
    handle_ = nullptr;
    return DeviceFailedMm(kDevice, "opening the device", result);
  }
  // The thread is started before any buffer is added, so buffers that come back have somewhere to
  // go.
  if (!pump_.Start(&WaveInDevice::OnReturned, this, L"sonvel-wave-in")) {
    DeviceFailedOs(kDevice, "starting the buffer thread");
    Release();
    return 0;
  }
  for (int i = 0; i < kBuffers; ++i) {
    WAVEHDR& h = headers_[i];
    std::memset(&h, 0, sizeof(h));
    // Each block holds 640 bytes, but only kBufferBytes are offered to the driver: 320 bytes,
    // which is 160 samples or 20 ms.
    h.lpData = blocks_[i];
    h.dwBufferLength = kBufferBytes;
    result = waveInPrepareHeader(handle_, &h, sizeof(h));
    if (result != MMSYSERR_NOERROR) {
      Release();
      return DeviceFailedMm(kDevice, "preparing a buffer", result);
    }
    prepared_[i] = true;
    // The buffer is counted before the add, so one returned at once cannot take the count below
    // zero. Unqueued undoes the count when the driver refuses.
    pump_.Queued();
    result = waveInAddBuffer(handle_, &h, sizeof(h));
    if (result != MMSYSERR_NOERROR) {
      pump_.Unqueued();
      Release();
      return DeviceFailedMm(kDevice, "adding a buffer", result);
    }
  }
  result = waveInStart(handle_);
  if (result != MMSYSERR_NOERROR) {
    Release();
    return DeviceFailedMm(kDevice, "starting", result);
  }
  return 1;
}

void CALLBACK WaveInDevice::OnDriverMessage(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  // Only the thread of the device may call the wave functions again.
  if (message == WIM_DATA && instance && param1)
    reinterpret_cast<WaveInDevice*>(instance)->pump_.Post(reinterpret_cast<WAVEHDR*>(param1));
}

void WaveInDevice::OnReturned(void* self, WAVEHDR* header) {
  WaveInDevice* device = static_cast<WaveInDevice*>(self);
  // With the microphone replaced, the card's buffers are dropped for good.
  if (device->stopping_ || device->noCapture_) return;
  device->HandleBuffer(header);
}

void WaveInDevice::HandleBuffer(WAVEHDR* header) {
  if (!header || !header->lpData) return;
  EnterCriticalSection(&handlerLock_);
  bool deliver = false;
  if (frame_ && frame_->data) {
    // The sample count comes from the bytes recorded, not the buffer length, so a partly filled
    // buffer gives fewer samples.
    const int recordedSamples = static_cast<int>(header->dwBytesRecorded / 2);
    const int16_t* recorded = reinterpret_cast<const int16_t*>(header->lpData);
    if (resampler_) {
      // A frame is delivered only when the resampler produced output.
      deliver = resampler_->Process(recorded, recordedSamples, frame_->data, frame_->len / 2) > 0;
    } else {
      // Without resampling, the copy is clamped to the frame's length.
      const DWORD bytes = header->dwBytesRecorded < static_cast<DWORD>(frame_->len) ? header->dwBytesRecorded
                                                                                    : static_cast<DWORD>(frame_->len);
      std::memcpy(frame_->data, header->lpData, bytes);
      deliver = bytes > 0;
    }
  }
  if (deliver) {
    frame_->kind = AudioFrame::kNear;
    frame_->seq = counter_++;
    frame_->time = timeGetTime();
    frame_->vad = -1;
    // The entry gets frame_'s address, so it may swap the frame object.
    if (entry_) entry_(engine_, &frame_);
  }
  LeaveCriticalSection(&handlerLock_);
  // The requeue happens outside handlerLock_. Headers marked kH323Marker are the feed's carriers
  // and never go to the driver.
  if (header->dwUser != kH323Marker) Requeue(header);
}

void WaveInDevice::Requeue(WAVEHDR* header) {
  EnterCriticalSection(&queueLock_);
  // queueLock_ makes the check and the add one step against StopDevice setting stopping_, so no
  // buffer is added after the reset.
  if (!stopping_ && handle_) {
    pump_.Queued();
    if (waveInAddBuffer(handle_, header, sizeof(*header)) != MMSYSERR_NOERROR) pump_.Unqueued();
  }
  LeaveCriticalSection(&queueLock_);
}

// Reset returns every queued buffer at once; the wait is bounded even so.
void WaveInDevice::Stop() {
  // Release runs only when a handle was open.
  if (StopDevice(1000)) Release();
}

void WaveInDevice::Release() {
  ReleaseDevice();
  // The resampler is freed only after ReleaseDevice has ended the buffer thread.
  resampler_.reset();
}
