/*
 * Runs the editor window for a project's global part: datasets, global script, service objects and
 * data objects, on four tabs of one MDI child. Opening creates document, frame and view through
 * one registered template, binds the project to the view, and then lets the initial update build
 * the pages. The two owner classes let the pages read and change the runtime global's lists, while
 * the script stays in its pane until a save. Saving puts the script and lists into the Start XML
 * tree and writes the file; discarding rebuilds the runtime global from that tree.
 */
#include "NxdGlobalDoc.h"

#include <qz/QzFile.h>
#include <qz/QzProject.h>

#include <string>
#include <vector>

#include "NxdBarProperty.h"
#include "NxdChildView.h"
#include "NxdDocFrameWindow.h"
#include "NxdDocumentWindows.h"
#include "NxdEditRouting.h"
#include "NxdEditorView.h"
#include "NxdFormWindowHost.h"
#include "NxdProject.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include "NxdXPathMapDlg.h"

namespace {

const int kLexerScript = 3;
const wchar_t kTitle[] = L"Global";
// Indexed by page number, so the order must match the pages array in CreatePages.
const wchar_t* const kPageCaptions[kGlobalPageCount] = {L"Dataset", L"Script", L"ServiceObject", L"DataObject"};
// The toolkit's request for the text of an MDI tab.
const UINT kTabTextMessage = 0x2869;

// Made once by NxdRegisterGlobalTemplate; NxdOpenGlobalWindow returns null until then.
CDocTemplate* g_globalTemplate = nullptr;
// The one open Global window, or null. It is set when a window opens and cleared in the frame's
// OnDestroy and destructor, so it does not outlive the frame.
CGlobalFrame* g_globalFrame = nullptr;

INxdFormWindowHost* Host() { return NxdGetFormWindowHost(); }

// Without shell services the answer is 65001, which is UTF-8.
UINT DefaultCodePage() {
  NxdShellServices* services = GetShellServices();
  return services ? services->GetDefaultCodePage() : 65001;
}

int UndoLimit() { return Host() ? Host()->GetPageOptions().undoMax : 1024; }

void Print(const wchar_t* text) {
  if (Host()) Host()->PrintMessage(text);
}

// Goes through the host when there is one; otherwise a plain message box owned by the main window,
// or by none when there is no main window yet. Returns the button's ID either way.
int Ask(const wchar_t* text, UINT type) {
  return Host() ? Host()->AskUser(text, kTitle, type)
                : ::MessageBoxW(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr, text, kTitle, type);
}

// A null object and an object whose Id cannot be read both give an empty string.
Qz_WString IdOf(Qz_ExprObject* object) {
  Qz_Variant v;
  if (!object || object->GetProperty(L"Id", nullptr, v) != 0) return Qz_WString();
  return v.ToString();
}

// Whether the file's lines end in CR LF (the Start XML keeps its own line
// ends, also inside the script's CDATA).
bool FileUsesCrLf(const wchar_t* path) {
  Qz_Buffer bytes;
  // A file that is missing, unreadable or empty counts as CR LF.
  if (!path || Qz_File::ReadFile(path, bytes) <= 0) return true;
  const std::string text(bytes.GetData(), bytes.GetLength());
  // One CR LF anywhere decides for CR LF, even in a file with mixed ends, and so does a text with
  // no LF at all. LF is chosen when there are LFs and none follows a CR.
  return text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos;
}

// Brings mixed line ends to one kind. With crlf false, "a\r\nb\rc\n" becomes "a\nb\nc\n": the CR
// of a pair is skipped and its LF writes the break, while a lone CR writes one itself. Looking at
// p[i + 1] stays inside the string because of the closing zero.
Qz_WString WithLineEnds(const Qz_WString& text, bool crlf) {
  std::wstring out;
  const wchar_t* p = text.GetString();
  for (size_t i = 0; p[i]; ++i) {
    if (p[i] == L'\r' && p[i + 1] == L'\n') continue;
    if (p[i] == L'\n' || p[i] == L'\r') out += crlf ? L"\r\n" : L"\n";
    else out += p[i];
  }
  return Qz_WString(out.c_str());
}

// A section of the Global part of the Start XML as the save finds it: the
// script a child of ConnectGroup, the others the first of their name.
Qz_DOMElement* GlobalSection(Qz_DOMElement* connect, const wchar_t* tag) {
  if (Qz_DOMElement* e = connect->GetChildElement(tag)) return e;
  // A Script element deeper in the tree is not taken for the global one, so a missing direct child
  // gives null here instead of starting the recursive search.
  if (wcscmp(tag, L"Script") == 0 || !connect->GetChildList()) return nullptr;
  return connect->GetChildList()->FindTagRecurs(tag);
}

// The list holds untyped pointers and the cast is unchecked, so T must be the class the object was
// created with; otherwise the wrong destructor runs.
template <class T>
void FreeAt(Qz_PtrList* list, int i) {
  delete (T*)list->GetItem(i);
  list->Delete(i);
}

}  // namespace

// ---------------------------------------------------------------------------
// Document and template

IMPLEMENT_DYNCREATE(CGlobalDoc, CDocument)
CGlobalDoc::CGlobalDoc() = default;
CGlobalDoc::~CGlobalDoc() = default;

CDocTemplate* NxdRegisterGlobalTemplate(CWinApp* app, UINT resId) {
  // A second call hands back the first template and ignores its resId, so the application holds a
  // single Global template.
  if (g_globalTemplate) return g_globalTemplate;
  g_globalTemplate = new CMultiDocTemplate(resId, RUNTIME_CLASS(CGlobalDoc), RUNTIME_CLASS(CGlobalFrame),
                                           RUNTIME_CLASS(CGlobalView));
  app->AddDocTemplate(g_globalTemplate);
  return g_globalTemplate;
}

