#include "NxdDocumentWindows.h"

#include <mossglen/SciTE.h>

#include <algorithm>

#include "NxdTreeView.h"

CDocTemplate* NxdFindDocTemplate(LPCWSTR extension) {
  CWinApp* app = AfxGetApp();
  if (!app) return nullptr;
  CString name = CString(L"a.") + extension;
  CDocTemplate* best = nullptr;
  CDocTemplate::Confidence bestConfidence = CDocTemplate::noAttempt;
  POSITION pos = app->GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* docTemplate = app->GetNextDocTemplate(pos);
    CDocument* match = nullptr;
    CDocTemplate::Confidence confidence = docTemplate->MatchDocType(name, match);
    if (confidence > bestConfidence) {
      bestConfidence = confidence;
      best = docTemplate;
    }
    if (confidence == CDocTemplate::yesAlreadyOpen) break;
  }
  return best;
}

void NxdDocumentWindows::AddChildFrame(INxdDocFrame* frame) {
  if (frame) m_frames.push_back(frame);
}

void NxdDocumentWindows::RemoveChildFrame(INxdDocFrame* frame) {
  auto it = std::find(m_frames.begin(), m_frames.end(), frame);
  if (it != m_frames.end()) m_frames.erase(it);
  if (frame) m_ownReadOnly.erase(frame->GetView());
  if (m_debugView && frame && frame->GetView() == m_debugView) {
    m_debugView = nullptr;
    m_debugLine = -1;
  }
  if (frame && frame == m_t.m_formFrame) m_t.SetActiveFormFrame(nullptr, nullptr);
  else if (frame && frame == m_t.m_globalFrame) m_t.SetActiveGlobalFrame(nullptr, nullptr);
  else if (frame && frame == m_t.m_scriptFrame) m_t.SetActiveScriptFrame(nullptr, nullptr);
}

void NxdDocumentWindows::SetClosingAll(BOOL closing) {
  m_t.m_closing = closing;
  for (INxdDocFrame* frame : m_frames)
    if (INxdDocView* view = frame->GetView()) view->SetClosing(closing);
}

int NxdDocumentWindows::CloseAllDocuments() {
  INxdShellFrame* shell = m_t.m_shell;
  if (!shell) return 0;
  // A value still in the property bar's editor is a change the questions
  // ask about: it goes in before the windows are marked as closing. One
  // the view refuses stops the close with every window as it was.
  if (!shell->ApplyPendingPropertyEdit()) return 0;
  SetClosingAll(TRUE);
  // The slots are bound again when the close stops: clearing them first
  // makes that binding take even for the window that was active.
  m_t.SetActiveFormFrame(nullptr, nullptr);
  shell->ClearActiveView();
  // Each pass closes the active child; a window that stays (its frame did
  // not go) ends the loop as a refusal would, so it cannot spin.
  for (size_t guard = 0; guard <= m_frames.size() + 1; guard++) {
    INxdDocFrame* child = shell->GetActiveChild();
    if (!child) break;
    if (!child->QueryClose()) break;
    child->Destroy();
    if (shell->GetActiveChild() == child) break;
  }
  SetClosingAll(FALSE);
  if (!shell->GetActiveChild()) return 1;
  KeepActiveChild();
  return 0;
}

// The windows that became active while the close ran skipped their
// activation: the one that stays gets its slots and the property bar by
// its kind, whichever question refused.
void NxdDocumentWindows::KeepActiveChild() {
  INxdShellFrame* shell = m_t.m_shell;
  INxdDocFrame* child = shell->GetActiveChild();
  INxdDocView* view = child->GetView();
  int kind = view ? view->GetDocKind() : -1;
  shell->AttachPropertyBar(kind == kDocForm || kind == kDocGlobal ? view : nullptr);
  if (kind == kDocForm) m_t.SetActiveFormFrame(child, view);
  else if (kind == kDocGlobal) m_t.SetActiveGlobalFrame(child, view);
  else if (kind == kDocScript) m_t.SetActiveScriptFrame(child, view);
  child->Activate();
}

CString NxdDocumentWindows::Save() {
  INxdDocFrame* child = m_t.m_shell ? m_t.m_shell->GetActiveChild() : nullptr;
  INxdDocView* view = child ? child->GetView() : nullptr;
  if (!view) return CString();
  // The path is taken even when the save failed.
  view->Save();
  return view->GetDocKind() == kDocGlobal ? view->GetSecondPath() : view->GetFilePath();
}

