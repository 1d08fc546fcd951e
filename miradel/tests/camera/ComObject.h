// What the tests' hand-written COM objects share: reference counting that
// deletes the object at its last Release, and an enumerator over a fixed
// list (IEnumPins, IEnumMediaTypes). Header-only, Windows only.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

namespace testcam {

class CRefCounted {
 public:
  virtual ~CRefCounted() = default;

 protected:
  ULONG AddReference() { return InterlockedIncrement(&m_refs); }
  ULONG ReleaseReference() {
    const LONG left = InterlockedDecrement(&m_refs);
    if (!left) delete this;
    return left;
  }

 private:
  volatile LONG m_refs = 1;
};

// IEnum over a list of elements; Policy::Make(element) gives what Next hands
// out (null when it cannot), Policy::Hold and Policy::Drop keep and release
// an element for as long as the enumerator lives.
template <class IEnum, class Out, class Element, class Policy>
class CListEnum : public IEnum, private CRefCounted {
 public:
  explicit CListEnum(std::vector<Element> list, size_t position = 0) : m_list(std::move(list)), m_pos(position) {
    for (Element& e : m_list) Policy::Hold(e);
  }
  ~CListEnum() override {
    for (Element& e : m_list) Policy::Drop(e);
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == __uuidof(IEnum)) {
      *out = static_cast<IEnum*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddReference(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseReference(); }
  STDMETHODIMP Next(ULONG count, Out* items, ULONG* fetched) override {
    ULONG n = 0;
    while (n < count && m_pos < m_list.size()) {
      Out item = Policy::Make(m_list[m_pos]);
      if (!item) break;
      ++m_pos;
      items[n++] = item;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    m_pos += count;
    return m_pos <= m_list.size() ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    m_pos = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnum** out) override {
    *out = new CListEnum(m_list, m_pos);
    return S_OK;
  }

 private:
  std::vector<Element> m_list;
  size_t m_pos;
};

}  // namespace testcam
