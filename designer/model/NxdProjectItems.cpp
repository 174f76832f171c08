// The records of the explorer's tree items; the form file's load and save.
#include "NxdProjectItems.h"

#include <sys/stat.h>
#include <time.h>

#include <qz/QzFile.h>
#include <qz/QzImage.h>
#include <qz/QzProject.h>
#include <qz/QzScriptLib.h>
#include <qz/QzXml.h>

#include "NxdProject.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include "NxdXmlText.h"

namespace {

// Passes all four texts to the format each time, so a format may hold at most four %s; the ones it
// does not use are ignored.
void Print(LPCWSTR format, LPCWSTR a, LPCWSTR b = L"", LPCWSTR c = L"", LPCWSTR d = L"") {
  CString line;
  line.Format(format, a, b, c, d);
  GetShellServices()->PrintMessage(line);
}

// Reads the thread's last error, so it has to be called straight after the call that failed,
// before another system call replaces the code.
CString SystemError() { return CString(QzSysErrorStr(GetLastError()).GetString()); }

// Joining a folder and a file name by "+" relies on this; see NxdWithBackslash for the empty
// folder.
CString WithSlash(const CString& folder) { return NxdWithBackslash(folder); }

CString FolderOfFile(LPCWSTR path) {
  Qz_Path p(path);
  return CString(p.GetDrive().GetString()) + p.GetDir().GetString();
}

// An older body-only form already rewritten in the normal layout.
bool StartsWithPrologOrWindow(const wchar_t* text) {
  while (*text == L' ' || *text == L'\t' || *text == L'\r' || *text == L'\n' || *text == 0xFEFF) ++text;
  // Only the first characters are compared, without regard to case, once white space and a
  // byte-order mark are skipped.
  return _wcsnicmp(text, L"<?xml", 5) == 0 || _wcsnicmp(text, L"<Window", 7) == 0;
}

// Copies a file to the same path with the extension "bak"; TRUE when there
// was nothing to copy.
BOOL BackUp(const CString& path) {
  // The first save of a new file has nothing to keep and must not be stopped here.
  if (!Qz_File::IsExist(path)) return TRUE;
  Qz_Path bak(path);
  bak.SetExt(L"bak");
  // FALSE lets the copy replace an older "bak", so one earlier state is kept. When the copy fails,
  // the callers give up the save before they touch the file.
  if (CopyFileW(path, bak.GetFullPath(), FALSE)) return TRUE;
  Print(L"File save error : %s, %s", bak.GetFullPath(), SystemError());
  return FALSE;
}

// A null parent gives null, so the result of a tag search can be passed on without a check.
Qz_DOMElement* FirstChildNoCase(const Qz_DOMElement* parent, LPCWSTR tag) {
  return parent ? parent->GetChildElement(tag) : nullptr;  // tags compare without case
}

// A text in the encoding a file was read in, with its byte-order mark.
std::string EncodeText(const std::wstring& text, int bom, UINT cp) {
  // bom is 1 for UTF-8, 2 for UTF-16 low byte first, 3 for UTF-16 high byte first, and 0 for no
  // mark. For L'A' (0x0041) mark 2 writes 41 00 and mark 3 writes 00 41.
  std::string out;
  if (bom == 2 || bom == 3) {
    out = bom == 2 ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    // Each 16-bit unit is written as it is, so a surrogate pair passes through as its two units.
    for (wchar_t c : text) {
      char lo = (char)(c & 0xFF), hi = (char)((c >> 8) & 0xFF);
      out += bom == 2 ? lo : hi;
      out += bom == 2 ? hi : lo;
    }
    return out;
  }
  if (bom == 1) out = "\xEF\xBB\xBF";
  // With the UTF-8 mark the text is written in 65001 whatever cp says; cp counts only for a file
  // without a mark.
  Qz_AString bytes(text.c_str(), (int)text.size(), bom == 1 ? 65001 : cp);
  out.append(bytes.GetString(), bytes.GetLength());
  return out;
}

}  // namespace

// Empty for a null or empty path and for a file whose status cannot be read. The text is copied at
// once because _wctime64 answers in a buffer that its next call overwrites; it keeps the line feed
// that function puts at the end.
CString NxdFileTimeText(LPCWSTR path) {
  struct _stat64 st;
  if (!path || !*path || _wstat64(path, &st) != 0) return CString();
  const wchar_t* text = _wctime64(&st.st_mtime);
  return text ? CString(text) : CString();
}

