// The embedded back end: SQLite on a database file.
#include "QzDbLink.h"

#include <qz/QzDataset.h>
#include <sqlite3.h>

#include <limits.h>
#include <memory>
#include <string.h>
#include <wchar.h>

namespace {

Qz_WString FromUtf8(const char* text)
{
  return text ? Qz_WString(text, (int)strlen(text), CP_UTF8) : Qz_WString();
}

Qz_AString ToUtf8(const Qz_WString& text)
{
  Qz_AString out;
  text.ToAString(out, CP_UTF8);
  return out;
}

Qz_WString Int64Text(sqlite3_int64 n)
{
  wchar_t digits[24];
  int i = 23;
  digits[i] = 0;
  unsigned long long u = n < 0 ? 0ULL - (unsigned long long)n : (unsigned long long)n;
  do {
    digits[--i] = (wchar_t)(L'0' + u % 10);
    u /= 10;
  } while (u);
  if (n < 0) digits[--i] = L'-';
  return Qz_WString(digits + i);
}

// The column type a declared type gives, by SQLite's own affinity rules.
int TypeOfDeclared(const char* declared, int* size)
{
  *size = 255;
  Qz_WString d = FromUtf8(declared);
  d.MakeUpper();
  if (d.Find(L"INT") >= 0) { *size = 20; return QZ_COL_INT; }
  if (d.Find(L"CHAR") >= 0 || d.Find(L"CLOB") >= 0 || d.Find(L"TEXT") >= 0) {
    int open = d.Find(L'(');
    if (open >= 0 && d.Mid(open + 1).ToInteger() > 0) *size = d.Mid(open + 1).ToInteger();
    return QZ_COL_STRING;
  }
  if (d.Find(L"BLOB") >= 0) { *size = 0; return QZ_COL_BLOB; }
  if (d.Find(L"REAL") >= 0 || d.Find(L"FLOA") >= 0 || d.Find(L"DOUB") >= 0 || d.Find(L"NUM") >= 0 ||
      d.Find(L"DEC") >= 0) {
    *size = 20;
    return QZ_COL_DECIMAL;
  }
  if (d.Find(L"DATE") >= 0 || d.Find(L"TIME") >= 0) { *size = 20; return QZ_COL_DATE; }
  return -1;
}

// The column type of an expression column, from the storage class of its
// first value.
int TypeOfStored(int storage, int* size)
{
  switch (storage) {
    case SQLITE_INTEGER: *size = 20; return QZ_COL_INT;
    case SQLITE_FLOAT: *size = 20; return QZ_COL_DECIMAL;
    case SQLITE_BLOB: *size = 0; return QZ_COL_BLOB;
    default: *size = 255; return QZ_COL_STRING;
  }
}

class SqliteStatement : public Qz_DbStatement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, Qz_WString& error) : m_db(db), m_stmt(stmt), m_error(error) {}
  ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

  int GetParamCount() override { return sqlite3_bind_parameter_count(m_stmt); }

  int Bind(int index, const Qz_Variant& v) override
  {
    int rc;
    switch (v.GetType()) {
      case QZ_VT_EMPTY:
      case QZ_VT_NULL: rc = sqlite3_bind_null(m_stmt, index); break;
      case QZ_VT_INT: rc = sqlite3_bind_int(m_stmt, index, v.ToInteger()); break;
      case QZ_VT_DOUBLE: rc = sqlite3_bind_double(m_stmt, index, v.ToDouble()); break;
      case QZ_VT_BINARY: {
        const Qz_Buffer bytes = v.ToBuffer();
        rc = sqlite3_bind_blob(m_stmt, index, bytes.GetData(), bytes.GetLength(), SQLITE_TRANSIENT);
        break;
      }
      case QZ_VT_STRING: {
        const Qz_WString& text = v.GetStr();
        rc = sqlite3_bind_text16(m_stmt, index, text.GetString(), text.GetLength() * 2, SQLITE_TRANSIENT);
        break;
      }
      default: {
        const Qz_WString text = v.ToString();
        rc = sqlite3_bind_text16(m_stmt, index, text.GetString(), text.GetLength() * 2, SQLITE_TRANSIENT);
      }
    }
    return Check(rc);
  }

  int Execute() override
  {
    m_pending = 0;
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
      m_pending = 1;
      return 0;
    }
    if (rc == SQLITE_DONE) return 0;
    return Check(rc);
  }

  int GetColCount() override { return sqlite3_column_count(m_stmt); }
  Qz_WString GetColName(int i) override { return FromUtf8(sqlite3_column_name(m_stmt, i)); }

  int GetColType(int i, int* size) override
  {
    int type = TypeOfDeclared(sqlite3_column_decltype(m_stmt, i), size);
    if (type >= 0) return type;
    return TypeOfStored(m_pending ? sqlite3_column_type(m_stmt, i) : SQLITE_TEXT, size);
  }

  int Fetch() override
  {
    if (m_pending) {
      m_pending = 0;
      m_onRow = 1;
      return 1;
    }
    int rc = sqlite3_step(m_stmt);
    m_onRow = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW) return 1;
    if (rc == SQLITE_DONE) return 0;
    return Check(rc);
  }

  int GetValue(int i, Qz_Variant& out) override
  {
    switch (sqlite3_column_type(m_stmt, i)) {
      case SQLITE_NULL: out.SetNull(); break;
      case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_column_int64(m_stmt, i);
        if (n >= INT_MIN && n <= INT_MAX) {
          out.SetInt((int)n);
        } else {
          // Past 32 bits the digits are kept as text: nothing is rounded.
          out.SetStr(Int64Text(n));
        }
        break;
      }
      case SQLITE_FLOAT: out.SetDouble(sqlite3_column_double(m_stmt, i)); break;
      case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(m_stmt, i);
        out.SetBinary(Qz_Buffer(bytes, sqlite3_column_bytes(m_stmt, i)));
        break;
      }
      default: {
        const void* text = sqlite3_column_text16(m_stmt, i);
        out.SetStr((const wchar_t*)text, sqlite3_column_bytes16(m_stmt, i) / 2);
      }
    }
    return 0;
  }

  void Reset() override
  {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_pending = 0;
    m_onRow = 0;
  }

 private:
  int Check(int rc)
  {
    if (rc == SQLITE_OK) return 0;
    m_error = FromUtf8(sqlite3_errmsg(m_db));
    return -1;
  }

  sqlite3* m_db;
  sqlite3_stmt* m_stmt;
  Qz_WString& m_error;
  int m_pending = 0;
  int m_onRow = 0;
};

