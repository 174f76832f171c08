// The custom form template list and its template files.
#include "NxdFormTemplateList.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <algorithm>

#include "NxdNewForm.h"
#include "NxdProjectItems.h"

namespace {

// With the dot, the colon and both slashes in the set, a valid name can hold neither a folder nor
// an extension. GetTemplatePath can therefore append it to the folder as it is.
const wchar_t kForbiddenInFileName[] = L"\t\n\r \"`~!#$%&'()*+,./:;<=>?@[\\]^{|}";

// Reads the last system error itself, so it has to be called directly after the operation that
// failed.
CString SaveErrorLine(LPCWSTR path) {
  CString line;
  line.Format(L"File save error : %s, %s", path, QzSysErrorStr(GetLastError()).GetString());
  return line;
}

// The list document: the file as read, or a new one when there is no file
// to read. FALSE (with the reason printed) for a file that does not parse,
// which is then left as it is.
BOOL ReadListDocument(LPCWSTR path, UINT codePage, Qz_XmlDOM& doc, INxdTemplateListUi& ui) {
  Qz_Buffer bytes;
  // Only a result above 0 counts as a file, so an empty one starts a new list just as a missing
  // one does.
  if (Qz_File::ReadFile(path, bytes) > 0) {
    if (doc.LoadXML(bytes)) return TRUE;
    CString line;
    line.Format(L"[83BF0534] Invalid XML. [%s] %s", path, doc.GetErrorText().GetString());
    ui.PrintMessage(line);
    return FALSE;
  }
  doc.Clear();
  doc.SetCharSet(codePage, nullptr, 1);
  return TRUE;
}

Qz_DOMElement* FindOrAddListRoot(Qz_XmlDOM& doc) {
  // The tag is searched at any depth. Only when there is none is a new root element added, and the
  // result is null if that fails.
  if (Qz_DOMElement* root = doc.FindTagRecurs(L"TemplateList")) return root;
  return doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"TemplateList");
}

// The form XML with the script text as the Window element's Script child.
BOOL BuildTemplateBytes(const Qz_Buffer& formXml, LPCWSTR script, UINT codePage, Qz_Buffer& out,
                        INxdTemplateListUi& ui) {
  Qz_XmlDOM form(codePage);
  Qz_DOMElement* window = form.LoadXML(formXml) ? form.FindTagRecurs(L"Window") : nullptr;
  if (!window) {
    ui.PrintMessage(L"Add To Template List: the form XML holds no Window element.");
    return FALSE;
  }
  Qz_DOMElement* scriptElement = window->GetChildElement(L"Script");
  // Clearing the children makes the new script replace the old one instead of standing beside it.
  if (scriptElement) scriptElement->ClearChildList();
  else scriptElement = window->AddChildElement(QZ_NODE_ELEMENT, L"Script");
  if (!scriptElement) return FALSE;
  // As CDATA the script keeps characters such as < and & without escapes. A null script is stored
  // as an empty one.
  scriptElement->SetCData(script ? script : L"");
  return form.SaveXML(out, 1, codePage) > 0;
}

}  // namespace

BOOL NxdIsValidFileName(LPCWSTR name) {
  if (!name || !*name) return FALSE;
  // wcschr also finds the terminating null of the set, but the loop ends before it would pass that
  // character.
  for (LPCWSTR c = name; *c; ++c)
    if (wcschr(kForbiddenInFileName, *c)) return FALSE;
  return TRUE;
}

NxdFormTemplateList::NxdFormTemplateList(LPCWSTR programFolder, UINT defaultCodePage)
    : m_folder(NxdWithBackslash(programFolder)), m_codePage(defaultCodePage) {}

CString NxdFormTemplateList::GetListPath() const { return m_folder + NXD_FORM_TEMPLATE_LIST_FILE; }
CString NxdFormTemplateList::GetTemplateFolder() const { return m_folder + L"template\\"; }
CString NxdFormTemplateList::GetTemplatePath(LPCWSTR name) const {
  return GetTemplateFolder() + name + L".xml";
}

