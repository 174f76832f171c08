// OLE data objects and drag and drop: the data source of a drag or of the
// clipboard, the drop source's rules, the data object a drop target reads,
// and the drop target of a window. The first user of OLE starts it (AfxOleInit).
#pragma once
#include "wnd.h"
#include <ole2.h>

class CView;
// A drop's effect: DROPEFFECT_* bits.
typedef DWORD DROPEFFECT;
class COleDropSource;

// The data of a drag or of the clipboard, offered through an IDataObject that
// the layer owns; the source keeps one reference to it.
class AFX_API COleDataSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDataSource)
 public:
  COleDataSource();
  ~COleDataSource() override;

  // Takes the global memory; it is freed when the source is emptied.
  void CacheGlobalData(CLIPFORMAT format, HGLOBAL global, LPFORMATETC formatEtc = nullptr);
  // Takes the medium (released when the source is emptied).
  void CacheData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr);
  void Empty();

  // Runs the OLE drag loop with this data: answers the effect of the drop,
  // DROPEFFECT_NONE when it was cancelled or never started. The drag starts
  // when the mouse leaves startRect (screen; null: the system drag rectangle
  // around the cursor) or the drag delay passes with the button held.
  DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT startRect = nullptr, COleDropSource* dropSource = nullptr);
  // Puts the data on the clipboard (the clipboard holds its own reference).
  void SetClipboard();

  // The data object, with a reference added for the caller.
  LPDATAOBJECT GetDataObject();
  // Whether the source holds data of this format.
  BOOL IsCached(CLIPFORMAT format) const;

 protected:
  struct Impl;
  Impl* m_pImpl;
};

// The rules of a drag: when it drops or ends, and its cursors. A derived
// source may move a drag image in GiveFeedback.
class AFX_API COleDropSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropSource)
 public:
  COleDropSource();
  ~COleDropSource() override;

  // Escape (or the other button) cancels; releasing the drag button drops.
  virtual SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState);
  virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
  // Waits until the drag really starts (the mouse left the start rectangle or
  // the drag delay passed); FALSE when the button was released or Escape pressed first.
  virtual BOOL OnBeginDrag(CWnd* wnd);

  // The IDropSource of this object (no reference added).
  LPDROPSOURCE GetInterface();

  CRect m_rectStartDrag;
  BOOL m_bDragStarted = FALSE;
  DWORD m_dwButtonCancel = 0;
  DWORD m_dwButtonDrop = 0;
  UINT m_nDragDelay;  // ms

 protected:
  struct Impl;
  Impl* m_pImpl;
};

// The data of a drop or of the clipboard, read through an IDataObject.
class AFX_API COleDataObject {
 public:
  COleDataObject();
  ~COleDataObject();
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;

  // autoRelease: Release drops the reference.
  void Attach(LPDATAOBJECT dataObject, BOOL autoRelease = TRUE);
  LPDATAOBJECT Detach();
  void Release();
  BOOL AttachClipboard();

  BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  // A copy the caller owns and frees (GlobalFree); null when the data is not there.
  HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  BOOL GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr);
  void BeginEnumFormats();
  BOOL GetNextFormat(LPFORMATETC formatEtc);
  LPDATAOBJECT GetIDataObject(BOOL addRef);

  LPDATAOBJECT m_lpDataObject = nullptr;
  BOOL m_bAutoRelease = TRUE;

 protected:
  LPENUMFORMATETC m_lpEnumerator = nullptr;
};

// The drop target of one window. Points are client coordinates of the window.
// The defaults hand a CView's drops to the view's own virtual members and
// refuse drops on other windows.
class AFX_API COleDropTarget : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropTarget)
 public:
  COleDropTarget();
  ~COleDropTarget() override;

  // RegisterDragDrop for wnd (OLE is started first); the window's destruction revokes it.
  BOOL Register(CWnd* wnd);
  virtual void Revoke();

  virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave(CWnd* wnd);
  virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT dropEffect, CPoint point);
  // -1: not handled (OnDrop runs).
  virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                              CPoint point);
  virtual DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point);

  // The IDropTarget of this object (no reference added).
  LPDROPTARGET GetInterface();

  HWND m_hWnd = nullptr;

 protected:
  struct Impl;
  Impl* m_pImpl;
  friend struct Impl;
};
