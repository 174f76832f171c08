// The database worker: jobs, built-in services, the SQL members of a service
// run against its database, and the outputs the service file marks (see
// QzCradlow.h).
#include <qz/QzCradlow.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <memory>
#include <vector>
#include <wchar.h>

#include "QzDbLink.h"

namespace {

const wchar_t* const kBuiltIns[] = {L"dbm_svc_get_svclist", L"dbm_svc_load_svc", L"dbm_svc_save_svc",
                                    L"dbm_svc_get_tablelist", L"dbm_svc_get_collist"};

// The file of a plain service name in a service folder: ".xml" is added to
// a name without an extension.
Qz_WString ServiceFilePath(const wchar_t* folder, const wchar_t* name)
{
  Qz_WString path = folder;
  if (path.GetAt(path.GetLength() - 1) != L'\\') path += L"\\";
  path += name;
  if (!wcschr(name, L'.')) path += L".xml";
  return path;
}

// A service file's name: a plain name, without an extension or with ".xml"
// (the database and other files of the folder are never service files).
bool IsServiceFileName(const Qz_WString& name)
{
  const int dot = name.ReverseFind(L'.');
  return Qz_Cradlow::IsPlainServiceName(name) && (dot < 0 || name.Mid(dot).CompareNoCase(L".xml") == 0);
}

// The environment values a service file may not hand out as outputs: the
// database's password and the connection text, which may hold one.
bool IsSecretEnv(const Qz_WString& env)
{
  return env.CompareNoCase(L"DBPass") == 0 || env.CompareNoCase(L"ConnectionString") == 0;
}

bool IsBuiltIn(const wchar_t* name)
{
  for (const wchar_t* b : kBuiltIns)
    if (wcscmp(b, name) == 0) return true;
  return false;
}

bool IsOutput(Qz_DOMElement* e)
{
  return e->GetAttrItemNN(L"io").CompareNoCase(L"OUTPUT") == 0;
}

bool IsSqlType(const Qz_WString& type) { return type.Compare(L"Sql") == 0 || type.Compare(L"Qz_SqlStmt") == 0; }

// The statement of an SQL member, with the escapes the workbench writes
// undone as its reader undoes them.
Qz_WString Unescaped(Qz_WString sql)
{
  sql.Replace(L"~~__D_Q__~~", L"\"");
  sql.Replace(L"/~zolvtern~", L"/*");
  sql.Replace(L"~zolvtern~/", L"*/");
  return sql;
}

// The text of the first child element with that tag ("" when there is none).
Qz_WString ChildText(const Qz_DOMElement* e, const wchar_t* tag)
{
  const Qz_DOMElement* child = e->GetChildElement(tag);
  return child ? child->GetText() : Qz_WString();
}

// The older service form: root "class", one "member_var" element per
// variable and one "datasetinfo" per dataset, their fields as children.
bool IsOldForm(const Qz_DOMElement* root) { return root->GetTag().Compare(L"class") == 0; }

// The value of an input: the variable of that name when it is not empty,
// else the column of that name in the first row of the dataset "input".
Qz_Variant InputValue(const Qz_VariableList& vars, Qz_DatasetList* datasets, const wchar_t* name)
{
  if (vars.FindId(name) >= 0 && !vars.GetSafeItem(name).ToString().IsEmpty()) return vars.GetSafeItem(name);
  Qz_Variant v;
  const Qz_Dataset* input = datasets ? datasets->GetSafeItem(L"input") : nullptr;
  if (input && input->GetRowCount() > 0 && input->GetColIndex(name) >= 0) input->GetColumn(0, name, v);
  return v;
}

// An output dataset of the older form as the file describes it: its
// "columninfo" rows (colname, coltype, colsize).
void DescribeOldDataset(const Qz_DOMElement* info, Qz_Dataset& out)
{
  for (int i = 0; i < info->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = info->GetChildElement(i);
    if (c->GetTag().CompareNoCase(L"columninfo") != 0) continue;
    const Qz_WString name = ChildText(c, L"colname");
    if (name.IsEmpty()) continue;
    out.AddColumn(name, Qz_ColList::GetTypeNo(ChildText(c, L"coltype")), ChildText(c, L"colsize").ToInteger());
  }
}

// The document's first element.
Qz_DOMElement* RootElement(const Qz_XmlDOM& dom)
{
  const Qz_DOMElemList& top = dom.GetRootList();
  for (int i = 0; i < top.Count(); ++i) {
    Qz_DOMElement* e = top.GetItem(i);
    if (e && e->GetType() != QZ_NODE_PI && e->GetType() != QZ_NODE_COMMENT && !e->GetTag().IsEmpty()) return e;
  }
  return nullptr;
}

}  // namespace

