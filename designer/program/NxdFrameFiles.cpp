/*
 * Saves forms and scripts under another name, renames them by the same route, searches files and
 * opens a file at a line. A save under a new name asks for the target, refuses files open in other
 * windows, writes, and then adds an explorer item and reopens the window on it. The project tree
 * ties this together: a tree item leads to its form, script or group record, and a group is found
 * by its folder. Questions about names and replacement come before the first write, so cancelling
 * one leaves the files alone. OpenAtLine serves the project, search and migration jumps.
 */
#include "NxdFrameFiles.h"

#include <mossglen/Helpers.h>
#include <Scintilla.h>
#include <mossglen/SciTE.h>
#include <qz/QzFile.h>
#include <qz/QzNet.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdDesignCommands.h"
#include "NxdEditRouting.h"
#include "NxdExplorerItems.h"
#include "NxdFindInFilesDlg.h"
#include "NxdNewForm.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdProjectTrees.h"
#include "NxdScriptDoc.h"
#include "NxdTreeView.h"
#include "resource.h"

namespace {

const wchar_t kFormNameWarning[] =
    L"Special characters are not allowed as a part of a Form-File name. ex) \\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ";
const wchar_t kScriptNameWarning[] =
    L"No special characters as a part of a Js File name ex) \\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ";
// Pairs of label and pattern, each ended by a NUL. The written last NUL and the literal's own one
// form the double NUL that ends a Windows filter list.
const wchar_t kFormFilter[] =
    L"Include Event Script\0*.xml\0Component && Dataset, Image only\0*.xml\0Compiled XML\0*.xml\0";
const wchar_t kFormScriptFilter[] = L"Script FIle (*.js)\0*.js\0All Files (*.*)\0*.*\0";
const wchar_t kScriptFilter[] = L"Script File Name\0*.js\0";

// The trailing backslash is kept, so "C:\app\main.xml" gives "C:\app\". FindGroupOfFile compares
// this with GroupFolder, which ends the same way.
CString FolderOf(const CString& path) {
  int slash = path.ReverseFind(L'\\');
  return slash >= 0 ? path.Left(slash + 1) : CString();
}

// Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole text is the name.
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

// Only the last dot counts: "a.b.xml" gives "a.b". A name that begins with its only dot, such as
// ".xml", is kept whole.
CString StemOf(const CString& path) {
  CString name = FileNameOf(path);
  int dot = name.ReverseFind(L'.');
  return dot > 0 ? name.Left(dot) : name;
}

// Compares the text without regard to case and resolves nothing, so two spellings of one file,
// such as a relative and an absolute path, count as different. Null equals nothing, not even null.
BOOL SamePath(LPCWSTR a, LPCWSTR b) { return a && b && _wcsicmp(a, b) == 0; }

// A group's folder of a file type, absolute, with a trailing "\".
CString GroupFolder(const ProjectGroupItem* group, int fileType) {
  if (!group || !group->m_pAppGroup) return CString();
  // SaveFormFileAs also asks a form group for its script folder. That case takes the script URL,
  // while a js group is looked up by its own name.
  Qz_WString url = fileType == QZ_FILE_SCRIPT && group->m_strType.CompareNoCase(L"js") != 0
                       ? group->m_pAppGroup->GetScriptURL()
                       : group->m_pAppGroup->GetBaseURL(fileType, group->m_strName);
  if (url.IsEmpty()) return CString();
  // A relative URL is resolved against the project's start file.
  LPCWSTR base = group->m_pProject ? (LPCWSTR)group->m_pProject->m_strStartXml : L"";
  return NxdWithBackslash(NxdMakeAbsolutePath(url.GetString(), base));
}

Qz_DOMElement* ChildNoCase(Qz_DOMElement* parent, LPCWSTR tag) { return parent ? parent->GetChildElement(tag) : nullptr; }

BOOL WriteText(LPCWSTR path, const CString& text, UINT codePage) {
  Qz_AString bytes(Qz_WString((LPCWSTR)text), -1, codePage);
  return QzWriteFileWhole(path, Qz_Buffer(bytes.GetString(), bytes.GetLength()), TRUE);
}

// A code page of 0 is read as UTF-8 here, not as the ANSI code page that Windows takes it for. An
// empty file and a failed read both give an empty string.
CString ReadText(LPCWSTR path, UINT codePage) {
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) <= 0) return CString();
  return CString(Qz_WString(bytes.GetData(), bytes.GetLength(), codePage ? codePage : 65001).GetString());
}

