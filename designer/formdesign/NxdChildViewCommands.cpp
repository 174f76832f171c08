// The form view's commands on the whole form: saving (with the check of
// the event handlers), the quick view and the debug run in the simulator,
// the toolbox tools, the component verbs, GoTo Event and Active Script,
// Fit To Image, the editor popup, the typing triggers of the script page,
// the enabling of the edit commands and showing an explorer item.
#include "NxdShellUtil.h"
#include "NxdChildView.h"

#include "NxdBarProperty.h"
#include "NxdChildFrm.h"
#include "NxdDebugControl.h"
#include "NxdEditRouting.h"
#include "NxdFormWindowHost.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "QzRegCompList.h"

#include <mossglen/Helpers.h>
#include <qz/QzFile.h>
#include <qz/QzProject.h>
#include <tk/toolkit.h>

#include <ole2.h>
#include <olectl.h>

namespace {

// SaveForm only prints this text and goes on saving, so it never stops the save. It appears for a
// form whose code page is not UTF-8 while the script pane reports composite characters.
const wchar_t kUnicodeWarning[] =
    L"Event script of this form contains characters in Unicode format. It will be lost if you save this file "
    L"with current codepage.  To keep this, change Codepage of Project or Application Group as UTF-8.";
const wchar_t kInvalidEvents[] =
    L"Some of component's event attribute values are invalid or has errors.\nClear all the specified events "
    L"?\n\n";
// Stands between the event and its handler in the list of the question, as in
// "Div00.Button00.onclick  -  fn_click".
const wchar_t kEventSeparator[] = L"  -  ";
const wchar_t kQuickViewFormat[] = L"-k \"%s\" -x \"%s\" -Wd %d -Ht %d -i \"%s::%s\"";
// The project name, the Start XML and the form, each an argument of its own.
const wchar_t kDebugFormat[] = L"-K %s -X %s -I %s -Wd %d -Ht %d";

// A component verb's number is added to this base, so command 56003 runs verb 3. OnVerbCommand
// subtracts it again.
const UINT kVerbFirst = 56000;
// The same scheme for GoTo Event: command 54002 means the third entry, index 2, of the selected
// component's event table.
const UINT kGotoEventFirst = 54000;
const int kTreeKindComponentsFolder = 5;

// Editing-component messages of the call tip.
const UINT kSciCallTipCancel = 2201;
const UINT kSciCallTipActive = 2202;

INxdFormWindowHost* Host() { return NxdGetFormWindowHost(); }

// The host answers when there is one, otherwise a plain message box does. Callers compare the
// result with IDOK, IDYES and IDCANCEL, so a host has to return the message box codes.
int AskUser(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (INxdFormWindowHost* host = Host()) return host->AskUser(text, caption, type);
  return ::MessageBoxW(owner, text, caption, type);
}

// Whether the clipboard holds data of the designer's format name.
BOOL ClipboardHolds(HWND owner, LPCWSTR formatName) {
  // Windows gives the same number for the same format name in every process, so a copy made in
  // another running designer is found too.
  return NxdClipboardHolds(owner, ::RegisterClipboardFormatW(formatName));
}

BOOL IsListControl(HWND wnd) {
  // If the class name cannot be read the buffer stays empty, and the comparison below then answers
  // no.
  wchar_t cls[64] = {0};
  ::GetClassNameW(wnd, cls, 64);
  return ::_wcsicmp(cls, WC_LISTVIEWW) == 0;
}

// The handler's name without its parameters ("f(a,b)" gives "f").
Qz_WString FunctionName(const Qz_WString& handler) {
  // Text without a parenthesis is taken whole. " f (a)" gives "f", and an empty handler gives an
  // empty name, which callers treat as no handler.
  const int paren = handler.Find(L'(');
  Qz_WString name = paren >= 0 ? handler.Left(paren) : handler;
  name.Trim();
  return name;
}


}  // namespace

// ---------------------------------------------------------------------------
// Saving

// Holds the view's title updates for its life, then updates the title once
// when one was asked for.
class CChildView::TitleHold {
 public:
  // Holds may be nested. m_outer keeps the flag as it was before this hold, because members are
  // initialized before the body sets it to TRUE.
  explicit TitleHold(CChildView& view) : m_view(view), m_outer(view.m_bHoldTitle) { view.m_bHoldTitle = TRUE; }
  ~TitleHold() {
    // An inner hold leaves flag and pending mark alone, so that only the outermost one ends the
    // holding and updates the title.
    if (m_outer) return;
    // Both marks are cleared before the update, so that UpdateFrameTitle runs unheld and cannot
    // find a stale request.
    m_view.m_bHoldTitle = FALSE;
    if (!m_view.m_bTitlePending) return;
    m_view.m_bTitlePending = FALSE;
    m_view.UpdateFrameTitle();
  }
  // A copy would run the destructor a second time and could end the hold too early.
  TitleHold(const TitleHold&) = delete;
  TitleHold& operator=(const TitleHold&) = delete;

 private:
  CChildView& m_view;
  const BOOL m_outer;
};

