/*
 * Runs a form window's view: six tabbed pages (design canvas, datasets, XML source, script,
 * service objects, data objects) over one form item. OnInitialUpdate builds the pages and OpenForm
 * fills them from the live form that m_design holds; after that OnPageChanged and ActivatePage
 * carry out page switches. An edited XML source is checked and then applied by rebuilding the live
 * form, so holders of object entries must let go before the list is emptied. The main frame's
 * services and the shared property bar are reached through one global host pointer, which may be
 * null. The two owner classes at the end let the dataset and object pages create, remove and
 * name-check things in the same live form.
 */
#include "NxdChildView.h"

#include "NxdXPathMapDlg.h"
#include "NxdCrosstabModel.h"

#include "NxdBarProperty.h"
#include "NxdChildFrm.h"
#include "NxdEditRouting.h"
#include "NxdFormWindowHost.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include "NxdTreeView.h"

#include <qz/QzProject.h>

namespace {

// One host for all form windows, not owned here. It is null until NxdSetFormWindowHost is called,
// so each use tests it first and falls back to a plain default or does nothing.
INxdFormWindowHost* g_formWindowHost = nullptr;

// Indexed by page number: the order must match the kFormPage constants and the pages array in
// CreatePages, because the tab index is used directly as the page number.
const wchar_t* const kPageCaptions[kFormPageCount] = {L"Design",  L"Dataset",       L"Design Source",
                                                      L"Script",  L"ServiceObject", L"DataObject"};

const int kLexerXml = 5;
const int kLexerScript = 3;
const int SCN_MODIFIED_CODE = 2008;

// What OK leads to depends on the caller of ValidateXmlSource: with leaving set the bad text stays
// in the pane and the caller goes on, otherwise the pane is rebuilt from the form.
const wchar_t kInvalidSource[] =
    L"An error occurred while appling the Design source.\r\nIf you press the 'OK' button, you can lose your "
    L"changes.\r\nWould you like to continue? \r\n";

// Removes the first child of element named tag (any case), 1 when one went.
int RemoveChildNamed(Qz_DOMElement* element, const wchar_t* tag) {
  // Only direct children are looked at, not deeper levels. The loop ends with the first removal,
  // so it never goes on over shifted indexes; a second child of the same tag would stay.
  if (!element) return 0;
  for (int i = 0; i < element->GetChildElementCount(); ++i) {
    Qz_DOMElement* child = element->GetChildElement(i);
    if (child && child->GetTag().CompareNoCase(tag) == 0) {
      element->RemoveChild(i);
      return 1;
    }
  }
  return 0;
}

}  // namespace

void NxdSetFormWindowHost(INxdFormWindowHost* host) { g_formWindowHost = host; }
INxdFormWindowHost* NxdGetFormWindowHost() { return g_formWindowHost; }

// On FALSE, without a host or a current project, both output arguments keep the values the caller
// gave them.
BOOL CChildView::GetDomainProject(Qz_WString& startXml, UINT& codePage) {
  ProjectRecord* project = g_formWindowHost ? g_formWindowHost->GetCurrentProject() : nullptr;
  if (!project) return FALSE;
  startXml = (LPCWSTR)project->m_strStartXml;
  codePage = project->GetCodePage();
  return TRUE;
}

void CNxdPageTabs::OnSelChange() {
  if (m_pView) m_pView->OnPageChanged(GetCurSel());
}

IMPLEMENT_DYNCREATE(CChildView, CNxdFormView)

BEGIN_MESSAGE_MAP(CChildView, CNxdFormView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
  // The view's commands (NxdChildViewCommands.cpp).
  ON_COMMAND(32032, &CChildView::OnQuickView)
  ON_COMMAND(32098, &CChildView::OnDebugForm)
  ON_COMMAND_RANGE(55000, 55999, &CChildView::OnToolboxCommand)
  ON_COMMAND_RANGE(56000, 56999, &CChildView::OnVerbCommand)
  ON_COMMAND_RANGE(54000, 54999, &CChildView::OnGotoEvent)
  ON_COMMAND(32117, &CChildView::OnActiveScript)
  ON_COMMAND(32160, &CChildView::OnFitToImage)
  ON_UPDATE_COMMAND_UI(32160, &CChildView::OnUpdateFitToImage)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CChildView::CChildView() { m_tabs.m_pView = this; }

// The completion list goes first: its leading entries belong to m_objects and must be unlinked
// while they still exist.
CChildView::~CChildView() {
  ClearCompletionObjects();
  m_objects.RemoveAll();
}

// Makes outside holders let go before the object list is emptied. The edit targets are reset only
// while they still point to this view, so a window that became active in the meantime keeps its
// own.
void CChildView::Teardown() {
  if (INxdFormWindowHost* host = g_formWindowHost)
    if (NxdEditTargets* targets = host->GetEditTargets())
      if (targets->m_formView == this) targets->SetActiveFormFrame(nullptr, nullptr);
  // The bar holds the list's entries: it lets go of them first (also while
  // every window closes, so that it never shows a closed form).
  DetachPropertyBar();
  m_design.ClearSelection();
  ClearCompletionObjects();
  m_objects.RemoveAll();
}

// ---------------------------------------------------------------------------
// Binding, pages, opening

void CChildView::BindFormItem(CChildFrame* frame, ProjectGroupItem* group, ProjectFormItem* item) {
  // Only stores the links and copies the paths; loading waits for OpenForm. m_pItem must be set
  // before TakeScriptKind reads it, and the options must be taken before CreatePages passes them
  // to the lists. With a null item the two paths keep their old values.
  m_pFrame = frame;
  m_pGroup = group;
  m_pItem = item;
  m_design.SetOwnerView(this);
  m_design.SetFormItem(item);
  if (item) {
    m_strFilePath = item->m_strPath;
    m_strScriptPath = item->m_strScriptPath;
  }
  TakeScriptKind();
  if (g_formWindowHost) m_options = g_formWindowHost->GetPageOptions();
}

void CChildView::TakeScriptKind() {
  // 1: the script is embedded in the form file; 2: it is a file of its own,
  // whose path keys the view's breakpoints.
  const BOOL separate = m_pItem && !m_pItem->m_bScriptEmbedded;
  // Example: an item with m_bScriptEmbedded FALSE gives kind 2 and the script's path. An embedded
  // script, or no item at all, gives kind 1 and an empty path.
  m_nViewKind = separate ? 2 : 1;
  m_strScriptFilePath = separate ? m_pItem->m_strScriptPath : CString();
}

// Makes only the tab control; the pages follow in CreatePages, since they need the bound item's
// code page and options. The 100 by 100 rectangle is provisional, LayoutPages fits the control to
// the client area. Returning -1 makes the window's creation fail.
int CChildView::OnCreate(LPCREATESTRUCT cs) {
  if (CNxdFormView::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TCS_TABS, CRect(0, 0, 100, 100),
                     this, NXD_IDC_PAGE_TABS))
    return -1;
  m_tabs.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  RegisterDropTarget();
  return 0;
}

// Works out the canvas size from the largest window size the system allows, at least 1024 by 768,
// and from the Width and Height of the Form element. Without a loaded document the form's size is
// left as it was, and only the system's size counts.
void CChildView::InitCanvasExtent() {
  m_extent.largeWidth = std::max(::GetSystemMetrics(SM_CXMAXTRACK), 1024);
  m_extent.largeHeight = std::max(::GetSystemMetrics(SM_CYMAXTRACK), 768);
  if (m_pItem && m_pItem->m_pDoc) {
    if (Qz_DOMElement* form = m_pItem->m_pDoc->FindTagRecurs(L"Form")) {
      m_extent.formWidth = Qz_WString(form->GetAttrItemNN(L"Width")).ToInteger();
      m_extent.formHeight = Qz_WString(form->GetAttrItemNN(L"Height")).ToInteger();
    }
  }
  // A form larger than the canvas gets one and a half times its own size, each direction on its
  // own. Example: largeWidth 1940 with a form 3000 wide becomes 4500; a form exactly 1940 wide
  // leaves it at 1940.
  if (m_extent.largeWidth < m_extent.formWidth) m_extent.largeWidth = (int)(m_extent.formWidth * 1.5);
  if (m_extent.largeHeight < m_extent.formHeight) m_extent.largeHeight = (int)(m_extent.formHeight * 1.5);
  m_extent.width = m_extent.largeWidth;
  m_extent.height = m_extent.largeHeight;
}

