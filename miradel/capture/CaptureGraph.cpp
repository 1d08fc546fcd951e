/*
 * Builds and runs a DirectShow graph that carries frames from one video capture device into a
 * sample grabber whose callback is this object. OpenGraph stores the request, CreateGraph binds
 * the device and the capture graph builder, and BuildGraph negotiates a format (YUV, then RGB24,
 * then a forced format, then a DV decoder), routes an analog crossbar, connects the device to the
 * grabber, records the connected bitmap header and then runs the graph. Every sample reaches
 * BufferCB and then OnSample, which is empty here. Rebuild and ShowFormatPages drop only the
 * grabber, media control and router and rebuild on the same device, while CloseGraph releases
 * everything; m_formatPass records which negotiation step won.
 */
#include "CaptureGraph.h"

#include <cstring>

#include "GbkText.h"
#include "Scrivel.h"

namespace {

// The graph and the grabber may come from an in-process server, an in-process handler or a local
// server; the builder and the DV decoder are created in-process only.
const DWORD kServer = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
const DWORD kFourccI420 = MAKEFOURCC('I', '4', '2', '0');
const DWORD kFourccYv12 = MAKEFOURCC('Y', 'V', '1', '2');
const DWORD kFourccIyuv = MAKEFOURCC('I', 'Y', 'U', 'V');
const DWORD kFourccYuy2 = MAKEFOURCC('Y', 'U', 'Y', '2');
const DWORD kFourccYuyv = MAKEFOURCC('Y', 'U', 'Y', 'V');
const DWORD kFourccUyvy = MAKEFOURCC('U', 'Y', 'V', 'Y');

// The DV video subtypes (FOURCC dvsd and DVSD).
const GUID kSubtypeDvsdLower = {MAKEFOURCC('d', 'v', 's', 'd'), 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const GUID kSubtypeDvsdUpper = {MAKEFOURCC('D', 'V', 'S', 'D'), 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// A step of building the graph that failed, with the system's code, in the
// program's log; returns the step's failure.
BOOL GraphFailed(const char* step, HRESULT hr) {
  // The HRESULT is logged in hex. The function always returns FALSE, so callers can write `return
  // GraphFailed(...)` in one step.
  WriteLog(LOG_ERROR, "miradel", "capture graph: %s failed (HRESULT 0x%08lX)", step, static_cast<unsigned long>(hr));
  return FALSE;
}

// Planar formats count as 12 bits per pixel and packed ones as 16 in the size sums below; this
// split also decides which family suits a given width.
bool IsPlanar(DWORD c) { return c == kFourccYv12 || c == kFourccI420 || c == kFourccIyuv; }
bool IsPacked(DWORD c) { return c == kFourccYuy2 || c == kFourccYuyv || c == kFourccUyvy; }

template <class T> void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

// The VIDEOINFOHEADER of a media type, or null for other format types.
VIDEOINFOHEADER* VideoInfo(AM_MEDIA_TYPE* type) {
  // The format type and the block's size are both checked before the cast, so a missing or short
  // format block yields null rather than a header read past its end.
  if (!type || type->formattype != FORMAT_VideoInfo || !type->pbFormat ||
      type->cbFormat < sizeof(VIDEOINFOHEADER))
    return nullptr;
  return reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat);
}

// The number-th pin (from 1) of a direction, connected or not.
IPin* GetPin(IBaseFilter* filter, PIN_DIRECTION direction, int number) {
  IEnumPins* pins = nullptr;
  if (!filter || FAILED(filter->EnumPins(&pins)) || !pins) return nullptr;
  IPin* pin = nullptr;
  IPin* result = nullptr;
  int seen = 0;
  // Numbering starts at 1 and counts only pins of the requested direction. Pins that don't match
  // are released; the matching pin is returned with its reference held, and the caller must
  // Release it.
  while (!result && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION d;
    if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction && ++seen == number) {
      result = pin;
      break;
    }
    pin->Release();
  }
  pins->Release();
  return result;
}

// Visits the capabilities of a stream configuration that are VideoInfo
// formats; visit returns true to stop (the type is then kept by nobody and
// freed here too: SetFormat copies it).
template <class Visit> bool ForEachCapability(IAMStreamConfig* config, Visit visit) {
  int count = 0, size = 0;
  // If the reported capability size is not that of VIDEO_STREAM_CONFIG_CAPS, the caps can't be
  // read into the local struct, so nothing is visited and false is returned.
  if (FAILED(config->GetNumberOfCapabilities(&count, &size)) || size != sizeof(VIDEO_STREAM_CONFIG_CAPS))
    return false;
  for (int i = 0; i < count; ++i) {
    AM_MEDIA_TYPE* type = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps;
    if (FAILED(config->GetStreamCaps(i, &type, reinterpret_cast<BYTE*>(&caps))) || !type) continue;
    bool done = false;
    // Only VideoInfo entries reach visit. Each entry is deleted straight after its visit, so visit
    // may edit the type freely, and it must not keep the type.
    if (VIDEOINFOHEADER* info = VideoInfo(type)) done = visit(type, info);
    DeleteMediaType(type);
    if (done) return true;
  }
  return false;
}

}  // namespace

