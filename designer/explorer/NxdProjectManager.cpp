// The Project Manager's list work (see NxdProjectManager.h).
#include "NxdProjectManager.h"

#include <algorithm>

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdNewProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include "NxdStartXml.h"

namespace {

// Looks in the document's root list, so a ConnectGroup deeper in the tree does not count, and a
// null document gives FALSE. Commit asks this before it lets a working entry replace the document
// of an open project.
BOOL HasConnectGroup(const Qz_XmlDOM* doc) {
  return doc && doc->GetRootList().GetSafeItem(L"ConnectGroup") != nullptr;
}

CString Attr(const Qz_DOMElement* e, LPCWSTR name) { return CString(e->GetAttrItemNN(name).GetString()); }

// The fallback covers a missing or empty attribute. Text that is present goes through _wtoi, so
// with a fallback of 800 an empty width gives 800, "1024" gives 1024 and "abc" gives 0.
int IntAttr(const Qz_DOMElement* e, LPCWSTR name, int fallback) {
  CString v = Attr(e, name);
  return v.IsEmpty() ? fallback : _wtoi(v);
}

// Why a name taken from a file cannot name the project's files and its
// registry key; empty when it can (blanks and any script are fine).
CString ProjectNameFault(const CString& name) {
  CString why;
  if (name.IsEmpty()) return L"it is empty";
  // The first offending character decides the reason. The control character test has to come
  // before wcschr, because wcschr also finds the terminator of its search string and would match a
  // zero character.
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    if (c == L'\\' || c == L'/') return L"it holds a path separator";
    if (c < 0x20 || c == 0x7F) return L"it holds a control character";
    if (wcschr(L":*?\"<>|", c)) {
      why.Format(L"it holds \"%c\", which a file name may not hold", c);
      return why;
    }
  }
  // Two dots in a row are refused anywhere in the name: "a..b" fails, while "v1.2" passes.
  if (name.Find(L"..") >= 0) return L"it holds \"..\"";
  return why;
}

}  // namespace

BOOL NxdIsProjectListFile(LPCWSTR path) {
  Qz_Path p(path);
  // "Nxd_Project" has 11 characters, so comparing the first 11 is a prefix test without regard to
  // case: "nxd_project_old.xml" counts as a list file, "MyNxd_Project.xml" does not.
  return CString(p.GetFileTitle().GetString()).Left(11).CompareNoCase(L"Nxd_Project") == 0;
}

CString NxdOtherProjectWithStartXml(const QzProjectList& list, LPCWSTR path, const ProjectRecord* self) {
  for (int i = 0; i < list.GetCount(); ++i) {
    const ProjectRecord* entry = list.GetAt(i);
    // self is compared by address, so an entry being edited does not clash with its own path. With
    // a null self the whole list is searched.
    if (entry == self || entry->m_strStartXml.CompareNoCase(path) != 0) continue;
    return entry->m_strName.IsEmpty() ? CString(L"unknown") : entry->m_strName;
  }
  return CString();
}

ProjectRecord* NxdLoadExistingStartXml(LPCWSTR path, UINT defaultCodePage, CString& message) {
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) < 0) {
    message.Format(L"Fail to read START XML.\n%s\n",
                   (LPCWSTR)CString(Qz_WString(bytes.GetData(), bytes.GetLength(), CP_ACP).GetString()));
    return nullptr;
  }
  Qz_Path p(path);
  // From here on the record belongs to this function until it is returned. The name is the file
  // title for now; AddOneStartXml replaces it when the ConnectGroup has a Title.
  ProjectRecord* record = new ProjectRecord;
  record->m_strStartXml = path;
  record->m_strName = p.GetFileTitle().GetString();
  record->m_strFolder = NxdFolderWithBackslash(CString(p.GetPurePath().GetString()));
  record->m_strCharset = NxdCodePageCharsetName(defaultCodePage);
  Qz_XmlDOM doc(0);
  Qz_WString text;
  // The parsed document is written out as text and parsed again into the record, so the record has
  // a document of its own and the local doc can go at return. The three steps run in this order
  // and the first failure ends in the same message.
  if (!doc.LoadXML(bytes) || !doc.SaveXML(text, 1) || !record->SetStartXmlText(text)) {
    message.Format(L"Fail to load the project configuration. Check XML syntax or its contents of the Start XML\n\"%s\".",
                   path);
    delete record;
    return nullptr;
  }
  // A code page of 0 means the document gave none, and the charset set from defaultCodePage above
  // then stays.
  record->m_nCodePage = doc.GetCodePage();
  if (record->m_nCodePage) record->m_strCharset = NxdCodePageCharsetName(record->m_nCodePage);
  return record;
}