CGlobalFrame* NxdGetGlobalFrame() { return g_globalFrame; }

CGlobalFrame* NxdOpenGlobalWindow(ProjectRecord* project) {
  // There is at most one Global window: when it is open it is brought forward, and the project
  // argument is not looked at.
  if (g_globalFrame && g_globalFrame->m_hWnd) {
    g_globalFrame->Activate();
    return g_globalFrame;
  }
  CDocTemplate* tmpl = g_globalTemplate;
  if (!tmpl || !project || !project->m_pGlobal || !project->GetStartXml()) return nullptr;
  CDocument* doc = tmpl->CreateNewDocument();
  if (!doc) return nullptr;
  auto* frame = static_cast<CGlobalFrame*>(tmpl->CreateNewFrame(doc, nullptr));
  if (!frame) {
    // No frame took the document over, so it has to be freed here.
    delete doc;
    return nullptr;
  }
  doc->OnNewDocument();
  CWnd* pane = frame->GetDlgItem(AFX_IDW_PANE_FIRST);
  CGlobalView* view = pane ? DYNAMIC_DOWNCAST(CGlobalView, pane) : nullptr;
  if (!view) {
    frame->DestroyWindow();
    return nullptr;
  }
  // Both calls must come before InitialUpdateFrame. That call leads to the view's OnInitialUpdate,
  // and CreatePages makes nothing while the view has no project.
  frame->AttachView(view);
  view->BindProject(frame, project);
  g_globalFrame = frame;
  tmpl->InitialUpdateFrame(frame, doc, TRUE);
  frame->UpdateTitle();
  return frame;
}

// ---------------------------------------------------------------------------
// Frame

IMPLEMENT_DYNCREATE(CGlobalFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CGlobalFrame, CMDIChildWnd)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(kTabTextMessage, &CGlobalFrame::OnTabText)
END_MESSAGE_MAP()

CGlobalFrame::CGlobalFrame() = default;
// Covers a frame object that goes without its window having passed through OnDestroy.
CGlobalFrame::~CGlobalFrame() {
  if (g_globalFrame == this) g_globalFrame = nullptr;
}

CGlobalView* CGlobalFrame::GetGlobalView() const { return m_pView; }
INxdDocView* CGlobalFrame::GetView() { return m_pView; }

CString CGlobalFrame::BuildCaption() const {
  return m_pView && m_pView->IsModified() ? CString(L"Global *") : CString(kTitle);
}

void CGlobalFrame::UpdateTitle() {
  if (!m_hWnd) return;
  CString text = BuildCaption();
  CString current;
  GetWindowText(current);
  // NotifyModified may call this for every typed character; when the caption is already right
  // nothing is redrawn.
  if (current.Compare(text) == 0) return;
  // The document's title is changed along with the window's, because MFC builds an MDI child's
  // caption from the document title.
  if (CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr) doc->m_strTitle = text;
  SetWindowText(text);
  if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(TRUE);
}

// The tab shows the caption; the text lives in the frame.
LRESULT CGlobalFrame::OnTabText(WPARAM, LPARAM) {
  m_strTabText = BuildCaption();
  // The pointer goes into m_strTabText, not a local string, so it is still valid after the return,
  // until the next request replaces the text.
  return (LRESULT)(LPCWSTR)m_strTabText;
}

// Returns 1 when the window may close and 0 when it must stay open. An unmodified document closes
// without a question.
int CGlobalFrame::ConfirmClose() {
  if (!m_pView || !m_pView->IsModified()) return 1;
  if (CWnd* main = AfxGetMainWnd()) main->SetForegroundWindow();
  CString text;
  text.Format(L"Save changed contents of the form [%s] ?", kTitle);
  const int answer = Ask(text, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return 0;
  // A save that fails or is refused returns 0, so the window stays open and the changes are not
  // lost.
  if (answer == IDYES) return m_pView->SaveGlobal();
  // No: the runtime global holds what the Start XML holds again.
  m_pView->RevertToSaved();
  return 1;
}

void CGlobalFrame::Activate() {
  if (CMDIFrameWnd* main = GetMDIFrame()) main->MDIActivate(this);
  else ActivateFrame();
}

BOOL CGlobalFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
  NxdDocFrameWholeClient(cs);
  return TRUE;
}

BOOL CGlobalFrame::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  // The frame joins the host's list before its view is created. OnDestroy looks at m_bAddedToList
  // to decide whether there is anything to take back.
  NxdDocFrameJoinHost(Host(), this, m_bAddedToList, FALSE);
  return CMDIChildWnd::OnCreateClient(cs, context);
}

void CGlobalFrame::ActivateFrame(int showCommand) {
  CMDIChildWnd::ActivateFrame(NxdDocFrameShowCommand(m_hWnd, showCommand));
}

// The frame's state is cleared where the window goes (OnDestroy), which a
// close that asked first and Close All both reach.
void CGlobalFrame::OnClose() {
  // An open in-place edit of the property bar is applied first.
  if (CBarProperty* bar = m_pView ? m_pView->BoundBar() : nullptr)
    if (!bar->ApplyPendingEdit()) return;
  // Asked after the pending edit has been applied, so that a value still being typed counts as a
  // change and is part of a save.
  if (m_pView && !ConfirmClose()) return;
  CMDIChildWnd::OnClose();
}

