/*
 * Gets SQL text ready for the database services, sends it and brings the answers back as datasets;
 * it also makes statements from column lists and reads and writes SQL and argument files. RunSql
 * shows the whole path: collect the ":name" arguments, let the prompt fill them in, strip the
 * comments, build the request and send it through Call, which the other requests use too. m_answer
 * holds the variables sent with a call and printed after it, so each request empties it first.
 * m_remembered keeps arguments from run to run, and m_schema carries the schema of the table list
 * over to the column and index requests.
 */
#include "WqbSqlHelper.h"

#include <string>

#include "WqbHelpers.h"
#include "WqbMessages.h"

namespace {

const wchar_t kNoService[] = L"Err : Not loaded Service. Open Service first.";

// ASCII only, so an accented letter ends an argument name. SqlMarkerName uses the same test, which
// lets CollectSqlArguments read generated markers back whole.
bool IsNameUnit(wchar_t c)
{
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

bool StartsNoCase(const std::wstring& s, size_t at, const wchar_t* word)
{
  const size_t n = wcslen(word);
  if (at + n > s.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    if (towlower(s[at + i]) != towlower(word[i])) return false;
  }
  return true;
}

// The word at this point, standing alone (no name unit on either side).
bool WordAt(const std::wstring& s, size_t at, const wchar_t* word)
{
  // Finds "from" in "from(" but not in "date_from" or "from2".
  const size_t end = at + wcslen(word);
  return StartsNoCase(s, at, word) && (at == 0 || !IsNameUnit(s[at - 1])) && (end >= s.size() || !IsNameUnit(s[end]));
}

// Names match in any case, so ":ID" and ":id" are one argument. The list keeps ownership of the
// item.
ExecVarItem* FindArgument(const Qz_PtrList& args, const wchar_t* name)
{
  for (int i = 0; i < args.Count(); ++i) {
    ExecVarItem* item = (ExecVarItem*)args.GetItem(i);
    if (item && item->name.CompareNoCase(name) == 0) return item;
  }
  return nullptr;
}

Qz_WString Text(const std::wstring& s) { return Qz_WString(s.c_str(), int(s.size())); }

void DropLastComma(std::wstring& s)
{
  if (!s.empty() && s.back() == L',') s.pop_back();
}

// A column that cannot be read gives an empty text, so callers cannot tell it from an empty cell.
Qz_WString CellText(const Qz_Dataset& ds, int row, const wchar_t* column)
{
  Qz_Variant v;
  if (ds.GetColumn(row, column, v) != 0) return Qz_WString();
  return v.ToString();
}

Qz_WString CellText(const Qz_Dataset& ds, int row, int column)
{
  Qz_Variant v;
  if (ds.GetColumn(row, column, v) != 0) return Qz_WString();
  return v.ToString();
}

// Call it after the request has been built: it extends the "input" dataset and does nothing when
// there is none. The value goes into row 0, so an empty dataset gets a row first.
void AddSchemaColumn(Qz_DatasetList& dss, const Qz_WString& schema)
{
  Qz_Dataset* input = dss.GetSafeItem(L"input");
  if (!input) return;
  if (input->GetRowCount() == 0) input->AppendRow();
  input->AddColumn(L"SCHEMA_NAME", QZ_COL_STRING, 80);
  input->SetColumn(0, L"SCHEMA_NAME", schema.GetString());
}

}  // namespace

// Walks the text once, with flags for the comment, quote or INTO part it is in. The answer counts
// each occurrence, while args gains only names it lacks: ":a + :a" answers 2 and adds one item.
// Items already in args stay, which is how RunSql adds to the remembered list.
int CollectSqlArguments(const wchar_t* sql, Qz_PtrList& args)
{
  const std::wstring s(sql ? sql : L"");
  const size_t n = s.size();
  // Holds only when the text begins with the word; with a blank in front, the INTO rule below is
  // off.
  const bool isSelect = StartsNoCase(s, 0, L"select");
  wchar_t quote = 0;  // the quote of the text or quoted name being read
  bool lineComment = false, dashLine = false, block = false, skip = false;
  int found = 0;
  for (size_t i = 0; i < n; ++i) {
    const wchar_t c = s[i];
    if (dashLine || lineComment) {
      if (c != L'\n') continue;
      dashLine = lineComment = false;
      if (i + 2 < n && s[i + 1] == L'-' && s[i + 2] == L'-') dashLine = true;
      continue;
    }
    if (block) {
      if (c == L'*' && i + 1 < n && s[i + 1] == L'/') {
        block = false;
        ++i;
      }
      continue;
    }
    if (skip) {
      // What stands between INTO and FROM receives results and is no argument: "select a into :x
      // from t where b = :y" yields only y.
      if (!WordAt(s, i, L"from")) continue;
      skip = false;
    }
    // A text or a quoted name is skipped whole: no argument, no comment in it.
    if (quote) {
      // A doubled quote needs no case of its own: in 'it''s' the text closes and opens again at
      // once.
      if (c == quote) quote = 0;
      continue;
    }
    if (c == L'\'' || c == L'"') {
      quote = c;
      continue;
    }
    if (c == L':') {
      if (i + 1 >= n) break;
      size_t end = i + 1;
      while (end < n && IsNameUnit(s[end])) ++end;
      // A colon without a name, as in "x::int" or ":=". Passing over the next unit keeps the
      // second colon of "::" from starting an argument "int".
      if (end == i + 1) {
        ++i;  // the unit after the colon is not examined
        continue;
      }
      const std::wstring name = s.substr(i + 1, end - i - 1);
      ++found;
      if (!FindArgument(args, name.c_str())) {
        ExecVarItem* item = new ExecVarItem;
        item->name = Text(name);
        item->type = L"STRING";
        args.Add(item);
      }
      // The loop's own step then lands on the first unit after the name.
      i = end - 1;
      continue;
    }
    if (c == L'\r') continue;
    if (c == L'\n') {
      if (i + 2 < n && s[i + 1] == L'-' && s[i + 2] == L'-') dashLine = true;
      continue;
    }
    const bool hint = i + 2 < n && s[i + 2] == L'+';
    if (c == L'-' && i + 1 < n && s[i + 1] == L'-' && !hint) {
      lineComment = true;
      continue;
    }
    if (c == L'/' && i + 1 < n && s[i + 1] == L'*' && !hint) {
      block = true;
      ++i;
      continue;
    }
    if (isSelect && WordAt(s, i, L"into")) skip = true;
  }
  return found;
}

// Copies the text without its comments. It applies the same quote and hint rules as
// CollectSqlArguments, so a "--" inside a quoted text survives.
void StripSqlComments(const wchar_t* text, Qz_WString& out)
{
  const std::wstring s(text ? text : L"");
  const size_t n = s.size();
  std::wstring r;
  size_t i = 0;
  while (i < n && (s[i] == L' ' || s[i] == L'\t' || s[i] == L'\r' || s[i] == L'\n')) ++i;
  while (i < n) {
    const wchar_t c = s[i];
    const bool hint = i + 2 < n && s[i + 2] == L'+';
    if (c == L'\'' || c == L'"') {  // a text or a quoted name, copied whole
      const size_t close = s.find(c, i + 1);
      // An unclosed quote takes the rest of the text with it, as does an unclosed block comment
      // below.
      const size_t end = close == std::wstring::npos ? n : close + 1;
      r.append(s, i, end - i);
      i = end;
    } else if (c == L'-' && i + 1 < n && s[i + 1] == L'-' && !hint) {
      while (i < n && s[i] != L'\r' && s[i] != L'\n') ++i;  // the line break stays
    } else if (c == L'/' && i + 1 < n && s[i + 1] == L'*' && !hint) {
      const size_t close = s.find(L"*/", i + 2);
      i = close == std::wstring::npos ? n : close + 2;
      r += L' ';
    } else {
      r += c;
      ++i;
    }
  }
  out = Text(r);
  out.Trim();
}

// The list holds plain pointers to items it owns, so they are deleted before the list is emptied.
void FreeArgumentList(Qz_PtrList& args)
{
  for (int i = 0; i < args.Count(); ++i) delete (ExecVarItem*)args.GetItem(i);
  args.RemoveAll();
}

// Offers each argument with its remembered type but with "[null]" in place of its last value. An
// argument that is not in remembered gets no row, which is why RunSql collects into m_remembered
// first.
void ArgumentDialogRows(const Qz_PtrList& current, const Qz_PtrList& remembered, std::vector<ExecVarItem>& rows)
{
  rows.clear();
  for (int i = 0; i < current.Count(); ++i) {
    const ExecVarItem* arg = (const ExecVarItem*)current.GetItem(i);
    const ExecVarItem* known = arg ? FindArgument(remembered, arg->name) : nullptr;
    if (!known) continue;
    rows.push_back(ExecVarItem{arg->name, known->type, Qz_WString(L"[null]")});
  }
}

// Rebuilds current from the rows alone, so an argument whose row was removed is no longer sent.
// Blanks are taken out of the names and rows left without a name are dropped. remembered only
// gains or updates items.
void ApplyArgumentDialogRows(const std::vector<ExecVarItem>& rows, Qz_PtrList& current, Qz_PtrList& remembered)
{
  FreeArgumentList(current);
  for (const ExecVarItem& row : rows) {
    Qz_WString name = row.name;
    name.Remove(L' ');
    if (name.IsEmpty()) continue;
    current.Add(new ExecVarItem{name, row.type, row.value});
    ExecVarItem* known = FindArgument(remembered, name);
    if (!known) {
      remembered.Add(new ExecVarItem{name, row.type, row.value});
    } else {
      known->type = row.type;
      known->value = row.value;
    }
  }
}

// Turns depths that start at 1 into parent row numbers, with -1 for a root. Levels 1, 2, 3, 3, 2
// give -1, 0, 1, 1, 0: the last row climbs one step from row 3 to row 1 and takes that row's
// parent, 0. A parent stands before its children, so a tree can be filled in row order.
void PlanRowParents(const std::vector<int>& levels, std::vector<int>& parents)
{
  parents.assign(levels.size(), -1);
  for (size_t i = 1; i < levels.size(); ++i) {
    const int prev = int(i) - 1;
    const int level = levels[i], prevLevel = levels[prev];
    if (level <= 1) continue;
    if (level > prevLevel) {
      parents[i] = prev;
    } else {
      int node = prev;
      for (int up = prevLevel - level; up > 0 && node >= 0; --up) node = parents[node];
      parents[i] = node >= 0 ? parents[node] : -1;
    }
  }
}

// Any name not listed, such as VARCHAR2, becomes STRING; both INTEGER and NUMBER become INT.
Qz_WString MapColumnType(const wchar_t* type)
{
  const Qz_WString t(type ? type : L"");
  auto is = [&](const wchar_t* name) { return t.CompareNoCase(name) == 0; };
  if (is(L"CHAR")) return L"CHAR";
  if (is(L"DATE")) return L"DATE";
  if (is(L"LONG")) return L"LONG";
  if (is(L"BLOB")) return L"BLOB";
  if (is(L"INTEGER") || is(L"NUMBER")) return L"INT";
  return L"STRING";
}

// A plain name stays unquoted, so the database applies its own case rules to it. Any other is put
// in double quotes with inner ones doubled: my col becomes "my col" and a"b becomes "a""b".
static std::wstring SqlIdentifier(const wchar_t* name)
{
  const std::wstring n(name ? name : L"");
  bool plain = !n.empty() && (n[0] == L'_' || ::IsCharAlphaW(n[0]));
  for (wchar_t c : n) plain = plain && (::IsCharAlphaNumericW(c) || c == L'_' || c == L'$' || c == L'#');
  if (plain) return n;
  std::wstring q = L"\"";
  for (wchar_t c : n) q += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
  return q + L"\"";
}

// A marker cannot be quoted, so units that would end it early become "_": the column "unit price"
// gets the marker ":unit_price".
static std::wstring SqlMarkerName(const wchar_t* name)
{
  std::wstring n(name ? name : L"");
  for (wchar_t& c : n) {
    if (!IsNameUnit(c)) c = L'_';
  }
  return n;
}

// Quotes each part by itself, so the dot between them remains a separator. Without a schema the
// table stands alone.
Qz_WString QualifiedTable(const wchar_t* schema, const wchar_t* table)
{
  std::wstring r;
  if (schema && *schema) r = SqlIdentifier(schema) + L'.';
  if (table && *table) r += SqlIdentifier(table);
  return Text(r);
}

// The table is put in as given, here and in the three makers below, so pass a name that is already
// quoted, such as the answer of QualifiedTable, and never null.
Qz_WString MakeSelectText(const wchar_t* table, const std::vector<Qz_WString>& columns)
{
  std::wstring s = L"SELECT ";
  for (const Qz_WString& c : columns) s += L"\r\n\t" + SqlIdentifier(c) + L",";
  DropLastComma(s);
  s += std::wstring(L"\r\n\tFROM ") + table + L"\r\n";
  return Text(s);
}

Qz_WString MakeInsertText(const wchar_t* table, const std::vector<Qz_WString>& columns)
{
  std::wstring s = std::wstring(L"INSERT INTO ") + table + L" (";
  for (const Qz_WString& c : columns) s += L"\r\n\t" + SqlIdentifier(c) + L",";
  DropLastComma(s);
  s += L"\r\n) VALUES (";
  // Runs over the columns in the same order as the list above, which pairs each marker with its
  // column.
  for (const Qz_WString& c : columns) s += L"\r\n\t:" + SqlMarkerName(c) + L",";
  DropLastComma(s);
  s += L"\r\n)\r\n";
  return Text(s);
}

Qz_WString MakeUpdateText(const wchar_t* table, const std::vector<Qz_WString>& columns)
{
  std::wstring s = std::wstring(L"UPDATE ") + table + L" SET";
  for (const Qz_WString& c : columns) s += L"\r\n\t" + SqlIdentifier(c) + L" = :" + SqlMarkerName(c) + L",";
  DropLastComma(s);
  // The condition is left for the user to write. Run unfinished, the statement is a syntax error
  // and does not change all the rows; the same goes for MakeDeleteText.
  s += L"\r\n\tWHERE ";
  return Text(s);
}

Qz_WString MakeDeleteText(const wchar_t* table)
{
  return Text(std::wstring(L"DELETE FROM ") + table + L"\r\n\tWHERE ");
}

// rows holds row numbers of columnList. The database's type names are turned into dataset types on
// the way, while names and lengths go over unchanged.
void MakeClipboardColumns(const Qz_Dataset& columnList, const std::vector<int>& rows, Qz_Dataset& out)
{
  out.ClearAll();
  out.SetId(L"clipboard");
  out.AddColumn(L"Name", QZ_COL_STRING, 255);
  out.AddColumn(L"Type", QZ_COL_STRING, 255);
  out.AddColumn(L"Len", QZ_COL_STRING, 255);
  for (int row : rows) {
    const int r = out.AppendRow();
    out.SetColumn(r, L"Name", CellText(columnList, row, L"Name").GetString());
    out.SetColumn(r, L"Type", MapColumnType(CellText(columnList, row, L"Type")).GetString());
    out.SetColumn(r, L"Len", CellText(columnList, row, L"Len").GetString());
  }
}

// Keeps the first row of each index name, read from column 1, and drops rows without a name.
void DropRepeatedIndexRows(Qz_Dataset& indexes)
{
  std::vector<std::wstring> seen;
  for (int row = 0; row < indexes.GetRowCount();) {
    const std::wstring name = CellText(indexes, row, 1).GetString();
    bool repeated = name.empty();
    for (const std::wstring& s : seen) repeated = repeated || s == name;
    if (repeated) {
      // The row number stays, because the next row has moved into this place.
      indexes.DeleteRow(row);
    } else {
      seen.push_back(name);
      ++row;
    }
  }
}

int WriteSqlFile(const wchar_t* path, const wchar_t* text) { return WriteTextFile(path, text); }

int DecodeSqlFileBytes(const char* data, int n, Qz_WString& text)
{
  text.Empty();
  if (!data || n <= 0) return 0;
  const unsigned char* b = (const unsigned char*)data;
  std::wstring out;
  // A byte order mark settles the encoding as UTF-16 in either order: FF FE 41 00 and FE FF 00 41
  // both give "A".
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    if (n % 2) return -1;  // a byte short of its last unit
    const bool big = b[0] == 0xFE;
    for (int i = 2; i < n; i += 2) out += wchar_t(big ? (b[i] << 8) | b[i + 1] : b[i] | (b[i + 1] << 8));
  } else {
    UINT cp = CP_UTF8;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
      data += 3;
      n -= 3;
      // A file with only the mark is an empty text. MultiByteToWideChar fails for a length of 0,
      // so without this return it would count as an error.
      if (n == 0) return 0;
    } else if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data, n, nullptr, 0) <= 0) {
      cp = CP_ACP;  // not UTF-8: a text of the system's ANSI code page
    }
    const int units = ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, data, n, nullptr, 0);
    if (units <= 0) return -1;
    out.resize(units);
    if (::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, data, n, &out[0], units) != units) return -1;
  }
  // The editor takes the text up to its first NUL: such a file would load in part.
  if (out.find(L'\0') != std::wstring::npos) return -1;
  text = Text(out);
  return text.GetLength() == int(out.size()) ? 0 : -1;
}