class SqliteConnection : public Qz_DbConnection {
 public:
  ~SqliteConnection() override { sqlite3_close_v2(m_db); }

  int Open(const Qz_WString& connection, const Qz_WString&, const Qz_WString&) override
  {
    Qz_WString path = connection;
    path.Trim();
    const int rc = sqlite3_open_v2(ToUtf8(path).GetString(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      m_error = m_db ? FromUtf8(sqlite3_errmsg(m_db)) : FromUtf8(sqlite3_errstr(rc));
      m_error += L" [" + path + L"]";
      return -1;
    }
    // A file another process writes is waited for, not failed at once.
    sqlite3_busy_timeout(m_db, 10000);
    return 0;
  }

  int Begin() override { return Exec("BEGIN"); }
  int Commit() override { return Exec("COMMIT"); }
  int Rollback() override { return Exec("ROLLBACK"); }

  Qz_DbStatement* Prepare(const Qz_WString& sql) override
  {
    sqlite3_stmt* stmt = nullptr;
    const void* tail = nullptr;
    const int rc = sqlite3_prepare16_v2(m_db, sql.GetString(), sql.GetLength() * 2, &stmt, &tail);
    if (rc != SQLITE_OK) {
      m_error = FromUtf8(sqlite3_errmsg(m_db));
      sqlite3_finalize(stmt);
      return nullptr;
    }
    if (!stmt) {
      m_error = L"The statement is empty.";
      return nullptr;
    }
    // SQLite prepares the first statement only: a text that holds another
    // one after it is refused rather than run in part.
    if (HasAnotherStatement(sql, tail)) {
      sqlite3_finalize(stmt);
      m_error = L"The SQL text holds more than one statement.";
      return nullptr;
    }
    return new SqliteStatement(m_db, stmt, m_error);
  }

  int ListTables(Qz_WStrList& names) override
  {
    names.RemoveAll();
    std::unique_ptr<Qz_DbStatement> st(Prepare(
        L"SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        L"ORDER BY name"));
    if (!st || st->Execute() != 0) return -1;
    for (int got; (got = st->Fetch()) != 0;) {
      if (got < 0) return -1;
      Qz_Variant v;
      st->GetValue(0, v);
      names.Add(v.ToString());
    }
    return 0;
  }

  int ListColumns(const Qz_WString& table, std::vector<Qz_DbColumn>& columns) override
  {
    columns.clear();
    std::unique_ptr<Qz_DbStatement> st(Prepare(L"SELECT name, type FROM pragma_table_info(?)"));
    if (!st || st->Bind(1, Qz_Variant(table.GetString())) != 0 || st->Execute() != 0) return -1;
    for (int got; (got = st->Fetch()) != 0;) {
      if (got < 0) return -1;
      Qz_Variant name, type;
      st->GetValue(0, name);
      st->GetValue(1, type);
      Qz_DbColumn c;
      c.name = name.ToString();
      c.type = type.ToString();
      const int open = c.type.Find(L'(');
      c.length = open >= 0 ? c.type.Mid(open + 1).ToInteger() : 0;
      columns.push_back(c);
    }
    return 0;
  }

  const Qz_WString& GetError() const override { return m_error; }

 private:
  // 1 when the rest of the text after the first statement (tail) holds
  // more than blanks, comments and semicolons.
  int HasAnotherStatement(const Qz_WString& sql, const void* tail)
  {
    const wchar_t* begin = sql.GetString();
    const wchar_t* rest = static_cast<const wchar_t*>(tail);
    if (!rest || rest < begin || rest >= begin + sql.GetLength()) return 0;
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare16_v2(m_db, rest, (int)(begin + sql.GetLength() - rest) * 2, &next, nullptr);
    sqlite3_finalize(next);
    return rc != SQLITE_OK || next != nullptr;
  }

  int Exec(const char* sql)
  {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return 0;
    m_error = FromUtf8(sqlite3_errmsg(m_db));
    return -1;
  }

  sqlite3* m_db = nullptr;
  Qz_WString m_error;
};

}  // namespace

Qz_DbConnection* QzNewSqliteConnection() { return new SqliteConnection; }