void CGlobalFrame::OnDestroy() {
  INxdFormWindowHost* host = Host();
  // The host's edit targets and window list hold this frame's pointer, so it is taken out of both
  // before the frame goes. Clearing the flag keeps that from happening twice.
  if (host && m_bAddedToList) {
    if (NxdEditTargets* targets = host->GetEditTargets())
      if (targets->m_globalFrame == this) targets->SetActiveGlobalFrame(nullptr, nullptr);
    if (NxdDocumentWindows* windows = host->GetDocumentWindows()) windows->RemoveChildFrame(this);
    m_bAddedToList = FALSE;
  }
  // The view still exists at this point, as child windows are destroyed after their parent
  // receives WM_DESTROY. The property bar lets go of the view's objects first, then the hold on
  // the Start XML is given back.
  if (m_pView) {
    m_pView->DetachPropertyBar();
    m_pView->ReleaseHold();
  }
  if (g_globalFrame == this) g_globalFrame = nullptr;
  CMDIChildWnd::OnDestroy();
}

// ---------------------------------------------------------------------------
// The pages' owners

Qz_PtrList* NxdGlobalDatasetOwner::GetDatasetList() {
  Qz_PlatformGlobal* global = m_view->GetRuntimeGlobal();
  return global ? global->GetDatasetList() : nullptr;
}

// Returns null for an empty name or one already used by any global object. The new dataset belongs
// to the global's list, and RemoveDataset is what frees it.
Qz_DatasetComp* NxdGlobalDatasetOwner::CreateDataset(const wchar_t* name) {
  Qz_PlatformGlobal* global = m_view->GetRuntimeGlobal();
  if (!global || !name || !*name || m_view->IsObjectNameTaken(name, nullptr)) return nullptr;
  auto* ds = new Qz_DatasetComp;
  ds->InitObject(global);
  ds->set_Id(nullptr, Qz_Variant(name));
  global->GetDatasetList()->Add(ds);
  return ds;
}

int NxdGlobalDatasetOwner::RemoveDataset(Qz_DatasetComp* dataset) {
  Qz_PtrList* list = GetDatasetList();
  const int i = list ? list->Find(dataset) : -1;
  // A dataset that is not in the list is left alone. After a return of 1 the caller's pointer is
  // dead.
  if (i < 0) return 0;
  FreeAt<Qz_DatasetComp>(list, i);
  return 1;
}

int NxdGlobalDatasetOwner::IsNameTaken(const wchar_t* name, const Qz_DatasetComp* except) {
  return m_view->IsObjectNameTaken(name, except);
}

int NxdGlobalDatasetOwner::CheckDatasetId(const wchar_t* id) {
  return ValidateNameText(id, GetCodePage(), L"component ID", kNameNoDigitFirst | kNameNoSpecial);
}

// Applies the rules of CheckDatasetId with kNameQuiet added; a change to one flag set belongs in
// the other as well.
int NxdGlobalDatasetOwner::IsDatasetIdAllowed(const wchar_t* id) {
  return ValidateNameText(id, GetCodePage(), L"component ID", kNameNoDigitFirst | kNameNoSpecial | kNameQuiet);
}

int NxdGlobalDatasetOwner::CheckColumnId(const wchar_t* id) {
  // The result of this double-byte test is dropped on purpose of the return value: the second call
  // alone decides whether the ID is accepted.
  ValidateNameText(id, GetCodePage(), nullptr, kNameNoDoubleByte);
  return ValidateNameText(id, GetCodePage(), L"column ID", kNameNoDigitFirst | kNameNoSpecial);
}

void NxdGlobalDatasetOwner::PrintMessage(const wchar_t* text) { Print(text); }
void NxdGlobalDatasetOwner::NotifyModified() { m_view->NotifyModified(); }
UINT NxdGlobalDatasetOwner::GetCodePage() {
  return m_view->GetProject() ? m_view->GetProject()->GetCodePage() : DefaultCodePage();
}
UINT NxdGlobalDatasetOwner::GetDefaultCodePage() { return DefaultCodePage(); }
int NxdGlobalDatasetOwner::GetUndoLimit() { return UndoLimit(); }

// The project's folder and "<project>_global_ds".
void NxdGlobalDatasetOwner::GetExportPlace(Qz_WString& folder, Qz_WString& name) {
  // Both are emptied first, so without a project the caller gets empty strings and not its old
  // values.
  folder.Empty();
  name.Empty();
  ProjectRecord* project = m_view->GetProject();
  if (!project) return;
  folder = (LPCWSTR)project->m_strFolder;
  name = (LPCWSTR)project->m_strName;
  name += L"_global_ds";
}

Qz_PtrList* NxdGlobalObjectOwner::GetObjectList(int kind) {
  Qz_PlatformGlobal* global = m_view->GetRuntimeGlobal();
  if (!global) return nullptr;
  // Every kind other than kPageDataObjects is treated as service objects, here and in CreateObject
  // and RemoveObject.
  return kind == kPageDataObjects ? global->GetDataObjectList() : global->GetWebSvcObjectList();
}

// Unlike CreateDataset this does not test whether the name is taken; IsNameTaken answers that
// separately. The object is initialised with the global before it gets its Id, and then belongs to
// the list of its kind.
Qz_ExprObject* NxdGlobalObjectOwner::CreateObject(int kind, const wchar_t* name) {
  Qz_PlatformGlobal* global = m_view->GetRuntimeGlobal();
  if (!global || !name || !*name) return nullptr;
  Qz_ExprObject* object = nullptr;
  if (kind == kPageDataObjects) {
    auto* o = new Qz_DataObject;
    o->InitObject(global);
    object = o;
  } else {
    auto* o = new Qz_WebSvcObject;
    o->InitObject(global);
    object = o;
  }
  object->SetProperty(L"Id", nullptr, Qz_Variant(name));
  GetObjectList(kind)->Add(object);
  return object;
}

int NxdGlobalObjectOwner::RemoveObject(int kind, Qz_ExprObject* object) {
  Qz_PtrList* list = GetObjectList(kind);
  const int i = list ? list->Find(object) : -1;
  if (i < 0) return 0;
  // The kind picks the class to delete, so it must be the kind the object was created with.
  if (kind == kPageDataObjects) FreeAt<Qz_DataObject>(list, i);
  else FreeAt<Qz_WebSvcObject>(list, i);
  return 1;
}