// text changes only on success, so a failed read leaves the caller's text as it was.
int ReadSqlFile(const wchar_t* path, Qz_WString& text)
{
  Qz_Buffer bytes;
  if (!ReadFileToBuffer(path, bytes)) return -1;
  Qz_WString decoded;
  if (DecodeSqlFileBytes(bytes.GetData(), bytes.GetLength(), decoded) != 0) return -1;
  text = decoded;
  return 0;
}

int WriteArgsFile(const wchar_t* path, const std::vector<ExecVarItem>& rows)
{
  Qz_Dataset ds(65001);
  ds.SetId(L"Args");
  for (const wchar_t* c : {L"Name", L"Value", L"Type"}) ds.AddColumn(c, QZ_COL_STRING, 255);
  for (const ExecVarItem& row : rows) {
    const int r = ds.AppendRow();
    ds.SetColumn(r, L"Name", row.name.GetString());
    ds.SetColumn(r, L"Value", row.value.GetString());
    ds.SetColumn(r, L"Type", row.type.GetString());
  }
  Qz_WString xml;
  if (ds.SaveDataXml(xml, 1, 1, 1, 0) < 0) return -1;
  return WriteTextFile(path, xml);
}

// Answers -1 with rows untouched when the file cannot be read, is empty or does not load as a
// dataset, and 1 with rows emptied when one of the three columns is missing.
int ReadArgsFile(const wchar_t* path, std::vector<ExecVarItem>& rows)
{
  Qz_WString text;
  if (ReadSqlFile(path, text) != 0 || text.IsEmpty()) return -1;
  Qz_Dataset ds(65001);
  if (ds.LoadDataXml(text.GetString()) < 0) return -1;
  rows.clear();
  for (const wchar_t* c : {L"Name", L"Value", L"Type"}) {
    if (ds.GetColIndex(c) < 0) return 1;
  }
  // ExecVarItem takes name, type, value, while the file's columns run Name, Value, Type; the texts
  // go in by column name to keep the two apart.
  for (int r = 0; r < ds.GetRowCount(); ++r)
    rows.push_back(ExecVarItem{CellText(ds, r, L"Name"), CellText(ds, r, L"Type"), CellText(ds, r, L"Value")});
  return 0;
}