Qz_Cradlow::Qz_Cradlow(Qz_EnvProvider* env)
    : Qz_Provider(env), m_trace(0), m_jobOpen(0), m_system(0), m_resultCode(0), m_parent(nullptr)
{
}

Qz_Cradlow::~Qz_Cradlow() {}

int Qz_Cradlow::IsPlainServiceName(const wchar_t* name)
{
  if (!name || !*name) return 0;
  if (wcspbrk(name, L"\\/:")) return 0;
  return wcsstr(name, L"..") == nullptr;
}

void Qz_Cradlow::SetDebugTrace(int flag) { m_trace = flag; }
int Qz_Cradlow::InitObject(int, const wchar_t*) { return 0; }
void Qz_Cradlow::SetServicePath(const wchar_t* path) { m_servicePath = path ? path : L""; }
void Qz_Cradlow::SetServiceName(const wchar_t* name) { m_serviceName = name ? name : L""; }
int Qz_Cradlow::GetResultCode() const { return m_resultCode; }
const Qz_WString& Qz_Cradlow::GetResultMsg() const { return m_resultMsg; }
const Qz_WStrList& Qz_Cradlow::GetOutVarList() const { return m_outVars; }
const Qz_WStrList& Qz_Cradlow::GetOutDSList() const { return m_outDatasets; }
void Qz_Cradlow::SetParentWorker(Qz_Cradlow* parent) { m_parent = parent == this ? nullptr : parent; }
int Qz_Cradlow::ReadServiceFile(const wchar_t*, const wchar_t*, Qz_Buffer& out)
{
  out.Empty();
  return -1;
}

int Qz_Cradlow::ReadFolderServiceFile(const wchar_t* folder, const wchar_t* name, Qz_Buffer& out)
{
  out.Empty();
  if (!folder || !*folder || !name || !IsServiceFileName(name)) return -1;
  return Qz_File::ReadFile(ServiceFilePath(folder, name), out) >= 0 ? 0 : -1;
}

int Qz_Cradlow::Fail(int code, const wchar_t* message, const wchar_t* detail)
{
  m_resultCode = code;
  m_resultMsg = message;
  if (detail && *detail) {
    m_resultMsg += L" [";
    m_resultMsg += detail;
    m_resultMsg += L"]";
  }
  return code;
}

int Qz_Cradlow::InitJob(const wchar_t* path, const wchar_t* service)
{
  m_jobOpen = 0;
  m_outVars.RemoveAll();
  m_outDatasets.RemoveAll();
  m_resultCode = 0;
  m_resultMsg.Empty();
  m_jobPath = path ? path : L"";
  m_jobService = service ? service : L"";
  m_system = m_jobPath.Compare(QZ_CRADLOW_SYSTEM_PATH) == 0;
  if (m_jobPath.IsEmpty()) return Fail(QZ_CRADLOW_ERR_JOB, L"The job has no service path.");
  if (!IsPlainServiceName(m_jobService))
    return Fail(QZ_CRADLOW_ERR_JOB, L"The service name is refused.", m_jobService);
  if (m_system && !IsBuiltIn(m_jobService))
    return Fail(QZ_CRADLOW_ERR_JOB, L"Unknown system service.", m_jobService);
  m_jobOpen = 1;
  return 0;
}

void Qz_Cradlow::EndJob() { m_jobOpen = 0; }

int Qz_Cradlow::Run(const wchar_t*)
{
  m_outVars.RemoveAll();
  m_outDatasets.RemoveAll();
  m_resultCode = 0;
  m_resultMsg.Empty();
  int code = m_jobOpen ? (m_system ? RunSystem() : RunServiceFile()) : Fail(QZ_CRADLOW_ERR_JOB, L"No job was started.");
  if (m_trace) {
    Qz_WString line;
    line.Format(L"Cradlow run %s\\%s: %d", m_jobPath.GetString(), m_jobService.GetString(), code);
    if (Qz_Logger* log = GetDebugLogger()) log->Write(0, line);
  }
  return code;
}

int Qz_Cradlow::ReadThroughParent(const wchar_t* name, Qz_Buffer& bytes)
{
  const Qz_WString& folder = m_system ? m_servicePath : m_jobPath;
  Qz_Cradlow* reader = m_parent ? m_parent : this;
  if (reader->ReadServiceFile(folder, name, bytes) != 0)
    return Fail(QZ_CRADLOW_ERR_READ, L"The service file cannot be read.", name);
  return 0;
}

