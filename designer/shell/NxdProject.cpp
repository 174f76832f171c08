// The project list and the project record: Start XML load, hold and save.
#include "NxdProject.h"
#include "NxdShellUtil.h"

#include <qz/QzPlatform.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "NxdOptions.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"

namespace {

// Keeps the designer's projects and their Start XML documents. QzProjectList reads the list file
// into one ProjectRecord per device and owns the records; each record owns its parsed document. To
// save a Start XML without a source-control adaptor, LockStartXml must first have opened the file
// for writing, since SaveStartXml writes through that held file; with an adaptor it writes by
// path. ApplyStartXml hands the parts of the document to the global objects and leaves group items
// pointing into it, so the document must outlive their use.
CString Attr(const Qz_DOMElement* e, LPCWSTR name) { return CString(e->GetAttrStr(name).GetString()); }

int IntAttr(const Qz_DOMElement* e, LPCWSTR name, int def) {
  int value = def;
  ReadIntAttribute(e, name, value, def);
  return value;
}

CString IntText(int n) {
  CString s;
  s.Format(L"%d", n);
  return s;
}

// Cuts at the last slash of either kind: "C:\a/b.xml" has them at 2 and 4, so the result is
// "C:\a". A bare file name gives an empty text, which the callers take as no folder to make.
CString FolderOf(LPCWSTR path) {
  CString s(path);
  int slash = s.ReverseFind(L'\\');
  int fwd = s.ReverseFind(L'/');
  if (fwd > slash) slash = fwd;
  return slash >= 0 ? s.Left(slash) : CString();
}

// Writes the template document to a Start XML path that does not exist.
void WriteStartXmlTemplate(LPCWSTR path) {
  const Qz_XmlDOM* tmpl = GetShellServices()->GetStartXmlTemplate();
  // Without a template document nothing is written and the path stays missing, so ReadProject asks
  // again whether the file exists.
  if (!tmpl) return;
  Qz_Buffer bytes;
  if (!tmpl->SaveXML(bytes, 1, GetShellServices()->GetDefaultCodePage())) return;
  CString folder = FolderOf(path);
  if (!folder.IsEmpty()) Qz_Dir::MakeDir(folder, 1);
  if (Qz_File::WriteFile(path, bytes) < 0) {
    CString line;
    line.Format(L"File save error : %s, %s", path, (LPCWSTR)CString(QzSysErrorStr(GetLastError()).GetString()));
    GetShellServices()->PrintMessage(line);
  }
}

}  // namespace

// A text that starts with a digit is read as a number, so "949" gives 949; other text is looked up
// as a charset name. Null or empty text gives 0, which ReadStartXmlFile takes as no code page
// given.
UINT NxdCodePageOfText(LPCWSTR text) {
  if (!text || !*text) return 0;
  if (*text >= L'0' && *text <= L'9') return (UINT)_wtoi(text);
  return qz_findcodepageW(text);
}

// ---------------------------------------------------------------------------
// NxdScriptLineList

int NxdScriptLineList::Find(LPCWSTR script, LPCWSTR line) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].script.CompareNoCase(script) == 0 && m_items[i].line.CompareNoCase(line) == 0) return (int)i;
  return -1;
}

// Refuses a pair that is already there, ignoring case, so the list holds no two lines that differ
// only in case.
BOOL NxdScriptLineList::Add(LPCWSTR script, LPCWSTR line) {
  if (Find(script, line) >= 0) return FALSE;
  m_items.push_back(NxdScriptLine{script, line});
  return TRUE;
}

BOOL NxdScriptLineList::RemoveAt(int i) {
  if (i < 0 || i >= GetCount()) return FALSE;
  m_items.erase(m_items.begin() + i);
  return TRUE;
}

// ---------------------------------------------------------------------------
// ProjectRecord

ProjectRecord::ProjectRecord()
    : m_nCodePage(0),
      m_nCaption(1),
      m_nMenu(0),
      m_nStatus(0),
      m_nWidth(200),
      m_nHeight(200),
      m_nWorkWidth(200),
      m_nWorkHeight(200),
      m_pGlobal(nullptr),
      m_nScmState(-1),
      m_pStartXml(nullptr),
      m_nHoldCount(0),
      m_nLockMode(-1),
      m_pSessionDoc(nullptr),
      m_pSections(),
      m_dwSessionLockTimeout(5000) {}

