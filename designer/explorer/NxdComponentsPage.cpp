// The Components page's rows and writing (see NxdComponentsPage.h).
#include "NxdComponentsPage.h"

#include <qz/QzXml.h>

#include "NxdComponentAdd.h"

namespace {

CString Attr(const Qz_DOMElement* e, const wchar_t* name) { return e->GetAttrItemNN(name).GetString(); }

// "true" and any non-zero number are ticked.
BOOL Flag(const CString& text) { return text.CompareNoCase(L"true") == 0 || _wtoi(text) != 0; }

// Looks among the document's root elements and passes a null document on as a null result, so
// callers need one test for both cases.
Qz_DOMElement* ConnectGroup(const Qz_XmlDOM* doc) {
  return doc ? doc->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
}

// The caller decides the kind, because it selects the attribute that fills name: Progid for an
// ActiveX control, Name otherwise. The use and builtIn flags stay FALSE here and are the caller's
// to set.
NxdComponentRow RowOf(const Qz_DOMElement* c, BOOL activeX) {
  NxdComponentRow row;
  row.activeX = activeX;
  row.id = Attr(c, L"Id");
  row.name = Attr(c, activeX ? L"Progid" : L"Name");
  if (!activeX) row.module = Attr(c, L"Module");
  row.version = Attr(c, L"Version");
  row.image = Attr(c, L"Image");
  row.title = Attr(c, L"Title");
  row.width = Attr(c, L"Width");
  row.height = Attr(c, L"Height");
  row.style = Attr(c, L"Style");
  if (activeX) {
    row.usePersistdata = Flag(Attr(c, L"UsePersistdata"));
    row.nowindow = Flag(Attr(c, L"Nowindow"));
  }
  return row;
}

}  // namespace

// The rows go through AddRow, which keeps the builtIn flag of a row already present. The mark set
// here therefore takes hold only on rows this call appends, so the template belongs in the model
// before any project is shown.
void NxdComponentsModel::FillTemplate(const Qz_XmlDOM& tmpl) {
  const wchar_t* sections[] = {L"Container", L"ActiveX"};
  for (int s = 0; s < 2; ++s) {
    const Qz_DOMElement* section = tmpl.GetRootList().FindTagRecurs(sections[s]);
    for (int i = 0; section && section->GetChildElement(i); ++i) {
      const Qz_DOMElement* c = section->GetChildElement(i);
      if (_wcsicmp(c->GetTag().GetString(), L"Component") != 0) continue;
      NxdComponentRow row = RowOf(c, s == 1);
      row.builtIn = TRUE;
      AddRow(row);
    }
  }
}

void NxdComponentsModel::ClearUse() {
  for (NxdComponentRow& r : m_rows) r.use = FALSE;
}

// TRUE means only that there was a document. Without a ConnectGroup, or without a Container in it,
// url keeps the caller's value, and ticks from the project shown before are gone in every case.
BOOL NxdComponentsModel::ShowProject(const Qz_XmlDOM* doc, CString& url) {
  ClearUse();
  if (!doc) return FALSE;
  const Qz_DOMElement* root = ConnectGroup(doc);
  if (!root) return TRUE;
  const Qz_DOMElement* container = root->GetChildElement(L"Container");
  const Qz_DOMElement* activeX = root->GetChildElement(L"ActiveX");
  if (container) url = Attr(container, L"Url");
  // Each row's style list is refilled from the project's templates, which
  // empties the style shown; the project's own components set theirs.
  if (doc->GetRootList().FindTagRecurs(L"GlobalStyle"))
    for (NxdComponentRow& r : m_rows) r.style.Empty();
  for (const Qz_DOMElement* section : {container, activeX}) {
    for (int i = 0; section && section->GetChildElement(i); ++i) {
      const Qz_DOMElement* c = section->GetChildElement(i);
      // A component without a Name is an ActiveX control named by its Progid.
      NxdComponentRow row = RowOf(c, Attr(c, L"Name").IsEmpty());
      // Stored numbers from 10000 up become grid numbers behind the designer's own images: with an
      // image count of 50, 10002 turns into 52. Apply does the reverse, so the two must change
      // together. An empty image stays empty, which lets AddRow keep the image the row had.
      int number = _wtoi(row.image);
      if (number >= 10000) number = m_nImageCount + number - 10000;
      if (!row.image.IsEmpty()) row.image.Format(L"%d", number);
      row.use = TRUE;
      // The tick is set through the returned index because AddRow restores the old use flag when
      // it merges into an existing row; row.use alone would reach appended rows only.
      m_rows[AddRow(row)].use = TRUE;
    }
  }
  return TRUE;
}

