/*
 * Reading a layout goes by way of a second document: the wanted parts are copied under a new root,
 * that document is saved to bytes, and the stream loader turns the bytes into variables and
 * datasets. Variable files go through a Qz_Dataset instead, so its own XML writer and reader do
 * the work. The functions keep no state between calls and report failure as 0.
 */
#include "NxdServiceParams.h"

#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <vector>

namespace {

bool SameNoCase(const Qz_WString& a, const wchar_t* b) { return a.CompareNoCase(b) == 0; }

// An attribute's value, its name matched without case.
Qz_WString AttrNoCase(const Qz_DOMElement& e, const wchar_t* name) {
  const Qz_NamedStrList* attrs = e.GetAttrList();
  for (int i = 0; attrs && i < attrs->Count(); ++i)
    if (SameNoCase(attrs->GetItem(i)->GetName(), name)) return attrs->GetItem(i)->GetValue();
  return Qz_WString();
}

// Depth first: an element is tested before its children, and its whole subtree before its next
// sibling. The answer points into the searched document, which has to outlive it. A null list
// counts as empty.
const Qz_DOMElement* FindNoCase(const Qz_DOMElemList* list, const wchar_t* tag) {
  for (int i = 0; list && i < list->Count(); ++i) {
    const Qz_DOMElement* e = list->GetItem(i);
    if (e->GetType() == QZ_NODE_PI) continue;
    if (SameNoCase(e->GetTag(), tag)) return e;
    if (const Qz_DOMElement* deeper = FindNoCase(e->GetChildList(), tag)) return deeper;
  }
  return nullptr;
}

// Goes on below a match too, so a matching element nested in another is collected after its
// parent. The pointers stay owned by the document.
void CollectNoCase(const Qz_DOMElemList* list, const wchar_t* tag, std::vector<const Qz_DOMElement*>& out) {
  for (int i = 0; list && i < list->Count(); ++i) {
    const Qz_DOMElement* e = list->GetItem(i);
    if (e->GetType() == QZ_NODE_PI) continue;
    if (SameNoCase(e->GetTag(), tag)) out.push_back(e);
    CollectNoCase(e->GetChildList(), tag, out);
  }
}

// A column's index, its id matched without case; -1 without it.
int ColumnNoCase(const Qz_Dataset& ds, const wchar_t* id) {
  for (int i = 0; i < ds.GetColCount(); ++i)
    if (const Qz_ColInfo* c = ds.GetColInfo(i))
      if (SameNoCase(c->GetId(), id)) return i;
  return -1;
}

}  // namespace

int NxdReadServiceLayout(const wchar_t* layout, UINT cp, Qz_VariableList& vars, Qz_DatasetList& datasets) {
  Qz_XmlDOM source(cp);
  if (!layout || !*layout || !source.LoadXML(layout)) return 0;
  Qz_XmlDOM request(cp);
  request.AddDeclaration(L"1.0", qz_findcharset(cp));
  Qz_DOMElement* root = request.GetRootList().AddElement(QZ_NODE_ELEMENT, L"root");
  const Qz_DOMElement* members = FindNoCase(&source.GetRootList(), L"member_var");
  if (members && members->GetChildElementCount() > 0) {
    Qz_DOMElement* params = root->AddChildElement(QZ_NODE_ELEMENT, L"params");
    for (int i = 0; i < members->GetChildElementCount(); ++i) {
      const Qz_DOMElement* m = members->GetChildElement(i);
      if (SameNoCase(AttrNoCase(*m, L"Type"), L"Sql")) continue;
      // The layout is read through const pointers, so the renaming is done on a copy.
      Qz_DOMElement copy(*m);
      copy.SetTag(L"param");
      params->AddChildElement(copy);
    }
  }
  std::vector<const Qz_DOMElement*> sets;
  CollectNoCase(&source.GetRootList(), L"Dataset", sets);
  for (const Qz_DOMElement* d : sets)
    if (SameNoCase(AttrNoCase(*d, L"io"), L"input")) root->AddChildElement(*d);
  Qz_Buffer bytes;
  if (request.SaveXML(bytes, 0, cp) <= 0) return 0;
  UINT streamCp = cp;
  const int read = QzXmlStreamLoad(bytes, &vars, &datasets, &streamCp);
  // A negative answer of the loader becomes 0, so the caller sees a plain count.
  return read < 0 ? 0 : read;
}

int NxdSaveVariableFile(const wchar_t* path, const Qz_VariableList& vars, UINT cp) {
  if (!path || !*path) return 0;
  Qz_Dataset ds;
  ds.SetId(L"variables");
  for (const wchar_t* column : {L"NAME", L"TYPE", L"VALUE"}) ds.AddColumn(column, 1, 255);
  for (int i = 0; i < vars.Count(); ++i) {
    const Qz_Variant* v = vars.GetItem(i);
    const int row = ds.AppendRow();
    ds.SetColumn(row, L"NAME", vars.Id(i).GetString());
    // A variable without a value still gets its row, with empty type and value.
    ds.SetColumn(row, L"TYPE", v ? v->GetTypeString() : L"");
    ds.SetColumn(row, L"VALUE", v ? v->ToString().GetString() : L"");
  }
  Qz_WString text;
  if (ds.SaveDataXml(text, 0, 1, 1, 0) < 0) return 0;
  // The data XML is parsed again so that a declaration naming the charset of cp can be added and
  // the bytes saved in that same code page.
  Qz_XmlDOM doc(cp);
  if (!doc.LoadXML(text.GetString())) return 0;
  doc.AddDeclaration(L"1.0", qz_findcharset(cp));
  Qz_Buffer bytes;
  if (doc.SaveXML(bytes, 1, cp) <= 0) return 0;
  return Qz_File::WriteFile(path, bytes) < 0 ? 0 : 1;
}

int NxdLoadVariableFile(const wchar_t* path, Qz_VariableList& vars) {
  Qz_Buffer bytes;
  if (!path || Qz_File::ReadFile(path, bytes) <= 0) return 0;
  Qz_Dataset ds;
  if (ds.LoadDataXml(bytes) < 0) return 0;
  // The three columns are required, but the type is not used further: a row becomes a text
  // variable whatever its type cell says.
  const int name = ColumnNoCase(ds, L"Name"), value = ColumnNoCase(ds, L"Value"), type = ColumnNoCase(ds, L"Type");
  if (name < 0 || value < 0 || type < 0 || ds.GetRowCount() < 1) return 0;
  // The rows are gathered apart, and vars is replaced once the checks above have passed.
  Qz_VariableList read;
  for (int r = 0; r < ds.GetRowCount(); ++r) {
    Qz_Variant n, v;
    ds.GetColumn(r, name, n);
    ds.GetColumn(r, value, v);
    read.AddStr(n.ToString().GetString(), v.ToString().GetString());
  }
  vars.Assign(read);
  return 1;
}