CString NxdFileTimeText(const FILETIME& lastWriteUtc) {
  // Whole seconds since 1970, as a file's status counts them.
  const ULONGLONG k1970 = 116444736000000000ULL, kPerSecond = 10000000ULL;
  // A FILETIME counts steps of 100 nanoseconds, so a time 25,000,000 steps after k1970 becomes 2
  // seconds, the fraction dropped. Times before 1970, a zeroed FILETIME among them, give an empty
  // text; without that check the unsigned subtraction would wrap to a huge number.
  ULONGLONG t = ((ULONGLONG)lastWriteUtc.dwHighDateTime << 32) | lastWriteUtc.dwLowDateTime;
  if (t < k1970) return CString();
  __time64_t seconds = (__time64_t)((t - k1970) / kPerSecond);
  const wchar_t* text = _wctime64(&seconds);
  return text ? CString(text) : CString();
}

// Relative paths are taken from the folder of baseFile: "forms/a/" with "C:\proj\start.xml"
// becomes "C:\proj\forms\a\". A null or empty path gives the folder of baseFile itself.
CString NxdMakeAbsolutePath(LPCWSTR path, LPCWSTR baseFile) {
  CString p(path ? path : L"");
  if (p.Left(7).CompareNoCase(L"file://") == 0) p = p.Mid(7);
  p.Replace(L'/', L'\\');
  if (!Qz_Dir::Is_FullPath(p)) p = WithSlash(FolderOfFile(baseFile)) + p;
  // Noted before normalising, so that a folder still ends in a backslash after it. The check for
  // an empty text keeps the index from becoming -1.
  bool folder = !p.IsEmpty() && p[p.GetLength() - 1] == L'\\';
  CString normal = Qz_Path(p).GetNormalPath().GetString();
  return folder ? WithSlash(normal) : normal;
}

// ---------------------------------------------------------------------------
// ProjectGroupItem

ProjectGroupItem::ProjectGroupItem() : m_pProject(nullptr), m_pAppGroup(nullptr), m_pElement(nullptr) {}

ProjectGroupItem::~ProjectGroupItem() {}

// A code page of 0 in the application group means it has none of its own; the project's is asked
// next, and the designer's default when there is no project.
UINT ProjectGroupItem::GetCodePage() const {
  if (m_pAppGroup && m_pAppGroup->GetCodePage()) return m_pAppGroup->GetCodePage();
  return m_pProject ? m_pProject->GetCodePage() : GetShellServices()->GetDefaultCodePage();
}

CString ProjectGroupItem::GetCharsetName() const {
  // The stored charset name is used only while the group's own code page is in force. In the other
  // case the page comes from the project or the default, and the name is looked up from that
  // number so that the two agree.
  if (m_pAppGroup && m_pAppGroup->GetCodePage())
    return m_strCharset.IsEmpty() ? CString(qz_findcharset(m_pAppGroup->GetCodePage())) : m_strCharset;
  return CString(qz_findcharset(GetCodePage()));
}

BOOL ProjectGroupItem::ContainsFile(LPCWSTR name) const {
  for (const CString& f : m_lockedFiles)
    if (f.CompareNoCase(name) == 0) return TRUE;
  return FALSE;
}

// Refuses a null or empty name and one already listed in another case, so names added here stay
// unique.
BOOL ProjectGroupItem::AddLockedFile(LPCWSTR name) {
  if (!name || !*name || ContainsFile(name)) return FALSE;
  m_lockedFiles.push_back(name);
  return TRUE;
}

// ---------------------------------------------------------------------------
// ProjectFormItem

ProjectFormItem::ProjectFormItem(ProjectGroupItem* owner)
    : m_pOwner(owner),
      m_hTreeItem(nullptr),
      m_pSpare(nullptr),
      m_hOpenFrame(nullptr),
      m_bScriptEmbedded(1),
      m_nScmState(-1),
      m_pDoc(nullptr),
      m_pScript(nullptr),
      m_pImages(nullptr),
      m_pDesignerData(nullptr),
      m_pfnReleaseData(nullptr) {}

// The item owns its documents, script, images and designer data, but not the group it points to.
// The designer data's release function runs after the documents and the script are deleted, so it
// must not reach for them.
ProjectFormItem::~ProjectFormItem() {
  delete m_pSource;
  delete m_pBaseDoc;
  delete m_pDoc;
  if (m_pScript) m_pScript->Clear();
  delete m_pScript;
  SetDesignerData(nullptr, nullptr);
  delete m_pImages;
}

