/*
 * Edits a project's application groups on working copies and writes them back in one go. Load
 * builds a row from each group record it can read; ShowValue and SetValue work on these rows,
 * while three name lists note what was added, deleted or modified. Save first plans all rows, with
 * their questions and window closing, and then removes deleted groups, moves files, rewrites the
 * Start XML elements, refreshes the runtime groups and re-encodes files. The moves made are
 * remembered, so TakeBackMoves can undo them until the next Save that passes its checks. The
 * NxdGroupFiles functions at the end do the disk work and report through the same host.
 */
#include "NxdAppGroupEdit.h"

#include <qz/QzFile.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <algorithm>

#include "NxdAttributesPage.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellUtil.h"

namespace {

// A null text counts as empty, so null and L"" are the same. Letter case is ignored, so group
// names, tags and prefixes that differ only in case match.
bool Same(LPCWSTR a, LPCWSTR b) { return ::lstrcmpiW(a ? a : L"", b ? b : L"") == 0; }

bool IsForm(const CString& type) { return type.CompareNoCase(L"form") == 0; }

// The scheme must stand at the very start, in either letter case. AbsoluteOf and
// NormalizeFolderUrl hand such texts back unchanged, since they are no local folders.
BOOL IsAddress(const CString& text) {
  CString lower = text;
  lower.MakeLower();
  return lower.Find(L"http://") == 0 || lower.Find(L"https://") == 0 || lower.Find(L"ftp://") == 0;
}

// A folder or file text made absolute against the Start XML's folder.
CString AbsoluteOf(ProjectRecord* project, const CString& text) {
  // With the Start XML C:\app\start.xml, the text "../lib/x" becomes "..\lib\x", then
  // C:\app\..\lib\x, and GetFullPathNameW makes it C:\lib\x. With a null project a relative text
  // is resolved against the process's current directory instead.
  if (text.IsEmpty() || IsAddress(text)) return text;
  CString path = text;
  path.Replace(L'/', L'\\');
  if (!Qz_Dir::Is_FullPath(path) && project) {
    CString base = project->m_strStartXml;
    int slash = base.ReverseFind(L'\\');
    base = slash >= 0 ? base.Left(slash + 1) : CString();
    path = base + path;
  }
  wchar_t full[MAX_PATH * 4] = {};
  DWORD n = ::GetFullPathNameW(path, _countof(full), full, nullptr);
  // When the buffer is too small, GetFullPathNameW returns the size it needs, and on failure 0; in
  // both cases the joined path is kept as it stands.
  if (n > 0 && n < _countof(full)) path = full;
  return path;
}

// An empty folder stays empty. Adding the backslash there would turn "no folder" into the root of
// the current drive.
CString WithSlash(const CString& folder) {
  if (folder.IsEmpty() || folder.Right(1) == L"\\" || folder.Right(1) == L"/") return folder;
  return folder + L"\\";
}

// "xml;sxml" for form groups, "js" for js groups, else the group's list.
CString MoveExtensions(const CString& type, Qz_AppGroup* group) {
  if (IsForm(type)) return L"xml;sxml";
  if (type.CompareNoCase(L"js") == 0) return L"js";
  return group ? CString(group->GetExt().GetString()) : CString();
}

// The type is matched without regard to case, "wq" and "file" share one image, and an unknown type
// gets 0.
int ImageOfType(const CString& type) {
  if (IsForm(type)) return 53;
  if (type.CompareNoCase(L"js") == 0) return 54;
  if (type.CompareNoCase(L"wq") == 0 || type.CompareNoCase(L"file") == 0) return 55;
  return 0;
}

// An empty value takes the attribute away, so an element that is written again does not keep a
// value that has been cleared since.
void SetOrRemoveAttr(Qz_DOMElement* e, LPCWSTR name, const CString& value) {
  if (!value.IsEmpty()) e->AddAttrStr(name, value);
  else e->RemoveAttr(name);
}

// Returns the first child of that tag or adds an empty one, so a second Save writes into the same
// child and does not add another. The parent is set to QZ_NODE_ELEMENT before it gets the child.
Qz_DOMElement* ChildOrNew(Qz_DOMElement* e, LPCWSTR tag) {
  Qz_DOMElement* child = e->GetChildElement(tag);
  if (!child) {
    e->SetType(QZ_NODE_ELEMENT);
    child = e->AddChildElement(QZ_NODE_EMPTY, tag);
  }
  return child;
}

void RemoveChildNamed(Qz_DOMElement* e, LPCWSTR tag) {
  if (Qz_DOMElement* child = e->GetChildElement(tag)) e->RemoveChild(child);
}

// The target is emptied first, so both arguments must be different lists. Ids without a value are
// skipped.
void CopyVariables(const Qz_VariableList& from, Qz_VariableList& to) {
  to.RemoveAll();
  for (int i = 0; i < from.Count(); ++i)
    if (const Qz_Variant* v = from.GetItem(i)) to.Add(from.Id(i), *v);
}

CString CharsetOf(UINT cp) {
  const wchar_t* name = qz_findcharset(cp);
  return name ? CString(name) : CString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts and tables

CString NormalizeFolderUrl(LPCWSTR text) {
  // A missing end separator is added in the style of the last one in the text: "forms/a" gives
  // "forms/a/" and ".\forms" gives ".\forms\". A text with no separator at all, such as "forms",
  // comes back unchanged because it shows no style to follow.
  CString t = text ? text : L"";
  if (t.IsEmpty() || IsAddress(t)) return t;
  wchar_t last = t[t.GetLength() - 1];
  if (last == L'/' || last == L'\\') return t;
  for (int i = t.GetLength() - 1; i >= 0; --i)
    if (t[i] == L'/' || t[i] == L'\\') return t + t[i];
  return t;
}

// An unknown level gives an empty text, which SetOrRemoveAttr turns into a missing attribute.
CString NxdCacheLevelText(int level) {
  switch (level) {
    case QZ_CACHE_NONE: return L"none";
    case QZ_CACHE_STATIC: return L"static";
    case QZ_CACHE_SESSION: return L"session";
    case QZ_CACHE_DYNAMIC: return L"dynamic";
    default: return CString();
  }
}

// Whatever is not none, static or dynamic, an empty or null text included, reads as session.
// WriteRow relies on the same default when it leaves CacheLevel out for session.
int NxdCacheLevelOfText(LPCWSTR text) {
  if (Same(text, L"none")) return QZ_CACHE_NONE;
  if (Same(text, L"static")) return QZ_CACHE_STATIC;
  if (Same(text, L"dynamic")) return QZ_CACHE_DYNAMIC;
  return QZ_CACHE_SESSION;
}

CString NxdLanguageNameOf(int lcid) {
  int count = 0;
  const NxdLanguageEntry* rows = NxdLanguageTable(&count);
  for (int i = 0; i < count; ++i)
    if (rows[i].id == lcid) return rows[i].name;
  return CString();
}

// An unknown name gives -1, the value that stands for "no language" in this code: WriteRow then
// writes no Language attribute, and AddWorkingCopy passes -1 when the attribute is missing.
int NxdLanguageLcidOf(LPCWSTR name) {
  int count = 0;
  const NxdLanguageEntry* rows = NxdLanguageTable(&count);
  for (int i = 0; i < count; ++i)
    if (Same(rows[i].name, name)) return rows[i].id;
  return -1;
}

std::vector<std::wstring> NxdLanguageNames() {
  int count = 0;
  const NxdLanguageEntry* rows = NxdLanguageTable(&count);
  std::vector<std::wstring> names;
  for (int i = 0; i < count; ++i) names.push_back(rows[i].name);
  return names;
}

// ---------------------------------------------------------------------------
// Working copies

struct NxdAppGroupEdit::Move {
  // Source and target are absolute paths from AbsoluteOf. The extensions are a list parted by
  // semicolons; an empty one reaches Qz_Dir::GetList as null.
  CString source, target, extensions;
  BOOL base;  // the base folder's files (else the script folder's)
};

// A move the last Save made: the files it moved and the folder they came from.
struct NxdAppGroupEdit::DoneMove {
  // The record is not owned here; it has to stay valid until TakeBackMoves has run or the list is
  // cleared.
  ProjectGroupItem* record;
  Move move;
  // Just the files this move carried over. Taking a move back by name leaves other files in the
  // target folder alone.
  std::vector<CString> names;
  CString oldFolder;  // the folder text the Start XML had
};

// What PlanRow found out and asked for one row, carried to WriteRow. Plans are matched to rows by
// position, so m_rows must not be sorted or changed between the two steps of Save.
struct NxdAppGroupEdit::Plan {
  ProjectGroupItem* record = nullptr;  // null: a new group
  // forced means the code page text itself changed, and it implies reencode; reencode alone means
  // that only the number differs from the runtime group's.
  BOOL typeChanged = FALSE, reencode = FALSE, forced = FALSE, moved = FALSE;
  CString oldBase, newBase, oldScript, newScript;
  std::vector<Move> moves;
};

NxdAppGroupEdit::NxdAppGroupEdit(ProjectRecord* project, INxdGroupEditHost* host, UINT nameReport)
    : m_project(project), m_host(host), m_nameReport(nameReport) {}

// Defined here and not in the header, because m_doneMoves holds DoneMove values and destroying
// them needs the complete type, which is defined above.
NxdAppGroupEdit::~NxdAppGroupEdit() = default;

NxdAppGroupRow* NxdAppGroupEdit::Row(int i) const {
  return i >= 0 && i < Count() ? m_rows[i].get() : nullptr;
}

// Looks for the name as edited, not for storedName, so a renamed but unsaved group is found under
// its new name.
int NxdAppGroupEdit::Find(LPCWSTR name) const {
  for (int i = 0; i < Count(); ++i)
    if (Same(m_rows[i]->group->GetName().GetString(), name)) return i;
  return -1;
}

// For folder C:\app, group appgrp0 and device "Tablet Large" the result is C:\app\appgrp0\Tablet\,
// since the device is cut at its first blank and then URL-encoded. An empty device leaves out the
// last part: C:\app\appgrp0\.
CString NxdAppGroupEdit::DefaultBaseFolder(ProjectRecord* project, LPCWSTR group) {
  CString folder = project ? project->m_strFolder : CString();
  CString device = project ? project->m_strDevice : CString();
  int blank = device.Find(L' ');
  if (blank > 0) device = device.Left(blank);
  Qz_WString encoded = Qz_WString((LPCWSTR)device).EncodeUrl();
  return WithSlash(WithSlash(folder) + group) + WithSlash(encoded.GetString());
}

CString NxdAppGroupEdit::DefaultScriptFolder(ProjectRecord* project, LPCWSTR group) {
  CString folder = project ? project->m_strFolder : CString();
  return WithSlash(WithSlash(folder) + group) + L"Script\\";
}

// Drops all pending edits along with the rows and goes back to sorting by name, ascending. The
// lists must be emptied together with the rows, as their names refer to the old ones.
void NxdAppGroupEdit::Load() {
  m_rows.clear();
  m_deleted.clear();
  m_added.clear();
  m_modified.clear();
  m_sortColumn = 0;
  m_sortAscending = TRUE;
  if (!m_host) return;
  for (ProjectGroupItem* record : m_host->GetAppGroupRecords())
    if (record) AddWorkingCopy(record);
}

// The Start XML element is the source when the record has one; otherwise name, code page, language
// and cache level come from the record and its runtime group. Returns the row's index after
// sorting, or -1 when the element cannot be read, in which case no row is added.
int NxdAppGroupEdit::AddWorkingCopy(ProjectGroupItem* r) {
  std::unique_ptr<Qz_AppGroup> g(new Qz_AppGroup);
  UINT projectCp = m_project ? m_project->GetCodePage() : 0;
  if (r->m_pElement) {
    CString language = r->m_pElement->GetAttrStr(L"Language").GetString();
    int lcid = language.IsEmpty() ? -1 : _wtoi(language);
    if (g->SetAppGroup(projectCp, lcid, r->m_pElement, nullptr) != 1) return -1;
  } else {
    g->SetName(r->m_strName);
    g->SetVersion(L"1000");
    if (r->m_pAppGroup) {
      g->SetCodePage(r->m_pAppGroup->GetCodePage());
      g->SetLCID(r->m_pAppGroup->GetLCID());
      g->SetCacheLevel(r->m_pAppGroup->GetCacheLevel());
    }
  }
  CString name = g->GetName().GetString();
  // Default folders are given only to a group without a script sub-group. One that exists keeps
  // its folders, even empty ones.
  if (!g->GetAppGroup(Qz_AppGroup::SUBGROUP_SCRIPT, name)) {
    Qz_AppGroup* script = g->AddAppGroup(Qz_AppGroup::SUBGROUP_SCRIPT, name);
    script->SetURL(DefaultBaseFolder(m_project, name));
    script->SetScriptURL(DefaultScriptFolder(m_project, name));
  }
  if (!g->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, name)) g->AddAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, name);
  // Variables are taken from the runtime group and replace those read from the element, because
  // CopyVariables clears the list first.
  if (r->m_pAppGroup) CopyVariables(*r->m_pAppGroup->GetVariableList(), *g->GetVariableList());
  std::unique_ptr<NxdAppGroupRow> row(new NxdAppGroupRow);
  row->storedName = r->m_strName;
  row->element = r->m_pElement;
  row->type = r->m_strType;
  row->codePageText = r->m_strCharset;
  row->group = std::move(g);
  // Insert takes the row over and sorts, so its place is not known in advance. The address stays
  // the same while the owning pointers are moved about, and the loop finds the index by it.
  NxdAppGroupRow* raw = row.get();
  Insert(std::move(row));
  for (int i = 0; i < Count(); ++i)
    if (m_rows[i].get() == raw) return i;
  return -1;
}

