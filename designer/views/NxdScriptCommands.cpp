/*
 * Decides which text a search starts from, which view or pane a script command or a print acts on,
 * and whether a command is enabled. The free functions work on plain values such as the document
 * kind and page number, and NxdPrintPaneOf is the table the print title and the form's print rules
 * share. The rule methods read the edit-target slots without changing them and ask the form view
 * first, then the Global view, then the script view. They differ in whether a usable view on the
 * wrong page ends that search.
 */
#include "NxdScriptCommands.h"

#include <mossglen/SciTE.h>

namespace {

BOOL IsUsable(INxdDocView* view) { return NxdEditTargets::IsUsable(view); }

}  // namespace

CString NxdSearchSeed(const CString& selected, const CString& wordAtCaret) {
  // A selection of blanks alone still wins over the word and is trimmed to nothing;
  // NxdTakeFindText then keeps the last find text.
  CString text = selected.IsEmpty() ? wordAtCaret : selected;
  text.Trim();
  return text;
}

int NxdTakeFindText(CString& lastFind, const CString& seed) {
  if (seed.IsEmpty() || seed == lastFind) return 0;
  lastFind = seed;
  return 1;
}

CString NxdProjectNameOfCaption(const CString& caption) {
  // A caption "Shop - Main - Tool" gives "Shop", as the first separator counts.
  const int at = caption.Find(L" - ");
  return at < 0 ? caption : caption.Left(at);
}

NxdPrintPane NxdPrintPaneOf(int docKind, int page) {
  switch (docKind) {
    case kDocForm:
      if (page == kFormPageSourceXml) return kPrintSourcePane;
      return page == kFormPageScriptText ? kPrintScriptPane : kPrintNothing;
    case kDocGlobal:
      return page == kGlobalPageSourceText ? kPrintScriptPane : kPrintNothing;
    case kDocScript:
      return kPrintScriptPane;
    default:
      return kPrintNothing;
  }
}

CString NxdPrintTitle(int docKind, int page, const CString& formPath, const CString& projectName,
                      const CString& scriptName) {
  if (NxdPrintPaneOf(docKind, page) == kPrintNothing) return CString();
  CString title;
  if (docKind == kDocForm)
    title.Format(L"%s :: %s", (LPCWSTR)formPath, page == kFormPageSourceXml ? L"Design Source" : L"Script");
  else if (docKind == kDocGlobal)
    title.Format(L"%s :: Global Source", (LPCWSTR)projectName);
  else
    title.Format(L"%s :: Script Source", (LPCWSTR)scriptName);
  return title;
}

CString NxdHelpFileName(const CString& baseName, const CString& countryCode) {
  if (countryCode == L"82" || baseName.GetLength() < 4) return baseName;
  // The suffix goes in front of a three-letter extension and its dot: "Guide.chm" has 9
  // characters, is cut at 5 and becomes "Guide_JPN.chm" for 81.
  const int cut = baseName.GetLength() - 4;
  return baseName.Left(cut) + (countryCode == L"81" ? L"_JPN" : L"_ENG") + baseName.Mid(cut);
}

NxdFileStatusAction NxdFileStatusActionOf(BOOL hasChild, INxdDocFrame* docFrame) {
  if (!hasChild) return kFileStatusNothing;
  INxdDocView* view = docFrame ? docFrame->GetView() : nullptr;
  // A child without a document frame or view still counts as a child; only hasChild decides on
  // kFileStatusNothing.
  if (!view) return kFileStatusOtherChild;
  switch (view->GetDocKind()) {
    case kDocForm: return kFileStatusReloadForm;
    case kDocGlobal:
    case kDocScript: return kFileStatusRelock;
    default: return kFileStatusOtherChild;
  }
}

INxdDocView* NxdScriptServiceView(INxdDocFrame* activeChild) {
  INxdDocView* view = activeChild ? activeChild->GetView() : nullptr;
  if (!view) return nullptr;
  switch (view->GetDocKind()) {
    case kDocForm: return view->GetPage() == kFormPageScriptText ? view : nullptr;
    case kDocGlobal: return view->GetPage() == kGlobalPageSourceText ? view : nullptr;
    case kDocScript: return view;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Enable rules

BOOL NxdScriptCommandRules::EditorRule(HWND focus, BOOL closing) const {
  if (closing || ClassifyFocus(focus) != kFocusScriptEditor) return FALSE;
  // The slot can hold an object whose window is already destroyed, so the handle is tested as well
  // as the pointer.
  return m_t.m_editor && ::IsWindow(m_t.m_editor->GetSafeHwnd());
}

BOOL NxdScriptCommandRules::ReplaceRule(HWND focus, BOOL closing) const {
  // EditorRule must come first: it proves that m_editor is not null before it is asked.
  return EditorRule(focus, closing) && !m_t.m_editor->GetReadOnly();
}

BOOL NxdScriptCommandRules::ScriptPageRule(HWND focus, BOOL closing) const {
  if (closing || ClassifyFocus(focus) != kFocusScriptEditor) return FALSE;
  // A usable form view decides alone. On another page the answer is FALSE, even when a Global or
  // script view is usable.
  if (IsUsable(m_t.m_formView)) return m_t.m_formView->GetPage() == kFormPageScriptText;
  if (IsUsable(m_t.m_globalView)) return m_t.m_globalView->GetPage() == kGlobalPageSourceText;
  return IsUsable(m_t.m_scriptView);
}

BOOL NxdScriptCommandRules::ReadOnlyRule(int debugState, BOOL closing) const {
  if (closing || debugState != 0) return FALSE;
  // The first usable view in this order answers for its file; the later ones are not asked.
  for (INxdDocView* view : {m_t.m_formView, m_t.m_globalView, m_t.m_scriptView})
    if (IsUsable(view)) return view->IsReadOnly();
  return FALSE;
}

BOOL NxdScriptCommandRules::PrintRule(BOOL closing) const {
  if (closing) return FALSE;
  INxdDocView* form = m_t.m_formView;
  // Unlike in ScriptPageRule, a form view on a page that prints nothing does not end the search;
  // the Global and script views are still tried.
  if (IsUsable(form) && NxdPrintPaneOf(kDocForm, form->GetPage()) != kPrintNothing) return TRUE;
  INxdDocView* global = m_t.m_globalView;
  if (IsUsable(global) && global->GetPage() == kGlobalPageSourceText) return TRUE;
  return IsUsable(m_t.m_scriptView);
}

BOOL NxdScriptCommandRules::PageSetupRule() const {
  // Here the form decides alone again, but only when its frame and its view are both present;
  // otherwise the Global pair is tried.
  if (m_t.m_formFrame && IsUsable(m_t.m_formView))
    return NxdPrintPaneOf(kDocForm, m_t.m_formView->GetPage()) != kPrintNothing;
  if (m_t.m_globalFrame && IsUsable(m_t.m_globalView)) return m_t.m_globalView->GetPage() == kGlobalPageSourceText;
  return m_t.m_scriptFrame && IsUsable(m_t.m_scriptView);
}