// The data held before is released first, so the pointer already held must not be passed in again.
// Data given without a release function is simply let go.
void ProjectFormItem::SetDesignerData(void* data, void (*release)(void*)) {
  if (m_pDesignerData && m_pfnReleaseData) m_pfnReleaseData(m_pDesignerData);
  m_pDesignerData = data;
  m_pfnReleaseData = release;
}

UINT ProjectFormItem::GetCodePage() const {
  return m_pOwner ? m_pOwner->GetCodePage() : GetShellServices()->GetDefaultCodePage();
}

// Sets m_strPath from the group's form folder and the form's name. The folder is worked out anew
// on each call, relative to the Start XML, so a changed base URL takes effect. Without an
// application group the path stays as it was.
void ProjectFormItem::BuildPath() {
  if (!m_pOwner || !m_pOwner->m_pAppGroup) return;
  LPCWSTR startXml = m_pOwner->m_pProject ? (LPCWSTR)m_pOwner->m_pProject->m_strStartXml : L"";
  CString folder = WithSlash(NxdMakeAbsolutePath(m_pOwner->m_pAppGroup->GetBaseURL(0), startXml));
  // A name with an extension is split once: "main.sxml" gives the path folder + "main.sxml" and
  // leaves "main" as the name. Later calls find no "." and take the way below.
  int dot = m_strName.Find(L'.');
  if (dot >= 0) {
    m_strPath = folder + m_strName;
    m_strName = m_strName.Left(dot);
    return;
  }
  // A path built before from the whole file name (the name was cut at its
  // first "."): the file stays the same, so that a form of the older layout
  // (".sxml") is read again from its own file.
  CString file = m_strPath.Mid(m_strPath.ReverseFind(L'\\') + 1);
  // With the name "main" and an earlier path ending in "main.sxml", the part before the "."
  // matches and "main.sxml" is kept. With an empty path or another form's path the file becomes
  // "main.xml".
  int fileDot = file.Find(L'.');
  if (fileDot > 0 && file.Left(fileDot).CompareNoCase(m_strName) == 0) m_strPath = folder + file;
  else m_strPath = folder + m_strName + L".xml";
}

// Where the group gives no script folder, the form file's own folder is used, so m_strPath has to
// be built before this is called.
CString ProjectFormItem::ScriptFolder() const {
  CString folder;
  if (m_pOwner && m_pOwner->m_pAppGroup) {
    Qz_WString url = m_pOwner->m_pAppGroup->GetBaseURL(2);
    if (!url.IsEmpty()) {
      LPCWSTR startXml = m_pOwner->m_pProject ? (LPCWSTR)m_pOwner->m_pProject->m_strStartXml : L"";
      folder = NxdMakeAbsolutePath(url, startXml);
    }
  }
  return WithSlash(folder.IsEmpty() ? FolderOfFile(m_strPath) : folder);
}