// The template file is written before the list, so the saved list does not get an entry for a
// template whose write failed. Up to that point changes are made only to the document in memory,
// and each early return gives 0.
int NxdFormTemplateList::AddTemplate(LPCWSTR name, const Qz_Buffer& formXml, LPCWSTR script, UINT formCodePage,
                                     INxdTemplateListUi& ui) {
  if (!NxdIsValidFileName(name)) {
    ui.Tell(L"Special characters are not allowed as a part of a Form-File name. ex) "
            L"\\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ",
            MB_OK | MB_ICONWARNING);
    return 0;
  }
  // The template is saved in the form's code page and the list in its own; 0 means the form has
  // none, and the list's is used for both.
  if (!formCodePage) formCodePage = m_codePage;
  CString listPath = GetListPath(), templatePath = GetTemplatePath(name);
  Qz_XmlDOM doc(m_codePage);
  if (!ReadListDocument(listPath, m_codePage, doc, ui)) return 0;
  Qz_DOMElement* root = FindOrAddListRoot(doc);
  if (!root) return 0;

  // Runs backwards so that RemoveChild does not shift the entries still to be visited.
  for (int i = root->GetChildElementCount(); i-- > 0;) {
    Qz_DOMElement* entry = root->GetChildElement(i);
    if (!entry || entry->GetTag().CompareNoCase(L"Template") != 0) continue;
    // An entry is replaced only when both its Id and its Path match, ignoring case. One with the
    // same Id and another path stays in the list. Answering No ends the call with nothing written.
    if (entry->GetAttrStr(L"Id").CompareNoCase(name) != 0 ||
        entry->GetAttrStr(L"Path").CompareNoCase(templatePath) != 0)
      continue;
    CString question;
    question.Format(L"The file %s already exists. Do you want to replace the existing file?", name);
    if (ui.Ask(question, MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
    root->RemoveChild(entry);
  }

  Qz_Buffer templateBytes;
  if (!BuildTemplateBytes(formXml, script, formCodePage, templateBytes, ui)) return 0;
  if (!Qz_Dir::MakeDir(GetTemplateFolder()) || Qz_File::WriteFile(templatePath, templateBytes) < 0) {
    ui.PrintMessage(SaveErrorLine(templatePath));
    return 0;
  }

  Qz_DOMElement* added = root->AddChildElement(QZ_NODE_ELEMENT, L"Template");
  if (!added) return 0;
  added->AddAttrStr(L"Id", name);
  added->AddAttrStr(L"Path", templatePath);
  Qz_Buffer listBytes;
  if (!doc.SaveXML(listBytes, 1, m_codePage) || Qz_File::WriteFile(listPath, listBytes) < 0) {
    ui.PrintMessage(SaveErrorLine(listPath));
    return 0;
  }
  CString done;
  done.Format(L"\"%s\" has been added to Template list successfully.", name);
  ui.Tell(done, MB_OK | MB_ICONINFORMATION);
  return 1;
}

// ---------------------------------------------------------------------------
// The list as the Custom Form Templates dialog edits it

namespace {

// The characters Windows does not allow in file names. Here they are replaced and the title is
// kept, while the set above makes a name invalid.
const wchar_t kNotInFileName[] = L"\\/:*?\"<>|";

// Windows reserves these names with an extension too, so only the part before the first dot
// counts: "con.txt" is a device name. COM1 to COM9 and LPT1 to LPT9 match, while COM10 does not
// because of its length.
BOOL IsDeviceName(const CString& title) {
  CString base = title;
  int dot = base.Find(L'.');
  if (dot >= 0) base = base.Left(dot);
  base.TrimRight(L' ');
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL"};
  for (const wchar_t* device : kDevices)
    if (base.CompareNoCase(device) == 0) return TRUE;
  if (base.GetLength() == 4 && base[3] >= L'1' && base[3] <= L'9')
    return base.Left(3).CompareNoCase(L"COM") == 0 || base.Left(3).CompareNoCase(L"LPT") == 0;
  return FALSE;
}

// The separator stays at the end, as in GetTemplateFolder, so the two can be compared directly. A
// path without a separator gives an empty text.
CString FolderOfPath(const CString& path) {
  int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return slash >= 0 ? path.Left(slash + 1) : CString();
}

CString ExtensionOf(const CString& path) {
  int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  int dot = path.ReverseFind(L'.');
  // A dot in a folder name does not count: "C:\a.b\form" has no extension. With neither dot nor
  // slash both positions are -1, which gives an empty text too.
  return dot > slash ? path.Mid(dot + 1) : CString();
}

}  // namespace

// Turns a title into a usable file name: "a..b:c. " becomes "a_b_c", as the run of dots and the
// colon each give one underscore and the end is trimmed. A title of only blanks or a single dot
// comes out empty, which Apply refuses.
CString NxdTemplateFileTitle(LPCWSTR title) {
  CString in(title ? title : L""), out;
  for (int i = 0; i < in.GetLength(); ++i) {
    wchar_t c = in[i];
    // The control character test comes first and also catches a null character, which wcschr would
    // find at the end of the set.
    if (c < 32 || wcschr(kNotInFileName, c)) {
      out += L'_';
    } else if (c == L'.' && i + 1 < in.GetLength() && in[i + 1] == L'.') {
      while (i + 1 < in.GetLength() && in[i + 1] == L'.') ++i;
      out += L'_';
    } else {
      out += c;
    }
  }
  out.TrimRight(L" .");
  // The underscore makes it an ordinary name: "con" becomes "_con".
  if (IsDeviceName(out)) out = L"_" + out;
  return out;
}

NxdTemplateListEditor::NxdTemplateListEditor(LPCWSTR programFolder, UINT codePage, int builtInPictures)
    : m_folder(NxdWithBackslash(programFolder)),
      m_codePage(codePage),
      m_builtInPictures(builtInPictures),
      m_doc(new Qz_XmlDOM(codePage)) {}

NxdTemplateListEditor::~NxdTemplateListEditor() = default;

CString NxdTemplateListEditor::GetListPath() const { return m_folder + NXD_FORM_TEMPLATE_LIST_FILE; }
CString NxdTemplateListEditor::GetTemplateFolder() const { return m_folder + L"template\\"; }

int NxdTemplateListEditor::Load(INxdTemplateListUi& ui) {
  // The entries point to elements of the document, so they have to go before the document is
  // replaced.
  m_entries.clear();
  m_pictureFiles.clear();
  m_doc.reset(new Qz_XmlDOM(m_codePage));
  if (!ReadListDocument(GetListPath(), m_codePage, *m_doc, ui)) {
    // What cannot be parsed counts as no list at all.
    m_doc.reset(new Qz_XmlDOM(m_codePage));
    m_doc->SetCharSet(m_codePage, nullptr, 1);
  }
  Qz_DOMElement* root = m_doc->FindTagRecurs(L"TemplateList");
  for (int i = 0; root && i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (!e || e->GetTag().CompareNoCase(L"Template") != 0) continue;
    CString id = e->GetAttrStr(L"Id").GetString();
    // An element without an Id gets no row, but it stays in the document and is written again by
    // Save.
    if (id.IsEmpty()) continue;
    // A repeated Id gets a free name for display only. The element keeps its Id attribute until
    // Apply writes a new one.
    if (IsShown(id, -1)) id = FreeName();
    m_entries.push_back({id, e});
    CString picture = e->GetAttrStr(L"Image_Path").GetString();
    if (!picture.IsEmpty()) AddPictureFile(picture);
  }
  return GetCount();
}

CString NxdTemplateListEditor::GetText(int entry) const {
  return entry >= 0 && entry < GetCount() ? m_entries[entry].text : CString();
}

CString NxdTemplateListEditor::GetAttr(int entry, LPCWSTR name) const {
  if (entry < 0 || entry >= GetCount()) return CString();
  return CString(m_entries[entry].element->GetAttrStr(name).GetString());
}

int NxdTemplateListEditor::GetPicture(int entry) const {
  if (entry < 0 || entry >= GetCount()) return -1;
  CString item = GetAttr(entry, L"Image_Item");
  // A number of 0 or more is a built-in picture, and text that is not a number counts as 0. The
  // value -1 leads on to the picture file.
  if (!item.IsEmpty() && _wtoi(item) >= 0) return _wtoi(item);
  CString path = GetAttr(entry, L"Image_Path");
  for (size_t i = 0; !path.IsEmpty() && i < m_pictureFiles.size(); ++i)
    if (m_pictureFiles[i].CompareNoCase(path) == 0) return m_builtInPictures + (int)i;
  return -1;
}

// Picture files are numbered after the built-in ones: with 10 of those, the second file has number
// 11. A path already known, in whatever case, keeps its number, and new ones are appended so that
// earlier numbers stay valid.
int NxdTemplateListEditor::AddPictureFile(LPCWSTR path) {
  for (size_t i = 0; i < m_pictureFiles.size(); ++i)
    if (m_pictureFiles[i].CompareNoCase(path) == 0) return m_builtInPictures + (int)i;
  m_pictureFiles.push_back(path);
  return m_builtInPictures + (int)m_pictureFiles.size() - 1;
}

BOOL NxdTemplateListEditor::IsShown(LPCWSTR text, int except) const {
  for (int i = 0; i < GetCount(); ++i)
    if (i != except && m_entries[i].text.CompareNoCase(text) == 0) return TRUE;
  return FALSE;
}

// Searches the document and not the rows, since an element's Id can differ from the text shown for
// it. FreeName needs both checks to avoid an Id that is still in the document.
BOOL NxdTemplateListEditor::IsIdInList(LPCWSTR id) const {
  Qz_DOMElement* root = m_doc->FindTagRecurs(L"TemplateList");
  for (int i = 0; root && i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (e && e->GetTag().CompareNoCase(L"Template") == 0 && e->GetAttrStr(L"Id").CompareNoCase(id) == 0) return TRUE;
  }
  return FALSE;
}

CString NxdTemplateListEditor::FreeName() const {
  CString name;
  // Ends at the first number neither shown nor in the document: with "Template0" in use the result
  // is "Template1".
  for (int n = 0;; ++n) {
    name.Format(L"Template%d", n);
    if (!IsShown(name, -1) && !IsIdInList(name)) return name;
  }
}

Qz_DOMElement* NxdTemplateListEditor::ListRoot() { return FindOrAddListRoot(*m_doc); }

// All checks come before the element is touched, so a refused edit leaves the entry as it was. The
// field receives 1 for the title, 2 for the file and 0 when the edit is accepted; it is not set
// for an entry out of range.
int NxdTemplateListEditor::Apply(int entry, const NxdTemplateEdit& edit, INxdTemplateListUi& ui, int* field) {
  if (entry < 0 || entry >= GetCount()) return 0;
  int dummy = 0;
  int& failed = field ? *field : dummy;
  CString title = NxdTemplateFileTitle(edit.title);
  if (title.IsEmpty()) {
    failed = 1;
    ui.Tell(L"Template name is empty!", MB_OK | MB_ICONWARNING);
    return 0;
  }
  // The entry's own row is left out, so it can be applied again under the same title.
  if (IsShown(title, entry)) {
    failed = 1;
    CString text;
    text.Format(L"The template name \"%s\" is already in the list.", (LPCWSTR)title);
    ui.Tell(text, MB_OK | MB_ICONWARNING);
    return 0;
  }
  if (edit.file.IsEmpty()) {
    failed = 2;
    ui.Tell(L"File path is empty!", MB_OK | MB_ICONWARNING);
    return 0;
  }
  failed = 0;
  Qz_DOMElement* element = m_entries[entry].element;
  // Clearing first removes old picture attributes: an entry that changes to a built-in picture
  // keeps no Image_Path.
  element->ClearAttrList();
  element->AddAttrStr(L"Id", title);
  element->AddAttrStr(L"Path", edit.file);
  // A missing file is only reported; the entry still gets its title and path, and the call
  // succeeds.
  if (!Qz_File::IsExist(edit.file)) {
    CString line;
    line.Format(L"Original form file path is invalid: %s", (LPCWSTR)edit.file);
    ui.PrintMessage(line);
  } else {
    CopyIntoTemplateFolder(edit.file, title, ui);
  }
  if (edit.builtInPicture >= 0) {
    CString item;
    item.Format(L"%d", edit.builtInPicture);
    element->AddAttrStr(L"Image_Item", item);
  } else {
    // The -1 makes GetPicture go on to the path. An empty path means that the entry has no
    // picture.
    element->AddAttrStr(L"Image_Item", L"-1");
    element->AddAttrStr(L"Image_Path", edit.picturePath);
    if (!edit.picturePath.IsEmpty()) {
      AddPictureFile(edit.picturePath);
      if (Qz_File::IsExist(edit.picturePath)) CopyIntoTemplateFolder(edit.picturePath, title, ui);
    }
  }
  m_entries[entry].text = title;
  return 1;
}

// The copy is named by the title and the file's extension and replaces an
// earlier copy of that name (an entry applied again takes the file as it is
// now); a file already in the template folder is left as it is.
void NxdTemplateListEditor::CopyIntoTemplateFolder(LPCWSTR file, LPCWSTR title, INxdTemplateListUi& ui) {
  CString folder = GetTemplateFolder();
  // Both folders end with a separator and case is ignored. A subfolder of the template folder does
  // not match, so its files are copied.
  if (FolderOfPath(file).CompareNoCase(folder) == 0) return;
  CString extension = ExtensionOf(file);
  // "D:\forms\login.xml" with the title "Main" is copied to "Main.xml" in the template folder.
  // Without an extension no dot is added.
  CString copy = folder + title + (extension.IsEmpty() ? CString() : L"." + extension);
  Qz_Buffer bytes;
  // The file is read before the folder is made, so an unreadable one creates nothing. An empty
  // file gives 0 and is copied.
  if (Qz_File::ReadFile(file, bytes) < 0 || !Qz_Dir::MakeDir(folder) || !QzWriteFileWhole(copy, bytes, TRUE))
    ui.PrintMessage(SaveErrorLine(copy));
}

// The new entry has only an Id, equal to the text shown; Apply fills in the rest. Returns the new
// row's index, or -1 when no element could be added.
int NxdTemplateListEditor::Add() {
  Qz_DOMElement* root = ListRoot();
  // A template element holds attributes only.
  Qz_DOMElement* added = root ? root->AddChildElement(QZ_NODE_EMPTY, L"Template") : nullptr;
  if (!added) return -1;
  CString name = FreeName();
  added->AddAttrStr(L"Id", name);
  m_entries.push_back({name, added});
  return GetCount() - 1;
}

int NxdTemplateListEditor::Remove(int entry) {
  if (entry < 0 || entry >= GetCount()) return -1;
  Qz_DOMElement* element = m_entries[entry].element;
  // The element is taken out of the document before its row is erased, since the row holds the
  // pointer to it. The list file changes only with Save.
  if (Qz_DOMElement* parent = element->GetParentElement()) parent->RemoveChild(element);
  m_entries.erase(m_entries.begin() + entry);
  if (m_entries.empty()) return -1;
  // Returns the row to select next: of three rows, removing row 0 gives 0 and removing row 2 gives
  // 1.
  return entry < GetCount() ? entry : GetCount() - 1;
}

int NxdTemplateListEditor::Save(INxdTemplateListUi& ui) {
  Qz_Buffer bytes;
  CString path = GetListPath();
  // The code page comes from the document and not from m_codePage. The write is tried only when
  // the document could be turned into bytes.
  if (!m_doc->SaveXML(bytes, 1, m_doc->GetCodePage()) || Qz_File::WriteFile(path, bytes) < 0) {
    ui.Tell(SaveErrorLine(path), MB_OK | MB_ICONWARNING);
    return 0;
  }
  return 1;
}
