// Draws decoded pictures into one window with the best drawing strategy the
// machine offers, chosen when the renderer is opened:
//   1. a DirectDraw overlay surface (only with the process's overlay
//      permission, and only for one renderer of the process at a time),
//   2. a DirectDraw off-screen surface stretched onto the primary surface,
//   3. Video for Windows DrawDib with a 32-bit DIB.
// The owner reads the chosen pixel format back (GetFormat) and hands the
// renderer pictures in exactly that format; the renderer only copies rows.
// Windows only.
#pragma once

#include <windows.h>

#include <ddraw.h>
#include <vfw.h>

#include "picture/DibHeader.h"

class CVideoRender {
 public:
  enum Strategy { kNone = 0, kOverlay = 1, kOffscreen = 2, kDrawDib = 4, kAllStrategies = 7 };
  // How the renderer makes its DirectDraw object (tests put a stand-in here).
  typedef HRESULT(WINAPI* DirectDrawCreateFn)(GUID* device, void** object, REFIID iid, IUnknown* outer);

  CVideoRender();
  virtual ~CVideoRender();
  CVideoRender(const CVideoRender&) = delete;
  CVideoRender& operator=(const CVideoRender&) = delete;

  // Closes, then opens for window with the picture size of format (its
  // other fields are rewritten by the chosen strategy). TRUE when a
  // strategy could be set up.
  BOOL Open(HWND window, const VIDEOFORMAT* format);
  void Close();
  // The destination in the window's client coordinates.
  void SetDestRect(const RECT& rect);
  // Draws one picture in the chosen format (rows follow each other).
  void Draw(const BYTE* picture);
  int GetFormat(VIDEOFORMAT* format) const;

  Strategy CurrentStrategy() const { return m_strategy; }
  bool IsOpen() const { return m_draw != nullptr; }

  // The process-wide overlay permission (VIDEO_Render_EnableOverlay).
  static void SetOverlayPermission(int on);
  static int OverlayPermission();
  // Test seams: the strategies a renderer may choose, and the DirectDraw
  // factory (null restores DirectDrawCreateEx).
  static void SetAllowedStrategies(int mask);
  static void SetDirectDrawCreate(DirectDrawCreateFn create);

 private:
  typedef void (CVideoRender::*DrawFn)(const BYTE* picture);

  bool OpenDirectDraw();
  bool SetupOverlay();
  bool SetupOffscreen();
  bool SetupDrawDib();
  HDC TakeWindowDc() const;
  void DrawOverlay(const BYTE* picture);
  void DrawOffscreen(const BYTE* picture);
  void DrawWithDrawDib(const BYTE* picture);
  // Locks the picture surface; a lost surface is restored and the frame dropped.
  bool LockPicture(DDSURFACEDESC2* desc);
  DWORD MatchKeyColour(COLORREF colour);
  RECT ScreenDestination() const;
  int RowBytes() const;

  IDirectDraw7* m_directDraw = nullptr;
  IDirectDrawSurface7* m_primary = nullptr;
  IDirectDrawClipper* m_clipper = nullptr;
  IDirectDrawSurface7* m_picture = nullptr;
  BYTE* m_surfaceMemory = nullptr;
  DDOVERLAYFX m_overlayFx;
  LONG m_surfacePitch = 0;
  RECT m_sourceRect = {0, 0, 0, 0};
  RECT m_destRect = {0, 0, 1, 1};
  int m_screenWidth = 0, m_screenHeight = 0;
  HDRAWDIB m_drawDib = nullptr;
  DrawFn m_draw = nullptr;
  HWND m_window = nullptr;
  VIDEOFORMAT m_format = {};
  LONG m_overlayHolder = 0;
  Strategy m_strategy = kNone;
};
