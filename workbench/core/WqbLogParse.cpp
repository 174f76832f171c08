/*
 * Turns raw server log bytes into a table. BuildLogTable walks the source cells, ParseLogText cuts
 * a cell into lines and comma-separated fields, FillRecord sorts the fields into a LogRecord by
 * log kind, and ColumnText picks them out again by column heading. The headings in AddTableColumns
 * and ColumnText must therefore agree, as a heading unknown to ColumnText gives an empty cell.
 */
#include <winsock2.h>
#include <windows.h>

#include "WqbLogParse.h"

#include <qz/QzResult.h>

namespace {

std::vector<Qz_WString> SplitAt(const Qz_WString& text, const wchar_t* sep)
{
  std::vector<Qz_WString> parts;
  int len = lstrlenW(sep), start = 0;
  // Empty parts are kept, so "a,,b" gives three and an empty text gives one; the field positions
  // used later depend on this.
  for (int at; (at = text.Find(sep, start)) >= 0; start = at + len) parts.push_back(text.Mid(start, at - start));
  parts.push_back(text.Mid(start));
  return parts;
}

// The message of an error, general or service line: the code's text with
// the arguments that follow the argument count.
Qz_WString ComposeMessage(const std::vector<Qz_WString>& f, int codeField, int countField)
{
  int count = f[countField].ToInteger();
  std::vector<const wchar_t*> args;
  // The count comes from the log line, so the second test stops at the fields really there: a
  // count of 3 with two fields left gives two arguments. The pointers lead into f, which must stay
  // unchanged while they are used.
  for (int i = 0; i < count && countField + 1 + i < (int)f.size(); ++i) args.push_back(f[countField + 1 + i]);
  Qz_WString out;
  Qz_LogMsgList list;
  list.GetMsg((UINT)f[codeField].ToInteger(), (int)args.size(), args.empty() ? nullptr : args.data(), 65001, out);
  return out;
}

// Expects at least four fields, which ParseLogText checks beforehand. False, for kinds other than
// 0, 1, 2 and 5, makes the caller drop the line.
bool FillRecord(const std::vector<Qz_WString>& f, int kind, LogRecord& r)
{
  int n = (int)f.size();
  r.text[kLogListener] = f[0];
  r.text[kLogRequest] = f[1];
  r.text[kLogClient] = f[2];
  if (kind == 0) {
    r.text[kLogTime] = f[3];
    if (n > 4) r.text[kLogEndTime] = f[4];
    if (n > 5) r.text[kLogService] = f[5];
    if (n > 6) r.text[kLogCode] = f[6];
    return true;
  }
  if (kind == 1) {
    // The fields from index 3 on, in this order, which puts the argument count at index 9. Kinds 2
    // and 5 have no kLogExtra field, so their count is at index 8.
    const int map[] = {kLogCode, kLogProcess, kLogExtra, kLogTime, kLogFile, kLogLine};
    for (int i = 0; i < 6 && 3 + i < n; ++i) r.text[map[i]] = f[3 + i];
    if (n > 9) r.text[kLogMessage] = ComposeMessage(f, 3, 9);
    return true;
  }
  if (kind == 2 || kind == 5) {
    if (n == 4) {
      r.text[kLogMessage] = f[3];
      return true;
    }
    const int map[] = {kLogCode, kLogProcess, kLogTime, kLogFile, kLogLine};
    for (int i = 0; i < 5 && 3 + i < n; ++i) r.text[map[i]] = f[3 + i];
    if (n > 8) r.text[kLogMessage] = ComposeMessage(f, 3, 8);
    return true;
  }
  return false;
}

void AddTableColumns(Qz_Dataset& t, int kind, const LogRecord& first)
{
  t.ClearAll();
  const wchar_t* common[] = {L"Listener No", L"Req No", L"Client IP"};
  for (const wchar_t* c : common) t.AddColumn(c, 1, 1024);
  if (kind == 0) {
    const wchar_t* access[] = {L"Start Date Time", L"End Date Time", L"Service ID", L"Return Code"};
    for (const wchar_t* c : access) t.AddColumn(c, 1, 1024);
    return;
  }
  // The first record decides the layout for the whole table: if it has four fields or fewer, the
  // rows get the common columns and the message.
  if (first.fieldCount > 4) {
    const wchar_t* error[] = {L"Error Code", L"Process ID", L"Date Time", L"File Name", L"Line No"};
    for (const wchar_t* c : error) t.AddColumn(c, 1, 1024);
  }
  t.AddColumn(L"Message", 1, 1024);
}

Qz_WString ColumnText(const LogRecord& r, const Qz_WString& column)
{
  struct Map { const wchar_t* name; int field; };
  const Map map[] = {{L"Listener No", kLogListener}, {L"Req No", kLogRequest},     {L"Client IP", kLogClient},
                     {L"Start Date Time", kLogTime},  {L"End Date Time", kLogEndTime}, {L"Service ID", kLogService},
                     {L"Return Code", kLogCode},      {L"Error Code", kLogCode},    {L"Process ID", kLogProcess},
                     {L"Date Time", kLogTime},        {L"File Name", kLogFile},     {L"Line No", kLogLine},
                     {L"Message", kLogMessage}};
  for (const Map& m : map)
    if (column == m.name) return r.text[m.field];
  return Qz_WString();
}

}  // namespace

void LogRecord::Clear()
{
  for (Qz_WString& t : text) t.Empty();
  fieldCount = 0;
}

int ParseLogText(const Qz_Buffer& bytes, int kind, std::vector<LogRecord>& records)
{
  Qz_WString text(bytes.GetData(), bytes.GetLength(), CP_ACP);
  for (const Qz_WString& line : SplitAt(text, L"\r\n")) {
    LogRecord r;
    r.Clear();
    if (line.IsEmpty()) {
      records.push_back(r);
      continue;
    }
    // Commas separate the fields; a backslash is an ordinary character.
    std::vector<Qz_WString> fields = SplitAt(line, L",");
    if (fields.size() < 4) {
      // Too short for a record, so the whole line becomes the message and fieldCount stays 0.
      r.text[kLogMessage] = line;
      records.push_back(r);
      continue;
    }
    r.fieldCount = (int)fields.size();
    if (FillRecord(fields, kind, r)) records.push_back(r);
  }
  // The total in records, including those that were there before the call.
  return (int)records.size();
}

void BuildLogTable(const Qz_Dataset& source, Qz_Dataset& target, int kind, int rebuild)
{
  bool first = true;
  for (int c = 0; c < source.GetNormalColCount(); ++c) {
    if (source.GetColInfo(c)->GetType() != 9) continue;
    for (int row = 0; row < source.GetRowCount(); ++row) {
      Qz_Variant v;
      source.GetColumn(row, c, v);
      if (v.IsEmpty()) continue;
      std::vector<LogRecord> records;
      ParseLogText(v.ToBuffer(), kind, records);
      if (records.empty()) continue;
      // first spans all cells, so the columns are laid out once, and not at all when no record is
      // found; rows from later cells join the same table.
      if (first && rebuild) AddTableColumns(target, kind, records[0]);
      first = false;
      for (const LogRecord& r : records) {
        int t = target.AppendRow();
        for (int k = 0; k < target.GetNormalColCount(); ++k) target.SetColumn(t, k, ColumnText(r, target.GetColID(k)));
      }
    }
  }
}