// Closes the lock file whatever the hold count is.
ProjectRecord::~ProjectRecord() {
  FreeStartXml();
  delete m_pSessionDoc;
  m_lockFile.Close();
}

// Resetting the pointer makes a second call harmless. Elements taken from the document, such as
// the m_pElement that ApplyStartXml sets, are invalid after this.
void ProjectRecord::FreeStartXml() {
  delete m_pStartXml;
  m_pStartXml = nullptr;
}

// The old document goes first, so a failure leaves the record with none. For the same reason text
// must not point into the old document.
BOOL ProjectRecord::SetStartXmlText(LPCWSTR text) {
  FreeStartXml();
  if (!text || !*text) return FALSE;
  Qz_XmlDOM* doc = new Qz_XmlDOM(GetCodePage());
  if (!doc->LoadXML(text)) {
    delete doc;
    return FALSE;
  }
  m_pStartXml = doc;
  return TRUE;
}

BOOL ProjectRecord::ReadStartXmlFile() {
  FreeStartXml();
  Qz_Buffer bytes;
  // An empty file counts as a failure, the same as one that cannot be read.
  if (Qz_File::ReadFile(m_strStartXml, bytes) <= 0) return FALSE;
  Qz_XmlDOM* doc = new Qz_XmlDOM(GetCodePage());
  if (!doc->LoadXML(bytes)) {
    delete doc;
    return FALSE;
  }
  m_pStartXml = doc;
  Qz_DOMElement* connect = doc->FindTagRecurs(L"ConnectGroup");
  // The code page named in the document wins over the one from the project list. It is known only
  // after parsing, so the parse itself still used the earlier one; a name that gives 0 changes
  // nothing.
  if (connect && connect->GetAttrItem(L"CodePage")) {
    UINT cp = NxdCodePageOfText(connect->GetAttrStr(L"CodePage"));
    if (cp) m_nCodePage = cp;
  }
  return TRUE;
}

// Copies the list fields and source-control states, then builds a document of its own by way of
// text, so the two records share no elements. The lock, its hold count, the session document and
// m_pGlobal stay those of this record.
void ProjectRecord::Assign(const ProjectRecord& other) {
  m_strStartXml = other.m_strStartXml;
  m_strName = other.m_strName;
  m_strDesc = other.m_strDesc;
  m_strFolder = other.m_strFolder;
  m_strCharset = other.m_strCharset;
  m_nCodePage = other.m_nCodePage;
  m_nCaption = other.m_nCaption;
  m_nMenu = other.m_nMenu;
  m_nStatus = other.m_nStatus;
  m_strDevice = other.m_strDevice;
  m_nWidth = other.m_nWidth;
  m_nHeight = other.m_nHeight;
  m_nWorkWidth = other.m_nWorkWidth;
  m_nWorkHeight = other.m_nWorkHeight;
  m_strStartXmlTime = other.m_strStartXmlTime;
  m_nScmState = other.m_nScmState;
  m_nImagesScmState = other.m_nImagesScmState;
  m_nDomainScmState = other.m_nDomainScmState;
  FreeStartXml();
  Qz_WString text;
  // A document in memory is preferred to the file, so changes not yet saved are part of the copy.
  if (other.m_pStartXml) {
    other.m_pStartXml->SaveXML(text, 1);
  } else {
    Qz_Buffer bytes;
    if (Qz_File::ReadFile(m_strStartXml, bytes) < 0) {
      // The reader leaves its reason in the buffer.
      Qz_WString reason(bytes.GetData(), bytes.GetLength(), GetShellServices()->GetDefaultCodePage());
      GetShellServices()->PrintMessage(reason);
      return;
    }
    Qz_XmlDOM probe(GetCodePage());
    // The probe turns the file's bytes into wide text for SetStartXmlText. An empty or unparsable
    // file leaves the text empty and this record without a document.
    if (bytes.GetLength() > 0 && probe.LoadXML(bytes)) probe.SaveXML(text, 1);
  }
  if (!text.IsEmpty()) SetStartXmlText(text);
}

// Takes the first that is not 0: the record's own code page, the encoding in the XML declaration,
// the designer's default.
UINT ProjectRecord::GetCodePage() const {
  if (m_nCodePage) return m_nCodePage;
  if (m_pStartXml) {
    Qz_DOMElement* decl = m_pStartXml->GetRootList().GetSafeItem(L"xml");
    if (decl) {
      UINT cp = qz_findcodepageW(decl->GetAttrStr(L"encoding"));
      if (cp) return cp;
    }
  }
  return GetShellServices()->GetDefaultCodePage();
}