CCaptureGraph::CCaptureGraph() {
  memset(&m_frameFormat, 0, sizeof m_frameFormat);
  memset(&m_request, 0, sizeof m_request);
}

CCaptureGraph::~CCaptureGraph() {
  // SafeRelease nulls each pointer, so these calls do nothing for objects CloseGraph has already
  // released; they cover objects held without a graph or builder.
  if (m_graph || m_builder) CCaptureGraph::CloseGraph();
  SafeRelease(m_grabber);
  SafeRelease(m_mediaControl);
  SafeRelease(m_captureFilter);
  delete m_router;
  m_router = nullptr;
}

STDMETHODIMP CCaptureGraph::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // Only the grabber callback interface and IUnknown are answered, both with this object cast to
  // ISampleGrabberCB.
  if (iid == IID_ISampleGrabberCB || iid == IID_IUnknown) {
    *object = static_cast<ISampleGrabberCB*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The grabber calls this once per sample, because SetCallback is given mode 1. It passes the
// sample time and the sample's buffer, and the result is always S_OK.
STDMETHODIMP CCaptureGraph::BufferCB(double sampleTime, BYTE* data, long length) {
  OnSample(sampleTime, data, length);
  return S_OK;
}

void CCaptureGraph::OnSample(double, BYTE*, long) {}

void CCaptureGraph::TakeRequest(const tagCaptureRequest& request) {
  m_request = request;
  // A rate of zero or less becomes 15 frames/s. This also keeps the 10000000 / frameRate divisions
  // in the format steps from dividing by zero.
  if (m_request.frameRate <= 0) m_request.frameRate = 15;
}

BOOL CCaptureGraph::OpenGraph(const tagCaptureRequest& request) {
  TakeRequest(request);
  // CreateGraph has to run first, since BuildGraph uses the graph, the builder and the capture
  // filter. On failure, whatever was created stays held until CloseGraph or the destructor.
  if (!CreateGraph() || !BuildGraph()) return FALSE;
  if (!m_mediaControl) return GraphFailed("finding the media control", E_NOINTERFACE);
  const HRESULT hr = m_mediaControl->Run();
  return SUCCEEDED(hr) ? TRUE : GraphFailed("running the graph", hr);
}

BOOL CCaptureGraph::CreateGraph() {
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, kServer, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&m_graph));
  if (FAILED(hr)) return GraphFailed("creating the filter graph", hr);
  if (!FindCaptureFilter(m_request.deviceIndex, &m_captureFilter, &hr)) {
    WriteLog(LOG_ERROR, "miradel", "capture graph: no capture device %d could be bound (HRESULT 0x%08lX)",
             m_request.deviceIndex, static_cast<unsigned long>(hr));
    return FALSE;
  }
  // The capture filter goes into the graph before the builder is attached, so the builder's later
  // FindPin and FindInterface calls can search it.
  hr = m_graph->AddFilter(m_captureFilter, L"Cap");
  if (FAILED(hr)) return GraphFailed("adding the capture filter", hr);
  hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                        reinterpret_cast<void**>(&m_builder));
  if (FAILED(hr)) return GraphFailed("creating the capture graph builder", hr);
  hr = m_builder->SetFiltergraph(m_graph);
  return SUCCEEDED(hr) ? TRUE : GraphFailed("giving the builder its graph", hr);
}

