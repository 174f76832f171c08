// QzFrameLib320U: the frame library. It loads frame modules (Qz_Module),
// creates services out of them (Qz_Service, Qz_SvcWrapper) and gives
// services their environment, loggers and error handling (Qz_EnvProvider,
// Qz_Provider, Qz_Logger, Qz_ErrorHandler).
//
// Modules are loaded only by absolute path from a given folder. An empty
// folder is the folder of the running program. The file is a plain name
// (no folder part, no drive, no separators); a name without an extension
// gets ".dll". The system's search order is never used.
//
// Every call into a module (its version, creating and freeing objects, a
// service's start and stop) runs under a guard: a processor fault raised
// on the calling thread inside the call, or a C++ exception leaving it,
// ends that call as a failure (no object, QZ_FRAME_ERR_INIT ...) instead
// of ending the process. What the module had built up to the fault is
// abandoned. A stack overflow is not caught.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassLib.h>
#include <qz/QzFrameObject.h>

#if defined(QZFRAME_BUILD)
#define QZFRAME_API __declspec(dllexport)
#else
#define QZFRAME_API __declspec(dllimport)
#endif

// Result codes of the frame library.
enum : UINT {
  QZ_FRAME_ERR_NOT_LOADED = 0x81000201,  // the module is not loaded
  QZ_FRAME_ERR_NO_OBJECT = 0x81000202,   // the module made no object for the name
  QZ_FRAME_ERR_INIT = 0x81000203,        // the service's initialisation failed
};

// Results of Qz_Module::LoadFrameModule.
enum {
  QZ_MODULE_LOADED = 0,
  QZ_MODULE_NOT_FOUND = 1,    // missing, refused name, or does not load
  QZ_MODULE_NO_EXPORT = 2,    // one of the three exports is missing
  QZ_MODULE_BAD_VERSION = 3,  // GetFrameObjectVersion differs
};

// Environment item names.
static const wchar_t _LISTEN_PORT[] = L"LISTEN_PORT";
static const wchar_t _MONITOR_PORT[] = L"MONITOR_PORT";
static const wchar_t _GROUP_NAME[] = L"GROUP_NAME";
static const wchar_t _SERVICE_NAME[] = L"SERVICE_NAME";
static const wchar_t _SERVICE_TYPE[] = L"SERVICE_TYPE";
static const wchar_t _LISTENER_ID[] = L"LISTENER_ID";
static const wchar_t _REQUEST_ID[] = L"REQUEST_ID";
static const wchar_t _CLIENT_IP[] = L"CLIENT_IP";

class Qz_Provider;

// ---------------------------------------------------------------------------
// Qz_Module: one loaded frame module
// ---------------------------------------------------------------------------

class QZFRAME_API Qz_Module {
 public:
  Qz_Module();
  virtual ~Qz_Module();  // FreeFrameModule()

  // 0 loaded, 1 missing / refused / does not load, 2 an export is missing,
  // 3 the version differs. A file naming the running program (with or
  // without ".exe") binds the program itself: nothing is loaded or freed.
  // A module already held is freed first.
  int LoadFrameModule(const wchar_t* folder, const wchar_t* file, int version);
  // The module's object for objectName, remembered under instanceName; null
  // when the module makes none, or when it faults while making it.
  void* CreateFrameObject(const wchar_t* objectName, const wchar_t* instanceName);
  // Through the optional export; null when the module lacks it.
  void* CreateComponentObject(const wchar_t* className, const wchar_t* instanceName);
  // Frees an object this loader made (null and foreign pointers are
  // ignored). Answers 1 when freed.
  int FreeFrameObject(const wchar_t* instanceName, void* obj);
  // Frees every object still remembered, then unloads.
  void FreeFrameModule();

