// The ODBC back end: any connection text that is not a file, through the
// system's driver manager.
#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include "QzDbLink.h"

#include <qz/QzDataset.h>

#include <vector>

namespace {

// Seconds a login may take before it fails, and a statement.
const SQLULEN kLoginTimeout = 15;
const SQLULEN kQueryTimeout = 120;

Qz_WString Diagnostics(SQLSMALLINT kind, SQLHANDLE handle)
{
  Qz_WString text;
  for (SQLSMALLINT rec = 1; rec <= 4; ++rec) {
    SQLWCHAR state[6] = {}, msg[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(kind, handle, rec, state, &native, msg, 1024, &len))) break;
    if (!text.IsEmpty()) text += L" ";
    text += (const wchar_t*)msg;
    text += L" (";
    text += (const wchar_t*)state;
    text += L")";
  }
  if (text.IsEmpty()) text = L"The ODBC call failed without a message.";
  return text;
}

int TypeOfSql(SQLSMALLINT sqlType, SQLULEN columnSize, int* size)
{
  *size = columnSize > 0 && columnSize < 0x7fffffff ? (int)columnSize : 255;
  switch (sqlType) {
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: case SQL_BIT:
      return QZ_COL_INT;
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
      return QZ_COL_DECIMAL;
    case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIME:
    case SQL_TIMESTAMP:
      return QZ_COL_DATE;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      *size = 0;
      return QZ_COL_BLOB;
    default:
      return QZ_COL_STRING;
  }
}

// One bound parameter: the value's bytes live here until the statement
// runs.
struct Param {
  SQLSMALLINT cType = SQL_C_WCHAR;
  SQLSMALLINT sqlType = SQL_WVARCHAR;
  SQLLEN indicator = 0;
  Qz_WString text;
  Qz_Buffer bytes;
  SQLINTEGER integer = 0;
  double number = 0;
};

class OdbcStatement : public Qz_DbStatement {
 public:
  OdbcStatement(SQLHSTMT stmt, Qz_WString& error) : m_stmt(stmt), m_error(error)
  {
    SQLSMALLINT n = 0;
    SQLNumParams(m_stmt, &n);
    m_params.resize(n > 0 ? n : 0);
  }
  ~OdbcStatement() override { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }

  int GetParamCount() override { return (int)m_params.size(); }

  int Bind(int index, const Qz_Variant& v) override
  {
    if (index < 1 || index > (int)m_params.size()) {
      m_error = L"The statement has no such parameter.";
      return -1;
    }
    Param& p = m_params[index - 1];
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    SQLULEN columnSize = 0;
    // The value's types, where its bytes are, their count (the indicator),
    // the column size in units and the room of the buffer.
    auto set = [&](SQLSMALLINT cType, SQLSMALLINT sqlType, const void* at, SQLLEN bytes, SQLULEN units, SQLLEN room) {
      p.cType = cType;
      p.sqlType = sqlType;
      p.indicator = bytes;
      data = const_cast<void*>(at);
      columnSize = units;
      bufferLength = room;
    };
    switch (v.GetType()) {
      case QZ_VT_EMPTY:
      case QZ_VT_NULL:
        set(SQL_C_WCHAR, SQL_WVARCHAR, nullptr, SQL_NULL_DATA, 1, 0);
        break;
      case QZ_VT_INT:
        p.integer = v.ToInteger();
        set(SQL_C_SLONG, SQL_INTEGER, &p.integer, 0, 0, 0);
        break;
      case QZ_VT_DOUBLE:
        p.number = v.ToDouble();
        set(SQL_C_DOUBLE, SQL_DOUBLE, &p.number, 0, 0, 0);
        break;
      case QZ_VT_BINARY: {
        p.bytes = v.ToBuffer();
        SQLLEN len = p.bytes.GetLength();
        set(SQL_C_BINARY, SQL_VARBINARY, p.bytes.GetData(), len, len > 0 ? len : 1, len);
        break;
      }
      default: {
        p.text = v.ToString();
        SQLLEN len = p.text.GetLength();
        SQLLEN bytes = len * (SQLLEN)sizeof(SQLWCHAR);
        set(SQL_C_WCHAR, SQL_WVARCHAR, p.text.GetString(), bytes, len > 0 ? len : 1, bytes + (SQLLEN)sizeof(SQLWCHAR));
      }
    }
    return Check(SQLBindParameter(m_stmt, (SQLUSMALLINT)index, SQL_PARAM_INPUT, p.cType, p.sqlType, columnSize, 0,
                                  data, bufferLength, &p.indicator));
  }