BOOL CCaptureGraph::BuildGraph() {
  HRESULT hr = CoCreateInstance(CLSID_VeskSampleGrabber, nullptr, kServer, IID_ISampleGrabber,
                                reinterpret_cast<void**>(&m_grabber));
  if (FAILED(hr)) return GraphFailed("creating the sample grabber", hr);
  IBaseFilter* grabberFilter = nullptr;
  hr = m_grabber->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&grabberFilter));
  if (FAILED(hr)) return GraphFailed("asking the grabber for its filter", hr);

  m_formatPass = kNoPass;
  // The steps run in this order and each sets m_formatPass itself, which is why the first branch
  // is empty. The DV decoder is tried only when no step can set a format on the device's stream
  // configuration.
  if (SetYuvFormat() || SetRgb24Format() || ForceFormat()) {
  } else if (SetupDvDecoder()) {
    m_formatPass = kDvDecoder;
  } else {
    grabberFilter->Release();
    WriteLog(LOG_ERROR, "miradel", "capture graph: device %d offers no usable format for %dx%d",
             m_request.deviceIndex, m_request.width, m_request.height);
    return FALSE;
  }
  // Crossbar routing is best effort and has no effect on the result.
  SetupCrossbar();

  BOOL ok = FALSE;
  IPin* grabberInput = nullptr;
  hr = m_graph->AddFilter(grabberFilter, L"Grabber");
  if (FAILED(hr)) {
    GraphFailed("adding the grabber", hr);
  } else if ((grabberInput = GetPin(grabberFilter, PINDIR_INPUT, 1)) == nullptr) {
    GraphFailed("finding the grabber's input", E_NOINTERFACE);
  } else if (!ConnectToGrabber(grabberInput, &hr)) {
    GraphFailed("connecting the device to the grabber", hr);
  } else {
    AM_MEDIA_TYPE connected = {};
    hr = m_grabber->GetConnectedMediaType(&connected);
    if (FAILED(hr)) {
      GraphFailed("reading the connected format", hr);
    } else {
      // The bitmap header follows the rectangles, bit rates and frame interval.
      if (VIDEOINFOHEADER* info = VideoInfo(&connected)) {
        // Only the bitmap header is kept. The session's frame size and layout come from what
        // actually connected, which can differ from the request after a forced or any-size pass.
        m_frameFormat = info->bmiHeader;
        ok = TRUE;
      } else {
        GraphFailed("reading the connected format", VFW_E_INVALIDMEDIATYPE);
      }
      // The connected type lives on the stack, so only its format block and pUnk are freed.
      FreeMediaTypeContents(connected);
    }
  }
  if (grabberInput) grabberInput->Release();
  grabberFilter->Release();
  if (!ok) return FALSE;

  // No buffered copy, continuous delivery, and callback mode 1 (BufferCB). These are set only
  // after a successful connection.
  m_grabber->SetBufferSamples(FALSE);
  m_grabber->SetOneShot(FALSE);
  m_grabber->SetCallback(this, 1);
  hr = m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_mediaControl));
  if (FAILED(hr)) return GraphFailed("asking the graph for its media control", hr);
  // Automatic picture controls and the analog standard are best effort and can't make the build
  // fail.
  SetProcAmpAuto();
  SetAnalogStandard();
  return TRUE;
}

