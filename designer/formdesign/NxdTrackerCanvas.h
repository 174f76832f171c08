// The two canvases of a design page: the transparent selection canvas over
// the live form's components, with one tracker per selected object, and the
// drawing canvas under them. Canvas coordinates are design coordinates plus
// the margin of 8 pixels on both axes.
#pragma once

#include <mfclayer.h>
#include <mfclayer/tracker.h>

#include <qz/QzBaseLib.h>

class INxdFormViewServices;
class Qz_NxdFormDlg;
class Qz_NxdCompItem;
class Qz_ComponentWrapper;
class Qz_TrackerCanvas;
class CComEdit;

// The live form's place on the canvases.
const int NXD_CANVAS_MARGIN = 8;
// The child ids of the canvases on the design page.
const UINT NXD_ID_FORECANVAS = 16001;
const UINT NXD_ID_BACKCANVAS = 16002;
// The canvas's timers: the click window and, while tracking, auto-scroll.
const UINT_PTR NXD_TIMER_CLICK = 1;
const UINT_PTR NXD_TIMER_AUTOSCROLL = 2;
// The object type of hosted ActiveX components.
const int NXD_OBJTYPE_ACTIVEX = 0x21000000;

// What the canvases ask of the form view beyond the design page's services:
// the view's flags, the status bar panes, event handlers in the script and
// the property bar's events. The form view implements it beside
// INxdFormViewServices; a view without it gets these defaults.
class INxdCanvasHost {
 public:
  virtual ~INxdCanvasHost() = default;
  // The view is read only: no in-place editing and no handlers.
  virtual int IsViewReadOnly() { return 0; }
  // Lock Controls: nothing is moved or resized.
  virtual int IsLockControls() { return 0; }
  // The option fitto: edges snap to the grid.
  virtual int GetFitToGrid() { return 1; }
  // Status bar pane 1 (position) or 2 (size).
  virtual void SetStatusPane(int pane, const wchar_t* text) {}
  // Binds handler to the event of the selected object (the function text is
  // the handler's head); 1 done.
  virtual int SetObjectEvent(int kind, const wchar_t* eventName, const wchar_t* handler, const wchar_t* function)
  {
    return 0;
  }
  // 1 when the script has the function (the caret then goes into it).
  virtual int GotoFunction(const wchar_t* name) { return 0; }
  // Appends a handler's skeleton ("function <head>\n{\n}") to the script.
  virtual void AppendHandler(const wchar_t* function) {}
  virtual void ShowScriptPage() {}
  // The contents editor for an entry; 1 when text was edited.
  virtual int EditContents(Qz_NxdCompItem* entry, Qz_WString& text) { return 0; }
  // The property bar in its events mode, the handler shown for the event.
  virtual void ShowEventHandler(Qz_NxdCompItem* entry, const wchar_t* eventName, const wchar_t* handler) {}
  // The i-th handler of the form's script bound on entry (GoTo Event); 0
  // past the last.
  virtual int GetEventFunction(Qz_NxdCompItem* entry, int i, Qz_WString& out) { return 0; }
};

// A rectangle tracker of one selected object.
class CTracker : public CRectTracker {
 public:
  CTracker();
  ~CTracker() override;

  // Binds the tracker to an entry (null: the empty tracker).
  void Attach(Qz_NxdCompItem* entry);
  // Primary: resize handles outside; the others a dotted line.
  void SetPrimary(BOOL primary);
  // Forgets the object: no rectangle, resize-outside, no group.
  void Clear();
  // The entry's design rectangle plus the margin, as rectangle and as last
  // rectangle.
  void TakeEntryRect();
  int IsForm() const;

  // Tracks from point (handles of the form: bottom-right, right and bottom
  // only); answers whether the rectangle changed.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = FALSE, CWnd* clipTo = nullptr);
  BOOL TrackRubberBand(CWnd* wnd, CPoint point);
  // The cursor over the primary tracker (form: its three sizing handles).
  BOOL UpdateCursor(CWnd* wnd, UINT hitTest);

  void AdjustRect(int handle, LPRECT rect) override;
  void OnChangedRect(const CRect& rectOld) override;
  BOOL OnTrackMessage(MSG& msg) override;
  BOOL IsTrackingShown() const override;