void NxdAppGroupEdit::Insert(std::unique_ptr<NxdAppGroupRow> row) {
  m_rows.push_back(std::move(row));
  Sort(m_sortColumn, m_sortAscending);
}

// Column 1 sorts by type, any other column by group name. The sort is stable, so groups of equal
// type keep the order they had. Row indexes obtained before a sort may point to other groups
// afterwards.
void NxdAppGroupEdit::Sort(int column, BOOL ascending) {
  m_sortColumn = column;
  m_sortAscending = ascending;
  // Both directions use a strict comparison, so equal texts compare as equal both ways, as
  // std::stable_sort requires. Negating the ascending result would break that for ties.
  std::stable_sort(m_rows.begin(), m_rows.end(), [column, ascending](const auto& a, const auto& b) {
    CString x = column == 1 ? a->type : CString(a->group->GetName().GetString());
    CString y = column == 1 ? b->type : CString(b->group->GetName().GetString());
    int c = x.CompareNoCase(y);
    return ascending ? c < 0 : c > 0;
  });
}

// Records keep the saved name until WriteRow, so callers pass storedName and not the edited name.
ProjectGroupItem* NxdAppGroupEdit::FindRecord(LPCWSTR name) const {
  if (!m_host) return nullptr;
  for (ProjectGroupItem* record : m_host->GetAppGroupRecords())
    if (record && Same(record->m_strName, name)) return record;
  return nullptr;
}

