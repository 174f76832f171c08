// The project's component templates and their file.
#include "NxdCompTemplateList.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include "NxdXmlText.h"

namespace {

// Keeps a project's component templates in memory and moves them to and from an XML file named
// after the project. Loading checks the whole file first and then passes each entry through
// AddTemplate, so defaults and duplicates are treated alike for loaded and newly made templates.
// Saving writes the list back with the same tags and attributes. The list owns its templates, and
// each template owns its copy of the contents element. Title and category together identify a
// template, without regard to case.
const wchar_t kTemplateListRoot[] = L"UserComponentTemplateList";

// Stands in until a real lookup is set, so m_pfnImage can be called without a null check; -1 leads
// AddTemplate to its default image.
int NoRegisteredImage(LPCWSTR) { return -1; }

// The project name becomes part of a file name, so separators, wildcards, control characters and
// any ".." are refused; "a..b" fails as well.
bool IsPlainFileName(const CString& name) {
  if (name.IsEmpty() || name == L"." || name == L"..") return false;
  if (name.FindOneOf(L"\\/:*?\"<>|") >= 0 || name.Find(L"..") >= 0) return false;
  for (int i = 0; i < name.GetLength(); ++i)
    if (name[i] < 32) return false;
  return true;
}

// The document parser keeps what it read of a cut file; a file of templates
// counts as read only when its text is whole XML.
bool IsWholeXml(const Qz_Buffer& bytes, UINT cp) {
  int bom = NxdByteOrderMark(bytes.GetData(), (size_t)bytes.GetLength());
  Qz_WString text = DecodeTextBytes(bytes, bom ? 0 : qz_resolvecodepage(cp));
  NxdXmlText check;
  return check.Parse(std::wstring(text.GetString(), text.GetLength())) != 0;
}

// The file's first element is the template list itself.
bool HasTemplateListRoot(const Qz_XmlDOM& doc) {
  const Qz_DOMElemList& nodes = doc.GetRootList();
  for (int i = 0; i < nodes.Count(); ++i) {
    const Qz_DOMElement* node = nodes.GetItem(i);
    const int type = node->GetType();
    // Declarations and comments before the root are passed over; the first node of an element kind
    // decides.
    if (type == QZ_NODE_ELEMENT || type == QZ_NODE_EMPTY || type == QZ_NODE_TEXTONLY || type == QZ_NODE_CDATAONLY)
      return node->GetTag().CompareNoCase(kTemplateListRoot) == 0;
  }
  return false;
}

}  // namespace

ComponentTemplate::ComponentTemplate() : contents(nullptr) {}

ComponentTemplate::~ComponentTemplate() { delete contents; }

Qz_NxdCompTemplateList::Qz_NxdCompTemplateList() : m_pfnImage(NoRegisteredImage) {}

Qz_NxdCompTemplateList::~Qz_NxdCompTemplateList() {
  RemoveAll();
  m_categories.clear();
}

// An empty category matches every category, and the first hit wins. A null title is compared as an
// empty one.
int Qz_NxdCompTemplateList::FindIndex(LPCWSTR title, LPCWSTR category) const {
  bool anyCategory = !category || !*category;
  for (int i = 0; i < GetCount(); ++i) {
    const ComponentTemplate* t = m_items[i];
    if (t->title.CompareNoCase(title ? title : L"") == 0 && (anyCategory || t->category.CompareNoCase(category) == 0))
      return i;
  }
  return -1;
}

ComponentTemplate* Qz_NxdCompTemplateList::Find(LPCWSTR title, LPCWSTR category) const {
  return GetAt(FindIndex(title, category));
}

int Qz_NxdCompTemplateList::AddTemplate(LPCWSTR category, LPCWSTR title, LPCWSTR component, LPCWSTR image,
                                        LPCWSTR imageId, const NxdPropertyList& properties,
                                        const Qz_DOMElement* contents) {
  int found = FindIndex(title, category);
  // An existing template is kept unchanged and the new data is dropped, so the first of two equal
  // entries in a file counts. Without a category the title alone decides: adding "A" finds an "A"
  // filed under "forms".
  if (found >= 0) return found;
  ComponentTemplate* t = new ComponentTemplate;
  t->category = category && *category ? category : L"common";
  bool known = false;
  for (const CString& c : m_categories) known = known || c.CompareNoCase(t->category) == 0;
  if (!known) m_categories.push_back(t->category);
  t->title = title ? title : L"";
  t->component = component ? component : L"";
  t->image = image ? image : L"";
  t->imageId = imageId ? imageId : L"";
  // An image is looked up only when neither kind was given: index 7 becomes "7", a negative one
  // "23".
  if (t->image.IsEmpty() && t->imageId.IsEmpty()) {
    int index = m_pfnImage(t->component);
    if (index >= 0) t->imageId.Format(L"%d", index);
    else t->imageId = L"23";
  }
  t->properties.insert(t->properties.end(), properties.begin(), properties.end());
  // Copied, because the caller's element may belong to a document that ends sooner, as in
  // LoadProjectTemplates.
  if (contents) t->contents = new Qz_DOMElement(*contents);
  m_items.push_back(t);
  return GetCount() - 1;
}

