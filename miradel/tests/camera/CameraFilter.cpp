/*
 * A DirectShow video capture source for tests whose pictures are test patterns. The filter takes a
 * profile that fixes its list of capabilities and the compressions it accepts. It owns a capture
 * pin, and in the main profile also a preview pin and an analog input pin linked to a fake
 * crossbar. Each output pin settles a VIDEOINFOHEADER through SetFormat or Connect while the
 * filter is stopped, and gets buffers from the receiver's allocator. Pause starts a thread per
 * connected pin, Run lets those threads deliver frames, and Stop joins them. Pin state is guarded
 * by the filter's critical section, and the pins' reference counts are the filter's.
 */
#include "CameraFilter.h"

#include <dvdmedia.h>

#include <cstring>
#include <new>

#include "TestPattern.h"

namespace testcam {

// Raised by each filter's constructor and by the type policy's Hold, and lowered by the destructor
// and Drop, so it counts live filters plus held capability entries.
volatile LONG g_liveObjects = 0;

namespace {

// REFERENCE_TIME counts 100-ns units, so 666666 is about 66.7 ms per frame.
const REFERENCE_TIME kDefaultInterval = 666666;  // 15 frames per second
const DWORD kI420 = MAKEFOURCC('I', '4', '2', '0');
const DWORD kYuy2 = MAKEFOURCC('Y', 'U', 'Y', '2');

// Windows critical sections can be re-entered by the thread that holds them, which Run relies on
// when it calls Pause under the same lock.
class CLock {
 public:
  explicit CLock(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
  ~CLock() { LeaveCriticalSection(m_cs); }

 private:
  CRITICAL_SECTION* m_cs;
};

GUID SubtypeOf(DWORD compression, WORD bitCount) {
  // Any uncompressed depth other than 32 is reported as RGB24.
  if (compression == BI_RGB) return bitCount == 32 ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_RGB24;
  // The FOURCC subtypes: {XXXXXXXX-0000-0010-8000-00AA00389B71}.
  GUID g = {compression, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  return g;
}

LONG ImageSize(const BITMAPINFOHEADER& b) {
  return static_cast<LONG>(PatternBytes(b.biCompression, b.biBitCount, b.biWidth, b.biHeight));
}

// A media type of a capability (or a VIDEOINFOHEADER), format block allocated.
bool MakeType(const VIDEOINFOHEADER& info, bool videoInfo2, AM_MEDIA_TYPE* type) {
  // Zeroing leaves pUnk null. On any path the caller owns pbFormat and releases it through
  // FreeType.
  memset(type, 0, sizeof *type);
  type->majortype = MEDIATYPE_Video;
  type->subtype = SubtypeOf(info.bmiHeader.biCompression, info.bmiHeader.biBitCount);
  type->bFixedSizeSamples = TRUE;
  type->lSampleSize = ImageSize(info.bmiHeader);
  if (videoInfo2) {
    type->formattype = FORMAT_VideoInfo2;
    type->cbFormat = sizeof(VIDEOINFOHEADER2);
    VIDEOINFOHEADER2* v2 = static_cast<VIDEOINFOHEADER2*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER2)));
    if (!v2) return false;
    memset(v2, 0, sizeof *v2);
    v2->AvgTimePerFrame = info.AvgTimePerFrame;
    v2->bmiHeader = info.bmiHeader;
    // Every VideoInfo2 type claims a 4:3 picture, whatever its width and height.
    v2->dwPictAspectRatioX = 4;
    v2->dwPictAspectRatioY = 3;
    type->pbFormat = reinterpret_cast<BYTE*>(v2);
  } else {
    type->formattype = FORMAT_VideoInfo;
    type->cbFormat = sizeof(VIDEOINFOHEADER);
    type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    if (!type->pbFormat) return false;
    // The whole VIDEOINFOHEADER is copied, including its rectangles and rates, not only the bitmap
    // header.
    memcpy(type->pbFormat, &info, sizeof info);
  }
  return true;
}

VIDEOINFOHEADER InfoOf(const tagCapability& c) {
  VIDEOINFOHEADER info;
  memset(&info, 0, sizeof info);
  // Every capability starts at the default 15-frame interval.
  info.AvgTimePerFrame = kDefaultInterval;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = c.width;
  info.bmiHeader.biHeight = c.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = c.bitCount;
  info.bmiHeader.biCompression = c.compression;
  info.bmiHeader.biSizeImage = ImageSize(info.bmiHeader);
  return info;
}

// Frees what the media type points to but not the AM_MEDIA_TYPE itself. The fields are cleared, so
// a second call does nothing.
void FreeType(AM_MEDIA_TYPE* type) {
  if (type->pbFormat) CoTaskMemFree(type->pbFormat);
  type->pbFormat = nullptr;
  type->cbFormat = 0;
  if (type->pUnk) type->pUnk->Release();
  type->pUnk = nullptr;
}

// IEnumMediaTypes over the capabilities: a new media type for each.
struct tagTypePolicy {
  static AM_MEDIA_TYPE* Make(const tagCapability& c) {
    AM_MEDIA_TYPE* t = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    // If the format block cannot be allocated, the structure is freed too and the enumerator gets
    // a null entry.
    if (t && !MakeType(InfoOf(c), c.videoInfo2, t)) {
      CoTaskMemFree(t);
      t = nullptr;
    }
    return t;
  }
  static void Hold(tagCapability&) { InterlockedIncrement(&g_liveObjects); }
  static void Drop(tagCapability&) { InterlockedDecrement(&g_liveObjects); }
};
typedef CListEnum<IEnumMediaTypes, AM_MEDIA_TYPE*, tagCapability, tagTypePolicy> CTypeList;

}  // namespace

