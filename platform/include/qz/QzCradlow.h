// Cradlow320U: the database worker that runs a business service on this
// machine. A worker is a provider over an environment (Qz_EnvProvider): its
// environment holds the adaptor and connection values, its variable and
// dataset lists the call's inputs and, after Run, its outputs.
//
// What Run does:
//   - a job in the path "_system_" runs a built-in service:
//       "dbm_svc_get_svclist"  the dataset "output" (column "name") with the
//                              names of the "*.xml" files of the service path,
//                              without the extension (with the variable or
//                              "input" column "name_filter", only the names
//                              that hold its text, in any letter case);
//       "dbm_svc_load_svc"     the dataset "output" (column "value", BLOB) with
//                              the bytes of the service named by the variable
//                              "name" or by "name" in the first row of the
//                              dataset "input", read through ReadServiceFile;
//       "dbm_svc_get_tablelist" the dataset "output" (column "TABLE_NAME") with
//                              the tables and views of the database;
//       "dbm_svc_get_collist"  the dataset "output" (columns "Name", "Type",
//                              "Len") with the columns of the table named by
//                              the variable "TBLNAME" or by TBLNAME in the
//                              first row of the dataset "input";
//                              (the database of both as for SQL members below,
//                              a relative file counting from the service path)
//       "dbm_svc_save_svc"     stores the service text of "value" (variable,
//                              or column of the first row of "input"; bytes
//                              as they stand, a text as UTF-8 with a
//                              byte-order mark) as the file of the service
//                              "name" (without an extension or with ".xml")
//                              in the service path, replaced whole; an empty
//                              text is refused;
//   - any other job reads its service file through the parent worker's
//     ReadServiceFile (the worker's own when it has no parent), which must
//     hold an XML document whose root is "class2" or "class". Then:
//     1. the SQL members (every "var" of "member_var" whose type is "Sql" or
//        "Qz_SqlStmt"; in the older "class" form every "member_var" of that
//        "type", with its "name" and "value") run in document order, all in
//        one transaction, on the
//        database of the environment's "ConnectionString": a text without
//        "=" names an SQLite database file (relative to the service path),
//        any other text is an ODBC connection text, to which DBUser and
//        DBPass are added as UID and PWD. Every ":name" of a statement is a
//        bound parameter whose value is the column "name" of the input
//        dataset named like the member (when that dataset has a column for
//        one of the arguments, the statement runs once per row of it, and
//        not at all for no rows) or else the input variable "name"; a name
//        without a value fails the job. Values are never put into the SQL text. A
//        statement that gives rows puts them into the dataset named like
//        the member, with the column types the database reports. A failure
//        rolls every member back and fails the job with
//        QZ_CRADLOW_ERR_CONNECT or QZ_CRADLOW_ERR_SQL and the database's
//        message;
//     2. the outputs:
//       every "dataset" child with io="OUTPUT" (any case) is an output
//       dataset: the dataset of that id when one was handed in or filled by
//       a member, else the dataset as the file describes it (its "colinfo"
//       columns and "record" rows);
//       every "var" of "member_var" with io="OUTPUT" is an output variable:
//       the input variable of that id when one was handed in, else the
//       environment value named by its "env" attribute, else its text. The
//       value of "DBPass" is never handed out: a var with env="DBPass"
//       answers "1" when the password equals the var's text, else "0".
//     Members without io="OUTPUT" are not handed out. In the older form the
//     outputs are the "datasetinfo" children whose "io" is OUTPUT (their
//     "name"; described by their "columninfo" rows); it has no output
//     variables.
// Failures leave a negative result code and a message; the environment and
// the arguments are never written to a log (the debug trace names the job
// and its result only).
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassLib.h>
#include <qz/QzFrameLib.h>

#if defined(QZCRADLOW_BUILD)
#define QZCRADLOW_API __declspec(dllexport)
#else
#define QZCRADLOW_API __declspec(dllimport)
#endif

// Result codes of a job.
enum {
  QZ_CRADLOW_OK = 0,
  QZ_CRADLOW_ERR_JOB = -1,           // no job, or the job's path or service is refused
  QZ_CRADLOW_ERR_READ = -2,          // the service file cannot be read (or written)
  QZ_CRADLOW_ERR_NOT_SERVICE = -3,   // the service file is not a service document
  QZ_CRADLOW_ERR_NOT_PROVIDED = -4,  // a built-in service this worker does not run
  QZ_CRADLOW_ERR_INPUT = -5,         // a built-in service lacks an input
  QZ_CRADLOW_ERR_CONNECT = -6,       // the service's database cannot be opened
  QZ_CRADLOW_ERR_SQL = -7,           // an SQL member failed (all were rolled back)
};

