// The rules of the main frame's script editor commands, apart from their
// windows: the text a search starts from, the last find text, which view a
// script service or Print acts on, the print title, and the enable rules
// over the edit-target slots.
#pragma once
#include "NxdEditRouting.h"

// Pages of the views that hold script text.
enum { kFormPageSourceXml = 2, kFormPageScriptText = 3, kGlobalPageSourceText = 1 };

// The text a search starts from: the selection, else the word at the caret,
// with blanks trimmed at both ends.
CString NxdSearchSeed(const CString& selected, const CString& wordAtCaret);
// The seed becomes the last find text when it is not empty and differs
// (case-sensitively); 1 when the last find text changed.
int NxdTakeFindText(CString& lastFind, const CString& seed);

// The project's name in the main window's caption: the part before the
// first " - " (the whole caption without one).
CString NxdProjectNameOfCaption(const CString& caption);

// The editor a print takes of a view.
enum NxdPrintPane { kPrintNothing = 0, kPrintSourcePane, kPrintScriptPane };
// The pane printed for a view of that kind on that page.
NxdPrintPane NxdPrintPaneOf(int docKind, int page);
// The print title: "<form path> :: Design Source" or "<form path> :: Script",
// "<project> :: Global Source", "<script name> :: Script Source"; empty when
// that page prints nothing.
CString NxdPrintTitle(int docKind, int page, const CString& formPath, const CString& projectName,
                      const CString& scriptName);

// The file name of a help file for the system's country code: 82 keeps the
// name, 81 puts "_JPN" before its last four characters, any other "_ENG".
CString NxdHelpFileName(const CString& baseName, const CString& countryCode);

// What Refresh File Status does on the active child.
enum NxdFileStatusAction {
  kFileStatusNothing = 0,  // no active child
  kFileStatusReloadForm,   // a form window: reload when changed on disk
  kFileStatusRelock,       // a Global or script window: lock the file again
  kFileStatusOtherChild,   // any other child: read-only
};
NxdFileStatusAction NxdFileStatusActionOf(BOOL hasChild, INxdDocFrame* docFrame);

// The view a script service (List Members, Parameter Info, Block Comment,
// Input Function Description) acts on: the active child's view when it is
// a form view on its Script page, a Global view on its Global Source page
// or a script view; else null.
INxdDocView* NxdScriptServiceView(INxdDocFrame* activeChild);

// The enable rules (each disabled while the frame closes).
class NxdScriptCommandRules {
 public:
  explicit NxdScriptCommandRules(NxdEditTargets& targets) : m_t(targets) {}

  // The focused window is a script editor and the active editor slot holds
  // a window that exists.
  BOOL EditorRule(HWND focus, BOOL closing) const;
  // The editor rule, and the active editor is not read-only.
  BOOL ReplaceRule(HWND focus, BOOL closing) const;
  // The focused window is a script editor and the active form view shows
  // its Script page, else the active Global view its Global Source page,
  // else there is an active script view.
  BOOL ScriptPageRule(HWND focus, BOOL closing) const;
  // Offered exactly when the active document's file is read-only, and not
  // during a debug run (debugState other than 0).
  BOOL ReadOnlyRule(int debugState, BOOL closing) const;
  // A form view on page 2 or 3, else a Global view on page 1, else a script view.
  BOOL PrintRule(BOOL closing) const;
  // Page Setup: an active form window decides by its page alone (2 or 3),
  // else an active Global window (page 1), else an active script window.
  BOOL PageSetupRule() const;

 private:
  NxdEditTargets& m_t;
};
