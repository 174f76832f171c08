// Hosting the runtime's P and X controls in a window of a program: the calls
// that start the application and its form and ask it about closing, shared
// by the runtime program and the simulator.
#pragma once
#include <mfclayer.h>

#include <functional>

// A BOOL answer of a method; a call that fails counts as the answer def.
template <class... A>
BOOL QzRtCallBool(CWnd& control, DISPID id, BOOL def, A&&... args) {
  VARIANT r;
  VariantInit(&r);
  if (!control.m_hWnd || control.InvokeHelper(id, DISPATCH_METHOD, &r, args...) != S_OK) return def;
  BOOL b = r.vt == VT_BOOL ? r.boolVal != VARIANT_FALSE : def;
  VariantClear(&r);
  return b;
}

// The path made full against the current folder (unchanged when it cannot be).
CString QzRtFullPath(const CString& path);

// Creates the P control (hidden) and the X control as children of parent.
BOOL QzRtCreateControls(CWnd* parent, CWnd& p, UINT pId, CWnd& x, UINT xId);

// P 18 (the shared object, into *shared, the caller's to release) and P 11
// (key, Start XML); TRUE when both answered.
BOOL QzRtStartApplication(CWnd& p, LPCWSTR key, LPCWSTR startXml, IUnknown** shared);

// P 12: the frame object's name, the key when the application has none
// (*answered says which, when asked).
CString QzRtFrameName(CWnd& p, LPCWSTR key, BOOL* answered = nullptr);

// An attribute of the frame object (P 1 by name, then its attribute); "" when absent.
CString QzRtFrameAttribute(CWnd& p, LPCWSTR frameName, LPCWSTR attribute);

// P 2 (frame name, image name): the application's image as a bitmap for
// use while the runtime holds it; the image object is given back (P 3)
// after. FALSE when the application has no such image.
BOOL QzRtWithImage(CWnd& p, LPCWSTR frameName, LPCWSTR image,
                   const std::function<void(HBITMAP, const BITMAP&)>& use);

// What the X control of a form window is given before its form starts.
struct QzRtFormStart {
  CString key, startXml, form, env;
  CString component;  // -C: empty leaves property 6 alone
  BOOL singleForm = TRUE;
};
// Sets the X control's properties and runs method 31; TRUE when the form started.
BOOL QzRtStartForm(CWnd& x, IUnknown* shared, const QzRtFormStart& start);

// The close checks: P 15, X 45, P 9; TRUE when the application may end.
BOOL QzRtCanClose(CWnd& p, CWnd& x, LPCWSTR frameName);