class Qz_DOMElement;
class Qz_DbConnection;
class Qz_DbStatement;

// The path of the built-in services.
static const wchar_t QZ_CRADLOW_SYSTEM_PATH[] = L"_system_";

class QZCRADLOW_API Qz_Cradlow : public Qz_Provider {
 public:
  explicit Qz_Cradlow(Qz_EnvProvider* env = nullptr);
  ~Qz_Cradlow() override;

  // Non-zero writes one line per run to the debug logger.
  virtual void SetDebugTrace(int flag);
  // Answers 0.
  virtual int InitObject(int level, const wchar_t* text);
  // Starts a job: 0, or QZ_CRADLOW_ERR_JOB for an empty path, an unknown
  // built-in service, or a service name that is empty or holds "\", "/",
  // ":" or "..". The outputs of an earlier job are dropped.
  virtual int InitJob(const wchar_t* path, const wchar_t* service);
  virtual void SetServicePath(const wchar_t* path);
  virtual void SetServiceName(const wchar_t* name);
  const Qz_WString& GetServicePath() const { return m_servicePath; }
  const Qz_WString& GetServiceName() const { return m_serviceName; }
  // Runs the job (args are not used): 0, or the negative result code.
  virtual int Run(const wchar_t* args);
  // Ends the job; the lists keep their contents until FreeAll.
  virtual void EndJob();
  virtual int GetResultCode() const;
  virtual const Qz_WString& GetResultMsg() const;
  // The names of the output variables and datasets of the last Run; their
  // values are in GetVarList() and GetDatasetList().
  virtual const Qz_WStrList& GetOutVarList() const;
  virtual const Qz_WStrList& GetOutDSList() const;
  // The worker that reads service files for this one (not owned; null for
  // none).
  virtual void SetParentWorker(Qz_Cradlow* parent);
  Qz_Cradlow* GetParentWorker() const { return m_parent; }

  // The last virtual operation: reads a service file into the buffer; 0, or
  // -1. This worker has no reader of its own and answers -1: its owner
  // hands it a parent worker that reads.
  virtual int ReadServiceFile(const wchar_t* folder, const wchar_t* name, Qz_Buffer& out);

  // 1 when a service name may stand in a path: not empty, without "\", "/",
  // ":" or "..".
  static int IsPlainServiceName(const wchar_t* name);
  // Reads folder\name, with ".xml" when the name has no extension, into the
  // buffer: 0, or -1 (also for no folder or a name that is not plain). The
  // reading a service folder's workers hand their children.
  static int ReadFolderServiceFile(const wchar_t* folder, const wchar_t* name, Qz_Buffer& out);

 private:
  Qz_Cradlow(const Qz_Cradlow&) = delete;
  Qz_Cradlow& operator=(const Qz_Cradlow&) = delete;
  int Fail(int code, const wchar_t* message, const wchar_t* detail = nullptr);
  int RunSystem();
  int RunServiceFile();
  int OldFormOutputs(Qz_DOMElement* root);
  void HandOutDataset(const Qz_WString& id, Qz_DOMElement* e, bool oldForm);
  int ServiceList(Qz_Dataset& out);
  int SaveService();
  int ReadThroughParent(const wchar_t* name, Qz_Buffer& bytes);
  int RunSqlMembers(Qz_DOMElement* root);
  int TableList(Qz_Dataset& out);
  int ColumnList(Qz_Dataset& out);
  int RunMember(Qz_DbConnection& db, const Qz_WString& member, const Qz_WString& statement);
  int RunStatement(Qz_DbStatement& stmt, const Qz_WString& member, const Qz_WStrList& names, const Qz_Dataset* rows,
                   int row, Qz_Dataset& result, int& hasResult);
  int ParamValue(const Qz_WString& name, const Qz_Dataset* rows, int row, Qz_Variant& out);
  Qz_DbConnection* OpenDatabase();

  int m_trace;
  int m_jobOpen;
  int m_system;
  int m_resultCode;
  Qz_WString m_resultMsg;
  Qz_WString m_jobPath;
  Qz_WString m_jobService;
  Qz_WString m_servicePath;
  Qz_WString m_serviceName;
  Qz_WStrList m_outVars;
  Qz_WStrList m_outDatasets;
  Qz_Cradlow* m_parent;
};
