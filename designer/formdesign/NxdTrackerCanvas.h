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
class CComEdit;

// The live form's place on the canvases.
const int NXD_CANVAS_MARGIN = 8;
// The child ids of the canvases on the design page.
const UINT NXD_ID_FORECANVAS = 16001;
const UINT NXD_ID_BACKCANVAS = 16002;

// A rectangle tracker of one selected object.
class CTracker : public CRectTracker {
 public:
  CTracker();
  ~CTracker() override;

  // Binds the tracker to an entry (null: the empty tracker).
  void Attach(Qz_NxdCompItem* entry);
  // Primary: resize handles outside; the others a dotted line.
  void SetPrimary(BOOL primary);

  void AdjustRect(int handle, LPRECT rect) override;
  void OnChangedRect(const CRect& rectOld) override;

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

  // Selects an entry's object: its tracker becomes primary, or a new one is
  // made; null gives an empty tracker. Answers the tracker's index.
  int AddTracker(Qz_NxdCompItem* entry);
  void ResetPrimaryTracker();
  // Deselects everything (the trackers' areas are redrawn).
  void RemoveAllTrackers(BOOL redraw);
  void RemoveTracker(Qz_ComponentWrapper* component);
  CTracker* FindTracker(Qz_ComponentWrapper* component) const;
  CTracker* GetPrimaryTracker() const { return m_pPrimary; }
  int GetTrackerCount() const { return m_trackers.Count(); }
  CTracker* GetTracker(int i) const { return (CTracker*)m_trackers.GetItem(i); }

  // In-place editing and interaction mode.
  BOOL IsEditing() const { return m_bEditing; }
  int InPlaceEditText(BOOL start, Qz_NxdCompItem* entry);
  void SetInteractionComponent(Qz_ComponentWrapper* component, Qz_NxdCompItem* entry);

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

 protected:
  DECLARE_MESSAGE_MAP()
};

// The drawing canvas ("BackCanvas "): paints the trackers and, in tab-order
// mode, the tab-order numbers of a container's page.
class Qz_DrawCanvas : public CWnd {
  DECLARE_DYNAMIC(Qz_DrawCanvas)
 public:
  Qz_DrawCanvas();
  ~Qz_DrawCanvas() override;

  void SetOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page);

  INxdFormViewServices* m_pView;
  Qz_NxdFormDlg* m_pPage;
  // The container whose tab-order numbers are shown (null: the form) and
  // its page (-1: none).
  Qz_NxdCompItem* m_pTabOrderContainer;
  int m_nTabOrderPage;

 protected:
  DECLARE_MESSAGE_MAP()
};