void ProjectRecord::UpdateStartXmlTime() {
  if (m_strStartXml.IsEmpty()) return;
  CString text = NxdFileTimeText(m_strStartXml);
  // When no time text comes back, the time noted earlier is kept.
  if (!text.IsEmpty()) m_strStartXmlTime = text;
}

// Answers 0 when the Start XML may be written. With a source-control adaptor the answer comes from
// the file's attribute, and nothing is opened or counted.
int ProjectRecord::LockStartXml() {
  NxdShellServices* services = GetShellServices();
  int useScm = services->IsUseScm();
  if (useScm && services->HasScmAdaptor()) return services->GetScmFileAttribute(m_strStartXml, m_nScmState);
  if (m_nHoldCount > 0) {
    // Further holds share the first one's open file and its outcome.
    ++m_nHoldCount;
    return m_nLockMode == 0 ? 0 : 1;
  }
  if (useScm) return 1;  // source control without an adaptor: read only
  m_nLockMode = m_lockFile.Open(m_strStartXml, Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 1);
  // Counted even when the open failed, so this call needs its UnlockStartXml too. After a failed
  // open a second call makes the count 2 and answers 1; only when both are released is the mode
  // reset to -1, and the next call tries to open again.
  ++m_nHoldCount;
  return m_nLockMode;
}

void ProjectRecord::UnlockStartXml() {
  if (m_nHoldCount > 0) {
    --m_nHoldCount;
    // Other holders remain: going from 2 to 1 leaves the file open. It is closed by the last
    // release.
    if (m_nHoldCount > 0) return;
  }
  if (!GetShellServices()->IsUseScm()) {
    m_lockFile.Close();
    m_nLockMode = -1;
  }
}

// Saves for a caller that may itself hold the lock, as SaveStartXml refuses more than one hold.
// With a count of 2, one hold is released, the save runs at 1 and the hold is taken again. With 3
// the count is still 2 during the save, which then gives 0.
int ProjectRecord::SaveStartXmlHolding(BOOL* held) {
  BOOL released = FALSE;
  if (*held && m_nHoldCount > 1) {
    UnlockStartXml();
    *held = FALSE;
    released = TRUE;
  }
  int saved = SaveStartXml();
  if (released) {
    // LockStartXml can return without counting when source control is in use, so the caller's flag
    // follows the count and not the answer.
    int holds = m_nHoldCount;
    LockStartXml();
    *held = m_nHoldCount > holds;
  }
  return saved;
}

int ProjectRecord::SaveStartXml() {
  if (!m_pStartXml || m_strStartXml.IsEmpty() || m_nHoldCount > 1) return 0;
  CString folder = FolderOf(m_strStartXml);
  if (!folder.IsEmpty() && !Qz_Dir::MakeDir(folder, 1)) return 0;
  Qz_WString text;
  m_pStartXml->SaveXML(text, 1);
  // The changes below are made in a scratch copy, so the record's own document keeps its order and
  // attributes, and pointers into it stay valid.
  Qz_XmlDOM scratch(m_pStartXml->GetCodePage() ? m_pStartXml->GetCodePage() : GetCodePage());
  if (!scratch.LoadXML(text)) return 0;
  Qz_DOMElement* connect = scratch.FindTagRecurs(L"ConnectGroup");
  if (!connect) return 0;
  // A document without ConnectGroup or AppGroups is not written at all; the file stays as it is.
  Qz_DOMElement* groups = connect->GetChildElement(L"AppGroups");
  if (!groups) return 0;
  connect->AddAttrStr(L"device", m_strDevice);
  connect->AddAttrStr(L"width", IntText(m_nWidth));
  connect->AddAttrStr(L"height", IntText(m_nHeight));
  connect->AddAttrStr(L"work_width", IntText(m_nWorkWidth));
  connect->AddAttrStr(L"work_height", IntText(m_nWorkHeight));
  // AppGroup entries first, then DataGroup entries, each in its order.
  std::vector<Qz_DOMElement> apps, datas;
  // The groups are collected by value because ClearChildList removes the originals. The order A1,
  // D1, A2 is written as A1, A2, D1; children with other tags are not carried over.
  for (int i = 0; i < groups->GetChildElementCount(); ++i) {
    Qz_DOMElement* child = groups->GetChildElement(i);
    if (child->GetTag().CompareNoCase(L"AppGroup") == 0) apps.push_back(*child);
    else if (child->GetTag().CompareNoCase(L"DataGroup") == 0) datas.push_back(*child);
  }
  groups->ClearChildList();
  for (const Qz_DOMElement& e : apps) groups->AddChildElement(e);
  for (const Qz_DOMElement& e : datas) groups->AddChildElement(e);
  Qz_Buffer bytes;
  if (!scratch.SaveXML(bytes, 1, 0)) return 0;
  NxdShellServices* services = GetShellServices();
  // LockStartXml opens no file in this case, so the file is written by its path.
  if (services->IsUseScm() && services->HasScmAdaptor()) {
    if (Qz_File::WriteFile(m_strStartXml, bytes) < 0) return 0;
    return 1;
  }
  // Needs a LockStartXml that answered 0; without it nothing is written.
  if (!m_lockFile.IsOpen() || m_nLockMode != 0) return 0;
  return NxdRewriteHeldFile(m_lockFile, bytes.GetData(), bytes.GetLength());
}

