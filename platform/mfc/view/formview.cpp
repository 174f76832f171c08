// CFormView: a child dialog made from a template found through the resource
// chain, as a scrolling view; CCtrlView and the tree and list views.
#include "mfclayer/dlg.h"
#include "mfclayer/view.h"
#include <vector>

IMPLEMENT_DYNAMIC(CFormView, CScrollView)
IMPLEMENT_DYNAMIC(CCtrlView, CView)
IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)
IMPLEMENT_DYNCREATE(CListView, CCtrlView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
  ON_WM_CREATE()
  ON_WM_SETFOCUS()
  ON_MESSAGE(WM_INITDIALOG, &CFormView::HandleInitDialog)
END_MESSAGE_MAP()

namespace {

// A copy of a dialog template with the style of a child window.
std::vector<BYTE> ChildTemplate(const BYTE* data, DWORD size) {
  std::vector<BYTE> copy(data, data + size);
  bool extended = size >= 4 && ((const WORD*)data)[0] == 1 && ((const WORD*)data)[1] == 0xFFFF;
  size_t offset = extended ? 12 : 0;
  if (copy.size() >= offset + sizeof(DWORD)) {
    DWORD style;
    memcpy(&style, copy.data() + offset, sizeof style);
    style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED);
    style |= WS_CHILD;
    memcpy(copy.data() + offset, &style, sizeof style);
  }
  return copy;
}

}  // namespace

CFormView::CFormView(UINT templateId) : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)) {}

CFormView::CFormView(LPCWSTR templateName) : m_lpszTemplateName(templateName) {
  if (!IS_INTRESOURCE(templateName)) {
    m_strTemplateName = templateName;
    m_lpszTemplateName = m_strTemplateName;
  }
}

BOOL CFormView::Create(LPCWSTR, LPCWSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       CCreateContext* context) {
  HINSTANCE module = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
  HRSRC resource = module ? ::FindResourceW(module, m_lpszTemplateName, RT_DIALOG) : nullptr;
  HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
  const BYTE* data = loaded ? (const BYTE*)::LockResource(loaded) : nullptr;
  if (!data) {
    AfxTrace(L"form view: dialog template %p not found\n", (const void*)m_lpszTemplateName);
    PostNcDestroy();
    return FALSE;
  }
  std::vector<BYTE> childTemplate = ChildTemplate(data, ::SizeofResource(module, resource));

  m_pCreateContext = context;
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParamW(module, (LPCDLGTEMPLATEW)childTemplate.data(), AfxHwndOf(parent),
                                           &AfxDlgProc, 0);
  BOOL hooked = AfxUnhookWindowCreate();
  if (!hooked) {
    if (hWnd) ::DestroyWindow(hWnd);
    PostNcDestroy();
    return FALSE;
  }
  if (!hWnd) return FALSE;  // the object went with its window
  m_pCreateContext = nullptr;

  // The scroll size is the template's size.
  CRect templateRect;
  GetWindowRect(&templateRect);
  SetScrollSizes(MM_TEXT, templateRect.Size());
  SetDlgCtrlID((int)id);
  if (style & WS_BORDER) ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (style & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT cs) {
  // A dialog's creation carries no create context: the view keeps it.
  CREATESTRUCT withContext = *cs;
  withContext.lpCreateParams = m_pCreateContext;
  return CScrollView::OnCreate(&withContext);
}

LRESULT CFormView::HandleInitDialog(WPARAM, LPARAM) {
  return FALSE;  // the data comes in OnInitialUpdate; the focus when the view is activated
}

LRESULT CFormView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefDlgProcW(m_hWnd, message, wParam, lParam);
}

void CFormView::OnInitialUpdate() {
  if (!UpdateData(FALSE)) AfxTrace(L"form view: the first data exchange failed\n");
  CScrollView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  if (CScrollView::PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  // The frames' accelerators first: the dialog manager would take their keys.
  for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
    if (frame->PreTranslateMessage(pMsg)) return TRUE;
  return ::IsDialogMessageW(m_hWnd, pMsg);
}

void CFormView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  if (!activate) {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(m_hWnd, focus)) m_hWndFocus = focus;
  }
  CScrollView::OnActivateView(activate, activateView, deactiveView);
}

void CFormView::OnSetFocus(CWnd*) {
  // Back to the control that had the focus, else the first tab stop.
  HWND target = (m_hWndFocus && ::IsWindow(m_hWndFocus) && ::IsChild(m_hWnd, m_hWndFocus)) ? m_hWndFocus : nullptr;
  if (!target) target = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
  if (target && target != m_hWnd) ::SetFocus(target);
  else Default();
}

// ---------------------------------------------------------------------------
// Views that are system controls

BEGIN_MESSAGE_MAP(CCtrlView, CView)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlView::CCtrlView(LPCWSTR className, DWORD style) : m_strClass(className), m_dwDefaultStyle(style) {}

BOOL CCtrlView::PreCreateWindow(CREATESTRUCT& cs) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  cs.lpszClass = m_strClass;
  cs.style |= m_dwDefaultStyle;
  return CView::PreCreateWindow(cs);
}

void CCtrlView::OnDraw(CDC*) {}
void CCtrlView::OnPaint() { Default(); }  // the control paints itself

// The control classes add no data to CWnd, so the view is the control.
static_assert(sizeof(CTreeCtrl) == sizeof(CWnd) && sizeof(CListCtrl) == sizeof(CWnd),
              "a control view must be usable as its control");

CTreeView::CTreeView() : CCtrlView(WC_TREEVIEWW, AFX_WS_DEFAULT_VIEW) {}
CTreeCtrl& CTreeView::GetTreeCtrl() const {
  return *reinterpret_cast<CTreeCtrl*>(const_cast<CWnd*>(static_cast<const CWnd*>(this)));
}

CListView::CListView() : CCtrlView(WC_LISTVIEWW, AFX_WS_DEFAULT_VIEW) {}
CListCtrl& CListView::GetListCtrl() const {
  return *reinterpret_cast<CListCtrl*>(const_cast<CWnd*>(static_cast<const CWnd*>(this)));
}
