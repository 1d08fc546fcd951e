#pragma once
// The exported interface of Miradel.dll: capture sessions (VIDEO_CapDS_*,
// VIDEO_SET_H323*, VIDEO_Handle_H323Proess) that capture, preview, encode
// and packetise local video, and render channels (VIDEO_Render_*) that
// decode and draw received video. 49 functions, exported under their C++
// decorated names (overloads are told apart by their parameter types);
// callers link the import library and include this header.
//
// Handles: a capture handle is an opaque pointer (null: no session); a
// render handle is a number 1, 2, 3, ... never reused (0: failure); a render
// id numbers the preview windows of one capture session the same way.
// Results are 0 for failure; nothing is thrown across this boundary.
//
// Threads: call the capture functions of one session from one thread. The
// data callback runs on the session's worker thread without any of the
// library's locks held, so it may call the render functions; it must not
// destroy its own session or change its capture size (such a SetParam from
// inside the callback is refused).
//
// Unloading: destroy every session and render channel before the library is
// unloaded; their threads run the library's code.
#include <windows.h>

#include "ImgDisplayMode.h"
#include "ImgFilterSetting.h"
#include "VideoCapEncParam.h"

#ifdef MIRADEL_BUILDING
#define MIRADEL_API __declspec(dllexport)
#else
#define MIRADEL_API __declspec(dllimport)
#endif

// The fixed string that VIDEO_CapDS_Create and VIDEO_Render_Create require
// of their caller (31 characters). It admits callers built against this
// interface; it is not a secret.
#define MIRADEL_ACCESS_STRING "Miradel-Video-Interface-Caller1"

// ---- capture sessions -----------------------------------------------------

// The encoder name table: 3 rows; the name is copied when index is 0-2 and
// size leaves room for its terminating zero; returns its length, else 0.
MIRADEL_API int VIDEO_CapDS_GetEncoderCount();
MIRADEL_API unsigned int VIDEO_CapDS_GetEncoderName(int index, char* buffer, unsigned int size);

// The system's video input devices that have a readable name; names are in
// the ANSI code page, copied only when shorter than size.
MIRADEL_API unsigned int VIDEO_CapDS_GetDevicesCount();
MIRADEL_API unsigned int VIDEO_CapDS_GetDeviceName(unsigned int index, char* buffer, unsigned int size);

// Opens the device (or, in H.323 mode, no device), creates the encoder and
// starts the worker; null on any failure or a wrong access string. Encoded
// frames reach callback only after VIDEO_CapDS_EnableDataCallback(h, 1).
MIRADEL_API void* VIDEO_CapDS_Create(const VIDEO_CAPENC_PARAM& param, void* context,
                                     VIDEO_DATA_CALLBACK callback, const char* access);
// Stops and destroys the session and sets handle to null.
MIRADEL_API void VIDEO_CapDS_Destroy(void*& handle);
// A new size or device restarts the session; a new input index re-routes the
// crossbar; new encoder settings re-create the encoder. 0 on failure.
MIRADEL_API int VIDEO_CapDS_SetParam(void* handle, const VIDEO_CAPENC_PARAM& param);
MIRADEL_API void VIDEO_CapDS_EnableDataCallback(void* handle, int enable);
// The raw-frame callback of the H.323 send mode (24-bit pictures, null context).
MIRADEL_API void VIDEO_CapDS_VideoDataCallback(void* handle, VIDEO_DATA_CALLBACK callback);

// H.323 mode: sessions created or restarted afterwards open no device and
// take 352 x 288 24-bit frames (304,128 bytes) from VIDEO_Handle_H323Proess.
MIRADEL_API void VIDEO_SET_H323(int on);
// H.323 send mode: every session hands each previewed picture to its
// raw-frame callback.
MIRADEL_API void VIDEO_SET_H323_SEND(int on);
MIRADEL_API void VIDEO_Handle_H323Proess(void* handle, unsigned char* data, unsigned long length);

// The device's own property pages, its format pages and its crossbar's pages.
MIRADEL_API void VIDEO_CapDS_ShowPropertyPage(void* handle, HWND owner);
MIRADEL_API void VIDEO_CapDS_ShowConfigPage(void* handle, HWND owner);
MIRADEL_API void VIDEO_CapDS_ShowCrossbar(void* handle, HWND owner);

// Inputs of an analog card: the routes through its crossbars.
MIRADEL_API unsigned int VIDEO_CapDS_GetInputCount(void* handle);
MIRADEL_API unsigned int VIDEO_CapDS_GetInputName(void* handle, unsigned int index, char* buffer,
                                                  unsigned int size);
MIRADEL_API int VIDEO_CapDS_SetInputIndex(void* handle, unsigned int index);

