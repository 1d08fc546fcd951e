// Basic definitions shared by every header of the class layer: the export
// macro, the handler marker, the iteration cookie of the collections and the
// small diagnostics macros.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <tchar.h>

#include <cstddef>
#include <cstdint>

#ifdef VESK_AFX_BUILD
#define VESK_AFX_API __declspec(dllexport)
#else
#define VESK_AFX_API __declspec(dllimport)
#endif

// Marks message handlers in class declarations; it has no effect.
#define afx_msg

// Opaque iteration cookie (list-control selections, multi-file dialogs).
struct tagAfxPosition;
typedef tagAfxPosition* POSITION;


// Runtime class information is not kept: use dynamic_cast. The macros exist so
// class declarations written the usual way compile.
#define DECLARE_DYNAMIC(class_name)
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)
#define DECLARE_DYNCREATE(class_name)
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)

#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif

// Writes one error line of the layer to the program's log (channel "afx").
VESK_AFX_API void AfxLog(const char* format, ...);
// A sink that sees each of the layer's lines as well (null: none).
typedef void (*AFX_LOG_SINK)(const char* line);
VESK_AFX_API void AfxSetLogSink(AFX_LOG_SINK sink);