BOOL ProjectRecord::ApplyStartXml() {
  if (!m_pGlobal || !m_pStartXml) return FALSE;
  // Looks at the top level only, while ReadStartXmlFile searches the whole tree: a ConnectGroup
  // deeper down is read there but reported as invalid here.
  Qz_DOMElement* connect = m_pStartXml->GetRootList().GetSafeItem(L"ConnectGroup");
  if (!connect) {
    CString line;
    line.Format(L"Invalid START XML format. Please check it and try again: %s", (LPCWSTR)m_strStartXml);
    GetShellServices()->PrintMessage(line);
    return FALSE;
  }
  Qz_DOMElement* appGroups = connect->GetChildElement(L"AppGroups");
  m_pGlobal->SetProtocols(connect->GetChildElement(L"Protocols"));
  m_pGlobal->SetAppGroups(appGroups);
  std::vector<ProjectGroupItem*> roots;
  if (appGroups && GetShellServices()->GetApplicationGroups(roots)) {
    // Ties each application group to the first AppGroup element whose Prefix equals its name,
    // ignoring case. A group without a match keeps the m_pElement it had.
    for (ProjectGroupItem* group : roots) {
      if (!group || !group->m_pAppGroup) continue;
      for (int i = 0; i < appGroups->GetChildElementCount(); ++i) {
        Qz_DOMElement* e = appGroups->GetChildElement(i);
        if (e->GetTag().CompareNoCase(L"AppGroup") == 0 &&
            e->GetAttrStr(L"Prefix").CompareNoCase(group->m_pAppGroup->GetName()) == 0) {
          group->m_pElement = e;
          break;
        }
      }
    }
  }
  m_pGlobal->SetContainer(connect->GetChildElement(L"Container"));
  m_pGlobal->SetActiveX(connect->GetChildElement(L"ActiveX"));
  m_pGlobal->SetMenu(connect->GetChildElement(L"Menu"));
  m_pGlobal->SetMDIInfo(connect->GetChildElement(L"MDIInfo"));
  m_pGlobal->SetDockBars(connect->GetChildElement(L"DockBars"));
  Qz_PlatformGlobalMng* mng = GetPlatformGlobalMng();
  // The presence of the attribute decides, not its value.
  mng->SetAboutScroll(connect->GetAttrItem(L"AboutScroll") ? 1 : 0);
  mng->SetResize(connect->GetAttrStr(L"Resize").CompareNoCase(L"true") == 0 ? 1 : 0);
  // These three are changed for one value only and otherwise stay as they were, while Resize is
  // set either way.
  if (connect->GetAttrStr(L"Statusbar").CompareNoCase(L"false") == 0) mng->SetStatusBar(0);
  if (connect->GetAttrStr(L"titlebar").CompareNoCase(L"false") == 0) mng->SetTitleBar(0);
  if (connect->GetAttrStr(L"tracemode").CompareNoCase(L"true") == 0) mng->SetTraceMode(1);
  return TRUE;
}

// ---------------------------------------------------------------------------
// QzProjectList

QzProjectList::QzProjectList() {}

QzProjectList::~QzProjectList() { RemoveAll(); }

ProjectRecord* QzProjectList::GetAt(int i) const { return i >= 0 && i < GetCount() ? m_items[i] : nullptr; }

