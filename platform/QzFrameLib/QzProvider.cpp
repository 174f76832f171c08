// Loggers, error handlers, the environment provider and the provider.
#include "qz/QzFrameLib.h"

// ---------------------------------------------------------------------------
// Qz_Logger
// ---------------------------------------------------------------------------

Qz_Logger::Qz_Logger() { InitializeCriticalSection(&m_lock); }

Qz_Logger::~Qz_Logger() { DeleteCriticalSection(&m_lock); }

// A null or empty path turns the logger off: Write then touches no file and answers 0.
void Qz_Logger::SetFile(const wchar_t* path)
{
    EnterCriticalSection(&m_lock);
    m_file = path ? path : L"";
    LeaveCriticalSection(&m_lock);
}

const Qz_WString& Qz_Logger::GetFile() const { return m_file; }

// Answers 1 only when the whole line reached the file. The file is opened and closed for each
// line, and the lock is held throughout, so lines from several threads do not mix.
int Qz_Logger::Write(int level, const wchar_t* text)
{
    EnterCriticalSection(&m_lock);
    int written = 0;
    if (!m_file.IsEmpty()) {
        SYSTEMTIME t;
        GetLocalTime(&t);
        Qz_WString line;
        line.Format(L"%04d-%02d-%02d %02d:%02d:%02d ", t.wYear, t.wMonth, t.wDay, t.wHour,
                    t.wMinute, t.wSecond);
        line += text ? text : L"";
        line += L"\r\n";
        Qz_AString bytes;
        line.ToAString(bytes, CP_UTF8);
        // With append access alone, each write goes to the current end of the file, even if
        // another process has added lines meanwhile. A missing file is created, but a missing
        // folder makes the open fail.
        HANDLE h = CreateFileW(m_file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD done = 0;
            DWORD n = (DWORD)bytes.GetLength();
            // The length is that of the UTF-8 bytes, not of the wide text: "é" is one wide
            // character but two bytes. A short write counts as a failure.
            written = WriteFile(h, bytes.GetString(), n, &done, nullptr) && done == n;
            CloseHandle(h);
        }
    }
    LeaveCriticalSection(&m_lock);
    return written;
}

Qz_ErrorHandler::~Qz_ErrorHandler() {}

// ---------------------------------------------------------------------------
// Qz_EnvProvider
// ---------------------------------------------------------------------------

Qz_EnvProvider::Qz_EnvProvider() { InitializeCriticalSection(&m_lock); }
Qz_EnvProvider::~Qz_EnvProvider() { DeleteCriticalSection(&m_lock); }

// The answer tells a missing name (0) from one stored with an empty value (1); value is empty in
// both cases. The text is fetched under the lock, so a concurrent SetEnvStr cannot change the
// entry halfway.
int Qz_EnvProvider::GetEnv(const wchar_t* name, Qz_WString& value) const
{
    EnterCriticalSection(&m_lock);
    int i = m_envs.FindId(name);
    if (i < 0) value.Empty();
    else value = m_envs.GetSafeItem(i).ToString();
    LeaveCriticalSection(&m_lock);
    return i >= 0;
}

Qz_WString Qz_EnvProvider::GetEnv(const wchar_t* name) const
{
    Qz_WString v;
    GetEnv(name, v);
    return v;
}

void Qz_EnvProvider::SetEnvStr(const wchar_t* name, const wchar_t* value)
{
    EnterCriticalSection(&m_lock);
    m_envs.AddStr(name, value ? value : L"");
    LeaveCriticalSection(&m_lock);
}

// The lock is held over the whole list, so GetEnv on another thread sees the variables from before
// or after the load, not a part of them. The count leaves out entries that AddStr refused with a
// negative answer.
int Qz_EnvProvider::LoadEnvs(const Qz_VariableList& list)
{
    int n = 0;
    EnterCriticalSection(&m_lock);
    for (int i = 0; i < list.Count(); ++i) {
        if (m_envs.AddStr(list.Id(i), list.GetSafeItem(i).ToString()) >= 0) ++n;
    }
    LeaveCriticalSection(&m_lock);
    return n;
}

void Qz_EnvProvider::FreeAll()
{
    EnterCriticalSection(&m_lock);
    m_envs.RemoveAll();
    LeaveCriticalSection(&m_lock);
    m_vars.RemoveAll();
    m_datasets.RemoveAll();
}

// ---------------------------------------------------------------------------
// Qz_Provider
// ---------------------------------------------------------------------------

Qz_Provider::Qz_Provider(Qz_EnvProvider* env) : m_env(env) {}
Qz_Provider::~Qz_Provider() {}

Qz_WString Qz_Provider::GetEnv(const wchar_t* name) const
{
    return m_env ? m_env->GetEnv(name) : Qz_WString();
}

int Qz_Provider::GetEnv(const wchar_t* name, Qz_WString& value) const
{
    if (m_env) return m_env->GetEnv(name, value);
    value.Empty();
    return 0;
}

void Qz_Provider::SetEnvStr(const wchar_t* name, const wchar_t* value)
{
    if (m_env) m_env->SetEnvStr(name, value);
}

int Qz_Provider::LoadEnvs(const Qz_VariableList& list) { return m_env ? m_env->LoadEnvs(list) : 0; }

