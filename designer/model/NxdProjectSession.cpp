// The project's session file: bookmarks, breakpoints, watch expressions and
// the locked-file marks of the application groups.
#include <winsock2.h>

#include <qz/QzNet.h>
#include <qz/QzXml.h>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"

namespace {

const wchar_t* const kSectionNames[] = {L"bookmarks", L"bookmarkxml", L"breakpoints", L"expressions", L"LockFile"};

bool IsFormGroup(const ProjectGroupItem* g) { return g && g->m_strType.CompareNoCase(L"Form") == 0; }

bool IsHex4(LPCWSTR s) {
  for (int i = 0; i < 4; ++i)
    if (!iswxdigit(s[i])) return false;
  return true;
}

// The tag of a group's LockFile entry: a name that can be a tag stays as it
// is; a unit that cannot stand in a tag (a blank, punctuation, a digit
// first) is written _xHHHH_, and so is a "_" that starts such a sequence, so
// that no two names share a tag. Empty for an empty name.
CString LockEntryTag(const CString& name) {
  CString tag;
  const int n = name.GetLength();
  for (int i = 0; i < n;) {
    const wchar_t c = name[i];
    const int len = IS_HIGH_SURROGATE(c) && i + 1 < n && IS_LOW_SURROGATE(name[i + 1]) ? 2 : 1;
    bool escape;
    if (c == L'_') {
      escape = i + 6 < n && name[i + 1] == L'x' && IsHex4(name.GetString() + i + 2) && name[i + 6] == L'_';
    } else {
      const wchar_t probe[3] = {L'a', c, len == 2 ? name[i + 1] : L'\0'};
      escape = i == 0 ? !Qz_XmlDOM::IsTagName(probe + 1, len) : !Qz_XmlDOM::IsTagName(probe, len + 1);
    }
    if (escape) {
      CString unit;
      unit.Format(L"_x%04X_", (unsigned)c);
      tag += unit;
    } else {
      tag += name.Mid(i, len);
    }
    i += escape ? 1 : len;
  }
  // An element named "xml" would be read as the declaration.
  return tag == L"xml" ? CString(L"_x0078_ml") : tag;
}

void FillPairs(Qz_DOMElement* section, LPCWSTR childTag, const NxdScriptLineList& list) {
  section->ClearChildList();
  for (int i = 0; i < list.GetCount(); ++i) {
    Qz_DOMElement* e = section->AddChildElement(QZ_NODE_EMPTY, childTag);
    e->AddAttrStr(L"script", list.GetAt(i).script);
    e->AddAttrStr(L"line", list.GetAt(i).line);
  }
}

void ReadPairs(const Qz_DOMElement* section, NxdScriptLineList& list) {
  if (!section) return;
  for (int i = 0; i < section->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = section->GetChildElement(i);
    list.Add(e->GetAttrStr(L"script"), e->GetAttrStr(L"line"));
  }
}

}  // namespace

CString NxdPathKey(LPCWSTR path) {
  wchar_t full[MAX_PATH * 2] = L"";
  DWORD n = GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
  CString text = n > 0 && n < MAX_PATH * 2 ? CString(full) : CString(path);
  text.Replace(L'/', L'\\');
  text.MakeLower();
  UINT32 hash = 2166136261u;  // FNV-1a over the UTF-16 units
  for (int i = 0; i < text.GetLength(); ++i) {
    hash ^= (UINT32)text[i];
    hash *= 16777619u;
  }
  CString key;
  key.Format(L"%08X", hash);
  return key;
}

// ---------------------------------------------------------------------------
// NxdSessionFileLock

NxdSessionFileLock::NxdSessionFileLock(LPCWSTR sessionPath) : m_hMutex(nullptr), m_bHeld(FALSE) {
  CString name = L"Local\\NxdSessionFile-" + NxdPathKey(sessionPath);
  m_hMutex = CreateMutexW(nullptr, FALSE, name);
}