// Answers 1 when the form is loaded, 0 after the reason has been printed. The order matters: path,
// bytes, parse, the check that the file is whole, script, images, and last the copy that later
// saves are compared with.
int ProjectFormItem::Load(LPCWSTR formName) {
  CString given(formName ? formName : L"");
  if (!m_pOwner) {
    Print(L"Fail to load form info: %s, invalid application group info.", given);
    return 0;
  }
  if (given.IsEmpty() && m_strName.IsEmpty()) {
    Print(L"Fail to load form info: %s, invalid file name.", m_pOwner->m_strName);
    return 0;
  }
  if (!m_pOwner->m_pAppGroup) {
    Print(L"Fail to load form info: %s%s%s, invalid application group info (App. Group is null).",
          m_pOwner->m_strName, L" : ", given);
    return 0;
  }
  // The given name counts only for an item without one; an item that has a name reads its own file
  // again and ignores formName.
  if (m_strName.IsEmpty()) m_strName = given;
  UINT cp = m_pOwner->GetCodePage();
  BuildPath();
  Qz_Buffer bytes;
  FILETIME written = {};
  if (Qz_File::ReadFile(m_strPath, bytes, &written) < 0) {
    CString reason(bytes.GetData());  // the reader's reason, narrow text
    CString line;
    line.Format(L"Fail to load form info: %s : %s, read file error - %s (%s).", (LPCWSTR)m_pOwner->m_strName,
                (LPCWSTR)m_strName, (LPCWSTR)reason, (LPCWSTR)m_strPath);
    // A failed reload leaves no document, and Save answers 0 without one, so old contents cannot
    // be written over a file that could not be read.
    delete m_pDoc;
    m_pDoc = nullptr;
    return ReportLoadFailure(line);
  }
  // Taken as embedded until the extension or the Window's "tml" attribute says otherwise.
  m_bScriptEmbedded = 1;
  bool older = Qz_Path(m_strPath).GetExt().CompareNoCase(L"sxml") == 0;
  // The same document object is filled again, so a pointer to the document outlives this step of a
  // reload, but pointers to its elements do not. The code page is set again because the group's
  // may have changed.
  if (m_pDoc) {
    m_pDoc->Clear();
    m_pDoc->SetCodePage(cp);
  } else {
    m_pDoc = new Qz_XmlDOM(cp);
  }
  int parsed;
  Qz_WString wrapped;
  if (older) {
    m_bScriptEmbedded = 0;
    Qz_WString body = DecodeTextBytes(bytes, cp);
    if (StartsWithPrologOrWindow(body)) {
      wrapped = body;  // rewritten by an earlier save
    } else {
      // The older layout holds only the body, so a prolog and a Window element are put around it;
      // the rest of the loading then works on one shape.
      CString text;
      text.Format(L"<?xml\tversion=\"1.0\"\tencoding=\"%s\"?>\r\n<Window>\r\n", (LPCWSTR)m_pOwner->GetCharsetName());
      text += body.GetString();
      text += L"\r\n</Window>";
      wrapped = Qz_WString((LPCWSTR)text);
    }
    parsed = m_pDoc->LoadXML(wrapped.GetString());
  } else {
    parsed = m_pDoc->LoadXML(bytes);
  }
  // A file that is not whole is refused: never a shorter form that a save
  // would write back.
  if (!CheckWhole(bytes, older ? wrapped.GetString() : nullptr, parsed)) return 0;
  Qz_DOMElement* window = m_pDoc->FindTagRecurs(L"Window");
  Qz_DOMElement* form = FirstChildNoCase(window, L"Form");
  if (!form) {
    delete m_pDoc;
    m_pDoc = nullptr;
    CString line;
    line.Format(L"Fail to load form info: %s : %s, %s holds no form (no Form element in a Window element). "
                L"The form is not opened.",
                (LPCWSTR)m_pOwner->m_strName, (LPCWSTR)m_strName, (LPCWSTR)m_strPath);
    return ReportLoadFailure(line);
  }
  // Menu, Left and Top are taken out before the comparison copy is made at the end of Load. Both
  // documents lack them from then on, so a save does not see their absence as an edit.
  if (Qz_DOMElement* menu = FirstChildNoCase(window, L"Menu")) window->RemoveChild(menu);
  form = FirstChildNoCase(window, L"Form");
  form->RemoveAttr(L"Left");
  form->RemoveAttr(L"Top");
  // For a form of the older layout the flag is already 0 and "tml" is not looked at. The value
  // taken here is only a name so far; ReadScript turns it into a full path.
  if (m_bScriptEmbedded && window->GetAttrItem(L"tml")) {
    m_bScriptEmbedded = 0;
    m_strScriptPath = window->GetAttrStr(L"tml").GetString();
  }
  m_strTitle = form->GetAttrStr(L"Title").GetString();
  m_strId = form->GetAttrStr(L"Id").GetString();
  m_strFormTime = NxdFileTimeText(written);  // the time of the bytes just read
  // When ReadScript fails it has already reported the reason and deleted the document. A script
  // file that is missing does not count as a failure.
  if (!ReadScript(window)) return 0;
  // Images of an earlier load go first, so a form without images does not keep the old ones.
  delete m_pImages;
  m_pImages = nullptr;
  m_strImagesRead.Empty();
  m_strImagesEncodedAtRead.Empty();
  const Qz_DOMElement* images = m_pDoc->FindTagRecurs(L"Images");
  // The block lies in a single child element of Images, the shape PutImages writes.
  if (images && images->GetChildElementCount() == 1) {
    Qz_AString base64;
    base64.Set(images->GetChildElement(0)->GetCDataText(), -1, 0);
    Qz_Buffer block;
    Qz_ImageItemList* list = new Qz_ImageItemList;
    // The list is kept only when the text decodes to at least one byte and the stream is accepted.
    // Otherwise m_pImages stays null, and PutImages then leaves the stored Images element
    // untouched.
    if (block.DecodeBase64(base64.GetString()) > 0 && list->SetStream(block) >= 0) m_pImages = list;
    else delete list;
    if (m_pImages) {
      m_strImagesRead = images->GetChildElement(0)->GetCDataText().GetString();
      // m_strImagesEncodedAtRead has to be empty at this call: ImagesText then returns its own
      // encoding and not the text as read.
      m_strImagesEncodedAtRead = ImagesText();
    }
  }
  delete m_pBaseDoc;
  m_pBaseDoc = nullptr;
  // Has to come after the script and the images, because the copy is prepared from
  // m_bScriptEmbedded and m_pImages. The older layout has no kept source and gets no copy.
  if (m_pSource) SetSaveBaseline(*m_pDoc);
  return 1;
}