INxdDocFrame* OpenFrameOf(CMainFrame* frame, HWND window) {
  if (!window) return nullptr;
  for (INxdDocFrame* open : frame->GetEditing().Windows().OpenFrames())
    if (open->GetHwnd() == window) return open;
  return nullptr;
}

// The old window goes without its save question: what it showed was just
// written to the new file, which opens in its place.
void CloseWithoutQuestion(CMainFrame* frame, HWND window) {
  if (INxdDocFrame* open = OpenFrameOf(frame, window)) open->Destroy();
}

// The caret at the start of the line, the line selected and in view.
void ShowLine(CSciTE& editor, int line) {
  editor.GotoLine(line);
  const long start = (long)editor.Send(SCI_POSITIONFROMLINE, line - 1);
  editor.SetSel(start, (long)editor.Send(SCI_GETLINEENDPOSITION, line - 1));
  editor.EnsureCaretVisible();
  editor.SetFocus();
}

}  // namespace

// Only the stem is tested, so the folder separators and the dot of the extension do not count as
// special characters.
BOOL NxdBreaksFileNameRule(LPCWSTR path) { return NxdHasFormSpecialChar(StemOf(CString(path))); }

// The test runs on lower-case copies and the result keeps the caller's spelling: "Main" becomes
// "Main.xml", while "Main.XML" stays as it is.
CString NxdWithExtension(LPCWSTR path, LPCWSTR extension) {
  CString result(path), lower(path), ext(extension);
  lower.MakeLower();
  ext.MakeLower();
  if (lower.Find(ext) < 0) result += extension;
  return result;
}

// Saving to the same path is still a change when the script moves. An embedded form saved embedded
// over itself gives TRUE; saved with a separate script it gives FALSE and is written again. A
// compiled save never counts as no change.
BOOL NxdIsSaveAsNoChange(LPCWSTR formPath, BOOL scriptEmbedded, LPCWSTR path, int choice) {
  if (!SamePath(formPath, path)) return FALSE;
  return (choice == kSaveEmbedded && scriptEmbedded) || (choice == kSaveSeparateScript && !scriptEmbedded);
}

// A form keeps its script either as text in the Script element or as a file name in the tml
// attribute of Window; this switches the document to one of them. Any choice but
// kSaveSeparateScript embeds the script, so a compiled copy carries it inside. Without a Window
// element nothing is touched and the result is FALSE.
BOOL NxdSetFormScriptStorage(Qz_XmlDOM& doc, int choice, LPCWSTR script, LPCWSTR scriptPath) {
  Qz_DOMElement* window = doc.FindTagRecurs(L"Window");
  if (!window) return FALSE;
  Qz_DOMElement* element = ChildNoCase(window, L"Script");
  if (choice == kSaveSeparateScript) {
    // The element is looked up again after each removal, so repeated Script elements all go. One
    // left behind would keep an old script beside the separate file.
    while (element) {
      window->RemoveChild(element);
      element = ChildNoCase(window, L"Script");
    }
    // Only the file name is stored, without its folder.
    window->AddAttrStr(L"tml", FileNameOf(CString(scriptPath)));
    return TRUE;
  }
  // The attributes are cleared so that no tml name is left pointing to a separate file while the
  // script is embedded.
  window->ClearAttrList();
  if (!element) element = window->AddChildElement(QZ_NODE_ELEMENT, L"Script");
  // An existing Script element is reused, but emptied first so that old text does not stay beside
  // the new. As CDATA the script may hold < and & unescaped.
  element->ClearChildList();
  element->SetType(QZ_NODE_ELEMENT);
  element->SetValue(L"");
  element->SetCData(script ? script : L"");
  return TRUE;
}

BEGIN_MESSAGE_MAP(NxdFrameFiles, CCmdTarget)
  ON_COMMAND(ID_SAVE_AS, &NxdFrameFiles::OnSaveAs)
  ON_COMMAND(ID_RENAME, &NxdFrameFiles::OnRename)
  ON_COMMAND(ID_FIND_IN_FILES, &NxdFrameFiles::OnFindInFiles)
  ON_UPDATE_COMMAND_UI(ID_FIND_IN_FILES, &NxdFrameFiles::OnUpdateFindInFiles)
END_MESSAGE_MAP()

CNxdTreeView* NxdFrameFiles::Tree() { return m_pFrame->GetProjectBar().GetApplicationsTree(); }

