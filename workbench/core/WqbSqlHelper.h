// The SQL helper without windows: the arguments of an SQL text, its
// comments, the plan rows as a tree, the generated SQL texts, and the
// requests of the SQL and Tables pages (run, plan, table, column, index and
// schema lists) on the route of a server entry.
#pragma once
#include <qz/QzDataset.h>
#include <qzwqinfo/WQConfig.h>

#include <vector>

#include "WqbRoutes.h"

// Appends to args (of ExecVarItem*, owned by the caller) every ":name" of
// the text that the list does not hold yet (ignoring case); answers the
// number of occurrences. Texts in single quotes, names in double quotes and
// comments are skipped whole, optimizer hints ("/*+", "--+") are scanned; in
// a text beginning with "select" the host variables between the words INTO
// and FROM are no arguments.
int CollectSqlArguments(const wchar_t* sql, Qz_PtrList& args);
// The text without its comments: a block comment becomes one blank, a line
// comment is dropped up to its line end (the line break stays); optimizer
// hints are kept, texts in single quotes and names in double quotes are
// copied whole; trimmed at both ends.
void StripSqlComments(const wchar_t* text, Qz_WString& out);
void FreeArgumentList(Qz_PtrList& args);

// The rows of the "Execute SQL" dialog for the current arguments: each
// argument that the remembered list knows, with the value "[null]" and the
// remembered type.
void ArgumentDialogRows(const Qz_PtrList& current, const Qz_PtrList& remembered, std::vector<ExecVarItem>& rows);
// OK of the dialog: the rows (names without blanks, empty names dropped)
// replace the current list and update or extend the remembered one.
void ApplyArgumentDialogRows(const std::vector<ExecVarItem>& rows, Qz_PtrList& current, Qz_PtrList& remembered);

// The parent row of each plan row by its level (column 0): -1 for a top
// row. A first row deeper than 1 is a top row.
void PlanRowParents(const std::vector<int>& levels, std::vector<int>& parents);

Qz_WString MapColumnType(const wchar_t* type);
// The generated texts write a name of the catalog as it stands when it is a
// plain name (a letter or '_', then letters, digits, '_', '$' or '#'), any
// other in double quotes with its quotes doubled, so that no name changes
// the statement around it. An argument marker takes the column's name with
// '_' for every character that would end the marker's name.
Qz_WString QualifiedTable(const wchar_t* schema, const wchar_t* table);
Qz_WString MakeSelectText(const wchar_t* table, const std::vector<Qz_WString>& columns);
Qz_WString MakeInsertText(const wchar_t* table, const std::vector<Qz_WString>& columns);
Qz_WString MakeUpdateText(const wchar_t* table, const std::vector<Qz_WString>& columns);
Qz_WString MakeDeleteText(const wchar_t* table);
// The exchange dataset "clipboard" (Name, Type, Len) of the chosen rows of
// a column list, as the dataset editors paste it.
void MakeClipboardColumns(const Qz_Dataset& columnList, const std::vector<int>& rows, Qz_Dataset& out);
// Drops the index rows whose index name (column 1) is empty and repeats of
// an index name (exact), keeping the first.
void DropRepeatedIndexRows(Qz_Dataset& indexes);

// SQL files hold the editor's text as UTF-8. Reading takes a byte order
// mark's encoding (UTF-8, UTF-16), else bytes that are whole UTF-8 as UTF-8
// and any others in the system's ANSI code page. -1 when the file cannot be
// written or read, or its bytes give no whole text (a NUL inside, a sequence
// that does not convert): such a file is refused, never loaded in part.
int WriteSqlFile(const wchar_t* path, const wchar_t* text);
int ReadSqlFile(const wchar_t* path, Qz_WString& text);
int DecodeSqlFileBytes(const char* data, int n, Qz_WString& text);
// Argument files: the dataset "Args" with the text columns Name, Value and
// Type, one row per argument. Reading answers 0 with the rows; -1 for a
// file that does not read or holds no dataset (rows unchanged); 1 for a
// dataset without one of the columns (rows emptied).
int WriteArgsFile(const wchar_t* path, const std::vector<ExecVarItem>& rows);
int ReadArgsFile(const wchar_t* path, std::vector<ExecVarItem>& rows);

// Answers of the "Execute SQL" dialog for a run with arguments.
class SqlArgumentPrompt {
 public:
  virtual ~SqlArgumentPrompt() {}
  // 1 for OK (current holds the typed rows), 0 for Cancel.
  virtual int AskArguments(Qz_PtrList& current, Qz_PtrList& remembered) = 0;
};

// The requests of the SQL and Tables pages on the route of an entry. A
// result of 0 is an answer with "output", -1 a failure (its variables in
// Answer()), 1 a run the user cancelled.
class SqlHelper {
 public:
  SqlHelper(int codePage, const wchar_t* streamType);
  ~SqlHelper();

  int RunSql(SERVER_INFO* entry, const wchar_t* text, SqlArgumentPrompt& prompt, Qz_Dataset& result);
  int PlanSql(SERVER_INFO* entry, const wchar_t* text, Qz_Dataset& plan);
  // DB2 mode through a gateway: the chosen schema goes with the request and
  // becomes the current schema; other gateway requests empty it.
  int RefreshTableList(SERVER_INFO* entry, int db2Mode, const wchar_t* chosenSchema, Qz_Dataset& tables);
  int ShowTableInformation(SERVER_INFO* entry, const wchar_t* table, Qz_Dataset& columns, Qz_Dataset& indexes);
  // The schemas; in DB2 mode only those beginning with the filter (ignoring case).
  int FetchSchemaList(SERVER_INFO* entry, int db2Mode, const wchar_t* filter, std::vector<Qz_WString>& schemas);

  const Qz_VariableList& Answer() const { return m_answer; }
  const Qz_PtrList& Remembered() const { return m_remembered; }
  const Qz_WString& CurrentSchema() const { return m_schema; }
  const Qz_WString& CurrentTable() const { return m_table; }
  Qz_WString QualifiedCurrentTable() const { return QualifiedTable(m_schema, m_table); }

 private:
  int Call(SERVER_INFO* entry, const wchar_t* id, Qz_DatasetList& dss, Qz_Dataset* output);
  int m_codePage;
  Qz_WString m_stream;
  Qz_PtrList m_remembered;  // of ExecVarItem*, owned
  Qz_VariableList m_answer;
  Qz_WString m_schema;
  Qz_WString m_table;
};
