// The list of video capture devices. A device counts only when its property
// bag yields a "FriendlyName": the list and the filter a position opens
// follow the same rule, so a position always means the same device.
#include <cstring>
#include <string>

#include "CaptureGraph.h"

namespace {

// Calls visit (moniker, name) for every device with a readable name until
// it returns false.
template <class Visit> void ForEachNamedDevice(Visit visit) {
  ICreateDevEnum* devices = nullptr;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                              reinterpret_cast<void**>(&devices))))
    return;
  IEnumMoniker* monikers = nullptr;
  // Anything but S_OK (S_FALSE: the category is empty) is an empty list.
  if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0) != S_OK || !monikers) {
    devices->Release();
    return;
  }
  IMoniker* moniker = nullptr;
  bool more = true;
  while (more && monikers->Next(1, &moniker, nullptr) == S_OK) {
    IPropertyBag* bag = nullptr;
    if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
      VARIANT name;
      VariantInit(&name);
      if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR && name.bstrVal)
        more = visit(moniker, name.bstrVal);
      VariantClear(&name);
      bag->Release();
    }
    moniker->Release();
  }
  monikers->Release();
  devices->Release();
}

std::string ToAnsi(const wchar_t* text) {
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], bytes, nullptr, nullptr);
  out.resize(static_cast<size_t>(bytes) - 1);
  return out;
}

}  // namespace

unsigned int CountCaptureDevices() {
  unsigned int count = 0;
  ForEachNamedDevice([&](IMoniker*, const wchar_t*) {
    ++count;
    return true;
  });
  return count;
}

unsigned int GetCaptureDeviceName(unsigned int index, char* buffer, unsigned int size) {
  unsigned int position = 0, copied = 0;
  ForEachNamedDevice([&](IMoniker*, const wchar_t* name) {
    if (position++ != index) return true;
    std::string ansi = ToAnsi(name);
    if (buffer && ansi.size() < size) {
      memcpy(buffer, ansi.c_str(), ansi.size() + 1);
      copied = static_cast<unsigned int>(ansi.size());
    }
    return false;
  });
  return copied;
}

BOOL FindCaptureFilter(unsigned int index, IBaseFilter** filter, HRESULT* result) {
  if (!filter) return FALSE;
  *filter = nullptr;
  unsigned int position = 0;
  HRESULT hr = E_FAIL;
  ForEachNamedDevice([&](IMoniker* moniker, const wchar_t*) {
    if (position++ != index) return true;
    hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
    return false;
  });
  if (hr != S_OK && *filter) {
    (*filter)->Release();
    *filter = nullptr;
  }
  if (result) *result = hr;
  return hr == S_OK;
}

void FreeMediaTypeContents(AM_MEDIA_TYPE& type) {
  if (type.cbFormat && type.pbFormat) CoTaskMemFree(type.pbFormat);
  type.cbFormat = 0;
  type.pbFormat = nullptr;
  if (type.pUnk) {
    type.pUnk->Release();
    type.pUnk = nullptr;
  }
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return;
  FreeMediaTypeContents(*type);
  CoTaskMemFree(type);
}