SqlHelper::SqlHelper(int codePage, const wchar_t* streamType) : m_codePage(codePage), m_stream(streamType) {}

SqlHelper::~SqlHelper() { FreeArgumentList(m_remembered); }

int SqlHelper::Call(SERVER_INFO* entry, const wchar_t* id, Qz_DatasetList& dss, Qz_Dataset* output)
{
  // Handed over as a copy, so whatever the call does to it does not reach the next request.
  Qz_WString stream = m_stream;
  int r = CallService(entry, m_codePage, Qz_WString(id), &m_answer, &dss, &stream);
  const Qz_Dataset* answer = dss.GetSafeItem(L"output");
  if (r == 0 && answer) {
    if (output) output->Assign(*answer);
  } else if (r == 0) {
    // A call that succeeded but brought no "output" dataset counts as failed. The variables are
    // printed either way, since they may hold the reason.
    r = -1;
  }
  PrintVariables(m_answer);
  return r;
}

int SqlHelper::RunSql(SERVER_INFO* entry, const wchar_t* text, SqlArgumentPrompt& prompt, Qz_Dataset& result)
{
  result.ClearAll();
  if (!entry) {
    PrintMessage(kNoService);
    return -1;
  }
  // The remembered list comes first, so that each argument has a known type by the time the prompt
  // sees it. The second pass gathers only the arguments of this text.
  CollectSqlArguments(text, m_remembered);
  Qz_PtrList current;
  CollectSqlArguments(text, current);
  m_answer.RemoveAll();
  if (current.Count() > 0) {
    // Cancelling the prompt answers 1, apart from the -1 of an error, and nothing is sent.
    if (!prompt.AskArguments(current, m_remembered)) {
      FreeArgumentList(current);
      return 1;
    }
    MakeVariableList(current, m_answer);  // the arguments travel as variables, bound by the server
  }
  FreeArgumentList(current);
  Qz_WString stripped;
  StripSqlComments(text, stripped);
  Qz_DatasetList dss;
  BuildSqlRequest(entry, stripped, &dss);
  PrintMessage(L"------------------ Run SQL -------------------");
  return Call(entry, L"dbm_svc_exec_sql", dss, &result);
}

