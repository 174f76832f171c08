// The Design commands and their enable rules.
#include "NxdDesignCommands.h"

#include <NxdCompList.h>

#include "NxdProject.h"
#include "NxdProjectItems.h"

namespace {

// The codes do not follow the ids (32035 has code 2, 32036 has code 0), so they are looked up and
// not calculated. In the rows with space TRUE the code is a direction and not an alignment.
struct AlignRow {
  UINT id;
  NxdAlignAction action;
} const kAlignRows[] = {
    {32035, {FALSE, 2}},  {32036, {FALSE, 0}},  {32037, {FALSE, 1}},  {32038, {FALSE, 3}},
    {32039, {FALSE, 4}},  {32040, {FALSE, 5}},  {32041, {FALSE, 6}},  {32042, {FALSE, 7}},
    {32043, {TRUE, 0}},   {32044, {TRUE, 1}},   {32045, {FALSE, 12}}, {32046, {FALSE, 13}},
    {32047, {FALSE, 8}},  {32048, {FALSE, 9}},  {32049, {FALSE, 10}}, {32050, {FALSE, 11}},
};

// Event types the list leaves out: the form's life-cycle events (5) and
// those the platform raises for itself (25).
bool IsListedEventType(int type) { return type != 5 && type != 25; }

// The range covers the same sixteen ids as the table, the two spacing commands included. An id
// added to one has to be added to the other.
BOOL IsAlignId(UINT id) { return id >= kCmdAlignFirst && id <= kCmdAlignLast; }

}  // namespace

const UINT kNxdAlignToolbarButtons[15] = {32036, 32039, 32037, 0, 32035, 32040, 32038, 0,
                                          32041, 32042, 0,     32043, 32044, 0, kCmdLockControls};

// The action is left unchanged when the id is not in the table, so callers may use it only after
// TRUE.
BOOL NxdGetAlignAction(UINT id, NxdAlignAction& action) {
  for (const AlignRow& row : kAlignRows)
    if (row.id == id) {
      action = row.action;
      return TRUE;
    }
  return FALSE;
}

// The cast goes across from one interface to another, so it gives null when the view's object does
// not implement the form side.
INxdFormDesignView* NxdFormDesignViewOf(INxdDocView* view) {
  if (!view || view->GetDocKind() != kDocForm) return nullptr;
  return dynamic_cast<INxdFormDesignView*>(view);
}

// Walks the entry's event table and adds a text for each listed event type that has a function
// assigned. An entry without a table adds nothing.
void NxdAddEventFunctions(Qz_NxdCompItem* entry, CStringArray& list) {
  _EXPR_OBJEVENT_INFO* rows = nullptr;
  int count = 0;
  if (!entry || !entry->GetEventTable(&rows, &count) || !rows) return;
  for (int i = 0; i < count; ++i) {
    if (!IsListedEventType(rows[i].type)) continue;
    Qz_WString function = entry->GetEventFunction(rows[i].name);
    if (function.IsEmpty()) continue;
    CString declaration = rows[i].usage ? rows[i].usage : L"";
    int open = declaration.Find(L'(');
    CString text;
    // The event's own name before the parenthesis is replaced by the function's name: usage
    // "OnClick(int x)" with function "Edit1_Click" gives "Edit1_Click(int x)". Without a
    // parenthesis, or with one at position 0, the name stands alone. The temporary from Mid lives
    // until Format has returned.
    text.Format(L"%s%s", function.GetString(), open > 0 ? (LPCWSTR)declaration.Mid(open) : L"");
    BOOL listed = FALSE;
    // The comparison respects case and includes texts already in the list, so entries sharing a
    // function give one line.
    for (INT_PTR k = 0; k < list.GetSize() && !listed; ++k) listed = list[k] == text;
    if (!listed) list.Add(text);
  }
}

// ---------------------------------------------------------------------------

INxdFormDesignView* NxdDesignCommands::ActiveFormWindow(INxdDocView** viewOut) {
  INxdDocFrame* child = m_host.GetActiveChild();
  INxdDocView* view = child ? child->GetView() : nullptr;
  INxdFormDesignView* form = NxdFormDesignViewOf(view);
  // The view is handed out only together with a form, so a caller that got a form may use the view
  // without a check of its own.
  if (viewOut) *viewOut = form ? view : nullptr;
  return form;
}

// Starts from the form view held in the edit targets, not from the active MDI child as
// ActiveFormWindow does. Page 0 is the Design page.
INxdDesignSurface* NxdDesignCommands::ActiveDesignForm() {
  INxdDocView* view = m_t.m_formView;
  if (!m_t.m_formFrame || !view || view->GetPage() != 0) return nullptr;
  INxdFormDesignView* form = NxdFormDesignViewOf(view);
  return form ? form->GetDesignSurface() : nullptr;
}

