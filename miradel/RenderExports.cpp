// The render exports: each finds its channel through the render manager,
// under the manager's lock, and does nothing (0 where it returns a value)
// for an unknown handle.
#include <cstring>

#include "MiradelVideo.h"
#include "render/RenderManager.h"
#include "render/VideoRender.h"

// Returns 0 when access does not match MIRADEL_ACCESS_STRING; otherwise it returns whatever handle
// the render manager assigns to a channel drawing into window.
unsigned long VIDEO_Render_Create(HWND window, const char* access) {
  if (!access || strcmp(access, MIRADEL_ACCESS_STRING) != 0) return 0;
  return RenderManager().Create(window);
}

unsigned long VIDEO_Render_CreateForPictures(VIDEO_PICTURE_CALLBACK callback, void* context, const char* access) {
  // A picture channel needs somewhere to deliver, so a null callback is refused like a wrong
  // access string; context is passed on as is.
  if (!callback || !access || strcmp(access, MIRADEL_ACCESS_STRING) != 0) return 0;
  return RenderManager().CreateForPictures(callback, context);
}

void VIDEO_Render_Destroy(unsigned long render) { RenderManager().Destroy(render); }

void VIDEO_Render_Write(unsigned long render, unsigned char* packet, unsigned long length) {
  // WithChannel runs the lambda only when render names a live channel, so writes to a destroyed or
  // unknown handle are dropped.
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { c.Write(packet, length); });
}

void VIDEO_Render_SetWindowPos(unsigned long render, const RECT& rect) {
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { c.SetWindowRect(rect); });
}

void VIDEO_Render_OnEraseBk(unsigned long render) {
  RenderManager().WithChannel(render, [](CRenderChannel& c) { c.RequestErase(); });
}

// Same class-wide permission as VIDEO_CapDS_EnableOverlayRender; no handle is involved.
void VIDEO_Render_EnableOverlay(int enable) { CVideoRender::SetOverlayPermission(enable); }

unsigned short VIDEO_Render_GetWidth(unsigned long render) {
  // Starts at 0 so that an unknown handle reports width 0; the lambda overwrites it only when the
  // channel is found, and the height below works the same way.
  unsigned short width = 0;
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { width = c.Width(); });
  return width;
}

unsigned short VIDEO_Render_GetHeight(unsigned long render) {
  unsigned short height = 0;
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { height = c.Height(); });
  return height;
}

// Goes to the manager directly rather than through WithChannel.
void VIDEO_Render_EnableRend(unsigned long render, int enable) { RenderManager().EnableRendering(render, enable); }

void VIDEO_Render_DrawText(unsigned long render, const char* text) {
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { c.SetText(text); });
}

void VIDEO_Render_DrawText(unsigned long render, const char* text, POINT at) {
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { c.SetTextAt(text, at); });
}

int VIDEO_Render_SetImage(unsigned long render, const char* path, IMG_DISPLAYMODE mode) {
  // The result reports only whether WithChannel found the channel, not what SetImage did with
  // path.
  return RenderManager().WithChannel(render, [&](CRenderChannel& c) { c.SetImage(path, mode); }) ? 1 : 0;
}

int VIDEO_Render_SetImage(unsigned long render, const char* path, POINT at) {
  return RenderManager().WithChannel(render, [&](CRenderChannel& c) { c.SetImageAt(path, at); }) ? 1 : 0;
}

// The overload without a handle applies post-processing to every channel the manager holds; the
// one with a handle applies it only to that channel.
void VIDEO_Render_EnablePostProc(int enable) { RenderManager().EnablePostProcAll(enable); }

void VIDEO_Render_EnablePostProc(unsigned long render, int enable) {
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { c.SetPostProc(enable); });
}

void VIDEO_Render_SetImgProcSetting(const ImgFilterSetting& setting) { RenderManager().ApplySettingsAll(setting); }

// Fills setting with defaults without touching the manager or any channel.
void VIDEO_Render_GetDefImgProcSetting(ImgFilterSetting& setting) { GetDefaultImgFilterSetting(setting); }

void VIDEO_Render_SetNotify(unsigned long render, HWND window, unsigned int message, unsigned long wParam) {
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { c.SetNotify(window, message, wParam); });
}

void VIDEO_Render_SetRecord(unsigned long render, int enable, void* context, VIDEO_RECORD_CALLBACK callback) {
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { c.SetRecord(enable, context, callback); });
}

int VIDEO_Render_SavePicture(unsigned long render, const char* path) {
  // Stays 0 for an unknown handle; otherwise it takes the value the channel's SavePicture
  // returned.
  int result = 0;
  RenderManager().WithChannel(render, [&](CRenderChannel& c) { result = c.SavePicture(path); });
  return result;
}
