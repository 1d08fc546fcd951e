// Hand-written DirectShow stand-ins for tests: a pin that is only linked to
// its peer (no media flows through it) and a crossbar filter with a table of
// connector types and routing rules that records every routing it is asked
// for. The test camera puts one in front of its analog video input; the
// crossbar router's tests chain several. Header-only, Windows only.
#pragma once

#include <windows.h>

#include <dshow.h>

#include <string>
#include <utility>
#include <vector>

#include "ComObject.h"

namespace testcam {

// A fixed list of pins handed out by IEnumPins.
struct tagPinPolicy {
  static IPin* Make(IPin* pin) {
    pin->AddRef();
    return pin;
  }
  static void Hold(IPin* pin) { pin->AddRef(); }
  static void Drop(IPin* pin) { pin->Release(); }
};
typedef CListEnum<IEnumPins, IPin*, IPin*, tagPinPolicy> CPinList;

// A pin linked to a peer by pointer only: ConnectedTo reports the peer, no
// connection is negotiated. Its references belong to its filter. With a
// category it answers the AMPROPSETID_Pin category query.
class CLinkedPin : public IPin, public IKsPropertySet {
 public:
  CLinkedPin(IBaseFilter* filter, PIN_DIRECTION direction, const wchar_t* name, const GUID& category = GUID_NULL)
      : m_filter(filter), m_direction(direction), m_name(name), m_category(category) {}
  virtual ~CLinkedPin() = default;

  // Links two pins both ways (null: unlinks this one).
  static void Link(CLinkedPin* a, IPin* b) {
    a->m_peer = b;
    if (CLinkedPin* other = dynamic_cast<CLinkedPin*>(b)) other->m_peer = a;
  }
  void SetPeer(IPin* peer) { m_peer = peer; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IPin) {
      *out = static_cast<IPin*>(this);
    } else if (iid == IID_IKsPropertySet && m_category != GUID_NULL) {
      *out = static_cast<IKsPropertySet*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return m_filter->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_filter->Release(); }

  STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  STDMETHODIMP Disconnect() override {
    m_peer = nullptr;
    return S_OK;
  }
  STDMETHODIMP ConnectedTo(IPin** pin) override {
    if (!pin) return E_POINTER;
    *pin = m_peer;
    if (!m_peer) return VFW_E_NOT_CONNECTED;
    m_peer->AddRef();
    return S_OK;
  }
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE*) override { return VFW_E_NOT_CONNECTED; }
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override {
    info->pFilter = m_filter;
    m_filter->AddRef();
    info->dir = m_direction;
    lstrcpynW(info->achName, m_name.c_str(), MAX_PIN_NAME);
    return S_OK;
  }
  STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override {
    *direction = m_direction;
    return S_OK;
  }
  STDMETHODIMP QueryId(LPWSTR* id) override {
    *id = static_cast<LPWSTR>(CoTaskMemAlloc((m_name.size() + 1) * sizeof(wchar_t)));
    if (!*id) return E_OUTOFMEMORY;
    lstrcpyW(*id, m_name.c_str());
    return S_OK;
  }
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
  STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP EndOfStream() override { return S_OK; }
  STDMETHODIMP BeginFlush() override { return S_OK; }
  STDMETHODIMP EndFlush() override { return S_OK; }
  STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

  // IKsPropertySet: the pin category only.
  STDMETHODIMP Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_PROP_ID_UNSUPPORTED; }
  STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size, DWORD* returned) override {
    if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    if (returned) *returned = sizeof(GUID);
    if (!data) return S_OK;
    if (size < sizeof(GUID)) return E_UNEXPECTED;
    *static_cast<GUID*>(data) = m_category;
    return S_OK;
  }
  STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override {
    if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    if (support) *support = 1;  // KSPROPERTY_SUPPORT_GET
    return S_OK;
  }

 private:
  IBaseFilter* m_filter;
  PIN_DIRECTION m_direction;
  std::wstring m_name;
  GUID m_category;
  IPin* m_peer = nullptr;
};

// A crossbar filter: inputs and outputs with physical connector types; a
// video output can be routed from every video input, an audio output from
// every audio input, except the pairs listed as blocked. Pins are listed
// inputs first, then outputs.
class CFakeCrossbar : public IBaseFilter, public IAMCrossbar, private CRefCounted {
 public:
  struct tagPinSpec {
    long type;
    long related;  // index of the related pin of the other medium, -1 for none
  };