  int IsLoaded() const;
  int IsProcessImage() const;
  int HasComponentObject() const;
  HMODULE GetModuleHandle() const;
  // The full path of the loaded file ("" when none).
  const Qz_WString& GetFilePath() const;
  // The object count still remembered.
  int GetObjectCount() const;
  // The optional function table: the count and the rows (0 and null without).
  int GetFuncMap(const _EXPR_FUNC_INFO** rows) const;
  // The fault caught in the last call into the module: 0 when there was
  // none, the exception code of a processor fault (access violation ...),
  // or QZ_MODULE_CXX_FAULT for a C++ exception that left the module.
  DWORD GetLastFault() const;
  enum : DWORD { QZ_MODULE_CXX_FAULT = 0xE0435858 };

  // The folder the running program lies in, with a trailing backslash.
  static Qz_WString GetProgramFolder();
  // The absolute folder a module folder stands for: an empty or relative
  // folder counts from the program folder. No trailing backslash but for a
  // drive root; empty when the path cannot be made.
  static Qz_WString GetFullFolder(const wchar_t* folder);
  // 1 when file is a plain module name that LoadFrameModule accepts.
  static int IsPlainModuleName(const wchar_t* file);

 private:
  Qz_Module(const Qz_Module&) = delete;
  Qz_Module& operator=(const Qz_Module&) = delete;
  struct Impl;
  Impl* m_p;
};

// ---------------------------------------------------------------------------
// Loggers and error handlers
// ---------------------------------------------------------------------------

class QZFRAME_API Qz_Logger {
 public:
  Qz_Logger();
  virtual ~Qz_Logger();
  void SetFile(const wchar_t* path);
  const Qz_WString& GetFile() const;
  // Appends "yyyy-mm-dd hh:mm:ss text" and CR LF in UTF-8; without a file
  // nothing is written. Answers 1 when written.
  int Write(int level, const wchar_t* text);

 private:
  Qz_Logger(const Qz_Logger&) = delete;
  Qz_Logger& operator=(const Qz_Logger&) = delete;
  Qz_WString m_file;
  CRITICAL_SECTION m_lock;
};

enum { QZ_ERROR_SYSTEM = 1, QZ_ERROR_RUNTIME = 2 };

class QZFRAME_API Qz_ErrorHandler {
 public:
  virtual ~Qz_ErrorHandler();
  // kind QZ_ERROR_SYSTEM or QZ_ERROR_RUNTIME.
  virtual void OnError(const Qz_Result& result, int kind) = 0;
};

// ---------------------------------------------------------------------------
// Qz_EnvProvider and Qz_Provider
// ---------------------------------------------------------------------------

class QZFRAME_API Qz_EnvProvider {
 public:
  Qz_EnvProvider();
  virtual ~Qz_EnvProvider();

  // Names are compared without regard to case. Answers 1 when found. The
  // environment operations may be called from several threads; the list
  // accessors below are for setting up and reading back.
  int GetEnv(const wchar_t* name, Qz_WString& value) const;
  Qz_WString GetEnv(const wchar_t* name) const;
  void SetEnvStr(const wchar_t* name, const wchar_t* value);
  // Copies every item of the list into the environment as text; answers
  // the count copied.
  int LoadEnvs(const Qz_VariableList& list);
  // Empties the environment, the variables and the datasets (the loggers
  // keep their files).
  void FreeAll();

  Qz_VariableList& GetEnvList() { return m_envs; }
  Qz_VariableList& GetVarList() { return m_vars; }
  Qz_DatasetList& GetDatasetList() { return m_datasets; }
  Qz_Logger* GetDebugLogger() { return &m_debugLog; }
  Qz_Logger* GetErrorLogger() { return &m_errorLog; }
  Qz_Logger* GetServiceLogger() { return &m_serviceLog; }

 private:
  Qz_EnvProvider(const Qz_EnvProvider&) = delete;
  Qz_EnvProvider& operator=(const Qz_EnvProvider&) = delete;
  mutable CRITICAL_SECTION m_lock;  // GetEnv, SetEnvStr, LoadEnvs, FreeAll
  Qz_VariableList m_envs;
  Qz_VariableList m_vars;
  Qz_DatasetList m_datasets;
  Qz_Logger m_debugLog;
  Qz_Logger m_errorLog;
  Qz_Logger m_serviceLog;
};

