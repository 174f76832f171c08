// The custom form template list and its template files.
#include "NxdFormTemplateList.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdProjectItems.h"

namespace {

// Adds a form to the custom form templates. AddTemplate checks the name, reads the list document,
// asks before it replaces an entry, then writes the template file and, last, the list that points
// to it. Until that last write the list changes only in memory, so a refusal or failure before it
// leaves the list file as it was. Questions and messages go through the INxdTemplateListUi of the
// caller, and the paths are built from the program folder given to the constructor.
const wchar_t kForbiddenInFileName[] = L"\t\n\r \"`~!#$%&'()*+,./:;<=>?@[\\]^{|}";

// Reads GetLastError itself, so it has to be called straight after the failed file call, before
// another system call can change the code.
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
  // Zero or a negative answer leads to a new document, so the first template ever added needs no
  // list file.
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
  if (Qz_DOMElement* root = doc.FindTagRecurs(L"TemplateList")) return root;
  return doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"TemplateList");
}

// The form XML with the script text as the Window element's Script child.
BOOL BuildTemplateBytes(const Qz_Buffer& formXml, LPCWSTR script, UINT codePage, Qz_Buffer& out,
                        INxdTemplateListUi& ui) {
  Qz_XmlDOM form(codePage);
  // Text that does not parse and XML without a Window both end in null here and share one message.
  Qz_DOMElement* window = form.LoadXML(formXml) ? form.FindTagRecurs(L"Window") : nullptr;
  if (!window) {
    ui.PrintMessage(L"Add To Template List: the form XML holds no Window element.");
    return FALSE;
  }
  Qz_DOMElement* scriptElement = window->GetChildElement(L"Script");
  // An existing Script is emptied and used again, so the Window does not get a second one and the
  // old script text is gone before the new text is set.
  if (scriptElement) scriptElement->ClearChildList();
  else scriptElement = window->AddChildElement(QZ_NODE_ELEMENT, L"Script");
  if (!scriptElement) return FALSE;
  scriptElement->SetCData(script ? script : L"");
  return form.SaveXML(out, 1, codePage) > 0;
}

}  // namespace

BOOL NxdIsValidFileName(LPCWSTR name) {
  if (!name || !*name) return FALSE;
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

int NxdFormTemplateList::AddTemplate(LPCWSTR name, const Qz_Buffer& formXml, LPCWSTR script, UINT formCodePage,
                                     INxdTemplateListUi& ui) {
  // The name becomes part of a path, so it is checked before a path is built: "..\x" fails on its
  // dots and backslash and cannot lead out of the template folder.
  if (!NxdIsValidFileName(name)) {
    ui.Tell(L"Special characters are not allowed as a part of a Form-File name. ex) "
            L"\\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ",
            MB_OK | MB_ICONWARNING);
    return 0;
  }
  if (!formCodePage) formCodePage = m_codePage;
  CString listPath = GetListPath(), templatePath = GetTemplatePath(name);
  Qz_XmlDOM doc(m_codePage);
  if (!ReadListDocument(listPath, m_codePage, doc, ui)) return 0;
  Qz_DOMElement* root = FindOrAddListRoot(doc);
  if (!root) return 0;

  // Runs from the last entry down because RemoveChild shifts the entries behind it: with entries 0
  // to 2, removing 1 moves 2 to 1, and the loop goes on with 0.
  for (int i = root->GetChildElementCount(); i-- > 0;) {
    Qz_DOMElement* entry = root->GetChildElement(i);
    if (!entry || entry->GetTag().CompareNoCase(L"Template") != 0) continue;
    // Id and Path must both match, ignoring case; an entry with the same Id but another path stays
    // in the list.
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
  // The template file is already on disk here and stays there when the list cannot be saved.
  if (!doc.SaveXML(listBytes, 1, m_codePage) || Qz_File::WriteFile(listPath, listBytes) < 0) {
    ui.PrintMessage(SaveErrorLine(listPath));
    return 0;
  }
  CString done;
  done.Format(L"\"%s\" has been added to Template list successfully.", name);
  ui.Tell(done, MB_OK | MB_ICONINFORMATION);
  return 1;
}