NxdProjectManagerModel::NxdProjectManagerModel(QzProjectList& app, LPCWSTR appListPath, UINT defaultCodePage)
    : m_app(app), m_strAppListPath(appListPath), m_nDefaultCodePage(defaultCodePage) {}

NxdProjectManagerModel::~NxdProjectManagerModel() { ReleaseHolds(); }

// Holds are matched to entries by index, so m_holds and m_working must still be in step when this
// runs. A hold that belongs to the explorer or to source control is left alone. Clearing own makes
// a second call harmless, as when the destructor follows a Commit.
void NxdProjectManagerModel::ReleaseHolds() {
  for (size_t i = 0; i < m_holds.size(); ++i) {
    ProjectRecord* entry = m_working.GetAt((int)i);
    if (entry && m_holds[i].own) entry->UnlockStartXml();
    m_holds[i].own = FALSE;
  }
}

void NxdProjectManagerModel::CopyProjectList() {
  // The old holds are given back first, because they are found through the entries that CopyFrom
  // is about to replace.
  ReleaseHolds();
  m_working.CopyFrom(m_app);
  m_keys.clear();
  m_holds.clear();
  for (int i = 0; i < m_working.GetCount(); ++i) {
    ProjectRecord* copy = m_working.GetAt(i);
    // The key stays the name at copy time even if a page renames the entry later. Commit and
    // DeleteProject find the application's entry by it.
    m_keys.push_back(copy->m_strName);
    int source = m_app.FindByName(copy->m_strName);
    // The copy gets the runtime pointer of the application's entry, which is how DeleteProject
    // sees that a project is open and refuses it.
    if (source >= 0) copy->m_pGlobal = m_app.GetAt(source)->m_pGlobal;
    TakeHold();
  }
}

// The entry handled is the one at m_holds.size(), so this must be called once for each new entry,
// after both the entry and its key are in place. With three entries and two holds it works on
// index 2.
void NxdProjectManagerModel::TakeHold() {
  const int index = (int)m_holds.size();
  ProjectRecord* entry = m_working.GetAt(index);
  Hold hold = {FALSE, FALSE, entry->m_strStartXml};
  NxdShellServices* services = GetShellServices();
  // The application's entry is sought by key, because an open project's handle belongs to that
  // entry and not to the working copy.
  int source = m_app.FindByName(m_keys[index]);
  ProjectRecord* app = source >= 0 ? m_app.GetAt(source) : nullptr;
  if (services->IsUseScm()) {
    // Source control decides; an answer it cannot give counts as editable.
    hold.editable = entry->LockStartXml() != 1;
  } else if (app && app->GetHoldCount() > 0 && app->m_strStartXml.CompareNoCase(entry->m_strStartXml) == 0) {
    // The explorer holds an open project's file: a second handle would be
    // refused. The entry is editable when that hold is this designer's
    // only one and has write access.
    hold.editable = app->IsHeldForWriting() && app->GetHoldCount() <= 1;
  } else {
    // The result of the lock is not looked at; write access and the hold count decide whether the
    // entry may be edited. own is set even for a hold without write access, so that ReleaseHolds
    // gives that one back as well.
    entry->LockStartXml();
    hold.own = TRUE;
    hold.editable = entry->IsHeldForWriting() && entry->GetHoldCount() <= 1;
  }
  m_holds.push_back(hold);
}

BOOL NxdProjectManagerModel::IsEditable(int index) const {
  return index >= 0 && index < (int)m_holds.size() && m_holds[index].editable;
}