void CChildView::CreatePages() {
  // The pages are made once per view: a further initial update finds the flag set and only reloads
  // the form.
  if (m_bPagesMade) return;
  m_bPagesMade = TRUE;
  m_tabs.SetPadding(CSize(6, 3));
  m_design.Create(this);
  m_datasetPage.CreateEditor(this, &m_datasetOwner);
  m_datasetPage.SetPageSwitcher([this](int step) { ShowNeighbourPage(step); });
  m_datasetPage.SetShownHandler([this] { ShowDatasetSelection(); });
  m_datasetPage.SetViewSourceHandler([this](const wchar_t* name) { ShowDatasetSource(name); });
  m_datasetPage.SetXPathSources(
      [] {
        // The host is looked up at each call instead of being captured, so the page copes with a
        // host that is set or cleared after the pages were made.
        INxdFormWindowHost* host = NxdGetFormWindowHost();
        return host ? host->GetWebServiceList() : nullptr;
      },
      [this] {
        std::vector<NxdXPathDataObject> objects;
        Qz_PtrList* list = m_pItem ? m_design.GetMainForm().GetDataObjectList() : nullptr;
        for (int i = 0; list && i < list->Count(); ++i) {
          Qz_DataObject* o = (Qz_DataObject*)list->GetItem(i);
          if (o) objects.push_back({o->GetID().GetString(), o->GetContents().GetString()});
        }
        return objects;
      });
  // The pivot editor offers the project's ordinary global datasets too.
  m_datasetPage.SetMoreCrosstabSources([this] {
    std::vector<NxdCrosstabSource> sources;
    Qz_PlatformGlobal* global = GetRuntimeGlobal();
    Qz_PtrList* list = global ? global->GetDatasetList() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i) {
      // A global dataset is offered only with a kind code below 32 (31 passes, 32 does not), with
      // a dataset behind it, and when get_Id reports 0 for success.
      auto* ds = (Qz_DatasetComp*)list->GetItem(i);
      Qz_Variant id;
      if (ds && ds->GetKindCode() < 32 && ds->GetDataset() && ds->get_Id(nullptr, id) == 0)
        sources.push_back({id.ToString(), ds->GetDataset()});
    }
    return sources;
  });
  m_datasetPage.SetContentsEditor([this](Qz_NxdCompItem* entry, Qz_WString& text) { return EditContents(entry, text); });
  m_datasetPage.SetListOptions(m_options.viewDatasetBig, m_options.sortDatasetByOrder);
  // The items show the explorer's dataset image.
  if (CNxdTreeView* tree = GetAppTree())
    if (tree->m_hWnd)
      if (CImageList* images = tree->GetTreeCtrl().GetImageList(TVSIL_NORMAL))
        m_datasetPage.SetListImages(images->GetSafeHandle(), 4);
  // The page reports which of its grids or lists has the focus, and the edit targets remember it.
  // OnPageChanged clears the grid again, so that edit commands do not go to a page that is no
  // longer shown.
  m_datasetPage.SetFocusHandlers(
      [this](INxdDataGrid* grid) {
        if (NxdEditTargets* targets = g_formWindowHost ? g_formWindowHost->GetEditTargets() : nullptr) targets->SetActiveGrid(grid);
      },
      [this](HWND list) {
        if (NxdEditTargets* targets = g_formWindowHost ? g_formWindowHost->GetEditTargets() : nullptr) targets->SetActiveList(list);
      });
  const DWORD paneStyle = WS_CHILD | WS_CLIPCHILDREN;
  // Each pane gets the editing control's own set-up first (margins, the
  // bookmark, breakpoint and debug-line markers), then its lexer and style.
  m_xmlPane.Create(L"source", paneStyle, CRect(0, 0, 10, 10), this, NXD_IDC_SOURCE_PANE);
  m_xmlPane.Init(0);
  m_xmlPane.SetCodePage((int)FormCodePage());
  m_xmlPane.SetLexer(kLexerXml);
  ApplyXmlEditorStyle(m_xmlPane);
  m_scriptPane.Create(L"script", paneStyle, CRect(0, 0, 10, 10), this, NXD_IDC_SCRIPT_PANE);
  m_scriptPane.Init(0);
  m_scriptPane.SetCodePage((int)FormCodePage());
  m_scriptPane.SetKeyWords((LONG_PTR)NxdScriptPaneKeywords());
  m_scriptPane.SetLexer(kLexerScript);
  ApplyScriptEditorStyle(m_scriptPane);
  // Both panes leave their popup to the view (the editor popup).
  m_xmlPane.Send(2371 /*SCI_USEPOPUP*/, 0);
  m_scriptPane.Send(2371 /*SCI_USEPOPUP*/, 0);
  // Both object pages share one owner; the kind given here is what later tells the owner which of
  // the form's two lists is meant.
  m_servicePage.CreatePage(this, &m_objectOwner, kPageServiceObjects);
  m_dataObjectPage.CreatePage(this, &m_objectOwner, kPageDataObjects);
  NxdApplyObjectListOptions(m_servicePage, m_options.viewServiceBig, m_options.sortServiceByOrder);
  NxdApplyObjectListOptions(m_dataObjectPage, m_options.viewDataObjectBig, m_options.sortDataObjectByOrder);
  m_servicePage.EnableViewSource(FALSE);
  m_dataObjectPage.EnableViewSource(FALSE);
  // The property bar follows the pages' selection.
  m_servicePage.SetShownHandler([this] { ShowObjectSelection(); });
  m_dataObjectPage.SetShownHandler([this] { ShowObjectSelection(); });
  // Same order as kPageCaptions. Should kFormPageCount grow without a new entry here, the last
  // pointer would be null and AddControl would be handed it.
  CWnd* pages[kFormPageCount] = {&m_design, &m_datasetPage, &m_xmlPane, &m_scriptPane, &m_servicePage,
                                 &m_dataObjectPage};
  for (int i = 0; i < kFormPageCount; ++i) m_tabs.AddControl(kPageCaptions[i], pages[i]);
  LayoutPages();
  m_tabs.SetActiveView(kFormPageDesign);
}

// The order matters: the canvas size and the pages come before OpenForm, which fills them.
// m_nCurrentPage is set last, and OnActivateView does nothing while it is negative.
void CChildView::OnInitialUpdate() {
  CNxdFormView::OnInitialUpdate();
  TakeScriptKind();
  InitCanvasExtent();
  CreatePages();
  OpenForm();
  m_nCurrentPage = kFormPageDesign;
}

void CChildView::OpenForm() {
  if (!m_pItem) return;
  // Applied again although nothing changed: SetReadOnly skips pages that have no window yet, so a
  // state set before CreatePages has not reached them.
  SetReadOnly(m_nReadOnly);
  m_design.LoadDesign(1);
  // Loading must not count as a change. The live form is marked as saved first, then the pages
  // read their lists from it, the save baseline is taken, and only then is the title built, as it
  // shows " *" while something is modified.
  m_design.MarkSaved();
  m_datasetPage.ReloadDatasets();
  ReloadObjectPages();
  LoadScriptPane();
  TakeSaveBaseline();
  m_bDirtySinceSave = FALSE;
  if (m_pFrame) m_pFrame->UpdateTitle();
}