int NxdGlobalObjectOwner::IsNameTaken(const wchar_t* name, const Qz_ExprObject* except) {
  return m_view->IsObjectNameTaken(name, except);
}

int NxdGlobalObjectOwner::CheckObjectId(const wchar_t* id) {
  // The code page comes from the dataset owner, so object and dataset names are checked against
  // the same project code page.
  return ValidateNameText(id, m_view->m_datasetOwner.GetCodePage(), L"part of ID", kNameNoDigitFirst | kNameNoSpecial);
}

void NxdGlobalObjectOwner::PrintMessage(const wchar_t* text) { Print(text); }
void NxdGlobalObjectOwner::NotifyModified() { m_view->NotifyModified(); }
UINT NxdGlobalObjectOwner::GetDefaultCodePage() { return DefaultCodePage(); }
int NxdGlobalObjectOwner::GetUndoLimit() { return UndoLimit(); }

// ---------------------------------------------------------------------------
// View

void CNxdGlobalTabs::OnSelChange() {
  // The base class switches the tab first; the view is then told the index that is current after
  // the switch.
  CXTTabCtrl::OnSelChange();
  if (m_pView) m_pView->OnPageChanged(GetCurSel());
}

IMPLEMENT_DYNCREATE(CGlobalView, CNxdFormView)

BEGIN_MESSAGE_MAP(CGlobalView, CNxdFormView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CGlobalView::CGlobalView() { m_tabs.m_pView = this; }
// Gives the hold back when the window was never destroyed through the frame; after a normal close
// this does nothing.
CGlobalView::~CGlobalView() { ReleaseHold(); }

// Keeps plain pointers. The project has to outlive the view's hold, because ReleaseHold calls into
// it, even from the destructor.
void CGlobalView::BindProject(CGlobalFrame* frame, ProjectRecord* project) {
  m_pFrame = frame;
  m_pProject = project;
}

// Null until BindProject has run with a project; the callers test for it.
Qz_PlatformGlobal* CGlobalView::GetRuntimeGlobal() const { return m_pProject ? m_pProject->m_pGlobal : nullptr; }

CString CGlobalView::GetFilePath() { return m_pProject ? m_pProject->m_strStartXml : CString(); }

int CGlobalView::OnCreate(LPCREATESTRUCT cs) {
  if (CNxdFormView::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  // The 100 by 100 size is a start value: OnSize and CreatePages fit the tabs to the client area.
  // Returning -1 makes the creation of the window fail.
  if (!m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TCS_TABS, CRect(0, 0, 100, 100),
                     this, NXD_IDC_GLOBAL_TABS))
    return -1;
  m_tabs.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  RegisterDropTarget();
  return 0;
}

void CGlobalView::CreatePages() {
  // Pages are made once, and not before a project is bound, since the script pane takes its code
  // page and line ends from it.
  if (m_bPagesMade || !m_pProject) return;
  m_bPagesMade = TRUE;
  m_tabs.SetPadding(CSize(6, 3));
  m_datasetPage.CreateEditor(this, &m_datasetOwner);
  // Adding the page count before the remainder keeps a step back from going negative. With four
  // pages, step -1 from page 0 gives (0 - 1 + 4) % 4 = 3, and step 1 from page 3 gives 8 % 4 = 0.
  m_datasetPage.SetPageSwitcher([this](int step) { SetPage((m_nCurrentPage + step + kGlobalPageCount) % kGlobalPageCount); });
  m_datasetPage.SetFocusHandlers(
      [](INxdDataGrid* grid) {
        if (NxdEditTargets* targets = Host() ? Host()->GetEditTargets() : nullptr) targets->SetActiveGrid(grid);
      },
      [](HWND list) {
        if (NxdEditTargets* targets = Host() ? Host()->GetEditTargets() : nullptr) targets->SetActiveList(list);
      });
  // Without a host the pages get the default values of NxdPageOptions.
  const NxdPageOptions o = Host() ? Host()->GetPageOptions() : NxdPageOptions();
  // The map editor offers the designer's web services and the project's
  // global data objects; Contents goes to the property bar's editor.
  m_datasetPage.SetXPathSources([] { return Host() ? Host()->GetWebServiceList() : nullptr; },
                                [this] {
                                  std::vector<NxdXPathDataObject> objects;
                                  // The list is read each time the handler is called, so data
                                  // objects added or removed after the pages were made are taken
                                  // into account.
                                  Qz_PlatformGlobal* global = GetRuntimeGlobal();
                                  Qz_PtrList* list = global ? global->GetDataObjectList() : nullptr;
                                  for (int i = 0; list && i < list->Count(); ++i)
                                    if (auto* o = (Qz_DataObject*)list->GetItem(i))
                                      objects.push_back({o->GetID().GetString(), o->GetContents().GetString()});
                                  return objects;
                                });
  m_datasetPage.SetContentsEditor([this](Qz_NxdCompItem* entry, Qz_WString& text) {
    CBarProperty* bar = BoundBar();
    // 0 is returned when no property bar is bound or there is no entry to edit.
    return bar && entry ? bar->EditContents(entry, text) : 0;
  });
  m_datasetPage.SetListOptions(o.viewDatasetBig, o.sortDatasetByOrder);
  m_datasetPage.ReloadDatasets();
  m_scriptPane.Create(L"script", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 10, 10), this, NXD_IDC_GLOBAL_SCRIPT);
  m_scriptPane.Init(0);
  // GotoFunction later asks the pane for its code page to turn character counts into byte
  // positions.
  m_scriptPane.SetCodePage((int)m_pProject->GetCodePage());
  m_scriptPane.SetKeyWords((LONG_PTR)NxdScriptPaneKeywords());
  m_scriptPane.SetLexer(kLexerScript);
  ApplyScriptEditorStyle(m_scriptPane);
  // The pane leaves its popup to the view.
  m_scriptPane.Send(2371 /*SCI_USEPOPUP*/, 0);
  // New lines end as the Start XML's do (SC_EOL_CRLF 0, SC_EOL_LF 2).
  m_scriptPane.Send(2031 /*SCI_SETEOLMODE*/, FileUsesCrLf(m_pProject->m_strStartXml) ? 0 : 2);
  // The two object pages share one owner; the kind given here is what leads the owner to the right
  // list.
  m_servicePage.CreatePage(this, &m_objectOwner, kPageServiceObjects);
  m_dataObjectPage.CreatePage(this, &m_objectOwner, kPageDataObjects);
  NxdApplyObjectListOptions(m_servicePage, o.viewServiceBig, o.sortServiceByOrder);
  NxdApplyObjectListOptions(m_dataObjectPage, o.viewDataObjectBig, o.sortDataObjectByOrder);
  // There is no source page in the Global document.
  m_servicePage.EnableViewSource(FALSE);
  m_dataObjectPage.EnableViewSource(FALSE);
  // The property bar follows the pages' selection.
  m_datasetPage.SetShownHandler([this] { ShowDatasetSelection(); });
  m_servicePage.SetShownHandler([this] { ShowObjectSelection(m_servicePage); });
  m_dataObjectPage.SetShownHandler([this] { ShowObjectSelection(m_dataObjectPage); });
  // Tab index and page number are the same thing to SetPage, so this order must follow the
  // kGlobalPage numbers as well as the captions.
  CWnd* pages[kGlobalPageCount] = {&m_datasetPage, &m_scriptPane, &m_servicePage, &m_dataObjectPage};
  for (int i = 0; i < kGlobalPageCount; ++i) m_tabs.AddControl(kPageCaptions[i], pages[i]);
  CRect rc;
  GetClientRect(&rc);
  // The view may have got its size before the pages existed, so the layout is done once more now
  // that they are in the tabs.
  m_tabs.MoveWindow(rc);
  m_tabs.RecalcLayout();
}