int Qz_Cradlow::RunSystem()
{
  Qz_Dataset out;
  if (m_jobService.Compare(L"dbm_svc_get_svclist") == 0) {
    if (int code = ServiceList(out)) return code;
  } else if (m_jobService.Compare(L"dbm_svc_save_svc") == 0) {
    return SaveService();
  } else if (m_jobService.Compare(L"dbm_svc_load_svc") == 0) {
    const Qz_WString name = InputValue(GetSafeVarList(), GetDatasetList(), L"name").ToString();
    if (name.IsEmpty()) return Fail(QZ_CRADLOW_ERR_INPUT, L"No service name was given.");
    if (!IsServiceFileName(name)) return Fail(QZ_CRADLOW_ERR_JOB, L"The service name is refused.", name);
    Qz_Buffer bytes;
    if (int code = ReadThroughParent(name, bytes)) return code;
    out.AddColumn(L"value", QZ_COL_BLOB, bytes.GetLength());
    Qz_Variant value;
    value.SetBinary(bytes);
    out.SetColumn(out.AppendRow(), 0, value);
  } else if (m_jobService.Compare(L"dbm_svc_get_tablelist") == 0) {
    if (int code = TableList(out)) return code;
  } else if (m_jobService.Compare(L"dbm_svc_get_collist") == 0) {
    if (int code = ColumnList(out)) return code;
  } else {
    return Fail(QZ_CRADLOW_ERR_NOT_PROVIDED, L"This worker does not run the service.", m_jobService);
  }
  AddDataset(out, L"output");
  m_outDatasets.Add(L"output");
  return 0;
}

// The services of the folder: the column "name" with the names of its
// "*.xml" files without the extension; with the input "name_filter", only
// the names that hold its text (in any letter case).
int Qz_Cradlow::ServiceList(Qz_Dataset& out)
{
  Qz_WStrList files;
  if (Qz_Dir::GetList(m_servicePath, files, L"xml") < 0)
    return Fail(QZ_CRADLOW_ERR_READ, L"The service folder cannot be listed.", m_servicePath);
  const Qz_WString filter = InputValue(GetSafeVarList(), GetDatasetList(), L"name_filter").ToString();
  out.AddColumn(L"name", QZ_COL_STRING, 255);
  for (int i = 0; i < files.Count(); ++i) {
    const Qz_WString& file = files.GetItemNN(i);
    const Qz_WString name = file.Left(file.GetLength() - 4);
    if (!filter.IsEmpty() && name.FindNoCase(filter) < 0) continue;
    out.SetColumn(out.AppendRow(), 0, name.GetString());
  }
  return 0;
}

// Stores the service text of the input "value" as the service file of the
// input "name" in the service folder: bytes as they stand, a text as UTF-8
// with a byte-order mark. The file is replaced whole or left as it was.
int Qz_Cradlow::SaveService()
{
  const Qz_WString name = InputValue(GetSafeVarList(), GetDatasetList(), L"name").ToString();
  if (name.IsEmpty()) return Fail(QZ_CRADLOW_ERR_INPUT, L"No service name was given.");
  if (!IsServiceFileName(name))
    return Fail(QZ_CRADLOW_ERR_JOB, L"The service name is refused.", name);
  if (m_servicePath.IsEmpty()) return Fail(QZ_CRADLOW_ERR_JOB, L"The job has no service folder.");
  const Qz_Variant value = InputValue(GetSafeVarList(), GetDatasetList(), L"value");
  Qz_Buffer bytes;
  if (value.GetType() == QZ_VT_BINARY) {
    bytes = value.ToBuffer();
  } else {
    const Qz_WString text = value.ToString();
    Qz_AString utf8;
    text.ToAString(utf8, CP_UTF8);
    if (!utf8.IsEmpty()) {
      bytes.Set("\xEF\xBB\xBF", 3);
      bytes.Append(utf8.GetString(), utf8.GetLength());
    }
  }
  if (bytes.IsEmpty()) return Fail(QZ_CRADLOW_ERR_INPUT, L"No service text was given.", name);
  if (Qz_File::WriteFile(ServiceFilePath(m_servicePath, name), bytes) < 0)
    return Fail(QZ_CRADLOW_ERR_READ, L"The service file cannot be written.", QzSysErrorStr(GetLastError()));
  return 0;
}