bool CCaptureGraph::ConnectToGrabber(IPin* grabberInput, HRESULT* result) {
  // The preview pin is tried before the capture pin, and the first direct connection wins.
  // ConnectDirect inserts no converters, so the pin's negotiated format must be one the grabber
  // accepts.
  const GUID* categories[] = {&PIN_CATEGORY_PREVIEW, &PIN_CATEGORY_CAPTURE};
  *result = VFW_E_NOT_FOUND;
  for (const GUID* category : categories) {
    IPin* output = nullptr;
    if (SUCCEEDED(m_builder->FindPin(m_captureFilter, PINDIR_OUTPUT, category, &MEDIATYPE_Video, TRUE, 0,
                                     &output)) &&
        output) {
      *result = m_graph->ConnectDirect(output, grabberInput, nullptr);
      output->Release();
      if (SUCCEEDED(*result)) return true;
    }
  }
  IBaseFilter* decoder = nullptr;
  // With a DV device, the device's pin is already taken by the decoder, so the unconnected-pin
  // search fails. The decoder is then found by the name SetupDvDecoder gave it, and its first
  // output feeds the grabber.
  if (FAILED(m_graph->FindFilterByName(L"DV Video Decode", &decoder)) || !decoder) return false;
  IPin* output = GetPin(decoder, PINDIR_OUTPUT, 1);
  decoder->Release();
  if (!output) return false;
  *result = m_graph->ConnectDirect(output, grabberInput, nullptr);
  output->Release();
  return SUCCEEDED(*result);
}

IAMStreamConfig* CCaptureGraph::FindStreamConfig(bool captureOnly) {
  if (!m_builder || !m_captureFilter) return nullptr;
  struct tagWhere {
    const GUID* category;
    const GUID* type;
  };
  const tagWhere places[] = {{&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Interleaved},
                             {&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video},
                             {&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Interleaved},
                             {&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video}};
  // Each category tries Interleaved before Video. captureOnly starts at index 2 and skips the
  // preview places. The interface is returned with its reference held, for the caller to Release.
  for (size_t i = captureOnly ? 2 : 0; i < 4; ++i) {
    IAMStreamConfig* config = nullptr;
    if (m_builder->FindInterface(places[i].category, places[i].type, m_captureFilter, IID_IAMStreamConfig,
                                 reinterpret_cast<void**>(&config)) == S_OK &&
        config)
      return config;
  }
  return nullptr;
}

template <class T> T* CCaptureGraph::FindCaptureInterface(REFIID iid) {
  if (!m_builder || !m_captureFilter) return nullptr;
  // Only the capture category is searched, Interleaved first. The object comes back referenced.
  const GUID* types[] = {&MEDIATYPE_Interleaved, &MEDIATYPE_Video};
  for (const GUID* type : types) {
    T* object = nullptr;
    if (SUCCEEDED(m_builder->FindInterface(&PIN_CATEGORY_CAPTURE, type, m_captureFilter, iid,
                                           reinterpret_cast<void**>(&object))) &&
        object)
      return object;
  }
  return nullptr;
}

bool CCaptureGraph::SetYuvFormat() {
  IAMStreamConfig* config = FindStreamConfig(false);
  if (!config) return false;
  const LONG w = m_request.width, h = m_request.height;
  // The interval is in 100 ns units: 15 frames/s gives 10000000 / 15 = 666666.
  const REFERENCE_TIME interval = 10000000 / m_request.frameRate;
  // Planar formats below 640 pixels, packed ones from 640 on.
  auto fits = [&](DWORD c) { return (w < 640 && IsPlanar(c)) || (w >= 640 && IsPacked(c)); };
  bool done = ForEachCapability(config, [&](AM_MEDIA_TYPE* type, VIDEOINFOHEADER* info) {
    BITMAPINFOHEADER& b = info->bmiHeader;
    if (b.biWidth != w || b.biHeight != h || b.biCompression == BI_RGB) return false;
    info->AvgTimePerFrame = interval;
    // Only S_OK counts as success in this first pass. S_FALSE or an error leaves the loop looking
    // at later capabilities.
    return fits(b.biCompression) && config->SetFormat(type) == S_OK;
  });
  if (done) {
    m_formatPass = kYuvExactSize;
  } else if (ForEachCapability(config, [&](AM_MEDIA_TYPE* type, VIDEOINFOHEADER* info) {
               BITMAPINFOHEADER& b = info->bmiHeader;
               info->AvgTimePerFrame = interval;
               b.biWidth = w;
               b.biHeight = h;
               if (!fits(b.biCompression)) return false;
               b.biSizeImage = w * h * (IsPlanar(b.biCompression) ? 12 : 16) / 8;
               return config->SetFormat(type) == S_OK;
             })) {
    m_formatPass = kYuvAnySize;
    done = true;
  } else if (ForEachCapability(config, [&](AM_MEDIA_TYPE* type, VIDEOINFOHEADER* info) {
               BITMAPINFOHEADER& b = info->bmiHeader;
               if (b.biWidth != w || b.biHeight != h || !(IsPlanar(b.biCompression) || IsPacked(b.biCompression)))
                 return false;
               info->AvgTimePerFrame = interval;
               return SUCCEEDED(config->SetFormat(type));
             })) {
    m_formatPass = kYuvAnyLayout;
    done = true;
  }
  config->Release();
  return done;
}