// ---- the output pin --------------------------------------------------------

CCameraPin::CCameraPin(CCameraFilter* filter, const wchar_t* name, const GUID& category)
    : m_filter(filter), m_name(name), m_category(category) {
  // Capabilities() must be non-empty when the pin is built. Every profile fills at least one entry
  // before its pins are constructed.
  m_format = InfoOf(filter->Capabilities().front());
  // A manual-reset event created unsignalled. Once Deactivate sets it, it stays set until Activate
  // resets it.
  m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CCameraPin::~CCameraPin() {
  // The stream thread is stopped before Disconnect releases the allocator and input pin that the
  // thread uses.
  Deactivate();
  Disconnect();
  CloseHandle(m_stop);
}

STDMETHODIMP CCameraPin::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IPin) {
    *out = static_cast<IPin*>(this);
  } else if (iid == IID_IAMStreamConfig) {
    *out = static_cast<IAMStreamConfig*>(this);
  } else if (iid == IID_IKsPropertySet) {
    *out = static_cast<IKsPropertySet*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// The pins share the filter's reference count and are deleted by the filter's destructor, never by
// Release.
STDMETHODIMP_(ULONG) CCameraPin::AddRef() { return m_filter->AddRef(); }
STDMETHODIMP_(ULONG) CCameraPin::Release() { return m_filter->Release(); }

bool CCameraPin::Acceptable(const AM_MEDIA_TYPE* type) const {
  // Only FORMAT_VideoInfo is accepted, even though VideoInfo2 types are offered for the default
  // profile.
  if (!type || type->majortype != MEDIATYPE_Video || type->formattype != FORMAT_VideoInfo || !type->pbFormat ||
      type->cbFormat < sizeof(VIDEOINFOHEADER))
    return false;
  const BITMAPINFOHEADER& b = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
  // The size must lie within 16 to 1920 by 16 to 1200, so negative (top-down) heights are
  // rejected. A pattern size of zero also rejects the format.
  return m_filter->Accepts(b.biCompression, b.biBitCount) && b.biWidth >= 16 && b.biWidth <= 1920 &&
         b.biHeight >= 16 && b.biHeight <= 1200 && PatternBytes(b.biCompression, b.biBitCount, b.biWidth, b.biHeight);
}

// Always built as FORMAT_VideoInfo from the current format.
void CCameraPin::CurrentType(AM_MEDIA_TYPE* type) const { MakeType(m_format, false, type); }

STDMETHODIMP CCameraPin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type) {
  if (!receiver) return E_POINTER;
  CLock hold(m_filter->Lock());
  if (m_peer) return VFW_E_ALREADY_CONNECTED;
  if (m_filter->State() != State_Stopped) return VFW_E_NOT_STOPPED;
  AM_MEDIA_TYPE offer;
  // A type with a null major or format GUID is treated as partial and the current format is
  // offered unchanged.
  if (type && type->majortype != GUID_NULL && type->formattype != GUID_NULL) {
    if (!Acceptable(type)) return VFW_E_TYPE_NOT_ACCEPTED;
    m_format = *reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
  }
  CurrentType(&offer);
  HRESULT hr = receiver->ReceiveConnection(this, &offer);
  FreeType(&offer);
  // Any refusal from the receiver is reported as VFW_E_NO_ACCEPTABLE_TYPES.
  if (FAILED(hr)) return VFW_E_NO_ACCEPTABLE_TYPES;
  m_peer = receiver;
  m_peer->AddRef();

  // Buffers: the receiver's allocator, or a memory allocator of our own.
  if (SUCCEEDED(receiver->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_input)))) {
    // A receiver that offers no allocator gets a memory allocator created here.
    if (FAILED(m_input->GetAllocator(&m_allocator)) || !m_allocator)
      CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                       reinterpret_cast<void**>(&m_allocator));
  }
  // Starting from failure means a receiver without IMemInputPin, or without any allocator, undoes
  // the connection below.
  hr = E_FAIL;
  if (m_allocator) {
    // Three buffers, each one frame of the current format, with alignment 1 and no prefix. A
    // smaller buffer than asked for counts as failure.
    ALLOCATOR_PROPERTIES want = {3, ImageSize(m_format.bmiHeader), 1, 0}, got = {};
    if (SUCCEEDED(m_allocator->SetProperties(&want, &got)) && got.cbBuffer >= want.cbBuffer)
      hr = m_input->NotifyAllocator(m_allocator, FALSE);
  }
  // The undo runs in reverse order and clears every pointer, so the pin reads as unconnected
  // again.
  if (FAILED(hr)) {
    receiver->Disconnect();
    if (m_allocator) m_allocator->Release();
    if (m_input) m_input->Release();
    m_peer->Release();
    m_allocator = nullptr;
    m_input = nullptr;
    m_peer = nullptr;
    return hr;
  }
  return S_OK;
}

