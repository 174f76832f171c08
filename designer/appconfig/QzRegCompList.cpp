/*
 * Builds the list of component types from the Start XML and answers lookups by ID, name or command
 * id. Each element is read into a new entry, which joins the list only when it is complete and its
 * Id is free. An entry's index gives its command id, so reading order matters, and a refused
 * element leaves no gap. The standard image count must be set before loading because image numbers
 * are converted while reading.
 */
#include "QzRegCompList.h"

#include <qz/QzXml.h>

#include "NxdShellServices.h"

namespace {

const wchar_t kActiveXModule[] = L"QzAxCommon320";

// The attribute's pair, or null when the element does not have it.
const Qz_NamedStr* FindAttr(const Qz_DOMElement& elem, const wchar_t* name) {
  const Qz_NamedStr& pair = elem.GetSafeAttrItem(name);
  // An empty name marks the pair as absent. An attribute that is present with an empty value is
  // still found.
  return pair.GetName().IsEmpty() ? nullptr : &pair;
}

// A flag written as "true" by the project manager, or a number.
int FlagValue(const Qz_NamedStr* attr) {
  if (!attr) return 0;
  // "true" in any case has to be caught before the conversion to a number.
  if (attr->GetValue().CompareNoCase(L"true") == 0) return 1;
  return attr->GetValue().ToInteger();
}

void ReportMissing(const wchar_t* label, const wchar_t* id) {
  CString text;
  text.Format(L"[83BF0501] Attribute [%s] is not found in the component '%s''s define.", label, id);
  GetShellServices()->ShowWarning(text);
}

}  // namespace

Qz_RegCompList::Qz_RegCompList() : m_nStandardImages(0) {}

Qz_RegCompList::~Qz_RegCompList() { RemoveAll(); }

void Qz_RegCompList::RemoveAll() {
  // The base list is only given pointers, so the entries are deleted before it is emptied.
  // Pointers from earlier lookups are invalid afterwards.
  for (int i = 0; i < GetCount(); ++i) delete GetEntry(i);
  Qz_PtrList::RemoveAll();
}

int Qz_RegCompList::LoadFromXml(const Qz_DOMElement* elem, LPCWSTR startXmlPath, int activeX) {
  if (!elem) return 1;
  // A refused child neither stops the loop nor changes the answer; the elements behind it are
  // still read.
  for (int i = 0; i < elem->GetChildElementCount(); ++i) AddFromXml(elem->GetChildElement(i), startXmlPath, activeX);
  return 1;
}

int Qz_RegCompList::LoadFromStartXml(const Qz_XmlDOM& doc, LPCWSTR startXmlPath) {
  // Containers come first, so a control whose Id a platform component already has is refused.
  // Entries already in the list are kept and are part of the count answered.
  LoadFromXml(doc.GetRootList().FindTagRecurs(L"Container"), startXmlPath, 0);
  LoadFromXml(doc.GetRootList().FindTagRecurs(L"ActiveX"), startXmlPath, 1);
  return GetCount();
}

int Qz_RegCompList::AddFromXml(const Qz_DOMElement* elem, LPCWSTR /*startXmlPath*/, int activeX) {
  if (!elem) return -1;
  if (elem->GetTag().CompareNoCase(L"Component") != 0) {
    GetShellServices()->PrintMessage(L"Invaild Tag in Start Xml.");
    return -1;
  }
  // Until Add succeeds the entry belongs to this method, so both failure paths delete it; after
  // that the list owns it.
  Qz_RegComp* entry = new Qz_RegComp;
  if (!ReadEntry(*elem, activeX, *entry)) {
    delete entry;
    return -1;
  }
  int index = Add(entry);
  if (index < 0) delete entry;
  return index;
}