// An index out of range removes nothing; the result is the number of templates left. Categories
// stay, even when their last template goes.
int Qz_NxdCompTemplateList::RemoveAt(int i) {
  if (i >= 0 && i < GetCount()) {
    delete m_items[i];
    m_items.erase(m_items.begin() + i);
  }
  return GetCount();
}

void Qz_NxdCompTemplateList::RemoveAll() {
  for (ComponentTemplate* t : m_items) delete t;
  m_items.clear();
}

CString Qz_NxdCompTemplateList::GetTemplatePath(LPCWSTR projectName) {
  CString name(projectName ? projectName : L"");
  // The empty path is the sign of an unusable name; loading and saving both turn it into -1.
  if (!IsPlainFileName(name)) return CString();
  return NxdProgramFile(name + L"_ct.xml");
}

int Qz_NxdCompTemplateList::LoadProjectTemplates(LPCWSTR projectName) {
  m_categories.clear();
  CString path = GetTemplatePath(projectName);
  if (path.IsEmpty()) return -1;
  Qz_Buffer bytes;
  // An empty file counts as unreadable too.
  if (Qz_File::ReadFile(path, bytes) <= 0) return -1;
  Qz_XmlDOM doc(GetShellServices()->GetDefaultCodePage());
  // All checks come before the first AddTemplate, so a damaged or foreign file adds no templates.
  if (!doc.LoadXML(bytes) || !IsWholeXml(bytes, doc.GetCodePage()) || !HasTemplateListRoot(doc)) return -1;
  // Takes the nth template tag at each turn until there is none.
  for (int n = 0;; ++n) {
    const Qz_DOMElement* e = doc.FindTagRecurs(L"template", n);
    if (!e) break;
    if (e->GetAttrCount() == 0 || e->GetChildElementCount() == 0) continue;
    NxdPropertyList props;
    if (const Qz_DOMElement* p = e->GetChildElement(L"props")) {
      for (int i = 0; i < p->GetAttrCount(); ++i) {
        const Qz_NamedStr* a = const_cast<Qz_DOMElement*>(p)->GetAttrItem(i);
        props.emplace_back(CString(a->GetName().GetString()), CString(a->GetValue().GetString()));
      }
    }
    AddTemplate(e->GetAttrStr(L"category"), e->GetAttrStr(L"Title"), e->GetAttrStr(L"Component"),
                e->GetAttrStr(L"Image"), e->GetAttrStr(L"ImageID"), props, e->GetChildElement(L"Contents"));
  }
  return GetCount();
}

int Qz_NxdCompTemplateList::SaveProjectTemplates(LPCWSTR projectName, UINT codePage) const {
  CString path = GetTemplatePath(projectName);
  if (path.IsEmpty()) return -1;
  Qz_XmlDOM doc(codePage);
  doc.AddDeclaration(L"1.0", qz_findcharset(codePage));
  Qz_DOMElement* root = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, kTemplateListRoot);
  if (!root) return -1;
  for (const ComponentTemplate* t : m_items) {
    Qz_DOMElement* e = root->AddChildElement(QZ_NODE_ELEMENT, L"template");
    e->AddAttrStr(L"category", t->category);
    e->AddAttrStr(L"Title", t->title);
    e->AddAttrStr(L"Component", t->component);
    e->AddAttrStr(L"Image", t->image);
    e->AddAttrStr(L"ImageID", t->imageId);
    // Written even without properties: loading skips a template that has no child element, so this
    // keeps a bare one from being lost.
    Qz_DOMElement* props = e->AddChildElement(QZ_NODE_EMPTY, L"props");
    for (const auto& p : t->properties) props->AddAttrStr(p.first, p.second);
    if (t->contents) e->AddChildElement(*t->contents);
  }
  Qz_Buffer bytes;
  // Both a failed conversion and a failed write end here, with a message to the user and -1.
  if (!doc.SaveXML(bytes, 1, codePage) || Qz_File::WriteFile(path, bytes) < 0) {
    CString line;
    line.Format(L"File save error : %s, %s", (LPCWSTR)path, (LPCWSTR)CString(QzSysErrorStr(GetLastError()).GetString()));
    GetShellServices()->PrintMessage(line);
    return -1;
  }
  return GetCount();
}