STDMETHODIMP CCameraPin::Disconnect() {
  CLock hold(m_filter->Lock());
  if (!m_peer) return S_FALSE;
  if (m_allocator) {
    // Decommit comes before release so that a pending GetBuffer call returns.
    m_allocator->Decommit();
    m_allocator->Release();
    m_allocator = nullptr;
  }
  if (m_input) m_input->Release();
  m_input = nullptr;
  m_peer->Release();
  m_peer = nullptr;
  // A size chosen while connected takes effect now that m_peer is null.
  if (m_chosenWidth) ChooseSize(m_chosenWidth, m_chosenHeight);
  return S_OK;
}

void CCameraPin::ChooseSize(LONG width, LONG height) {
  CLock hold(m_filter->Lock());
  m_chosenWidth = width;
  m_chosenHeight = height;
  // While connected, the size is only remembered, and Disconnect applies it later. For example,
  // choosing 640 x 480 during a connection resizes the format when the pin disconnects and then
  // clears the remembered size. Compression and depth are kept.
  if (m_peer) return;
  m_format.bmiHeader.biWidth = width;
  m_format.bmiHeader.biHeight = height;
  m_format.bmiHeader.biSizeImage = ImageSize(m_format.bmiHeader);
  m_chosenWidth = m_chosenHeight = 0;
}

STDMETHODIMP CCameraPin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  CLock hold(m_filter->Lock());
  *pin = m_peer;
  if (!m_peer) return VFW_E_NOT_CONNECTED;
  m_peer->AddRef();
  return S_OK;
}

STDMETHODIMP CCameraPin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  CLock hold(m_filter->Lock());
  if (!m_peer) {
    // Zeroed so that a caller freeing the type finds nothing to free.
    memset(type, 0, sizeof *type);
    return VFW_E_NOT_CONNECTED;
  }
  CurrentType(type);
  return S_OK;
}

STDMETHODIMP CCameraPin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = m_filter;
  // The filter is AddRef'd because the caller owns the returned reference.
  m_filter->AddRef();
  info->dir = PINDIR_OUTPUT;
  lstrcpynW(info->achName, m_name.c_str(), MAX_PIN_NAME);
  return S_OK;
}