  int Execute() override
  {
    SQLRETURN rc = SQLExecute(m_stmt);
    if (rc == SQL_NO_DATA) return 0;
    if (Check(rc) != 0) return -1;
    SQLSMALLINT n = 0;
    SQLNumResultCols(m_stmt, &n);
    m_cols = n;
    m_types.assign(n, 0);
    for (SQLSMALLINT i = 0; i < n; ++i) {
      SQLWCHAR name[256] = {};
      SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      SQLDescribeColW(m_stmt, (SQLUSMALLINT)(i + 1), name, 256, &nameLen, &type, &size, &digits, &nullable);
      m_names.push_back(Qz_WString((const wchar_t*)name));
      m_sizes.push_back(0);
      m_types[i] = TypeOfSql(type, size, &m_sizes[i]);
    }
    return 0;
  }

  int GetColCount() override { return m_cols; }
  Qz_WString GetColName(int i) override { return i >= 0 && i < (int)m_names.size() ? m_names[i] : Qz_WString(); }
  int GetColType(int i, int* size) override
  {
    *size = m_sizes[i];
    return m_types[i];
  }

  int Fetch() override
  {
    SQLRETURN rc = SQLFetch(m_stmt);
    if (rc == SQL_NO_DATA) return 0;
    return Check(rc) == 0 ? 1 : -1;
  }

  int GetValue(int i, Qz_Variant& out) override
  {
    const SQLUSMALLINT col = (SQLUSMALLINT)(i + 1);
    SQLLEN indicator = 0;
    switch (m_types[i]) {
      case QZ_COL_INT: {
        SQLBIGINT n = 0;
        if (Check(SQLGetData(m_stmt, col, SQL_C_SBIGINT, &n, sizeof(n), &indicator)) != 0) return -1;
        if (indicator == SQL_NULL_DATA) out.SetNull();
        else if (n >= -2147483647LL - 1 && n <= 2147483647LL) out.SetInt((int)n);
        else return GetText(col, out);
        return 0;
      }
      case QZ_COL_DECIMAL: {
        double d = 0;
        if (Check(SQLGetData(m_stmt, col, SQL_C_DOUBLE, &d, sizeof(d), &indicator)) != 0) return -1;
        if (indicator == SQL_NULL_DATA) out.SetNull();
        else out.SetDouble(d);
        return 0;
      }
      case QZ_COL_BLOB: return GetBytes(col, out);
      default: return GetText(col, out);
    }
  }

  void Reset() override
  {
    SQLFreeStmt(m_stmt, SQL_CLOSE);
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    m_cols = 0;
    m_names.clear();
    m_types.clear();
    m_sizes.clear();
  }

 private:
  int Check(SQLRETURN rc)
  {
    if (SQL_SUCCEEDED(rc)) return 0;
    m_error = Diagnostics(SQL_HANDLE_STMT, m_stmt);
    return -1;
  }