// Returns 1 only when the form was written. The steps go from the edited page to the live form,
// from there to XML and a parsed document, and then to the file. Save points are set last, so a
// failure at any earlier step leaves the pages marked as modified.
int CChildView::SaveForm() {
  if (!m_pItem) return 0;
  TitleHold title(*this);
  if (m_nReadOnly) return ReportNotSaved();
  if (FormCodePage() != 65001 && m_scriptPane.m_hWnd && m_scriptPane.GetCompositUse()) PrintMessage(kUnicodeWarning);
  // Edited source text has to reach the live form first, because the XML below is written from the
  // live form and not from the page.
  if (!UpdateModelFromPage()) return ReportNotSaved();
  // A cell still being typed on the Dataset page belongs to what is saved.
  if (m_datasetPage.m_hWnd) m_datasetPage.EndGridEditing();
  // A column id that begins with a digit stops the save on the Dataset page.
  Qz_WString badColumn;
  if (m_datasetPage.m_hWnd && !m_datasetPage.ValidateColumnIds(badColumn)) {
    // The page is brought to the front before the message, so that the user sees the grid the
    // message is about.
    ShowPageTab(kFormPageDataset);
    m_datasetPage.ValidateColumnIds(badColumn);
    ::MessageBoxW(m_hWnd, NxdInvalidColumnText(badColumn.GetString()), L"Nxd320", MB_OK | MB_ICONERROR);
    return ReportNotSaved();
  }
  Qz_Buffer bytes;
  CString script;
  // Fails when the form cannot be written, and also when the user cancels the question about
  // unknown event handlers.
  if (!BuildFormXml(bytes, script, m_pItem->m_bScriptEmbedded)) return ReportNotSaved();
  // The new document is parsed completely before the old one is given up. If parsing fails, the
  // item keeps its former document.
  Qz_XmlDOM* doc = new Qz_XmlDOM(FormCodePage());
  if (!doc->LoadXML(bytes)) {
    delete doc;
    return ReportNotSaved();
  }
  // The source page's text comes from the same document.
  Qz_WString source;
  // The source text is made now, before Save changes the document, but it is shown only once the
  // write has succeeded.
  const BOOL sourceMade = m_xmlPane.m_hWnd && SourceTextOf(*doc, source);
  // The item owns its document. Pointers to elements of the former one are invalid from here on.
  delete m_pItem->m_pDoc;
  m_pItem->m_pDoc = doc;
  // The item's script has to match the new document before Save runs. The explorer's function list
  // follows separately through RefreshFormFunctions.
  TakeScript(Qz_WString((LPCWSTR)script), FALSE);
  // At this point the item already holds the new document and script, whether or not the file gets
  // written. After a failure only the missing save points tell that the file is older.
  const int written = m_pItem->Save();
  // The explorer lists the form as the save left it: the save puts the
  // form's images into the document.
  if (INxdFormWindowHost* host = Host()) host->RefreshFormFunctions(m_pItem);
  if (!written) return ReportNotSaved();
  // The source page shows what was written while the form is still
  // modified, so that the title changes once, below.
  if (sourceMade) ShowXmlSource(source);
  // Written: every page is at its save point.
  m_bDirtySinceSave = FALSE;
  // Each page keeps its own save point. A new page with changes to save needs its mark here too,
  // or the form would still count as modified after a save.
  m_design.MarkSaved();
  m_datasetPage.MarkSaved();
  m_servicePage.MarkSaved();
  m_dataObjectPage.MarkSaved();
  if (m_scriptPane.m_hWnd) m_scriptPane.SetSavePoint();
  if (m_xmlPane.m_hWnd) m_xmlPane.SetSavePoint();
  // While the hold is on, this only asks for an update. The destructor of the TitleHold carries it
  // out when SaveForm returns.
  UpdateFrameTitle();
  SaveViewMarkers();
  return 1;
}

// Always returns 0, so that SaveForm can report and leave in one statement.
int CChildView::ReportNotSaved() {
  // Nothing was marked saved: what was modified stays so.
  CString text;
  text.Format(L"The form %s was not saved.", (LPCWSTR)m_strFilePath);
  PrintMessage(text);
  UpdateFrameTitle();
  return 0;
}

// Returns 1 when the live form is up to date and 0 when the source text could not be taken over.
// Text is applied only from the Source page while it is the current one.
int CChildView::UpdateModelFromPage() {
  if (m_nCurrentPage == kFormPageSource) {
    if (!m_xmlPane.m_hWnd || !m_xmlPane.IsModified()) return 1;
    // Invalid XML is never applied: the second call runs only if the validation succeeded.
    return ValidateXmlSource(1) && ApplyXmlSource(1);
  }
  // The other pages change the live form directly; the save shows the
  // source text of what it wrote.
  return 1;
}

// The short form embeds the script in the XML, whatever the item's own setting is. SaveForm passes
// the item's setting instead.
BOOL CChildView::BuildFormXml(Qz_Buffer& xml, CString& script) { return BuildFormXml(xml, script, 1); }

// Fills both the XML and the script text it was made from, so that the caller can store a matching
// pair. The script is already set when a later step fails, so use it only after TRUE.
BOOL CChildView::BuildFormXml(Qz_Buffer& xml, CString& script, int scriptEmbedded) {
  if (!m_pItem) return FALSE;
  // The pane's text wins because it may hold unsaved typing. Without a pane the item's stored
  // script is used, and without either the text is empty.
  Qz_WString text = m_scriptPane.m_hWnd ? PaneText(m_scriptPane)
                                        : (m_pItem->m_pScript ? m_pItem->m_pScript->GetSource() : Qz_WString());
  script = (LPCWSTR)text.GetString();
  INxdFormWindowHost* host = Host();
  // The check has to come before the writing: it may clear handlers in the live form, and the XML
  // must show them cleared.
  if (host && host->IsCheckEventHandlers() && !CheckEventHandlers(text.GetString())) return FALSE;
  if (!WriteLiveForm(xml, text, scriptEmbedded)) {
    PrintMessage(L"The form cannot be written.");
    return FALSE;
  }
  return TRUE;
}