void CChildView::SaveViewMarkers() { SaveMarkers(GetCurrentProject()); }

void CChildView::RestoreViewMarkers() { RestoreMarkers(GetCurrentProject()); }

void CChildView::LayoutPages() {
  // A size message may come before the tab control has its window; there is nothing to lay out
  // then.
  if (!m_tabs.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_tabs.MoveWindow(rc);
  m_tabs.RecalcLayout();
}

void CChildView::OnSize(UINT type, int cx, int cy) {
  CNxdFormView::OnSize(type, cx, cy);
  LayoutPages();
}

// Reports the background as erased: the tab control covers the whole client area, so painting
// beneath it would only flicker.
BOOL CChildView::OnEraseBkgnd(CDC*) { return TRUE; }

// The view itself takes no keyboard input; the focus goes on to the page shown, if that has a
// window.
void CChildView::OnSetFocus(CWnd*) {
  if (CWnd* page = m_tabs.m_hWnd ? m_tabs.GetActiveView() : nullptr)
    if (page->m_hWnd) page->SetFocus();
}

// ---------------------------------------------------------------------------
// Pages

void CChildView::SetPage(int page) {
  // Nothing is returned, yet the switch can be refused while the XML source is invalid. A caller
  // that depends on the page compares m_nCurrentPage afterwards, as ShowPageOfPane and
  // FindInSourcePage do.
  if (page < 0 || page >= kFormPageCount || !m_tabs.m_hWnd) return;
  if (page == m_nCurrentPage) return;
  m_tabs.SetActiveView(page);
  OnPageChanged(page);
}

void CChildView::ShowNeighbourPage(int step) {
  // Adding the count keeps the remainder from going negative for a step back. With six pages, page
  // 0 and step -1 give 5 % 6 = 5, the last page; page 5 and step 1 give 12 % 6 = 0, the first.
  int page = (m_nCurrentPage + step + kFormPageCount) % kFormPageCount;
  SetPage(page);
}

void CChildView::OnPageChanged(int page) {
  // Setting the tab and activating the page can lead back here. m_bSwitching makes such an inner
  // call return at once, so every way out below has to clear it again.
  if (m_bSwitching || page < 0) return;
  m_bSwitching = TRUE;
  const int old = m_nCurrentPage;
  // The completion list and its tips belong to the Script page.
  if (old == kFormPageScript && page != kFormPageScript) HideCompletionList();
  if (old == kFormPageSource && page != kFormPageSource) {
    // The edited source is checked and applied before the page is left.
    if (!ValidateXmlSource(0) || !ApplyXmlSource(1)) {
      // Reached after Cancel, after OK (the edit was dropped and the form's text is shown again)
      // and when applying failed. m_nCurrentPage still names the Source page, so putting the tab
      // back is enough to undo the switch.
      m_tabs.SetActiveView(kFormPageSource);
      m_xmlPane.SetFocus();
      m_bSwitching = FALSE;
      return;
    }
  }
  // The datasets leave the bar's object selector with their page.
  if (old == kFormPageDataset && page != kFormPageDataset) RemoveDatasetSelectorEntries();
  if (page == kFormPageSource && !m_bSourceRefused) RefreshXmlSource();
  m_bSourceRefused = FALSE;
  // Must be set before ActivatePage, which chooses what to show by it.
  m_nCurrentPage = page;
  if (g_formWindowHost) {
    g_formWindowHost->SetDesignActive(page == kFormPageDesign);
    if (NxdEditTargets* targets = g_formWindowHost->GetEditTargets()) {
      // The active list is dropped only for the three pages named here; the others leave it as it
      // stands. The active grid goes on every switch.
      if (page == kFormPageDesign || page == kFormPageSource || page == kFormPageScript) targets->SetActiveList(nullptr);
      targets->SetActiveGrid(nullptr);
    }
  }
  ActivatePage();
  m_bSwitching = FALSE;
}

// Brings the host, the property bar and the edit targets in line with the current page. It runs
// after a page switch and again whenever the window is activated, so it must be able to run
// repeatedly for the same page.
void CChildView::ActivatePage() {
  INxdFormWindowHost* host = g_formWindowHost;
  if (host) {
    host->SetDesignActive(m_nCurrentPage == kFormPageDesign);
    if (m_nCurrentPage != kFormPageDesign) host->ResetToolboxPointer();
  }
  // Has to come before the page shows its selection: BoundBar gives null while the bar is bound to
  // another window, and the show calls below would then do nothing.
  BindPropertyBar();
  switch (m_nCurrentPage) {
    case kFormPageDesign:
      m_design.ShowSelectionInPropertyBar();
      break;
    case kFormPageSource:
      ShowSourcePage();
      break;
    case kFormPageScript:
      m_design.ShowSelectionInPropertyBar();
      ShowScriptPage();
      break;
    case kFormPageDataset: {
      // With none selected the first dataset is.
      NxdDatasetModel* model = m_datasetPage.GetModel();
      if (model && model->GetSelectedCount() == 0 && model->GetDatasetCount() > 0) {
        model->SelectOnly(0);
        m_datasetPage.ShowAll();
      }
      ShowDatasetSelection();
      break;
    }
    case kFormPageService:
    case kFormPageDataObject:
      ShowObjectSelection();
      break;
    default:
      ShowNothing();
      break;
  }
  // The bar serves whichever window is bound to it, so this view's read-only state is set on it at
  // each activation.
  if (CBarProperty* bar = BoundBar()) bar->SetReadOnly(m_nReadOnly);
  if (host) {
    host->SetStatusText(m_nReadOnly ? L"Read only" : L"");
    if (NxdEditTargets* targets = host->GetEditTargets()) targets->SetActiveFormFrame(m_pFrame, this);
  }
}

// Outside a page switch the view switches (so that the current page is the
// one shown); within one the tab control only shows the page.
int CChildView::ShowPageOfPane(int page) {
  // Example: a jump to a handler from the Design page calls SetPage, whose OnPageChanged runs
  // ActivatePage and so ShowScriptPage again. By then m_bSwitching is set and m_nCurrentPage is
  // the Script page, so the inner call only sets the tab and the recursion ends.
  if (!m_bSwitching && m_nCurrentPage != page) {
    SetPage(page);
    if (m_nCurrentPage != page) return 0;  // the page was refused
  }
  if (m_tabs.GetCurSel() != page) m_tabs.SetActiveView(page);
  return 1;
}

void CChildView::ShowSourcePage() {
  // The result is not used: ValidateXmlSource also comes here after a refusal, and the focus must
  // go to the source pane either way. The bar is cleared, as the source text has no selected
  // object to show.
  ShowPageOfPane(kFormPageSource);
  if (m_xmlPane.m_hWnd) m_xmlPane.SetFocus();
  ShowNothing();
}

void CChildView::ShowScriptPage() {
  // Shown from elsewhere (a handler gone to), the page changes as by the
  // user's choice: the edit commands and the Design state follow it.
  if (!ShowPageOfPane(kFormPageScript)) return;
  if (m_scriptPane.m_hWnd) m_scriptPane.SetFocus();
}

void CChildView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  CNxdFormView::OnActivateView(activate, activateView, deactiveView);
  // Skipped while the window closes, while the form loads, without an item and before the first
  // page is set: in these states there is no complete object list or page for the bar to show.
  if (!activate || m_bClosing || m_design.IsLoading() || !m_pItem || m_nCurrentPage < 0) return;
  BindPropertyBar();
  ActivatePage();
}