  // A long value in parts: SQLGetData answers SQL_SUCCESS_WITH_INFO while
  // more is left.
  int GetText(SQLUSMALLINT col, Qz_Variant& out)
  {
    Qz_WString text;
    SQLWCHAR part[2048];
    for (;;) {
      SQLLEN indicator = 0;
      SQLRETURN rc = SQLGetData(m_stmt, col, SQL_C_WCHAR, part, sizeof(part), &indicator);
      if (rc == SQL_NO_DATA) break;
      if (Check(rc) != 0) return -1;
      if (indicator == SQL_NULL_DATA) {
        out.SetNull();
        return 0;
      }
      const SQLLEN room = (SQLLEN)(sizeof(part) / sizeof(SQLWCHAR)) - 1;
      const SQLLEN got = indicator == SQL_NO_TOTAL || indicator / (SQLLEN)sizeof(SQLWCHAR) > room
                             ? room
                             : indicator / (SQLLEN)sizeof(SQLWCHAR);
      text.Append((const wchar_t*)part, (int)got);
      if (rc == SQL_SUCCESS) break;
    }
    out.SetStr(text);
    return 0;
  }

  int GetBytes(SQLUSMALLINT col, Qz_Variant& out)
  {
    Qz_Buffer bytes;
    char part[8192];
    for (;;) {
      SQLLEN indicator = 0;
      SQLRETURN rc = SQLGetData(m_stmt, col, SQL_C_BINARY, part, sizeof(part), &indicator);
      if (rc == SQL_NO_DATA) break;
      if (Check(rc) != 0) return -1;
      if (indicator == SQL_NULL_DATA) {
        out.SetNull();
        return 0;
      }
      const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > (SQLLEN)sizeof(part) ? (SQLLEN)sizeof(part) : indicator;
      bytes.Append(part, (int)got);
      if (rc == SQL_SUCCESS) break;
    }
    out.SetBinary(bytes);
    return 0;
  }

  SQLHSTMT m_stmt;
  Qz_WString& m_error;
  std::vector<Param> m_params;
  int m_cols = 0;
  std::vector<Qz_WString> m_names;
  std::vector<int> m_types;
  std::vector<int> m_sizes;
};

class OdbcConnection : public Qz_DbConnection {
 public:
  ~OdbcConnection() override
  {
    if (m_connected) SQLDisconnect(m_dbc);
    if (m_dbc) SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
  }