// Writes the live form as it stands, with no question to the user. BuildFormXml adds the handler
// check, while TakeSaveBaseline calls this directly and so never opens a dialog.
int CChildView::WriteLiveForm(Qz_Buffer& xml, const Qz_WString& script, int scriptEmbedded) {
  Qz_WString scriptFile((LPCWSTR)m_pItem->m_strScriptPath);
  // Script text and script file exclude each other. An embedded script goes in as text with no
  // file name, a separate one as empty text with the path of its file.
  Qz_Result r = m_design.GetMainForm().SaveFormXml(xml, scriptEmbedded ? script.GetString() : L"", (int)FormCodePage(),
                                                  scriptEmbedded, nullptr,
                                                  scriptEmbedded ? nullptr : scriptFile.GetString());
  return r.GetCode() == 0;
}

// Produces the same XML a save would write at this moment and hands it to the item as its
// baseline. If writing or parsing fails, SetSaveBaseline is not called.
void CChildView::TakeSaveBaseline() {
  if (!m_pItem) return;
  Qz_WString text = m_scriptPane.m_hWnd ? PaneText(m_scriptPane)
                                        : (m_pItem->m_pScript ? m_pItem->m_pScript->GetSource() : Qz_WString());
  Qz_Buffer bytes;
  if (!WriteLiveForm(bytes, text, m_pItem->m_bScriptEmbedded)) return;
  Qz_XmlDOM doc(FormCodePage());
  if (doc.LoadXML(bytes)) m_pItem->SetSaveBaseline(doc);
}

// The functions the project's script file (the explorer's first script
// item) defines; none without one or when it cannot be read.
static void ReadGlobalFunctions(CNxdTreeView* tree, Qz_Script& global) {
  HTREEITEM item = tree && tree->m_hWnd ? tree->FindItem(TVI_ROOT, kTreeKindScript, nullptr, FALSE) : nullptr;
  auto* record = item ? static_cast<ProjectScriptItem*>(tree->GetItemObject(item)) : nullptr;
  if (!record) return;
  Qz_Buffer bytes;
  // An empty file counts like an unreadable one. The check then knows only the functions of the
  // form's own script.
  if (Qz_File::ReadFile(record->m_strPath, bytes) <= 0) return;
  // The file is decoded with its own code page, which may differ from the form's.
  Qz_WString text = Qz_AString(bytes.GetData(), bytes.GetLength()).ToWString(record->GetCodePage());
  global.Parse(text.GetString());
}