void NxdFrameFiles::Warn(LPCWSTR text) { m_pFrame->GetBarHost().AskUser(text, MB_OK | MB_ICONWARNING); }

// FALSE means that the active child is neither a form nor a script window. TRUE with a null window
// means that no document is active, which OnRename takes as leave to use the tree's selection. A
// window can also come back with a null item.
BOOL NxdFrameFiles::ActiveDocumentItem(HTREEITEM& item, HWND& window) {
  item = nullptr;
  window = nullptr;
  CMDIChildWnd* child = m_pFrame->MDIGetActive();
  if (!child) return TRUE;
  window = child->m_hWnd;
  if (auto* form = DYNAMIC_DOWNCAST(CChildFrame, child)) {
    ProjectFormItem* record = form->GetFormItem();
    item = record ? (HTREEITEM)record->m_hTreeItem : nullptr;
    return TRUE;
  }
  if (auto* script = DYNAMIC_DOWNCAST(CScriptFrame, child)) {
    CScriptView* view = script->GetScriptView();
    ProjectScriptItem* record = view ? view->GetItem() : nullptr;
    item = record ? (HTREEITEM)record->m_hTreeItem : nullptr;
    // A script window without a record, or whose record has no tree item, may still show a project
    // file, so its path is looked up in the explorer.
    if (!item && view) item = m_pFrame->GetProjectBar().FindFileItem(view->GetFilePath());
    return TRUE;
  }
  return FALSE;
}

// Kind 0 looks for a Form group and any other kind for a js group. The file must lie directly in
// the group's folder: a file in a subfolder finds no group.
HTREEITEM NxdFrameFiles::FindGroupOfFile(LPCWSTR path, int kind) {
  CNxdTreeView* tree = Tree();
  if (!tree || !tree->m_hWnd) return nullptr;
  const CString folder = FolderOf(CString(path));
  for (HTREEITEM g = tree->GetRootItem(); g; g = tree->GetSiblingItem(g, FALSE)) {
    if (tree->GetItemKind(g) != kExpGroup) continue;
    auto* group = static_cast<ProjectGroupItem*>(tree->GetItemObject(g));
    if (!group) continue;
    const BOOL wanted = kind == 0 ? group->m_strType.CompareNoCase(L"Form") == 0
                                  : group->m_strType.CompareNoCase(L"js") == 0;
    if (wanted && SamePath(GroupFolder(group, kind == 0 ? QZ_FILE_FORM : QZ_FILE_SCRIPT), folder)) return g;
  }
  return nullptr;
}

// Checks both paths that a view reports. The excepted window is the one being saved, which may
// have the target open itself.
BOOL NxdFrameFiles::IsOpenElsewhere(LPCWSTR path, HWND except) {
  for (INxdDocFrame* open : m_pFrame->GetEditing().Windows().OpenFrames()) {
    INxdDocView* view = open->GetView();
    if (open->GetHwnd() == except || !view) continue;
    if (SamePath(view->GetFilePath(), path) || SamePath(view->GetSecondPath(), path)) return TRUE;
  }
  return FALSE;
}

// TRUE means refused, with the user already told, so the caller just stops.
BOOL NxdFrameFiles::RefuseOpenElsewhere(LPCWSTR path, HWND except) {
  if (!IsOpenElsewhere(path, except)) return FALSE;
  CString text;
  text.Format(L"The file %s is open in the designer. Close it first.", path);
  Warn(text);
  return TRUE;
}

// FALSE only when the item of the same name has an open window, in which case it stays. TRUE
// covers both an item removed and none found. The excepted item is the one being saved, which must
// not be deleted under its caller.
BOOL NxdFrameFiles::RemoveClashingChild(HTREEITEM groupItem, LPCWSTR path, HTREEITEM except) {
  CNxdTreeView* tree = Tree();
  const CString name = FileNameOf(CString(path));
  for (HTREEITEM c = tree->GetChildItem(groupItem); c; c = tree->GetSiblingItem(c, FALSE)) {
    if (c == except) continue;
    void* object = tree->GetItemObject(c);
    int kind = tree->GetItemKind(c);
    CString itemPath;
    HWND open = nullptr;
    if ((kind == kExpForm || kind == kExpForm2) && object) {
      itemPath = static_cast<ProjectFormItem*>(object)->m_strPath;
      open = static_cast<ProjectFormItem*>(object)->m_hOpenFrame;
    } else if (kind == kExpScript && object) {
      itemPath = static_cast<ProjectScriptItem*>(object)->m_strPath;
      open = m_pFrame->GetBarHost().FindOpenDocument(itemPath);
    }
    // Items of other kinds never got a path and are passed over here.
    if (itemPath.IsEmpty() || FileNameOf(itemPath).CompareNoCase(name) != 0) continue;
    if (open && ::IsWindow(open)) return FALSE;
    // The loop must end after this, since the next sibling cannot be asked of a deleted item.
    tree->DeleteItemTree(c);
    return TRUE;
  }
  return TRUE;
}

