/*
 * Drives the two hosted controls through dispatch calls by number. A caller creates both controls,
 * starts the application on P, asks P for the frame name that later P calls take, and then starts
 * the form on X with the shared object P handed out. Failures come back as FALSE or a fallback
 * value, and telling the user is left to the caller.
 */
#include "QzRuntimeHost.h"

#include <qz/QzRuntimeDispids.h>
#include <qz/QzRuntimeIds.h>

using namespace QzRuntime;

CString QzRtFullPath(const CString& path) {
  wchar_t full[MAX_PATH * 2] = {};
  // The result is 0 on failure and the needed size when the buffer is too small, so 520 or more
  // also falls back to the path as given.
  DWORD n = GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
  return n && n < MAX_PATH * 2 ? CString(full) : path;
}

BOOL QzRtCreateControls(CWnd* parent, CWnd& p, UINT pId, CWnd& x, UINT xId) {
  return p.CreateControl(CLSID_QzVelquinP320U, nullptr, WS_CHILD, CRect(0, 0, 0, 0), parent, pId) &&
         x.CreateControl(CLSID_QzVelquinX320U, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10),
                         parent, xId);
}

BOOL QzRtStartApplication(CWnd& p, LPCWSTR key, LPCWSTR startXml, IUnknown** shared) {
  *shared = nullptr;
  VARIANT r;
  VariantInit(&r);
  // The reference in r passes to *shared without an AddRef, so r is not cleared on this path. The
  // caller holds it even when the start below fails.
  if (p.InvokeHelper(kPShared, DISPATCH_METHOD, &r) == S_OK && r.vt == VT_UNKNOWN) *shared = r.punkVal;
  else VariantClear(&r);
  VariantInit(&r);
  BOOL started = p.InvokeHelper(kPStart, DISPATCH_METHOD, &r, key, startXml) == S_OK && r.vt == VT_BOOL && r.boolVal;
  return started && *shared;
}

CString QzRtFrameName(CWnd& p, LPCWSTR key, BOOL* answered) {
  CString name = key;
  if (answered) *answered = FALSE;
  VARIANT r;
  VariantInit(&r);
  if (p.InvokeHelper(kPFrameName, DISPATCH_METHOD, &r, key) == S_OK && r.vt == VT_BSTR && r.bstrVal && *r.bstrVal) {
    name = r.bstrVal;
    if (answered) *answered = TRUE;
  }
  VariantClear(&r);
  return name;
}

BOOL QzRtWithImage(CWnd& p, LPCWSTR frameName, LPCWSTR image,
                   const std::function<void(HBITMAP, const BITMAP&)>& use) {
  VARIANT object;
  VariantInit(&object);
  if (!p.m_hWnd || p.InvokeHelper(kPImage, DISPATCH_METHOD, &object, frameName, image) != S_OK ||
      object.vt != VT_DISPATCH || !object.pdispVal) {
    VariantClear(&object);
    return FALSE;
  }
  // FALSE leaves the reference with object, which the give-back call still needs; VariantClear
  // releases it last.
  COleDispatchDriver driver(object.pdispVal, FALSE);
  VARIANT handle;
  VariantInit(&handle);
  driver.InvokeHelper(kImageHandle, DISPATCH_PROPERTYGET, &handle);
  HBITMAP bitmap = handle.vt == VT_I4 ? QzRuntimeBitmap(handle.lVal) : nullptr;
  BITMAP bm = {};
  const BOOL found = bitmap && ::GetObjectW(bitmap, sizeof bm, &bm);
  if (found) use(bitmap, bm);
  // Runs even when no bitmap was found, since the object was still handed out. The bitmap must not
  // be kept after use returns.
  p.InvokeHelper(kPGiveImageBack, DISPATCH_METHOD, nullptr, frameName, &object);
  VariantClear(&object);
  return found;
}

CString QzRtFrameAttribute(CWnd& p, LPCWSTR frameName, LPCWSTR attribute) {
  CString value;
  VARIANT r;
  VariantInit(&r);
  if (p.InvokeHelper(kPElement, DISPATCH_METHOD, &r, frameName) != S_OK || r.vt != VT_DISPATCH || !r.pdispVal) {
    VariantClear(&r);
    return value;
  }
  // TRUE hands the reference in r to the driver, which releases it on destruction, so r is not
  // cleared here.
  COleDispatchDriver frame(r.pdispVal, TRUE);
  VARIANT a;
  VariantInit(&a);
  if (frame.InvokeHelper(kElemAttribute, DISPATCH_PROPERTYGET, &a, attribute) == S_OK && a.vt == VT_BSTR)
    value = a.bstrVal;
  VariantClear(&a);
  return value;
}

BOOL QzRtStartForm(CWnd& x, IUnknown* shared, const QzRtFormStart& start) {
  x.SetProperty(kXShared, VT_UNKNOWN, shared);
  x.SetProperty(kXAppKey, VT_BSTR, (LPCWSTR)start.key);
  x.SetProperty(kXStartXml, VT_BSTR, (LPCWSTR)start.startXml);
  x.SetProperty(kXFormUrl, VT_BSTR, (LPCWSTR)start.form);
  x.SetProperty(kXEnvText, VT_BSTR, (LPCWSTR)start.env);
  if (!start.component.IsEmpty()) x.SetProperty(kXComponentText, VT_BSTR, (LPCWSTR)start.component);
  x.SetProperty(kXText21, VT_BSTR, L"");
  x.SetProperty(kXFlag10, VT_BOOL, FALSE);
  x.SetProperty(kXFlag11, VT_BOOL, TRUE);
  x.SetProperty(kXSingleForm, VT_BOOL, start.singleForm);
  return x.InvokeHelper(kXStart, DISPATCH_METHOD, nullptr) == S_OK;
}

BOOL QzRtCanClose(CWnd& p, CWnd& x, LPCWSTR frameName) {
  // The first refusal ends the questions. A call that fails counts as consent, so a control
  // without a window cannot block closing.
  return QzRtCallBool(p, kPCanClose, TRUE, frameName) && QzRtCallBool(x, kXCanClose, TRUE) &&
         QzRtCallBool(p, kPCanExit, TRUE, frameName);
}