// Looks for handlers that neither the form's script nor the project's script defines and asks
// about all of them in one question. Returns 0 only for Cancel, which stops the save. Yes clears
// the handlers, and No keeps them and lets the save go on.
int CChildView::CheckEventHandlers(const wchar_t* scriptText) {
  Qz_Script local, global;
  local.Parse(scriptText ? scriptText : L"");
  ReadGlobalFunctions(GetAppTree(), global);
  struct Binding {
    Qz_NxdCompItem* entry;
    Qz_WString event;
  };
  // Bindings are collected first and changed only after the answer, so that Cancel and No leave
  // the form untouched.
  std::vector<Binding> unknown;
  CString lines;
  for (int i = 0; i < m_objects.Count(); ++i) {
    Qz_NxdCompItem* entry = m_objects.GetAt(i);
    _EXPR_OBJEVENT_INFO* events = nullptr;
    int count = 0;
    if (!entry) continue;
    entry->GetEventTable(&events, &count);
    for (int e = 0; events && e < count; ++e) {
      Qz_WString handler = entry->GetEventFunction(events[e].name);
      Qz_WString name = FunctionName(handler);
      // An event without a handler gives an empty name and is not an error. Parameters were cut
      // off before, so "fn_click(1)" is found as fn_click.
      if (name.IsEmpty() || local.HasFunction(name) || global.HasFunction(name)) continue;
      unknown.push_back(Binding{entry, Qz_WString(events[e].name)});
      CString line;
      line.Format(L"%s.%s%s%s\n", entry->GetPath().GetString(), events[e].name, kEventSeparator, name.GetString());
      lines += line;
    }
  }
  if (unknown.empty()) return 1;
  CString text = CString(kInvalidEvents) + lines;
  int answer = AskUser(m_hWnd, text, m_pFrame ? m_pFrame->GetTitleText() : CString(L"Nxd320"),
                       MB_YESNOCANCEL | MB_ICONWARNING);
  if (answer == IDCANCEL) return 0;
  if (answer == IDYES) {
    for (const Binding& b : unknown) b.entry->SetEventFunction(b.event, L"");
    // While the view is closing, the source page and the event values are not refreshed. The
    // handlers themselves are cleared all the same.
    if (!m_bClosing) {
      RefreshXmlSource(TRUE);
      RefreshEventValues();
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Running the form

int ProjectHasMenu(Qz_XmlDOM* startXml) {
  // Returns 1 if the Menu element directly under ConnectGroup has at least one Item child. A
  // missing document, group or menu gives 0, and so does a menu with no items.
  Qz_DOMElement* group = startXml ? startXml->FindTagRecurs(L"ConnectGroup") : nullptr;
  Qz_DOMElement* menu = group ? group->GetChildElement(L"Menu") : nullptr;
  for (int i = 0; menu && i < menu->GetChildElementCount(); ++i) {
    Qz_DOMElement* child = menu->GetChildElement(i);
    if (child && child->GetTag().CompareNoCase(L"Item") == 0) return 1;
  }
  return 0;
}

CString CChildView::GroupName() const { return m_pGroup ? m_pGroup->m_strName : CString(); }

void CChildView::OnQuickView() { QuickView(nullptr); }

// Runs a form in the simulator after the frame has had its changes dealt with. If QuerySave
// refuses, nothing is started. A null or empty name means the form of this view.
void CChildView::QuickView(const wchar_t* formName) {
  if (m_pFrame && !m_pFrame->QuerySave()) return;
  ProjectRecord* project = GetCurrentProject();
  INxdFormWindowHost* host = Host();
  if (!project || !m_pItem || !host) return;
  CString name = formName && *formName ? CString(formName) : m_pItem->m_strName;
  CString args;
  args.Format(kQuickViewFormat, (LPCWSTR)project->m_strName, (LPCWSTR)project->m_strStartXml, project->m_nWorkWidth,
              project->m_nWorkHeight, (LPCWSTR)GroupName(), (LPCWSTR)name);
  // The run window's size is worked out from the form's size, and the host is told whether the
  // project has a menu.
  SIZE run = host->GetRunWindowSize(m_extent.formWidth, m_extent.formHeight, 1, ProjectHasMenu(project->GetStartXml()), 1);
  CString line;
  // The main window's handle travels as a decimal number. Cutting it to an int is fine on 64-bit
  // Windows too, because window handles have only 32 significant bits.
  line.Format(L"%s -Wd %d -Ht %d -Q %d", (LPCWSTR)args, (int)run.cx, (int)run.cy,
              (int)(INT_PTR)host->GetMainWindow());
  CString folder = host->GetProjectComponentFolder();
  if (!folder.IsEmpty()) line += L" -C \"" + folder + L"\"";
  host->LaunchSimulator(line);
}

// The run itself is the main frame's debug control's: it continues a
// stopped program, starts an idle one and ignores a running one.
void CChildView::DebugForm() {
  if (m_pFrame && !m_pFrame->QuerySave()) return;
  INxdFormWindowHost* host = Host();
  if (!host) return;
  ProjectRecord* project = GetCurrentProject();
  // Without a project or an item the arguments stay empty, yet StartDebugRun is still called,
  // since a stopped program can be continued without them.
  CString args;
  if (project && m_pItem) {
    SIZE run = host->GetRunWindowSize(m_extent.formWidth, m_extent.formHeight, 1, ProjectHasMenu(project->GetStartXml()), 1);
    // Takes the file name after the last backslash. Without a backslash ReverseFind gives -1, so
    // Mid starts at 0 and keeps the whole text.
    CString file = m_pItem->m_strPath.Mid(m_pItem->m_strPath.ReverseFind(L'\\') + 1);
    // Every value is one argument: quoted by the command-line rules where
    // its text could end it early or add a switch.
    CString form = GroupName() + L"::" + file;
    // A name without a dot gets one at its end: group "Base" and file "main" become "Base::main.",
    // while "main.xml" stays as it is.
    if (file.Find(L'.') < 0) form += L".";
    args.Format(kDebugFormat, (LPCWSTR)NxdQuoteArgument(project->m_strName), (LPCWSTR)NxdQuoteArgument(project->m_strStartXml),
                (LPCWSTR)NxdQuoteArgumentIfNeeded(form), (int)run.cx, (int)run.cy);
  }
  host->StartDebugRun(args, m_hWnd);
}

// ---------------------------------------------------------------------------
// Toolbox tools, component verbs, GoTo Event, Active Script

void CChildView::OnToolboxCommand(UINT id) {
  if (INxdFormWindowHost* host = Host()) host->SelectToolboxTool(id);
  // The focus goes to the canvas even when there is no host.
  m_design.FocusCanvas();
}

namespace {
BOOL IsTabComponent(const Qz_WString& type) {
  return type.CompareNoCase(L"qzTab") == 0 || type.CompareNoCase(L"qzMultiLineTab") == 0;
}
// Either sign is enough: the component's object type, or a type name that begins with the ten
// letters "QzAxCommon" in upper or lower case.
BOOL IsActiveXComponent(Qz_ComponentWrapper* w) {
  Qz_Component* c = w ? w->GetComponent() : nullptr;
  if (!c) return FALSE;
  const Qz_WString& type = w->GetType();
  return c->GetObjType() == NXD_OBJTYPE_ACTIVEX ||
         (type.GetLength() >= 10 && type.Left(10).CompareNoCase(L"QzAxCommon") == 0);
}
// GetProperty returns 0 on success. The fallback covers a missing component and an unreadable
// property, but not text that is no number.
int ReadIntProperty(Qz_Component* c, const wchar_t* name, int fallback) {
  Qz_Variant v;
  if (!c || c->GetProperty(name, nullptr, v) != 0) return fallback;
  return v.ToString().ToInteger();
}
// An empty result may mean an empty property or a failed read. A caller that has to tell them
// apart passes ok.
Qz_WString ReadTextProperty(Qz_Component* c, const wchar_t* name, int* ok = nullptr) {
  Qz_Variant v;
  const int read = c && c->GetProperty(name, nullptr, v) == 0;
  if (ok) *ok = read;
  return read ? v.ToString() : Qz_WString();
}
}  // namespace

// Runs a verb of the first selected component. State that undo needs is read before the verb runs
// and compared afterwards: tab count and contents for a tab, persist data for an ActiveX control.
// An undo step is recorded only when that state has changed.
void CChildView::OnVerbCommand(UINT id) {
  const int verb = (int)(id - kVerbFirst);
  Qz_ComponentWrapper* w = m_design.GetFirstSelected();
  Qz_Component* c = w ? w->GetComponent() : nullptr;
  if (!c) return;
  Qz_NxdCompItem* entry = m_objects.FindByObject(w);
  Qz_NamedStrList verbs;
  c->GetCommandList(verbs);
  Qz_WString verbText;
  // The list holds each verb's number as the name and its caption as the value. The caption
  // decides the special cases below and stays empty when the number is not in the list.
  for (int i = 0; i < verbs.Count(); ++i)
    if (verbs.GetItem(i) && verbs.GetItem(i)->GetName().ToInteger() == verb) verbText = verbs.GetItem(i)->GetValue();

  const BOOL tab = IsTabComponent(w->GetType());
  int pagesBefore = 0;
  Qz_WString contentsBefore;
  BOOL activeX = FALSE, persists = FALSE;
  Qz_WString persistBefore;
  if (tab) {
    pagesBefore = ReadIntProperty(c, L"TabCount", 0);
    contentsBefore = ReadTextProperty(c, L"Contents");
    const int page = entry ? m_design.CurrentPageIndex(entry) : -1;
    // The question comes before any change, so Cancel leaves the tab as it was. The page's
    // children are removed before the verb runs, while the page index still means the page to be
    // deleted.
    if (verbText.CompareNoCase(L"DeleteTab") == 0 && entry && page >= 0) {
      Qz_Variant pageId;
      if (Qz_Component* pc = NxdGetContainerPage(c, page)) pc->GetProperty(L"Id", nullptr, pageId);
      CString question;
      question.Format(L"Delete the selected tabpage [%s] ?", pageId.ToString().GetString());
      if (AskUser(m_hWnd, question, L"DeleteTab", MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
      m_design.RemoveContainerChildren(entry, page);
    }
  } else if (m_design.GetSelectedCount() == 1 && IsActiveXComponent(w)) {
    activeX = TRUE;
    persists = w->GetPersistData(persistBefore) >= 0;
  }

  const int done = c->SetCommand(verb) >= 0;
  if (done) {
    // Going from 3 pages to 4 records the former Contents as one undo step. A verb that leaves the
    // page count alone records nothing here.
    if (tab && entry && ReadIntProperty(c, L"TabCount", 0) != pagesBefore) {
      m_design.RecordProperty(entry->GetPath(), L"Contents", contentsBefore);
      m_design.CommitUndoStep();
    }
    RefreshPropertyBar();
    UpdateFrameTitle();
  }
  if (tab) {
    if (verbText.CompareNoCase(L"AddTab") == 0 && entry) AddTabPageTreeItem(entry, c);
    return;
  }
  if (!activeX) return;
  Qz_WString persistNow;
  // This comparison does not depend on the result of SetCommand: changed persist data is recorded
  // for undo even if the verb reported a failure.
  if (persists && entry && w->GetPersistData(persistNow) >= 0 && persistNow.Compare(persistBefore) != 0) {
    m_design.RecordProperty(entry->GetPath(), L"_PersistData", persistBefore);
    m_design.CommitUndoStep();
    UpdateFrameTitle();
  }
  // The control's own edit verb also makes it the component the canvas interacts with.
  if (verbText.CompareNoCase(L"&Edit") == 0 && entry) m_design.GetTrackerCanvas().SetInteractionComponent(w, entry);
}

// Records the former persist data as an undo step of its own, for a change that has already taken
// place. Returns the result of the commit.
int CChildView::RecordPersistDataChange(const wchar_t* path, const Qz_WString& former) {
  m_design.RecordProperty(path, L"_PersistData", former);
  const int committed = m_design.CommitUndoStep();
  UpdateFrameTitle();
  return committed;
}

// Adds the explorer node of a page the AddTab verb has just made. The new page is taken to be the
// last one, so with a TabCount of 4 it is page 3. If the page, the tree or the form's node is
// missing, nothing is added.
void CChildView::AddTabPageTreeItem(Qz_NxdCompItem* entry, Qz_Component* tab) {
  const int count = ReadIntProperty(tab, L"TabCount", 0);
  int readable = 0;
  // Only whether TabIndex can be read matters here; its value is not used.
  ReadTextProperty(tab, L"TabIndex", &readable);
  Qz_Component* page = count > 0 && readable ? NxdGetContainerPage(tab, count - 1) : nullptr;
  CNxdTreeView* tree = GetAppTree();
  HTREEITEM formNode = GetFormTreeItem();
  if (!page || !tree || !tree->m_hWnd || !formNode) return;
  HTREEITEM folder = tree->FindItem(formNode, kTreeKindComponentsFolder, nullptr, FALSE);
  if (!folder) return;
  Qz_Variant pageId;
  page->GetProperty(L"Id", nullptr, pageId);
  // The page's node lies below its tab: a tab "Tab00" with the page "tabpage3" gives
  // "Tab00::tabpage3".
  Qz_WString path = entry->GetPath() + L"::" + pageId.ToString();
  HTREEITEM made = m_design.GetMainForm().EnsureTreePath(path, folder);
  Qz_RegCompList* registry = GetComponentRegistry();
  Qz_RegComp* reg = registry ? registry->FindById(entry->TypeName.GetString()) : nullptr;
  if (made && reg) {
    // The icon is that of the tab's registered type, counted from where the component images begin
    // in the tree's image list.
    const int image = tree->GetComponentImageBase() + reg->image;
    tree->SetItemImage(made, image, image);
  }
}

void CChildView::OnGotoEvent(UINT id) {
  const int index = (int)(id - kGotoEventFirst);
  Qz_ComponentWrapper* w = m_design.GetFirstSelected();
  Qz_NxdCompItem* entry = w ? m_objects.FindByObject(w) : nullptr;
  Qz_WString handler;
  // The index is checked against the event table by the canvas host's GetEventFunction, so a
  // command id left over from another selection must make that call fail or return an empty
  // handler.
  if (!entry || index < 0 || !m_design.GetTrackerCanvas().GetHost()->GetEventFunction(entry, index, handler)) return;
  Qz_WString name = FunctionName(handler);
  if (name.IsEmpty()) return;
  ShowScriptPage();
  GotoFunction(name.GetString());
}

void CChildView::OnActiveScript() { ShowScriptPage(); }

// ---------------------------------------------------------------------------
// Fit To Image

namespace {

// A picture's pixel size from an image file's bytes; 0 when it cannot be
// decoded.
BOOL PictureSize(const Qz_Buffer& bytes, HDC dc, long& width, long& height) {
  // CreateStreamOnHGlobal works on movable memory, hence GMEM_MOVEABLE and the lock around the
  // copy.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.GetLength());
  if (!memory) return FALSE;
  if (void* p = ::GlobalLock(memory)) {
    memcpy(p, bytes.GetData(), bytes.GetLength());
    ::GlobalUnlock(memory);
  }
  IStream* stream = nullptr;
  // TRUE makes the stream the owner of the memory, so its Release frees the block. Only when no
  // stream was made does it have to be freed here.
  if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream))) {
    ::GlobalFree(memory);
    return FALSE;
  }
  IPicture* picture = nullptr;
  HRESULT hr = ::OleLoadPicture(stream, (LONG)bytes.GetLength(), FALSE, IID_IPicture, (void**)&picture);
  stream->Release();
  if (FAILED(hr) || !picture) return FALSE;
  OLE_XSIZE_HIMETRIC hmWidth = 0;
  OLE_YSIZE_HIMETRIC hmHeight = 0;
  picture->get_Width(&hmWidth);
  picture->get_Height(&hmHeight);
  picture->Release();
  // OLE measures pictures in hundredths of a millimetre, 2540 to the inch. A width of 5080 at 96
  // dots per inch gives 192 pixels.
  width = ::MulDiv(hmWidth, ::GetDeviceCaps(dc, LOGPIXELSX), 2540);
  height = ::MulDiv(hmHeight, ::GetDeviceCaps(dc, LOGPIXELSY), 2540);
  return TRUE;
}

Qz_ImageItem* FindImage(Qz_ImageItemList* list, const wchar_t* id) { return list ? list->GetItem(id) : nullptr; }

}  // namespace

// Sets entryOut even when the image id is empty, and to null when nothing is selected, so the
// caller can check both.
Qz_WString CChildView::FirstSelectedImageId(Qz_NxdCompItem** entryOut) {
  Qz_ComponentWrapper* w = m_design.GetFirstSelected();
  Qz_NxdCompItem* entry = w ? m_objects.FindByObject(w) : nullptr;
  if (entryOut) *entryOut = entry;
  Qz_Component* c = entry ? entry->GetComponent() : nullptr;
  return c ? ReadTextProperty(c, L"ImageID") : Qz_WString();
}

void CChildView::OnUpdateFitToImage(CCmdUI* ui) { ui->Enable(!FirstSelectedImageId(nullptr).IsEmpty()); }

void CChildView::SetImageSize(Qz_NxdCompItem* entry, const CString& width, const CString& height) {
  Qz_WString w((LPCWSTR)width), h((LPCWSTR)height);
  SetObjectProperty(L"Width", w, 0, entry->Kind, 1);
  SetObjectProperty(L"Height", h, 0, entry->Kind, 1);
  if (Qz_Container* holder = m_design.GetHolderOf(entry))
    if (holder != static_cast<Qz_Container*>(&m_design.GetMainForm())) {
      if (Qz_Form* form = dynamic_cast<Qz_Form*>(holder)) form->ResizeScroll();
    }
}

// Looks the image id up in the form's images, then in the application group's and last in the
// global list; the first match wins. An id found in none of them is treated as the path of an
// image file.
void CChildView::OnFitToImage() {
  ProjectRecord* project = GetCurrentProject();
  Qz_PlatformGlobal* global = project ? project->m_pGlobal : nullptr;
  Qz_NxdCompItem* entry = nullptr;
  Qz_WString id = FirstSelectedImageId(&entry);
  if (!global || !entry || id.IsEmpty()) return;
  Qz_ImageItem* image = FindImage(m_pItem ? m_pItem->m_pImages : nullptr, id);
  Qz_AppGroup* group = GetAppGroup();
  if (!image && group) image = FindImage(group->GetImageList(global->GetCacheMng()->GetImageListKey(group)), id);
  if (!image) image = FindImage(global->GetImageList(), id);
  if (image) {
    // The bitmap is made only to read its size and is deleted at once.
    HBITMAP bitmap = image->CreateBitmap();
    if (!bitmap) return;
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof info, &info);
    ::DeleteObject(bitmap);
    CString width, height;
    width.Format(L"%d", (int)info.bmWidth);
    height.Format(L"%d", (int)info.bmHeight);
    SetImageSize(entry, width, height);
    return;
  }
  FitToImageFile(entry, id);
}

void CChildView::FitToImageFile(Qz_NxdCompItem* entry, const Qz_WString& id) {
  Qz_WString path = id;
  // Turns the id in path into an absolute path, with the form's file as the base.
  GetAbsPath(path, Qz_WString((LPCWSTR)m_strFilePath));
  // An id that names no existing file ends here without a message.
  if (::GetFileAttributesW(path.GetString()) == INVALID_FILE_ATTRIBUTES) return;
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path.GetString(), bytes) < 0) {
    // Read right after the failed call, because later system calls may overwrite the error code.
    const DWORD error = ::GetLastError();
    // An id with ":/" in it is an address rather than a local path, and its failure is not
    // reported.
    if (id.Find(L":/") >= 0) return;
    wchar_t* reason = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     error, 0, (LPWSTR)&reason, 0, nullptr);
    CString text;
    text.Format(L"%s: %s", path.GetString(), reason ? reason : L"");
    // FormatMessage allocated this text, so it has to be given back with LocalFree. It stays null
    // when the system has no text for the error.
    if (reason) ::LocalFree(reason);
    PrintMessage(text);
    return;
  }
  long width = 0, height = 0;
  CClientDC dc(this);
  if (!PictureSize(bytes, dc.GetSafeHdc(), width, height)) return;
  CString w, h;
  w.Format(L"%ld", width);
  h.Format(L"%ld", height);
  SetImageSize(entry, w, h);
}