BOOL NxdDocumentWindows::CanSave() {
  if (m_t.m_closing) return FALSE;
  if (NxdEditTargets::IsUsable(m_t.m_formView)) return m_t.m_formView->IsModified();
  if (NxdEditTargets::IsUsable(m_t.m_globalView)) return m_t.m_globalView->IsModified();
  if (NxdEditTargets::IsUsable(m_t.m_scriptView)) return m_t.m_scriptView->IsModified();
  return FALSE;
}

BOOL NxdDocumentWindows::SaveAll() {
  BOOL saved = TRUE;
  for (INxdDocFrame* frame : std::vector<INxdDocFrame*>(m_frames))
    if (INxdDocView* view = frame->GetView()) {
      // An unchanged or read-only document that is not written loses nothing.
      const BOOL modified = view->IsModified();
      if (!view->Save() && modified) saved = FALSE;
    }
  return saved;
}

BOOL NxdDocumentWindows::CanRename() {
  INxdShellFrame* shell = m_t.m_shell;
  if (m_t.m_closing || !shell || !shell->HasCurrentProject()) return FALSE;
  if (NxdEditTargets::IsUsable(m_t.m_formView) || NxdEditTargets::IsUsable(m_t.m_scriptView)) return TRUE;
  if (!m_t.m_tree) return FALSE;
  int kind = shell->GetSelectedTreeItemKind(m_t.m_tree->GetSafeHwnd());
  return kind == kTreeKindForm || kind == kTreeKindForm2 || kind == kTreeKindScript;
}

INxdDocFrame* NxdDocumentWindows::FindOpenFrame(LPCWSTR path) {
  if (!path || !*path) return nullptr;
  for (INxdDocFrame* frame : m_frames) {
    INxdDocView* view = frame->GetView();
    if (view && (view->GetFilePath().CompareNoCase(path) == 0 || view->GetSecondPath().CompareNoCase(path) == 0))
      return frame;
  }
  return nullptr;
}

void NxdDocumentWindows::SetAllReadOnly(BOOL readOnly) {
  if (!m_t.m_shell || !m_t.m_shell->GetActiveChild()) return;
  for (INxdDocFrame* frame : m_frames) {
    INxdDocView* view = frame->GetView();
    if (!view) continue;
    if (readOnly) {
      MakeDebugReadOnly(view);
      continue;
    }
    auto own = m_ownReadOnly.find(view);
    if (own != m_ownReadOnly.end()) view->SetReadOnly(own->second);
  }
  if (!readOnly) m_ownReadOnly.clear();
}

void NxdDocumentWindows::MakeDebugReadOnly(INxdDocView* view) {
  m_ownReadOnly.emplace(view, view->IsReadOnly());
  view->SetReadOnly(TRUE);
}

void NxdDocumentWindows::ApplyDebugReadOnly(INxdDocView* view) {
  if (view && m_debugState != 0) MakeDebugReadOnly(view);
}

BOOL NxdDocumentWindows::IsDatasetDropTarget() {
  if (m_t.m_closing) return FALSE;
  if (m_t.m_shell && m_t.m_shell->IsDesignActive()) return TRUE;
  if (m_t.m_formView) return m_t.m_formView->GetPage() == 0 || m_t.m_formView->GetPage() == 1;
  if (m_t.m_globalView) return m_t.m_globalView->GetPage() == 0;
  return FALSE;
}

BOOL NxdDocumentWindows::IsObjectDropTarget() {
  if (m_t.m_closing) return FALSE;
  if (m_t.m_shell && m_t.m_shell->IsDesignActive()) return TRUE;
  if (m_t.m_formView) return m_t.m_formView->GetPage() != 2 && m_t.m_formView->GetPage() != 3;
  if (m_t.m_globalView) return m_t.m_globalView->GetPage() != 1;
  return FALSE;
}

// Line 10 shows 7 at the top; lines up to 4 show the first line.
int NxdDocumentWindows::DebugTopLine(int line) { return line > 3 ? line - 3 : 1; }

INxdDocView* NxdDocumentWindows::ShowDebugLineIn(INxdDocFrame* frame, int line) {
  INxdDocView* view = frame ? frame->GetView() : nullptr;
  if (!view) return nullptr;
  frame->Activate();
  if (view->GetDocKind() == kDocForm) view->SetPage(3);
  else if (view->GetDocKind() == kDocGlobal) view->SetPage(1);
  MakeDebugReadOnly(view);
  if (m_debugView && std::find_if(m_frames.begin(), m_frames.end(), [&](INxdDocFrame* f) {
        return f->GetView() == m_debugView;
      }) != m_frames.end())
    m_debugView->MarkDebugLine(-1);
  m_debugView = nullptr;
  m_debugLine = -1;
  view->MarkDebugLine(line);
  m_debugView = view;
  m_debugLine = line;
  return view;
}