  // Snaps the edges the handle moves (the middle: the whole rectangle).
  void SnapToGrid(int handle, LPRECT rect);
  // Keeps a rectangle that lies wholly beside its container's client area
  // (shrunk by 5) at that area's edge.
  void ClampToParent(Qz_NxdCompItem* entry, LPRECT rect);
  void AutoScroll();
  // How far an edge lies off the grid (v - d is on it).
  static int GridOffset(int v, int step);

  int m_nGridStep;            // the grid size option, at construction
  CRect m_rectLastAdjust;     // at the last adjustment (canvas coordinates)
  INxdFormViewServices* m_pView;  // not owned
  Qz_PtrList* m_pGroup;       // the canvas's trackers during a group drag
  CDC* m_pGroupDC;            // where the group's outlines are drawn
  BOOL m_bCancelled;          // the last tracking ended with Escape
  UINT_PTR m_nAutoScrollTimer;
  BOOL m_bCursorOutside;
  CRect m_rectAutoScroll;
  Qz_ComponentWrapper* m_pComponent;  // null for the empty tracker and the form
  Qz_NxdCompItem* m_pEntry;           // the form's entry when the form is selected
  Qz_TrackerCanvas* m_pCanvas;        // the canvas that holds the tracker
  int m_nTrackHandle;                 // the handle being tracked

 private:
  INxdCanvasHost* Host() const;
  // The group's outlines (XOR) for a dragged rectangle.
  void DrawGroupOutlines(const CRect& dragged);
  BOOL m_bGroupShown;
  CRect m_rectGroupShown;
};

// The selection canvas ("ForeCanvas"): every mouse action on the design
// surface reaches it.
class Qz_TrackerCanvas : public CWnd {
  DECLARE_DYNAMIC(Qz_TrackerCanvas)
 public:
  Qz_TrackerCanvas();
  ~Qz_TrackerCanvas() override;

  // The view and the design page (both not owned).
  void SetOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page);
  INxdCanvasHost* GetHost() const;

  // Selects an entry's object: its tracker becomes primary, or a new one is
  // made; null gives an empty tracker. Answers the tracker's index.
  int AddTracker(Qz_NxdCompItem* entry);
  // After RemoveAllTrackers: one tracker for each of the entries (each
  // entry once), the last one primary, as AddTracker of each in turn makes
  // them; nothing is drawn until the canvas paints again.
  void AddTrackers(const Qz_PtrList& entries);
  void ResetPrimaryTracker();
  // Deselects everything (the trackers' areas are redrawn).
  void RemoveAllTrackers(BOOL redraw);
  void RemoveTracker(Qz_ComponentWrapper* component);
  CTracker* FindTracker(Qz_ComponentWrapper* component) const;
  CTracker* GetPrimaryTracker() const { return m_pPrimary; }
  int GetTrackerCount() const { return m_trackers.Count(); }
  CTracker* GetTracker(int i) const { return (CTracker*)m_trackers.GetItem(i); }
  // Draws every tracker (the interaction component hatched).
  void DrawTrackers(CDC* dc);

  // Moves the selection by the tracker's offset, or resizes its component;
  // one undo step each.
  void MoveSelection(CTracker* tracker);
  void ResizeComponent(CTracker* tracker);

  // In-place editing and interaction mode.
  BOOL IsEditing() const { return m_bEditing; }
  int InPlaceEditText(BOOL start, Qz_NxdCompItem* entry);
  void CommitInPlaceText();
  void SetInteractionComponent(Qz_ComponentWrapper* component, Qz_NxdCompItem* entry);
  CComEdit* GetInPlaceEdit() const { return m_pEdit; }
  void RedrawActiveXComponents();
  void RedrawTransparentComponents();
  // The default event handler of the single selected component.
  void OpenDefaultHandler();

  BOOL PreTranslateMessage(MSG* msg) override;

  INxdFormViewServices* m_pView;
  Qz_NxdFormDlg* m_pPage;
  CTracker* m_pPrimary;
  Qz_PtrList m_trackers;  // CTracker*, owned
  Qz_ComponentWrapper* m_pInteraction;
  Qz_NxdCompItem* m_pInteractionEntry;
  Qz_WString m_strSavedPersist;
  CComEdit* m_pEdit;
  BOOL m_bEditing;
  UINT_PTR m_nClickTimer;
  int m_nClickTicks;
  CString m_strInPlaceText;
  Qz_ComponentWrapper* m_pEditedComponent;
  BOOL m_bEditAttempted;  // a gesture on a read-only page asks for check-out

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  Qz_NxdCompItem* EntryOf(Qz_ComponentWrapper* w) const;
  CTracker* NewTracker();
  void StartClickTimer();
  void StopClickTimer();
  void TabOrderClick(Qz_NxdCompItem* entry, BOOL ctrl);
  // 0 when the press ends there (cancelled).
  int CreateFromToolbox(CDC* dc, CPoint point, Qz_ComponentWrapper* hit, Qz_NxdCompItem* entry);
  void HandleResize(CPoint point);
  void RubberBand(CPoint point, BOOL shift, BOOL ctrl);
  // Selects what lies in the band; answers the number taken.
  int SelectBand(const CRect& band, BOOL clear);
  void ModifierClick(Qz_NxdCompItem* entry, BOOL shift, BOOL ctrl);
  void PlainClick(CDC* dc, CPoint point, Qz_NxdCompItem* entry, const CRect& start);
  void SelectAlone(Qz_NxdCompItem* entry);
  void AfterClick(Qz_ComponentWrapper* previous, Qz_ComponentWrapper* hit, Qz_NxdCompItem* entry, const CRect& start,
                  BOOL modifiers, BOOL multi);
  void DrawTracker(CTracker* t);
  // Repaints what lies under a tracker's drawing.
  void EraseTracker(CTracker* t);
  void InvalidateEntry(Qz_NxdCompItem* entry);
  void RecordPosition(Qz_NxdCompItem* entry, const RECT& oldRect, const RECT& newRect);
  void ResizeContainerScroll(Qz_NxdCompItem* entry);
};

