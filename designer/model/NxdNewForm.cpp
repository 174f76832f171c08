// New form files: names, templates and whole writes.
#include "NxdNewForm.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <algorithm>
#include <string>

namespace {

// A new form goes from title to file: the title becomes a name, the name is checked and made free,
// a document is built empty or gets its Id and Title set in a template, and NxdWriteNewForm saves
// it with the script embedded or in a file of its own. Built-in templates come from the table
// below, custom ones from a list file, and both resolve to XML files in the template folder. The
// name check and the title conversion share this one character set, so a converted title cannot
// fail on a special character.
const wchar_t kSpecialChars[] = L"\t\n\r ~!\"#$%&'()*+,./:;<=>?@[\\]^`{|}";

// Each index equals the entry's position, because NxdFindBuiltInTemplate uses the index as an
// array subscript. Inserting or removing a row in the middle shifts the rest and also changes what
// kNxdWizardTemplates offers. A doubled && is how Win32 control text shows a single &.
const NxdBuiltInTemplate kBuiltIn[] = {
    {0, L"Empty Form", nullptr, 0},
    {1, L"Address Search", L"AddressSearch", 171},
    {2, L"Button && Tab", L"ButtonTab", 170},
    {3, L"Grid3 Row Form", L"GridRowForm", 190},
    {4, L"Main/Sub Grid Type 1", L"MainSubGridType1", 174},
    {5, L"Main/Sub Grid Type 2", L"MainSubGridType2", 181},
    {6, L"Main Tab", L"MainTab", 167},
    {7, L"Refer Grid Form", L"GridForm", 185},
    {8, L"Refer Static Form", L"StaticForm", 187},
    {9, L"Refer Static Grid", L"StaticGrid", 189},
    {10, L"Report+Input", L"ReportInput", 183},
    {11, L"Static+Edit", L"StaticEdit", 191},
    {12, L"SubSum Grid", L"SubSumGrid", 179},
    {13, L"TreeView", L"TreeView", 177},
};

const wchar_t kSpecialText[] = L"\\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ ";

// Cuts at the last slash of either kind, then at the last dot, so "C:\t\My.Form.xml" gives
// "My.Form". Without a slash ReverseFind gives -1 and the whole path is the name; a name that
// starts with its only dot, such as ".xml", is kept whole.
CString FileTitleOf(const CString& path) {
  int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  CString name = path.Mid(slash + 1);
  int dot = name.ReverseFind(L'.');
  return dot > 0 ? name.Left(dot) : name;
}

// Keeps the trailing slash, so that a file name can be appended directly; a bare file name gives
// an empty folder.
CString FolderOf(const CString& path) {
  int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return slash >= 0 ? path.Left(slash + 1) : CString();
}

// Reads the thread's last error itself, so it must run right after the failed call, before another
// API call can replace the code.
CString LastError(LPCWSTR what, LPCWSTR path) {
  CString text;
  text.Format(L"%s: %s, %s", what, path, QzSysErrorStr(::GetLastError()).GetString());
  return text;
}

// The script text of a form: the file "tml" names in the template folder,
// else the Window's Script element.
CString ScriptTextOf(Qz_DOMElement* window, const CString& templateFolder) {
  CString tml = window->GetAttrStr(L"tml").GetString();
  // A "tml" attribute decides alone: when its file is missing or unreadable the script is empty,
  // and a Script element beside it is not looked at.
  if (!tml.IsEmpty()) {
    CString file = templateFolder + tml;
    Qz_Buffer bytes;
    if (Qz_File::IsExist(file) && Qz_File::ReadFile(file, bytes) >= 0)
      return CString(Qz_WString(bytes.GetData(), bytes.GetLength(), CP_UTF8).GetString());
    return CString();
  }
  Qz_DOMElement* script = window->GetChildElement(L"Script");
  return script ? CString(script->GetCDataText().GetString()) : CString();
}

}  // namespace

