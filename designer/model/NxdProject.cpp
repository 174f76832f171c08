// The project list and the project record: Start XML load, hold and save.
#include "NxdProject.h"
#include "NxdShellUtil.h"

#include <qz/QzPlatform.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <cstring>

#include "NxdOptions.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"

namespace {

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

// The stored text of a Start XML written back with as little change as the
// edits allow. The writer puts every element on a line of its own with CR LF
// line ends; a stored file in another layout (LF line ends, a section kept on
// one line) would otherwise change wholly at the first save. Here the file's
// text is cut into its prolog, the root's start tag, the root's direct
// children, the root's end tag and its tail; a piece whose written form did
// not change is kept as stored, a changed one takes the writer's text (with
// the file's line ends). A changed child whose start tag did not change is
// cut the same way, so that within a changed section the elements nobody
// touched keep their bytes too. The result is used only when it reads back
// as the very document that was to be written.
struct XmlPiece {
  size_t begin = 0, end = 0;  // bytes [begin, end) of the item
  size_t lead = 0;            // where the white space before it begins
};
struct XmlLayout {
  size_t rootBegin = 0, rootTagEnd = 0;  // the root's start tag
  size_t rootEndBegin = 0, rootEnd = 0;  // the root's end tag
  std::vector<XmlPiece> children;
};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the text up to and including marker, npos when missing.
size_t After(const std::string& text, size_t from, const char* marker) {
  size_t at = text.find(marker, from);
  return at == std::string::npos ? at : at + strlen(marker);
}

// One item at p ('<'): its end; depth goes up for a start tag and down for
// an end tag. npos when the markup does not close.
size_t SkipMarkup(const std::string& t, size_t p, int& depth) {
  if (t.compare(p, 4, "<!--") == 0) return After(t, p + 4, "-->");
  if (t.compare(p, 9, "<![CDATA[") == 0) return After(t, p + 9, "]]>");
  if (t.compare(p, 2, "<?") == 0) return After(t, p + 2, "?>");
  if (t.compare(p, 2, "<!") == 0) {
    size_t end = t.find('>', p);
    if (end == std::string::npos || t.find('[', p) < end) return std::string::npos;
    return end + 1;
  }
  if (t.compare(p, 2, "</") == 0) {
    size_t end = t.find('>', p);
    --depth;
    return end == std::string::npos ? end : end + 1;
  }
  char quote = 0;
  for (size_t i = p + 1; i < t.size(); ++i) {
    char c = t[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      if (t[i - 1] != '/') ++depth;
      return i + 1;
    }
  }
  return std::string::npos;
}

// The item beginning at p (markup, or an element with all it holds).
size_t SkipItem(const std::string& t, size_t p) {
  int depth = 0;
  size_t q = SkipMarkup(t, p, depth);
  while (q != std::string::npos && depth > 0) {
    q = t.find('<', q);
    if (q == std::string::npos) return q;
    q = SkipMarkup(t, q, depth);
  }
  return q;
}

// Cuts the element that begins at p ('<') into its start tag, its children
// and its end tag; false for an empty element and for one the cut cannot
// handle (text beside its children).
bool CutElement(const std::string& t, size_t p, XmlLayout& out) {
  out = XmlLayout();
  out.rootBegin = p;
  int depth = 0;
  out.rootTagEnd = SkipMarkup(t, p, depth);
  if (out.rootTagEnd == std::string::npos || depth != 1) return false;
  p = out.rootTagEnd;
  for (;;) {
    size_t lead = p;
    while (p < t.size() && IsXmlSpace(t[p])) ++p;
    if (p >= t.size() || t[p] != '<') return false;
    if (t.compare(p, 2, "</") == 0) {
      out.rootEndBegin = lead;
      out.rootEnd = SkipItem(t, p);
      return out.rootEnd != std::string::npos;
    }
    XmlPiece piece;
    piece.lead = lead;
    piece.begin = p;
    piece.end = SkipItem(t, p);
    if (piece.end == std::string::npos) return false;
    out.children.push_back(piece);
    p = piece.end;
  }
}

// Cuts a text whose root element is named root; false when it is not one
// the cut can handle (text beside the root's children, a DTD subset, bytes
// of a 16-bit encoding).
bool CutXml(const std::string& t, const char* root, XmlLayout& out) {
  if (t.find('\0') != std::string::npos) return false;
  size_t p = 0;
  for (;;) {
    while (p < t.size() && IsXmlSpace(t[p])) ++p;
    if (p >= t.size() || t[p] != '<') return false;
    if (t[p + 1] != '?' && t[p + 1] != '!') break;
    p = SkipItem(t, p);
    if (p == std::string::npos) return false;
  }
  size_t nameLen = strlen(root);
  if (t.compare(p + 1, nameLen, root) != 0 || p + 1 + nameLen >= t.size() ||
      !(IsXmlSpace(t[p + 1 + nameLen]) || t[p + 1 + nameLen] == '>'))
    return false;
  return CutElement(t, p, out);
}

std::string Piece(const std::string& t, size_t begin, size_t end) { return t.substr(begin, end - begin); }

// The writer's text with the stored file's line ends.
std::string WithLineEnds(std::string text, bool crlf) {
  if (crlf) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// The written form of a document in code page cp.
std::string WrittenForm(const Qz_XmlDOM& doc, UINT cp) {
  Qz_Buffer bytes;
  if (!doc.SaveXML(bytes, 1, cp)) return std::string();
  return std::string(bytes.GetData(), bytes.GetLength());
}

CString DeclaredEncoding(const Qz_XmlDOM& doc) {
  const Qz_DOMElement* prolog = doc.GetRootList().GetSafeItem(L"xml");
  return prolog ? CString(prolog->GetAttrItemNN(L"encoding").GetString()) : CString();
}

// The three texts of a layout merge: the file, the writer's text of the
// document the file holds, the writer's text of the document to be saved.
struct LayoutTexts {
  const std::string& stored;
  const std::string& canon;
  const std::string& fresh;
  bool crlf;
};

// The children of one element (cut as s, c and f in the three texts): each
// one the document still has in its written form is taken as stored, in the
// document's order; one that changed but kept its start tag is merged the
// same way inside; the rest is the writer's text.
std::string MergeChildren(const LayoutTexts& t, const XmlLayout& s, const XmlLayout& c, const XmlLayout& f,
                          int depth) {
  std::string out;
  size_t next = 0;
  for (const XmlPiece& piece : f.children) {
    const std::string text = Piece(t.fresh, piece.begin, piece.end);
    size_t k = next;
    while (k < c.children.size() && Piece(t.canon, c.children[k].begin, c.children[k].end) != text) ++k;
    if (k < c.children.size()) {
      out += Piece(t.stored, s.children[k].lead, s.children[k].end);
      next = k + 1;
      continue;
    }
    XmlLayout sc, cc, fc;
    if (depth < 16 && next < c.children.size() && CutElement(t.fresh, piece.begin, fc) &&
        CutElement(t.canon, c.children[next].begin, cc) &&
        CutElement(t.stored, s.children[next].begin, sc) && sc.children.size() == cc.children.size() &&
        Piece(t.canon, cc.rootBegin, cc.rootTagEnd) == Piece(t.fresh, fc.rootBegin, fc.rootTagEnd)) {
      out += Piece(t.stored, s.children[next].lead, sc.rootTagEnd);
      out += MergeChildren(t, sc, cc, fc, depth + 1);
      out += Piece(t.stored, sc.rootEndBegin, sc.rootEnd);
      ++next;
      continue;
    }
    out += WithLineEnds(Piece(t.fresh, piece.lead, piece.end), t.crlf);
  }
  return out;
}

// stored: the file's bytes; fresh: the writer's text of the document to be
// saved (code page cp). The stored text with only the changed pieces taken
// from fresh, or fresh itself when the two cannot be matched up.
std::string KeepStoredLayout(const std::string& stored, const std::string& fresh, UINT cp) {
  if (stored.empty()) return fresh;
  Qz_XmlDOM old(cp), now(cp);
  if (!old.LoadXML(stored.data(), (int)stored.size()) || !now.LoadXML(fresh.data(), (int)fresh.size())) return fresh;
  // A file written in another character set is written anew as a whole.
  if (DeclaredEncoding(old).CompareNoCase(DeclaredEncoding(now)) != 0) return fresh;
  old.SetCodePage(cp);
  const std::string canon = WrittenForm(old, cp);
  XmlLayout s, c, f;
  if (!CutXml(stored, "ConnectGroup", s) || !CutXml(canon, "ConnectGroup", c) || !CutXml(fresh, "ConnectGroup", f) ||
      s.children.size() != c.children.size())
    return fresh;
  const bool crlf = stored.find("\r\n") != std::string::npos;
  std::string out;
  // The prolog and the root's start tag.
  if (Piece(canon, 0, c.rootBegin) == Piece(fresh, 0, f.rootBegin)) out = Piece(stored, 0, s.rootBegin);
  else out = WithLineEnds(Piece(fresh, 0, f.rootBegin), crlf);
  if (Piece(canon, c.rootBegin, c.rootTagEnd) == Piece(fresh, f.rootBegin, f.rootTagEnd))
    out += Piece(stored, s.rootBegin, s.rootTagEnd);
  else
    out += Piece(fresh, f.rootBegin, f.rootTagEnd);
  out += MergeChildren({stored, canon, fresh, crlf}, s, c, f, 0);
  out += Piece(stored, s.rootEndBegin, s.rootEnd);
  out += Piece(stored, s.rootEnd, stored.size());
  // Used only when it reads back as the document to be written.
  Qz_XmlDOM check(cp);
  if (!check.LoadXML(out.data(), (int)out.size())) return fresh;
  check.SetCodePage(cp);
  return WrittenForm(check, cp) == fresh ? out : fresh;
}

}  // namespace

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
      m_dwSessionLockTimeout(5000),
      m_bSessionFileKept(FALSE) {}

ProjectRecord::~ProjectRecord() {
  FreeStartXml();
  delete m_pSessionDoc;
  m_lockFile.Close();
}

void ProjectRecord::FreeStartXml() {
  delete m_pStartXml;
  m_pStartXml = nullptr;
}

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
  if (Qz_File::ReadFile(m_strStartXml, bytes) <= 0) return FALSE;
  Qz_XmlDOM* doc = new Qz_XmlDOM(GetCodePage());
  if (!doc->LoadXML(bytes)) {
    delete doc;
    return FALSE;
  }
  m_pStartXml = doc;
  Qz_DOMElement* connect = doc->FindTagRecurs(L"ConnectGroup");
  if (connect && connect->GetAttrItem(L"CodePage")) {
    UINT cp = NxdCodePageOfText(connect->GetAttrStr(L"CodePage"));
    if (cp) m_nCodePage = cp;
  }
  return TRUE;
}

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
    if (bytes.GetLength() > 0 && probe.LoadXML(bytes)) probe.SaveXML(text, 1);
  }
  if (!text.IsEmpty()) SetStartXmlText(text);
}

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
  if (!text.IsEmpty()) m_strStartXmlTime = text;
}

