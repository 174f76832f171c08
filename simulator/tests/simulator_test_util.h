// Helpers shared by the simulator's test programs.
#pragma once
#include <qz/QzDataset.h>

// The stream of an application's resource file: a message table of one row
// (code, message) and the main icon; what QzXmlStreamSave answers.
inline int SaveMessageTableStream(Qz_Buffer& bytes, const wchar_t* code, const wchar_t* message,
                                  const wchar_t* mainIcon) {
  Qz_Dataset table;
  table.SetId(L"messages");
  table.AddColumn(L"Code", QZ_VT_STRING, 255);
  table.AddColumn(L"Msg", QZ_VT_STRING, 255);
  int row = table.AppendRow();
  table.SetColumn(row, L"Code", code);
  table.SetColumn(row, L"Msg", message);
  Qz_DatasetList datasets;
  datasets.AddDataset(table);
  Qz_VariableList vars;
  vars.AddStr(L"MainICon", mainIcon);
  return QzXmlStreamSave(bytes, &vars, &datasets, 65001);
}