void CGlobalView::OnInitialUpdate() {
  CNxdFormView::OnInitialUpdate();
  // While this is set, OnPageChanged just records the page number. Focus, edit targets and the
  // property bar stay untouched until the script, the hold and the read-only state are in place.
  m_bInitialising = TRUE;
  // The markers of the script are kept under the Start XML's path.
  if (m_pProject) m_strFilePath = m_pProject->m_strStartXml;
  CreatePages();
  // Needs the pane from CreatePages and the path set above, because loading the script also
  // restores its markers.
  LoadScript();
  SetPage(kGlobalPageScript);
  m_bInitialising = FALSE;
  // The view's own hold on the Start XML; a file another designer holds
  // (or source control keeps) makes the view read-only.
  if (m_pProject && !m_bHeld) {
    const int hold = m_pProject->LockStartXml();
    // Set whatever LockStartXml returned, so a lock call that ended in read-only is matched by an
    // unlock too.
    m_bHeld = TRUE;
    SetReadOnly(hold != 0);
  }
  if (m_pFrame) m_pFrame->UpdateTitle();
  BindPropertyBar();
  ShowCurrentPage();
}

void CGlobalView::ReleaseHold() {
  // The flag makes repeated calls harmless: the frame's OnDestroy and the view's destructor both
  // come here, and the unlock runs once.
  if (m_bHeld && m_pProject) m_pProject->UnlockStartXml();
  m_bHeld = FALSE;
}

void CGlobalView::LoadScript() {
  Qz_PlatformGlobal* global = GetRuntimeGlobal();
  if (!m_scriptPane.m_hWnd) return;
  // Scintilla ignores a text change while the pane is read-only, so the state is lifted for the
  // load and put back after it.
  const BOOL readOnly = m_scriptPane.GetReadOnly();
  if (readOnly) m_scriptPane.SetReadOnly(FALSE);
  m_scriptPane.SetText(global ? global->GetGlobalScript().GetString() : L"");
  if (readOnly) m_scriptPane.SetReadOnly(TRUE);
  // Without this the first Undo would take away the loaded script. The save point after it makes
  // the pane count as unmodified.
  m_scriptPane.ClearUndoBuffer();
  m_scriptPane.SetSavePoint();
  m_scriptPane.SetSel(0, 0);
  // The bookmarks and breakpoints the project keeps for the script.
  RestoreMarkers(m_pProject);
}

Qz_WString CGlobalView::ScriptText() {
  CString text;
  // The text as it stands in the pane, including unsaved changes; empty before the pane exists.
  if (m_scriptPane.m_hWnd) m_scriptPane.GetText(text);
  return Qz_WString((LPCWSTR)text);
}

void CGlobalView::OnSize(UINT type, int cx, int cy) {
  CNxdFormView::OnSize(type, cx, cy);
  // The first WM_SIZE can arrive before OnCreate has made the tabs.
  if (!m_tabs.m_hWnd) return;
  m_tabs.MoveWindow(0, 0, cx, cy);
  m_tabs.RecalcLayout();
}

// The tab control fills the whole client area, so erasing behind it would just flicker.
BOOL CGlobalView::OnEraseBkgnd(CDC*) { return TRUE; }

// The view has nothing to type into itself, so the focus moves on to the page that is showing.
void CGlobalView::OnSetFocus(CWnd*) {
  if (CWnd* page = m_tabs.m_hWnd ? m_tabs.GetActiveView() : nullptr)
    if (page->m_hWnd) page->SetFocus();
}