// Positions in the built-in table: Empty Form, Address Search, Grid3 Row Form, Report+Input and
// SubSum Grid.
const int kNxdWizardTemplates[5] = {0, 1, 3, 10, 12};

const NxdBuiltInTemplate* NxdBuiltInTemplates(int* count) {
  if (count) *count = (int)(sizeof(kBuiltIn) / sizeof(kBuiltIn[0]));
  return kBuiltIn;
}

const NxdBuiltInTemplate* NxdFindBuiltInTemplate(int index) {
  int count = 0;
  const NxdBuiltInTemplate* all = NxdBuiltInTemplates(&count);
  return index >= 0 && index < count ? &all[index] : nullptr;
}

int NxdReadTemplateList(LPCWSTR listPath, UINT codePage, std::vector<NxdCustomTemplate>& out) {
  out.clear();
  Qz_Buffer bytes;
  Qz_XmlDOM doc(codePage);
  // An empty file counts as unreadable here, since zero bytes read also ends with an empty list.
  if (Qz_File::ReadFile(listPath, bytes) <= 0 || !doc.LoadXML(bytes)) return 0;
  Qz_DOMElement* list = doc.FindTagRecurs(L"TemplateList");
  if (!list) return 0;
  for (int i = 0; i < list->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = list->GetChildElement(i);
    if (!e || e->GetTag().CompareNoCase(L"Template") != 0) continue;
    NxdCustomTemplate t;
    t.id = e->GetAttrStr(L"Id").GetString();
    t.path = e->GetAttrStr(L"Path").GetString();
    t.imagePath = e->GetAttrStr(L"Image_Path").GetString();
    CString item = e->GetAttrStr(L"Image_Item").GetString();
    // -1 marks an entry without an image item, which keeps it apart from a real item 0.
    t.imageItem = item.IsEmpty() ? -1 : _wtoi(item);
    out.push_back(t);
  }
  return (int)out.size();
}

BOOL NxdHasFormSpecialChar(LPCWSTR text) {
  for (LPCWSTR c = text; c && *c; ++c)
    if (wcschr(kSpecialChars, *c)) return TRUE;
  return FALSE;
}

// Replaces character for character, so the length stays the same: "Order List (1)" becomes
// "Order_List__1_". A null title gives an empty name, which NxdCheckFormNames then rejects.
CString NxdFormNameFromTitle(LPCWSTR title) {
  CString name(title ? title : L"");
  for (int i = 0; i < name.GetLength(); ++i)
    if (wcschr(kSpecialChars, name[i])) name.SetAt(i, L'_');
  return name;
}

LPCWSTR NxdCheckFormNames(LPCWSTR name, LPCWSTR formId, LPCWSTR* caption) {
  // Static because the function returns bare pointers: these two texts must outlive the call.
  static CString nameSpecial = CString(L"No special characters as a part of a form name ex) ") + kSpecialText;
  static CString idSpecial = CString(L"No special characters as a part of a form ID ex) ") + kSpecialText;
  if (caption) *caption = L"Form Properties.";
  if (!name || !*name) return L"The Form name is empty.";
  // The dot is in kSpecialChars too, so it is tested first; otherwise its own message would never
  // appear.
  if (wcschr(name, L'.')) return L"Could not use a dot ('.') as a part of a form name.";
  if (NxdHasFormSpecialChar(name)) return nameSpecial;
  if (formId && wcschr(formId, L'.')) return L"Could not use a dot ('.') as a part of a form ID.";
  if (NxdHasFormSpecialChar(formId)) return idSpecial;
  if (caption) *caption = nullptr;
  return nullptr;
}

// With Order.xml and Order_00.xml present the result is "Order_01". The search stops after 10000
// numbers, so the result is not proof of a free name; NxdWriteNewForm tests the path again before
// it writes.
CString NxdFreeFormName(LPCWSTR formFolder, LPCWSTR base) {
  CString folder(formFolder), name(base);
  for (int n = 0; Qz_File::IsExist(folder + name + L".xml") && n < 10000; ++n) name.Format(L"%s_%02d", base, n);
  return name;
}