// Answers 0 each time, so a caller can report and fail in one return. ReadScript also uses it for
// the missing script file and ignores the answer.
int ProjectFormItem::ReportLoadFailure(const CString& why) {
  NxdShellServices* services = GetShellServices();
  services->PrintMessage(why);
  services->ShowWarning(why);
  return 0;
}

// The text has to pass two parsers, the one that keeps the file's own layout and the document's;
// the first one's error is reported when both fail. On success the parsed source stays with the
// item for later saves; on failure the document is deleted and 0 returned.
int ProjectFormItem::CheckWhole(const Qz_Buffer& bytes, const wchar_t* wrapped, int parsed) {
  const int bom = NxdByteOrderMark(bytes.GetData(), (size_t)bytes.GetLength());
  const UINT cp = qz_resolvecodepage(m_pDoc->GetCodePage());
  Qz_WString text = wrapped ? Qz_WString(wrapped) : DecodeTextBytes(bytes, bom ? 0 : cp);
  NxdXmlText* source = new NxdXmlText;
  CString why;
  if (!source->Parse(std::wstring(text.GetString(), text.GetLength())))
    why = source->GetErrorText().c_str();
  else if (!parsed)
    why = m_pDoc->GetErrorText().GetString();
  if (why.IsEmpty()) {
    delete m_pSource;
    m_pSource = wrapped ? nullptr : source;  // the older layout is written anew
    if (wrapped) delete source;
    // The raw bytes are kept beside the text so that a save without changes can put back exactly
    // what was read.
    m_sourceBytes.assign(bytes.GetData(), bytes.GetLength());
    m_nSourceBom = bom;
    m_nSourceCp = cp;
    return 1;
  }
  delete source;
  delete m_pDoc;
  m_pDoc = nullptr;
  CString line;
  line.Format(L"Fail to load form info: %s : %s, %s does not read whole - %s. The form is not opened.",
              (LPCWSTR)m_pOwner->m_strName, (LPCWSTR)m_strName, (LPCWSTR)m_strPath, (LPCWSTR)why);
  return ReportLoadFailure(line);
}

// The copy goes through the same PrepareDocument as the document at a save, so what the
// preparation itself adds or removes does not show up as an edit. When it fails during a load
// there is no copy, and the save has the whole document written anew.
void ProjectFormItem::SetSaveBaseline(const Qz_XmlDOM& doc) {
  if (!m_pSource) return;
  Qz_XmlDOM* base = new Qz_XmlDOM(doc);
  if (!PrepareDocument(base)) {
    delete base;
    return;
  }
  delete m_pBaseDoc;
  m_pBaseDoc = base;
}

// An empty text means no images or a failed encoding. Whether the images changed is judged by
// comparing two results of the same encoder, now and at the load, since the stored text may be
// laid out differently for the same pictures.
CString ProjectFormItem::ImagesText() const {
  if (!m_pImages) return CString();
  Qz_Buffer block;
  if (!SaveImageItems(m_pImages, block, 1)) return CString();
  Qz_AString base64;
  block.EncodeBase64(base64);
  CString text(base64.ToWString(0).GetString());
  // Images as they were read keep the text they were read with.
  if (!m_strImagesRead.IsEmpty() && text == m_strImagesEncodedAtRead) return m_strImagesRead;
  return text;
}

// Only the file name counts: "js\main.js" gives ScriptFolder() + "main.js", and an empty text for
// the form "main" also gives "main.js". A full path made here comes out the same when passed in
// again.
CString ProjectFormItem::ScriptPathOf(CString file) const {
  int slash = file.ReverseFind(L'\\');
  if (slash >= 0) file = file.Mid(slash + 1);
  if (file.IsEmpty()) file = m_strName + L".js";
  return ScriptFolder() + file;
}

