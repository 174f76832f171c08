// A business-service adaptor module for tests: every export appends one line
// about its call to the log file named by the environment variable
// WQ_FAKE_ADAPT_LOG and answers from the environment:
//   WQ_FAKE_ADAPT_RESULT   the result of every operation (default 0)
//   WQ_FAKE_ADAPT_ERRMSG   an ErrorMsg to answer ("\n" as written in it)
//   WQ_FAKE_ADAPT_ERRCODE  the ErrorCode to answer (default: the result)
//   WQ_FAKE_ADAPT_FIXTURES a folder of canned answers: "<name>.xml" (the
//                          service id of a UserSvcCall, else the export's
//                          name) holds the dataset XML of the answer
// The answer carries ErrorCode (the result), ErrorMsg and a dataset "output":
// the canned one, or one row whose column "export" names the export called.
#include <winsock2.h>
#include <windows.h>

#include <qz/QzDataset.h>
#include <qz/QzVariant.h>
#include <qzwqinfo/WQConfig.h>

namespace {

Qz_WString Env(const wchar_t* name)
{
  wchar_t buf[4096] = {0};
  DWORD n = GetEnvironmentVariableW(name, buf, 4095);
  // For a value that does not fit, the call returns the size it needs, which fails the upper
  // bound. Unset and overlong values therefore both come back empty, and callers fall back to
  // their defaults.
  return n > 0 && n < 4095 ? Qz_WString(buf) : Qz_WString();
}

// Writes each dataset as its id, its columns as name:type:size, then its rows, each opened by a
// bar. A dataset "in" with a column ID of type 1 and size 80 and one row holding 7 gives "[in
// ID:1:80 | 7]".
Qz_WString Describe(const Qz_DatasetList* dss)
{
  Qz_WString text;
  if (!dss) return L"<no datasets>";
  for (int i = 0; i < dss->Count(); ++i) {
    Qz_Dataset* ds = dss->GetItem(i);
    text += L"[";
    text += ds->GetId();
    for (int c = 0; c < ds->GetNormalColCount(); ++c) {
      const Qz_ColInfo* info = ds->GetColInfo(c);
      Qz_WString col;
      col.Format(L" %s:%d:%d", info->GetId().GetString(), info->GetType(), info->GetSize());
      text += col;
    }
    for (int r = 0; r < ds->GetRowCount(); ++r) {
      text += L" |";
      for (int c = 0; c < ds->GetNormalColCount(); ++c) {
        Qz_Variant v;
        ds->GetColumn(r, c, v);
        text += L" ";
        // Binary cells are written as hex digits, so that zero or unprintable bytes cannot cut or
        // garble the log line; bytes 1 and 255 give 0x01FF.
        if (v.GetType() == QZ_VT_BINARY) {
          Qz_Buffer b = v.ToBuffer();
          Qz_WString hex;
          for (int k = 0; k < b.GetLength(); ++k) {
            Qz_WString h;
            // Without the cast a byte from 0x80 up would be sign-extended where char is signed,
            // and print as FFFFFF80 instead of 80.
            h.Format(L"%02X", (unsigned char)b.GetData()[k]);
            hex += h;
          }
          text += L"0x";
          text += hex;
        } else {
          text += v.ToString();
        }
      }
    }
    text += L"]";
  }
  return text;
}

// Joins the variables as name=type:value with commas between them; a missing list is told apart
// from an empty one, which gives empty text.
Qz_WString DescribeVars(const Qz_VariableList* vars)
{
  Qz_WString text;
  if (!vars) return L"<no variables>";
  for (int i = 0; i < vars->Count(); ++i) {
    Qz_WString one;
    one.Format(L"%s%s=%s:%s", i ? L"," : L"", vars->Id(i).GetString(), vars->GetSafeItem(i).GetTypeString(),
               vars->GetSafeItem(i).ToString().GetString());
    text += one;
  }
  return text;
}

void Log(const wchar_t* exportName, SERVER_INFO* entry, UINT cp, const Qz_WString* serviceId,
         const Qz_VariableList* vars, const Qz_DatasetList* dss, const Qz_WString* stream)
{
  Qz_WString path = Env(L"WQ_FAKE_ADAPT_LOG");
  // Without a log path nothing is formatted or written, and the export still answers as usual.
  if (path.IsEmpty()) return;
  Qz_WString line;
  line.Format(L"%s\tid=%s\tentry=%s/%s/%s:%s/%s/remote=%d\tcp=%u\tstream=%s\tvars=%s\tdss=%s\r\n", exportName,
              serviceId ? serviceId->GetString() : L"", entry ? entry->name.GetString() : L"<null>",
              entry ? entry->grpname.GetString() : L"", entry ? entry->ip.GetString() : L"",
              entry ? entry->port.GetString() : L"", entry ? entry->PrgmType.GetString() : L"",
              entry ? entry->remote : -1, cp, stream ? stream->GetString() : L"<null>", DescribeVars(vars).GetString(),
              Describe(dss).GetString());
  Qz_AString bytes;
  line.ToAString(bytes, CP_UTF8);
  // Append access makes each write land at the end of the file, and OPEN_ALWAYS creates it on the
  // first call. Opening and closing per call, with sharing allowed, lets a test read the log while
  // the module is still loaded.
  HANDLE h = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, bytes.GetString(), (DWORD)bytes.GetLength(), &written, nullptr);
  CloseHandle(h);
}