STDMETHODIMP CCameraPin::QueryDirection(PIN_DIRECTION* direction) {
  if (!direction) return E_POINTER;
  *direction = PINDIR_OUTPUT;
  return S_OK;
}

STDMETHODIMP CCameraPin::QueryId(LPWSTR* id) {
  if (!id) return E_POINTER;
  *id = static_cast<LPWSTR>(CoTaskMemAlloc((m_name.size() + 1) * sizeof(wchar_t)));
  if (!*id) return E_OUTOFMEMORY;
  lstrcpyW(*id, m_name.c_str());
  return S_OK;
}

STDMETHODIMP CCameraPin::QueryAccept(const AM_MEDIA_TYPE* type) { return Acceptable(type) ? S_OK : S_FALSE; }

STDMETHODIMP CCameraPin::EnumMediaTypes(IEnumMediaTypes** types) {
  if (!types) return E_POINTER;
  *types = new (std::nothrow) CTypeList(m_filter->Capabilities());
  return *types ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CCameraPin::SetFormat(AM_MEDIA_TYPE* type) {
  CLock hold(m_filter->Lock());
  if (m_peer) return VFW_E_ALREADY_CONNECTED;
  if (!type) {
    // A null type restores the first capability and does not count as a SetFormat call.
    m_format = InfoOf(m_filter->Capabilities().front());
    return S_OK;
  }
  if (!Acceptable(type)) return VFW_E_INVALIDMEDIATYPE;
  m_format = *reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
  // The image size is recomputed rather than trusted, and an interval of zero or less falls back
  // to 15 frames per second.
  m_format.bmiHeader.biSizeImage = ImageSize(m_format.bmiHeader);
  if (m_format.AvgTimePerFrame <= 0) m_format.AvgTimePerFrame = kDefaultInterval;
  ++m_setFormatCalls;
  return S_OK;
}

STDMETHODIMP CCameraPin::GetFormat(AM_MEDIA_TYPE** type) {
  if (!type) return E_POINTER;
  CLock hold(m_filter->Lock());
  *type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!*type) return E_OUTOFMEMORY;
  CurrentType(*type);
  return S_OK;
}

STDMETHODIMP CCameraPin::GetNumberOfCapabilities(int* count, int* size) {
  if (!count || !size) return E_POINTER;
  *count = static_cast<int>(m_filter->Capabilities().size());
  *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
  return S_OK;
}

STDMETHODIMP CCameraPin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) {
  const std::vector<tagCapability>& all = m_filter->Capabilities();
  if (!type || !caps) return E_POINTER;
  // An index out of range gives S_FALSE.
  if (index < 0 || static_cast<size_t>(index) >= all.size()) return S_FALSE;
  const tagCapability& c = all[index];
  *type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!*type || !MakeType(InfoOf(c), c.videoInfo2, *type)) return E_OUTOFMEMORY;
  VIDEO_STREAM_CONFIG_CAPS* v = reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS*>(caps);
  memset(v, 0, sizeof *v);
  v->guid = c.videoInfo2 ? FORMAT_VideoInfo2 : FORMAT_VideoInfo;
  // The size is fixed: input, minimum and maximum output and cropping are all the capability's own
  // size.
  v->InputSize.cx = v->MinOutputSize.cx = v->MaxOutputSize.cx = c.width;
  v->InputSize.cy = v->MinOutputSize.cy = v->MaxOutputSize.cy = c.height;
  v->MinCroppingSize = v->MaxCroppingSize = v->InputSize;
  // Intervals from 333333 to 10000000 allow 30 frames per second down to 1 per second.
  v->MinFrameInterval = 333333;
  v->MaxFrameInterval = 10000000;
  // The bit rate is the frame size at 15 frames per second, so a 100000-byte frame gives
  // 12,000,000 bits per second.
  v->MinBitsPerSecond = v->MaxBitsPerSecond = ImageSize(InfoOf(c).bmiHeader) * 8 * 15;
  return S_OK;
}

STDMETHODIMP CCameraPin::Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size, DWORD* returned) {
  if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
  if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
  // A null data pointer is a size query: it succeeds after reporting the GUID's size.
  if (returned) *returned = sizeof(GUID);
  if (!data) return S_OK;
  if (size < sizeof(GUID)) return E_UNEXPECTED;
  *static_cast<GUID*>(data) = m_category;
  return S_OK;
}