// Both ID and name must match, so one ID under two names gives two rows. A merge keeps the row's
// position, and the returned index holds until DeleteRow moves the rows behind it.
int NxdComponentsModel::AddRow(const NxdComponentRow& row) {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    NxdComponentRow& r = m_rows[i];
    if (r.id.CompareNoCase(row.id) != 0 || r.name.CompareNoCase(row.name) != 0) continue;
    // The row takes every value the project (or Add New) gives, so that an
    // apply writes back the project's own module, image and flags rather
    // than those of the row's first source.
    NxdComponentRow before = r;
    r = row;
    // These two flags describe the list and not the source of the values, so they survive the
    // overwrite. Image and module fall back to the former value when the new one is empty; the
    // other texts are replaced even by empty ones.
    r.builtIn = before.builtIn;
    r.use = before.use;
    if (r.image.IsEmpty()) r.image = before.image;
    if (r.module.IsEmpty()) r.module = before.module;
    return (int)i;
  }
  m_rows.push_back(row);
  return (int)m_rows.size() - 1;
}

// A result whose ID and name match an existing row updates that row, which stays built-in if it
// was. The image is taken as a grid number, without the 10000 conversion ShowProject does.
int NxdComponentsModel::AddNew(const NxdComponentAddResult& result) {
  NxdComponentRow row;
  row.id = result.id;
  row.activeX = result.activeX;
  row.name = result.activeX ? result.progId : result.name;
  if (!result.activeX) row.module = result.module;
  row.version = result.version;
  row.image.Format(L"%d", result.image);
  row.title = result.title;
  row.width = result.width;
  row.height = result.height;
  row.usePersistdata = result.activeX && result.usePersistdata;
  row.nowindow = result.activeX && result.nowindow;
  int at = AddRow(row);
  m_rows[at].use = TRUE;
  return at;
}

BOOL NxdComponentsModel::DeleteRow(int row) {
  if (row < 0 || row >= (int)m_rows.size() || m_rows[row].builtIn) return FALSE;
  m_rows.erase(m_rows.begin() + row);
  return TRUE;
}