BOOL NxdProjectManagerModel::IsStartXmlModified(int index) const {
  const ProjectRecord* entry = m_working.GetAt(index);
  // An entry without a path or a recorded time has nothing to compare with and counts as
  // unmodified.
  if (!entry || entry->m_strStartXml.IsEmpty() || entry->m_strStartXmlTime.IsEmpty()) return FALSE;
  // A file that cannot be examined has nothing to load again.
  CString now = NxdFileTimeText(entry->m_strStartXml);
  // The times are compared as text for difference, not for order, so a file replaced by an older
  // one is also reported as modified.
  return !now.IsEmpty() && now.CompareNoCase(entry->m_strStartXmlTime) != 0;
}

BOOL NxdProjectManagerModel::ReloadStartXml(int index) {
  ProjectRecord* entry = m_working.GetAt(index);
  if (!entry) return FALSE;
  // A file that no longer reads whole leaves the entry with the document it
  // had: an open project's runtime is bound to that document at OK.
  Qz_WString kept;
  // The text is saved before the load, because a failed load can leave the entry without a
  // document. It is put back only in that case; a document that survived the failure is not parsed
  // again.
  if (entry->GetStartXml()) entry->GetStartXml()->SaveXML(kept, 1);
  if (!LoadProjectStartXml(entry)) {
    if (!kept.IsEmpty() && !entry->GetStartXml()) entry->SetStartXmlText(kept);
    return FALSE;
  }
  entry->UpdateStartXmlTime();
  return TRUE;
}

void NxdProjectManagerModel::KeepStartXmlTime(int index) {
  if (ProjectRecord* entry = m_working.GetAt(index)) entry->UpdateStartXmlTime();
}

int NxdProjectManagerModel::DeleteProject(int index) {
  ProjectRecord* entry = m_working.GetAt(index);
  if (!entry) return kDeleteNoRow;
  if (entry->m_pGlobal) return kDeleteOpen;
  // The lookup must come before m_keys loses this row, since the key is the only link to the
  // application's entry.
  int source = m_app.FindByName(m_keys[index]);
  // m_changed holds raw pointers, so the entry is taken out before RemoveAt frees it. The working
  // list, the keys and the holds then lose the same index, which keeps them in step for the rows
  // that follow.
  m_changed.erase(std::remove(m_changed.begin(), m_changed.end(), entry), m_changed.end());
  m_working.RemoveAt(index);  // freeing the entry gives its hold back
  m_keys.erase(m_keys.begin() + index);
  m_holds.erase(m_holds.begin() + index);
  if (source >= 0) m_app.RemoveAt(source);
  // The row is already gone from both lists when the save is tried, so kDeleteSaveFailed reports
  // on the list file and does not mean the project is still listed.
  return m_app.Save(m_strAppListPath) ? kDeleted : kDeleteSaveFailed;
}

CString NxdProjectManagerModel::UniqueName(const CString& name) const {
  CString candidate = name;
  // Numbering starts at 0 and builds on the original name each time, so suffixes do not pile up:
  // with "Shop" and "Shop0" taken the result is "Shop1".
  for (int n = 0; m_working.FindByName(candidate) >= 0; ++n) candidate.Format(L"%s%d", (LPCWSTR)name, n);
  return candidate;
}

int NxdProjectManagerModel::AddExisting(LPCWSTR path, std::vector<CString>& messages) {
  CString line;
  if (Qz_Path(path).GetExt().CompareNoCase(L"xml") != 0) {
    line.Format(L"The specified file is not a proper project file (start xml):\n%s", path);
    messages.push_back(line);
    return 0;
  }
  if (!NxdIsProjectListFile(path)) return AddOneStartXml(path, messages);
  QzProjectList list;
  if (!list.Load(path, FALSE)) return 0;
  int added = 0;
  // Only the Start XML path is used from the entries of a list file; name, size and the rest are
  // read from each Start XML. One refused entry adds 0 and the loop goes on.
  for (int i = 0; i < list.GetCount(); ++i) added += AddOneStartXml(list.GetAt(i)->m_strStartXml, messages);
  return added;
}

