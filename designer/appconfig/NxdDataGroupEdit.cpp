/*
 * Edits data groups on private row copies, so the document and the runtime stay untouched until
 * Save. Load fills the rows from the Start XML, ShowValue and SetValue translate between a row and
 * the grid's captions, and AddNewGroup and DeleteGroup change the set of rows. A row's storedName
 * is the name its group was last loaded or saved under and is empty for a new group; Save finds
 * the XML element and the live group by it. Save checks the code pages first, then carries out the
 * deletions, then writes each row to the XML, the live group and the host's tree.
 */
#include "NxdDataGroupEdit.h"

#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "NxdProject.h"
#include "NxdShellUtil.h"

namespace {

// Null counts as an empty string, and letter case is ignored.
bool Same(LPCWSTR a, LPCWSTR b) { return ::lstrcmpiW(a ? a : L"", b ? b : L"") == 0; }

// These are the shown names. Local DB is the one whose stored form differs, and ShownType and
// StoredType convert it.
const wchar_t* const kTypes[] = {L"ASP", L"JSP", L"SAP", L"Local DB", L"VqServer", L"PHP", L"JSP (no ext)"};

CString TrMethodText(int method) { return method == 1 ? L"all" : method == 2 ? L"update" : L"normal"; }

// Text that is neither all nor update, including an empty one, counts as normal.
int TrMethodOf(LPCWSTR text) { return Same(text, L"all") ? 1 : Same(text, L"update") ? 2 : 0; }

Qz_DOMElement* FindDataGroup(Qz_DOMElement* groups, LPCWSTR name) {
  for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = groups->GetChildElement(i);
    if (Same(e->GetTag().GetString(), L"DataGroup") && Same(e->GetAttrStr(L"Prefix").GetString(), name)) return e;
  }
  return nullptr;
}

// An empty value removes the attribute, so clearing a field in the grid also clears what an
// earlier save wrote.
void SetOrRemoveAttr(Qz_DOMElement* e, LPCWSTR name, const CString& value) {
  if (!value.IsEmpty()) e->AddAttrStr(name, value);
  else e->RemoveAttr(name);
}

CString Number(int n) {
  CString text;
  text.Format(L"%d", n);
  return text;
}

}  // namespace

CString NxdCharsetNotInstalledLine(LPCWSTR name, UINT codePage) {
  CString line;
  line.Format(L"Charset \"%s\" (%d) is not installed in this system. To use it, Open Regional and Language Options "
              L"in Control Panel, and Select a proper Language & Codepage on the Advanced tab.",
              name, (int)codePage);
  return line;
}

NxdDataGroupEdit::NxdDataGroupEdit(ProjectRecord* project, INxdGroupEditHost* host, UINT nameReport)
    : m_project(project), m_host(host), m_nameReport(nameReport) {}

const wchar_t* const* NxdDataGroupEdit::Types(int* count) {
  *count = _countof(kTypes);
  return kTypes;
}

CString NxdDataGroupEdit::ShownType(LPCWSTR stored) { return Same(stored, L"LDB") ? CString(L"Local DB") : CString(stored); }

CString NxdDataGroupEdit::StoredType(LPCWSTR shown) { return Same(shown, L"Local DB") ? CString(L"LDB") : CString(shown); }