int ProjectRecord::LockStartXml() {
  NxdShellServices* services = GetShellServices();
  int useScm = services->IsUseScm();
  if (useScm && services->HasScmAdaptor()) return services->GetScmFileAttribute(m_strStartXml, m_nScmState);
  if (m_nHoldCount > 0) {
    ++m_nHoldCount;
    return m_nLockMode == 0 ? 0 : 1;
  }
  if (useScm) return 1;  // source control without an adaptor: read only
  m_nLockMode = m_lockFile.Open(m_strStartXml, Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 1);
  ++m_nHoldCount;
  return m_nLockMode;
}

void ProjectRecord::UnlockStartXml() {
  if (m_nHoldCount > 0) {
    --m_nHoldCount;
    if (m_nHoldCount > 0) return;
  }
  if (!GetShellServices()->IsUseScm()) {
    m_lockFile.Close();
    m_nLockMode = -1;
  }
}

int ProjectRecord::SaveStartXmlHolding(BOOL* held) {
  BOOL released = FALSE;
  if (*held && m_nHoldCount > 1) {
    UnlockStartXml();
    *held = FALSE;
    released = TRUE;
  }
  int saved = SaveStartXml();
  if (released) {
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
  // The document takes the device attributes the file gets, so that a
  // later write of the document (the Project Manager's) keeps them.
  Qz_DOMElement* own = m_pStartXml->FindTagRecurs(L"ConnectGroup");
  if (!own || !own->GetChildElement(L"AppGroups")) return 0;
  SetDeviceAttributes(own);
  Qz_WString text;
  m_pStartXml->SaveXML(text, 1);
  Qz_XmlDOM scratch(m_pStartXml->GetCodePage() ? m_pStartXml->GetCodePage() : GetCodePage());
  if (!scratch.LoadXML(text)) return 0;
  Qz_DOMElement* connect = scratch.FindTagRecurs(L"ConnectGroup");
  if (!connect) return 0;
  Qz_DOMElement* groups = connect->GetChildElement(L"AppGroups");
  if (!groups) return 0;
  // AppGroup entries first, then DataGroup entries, each in its order.
  std::vector<Qz_DOMElement> apps, datas;
  for (int i = 0; i < groups->GetChildElementCount(); ++i) {
    Qz_DOMElement* child = groups->GetChildElement(i);
    if (child->GetTag().CompareNoCase(L"AppGroup") == 0) apps.push_back(*child);
    else if (child->GetTag().CompareNoCase(L"DataGroup") == 0) datas.push_back(*child);
  }
  groups->ClearChildList();
  for (const Qz_DOMElement& e : apps) groups->AddChildElement(e);
  for (const Qz_DOMElement& e : datas) groups->AddChildElement(e);
  const UINT cp = scratch.GetCodePage();
  const std::string fresh = WrittenForm(scratch, cp);
  if (fresh.empty()) return 0;
  if (!WriteHeldStartXml(fresh.data(), (int)fresh.size(), cp)) return 0;
  // The designer's own write is not a change made elsewhere.
  UpdateStartXmlTime();
  return 1;
}

void ProjectRecord::SetDeviceAttributes(Qz_DOMElement* connect) const {
  if (!connect) return;
  connect->AddAttrStr(L"device", m_strDevice);
  connect->AddAttrStr(L"width", IntText(m_nWidth));
  connect->AddAttrStr(L"height", IntText(m_nHeight));
  connect->AddAttrStr(L"work_width", IntText(m_nWorkWidth));
  connect->AddAttrStr(L"work_height", IntText(m_nWorkHeight));
}

BOOL ProjectRecord::HasDeviceAttributes(Qz_DOMElement* connect) {
  if (!connect) return FALSE;
  for (LPCWSTR name : {L"device", L"width", L"height", L"work_width", L"work_height"})
    if (connect->GetAttrItem(name)) return TRUE;
  return FALSE;
}

int ProjectRecord::WriteHeldStartXml(const void* data, int len, UINT cp) {
  const std::string fresh((const char*)data, (size_t)len);
  NxdShellServices* services = GetShellServices();
  if (services->IsUseScm() && services->HasScmAdaptor()) {
    Qz_Buffer stored;
    if (Qz_File::ReadFile(m_strStartXml, stored) < 0) stored.SetSize(0);
    std::string kept = KeepStoredLayout(std::string(stored.GetData(), stored.GetLength()), fresh, cp);
    return Qz_File::WriteFile(m_strStartXml, Qz_Buffer(kept.data(), (int)kept.size())) < 0 ? 0 : 1;
  }
  if (!IsHeldForWriting()) return 0;
  std::string kept = KeepStoredLayout(ReadHeldFile(), fresh, cp);
  int mode = m_nLockMode;
  const int done = NxdReplaceHeldFile(m_lockFile, kept.data(), (int)kept.size(), &mode);
  m_nLockMode = mode;
  return done;
}

std::string NxdKeepStartXmlLayout(const std::string& stored, const std::string& fresh, UINT cp) {
  return KeepStoredLayout(stored, fresh, cp);
}

std::string ProjectRecord::ReadHeldFile() {
  const LONGLONG size = m_lockFile.GetSize();
  if (size <= 0 || size >= 0x7FFFFFFF) return std::string();
  std::string bytes((size_t)size + 1, '\0');
  int count = (int)size;
  if (m_lockFile.Seek(0, FILE_BEGIN) != 0 || m_lockFile.Read(&bytes[0], count) < 0 || count != (int)size)
    return std::string();
  bytes.resize((size_t)count);
  return bytes;
}

BOOL ProjectRecord::ApplyStartXml() {
  if (!m_pGlobal || !m_pStartXml) return FALSE;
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
  mng->SetAboutScroll(connect->GetAttrItem(L"AboutScroll") ? 1 : 0);
  mng->SetResize(connect->GetAttrStr(L"Resize").CompareNoCase(L"true") == 0 ? 1 : 0);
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

void QzProjectList::CopyFrom(const QzProjectList& other) {
  RemoveAll();
  for (ProjectRecord* r : other.m_items) AddCopy(*r);
}

int QzProjectList::FindByName(LPCWSTR name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[i]->m_strName.CompareNoCase(name) == 0) return i;
  return -1;
}

int QzProjectList::FindByStartXml(LPCWSTR path) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[i]->m_strStartXml.CompareNoCase(path) == 0) return i;
  return -1;
}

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