// This empties the environment provider itself, so other providers built on the same one lose
// their variables and datasets too.
void Qz_Provider::FreeAll()
{
    if (m_env) m_env->FreeAll();
    m_ownVars.RemoveAll();
}

// Only the exact text "1" switches a mode on; "true", "01" or a missing variable leaves it off.
// The variable is read on each call, so a change takes effect at once.
int Qz_Provider::IsSystemLogMode() { return GetEnv(L"SYSTEM_LOG_MODE").Compare(L"1") == 0; }
int Qz_Provider::IsDebugTraceMode() { return GetEnv(L"DEBUG_TRACE_MODE").Compare(L"1") == 0; }

// Registered handlers replace the error log: the text is written only when there are none.
// Handlers get the same result object in turn, so a change made by one is seen by the next.
void Qz_Provider::ReportError(Qz_Result& result, int kind)
{
    int n = m_handlers.Count();
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            Qz_ErrorHandler* h = static_cast<Qz_ErrorHandler*>(m_handlers.GetItem(i));
            if (h) h->OnError(result, kind);
        }
        return;
    }
    Qz_Logger* log = GetErrorLogger();
    if (!log) return;
    Qz_WString text;
    Qz_MsgView::GetMsgStr(0, text, result, 0x1, L",", 0, L'"');
    log->Write(kind, text);
}

void Qz_Provider::OnSystemError(Qz_Result& result) { ReportError(result, QZ_ERROR_SYSTEM); }
void Qz_Provider::OnRunTimeError(Qz_Result& result) { ReportError(result, QZ_ERROR_RUNTIME); }

void Qz_Provider::OnDebugTrace(const wchar_t* text)
{
    if (!IsDebugTraceMode()) return;
    Qz_Logger* log = GetDebugLogger();
    if (log) log->Write(0, text);
}

// A handler already in the list is not added again, so one report does not call it twice. The list
// holds plain pointers: remove a handler before destroying it.
void Qz_Provider::AddErrorHandler(Qz_ErrorHandler* handler)
{
    if (handler && m_handlers.Find(handler) < 0) m_handlers.Add(handler);
}

void Qz_Provider::RemoveErrorHandler(Qz_ErrorHandler* handler)
{
    int i = m_handlers.Find(handler);
    if (i >= 0) m_handlers.Delete(i);
}

int Qz_Provider::GetErrorHandlerCount() const { return m_handlers.Count(); }

// Without an environment provider this falls back to the provider's own list, so callers need no
// check, while GetVarList answers null.
Qz_VariableList& Qz_Provider::GetSafeVarList() { return m_env ? m_env->GetVarList() : m_ownVars; }
Qz_VariableList* Qz_Provider::GetVarList() { return m_env ? &m_env->GetVarList() : nullptr; }

int Qz_Provider::AddDataset(const Qz_Dataset& ds, const wchar_t* name)
{
    return m_env ? m_env->GetDatasetList().AddDataset(ds, name) : -1;
}

Qz_DatasetList* Qz_Provider::GetDatasetList() { return m_env ? &m_env->GetDatasetList() : nullptr; }

Qz_Logger* Qz_Provider::GetDebugLogger() { return m_env ? m_env->GetDebugLogger() : nullptr; }
Qz_Logger* Qz_Provider::GetErrorLogger() { return m_env ? m_env->GetErrorLogger() : nullptr; }
Qz_Logger* Qz_Provider::GetServiceLogger() { return m_env ? m_env->GetServiceLogger() : nullptr; }

// With create set, wrapper is overwritten without being deleted, so release an earlier one first.
// On success the new wrapper passes to the caller; on failure it is deleted here and wrapper stays
// null. With create 0 an existing wrapper is reused, and a null one gives QZ_FRAME_ERR_NOT_LOADED.
Qz_Result Qz_Provider::CreateFrameService(const wchar_t* folder, const wchar_t* file,
                                          const wchar_t* id, const wchar_t* type, int ver,
                                          const wchar_t* name, Qz_SvcWrapper*& wrapper, int create)
{
    Qz_Result result;
    if (create) {
        wrapper = nullptr;
        Qz_SvcWrapper* made = new Qz_SvcWrapper;
        result = made->CreateSvc2(this, folder, file, file, type, ver, id, 0);
        if (result.GetCode() == 0) wrapper = made;
        else delete made;
        return result;
    }
    if (!wrapper) {
        result.AddMsg(QZ_FRAME_ERR_NOT_LOADED, L"Qz_Provider", __LINE__, file ? file : L"",
                      type ? type : L"");
        return result;
    }
    return wrapper->CreateSvc2(this, folder, file, file, type, ver, id, 0);
}

Qz_Result Qz_Provider::CreateFrameService(const wchar_t* folder, const wchar_t* file,
                                          const wchar_t* id, const wchar_t* type, int ver,
                                          const wchar_t* name, Qz_SvcWrapper** wrapper, int create)
{
    Qz_SvcWrapper* w = wrapper ? *wrapper : nullptr;
    Qz_Result result = CreateFrameService(folder, file, id, type, ver, name, w, create);
    // Copied back on failure too, so after a failed create the caller's pointer is null rather
    // than its old value.
    if (wrapper) *wrapper = w;
    return result;
}