NxdSessionFileLock::~NxdSessionFileLock() {
  Release();
  if (m_hMutex) CloseHandle(m_hMutex);
}

BOOL NxdSessionFileLock::Acquire(DWORD timeoutMs) {
  if (m_bHeld) return TRUE;
  if (!m_hMutex) return FALSE;
  DWORD r = WaitForSingleObject(m_hMutex, timeoutMs);
  m_bHeld = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;  // an ended writer left the file whole
  return m_bHeld;
}

void NxdSessionFileLock::Release() {
  if (m_bHeld) ReleaseMutex(m_hMutex);
  m_bHeld = FALSE;
}

// ---------------------------------------------------------------------------
// ProjectRecord session operations

CString ProjectRecord::GetSessionPath() const {
  if (m_strStartXml.IsEmpty()) return CString();
  Qz_Path path(m_strStartXml);
  return NxdProgramFile(CString(path.GetFileTitle().GetString()) + L"_" + NxdPathKey(m_strStartXml) + L".psi");
}

void ProjectRecord::FindSections() {
  for (int i = 0; i < kSectionCount; ++i)
    m_pSections[i] = m_pSessionDoc ? m_pSessionDoc->FindTagRecurs(kSectionNames[i]) : nullptr;
}

Qz_DOMElement* ProjectRecord::GetSection(int which) {
  if (!m_pSessionDoc) m_pSessionDoc = new Qz_XmlDOM(GetShellServices()->GetDefaultCodePage());
  Qz_DOMElement* section = m_pSessionDoc->FindTagRecurs(kSectionNames[which]);
  if (!section) {
    Qz_DOMElement* root = m_pSessionDoc->GetRootList().GetSafeItem(L"root");
    if (!root) {
      if (!m_pSessionDoc->GetRootList().GetSafeItem(L"xml"))
        m_pSessionDoc->AddDeclaration(L"1.0", qz_findcharset(GetShellServices()->GetDefaultCodePage()));
      root = m_pSessionDoc->GetRootList().AddElement(QZ_NODE_ELEMENT, L"root");
    }
    if (root) section = root->AddChildElement(QZ_NODE_ELEMENT, kSectionNames[which]);
  }
  FindSections();  // adding may move the elements held before
  return m_pSections[which];
}

BOOL ProjectRecord::LoadSessionInfo() {
  CString path = GetSessionPath();
  if (path.IsEmpty()) return FALSE;
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) <= 0) return FALSE;
  delete m_pSessionDoc;
  m_pSessionDoc = new Qz_XmlDOM(GetShellServices()->GetDefaultCodePage());
  FindSections();
  if (Qz_Compress::IsCompressBuffer(bytes)) {
    Qz_Buffer plain;
    if (Qz_Compress::Decode(bytes, plain) == 0) bytes = plain;
  }
  // A file of an older designer may name a LockFile entry by a name that
  // is no tag; it is read as it stands and written anew on the next save.
  if (!m_pSessionDoc->LoadBin(bytes) && !m_pSessionDoc->LoadBinTree(bytes)) {
    // Kept aside, not written over by the next save.
    const CString kept = path + L".unread";
    CString text;
    if (MoveFileExW(path, kept, MOVEFILE_REPLACE_EXISTING)) {
      text.Format(L"The session file %s could not be read (%s); it is kept as %s.", (LPCWSTR)path,
                  m_pSessionDoc->GetErrorText().GetString(), (LPCWSTR)kept);
    } else {
      m_bSessionFileKept = TRUE;
      text.Format(L"The session file %s could not be read (%s); it is not written over.", (LPCWSTR)path,
                  m_pSessionDoc->GetErrorText().GetString());
    }
    GetShellServices()->PrintMessage(text);
    return FALSE;
  }
  m_bSessionFileKept = FALSE;
  FindSections();
  m_bookmarks.RemoveAll();
  m_xmlBookmarks.RemoveAll();
  m_breakpoints.RemoveAll();
  m_watches.clear();
  ReadPairs(m_pSections[kBookmarks], m_bookmarks);
  ReadPairs(m_pSections[kBookmarkXml], m_xmlBookmarks);
  ReadPairs(m_pSections[kBreakpoints], m_breakpoints);
  if (const Qz_DOMElement* exprs = m_pSections[kExpressions]) {
    for (int i = 0; i < exprs->GetChildElementCount(); ++i) {
      CString expr = exprs->GetChildElement(i)->GetAttrStr(L"expr").GetString();
      bool listed = false;
      for (const CString& w : m_watches) listed = listed || w == expr;
      if (!listed) m_watches.push_back(expr);
    }
  }
  return TRUE;
}