// The canned answer dataset of a fixture file; false when there is none.
bool Canned(const wchar_t* name, Qz_Dataset& out)
{
  Qz_WString folder = Env(L"WQ_FAKE_ADAPT_FIXTURES");
  if (folder.IsEmpty() || !name || !*name) return false;
  Qz_WString path = folder + L"\\" + name + L".xml";
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  Qz_Buffer bytes;
  DWORD size = GetFileSize(h, nullptr), got = 0;
  // A failed size query leaves p null, which the next line turns into a plain "no fixture" result.
  char* p = size != INVALID_FILE_SIZE ? bytes.GetBuffer((int)size) : nullptr;
  bool ok = p && ReadFile(h, p, size, &got, nullptr) && got == size;
  // Closed before ok is looked at, so that a failed read releases the handle too.
  CloseHandle(h);
  if (!ok) return false;
  bytes.ReleaseBuffer((int)got);
  return out.LoadDataXml(bytes) >= 0;
}

// Replaces the contents of vars and dss with the answer. Callers must log first, as the request's
// variables and datasets are gone afterwards.
int Answer(const wchar_t* exportName, Qz_VariableList* vars, Qz_DatasetList* dss, const wchar_t* cannedName)
{
  Qz_WString resultText = Env(L"WQ_FAKE_ADAPT_RESULT");
  int result = resultText.IsEmpty() ? 0 : resultText.ToInteger();
  Qz_WString message = Env(L"WQ_FAKE_ADAPT_ERRMSG");
  // Turns the two characters backslash and n into a real line break, so a message of several lines
  // can be set in one variable.
  message.Replace(L"\\n", L"\n");
  if (vars) {
    vars->RemoveAll();
    Qz_WString codeText = Env(L"WQ_FAKE_ADAPT_ERRCODE");
    // The code can differ from the returned result: with a result of -1 and an error code of 5 the
    // export returns -1 while ErrorCode holds 5. Without an error code both are -1.
    vars->AddInt(L"ErrorCode", codeText.IsEmpty() ? result : codeText.ToInteger());
    vars->AddStr(L"ErrorMsg", message);
  }
  if (dss) {
    dss->RemoveAll();
    Qz_Dataset out(65001);
    if (Canned(cannedName, out)) {
      // Set after loading, so the answer is named "output" whatever id the fixture file carries.
      out.SetId(L"output");
    } else {
      out.SetId(L"output");
      out.AddColumn(L"export", 1, 80);
      out.AppendRow();
      out.SetColumn(0, L"export", exportName);
    }
    dss->AddDataset(out, L"output");
  }
  return result;
}

}  // namespace

#define FAKE_EXPORT extern "C" __declspec(dllexport)
// Defines one export that logs the request and then answers, in that order because Answer empties
// the lists. The name is turned into a wide string, so FAKE_OP(GetPlan) logs "GetPlan" and looks
// for the fixture GetPlan.xml.
#define FAKE_OP(name)                                                                                   \
  FAKE_EXPORT int __stdcall name(SERVER_INFO* entry, UINT cp, Qz_VariableList* vars, Qz_DatasetList* dss, \
                                 Qz_WString* stream)                                                    \
  {                                                                                                     \
    Log(L## #name, entry, cp, nullptr, vars, dss, stream);                                              \
    return Answer(L## #name, vars, dss, L## #name);                                                     \
  }

// These exports share one signature and one behaviour; a further operation of that shape needs
// just another line here.
FAKE_OP(GetSvcList)
FAKE_OP(GetSvcLoad)
FAKE_OP(GetSvcSave)
FAKE_OP(GetSvcDelete)
FAKE_OP(GetTableList)
FAKE_OP(GetSchemaList)
FAKE_OP(GetColList)
FAKE_OP(GetIdxList)
FAKE_OP(GetVarInfo)
FAKE_OP(GetPlan)
FAKE_OP(GetReturnMsg)
FAKE_OP(ExecSql)
FAKE_OP(SvcCompile)
FAKE_OP(GetCatalog)
FAKE_OP(GetCubes)
FAKE_OP(GetDimension)
FAKE_OP(GetMeasures)
FAKE_OP(GetMembers)
FAKE_OP(GetVariables)
FAKE_OP(GetProperties)
FAKE_OP(GetHierarchies)
FAKE_OP(GetLevel)
FAKE_OP(GetFuncList)
FAKE_OP(GetParamList)

FAKE_EXPORT int __stdcall UserSvcCall(SERVER_INFO* entry, UINT cp, Qz_WString* serviceId, Qz_VariableList* vars,
                                      Qz_DatasetList* dss, Qz_WString* stream)
{
  Log(L"UserSvcCall", entry, cp, serviceId, vars, dss, stream);
  // The fixture is chosen by service id, so different services can answer differently. A null id
  // becomes an empty name, which Canned turns down, and the one-row answer is given.
  return Answer(L"UserSvcCall", vars, dss, serviceId ? serviceId->GetString() : L"");
}

FAKE_EXPORT Qz_WString __stdcall GetAdaptorInfo()
{
  Log(L"GetAdaptorInfo", nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  return Qz_WString(L"Name,Server Ip,Port,Group");
}

FAKE_EXPORT Qz_WString __stdcall GetDisplayInfo()
{
  Log(L"GetDisplayInfo", nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  return Qz_WString(L"Name,Group");
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
  // Loading and unloading are logged like calls, so a test can see when the module came and went
  // around them. Thread notifications leave no line.
  if (reason == DLL_PROCESS_ATTACH) Log(L"<load>", nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  if (reason == DLL_PROCESS_DETACH) Log(L"<unload>", nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}
