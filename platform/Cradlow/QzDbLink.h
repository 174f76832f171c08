// The worker's view of a database: a connection that prepares statements,
// and statements that take bound parameters and give rows. Two back ends
// implement it: the embedded SQLite and ODBC.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzVariant.h>

#include <vector>

class Qz_DbStatement {
 public:
  virtual ~Qz_DbStatement() {}
  // The number of "?" parameters of the statement.
  virtual int GetParamCount() = 0;
  // Binds parameter index (1-based) to the value: texts as texts, integers
  // and numbers as numbers, binary data as bytes, an empty or null value as
  // NULL. 0, or -1 with the database's message.
  virtual int Bind(int index, const Qz_Variant& value) = 0;
  // Runs the statement with its bound values: 0, or -1.
  virtual int Execute() = 0;
  // The columns of the result of the last Execute (0 for a statement that
  // gives no rows), their names and their types (QZ_COL_* and a size).
  virtual int GetColCount() = 0;
  virtual Qz_WString GetColName(int i) = 0;
  virtual int GetColType(int i, int* size) = 0;
  // The next row: 1, 0 at the end, -1 on failure.
  virtual int Fetch() = 0;
  // The value of column i of the fetched row (null for SQL NULL).
  virtual int GetValue(int i, Qz_Variant& out) = 0;
  // Forgets the last result and the bound values, ready for Execute again.
  virtual void Reset() = 0;
};

// One column of a table as the database describes it.
struct Qz_DbColumn {
  Qz_WString name;
  Qz_WString type;
  int length = 0;  // the declared length, 0 when the type has none
};

class Qz_DbConnection {
 public:
  virtual ~Qz_DbConnection() {}
  // Opens the database the connection text names: 0, or -1.
  virtual int Open(const Qz_WString& connection, const Qz_WString& user, const Qz_WString& password) = 0;
  virtual int Begin() = 0;
  virtual int Commit() = 0;
  virtual int Rollback() = 0;
  // A statement over the SQL text (with "?" parameters), or null.
  virtual Qz_DbStatement* Prepare(const Qz_WString& sql) = 0;
  // The names of the database's tables and views: 0, or -1.
  virtual int ListTables(Qz_WStrList& names) = 0;
  // The columns of a table in their order: 0, or -1.
  virtual int ListColumns(const Qz_WString& table, std::vector<Qz_DbColumn>& columns) = 0;
  // The database's message of the last failure.
  virtual const Qz_WString& GetError() const = 0;
};

// The back ends.
Qz_DbConnection* QzNewSqliteConnection();
Qz_DbConnection* QzNewOdbcConnection();

// 1 when the connection text names a database file (the embedded back end):
// a text without "=" that is not empty.
int QzIsFileConnection(const Qz_WString& connection);
// A file connection that names a file: a path (a folder, a drive or
// ":memory:") or a name with an extension. A bare word ("Sales") is no
// database file but a data source name without its "DSN=".
int QzIsDatabaseFileName(const Qz_WString& connection);

// The SQL text with every ":name" outside quotes and comments turned into
// "?", and the names in order ("::" stays as it is). The values are never
// part of the text: they are bound to the parameters.
void QzSplitNamedParams(const Qz_WString& sql, Qz_WString& out, Qz_WStrList& names);

// The ODBC connection text with the user and password appended as UID and
// PWD; a value with ";", "{", "}", "=" or blanks at its ends is braced, so
// that no character of a value can end it or add an attribute.
Qz_WString QzOdbcConnectionText(const Qz_WString& connection, const Qz_WString& user, const Qz_WString& password);
