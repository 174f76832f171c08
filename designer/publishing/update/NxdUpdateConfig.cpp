/*
 * Writes and reads the update configuration as a dataset-exchange document, with small helpers
 * that build and read such documents. Write lets Build fill a document with the parameters and one
 * dataset, then hands it to NxdWriteLaunchXml. Read goes the other way: NxdReadDatasetXml loads
 * the file into a variable list and a dataset list, and the version and rows are copied from them.
 * The System tick exists in the file only as a prefix on the version text, put on by Build and
 * taken off by Read.
 */
#include "NxdUpdateConfig.h"

#include <NxdLaunchFiles.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

namespace {

const wchar_t kSystemPrefix[] = L"System::";

}  // namespace

Qz_DOMElement* NxdBeginDatasetXml(Qz_XmlDOM& doc, UINT cp) {
  doc.Clear();
  doc.AddDeclaration(L"1.0");
  doc.SetCharSet(cp);
  return doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"root");
}

void NxdAddColumnInfo(Qz_DOMElement* dataset, LPCWSTR id, LPCWSTR size) {
  Qz_DOMElement* c = dataset->AddChildElement(QZ_NODE_EMPTY, L"colinfo");
  c->AddAttrStr(L"Id", id);
  c->AddAttrStr(L"type", L"string");
  c->AddAttrStr(L"size", size);
}

Qz_DOMElement* NxdAddTextElement(Qz_DOMElement* parent, LPCWSTR tag, LPCWSTR text) {
  Qz_DOMElement* e = parent->AddChildElement(QZ_NODE_ELEMENT, tag);
  e->SetText(text);
  return e;
}

void NxdAddStringParam(Qz_DOMElement* params, LPCWSTR idAttribute, LPCWSTR id, LPCWSTR value) {
  Qz_DOMElement* p = NxdAddTextElement(params, L"param", value);
  p->AddAttrStr(idAttribute, id);
  p->AddAttrStr(L"type", L"string");
}

// An absent column and a failed read both give an empty text, so callers cannot tell them from an
// empty cell.
CString NxdDatasetCell(const Qz_Dataset& ds, int row, LPCWSTR column) {
  Qz_Variant v;
  if (ds.GetColIndex(column) < 0 || ds.GetColumn(row, column, v) != 0) return CString();
  return v.ToString().GetString();
}

// Takes off one prefix of eight characters: "SYSTEM::1.2" becomes "1.2" and gives TRUE, while
// "1.2" stays as it is.
BOOL NxdStripSystemPrefix(CString& version) {
  const int n = (int)wcslen(kSystemPrefix);
  if (version.GetLength() < n || _wcsnicmp(version, kSystemPrefix, n) != 0) return FALSE;
  version = version.Mid(n);
  return TRUE;
}

void NxdUpdateConfig::Build(Qz_XmlDOM& doc, UINT cp) const {
  Qz_DOMElement* root = NxdBeginDatasetXml(doc, cp);
  Qz_DOMElement* params = root->AddChildElement(QZ_NODE_ELEMENT, L"params");
  NxdAddStringParam(params, L"id", L"VERSION", system ? CString(kSystemPrefix) + version : version);
  NxdAddStringParam(params, L"id", L"Config", L"True");
  Qz_DOMElement* dataset = root->AddChildElement(QZ_NODE_ELEMENT, L"dataset");
  dataset->AddAttrStr(L"Id", L"win32");
  NxdAddColumnInfo(dataset, L"SOURCE", L"256");
  NxdAddColumnInfo(dataset, L"DEVICE", L"256");
  NxdAddColumnInfo(dataset, L"VERSION", L"256");
  NxdAddColumnInfo(dataset, L"STATUS", L"2");
  for (const NxdUpdateConfigRow& r : rows) {
    // A row lacking either text is left out of the file, so it does not come back on the next
    // Read.
    if (r.device.IsEmpty() || r.source.IsEmpty()) continue;
    Qz_DOMElement* record = dataset->AddChildElement(QZ_NODE_ELEMENT, L"record");
    NxdAddTextElement(record, L"DEVICE", r.device);
    NxdAddTextElement(record, L"SOURCE", r.source);
    if (!r.version.IsEmpty()) NxdAddTextElement(record, L"VERSION", r.version);
  }
}

BOOL NxdUpdateConfig::Write(LPCWSTR path, UINT cp, CString& error) const {
  Qz_XmlDOM doc(cp);
  Build(doc, cp);
  return NxdWriteLaunchXml(path, doc, cp, error);
}

BOOL NxdReadDatasetXml(LPCWSTR path, LPCWSTR what, Qz_VariableList& vars, Qz_DatasetList& sets, CString& error) {
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) < 0) {
    error.Format(L"Fail to read file %s", path);
    return FALSE;
  }
  Qz_XmlDOM doc;
  UINT cp = 0;
  // The bytes are parsed twice: the document proves there is a root, then the stream load fills
  // vars and sets. In this order both lists stay untouched when the first tests fail.
  if (!doc.LoadXML(bytes) || !doc.FindTagRecurs(L"root") || QzXmlStreamLoad(bytes, &vars, &sets, &cp) < 0) {
    error.Format(L"%s is not %s.", path, what);
    return FALSE;
  }
  return TRUE;
}

BOOL NxdUpdateConfig::Read(LPCWSTR path, CString& error) {
  Qz_VariableList vars;
  Qz_DatasetList sets;
  if (!NxdReadDatasetXml(path, L"an update configuration", vars, sets, error)) return FALSE;
  // Without the parameter, version and system keep the values they had.
  if (vars.FindId(L"Version") >= 0) {
    version = vars.GetSafeItem(L"Version").GetStr().GetString();
    system = NxdStripSystemPrefix(version);
  }
  if (const Qz_Dataset* ds = sets.GetCount() > 0 ? sets.GetItem(0) : nullptr) {
    for (int row = 0; row < ds->GetRowCount(); ++row) {
      NxdUpdateConfigRow r;
      // An absent column gives an empty device here, not the default Win32 of a new row.
      r.device = NxdDatasetCell(*ds, row, L"DEVICE");
      r.source = NxdDatasetCell(*ds, row, L"SOURCE");
      r.version = NxdDatasetCell(*ds, row, L"VERSION");
      rows.push_back(r);
    }
  }
  return TRUE;
}