CString NxdBuiltInTemplatePath(LPCWSTR templateFolder, const NxdBuiltInTemplate& t) {
  CString path;
  path.Format(L"%s%s.xml", templateFolder, t.file ? t.file : L"");
  return path;
}

CString NxdCustomTemplatePath(LPCWSTR templateFolder, const NxdCustomTemplate& t) {
  CString path;
  path.Format(L"%s%s.xml", templateFolder, (LPCWSTR)t.id);
  if (Qz_File::IsExist(path)) return path;
  path.Format(L"%s%s.xml", templateFolder, (LPCWSTR)FileTitleOf(t.path));
  return Qz_File::IsExist(path) ? path : CString();
}

// The empty form has no file and gives 0, so callers build it with NxdBuildEmptyForm instead. An
// existing file is used as it is, which keeps a template the developer has edited.
int NxdEnsureBuiltInTemplate(LPCWSTR templateFolder, const NxdBuiltInTemplate& t, HMODULE module) {
  if (!t.file) return 0;
  CString path = NxdBuiltInTemplatePath(templateFolder, t);
  if (Qz_File::IsExist(path)) return 1;
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(t.resource), MAKEINTRESOURCEW(23));
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const char* data = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  if (!data) return 0;
  Qz_Buffer bytes(data, (int)::SizeofResource(module, found));
  if (!Qz_Dir::MakeDir(templateFolder)) return 0;
  // A failed write still counts as success when the file is there by now, for example because
  // another running copy extracted it first.
  return QzWriteFileWhole(path, bytes, FALSE) || Qz_File::IsExist(path) ? 1 : 0;
}

void NxdBuildEmptyForm(Qz_XmlDOM& doc, UINT codePage, LPCWSTR charset, LPCWSTR formId, LPCWSTR title, BOOL workArea,
                       int width, int height) {
  // Cleared first, so a document used before brings none of its old nodes into the new form.
  doc.Clear();
  doc.SetCodePage(codePage);
  doc.AddDeclaration(L"1.0", charset);
  Qz_DOMElement* window = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"Window");
  Qz_DOMElement* form = window->AddChildElement(QZ_NODE_ELEMENT, L"Form");
  CString w, h;
  w.Format(L"%d", width);
  h.Format(L"%d", height);
  form->AddAttrStr(L"Id", formId);
  form->AddAttrStr(L"Title", title);
  form->AddAttrStr(L"WorkArea", workArea ? L"true" : L"false");
  form->AddAttrStr(L"Width", w);
  form->AddAttrStr(L"Height", h);
  form->AddChildElement(QZ_NODE_ELEMENT, L"Datasets");
}

BOOL NxdSetTemplateForm(Qz_XmlDOM& doc, LPCWSTR formId, LPCWSTR title) {
  Qz_DOMElement* form = doc.FindTagRecurs(L"Form");
  if (!form) return FALSE;
  form->AddAttrStr(L"Id", formId);
  form->AddAttrStr(L"Title", title);
  return TRUE;
}