BOOL CChildView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  if (nm && (nm->idFrom == NXD_IDC_SOURCE_PANE || nm->idFrom == NXD_IDC_SCRIPT_PANE)) {
    // The pane handles its own notification first. The title is then renewed on text changes and
    // on both save point changes, because IsModified asks the panes and their answer may just have
    // changed. Only unhandled messages go on to the base.
    CSciTE& pane = nm->idFrom == NXD_IDC_SOURCE_PANE ? m_xmlPane : m_scriptPane;
    BOOL handled = pane.NotifyProc((UINT)nm->idFrom, lParam, result);
    if (nm->code == SCN_MODIFIED_CODE || nm->code == 2002 /*SCN_SAVEPOINTREACHED*/ ||
        nm->code == 2003 /*SCN_SAVEPOINTLEFT*/)
      UpdateFrameTitle();
    if (handled) return TRUE;
  }
  return CNxdFormView::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------------------
// The XML source page

UINT CChildView::FormCodePage() { return m_pItem ? m_pItem->GetCodePage() : 65001; }

void CChildView::ResetPaneUndo(CSciTE& pane) {
  // The caret is read first and put back last as an empty selection, so its place survives but a
  // selected range does not. Afterwards the pane counts as unmodified and nothing before this
  // point can be undone.
  long caret = pane.GetCurrentPosition();
  pane.ClearUndoBuffer();
  pane.SetSavePoint();
  pane.SetSel(caret, caret);
}

void CChildView::SetPaneText(CSciTE& pane, const Qz_WString& text) {
  if (!pane.m_hWnd) return;
  // The editing control ignores a new text while it is read only, so the lock is lifted for the
  // change and put back. Clearing the undo steps then keeps Undo from bringing back the former
  // text.
  BOOL readOnly = pane.GetReadOnly();
  if (readOnly) pane.SetReadOnly(FALSE);
  pane.SetText(text.GetString());
  if (readOnly) pane.SetReadOnly(TRUE);
  ResetPaneUndo(pane);
}

Qz_WString CChildView::PaneText(CSciTE& pane) {
  CString text;
  if (pane.m_hWnd) pane.GetText(text);
  return Qz_WString((LPCWSTR)text);
}

// Writes the live form to bytes and parses them again with the same code page, so the page shows
// what the designer holds now rather than the item's last loaded document. On FALSE the text
// argument is not changed.
BOOL CChildView::BuildSourceText(Qz_WString& text) {
  if (!m_pItem) return FALSE;
  const UINT cp = FormCodePage();
  Qz_Buffer bytes;
  Qz_Result r = m_design.GetMainForm().SaveFormXml(bytes, L"", (int)cp, m_pItem->m_bScriptEmbedded);
  if (r.GetCode() != 0) return FALSE;
  Qz_XmlDOM doc(cp);
  if (!doc.LoadXML(bytes)) return FALSE;
  return SourceTextOf(doc, text);
}

BOOL CChildView::SourceTextOf(const Qz_XmlDOM& form, Qz_WString& text) {
  // Works on a copy: the elements removed below must remain in the caller's document. A document
  // without a Window element is written out as it is.
  Qz_XmlDOM doc(form);
  if (Qz_DOMElement* window = doc.FindTagRecurs(L"Window")) {
    RemoveChildNamed(window, L"Script");
    RemoveChildNamed(window, L"Images");
    // The page names no script file: a separate script keeps its name
    // with the form item.
    if (window->GetAttrItem(L"tml")) window->AddAttrStr(L"tml", L"");
  }
  doc.SaveXML(text, 1);
  return TRUE;
}

void CChildView::RefreshXmlSource(BOOL force) {
  if (!m_pItem || !m_xmlPane.m_hWnd) return;
  // Rebuilt only when something changed since the pane last showed the form.
  if (!force && !IsModified() && m_xmlPane.GetTextLength() > 0) return;
  Qz_WString text;
  if (!BuildSourceText(text)) return;
  ShowXmlSource(text);
}

void CChildView::ShowXmlSource(const Qz_WString& text) {
  if (!m_xmlPane.m_hWnd) return;
  m_xmlPane.SetCodePage((int)FormCodePage());
  // A pane that holds this text already keeps it, with its place and its
  // bookmarks: only its undo steps go and it is at its save point again.
  // (Setting the text anew would change the window's title twice on the
  // way, each change a costly round through the frames.)
  const bool kept = PaneText(m_xmlPane).Compare(text) == 0;
  if (kept) ResetPaneUndo(m_xmlPane);
  else SetPaneText(m_xmlPane, text);
  UpdateFrameTitle();
  // A new text lost the pane's bookmarks: they come back from the session
  // (a kept text has them already; the script pane keeps its own).
  if (ProjectRecord* project = kept ? nullptr : GetCurrentProject())
    NxdRestoreMarkers(m_xmlPane, project->m_xmlBookmarks, m_strFilePath, MARKER_BOOKMARK);
}

void CChildView::RefreshSourcePages() {
  // With another page shown nothing is done here; OnPageChanged calls RefreshXmlSource when the
  // Source page is entered.
  if (m_nCurrentPage == kFormPageSource) RefreshXmlSource(TRUE);
}

int CChildView::ValidateXmlSource(int leaving) {
  m_bSourceRefused = FALSE;
  // Returns 1 when the caller may go on: no edit, a usable text, or OK with leaving set. Returns 0
  // after Cancel, and after OK with leaving 0, when the edit has been dropped.
  if (!m_pItem || !m_xmlPane.m_hWnd || !m_xmlPane.IsModified()) return 1;
  Qz_XmlDOM doc(FormCodePage());
  Qz_WString text = PaneText(m_xmlPane);
  // Well-formed XML is not enough, both tags must be found: a lone <Window/> parses but has no
  // Form, so the user is asked.
  if (doc.LoadXML(text.GetString()) && doc.FindTagRecurs(L"Window") && doc.FindTagRecurs(L"Form")) return 1;
  int answer = g_formWindowHost ? g_formWindowHost->AskUser(kInvalidSource, L"Design Source", MB_OKCANCEL | MB_ICONWARNING)
                                : ::MessageBoxW(m_hWnd, kInvalidSource, L"Design Source", MB_OKCANCEL | MB_ICONWARNING);
  if (answer != IDOK) {
    // The user keeps editing: the page and the edit stay.
    m_bSourceRefused = TRUE;
    // The flag has to be set before this call. ShowSourcePage may switch pages through
    // OnPageChanged, which would otherwise rebuild the pane from the form and lose the text the
    // user chose to keep.
    ShowSourcePage();
    return 0;
  }
  if (leaving) return 1;
  // OK: the edit is dropped and the page shows the form again.
  RefreshXmlSource(TRUE);
  return 0;
}