  CFakeCrossbar(std::vector<tagPinSpec> inputs, std::vector<tagPinSpec> outputs)
      : m_inputSpecs(std::move(inputs)), m_outputSpecs(std::move(outputs)) {
    for (size_t i = 0; i < m_inputSpecs.size(); ++i)
      m_inputs.push_back(new CLinkedPin(this, PINDIR_INPUT, (L"In " + std::to_wstring(i)).c_str()));
    for (size_t i = 0; i < m_outputSpecs.size(); ++i)
      m_outputs.push_back(new CLinkedPin(this, PINDIR_OUTPUT, (L"Out " + std::to_wstring(i)).c_str()));
    m_routedTo.assign(m_outputSpecs.size(), -1);
  }
  ~CFakeCrossbar() override {
    for (CLinkedPin* p : m_inputs) delete p;
    for (CLinkedPin* p : m_outputs) delete p;
  }

  CLinkedPin* InputPin(size_t i) { return m_inputs[i]; }
  CLinkedPin* OutputPin(size_t i) { return m_outputs[i]; }
  void Block(long output, long input) { m_blocked.push_back({output, input}); }
  // A filter that is no crossbar: IAMCrossbar is refused.
  void HideCrossbar() { m_hidden = true; }
  // Every Route call, as (output, input), in order.
  const std::vector<std::pair<long, long>>& Routes() const { return m_routes; }
  long RoutedTo(long output) const { return output >= 0 && size_t(output) < m_routedTo.size() ? m_routedTo[output] : -1; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IBaseFilter || iid == IID_IMediaFilter || iid == IID_IPersist) {
      *out = static_cast<IBaseFilter*>(this);
    } else if (iid == IID_IAMCrossbar && !m_hidden) {
      *out = static_cast<IAMCrossbar*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddReference(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseReference(); }

  // IBaseFilter: a filter that never streams.
  STDMETHODIMP GetClassID(CLSID* id) override {
    *id = GUID_NULL;
    return S_OK;
  }
  STDMETHODIMP Stop() override { return S_OK; }
  STDMETHODIMP Pause() override { return S_OK; }
  STDMETHODIMP Run(REFERENCE_TIME) override { return S_OK; }
  STDMETHODIMP GetState(DWORD, FILTER_STATE* state) override {
    *state = State_Stopped;
    return S_OK;
  }
  STDMETHODIMP SetSyncSource(IReferenceClock*) override { return S_OK; }
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override {
    *clock = nullptr;
    return S_OK;
  }
  STDMETHODIMP EnumPins(IEnumPins** pins) override {
    std::vector<IPin*> all(m_inputs.begin(), m_inputs.end());
    all.insert(all.end(), m_outputs.begin(), m_outputs.end());
    *pins = new CPinList(all);
    return S_OK;
  }
  STDMETHODIMP FindPin(LPCWSTR, IPin** pin) override {
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
  }
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override {
    lstrcpyW(info->achName, L"Crossbar");
    info->pGraph = nullptr;
    return S_OK;
  }
  STDMETHODIMP JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return S_OK; }
  STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

  // IAMCrossbar
  STDMETHODIMP get_PinCounts(LONG* outputs, LONG* inputs) override {
    *outputs = static_cast<LONG>(m_outputSpecs.size());
    *inputs = static_cast<LONG>(m_inputSpecs.size());
    return S_OK;
  }
  STDMETHODIMP CanRoute(LONG output, LONG input) override {
    if (output < 0 || size_t(output) >= m_outputSpecs.size() || input < 0 || size_t(input) >= m_inputSpecs.size())
      return E_INVALIDARG;
    for (const auto& b : m_blocked)
      if (b.first == output && b.second == input) return S_FALSE;
    const bool audioOut = m_outputSpecs[output].type >= 4096, audioIn = m_inputSpecs[input].type >= 4096;
    return audioOut == audioIn ? S_OK : S_FALSE;
  }
  STDMETHODIMP Route(LONG output, LONG input) override {
    m_routes.push_back({output, input});
    if (CanRoute(output, input) != S_OK) return E_FAIL;
    m_routedTo[output] = input;
    return S_OK;
  }
  STDMETHODIMP get_IsRoutedTo(LONG output, LONG* input) override {
    if (output < 0 || size_t(output) >= m_routedTo.size()) return E_INVALIDARG;
    *input = m_routedTo[output];
    return S_OK;
  }
  STDMETHODIMP get_CrossbarPinInfo(BOOL isInput, LONG index, LONG* related, LONG* type) override {
    const std::vector<tagPinSpec>& specs = isInput ? m_inputSpecs : m_outputSpecs;
    if (index < 0 || size_t(index) >= specs.size()) return E_INVALIDARG;
    if (related) *related = specs[index].related;
    if (type) *type = specs[index].type;
    return S_OK;
  }

 private:
  std::vector<tagPinSpec> m_inputSpecs, m_outputSpecs;
  std::vector<CLinkedPin*> m_inputs, m_outputs;
  std::vector<std::pair<long, long>> m_blocked;
  std::vector<std::pair<long, long>> m_routes;
  std::vector<long> m_routedTo;
  bool m_hidden = false;
};

}  // namespace testcam