// An open design window comes first, because its content may be newer than the loaded document.
// Without one the record's document is used, which must have been loaded; if not, the result is
// FALSE.
BOOL NxdFrameFiles::FormText(HWND window, ProjectFormItem* record, Qz_XmlDOM& doc, CString& script) {
  INxdDocFrame* open = OpenFrameOf(m_pFrame, window);
  if (INxdFormDesignView* form = open ? NxdFormDesignViewOf(open->GetView()) : nullptr) {
    Qz_Buffer xml;
    if (!form->BuildFormXml(xml, script)) return FALSE;
    return doc.LoadXML(xml);
  }
  if (!record->m_pDoc) return FALSE;
  doc = *record->m_pDoc;
  script = record->m_pScript ? CString(record->m_pScript->GetSource().GetString()) : CString();
  // With no script text at hand, a form that keeps its script apart gets it from that file.
  // Otherwise the new form would be written with an empty script.
  if (script.IsEmpty() && !record->m_bScriptEmbedded && !record->m_strScriptPath.IsEmpty())
    script = ReadText(record->m_strScriptPath, record->GetCodePage());
  return TRUE;
}

// Returns the item that now stands for the form: the new one, or the old one after a compiled or
// in-place save. Null covers a cancel, a refusal and an error, but also a form written outside the
// project's form groups, so it does not prove that nothing was written.
HTREEITEM NxdFrameFiles::SaveFormFileAs(HWND window, HTREEITEM item, LPCWSTR title, BOOL windowRequired) {
  CNxdTreeView* tree = Tree();
  CBarProject& bar = m_pFrame->GetProjectBar();
  // A handle whose window is gone is treated as a closed form, which a rename allows and Save As
  // does not.
  if (window && !::IsWindow(window)) window = nullptr;
  if (!tree || !item || (windowRequired && !window)) return nullptr;
  auto* record = static_cast<ProjectFormItem*>(tree->GetItemObject(item));
  // A form that has not been read yet is loaded now, since its document, encoding and script
  // storage are needed below.
  if (!record || (!record->m_pDoc && !bar.LoadFormItem(record, item, TRUE))) return nullptr;
  const BOOL renaming = title && *title;
  Qz_WString chosen((LPCWSTR)record->m_strPath);
  const CString folder = FolderOf(record->m_strPath);
  int choice = GetFilePath(renaming ? title : L"Save As File", kFormFilter, folder, chosen, 0, 1);
  if (!choice) return nullptr;
  CString path = chosen.GetString();
  if (NxdIsSaveAsNoChange(record->m_strPath, record->m_bScriptEmbedded, path, choice)) return nullptr;
  // A compiled copy over the form's own file would leave no form to edit.
  if (choice == kSaveCompiled && SamePath(path, record->m_strPath)) {
    Warn(L"A compiled copy cannot replace the form file itself. Choose another name.");
    return nullptr;
  }
  // Keeps the name the dialog saw. For "Order" the path becomes "Order.xml", the two differ, and
  // the replace question is asked below.
  const CString typed = path;
  path = NxdWithExtension(path, L".xml");
  if (NxdBreaksFileNameRule(path)) {
    Warn(kFormNameWarning);
    return nullptr;
  }
  const BOOL inPlace = SamePath(path, record->m_strPath);
  // The dialog asked about the name it gave; a name it did not see is asked here.
  if (!inPlace && path != typed && NxdFileExists(path)) {
    CString question;
    question.Format(L"The file %s already exists. Do you want to replace the existing file?", (LPCWSTR)path);
    if (m_pFrame->GetBarHost().AskUser(question, MB_YESNO | MB_ICONWARNING) != IDYES) return nullptr;
  }
  if (!inPlace && RefuseOpenElsewhere(path, window)) return nullptr;
  // The group may be null: the file is then still written, with the record's code page, but gets
  // no explorer item.
  HTREEITEM groupItem = FindGroupOfFile(path, 0);
  auto* group = groupItem ? static_cast<ProjectGroupItem*>(tree->GetItemObject(groupItem)) : nullptr;
  CString scriptPath;
  if (choice == kSaveSeparateScript) {
    // The script name offered follows the form's: "Order.xml" suggests "Order.js", in the group's
    // script folder when there is a group.
    Qz_WString js((LPCWSTR)(StemOf(path) + L".js"));
    CString scriptFolder = group ? GroupFolder(group, QZ_FILE_SCRIPT) : folder;
    if (!GetFilePath(renaming ? title : L"Save As Script File", kFormScriptFilter, scriptFolder, js, 0, 0))
      return nullptr;
    scriptPath = js.GetString();
    if (RefuseOpenElsewhere(scriptPath, window)) return nullptr;
  }
  Qz_XmlDOM doc(record->GetCodePage());
  CString script;
  if (!FormText(window, record, doc, script)) {
    theApp.PrintMessage(L"The form %s could not be read for Save As.", (LPCWSTR)record->m_strPath);
    return nullptr;
  }
  NxdSetFormScriptStorage(doc, choice, script, scriptPath);
  const UINT cp = group ? group->GetCodePage() : record->GetCodePage();
  Qz_Buffer bytes;
  // Each failure leaves the bytes empty, so the one length test below catches them all before any
  // file is touched.
  if (choice == kSaveCompiled) {
    Qz_Buffer plain;
    if (!doc.SaveBin(plain, cp) || Qz_Compress::Encode(plain, bytes, Qz_Compress::QZ_COMPRESS_FORMS) != 0)
      bytes.Empty();
  } else if (!record->BuildCopyBytes(doc, !group || group == record->m_pOwner ? 0 : cp, bytes)) {
    bytes.Empty();  // into its own group the copy keeps the form's encoding, as a save does
  }
  if (bytes.GetLength() == 0) {
    theApp.PrintMessage(L"The form %s could not be written.", (LPCWSTR)path);
    return nullptr;
  }
  // The script first, so that the form never names a script that is not
  // there; a script it replaces is kept to be put back if the form fails.
  const BOOL scriptWasThere = !scriptPath.IsEmpty() && NxdFileExists(scriptPath);
  Qz_Buffer oldScript;
  if (scriptWasThere && Qz_File::ReadFile(scriptPath, oldScript) < 0) {
    theApp.PrintMessage(L"File save error : %s could not be read to be replaced.", (LPCWSTR)scriptPath);
    return nullptr;
  }
  if (!scriptPath.IsEmpty() && !WriteText(scriptPath, script, cp)) {
    theApp.PrintMessage(L"File save error : %s", (LPCWSTR)scriptPath);
    return nullptr;
  }
  if (!QzWriteFileWhole(path, bytes, TRUE)) {
    theApp.PrintMessage(L"File save error : %s", (LPCWSTR)path);
    // A replaced script gets its old bytes back, and one that was new is deleted, so a failed form
    // leaves the script side as it was found.
    if (scriptWasThere && !QzWriteFileWhole(scriptPath, oldScript, TRUE))
      theApp.PrintMessage(L"File save error : the script %s could not be put back as it was.", (LPCWSTR)scriptPath);
    else if (!scriptPath.IsEmpty() && !scriptWasThere)
      Qz_File::Delete(scriptPath);
    return nullptr;
  }
  // A compiled copy is an export only: the explorer and the open window stay on the original.
  if (choice == kSaveCompiled) return item;
  if (!groupItem) {
    theApp.PrintMessage(L"%s was written outside the folders of the project's form groups.", (LPCWSTR)path);
    return nullptr;
  }
  HTREEITEM fresh = nullptr;
  if (inPlace) {
    // The same file with its script stored elsewhere: the item is read again.
    if (window) CloseWithoutQuestion(m_pFrame, window);
    // The pointer is cleared before the reload, so a failed load cannot leave the record with a
    // deleted document.
    delete record->m_pDoc;
    record->m_pDoc = nullptr;
    bar.LoadFormItem(record, item, TRUE);
    fresh = item;
  } else {
    if (!RemoveClashingChild(groupItem, path, item)) return nullptr;
    // The window is destroyed here, yet its handle is tested again below. There it only tells that
    // a window was open, so that the new item gets one as well.
    if (window) CloseWithoutQuestion(m_pFrame, window);
    fresh = bar.AddFormItem(tree, groupItem, group, FileNameOf(path));
    if (!fresh) return nullptr;
    tree->SortChildren(groupItem);
  }
  auto* created = static_cast<ProjectFormItem*>(tree->GetItemObject(fresh));
  if (window && created) bar.OpenForm(fresh, tree->GetItemKind(fresh), created, -1);
  tree->SelectSingleItem(fresh, TRUE, TRUE);
  if (m_pFrame->GetBarHost().IsUseScm())
    m_pFrame->GetBarHost().SaveAndOfferScmAdd(tree, fresh, bar.GetCurrentProject());
  return fresh;
}