// Sub-groups carry the name of their group. The present name is tried first, then storedName for a
// sub-group still under the saved name. A new one is added only when make is set; otherwise the
// result can be null.
Qz_AppGroup* NxdAppGroupEdit::ScriptChild(NxdAppGroupRow* row, BOOL make) const {
  Qz_AppGroup* g = row->group.get();
  Qz_AppGroup* s = g->GetAppGroup(Qz_AppGroup::SUBGROUP_SCRIPT, g->GetName());
  if (!s) s = g->GetAppGroup(Qz_AppGroup::SUBGROUP_SCRIPT, row->storedName);
  if (!s && make) s = g->AddAppGroup(Qz_AppGroup::SUBGROUP_SCRIPT, g->GetName());
  return s;
}

Qz_AppGroup* NxdAppGroupEdit::ResourceChild(NxdAppGroupRow* row, BOOL make) const {
  Qz_AppGroup* g = row->group.get();
  Qz_AppGroup* r = g->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, g->GetName());
  if (!r) r = g->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, row->storedName);
  if (!r && make) r = g->AddAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, g->GetName());
  return r;
}

// The row itself is left out, so a group may keep its own name or change just its letter case.
BOOL NxdAppGroupEdit::IsPrefixUsed(int row, LPCWSTR name) const {
  for (int i = 0; i < Count(); ++i)
    if (i != row && Same(m_rows[i]->group->GetName().GetString(), name)) return TRUE;
  return FALSE;
}

// Names are noted once and by storedName, which stays fixed until WriteRow. A group still in
// m_added is not listed as modified as well.
void NxdAppGroupEdit::MarkModified(NxdAppGroupRow* row) {
  auto has = [](const std::vector<CString>& v, const CString& n) {
    return std::any_of(v.begin(), v.end(), [&](const CString& x) { return x.CompareNoCase(n) == 0; });
  };
  if (!has(m_added, row->storedName) && !has(m_modified, row->storedName)) m_modified.push_back(row->storedName);
}

BOOL NxdAppGroupEdit::HasPendingChanges() const {
  return !m_deleted.empty() || !m_added.empty() || !m_modified.empty();
}

int NxdAppGroupEdit::AddNewGroup() {
  CString name;
  // Takes the first free number: with appgrp0 and appgrp2 in the rows, the new group is appgrp1.
  // Deleted groups no longer have a row, so their names can be given out again.
  for (int n = 0;; ++n) {
    name.Format(L"appgrp%d", n);
    if (Find(name) < 0) break;
  }
  ProjectGroupItem temp;
  temp.m_strName = name;
  temp.m_strType = L"form";
  temp.m_pProject = m_project;
  Qz_AppGroup tempGroup;
  tempGroup.SetName(name);
  tempGroup.SetCodePage(m_project ? m_project->GetCodePage() : 0);
  tempGroup.SetCacheLevel(QZ_CACHE_SESSION);
  tempGroup.SetVersion(L"1000");
  tempGroup.SetLCID((int)QzCPtoLCID(QzGetLocaleCP()));
  // The runtime group lives on the stack and is merely lent to temp while AddWorkingCopy reads it;
  // the pointer is cleared again before both go out of scope.
  temp.m_pAppGroup = &tempGroup;
  int row = AddWorkingCopy(&temp);
  temp.m_pAppGroup = nullptr;
  // When the name is on the deleted list it has to come off, or the next Save would remove the
  // element and the record that the new row is about to reuse.
  auto at = std::find_if(m_deleted.begin(), m_deleted.end(), [&](const CString& x) { return x.CompareNoCase(name) == 0; });
  if (at != m_deleted.end()) {
    // the deleted group of that name comes back: its element and item are written over
    m_deleted.erase(at);
    if (ProjectGroupItem* record = FindRecord(name)) Row(row)->element = record->m_pElement;
  } else {
    m_added.push_back(name);
  }
  return row;
}