// ---------------------------------------------------------------------------
// The editor popup

namespace {
struct PopupItem {
  UINT id;
  const wchar_t* text;
};
// The editor popup's commands, a separator (0) between the groups.
const PopupItem kEditorPopup[] = {
    {57643, L"&Undo"},           {57644, L"&Redo"},
    {0, nullptr},                {57635, L"Cu&t"},
    {57634, L"&Copy"},           {57637, L"&Paste"},
    {32052, L"&Delete"},         {0, nullptr},
    {57642, L"Select &All"},     {0, nullptr},
    {57636, L"&Find..."},        {32051, L"Find &Next"},
    {32053, L"Find &Previous"},  {57641, L"R&eplace..."},
    {0, nullptr},                {32020, L"Find in F&iles"},
    {0, nullptr},                {32054, L"&Goto Line..."},
    {0, nullptr},                {32055, L"Toggle &Bookmark"},
    {32056, L"Next Bookmark"},   {32057, L"Previous Bookmark"},
    {32058, L"Clear Bookmarks"}, {0, nullptr},
    {32064, L"List &Members"},   {32065, L"Parameter &Info"},
    {0, nullptr},                {32113, L"Block Comment or Uncomment"},
};
}  // namespace

BOOL NxdCaretOnFunctionLine(CSciTE& pane) {
  // The caret's line counts from 1, the pane's lines from 0.
  CString line = pane.m_hWnd ? pane.GetLine(pane.GetCurrentLine() - 1) : CString();
  // Only a line that starts with the eight letters counts: an indented or capitalized "function"
  // does not. Without a pane the line is empty and the answer is no.
  return line.Left(8) == L"function";
}