void CGlobalView::SetPage(int page) {
  if (page < 0 || page >= kGlobalPageCount || !m_tabs.m_hWnd) return;
  if (m_tabs.GetCurSel() != page) m_tabs.SetActiveView(page);
  // Called directly as well, because choosing the page that is already current brings no selection
  // change from the tabs.
  OnPageChanged(page);
}

void CGlobalView::OnPageChanged(int page) {
  // Recorded even during initialisation, since OnInitialUpdate shows the current page at its end.
  m_nCurrentPage = page;
  if (m_bInitialising) return;
  if (page == kGlobalPageScript && m_scriptPane.m_hWnd) {
    m_scriptPane.SetFocus();
    m_scriptPane.Send(2169 /*SCI_SCROLLCARET*/, 0);
  }
  if (Host() && Host()->GetEditTargets() && m_pFrame)
    Host()->GetEditTargets()->SetActiveGlobalFrame(m_pFrame, this);
  ShowCurrentPage();
}

BOOL CGlobalView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = (NMHDR*)lParam;
  // Both the control ID and the window handle must match, so a notification from another window
  // with the same ID is not taken for the script's.
  if (hdr && hdr->idFrom == NXD_IDC_GLOBAL_SCRIPT && m_scriptPane.m_hWnd && hdr->hwndFrom == m_scriptPane.m_hWnd) {
    // The pane sees the notification first. Besides the text change, the codes tested below are
    // the save point being reached (2002) and left (2003), so undoing back to the saved text also
    // takes the star off the caption.
    const BOOL handled = m_scriptPane.NotifyProc((UINT)wParam, lParam, result);
    // A change of the script pane's text (SCN_MODIFIED) updates the caption.
    if (hdr->code == 2008 || hdr->code == 2002 || hdr->code == 2003) NotifyModified();
    if (handled) return TRUE;
  }
  return CNxdFormView::OnNotify(wParam, lParam, result);
}

// No modified flag is stored: the frame asks IsModified anew, so the star can go as well as come.
void CGlobalView::NotifyModified() {
  if (m_pFrame) m_pFrame->UpdateTitle();
}

BOOL CGlobalView::IsModified() {
  return m_datasetPage.IsModified() || m_servicePage.IsModified() || m_dataObjectPage.IsModified() ||
         (m_scriptPane.m_hWnd && m_scriptPane.IsModified());
}

void CGlobalView::RefreshTitle() { NotifyModified(); }

// Datasets, data objects and service objects share one set of names, compared without regard to
// case: with a dataset "Main", a data object "MAIN" is refused. The except object is matched by
// address, so an object being renamed does not clash with itself.
int CGlobalView::IsObjectNameTaken(const wchar_t* name, const void* except) {
  Qz_PlatformGlobal* global = GetRuntimeGlobal();
  if (!global || !name) return 0;
  for (Qz_PtrList* list : {global->GetDatasetList(), global->GetDataObjectList(), global->GetWebSvcObjectList()})
    for (int i = 0; i < list->Count(); ++i) {
      auto* object = (Qz_ExprObject*)list->GetItem(i);
      if (object != except && IdOf(object).CompareNoCase(name) == 0) return 1;
    }
  return 0;
}

void CGlobalView::SetReadOnly(BOOL readOnly) {
  // SaveGlobal and AddFunction test this flag themselves, apart from the pages' own read-only
  // state.
  m_bReadOnly = readOnly;
  SetReadOnlyState(readOnly);
  m_datasetPage.SetEditorReadOnly(readOnly);
  m_servicePage.SetPageReadOnly(readOnly);
  m_dataObjectPage.SetPageReadOnly(readOnly);
  if (CBarProperty* bar = BoundBar()) bar->SetReadOnly(readOnly);
  if (Host()) Host()->SetStatusText(readOnly ? L"Read only" : L"");
}

// Moves the saved state of the pages and the script to the present one, so IsModified turns false.
// SaveGlobal calls it after the file has been written and not before.
void CGlobalView::MarkAllSaved() {
  m_datasetPage.MarkSaved();
  m_servicePage.MarkSaved();
  m_dataObjectPage.MarkSaved();
  if (m_scriptPane.m_hWnd) m_scriptPane.SetSavePoint();
}

