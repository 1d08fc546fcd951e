/*
 * Plays 8000-Hz 16-bit mono through the card with five buffers of 320 bytes, 20 ms each. Open
 * writes them all as silence. When the driver returns one, the pump thread calls Refill, which
 * turns the samples just played into a far frame at the caller's rate and passes it to the engine
 * entry. It then converts the engine's answer back into the same buffer and writes it again. The
 * two resamplers exist only when the caller's rate differs from 8000 Hz. Stop sets stopping_,
 * resets the driver and waits up to 500 ms before releasing.
 */
#include "WaveOutDevice.h"

#include <cstring>

#include "AudioFrame.h"
#include "DeviceFailure.h"
#include "Resampler.h"
#include "WaveFormat.h"

namespace {
const char kDevice[] = "playback (wave)";
}  // namespace

WaveOutDevice::WaveOutDevice() : deviceFormat_(MonoPcm16(kWaveDeviceRate)), callerFormat_(deviceFormat_) {}

WaveOutDevice::~WaveOutDevice() {
  Stop();
  delete frame_;
}

void WaveOutDevice::SetEntry(FrameEntry entry, void* engine) {
  entry_ = entry;
  engine_ = engine;
}

void WaveOutDevice::GetFormat(WAVEFORMATEX* format) const {
  if (format) *format = callerFormat_;
}

int WaveOutDevice::Open(UINT deviceId, const WAVEFORMATEX* callerFormat, int frameBytes) {
  if (!callerFormat || frameBytes <= 0 || handle_) return 0;
  deviceId_ = deviceId;
  callerFormat_ = *callerFormat;
  delete frame_;
  frame_ = new AudioFrame(frameBytes);
  toDevice_.reset();
  toCaller_.reset();
  const double rate = callerFormat_.nSamplesPerSec;
  if (callerFormat_.nSamplesPerSec != kWaveDeviceRate) {
    // With a 16000-Hz caller, toDevice_ runs at 0.5 and toCaller_ at 2.0.
    toDevice_.reset(new Resampler(kWaveDeviceRate / rate, 1));
    toCaller_.reset(new Resampler(rate / kWaveDeviceRate, 1));
  }
  // Cleared before the driver opens, because stopping_ gates OnReturned and Write.
  stopping_ = 0;
  counter_ = 0;
  MMRESULT result = waveOutOpen(&handle_, deviceId, &deviceFormat_, reinterpret_cast<DWORD_PTR>(&WaveOutDevice::OnDriverMessage),
                  reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
  if (result != MMSYSERR_NOERROR) {
    handle_ = nullptr;
    return DeviceFailedMm(kDevice, "opening the device", result);
  }
  if (!pump_.Start(&WaveOutDevice::OnReturned, this, L"sonvel-wave-out")) {
    DeviceFailedOs(kDevice, "starting the buffer thread");
    Release();
    return 0;
  }
  // The card starts with 100 ms of silence.
  for (int i = 0; i < kBuffers; ++i) {
    WAVEHDR& h = headers_[i];
    std::memset(&h, 0, sizeof(h));
    // Only kBufferBytes of each block are zeroed, which is all the driver is given.
    std::memset(blocks_[i], 0, kBufferBytes);
    h.lpData = blocks_[i];
    h.dwBufferLength = kBufferBytes;
    result = waveOutPrepareHeader(handle_, &h, sizeof(h));
    if (result != MMSYSERR_NOERROR) {
      Release();
      return DeviceFailedMm(kDevice, "preparing a buffer", result);
    }
    prepared_[i] = true;
    // Write counts the buffer and reports a refusal, which abandons the open.
    if (!Write(&h)) {
      Release();
      return 0;
    }
  }
  return 1;
}

void CALLBACK WaveOutDevice::OnDriverMessage(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  // Only the thread of the device may call the wave functions again.
  if (message == WOM_DONE && instance && param1)
    reinterpret_cast<WaveOutDevice*>(instance)->pump_.Post(reinterpret_cast<WAVEHDR*>(param1));
}

void WaveOutDevice::OnReturned(void* self, WAVEHDR* header) {
  WaveOutDevice* device = static_cast<WaveOutDevice*>(self);
  if (device->stopping_) return;
  device->Refill(header);
}

void WaveOutDevice::Refill(WAVEHDR* header) {
  int16_t* played = reinterpret_cast<int16_t*>(header->lpData);
  // 320 bytes hold 160 samples.
  const int bufferSamples = static_cast<int>(header->dwBufferLength / 2);
  if (entry_ && frame_ && frame_->data) {
    // The audio just played becomes the far frame; the engine answers with
    // the next frame to play in the same frame object (or another one).
    if (toCaller_) {
      // When nothing is produced the function returns without Write, so this buffer is not given
      // back to the driver.
      if (toCaller_->Process(played, bufferSamples, frame_->data, frame_->len / 2) <= 0) return;
    } else {
      std::memcpy(frame_->data, played, header->dwBufferLength < static_cast<DWORD>(frame_->len)
                                            ? header->dwBufferLength
                                            : static_cast<DWORD>(frame_->len));
    }
    frame_->kind = AudioFrame::kFar;
    frame_->seq = counter_++;
    frame_->time = timeGetTime();
    frame_->vad = -1;
    // The entry may replace frame_ through its address, which is why the frame is checked again
    // below.
    entry_(engine_, &frame_);
    if (!frame_ || !frame_->data) return;
    if (toDevice_) {
      // The engine's frame_->len/2 samples are fitted into bufferSamples device samples,
      // overwriting the audio just played.
      if (toDevice_->Process(frame_->data, frame_->len / 2, played, bufferSamples) <= 0) return;
    } else {
      std::memcpy(played, frame_->data, header->dwBufferLength < static_cast<DWORD>(frame_->len)
                                            ? header->dwBufferLength
                                            : static_cast<DWORD>(frame_->len));
    }
  } else {
    // With no entry or frame, silence keeps the card running.
    std::memset(played, 0, header->dwBufferLength);
  }
  Write(header);
}

bool WaveOutDevice::Write(WAVEHDR* header) {
  bool written = false;
  EnterCriticalSection(&queueLock_);
  // The check of stopping_ and the write happen under queueLock_, so no buffer is written after
  // StopDevice's reset.
  if (!stopping_ && handle_) {
    // The buffer is counted before the write and uncounted on refusal, as in capture.
    pump_.Queued();
    const MMRESULT result = waveOutWrite(handle_, header, sizeof(*header));
    written = result == MMSYSERR_NOERROR;
    if (!written) {
      pump_.Unqueued();
      DeviceFailedMm(kDevice, "writing a buffer", result);
    }
  }
  LeaveCriticalSection(&queueLock_);
  return written;
}

void WaveOutDevice::Stop() {
  // Playback waits at most 500 ms for its buffers, where capture waits 1000 ms.
  if (StopDevice(500)) Release();
}

void WaveOutDevice::Release() {
  ReleaseDevice();
  toDevice_.reset();
  toCaller_.reset();
}