// The sections are rebuilt from the ticked rows, so a component that is not ticked disappears from
// the document. The return value is 1 even when rows were left out; only messages tells of those.
// The document is changed in memory and not saved here.
int NxdComponentsModel::Apply(Qz_XmlDOM* doc, const CString& url, std::vector<CString>& messages) const {
  if (!doc) return 0;
  Qz_DOMElement* root = ConnectGroup(doc);
  if (!root) return 1;  // nothing to register the components in
  Qz_DOMElement* container = root->GetChildElement(L"Container");
  if (container)
    container->ClearChildList();
  else
    container = root->AddChildElement(QZ_NODE_ELEMENT, L"Container");
  container->SetType(QZ_NODE_ELEMENT);
  Qz_DOMElement* activeX = root->GetChildElement(L"ActiveX");
  // Only the children go: an existing ActiveX section keeps its attributes, while the Container's
  // are cleared and written anew.
  if (activeX) activeX->ClearChildList();
  container->ClearAttrList();
  container->AddAttrStr(L"Version", L"1000");
  container->AddAttrStr(L"Url", url);
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const NxdComponentRow& r = m_rows[i];
    if (!r.use) continue;
    CString line;
    if (r.id.IsEmpty() || r.name.IsEmpty()) {
      // The number reported is the row's zero-based index, so the first row appears as 0.
      line.Format(r.id.IsEmpty() ? L"%d'th Component ID is empty, and will be not saved."
                                 : L"%d'th Component Name is empty, and will be not saved.",
                  (int)i);
      messages.push_back(line);
      continue;
    }
    Qz_DOMElement c(QZ_NODE_EMPTY, L"Component");
    c.AddAttrStr(L"Id", r.id);
    c.AddAttrStr(r.activeX ? L"Progid" : L"Name", r.name);
    if (!r.module.IsEmpty()) c.AddAttrStr(L"Module", r.module);
    if (r.activeX && r.usePersistdata) c.AddAttrStr(L"UsePersistdata", L"true");
    if (r.activeX && r.nowindow) c.AddAttrStr(L"Nowindow", L"true");
    c.AddAttrStr(L"Version", r.version);
    CString image = L"23";
    if (!r.image.IsEmpty()) {
      int number = _wtoi(r.image);
      // Reverses ShowProject's conversion: with an image count of 50, 49 is stored unchanged and
      // 52 becomes 10002.
      if (number > m_nImageCount - 1) number = number + 10000 - m_nImageCount;
      image.Format(L"%d", number);
    }
    c.AddAttrStr(L"Image", image);
    c.AddAttrStr(L"Title", r.title);
    const struct {
      const wchar_t* name;
      const CString* value;
    } optional[] = {{L"Width", &r.width}, {L"Height", &r.height}, {L"Style", &r.style}};
    // Width, Height and Style are left out when empty, whereas Version and Title are written even
    // without a value.
    for (const auto& o : optional)
      if (!o.value->IsEmpty()) c.AddAttrStr(o.name, *o.value);
    if (!r.activeX) {
      container->AddChildElement(c);
      continue;
    }
    // The section is made at the first ticked control that needs it, so a project without ActiveX
    // controls does not gain an empty one.
    if (!activeX) {
      activeX = root->AddChildElement(QZ_NODE_ELEMENT, L"ActiveX");
      activeX->AddAttrStr(L"Version", L"1000");
    }
    activeX->SetType(QZ_NODE_ELEMENT);
    activeX->AddChildElement(c);
  }
  return 1;
}

// Matches by ID alone, ignoring case, and takes out at most the first match in each section. The
// model's rows are not touched, so a row still ticked would be written again by the next Apply.
void NxdComponentsModel::RemoveFromProject(Qz_XmlDOM* doc, const CString& id) {
  Qz_DOMElement* root = ConnectGroup(doc);
  if (!root) return;
  for (const wchar_t* name : {L"Container", L"ActiveX"}) {
    Qz_DOMElement* section = root->GetChildElement(name);
    for (int i = 0; section && section->GetChildElement(i); ++i) {
      if (Attr(section->GetChildElement(i), L"Id").CompareNoCase(id) != 0) continue;
      section->RemoveChild(section->GetChildElement(i));
      break;
    }
  }
  Qz_DOMElement* activeX = root->GetChildElement(L"ActiveX");
  if (activeX && activeX->GetChildElementCount() == 0) root->RemoveChild(activeX);
}

// Takes direct children with the tag "style" in any letter case and skips those without an Id. No
// document or no GlobalStyle gives an empty list.
std::vector<CString> NxdStyleIds(const Qz_XmlDOM* doc) {
  std::vector<CString> ids;
  const Qz_DOMElement* styles = doc ? doc->GetRootList().FindTagRecurs(L"GlobalStyle") : nullptr;
  for (int i = 0; styles && styles->GetChildElement(i); ++i) {
    const Qz_DOMElement* s = styles->GetChildElement(i);
    CString id = Attr(s, L"Id");
    if (_wcsicmp(s->GetTag().GetString(), L"style") == 0 && !id.IsEmpty()) ids.push_back(id);
  }
  return ids;
}