// The list takes ownership and deletes the record in RemoveAt, so the caller must not delete it.
// Null is refused with -1.
int QzProjectList::Add(ProjectRecord* record) {
  if (!record) return -1;
  m_items.push_back(record);
  return GetCount() - 1;
}

int QzProjectList::AddCopy(const ProjectRecord& record) {
  ProjectRecord* copy = new ProjectRecord;
  copy->Assign(record);
  return Add(copy);
}

// The list is emptied first, so other must be a different list.
void QzProjectList::CopyFrom(const QzProjectList& other) {
  RemoveAll();
  for (ProjectRecord* r : other.m_items) AddCopy(*r);
}

int QzProjectList::FindByName(LPCWSTR name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[i]->m_strName.CompareNoCase(name) == 0) return i;
  return -1;
}

// Compares the paths as text, ignoring case; two spellings of one file, such as a relative and a
// full path, do not match.
int QzProjectList::FindByStartXml(LPCWSTR path) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[i]->m_strStartXml.CompareNoCase(path) == 0) return i;
  return -1;
}

// Answers the new count, or -1 for a bad index. Pointers to the record become invalid, and the
// indexes after it move down by one.
int QzProjectList::RemoveAt(int i) {
  if (i < 0 || i >= GetCount()) return -1;
  m_items[i]->FreeStartXml();
  delete m_items[i];
  m_items.erase(m_items.begin() + i);
  return GetCount();
}

void QzProjectList::RemoveAll() {
  while (GetCount() > 0) RemoveAt(0);
}

BOOL QzProjectList::LoadFromProgramFolder() {
  return Load(NxdProgramFile(NXD_PROJECT_LIST_FILE), TRUE);
}

// A missing, empty or unparsable file and one without a projectlist all answer TRUE with an empty
// list, so TRUE does not mean that projects were read.
BOOL QzProjectList::Load(LPCWSTR path, BOOL loadStartXml) {
  RemoveAll();
  NxdShellServices* services = GetShellServices();
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) <= 0) return TRUE;
  Qz_XmlDOM doc(services->GetDefaultCodePage());
  if (!doc.LoadXML(bytes)) {
    CString text;
    text.Format(L"[83BF0534] Invalid XML. [%s]", path);
    services->ShowWarning(text);
    return TRUE;
  }
  Qz_DOMElement* list = doc.GetRootList().GetSafeItem(L"projectlist");
  if (!list) return TRUE;
  for (int i = 0; i < list->GetChildElementCount(); ++i) {
    Qz_DOMElement* project = list->GetChildElement(i);
    // Records are made per device, so a project without one has nothing to add.
    if (project->GetChildElementCount() == 0) continue;
    if (!ReadProject(project, loadStartXml)) {
      RemoveAll();
      CString text;
      text.Format(L"Fail to load Project List. Check Project List file name - %s.", path);
      services->ShowWarning(text);
      return FALSE;
    }
  }
  return TRUE;
}