// The checks run before the working list is touched, so a refusal leaves the list, the keys and
// the holds as they were, with one message added and the new record freed.
int NxdProjectManagerModel::AddOneStartXml(LPCWSTR path, std::vector<CString>& messages) {
  CString line;
  int same = m_working.FindByStartXml(path);
  if (same >= 0) {
    line.Format(L"%s: the project \"%s\" has the same start xml path.", path, (LPCWSTR)m_working.GetAt(same)->m_strName);
    messages.push_back(line);
    return 0;
  }
  ProjectRecord* record = NxdLoadExistingStartXml(path, m_nDefaultCodePage, line);
  if (!record) {
    messages.push_back(line);
    return 0;
  }
  Qz_DOMElement* root = record->GetStartXml()->GetRootList().FindTagRecurs(L"ConnectGroup");
  if (!root) {
    line.Format(L"%s is not proper start xml!", (LPCWSTR)CString(Qz_Path(path).GetFileName().GetString()));
    messages.push_back(line);
    record->FreeStartXml();
    delete record;
    return 0;
  }
  CString title = Attr(root, L"Title");
  if (!title.IsEmpty()) record->m_strName = title;
  // The name goes into file names and registry keys.
  const CString fault = ProjectNameFault(record->m_strName);
  if (!fault.IsEmpty()) {
    line.Format(L"%s: the project name \"%s\" cannot name the project's files and registry key: %s.", path,
                (LPCWSTR)record->m_strName, (LPCWSTR)fault);
    messages.push_back(line);
    record->FreeStartXml();
    delete record;
    return 0;
  }
  CString charset = Attr(root, L"CodePage");
  // The attribute's presence is tested, not its text: an empty CodePage still replaces the values
  // NxdLoadExistingStartXml found, while a missing one leaves them.
  if (root->GetAttrItem(L"CodePage")) {
    record->m_nCodePage = NxdCodePageOfText(charset);
    record->m_strCharset = charset;
  }
  // Only the word "true", in any letter case, turns the flag on; "1" or a missing attribute gives
  // 0.
  record->m_nCaption = Attr(root, L"titlebar").CompareNoCase(L"true") == 0;
  record->m_nStatus = Attr(root, L"Statusbar").CompareNoCase(L"true") == 0;
  record->m_nMenu = root->GetChildElement(L"Menu") != nullptr;
  CString device = Attr(root, L"device");
  record->m_strDevice = device.IsEmpty() ? CString(L"Win32 (800x600)") : device;
  record->m_nWidth = IntAttr(root, L"width", 800);
  record->m_nHeight = IntAttr(root, L"height", 600);
  record->m_nWorkWidth = IntAttr(root, L"work_width", 800);
  record->m_nWorkHeight = IntAttr(root, L"work_height", 600);
  // The name must be unique before it becomes the key, and the key and the entry must both be
  // added before TakeHold reads them. The file time is taken here as well, so that
  // IsStartXmlModified has something to compare with.
  record->m_strName = UniqueName(record->m_strName);
  record->UpdateStartXmlTime();
  m_keys.push_back(record->m_strName);
  m_working.Add(record);
  TakeHold();
  return 1;
}

int NxdProjectManagerModel::AddWorkingCopy(const ProjectRecord& record) {
  int index = m_working.AddCopy(record);
  // A refused copy returns before a key or a hold is added, so the parallel lists stay the same
  // length.
  if (index < 0) return index;
  m_keys.push_back(record.m_strName);
  TakeHold();
  return index;
}

void NxdProjectManagerModel::MarkChanged(int index) {
  ProjectRecord* entry = m_working.GetAt(index);
  // The entry's address is kept rather than its index, so deleting another row does not move the
  // mark to the wrong project. Marking twice has no further effect.
  if (entry && std::find(m_changed.begin(), m_changed.end(), entry) == m_changed.end()) m_changed.push_back(entry);
}