// Sends the text as it is: no arguments are asked for and no comments are stripped.
int SqlHelper::PlanSql(SERVER_INFO* entry, const wchar_t* text, Qz_Dataset& plan)
{
  plan.ClearAll();
  if (!entry) {
    PrintMessage(kNoService);
    return -1;
  }
  m_answer.RemoveAll();
  Qz_DatasetList dss;
  BuildPlainSqlRequest(text, &dss);
  PrintMessage(L"------------------ Plan SQL -------------------");
  return Call(entry, L"dbm_svc_get_plan", dss, &plan);
}

int SqlHelper::RefreshTableList(SERVER_INFO* entry, int db2Mode, const wchar_t* chosenSchema, Qz_Dataset& tables)
{
  tables.ClearAll();
  if (!entry) {
    PrintMessage(kNoService);
    return -1;
  }
  PrintMessage(L"------------------ Get table list -------------------");
  m_answer.RemoveAll();
  Qz_DatasetList dss;
  if (IsGatewayType(entry) && entry->remote) {
    BuildEntryGroupRequest(entry, &dss);
    if (db2Mode && chosenSchema && *chosenSchema) {
      // Kept for ShowTableInformation, so its requests name the schema this list was made from.
      m_schema = chosenSchema;
      AddSchemaColumn(dss, m_schema);
    } else {
      m_schema.Empty();
    }
  }
  return Call(entry, L"dbm_svc_get_tablelist", dss, &tables);
}