// Returns 1 when the file was written, 0 otherwise. Checks come first, then the sections are
// copied, changed in the tree and written; a failure in the last two steps puts the copies back.
int CGlobalView::SaveGlobal() {
  // A read-only document returns 0 without a message.
  if (m_bReadOnly || !m_pProject) return 0;
  Qz_PlatformGlobal* global = GetRuntimeGlobal();
  Qz_XmlDOM* startXml = m_pProject->GetStartXml();
  Qz_DOMElement* connect = startXml ? startXml->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (!global || !connect) {
    Ask(L"The Global document cannot be saved: the Start XML has no ConnectGroup.", MB_OK | MB_ICONERROR);
    return 0;
  }
  // A cell still open in the grid is finished first, so its value takes part in the check and in
  // the write.
  m_datasetPage.EndGridEditing();
  Qz_WString message;
  if (!m_datasetPage.ValidateColumnIds(message)) {
    // The dataset page is brought up before the message, so the user sees the page with the faulty
    // column.
    SetPage(kGlobalPageDataset);
    Ask(NxdInvalidColumnText(message.GetString()), MB_OK | MB_ICONERROR);
    return 0;
  }
  // Bindings to functions the script lacks are cleared for the write and
  // put back when it fails.
  std::vector<ClearedBinding> cleared;
  // Compared with the script as it is in the pane, so a function typed since the last save counts
  // as known.
  if (Host() && Host()->IsCheckEventHandlers()) ClearUnknownHandlers(ScriptText(), cleared);
  // The four sections are kept to be put back when the write fails; the
  // rest of the document is not touched (the groups, the explorer and the
  // runtime global point into it).
  const wchar_t* const sections[] = {L"Script", L"DataObjects", L"ServiceObjects", L"Datasets"};
  Qz_DOMElement* places[4];
  std::vector<Qz_DOMElement> kept(4);
  for (int i = 0; i < 4; ++i) {
    // A null place means the section did not exist before the save. On failure that tells a
    // section to be restored from one to be removed.
    places[i] = GlobalSection(connect, sections[i]);
    if (places[i]) kept[i] = *places[i];
  }
  // Done before the write, while the file on disk still shows which line ends it uses.
  global->SetGlobalScript(WithLineEnds(ScriptText(), FileUsesCrLf(m_pProject->m_strStartXml)));
  // The file is not touched when the sections could not be built, as the second call is then
  // skipped.
  if (!global->SaveGlobalSection(connect) || !m_pProject->SaveStartXmlHolding(&m_bHeld)) {
    for (int i = 0; i < 4; ++i) {
      // The old content goes back into the same element, so pointers to it elsewhere stay valid.
      // An element that was not there before is taken out again.
      if (places[i]) places[i]->Set(kept[i]);
      else if (Qz_DOMElement* added = GlobalSection(connect, sections[i])) connect->RemoveChild(added);
    }
    RestoreHandlers(cleared);
    Ask(L"The Global document could not be written to the Start XML file.", MB_OK | MB_ICONERROR);
    return 0;
  }
  // After a good write the cleared bindings stay cleared, and the user is told which ones.
  ReportClearedHandlers(cleared);
  m_pProject->UpdateStartXmlTime();
  MarkAllSaved();
  NotifyModified();
  SaveMarkers(m_pProject);
  if (Host()) Host()->RefillGlobalTree();
  return 1;
}

// Reads the Start XML tree in memory, not the file. That tree holds the last saved state, because
// edits stay out of it until SaveGlobal and a failed save puts its sections back.
void CGlobalView::RevertToSaved() {
  Qz_PlatformGlobal* global = GetRuntimeGlobal();
  Qz_XmlDOM* startXml = m_pProject ? m_pProject->GetStartXml() : nullptr;
  Qz_DOMElement* connect = startXml ? startXml->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (!global || !connect) return;
  // The pages (and the property bar) let go of the objects before the
  // global frees them.
  if (CBarProperty* bar = BoundBar()) bar->Clear(0);
  // Undo steps recorded for the old datasets are dropped before those objects are freed.
  m_datasetPage.GetModel()->ClearUndo();
  global->SetGlobalSection(connect);
  // From here on the pages still show the old lists until each has been reloaded from the new
  // objects.
  m_datasetPage.ReloadDatasets();
  m_servicePage.GetModel()->ReloadList();
  m_servicePage.GetModel()->ClearUndo();
  m_servicePage.ShowList();
  m_dataObjectPage.GetModel()->ReloadList();
  m_dataObjectPage.GetModel()->ClearUndo();
  m_dataObjectPage.ShowList();
  // Also sets the save point, so the discarded script no longer counts as a change.
  LoadScript();
  if (Host()) Host()->RefillGlobalTree();
}

int CGlobalView::GotoFunction(const wchar_t* name) {
  if (!name || !*name || !m_scriptPane.m_hWnd) return 0;
  const std::wstring text = (LPCWSTR)ScriptText();
  // The search is for exactly "function", one space and the name, with case respected.
  const std::wstring head = std::wstring(L"function ") + name;
  for (size_t at = text.find(head); at != std::wstring::npos; at = text.find(head, at + 1)) {
    const size_t end = at + head.size();
    const wchar_t next = end < text.size() ? text[end] : L' ';
    // The name must end here. Looking for "Init", the text "function InitPage" is passed over
    // because "P" follows, while "function Init(" is accepted.
    if (iswalnum(next) || next == L'_') continue;
    SetPage(kGlobalPageScript);
    // The caret on the first word of the body (just after "{" when it is blank).
    size_t brace = text.find(L'{', end);
    // When no brace follows, the search for the first word starts right after the name.
    size_t caret = brace == std::wstring::npos ? end : brace + 1;
    size_t word = text.find_first_not_of(L" \t\r\n", caret);
    if (word != std::wstring::npos && text[word] != L'}') caret = word;
    // Scintilla positions are bytes of the pane's code page.
    CString before(text.substr(0, caret).c_str());
    const int cp = (int)m_scriptPane.Send(2137 /*SCI_GETCODEPAGE*/, 0);
    // Counts the bytes before the caret without converting anything. Under UTF-8 an "é" is one
    // wide character but two bytes, so with one ahead of the caret the position is one more than
    // the character count. A code page of 0 is measured as the system's ANSI one.
    const long pos = ::WideCharToMultiByte(cp ? cp : CP_ACP, 0, before, before.GetLength(), nullptr, 0, nullptr, nullptr);
    m_scriptPane.SetSel(pos, pos);
    m_scriptPane.Send(2169 /*SCI_SCROLLCARET*/, 0);
    return 1;
  }
  return 0;
}

void CGlobalView::AddFunction(const wchar_t* name) {
  if (!name || !*name || !m_scriptPane.m_hWnd || m_bReadOnly) return;
  CString text = (LPCWSTR)ScriptText();
  CString add;
  // The body is blank, so GotoFunction finds "}" as the first word and leaves the caret just after
  // "{".
  add.Format(L"\r\nfunction %s\r\n{\r\n\t\r\n}\r\n", name);
  m_scriptPane.SetText(text + add);
  GotoFunction(name);
  NotifyModified();
}

