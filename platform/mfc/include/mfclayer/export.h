// Export macro, calling conventions and the debugging macros of the framework layer.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
// Sockets first: programs of the suite use Winsock 2 beside the layer.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <stddef.h>
#include <stdarg.h>
#include <tchar.h>

// Everything the layer exports is marked AFX_API. MFCLAYER_BUILD is defined only
// while MfcLayer80U.dll itself is compiled.
#ifdef MFCLAYER_BUILD
#define AFX_API __declspec(dllexport)
#else
#define AFX_API __declspec(dllimport)
#endif

#ifndef AFXAPI
#define AFXAPI __stdcall
#endif
#ifndef PASCAL
#define PASCAL __stdcall
#endif
#ifndef AFX_CDECL
#define AFX_CDECL __cdecl
#endif
#ifndef AFX_INLINE
#define AFX_INLINE inline
#endif

// Diagnostics. The checks compile to nothing; VERIFY still evaluates its expression.
#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef ASSERT_KINDOF
#define ASSERT_KINDOF(cls, p) ((void)0)
#endif
#ifndef UNUSED_ALWAYS
#define UNUSED_ALWAYS(x) ((void)(x))
#endif
#ifndef UNUSED
#define UNUSED(x) ((void)(x))
#endif

// Arguments of the layer's printf-style functions pass through AfxFormatArg,
// so that strings go in as their character pointers (see cstring.h).
template <typename T>
inline const T& AfxFormatArg(const T& value) { return value; }

// Writes one line of trace output (OutputDebugString) with the layer's
// formatter: in a wide format %s is a wide string, %S and %hs byte strings.
AFX_API void AFX_CDECL AfxTraceImpl(LPCWSTR format, ...);
template <typename... Args>
inline void AfxTrace(LPCWSTR format, const Args&... args) { AfxTraceImpl(format, AfxFormatArg(args)...); }
#ifndef TRACE
#define TRACE AfxTrace
#define TRACE0(s) AfxTrace(L"%s", s)
#define TRACE1(f, a) AfxTrace(f, a)
#define TRACE2(f, a, b) AfxTrace(f, a, b)
#define TRACE3(f, a, b, c) AfxTrace(f, a, b, c)
#endif

class CObject;
struct CRuntimeClass;
class CArchive;
class CDumpContext;
class CWnd;
class CWinThread;
class CWinApp;
class CCmdTarget;
