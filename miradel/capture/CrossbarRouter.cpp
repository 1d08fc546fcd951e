/*
 * Finds every video route through a capture card's chain of crossbar filters and switches between
 * them. The constructor starts at the capture filter's input pin, and BuildRoutes walks upstream
 * with depth-first recursion. At each crossbar it tries every video input that can reach the
 * output in use, keeping the path so far on a stack. When no further crossbar feeds a path,
 * SaveRoute stores the path reversed and adds its own references. SelectInput then programs each
 * crossbar along a stored route.
 */
#include "CrossbarRouter.h"

#include "GbkText.h"

namespace {

// PhysConn_Audio_Tuner and every audio connector type after it are at or above this value.
const long kFirstAudioType = 4096;

template <class T> void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

// The pin's index among the filter's pins of its own direction.
bool IndexOfPin(IBaseFilter* filter, IPin* pin, PIN_DIRECTION direction, long* index) {
  // Only pins of the given direction are counted, matching the separate input and output numbering
  // that IAMCrossbar uses. Pins are matched by raw pointer.
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins)) || !pins) return false;
  long count = 0;
  bool found = false;
  IPin* p = nullptr;
  while (!found && pins->Next(1, &p, nullptr) == S_OK) {
    PIN_DIRECTION d;
    if (SUCCEEDED(p->QueryDirection(&d)) && d == direction) {
      if (p == pin) {
        *index = count;
        found = true;
      }
      ++count;
    }
    p->Release();
  }
  pins->Release();
  return found;
}

// The index-th pin of a direction (counting from 0), with a reference.
IPin* PinAtIndex(IBaseFilter* filter, long index, PIN_DIRECTION direction) {
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins)) || !pins) return nullptr;
  long count = 0;
  IPin* p = nullptr;
  IPin* result = nullptr;
  while (!result && pins->Next(1, &p, nullptr) == S_OK) {
    PIN_DIRECTION d;
    // The count advances only on pins of the asked direction. For example, with pins ordered
    // input, output, input, index 1 of the inputs is the third pin.
    if (SUCCEEDED(p->QueryDirection(&d)) && d == direction && count++ == index) {
      // The reference that Next returned goes to the caller, and the break skips its Release.
      result = p;
      break;
    }
    p->Release();
  }
  pins->Release();
  return result;
}

}  // namespace

CCrossbarRouter::CCrossbarRouter(IPin* startPin, HRESULT* result) {
  std::vector<tagRouteStep> chain;
  // The chain is a scratch stack used only while the routes are being built.
  HRESULT hr = startPin ? BuildRoutes(startPin, chain, 0) : E_POINTER;
  if (result) *result = hr;
}

CCrossbarRouter::~CCrossbarRouter() {
  for (tagRoute& route : m_routes)
    for (tagRouteStep& step : route) SafeRelease(step.crossbar);
}

HRESULT CCrossbarRouter::BuildRoutes(IPin* inputPin, std::vector<tagRouteStep>& chain, long depth) {
  // At depth 0, finding no crossbar means there are no routes, so the result is E_FAIL. Deeper,
  // S_FALSE tells the caller that its chain is complete and should be saved.
  const HRESULT endOfRoute = depth == 0 ? E_FAIL : S_FALSE;
  IPin* outputPin = nullptr;
  if (FAILED(inputPin->ConnectedTo(&outputPin)) || !outputPin) return endOfRoute;
  PIN_INFO info = {};
  if (FAILED(outputPin->QueryPinInfo(&info)) || !info.pFilter) {
    outputPin->Release();
    return endOfRoute;
  }
  IBaseFilter* filter = info.pFilter;
  IAMCrossbar* crossbar = nullptr;
  if (FAILED(filter->QueryInterface(IID_IAMCrossbar, reinterpret_cast<void**>(&crossbar))) || !crossbar) {
    filter->Release();
    outputPin->Release();
    return endOfRoute;
  }

  HRESULT hr = S_OK;
  long outIndex = 0, outCount = 0, inCount = 0, outRelated = -1, outType = 0;
  // This failure returns E_FAIL even when deeper, and the caller then saves nothing for that
  // branch.
  if (!IndexOfPin(filter, outputPin, PINDIR_OUTPUT, &outIndex) ||
      FAILED(crossbar->get_PinCounts(&outCount, &inCount)) ||
      FAILED(crossbar->get_CrossbarPinInfo(FALSE, outIndex, &outRelated, &outType))) {
    hr = E_FAIL;
  } else {
    for (long in = 0; in < inCount; ++in) {
      long inRelated = -1, inType = 0;
      if (FAILED(crossbar->get_CrossbarPinInfo(TRUE, in, &inRelated, &inType))) continue;
      // Audio inputs are skipped.
      if (inType >= kFirstAudioType) continue;
      if (crossbar->CanRoute(outIndex, in) != S_OK) continue;
      // The step holds the crossbar without its own reference, so it stays valid only until the
      // Release below. SaveRoute adds the lasting references.
      chain.push_back(tagRouteStep{in, outIndex, inRelated, outRelated, crossbar, inType, outType, depth});
      IPin* upstream = PinAtIndex(filter, in, PINDIR_INPUT);
      HRESULT deeper = upstream ? BuildRoutes(upstream, chain, depth + 1) : S_FALSE;
      if (upstream) upstream->Release();
      // S_OK from deeper means longer routes through the next crossbar were already saved, so this
      // shorter prefix is not saved. E_FAIL also saves nothing.
      if (deeper == S_FALSE) SaveRoute(chain);
      chain.pop_back();
    }
  }
  crossbar->Release();
  filter->Release();
  outputPin->Release();
  return hr;
}