// The script counterpart of SaveFormFileAs, with the same meaning of null: the file may have been
// written although no item came of it.
HTREEITEM NxdFrameFiles::SaveScriptFileAs(HWND window, HTREEITEM item, LPCWSTR title, BOOL windowRequired) {
  CNxdTreeView* tree = Tree();
  CBarProject& bar = m_pFrame->GetProjectBar();
  if (window && !::IsWindow(window)) window = nullptr;
  if (!tree || !item || (windowRequired && !window)) return nullptr;
  auto* record = static_cast<ProjectScriptItem*>(tree->GetItemObject(item));
  if (!record) return nullptr;
  INxdDocFrame* open = OpenFrameOf(m_pFrame, window);
  CSciTE* editor = open && open->GetView() ? open->GetView()->GetScriptEditor() : nullptr;
  Qz_Buffer bytes;
  // An open editor supplies its text, unsaved edits included, encoded in the record's code page.
  // Without one the bytes are copied from disk as they are, with no conversion.
  if (editor && editor->m_hWnd) {
    CString text;
    editor->GetText(text);
    Qz_AString encoded(Qz_WString((LPCWSTR)text), -1, record->GetCodePage());
    bytes = Qz_Buffer(encoded.GetString(), encoded.GetLength());
  } else if (Qz_File::ReadFile(record->m_strPath, bytes) < 0) {
    theApp.PrintMessage(L"%s: file read error", (LPCWSTR)record->m_strPath);
    return nullptr;
  }
  Qz_WString chosen((LPCWSTR)record->m_strPath);
  if (!GetFilePath(title && *title ? title : L"Save As File", kScriptFilter, FolderOf(record->m_strPath), chosen, 0, 0))
    return nullptr;
  CString path = NxdWithExtension(chosen.GetString(), L".js");
  if (NxdBreaksFileNameRule(path)) {
    Warn(kScriptNameWarning);
    return nullptr;
  }
  // Its own file: a save in place.
  if (SamePath(path, record->m_strPath)) {
    // With no window open there are no edits, and the file already holds the content, so the item
    // is returned as it is.
    if (open) open->GetView()->Save();
    return item;
  }
  if (RefuseOpenElsewhere(path, window)) return nullptr;
  // The write comes before the group lookup, so a target outside the script groups is still saved,
  // and the message below says where it went.
  if (!QzWriteFileWhole(path, bytes, TRUE)) {
    theApp.PrintMessage(L"File save error : %s", (LPCWSTR)path);
    return nullptr;
  }
  HTREEITEM groupItem = FindGroupOfFile(path, 1);
  auto* group = groupItem ? static_cast<ProjectGroupItem*>(tree->GetItemObject(groupItem)) : nullptr;
  if (!group) {
    theApp.PrintMessage(L"%s was written outside the folders of the project's script groups.", (LPCWSTR)path);
    return nullptr;
  }
  if (!RemoveClashingChild(groupItem, path, item)) return nullptr;
  if (window) CloseWithoutQuestion(m_pFrame, window);
  HTREEITEM fresh = bar.AddScriptItem(groupItem, group, FileNameOf(path));
  if (!fresh) return nullptr;
  tree->SortChildren(groupItem);
  if (window)
    bar.OpenScript(tree, fresh, kExpScript, static_cast<ProjectScriptItem*>(tree->GetItemObject(fresh)));
  tree->SelectSingleItem(fresh, TRUE, TRUE);
  if (m_pFrame->GetBarHost().IsUseScm())
    m_pFrame->GetBarHost().SaveAndOfferScmAdd(tree, fresh, bar.GetCurrentProject());
  return fresh;
}