int CChildView::ApplyXmlSource(int reselect) {
  if (!m_pItem) return 0;
  if (!m_xmlPane.m_hWnd || !m_xmlPane.IsModified()) return 1;
  // The text is parsed into a new document before anything is taken apart. If that fails, the
  // document is deleted, 0 is returned and the live form is untouched.
  Qz_XmlDOM* doc = new Qz_XmlDOM(FormCodePage());
  Qz_WString text = PaneText(m_xmlPane);
  if (!doc->LoadXML(text.GetString()) || !doc->FindTagRecurs(L"Window") || !doc->FindTagRecurs(L"Form")) {
    delete doc;
    return 0;
  }
  // The selection is remembered by path, since every entry is rebuilt and a pointer would not
  // last. Only the first selected object is kept.
  Qz_WString kept;
  if (reselect && m_design.GetSelectedCount() > 0)
    if (Qz_NxdCompItem* entry = m_objects.FindByObject(m_design.GetSelected(0))) kept = entry->GetPath();
  // From here on the old form is taken apart from the outside in: selection, tracker, bar and
  // completion list first, then the object list, and the live form last, so that nothing still
  // points to an entry or component when it goes.
  m_design.ClearSelection();
  m_design.ResetTracker();
  // The bar lets go of the entries; the load binds it again.
  DetachPropertyBar();
  ClearCompletionObjects();
  m_objects.RemoveAll();
  m_design.DestroyDesignForm();
  // The live form's datasets and objects are gone with it.
  m_datasetPage.ReloadDatasets();
  ReloadObjectPages();
  m_design.ClearUndoHistory();
  // The script is not in the source text: the item's script stays.
  delete m_pItem->m_pDoc;
  // The item takes over the new document; its old one was deleted just before. CreateDesignForm
  // and LoadDesign come after this so that they find the new document in the item.
  m_pItem->m_pDoc = doc;
  m_design.CreateDesignForm();
  m_design.LoadDesign(1);
  // The designer counts as saved after this and the source pane after its undo reset, so
  // m_bDirtySinceSave, set below, is what keeps the window marked as modified.
  m_design.MarkSaved();
  m_datasetPage.ReloadDatasets();
  ReloadObjectPages();
  // If the source edit renamed or removed the object, its path is not found and nothing is
  // selected.
  if (!kept.IsEmpty())
    if (Qz_NxdCompItem* entry = m_objects.FindByPath(kept)) m_design.SetComponentSelected(entry, TRUE);
  ResetPaneUndo(m_xmlPane);
  // Applied, not saved: the form stays modified until it is written.
  m_bDirtySinceSave = TRUE;
  UpdateFrameTitle();
  return 1;
}

// ---------------------------------------------------------------------------
// The script page

void CChildView::LoadScriptPane() {
  if (!m_scriptPane.m_hWnd) return;
  m_scriptPane.SetCodePage((int)FormCodePage());
  Qz_WString text;
  if (m_pItem && m_pItem->m_pScript) text = m_pItem->m_pScript->GetSource();
  // The text goes in before the markers: a new text loses them, so markers restored earlier would
  // be gone again. A form without a script gets an empty pane.
  SetPaneText(m_scriptPane, text);
  RestoreViewMarkers();
}

// ---------------------------------------------------------------------------
// Unsaved changes (saving is in NxdChildViewCommands.cpp)

BOOL CChildView::IsModified() {
  // The window is modified if any part is. m_bDirtySinceSave stands for changes whose page no
  // longer reports them, such as an applied XML source, where both the designer and the pane have
  // been reset.
  if (m_bDirtySinceSave || m_design.IsModified() || m_datasetPage.IsModified() || m_servicePage.IsModified() ||
      m_dataObjectPage.IsModified())
    return TRUE;
  if (m_xmlPane.m_hWnd && m_xmlPane.IsModified()) return TRUE;
  return m_scriptPane.m_hWnd && m_scriptPane.IsModified();
}

void CChildView::UpdateFrameTitle() {
  // While the title is held a request is only noted, and several requests shrink to one flag.
  // Whoever ends the hold has to look at m_bTitlePending, as nothing here catches up on it.
  if (m_bHoldTitle) {
    m_bTitlePending = TRUE;
    return;
  }
  if (m_pFrame) m_pFrame->UpdateTitle();
}

// ---------------------------------------------------------------------------
// Properties

int CChildView::SetObjectProperty(const wchar_t* name, Qz_WString& value, int onPage, int kind, int commit) {
  // Compared without regard to case, so "ID" and "id" count too: a new Id is a rename and the
  // receivers are told so. The kind then picks the receiver; an unknown kind, or an object page
  // without a window, gives 0.
  const int isId = Qz_WString(name).CompareNoCase(L"Id") == 0;
  if (kind == NXD_OBJ_FORM || kind == NXD_OBJ_COMPONENT) {
    int done = m_design.SetComponentProperty(name, value, isId, onPage, commit);
    UpdateFrameTitle();
    return done;
  }
  if (kind == NXD_OBJ_DATASET) return SetDatasetProperty(name, value, isId, commit);
  if (CNxdObjectPage* page = ObjectPageOfKind(kind)) {
    const int done = page->GetModel()->SetSelectedProperty(name, value, isId, commit);
    page->ShowList();
    UpdateFrameTitle();
    return done;
  }
  return 0;
}

CNxdObjectPage* CChildView::ObjectPageOfKind(int kind) {
  CNxdObjectPage* page = kind == NXD_OBJ_DATAOBJECT ? &m_dataObjectPage
                         : kind == NXD_OBJ_WEBSVCOBJECT ? &m_servicePage
                                                        : nullptr;
  // Null also for a page that is not built yet, so a caller holding a result can use its window
  // and model without further tests.
  return page && page->m_hWnd && page->GetModel() ? page : nullptr;
}

void CChildView::ShowObjectSelection() {
  CNxdObjectPage* page = m_nCurrentPage == kFormPageDataObject ? &m_dataObjectPage
                         : m_nCurrentPage == kFormPageService  ? &m_servicePage
                                                               : nullptr;
  CBarProperty* bar = BoundBar();
  if (!page || !page->GetModel() || !bar) return;
  NxdObjectPageModel* model = page->GetModel();
  Qz_NxdCompItem* selected = nullptr;
  for (int i = 0; i < model->GetCount() && !selected; ++i)
    if (model->IsSelected(i)) selected = model->GetEntry(i);
  if (model->GetSelectedCount() > 1) {
    bar->Clear(0);  // several objects of a kind have no common rows
  } else if (selected) {
    // An object the bar already shows alone only has its values renewed, which spares rebuilding
    // the rows. The size test matters after a multiple selection, when the same object may be
    // current among others.
    if (bar->GetCurrentObject() == selected && bar->GetSelectedObjects().size() <= 1) {
      bar->RefreshValues();
    } else {
      bar->Clear(0);
      bar->SelectObject(selected, 1);
    }
  } else {
    bar->Clear(0);
  }
}

namespace {
// Names are compared without case, and a null table counts as empty.
template <typename Row>
bool TableHasName(Row* rows, int count, const wchar_t* text) {
  for (int i = 0; rows && i < count; ++i)
    if (::_wcsicmp(rows[i].name, text) == 0) return true;
  return false;
}
}  // namespace

// Only tests for a clash with the form's own properties, events and methods, ignoring case: if a
// table lists Width, "width" is not free. Other components are the business of the IsNameTaken
// methods. Without a loaded form no name is free.
int CChildView::IsFreeComponentId(const wchar_t* id) {
  Qz_NxdCompItem* form = m_objects.FindForm();
  if (!form || !form->Object || !id) return 0;
  // Null and 0 to begin with, so a table that is not filled in counts as having no names.
  _EXPR_OBJPROP_INFO* props = nullptr;
  _EXPR_OBJEVENT_INFO* events = nullptr;
  _EXPR_OBJMETHOD_INFO* methods = nullptr;
  int nProps = 0, nEvents = 0, nMethods = 0;
  form->GetPropertyTable(&props, &nProps);
  form->GetEventTable(&events, &nEvents);
  form->GetMethodTable(&methods, &nMethods);
  if (!TableHasName(props, nProps, id) && !TableHasName(events, nEvents, id) && !TableHasName(methods, nMethods, id))
    return 1;
  return 0;
}

int CChildView::IsValidComponentId(const wchar_t* id) {
  Qz_NxdCompItem* form = m_objects.FindForm();
  // Repeats the test of IsFreeComponentId so that a missing form or id gives 0 without a message;
  // the user hears only about a real clash.
  if (!form || !form->Object || !id) return 0;
  if (IsFreeComponentId(id)) return 1;
  CString text;
  text.Format(L"\"%s\" is not available as a component ID.\nEnter a different ID.", id);
  if (g_formWindowHost) g_formWindowHost->AskUser(text, L"Invalide poperty value.", MB_OK | MB_ICONWARNING);
  else ::MessageBoxW(m_hWnd, text, L"Invalide poperty value.", MB_OK | MB_ICONWARNING);
  return 0;
}

