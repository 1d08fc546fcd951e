// Hardware overlays for tests: Wine's DirectDraw has none, so this stand-in
// wraps the real DirectDraw object, reports overlay support, accepts overlay
// surfaces in 16-bit 5-6-5 RGB only (the other formats of the renderer's
// table are refused and recorded), keeps their pixels in a real off-screen
// surface and shows them on UpdateOverlay by a blit to the primary surface,
// recording what it was asked. Install with
// CVideoRender::SetDirectDrawCreate(CFakeOverlay::Create). Windows only.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include <vector>

#include "camera/ComObject.h"

namespace fakeoverlay {

// Process-wide record shared by every COverlaySurface and CFakeOverlay through Record(). Tests
// read it after the renderer has run, to see which formats were asked for and how the overlay was
// shown.
struct tagRecord {
  std::vector<DDPIXELFORMAT> asked;  // overlay pixel formats asked for, in order
  // Raised in the COverlaySurface constructor and lowered in its destructor with interlocked
  // calls, so tests can check that every overlay surface the renderer made has been released.
  LONG liveSurfaces = 0;             // overlay surfaces alive
  // Counts every UpdateOverlay call, including calls with a null primary surface that fail.
  LONG updates = 0;
  // The last non-null source and destination rectangles. A call that passes a null rectangle
  // leaves the previous value in place.
  RECT lastSource = {}, lastDest = {};
  DWORD lastFlags = 0;
  // Low value of the destination colour key from the DDOVERLAYFX. It is set only when the caller
  // passes fx.
  DWORD lastKey = 0;
};
// Declared here so both classes can use it. It is defined at the end of the file as a
// function-local static, built on first use.
inline tagRecord& Record();

// Defines an override that passes its arguments unchanged to m_real and returns its result. Both
// wrapper classes use it, and it is undefined at the end of the file.
#define VESK_FORWARD(name, params, args) \
  STDMETHODIMP name params override { return m_real->name args; }

// Presents a plain system-memory surface, made by CFakeOverlay::CreateSurface, as an overlay
// surface. The wrapper holds one reference to that surface and releases it in its destructor.
class COverlaySurface : public IDirectDrawSurface7, private testcam::CRefCounted {
 public:
  explicit COverlaySurface(IDirectDrawSurface7* real) : m_real(real) { InterlockedIncrement(&Record().liveSurfaces); }
  ~COverlaySurface() override {
    m_real->Release();
    InterlockedDecrement(&Record().liveSurfaces);
  }
  // Only IUnknown and IDirectDrawSurface7 return this wrapper. Every other interface is refused
  // here rather than handed to the wrapped surface.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDirectDrawSurface7) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddReference(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseReference(); }
  // Records the arguments, then emulates the overlay by blitting the source part of the wrapped
  // surface onto the primary surface at the destination. DDBLT_WAIT makes Blt wait while the
  // blitter is busy. A null primary is still recorded but returns DDERR_INVALIDPARAMS.
  STDMETHODIMP UpdateOverlay(LPRECT source, LPDIRECTDRAWSURFACE7 primary, LPRECT dest, DWORD flags,
                             LPDDOVERLAYFX fx) override {
    tagRecord& r = Record();
    ++r.updates;
    if (source) r.lastSource = *source;
    if (dest) r.lastDest = *dest;
    r.lastFlags = flags;
    if (fx) r.lastKey = fx->dckDestColorkey.dwColorSpaceLowValue;
    // The overlay "hardware": the picture blitted where the overlay would show.
    return primary ? primary->Blt(dest, m_real, source, DDBLT_WAIT, nullptr) : DDERR_INVALIDPARAMS;
  }
  // Lock, Unlock and the descriptors go to the wrapped surface, so the pixels the renderer writes
  // are the ones UpdateOverlay later blits.
  VESK_FORWARD(Lock, (LPRECT a, LPDDSURFACEDESC2 b, DWORD c, HANDLE d), (a, b, c, d))
  VESK_FORWARD(Unlock, (LPRECT a), (a))
  VESK_FORWARD(Restore, (), ())
  VESK_FORWARD(IsLost, (), ())
  VESK_FORWARD(GetSurfaceDesc, (LPDDSURFACEDESC2 a), (a))
  VESK_FORWARD(GetPixelFormat, (LPDDPIXELFORMAT a), (a))
  VESK_FORWARD(GetDC, (HDC * a), (a))
  VESK_FORWARD(ReleaseDC, (HDC a), (a))
  VESK_FORWARD(GetCaps, (LPDDSCAPS2 a), (a))
#define VESK_NOTIMPL(name, params) \
  STDMETHODIMP name params override { return E_NOTIMPL; }
  VESK_NOTIMPL(AddAttachedSurface, (LPDIRECTDRAWSURFACE7))
  VESK_NOTIMPL(AddOverlayDirtyRect, (LPRECT))
  VESK_NOTIMPL(Blt, (LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDBLTFX))
  VESK_NOTIMPL(BltBatch, (LPDDBLTBATCH, DWORD, DWORD))
  VESK_NOTIMPL(BltFast, (DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD))
  VESK_NOTIMPL(DeleteAttachedSurface, (DWORD, LPDIRECTDRAWSURFACE7))
  VESK_NOTIMPL(EnumAttachedSurfaces, (LPVOID, LPDDENUMSURFACESCALLBACK7))
  VESK_NOTIMPL(EnumOverlayZOrders, (DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7))
  VESK_NOTIMPL(Flip, (LPDIRECTDRAWSURFACE7, DWORD))
  VESK_NOTIMPL(GetAttachedSurface, (LPDDSCAPS2, LPDIRECTDRAWSURFACE7*))
  VESK_NOTIMPL(GetBltStatus, (DWORD))
  VESK_NOTIMPL(GetClipper, (LPDIRECTDRAWCLIPPER*))
  VESK_NOTIMPL(GetColorKey, (DWORD, LPDDCOLORKEY))
  VESK_NOTIMPL(GetFlipStatus, (DWORD))
  VESK_NOTIMPL(GetOverlayPosition, (LPLONG, LPLONG))
  VESK_NOTIMPL(GetPalette, (LPDIRECTDRAWPALETTE*))
  VESK_NOTIMPL(Initialize, (LPDIRECTDRAW, LPDDSURFACEDESC2))
  VESK_NOTIMPL(SetClipper, (LPDIRECTDRAWCLIPPER))
  VESK_NOTIMPL(SetColorKey, (DWORD, LPDDCOLORKEY))
  VESK_NOTIMPL(SetOverlayPosition, (LONG, LONG))
  VESK_NOTIMPL(SetPalette, (LPDIRECTDRAWPALETTE))
  VESK_NOTIMPL(UpdateOverlayDisplay, (DWORD))
  VESK_NOTIMPL(UpdateOverlayZOrder, (DWORD, LPDIRECTDRAWSURFACE7))
  VESK_NOTIMPL(GetDDInterface, (LPVOID*))
  VESK_NOTIMPL(PageLock, (DWORD))
  VESK_NOTIMPL(PageUnlock, (DWORD))
  VESK_NOTIMPL(SetSurfaceDesc, (LPDDSURFACEDESC2, DWORD))
  VESK_NOTIMPL(SetPrivateData, (REFGUID, LPVOID, DWORD, DWORD))
  VESK_NOTIMPL(GetPrivateData, (REFGUID, LPVOID, LPDWORD))
  VESK_NOTIMPL(FreePrivateData, (REFGUID))
  VESK_NOTIMPL(GetUniquenessValue, (LPDWORD))
  VESK_NOTIMPL(ChangeUniquenessValue, ())
  VESK_NOTIMPL(SetPriority, (DWORD))
  VESK_NOTIMPL(GetPriority, (LPDWORD))
  VESK_NOTIMPL(SetLOD, (DWORD))
  VESK_NOTIMPL(GetLOD, (LPDWORD))