// Removes the row and notes the name; the element, the record and the runtime group stay until
// Save. Returns FALSE for a bad index, or with a message when a form of the group is open.
BOOL NxdAppGroupEdit::DeleteGroup(int index) {
  NxdAppGroupRow* row = Row(index);
  if (!row) return FALSE;
  if (ProjectGroupItem* record = FindRecord(row->storedName)) {
    // Open scripts block the deletion for the types file and js only; for other types just the
    // open forms are looked at.
    BOOL scriptsToo = row->type.CompareNoCase(L"file") == 0 || row->type.CompareNoCase(L"js") == 0;
    BOOL open = FALSE;
    for (ProjectFormItem* form : m_host->GetGroupForms(record)) open = open || (form && form->m_hOpenFrame);
    if (scriptsToo)
      for (ProjectScriptItem* script : m_host->GetGroupScripts(record)) open = open || m_host->IsScriptOpen(script);
    if (open) {
      m_host->Ask(L"Unabled to delete the appgroup since file belonged to it was opened.", MB_OK | MB_ICONINFORMATION);
      return FALSE;
    }
  }
  // A group added since the last Load or Save has nothing in the document, so its name simply
  // leaves m_added. Any other group goes on the deleted list for Save.
  auto at = std::find_if(m_added.begin(), m_added.end(), [&](const CString& x) { return x.CompareNoCase(row->storedName) == 0; });
  if (at != m_added.end()) m_added.erase(at);
  else m_deleted.push_back(row->storedName);
  // Erasing destroys the object row points to, so it comes after the last use of storedName.
  m_rows.erase(m_rows.begin() + index);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Grid values

CString NxdAppGroupEdit::ShowValue(int index, int category, LPCWSTR caption) const {
  NxdAppGroupRow* row = Row(index);
  if (!row) return CString();
  Qz_AppGroup* g = row->group.get();
  // The category picks where cache level, extension and folders are read: the group itself or its
  // script or resource sub-group. Prefix, Title, Type, CodePage, Language, Version and Variables
  // belong to the group in all categories.
  Qz_AppGroup* target = g;
  // Reading can create the script sub-group, for all types but wq. The resource sub-group is not
  // created by reading, and its values show empty until there is one.
  if (category == kScript) target = ScriptChild(row, !Same(row->type, L"wq"));
  if (category == kResource) target = ResourceChild(row, FALSE);
  if (!target) return CString();
  CString c = caption;
  if (c.CompareNoCase(L"Prefix") == 0) return g->GetName().GetString();
  if (c.CompareNoCase(L"Title") == 0) return g->GetTitle().GetString();
  if (c.CompareNoCase(L"Type") == 0) return row->type;
  if (c.CompareNoCase(L"Cache Level") == 0) return NxdCacheLevelText(target->GetCacheLevel());
  if (c.CompareNoCase(L"Extension") == 0 || c.CompareNoCase(L"Extention") == 0) {
    CString ext = target->GetExt().GetString();
    // The extension "log" is treated as none: it is shown empty here, refused by SetValue and left
    // out of the Start XML by WriteRow.
    return ext.CompareNoCase(L"log") == 0 ? CString() : ext;
  }
  if (c.CompareNoCase(L"CodePage") == 0) {
    // The text as entered goes before the name derived from the number, so the user's own spelling
    // is shown. A group without a code page shows the project's.
    if (g->GetCodePage() && !row->codePageText.IsEmpty()) return row->codePageText;
    return CharsetOf(g->GetCodePage() ? g->GetCodePage() : (m_project ? m_project->GetCodePage() : 0));
  }
  if (c.CompareNoCase(L"Language") == 0) return NxdLanguageNameOf(g->GetLCID());
  if (c.CompareNoCase(L"Version") == 0) return g->GetVersion().GetString();
  if (c.CompareNoCase(L"Base URL") == 0) return NormalizeFolderUrl(target->GetURL().GetString());
  if (c.CompareNoCase(L"Script URL") == 0)
    return IsForm(row->type) ? NormalizeFolderUrl(target->GetScriptURL().GetString()) : CString();
  if (c.CompareNoCase(L"URL") == 0) return target->GetURL().GetString();
  if (c.CompareNoCase(L"Variables") == 0) {
    CString names;
    Qz_VariableList* vars = g->GetVariableList();
    for (int i = 0; i < vars->Count(); ++i) names += (i ? L"," : L"") + CString(vars->Id(i).GetString());
    return names;
  }
  // A description edited in this session wins; otherwise the host is asked under the saved name,
  // which it knows until the next Save.
  if (c.CompareNoCase(L"Description") == 0)
    return !row->description.IsEmpty() ? row->description : m_host->GetDescription(FALSE, row->storedName);
  return CString();
}

// Returns FALSE for a bad index, an unknown caption or a refused value, and then the row is not
// marked as modified. Accepted values change the working copy alone.
BOOL NxdAppGroupEdit::SetValue(int index, int category, LPCWSTR caption, LPCWSTR text) {
  NxdAppGroupRow* row = Row(index);
  if (!row) return FALSE;
  Qz_AppGroup* g = row->group.get();
  Qz_AppGroup* target = g;
  if (category == kScript) target = ScriptChild(row, TRUE);
  if (category == kResource) target = ResourceChild(row, TRUE);
  CString c = caption, value = text ? text : L"";
  if (c.CompareNoCase(L"Prefix") == 0) {
    UINT cp = g->GetCodePage() ? g->GetCodePage() : (m_project ? m_project->GetCodePage() : 0);
    if (!ValidateNameText(value, cp, L"part of ID", kNameNoDigitFirst | kNameNoSpecial | kNameNoDoubleByte | m_nameReport))
      return FALSE;
    if (IsPrefixUsed(index, value)) return FALSE;
    // the sub-groups keep the group's name
    if (Qz_AppGroup* s = ScriptChild(row, FALSE)) s->SetName(value);
    if (Qz_AppGroup* r = ResourceChild(row, FALSE)) r->SetName(value);
    // The group is renamed after its sub-groups, because they are looked up by its present name.
    // Take a group saved as a, renamed to b and now to c: with the group renamed first, neither c
    // nor a would find the sub-groups named b.
    g->SetName(value);
  } else if (c.CompareNoCase(L"Title") == 0) {
    g->SetTitle(value);
  } else if (c.CompareNoCase(L"Type") == 0) {
    row->type = value;
  } else if (c.CompareNoCase(L"Cache Level") == 0) {
    target->SetCacheLevel(NxdCacheLevelOfText(value));
  } else if (c.CompareNoCase(L"Extension") == 0) {
    if (value.CompareNoCase(L"log") == 0) return FALSE;
    target->SetExt(value);
  } else if (c.CompareNoCase(L"CodePage") == 0) {
    // Text and number are kept side by side: PlanRow compares both with the saved state, and
    // WriteRow prefers the text for the CodePage attribute.
    row->codePageText = value;
    g->SetCodePage(qz_findcodepageW(value));
  } else if (c.CompareNoCase(L"Language") == 0) {
    g->SetLCID(NxdLanguageLcidOf(value));
  } else if (c.CompareNoCase(L"Version") == 0) {
    g->SetVersion(value);
  } else if (c.CompareNoCase(L"Base URL") == 0) {
    target->SetURL(value);
  } else if (c.CompareNoCase(L"Script URL") == 0) {
    if (!IsForm(row->type)) return FALSE;
    target->SetScriptURL(value);
  } else if (c.CompareNoCase(L"URL") == 0) {
    target->SetURL(value);
  } else if (c.CompareNoCase(L"Description") == 0) {
    row->description = value;
  } else {
    return FALSE;
  }
  MarkModified(row);
  return TRUE;
}

void NxdAppGroupEdit::SetVariables(int index, const Qz_VariableList& vars) {
  if (NxdAppGroupRow* row = Row(index)) CopyVariables(vars, *row->group->GetVariableList());
}

// ---------------------------------------------------------------------------
// Writing

BOOL NxdAppGroupEdit::CheckMoves(const std::vector<Move>& moves) {
  // Collects the collisions of all planned moves before showing one message, so the user sees the
  // full list at once. Each file is also reported to the host by its source path.
  CString lines;
  for (const Move& m : moves)
    for (const CString& name : NxdGroupFiles::Collisions(m.source, m.target, m.extensions)) {
      CString line;
      line.Format(L"File Copy Error - %s", (LPCWSTR)(WithSlash(m.source) + name));
      m_host->PrintMessage(line);
      lines += L"\n" + WithSlash(m.target) + name;
    }
  if (lines.IsEmpty()) return TRUE;
  m_host->Ask(L"These files are already in the new folder, so no file was moved and nothing was written:" + lines,
              MB_OK | MB_ICONWARNING);
  return FALSE;
}

// What the write of an existing group will do; FALSE when it cannot go on.
BOOL NxdAppGroupEdit::PlanRow(NxdAppGroupRow* row, ProjectGroupItem* record, Plan& plan) {
  plan.record = record;
  // A new group has no windows, no former code page and no old folders, so there is nothing to ask
  // or move.
  if (!record) return TRUE;
  Qz_AppGroup* g = row->group.get();
  Qz_AppGroup* live = record->m_pAppGroup;
  plan.forced = record->m_strCharset.CompareNoCase(row->codePageText) != 0;
  // A different text forces the re-encoding even when the number is equal, as with two names of
  // one code page: the encoding written in the forms has to follow the text.
  plan.reencode = plan.forced || (live && live->GetCodePage() != g->GetCodePage());
  plan.typeChanged = record->m_strType.CompareNoCase(row->type) != 0;
  if (plan.typeChanged && !m_host->CloseAllDocuments()) return FALSE;
  // the group's windows close before its files are written in the new code page
  if (plan.reencode && record->m_strType.CompareNoCase(L"file") != 0 && !m_host->CloseGroupWindows(record))
    return FALSE;
  Qz_AppGroup* w = ScriptChild(row, FALSE);
  Qz_AppGroup* l = live ? live->GetAppGroup(Qz_AppGroup::SUBGROUP_SCRIPT, live->GetName()) : nullptr;
  if (!w || !l) return TRUE;  // no folders of the group to move from
  plan.newBase = NormalizeFolderUrl(w->GetURL().GetString());
  plan.newScript = NormalizeFolderUrl(w->GetScriptURL().GetString());
  plan.oldBase = NormalizeFolderUrl(l->GetURL().GetString());
  plan.oldScript = NormalizeFolderUrl(l->GetScriptURL().GetString());
  CString changed;
  // Folders are compared as absolute paths, so "forms/a" and "forms\a" count as the same folder
  // and no question is asked. An empty old folder has no files to move.
  BOOL baseChanged = !plan.oldBase.IsEmpty() &&
                     AbsoluteOf(m_project, plan.oldBase).CompareNoCase(AbsoluteOf(m_project, plan.newBase)) != 0;
  BOOL scriptChanged = !plan.oldScript.IsEmpty() &&
                       AbsoluteOf(m_project, plan.oldScript).CompareNoCase(AbsoluteOf(m_project, plan.newScript)) != 0;
  if (baseChanged) changed = L"Base URL";
  if (scriptChanged) changed += changed.IsEmpty() ? L"Script URL" : L", Script URL";
  if (changed.IsEmpty()) return TRUE;
  CString question;
  question.Format(L"%s of \"%s\" has been changed. \nWould you like to move the files to the %s?", (LPCWSTR)changed,
                  (LPCWSTR)g->GetName().GetString(), (LPCWSTR)changed);
  // Answering No does not stop the Save: the plan keeps no moves, and WriteRow writes the new
  // folders while the files stay where they are.
  if (m_host->Ask(question, MB_YESNO | MB_ICONWARNING) != IDYES) return TRUE;
  // A folder that was emptied gives no move, since there is no target for the files.
  if (baseChanged && !plan.newBase.IsEmpty())
    plan.moves.push_back({AbsoluteOf(m_project, plan.oldBase), AbsoluteOf(m_project, plan.newBase),
                          MoveExtensions(row->type, g), TRUE});
  if (scriptChanged && !plan.newScript.IsEmpty())
    plan.moves.push_back({AbsoluteOf(m_project, plan.oldScript), AbsoluteOf(m_project, plan.newScript), L"js", FALSE});
  if (plan.moves.empty()) return TRUE;
  if (!CheckMoves(plan.moves)) return FALSE;
  // The windows close only after the collision check has passed. If the host reports that they
  // could not be closed, the whole Save stops.
  return m_host->CloseGroupWindows(record);
}

void NxdAppGroupEdit::RemoveDeletedGroups(Qz_DOMElement* groups) {
  Qz_PlatformGlobal* global = m_project->m_pGlobal;
  for (const CString& name : m_deleted) {
    for (int i = 0; i < groups->GetChildElementCount(); ++i) {
      Qz_DOMElement* e = groups->GetChildElement(i);
      if (Same(e->GetTag().GetString(), L"AppGroup") && Same(e->GetAttrStr(L"Prefix").GetString(), name)) {
        groups->RemoveChild(e);
        // The child list has just changed under the running index, and one element per name is
        // removed, so the loop ends here.
        break;
      }
    }
    if (ProjectGroupItem* record = FindRecord(name)) m_host->DeleteAppGroupItem(record);
    if (Qz_AppGroup* live = global->GetAppGroupList()->GetItem(name)) {
      // The runtime group leaves the list before it is deleted, so the list does not keep a
      // pointer to freed memory.
      global->GetAppGroupList()->Remove(live);
      delete live;
    }
  }
  m_deleted.clear();
}

// Returns FALSE when the document parts are missing or a row's plan is refused; the document and
// files are then unchanged, though windows closed while planning stay closed. On success all rows
// are written, not just the modified ones.
BOOL NxdAppGroupEdit::Save() {
  Qz_XmlDOM* doc = m_project ? m_project->GetStartXml() : nullptr;
  Qz_DOMElement* connect = doc ? doc->GetRootList().FindTagRecurs(L"ConnectGroup") : nullptr;
  Qz_DOMElement* groups = connect ? connect->GetChildElement(L"AppGroups") : nullptr;
  if (!m_project || !m_project->m_pGlobal || !groups || !m_host) return FALSE;
  // Every question and check comes first: nothing is changed before they all passed.
  std::vector<Plan> plans(m_rows.size());
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (!PlanRow(m_rows[i].get(), FindRecord(m_rows[i]->storedName), plans[i])) return FALSE;
  // Cleared only after all plans passed, so a refused Save still leaves the moves of the one
  // before it for TakeBackMoves.
  m_doneMoves.clear();
  // Deletions go first because a remaining group may have taken a deleted name. With a deleted and
  // b renamed to a, removing afterwards would hit the element just written for b.
  RemoveDeletedGroups(groups);
  for (size_t i = 0; i < m_rows.size(); ++i) WriteRow(m_rows[i].get(), groups, plans[i]);
  m_host->SortAppGroupItems();
  m_added.clear();
  m_modified.clear();
  return TRUE;
}

// Brings record, files, element and runtime group in line with the row. The order matters: files
// move before the folders are written, the element is filled before the runtime group reads it,
// and re-encoding comes after the moves so that it finds the files.
void NxdAppGroupEdit::WriteRow(NxdAppGroupRow* row, Qz_DOMElement* groups, const Plan& plan) {
  Qz_PlatformGlobal* global = m_project->m_pGlobal;
  Qz_AppGroup* g = row->group.get();
  Qz_AppGroup* s = ScriptChild(row, FALSE);
  Qz_AppGroup* res = ResourceChild(row, FALSE);
  CString name = g->GetName().GetString();
  ProjectGroupItem* t = plan.record;
  Qz_AppGroup* live = nullptr;
  Qz_DOMElement* e = nullptr;
  BOOL reload = plan.typeChanged;
  if (t) {
    live = t->m_pAppGroup;
    e = t->m_pElement;
    if (t->m_strName != name) {  // a change of letter case too
      t->m_strName = name;
      m_host->SetAppGroupItemText(t, name);
    }
    if (plan.forced) t->m_strCharset = row->codePageText;
    if (plan.typeChanged) {
      m_host->SetAppGroupItemImage(t, ImageOfType(row->type));
      t->m_strType = row->type;
    }
    if (!plan.moves.empty()) {
      // a folder whose files could not all be moved stays the group's folder
      for (const Move& m : plan.moves) {
        std::vector<CString> moved;
        if (NxdGroupFiles::Move(m.source, m.target, m.extensions, m_host, &moved)) {
          if (!moved.empty()) m_doneMoves.push_back({t, m, moved, m.base ? plan.oldBase : plan.oldScript});
          continue;
        }
        // Puts the old folder back into the working copy, so the Script element written further
        // down names the place where the files still are. s is not null here, as PlanRow plans
        // moves only for rows with a script sub-group.
        if (m.base) s->SetURL(plan.oldBase);
        else s->SetScriptURL(plan.oldScript);
        CString line;
        line.Format(L"The files of \"%s\" stay in %s, which stays its %s.", (LPCWSTR)name, (LPCWSTR)m.source,
                    m.base ? L"Base URL" : L"Script URL");
        m_host->PrintMessage(line);
      }
      reload = TRUE;
    }
  }
  if (!e) {
    e = groups->AddChildElement(QZ_NODE_ELEMENT, L"AppGroup");
    groups->SetType(QZ_NODE_ELEMENT);
    e->AddChildElement(QZ_NODE_EMPTY, L"Script");
  }
  // A group without a record gets one here. A runtime group of that name already in the global
  // list is reused; if a new one cannot be added it is deleted and live stays null, which the
  // later steps test for.
  if (!t) {
    live = global->GetAppGroupList()->GetItem(name);
    if (!live) {
      live = new Qz_AppGroup;
      live->SetName(name);
      live->SetCodePage(g->GetCodePage());
      if (global->GetAppGroupList()->Add(live) < 0) {
        delete live;
        live = nullptr;
      }
    }
    t = new ProjectGroupItem;
    t->m_pProject = m_project;
    t->m_pAppGroup = live;
    t->m_strName = name;
    t->m_pElement = e;
    t->m_strType = row->type;
    t->m_strCharset = row->codePageText;
    m_host->AddAppGroupItem(t);
    reload = TRUE;
  }
  // A record that had no element until now gets the one just created.
  t->m_pElement = e;
  if (s) s->SetName(name);
  if (res) res->SetName(name);
  // From here on the row goes by its new name, the same the record got above, so FindRecord
  // matches them at the next Save.
  row->storedName = name;
  row->element = e;
  // the group's own attributes, in their order
  SetOrRemoveAttr(e, L"Prefix", name);
  SetOrRemoveAttr(e, L"Title", g->GetTitle().GetString());
  SetOrRemoveAttr(e, L"Type", row->type);
  // Session is the default level and is written as a missing attribute; the two sub-groups below
  // follow the same rule.
  CString level = g->GetCacheLevel() == QZ_CACHE_SESSION ? CString() : NxdCacheLevelText(g->GetCacheLevel());
  SetOrRemoveAttr(e, L"CacheLevel", level);
  CString ext = g->GetExt().GetString();
  SetOrRemoveAttr(e, L"Ext", ext.CompareNoCase(L"log") == 0 ? CString() : ext);
  SetOrRemoveAttr(e, L"Version", g->GetVersion().GetString());
  CString language;
  if (g->GetLCID() != -1) language.Format(L"%d", g->GetLCID());
  SetOrRemoveAttr(e, L"Language", language);
  if (live) live->SetLCID(g->GetLCID());
  CString charset;
  // Code page 0 means the group follows the project, so no CodePage attribute is written.
  if (g->GetCodePage()) charset = !row->codePageText.IsEmpty() ? row->codePageText : CharsetOf(g->GetCodePage());
  SetOrRemoveAttr(e, L"CodePage", charset);
  // Script: the folders
  CString base = s ? NormalizeFolderUrl(s->GetURL().GetString()) : CString();
  CString script = s && IsForm(row->type) ? NormalizeFolderUrl(s->GetScriptURL().GetString()) : CString();
  if (!base.IsEmpty() || !script.IsEmpty()) {
    Qz_DOMElement* se = ChildOrNew(e, L"Script");
    // The attributes are rebuilt from nothing, so they always come in the same order and a folder
    // that was emptied leaves no Baseurl or ScriptUrl behind.
    se->ClearAttrList();
    if (!base.IsEmpty()) {
      se->AddAttrStr(L"Baseurl", base);
      Qz_Dir::MakeDir(AbsoluteOf(m_project, base));
    }
    if (!script.IsEmpty()) {
      se->AddAttrStr(L"ScriptUrl", script);
      Qz_Dir::MakeDir(AbsoluteOf(m_project, script));
    }
    CString slevel = s->GetCacheLevel() == QZ_CACHE_SESSION ? CString() : NxdCacheLevelText(s->GetCacheLevel());
    SetOrRemoveAttr(se, L"CacheLevel", slevel);
    CString sext = s->GetExt().GetString();
    SetOrRemoveAttr(se, L"Ext", sext.CompareNoCase(L"log") == 0 ? CString() : sext);
  } else {
    // Without any folder the whole Script element goes, and with it the sub-group's cache level
    // and extension.
    RemoveChildNamed(e, L"Script");
  }
  // Resource
  CString url = res ? CString(res->GetURL().GetString()) : CString();
  if (!url.IsEmpty()) {
    Qz_DOMElement* re = ChildOrNew(e, L"Resource");
    re->ClearAttrList();
    re->AddAttrStr(L"Url", url);
    CString rlevel = res->GetCacheLevel() == QZ_CACHE_SESSION ? CString() : NxdCacheLevelText(res->GetCacheLevel());
    SetOrRemoveAttr(re, L"CacheLevel", rlevel);
    CString rext = res->GetExt().GetString();
    SetOrRemoveAttr(re, L"Ext", rext.CompareNoCase(L"log") == 0 ? CString() : rext);
  } else {
    RemoveChildNamed(e, L"Resource");
  }
  // the live group read again from the element
  if (live) {
    // Reads the element as written up to this point, so the attributes and the Script and Resource
    // children must be in place by now. Variables follow later and are put into the runtime
    // group's list directly.
    live->SetAppGroup(g->GetCodePage(), (int)QzCPtoLCID(m_project->GetCodePage()), e, global);
    if (!url.IsEmpty()) {
      live->AddAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, live->GetName());
      global->GetCacheMng()->SetAppGroup(live);
      live->ResetResourceInfo(global, live->GetName(), L"1000", url, live->GetCacheLevel(), L"res");
    }
  }
  // Variables
  Qz_VariableList* vars = g->GetVariableList();
  if (vars->Count() > 0) {
    Qz_DOMElement* ve = ChildOrNew(e, L"Variables");
    // The children are written anew, so variables removed from the row disappear from the element
    // too.
    ve->ClearChildList();
    ve->SetType(QZ_NODE_ELEMENT);
    if (live) live->GetVariableList()->RemoveAll();
    for (int i = 0; i < vars->Count(); ++i) {
      Qz_DOMElement* var = ve->AddChildElement(QZ_NODE_EMPTY, L"Var");
      var->AddAttrStr(L"Id", vars->Id(i).GetString());
      Qz_WString value = vars->GetSafeItem(i).ToString();
      var->AddAttrStr(L"Value", value.GetString());
      if (live) live->GetVariableList()->Add(vars->Id(i), vars->GetSafeItem(i));
    }
  } else {
    RemoveChildNamed(e, L"Variables");
  }
  // Runs after the moves were noted in m_doneMoves, because MovedPath needs them to find the
  // files. New groups have no record in the plan and are skipped.
  if (plan.reencode && plan.record) ReencodeGroup(t, g->GetCodePage(), plan.forced);
  // Needed when the type changed, moves were planned or the group is new; a mere change of title
  // or version keeps the host's items.
  if (reload) m_host->ReloadAppGroupItems(t);
  // the runtime group's images were read again: the tree's Images item shows those
  m_host->UpdateAppGroupImages(t, !url.IsEmpty());
  if (!row->description.IsEmpty()) m_host->SetDescription(FALSE, name, row->description);
  if (t->m_strType.CompareNoCase(row->type) != 0) t->m_strType = row->type;
}