// Finds the script file without loading the form: a loaded form answers from memory, any other has
// its file read into a document of its own that is dropped again. Empty when the script is
// embedded or the form cannot be read; nothing is reported. BuildPath may still cut the item's
// name and set its path.
CString ProjectFormItem::PeekScriptPath() {
  if (m_pDoc) return m_bScriptEmbedded ? CString() : m_strScriptPath;
  if (!m_pOwner || !m_pOwner->m_pAppGroup || m_strName.IsEmpty()) return CString();
  BuildPath();
  // A form of the older layout always keeps its script beside it.
  if (Qz_Path(m_strPath).GetExt().CompareNoCase(L"sxml") == 0) return ScriptPathOf(CString());
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(m_strPath, bytes) < 0) return CString();
  Qz_XmlDOM dom(GetCodePage());
  if (!dom.LoadXML(bytes)) return CString();
  Qz_DOMElement* window = dom.FindTagRecurs(L"Window");
  if (!window || !window->GetAttrItem(L"tml")) return CString();
  return ScriptPathOf(window->GetAttrStr(L"tml").GetString());
}

BOOL ProjectFormItem::ReadScript(const Qz_DOMElement* window) {
  Qz_WString text;
  CString scriptName;
  if (m_bScriptEmbedded) {
    if (const Qz_DOMElement* script = FirstChildNoCase(window, L"Script")) text = script->GetText();
    scriptName = m_strPath;
  } else {
    m_strScriptPath = ScriptPathOf(m_strScriptPath);
    Qz_Buffer bytes;
    FILETIME written = {};
    const int read = Qz_File::ReadFile(m_strScriptPath, bytes, &written);
    // The time belongs to the bytes just read; after a failed read the file's status is asked,
    // which gives an empty text for a missing file.
    m_strScriptTime = read >= 0 ? NxdFileTimeText(written) : NxdFileTimeText(m_strScriptPath);
    if (read < 0 && !NxdFileExists(m_strScriptPath)) {
      CString line;
      line.Format(L"The script file %s of the form %s is missing: the form opens without a script.",
                  (LPCWSTR)m_strScriptPath, (LPCWSTR)m_strPath);
      ReportLoadFailure(line);
    } else if (read < 0) {
      // A script that cannot be read is never replaced by an empty one.
      CString line;
      line.Format(L"Fail to load form info: %s : %s, read file error - %s (%s). The form is not opened.",
                  (LPCWSTR)m_pOwner->m_strName, (LPCWSTR)m_strName, (LPCWSTR)CString(bytes.GetData()),
                  (LPCWSTR)m_strScriptPath);
      // Without a document Save does nothing, so the script on disk is left as it is.
      delete m_pDoc;
      m_pDoc = nullptr;
      return ReportLoadFailure(line);
    } else if (bytes.GetLength() > 0) {
      text = DecodeTextBytes(bytes, m_pOwner->GetCodePage());
    }
    scriptName = m_strScriptPath;
    // WriteSeparateScript compares the script with this text to tell whether it was changed.
    m_strScriptRead = text.GetString();
  }
  // The script object is kept over a reload and only emptied. Its code page is set before the text
  // is parsed.
  if (!m_pScript) m_pScript = new Qz_Script;
  m_pScript->Clear();
  m_pScript->SetCodePage(m_pDoc->GetCodePage());
  m_pScript->Parse(text, scriptName, m_pOwner->m_pAppGroup);
  return TRUE;
}

// The Script and Images elements as the file holds them.
int ProjectFormItem::PrepareDocument(Qz_XmlDOM* doc) {
  if (m_pScript) m_pScript->SetCodePage(doc->GetCodePage());
  Qz_DOMElement* window = doc->FindTagRecurs(L"Window");
  // An embedded script needs a Window element to hold it. Only a missing Script element is made
  // here; one already present is not filled anew. For a separate script the element is removed, so
  // the text is not kept in two places.
  if (m_bScriptEmbedded) {
    if (!window) return 0;
    if (!FirstChildNoCase(window, L"Script"))
      window->AddChildElement(QZ_NODE_ELEMENT, L"Script")->SetCData(m_pScript ? m_pScript->GetSource().GetString() : L"");
  } else if (Qz_DOMElement* script = FirstChildNoCase(window, L"Script")) {
    window->RemoveChild(script);
  }
  return PutImages(doc);
}

