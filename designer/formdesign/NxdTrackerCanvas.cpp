// The selection canvas, its trackers and the drawing canvas.
#include "NxdTrackerCanvas.h"

CTracker::CTracker()
    : m_nGridStep(8),
      m_rectLastAdjust(0, 0, 0, 0),
      m_pView(nullptr),
      m_pGroup(nullptr),
      m_pGroupDC(nullptr),
      m_bCancelled(FALSE),
      m_nAutoScrollTimer(0),
      m_bCursorOutside(FALSE),
      m_rectAutoScroll(0, 0, 0, 0),
      m_pComponent(nullptr),
      m_pEntry(nullptr)
{
  m_sizeMin = CSize(3, 3);
  m_nHandleSize = 5;
  m_nStyle = resizeOutside;
}

CTracker::~CTracker() {}
void CTracker::Attach(Qz_NxdCompItem* entry) { m_pEntry = entry; }
void CTracker::SetPrimary(BOOL primary) { m_nStyle = primary ? resizeOutside : dottedLine; }
void CTracker::AdjustRect(int handle, LPRECT rect) { CRectTracker::AdjustRect(handle, rect); }
void CTracker::OnChangedRect(const CRect& rectOld) { CRectTracker::OnChangedRect(rectOld); }

IMPLEMENT_DYNAMIC(Qz_TrackerCanvas, CWnd)
BEGIN_MESSAGE_MAP(Qz_TrackerCanvas, CWnd)
END_MESSAGE_MAP()

Qz_TrackerCanvas::Qz_TrackerCanvas()
    : m_pView(nullptr),
      m_pPage(nullptr),
      m_pPrimary(nullptr),
      m_pInteraction(nullptr),
      m_pInteractionEntry(nullptr),
      m_pEdit(nullptr),
      m_bEditing(FALSE),
      m_nClickTimer(0),
      m_nClickTicks(0),
      m_pEditedComponent(nullptr)
{
}

Qz_TrackerCanvas::~Qz_TrackerCanvas()
{
  for (int i = 0; i < m_trackers.Count(); i++) delete GetTracker(i);
  m_trackers.RemoveAll();
}

void Qz_TrackerCanvas::SetOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page)
{
  m_pView = view;
  m_pPage = page;
}

int Qz_TrackerCanvas::AddTracker(Qz_NxdCompItem*) { return 0; }
void Qz_TrackerCanvas::ResetPrimaryTracker() {}
void Qz_TrackerCanvas::RemoveAllTrackers(BOOL) {}
void Qz_TrackerCanvas::RemoveTracker(Qz_ComponentWrapper*) {}
CTracker* Qz_TrackerCanvas::FindTracker(Qz_ComponentWrapper*) const { return nullptr; }
int Qz_TrackerCanvas::InPlaceEditText(BOOL, Qz_NxdCompItem*) { return 0; }
void Qz_TrackerCanvas::SetInteractionComponent(Qz_ComponentWrapper*, Qz_NxdCompItem*) {}

IMPLEMENT_DYNAMIC(Qz_DrawCanvas, CWnd)
BEGIN_MESSAGE_MAP(Qz_DrawCanvas, CWnd)
END_MESSAGE_MAP()

Qz_DrawCanvas::Qz_DrawCanvas() : m_pView(nullptr), m_pPage(nullptr), m_pTabOrderContainer(nullptr), m_nTabOrderPage(-1) {}
Qz_DrawCanvas::~Qz_DrawCanvas() {}

void Qz_DrawCanvas::SetOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page)
{
  m_pView = view;
  m_pPage = page;
}
