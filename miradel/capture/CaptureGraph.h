// The device side of a capture session: a DirectShow graph from a video
// capture device into a Sample Grabber whose callback hands every frame to
// OnSample. The capture format is negotiated through a fixed series of
// fallbacks; analog inputs are routed through the card's crossbars; the
// picture controls are set to automatic and a PAL standard is preferred.
// The graph draws nothing itself. COM must be initialised on the thread that
// calls these operations. Windows only.
#pragma once

#include "CrossbarRouter.h"
#include "DirectShow.h"

// What a session asks of the device.
struct tagCaptureRequest {
  int deviceIndex;
  int width, height;
  int frameRate;  // frames per second; 0 or less means 15
  int inputIndex;  // crossbar route; past the last route: the default route
};

// The system's video input devices that have a readable "FriendlyName";
// the same devices, in the same order, for all three.
unsigned int CountCaptureDevices();
// The name in the ANSI code page, copied only when shorter than size;
// returns its length, else 0.
unsigned int GetCaptureDeviceName(unsigned int index, char* buffer, unsigned int size);
// *result (when given): the binding's HRESULT, E_FAIL when there is no such device.
BOOL FindCaptureFilter(unsigned int index, IBaseFilter** filter, HRESULT* result = nullptr);

class CCaptureGraph : public ISampleGrabberCB {
 public:
  // How the capture format was agreed with the device.
  enum FormatPass {
    kNoPass, kYuvExactSize, kYuvAnySize, kYuvAnyLayout, kRgb24ExactSize, kRgb24AnySize, kForced, kDvDecoder
  };

  CCaptureGraph();

  // ISampleGrabberCB. The object lives as long as its session, not as long
  // as references to it: AddRef and Release only report 2 and 1.
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SampleCB(double, IMediaSample*) override { return S_OK; }
  STDMETHODIMP BufferCB(double sampleTime, BYTE* data, long length) override;

  virtual ~CCaptureGraph();
  virtual BOOL Rebuild(const tagCaptureRequest& request);
  virtual BOOL OpenGraph(const tagCaptureRequest& request);
  virtual void CloseGraph();
  // One captured frame, on DirectShow's streaming thread.
  virtual void OnSample(double sampleTime, BYTE* data, long length);
  // The frame format changed while the graph stayed open (format pages).
  virtual void OnFormatChanged() {}

  unsigned int GetInputCount() const;
  unsigned int GetInputName(unsigned int index, char* buffer, int size) const;
  BOOL SelectInputChecked(unsigned int index);
  void ShowFilterPages(HWND owner);
  BOOL ShowFormatPages(HWND owner);
  void ShowCrossbarPages(HWND owner);

  const BITMAPINFOHEADER& FrameFormat() const { return m_frameFormat; }
  FormatPass AgreedFormat() const { return m_formatPass; }
  IBaseFilter* CaptureFilter() const { return m_captureFilter; }

 protected:
  BITMAPINFOHEADER m_frameFormat;
  tagCaptureRequest m_request;

 private:
  BOOL CreateGraph();
  BOOL BuildGraph();
  void ReleaseStreamObjects();
  IAMStreamConfig* FindStreamConfig(bool captureOnly);
  template <class T> T* FindCaptureInterface(REFIID iid);
  bool SetYuvFormat();
  bool SetRgb24Format();
  bool ForceFormat();
  bool SetupDvDecoder();
  void SetupCrossbar();
  void SetProcAmpAuto();
  void SetAnalogStandard();
  // *result: the last connection's HRESULT (VFW_E_NOT_FOUND when no pin was found).
  bool ConnectToGrabber(IPin* grabberInput, HRESULT* result);
  void ShowPages(IUnknown* object, HWND owner);
  void TakeRequest(const tagCaptureRequest& request);

  long m_inputCount = 0;
  IMediaControl* m_mediaControl = nullptr;
  ICaptureGraphBuilder2* m_builder = nullptr;
  IGraphBuilder* m_graph = nullptr;
  ISampleGrabber* m_grabber = nullptr;
  IBaseFilter* m_captureFilter = nullptr;
  CCrossbarRouter* m_router = nullptr;
  FormatPass m_formatPass = kNoPass;
};