int ProjectFormItem::PutImages(Qz_XmlDOM* doc) {
  if (!m_pImages) return 1;
  CString text = ImagesText();
  // Images that cannot be encoded stop the save, so the form is not written without them.
  if (text.IsEmpty()) return 0;
  Qz_DOMElement* window = doc->FindTagRecurs(L"Window");
  Qz_DOMElement* images = doc->FindTagRecurs(L"Images");
  if (!images && window) images = window->AddChildElement(QZ_NODE_ELEMENT, L"Images");
  if (images) {
    // The element is emptied and made a plain element with one child, because Load reads the
    // images only when there is exactly one.
    images->ClearChildList();
    images->SetType(QZ_NODE_ELEMENT);
    images->SetValue(L"");
    images->AddChildElement(QZ_NODE_ELEMENT, L"Images")->SetCData(text);
  }
  return 1;
}

// Builds the bytes of a document the caller hands in; the kept source and comparison copy stay as
// they are, but the caller's document gets the current images and, when written whole, another
// charset.
int ProjectFormItem::BuildCopyBytes(Qz_XmlDOM& doc, UINT cp, Qz_Buffer& bytes) {
  if (!PutImages(&doc)) return 0;
  std::wstring text;
  // The merge keeps the file's encoding, so it is used only when cp is 0 or the same page. A
  // source read in 949 and asked for in 65001 is written whole.
  if (m_pSource && m_pBaseDoc && (!cp || qz_resolvecodepage(cp) == m_nSourceCp) &&
      NxdMergeXmlText(*m_pSource, m_pBaseDoc->GetRootList(), doc.GetRootList(), m_nSourceCp, text)) {
    std::string encoded = EncodeText(text, m_nSourceBom, m_nSourceCp);
    bytes = Qz_Buffer(encoded.data(), (int)encoded.size());
    return bytes.GetLength() > 0;
  }
  if (!cp) cp = GetCodePage();
  doc.SetCharSet(cp);
  return doc.SaveXML(bytes, 1, cp) && bytes.GetLength() > 0;
}

// Answers 1 also when there is nothing to write, so 0 means a failed backup or write, and Save
// then stops before the form file is touched.
int ProjectFormItem::WriteSeparateScript(UINT cp) {
  // A script file that does not exist is written even when the text is unchanged.
  if (!m_pScript) return 1;
  // A script nobody changed is not written again.
  if (NxdFileExists(m_strScriptPath) && m_strScriptRead == m_pScript->GetSource().GetString()) return 1;
  NxdShellServices* services = GetShellServices();
  Qz_Dir::MakeDir(FolderOfFile(m_strScriptPath), 1);
  if (services->IsMakeBak() && !BackUp(m_strScriptPath)) return 0;
  // In the group's code page, as the reader takes it.
  Qz_AString bytes(m_pScript->GetSource(), -1, cp);
  if (Qz_File::WriteFile(m_strScriptPath, Qz_Buffer(bytes.GetString(), bytes.GetLength())) < 0) {
    Print(L"File save error : %s, %s", m_strScriptPath, SystemError());
    return 0;
  }
  // Updated only after the write succeeded, so a failed one is tried again at the next save.
  m_strScriptRead = m_pScript->GetSource().GetString();
  m_strScriptTime = NxdFileTimeText(m_strScriptPath);
  return 1;
}

// The file's bytes: the file as it was read with the changes since applied
// (its bytes as they were when nothing changed), answering 2; without the
// text as read, the document as the writer writes it, answering 1. text is
// what the bytes hold.
int ProjectFormItem::BuildFileBytes(Qz_Buffer& bytes, UINT cp, std::wstring& text,
                                    std::vector<NxdXmlTextEdit>& edits) {
  if (m_pSource && m_pBaseDoc &&
      NxdMergeXmlText(*m_pSource, m_pBaseDoc->GetRootList(), m_pDoc->GetRootList(), m_nSourceCp, text, &edits)) {
    // Encoding the text again might not give the same bytes, so an unchanged form gets the ones it
    // was read with.
    if (text == m_pSource->GetText()) {
      bytes = Qz_Buffer(m_sourceBytes.data(), (int)m_sourceBytes.size());
    } else {
      std::string encoded = EncodeText(text, m_nSourceBom, m_nSourceCp);
      bytes = Qz_Buffer(encoded.data(), (int)encoded.size());
    }
    return 2;
  }
  if (!m_pDoc->SaveXML(bytes, 1, cp)) return 0;
  // The bytes are decoded again so that text is what the file really holds, including any
  // character the code page had to replace.
  Qz_WString written = DecodeTextBytes(bytes, cp);
  text.assign(written.GetString(), written.GetLength());
  return 1;
}