// Gives 0 for anything but a form or a script. The explorer runs the rename and calls back to save
// under the new name; the callback does not require a window, so closed files can be renamed too.
int NxdFrameFiles::RenameItem(HTREEITEM item) {
  CNxdTreeView* tree = Tree();
  if (!tree || !item) return 0;
  const int kind = tree->GetItemKind(item);
  if (kind != kExpForm && kind != kExpForm2 && kind != kExpScript) return 0;
  return m_pFrame->GetProjectBar().RenameItem(tree, item, [this](HTREEITEM target, HWND window, BOOL form) {
    return form ? SaveFormFileAs(window, target, L"Rename", FALSE) : SaveScriptFileAs(window, target, L"Rename", FALSE);
  });
}

void NxdFrameFiles::OnSaveAs() {
  HTREEITEM item = nullptr;
  HWND window = nullptr;
  // Save As needs an open document that the explorer knows; otherwise the command does nothing.
  if (!ActiveDocumentItem(item, window) || !item || !window) return;
  const int kind = Tree()->GetItemKind(item);
  if (kind == kExpForm || kind == kExpForm2) SaveFormFileAs(window, item, nullptr, TRUE);
  else if (kind == kExpScript) SaveScriptFileAs(window, item, nullptr, TRUE);
}

void NxdFrameFiles::OnRename() {
  HTREEITEM item = nullptr;
  HWND window = nullptr;
  if (!ActiveDocumentItem(item, window)) return;
  // The tree's selection counts only when no document window is active. It may be null, which
  // RenameItem answers with 0.
  if (!window && Tree()) item = Tree()->GetSelectedItem();
  RenameItem(item);
}

