#include "VideoRender.h"

#include <cstdlib>
#include <cstring>

#include "OverlayClip.h"
#include "ScopedLock.h"

namespace {

// Process-wide overlay state: the permission, how many renderers hold the
// overlay, and the lock under which both are tested and the overlay surface
// is made. The lock lives as long as the library (made at its attach).
struct tagOverlayState {
  tagOverlayState() { InitializeCriticalSection(&lock); }
  ~tagOverlayState() { DeleteCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  volatile LONG permission = 0;
  volatile LONG holders = 0;
};
tagOverlayState g_overlay;

volatile LONG g_allowedStrategies = CVideoRender::kAllStrategies;
CVideoRender::DirectDrawCreateFn g_directDrawCreate = nullptr;

// The overlay pixel formats, in order of preference.
struct tagOverlayFormat {
  DWORD flags;
  DWORD fourcc;
  DWORD bits;
  DWORD masks[3];
};
const tagOverlayFormat kOverlayFormats[] = {
    {DDPF_FOURCC | DDPF_YUV, MAKEFOURCC('Y', 'U', 'Y', '2'), 16, {0, 0, 0}},
    {DDPF_FOURCC | DDPF_YUV, MAKEFOURCC('U', 'Y', 'V', 'Y'), 16, {0, 0, 0}},
    {DDPF_RGB, 0, 16, {0x7C00, 0x03E0, 0x001F}},
    {DDPF_RGB, 0, 16, {0xF800, 0x07E0, 0x001F}},
};

const COLORREF kOverlayKeyColour = RGB(0, 0, 15);

template <class T> void ReleaseAndClear(T** object) {
  if (*object) {
    (*object)->Release();
    *object = nullptr;
  }
}

}  // namespace

CVideoRender::CVideoRender() {
  memset(&m_overlayFx, 0, sizeof m_overlayFx);
  m_overlayFx.dwSize = sizeof m_overlayFx;
}

CVideoRender::~CVideoRender() { Close(); }

void CVideoRender::SetOverlayPermission(int on) { InterlockedExchange(&g_overlay.permission, on ? 1 : 0); }
int CVideoRender::OverlayPermission() { return g_overlay.permission; }
void CVideoRender::SetAllowedStrategies(int mask) { InterlockedExchange(&g_allowedStrategies, mask); }
void CVideoRender::SetDirectDrawCreate(DirectDrawCreateFn create) { g_directDrawCreate = create; }

int CVideoRender::RowBytes() const { return m_format.header.biWidth * m_format.header.biBitCount / 8; }

BOOL CVideoRender::Open(HWND window, const VIDEOFORMAT* format) {
  Close();
  if (!format) return FALSE;
  m_window = window;
  m_format = *format;
  const LONG allowed = g_allowedStrategies;
  // DirectDraw's primary surface is drawn only for top-level windows: under
  // Wine a blit into a child window's place (a call page's video view)
  // succeeds but never shows. Child windows are drawn through GDI.
  const bool child = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0;
  if (!child && (allowed & (kOverlay | kOffscreen)) && OpenDirectDraw()) {
    if (allowed & kOverlay) {
      CScopedLock hold(&g_overlay.lock);
      if (g_overlay.permission && g_overlay.holders < 1 && SetupOverlay()) m_overlayHolder = 1;
    }
    if (!m_draw && (allowed & kOffscreen)) SetupOffscreen();
  }
  if (!m_draw) {
    Close();
    if (allowed & kDrawDib) SetupDrawDib();
  }
  m_sourceRect.left = m_sourceRect.top = 0;
  m_sourceRect.right = m_format.header.biWidth;
  m_sourceRect.bottom = std::abs(m_format.header.biHeight);
  return m_draw != nullptr;
}

bool CVideoRender::OpenDirectDraw() {
  DirectDrawCreateFn create = g_directDrawCreate ? g_directDrawCreate : DirectDrawCreateEx;
  if (FAILED(create(nullptr, reinterpret_cast<void**>(&m_directDraw), IID_IDirectDraw7, nullptr)) ||
      !m_directDraw)
    return false;
  if (FAILED(m_directDraw->SetCooperativeLevel(m_window, DDSCL_NORMAL))) return false;
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
  if (FAILED(m_directDraw->CreateSurface(&desc, &m_primary, nullptr))) return false;
  if (FAILED(m_directDraw->CreateClipper(0, &m_clipper, nullptr))) return false;
  if (FAILED(m_clipper->SetHWnd(0, m_window))) return false;
  return SUCCEEDED(m_primary->SetClipper(m_clipper));
}

bool CVideoRender::SetupOverlay() {
  ReleaseAndClear(&m_picture);
  if (!g_overlay.permission || !m_directDraw) return false;
  DDCAPS caps;
  memset(&caps, 0, sizeof caps);
  caps.dwSize = sizeof caps;
  if (FAILED(m_directDraw->GetCaps(&caps, nullptr)) || !(caps.dwCaps & DDCAPS_OVERLAY)) return false;

  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
  desc.dwWidth = m_format.header.biWidth;
  desc.dwHeight = std::abs(m_format.header.biHeight);
  for (const tagOverlayFormat& f : kOverlayFormats) {
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    desc.ddpfPixelFormat.dwFlags = f.flags;
    desc.ddpfPixelFormat.dwFourCC = f.fourcc;
    desc.ddpfPixelFormat.dwRGBBitCount = f.bits;
    desc.ddpfPixelFormat.dwRBitMask = f.masks[0];
    desc.ddpfPixelFormat.dwGBitMask = f.masks[1];
    desc.ddpfPixelFormat.dwBBitMask = f.masks[2];
    m_format.header.biCompression = f.fourcc;
    m_format.header.biBitCount = static_cast<WORD>(f.bits);
    if (SUCCEEDED(m_directDraw->CreateSurface(&desc, &m_picture, nullptr))) {
      memcpy(m_format.masks, f.masks, sizeof m_format.masks);
      break;
    }
    m_picture = nullptr;
  }
  if (!m_picture) return false;

  DDSURFACEDESC2 locked;
  memset(&locked, 0, sizeof locked);
  locked.dwSize = sizeof locked;
  if (FAILED(m_picture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr))) return false;
  m_surfaceMemory = static_cast<BYTE*>(locked.lpSurface);
  m_surfacePitch = locked.lPitch;
  m_picture->Unlock(nullptr);

