#pragma once
// The exported interface of Kadrel.dll: one video call leg. The local camera
// is captured and previewed through Miradel, its encoded frames are sent as
// RTP over UDP to every destination given to VIDEO_SendVideo, and the peer's
// frames are received on the port of VIDEO_InitRTP and drawn in the window of
// VIDEO_StartReceiveVideo, or, for a caller that draws itself, handed to it
// as pictures. 19 functions, exported under their C++ decorated
// names; callers link the import library and include this header. Addresses
// and ports are in host byte order. Every function works on the library's one
// session; results are 0 for failure, nothing is thrown across this boundary.
//
// Threads: the functions may be called from any thread. Stop capture,
// sending and receiving before the library is unloaded.
#include <windows.h>

#include "AfxTypes.h"  // CRect
#include "VideoCapEncParam.h"

#ifdef KADREL_BUILDING
#define KADREL_API __declspec(dllexport)
#else
#define KADREL_API __declspec(dllimport)
#endif

// Posted (wParam 0, lParam 0) to the preview window while the peer's video
// arrives, at most once every 10 seconds.
#define WM_VIDEO_ARRIVED (WM_USER + 188)

// Self data received on the session's port: data and len without the 12-byte
// header, the sender's address and port. Runs on the receive thread; the
// result is ignored.
typedef int (*SelfDataCallback)(void* user, unsigned char* data, unsigned long len, unsigned long ip,
                                unsigned int port);

// Capture: starts the camera (device, size and codec of the local parameters;
// "EncoderIndex" of section "video" of "AudioVideo.ini" beside Kadrel.dll
// picks the encoder, default 2) and its preview in window. 1, or 0 when the
// capture or its preview could not be made.
KADREL_API int VIDEO_StartCapture(HWND preview);
KADREL_API void VIDEO_StopCapture();
KADREL_API void VIDEO_GetLocalVideoParam(VIDEO_CAPENC_PARAM& param);
// Stores new parameters and hands them to a running capture: 1 only when a
// capture runs and takes them. Rate-control mode (field 5) 0 lets the session
// adapt the bit rate, frame rate and quality itself; any other value stops it.
KADREL_API int VIDEO_SetLocalParam(VIDEO_CAPENC_PARAM param);
KADREL_API int VIDEO_SetLocalVideoPreviewRect(const CRect& rect);
KADREL_API void VIDEO_OnEraseLocalBk();
KADREL_API void VIDEO_ShowLocalPropertyPage(HWND owner);

// Network: binds the session's UDP port from port upward; the bound port, or 0.
KADREL_API unsigned int VIDEO_InitRTP(unsigned short port);
// Closes the port and forgets the destinations: 0, or -25 when not open.
KADREL_API int VIDEO_CloseRTP();
// The bound port (1000 before the first VIDEO_InitRTP).
KADREL_API unsigned short VIDEO_GetReceivePort();

// Sending: adds a destination (destinations accumulate until VIDEO_CloseRTP
// or VIDEO_InitRTP) and (re)starts the send thread; keep-alives go to the
// latest destination. The last argument is not used.
KADREL_API int VIDEO_SendVideo(unsigned long ip, unsigned short port, __int64 unused);
KADREL_API void VIDEO_StopSend();

// Receiving: draws the video of the peers this side sends to in window.
KADREL_API int VIDEO_StartReceiveVideo(HWND window);
KADREL_API void VIDEO_StopReceiveVideo();
KADREL_API int VIDEO_SetReceiveViewRect(const CRect& rect);

// Pictures instead of windows, for a caller that shows the video itself:
// as VIDEO_StartCapture and VIDEO_StartReceiveVideo, but the camera's
// pictures (decoded from what is sent) and the peer's go to callback,
// 32-bit and bottom-up, on Miradel's decode threads; no arrival notice is
// posted. Stopped by VIDEO_StopCapture and VIDEO_StopReceiveVideo, after
// which callback is not called again. 1, or 0 as the window forms (or for a
// null callback).
KADREL_API int VIDEO_StartCapturePictures(VIDEO_PICTURE_CALLBACK callback, void* context);
KADREL_API int VIDEO_StartReceivePictures(VIDEO_PICTURE_CALLBACK callback, void* context);

// Self data: one datagram of up to 614,388 bytes to (ip, port), beside the
// video; 1 when the network is up. The last argument is not used.
KADREL_API int VIDEO_SendSelfData(unsigned long ip, unsigned short port, unsigned char* data, unsigned long len,
                                  __int64 unused);
KADREL_API void VIDEO_SetReceiveSelfDateCallBack(SelfDataCallback callback, void* user);
