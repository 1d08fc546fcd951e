// The test camera's filter and its two video output pins ("Capture" and
// "Preview"), written by hand (MinGW has no DirectShow base classes). An
// output pin offers its profile's capabilities through IAMStreamConfig,
// tells its category through IKsPropertySet, connects to a downstream input
// pin with the format set on it, and while the filter runs delivers the
// test pattern at the format's frame interval from a thread of its own.
#pragma once

#include <windows.h>

#include <dshow.h>

#include <string>
#include <vector>

#include "FakeCrossbar.h"
#include "TestCameraApi.h"

namespace testcam {

// One capability: a format the camera offers.
struct tagCapability {
  DWORD compression;  // FOURCC or BI_RGB
  WORD bitCount;
  LONG width, height;
  bool videoInfo2;    // offered as FORMAT_VideoInfo2
};

class CCameraFilter;

class CCameraPin : public IPin, public IAMStreamConfig, public IKsPropertySet {
 public:
  CCameraPin(CCameraFilter* filter, const wchar_t* name, const GUID& category);
  virtual ~CCameraPin();

  // IUnknown: references belong to the filter.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IPin
  STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** pin) override;
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
  STDMETHODIMP QueryId(LPWSTR* id) override;
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
  STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
  STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
  STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
  STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

  // IAMStreamConfig
  STDMETHODIMP SetFormat(AM_MEDIA_TYPE* type) override;
  STDMETHODIMP GetFormat(AM_MEDIA_TYPE** type) override;
  STDMETHODIMP GetNumberOfCapabilities(int* count, int* size) override;
  STDMETHODIMP GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

  // IKsPropertySet: the pin category.
  STDMETHODIMP Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_PROP_ID_UNSUPPORTED; }
  STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size, DWORD* returned) override;
  STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

  // Streaming, driven by the filter's state changes.
  HRESULT Activate();  // stopped -> paused: commit buffers, start the thread
  void SetRunning(bool running) { InterlockedExchange(&m_running, running ? 1 : 0); }
  void Deactivate();   // -> stopped
  bool IsConnected() const { return m_peer != nullptr; }
  void FillState(tagCameraState* state) const;
  // A size chosen in the (absent) format pages; taken when not connected.
  void ChooseSize(LONG width, LONG height);

 private:
  static DWORD WINAPI StreamThread(void* pin);
  void Stream();
  bool Acceptable(const AM_MEDIA_TYPE* type) const;
  void CurrentType(AM_MEDIA_TYPE* type) const;

  CCameraFilter* m_filter;
  std::wstring m_name;
  GUID m_category;
  // The format set through IAMStreamConfig (its VIDEOINFOHEADER) or the
  // first capability's.
  VIDEOINFOHEADER m_format;
  LONG m_setFormatCalls = 0;
  LONG m_chosenWidth = 0, m_chosenHeight = 0;
  IPin* m_peer = nullptr;
  IMemInputPin* m_input = nullptr;
  IMemAllocator* m_allocator = nullptr;
  HANDLE m_thread = nullptr;
  HANDLE m_stop = nullptr;
  volatile LONG m_running = 0;
  volatile LONG m_frames = 0;
};

class CCameraFilter : public IBaseFilter, public IVeskTestCamera, private CRefCounted {
 public:
  explicit CCameraFilter(int profile);
  ~CCameraFilter() override;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return AddReference(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseReference(); }

  // IBaseFilter
  STDMETHODIMP GetClassID(CLSID* id) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
  STDMETHODIMP EnumPins(IEnumPins** pins) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

  // IVeskTestCamera
  STDMETHODIMP GetState(tagCameraState* state) override;
  STDMETHODIMP ChooseSize(LONG width, LONG height) override;

  const std::vector<tagCapability>& Capabilities() const { return m_caps; }
  // The compressions SetFormat accepts.
  bool Accepts(DWORD compression, WORD bitCount) const;
  FILTER_STATE State() const { return m_state; }
  int Profile() const { return m_profile; }
  CRITICAL_SECTION* Lock() { return &m_lock; }

 private:
  int m_profile;
  std::vector<tagCapability> m_caps;
  FILTER_STATE m_state = State_Stopped;
  IFilterGraph* m_graph = nullptr;  // not held: the graph holds the filter
  std::wstring m_name;
  IReferenceClock* m_clock = nullptr;
  CRITICAL_SECTION m_lock;
  CCameraPin* m_capture;
  CCameraPin* m_preview;
  CLinkedPin* m_analogIn = nullptr;       // main camera only
  CFakeCrossbar* m_crossbar = nullptr;    // in front of the analog input
};

// Objects alive in the module (for DllCanUnloadNow).
extern volatile LONG g_liveObjects;

}  // namespace testcam