// The caller owns the returned menu and has to destroy it, as OnContextMenu does through its
// CMenu.
HMENU NxdMakeEditorPopup(BOOL withFunctionDescription) {
  HMENU menu = ::CreatePopupMenu();
  for (const PopupItem& item : kEditorPopup) {
    if (item.id) ::AppendMenuW(menu, MF_STRING, item.id, item.text);
    else ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  if (withFunctionDescription) {
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, 32080, L"Input Function Description");
  }
  return menu;
}

void CChildView::OnContextMenu(CWnd*, CPoint point) {
  if (m_nCurrentPage == kFormPageDesign || m_nCurrentPage == kFormPageDataset) return;
  // The context menu key sends -1 for both coordinates. The menu then opens at the mouse pointer.
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  const BOOL function = NxdCaretOnFunctionLine(m_scriptPane);
  // The commands go to the main frame, which hands the editor's to the pane.
  INxdFormWindowHost* host = Host();
  HWND owner = host && host->GetMainWindow() ? host->GetMainWindow() : m_hWnd;
  CMenu popup;
  popup.Attach(NxdMakeEditorPopup(function));
  CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(nullptr);
  if (bar && bar->LoadMenu(&popup)) bar->Popup(point.x, point.y, CWnd::FromHandle(owner), TPM_RIGHTBUTTON);
  // Gives up the reference from CreatePopupBar, whether or not the popup was shown.
  if (bar) bar->InternalRelease();
  popup.DestroyMenu();
}