BOOL QzProjectList::ReadProject(Qz_DOMElement* project, BOOL loadStartXml) {
  NxdShellServices* services = GetShellServices();
  CString name = Attr(project, L"name");
  int devices = project->GetChildElementCount();
  for (int d = 0; d < devices; ++d) {
    Qz_DOMElement* device = project->GetChildElement(d);
    CString cimain = Attr(device, L"cimain");
    BOOL exists = !cimain.IsEmpty() && Qz_File::IsExist(cimain);
    if (loadStartXml && exists) {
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
    r->m_nCodePage = qz_findcodepageW(r->m_strCharset);
    r->m_strDevice = Attr(device, L"name");
    r->m_nWidth = IntAttr(device, L"width", 200);
    r->m_nHeight = IntAttr(device, L"height", 200);
    r->m_nWorkWidth = IntAttr(device, L"work_width", r->m_nWidth);
    r->m_nWorkHeight = IntAttr(device, L"work_height", r->m_nHeight);
    r->m_strStartXml = cimain;
    if (devices > 1) {
      r->m_strName = name + L" - " + r->m_strDevice;
      services->AddSplitProject(r->m_strName + L"\n");
    }
    if (!exists && !cimain.IsEmpty()) WriteStartXmlTemplate(cimain);
    if (loadStartXml && !cimain.IsEmpty() && Qz_File::IsExist(cimain) && !r->ReadStartXmlFile()) {
      CString line;
      line.Format(L"Fail to load Project. Check Start XML contents: %s.", (LPCWSTR)cimain);
      services->PrintMessage(line);
    }
    r->UpdateStartXmlTime();
    Add(r);
  }
  return TRUE;
}

BOOL QzProjectList::Save(LPCWSTR path) const {
  CString target = path ? CString(path) : CString();
  if (target.IsEmpty()) target = NxdProgramFile(NXD_PROJECT_LIST_FILE);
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
  if (!doc.SaveXML(bytes, 1, 65001) || Qz_File::WriteFile(target, bytes) < 0) {
    CString line;
    line.Format(L"File save error : %s, %s", (LPCWSTR)target, (LPCWSTR)CString(QzSysErrorStr(GetLastError()).GetString()));
    GetShellServices()->PrintMessage(line);
    return FALSE;
  }
  return TRUE;
}