STDMETHODIMP CCameraPin::QuerySupported(REFGUID set, DWORD id, DWORD* support) {
  if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
  if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
  if (support) *support = 1;  // KSPROPERTY_SUPPORT_GET
  return S_OK;
}

HRESULT CCameraPin::Activate() {
  // A pin that is unconnected or already streaming is left as it is. Connect guarantees
  // m_allocator whenever m_peer is set.
  if (!m_peer || m_thread) return S_OK;
  HRESULT hr = m_allocator->Commit();
  if (FAILED(hr)) return hr;
  ResetEvent(m_stop);
  m_frames = 0;
  // The allocator is committed and the stop event reset before the thread starts, so the thread's
  // first wait does not end at once.
  m_thread = CreateThread(nullptr, 0, &CCameraPin::StreamThread, this, 0, nullptr);
  return m_thread ? S_OK : E_FAIL;
}

void CCameraPin::Deactivate() {
  // Clearing the running flag first stops any delivery between now and the thread's exit.
  SetRunning(false);
  if (!m_thread) return;
  SetEvent(m_stop);
  // A thread waiting for a buffer is released by the decommit.
  if (m_allocator) m_allocator->Decommit();
  // Waits with no limit, so the thread must wake either from the stop event or from the decommit.
  WaitForSingleObject(m_thread, INFINITE);
  CloseHandle(m_thread);
  m_thread = nullptr;
}

DWORD WINAPI CCameraPin::StreamThread(void* pin) {
  // The thread joins the multithreaded apartment for its COM calls on samples and the peer.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  static_cast<CCameraPin*>(pin)->Stream();
  CoUninitialize();
  return 0;
}

void CCameraPin::Stream() {
  // The interval is in milliseconds and at least 1, so the default 666666 becomes 66 ms.
  const DWORD interval = static_cast<DWORD>(m_format.AvgTimePerFrame / 10000 > 0 ? m_format.AvgTimePerFrame / 10000 : 1);
  DWORD next = GetTickCount() + interval;
  uint32_t frame = 0;
  for (;;) {
    const DWORD now = GetTickCount();
    // The signed difference survives the tick count wrapping, and a time already past gives no
    // wait at all.
    const DWORD wait = static_cast<LONG>(next - now) > 0 ? next - now : 0;
    // Anything other than a timeout, whether the stop event or a failed wait, ends the thread.
    if (WaitForSingleObject(m_stop, wait) != WAIT_TIMEOUT) return;
    next += interval;
    // More than four intervals behind, for example 300 ms late with a 66 ms interval, the schedule
    // restarts from now instead of catching up in a burst.
    if (static_cast<LONG>(GetTickCount() - next) > static_cast<LONG>(interval * 4)) next = GetTickCount() + interval;
    // When paused the thread keeps its timing but takes no buffers.
    if (!m_running) continue;
    IMediaSample* sample = nullptr;
    // A failed GetBuffer, as after a decommit, skips this tick, and the next wait sees the stop
    // event.
    if (FAILED(m_allocator->GetBuffer(&sample, nullptr, nullptr, 0)) || !sample) continue;
    BYTE* data = nullptr;
    const BITMAPINFOHEADER& b = m_format.bmiHeader;
    if (SUCCEEDED(sample->GetPointer(&data)) &&
        FillPattern(data, static_cast<size_t>(sample->GetSize()), b.biCompression, b.biBitCount, b.biWidth,
                    b.biHeight, frame)) {
      sample->SetActualDataLength(ImageSize(b));
      sample->SetSyncPoint(TRUE);
      if (SUCCEEDED(m_input->Receive(sample))) {
        InterlockedIncrement(&m_frames);
        // The shared counters are optional and are indexed by the filter's profile.
        if (volatile LONG* counts = SharedFrameCounts()) InterlockedIncrement(&counts[m_filter->Profile()]);
      }
      // The pattern frame index advances for every filled sample, even when Receive refuses it.
      ++frame;
    }
    sample->Release();
  }
}