// The kinds come in pairs, a group and an item in it: 3 and 4 datasets, 7 and 10 the script, 47
// and 48 data objects, 49 and 50 service objects. A group just opens its page; an item also uses
// text to find its entry. Other kinds do nothing.
void CGlobalView::ShowTreeItem(int kind, const wchar_t* text) {
  switch (kind) {
    case 3:
    case 4:
      SetPage(kGlobalPageDataset);
      if (kind == 4) m_datasetPage.SelectDataset(text);
      break;
    case 7:
    case 10:
      SetPage(kGlobalPageScript);
      if (kind == 10) GotoFunction(text);
      break;
    case 47:
    case 48:
      SetPage(kGlobalPageDataObject);
      if (kind == 48) m_dataObjectPage.SelectObjectByName(text);
      break;
    case 49:
    case 50:
      SetPage(kGlobalPageService);
      if (kind == 50) m_servicePage.SelectObjectByName(text);
      break;
    default: break;
  }
}

BOOL CGlobalView::CanCopy() {
  CWnd* focus = CWnd::GetFocus();
  // The list itself must have the focus, so a copy while typing in another control is not taken
  // for a copy of objects. The script page gets FALSE from this function.
  if (m_nCurrentPage == kGlobalPageService) return focus == &m_servicePage.GetList() && m_servicePage.GetModel()->GetSelectedCount() > 0;
  if (m_nCurrentPage == kGlobalPageDataObject)
    return focus == &m_dataObjectPage.GetList() && m_dataObjectPage.GetModel()->GetSelectedCount() > 0;
  return m_nCurrentPage == kGlobalPageDataset;
}

BOOL CGlobalView::CanPaste() {
  auto has = [](const wchar_t* format) {
    // Registering a name that already exists returns the existing number, so this serves as a
    // lookup of the format.
    UINT id = ::RegisterClipboardFormatW(format);
    return id && ::IsClipboardFormatAvailable(id);
  };
  switch (m_nCurrentPage) {
    case kGlobalPageService: return has(L"_Nxd_Copy_Clip_WebSvcObject_");
    case kGlobalPageDataObject: return has(L"_Nxd_Copy_Clip_DataObject_");
    case kGlobalPageDataset:
      return has(L"_Nxd_Copy_Clip_Dataset_") || has(L"_Nxd_Copy_Clip_Const_") || has(L"_Nxd_Copy_Clip_Column_") ||
             has(L"_Nxd_Copy_Clip_Row_");
    default: return FALSE;
  }
}

BOOL CGlobalView::CanSelectAll() {
  switch (m_nCurrentPage) {
    case kGlobalPageService: return m_servicePage.GetModel()->GetCount() > 0;
    case kGlobalPageDataObject: return m_dataObjectPage.GetModel()->GetCount() > 0;
    case kGlobalPageDataset: return TRUE;
    default: return FALSE;
  }
}

void CGlobalView::MarkDebugLine(int line) {
  // Negative line numbers are ignored.
  if (m_scriptPane.m_hWnd && line >= 0) m_scriptPane.MarkAsDebugLine(line, true);
}

// Affects the service and data object lists; the dataset page gets its options in CreatePages.
void CGlobalView::SetObjectListDisplay(BOOL bigIcons, BOOL byOrder) {
  for (CNxdObjectPage* page : {&m_servicePage, &m_dataObjectPage}) {
    if (bigIcons) page->ViewBigIcon();
    else page->ViewSmallIcon();
    if (byOrder) page->SortByOrder();
    else page->SortByName();
  }
}

// ---------------------------------------------------------------------------
// The script page's editor services

BOOL CGlobalView::PreTranslateMessage(MSG* msg) {
  // On the other pages the message skips CNxdFormView's handling and goes straight to CView.
  if (m_nCurrentPage != kGlobalPageScript) return CView::PreTranslateMessage(msg);
  // A click on a declaration line shows its description.
  const BOOL toScript = m_scriptPane.m_hWnd && msg->hwnd == m_scriptPane.m_hWnd;
  if (msg->message == WM_LBUTTONUP && toScript && m_scriptPane.IsWindowVisible()) ShowFunctionDescriptionTip();
  if (CNxdFormView::PreTranslateMessage(msg)) return TRUE;
  // Reached when the base class did not take the message, so a key it handled does not also
  // trigger completion.
  if (toScript && PreTranslateCompletionTriggers(msg)) return TRUE;
  return FALSE;
}

const Qz_Script* CGlobalView::GetDocumentScript() {
  // Parsed anew at each call, so the result follows the pane's text. The pointer is to a member:
  // it stays good as long as the view, but its content changes with the next call.
  ReparseScript();
  return &m_parsedScript;
}

void CGlobalView::GetCompletionScripts(std::vector<const Qz_Script*>& scripts) {
  scripts.push_back(GetDocumentScript());
}

void CGlobalView::OnContextMenu(CWnd*, CPoint point) {
  if (m_nCurrentPage == kGlobalPageDataset || m_nCurrentPage < 0) return;
  // A menu opened from the keyboard comes with -1, -1; the mouse position is used instead.
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  const BOOL function = m_nCurrentPage == kGlobalPageScript && NxdCaretOnFunctionLine(m_scriptPane);
  // The commands go to the main frame, which hands them to the focused pane.
  HWND owner = Host() && Host()->GetMainWindow() ? Host()->GetMainWindow() : m_hWnd;
  CMenu popup;
  popup.Attach(NxdMakeEditorPopup(function));
  CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(nullptr);
  if (bar && bar->LoadMenu(&popup)) bar->Popup(point.x, point.y, CWnd::FromHandle(owner), TPM_RIGHTBUTTON);
  // Drops the reference that CreatePopupBar gave. The menu attached above is destroyed separately,
  // after the bar has loaded from it.
  if (bar) bar->InternalRelease();
  popup.DestroyMenu();
}