// ---------------------------------------------------------------------------
// Typing triggers of the editors

BOOL CChildView::PreTranslateMessage(MSG* msg) {
  // Messages for other windows pass through here as well, so the typing triggers apply only when
  // the script pane itself is the target.
  const BOOL toScript = m_scriptPane.m_hWnd && msg->hwnd == m_scriptPane.m_hWnd;
  if (m_nCurrentPage == kFormPageScript) {
    // A click on a declaration line shows its description.
    if (msg->message == WM_LBUTTONUP && toScript && m_scriptPane.IsWindowVisible()) ShowFunctionDescriptionTip();
    // The completion list's keys, then the typed triggers of the Script page.
    if (CNxdFormView::PreTranslateMessage(msg)) return TRUE;
    if (msg->message == WM_CHAR && toScript && msg->wParam == L'.') {
      // The functions of the text typed so far, for the member list (the
      // explorer's tree is refilled by the save, not at every key).
      if (m_pItem && m_pItem->m_pScript && m_scriptPane.IsModified()) TakeScript(PaneText(m_scriptPane), FALSE);
    }
    if (PreTranslateCompletionTriggers(msg)) return TRUE;
  } else if (CView::PreTranslateMessage(msg)) {
    // On the other pages CView is called directly, so the handling in CNxdFormView takes place on
    // the Script page only.
    return TRUE;
  }
  if (msg->message != WM_CHAR && msg->message != WM_KEYDOWN) return FALSE;
  CSciTE* pane = toScript ? &m_scriptPane : (m_xmlPane.m_hWnd && msg->hwnd == m_xmlPane.m_hWnd ? &m_xmlPane : nullptr);
  // The rest serves only to close a call tip, so it ends here when the pane shows none.
  if (!pane || !pane->Send(kSciCallTipActive)) return FALSE;
  BOOL close = FALSE;
  if (msg->message == WM_CHAR) {
    close = msg->wParam == L')';
  } else if (msg->wParam == VK_RIGHT || msg->wParam == VK_LEFT) {
    CString word;
    const long caret = pane->GetCurrentPosition();
    // The key has not reached the pane yet, so the caret is still where it was before the move.
    // With the caret at 10, Right asks for the word at 9 and Left for the word at 10. At position
    // 0 Right stays at 0.
    pane->GetWord(word, msg->wParam == VK_RIGHT ? (caret > 0 ? caret - 1 : 0) : caret);
    close = msg->wParam == VK_RIGHT ? word.Left(1) == L")" : word.Left(1) == L"(";
  }
  if (close) pane->Send(kSciCallTipCancel);
  // Closing the tip does not use up the message: the typed parenthesis or the arrow key still goes
  // to the pane.
  return FALSE;
}

// ---------------------------------------------------------------------------
// Edit command enabling