bool CCaptureGraph::SetRgb24Format() {
  IAMStreamConfig* config = FindStreamConfig(false);
  if (!config) return false;
  const LONG w = m_request.width, h = m_request.height;
  const REFERENCE_TIME interval = 10000000 / m_request.frameRate;
  auto rgb24 = [](const BITMAPINFOHEADER& b) { return b.biBitCount == 24 && b.biCompression == BI_RGB; };
  // An exact-size RGB24 capability comes first. The fallback resizes any RGB24 one, e.g. 320x240
  // gives 230400 bytes.
  bool done = ForEachCapability(config, [&](AM_MEDIA_TYPE* type, VIDEOINFOHEADER* info) {
    if (!rgb24(info->bmiHeader) || info->bmiHeader.biWidth != w || info->bmiHeader.biHeight != h) return false;
    info->AvgTimePerFrame = interval;
    return SUCCEEDED(config->SetFormat(type));
  });
  if (done) {
    m_formatPass = kRgb24ExactSize;
  } else if (ForEachCapability(config, [&](AM_MEDIA_TYPE* type, VIDEOINFOHEADER* info) {
               if (!rgb24(info->bmiHeader)) return false;
               info->AvgTimePerFrame = interval;
               info->bmiHeader.biWidth = w;
               info->bmiHeader.biHeight = h;
               info->bmiHeader.biSizeImage = w * h * 24 / 8;
               return SUCCEEDED(config->SetFormat(type));
             })) {
    m_formatPass = kRgb24AnySize;
    done = true;
  }
  config->Release();
  return done;
}

bool CCaptureGraph::ForceFormat() {
  IAMStreamConfig* config = FindStreamConfig(false);
  if (!config) return false;
  AM_MEDIA_TYPE* type = nullptr;
  bool done = false;
  if (SUCCEEDED(config->GetFormat(&type)) && type) {
    if (VIDEOINFOHEADER* info = VideoInfo(type)) {
      const LONG w = m_request.width, h = m_request.height;
      // The current format is overwritten completely, which also clears its rectangles and bit
      // rate; then each layout is tried in turn on the same type.
      memset(info, 0, sizeof *info);
      info->AvgTimePerFrame = 10000000 / m_request.frameRate;
      info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info->bmiHeader.biPlanes = 1;
      info->bmiHeader.biWidth = w;
      info->bmiHeader.biHeight = h;
      struct tagTry {
        DWORD compression;
        WORD bits;
      };
      const tagTry tries[] = {{kFourccI420, 12}, {kFourccYv12, 12}, {kFourccYuy2, 16},
                              {kFourccUyvy, 16}, {BI_RGB, 24},      {BI_RGB, 32}};
      for (const tagTry& t : tries) {
        // Planar tries are skipped from width 640 on, which follows the same split as
        // SetYuvFormat.
        if (IsPlanar(t.compression) && w >= 640) continue;
        info->bmiHeader.biCompression = t.compression;
        info->bmiHeader.biBitCount = t.bits;
        info->bmiHeader.biSizeImage = w * h * t.bits / 8;
        HRESULT hr = config->SetFormat(type);
        if (FAILED(hr)) continue;
        // The first try that doesn't fail ends the loop. Only S_OK marks success, so an S_FALSE
        // answer stops the search without setting kForced.
        done = hr == S_OK;
        break;
      }
    }
    DeleteMediaType(type);
  }
  config->Release();
  if (done) m_formatPass = kForced;
  return done;
}