// The tables and views of the database: the column "TABLE_NAME".
int Qz_Cradlow::TableList(Qz_Dataset& out)
{
  std::unique_ptr<Qz_DbConnection> db(OpenDatabase());
  if (!db) return m_resultCode;
  Qz_WStrList names;
  if (db->ListTables(names) != 0) return Fail(QZ_CRADLOW_ERR_SQL, L"The tables cannot be listed.", db->GetError());
  out.AddColumn(L"TABLE_NAME", QZ_COL_STRING, 255);
  for (int i = 0; i < names.Count(); ++i) out.SetColumn(out.AppendRow(), 0, names.GetItemNN(i).GetString());
  return 0;
}

// The columns of the table named by the variable "TBLNAME" (or by TBLNAME in
// the first row of the dataset "input"): "Name", "Type" and "Len".
int Qz_Cradlow::ColumnList(Qz_Dataset& out)
{
  const Qz_WString table = InputValue(GetSafeVarList(), GetDatasetList(), L"TBLNAME").ToString();
  if (table.IsEmpty()) return Fail(QZ_CRADLOW_ERR_INPUT, L"No table name was given.");
  std::unique_ptr<Qz_DbConnection> db(OpenDatabase());
  if (!db) return m_resultCode;
  std::vector<Qz_DbColumn> columns;
  if (db->ListColumns(table, columns) != 0)
    return Fail(QZ_CRADLOW_ERR_SQL, L"The columns cannot be listed.", db->GetError());
  out.AddColumn(L"Name", QZ_COL_STRING, 255);
  out.AddColumn(L"Type", QZ_COL_STRING, 255);
  out.AddColumn(L"Len", QZ_COL_STRING, 255);
  for (const Qz_DbColumn& c : columns) {
    const int row = out.AppendRow();
    out.SetColumn(row, 0, c.name.GetString());
    out.SetColumn(row, 1, c.type.GetString());
    Qz_WString length;
    if (c.length > 0) length.Format(L"%d", c.length);
    out.SetColumn(row, 2, length.GetString());
  }
  return 0;
}

int Qz_Cradlow::RunServiceFile()
{
  Qz_Buffer bytes;
  if (int code = ReadThroughParent(m_jobService, bytes)) return code;
  Qz_XmlDOM dom;
  Qz_DOMElement* root = dom.LoadXML(bytes) ? RootElement(dom) : nullptr;
  if (!root || (root->GetTag().Compare(L"class2") != 0 && root->GetTag().Compare(L"class") != 0))
    return Fail(QZ_CRADLOW_ERR_NOT_SERVICE, L"The service file is not a service document.", m_jobService);

  if (int code = RunSqlMembers(root)) return code;

  if (IsOldForm(root)) return OldFormOutputs(root);
  Qz_VariableList& vars = GetSafeVarList();
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (e->GetTag().CompareNoCase(L"dataset") == 0 && IsOutput(e)) {
      HandOutDataset(e->GetAttrStr(L"id"), e, false);
    } else if (e->GetTag().CompareNoCase(L"member_var") == 0) {
      for (int k = 0; k < e->GetChildElementCount(); ++k) {
        Qz_DOMElement* var = e->GetChildElement(k);
        const Qz_WString id = var->GetAttrStr(L"id");
        if (var->GetTag().CompareNoCase(L"var") != 0 || !IsOutput(var) || id.IsEmpty()) continue;
        if (vars.FindId(id) < 0) {
          const Qz_WString env = var->GetAttrStr(L"env");
          Qz_WString value = var->GetText();
          // A secret is never handed out: the password and the connection
          // text (which may hold one) only as whether they equal the
          // variable's text.
          if (IsSecretEnv(env))
            value = GetEnv(env).Compare(value) == 0 ? L"1" : L"0";
          else if (!env.IsEmpty())
            value = GetEnv(env);
          vars.AddStr(id, value);
        }
        m_outVars.Add(id);
      }
    }
  }
  return 0;
}

// The outputs of the older form: every "datasetinfo" whose "io" is OUTPUT
// (any case), the dataset of its "name" when one was handed in or filled by
// a member, else the dataset its "columninfo" rows describe. The form marks
// no variable as an output.
int Qz_Cradlow::OldFormOutputs(Qz_DOMElement* root)
{
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (e->GetTag().CompareNoCase(L"datasetinfo") != 0 || ChildText(e, L"io").CompareNoCase(L"OUTPUT") != 0) continue;
    HandOutDataset(ChildText(e, L"name"), e, true);
  }
  return 0;
}