  int Open(const Qz_WString& connection, const Qz_WString& user, const Qz_WString& password) override
  {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
      m_error = L"The ODBC driver manager cannot be used.";
      return -1;
    }
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
      m_error = Diagnostics(SQL_HANDLE_ENV, m_env);
      return -1;
    }
    SQLSetConnectAttrW(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, (SQLPOINTER)kLoginTimeout, 0);
    Qz_WString text = QzOdbcConnectionText(connection, user, password);
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, (SQLWCHAR*)text.GetString(), SQL_NTS, out, 1024, &outLen,
                                     SQL_DRIVER_NOPROMPT);
    SecureZeroMemory(out, sizeof(out));
    // The text holds the password: it does not outlive the call.
    if (wchar_t* clear = text.GetBuffer(text.GetLength())) SecureZeroMemory(clear, text.GetLength() * sizeof(wchar_t));
    text.ReleaseBuffer(0);
    if (!SQL_SUCCEEDED(rc)) {
      m_error = Diagnostics(SQL_HANDLE_DBC, m_dbc);
      return -1;
    }
    m_connected = 1;
    return 0;
  }

  int Begin() override { return Check(SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0)); }
  int Commit() override { return End(SQL_COMMIT); }
  int Rollback() override { return End(SQL_ROLLBACK); }

  Qz_DbStatement* Prepare(const Qz_WString& sql) override
  {
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) {
      m_error = Diagnostics(SQL_HANDLE_DBC, m_dbc);
      return nullptr;
    }
    SQLSetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)kQueryTimeout, 0);
    if (!SQL_SUCCEEDED(SQLPrepareW(stmt, (SQLWCHAR*)sql.GetString(), SQL_NTS))) {
      m_error = Diagnostics(SQL_HANDLE_STMT, stmt);
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      return nullptr;
    }
    return new OdbcStatement(stmt, m_error);
  }

  int ListTables(Qz_WStrList& names) override
  {
    names.RemoveAll();
    SQLHSTMT st = Catalog();
    if (!st) return -1;
    SQLWCHAR kinds[] = L"TABLE,VIEW";
    int rc = CatalogRows(st, SQLTablesW(st, nullptr, 0, nullptr, 0, nullptr, 0, kinds, SQL_NTS), [&](SQLHSTMT h) {
      names.Add(TextOf(h, 3));
    });
    return rc;
  }

  int ListColumns(const Qz_WString& table, std::vector<Qz_DbColumn>& columns) override
  {
    columns.clear();
    SQLHSTMT st = Catalog();
    if (!st) return -1;
    // The catalog takes the table name as a search pattern: its "_" and "%"
    // are escaped so that they match themselves, and a row of another table
    // (a driver without an escape) is passed over.
    const Qz_WString pattern = EscapedPattern(table);
    return CatalogRows(st, SQLColumnsW(st, nullptr, 0, nullptr, 0, (SQLWCHAR*)pattern.GetString(), SQL_NTS, nullptr, 0),
                       [&](SQLHSTMT h) {
                         if (TextOf(h, 3).CompareNoCase(table) != 0) return;
                         Qz_DbColumn c;
                         c.name = TextOf(h, 4);
                         c.type = TextOf(h, 6);
                         c.length = TextOf(h, 7).ToInteger();
                         columns.push_back(c);
                       });
  }

  const Qz_WString& GetError() const override { return m_error; }

 private:
  int Check(SQLRETURN rc)
  {
    if (SQL_SUCCEEDED(rc)) return 0;
    m_error = Diagnostics(SQL_HANDLE_DBC, m_dbc);
    return -1;
  }
  // The name with the driver's search-pattern escape before every "_", "%"
  // and escape character; as it stands when the driver has none.
  Qz_WString EscapedPattern(const Qz_WString& name)
  {
    SQLWCHAR escape[8] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof(escape), &len)) || !escape[0])
      return name;
    const wchar_t e = (wchar_t)escape[0];
    Qz_WString out;
    for (int i = 0; i < name.GetLength(); ++i) {
      const wchar_t c = name.GetAt(i);
      if (c == L'_' || c == L'%' || c == e) out += e;
      out += c;
    }
    return out;
  }
  SQLHSTMT Catalog()
  {
    SQLHSTMT st = nullptr;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st))) return st;
    m_error = Diagnostics(SQL_HANDLE_DBC, m_dbc);
    return nullptr;
  }
  // Every row of a catalog call's result to the reader; the handle is freed.
  template <class Reader>
  int CatalogRows(SQLHSTMT st, SQLRETURN called, Reader read)
  {
    int rc = 0;
    if (!SQL_SUCCEEDED(called)) {
      m_error = Diagnostics(SQL_HANDLE_STMT, st);
      rc = -1;
    }
    while (rc == 0) {
      SQLRETURN got = SQLFetch(st);
      if (got == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(got)) {
        m_error = Diagnostics(SQL_HANDLE_STMT, st);
        rc = -1;
        break;
      }
      read(st);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return rc;
  }
  static Qz_WString TextOf(SQLHSTMT st, SQLUSMALLINT col)
  {
    SQLWCHAR text[512] = {};
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(st, col, SQL_C_WCHAR, text, sizeof(text), &indicator)) || indicator == SQL_NULL_DATA)
      return Qz_WString();
    return Qz_WString((const wchar_t*)text);
  }
  int End(SQLSMALLINT how)
  {
    int rc = Check(SQLEndTran(SQL_HANDLE_DBC, m_dbc, how));
    SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    return rc;
  }

  SQLHENV m_env = nullptr;
  SQLHDBC m_dbc = nullptr;
  int m_connected = 0;
  Qz_WString m_error;
};

}  // namespace

Qz_DbConnection* QzNewOdbcConnection() { return new OdbcConnection; }