class Qz_SvcWrapper;

class QZFRAME_API Qz_Provider {
 public:
  explicit Qz_Provider(Qz_EnvProvider* env = nullptr);
  virtual ~Qz_Provider();

  Qz_EnvProvider* GetEnvProvider() const { return m_env; }
  void SetEnvProvider(Qz_EnvProvider* env) { m_env = env; }

  // "" when absent (or without an environment).
  Qz_WString GetEnv(const wchar_t* name) const;
  int GetEnv(const wchar_t* name, Qz_WString& value) const;
  void SetEnvStr(const wchar_t* name, const wchar_t* value);
  int LoadEnvs(const Qz_VariableList& list);
  void FreeAll();

  // "SYSTEM_LOG_MODE" and "DEBUG_TRACE_MODE" equal to "1".
  virtual int IsSystemLogMode();
  virtual int IsDebugTraceMode();
  // Every registered handler in order; without one the result's messages
  // go to the error logger.
  virtual void OnSystemError(Qz_Result& result);
  virtual void OnRunTimeError(Qz_Result& result);
  // To the debug logger, in debug-trace mode only.
  virtual void OnDebugTrace(const wchar_t* text);

  // The handler stays the caller's; added once.
  void AddErrorHandler(Qz_ErrorHandler* handler);
  void RemoveErrorHandler(Qz_ErrorHandler* handler);
  int GetErrorHandlerCount() const;

  // The environment's lists; GetSafeVarList falls back on a list of the
  // provider's own when there is no environment.
  Qz_VariableList& GetSafeVarList();
  Qz_VariableList* GetVarList();
  int AddDataset(const Qz_Dataset& ds, const wchar_t* name);
  Qz_DatasetList* GetDatasetList();

  // Null without an environment.
  Qz_Logger* GetDebugLogger();
  Qz_Logger* GetErrorLogger();
  Qz_Logger* GetServiceLogger();

  // Loads folder\file and creates its object "type" as the service "id".
  // With create 1 a new wrapper is made (deleted again on failure, and the
  // pointer left null); with create 0 the caller's wrapper is used. The
  // result's code is 0 on success.
  Qz_Result CreateFrameService(const wchar_t* folder, const wchar_t* file, const wchar_t* id,
                               const wchar_t* type, int ver, const wchar_t* name,
                               Qz_SvcWrapper*& wrapper, int create);
  Qz_Result CreateFrameService(const wchar_t* folder, const wchar_t* file, const wchar_t* id,
                               const wchar_t* type, int ver, const wchar_t* name,
                               Qz_SvcWrapper** wrapper, int create);

 private:
  Qz_Provider(const Qz_Provider&) = delete;
  Qz_Provider& operator=(const Qz_Provider&) = delete;
  void ReportError(Qz_Result& result, int kind);
  Qz_EnvProvider* m_env;
  Qz_PtrList m_handlers;  // Qz_ErrorHandler*, not owned
  Qz_VariableList m_ownVars;
};

// ---------------------------------------------------------------------------
// Qz_Service: the base of every service a frame module hands out
// ---------------------------------------------------------------------------

class QZFRAME_API Qz_Service {
 public:
  Qz_Service();
  virtual ~Qz_Service();
  // Stores the provider, the name and the id; answers 0.
  virtual int InitObject(Qz_Provider* provider, const Qz_WString& name, const Qz_WString& id);
  virtual int InitObject(Qz_Provider* provider);
  // Forgets the provider.
  virtual void FreeObject();

  Qz_Provider* GetProvider() const { return m_pProvider; }
  const Qz_WString& GetName() const { return m_strName; }
  const Qz_WString& GetId() const { return m_strId; }

 protected:
  friend class Qz_SvcWrapper;
  friend struct QzSvcCalls;
  // Answers 0.
  virtual int InitService();
  virtual void FreeService();