// Preview windows of a session; each shows the captured frames with its own
// overlays. Per-id functions return 1, or 0 for an unknown id.
MIRADEL_API unsigned long VIDEO_CapDS_AddRender(void* handle, HWND window);
MIRADEL_API void VIDEO_CapDS_RemoveRender(void* handle, unsigned long id);
MIRADEL_API int VIDEO_CapDS_EnableRender(void* handle, unsigned long id, int enable);
MIRADEL_API int VIDEO_CapDS_SetRenderPos(void* handle, unsigned long id, const RECT& rect);
MIRADEL_API int VIDEO_CapDS_SetRenderText(void* handle, unsigned long id, const char* text);
MIRADEL_API int VIDEO_CapDS_SetRenderText(void* handle, unsigned long id, const char* text, POINT at);
MIRADEL_API int VIDEO_CapDS_SetImage(void* handle, unsigned long id, const char* path, IMG_DISPLAYMODE mode);
MIRADEL_API int VIDEO_CapDS_SetImage(void* handle, unsigned long id, const char* path, POINT at);
// Writes the preview's current picture as a 24-bit BMP; 0 when nothing was written.
MIRADEL_API int VIDEO_CapDS_SavePicture(void* handle, unsigned long id, const char* path);
// Allows renderers to use a hardware overlay surface (the handle is not used).
MIRADEL_API void VIDEO_CapDS_EnableOverlayRender(void* handle, int enable);

// ---- render channels ------------------------------------------------------

// A channel decoding into window on a thread of its own; 0 on failure or a
// wrong access string.
MIRADEL_API unsigned long VIDEO_Render_Create(HWND window, const char* access);
// A channel like those above that draws nowhere: each decoded picture goes,
// after the channel's filters and overlays, to callback on the channel's
// thread (32-bit, bottom-up); 0 on failure, a null callback or a wrong
// access string. The other render functions act on it alike.
MIRADEL_API unsigned long VIDEO_Render_CreateForPictures(VIDEO_PICTURE_CALLBACK callback, void* context,
                                                         const char* access);
MIRADEL_API void VIDEO_Render_Destroy(unsigned long render);
// One received packet (7-byte header + payload): copied into the channel's
// queue, or dropped when the queue is full. Never blocks on decoding.
MIRADEL_API void VIDEO_Render_Write(unsigned long render, unsigned char* packet, unsigned long length);
MIRADEL_API void VIDEO_Render_SetWindowPos(unsigned long render, const RECT& rect);
// Asks for the current picture to be drawn again (after the window was erased).
MIRADEL_API void VIDEO_Render_OnEraseBk(unsigned long render);
MIRADEL_API void VIDEO_Render_EnableOverlay(int enable);
// Picture size of the stream, 0 until a key frame has opened the renderer.
MIRADEL_API unsigned short VIDEO_Render_GetWidth(unsigned long render);
MIRADEL_API unsigned short VIDEO_Render_GetHeight(unsigned long render);
MIRADEL_API void VIDEO_Render_EnableRend(unsigned long render, int enable);
// Text over the picture: at its top-left corner (null clears), or at a point.
MIRADEL_API void VIDEO_Render_DrawText(unsigned long render, const char* text);
MIRADEL_API void VIDEO_Render_DrawText(unsigned long render, const char* text, POINT at);
// A 24-bit BMP over the picture (pure black is transparent); mode IMG_NONE
// removes it.
MIRADEL_API int VIDEO_Render_SetImage(unsigned long render, const char* path, IMG_DISPLAYMODE mode);
MIRADEL_API int VIDEO_Render_SetImage(unsigned long render, const char* path, POINT at);
// Post-processing: the default of every channel, or one channel's switch.
MIRADEL_API void VIDEO_Render_EnablePostProc(int enable);
MIRADEL_API void VIDEO_Render_EnablePostProc(unsigned long render, int enable);
MIRADEL_API void VIDEO_Render_SetImgProcSetting(const ImgFilterSetting& setting);
MIRADEL_API void VIDEO_Render_GetDefImgProcSetting(ImgFilterSetting& setting);
// Posts message (wParam as given) to window: lParam 0 when the stream's
// format changes; once a second the traffic, kbit/s << 16 | packets.
MIRADEL_API void VIDEO_Render_SetNotify(unsigned long render, HWND window, unsigned int message,
                                        unsigned long wParam);
// Hands every packet, before decoding, to callback.
MIRADEL_API void VIDEO_Render_SetRecord(unsigned long render, int enable, void* context,
                                        VIDEO_RECORD_CALLBACK callback);
// Writes the current picture as a 24-bit BMP; 0 when nothing was written.
MIRADEL_API int VIDEO_Render_SavePicture(unsigned long render, const char* path);