bool CCaptureGraph::SetupDvDecoder() {
  // Only a device that offers DV video.
  bool dv = false;
  IEnumPins* pins = nullptr;
  if (SUCCEEDED(m_captureFilter->EnumPins(&pins)) && pins) {
    IPin* pin = nullptr;
    // Every media type of every output pin is checked for either DV subtype. Each type is deleted
    // right after its check, and the scan stops at the first match.
    while (!dv && pins->Next(1, &pin, nullptr) == S_OK) {
      PIN_DIRECTION d;
      IEnumMediaTypes* types = nullptr;
      if (SUCCEEDED(pin->QueryDirection(&d)) && d == PINDIR_OUTPUT && SUCCEEDED(pin->EnumMediaTypes(&types)) &&
          types) {
        AM_MEDIA_TYPE* type = nullptr;
        while (!dv && types->Next(1, &type, nullptr) == S_OK) {
          dv = type->subtype == kSubtypeDvsdLower || type->subtype == kSubtypeDvsdUpper;
          DeleteMediaType(type);
        }
        types->Release();
      }
      pin->Release();
    }
    pins->Release();
  }
  if (!dv) return false;

  IBaseFilter* decoder = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DVVideoCodec, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(&decoder))))
    return false;
  bool ok = false;
  IIPDVDec* resolution = nullptr;
  if (SUCCEEDED(m_graph->AddFilter(decoder, L"DV Video Decode")) &&
      SUCCEEDED(decoder->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&resolution)))) {
    const int w = m_request.width, h = m_request.height;
    // The decoder's output size follows the request: 720x576 gives FULL, 352x288 gives HALF,
    // 176x144 gives QUARTER and 160x120 gives DC.
    int display = w >= 640 && h >= 480 ? DVRESOLUTION_FULL
                : w >= 320 && h >= 240 ? DVRESOLUTION_HALF
                : w < 176 || h < 144   ? DVRESOLUTION_DC
                                       : DVRESOLUTION_QUARTER;
    IPin* out = GetPin(m_captureFilter, PINDIR_OUTPUT, 1);
    IPin* in = GetPin(decoder, PINDIR_INPUT, 1);
    // The resolution is set before connecting. Connect, unlike ConnectDirect, may place other
    // filters between the device's first output and the decoder.
    ok = SUCCEEDED(resolution->put_IPDisplay(display)) && out && in && SUCCEEDED(m_graph->Connect(out, in));
    if (out) out->Release();
    if (in) in->Release();
    resolution->Release();
  }
  // Only this local reference is dropped. The graph keeps its own while the decoder stays added.
  decoder->Release();
  return ok;
}

