// One local service run through the database worker (QzLocalRun.h).
#include "QzLocalRun.h"

#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzResult.h>

namespace {

// Reads folder\name(.xml) for the worker.
class FolderReader : public Qz_Cradlow {
 public:
  int ReadServiceFile(const wchar_t* folder, const wchar_t* name, Qz_Buffer& out) override
  {
    return ReadFolderServiceFile(folder, name, out);
  }
};

// Overwrites the characters with SecureZeroMemory, a call the compiler may not drop as a dead
// store, then cuts the length to 0. An empty text skips GetBuffer.
void Wipe(Qz_WString& text)
{
  const int n = text.GetLength();
  if (wchar_t* p = n > 0 ? text.GetBuffer(n) : nullptr) SecureZeroMemory(p, n * sizeof(wchar_t));
  text.ReleaseBuffer(0);
}

}  // namespace

int QzRunLocalService(const QzLocalRun& run, Qz_VariableList& vars, Qz_DatasetList& dss, Qz_WString& error)
{
  error.Empty();
  Qz_WString password;
  // A negative result ends the run before a worker exists, so this path has nothing to free.
  if (QzUnprotectText(run.password.GetString(), password) < 0) {
    error = L"The stored database password cannot be unprotected for this user.";
    return QZ_CRADLOW_ERR_CONNECT;
  }
  Qz_EnvProvider env;
  Qz_Cradlow worker(&env);
  Qz_VariableList envs;
  envs.AddStr(L"ConnectionString", run.connection);
  envs.AddStr(L"DBUser", run.user);
  envs.AddStr(L"DBPass", password);
  // The clear text is wiped once envs holds it, and envs is emptied as soon as the worker has
  // loaded it.
  Wipe(password);
  worker.LoadEnvs(envs);
  envs.RemoveAll();
  worker.InitObject(0, L"");
  // A failure here is kept in code rather than returned, so that it leaves through the same EndJob
  // and FreeAll as a failed Run.
  int code = worker.InitJob(run.system ? QZ_CRADLOW_SYSTEM_PATH : run.folder.GetString(), run.service);
  worker.SetServicePath(run.folder);
  worker.SetServiceName(run.service);
  FolderReader reader;
  worker.SetParentWorker(&reader);
  if (code == 0) {
    for (int i = 0; i < vars.Count(); ++i) worker.GetSafeVarList().Add(vars.Id(i), vars.GetSafeItem(i));
    for (int i = 0; i < dss.Count(); ++i) worker.AddDataset(*dss.GetItem(i), dss.GetItem(i)->GetId());
    code = worker.Run(L"");
  }
  if (code != 0) {
    error = worker.GetResultMsg();
    worker.EndJob();
    worker.FreeAll();
    return code;
  }
  vars.RemoveAll();
  dss.RemoveAll();
  const Qz_WStrList& outVars = worker.GetOutVarList();
  for (int i = 0; i < outVars.Count(); ++i)
    vars.Add(outVars.GetItemNN(i), worker.GetSafeVarList().GetSafeItem(outVars.GetItemNN(i)));
  // An output dataset the worker does not have is skipped, while an output variable is added under
  // its name in each case.
  const Qz_WStrList& outDatasets = worker.GetOutDSList();
  for (int i = 0; i < outDatasets.Count(); ++i)
    if (const Qz_Dataset* ds = worker.GetDatasetList()->GetSafeItem(outDatasets.GetItemNN(i)))
      dss.AddDataset(*ds, outDatasets.GetItemNN(i));
  worker.EndJob();
  worker.FreeAll();
  return 0;
}
