// The messages that our build of the editing component adds to its published
// set, and its registration entry points. The edit window class is
// "Scintilla320", the call-tip class "CallTip320".
#pragma once

// 2208 and 2500 are standard message numbers of the component
// (SCI_AUTOCSETMAXWIDTH, SCI_SETINDICATORCURRENT); in our build they carry
// the meanings below and the standard ones are not available.
#define SCI_GETCOMPOSITUSE 2208          // wParam code page -> 1 when a character above U+00FF has another code page
#define SCI_STYLESETSTRIKEOUT 2500       // wParam style (0-127), lParam on -> 0
#define SCI_NEXTWORDSTART 20001          // wParam position, lParam direction (>= 0 forward) -> position
#define SCI_UPDATELINENUMBERWIDTH 20002  // line-number margin follows the line count -> 0
#define SCI_SETAUTOINDENT 20003          // wParam on -> 0
#define SCI_GETLINESTART 20004           // wParam 0-based line -> start position, clamped
#define SCI_INITLINENUMBERWIDTH 20005    // margin update, then the default processing
#define SCI_REFRESHSTYLES 20006          // refresh stale style data now, then the margin update -> 0

#define VQ_SCINTILLA_CLASS L"Scintilla320"
#define VQ_CALLTIP_CLASS L"CallTip320"

#ifdef __cplusplus
extern "C" {
#endif
// Registers the list box class, "Scintilla320" and "CallTip320" for a module
// instance; answers whether both edit classes were registered.
int Scintilla_RegisterClasses(void* hInstance);
// Unregisters both classes (true only when both went) and frees the
// platform layer's resources.
int Scintilla_ReleaseResources(void);
#ifdef __cplusplus
}
#endif