  m_format.header.biSize = sizeof(BITMAPINFOHEADER);
  m_format.header.biSizeImage = m_format.header.biBitCount * desc.dwWidth * desc.dwHeight / 8;
  m_draw = &CVideoRender::DrawOverlay;
  const DWORD key = MatchKeyColour(kOverlayKeyColour);
  m_overlayFx.dckDestColorkey.dwColorSpaceLowValue = key;
  m_overlayFx.dckDestColorkey.dwColorSpaceHighValue = key;
  DDSURFACEDESC2 mode;
  memset(&mode, 0, sizeof mode);
  mode.dwSize = sizeof mode;
  if (SUCCEEDED(m_directDraw->GetDisplayMode(&mode))) {
    m_screenWidth = mode.dwWidth;
    m_screenHeight = mode.dwHeight;
  }
  InterlockedIncrement(&g_overlay.holders);
  m_strategy = kOverlay;
  return true;
}

// The primary surface's pixel value of a colour: the colour is put into the
// screen's top-left pixel through GDI and read back through a lock.
DWORD CVideoRender::MatchKeyColour(COLORREF colour) {
  if (colour == CLR_INVALID || !m_primary) return 0;
  COLORREF saved = CLR_INVALID;
  HDC dc;
  if (SUCCEEDED(m_primary->GetDC(&dc))) {
    saved = GetPixel(dc, 0, 0);
    SetPixel(dc, 0, 0, colour);
    m_primary->ReleaseDC(dc);
  }
  DWORD key = 0xFFFFFFFF;
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  if (SUCCEEDED(m_primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    key = *static_cast<DWORD*>(desc.lpSurface);
    const DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
    if (bits && bits < 32) key &= (1u << bits) - 1;
    m_primary->Unlock(nullptr);
  }
  if (saved != CLR_INVALID && SUCCEEDED(m_primary->GetDC(&dc))) {
    SetPixel(dc, 0, 0, saved);
    m_primary->ReleaseDC(dc);
  }
  return key;
}

bool CVideoRender::SetupOffscreen() {
  if (!m_directDraw) return false;
  DDCAPS caps;
  memset(&caps, 0, sizeof caps);
  caps.dwSize = sizeof caps;
  if (FAILED(m_directDraw->GetCaps(&caps, nullptr)) || !(caps.dwCaps & DDCAPS_BLTSTRETCH)) return false;
  ReleaseAndClear(&m_picture);

  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
  desc.dwWidth = m_format.header.biWidth;
  desc.dwHeight = std::abs(m_format.header.biHeight);
  if (FAILED(m_directDraw->CreateSurface(&desc, &m_picture, nullptr))) return false;
  DDSURFACEDESC2 locked;
  memset(&locked, 0, sizeof locked);
  locked.dwSize = sizeof locked;
  if (FAILED(m_picture->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) return false;
  m_surfaceMemory = static_cast<BYTE*>(locked.lpSurface);
  m_surfacePitch = locked.lPitch;
  const DWORD bits = locked.ddpfPixelFormat.dwRGBBitCount;
  m_picture->Unlock(nullptr);

  DIBHEADER& h = m_format.header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biCompression = BI_RGB;
  switch (bits) {
    case 16:
      h.biCompression = BI_BITFIELDS;
      m_format.masks[0] = 0xF800;
      m_format.masks[1] = 0x07E0;
      m_format.masks[2] = 0x001F;
      break;
    case 24: case 32: break;
    default: return false;
  }
  h.biBitCount = static_cast<WORD>(bits);
  h.biSizeImage = bits * desc.dwWidth * desc.dwHeight / 8;
  m_draw = &CVideoRender::DrawOffscreen;
  m_strategy = kOffscreen;
  return true;
}

// A device context of the window whose visible region is taken anew. A
// context held for long is drawn into on this (the channel's) thread while
// the window's own thread shows, hides or moves the window; under Wine a
// region worked out here meanwhile can overwrite the newer one and clear its
// mark, so the context kept clipping a view as it was while hidden (a call's
// view, shown as its first pictures came, stayed dark for the whole call).
// Excluding an empty region leaves the clipping as it is, but makes every
// call work the region out again, so no picture is drawn with an old one for
// more than a frame. The region belongs to the system once the call succeeds.
HDC CVideoRender::TakeWindowDc() const {
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  if (!none) return nullptr;
  // A cache context of its own, clipped as the window's style asks.
  const LONG style = GetWindowLongA(m_window, GWL_STYLE);
  DWORD flags = DCX_CACHE | DCX_EXCLUDERGN;
  if (style & WS_CLIPSIBLINGS) flags |= DCX_CLIPSIBLINGS;
  if (style & WS_CLIPCHILDREN) flags |= DCX_CLIPCHILDREN;
  HDC dc = GetDCEx(m_window, none, flags);
  if (!dc) DeleteObject(none);
  return dc;
}

bool CVideoRender::SetupDrawDib() {
  m_drawDib = DrawDibOpen();
  HDC dc = TakeWindowDc();
  if (!dc || !m_drawDib) {
    if (dc) ReleaseDC(m_window, dc);
    return false;
  }
  DIBHEADER& h = m_format.header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  h.biSizeImage = h.biWidth * std::abs(h.biHeight) * 4;
  const BOOL begun = DrawDibBegin(m_drawDib, dc, -1, -1, reinterpret_cast<BITMAPINFOHEADER*>(&h), h.biWidth,
                                  std::abs(h.biHeight), 0);
  ReleaseDC(m_window, dc);
  if (!begun) return false;
  m_draw = &CVideoRender::DrawWithDrawDib;
  m_strategy = kDrawDib;
  return true;
}

void CVideoRender::Close() {
  if (m_overlayHolder) {
    m_overlayHolder = 0;
    InterlockedDecrement(&g_overlay.holders);
  }
  if (m_drawDib) {
    DrawDibEnd(m_drawDib);
    DrawDibClose(m_drawDib);
    m_drawDib = nullptr;
  }
  if (m_directDraw) {
    m_directDraw->RestoreAllSurfaces();
    m_directDraw->RestoreDisplayMode();
    m_directDraw->SetCooperativeLevel(m_window, DDSCL_NORMAL);
  }
  // Only a lost surface needs restoring (and Wine's DirectDraw fails on a
  // Restore of a surface whose display state went with another object's).
  if (m_picture && m_picture->IsLost() == DDERR_SURFACELOST) m_picture->Restore();
  if (m_primary && m_primary->IsLost() == DDERR_SURFACELOST) m_primary->Restore();
  ReleaseAndClear(&m_picture);
  ReleaseAndClear(&m_primary);
  ReleaseAndClear(&m_clipper);
  ReleaseAndClear(&m_directDraw);
  m_draw = nullptr;
  m_surfaceMemory = nullptr;
  m_strategy = kNone;
}

void CVideoRender::SetDestRect(const RECT& rect) { m_destRect = rect; }

void CVideoRender::Draw(const BYTE* picture) {
  if (m_draw && picture) (this->*m_draw)(picture);
}

int CVideoRender::GetFormat(VIDEOFORMAT* format) const {
  if (format) *format = m_format;
  return 1;
}

RECT CVideoRender::ScreenDestination() const {
  POINT origin = {0, 0};
  ClientToScreen(m_window, &origin);
  RECT r = m_destRect;
  OffsetRect(&r, origin.x, origin.y);
  return r;
}

bool CVideoRender::LockPicture(DDSURFACEDESC2* desc) {
  memset(desc, 0, sizeof *desc);
  desc->dwSize = sizeof *desc;
  HRESULT hr = m_picture->Lock(nullptr, desc, DDLOCK_WAIT, nullptr);
  if (hr == DDERR_SURFACELOST) m_directDraw->RestoreAllSurfaces();
  if (FAILED(hr)) return false;
  m_surfaceMemory = static_cast<BYTE*>(desc->lpSurface);
  m_surfacePitch = desc->lPitch;
  return true;
}

void CVideoRender::DrawOffscreen(const BYTE* picture) {
  DDSURFACEDESC2 desc;
  if (!LockPicture(&desc)) return;
  // DIB rows are bottom-up, surface rows top-down.
  const int rows = std::abs(m_format.header.biHeight), rowBytes = RowBytes();
  for (int i = 0; i < rows; ++i)
    memcpy(m_surfaceMemory + static_cast<size_t>(i) * m_surfacePitch,
           picture + static_cast<size_t>(rows - 1 - i) * rowBytes, rowBytes);
  m_picture->Unlock(nullptr);
  RECT dest = ScreenDestination();
  if (m_primary->Blt(&dest, m_picture, &m_sourceRect, DDBLT_WAIT, nullptr) == DDERR_SURFACELOST) {
    m_directDraw->RestoreAllSurfaces();
    if (SUCCEEDED(m_picture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) m_picture->Unlock(nullptr);
  }
}

void CVideoRender::DrawOverlay(const BYTE* picture) {
  DDSURFACEDESC2 desc;
  if (!LockPicture(&desc)) return;
  const int rows = std::abs(m_format.header.biHeight), rowBytes = RowBytes();
  // YUV pictures are top-down like the surface; an RGB picture is a DIB,
  // bottom-up, and is turned over like on the off-screen surface.
  const bool bottomUp = m_format.header.biCompression == BI_RGB;
  if (!bottomUp && m_surfacePitch == rowBytes) {
    memcpy(m_surfaceMemory, picture, static_cast<size_t>(rows) * rowBytes);
  } else {
    for (int i = 0; i < rows; ++i)
      memcpy(m_surfaceMemory + static_cast<size_t>(i) * m_surfacePitch,
             picture + static_cast<size_t>(bottomUp ? rows - 1 - i : i) * rowBytes, rowBytes);
  }
  m_picture->Unlock(nullptr);

  RECT dest = ScreenDestination();
  render::tagRect src = {m_sourceRect.left, m_sourceRect.top, m_sourceRect.right, m_sourceRect.bottom};
  render::tagRect dst = {dest.left, dest.top, dest.right, dest.bottom};
  render::ClipOverlayToScreen(&src, &dst, m_screenWidth, m_screenHeight, m_format.header.biWidth, rows);
  RECT source = {src.left, src.top, src.right, src.bottom};
  RECT target = {dst.left, dst.top, dst.right, dst.bottom};
  HRESULT hr = m_picture->UpdateOverlay(&source, m_primary, &target,
                                        DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX, &m_overlayFx);
  if (hr == DDERR_SURFACELOST) {
    m_directDraw->RestoreAllSurfaces();
    if (SUCCEEDED(m_picture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) m_picture->Unlock(nullptr);
  }
}

// Each picture through a context taken for it (see TakeWindowDc).
void CVideoRender::DrawWithDrawDib(const BYTE* picture) {
  HDC dc = TakeWindowDc();
  if (!dc) return;
  const DIBHEADER& h = m_format.header;
  DrawDibDraw(m_drawDib, dc, m_destRect.left, m_destRect.top, m_destRect.right - m_destRect.left,
              m_destRect.bottom - m_destRect.top,
              reinterpret_cast<BITMAPINFOHEADER*>(const_cast<DIBHEADER*>(&h)), const_cast<BYTE*>(picture), 0, 0,
              h.biWidth, std::abs(h.biHeight), DDF_BACKGROUNDPAL);
  ReleaseDC(m_window, dc);
}