BOOL CChildView::CanCopy() {
  // The Design page counts selected components and the editors need a selection that is not empty.
  // The three list pages depend on which list has the focus.
  switch (m_nCurrentPage) {
    case kFormPageDesign: return m_design.GetSelectedCount() > 0;
    case kFormPageSource: return m_xmlPane.m_hWnd && m_xmlPane.GetSelectionStart() != m_xmlPane.GetSelectionEnd();
    case kFormPageScript: return m_scriptPane.m_hWnd && m_scriptPane.GetSelectionStart() != m_scriptPane.GetSelectionEnd();
    case kFormPageDataset:
    case kFormPageService:
    case kFormPageDataObject: return FocusedListState(TRUE);
    default: return FALSE;
  }
}

BOOL CChildView::CanPaste() {
  switch (m_nCurrentPage) {
    case kFormPageDesign: return ClipboardHolds(m_hWnd, L"_Nxd_Copy_Clip_Comp_");
    case kFormPageDataset:
      // One of the four formats is enough, whichever list of the Dataset page has the focus.
      for (LPCWSTR name : {L"_Nxd_Copy_Clip_Dataset_", L"_Nxd_Copy_Clip_Const_", L"_Nxd_Copy_Clip_Column_",
                           L"_Nxd_Copy_Clip_Row_"})
        if (ClipboardHolds(m_hWnd, name)) return TRUE;
      return FALSE;
    case kFormPageService: return ClipboardHolds(m_hWnd, L"_Nxd_Copy_Clip_WebSvcObject_");
    case kFormPageDataObject: return ClipboardHolds(m_hWnd, L"_Nxd_Copy_Clip_DataObject_");
    // The Source and Script pages end up here too, so this method does not enable pasting for
    // them.
    default: return FALSE;
  }
}

BOOL CChildView::CanSelectAll() {
  switch (m_nCurrentPage) {
    case kFormPageDesign: return m_objects.CountTopLevelComponents() > 0;
    case kFormPageDataset:
    case kFormPageService:
    case kFormPageDataObject: return FocusedListState(FALSE);
    default: return FALSE;
  }
}

// With selection TRUE it asks for selected rows, with FALSE for rows at all. It knows two kinds of
// list, the standard list control and the data grid among the host's edit targets. Any other
// focused window gives FALSE.
BOOL CChildView::FocusedListState(BOOL selection) {
  HWND focus = ::GetFocus();
  if (!focus) return FALSE;
  if (IsListControl(focus)) {
    const UINT msg = selection ? LVM_GETSELECTEDCOUNT : LVM_GETITEMCOUNT;
    return ::SendMessageW(focus, msg, 0, 0) > 0;
  }
  INxdFormWindowHost* host = Host();
  NxdEditTargets* targets = host ? host->GetEditTargets() : nullptr;
  INxdDataGrid* grid = targets ? targets->m_grid : nullptr;
  // The grid's own window has to have the focus; the focus in a child window of the grid does not
  // count.
  if (!grid || grid->GetHwnd() != focus) return FALSE;
  return selection ? grid->GetSelectedCount() > 0 : grid->GetRowCount() > 0;
}

// ---------------------------------------------------------------------------
// Showing an explorer item

CString CChildView::CollectComponentPath(HTREEITEM item) {
  CNxdTreeView* tree = GetAppTree();
  CString path;
  int texts = 0;
  // Climbs from the item while the nodes are components and puts each parent in front. Button00
  // inside Div00 gives "Div00::Button00", and the folder above them ends the loop. The tree is
  // used unchecked, so the caller has to make sure it exists.
  for (HTREEITEM it = item; it && tree->GetItemKind(it) == NXD_OBJ_COMPONENT; it = tree->GetParentItem(it)) {
    path = texts ? tree->GetItemText(it) + L"::" + path : tree->GetItemText(it);
    ++texts;
  }
  // An item that is no component gives just its own text.
  return texts ? path : tree->GetItemText(item);
}

// The page number is also the index of the tab. Page and tab are compared separately, so either
// one is moved only if it is not there yet.
void CChildView::ShowPageTab(int page) {
  if (m_nCurrentPage != page) SetPage(page);
  if (m_tabs.m_hWnd && m_tabs.GetCurSel() != page) m_tabs.SetActiveView(page);
}

// Brings the page of an explorer item to the front and then selects what the item stands for.
// Kinds that are not listed do nothing.
void CChildView::ShowTreeItem(HTREEITEM item) {
  CNxdTreeView* tree = GetAppTree();
  if (!item || !tree || !tree->m_hWnd) return;
  const CString text = tree->GetItemText(item);
  switch (tree->GetItemKind(item)) {
    case 1:
    case 2:
    case 5:
      ShowPageTab(kFormPageDesign);
      // These kinds name no single component, so the selection stays and is only brought into
      // view.
      m_design.ShowCurrentSelection();
      break;
    case 6:
      ShowPageTab(kFormPageDesign);
      // The full path is needed because components in different containers may have the same name.
      m_design.ShowObjectByPath(Qz_WString((LPCWSTR)CollectComponentPath(item)));
      break;
    case 3:
    case 4:
      ShowPageTab(kFormPageDataset);
      // Kinds 3 and 4 share the page, but only the text of kind 4 is the name of a dataset to
      // select.
      if (tree->GetItemKind(item) == 4) m_datasetPage.SelectDataset(text);
      break;
    case 7:
    case 10:
      ShowScriptPage();
      // The node's text is used as the function name, so the explorer has to list functions by
      // their bare names.
      GotoFunction(text);
      break;
    case 47:
    case 48:
      ShowPageTab(kFormPageDataObject);
      Invalidate();
      break;
    case 49:
    case 50:
      ShowPageTab(kFormPageService);
      Invalidate();
      break;
    default:
      break;
  }
}