 private:
  // Owned reference to the off-screen surface that holds the overlay's pixels.
  IDirectDrawSurface7* m_real;
};

// Wraps the real IDirectDraw7. It adds overlay support to the driver caps, turns overlay surface
// requests into wrapped off-screen surfaces, and forwards everything else.
class CFakeOverlay : public IDirectDraw7, private testcam::CRefCounted {
 public:
  // Has the same signature as DirectDrawCreateEx, so it can be installed as the renderer's
  // factory. It creates the real object with the caller's arguments. On failure it returns that
  // HRESULT and leaves *object unset; on success the wrapper takes over the real object's
  // reference.
  static HRESULT WINAPI Create(GUID* device, void** object, REFIID iid, IUnknown* outer) {
    IDirectDraw7* real = nullptr;
    HRESULT hr = DirectDrawCreateEx(device, reinterpret_cast<void**>(&real), iid, outer);
    if (FAILED(hr)) return hr;
    *object = static_cast<IDirectDraw7*>(new CFakeOverlay(real));
    return S_OK;
  }
  explicit CFakeOverlay(IDirectDraw7* real) : m_real(real) {}
  ~CFakeOverlay() override { m_real->Release(); }

  // Requests for IUnknown and IDirectDraw7 get the wrapper. Any other interface is answered by the
  // real object, so such a caller talks to DirectDraw directly, without the fake.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDirectDraw7) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return m_real->QueryInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddReference(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseReference(); }
  // The overlay flag is added only when the real call succeeds and the caller asked for driver
  // caps. The emulation caps in hel are passed through unchanged.
  STDMETHODIMP GetCaps(LPDDCAPS driver, LPDDCAPS hel) override {
    HRESULT hr = m_real->GetCaps(driver, hel);
    if (SUCCEEDED(hr) && driver) driver->dwCaps |= DDCAPS_OVERLAY;
    return hr;
  }
  // A null descriptor, or one without DDSCAPS_OVERLAY, goes to the real object unchanged. The
  // 16-bit 5-6-5 check is made only for overlay requests.
  STDMETHODIMP CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override {
    if (!desc || !(desc->ddsCaps.dwCaps & DDSCAPS_OVERLAY)) return m_real->CreateSurface(desc, surface, outer);
    // Pushed before the format check, so refused formats are recorded too, in the order the
    // renderer tried them.
    Record().asked.push_back(desc->ddpfPixelFormat);
    const DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
    // Accepts only 16-bit RGB whose red mask is the top five bits. FOURCC formats without
    // DDPF_RGB, and other bit counts, get DDERR_INVALIDPIXELFORMAT.
    if (!(pf.dwFlags & DDPF_RGB) || pf.dwRGBBitCount != 16 || pf.dwRBitMask != 0xF800)
      return DDERR_INVALIDPIXELFORMAT;
    // Size, pixel format and other fields are copied from the request. Only the caps are replaced,
    // so DirectDraw, which has no overlays here, creates an ordinary off-screen system-memory
    // surface of the same shape.
    DDSURFACEDESC2 plain = *desc;
    plain.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface7* real = nullptr;
    HRESULT hr = m_real->CreateSurface(&plain, &real, outer);
    if (FAILED(hr)) return hr;
    *surface = new COverlaySurface(real);
    return S_OK;
  }
  VESK_FORWARD(Compact, (), ())
  VESK_FORWARD(CreateClipper, (DWORD a, LPDIRECTDRAWCLIPPER* b, IUnknown* c), (a, b, c))
  VESK_FORWARD(CreatePalette, (DWORD a, LPPALETTEENTRY b, LPDIRECTDRAWPALETTE* c, IUnknown* d), (a, b, c, d))
  VESK_FORWARD(DuplicateSurface, (LPDIRECTDRAWSURFACE7 a, LPDIRECTDRAWSURFACE7* b), (a, b))
  VESK_FORWARD(EnumDisplayModes, (DWORD a, LPDDSURFACEDESC2 b, LPVOID c, LPDDENUMMODESCALLBACK2 d), (a, b, c, d))
  VESK_FORWARD(EnumSurfaces, (DWORD a, LPDDSURFACEDESC2 b, LPVOID c, LPDDENUMSURFACESCALLBACK7 d), (a, b, c, d))
  VESK_FORWARD(FlipToGDISurface, (), ())
  VESK_FORWARD(GetDisplayMode, (LPDDSURFACEDESC2 a), (a))
  VESK_FORWARD(GetFourCCCodes, (LPDWORD a, LPDWORD b), (a, b))
  VESK_FORWARD(GetGDISurface, (LPDIRECTDRAWSURFACE7 * a), (a))
  VESK_FORWARD(GetMonitorFrequency, (LPDWORD a), (a))
  VESK_FORWARD(GetScanLine, (LPDWORD a), (a))
  VESK_FORWARD(GetVerticalBlankStatus, (WINBOOL * a), (a))
  VESK_FORWARD(Initialize, (GUID * a), (a))
  VESK_FORWARD(RestoreDisplayMode, (), ())
  VESK_FORWARD(SetCooperativeLevel, (HWND a, DWORD b), (a, b))
  VESK_FORWARD(SetDisplayMode, (DWORD a, DWORD b, DWORD c, DWORD d, DWORD e), (a, b, c, d, e))
  VESK_FORWARD(WaitForVerticalBlank, (DWORD a, HANDLE b), (a, b))
  VESK_FORWARD(GetAvailableVidMem, (LPDDSCAPS2 a, LPDWORD b, LPDWORD c), (a, b, c))
  VESK_FORWARD(GetSurfaceFromDC, (HDC a, LPDIRECTDRAWSURFACE7* b), (a, b))
  VESK_FORWARD(RestoreAllSurfaces, (), ())
  VESK_FORWARD(TestCooperativeLevel, (), ())
  VESK_FORWARD(GetDeviceIdentifier, (LPDDDEVICEIDENTIFIER2 a, DWORD b), (a, b))
  VESK_FORWARD(StartModeTest, (LPSIZE a, DWORD b, DWORD c), (a, b, c))
  VESK_FORWARD(EvaluateMode, (DWORD a, DWORD* b), (a, b))

 private:
  // Owned reference to the real DirectDraw object, released in the destructor.
  IDirectDraw7* m_real;
};

#undef VESK_FORWARD
#undef VESK_NOTIMPL

// One record per process, constructed on its first call. C++11 makes that first construction
// thread-safe.
inline tagRecord& Record() {
  static tagRecord record;
  return record;
}

}  // namespace fakeoverlay