// Hands out the output dataset id: the one handed in or filled by a member,
// else the one its element describes (in the older form by its
// "columninfo" rows).
void Qz_Cradlow::HandOutDataset(const Qz_WString& id, Qz_DOMElement* e, bool oldForm)
{
  Qz_DatasetList* datasets = GetDatasetList();
  if (id.IsEmpty() || !datasets) return;
  if (!datasets->GetSafeItem(id)) {
    Qz_Dataset described;
    if (oldForm)
      DescribeOldDataset(e, described);
    else
      described.LoadDataXml(e, 1);
    AddDataset(described, id);
  }
  m_outDatasets.Add(id);
}

namespace {

// One SQL member: its id and its statement.
struct SqlMember {
  Qz_WString id;
  Qz_WString sql;
};

// The SQL members of the service, in document order: a "var" of
// "member_var" whose type is "Sql" or "Qz_SqlStmt", or in the older form a
// "member_var" of that type (its "name" and "value").
void CollectSqlMembers(Qz_DOMElement* root, std::vector<SqlMember>& members)
{
  const bool old = IsOldForm(root);
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (e->GetTag().CompareNoCase(L"member_var") != 0) continue;
    if (old) {
      if (IsSqlType(ChildText(e, L"type")))
        members.push_back({ChildText(e, L"name"), Unescaped(ChildText(e, L"value"))});
      continue;
    }
    for (int k = 0; k < e->GetChildElementCount(); ++k) {
      Qz_DOMElement* var = e->GetChildElement(k);
      if (var->GetTag().CompareNoCase(L"var") == 0 && IsSqlType(var->GetAttrStr(L"type")))
        members.push_back({var->GetAttrStr(L"id"), Unescaped(var->GetText())});
    }
  }
}

}  // namespace

Qz_DbConnection* Qz_Cradlow::OpenDatabase()
{
  const Qz_WString connection = GetEnv(L"ConnectionString");
  if (connection.IsEmpty()) {
    Fail(QZ_CRADLOW_ERR_CONNECT, L"The service has SQL members but no connection string.");
    return nullptr;
  }
  std::unique_ptr<Qz_DbConnection> db;
  Qz_WString target = connection;
  target.Trim();
  if (QzIsFileConnection(target)) {
    const Qz_WString typed = target;
    // A relative database file lies in the service folder.
    const bool absolute = target.GetAt(0) == L'\\' || target.GetAt(0) == L'/' ||
                          (target.GetLength() > 1 && target.GetAt(1) == L':');
    const Qz_WString& base = m_system ? m_servicePath : m_jobPath;
    if (!absolute && !base.IsEmpty()) {
      Qz_WString folder = base;
      if (folder.GetAt(folder.GetLength() - 1) != L'\\') folder += L"\\";
      target = folder + target;
    }
    // A text without "=" that names no file (no folder, no extension, and
    // none of that name there) is a mistyped data source, not a new
    // database to make.
    if (!QzIsDatabaseFileName(typed) && GetFileAttributesW(target) == INVALID_FILE_ATTRIBUTES) {
      Fail(QZ_CRADLOW_ERR_CONNECT,
           L"The connection string is neither a database file (a name with its extension or a path) nor an ODBC "
           L"connection text (DSN=name;...).",
           typed);
      return nullptr;
    }
    db.reset(QzNewSqliteConnection());
  } else {
    db.reset(QzNewOdbcConnection());
  }
  if (db->Open(target, GetEnv(L"DBUser"), GetEnv(L"DBPass")) != 0) {
    Fail(QZ_CRADLOW_ERR_CONNECT, L"The database cannot be opened.", db->GetError());
    return nullptr;
  }
  return db.release();
}

// The value of parameter name: the column of that name in the row of the
// input dataset (when one is given and has it), else the input variable.
int Qz_Cradlow::ParamValue(const Qz_WString& name, const Qz_Dataset* rows, int row, Qz_Variant& out)
{
  const int col = rows ? rows->GetColIndex(name) : -1;
  if (col >= 0) return rows->GetColumn(row, col, out) == 0 ? 0 : -1;
  const Qz_VariableList& vars = GetSafeVarList();
  const int at = vars.FindId(name);
  if (at < 0) return -1;
  out = vars.GetSafeItem(at);
  return 0;
}