// All refusals that need no writing come first. The script file is written before the form, so a
// saved form does not name a script that failed to be written; if the form then fails, the new
// script file stays behind.
int NxdWriteNewForm(Qz_XmlDOM& doc, const NxdNewFormTarget& target, CString* error) {
  CString dummy;
  CString& why = error ? *error : dummy;
  Qz_DOMElement* window = doc.FindTagRecurs(L"Window");
  if (!window) {
    why = L"The form holds no Window element.";
    return 0;
  }
  if (Qz_File::IsExist(target.formPath)) {
    why = L"The file with the same name already exists: " + target.formPath;
    return 0;
  }
  // Must be read before the branches below, which clear the "tml" attribute or remove the Script
  // element it comes from.
  CString script = ScriptTextOf(window, target.templateFolder);
  if (target.embedScript) {
    // Drops "tml" along with the Window's other attributes, so that the form no longer points to
    // an outside script.
    window->ClearAttrList();
    Qz_DOMElement* element = window->GetChildElement(L"Script");
    if (!element) element = window->AddChildElement(QZ_NODE_ELEMENT, L"Script");
    if (!script.IsEmpty()) element->SetCData(script);
  } else {
    CString scriptPath = target.scriptFolder + target.scriptName;
    // A script file already there is kept and the form just refers to it; the template's script
    // text is then not used.
    if (!Qz_File::IsExist(scriptPath)) {
      Qz_Buffer bytes;
      Qz_WString text(script);
      // The first call only measures the encoded length and the second fills the buffer. An empty
      // script gives length 0 and so an empty file.
      int length = ::WideCharToMultiByte(target.codePage ? target.codePage : CP_ACP, 0, text.GetString(),
                                         text.GetLength(), nullptr, 0, nullptr, nullptr);
      std::string encoded(length > 0 ? length : 0, '\0');
      if (length > 0)
        ::WideCharToMultiByte(target.codePage ? target.codePage : CP_ACP, 0, text.GetString(), text.GetLength(),
                              &encoded[0], length, nullptr, nullptr);
      bytes = Qz_Buffer(encoded.data(), (int)encoded.size());
      if (!Qz_Dir::MakeDir(target.scriptFolder) || !QzWriteFileWhole(scriptPath, bytes, FALSE)) {
        why = LastError(L"Cannot write the script file", scriptPath);
        return 0;
      }
    }
    window->AddAttrStr(L"tml", target.scriptName);
    // The script now lives in its own file, so an embedded copy is removed to leave one source for
    // it.
    if (Qz_DOMElement* element = window->GetChildElement(L"Script")) window->RemoveChild(element);
  }
  doc.SetCharSet(target.codePage, target.charset.IsEmpty() ? nullptr : (LPCWSTR)target.charset, 1);
  Qz_Buffer bytes;
  if (!doc.SaveXML(bytes, 1, target.codePage)) {
    why = L"The form could not be serialised.";
    return 0;
  }
  if (!Qz_Dir::MakeDir(FolderOf(target.formPath)) || !QzWriteFileWhole(target.formPath, bytes, FALSE)) {
    why = LastError(L"Cannot write the form file", target.formPath);
    return 0;
  }
  return 1;
}

const NxdFileNewItem* NxdFileNewItems(int* count) {
  static const NxdFileNewItem items[] = {
      {0, L"Application Group", 0}, {0, L"Form", 1},          {0, L"Project", 51},
      {0, L"JsScript", 7},          {1, L"Data Group", 18},   {1, L"Protocols", 13},
      {2, L"Global Dataset", 4},    {2, L"Global Variable", 9}, {2, L"Image Resource", 12},
      {2, L"Menu item", 23},        {2, L"Style", 22},        {2, L"MDI Info.", 24},
      {2, L"Frame", 30},
  };
  if (count) *count = (int)(sizeof(items) / sizeof(items[0]));
  return items;
}

int NxdFileNewCode(int page, int code, BOOL hasFormGroup, LPCWSTR projectName,
                   int (*ask)(void* context, LPCWSTR question), void* context) {
  // Only a Form in a project without a form group needs the question; other choices return their
  // code unchanged. Without an ask callback the answer counts as No.
  if (page != 0 || code != 1 || hasFormGroup) return code;
  CString question;
  question.Format(L"Project - \"%s\" does not have a proper AppGroup that can add Form\n"
                  L"Would you like to Create a new AppGroup? ",
                  projectName ? projectName : L"");
  return ask && ask(context, question) == IDYES ? 0 : -1;
}
