#include "DsCaptureDevice.h"

#include <cstring>

#include "AudioFrame.h"
#include "ComApartment.h"
#include "DeviceFailure.h"
#include "ThreadName.h"
#include "DsDeviceList.h"

namespace {
const char kDevice[] = "capture (DirectSound)";
// A notification that never comes (a driver without position events) only
// slows the thread down: it looks at the buffer at least this often.
const DWORD kPollMs = 100;
// A buffer that has captured no frame this long after it started is made
// anew, at most kBufferAttempts times in all: Wine's DirectSound may lose
// the thread that fills a new capture buffer (it can end before the buffer
// is handed out, on a busy machine), and such a buffer never captures.
const DWORD kSilentStartMs = 1000;
const int kBufferAttempts = 4;
}  // namespace

DsCaptureDevice::~DsCaptureDevice() {
  Stop();
  Close();
  delete frame_;
}

void DsCaptureDevice::SetEntry(void* engine, FrameEntry entry) {
  engine_ = engine;
  entry_ = entry;
}

int DsCaptureDevice::Open(int index, const WAVEFORMATEX* format, int frameBytes) {
  if (!format || frameBytes <= 0) return 0;
  const GUID guid = DsDeviceList::Guid(DsDeviceList::kCapture, index);
  Stop();
  Close();
  std::memset(positions_, 0, sizeof(positions_));
  bufferSize_ = block_ = 0;
  frameBytes_ = frameBytes;
  delete frame_;
  frame_ = new AudioFrame(frameBytes);
  counter_ = 0;

  ComApartment com;
  if (!com.Usable()) return DeviceFailedHr(kDevice, "starting COM", com.Result());
  const bool byDefault = IsEqualGUID(guid, GUID_NULL) != 0;
  const HRESULT hr = DirectSoundCaptureCreate(byDefault ? nullptr : &guid, &capture_, nullptr);
  if (FAILED(hr)) {
    capture_ = nullptr;
    return DeviceFailedHr(kDevice, "creating the device", hr);
  }
  format_ = *format;
  if (FAILED(StartCapture())) {
    Close();
    return 0;
  }
  return 1;
}

HRESULT DsCaptureDevice::StartCapture() {
  block_ = format_.nSamplesPerSec * 20 * format_.wBitsPerSample / 8000;
  bufferSize_ = block_ * kBlocks;
  if (block_ == 0) {
    DeviceFailedHr(kDevice, "taking the format", E_INVALIDARG);
    return E_INVALIDARG;
  }
  const HRESULT hr = StartBuffer();
  if (FAILED(hr)) return hr;
  capturing_ = 1;
  ResetEvent(signals_.stop);
  if (!StartThread()) {
    DeviceFailedOs(kDevice, "starting the thread");
    buffer_->Stop();
    capturing_ = 0;
    return E_FAIL;
  }
  SetThreadPriority(THREAD_PRIORITY_HIGHEST);
  return S_OK;
}

HRESULT DsCaptureDevice::StartBuffer() {
  DSCBUFFERDESC1 desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwBufferBytes = bufferSize_;
  desc.lpwfxFormat = &format_;
  HRESULT hr = capture_->CreateCaptureBuffer(reinterpret_cast<DSCBUFFERDESC*>(&desc), &buffer_, nullptr);
  if (FAILED(hr)) {
    buffer_ = nullptr;
    DeviceFailedHr(kDevice, "creating the buffer", hr);
    return hr;
  }
  readOffset_ = 0;
  hr = buffer_->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify_));
  if (FAILED(hr)) {
    notify_ = nullptr;
    DeviceFailedHr(kDevice, "asking for notifications", hr);
    return hr;
  }
  hr = NotifyAtBlockEnds(notify_, block_, signals_.notify, positions_, kBlocks);
  if (FAILED(hr)) {
    DeviceFailedHr(kDevice, "placing the notifications", hr);
    return hr;
  }
  hr = buffer_->Start(DSCBSTART_LOOPING);
  if (FAILED(hr)) DeviceFailedHr(kDevice, "starting the capture", hr);
  return hr;
}