// Runs the statement once with the values of one row (or of the variables
// alone for row -1); rows it gives are appended to result.
int Qz_Cradlow::RunStatement(Qz_DbStatement& stmt, const Qz_WString& member, const Qz_WStrList& names,
                             const Qz_Dataset* rows, int row, Qz_Dataset& result, int& hasResult)
{
  stmt.Reset();
  for (int p = 0; p < names.Count(); ++p) {
    Qz_Variant value;
    if (ParamValue(names.GetItemNN(p), rows, row, value) != 0)
      return Fail(QZ_CRADLOW_ERR_SQL, Qz_WString(L"The SQL member ") + member + L" has no value for the argument.",
                  names.GetItemNN(p));
    if (stmt.Bind(p + 1, value) != 0) return -1;
  }
  if (stmt.Execute() != 0) return -1;
  const int cols = stmt.GetColCount();
  if (cols <= 0) return 0;
  if (!hasResult) {
    for (int c = 0; c < cols; ++c) {
      int size = 0;
      const int type = stmt.GetColType(c, &size);
      result.AddColumn(stmt.GetColName(c), type, size);
    }
    hasResult = 1;
  }
  for (;;) {
    const int got = stmt.Fetch();
    if (got < 0) return -1;
    if (got == 0) break;
    const int r = result.AppendRow();
    for (int c = 0; c < cols && c < result.GetNormalColCount(); ++c) {
      Qz_Variant value;
      if (stmt.GetValue(c, value) != 0) return -1;
      result.SetColumn(r, c, value);
    }
  }
  return 0;
}

int Qz_Cradlow::RunMember(Qz_DbConnection& db, const Qz_WString& member, const Qz_WString& statement)
{
  Qz_WString sql;
  Qz_WStrList names;
  QzSplitNamedParams(statement, sql, names);
  std::unique_ptr<Qz_DbStatement> stmt(db.Prepare(sql));
  auto failed = [&]() {
    if (m_resultCode == 0)
      Fail(QZ_CRADLOW_ERR_SQL, Qz_WString(L"The SQL member ") + member + L" failed.", db.GetError());
    return m_resultCode;
  };
  if (!stmt) return failed();
  // Every parameter of the statement is one of its ":name" arguments:
  // another kind ("?", "@name", "$name") would run with no value.
  if (stmt->GetParamCount() != names.Count())
    return Fail(QZ_CRADLOW_ERR_SQL,
                Qz_WString(L"The SQL member ") + member + L" has parameters that are not :name arguments.");

  // The rows of the input dataset named like the member, one run each,
  // when it has a column for one of the arguments.
  // (It is only read: the member's result replaces it after the runs.)
  const Qz_Dataset* rows = nullptr;
  Qz_DatasetList* datasets = GetDatasetList();
  const Qz_Dataset* input = !member.IsEmpty() && datasets ? datasets->GetSafeItem(member) : nullptr;
  for (int p = 0; input && !rows && p < names.Count(); ++p)
    if (input->GetColIndex(names.GetItemNN(p)) >= 0) rows = input;

  std::unique_ptr<Qz_Dataset> result(new Qz_Dataset);
  int hasResult = 0;
  if (rows) {
    for (int r = 0; r < rows->GetRowCount(); ++r)
      if (RunStatement(*stmt, member, names, rows, r, *result, hasResult) != 0) return failed();
  } else if (RunStatement(*stmt, member, names, nullptr, -1, *result, hasResult) != 0) {
    return failed();
  }
  if (!hasResult || member.IsEmpty()) return 0;
  // The rows are handed over, not copied, when the worker has its list.
  if (datasets) {
    result->SetId(member);
    datasets->Attach(result.release());
  } else {
    AddDataset(*result, member);
  }
  return 0;
}

// Runs every SQL member in order in one transaction: all take effect, or,
// after a failure, none.
int Qz_Cradlow::RunSqlMembers(Qz_DOMElement* root)
{
  std::vector<SqlMember> members;
  CollectSqlMembers(root, members);
  if (members.empty()) return 0;
  std::unique_ptr<Qz_DbConnection> db(OpenDatabase());
  if (!db) return m_resultCode;
  if (db->Begin() != 0) return Fail(QZ_CRADLOW_ERR_SQL, L"The transaction cannot be started.", db->GetError());
  for (const SqlMember& m : members) {
    if (RunMember(*db, m.id, m.sql) != 0) {
      db->Rollback();
      return m_resultCode;
    }
  }
  if (db->Commit() != 0) {
    const int code = Fail(QZ_CRADLOW_ERR_SQL, L"The transaction cannot be committed.", db->GetError());
    db->Rollback();
    return code;
  }
  return 0;
}