void CChildView::SetReadOnly(BOOL readOnly) {
  // The base sets both panes.
  SetReadOnlyState(readOnly);
  m_design.SetReadOnly(readOnly);
  // During a check-out for an edit the Dataset page may be inside that
  // edit: it shows the new state once the edit is done.
  if (m_datasetPage.m_hWnd) {
    if (m_bCheckingOut) m_datasetPage.SetEditorReadOnlyLater(readOnly);
    else m_datasetPage.SetEditorReadOnly(readOnly);
  }
  if (m_servicePage.m_hWnd) m_servicePage.SetPageReadOnly(readOnly);
  if (m_dataObjectPage.m_hWnd) m_dataObjectPage.SetPageReadOnly(readOnly);
  if (CBarProperty* bar = BoundBar()) bar->SetReadOnly(readOnly);
}

int CChildView::IsCheckOutOnEdit() {
  return g_formWindowHost && m_pItem ? g_formWindowHost->IsCheckOutOnEdit(m_pItem) : 0;
}

int CChildView::CheckOutForEdit() {
  // A writable window needs no check-out. Otherwise the host must report 1 and the view must have
  // become writable too: a reported success that left m_nReadOnly set counts as a failure.
  if (!m_nReadOnly) return 1;
  if (!g_formWindowHost || !m_pItem) return 0;
  // Set just for the duration of the call, in which the host reaches SetReadOnly; that then lets
  // the Dataset page change its state later, once its running edit is done.
  m_bCheckingOut = TRUE;
  const int done = g_formWindowHost->CheckOutFormForEdit(m_pItem);
  m_bCheckingOut = FALSE;
  // Checked out: the main frame made the window writable.
  return done == 1 && !m_nReadOnly ? 1 : 0;
}

void CChildView::MarkDebugLine(int line) {
  if (m_scriptPane.m_hWnd && line >= 0) m_scriptPane.MarkAsDebugLine(line, true);
}

// ---------------------------------------------------------------------------
// The designer's services through the main frame

CNxdTreeView* CChildView::GetAppTree() { return g_formWindowHost ? g_formWindowHost->GetAppTree() : nullptr; }
HTREEITEM CChildView::GetFormTreeItem() { return m_pItem ? (HTREEITEM)m_pItem->m_hTreeItem : nullptr; }
void CChildView::SetFormTreeText(const wchar_t* text) {
  CNxdTreeView* tree = GetAppTree();
  if (tree && tree->m_hWnd && GetFormTreeItem()) tree->SetItemTextOnly(GetFormTreeItem(), text);
}
int CChildView::GetToolboxCommand() {
  return g_formWindowHost ? g_formWindowHost->GetToolboxCommand() : NXD_TOOL_POINTER;
}
void CChildView::ResetToolboxPointer() {
  if (g_formWindowHost) g_formWindowHost->ResetToolboxPointer();
}
Qz_RegCompList* CChildView::GetComponentRegistry() {
  return g_formWindowHost ? g_formWindowHost->GetComponentRegistry() : nullptr;
}
Qz_NxdCompTemplateList* CChildView::GetComponentTemplates() {
  return g_formWindowHost ? g_formWindowHost->GetComponentTemplates() : nullptr;
}
void CChildView::PrintMessage(const wchar_t* text) {
  if (g_formWindowHost) g_formWindowHost->PrintMessage(text);
}
void CChildView::PrintDebug(const wchar_t* text) {
  if (g_formWindowHost) g_formWindowHost->PrintMessage(text);
}
void CChildView::SetStatusText(const wchar_t* text) {
  if (g_formWindowHost) g_formWindowHost->SetStatusText(text);
}
ProjectRecord* CChildView::GetCurrentProject() {
  return g_formWindowHost ? g_formWindowHost->GetCurrentProject() : nullptr;
}

// ---------------------------------------------------------------------------
// The property bar

CBarProperty* CChildView::PropertyBar() {
  CBarProperty* bar = g_formWindowHost ? g_formWindowHost->GetPropertyBar() : nullptr;
  return bar && bar->m_hWnd ? bar : nullptr;
}

CBarProperty* CChildView::BoundBar() {
  // The form windows share one bar. This gives it only while it is bound to this view and the
  // window is not closing, so a window in the background cannot change what the active one shows.
  CBarProperty* bar = m_bClosing ? nullptr : PropertyBar();
  return bar && bar->GetBoundView() == static_cast<INxdPropertyBarHost*>(this) ? bar : nullptr;
}

int CChildView::IsPropertyBarAttached() {
  CBarProperty* bar = PropertyBar();
  return bar && bar->GetBoundView() == static_cast<INxdPropertyBarHost*>(this);
}

void CChildView::AttachPropertyBar() {
  // Bound anew: the object list may have been rebuilt since.
  if (CBarProperty* bar = m_bClosing ? nullptr : PropertyBar()) bar->AttachFormView(this, 1);
}

void CChildView::BindPropertyBar() {
  // Passes 0 where AttachPropertyBar passes 1 to force a new binding; this one runs at every
  // activation of the window or a page.
  if (CBarProperty* bar = m_bClosing ? nullptr : PropertyBar()) bar->AttachFormView(this, 0);
}

void CChildView::DetachPropertyBar() {
  // Uses PropertyBar and not BoundBar, which gives null while closing: Teardown must still be able
  // to release the bar then. A bar bound to another window is left alone.
  CBarProperty* bar = PropertyBar();
  if (bar && bar->GetBoundView() == static_cast<INxdPropertyBarHost*>(this)) bar->Clear(1);
}

void CChildView::SelectObject(Qz_NxdCompItem* entry, int flag) {
  // Like the other forwarding methods below, this quietly does nothing when the bar is not bound
  // to this view.
  if (CBarProperty* bar = BoundBar()) bar->SelectObject(entry, flag);
}

void CChildView::ShowMultiSelection(int kind) {
  if (CBarProperty* bar = BoundBar()) bar->ShowMultiSelection(kind);
}

void CChildView::ShowNothing() {
  if (CBarProperty* bar = BoundBar()) bar->Clear(0);
}

void CChildView::RefreshPositionValues() {
  if (CBarProperty* bar = BoundBar()) bar->RefreshPositionValues();
}

void CChildView::RefreshEventValues() {
  if (CBarProperty* bar = BoundBar()) bar->RefreshEventValues();
}

void CChildView::RefreshPropertyBar() {
  if (CBarProperty* bar = BoundBar()) bar->RefreshValues();
}

Qz_NxdCompItem* CChildView::GetSelectorObject() {
  CBarProperty* bar = BoundBar();
  return bar ? bar->GetSelectorObject() : nullptr;
}

int CChildView::RenameObject(Qz_NxdCompItem* entry, const wchar_t* newId) {
  // The bar renames the entry and its object; the page renames the object
  // itself when the bar has no entry of it, so the rename is always taken.
  if (CBarProperty* bar = BoundBar()) bar->RenameObject(entry, newId);
  return 1;
}

void CChildView::RenameChildEntries(Qz_NxdCompItem* container) {
  if (CBarProperty* bar = BoundBar()) bar->RenameChildEntries(container);
}

void CChildView::AddSelectorEntry(Qz_NxdCompItem* entry) {
  if (CBarProperty* bar = BoundBar()) bar->AddObject(entry, 0);
}

void CChildView::RemoveSelectorEntry(const wchar_t* text) {
  if (CBarProperty* bar = BoundBar()) bar->RemoveObject(text, nullptr);
}

Qz_Component* CChildView::GetLiveForm() { return &m_design.GetMainForm(); }