// Fills an entry from its element; 0 when the element is refused (the
// reason already reported, except for a taken Id).
int Qz_RegCompList::ReadEntry(const Qz_DOMElement& elem, int activeX, Qz_RegComp& entry) const {
  entry.activeX = activeX != 0;
  const Qz_NamedStr* width = FindAttr(elem, L"Width");
  const Qz_NamedStr* height = FindAttr(elem, L"Height");
  if (width) entry.width = width->GetValue().ToInteger();
  if (height) entry.height = height->GetValue().ToInteger();

  const Qz_NamedStr* id = FindAttr(elem, L"Id");
  if (!id) {
    ReportMissing(L"id", L"?");
    return 0;
  }
  entry.id = id->GetValue();
  // The template is searched by Id, so the default size can only be filled in once the Id is
  // known.
  if (!width || !height) FillDefaultSize(entry.id, width != nullptr, height != nullptr, &entry);
  if (FindById(entry.id)) return 0;

  const wchar_t* nameLabel = activeX ? L"Progid" : L"Name";
  const Qz_NamedStr* name = FindAttr(elem, nameLabel);
  if (!name) {
    ReportMissing(nameLabel, entry.id);
    return 0;
  }
  entry.name = name->GetValue();
  // A control gets the fixed module whatever its element says. A platform component without a
  // "Module" takes its name instead.
  entry.module = activeX ? Qz_WString(kActiveXModule) : elem.GetAttrStr(L"Module");
  if (entry.module.IsEmpty()) entry.module = entry.name;
  if (activeX) {
    entry.usePersistdata = FlagValue(FindAttr(elem, L"UsePersistdata"));
    entry.nowindow = FlagValue(FindAttr(elem, L"Nowindow"));
  }
  entry.style = elem.GetAttrStr(L"Style");

  const Qz_NamedStr* title = FindAttr(elem, L"Title");
  if (!title) {
    ReportMissing(L"title", entry.id);
    return 0;
  }
  entry.title = title->GetValue();

  const Qz_NamedStr* image = FindAttr(elem, L"Image");
  if (image) {
    int v = image->GetValue().ToInteger();
    // User images follow the standard ones in memory. With 40 standard images, a stored 10003
    // becomes 43, while a stored 12 stays 12.
    entry.image = v < NXD_COMPONENT_USER_IMAGE_BASE ? v : m_nStandardImages + (v - NXD_COMPONENT_USER_IMAGE_BASE);
  }
  return 1;
}

void Qz_RegCompList::FillDefaultSize(LPCWSTR id, int hasWidth, int hasHeight, Qz_RegComp* entry) const {
  const Qz_XmlDOM* tmpl = GetShellServices()->GetStartXmlTemplate();
  if (!tmpl || !entry || !id) return;
  const Qz_DOMElement* section = tmpl->GetRootList().FindTagRecurs(L"Container");
  if (!section) section = tmpl->GetRootList().FindTagRecurs(L"ActiveX");
  if (!section) return;
  for (int i = 0; i < section->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = section->GetChildElement(i);
    if (e->GetAttrItemNN(L"Id").CompareNoCase(id) != 0) continue;
    const Qz_NamedStr* width = FindAttr(*e, L"Width");
    const Qz_NamedStr* height = FindAttr(*e, L"Height");
    // A dimension the component's own element gave is kept; only the missing one is taken from the
    // template.
    if (!hasWidth && width) entry->width = width->GetValue().ToInteger();
    if (!hasHeight && height) entry->height = height->GetValue().ToInteger();
    // The first entry with this Id ends the search, even if it has no size to offer.
    return;
  }
}

Qz_RegComp* Qz_RegCompList::FindById(LPCWSTR id) const {
  if (!id) return nullptr;
  for (int i = 0; i < GetCount(); ++i)
    if (GetEntry(i)->id.CompareNoCase(id) == 0) return GetEntry(i);
  return nullptr;
}

Qz_RegComp* Qz_RegCompList::FindByName(LPCWSTR name) const {
  if (!name) return nullptr;
  for (int i = 0; i < GetCount(); ++i)
    if (GetEntry(i)->name.CompareNoCase(name) == 0) return GetEntry(i);
  return nullptr;
}

int Qz_RegCompList::GetImageByName(LPCWSTR name) const {
  const Qz_RegComp* entry = FindByName(name);
  // The answer -1 means that no entry was found, since 0 can be an image number.
  return entry ? entry->image : -1;
}

Qz_RegComp* Qz_RegCompList::GetByCommand(UINT cmd) const {
  // The range is tested before the subtraction because the command is unsigned and a smaller one
  // would wrap around. Command 55003 gives entry 2.
  if (cmd < NXD_COMPONENT_CMD_FIRST || cmd > NXD_COMPONENT_CMD_LAST) return nullptr;
  return GetEntry((int)(cmd - NXD_COMPONENT_CMD_FIRST));
}

int Qz_RegCompList::GetIdByCommand(UINT cmd, CString& id) const {
  const Qz_RegComp* entry = GetByCommand(cmd);
  // id is set in both cases, so a caller's old text does not survive a failed lookup.
  id = entry ? (const wchar_t*)entry->id : L"";
  return entry != nullptr;
}

int Qz_RegCompList::GetImageByCommand(UINT cmd) const {
  const Qz_RegComp* entry = GetByCommand(cmd);
  return entry ? entry->image : -1;
}