void DsCaptureDevice::ReleaseBuffer() {
  if (notify_) notify_->Release();
  if (buffer_) {
    buffer_->Stop();
    buffer_->Release();
  }
  notify_ = nullptr;
  buffer_ = nullptr;
}

// Called by the device's thread; Stop may run meanwhile, so the buffer
// changes under the device lock and only while the device still captures.
void DsCaptureDevice::RestartSilentBuffer(int attempt) {
  EnterCriticalSection(&signals_.lock);
  if (capturing_) {
    WriteLog(LOG_ERROR, "sonvel", "%s: no frame %lu ms after starting; the buffer is made anew (attempt %d of %d)",
             kDevice, static_cast<unsigned long>(kSilentStartMs), attempt, kBufferAttempts);
    ReleaseBuffer();
    StartBuffer();
  }
  LeaveCriticalSection(&signals_.lock);
}

DsCaptureDevice::ReadResult DsCaptureDevice::ReadFrame(void* destination, DWORD length) {
  EnterCriticalSection(&signals_.lock);
  ReadResult result = kNothingToRead;
  DWORD capturePos = 0, readPos = 0;
  if (!buffer_ || bufferSize_ == 0 || length > bufferSize_) {
    result = kNothingToRead;
  } else if (FAILED(buffer_->GetCurrentPosition(&capturePos, &readPos))) {
    result = kReadFailed;
  } else {
    const long available = (static_cast<long>(readPos) - static_cast<long>(readOffset_) + bufferSize_) % bufferSize_;
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    if (available < static_cast<long>(length)) {
      result = kNothingToRead;
    } else if (FAILED(buffer_->Lock(readOffset_, length, &part1, &size1, &part2, &size2, 0))) {
      result = kReadFailed;
    } else {
      std::memcpy(destination, part1, size1);
      if (part2 && size2) std::memcpy(static_cast<char*>(destination) + size1, part2, size2);
      readOffset_ = (readOffset_ + size1 + size2) % bufferSize_;
      buffer_->Unlock(part1, size1, part2, size2);
      result = kReadOne;
    }
  }
  LeaveCriticalSection(&signals_.lock);
  return result;
}

unsigned DsCaptureDevice::Run() {
  NameCurrentThread(L"sonvel-capture");
  ComApartment com;
  HANDLE waits[2] = {signals_.stop, signals_.notify};
  DWORD bufferStarted = GetTickCount();
  int attempt = 1;
  for (;;) {
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kPollMs);
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
    if (counter_ == 0 && attempt < kBufferAttempts && GetTickCount() - bufferStarted >= kSilentStartMs) {
      RestartSilentBuffer(++attempt);
      bufferStarted = GetTickCount();
    }
    // Every whole frame waiting is delivered on this pass.
    while (frame_ && frame_->data && ReadFrame(frame_->data, frame_->len) == kReadOne) {
      frame_->kind = AudioFrame::kNear;
      frame_->seq = counter_++;
      frame_->time = timeGetTime();
      frame_->vad = -1;
      if (entry_) entry_(engine_, &frame_);
      if (WaitForSingleObject(signals_.stop, 0) == WAIT_OBJECT_0) return 0;
    }
  }
  return 0;
}

void DsCaptureDevice::Stop() {
  EnterCriticalSection(&signals_.lock);
  capturing_ = 0;
  if (buffer_) {
    buffer_->Stop();
    // The last frame in the buffer is read and dropped.
    const DWORD last = frame_ && frame_->len > 0 && frame_->len <= kScratchBytes ? frame_->len : 0;
    if (last) ReadFrame(scratch_, last);
  }
  LeaveCriticalSection(&signals_.lock);
  // The thread ends whatever the buffer said.
  SetEvent(signals_.stop);
  StopThread();
}

void DsCaptureDevice::Close() {
  EnterCriticalSection(&signals_.lock);
  ReleaseBuffer();
  if (capture_) capture_->Release();
  capture_ = nullptr;
  LeaveCriticalSection(&signals_.lock);
}