void CCameraPin::FillState(tagCameraState* state) const {
  state->width = m_format.bmiHeader.biWidth;
  state->height = m_format.bmiHeader.biHeight;
  state->compression = m_format.bmiHeader.biCompression;
  state->bitCount = m_format.bmiHeader.biBitCount;
  // A frame interval is reported only after a successful SetFormat; otherwise it is 0.
  state->interval = m_setFormatCalls ? m_format.AvgTimePerFrame : 0;
  state->setFormatCalls = m_setFormatCalls;
  state->framesDelivered = m_frames;
}

// ---- the filter --------------------------------------------------------------

CCameraFilter::CCameraFilter(int profile) : m_profile(profile) {
  InterlockedIncrement(&g_liveObjects);
  InitializeCriticalSection(&m_lock);
  // The main camera's first capability, 320 x 240 I420, is the pins' default format. Unknown
  // profiles get one I420 type offered as VideoInfo2.
  switch (profile) {
    case kMainCamera:
      m_caps = {{kI420, 12, 320, 240, false}, {kI420, 12, 176, 144, false}, {kI420, 12, 160, 120, false},
                {kI420, 12, 352, 288, false}, {kYuy2, 16, 640, 480, false}, {BI_RGB, 24, 320, 240, false}};
      break;
    case kYuy2Camera: m_caps = {{kYuy2, 16, 320, 240, false}}; break;
    case kRgb24Camera: m_caps = {{BI_RGB, 24, 320, 240, false}}; break;
    default: m_caps = {{kI420, 12, 320, 240, true}}; break;
  }
  // The pins are built after m_caps, because the pin constructor reads the first capability.
  m_capture = new CCameraPin(this, L"Capture", PIN_CATEGORY_CAPTURE);
  // Only the main camera has a preview pin: the others make the graph fall
  // back to the capture pin.
  m_preview = profile == kMainCamera ? new CCameraPin(this, L"Preview", PIN_CATEGORY_PREVIEW) : nullptr;
  if (profile == kMainCamera) {
    // Tuner, composite, S-Video and an audio line in front of the analog input.
    m_crossbar = new CFakeCrossbar({{PhysConn_Video_Tuner, 3}, {PhysConn_Video_Composite, -1},
                                    {PhysConn_Video_SVideo, -1}, {PhysConn_Audio_Line, -1}},
                                   {{PhysConn_Video_VideoDecoder, 1}, {PhysConn_Audio_AudioDecoder, 0}});
    m_analogIn = new CLinkedPin(this, PINDIR_INPUT, L"Analog Video In", PIN_CATEGORY_ANALOGVIDEOIN);
    // The analog input pin is joined to the crossbar's first output.
    CLinkedPin::Link(m_analogIn, m_crossbar->OutputPin(0));
  }
}

CCameraFilter::~CCameraFilter() {
  // The pins are deleted directly because their reference counts are the filter's.
  delete m_capture;
  delete m_preview;
  delete m_analogIn;
  if (m_crossbar) {
    // The crossbar's output still points at the analog input pin that was just deleted, so its
    // peer is cleared before the crossbar is released.
    m_crossbar->OutputPin(0)->SetPeer(nullptr);
    m_crossbar->Release();
  }
  if (m_clock) m_clock->Release();
  DeleteCriticalSection(&m_lock);
  InterlockedDecrement(&g_liveObjects);
}

STDMETHODIMP CCameraFilter::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // IBaseFilter derives from IMediaFilter and IPersist, so one pointer serves all four.
  if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter) {
    *out = static_cast<IBaseFilter*>(this);
  } else if (iid == IID_IVeskTestCamera) {
    *out = static_cast<IVeskTestCamera*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}


bool CCameraFilter::Accepts(DWORD compression, WORD bitCount) const {
  if (m_profile == kYuy2Camera) return compression == kYuy2;
  if (m_profile == kRgb24Camera) return compression == BI_RGB && bitCount == 24;
  // The main profile accepts I420, YUY2 or RGB24 at any size that Acceptable allows, not only the
  // listed sizes.
  return compression == kI420 || compression == kYuy2 || (compression == BI_RGB && bitCount == 24);
}

STDMETHODIMP CCameraFilter::GetClassID(CLSID* id) {
  if (!id) return E_POINTER;
  *id = CameraClassId(m_profile);
  return S_OK;
}