// Starts over from the document: unsaved rows and pending deletions are dropped, even when the
// project turns out to have no groups or no runtime.
void NxdDataGroupEdit::Load() {
  m_rows.clear();
  m_deleted.clear();
  Qz_XmlDOM* doc = m_project ? m_project->GetStartXml() : nullptr;
  Qz_DOMElement* groups = doc ? doc->GetRootList().FindTagRecurs(L"AppGroups") : nullptr;
  Qz_PlatformGlobal* global = m_project ? m_project->m_pGlobal : nullptr;
  if (!groups || !global) return;
  UINT cp = m_project->GetCodePage();
  for (int i = 0; i < groups->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = groups->GetChildElement(i);
    CString prefix = e->GetAttrStr(L"Prefix").GetString();
    if (!Same(e->GetTag().GetString(), L"DataGroup") || prefix.IsEmpty()) continue;
    Qz_AppGroup* live = global->GetDataGroupList()->GetItem(prefix);
    // An entry without a live group gets no row, and as Save works from rows and deleted names, it
    // leaves such an entry alone.
    if (!live) continue;
    // The element is read into a temporary group, so the live one is not changed by loading.
    Qz_DataGroup read;
    if (read.SetDataGroup(cp, (int)QzCPtoLCID(cp), e) != 1) continue;
    std::unique_ptr<NxdDataGroupRow> row(new NxdDataGroupRow);
    row->name = read.GetName().GetString();
    // The stored name comes from the live group, while the shown name comes from the element.
    row->storedName = live->GetName().GetString();
    row->type = e->GetAttrStr(L"Type").GetString();
    row->baseUrl = read.GetURL().GetString();
    row->ext = read.GetExt().GetString();
    row->version = read.GetVersion().GetString();
    row->codePage = read.GetCodePage();
    row->lcid = read.GetLCID();
    row->cacheLevel = read.GetCacheLevel();
    row->trMethod = TrMethodOf(read.GetTrMethod().GetString());
    row->streamVer = _wtoi(read.GetStreamVer().GetString());
    m_rows.push_back(std::move(row));
  }
}

int NxdDataGroupEdit::Find(LPCWSTR name) const {
  for (int i = 0; i < Count(); ++i)
    if (Same(m_rows[i]->name, name)) return i;
  return -1;
}

int NxdDataGroupEdit::AddNewGroup() {
  CString name;
  // Takes the lowest free number: with datagrp0 and datagrp2 present, the new group is datagrp1.
  // Names waiting in m_deleted count as free, which works because Save deletes before it writes
  // rows.
  for (int n = 0;; ++n) {
    name.Format(L"datagrp%d", n);
    if (Find(name) < 0) break;
  }
  // the platform's new group gives the other starting values
  Qz_DataGroup fresh;
  // storedName stays empty, which tells Save to create the element and the live group.
  std::unique_ptr<NxdDataGroupRow> row(new NxdDataGroupRow);
  row->name = name;
  row->type = L"ASP";
  row->version = L"1000";
  row->codePage = m_project ? m_project->GetCodePage() : 0;
  row->cacheLevel = QZ_CACHE_SESSION;
  row->lcid = fresh.GetLCID();
  row->trMethod = TrMethodOf(fresh.GetTrMethod().GetString());
  row->streamVer = _wtoi(fresh.GetStreamVer().GetString());
  m_rows.push_back(std::move(row));
  return Count() - 1;
}

void NxdDataGroupEdit::DeleteGroup(int index) {
  NxdDataGroupRow* row = Row(index);
  if (!row) return;
  // The stored name is recorded, not the edited one, because the document and the runtime still
  // know the group by it. A group that was never saved has nothing to delete there.
  if (!row->storedName.IsEmpty()) m_deleted.push_back(row->storedName);
  // This frees the row, so pointers from Row to it become invalid and the later rows move down by
  // one index.
  m_rows.erase(m_rows.begin() + index);
}