int SqlHelper::ShowTableInformation(SERVER_INFO* entry, const wchar_t* table, Qz_Dataset& columns,
                                    Qz_Dataset& indexes)
{
  columns.ClearAll();
  indexes.ClearAll();
  if (!entry) {
    PrintMessage(kNoService);
    return -1;
  }
  Qz_WString line;
  line.Format(L"------------------ Get column list - %s -------------------", table);
  PrintMessage(line);
  // Builds the request for both calls. It may add a variable to m_answer, so each use has to
  // follow RemoveAll and come before Call.
  auto request = [&](Qz_DatasetList& dss) {
    BuildTableRequest(entry, table, &dss);
    if (!m_schema.IsEmpty()) AddSchemaColumn(dss, m_schema);
    if (!entry->remote) m_answer.AddStr(L"TBLNAME", table);
  };
  m_answer.RemoveAll();
  Qz_DatasetList dss;
  request(dss);
  const int r = Call(entry, L"dbm_svc_get_collist", dss, &columns);
  if (r == 0) m_table = table;
  line.Format(L"------------------ Get index list - %s -------------------", table);
  PrintMessage(line);
  m_answer.RemoveAll();
  Qz_DatasetList idx;
  request(idx);
  // A failed index list does not alter the answer, which tells only whether the columns came.
  if (Call(entry, L"dbm_svc_get_idxlist", idx, &indexes) == 0) DropRepeatedIndexRows(indexes);
  return r;
}

int SqlHelper::FetchSchemaList(SERVER_INFO* entry, int db2Mode, const wchar_t* filter,
                               std::vector<Qz_WString>& schemas)
{
  schemas.clear();
  if (!entry) {
    PrintMessage(kNoService);
    return -1;
  }
  Qz_WString start(filter ? filter : L"");
  if (db2Mode) start.MakeUpper();
  PrintMessage(L"------------------ Get schema list -------------------");
  m_answer.RemoveAll();
  Qz_DatasetList dss;
  if (IsGatewayType(entry) && entry->remote) BuildEntryGroupRequest(entry, &dss);
  Qz_Dataset answer;
  const int r = Call(entry, L"dbm_svc_get_schemalist", dss, &answer);
  if (r != 0) return r;
  for (int row = 0; row < answer.GetRowCount(); ++row) {
    const Qz_WString name = CellText(answer, row, L"SCHEMA_NAME");
    // The filter works on the answer, not in the request, and only in db2Mode: "sy" keeps names
    // that begin with SY in any case, and an empty filter keeps all of them.
    if (db2Mode && Qz_WString(name.Left(start.GetLength())).CompareNoCase(start) != 0) continue;
    schemas.push_back(name);
  }
  return 0;
}