// The drawing canvas ("BackCanvas "): paints the trackers and, in tab-order
// mode, the tab-order numbers of a container's page.
class Qz_DrawCanvas : public CWnd {
  DECLARE_DYNAMIC(Qz_DrawCanvas)
 public:
  Qz_DrawCanvas();
  ~Qz_DrawCanvas() override;

  void SetOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page);
  void DrawTabOrder(CDC* dc);

  INxdFormViewServices* m_pView;
  Qz_NxdFormDlg* m_pPage;
  // The container whose tab-order numbers are shown (null: the form) and
  // its page (-1: none).
  Qz_NxdCompItem* m_pTabOrderContainer;
  int m_nTabOrderPage;

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// The in-place edit laid over a component on the selection canvas. Escape
// puts the starting text back; Enter, Tab, Escape and Ctrl with PgUp, PgDn,
// Up or Down give the focus back to the canvas, which ends the editing.
class CComEdit : public CEdit {
 public:
  CComEdit();
  // Creates the window over rect with text; key is the key that started
  // the edit (0 none). FALSE when the window cannot be made.
  BOOL CreateOn(Qz_TrackerCanvas* canvas, const RECT& rect, const wchar_t* text, UINT key);
  void SetStartText(const wchar_t* text) { m_strStart = text; }
  const CString& GetStartText() const { return m_strStart; }
  void SetColors(COLORREF text, COLORREF back) { m_clrText = text; m_clrBack = back; }
  // The IME flags from the messages the canvas sees while editing.
  void FilterCanvasMessage(const MSG* msg);
  UINT GetLastKey() const { return m_nLastKey; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void OnKillFocusEdit();
  // Hands an open IME composition to the edit as characters and ends it.
  void FlushComposition();
  // The focus back to the canvas, which ends the editing.
  void GiveBackFocus();
  CString m_strStart;
  COLORREF m_clrText, m_clrBack;
  Qz_TrackerCanvas* m_pCanvas;
  BOOL m_bResultPending;
  BOOL m_bKeyWithoutResult;
  UINT m_nLastKey;
  HBRUSH m_hBrush;
};

// The in-place type table: the property typed text goes to ("Text", "Mask",
// "Value"; null for none) and the default event (null for none). Answers
// the row's in-place code (-1 none), or -2 for a type not in the table.
int NxdInPlaceCode(const wchar_t* typeName);
const wchar_t* NxdInPlaceProperty(int code);
// The default event of a type; null when it has none. group gets the
// row's event group (-1: no event).
const wchar_t* NxdDefaultEvent(const wchar_t* typeName, int* group);