STDMETHODIMP CCameraFilter::Stop() {
  CLock hold(&m_lock);
  // Both pins' threads are joined here. The stream loop never takes this lock.
  m_capture->Deactivate();
  if (m_preview) m_preview->Deactivate();
  m_state = State_Stopped;
  return S_OK;
}

STDMETHODIMP CCameraFilter::Pause() {
  CLock hold(&m_lock);
  // Only a stopped filter starts its threads. Pausing a running filter just halts delivery.
  if (m_state == State_Stopped) {
    HRESULT hr = m_capture->Activate();
    if (SUCCEEDED(hr) && m_preview) hr = m_preview->Activate();
    if (FAILED(hr)) return hr;
  }
  m_capture->SetRunning(false);
  if (m_preview) m_preview->SetRunning(false);
  m_state = State_Paused;
  return S_OK;
}

STDMETHODIMP CCameraFilter::Run(REFERENCE_TIME) {
  CLock hold(&m_lock);
  if (m_state == State_Stopped) {
    // Starting from stopped goes through Pause first, re-entering the same lock. The start time is
    // ignored.
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  m_capture->SetRunning(true);
  if (m_preview) m_preview->SetRunning(true);
  m_state = State_Running;
  return S_OK;
}

STDMETHODIMP CCameraFilter::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = m_state;
  // A live source has nothing to show while paused.
  return m_state == State_Paused ? VFW_S_CANT_CUE : S_OK;
}

STDMETHODIMP CCameraFilter::SetSyncSource(IReferenceClock* clock) {
  CLock hold(&m_lock);
  // The new clock is AddRef'd before the old one is released, so setting the same clock again
  // keeps it alive.
  if (clock) clock->AddRef();
  if (m_clock) m_clock->Release();
  m_clock = clock;
  return S_OK;
}

STDMETHODIMP CCameraFilter::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  CLock hold(&m_lock);
  *clock = m_clock;
  if (m_clock) m_clock->AddRef();
  return S_OK;
}

STDMETHODIMP CCameraFilter::EnumPins(IEnumPins** pins) {
  if (!pins) return E_POINTER;
  std::vector<IPin*> all;
  // The pins are listed in the order analog input, capture, preview, and only those that exist.
  if (m_analogIn) all.push_back(m_analogIn);
  all.push_back(m_capture);
  if (m_preview) all.push_back(m_preview);
  *pins = new (std::nothrow) CPinList(all);
  return *pins ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CCameraFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  *pin = nullptr;
  // The ids are the pin names given at construction, and a found pin is AddRef'd for the caller.
  if (!lstrcmpW(id, L"Capture")) *pin = m_capture;
  else if (m_preview && !lstrcmpW(id, L"Preview")) *pin = m_preview;
  else if (m_analogIn && !lstrcmpW(id, L"Analog Video In")) *pin = m_analogIn;
  if (!*pin) return VFW_E_NOT_FOUND;
  (*pin)->AddRef();
  return S_OK;
}

STDMETHODIMP CCameraFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  lstrcpynW(info->achName, m_name.c_str(), MAX_FILTER_NAME);
  // The caller gets its own reference to the graph. The filter's own pointer is not AddRef'd.
  info->pGraph = m_graph;
  if (m_graph) m_graph->AddRef();
  return S_OK;
}

STDMETHODIMP CCameraFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  CLock hold(&m_lock);
  m_graph = graph;
  // A null name is stored as an empty name.
  m_name = name ? name : L"";
  return S_OK;
}

STDMETHODIMP CCameraFilter::GetState(tagCameraState* state) {
  if (!state) return E_POINTER;
  CLock hold(&m_lock);
  memset(state, 0, sizeof *state);
  // The pin that was connected, else the capture pin.
  const CCameraPin* pin = m_preview && m_preview->IsConnected() ? m_preview : m_capture;
  pin->FillState(state);
  // The value is -1 when the profile has no crossbar.
  state->routedInput = m_crossbar ? m_crossbar->RoutedTo(0) : -1;
  return S_OK;
}

STDMETHODIMP CCameraFilter::ChooseSize(LONG width, LONG height) {
  // Each pin takes the filter lock itself and applies the size now or when it next disconnects.
  m_capture->ChooseSize(width, height);
  if (m_preview) m_preview->ChooseSize(width, height);
  return S_OK;
}

}  // namespace testcam