int NxdProjectManagerModel::WriteStartXml(int index, ProjectRecord* app, const Qz_Buffer& fresh, UINT cp) {
  ProjectRecord* entry = m_working.GetAt(index);
  const Hold& hold = m_holds[index];
  // While the path is still the one held at copy time, the hold decides: without edit rights the
  // result is -1 and the file is not touched.
  if (hold.path.CompareNoCase(entry->m_strStartXml) == 0) {
    if (!hold.editable) return -1;
    // The handle is with the working entry when it took its own hold, and otherwise with the
    // application's entry of the open project. Writing goes through that handle. Under source
    // control, or with no holder, the file is written by path further down.
    ProjectRecord* holder = hold.own ? entry : app;
    if (holder && !GetShellServices()->IsUseScm())
      return holder->WriteHeldStartXml(fresh.GetData(), fresh.GetLength(), cp);
  }
  // The file's own text stays where the document did not change.
  Qz_Buffer stored;
  // A missing or unreadable file counts as empty text, so there is no earlier layout to keep.
  if (!Qz_File::IsExist(entry->m_strStartXml) || Qz_File::ReadFile(entry->m_strStartXml, stored) < 0) stored.SetSize(0);
  const std::string kept = NxdKeepStartXmlLayout(std::string(stored.GetData(), stored.GetLength()),
                                                 std::string(fresh.GetData(), fresh.GetLength()), cp);
  const Qz_Buffer bytes(kept.data(), (int)kept.size());
  if (hold.path.CompareNoCase(entry->m_strStartXml) == 0) return Qz_File::WriteFile(entry->m_strStartXml, bytes) < 0 ? 0 : 1;
  // A path given on the General page: a new file, or one that is written
  // only while no other designer holds it.
  if (!Qz_File::IsExist(entry->m_strStartXml)) return Qz_File::WriteFile(entry->m_strStartXml, bytes) < 0 ? 0 : 1;
  Qz_File file;
  if (file.Open(entry->m_strStartXml, Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 1) != 0) {
    // An open that fails and still leaves the file open is taken as held by another designer and
    // gives -1; any other failure gives 0. Commit turns -1 into a notice and goes on, but stops at
    // 0.
    BOOL held = file.IsOpen();
    file.Close();
    return held ? -1 : 0;
  }
  return NxdReplaceHeldFile(file, bytes.GetData(), bytes.GetLength());
}

BOOL NxdProjectManagerModel::IsChanged(int index) const {
  const ProjectRecord* entry = m_working.GetAt(index);
  return entry && std::find(m_changed.begin(), m_changed.end(), entry) != m_changed.end();
}

// Take entries 1 and 2 with one path. If only 2 is changed, both get 2; if neither is, both get 1.
// The index must be valid, and the entry matches its own path, so -1 does not come back.
int NxdProjectManagerModel::WriterOf(int index) const {
  const CString& path = m_working.GetAt(index)->m_strStartXml;
  int first = -1;
  for (int i = 0; i < m_working.GetCount(); ++i) {
    if (m_working.GetAt(i)->m_strStartXml.CompareNoCase(path) != 0) continue;
    if (first < 0) first = i;
    if (IsChanged(i) && m_working.GetAt(i)->GetStartXml()) return i;
  }
  return first;
}

BOOL NxdProjectManagerModel::CheckWrites(CString& message) const {
  for (int i = 0; i < m_working.GetCount(); ++i) {
    const ProjectRecord* entry = m_working.GetAt(i);
    if (!IsChanged(i) || !entry->GetStartXml()) continue;
    // Starting at i + 1 looks at each pair once and keeps an entry from being compared with
    // itself.
    for (int j = i + 1; j < m_working.GetCount(); ++j) {
      const ProjectRecord* other = m_working.GetAt(j);
      if (other->m_strStartXml.CompareNoCase(entry->m_strStartXml) != 0 || !IsChanged(j) || !other->GetStartXml())
        continue;
      message.Format(L"The projects \"%s\" and \"%s\" have the same start xml %s: the changes of only one of them "
                     L"could be saved. Give one of them another start xml.",
                     (LPCWSTR)entry->m_strName, (LPCWSTR)other->m_strName, (LPCWSTR)entry->m_strStartXml);
      return FALSE;
    }
    // A path typed on the General page: its file must not be another designer's.
    if (m_holds[i].path.CompareNoCase(entry->m_strStartXml) == 0 || !Qz_File::IsExist(entry->m_strStartXml)) continue;
    Qz_File file;
    const int opened = file.Open(entry->m_strStartXml, Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 1);
    const BOOL held = opened != 0 && file.IsOpen();
    file.Close();
    // Only a file that is held stops OK here. Other open errors are left to WriteStartXml, which
    // meets them again and reports the failure.
    if (!held) continue;
    message.Format(L"The start xml %s is held by another designer: the changes of project \"%s\" cannot be saved "
                   L"there. Close it there, or give the project another start xml.",
                   (LPCWSTR)entry->m_strStartXml, (LPCWSTR)entry->m_strName);
    return FALSE;
  }
  return TRUE;
}