// The ids are tried in groups, since each group finds its page in its own way. The enable rules
// are not asked here; GetState answers those separately.
void NxdDesignCommands::Run(UINT id) {
  NxdAlignAction align;
  if (NxdGetAlignAction(id, align)) {
    INxdFormDesignView* form = ActiveFormWindow();
    INxdDesignSurface* page = form ? form->GetDesignSurface() : nullptr;
    if (!page) return;
    if (align.space) page->SpaceEvenly(align.code);
    else page->AlignSelection(align.code);
    return;
  }
  if (id == kCmdTabOrder || id == kCmdTabOrderEditor) {
    INxdDocView* view = nullptr;
    INxdFormDesignView* form = ActiveFormWindow(&view);
    INxdDesignSurface* page = form && view->GetPage() == 0 ? form->GetDesignSurface() : nullptr;
    if (!page) return;
    if (id == kCmdTabOrder) page->ToggleTabOrderMode();
    else page->EditTabOrder();
    return;
  }
  if (id == kCmdLockControls) {
    ToggleLockControls();
    return;
  }
  // What is left acts on the edit targets' form. An id that the switch does not know does nothing.
  INxdDesignSurface* page = ActiveDesignForm();
  if (!page) return;
  switch (id) {
    case kCmdBringToFront: page->BringToFront(); break;
    case kCmdSendToBack: page->SendToBack(); break;
    case kCmdSelectAllInContainer: page->SelectAllInContainer(); break;
    case kCmdContainerTabOrder: page->ToggleContainerTabOrder(); break;
  }
}

NxdCommandState NxdDesignCommands::GetState(UINT id) {
  if (id == kCmdLockControls) return LockRule();
  if (IsAlignId(id)) return {AlignRule(id), FALSE};
  if (id == kCmdTabOrder) return {DesignRule(), FALSE};
  if (id == kCmdBringToFront || id == kCmdSendToBack) return {ZOrderRule(), FALSE};
  // Commands without a rule of their own are enabled until the frame is closing.
  return {!m_host.IsClosing(), FALSE};
}

BOOL NxdDesignCommands::DesignRule() {
  return !m_host.IsClosing() && m_host.IsDesignActive() && m_host.GetDebugState() == 0;
}

BOOL NxdDesignCommands::AlignRule(UINT id) {
  if (!DesignRule()) return FALSE;
  INxdDocView* view = m_t.m_formView;
  if (!NxdEditTargets::IsUsable(view) || view->GetPage() != 0) return FALSE;
  INxdFormDesignView* form = NxdFormDesignViewOf(view);
  INxdDesignSurface* page = form ? form->GetDesignSurface() : nullptr;
  int selected = page ? page->GetSelectedCount() : 0;
  if (selected >= 2) return TRUE;
  // Aligning, sizing and spacing need two components, while the position commands also work on
  // one: with a single selection 32036 is disabled and 32047 enabled.
  return selected == 1 && id >= kCmdPositionFirst && id <= kCmdAlignLast;
}

// The first selected component's entry must exist and not be a component
// of style 2 (those keep their place in the z-order).
BOOL NxdDesignCommands::ZOrderRule() {
  if (m_host.IsClosing()) return FALSE;
  INxdDocView* view = m_t.m_formView;
  if (!NxdEditTargets::IsUsable(view)) return FALSE;
  INxdFormDesignView* form = NxdFormDesignViewOf(view);
  INxdDesignSurface* page = form ? form->GetDesignSurface() : nullptr;
  Qz_NxdCompList* objects = form ? form->GetObjectList() : nullptr;
  if (!page || !objects || page->GetSelectedCount() < 1) return FALSE;
  Qz_NxdCompItem* entry = objects->FindByObject(page->GetFirstSelected());
  return entry && !entry->StyleTwo;
}

NxdCommandState NxdDesignCommands::LockRule() {
  if (m_host.IsClosing()) return {FALSE, FALSE};
  INxdFormDesignView* form = ActiveFormWindow();
  if (!form) return {FALSE, FALSE};
  return {TRUE, form->IsLockControls() ? TRUE : FALSE};
}

// The form's file path follows the flag in its group's lock list, and the
// session file is written at once.
void NxdDesignCommands::ToggleLockControls() {
  INxdFormDesignView* form = ActiveFormWindow();
  if (!form) return;
  BOOL locked = !form->IsLockControls();
  // The flag is set even when the form has no record or no owner group; only the group's list is
  // skipped then.
  form->SetLockControls(locked);
  ProjectFormItem* record = form->GetFormItem();
  if (record && record->m_pOwner) {
    ProjectGroupItem* group = record->m_pOwner;
    if (locked) {
      group->AddLockedFile(record->m_strPath);
    } else {
      std::vector<CString>& files = group->m_lockedFiles;
      // Runs backwards because erase moves the later elements down. The test looks at i before the
      // decrement, so the body sees size - 1 down to 0. All spellings of the path are removed, as
      // the comparison ignores case.
      for (size_t i = files.size(); i-- > 0;)
        if (files[i].CompareNoCase(record->m_strPath) == 0) files.erase(files.begin() + i);
    }
  }
  if (ProjectRecord* project = m_host.GetCurrentProject()) project->SaveSessionInfo();
}

// The entry is both input and output: it must be null to get all functions. After such a call it
// holds the last entry, so passing the same variable again lists only that one unless it is set
// back to null.
int NxdDesignCommands::GetFormEventFunctions(CStringArray& list, Qz_NxdCompItem*& entry) {
  INxdFormDesignView* form = ActiveFormWindow();
  if (!form) return 0;
  if (entry) {
    NxdAddEventFunctions(entry, list);
    return 1;
  }
  Qz_NxdCompList* objects = form->GetObjectList();
  for (int i = 0; objects && i < objects->GetCount(); ++i) {
    entry = objects->GetAt(i);
    NxdAddEventFunctions(entry, list);
  }
  return 1;
}