// Makes one record per device. "Shop" with the devices "PC" and "Tablet" becomes "Shop - PC" and
// "Shop - Tablet"; with a single device the name stays "Shop".
BOOL QzProjectList::ReadProject(Qz_DOMElement* project, BOOL loadStartXml) {
  NxdShellServices* services = GetShellServices();
  CString name = Attr(project, L"name");
  int devices = project->GetChildElementCount();
  for (int d = 0; d < devices; ++d) {
    Qz_DOMElement* device = project->GetChildElement(d);
    CString cimain = Attr(device, L"cimain");
    BOOL exists = !cimain.IsEmpty() && Qz_File::IsExist(cimain);
    if (loadStartXml && exists) {
      // The record read first keeps the Start XML; only this device is left out, and the project's
      // other devices are still read. The check is made only when the documents are loaded too.
      int other = FindByStartXml(cimain);
      if (other >= 0) {
        CString text;
        text.Format(L"Project \"%s\" has the same start xml with the project \"%s\":\n\t%s", (LPCWSTR)name,
                    (LPCWSTR)m_items[other]->m_strName, (LPCWSTR)cimain);
        text += L"\nRemove from list or copy to different path to use it.";
        services->ShowWarning(text);
        continue;
      }
    }
    ProjectRecord* r = new ProjectRecord;
    r->m_strName = name;
    r->m_strDesc = Attr(project, L"desc");
    r->m_strCharset = project->GetAttrItem(L"charset") ? Attr(project, L"charset")
                                                        : CString(qz_findcharset(services->GetDefaultCodePage()));
    r->m_strFolder = project->GetAttrItem(L"folder") ? Attr(project, L"folder") : CString(L"C:\\");
    r->m_nCaption = IntAttr(project, L"caption", 1);
    r->m_nMenu = IntAttr(project, L"menu", 1);
    r->m_nStatus = IntAttr(project, L"status", 1);
    // Must be set before ReadStartXmlFile, which parses with this code page and may then replace
    // it by the document's own.
    r->m_nCodePage = qz_findcodepageW(r->m_strCharset);
    r->m_strDevice = Attr(device, L"name");
    r->m_nWidth = IntAttr(device, L"width", 200);
    r->m_nHeight = IntAttr(device, L"height", 200);
    // The work size falls back to the size read just above: a width of 1024 without work_width
    // gives 1024, and with neither both are 200.
    r->m_nWorkWidth = IntAttr(device, L"work_width", r->m_nWidth);
    r->m_nWorkHeight = IntAttr(device, L"work_height", r->m_nHeight);
    r->m_strStartXml = cimain;
    if (devices > 1) {
      r->m_strName = name + L" - " + r->m_strDevice;
      services->AddSplitProject(r->m_strName + L"\n");
    }
    if (!exists && !cimain.IsEmpty()) WriteStartXmlTemplate(cimain);
    // Existence is asked again because the template may just have been written. A document that
    // cannot be read is reported, but its record is still added, without a document.
    if (loadStartXml && !cimain.IsEmpty() && Qz_File::IsExist(cimain) && !r->ReadStartXmlFile()) {
      CString line;
      line.Format(L"Fail to load Project. Check Start XML contents: %s.", (LPCWSTR)cimain);
      services->PrintMessage(line);
    }
    // Comes after the template is written, so the time of a new file is noted too.
    r->UpdateStartXmlTime();
    Add(r);
  }
  return TRUE;
}

// Writes each record as a project with one device. "Shop - PC" and "Shop - Tablet" thus come back
// as two projects, and as each has one device, the next load adds nothing more to their names.
BOOL QzProjectList::Save(LPCWSTR path) const {
  CString target = path ? CString(path) : CString();
  if (target.IsEmpty()) target = NxdProgramFile(NXD_PROJECT_LIST_FILE);
  // 65001 is UTF-8: the list is written in it whatever charset the projects have. Load takes the
  // designer's default code page for its document.
  Qz_XmlDOM doc(65001);
  doc.AddDeclaration(L"1.0", qz_findcharset(65001));
  Qz_DOMElement* list = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"projectlist");
  for (const ProjectRecord* r : m_items) {
    Qz_DOMElement* p = list->AddChildElement(QZ_NODE_ELEMENT, L"project");
    p->AddAttrStr(L"name", r->m_strName);
    if (!r->m_strDesc.IsEmpty()) p->AddAttrStr(L"desc", r->m_strDesc);
    p->AddAttrStr(L"folder", r->m_strFolder);
    p->AddAttrStr(L"charset", r->m_strCharset);
    p->AddAttrStr(L"caption", IntText(r->m_nCaption));
    p->AddAttrStr(L"menu", IntText(r->m_nMenu));
    p->AddAttrStr(L"status", IntText(r->m_nStatus));
    Qz_DOMElement* d = p->AddChildElement(QZ_NODE_EMPTY, L"device");
    d->AddAttrStr(L"name", r->m_strDevice);
    d->AddAttrStr(L"width", IntText(r->m_nWidth));
    d->AddAttrStr(L"height", IntText(r->m_nHeight));
    d->AddAttrStr(L"work_width", IntText(r->m_nWorkWidth));
    d->AddAttrStr(L"work_height", IntText(r->m_nWorkHeight));
    d->AddAttrStr(L"cimain", r->m_strStartXml);
  }
  Qz_Buffer bytes;
  // Both a document that gives no bytes and a failed write end here, with one line in the output
  // and FALSE.
  if (!doc.SaveXML(bytes, 1, 65001) || Qz_File::WriteFile(target, bytes) < 0) {
    CString line;
    line.Format(L"File save error : %s, %s", (LPCWSTR)target, (LPCWSTR)CString(QzSysErrorStr(GetLastError()).GetString()));
    GetShellServices()->PrintMessage(line);
    return FALSE;
  }
  return TRUE;
}