void CCrossbarRouter::SaveRoute(const std::vector<tagRouteStep>& chain) {
  // The chain runs from the capture filter upstream; a route from the
  // connector downstream.
  tagRoute route(chain.rbegin(), chain.rend());
  // Each route holds one reference per step, which the destructor balances, even when a crossbar
  // appears in several routes.
  for (tagRouteStep& step : route) step.crossbar->AddRef();
  m_routes.push_back(route);
}

HRESULT CCrossbarRouter::GetRouteCount(long* count) const {
  if (!count) return E_POINTER;
  *count = static_cast<long>(m_routes.size());
  return S_OK;
}

HRESULT CCrossbarRouter::GetInputType(long index, long* type) const {
  if (!type || index < 0 || index >= static_cast<long>(m_routes.size())) return E_FAIL;
  *type = m_routes[index].front().inputType;
  return S_OK;
}

HRESULT CCrossbarRouter::GetInputNameByIndex(long index, char* buffer, int size) const {
  long type;
  if (!buffer || size <= 0 || FAILED(GetInputType(index, &type))) return E_FAIL;
  gbk::CopyBounded(buffer, static_cast<size_t>(size), ConnectorName(type));
  return S_OK;
}

HRESULT CCrossbarRouter::SelectInput(long index) {
  if (index < 0 || index >= static_cast<long>(m_routes.size())) return E_FAIL;
  HRESULT result = E_FAIL;
  // Crossbars are switched from the connector downstream. Only the last video Route's HRESULT is
  // returned, and audio routing happens only when both related pins exist, with its result
  // ignored.
  for (tagRouteStep& step : m_routes[index]) {
    result = step.crossbar->Route(step.videoOut, step.videoIn);
    if (step.audioIn != -1 && step.audioOut != -1) step.crossbar->Route(step.audioOut, step.audioIn);
  }
  // The index is recorded even when the routing failed.
  m_current = index;
  return result;
}

// Any type not listed, including unknown values, yields "Unknown".
const char* CCrossbarRouter::ConnectorName(long type) {
  switch (type) {
    case PhysConn_Video_Tuner: return "Video Tuner";
    case PhysConn_Video_Composite: return "Video Composite";
    case PhysConn_Video_SVideo: return "Video SVideo";
    case PhysConn_Video_RGB: return "Video RGB";
    case PhysConn_Video_YRYBY: return "Video YRYBY";
    case PhysConn_Video_SerialDigital: return "Video SerialDigital";
    case PhysConn_Video_ParallelDigital: return "Video ParallelDigital";
    case PhysConn_Video_SCSI: return "Video SCSI";
    case PhysConn_Video_AUX: return "Video AUX";
    case PhysConn_Video_1394: return "Video 1394";
    case PhysConn_Video_USB: return "Video USB";
    case PhysConn_Video_VideoDecoder: return "Video Decoder";
    case PhysConn_Video_VideoEncoder: return "Video Encoder";
    case PhysConn_Audio_Tuner: return "Audio Tuner";
    case PhysConn_Audio_Line: return "Audio Line";
    case PhysConn_Audio_Mic: return "Audio Mic";
    case PhysConn_Audio_AESDigital: return "Audio AESDigital";
    case PhysConn_Audio_SPDIFDigital: return "Audio SPDIFDigital";
    case PhysConn_Audio_SCSI: return "Audio SCSI";
    case PhysConn_Audio_AUX: return "Audio AUX";
    case PhysConn_Audio_1394: return "Audio 1394";
    case PhysConn_Audio_USB: return "Audio USB";
    case PhysConn_Audio_AudioDecoder: return "Audio Decoder";
    default: return "Unknown";
  }
}