void NxdAppGroupEdit::TakeBackMoves() {
  // Moves are undone from the last to the first. If one move emptied a folder and a later one
  // filled it, the later files have to leave before the earlier ones return.
  for (auto done = m_doneMoves.rbegin(); done != m_doneMoves.rend(); ++done) {
    const Move& m = done->move;
    ProjectGroupItem* t = done->record;
    CString line;
    if (!NxdGroupFiles::MoveNames(m.target, m.source, done->names, m_host)) {
      // the document keeps the new folder: that is where the files are
      line.Format(L"The files of \"%s\" could not be moved back to %s; they stay in %s.", (LPCWSTR)t->m_strName,
                  (LPCWSTR)m.source, (LPCWSTR)m.target);
      m_host->PrintMessage(line);
      continue;
    }
    Qz_AppGroup* live = t->m_pAppGroup;
    Qz_AppGroup* l = live ? live->GetAppGroup(Qz_AppGroup::SUBGROUP_SCRIPT, live->GetName()) : nullptr;
    Qz_DOMElement* se = t->m_pElement ? t->m_pElement->GetChildElement(L"Script") : nullptr;
    if (l) {
      // The folder text from before the Save is put back, not the absolute source path, so a
      // relative folder stays relative. Runtime group and Script element are changed together to
      // keep them in step.
      if (m.base) l->SetURL(done->oldFolder);
      else l->SetScriptURL(done->oldFolder);
    }
    if (se) se->AddAttrStr(m.base ? L"Baseurl" : L"ScriptUrl", done->oldFolder);
    m_host->ReloadAppGroupItems(t);
    line.Format(L"The files of \"%s\" are back in %s, which stays its %s.", (LPCWSTR)t->m_strName, (LPCWSTR)m.source,
                m.base ? L"Base URL" : L"Script URL");
    m_host->PrintMessage(line);
  }
  m_doneMoves.clear();
}

