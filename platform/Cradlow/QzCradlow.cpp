// The database worker's stand-in: jobs, built-in services and the outputs a
// service file marks (see QzCradlow.h). No SQL is run.
#include <qz/QzCradlow.h>
#include <qz/QzDataset.h>
#include <qz/QzXml.h>

#include <wchar.h>

namespace {

const wchar_t* const kBuiltIns[] = {L"dbm_svc_get_svclist", L"dbm_svc_load_svc", L"dbm_svc_save_svc",
                                    L"dbm_svc_get_tablelist", L"dbm_svc_get_collist"};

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
    Qz_WStrList files;
    if (Qz_Dir::GetList(m_servicePath, files, L"xml") < 0)
      return Fail(QZ_CRADLOW_ERR_READ, L"The service folder cannot be listed.", m_servicePath);
    out.AddColumn(L"name", QZ_COL_STRING, 255);
    for (int i = 0; i < files.Count(); ++i) {
      const Qz_WString& file = files.GetItemNN(i);
      int row = out.AppendRow();
      out.SetColumn(row, 0, file.Left(file.GetLength() - 4).GetString());
    }
  } else if (m_jobService.Compare(L"dbm_svc_load_svc") == 0) {
    Qz_WString name = GetSafeVarList().GetSafeItem(L"name").ToString();
    Qz_Dataset* input = GetDatasetList() ? GetDatasetList()->GetSafeItem(L"input") : nullptr;
    if (name.IsEmpty() && input && input->GetRowCount() > 0) {
      Qz_Variant v;
      input->GetColumn(0, L"name", v);
      name = v.ToString();
    }
    if (name.IsEmpty()) return Fail(QZ_CRADLOW_ERR_INPUT, L"No service name was given.");
    if (!IsPlainServiceName(name)) return Fail(QZ_CRADLOW_ERR_JOB, L"The service name is refused.", name);
    Qz_Buffer bytes;
    if (int code = ReadThroughParent(name, bytes)) return code;
    out.AddColumn(L"value", QZ_COL_BLOB, bytes.GetLength());
    Qz_Variant value;
    value.SetBinary(bytes);
    out.SetColumn(out.AppendRow(), 0, value);
  } else {
    return Fail(QZ_CRADLOW_ERR_NOT_PROVIDED, L"This worker does not run the service.", m_jobService);
  }
  AddDataset(out, L"output");
  m_outDatasets.Add(L"output");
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

  Qz_VariableList& vars = GetSafeVarList();
  Qz_DatasetList* datasets = GetDatasetList();
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (e->GetTag().CompareNoCase(L"dataset") == 0 && IsOutput(e)) {
      const Qz_WString id = e->GetAttrStr(L"id");
      if (id.IsEmpty() || !datasets) continue;
      if (!datasets->GetSafeItem(id)) {
        Qz_Dataset described;
        described.LoadDataXml(e, 1);
        AddDataset(described, id);
      }
      m_outDatasets.Add(id);
    } else if (e->GetTag().CompareNoCase(L"member_var") == 0) {
      for (int k = 0; k < e->GetChildElementCount(); ++k) {
        Qz_DOMElement* var = e->GetChildElement(k);
        const Qz_WString id = var->GetAttrStr(L"id");
        if (var->GetTag().CompareNoCase(L"var") != 0 || !IsOutput(var) || id.IsEmpty()) continue;
        if (vars.FindId(id) < 0) {
          const Qz_WString env = var->GetAttrStr(L"env");
          Qz_WString value = var->GetText();
          if (env.CompareNoCase(L"DBPass") == 0)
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