Qz_AppGroup* CChildView::GetAppGroup() { return m_pGroup ? m_pGroup->m_pAppGroup : nullptr; }

Qz_PlatformGlobal* CChildView::GetRuntimeGlobal() {
  ProjectRecord* project = GetCurrentProject();
  return project ? project->m_pGlobal : nullptr;
}

void CChildView::GetSelectedComponents(Qz_PtrList& objects) {
  // Adds to the list without emptying it first, in the order of the selection.
  for (int i = 0; i < m_design.GetSelectedCount(); ++i) objects.Add(m_design.GetSelected(i));
}

void CChildView::ShowObjectInPage(Qz_NxdCompItem* entry) {
  if (!entry) return;
  if (entry->Kind == NXD_OBJ_DATASET) {
    SetPage(kFormPageDataset);
    // Found by name in the page's own list, since an entry passed in may come from another list
    // than the page's.
    m_datasetPage.SelectDataset(entry->Name);
    ShowDatasetSelection();
    return;
  }
  if (entry->Kind != NXD_OBJ_FORM && entry->Kind != NXD_OBJ_COMPONENT) {
    // Datasets, data objects and service objects have no page of their own
    // yet: the bar shows them directly.
    SelectObject(entry, 1);
    return;
  }
  SetPage(kFormPageDesign);
  // The page selects it and has the bar show it; the canvas takes the focus.
  m_design.SelectObject(entry);
  m_design.FocusCanvas();
}

void CChildView::GetScriptFunctions(Qz_WStrList& names) {
  // The form's functions (parsed again from an edited pane), then those of
  // the global script not listed yet.
  RefreshScriptFunctions(nullptr, 1);
  if (m_pItem && m_pItem->m_pScript) {
    // Forgotten names are left out of the form's own functions only; the same name still appears
    // if the global script has it. Otherwise a form function comes first and hides a global one of
    // the same name.
    const Qz_ScriptFuncList& funcs = m_pItem->m_pScript->GetFuncList();
    for (int i = 0; i < funcs.Count(); ++i)
      if (const Qz_ScriptFunc* f = funcs.GetItem(i))
        if (m_forgottenFunctions.Find(f->name, 0) < 0) names.Add(f->name);
  }
  Qz_Script* global = g_formWindowHost ? g_formWindowHost->GetGlobalScript() : nullptr;
  const Qz_ScriptFuncList* funcs = global ? &global->GetFuncList() : nullptr;
  for (int i = 0; funcs && i < funcs->Count(); ++i)
    if (const Qz_ScriptFunc* f = funcs->GetItem(i))
      if (names.Find(f->name, 0) < 0) names.Add(f->name);
}

// The editor's whole-word search flag.
static const int kFindWholeWord = 2;

int CChildView::GotoFunction(const wchar_t* name) {
  if (!name || !*name || !m_scriptPane.m_hWnd) return 0;
  CString text;
  // Finds the text "function", one blank and the name. The whole-word flag keeps a search for
  // OnLoad from stopping at "function OnLoadDone".
  text.Format(L"function %s", name);
  int flags = m_scriptPane.GetSearchflags();
  m_scriptPane.SetSearchflags(kFindWholeWord);
  long pos = m_scriptPane.FindNext(text, 0, TRUE);
  // The pane's own search flags are put back before the result is tested, so a failed search
  // restores them as well.
  m_scriptPane.SetSearchflags(flags);
  if (pos < 0) return 0;
  m_scriptPane.GotoPosition(pos);
  return 1;
}

int CChildView::FindInSourcePage(const wchar_t* text, int from) {
  SetPage(kFormPageSource);
  // SetPage can be refused, so the page is checked again; -1 stands for a page that could not be
  // shown, a missing text or no match. A negative start counts as 0.
  if (m_nCurrentPage != kFormPageSource || !m_xmlPane.m_hWnd || !text) return -1;
  m_xmlPane.GotoPosition(from < 0 ? 0 : from);
  return (int)m_xmlPane.FindNext(text, from < 0 ? 0 : from, TRUE);
}

Qz_WString CChildView::GetProjectCharset() {
  ProjectRecord* project = GetCurrentProject();
  return project ? Qz_WString((LPCWSTR)project->m_strCharset) : Qz_WString();
}

// ---------------------------------------------------------------------------
// What the completion of the Script page knows

void CChildView::ClearCompletionObjects() {
  // The form's entries are the object list's; the dataset entries are ours.
  for (int i = m_completionObjects.Count() - 1; i >= 0; --i)
    m_completionObjects.RemoveAt(i, i >= m_nCompletionFormEntries);
  // Reset only after the loop, which uses the count as the border between borrowed and own
  // entries. With 3 form entries and 2 datasets, indexes 4 and 3 are freed and 2 to 0 only
  // unlinked.
  m_nCompletionFormEntries = 0;
}

Qz_NxdCompList* CChildView::GetCompletionObjects() {
  Qz_Container* live = GetCompletionContainer();
  // The list holds the form's entries first and then one entry per dataset of the live form.
  // Without an item there is no live container and so no datasets, and the list is the form's
  // entries alone.
  Qz_PtrList* datasets = live ? live->GetDatasetList() : nullptr;
  const int datasetCount = datasets ? datasets->Count() : 0;
  // Kept while the form's entries and the live form's datasets are the
  // same ones (an entry handed out stays valid through a request).
  bool same = m_nCompletionFormEntries == m_objects.Count() &&
              m_completionObjects.Count() == m_nCompletionFormEntries + datasetCount;
  for (int i = 0; same && i < m_nCompletionFormEntries; ++i) same = m_completionObjects.GetAt(i) == m_objects.GetAt(i);
  for (int i = 0; same && i < datasetCount; ++i) {
    // The same dataset under the same name (an entry keeps the name it was made with).
    Qz_ExprObject* dataset = static_cast<Qz_ExprObject*>((Qz_DatasetComp*)datasets->GetItem(i));
    const Qz_NxdCompItem* entry = m_completionObjects.GetAt(m_nCompletionFormEntries + i);
    same = entry->Object == dataset && entry->Name.Compare(dataset->GetID()) == 0;
  }
  if (same) return &m_completionObjects;
  ClearCompletionObjects();
  // The cast picks the base list's Add, which takes the existing entry as it is; the list's own
  // Add, used for the datasets below, makes a new entry around an object.
  for (int i = 0; i < m_objects.Count(); ++i) static_cast<Qz_PtrList&>(m_completionObjects).Add(m_objects.GetAt(i));
  // Taken between the two loops: it marks where the borrowed entries end, which both the
  // comparison above and ClearCompletionObjects rely on.
  m_nCompletionFormEntries = m_completionObjects.Count();
  for (int i = 0; i < datasetCount; ++i)
    m_completionObjects.Add(static_cast<Qz_ExprObject*>((Qz_DatasetComp*)datasets->GetItem(i)), NXD_OBJ_DATASET, false);
  return &m_completionObjects;
}

Qz_Container* CChildView::GetCompletionContainer() {
  return m_pItem ? dynamic_cast<Qz_Container*>(GetLiveForm()) : nullptr;
}

void CChildView::GetCompletionScripts(std::vector<const Qz_Script*>& scripts) {
  // The Global script first (the runtime's and the project's item), then
  // the form's own.
  Qz_Script* globalItem = g_formWindowHost ? g_formWindowHost->GetGlobalScript() : nullptr;
  // The runtime's global script is given only along with the project's own item; without that item
  // the form's script stands alone.
  if (globalItem) {
    if (Qz_PlatformGlobal* global = GetCompletionGlobal())
      if (global->GetScript()) scripts.push_back(global->GetScript());
    scripts.push_back(globalItem);
  }
  if (const Qz_Script* own = GetDocumentScript()) scripts.push_back(own);
}