void CCaptureGraph::SetupCrossbar() {
  IEnumPins* pins = nullptr;
  if (FAILED(m_captureFilter->EnumPins(&pins)) || !pins) return;
  IPin* pin = nullptr;
  // The loop stops at the first analog-video input pin that gets a router, so at most one router
  // is created.
  while (!m_router && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION d;
    IKsPropertySet* properties = nullptr;
    if (SUCCEEDED(pin->QueryDirection(&d)) && d == PINDIR_INPUT &&
        SUCCEEDED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties)))) {
      GUID category = GUID_NULL;
      DWORD returned = 0;
      if (properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof category,
                          &returned) == S_OK &&
          category == PIN_CATEGORY_ANALOGVIDEOIN) {
        HRESULT result = E_FAIL;
        m_router = new CCrossbarRouter(pin, &result);
        long count = 0;
        // The router exists even if its construction reports failure. In that case m_inputCount is
        // not set from it, and the check below returns before any input is selected.
        if (SUCCEEDED(result) && SUCCEEDED(m_router->GetRouteCount(&count))) m_inputCount = count;
      }
      properties->Release();
    }
    pin->Release();
  }
  pins->Release();
  if (!m_router || m_inputCount <= 0) return;
  long fallback = 0;
  // The fallback is the first composite input, or input 0 when there is none.
  for (long i = 0; i < m_inputCount; ++i) {
    long type = 0;
    if (SUCCEEDED(m_router->GetInputType(i, &type)) && type == PhysConn_Video_Composite) {
      fallback = i;
      break;
    }
  }
  const long requested = m_request.inputIndex;
  // The requested input is used only when it is in range. For example, inputIndex -1 with three
  // inputs and composite at index 1 selects input 1.
  m_router->SelectInput(requested >= 0 && requested < m_inputCount ? requested : fallback);
}

void CCaptureGraph::SetProcAmpAuto() {
  IAMVideoProcAmp* amp = FindCaptureInterface<IAMVideoProcAmp>(IID_IAMVideoProcAmp);
  if (!amp) return;
  const long properties[] = {VideoProcAmp_Brightness, VideoProcAmp_Contrast, VideoProcAmp_Saturation,
                             VideoProcAmp_Gamma, VideoProcAmp_Hue};
  for (long p : properties) {
    long low, high, step, fallback, flags, value;
    // Properties the device doesn't support fail GetRange and are left alone. Each supported one
    // is switched to automatic at its current value.
    if (FAILED(amp->GetRange(p, &low, &high, &step, &fallback, &flags))) continue;
    if (SUCCEEDED(amp->Get(p, &value, &flags))) amp->Set(p, value, VideoProcAmp_Flags_Auto);
  }
  amp->Release();
}

void CCaptureGraph::SetAnalogStandard() {
  IAMAnalogVideoDecoder* decoder = FindCaptureInterface<IAMAnalogVideoDecoder>(IID_IAMAnalogVideoDecoder);
  if (!decoder) return;
  long available = 0;
  if (SUCCEEDED(decoder->get_AvailableTVFormats(&available))) {
    // PAL_B is preferred to PAL_D. A device with neither keeps its standard.
    if (available & AnalogVideo_PAL_B) decoder->put_TVFormat(AnalogVideo_PAL_B);
    else if (available & AnalogVideo_PAL_D) decoder->put_TVFormat(AnalogVideo_PAL_D);
  }
  decoder->Release();
}

// The graph, the builder and the capture filter are kept, so the same device can be rebuilt.
// Dropping this grabber reference doesn't take the grabber out of the graph, which still holds its
// own.
void CCaptureGraph::ReleaseStreamObjects() {
  SafeRelease(m_grabber);
  SafeRelease(m_mediaControl);
  delete m_router;
  m_router = nullptr;
  m_inputCount = 0;
}

void CCaptureGraph::CloseGraph() {
  if (m_graph) {
    // The graph is stopped before its objects are released.
    if (m_mediaControl) m_mediaControl->Stop();
    SafeRelease(m_graph);
    SafeRelease(m_grabber);
    SafeRelease(m_captureFilter);
    delete m_router;
    m_router = nullptr;
    m_inputCount = 0;
    SafeRelease(m_mediaControl);
  }
  // The builder is released even when no graph was created.
  SafeRelease(m_builder);
}

BOOL CCaptureGraph::Rebuild(const tagCaptureRequest& request) {
  if (!m_captureFilter || !m_builder) return FALSE;
  // Another device needs a full close and reopen. For the same device, only the stream side is
  // rebuilt with the new request.
  if (request.deviceIndex != m_request.deviceIndex) {
    CloseGraph();
    return OpenGraph(request);
  }
  if (m_mediaControl) m_mediaControl->Stop();
  ReleaseStreamObjects();
  TakeRequest(request);
  if (!BuildGraph()) return FALSE;
  if (m_mediaControl) m_mediaControl->Run();
  return TRUE;
}