BOOL NxdProjectManagerModel::Commit(CString& message, const std::vector<CString>* deviceNames,
                                    std::vector<CString>* notices, std::vector<NxdReapplyProject>* reapply) {
  if (!CheckWrites(message)) return FALSE;
  std::vector<CString> done;
  CString line;
  for (int i = 0; i < m_working.GetCount(); ++i) {
    ProjectRecord* entry = m_working.GetAt(i);
    int target = m_app.FindByName(m_keys[i]);
    ProjectRecord* app = target >= 0 ? m_app.GetAt(target) : nullptr;
    const BOOL changed = IsChanged(i);
    BOOL written = FALSE;
    // Once a path is in done, later entries with it skip both the device check and the write, but
    // they are still merged below.
    for (const CString& p : done) written |= p.CompareNoCase(entry->m_strStartXml) == 0;
    // Of the entries of one Start XML the one that changed it writes it.
    if (!written && WriterOf(i) != i) written = TRUE;
    if (!written) {
      done.push_back(entry->m_strStartXml);
      // An empty device needs no check. Otherwise the entry's text must be the start of a listed
      // name: "Win32" is known when the list has "Win32 (800x600)", but "Win32 (800x600)" is not
      // when the list has just "Win32".
      BOOL known = !deviceNames || entry->m_strDevice.IsEmpty();
      for (size_t d = 0; !known && d < deviceNames->size(); ++d)
        known = (*deviceNames)[d].Left(entry->m_strDevice.GetLength()).CompareNoCase(entry->m_strDevice) == 0;
      if (!known && notices) {
        line.Format(L"\"%s\" has been set as the device of project \"%s\", but \"%s\" is not exist in device list.",
                    (LPCWSTR)entry->m_strDevice, (LPCWSTR)entry->m_strName, (LPCWSTR)entry->m_strDevice);
        notices->push_back(line);
      }
    }
    if (changed && !written && entry->GetStartXml()) {
      const UINT cp = entry->GetCodePage();
      // A Start XML that carries the device keeps it, with the Device page's values.
      Qz_DOMElement* connect = entry->GetStartXml()->FindTagRecurs(L"ConnectGroup");
      if (ProjectRecord::HasDeviceAttributes(connect)) entry->SetDeviceAttributes(connect);
      Qz_Buffer bytes;
      int result = entry->GetStartXml()->SaveXML(bytes, 1, cp) <= 0 ? 0 : WriteStartXml(i, app, bytes, cp);
      if (result == 0) {
        message.Format(L"Fail to save the start xml: %s, %s", (LPCWSTR)entry->m_strStartXml,
                       (LPCWSTR)CString(QzSysErrorStr(::GetLastError()).GetString()));
        return FALSE;
      }
      if (result < 0 && notices) {
        line.Format(L"The start xml %s is held by another designer: the changes of project \"%s\" are not saved.",
                    (LPCWSTR)entry->m_strStartXml, (LPCWSTR)entry->m_strName);
        notices->push_back(line);
      }
      // The time is taken again after a successful write, or this designer's own change would look
      // like one made from outside.
      if (result > 0) entry->UpdateStartXmlTime();
    }
    if (!app) {
      m_app.AddCopy(*entry);
    } else {
      // An open project's runtime is bound to its document: it is never
      // left without one that has a ConnectGroup.
      if (app->m_pGlobal && app->GetStartXml() && !HasConnectGroup(entry->GetStartXml())) {
        Qz_WString text;
        app->GetStartXml()->SaveXML(text, 1);
        entry->SetStartXmlText(text);
      }
      // The old path is read before Assign overwrites it, because reapply has to pass on the path
      // from before the merge. The runtime pointer is likewise set aside and put back, so the
      // application's entry keeps its own runtime.
      CString oldPath = app->m_strStartXml;
      Qz_PlatformGlobal* global = app->m_pGlobal;
      app->Assign(*entry);
      app->m_pGlobal = global;
      if (global && reapply) reapply->push_back({app, oldPath});
    }
  }
  if (!m_app.Save(m_strAppListPath)) {
    message = L"Fail to save the project list.";
    return FALSE;
  }
  // The holds are given back only after the list is saved. The earlier FALSE returns keep them, so
  // the entries are still held if the user corrects something and tries again.
  ReleaseHolds();
  return TRUE;
}
