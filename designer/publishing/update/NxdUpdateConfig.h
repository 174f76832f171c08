// The update configuration: which component update lists exist for which
// device and the version they carry, in the platform's dataset-exchange
// layout (root, params, one dataset "win32"). The designer's update check
// and the updater read it.
#pragma once
#include <mfclayer.h>

#include <vector>

class Qz_XmlDOM;
class Qz_DOMElement;
class Qz_Dataset;
class Qz_VariableList;
class Qz_DatasetList;

struct NxdUpdateConfigRow {
  BOOL basic = FALSE;     // the row's list is a basic-component list (not kept in the file)
  CString device = L"Win32";
  CString source;         // the component update list's file name or path
  CString version;
};

// "System::" at the start of a version, without regard to case: FALSE and
// the text unchanged when it does not start so.
BOOL NxdStripSystemPrefix(CString& version);

// Reads a file in the dataset-exchange layout (a "root" element, its
// parameters and datasets); FALSE with the reason ("... is not <what>.")
// when it does not read whole.
BOOL NxdReadDatasetXml(LPCWSTR path, LPCWSTR what, Qz_VariableList& vars, Qz_DatasetList& sets, CString& error);

// Starts doc afresh in code page cp with its "root" element; the root.
Qz_DOMElement* NxdBeginDatasetXml(Qz_XmlDOM& doc, UINT cp);
// A "colinfo" of type string for column id of the dataset.
void NxdAddColumnInfo(Qz_DOMElement* dataset, LPCWSTR id, LPCWSTR size);
// A child element holding text; the child.
Qz_DOMElement* NxdAddTextElement(Qz_DOMElement* parent, LPCWSTR tag, LPCWSTR text);
// A "param" of type string; its id goes under idAttribute (the configuration
// writes "id", the component update lists "Id").
void NxdAddStringParam(Qz_DOMElement* params, LPCWSTR idAttribute, LPCWSTR id, LPCWSTR value);
// The text of a dataset cell; empty when the dataset has no such column.
CString NxdDatasetCell(const Qz_Dataset& ds, int row, LPCWSTR column);

class NxdUpdateConfig {
 public:
  CString version;
  BOOL system = FALSE;  // the version is written with "System::" before it
  std::vector<NxdUpdateConfigRow> rows;

  // The document in code page cp: params VERSION and Config ("True"), the
  // dataset's column descriptions and one record per row with a device and
  // a source, in order.
  void Build(Qz_XmlDOM& doc, UINT cp) const;
  // Writes the document whole; FALSE with the reason.
  BOOL Write(LPCWSTR path, UINT cp, CString& error) const;
  // Reads a file: the version (and the System tick) from its parameters and
  // its rows appended after the rows there are (clear them first to
  // replace). FALSE with the reason when the file does not read whole or
  // has no "root"; nothing changes then.
  BOOL Read(LPCWSTR path, CString& error);
};