// Answers 1 when written, 0 otherwise. The backup comes before any write, and the preparation
// before the bytes are built from the document. A separate script is written before the form, so
// it may already be on disk when writing the form fails.
int ProjectFormItem::Save(Qz_File* openFile) {
  if (!m_pDoc) return 0;
  NxdShellServices* services = GetShellServices();
  Qz_Dir::MakeDir(FolderOfFile(m_strPath), 1);
  if (services->IsMakeBak() && !BackUp(m_strPath)) return 0;
  UINT cp = GetCodePage();
  if (!PrepareDocument(m_pDoc)) return 0;
  if (!m_bScriptEmbedded && !WriteSeparateScript(cp)) return 0;
  Qz_Buffer bytes;
  std::wstring text;
  std::vector<NxdXmlTextEdit> edits;
  const int built = BuildFileBytes(bytes, cp, text, edits);
  if (!built) return 0;
  // The file is written by its path when no open file is given or source control is in use;
  // otherwise through the handle the caller already holds.
  if (!openFile || !openFile->IsOpen() || services->IsUseScm()) {
    if (Qz_File::WriteFile(m_strPath, bytes) < 0) {
      Print(L"File save error : %s, %s", m_strPath, SystemError());
      return 0;
    }
  } else if (!NxdRewriteHeldFile(*openFile, bytes.GetData(), bytes.GetLength())) {
    Print(L"File save error : %s, %s", m_strPath, SystemError());
    return 0;
  }
  m_strFormTime = NxdFileTimeText(m_strPath);
  // What was written is what the next save starts from.
  if (built == 2) KeepSource(bytes, text, 0, &edits);
  else KeepSource(bytes, text, cp, nullptr);
  return 1;
}

// Afterwards the next save finds nothing to merge with and writes the whole document in the form's
// code page; that save then keeps a source again.
void ProjectFormItem::DropSavedSource() {
  delete m_pSource;
  m_pSource = nullptr;
  delete m_pBaseDoc;
  m_pBaseDoc = nullptr;
  m_sourceBytes.clear();
}

void ProjectFormItem::KeepSource(const Qz_Buffer& bytes, const std::wstring& text, UINT writtenCp,
                                 const std::vector<NxdXmlTextEdit>* edits) {
  // The older layout has its whole document written at each save, so nothing is kept for it.
  if (Qz_Path(m_strPath).GetExt().CompareNoCase(L"sxml") == 0) return;
  // A merge that only wrote values anew moves the kept text's places; any
  // other text is read again.
  if (!edits || !m_pSource || !m_pSource->TakeEdited(text, *edits)) {
    NxdXmlText* source = new NxdXmlText;
    if (!source->Parse(text)) {
      // Not kept: the next save is the writer's.
      delete source;
      delete m_pSource;
      m_pSource = nullptr;
      delete m_pBaseDoc;
      m_pBaseDoc = nullptr;
      return;
    }
    // A writtenCp of 0 marks a merged text, which was written with the mark and code page the file
    // had; those stay as they are.
    if (writtenCp) {  // written by the writer, in its code page
      m_nSourceBom = NxdByteOrderMark(bytes.GetData(), (size_t)bytes.GetLength());
      m_nSourceCp = qz_resolvecodepage(writtenCp);
    }
    delete m_pSource;
    m_pSource = source;
  }
  m_sourceBytes.assign(bytes.GetData(), bytes.GetLength());
  // No preparation is needed here, because Save has already prepared m_pDoc.
  delete m_pBaseDoc;
  m_pBaseDoc = new Qz_XmlDOM(*m_pDoc);
}

// ---------------------------------------------------------------------------
// Script and plain file records

ProjectScriptItem::ProjectScriptItem(ProjectGroupItem* owner)
    : m_pOwner(owner), m_hTreeItem(nullptr), m_nCodePage(0), m_nScmState(-1) {}

// The script's own code page goes first, then the group's; without a group it is the system's ANSI
// page.
UINT ProjectScriptItem::GetCodePage() const {
  if (m_nCodePage) return m_nCodePage;
  return m_pOwner ? m_pOwner->GetCodePage() : GetACP();
}

ProjectFileItem::ProjectFileItem(ProjectGroupItem* owner)
    : m_pOwner(owner), m_hTreeItem(nullptr), m_nValue1(0), m_nValue2(0), m_nScmState(-1) {}

ProjectFileItem::~ProjectFileItem() {}

// An empty folder stays empty, since a lone backslash would turn a relative name into one at the
// root of the drive. "C:\a" becomes "C:\a\".
CString NxdWithBackslash(const CString& folder) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] == L'\\') return folder;
  return folder + L'\\';
}
