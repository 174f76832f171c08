// The design page: life cycle, loading, platform notifications, selection
// and undo.
#include "NxdFormDlg.h"

#include "NxdProject.h"
#include "NxdProjectItems.h"

#include <qz/QzProject.h>
#include <tk/core.h>

#include <new>
#include <utility>

// OnAddLog compares this with exactly 1, so any other value leaves the log on. It holds back only
// log messages; OnError and OnLoadError print whatever its value.
int g_nxdSuppressSystemErrors = 0;

namespace {

// The page's template: a child without caption or controls.
struct PageTemplate {
  DLGTEMPLATE t;
  // Three zero words right behind the header say no menu, the standard dialog class and an empty
  // title. The system reads them by position, so they must stay in this order directly after the
  // DLGTEMPLATE.
  WORD menu, cls, title;
  WORD pad;
};

// A tab container keeps its children on pages, so code that finds one must go on to a page by
// index. The comparison ignores case.
bool IsTabType(const Qz_WString& type)
{
  return type.CompareNoCase(L"qzTab") == 0 || type.CompareNoCase(L"qzMultiLineTab") == 0;
}

// A div holds its children itself: SelectInRectangle casts the component straight to a container,
// where a tab needs its current page first.
bool IsDivType(const Qz_WString& type)
{
  return type.CompareNoCase(L"qzDiv") == 0 || type.CompareNoCase(L"qzPopupDiv") == 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(Qz_NxdFormDlg, CXTResizeDialog)

BEGIN_MESSAGE_MAP(Qz_NxdFormDlg, CXTResizeDialog)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
  ON_WM_CANCELMODE()
  ON_MESSAGE(NXD_WM_TREEITEMDROP, OnTreeItemDrop)
END_MESSAGE_MAP()

Qz_NxdFormDlg::Qz_NxdFormDlg(CWnd* parent)
    : CXTResizeDialog(NXD_IDD_FORMDLG, parent),
      m_pView(nullptr),
      m_pFormItem(nullptr),
      m_hAccel(nullptr),
      m_bTabOrderMode(FALSE),
      m_bLoading(FALSE),
      m_nTabOrderNext(1),
      m_pUndoList(nullptr),
      m_pRedoList(nullptr),
      m_pTargetList(nullptr),
      m_nState(0),
      m_nLastState(0),
      m_nSavedState(0),
      m_bUndoInProgress(FALSE),
      m_rectFormFrame{0, 0, 0, 0},
      m_nReadOnly(0)
{
  // The accelerator table is looked up in the executable's own module, and the handle stays null
  // when the resource is not there.
  m_hAccel = ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
}

Qz_NxdFormDlg::~Qz_NxdFormDlg()
{
  // OnDestroy already deletes both lists and nulls the pointers, so these deletes do nothing after
  // a normal window life. They matter for a page whose window was never created.
  delete m_pUndoList;
  delete m_pRedoList;
  if (m_hToolCursor) ::DestroyCursor(m_hToolCursor);
}

BOOL Qz_NxdFormDlg::Create(CWnd* parent)
{
  // Zeroing the whole template also sets its control count to 0 and the three trailing words to
  // empty.
  PageTemplate tpl = {};
  tpl.t.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL | DS_CONTROL;
  tpl.t.dwExtendedStyle = WS_EX_CONTROLPARENT;
  // WM_CREATE and WM_INITDIALOG are handled inside this call, so the live form and its canvases
  // are built before it returns. That is why the view must be set beforehand: without it
  // CreateDesignForm finds no project and leaves the page empty.
  return CreateIndirect(&tpl.t, parent);
}

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------

int Qz_NxdFormDlg::OnCreate(LPCREATESTRUCT cs)
{
  // Returning -1 from WM_CREATE makes the system abandon the window.
  if (CXTResizeDialog::OnCreate(cs) == -1) return -1;
  WireOwners();
  return 0;
}

// Hands the live form and both canvases their way back to the view and this page. It only stores
// links, so it can be repeated; without a view the form gets a null component list.
void Qz_NxdFormDlg::WireOwners()
{
  m_mainForm.SetDesignOwners(m_pView, this);
  m_mainForm.SetCompList(m_pView ? m_pView->GetObjectList() : nullptr);
  m_foreCanvas.SetOwners(m_pView, this);
  m_backCanvas.SetOwners(m_pView, this);
}

BOOL Qz_NxdFormDlg::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  // The links must be in place before CreateDesignForm creates the form and canvas windows that
  // use them.
  WireOwners();
  CreateDesignForm();
  return TRUE;
}

void Qz_NxdFormDlg::OnDestroy()
{
  // Teardown runs from the users to the used: trackers and selection point at components, so they
  // go first, then the form with its components, then the undo lists. The base class comes last.
  CTracker* primary = m_foreCanvas.GetSafeHwnd() ? m_foreCanvas.GetPrimaryTracker() : nullptr;
  if (primary && primary->m_pComponent) m_foreCanvas.RemoveAllTrackers(FALSE);
  m_selection.RemoveAll();
  DestroyDesignForm();
  ClearUndoHistory();
  delete m_pUndoList;
  delete m_pRedoList;
  // The destructor deletes the two lists again, so they must be null by now. The target is only an
  // alias of one of them and would dangle.
  m_pUndoList = m_pRedoList = m_pTargetList = nullptr;
  CXTResizeDialog::OnDestroy();
}

void Qz_NxdFormDlg::OnSetFocus(CWnd*)
{
  FocusCanvas();
}

void Qz_NxdFormDlg::FocusCanvas()
{
  // Does nothing until the canvas has a window, so callers need not check.
  if (m_foreCanvas.GetSafeHwnd()) ::SetFocus(m_foreCanvas.GetSafeHwnd());
}

// ---------------------------------------------------------------------------
// The live form
// ---------------------------------------------------------------------------

Qz_PlatformGlobal* Qz_NxdFormDlg::GetProjectGlobal() const
{
  ProjectRecord* project = m_pView ? m_pView->GetCurrentProject() : nullptr;
  return project ? project->m_pGlobal : nullptr;
}

// Builds the live form's window and the two canvases around it. It needs a project and the page's
// own window and returns quietly without them.
void Qz_NxdFormDlg::CreateDesignForm()
{
  ProjectRecord* project = m_pView ? m_pView->GetCurrentProject() : nullptr;
  if (!project || !GetSafeHwnd()) return;
  Qz_PlatformGlobal* global = project->m_pGlobal;
  m_mainForm.Init(global, global);
  // From here on the platform's load, job, error and log notifications arrive at the handlers of
  // this page.
  m_mainForm.SetEventHandler(this);
  const NxdFormExtent& ext = m_pView->GetExtent();
  // The window takes the extent's width and height, the whole design area, which may be larger
  // than the form. The form's own size is used only for the frame rectangle below.
  RECT formRect = {NXD_CANVAS_MARGIN, NXD_CANVAS_MARGIN, NXD_CANVAS_MARGIN + ext.width, NXD_CANVAS_MARGIN + ext.height};
  m_mainForm.Create(m_hWnd, formRect, -1, 1);
  // The window stands at the surface's margin, but that is no position of
  // the form's own: a form file read without Left and Top (the project
  // model drops them) must not save the margin as its position.
  m_mainForm.SetRect(RECT{0, 0, formRect.right - formRect.left, formRect.bottom - formRect.top});
  SetFormFrameRect(RECT{0, 0, ext.formWidth, ext.formHeight});

  // Two margins are added because the form's window starts one margin in and another must remain
  // beyond its far edge.
  const RECT canvasRect = {0, 0, ext.width + 2 * NXD_CANVAS_MARGIN, ext.height + 2 * NXD_CANVAS_MARGIN};
  LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  // WS_EX_TRANSPARENT has this window painted after the siblings beneath it, so what it draws is
  // not covered by the components.
  m_foreCanvas.CreateEx(WS_EX_TRANSPARENT, cls, L"ForeCanvas", WS_CHILD | WS_VISIBLE, canvasRect, this,
                        NXD_ID_FORECANVAS);
  m_backCanvas.CreateEx(0, cls, L"BackCanvas ", WS_CHILD | WS_VISIBLE, canvasRect, this, NXD_ID_BACKCANVAS);

  if (global && global->IsRTL()) {
    // The layout bit is ORed into the style already there, which keeps the selection canvas's
    // WS_EX_TRANSPARENT and the page's WS_EX_CONTROLPARENT.
    for (HWND w : {m_hWnd, m_foreCanvas.GetSafeHwnd(), m_backCanvas.GetSafeHwnd()}) {
      if (w) ::SetWindowLongPtrW(w, GWL_EXSTYLE, ::GetWindowLongPtrW(w, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    }
  }
  RestackCanvases();
  UpdateScrollBars();
}

void Qz_NxdFormDlg::RestackCanvases()
{
  // Nothing to do when the selection canvas is shown on top and the
  // background canvas at the bottom already.
  HWND fore = m_foreCanvas.GetSafeHwnd(), back = m_backCanvas.GetSafeHwnd();
  // A window without a previous sibling is topmost and one without a next sibling is lowest.
  // Leaving here spares the windows a needless change of order.
  if (fore && back && ::IsWindowVisible(fore) && !::GetWindow(fore, GW_HWNDPREV) && !::GetWindow(back, GW_HWNDNEXT))
    return;
  // This call also shows the canvas if it was hidden, which is why visibility is part of the test
  // above. SWP_NOACTIVATE keeps the activation where it is.
  if (m_foreCanvas.GetSafeHwnd()) {
    ::SetWindowPos(m_foreCanvas.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  if (m_backCanvas.GetSafeHwnd()) {
    ::SetWindowPos(m_backCanvas.GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Qz_NxdFormDlg::DestroyDesignForm()
{
  // The selection holds unowned wrapper pointers, so it is emptied before Clear takes the
  // components away. The form is unloaded from the platform before its window is destroyed.
  m_selection.RemoveAll();
  m_mainForm.Clear();
  if (Qz_PlatformGlobal* global = GetProjectGlobal()) global->DeleteLoadContainer(&m_mainForm);
  m_mainForm.Destroy();
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.DestroyWindow();
  if (m_backCanvas.GetSafeHwnd()) m_backCanvas.DestroyWindow();
}

// Loads the edited document into the live form. The order counts: size first, then the contents,
// then the form's entry in the object list, and only then the selection, which looks that entry
// up.
void Qz_NxdFormDlg::LoadDesign(int registerForm)
{
  if (!m_pView) return;
  ApplyFormSizeFromXml();
  Qz_WString status;
  status.Format(L"Open Form %s ...", m_pFormItem ? (LPCWSTR)m_pFormItem->m_strName : L"");
  m_pView->SetStatusText(status);
  // While this is set, the first OnJobComplete registers the form and clears it, so a job that
  // finishes during the load may do the registration before the code below does.
  m_bLoading = TRUE;

  Qz_Buffer bytes;
  // The live form is fed from the document's serialized text, so it shows the document as it
  // stands in memory. Without a document the buffer stays empty.
  if (m_pFormItem && m_pFormItem->m_pDoc) m_pFormItem->m_pDoc->SaveXML(bytes, 1);
  Qz_AppGroup* group = m_pFormItem && m_pFormItem->m_pOwner ? m_pFormItem->m_pOwner->m_pAppGroup : nullptr;
  // The group's setting is handed on as it is; the platform gives it its meaning.
  if (group) m_mainForm.SetFormField(group->GetCacheLevel());
  m_mainForm.SetViewLinked(m_pView->GetOptions().viewLinked);
  m_mainForm.InitAppGroup(group);
  m_mainForm.LoadFormXml(m_pFormItem ? (LPCWSTR)m_pFormItem->m_strName : L"", bytes);
  // What the components registered during the load left to its end.
  RestackCanvases();
  m_mainForm.RedrawAll();
  // RegisterFormObject also attaches the property bar. ShowCurrentSelection needs both the form's
  // entry and the attached bar, otherwise it shows nothing.
  if (registerForm) RegisterFormObject();

  m_bLoading = FALSE;
  ShowCurrentSelection();
  FocusCanvas();
  FitCanvasToComponents();
  // The state a click and an Escape would leave: no capture, no menu mode,
  // the focus on the canvas (nothing is injected into the system's input).
  ::ReleaseCapture();
  ::EndMenu();
  FocusCanvas();
}

// Takes the form's size from the Form element's Width and Height. If either is missing or empty
// the extent is left wholly unchanged.
void Qz_NxdFormDlg::ApplyFormSizeFromXml()
{
  if (!m_pFormItem || !m_pFormItem->m_pDoc || !m_pView) return;
  Qz_DOMElement* form = m_pFormItem->m_pDoc->FindTagRecurs(L"Form");
  if (!form) return;
  Qz_WString w(form->GetAttrItemNN(L"Width")), h(form->GetAttrItemNN(L"Height"));
  if (w.IsEmpty() || h.IsEmpty()) return;
  NxdFormExtent& ext = m_pView->GetExtent();
  ext.formWidth = w.ToInteger();
  ext.formHeight = h.ToInteger();
  // The design area grows to one and a half times the form only when the form no longer fits. With
  // a large width of 800, a form of 600 keeps 800, while a form of 1000 gives 1500. The cast drops
  // a fraction, so 1001 gives 1501.
  if (ext.largeWidth < ext.formWidth) ext.largeWidth = (int)(ext.formWidth * 1.5);
  if (ext.largeHeight < ext.formHeight) ext.largeHeight = (int)(ext.formHeight * 1.5);
  ext.width = ext.largeWidth;
  ext.height = ext.largeHeight;
  MoveCanvases();
  SetFormFrameRect(RECT{0, 0, ext.formWidth, ext.formHeight});
}

// Puts both canvases at 0,0, the unscrolled position, and keeps their stacking. The view must be
// set, since it is used unchecked here.
void Qz_NxdFormDlg::MoveCanvases()
{
  const NxdFormExtent& ext = m_pView->GetExtent();
  for (CWnd* c : {(CWnd*)&m_foreCanvas, (CWnd*)&m_backCanvas}) {
    if (c->GetSafeHwnd()) {
      ::SetWindowPos(c->GetSafeHwnd(), nullptr, 0, 0, ext.width + 2 * NXD_CANVAS_MARGIN,
                     ext.height + 2 * NXD_CANVAS_MARGIN, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void Qz_NxdFormDlg::RegisterFormObject()
{
  Qz_NxdCompList* list = m_pView ? m_pView->GetObjectList() : nullptr;
  if (!list) return;
  // The entry is added once. Calling this again, as a load and a job notification both may, only
  // refreshes the source pages and attaches the bar.
  if (!list->FindForm()) {
    Qz_NxdCompItem* e = list->Add((void*)static_cast<Qz_MainForm*>(&m_mainForm), NXD_OBJ_FORM, false);
    if (e) e->TypeName = L"Form";
  }
  m_pView->RefreshSourcePages();
  m_pView->AttachPropertyBar();
}

// ---------------------------------------------------------------------------
// Platform notifications
// ---------------------------------------------------------------------------

void Qz_NxdFormDlg::OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url)
{
  if (!m_pView) return;
  Qz_WString text;
  text.Format(L"Load completed: %s, %s, %s ...", type.GetString(), id.GetString(), url.GetString());
  m_pView->SetStatusText(text);
}

void Qz_NxdFormDlg::OnJobComplete(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url)
{
  if (!m_pView) return;
  Qz_WString text;
  text.Format(L"Job complete: %s, %s, %s ...", type.GetString(), id.GetString(), url.GetString());
  m_pView->SetStatusText(text);
  // Only the first completion of a load registers the form; later jobs merely update the status
  // text.
  if (m_bLoading) {
    RegisterFormObject();
    m_bLoading = FALSE;
  }
}

void Qz_NxdFormDlg::OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result)
{
  if (!m_pView) return;
  Qz_WString message, text;
  result.GetMessageStr(message);
  text.Format(L"Load Error: %s, %s, %s\n", type.GetString(), url.GetString(), message.GetString());
  m_pView->PrintMessage(text);
}

void Qz_NxdFormDlg::OnError(int, const Qz_WString& message)
{
  if (!m_pView) return;
  // The output tab is brought forward for an error, and the focus then goes back to the canvas so
  // that the keyboard keeps working on the design. A load error prints without switching tabs.
  m_pView->ActivateOutputTab();
  Qz_WString text;
  text.Format(L"Error: %s\n", message.GetString());
  m_pView->PrintMessage(text);
  FocusCanvas();
}

void Qz_NxdFormDlg::OnAddLog(const Qz_WString& message, int silent)
{
  // A message is dropped when it is marked silent or when the suppress counter stands at 1.
  if (!m_pView || g_nxdSuppressSystemErrors == 1 || silent != 0) return;
  m_pView->ActivateOutputTab();
  m_pView->PrintMessage(message);
  FocusCanvas();
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

Qz_NxdCompList* Qz_NxdFormDlg::GetObjectList() const { return m_pView ? m_pView->GetObjectList() : nullptr; }

Qz_ComponentWrapper* Qz_NxdFormDlg::GetFirstSelected() const
{
  return m_selection.Count() ? (Qz_ComponentWrapper*)m_selection.GetItem(0) : nullptr;
}

int Qz_NxdFormDlg::IsSelected(Qz_ComponentWrapper* wrapper) const
{
  return wrapper && m_selection.Find(wrapper) >= 0;
}

void Qz_NxdFormDlg::InvalidateComponent(Qz_ComponentWrapper* wrapper)
{
  // Without this return a group change would repaint the surface once for each component.
  if (IsSurfaceBatch()) return;  // the whole surface paints when the batch ends
  Qz_NxdCompList* list = GetObjectList();
  Qz_NxdCompItem* e = list && wrapper ? list->FindByObject(wrapper) : nullptr;
  if (e) m_mainForm.RedrawAround(e->GetDesignRect());
}

// The component others are measured against: the one with the primary tracker, or else the last
// one selected. GetFirstSelected returns the other end of the list.
Qz_ComponentWrapper* Qz_NxdFormDlg::GetReferenceComponent() const
{
  CTracker* primary = m_foreCanvas.GetPrimaryTracker();
  if (primary && primary->m_pComponent) return primary->m_pComponent;
  return m_selection.Count() ? (Qz_ComponentWrapper*)m_selection.GetItem(m_selection.Count() - 1) : nullptr;
}

// Adds or removes one component, never entering it twice. Entries without a wrapper, such as a
// null entry, are ignored.
void Qz_NxdFormDlg::SetComponentSelected(Qz_NxdCompItem* entry, BOOL select)
{
  Qz_ComponentWrapper* w = entry ? entry->GetWrapper() : nullptr;
  if (!w) return;
  const int at = m_selection.Find(w);
  if (select && at < 0) m_selection.Add(w);
  if (!select && at >= 0) m_selection.Delete(at);
  // During undo and redo only the list changes. UndoRedo sets the trackers and refreshes the
  // property bar itself once the record is applied.
  if (m_bUndoInProgress || !m_pView) return;
  if (m_selection.Count() > 1) {
    m_pView->ShowMultiSelection(NXD_OBJ_COMPONENT);
  } else if (select) {
    if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.AddTracker(entry);
    if (!m_pView->IsPropertyBarAttached()) m_pView->AttachPropertyBar();
    m_pView->SelectObject(entry, 1);
  }
}

// Despite its name this empties the selection and falls back to the form itself, or to nothing
// when the form is not registered or the property bar is not attached.
void Qz_NxdFormDlg::ShowCurrentSelection()
{
  m_selection.RemoveAll();
  if (!m_pView) return;
  Qz_NxdCompList* list = GetObjectList();
  Qz_NxdCompItem* form = list ? list->FindForm() : nullptr;
  if (form && m_pView->IsPropertyBarAttached()) {
    if (m_foreCanvas.GetSafeHwnd()) {
      m_foreCanvas.AddTracker(form);
      m_foreCanvas.Invalidate();
    }
    m_pView->SelectObject(form, 1);
  } else {
    m_pView->ShowNothing();
  }
  m_pView->ResetToolboxPointer();
}

// Replaces the selection by one entry, and clears it when the entry is null. The result is the
// index in the selection list, or -1 for the form and for anything else that is not a component
// with a wrapper.
int Qz_NxdFormDlg::SelectObject(Qz_NxdCompItem* entry)
{
  ResetTracker();
  if (!entry) return -1;
  const bool component = entry->Kind == NXD_OBJ_COMPONENT;
  // The tab pages are switched first, so that the component is on a shown page when it is scrolled
  // into view and gets its tracker.
  if (component) ShowPageOfComponent(entry);
  if (component || entry->Kind == NXD_OBJ_FORM) {
    RECT r = entry->GetDesignRect();
    EnsureRectVisible(r.left, r.top, r.right, r.bottom);
    if (m_foreCanvas.GetSafeHwnd()) {
      m_foreCanvas.AddTracker(entry);
      m_foreCanvas.Invalidate();
    }
    if (m_pView) m_pView->SelectObject(entry, 1);
  }
  if (component && entry->GetWrapper()) return m_selection.Add(entry->GetWrapper());
  return -1;
}

void Qz_NxdFormDlg::ResetTracker()
{
  m_selection.RemoveAll();
  if (!m_foreCanvas.GetSafeHwnd()) return;
  CTracker* primary = m_foreCanvas.GetPrimaryTracker();
  if (primary && primary->m_pComponent) {
    m_foreCanvas.RemoveAllTrackers(TRUE);
    m_foreCanvas.ResetPrimaryTracker();
  }
}

void Qz_NxdFormDlg::ShowPageOfComponent(Qz_NxdCompItem* entry)
{
  // The chain of parents, outermost first.
  Qz_PtrList chain;
  // The outermost component has no parent and is left out; it still appears as the parent of the
  // next one. For an edit in a div on page 2 of a tab, the chain is div, edit: the div sets the
  // tab's TabIndex to 2, and the edit is skipped because its parent is no tab.
  for (Qz_NxdCompItem* e = entry; e && e->Parent; e = e->Parent) chain.Insert(0, e);
  for (int i = 0; i < chain.Count(); ++i) {
    Qz_NxdCompItem* below = (Qz_NxdCompItem*)chain.GetItem(i);
    Qz_NxdCompItem* parent = below->Parent;
    Qz_ComponentWrapper* pw = parent->GetWrapper();
    if (!pw || !IsTabType(pw->GetType()) || below->PageIndex < 0) continue;
    Qz_Variant index(below->PageIndex);
    if (Qz_Component* c = parent->GetComponent()) {
      c->SetProperty(L"TabIndex", nullptr, index);
      c->Redraw(1);
    }
  }
}

void Qz_NxdFormDlg::ShowSelectionInPropertyBar()
{
  if (!m_pView) return;
  m_pView->ResetToolboxPointer();
  FocusCanvas();
  Qz_NxdCompList* list = GetObjectList();
  if (m_selection.Count() >= 2) {
    m_pView->ShowMultiSelection(NXD_OBJ_COMPONENT);
  } else if (m_selection.Count() == 1) {
    m_pView->SelectObject(list ? list->FindByObject(GetFirstSelected()) : nullptr, 1);
  } else {
    m_pView->SelectObject(list ? list->FindForm() : nullptr, 1);
  }
}

void Qz_NxdFormDlg::SelectAll()
{
  m_selection.RemoveAll();
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.RemoveAllTrackers(TRUE);
  Qz_NxdCompList* list = GetObjectList();
  Qz_PtrList entries;
  for (int i = 0; list && i < list->Count(); ++i) {
    Qz_NxdCompItem* e = list->GetAt(i);
    // Only components lying directly on the form are taken. Those in containers are left out, as
    // is the form's own entry.
    if (e->Kind != NXD_OBJ_COMPONENT || e->Parent || !e->GetWrapper()) continue;
    m_selection.Add(e->GetWrapper());
    entries.Add(e);
  }
  if (m_foreCanvas.GetSafeHwnd()) {
    m_foreCanvas.AddTrackers(entries);
    m_foreCanvas.Invalidate();
  }
  if (m_pView) m_pView->ShowMultiSelection(NXD_OBJ_COMPONENT);
}

// Selects the components lying wholly inside the band and returns how many were added, nested ones
// included. Only the outermost call, depth 0, may clear the selection and update the property bar.
int Qz_NxdFormDlg::SelectInRectangle(Qz_Container* container, const RECT& rect, int depth, BOOL clear)
{
  if (depth == 0 && clear) m_selection.RemoveAll();
  Qz_NxdCompList* list = GetObjectList();
  if (!container || !list) return 0;
  RECT band = rect;
  // A drag may run in any direction: one from 300,200 to 100,50 becomes left 100, top 50, right
  // 300, bottom 200.
  if (band.left > band.right) std::swap(band.left, band.right);
  if (band.top > band.bottom) std::swap(band.top, band.bottom);
  int added = 0;
  Qz_ComponentWrapperList* wrappers = container->GetWrapperList();
  for (int i = 0; i < wrappers->Count(); ++i) {
    Qz_ComponentWrapper* w = wrappers->GetAt(i);
    Qz_NxdCompItem* e = list->FindByObject(w);
    if (!e) continue;
    RECT r = e->GetDesignRect();
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    const bool inside = r.left >= band.left && r.right <= band.right && r.top >= band.top && r.bottom <= band.bottom;
    // A container that was selected already is passed over together with its children.
    if (inside && IsSelected(w)) continue;
    if (inside) {
      // The canvas makes the trackers of the band's selection itself.
      m_selection.Add(w);
      ++added;
    }
    Qz_Component* c = w->GetComponent();
    Qz_Container* inner = nullptr;
    // The search goes on inside divs and the current page of tabs, even when the container itself
    // sticks out of the band. Hidden pages are not searched, and neither are composites with a
    // URL.
    if (IsDivType(w->GetType())) inner = dynamic_cast<Qz_Container*>(c);
    else if (IsTabType(w->GetType()))
      inner = dynamic_cast<Qz_Container*>(NxdGetContainerPage(c, CurrentPageIndex(e)));
    if (inner && !Qz_NxdMainForm::IsCompositeWithUrl(c) && !Qz_NxdMainForm::IsCompositeWithUrl(inner))
      added += SelectInRectangle(inner, rect, depth + 1, FALSE);
  }
  if (depth == 0 && m_pView) {
    if (m_selection.Count() > 1) m_pView->ShowMultiSelection(NXD_OBJ_COMPONENT);
    else if (m_selection.Count() == 1) m_pView->SelectObject(list->FindByObject(GetFirstSelected()), 1);
  }
  return added;
}

int Qz_NxdFormDlg::CurrentPageIndex(Qz_NxdCompItem* tab) const
{
  Qz_Component* c = tab ? tab->GetComponent() : nullptr;
  Qz_Variant v;
  // GetProperty returns 0 on success; any other result counts as having no current page.
  if (!c || c->GetProperty(L"TabIndex", nullptr, v) != 0) return -1;
  return v.ToString().ToInteger();
}

// ---------------------------------------------------------------------------
// Undo and redo
// ---------------------------------------------------------------------------

int Qz_NxdFormDlg::CommitUndoStep()
{
  // An empty step counts as success. A return of 0 means that the record could not be stored, and
  // the pending changes are then kept.
  if (m_pendingUndo.GetCount() == 0) return 1;
  if (!m_pTargetList) {
    const int depth = m_pView ? m_pView->GetOptions().undoMax : 1024;
    nxdUndoList* made = new (std::nothrow) nxdUndoList(depth, m_pendingUndo.GetCodePage());
    if (made) {
      m_pTargetList = made;
      // The first list ever made is the undo list, from the first edit. Once it exists, a null
      // target can only come from an undo without a redo list, so the new list becomes that one.
      if (!m_pUndoList) m_pUndoList = made;
      else m_pRedoList = made;
    }
  }
  if (!m_pTargetList) return 0;
  // Undo and redo set the record's state themselves; a new edit's record
  // leads back to the state before it.
  const bool newEdit = !m_bUndoInProgress;
  if (newEdit) m_pendingUndo.SetReturnState(m_nState);
  if (m_pTargetList->Add(m_pendingUndo) < 0) return 0;
  m_pendingUndo.Clear();
  if (newEdit) {
    // A number is never reused. After states 1 and 2, undoing to 1 and editing again gives 3, so a
    // save made at 2 is not mistaken for the new state. The redo steps led to the abandoned state
    // and are dropped.
    m_nState = ++m_nLastState;
    if (m_pRedoList) m_pRedoList->Delete(0, m_pRedoList->Count());
  }
  if (m_pView) m_pView->UpdateFrameTitle();
  return 1;
}

void Qz_NxdFormDlg::ClearUndoHistory()
{
  // The document stays in its state: only the steps are gone.
  if (m_pUndoList) m_pUndoList->Delete(0, m_pUndoList->Count());
  if (m_pRedoList) m_pRedoList->Delete(0, m_pRedoList->Count());
}

// States are compared by identity, so undoing back to the saved state makes the form unmodified
// again, and undoing past it makes it modified.
int Qz_NxdFormDlg::IsModified() const { return m_nState != m_nSavedState; }

int Qz_NxdFormDlg::MarkSaved()
{
  m_nSavedState = m_nState;
  return m_nSavedState;
}

int Qz_NxdFormDlg::CanUndo() const { return m_pUndoList && m_pUndoList->Count() > 0; }
int Qz_NxdFormDlg::CanRedo() const { return m_pRedoList && m_pRedoList->Count() > 0; }

int Qz_NxdFormDlg::Undo()
{
  // The redo list is made by the first commit into it.
  return UndoRedo(m_pUndoList, m_pRedoList);
}

int Qz_NxdFormDlg::Redo() { return UndoRedo(m_pRedoList, m_pUndoList); }

// Applies the newest record of one list and commits its opposite to the other. After an edit from
// state 0 to 1, undo returns to 0 and stores a record leading to 1; redo then returns to 1 and
// stores one leading to 0.
int Qz_NxdFormDlg::UndoRedo(nxdUndoList* from, nxdUndoList* to)
{
  if (m_nReadOnly || !from || from->Count() == 0) return 0;
  // Applying the record empties the selection, so a copy is kept. Undo may have destroyed some of
  // these components, so the pointers are only looked up below and not followed.
  Qz_PtrList kept(m_selection);
  // Stays set until the end: it keeps CommitUndoStep from treating the opposite record as a new
  // edit, which would clear the redo list, and keeps SetComponentSelected from updating the view.
  m_bUndoInProgress = TRUE;
  // Null while no redo list exists: the commit then makes it.
  m_pTargetList = to;
  nxdUndoItem* record = from->GetRecord(from->Count() - 1);
  // The state is read before the record is deleted from its list further down.
  const int reached = record->GetReturnState();
  ApplyUndoRecord(record);
  from->Delete(from->Count() - 1, 1);
  // The opposite step leads back to the state before this one.
  m_pendingUndo.SetReturnState(m_nState);
  m_nState = reached;
  if (m_pendingUndo.GetCount() > 0) CommitUndoStep();
  // Later edits must go to the undo list again, whichever list this step wrote to.
  m_pTargetList = m_pUndoList;
  if (m_pView) {
    m_pView->RefreshPropertyBar();
    m_pView->UpdateFrameTitle();
  }
  FocusCanvas();
  if (kept.Count() == 0) {
    ShowCurrentSelection();
  } else {
    m_selection.RemoveAll();
    if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.RemoveAllTrackers(TRUE);
    Qz_NxdCompList* list = GetObjectList();
    Qz_PtrList entries;
    for (int i = 0; list && i < kept.Count(); ++i) {
      Qz_NxdCompItem* e = list->FindByObject(kept.GetItem(i));
      if (!e || e->Kind != NXD_OBJ_COMPONENT) continue;
      SetComponentSelected(e, TRUE);
      if (entries.Find(e) < 0) entries.Add(e);
    }
    if (m_foreCanvas.GetSafeHwnd()) {
      m_foreCanvas.AddTrackers(entries);
      m_foreCanvas.Invalidate();
    }
  }
  m_bUndoInProgress = FALSE;
  return 1;
}

namespace {
// A step of more changes than this, all of properties or events, is
// applied as one surface batch.
const int kManyChanges = 32;

bool OnlyValueChanges(nxdUndoItem* record)
{
  for (int i = 0; i < record->GetCount(); ++i) {
    Qz_DOMElement* u = record->GetElement(i);
    // A missing element gives -1, which is neither kind of change, so such a record is not
    // batched.
    const int action = u ? u->GetAttrItemNN(L"action").ToInteger() : -1;
    if (action != NXD_UNDO_PROPERTY && action != NXD_UNDO_EVENT) return false;
  }
  return true;
}
}  // namespace

void Qz_NxdFormDlg::ApplyUndoRecord(nxdUndoItem* record)
{
  if (!record || record->GetCount() == 0) return;
  Qz_NxdCompList* list = GetObjectList();
  if (!list) return;
  // A record of 32 changes is still applied one by one, one of 33 as a batch. A single creation or
  // deletion in it rules the batch out.
  const bool batch = record->GetCount() > kManyChanges && OnlyValueChanges(record);
  if (batch) BeginSurfaceBatch();
  ApplyUndoSteps(record, list);
  if (batch) EndSurfaceBatch(TRUE);
}

void Qz_NxdFormDlg::ApplyUndoSteps(nxdUndoItem* record, Qz_NxdCompList* list)
{
  bool deleted = false;
  // Changes are undone newest first. If a component was moved and then deleted, it must be made
  // again before the move can find it by its path.
  for (int i = record->GetCount() - 1; i >= 0; --i) {
    Qz_DOMElement* u = record->GetElement(i);
    if (!u) continue;
    const int action = u->GetAttrItemNN(L"action").ToInteger();
    Qz_WString path(u->GetAttrItemNN(L"id"));
    Qz_NxdCompItem* entry = list->FindByPath(path);
    m_selection.RemoveAll();
    if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.RemoveAllTrackers(TRUE);
    switch (action) {
    // The action names what was done, so undoing a creation deletes the component and undoing a
    // deletion makes it again.
    case NXD_UNDO_CREATED:
      if (entry && DeleteComponent(entry)) deleted = true;
      break;
    case NXD_UNDO_DELETED: {
      Qz_DOMElement* xml = u->GetChildElement(0);
      if (!xml) break;
      Qz_WString type(L"noname");
      // The component's type travels as an extra attribute on the stored element. It is taken off
      // before the component is made, so that it does not end up among the component's own
      // attributes.
      if (Qz_NamedStr* tag = xml->GetAttrItem(L"_nxdtag_")) {
        type = tag->GetValue();
        xml->RemoveAttr(L"_nxdtag_");
      }
      if (Qz_NxdCompItem* made = CreateComponentFromXml(xml, type)) {
        RestorePlace(made, u);
        // This is the opposite record: a redo finds the creation and deletes the component again.
        m_pendingUndo.AddAction(NXD_AREA_DESIGN, NXD_UNDO_CREATED, made->GetPath());
        SetComponentSelected(made, TRUE);
      }
      break;
    }
    case NXD_UNDO_PROPERTY:
    case NXD_UNDO_EVENT:
      if (entry) ApplyUndoChange(entry, action, u);
      break;
    default:
      break;
    }
  }
  if (deleted) {
    m_selection.RemoveAll();
    ShowCurrentSelection();
  }
}

void Qz_NxdFormDlg::RestorePlace(Qz_NxdCompItem* made, Qz_DOMElement* u)
{
  Qz_NxdCompList* list = GetObjectList();
  Qz_ComponentWrapper* w = made ? made->GetWrapper() : nullptr;
  if (!list || !w) return;
  // The steps of a record are undone newest first, so each place is the
  // one the component had when it was deleted.
  if (Qz_NamedStr* index = u->GetAttrItem(L"_nxdcompindex_")) {
    const int at = index->GetValue().ToInteger();
    // The new component is already in the list, so with 5 entries the valid places are 0 to 4. A
    // place outside that range leaves it where it was added.
    if (at >= 0 && at < list->Count()) list->MoveTo(made, at);
  }
  if (Qz_NamedStr* place = u->GetAttrItem(L"_nxdcompplace_")) {
    Qz_Container* holder = GetHolderOf(made);
    Qz_NxdMainForm::MoveWrapperTo(holder ? holder->GetWrapperList() : nullptr, w, place->GetValue().ToInteger());
  }
  if (Qz_NamedStr* tab = u->GetAttrItem(L"_nxdcomptaborder_")) {
    const int order = tab->GetValue().ToInteger();
    // A negative order or the one it already has needs no move. The order is counted within the
    // same parent and page.
    if (order >= 0 && order != w->GetTabIndex()) list->MoveTabIndex(made, order, made->Parent, made->PageIndex);
  }
}

// Puts one stored value back. The current value has to reach the pending record before it is
// overwritten, or the step could not be reversed.
void Qz_NxdFormDlg::ApplyUndoChange(Qz_NxdCompItem* entry, int action, Qz_DOMElement* u)
{
  Qz_WString attr(u->GetAttrItemNN(L"attr"));
  Qz_WString val(u->GetAttrItemNN(L"val"));
  if (attr.CompareNoCase(L"_PersistData") == 0 && entry->Kind == NXD_OBJ_COMPONENT && entry->GetWrapper()) {
    Qz_Variable now;
    now.name = L"_PersistData";
    Qz_WString current;
    entry->GetWrapper()->GetPersistData(current);
    now.value = Qz_Variant(current.GetString());
    m_pendingUndo.AddPropertyChange(NXD_AREA_DESIGN, NXD_UNDO_PROPERTY, entry->GetPath(), now);
    entry->GetWrapper()->SetPersistData(val);
    return;
  }
  // The calls below name no component, so the entry is passed on through the selection. Anything
  // that is not a component selects the form.
  if (entry->Kind == NXD_OBJ_COMPONENT) SetComponentSelected(entry, TRUE);
  else ShowCurrentSelection();
  if (action == NXD_UNDO_PROPERTY) {
    if (m_pView) m_pView->SetObjectProperty(attr, val, 0, entry->Kind, 0);
  } else {
    // The last argument is the commit flag. It is 0 because UndoRedo commits the whole opposite
    // record once, keeping a step of many changes a single step.
    SetComponentEvent(attr, val, 0, 0, 0);
  }
}

