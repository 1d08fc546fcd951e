// The test camera DLL's COM entry points: a class factory per camera, and
// registration of the cameras as video input devices (regsvr32).
#include <windows.h>

#include <dshow.h>
#include <olectl.h>

#include <new>
#include <string>

#include "CameraFilter.h"

using namespace testcam;

namespace {

// Set in DllMain; RegisterClass uses it to find this DLL's path for InprocServer32.
HMODULE g_module = nullptr;

// One factory per camera profile; it counts itself in g_liveObjects, so DllCanUnloadNow says no
// while any factory exists.
class CCameraFactory : public IClassFactory, private CRefCounted {
 public:
  explicit CCameraFactory(int profile) : m_profile(profile) { InterlockedIncrement(&g_liveObjects); }
  ~CCameraFactory() override { InterlockedDecrement(&g_liveObjects); }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddReference(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseReference(); }
  // The new filter starts with one reference. QueryInterface adds one and Release drops the first,
  // so on success the caller holds the only reference, and on failure the filter is deleted.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CCameraFilter* filter = new (std::nothrow) CCameraFilter(m_profile);
    if (!filter) return E_OUTOFMEMORY;
    HRESULT hr = filter->QueryInterface(iid, out);
    filter->Release();
    return hr;
  }
  // Locks share the live-object counter, so a locked server is kept loaded just like a live
  // object.
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) InterlockedIncrement(&g_liveObjects);
    else InterlockedDecrement(&g_liveObjects);
    return S_OK;
  }

 private:
  int m_profile;
};

std::wstring GuidText(const GUID& id) {
  wchar_t text[64];
  // A braced GUID needs 39 characters with its terminator, so 64 always fits.
  StringFromGUID2(id, text, 64);
  return text;
}

bool SetValue(HKEY key, const wchar_t* name, const std::wstring& value) {
  // RegSetValueExW takes a byte count that includes the terminating null.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// HKCR\CLSID\{id} with the camera's name and this DLL as its server.
bool RegisterClass(int profile) {
  std::wstring path(MAX_PATH, L'\0');
  // GetModuleFileNameW returns the number of characters copied (0 on failure), so the resize trims
  // the padding.
  path.resize(GetModuleFileNameW(g_module, &path[0], MAX_PATH));
  const std::wstring key = L"CLSID\\" + GuidText(CameraClassId(profile));
  HKEY classKey = nullptr, serverKey = nullptr;
  // A nonzero return is a Win32 error code.
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &classKey, nullptr))
    return false;
  // This chain stops at the first failure. serverKey stays null if its key was never created,
  // which is why it is checked before closing.
  bool ok = SetValue(classKey, nullptr, CameraName(profile)) &&
            !RegCreateKeyExW(classKey, L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, &serverKey, nullptr) &&
            SetValue(serverKey, nullptr, path) && SetValue(serverKey, L"ThreadingModel", L"Both");
  if (serverKey) RegCloseKey(serverKey);
  RegCloseKey(classKey);
  return ok;
}

// Registers or removes every camera in the video input category.
HRESULT RegisterCameras(bool add) {
  // S_FALSE (COM already initialised) still counts as success and must be balanced. A failed call,
  // such as a different apartment mode, must not be uninitialised.
  const HRESULT com = CoInitialize(nullptr);
  IFilterMapper2* mapper = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                reinterpret_cast<void**>(&mapper));
  // The first failure ends the loop and becomes the result. A failed CoCreateInstance skips every
  // profile.
  for (int p = 0; SUCCEEDED(hr) && p < kProfileCount; ++p) {
    const CLSID id = CameraClassId(p);
    if (add) {
      // A failed class key sets hr, which skips RegisterFilter and ends the loop.
      if (!RegisterClass(p)) hr = SELFREG_E_CLASS;
      REGPINTYPES type = {&MEDIATYPE_Video, &MEDIASUBTYPE_NULL};
      REGFILTERPINS2 pin = {};
      pin.dwFlags = 0;
      pin.cInstances = 1;
      pin.nMediaTypes = 1;
      pin.lpMediaType = &type;
      pin.clsPinCategory = &PIN_CATEGORY_CAPTURE;
      REGFILTER2 filter = {};
      filter.dwVersion = 2;
      // MERIT_DO_NOT_USE keeps automatic graph building from picking the camera; it is found only
      // by enumerating the category.
      filter.dwMerit = MERIT_DO_NOT_USE;
      filter.cPins2 = 1;
      filter.rgPins2 = &pin;
      if (SUCCEEDED(hr))
        hr = mapper->RegisterFilter(id, CameraName(p), nullptr, &CLSID_VideoInputDeviceCategory, CameraName(p),
                                    &filter);
    } else {
      // Removal ignores failures so that every profile is attempted.
      mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, CameraName(p), id);
      RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(id)).c_str());
    }
  }
  if (mapper) mapper->Release();
  if (SUCCEEDED(com)) CoUninitialize();
  return hr;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // A class ID maps to its profile index; each request builds a new factory for that index.
  for (int p = 0; p < kProfileCount; ++p)
    if (id == CameraClassId(p)) {
      CCameraFactory* factory = new (std::nothrow) CCameraFactory(p);
      if (!factory) return E_OUTOFMEMORY;
      HRESULT hr = factory->QueryInterface(iid, out);
      factory->Release();
      return hr;
    }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Objects, factories and server locks all count here.
extern "C" HRESULT WINAPI DllCanUnloadNow() { return g_liveObjects == 0 ? S_OK : S_FALSE; }
extern "C" HRESULT WINAPI DllRegisterServer() { return RegisterCameras(true); }
extern "C" HRESULT WINAPI DllUnregisterServer() { return RegisterCameras(false); }