CString NxdDataGroupEdit::ShowValue(int index, LPCWSTR caption) const {
  NxdDataGroupRow* row = Row(index);
  if (!row) return CString();
  CString c = caption;
  if (c.CompareNoCase(L"Prefix") == 0) return row->name;
  if (c.CompareNoCase(L"Type") == 0) return ShownType(row->type);
  if (c.CompareNoCase(L"Cache Level") == 0) return NxdCacheLevelText(row->cacheLevel);
  // An extension of log is shown as empty; SetValue refuses it and Save writes it as empty.
  if (c.CompareNoCase(L"Extension") == 0) return row->ext.CompareNoCase(L"log") == 0 ? CString() : row->ext;
  if (c.CompareNoCase(L"CodePage") == 0) {
    // A code page of 0 means that the row has none of its own, so the project's is shown.
    UINT cp = row->codePage ? row->codePage : (m_project ? m_project->GetCodePage() : 0);
    return qz_findcharset(cp);
  }
  if (c.CompareNoCase(L"Language") == 0) return NxdLanguageNameOf(row->lcid);
  if (c.CompareNoCase(L"Version") == 0) return row->version;
  if (c.CompareNoCase(L"Base URL") == 0) return row->baseUrl;
  if (c.CompareNoCase(L"TrMethod") == 0) return TrMethodText(row->trMethod);
  if (c.CompareNoCase(L"Streamver") == 0) return Number(row->streamVer);
  // Load leaves the row's description empty, so the host supplies the text until the user enters a
  // new one.
  if (c.CompareNoCase(L"Description") == 0)
    return !row->description.IsEmpty() ? row->description : m_host->GetDescription(TRUE, row->name);
  return CString();
}

// The refusals for Prefix, Extension and an unknown caption come before any assignment, so FALSE
// means that the row is unchanged.
BOOL NxdDataGroupEdit::SetValue(int index, LPCWSTR caption, LPCWSTR text) {
  NxdDataGroupRow* row = Row(index);
  if (!row) return FALSE;
  CString c = caption, value = text ? text : L"";
  if (c.CompareNoCase(L"Prefix") == 0) {
    if (!ValidateNameText(value, 0, L"part of ID", kNameNoDigitFirst | kNameNoSpecial | kNameNoDoubleByte | m_nameReport))
      return FALSE;
    // The row itself is left out of the comparison, so a change of letter case alone, such as Main
    // to MAIN, is accepted.
    for (int i = 0; i < Count(); ++i)
      if (i != index && Same(m_rows[i]->name, value)) return FALSE;
    row->name = value;
  } else if (c.CompareNoCase(L"Type") == 0) {
    row->type = value;
  } else if (c.CompareNoCase(L"Cache Level") == 0) {
    row->cacheLevel = NxdCacheLevelOfText(value);
  } else if (c.CompareNoCase(L"Extension") == 0) {
    if (value.CompareNoCase(L"log") == 0) return FALSE;
    row->ext = value;
  } else if (c.CompareNoCase(L"CodePage") == 0) {
    row->codePage = qz_findcodepageW(value);
    // The row takes the code page even when the system lacks it; the user gets a message here, and
    // Save refuses the row later.
    if (!::IsValidCodePage(row->codePage)) m_host->PrintMessage(NxdCharsetNotInstalledLine(value, row->codePage));
  } else if (c.CompareNoCase(L"Language") == 0) {
    row->lcid = NxdLanguageLcidOf(value);
  } else if (c.CompareNoCase(L"Version") == 0) {
    row->version = value;
  } else if (c.CompareNoCase(L"Base URL") == 0) {
    row->baseUrl = value;
  } else if (c.CompareNoCase(L"TrMethod") == 0) {
    row->trMethod = TrMethodOf(value);
  } else if (c.CompareNoCase(L"Streamver") == 0) {
    // Text that does not start with a number gives 0.
    row->streamVer = _wtoi(value);
  } else if (c.CompareNoCase(L"Description") == 0) {
    row->description = value;
  } else {
    return FALSE;
  }
  return TRUE;
}