// ---------------------------------------------------------------------------
// Re-encoding

// Where a file is after the moves of this Save (the path itself when it did not move).
CString NxdAppGroupEdit::MovedPath(const CString& path) const {
  CString full = AbsoluteOf(nullptr, path);
  for (const DoneMove& done : m_doneMoves) {
    CString from = WithSlash(done.move.source);
    if (full.GetLength() <= from.GetLength() || full.Left(from.GetLength()).CompareNoCase(from) != 0) continue;
    CString name = full.Mid(from.GetLength());
    for (const CString& moved : done.names)
      if (moved.CompareNoCase(name) == 0) return WithSlash(done.move.target) + moved;
  }
  return path;
}

void NxdAppGroupEdit::ReencodeGroup(ProjectGroupItem* record, UINT codePage, BOOL force) {
  // Groups of type file are left alone: their contents are not converted when the code page
  // changes.
  if (!record || record->m_strType.CompareNoCase(L"file") == 0) return;
  // Code page 0 stands for the project's, so clearing a group's code page converts its files to
  // that one.
  UINT cp = codePage ? codePage : m_project->GetCodePage();
  for (ProjectFormItem* form : m_host->GetGroupForms(record)) {
    if (!form) continue;
    // a form whose file moved with its group is written where it now is
    if (!form->m_strPath.IsEmpty()) form->m_strPath = MovedPath(form->m_strPath);
    if (!form->m_strScriptPath.IsEmpty()) form->m_strScriptPath = MovedPath(form->m_strScriptPath);
    if (!form->m_pDoc && !m_host->LoadForm(form)) continue;
    if (!form->m_pDoc) continue;
    // A form already in the right code page is skipped unless forced; then it is saved again so
    // that its XML declaration gets the new charset name.
    if (form->m_pDoc->GetCodePage() == cp && !force) continue;
    form->m_pDoc->SetCodePage(cp);
    // GetCharsetName is asked on the record, whose charset text WriteRow has already updated when
    // it changed.
    if (Qz_DOMElement* decl = form->m_pDoc->GetRootList().FindTagRecurs(L"xml"))
      decl->AddAttrStr(L"encoding", record->GetCharsetName());
    form->DropSavedSource();
    form->Save();
  }
  for (ProjectScriptItem* script : m_host->GetGroupScripts(record)) {
    if (!script || script->m_strPath.IsEmpty()) continue;
    script->m_strPath = MovedPath(script->m_strPath);
    UINT from = script->GetCodePage();
    // force plays no part here: a script holds no encoding name that would have to follow, and
    // converting to the same code page is no use.
    if (from == cp) continue;
    // The script's code page changes only after its file was rewritten. After a failure or a No
    // from the user the number must still describe the bytes on disk.
    if (NxdGroupFiles::RewriteText(script->m_strPath, from, cp, m_host)) script->m_nCodePage = cp;
  }
}