// ---------------------------------------------------------------------------
// Find in Files

int NxdFrameFiles::FindInFiles(const NxdFindRequest& request, LPCWSTR folder, LPCWSTR fileTypes, BOOL subfolders,
                               int pane) {
  CBarMessage* bar = m_pFrame->GetOutputBar();
  // The first output pane has index 2 and the second index 3. The pane is emptied first, so it
  // shows one search at a time.
  const int index = pane ? 3 : 2;
  if (bar && bar->m_hWnd) bar->ClearPane(bar->GetPane(index));
  auto print = [&](const CString& line) {
    if (bar && bar->m_hWnd) bar->AppendText(index, line);
  };
  CString searching;
  searching.Format(L"Searching for '%s'...", (LPCWSTR)request.findText);
  print(searching);
  // The heading shows the text as entered, while the search and the remembered find text go
  // without outer spaces.
  NxdFindRequest trimmed = request;
  trimmed.findText.Trim(L" ");
  m_pFrame->GetScriptCommands().SetLastFindText(trimmed.findText);
  int count = 0;
  for (const CString& file : NxdListFindFiles(folder, NxdFindFileTypes(fileTypes), subfolders)) {
    std::vector<NxdFindHitLine> hits;
    // A file that cannot be searched is skipped just like one without hits, so neither stops the
    // run. Files with 3 and 2 hits give a total of 5.
    if (NxdSearchFile(file, trimmed, hits) <= 0) continue;
    for (const NxdFindHitLine& hit : hits) print(L"'" + hit.Format() + L"'");
    count += (int)hits.size();
  }
  CString done;
  done.Format(L"%d occurrence(s) have been found.", count);
  print(done);
  return count;
}

void NxdFrameFiles::OnFindInFiles() {
  NxdRegistrySearchHistory history;
  CDlgFindInFiles dialog(m_pFrame, &history);
  // The focus is read before DoModal, because the dialog then takes it and the editor with the
  // selection could no longer be told.
  HWND focus = ::GetFocus();
  if (ClassifyFocus(focus) == kFocusScriptEditor)
    if (auto* editor = dynamic_cast<CSciTE*>(CWnd::FromHandlePermanent(focus))) dialog.m_findText = editor->GetSelectedText();
  if (ProjectRecord* project = m_pFrame->GetProjectBar().GetCurrentProject())
    dialog.m_folder = FolderOf(project->m_strStartXml);
  if (dialog.DoModal() != IDOK) return;
  CWaitCursor wait;
  NxdFindRequest request;
  request.findText = dialog.m_findText;
  request.matchCase = dialog.m_matchCase;
  request.wholeWords = dialog.m_wholeWords;
  FindInFiles(request, dialog.m_folder, dialog.m_fileTypes, dialog.m_subfolders, dialog.m_outputPane2);
}