BOOL NxdDataGroupEdit::Save() {
  Qz_XmlDOM* doc = m_project ? m_project->GetStartXml() : nullptr;
  Qz_DOMElement* connect = doc ? doc->GetRootList().FindTagRecurs(L"ConnectGroup") : nullptr;
  Qz_DOMElement* groups = connect ? connect->GetChildElement(L"AppGroups") : nullptr;
  Qz_PlatformGlobal* global = m_project ? m_project->m_pGlobal : nullptr;
  if (!groups || !global || !m_host) return FALSE;
  // every row's code page first: a write that stops half-way is never left behind
  for (const auto& row : m_rows) {
    // A code page of 0 passes the check, and the write below then removes the CodePage attribute.
    if (row->codePage && !::IsValidCodePage(row->codePage)) {
      const wchar_t* name = qz_findcharset(row->codePage);
      m_host->Ask(NxdCharsetNotInstalledLine(name ? name : L"", row->codePage), MB_OK | MB_ICONWARNING);
      return FALSE;
    }
  }
  // Deletions go before the rows so that a new group can take over a deleted name. In the other
  // order, the lookup by name could remove the group just written.
  for (const CString& name : m_deleted) {
    m_host->DeleteDataGroupItem(name);
    if (Qz_AppGroup* live = global->GetDataGroupList()->GetItem(name)) {
      // The group is taken out of the list before it is deleted, so the list holds no pointer to a
      // freed object.
      global->GetDataGroupList()->Remove(live);
      delete live;
    }
    if (Qz_DOMElement* e = FindDataGroup(groups, name)) groups->RemoveChild(e);
  }
  // Without this, a second Save would delete a group that has since been saved under one of these
  // names.
  m_deleted.clear();
  for (const auto& row : m_rows) {
    // The type may be in either form, LDB from Load or Local DB from the grid; both come out as
    // LDB.
    CString type = StoredType(row->type);
    // The session level is written by leaving the CacheLevel attribute out.
    CString level = row->cacheLevel == QZ_CACHE_SESSION ? CString() : NxdCacheLevelText(row->cacheLevel);
    CString ext = row->ext.CompareNoCase(L"log") == 0 ? CString() : row->ext;
    const wchar_t* charset = row->codePage ? qz_findcharset(row->codePage) : nullptr;
    // The lookup uses the stored name because the row may have been renamed since.
    Qz_DOMElement* e = row->storedName.IsEmpty() ? nullptr : FindDataGroup(groups, row->storedName);
    Qz_AppGroup* live = row->storedName.IsEmpty() ? nullptr : global->GetDataGroupList()->GetItem(row->storedName);
    if (!e) {
      groups->SetType(QZ_NODE_ELEMENT);
      e = groups->AddChildElement(QZ_NODE_EMPTY, L"DataGroup");
    }
    if (!live) {
      live = new Qz_AppGroup;
      live->SetName(row->name);
      // When the list refuses the new group, it is deleted and a live group that already has this
      // name is used instead, if there is one.
      if (global->GetDataGroupList()->Add(live) < 0) {
        delete live;
        live = global->GetDataGroupList()->GetItem(row->name);
      }
    }
    if (live) {
      live->SetName(row->name);
      live->SetCacheLevel(row->cacheLevel);
      live->SetExt(ext);
      live->SetVersion(row->version);
      live->SetURL(row->baseUrl);
    }
    SetOrRemoveAttr(e, L"Prefix", row->name);
    SetOrRemoveAttr(e, L"Baseurl", row->baseUrl);
    SetOrRemoveAttr(e, L"CacheLevel", level);
    SetOrRemoveAttr(e, L"Ext", ext);
    SetOrRemoveAttr(e, L"Version", row->version);
    SetOrRemoveAttr(e, L"CodePage", charset ? CString(charset) : CString());
    SetOrRemoveAttr(e, L"Language", Number(row->lcid));
    SetOrRemoveAttr(e, L"Type", type);
    SetOrRemoveAttr(e, L"TrMethod", TrMethodText(row->trMethod));
    SetOrRemoveAttr(e, L"Streamver", Number(row->streamVer));
    // A stored group has its tree item renamed; a new group, or one whose rename fails, gets a new
    // item.
    if (row->storedName.IsEmpty() || !m_host->RenameDataGroupItem(row->storedName, row->name, type))
      m_host->AddDataGroupItem(live, type);
    // The description is filed under the new name, so this comes after the item was renamed or
    // added. An empty one leaves the host's text as it is.
    if (!row->description.IsEmpty()) m_host->SetDescription(TRUE, row->name, row->description);
    // The next Save has to find the element and the live group under the name just written.
    row->storedName = row->name;
  }
  return TRUE;
}