// ---------------------------------------------------------------------------
// Files

namespace NxdGroupFiles {

// Returns bare names without the folder. A folder that cannot be listed and one without matching
// files both give an empty result.
std::vector<CString> List(LPCWSTR folder, LPCWSTR extensions) {
  Qz_WStrList names;
  std::vector<CString> out;
  if (Qz_Dir::GetList(folder, names, extensions && *extensions ? extensions : nullptr) <= 0) return out;
  for (int i = 0; i < names.Count(); ++i) out.push_back(names.GetItemNN(i).GetString());
  return out;
}

std::vector<CString> Collisions(LPCWSTR source, LPCWSTR target, LPCWSTR extensions) {
  std::vector<CString> found;
  // Moving a folder onto itself would find each of its files as a collision, so equal folders
  // report none.
  if (Same(WithSlash(source), WithSlash(target))) return found;
  for (const CString& name : List(source, extensions))
    if (::GetFileAttributesW(WithSlash(target) + name) != INVALID_FILE_ATTRIBUTES) found.push_back(name);
  return found;
}

// The names are listed once and reused for the report, and moved is filled only after success. On
// FALSE the caller's list keeps its value.
BOOL Move(LPCWSTR source, LPCWSTR target, LPCWSTR extensions, INxdGroupEditHost* host, std::vector<CString>* moved) {
  std::vector<CString> names = List(source, extensions);
  if (!MoveNames(source, target, names, host)) return FALSE;
  if (moved) *moved = names;
  return TRUE;
}

// Works in two phases: all files are copied, and only then are the originals deleted. If the third
// of five copies fails, the two made so far are deleted and the source folder is as before. The
// target folder is created even when there are no names.
BOOL MoveNames(LPCWSTR source, LPCWSTR target, const std::vector<CString>& names, INxdGroupEditHost* host) {
  if (!Qz_Dir::IsExist(target)) Qz_Dir::MakeDir(target);
  if (names.empty()) return TRUE;
  CString from = WithSlash(source), to = WithSlash(target);
  std::vector<CString> copied;
  for (const CString& name : names) {
    // TRUE makes CopyFileW fail on an existing file, so nothing in the target is overwritten. This
    // is also why the cleanup below deletes just files that this call created.
    if (!::CopyFileW(from + name, to + name, TRUE)) {
      CString line;
      line.Format(L"File Copy Error - %s", (LPCWSTR)(from + name));
      if (host) host->PrintMessage(line);
      for (const CString& done : copied) ::DeleteFileW(to + done);
      return FALSE;
    }
    copied.push_back(name);
  }
  for (const CString& name : names) ::DeleteFileW(from + name);
  return TRUE;
}

// Converts a text file in place and returns 1 when it was rewritten. Every 0 returned before the
// write leaves the file as it was: unreadable, not valid in its code page, or refused by the user.
int RewriteText(LPCWSTR path, UINT fromCp, UINT toCp, INxdGroupEditHost* host) {
  HANDLE in = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size = {};
  ::GetFileSizeEx(in, &size);
  std::string bytes((size_t)size.QuadPart, '\0');
  DWORD read = 0;
  // Files of 1 << 30 bytes or more are refused, so the size fits the DWORD and int counts used
  // below. An empty file needs no read and passes with read at 0.
  BOOL ok = size.QuadPart < (1 << 30) && (bytes.empty() || ::ReadFile(in, &bytes[0], (DWORD)bytes.size(), &read, nullptr));
  ::CloseHandle(in);
  if (!ok || read != bytes.size()) return 0;
  // the text as it is: a byte-order mark says its form
  std::wstring text;
  size_t skip = 0;
  UINT cp = fromCp;
  // A byte-order mark goes before fromCp: EF BB BF means code page 65001 and FF FE means 1200. The
  // mark is skipped here, since the new form adds its own where it needs one.
  if (bytes.size() >= 3 && (unsigned char)bytes[0] == 0xEF && (unsigned char)bytes[1] == 0xBB && (unsigned char)bytes[2] == 0xBF) {
    cp = 65001;
    skip = 3;
  } else if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
    cp = 1200;
    skip = 2;
  }
  if (cp == 1200) {
    text.assign((const wchar_t*)(bytes.data() + skip), (bytes.size() - skip) / 2);
  } else if (bytes.size() > skip) {
    // bytes that are no text of the code page are never rewritten (they would be lost)
    int n = ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data() + skip, (int)(bytes.size() - skip), nullptr, 0);
    if (n <= 0) {
      CString line;
      line.Format(L"\"%s\" is no text of code page %u; it is left as it is.", path, cp);
      if (host) host->PrintMessage(line);
      return 0;
    }
    text.resize(n);
    ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data() + skip, (int)(bytes.size() - skip), &text[0], n);
  }
  // the new form
  std::string out;
  // UTF-8 and UTF-16 output starts with a mark whether or not the old file had one, so an empty
  // file converted to 65001 ends up three bytes long.
  if (toCp == 65001) out = "\xEF\xBB\xBF";
  if (toCp == 1200) {
    out = "\xFF\xFE";
    out.append((const char*)text.data(), text.size() * 2);
  } else if (!text.empty()) {
    BOOL lossy = FALSE;
    // For code pages 65001 and 65000 WideCharToMultiByte fails when it is given a
    // used-default-character flag, so it gets null there. Other code pages report through the flag
    // that a character had to be replaced.
    BOOL* lossyFlag = (toCp == 65001 || toCp == 65000) ? nullptr : &lossy;
    int n = ::WideCharToMultiByte(toCp, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, lossyFlag);
    if (n <= 0) return 0;
    std::string converted(n, '\0');
    ::WideCharToMultiByte(toCp, 0, text.data(), (int)text.size(), &converted[0], n, nullptr, lossyFlag);
    if (lossy && host) {
      CString question;
      question.Format(L"\"%s\" holds characters that code page %u cannot keep; they would be lost.\n"
                      L"Rewrite the file in code page %u all the same?", path, toCp, toCp);
      // Asked while the converted text is still in memory only, so a No leaves the file untouched.
      if (host->Ask(question, MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
    }
    out += converted;
  }
  // through a temporary file beside it that then replaces it; a read-only file is refused
  if (Qz_File::WriteFile(path, Qz_Buffer(out.data(), (int)out.size())) < 0) {
    // The error code is read at once, before the formatting calls can change it.
    const DWORD error = ::GetLastError();
    CString line;
    line.Format(L"File save error : %s, %s", path, QzSysErrorStr(error).GetString());
    if (host) host->PrintMessage(line);
    return 0;
  }
  return 1;
}

}  // namespace NxdGroupFiles