  Qz_Provider* m_pProvider;
  Qz_WString m_strName;
  Qz_WString m_strId;
};

// ---------------------------------------------------------------------------
// Qz_SvcWrapper: a service with the module it came from
// ---------------------------------------------------------------------------

enum { QZ_SVC_KEEP_MODULE = 0x1 };

class QZFRAME_API Qz_SvcWrapper {
 public:
  Qz_SvcWrapper();
  virtual ~Qz_SvcWrapper();  // frees a service still held

  // Loads folder\file, creates the object serviceName as instanceName and
  // initialises it with (provider, instanceName, module). Answers 0, or
  // QZ_FRAME_ERR_NOT_LOADED, QZ_FRAME_ERR_NO_OBJECT, QZ_FRAME_ERR_INIT
  // with everything undone. A service already held is freed first.
  virtual int CreateSvc(Qz_Provider* provider, const wchar_t* folder, const wchar_t* module,
                        const wchar_t* file, const wchar_t* serviceName, int version,
                        const wchar_t* instanceName, int flags);
  virtual int CreateSvc(Qz_Provider* provider, const Qz_WString& folder, const Qz_WString& module,
                        const Qz_WString& file, const Qz_WString& serviceName, int version,
                        const Qz_WString& instanceName, int flags);
  // From a module the caller loaded and keeps.
  virtual int CreateSvc(Qz_Provider* provider, Qz_Module* loaded, const wchar_t* serviceName,
                        const wchar_t* instanceName, int flags);
  // As CreateSvc, with the failure as a message of the result.
  virtual Qz_Result CreateSvc2(Qz_Provider* provider, const wchar_t* folder, const wchar_t* module,
                               const wchar_t* file, const wchar_t* serviceName, int version,
                               const wchar_t* instanceName, int flags);
  virtual Qz_Result CreateSvc2(Qz_Provider* provider, const Qz_WString& folder,
                               const Qz_WString& module, const Qz_WString& file,
                               const Qz_WString& serviceName, int version,
                               const Qz_WString& instanceName, int flags);
  // The service's FreeService and FreeObject, then the module's
  // FreeFrameObject and (unless kept) FreeFrameModule.
  virtual void FreeService();

 protected:
  // Forwarded to the held provider (0, nothing or null without one).
  virtual int IsSystemLogMode();
  virtual int IsDebugTraceMode();
  virtual void OnSystemError(Qz_Result& result);
  virtual void OnRunTimeError(Qz_Result& result);
  virtual void OnDebugTrace(const wchar_t* text);
  virtual Qz_Logger* GetDebugLogger();
  virtual Qz_Logger* GetErrorLogger();
  virtual Qz_Logger* GetServiceLogger();

 public:
  Qz_Service* GetService() const { return m_pService; }
  Qz_Provider* GetProvider() const { return m_pProvider; }
  Qz_Module* GetModule() const { return m_pModule; }
  const Qz_WString& GetInstanceName() const { return m_strInstance; }
  // The module's optional function table.
  int GetFuncCount() const;
  const _EXPR_FUNC_INFO* GetFuncMap() const;
  // The message of the last failed CreateSvc (code 0 after a success).
  const Qz_Result& GetLastResult() const { return m_lastResult; }

 private:
  Qz_SvcWrapper(const Qz_SvcWrapper&) = delete;
  Qz_SvcWrapper& operator=(const Qz_SvcWrapper&) = delete;
  int Fail(UINT code, const wchar_t* what, const wchar_t* detail, int line);
  int StartService(Qz_Provider* provider, Qz_Module* module, const wchar_t* moduleName,
                   const wchar_t* serviceName, const wchar_t* instanceName);

  Qz_Module* m_pModule;
  int m_ownModule;
  int m_flags;
  Qz_Service* m_pService;
  Qz_Provider* m_pProvider;
  Qz_WString m_strInstance;
  Qz_Result m_lastResult;
};
