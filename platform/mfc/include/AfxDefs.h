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


// Run-time class information of CCmdTarget and the classes below it that
// declare it: a class names itself with DECLARE_DYNAMIC(CName) in its
// declaration and IMPLEMENT_DYNAMIC(CName, CBase) in one source file; then
// p->IsKindOf(RUNTIME_CLASS(CName)) answers for it and its descendants, and
// p->GetRuntimeClass()->m_lpszClassName is "CName". A class without the
// macros answers as its nearest base that has them. Objects are not created
// from it (DYNCREATE declares the same information).
struct VESK_AFX_API CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  const CRuntimeClass* (*m_pfnGetBaseClass)();  // null for the root
  const CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
  // This class or one derived from pBaseClass.
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())
#define DECLARE_DYNAMIC(class_name)              \
 public:                                         \
  static const CRuntimeClass* GetThisClass();    \
  const CRuntimeClass* GetRuntimeClass() const override;
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                               \
  const CRuntimeClass* class_name::GetThisClass() {                                                  \
    static const CRuntimeClass runtimeClass = {#class_name, static_cast<int>(sizeof(class_name)),    \
                                               &base_class_name::GetThisClass};                      \
    return &runtimeClass;                                                                            \
  }                                                                                                  \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return GetThisClass(); }
#define DECLARE_DYNCREATE(class_name) DECLARE_DYNAMIC(class_name)
#define IMPLEMENT_DYNCREATE(class_name, base_class_name) IMPLEMENT_DYNAMIC(class_name, base_class_name)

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