BOOL ProjectRecord::ApplyLockFileList() {
  std::vector<ProjectGroupItem*> groups;
  const Qz_DOMElement* lockFile = m_pSections[kLockFile];
  if (!lockFile || !GetShellServices()->GetApplicationGroups(groups)) return FALSE;
  for (ProjectGroupItem* g : groups) {
    if (!IsFormGroup(g)) continue;
    const CString tag = LockEntryTag(g->m_strName);
    const Qz_DOMElement* entry = tag.IsEmpty() ? nullptr : lockFile->GetChildElement(tag);
    // A file of an older designer holds the name as it stands.
    if (!entry && tag != g->m_strName) entry = lockFile->GetChildElement(g->m_strName);
    if (!entry) continue;
    for (int i = 0; i < entry->GetChildElementCount(); ++i)
      g->AddLockedFile(entry->GetChildElement(i)->GetAttrStr(L"File"));
  }
  return TRUE;
}

BOOL ProjectRecord::SaveSessionInfo() {
  CString path = GetSessionPath();
  if (path.IsEmpty() || m_bSessionFileKept) return FALSE;
  Qz_DOMElement* section = GetSection(kBookmarks);
  if (!section) return FALSE;
  FillPairs(section, L"bookmark", m_bookmarks);
  if (!(section = GetSection(kBookmarkXml))) return FALSE;
  FillPairs(section, L"bookmark", m_xmlBookmarks);
  if (!(section = GetSection(kBreakpoints))) return FALSE;
  FillPairs(section, L"breakpoint", m_breakpoints);
  if (!(section = GetSection(kExpressions))) return FALSE;
  section->ClearChildList();
  for (const CString& w : m_watches) section->AddChildElement(QZ_NODE_EMPTY, L"expression")->AddAttrStr(L"expr", w);
  std::vector<ProjectGroupItem*> groups;
  if (GetShellServices()->GetApplicationGroups(groups)) {
    if (!(section = GetSection(kLockFile))) return FALSE;
    section->ClearChildList();
    for (const ProjectGroupItem* g : groups) {
      const CString tag = LockEntryTag(g->m_strName);
      if (!IsFormGroup(g) || g->m_lockedFiles.empty() || tag.IsEmpty()) continue;
      Qz_DOMElement* entry = section->AddChildElement(QZ_NODE_ELEMENT, tag);
      for (const CString& file : g->m_lockedFiles) entry->AddChildElement(QZ_NODE_EMPTY, L"Form")->AddAttrStr(L"File", file);
    }
    FindSections();
  }
  Qz_Buffer plain, stored;
  if (!m_pSessionDoc->SaveBin(plain, GetShellServices()->GetDefaultCodePage())) return FALSE;
  if (Qz_Compress::Encode(plain, stored, Qz_Compress::QZ_COMPRESS_FORMS) != 0) stored = plain;
  NxdSessionFileLock lock(path);
  if (!lock.Acquire(m_dwSessionLockTimeout)) return FALSE;
  // A file that holds these bytes already is left as it is.
  Qz_Buffer held;
  if (Qz_File::ReadFile(path, held) == stored.GetLength() &&
      memcmp(held.GetData(), stored.GetData(), (size_t)stored.GetLength()) == 0)
    return TRUE;
  return Qz_File::WriteFile(path, stored) >= 0;
}