unsigned int CCaptureGraph::GetInputCount() const {
  // Gives 0 when there is no router or no counted inputs, which also bounds every index check
  // below.
  return m_router && m_inputCount > 0 ? static_cast<unsigned int>(m_inputCount) : 0;
}

unsigned int CCaptureGraph::GetInputName(unsigned int index, char* buffer, int size) const {
  // The result is the name's length, or 0 for no router, an index out of range, no buffer or a
  // failed read.
  if (!m_router || index >= GetInputCount() || !buffer || size <= 0) return 0;
  if (FAILED(m_router->GetInputNameByIndex(static_cast<long>(index), buffer, size))) return 0;
  return static_cast<unsigned int>(strlen(buffer));
}

BOOL CCaptureGraph::SelectInputChecked(unsigned int index) {
  if (!m_router || index >= GetInputCount()) return FALSE;
  return m_router->SelectInput(static_cast<long>(index)) == S_OK;
}

void CCaptureGraph::ShowPages(IUnknown* object, HWND owner) {
  ISpecifyPropertyPages* specify = nullptr;
  if (FAILED(object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify)))) return;
  CAUUID pages = {0, nullptr};
  if (SUCCEEDED(specify->GetPages(&pages))) {
    // The pages appear in a frame owned by owner at (30,30). The page list is freed with
    // CoTaskMemFree afterwards. An object without property pages shows nothing.
    OleCreatePropertyFrame(owner, 30, 30, nullptr, 1, &object, pages.cElems, pages.pElems, 0, 0, nullptr);
    CoTaskMemFree(pages.pElems);
  }
  specify->Release();
}

void CCaptureGraph::ShowFilterPages(HWND owner) {
  if (m_captureFilter) ShowPages(m_captureFilter, owner);
}

void CCaptureGraph::ShowCrossbarPages(HWND owner) {
  if (!m_builder || !m_captureFilter) return;
  IAMCrossbar* crossbar = FindCaptureInterface<IAMCrossbar>(IID_IAMCrossbar);
  if (!crossbar) return;
  ShowPages(crossbar, owner);
  crossbar->Release();
}

BOOL CCaptureGraph::ShowFormatPages(HWND owner) {
  if (!m_captureFilter || !m_builder) return FALSE;
  // Only a capture-category stream configuration is edited here; without one nothing is stopped.
  IAMStreamConfig* config = FindStreamConfig(true);
  if (!config) return FALSE;
  if (m_mediaControl) m_mediaControl->Stop();
  // The old grabber leaves the graph: a second one beside it would keep the
  // device's pin and the new format would never reach the session.
  if (m_grabber && m_graph) {
    IBaseFilter* old = nullptr;
    if (SUCCEEDED(m_grabber->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&old)))) {
      m_graph->RemoveFilter(old);
      old->Release();
    }
  }
  ReleaseStreamObjects();
  ShowPages(config, owner);
  BOOL result = FALSE;
  AM_MEDIA_TYPE* type = nullptr;
  if (SUCCEEDED(config->GetFormat(&type)) && type) {
    if (VIDEOINFOHEADER* info = VideoInfo(type)) {
      // The request takes whatever format the user left on the pin. For example, an interval of
      // 333333 gives 10000000 / 333333 = 30 frames/s.
      m_request.width = info->bmiHeader.biWidth;
      m_request.height = info->bmiHeader.biHeight;
      if (info->AvgTimePerFrame > 0) m_request.frameRate = static_cast<int>(10000000 / info->AvgTimePerFrame);
      if (m_request.frameRate <= 0) m_request.frameRate = 15;
      // The session takes the new format before the first frame of it arrives.
      if (BuildGraph() && m_mediaControl) {
        OnFormatChanged();
        // The result is TRUE only if the rebuild, the media control and Run all succeed.
        result = SUCCEEDED(m_mediaControl->Run());
      }
    }
    DeleteMediaType(type);
  }
  config->Release();
  return result;
}
