// A sample service for the model, generation and end-to-end tests: input,
// output and query datasets, an SQL member with a comment and quotes, and
// texts that hold comment delimiters and quotes.
#pragma once
#include <qzwqinfo/WQConfig.h>

#include "ServiceModel.h"
#include "WqbSnippets.h"

namespace wqbtest {

// Builds service models in memory for the tests. Input and output datasets describe their columns
// as rows of a table, while a query dataset has real columns and data. The functions that add to a
// model move the new item into it and return a plain pointer; the model owns the item, so the
// pointer must not be deleted or outlive it. FillSampleModel joins these pieces into one service
// whose texts would break generated source if they were copied unescaped.
inline void AddColumnRow(ServiceDataset& ds, const wchar_t* name, const wchar_t* type, const wchar_t* size,
                         const wchar_t* comment)
{
  int r = ds.table.AppendRow();
  ds.table.SetColumn(r, kColInfoName, name);
  ds.table.SetColumn(r, kColInfoType, type);
  ds.table.SetColumn(r, kColInfoSize, size);
  ds.table.SetColumn(r, kColInfoComment, comment);
}

inline ServiceDataset* AddDatasetTo(ServiceModel& m, const wchar_t* id, const wchar_t* io, const wchar_t* reserved)
{
  std::unique_ptr<ServiceDataset> ds(new ServiceDataset);
  ds->id = id;
  ds->io = io;
  ds->reserved = reserved;
  // Taken before the move, because ds is empty afterwards and p is still needed.
  ServiceDataset* p = ds.get();
  // Only the datasets in the other branch get the column-info layout, so AddColumnRow is meant for
  // them and not for a query dataset.
  if (ds->IsQuery()) {
    m.queryDatasets.push_back(std::move(ds));
  } else {
    ResetColumnInfoLayout(p->table);
    m.datasets.push_back(std::move(ds));
  }
  p->table.SetId(id);
  return p;
}

inline ServiceFunction* AddFunctionTo(ServiceModel& m, const wchar_t* id, const wchar_t* ret, const wchar_t* reserved,
                                      const wchar_t* state)
{
  std::unique_ptr<ServiceFunction> f(new ServiceFunction);
  f->id = id;
  f->returntype = ret;
  f->reserved = reserved;
  f->state = state;
  f->visible = L"YES";
  f->needs = L"YES";
  ServiceFunction* p = f.get();
  m.functions.push_back(std::move(f));
  return p;
}

inline ServiceVariable* AddVariableTo(ServiceModel& m, const wchar_t* id, const wchar_t* type, const wchar_t* reserved,
                                      const wchar_t* value)
{
  std::unique_ptr<ServiceVariable> v(new ServiceVariable);
  v->id = id;
  v->type = type;
  v->reserved = reserved;
  v->value = value;
  ServiceVariable* p = v.get();
  m.variables.push_back(std::move(v));
  return p;
}

// Appends without clearing, so m should start empty. It then holds three datasets, IN1, IN2 and
// OUT1, with Q1 in a list of its own.
inline void FillSampleModel(ServiceModel& m, const wchar_t* name = L"SvcOrder")
{
  m.serviceName = name;
  m.className = L"Qz_Service";
  m.templateName = L"basic.cpp";
  m.update = L"NO";
  m.description = L"Orders of the \"day\" */ closed";
  m.header = L"#include \"QzService.h\"\n";
  ServiceDataset* in1 = AddDatasetTo(m, L"IN1", L"INPUT", L"NO");
  in1->comment = L"order keys";
  AddColumnRow(*in1, L"id", L"INT", L"10", L"");
  AddColumnRow(*in1, L"name", L"string", L"80", L"the \"name\" */");
  in1->constants.AddStr(L"src", L"web \"x\" \\ */");
  // Comments match the constants by position, so each AddStr needs one push_back here.
  in1->constantComments.push_back(L"where it came from");
  AddDatasetTo(m, L"IN2", L"INPUT", L"YES");
  ServiceDataset* out1 = AddDatasetTo(m, L"OUT1", L"OUTPUT", L"NO");
  AddColumnRow(*out1, L"total", L"DECIMAL", L"18", L"");
  ServiceDataset* q = AddDatasetTo(m, L"Q1", L"QUERY", L"");
  q->table.AddColumn(L"a", 2, 10);
  q->table.AddColumn(L"b", 1, 20);
  q->table.AppendRow();
  q->table.SetColumn(0, L"a", L"1");
  q->table.SetColumn(0, L"b", L"x<y");
  // Holds a comment, a line break and quotes, all of which must survive being saved and loaded.
  AddVariableTo(m, L"m_sql", L"Sql", L"NO", L"SELECT a /* the key */\nFROM t WHERE b = \"x\"");
  AddVariableTo(m, L"m_count", L"int", L"NO", L"0");
  AddVariableTo(m, L"m_base", L"int", L"YES", L"");
  ServiceFunction* init = AddFunctionTo(m, L"InitIOData()", L"int", L"YES", L"RES_IMP_FUNC");
  init->defaultcode = L"// set up";
  init->defaultreturncode = L"QZ_SUCCESS";
  ServiceFunction* exec = AddFunctionTo(m, L"Execute()", L"int", L"YES", L"RES_IMP_FUNC");
  exec->defaultreturncode = L"QZ_SUCCESS";
  AddFunctionTo(m, L"Helper(int a)", L"int", L"NO", L"NOR_NOT_FUNC");
}

// An entry with a fixed loopback address; the caller chooses only what decides the route, the
// remote flag and the program type.
inline SERVER_INFO GatewayEntry(int remote, const wchar_t* type)
{
  SERVER_INFO e;
  e.name = L"Ent";
  e.grpname = L"Grp";
  e.ip = L"127.0.0.1";
  e.port = L"7001";
  e.remote = remote;
  e.PrgmType = type;
  return e;
}

}  // namespace wqbtest