const Qz_Script* CChildView::GetDocumentScript() { return m_pItem ? m_pItem->m_pScript : nullptr; }

// ---------------------------------------------------------------------------
// The object pages and their owner

void CChildView::ReloadObjectPages() {
  for (CNxdObjectPage* page : {&m_servicePage, &m_dataObjectPage}) {
    if (!page->m_hWnd || !page->GetModel()) continue;
    // The model reads the list anew, then its undo steps go, as they belong to the objects of the
    // former list; the display comes last so that it shows the new state. Pages not built yet are
    // skipped.
    page->GetModel()->ReloadList();
    page->GetModel()->ClearUndo();
    page->ShowList();
  }
}

Qz_PtrList* NxdFormObjectOwner::GetObjectList(int kind) {
  // Null without an item, which the callers treat as an empty list. Any kind other than
  // kPageDataObjects gives the service objects.
  if (!m_view->m_pItem) return nullptr;
  Qz_MainForm& form = m_view->m_design.GetMainForm();
  return kind == kPageDataObjects ? form.GetDataObjectList() : form.GetWebSvcObjectList();
}

Qz_ExprObject* NxdFormObjectOwner::CreateObject(int kind, const wchar_t* name) {
  // Fails with null and without a message: the check is IsFreeComponentId, not the one that talks
  // to the user. IsNameTaken comes first and counts a null name as taken.
  if (!m_view->m_pItem || IsNameTaken(name, nullptr) || !m_view->IsFreeComponentId(name)) return nullptr;
  Qz_MainForm& form = m_view->m_design.GetMainForm();
  if (kind == kPageDataObjects) return form.AddDataObject(name);
  return form.AddWebSvcObject(name);
}

int NxdFormObjectOwner::RemoveObject(int kind, Qz_ExprObject* object) {
  Qz_PtrList* list = GetObjectList(kind);
  const int i = list ? list->Find(object) : -1;
  if (i < 0) return 0;
  // Takes the object out of the form's list before freeing it, so the list never holds a dead
  // pointer. The kind must be the object's real one, because the delete below goes by it.
  list->Delete(i);
  if (kind == kPageDataObjects) delete static_cast<Qz_DataObject*>(object);
  else delete static_cast<Qz_WebSvcObject*>(object);
  return 1;
}

// Components, datasets and the objects of both kinds share one name space.
int NxdFormObjectOwner::IsNameTaken(const wchar_t* name, const Qz_ExprObject* except) {
  // The except object is left out of the loop over both kinds, so an object can keep its own name,
  // or change only its case, without clashing with itself there.
  if (!name || m_view->m_objects.FindByPath(name)) return 1;
  if (m_datasets.IsNameTaken(name, nullptr)) return 1;
  for (int kind : {kPageDataObjects, kPageServiceObjects}) {
    Qz_PtrList* list = GetObjectList(kind);
    for (int i = 0; list && i < list->Count(); ++i) {
      auto* o = (Qz_ExprObject*)list->GetItem(i);
      if (o != except && o->GetID().CompareNoCase(name) == 0) return 1;
    }
  }
  return 0;
}

int NxdFormObjectOwner::CheckObjectId(const wchar_t* id) {
  // The spelling is checked first; IsValidComponentId, with its own message, is asked only when
  // that passed.
  return ValidateNameText(id, m_datasets.GetCodePage(), L"part of ID", kNameNoDigitFirst | kNameNoSpecial) &&
         m_view->IsValidComponentId(id);
}

void NxdFormObjectOwner::PrintMessage(const wchar_t* text) { m_view->PrintMessage(text); }
void NxdFormObjectOwner::NotifyModified() { m_view->UpdateFrameTitle(); }

// ---------------------------------------------------------------------------
// The Dataset page's owner

Qz_PtrList* NxdFormDatasetOwner::GetDatasetList() {
  return m_view->m_pItem ? m_view->m_design.GetMainForm().GetDatasetList() : nullptr;
}

Qz_DatasetComp* NxdFormDatasetOwner::CreateDataset(const wchar_t* name) {
  return m_view->m_pItem ? m_view->m_design.GetMainForm().AddDataset(name) : nullptr;
}

int NxdFormDatasetOwner::RemoveDataset(Qz_DatasetComp* dataset) {
  Qz_PtrList* list = GetDatasetList();
  const int i = list ? list->Find(dataset) : -1;
  if (i < 0) return 0;
  // A dataset that is not in the form's list is neither removed nor freed. Otherwise it leaves the
  // list first and is then deleted, so the caller's pointer is dead after a result of 1.
  list->Delete(i);
  delete dataset;
  return 1;
}

int NxdFormDatasetOwner::IsNameTaken(const wchar_t* name, const Qz_DatasetComp* except) {
  // Covers components and datasets only, without regard to case for the datasets; the object
  // owner's check builds on this one and adds the two object kinds.
  if (m_view->m_objects.FindByPath(name)) return 1;
  Qz_PtrList* list = GetDatasetList();
  for (int i = 0; list && i < list->Count(); ++i) {
    Qz_DatasetComp* ds = (Qz_DatasetComp*)list->GetItem(i);
    if (ds != except && ds->GetID().CompareNoCase(name) == 0) return 1;
  }
  return 0;
}

int NxdFormDatasetOwner::CheckDatasetId(const wchar_t* id) {
  return ValidateNameText(id, GetCodePage(), L"component ID", kNameNoDigitFirst | kNameNoSpecial) &&
         m_view->IsValidComponentId(id);
}

int NxdFormDatasetOwner::IsDatasetIdAllowed(const wchar_t* id) {
  // The silent counterpart of CheckDatasetId: kNameQuiet and IsFreeComponentId apply the same
  // rules but show the user nothing.
  return ValidateNameText(id, GetCodePage(), L"component ID", kNameNoDigitFirst | kNameNoSpecial | kNameQuiet) &&
         m_view->IsFreeComponentId(id);
}

// The project's folder and "<project>_<group>_<form>_ds".
void NxdFormDatasetOwner::GetExportPlace(Qz_WString& folder, Qz_WString& name) {
  // Emptied first, so that without a project or an item the caller gets two empty texts. Example:
  // project Shop, group Sales and form Order give "Shop_Sales_Order_ds".
  folder.Empty();
  name.Empty();
  ProjectRecord* project = m_view->GetCurrentProject();
  if (!project || !m_view->m_pItem) return;
  folder = (LPCWSTR)project->m_strFolder;
  name = (LPCWSTR)project->m_strName;
  name += L"_";
  name += (LPCWSTR)m_view->GroupName();
  name += L"_";
  name += (LPCWSTR)m_view->m_pItem->m_strName;
  name += L"_ds";
}

int NxdFormDatasetOwner::CheckColumnId(const wchar_t* id) {
  // Characters the code page cannot hold are only warned about.
  ValidateNameText(id, GetCodePage(), nullptr, kNameNoDoubleByte);
  // Only this second check decides; the result of the first one is dropped on purpose.
  return ValidateNameText(id, GetCodePage(), L"column ID", kNameNoDigitFirst | kNameNoSpecial);
}

void NxdFormDatasetOwner::PrintMessage(const wchar_t* text) { m_view->PrintMessage(text); }


UINT NxdFormDatasetOwner::GetCodePage() { return m_view->FormCodePage(); }

UINT NxdFormDatasetOwner::GetDefaultCodePage() {
  NxdShellServices* services = GetShellServices();
  // 65001 is the Windows code page number of UTF-8, used when there are no shell services to ask.
  return services ? services->GetDefaultCodePage() : 65001;
}

// Comes from the options copied in BindFormItem, so it is the view's copy and not the host's
// current setting that counts.
int NxdFormDatasetOwner::GetUndoLimit() { return m_view->m_options.undoMax; }