void NxdFrameFiles::OnUpdateFindInFiles(CCmdUI* ui) { ui->Enable(TRUE); }

int NxdFrameFiles::OpenProjectFile(LPCWSTR path) { return OpenAtLine(path, -1, 0, TRUE); }

// Opens the file and gives 1, or 0 when it cannot be shown. The explorer's own item is tried
// first, then a form that uses the file as its script, and last a plain script window, which
// projectOnly forbids.
int NxdFrameFiles::OpenAtLine(LPCWSTR path, int page, int line, BOOL projectOnly) {
  CBarProject& bar = m_pFrame->GetProjectBar();
  CNxdTreeView* tree = Tree();
  HTREEITEM item = bar.FindFileItem(path);
  // A form's own script file is shown on that form's Script page.
  if (!item && (item = FindFormOfScript(path)) != nullptr) page = kFormPageScript;
  const int kind = item ? tree->GetItemKind(item) : -1;
  if (kind == kExpForm || kind == kExpForm2) {
    auto* record = static_cast<ProjectFormItem*>(tree->GetItemObject(item));
    // The frame is reached through the handle in the record, so a form that reports success
    // without a window still counts as a failure.
    if (!bar.OpenForm(item, kind, record, -1) || !record->m_hOpenFrame) return 0;
    auto* frame = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(record->m_hOpenFrame));
    CChildView* view = frame ? frame->FindFormView() : nullptr;
    if (!view) return 0;
    CSciTE* editor = nullptr;
    // For any other page the editor stays null, so the form is opened and the line is ignored.
    if (page == kFormPageScript) {
      view->ShowScriptPage();
      editor = view->GetScriptEditor();
    } else if (page == kFormPageSource) {
      view->ShowSourcePage();
      editor = &view->GetSourcePane();
    }
    if (editor && editor->m_hWnd && line > 0) ShowLine(*editor, line);
    return 1;
  }
  CScriptFrame* script = nullptr;
  if (kind == kExpScript) {
    if (!bar.OpenScript(tree, item, kind, static_cast<ProjectScriptItem*>(tree->GetItemObject(item)))) return 0;
    HWND open = m_pFrame->GetBarHost().FindOpenDocument(path);
    script = DYNAMIC_DOWNCAST(CScriptFrame, CWnd::FromHandlePermanent(open));
  } else {
    if (projectOnly) return 0;
    HWND open = m_pFrame->GetBarHost().FindOpenDocument(path);
    // A window that already shows the file is reused. A new one gets no project item, since the
    // explorer does not know the file.
    script = open ? DYNAMIC_DOWNCAST(CScriptFrame, CWnd::FromHandlePermanent(open)) : NxdOpenScriptWindow(nullptr, path);
    if (script) script->ActivateFrame();
  }
  CScriptView* view = script ? script->GetScriptView() : nullptr;
  if (!view) return 0;
  if (line > 0) ShowLine(view->GetPane(), line);
  return 1;
}

// Searches the forms directly below the top-level groups and returns the first whose separate
// script is this file. A form without a script path is passed over.
HTREEITEM NxdFrameFiles::FindFormOfScript(LPCWSTR path) {
  CNxdTreeView* tree = Tree();
  if (!tree || !tree->m_hWnd) return nullptr;
  for (HTREEITEM g = tree->GetRootItem(); g; g = tree->GetSiblingItem(g, FALSE)) {
    if (tree->GetItemKind(g) != kExpGroup) continue;
    for (HTREEITEM c = tree->GetChildItem(g); c; c = tree->GetSiblingItem(c, FALSE)) {
      const int kind = tree->GetItemKind(c);
      auto* record = kind == kExpForm || kind == kExpForm2 ? static_cast<ProjectFormItem*>(tree->GetItemObject(c)) : nullptr;
      if (!record) continue;
      const CString script = record->PeekScriptPath();
      if (!script.IsEmpty() && SamePath(script, path)) return c;
    }
  }
  return nullptr;
}

int NxdFrameFiles::JumpToFindHit(const NxdFindHit& hit) {
  if (hit.inScript) return OpenAtLine(hit.path.c_str(), kFormPageScript, hit.line);
  return OpenAtLine(hit.path.c_str(), kFormPageSource, hit.line);
}

int NxdFrameFiles::JumpToMigration(const NxdMigrationHit& hit) {
  return OpenAtLine(hit.path.c_str(), kFormPageSource, hit.line);
}
