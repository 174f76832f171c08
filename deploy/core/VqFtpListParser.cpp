// The LIST reply parser.
#include "VqFtpListParser.h"

namespace {

const DATE kEpoch = 25569.0;  // 1970-01-01 00:00:00

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// From at, passes blanks; answers the position of the next non-blank.
int SkipBlanks(const CString& line, int at) {
  while (at < line.GetLength() && IsBlank(line[at])) ++at;
  return at;
}

// From at, passes one word; answers the position after it.
int SkipWord(const CString& line, int at) {
  while (at < line.GetLength() && !IsBlank(line[at])) ++at;
  return at;
}

bool StartsNoCase(const CString& line, int at, LPCWSTR word) {
  int n = (int)wcslen(word);
  return line.GetLength() >= at + n && line.Mid(at, n).CompareNoCase(word) == 0;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A size text: "," removed, digits only. FALSE for anything else.
bool ReadSize(CString text, LONGLONG& size) {
  text.Trim();
  text.Remove(L',');
  if (text.IsEmpty()) return false;
  LONGLONG value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - L'0');
    if (value < 0) return false;
  }
  size = value;
  return true;
}

int TwoDigits(const CString& text, int at) {
  if (at + 2 > text.GetLength() || !IsDigit(text[at]) || !IsDigit(text[at + 1])) return -1;
  return (text[at] - L'0') * 10 + (text[at + 1] - L'0');
}

// The name text of a UNIX line: a link's " -> " splits it.
void SetNameAndLink(Qz_FtpListRecord& record, wchar_t type, CString nameText) {
  nameText.Trim();
  int arrow = (type != L'-' && !record.directory) ? nameText.Find(L" -> ", 1) : -1;
  if (arrow > 0) {
    record.name = nameText.Left(arrow);
    record.linkTarget = nameText.Mid(arrow + 4);
  } else {
    record.name = nameText;
  }
}

unsigned long ParseUnixLine(FtpListParserState& state, const CString& line, Qz_FtpListRecord& record);
unsigned long ParseFolderLine(FtpListParserState& state, const CString& line, Qz_FtpListRecord& record);

unsigned long ParseUnixLine(FtpListParserState& state, const CString& line, Qz_FtpListRecord& record) {
  if (StartsNoCase(line, 0, L"total")) return ListLineSkipped;
  if (line.GetLength() <= 10) return ListLineUnreadable;
  const wchar_t type = line[0];
  int at = 10;
  for (int word = 0; word < 3; ++word) {  // link count, owner, group
    at = SkipWord(line, SkipBlanks(line, at));
    if (at >= line.GetLength()) return ListLineUnreadable;
  }
  const int sizeStart = at;
  at = SkipWord(line, SkipBlanks(line, at));
  CString sizeText = line.Mid(sizeStart, at - sizeStart);
  if (at + 2 < line.GetLength() && StartsNoCase(line, at + 1, L"0x")) at = SkipWord(line, at + 1);
  // Month, day, time or year: three words, followed by the name.
  int starts[4], ends[4], words = 0;
  for (int next = SkipBlanks(line, at); words < 4 && next < line.GetLength(); next = SkipBlanks(line, next)) {
    starts[words] = next;
    next = ends[words] = SkipWord(line, next);
    ++words;
  }
  CString dateText;
  int dateEnd;
  if (words == 4) {
    dateText = line.Mid(starts[0], ends[2] - starts[0]);
    dateEnd = ends[2];
  } else {
    // A date such as 2007.03.15, followed by the name.
    CString first = words ? line.Mid(starts[0], ends[0] - starts[0]) : CString();
    int dots = 0;
    for (int i = 0; i < first.GetLength(); ++i) dots += first[i] == L'.';
    if (words < 2 || first.GetLength() != 10 || dots != 2) return ListLineUnreadable;
    dateText = first;
    dateEnd = ends[0];
  }
  const int measured = dateEnd + 1;
  if (state.nameColumn < 1 || state.nameColumn > line.GetLength() || !IsBlank(line[state.nameColumn - 1]))
    state.nameColumn = measured;
  const CString nameText = line.Mid(state.nameColumn);
  record.directory = (type == L'd' || type == L'D') ? 1 : 0;
  record.link = (type == L'l' || type == L'L') ? 1 : 0;
  sizeText.Trim();
  if (!sizeText.IsEmpty() && !ReadSize(sizeText, record.size)) {
    if (sizeText.CompareNoCase(L"FOLDER") != 0) return ListBadField;
    if (state.restarts > 0) return ListBadField;  // the reply has been read again once already
    state.Select(FtpListFolder);
    return ListRestart;
  }
  dateText.Trim();
  if (!dateText.IsEmpty()) record.modified = ParseListDate(dateText);
  SetNameAndLink(record, type, nameText);
  return ListRecordFilled;
}

bool IsMonthWord(const CString& word) {
  static const wchar_t* months[] = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                    L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};
  if (word.GetLength() != 3) return false;
  for (const wchar_t* m : months)
    if (word.CompareNoCase(m) == 0) return true;
  return false;
}

// The folder variant ("drwxrwxr-x   folder   2 May 10  1996 network"): a
// directory says "folder" where a file has its sizes; the date is the three
// words from the month, the name the rest of the line after them.
unsigned long ParseFolderLine(FtpListParserState&, const CString& line, Qz_FtpListRecord& record) {
  if (line.GetLength() <= 10) return ListLineUnreadable;
  const wchar_t type = line[0];
  struct Word { int start, end; };
  std::vector<Word> words;
  for (int at = SkipBlanks(line, 10); at < line.GetLength(); at = SkipBlanks(line, at)) {
    int end = SkipWord(line, at);
    words.push_back({at, end});
    at = end;
  }
  size_t month = 0;
  while (month < words.size() && !IsMonthWord(line.Mid(words[month].start, words[month].end - words[month].start)))
    ++month;
  if (month == 0 || month + 3 >= words.size()) return ListLineUnreadable;
  CString first = line.Mid(words[0].start, words[0].end - words[0].start);
  record.directory = (type == L'd' || type == L'D' || first.CompareNoCase(L"folder") == 0) ? 1 : 0;
  if (!record.directory) {
    CString sizeText = line.Mid(words[month - 1].start, words[month - 1].end - words[month - 1].start);
    if (!ReadSize(sizeText, record.size)) return ListBadField;
  }
  record.modified = ParseListDate(line.Mid(words[month].start, words[month + 2].end - words[month].start));
  CString name = line.Mid(words[month + 3].start);
  name.Trim();
  record.name = name;
  return ListRecordFilled;
}

unsigned long ParseDosLine(FtpListParserState& state, const CString& line, Qz_FtpListRecord& record) {
  if (line.GetLength() < 18) return ListLineUnreadable;
  CString dateText = line.Left(8), timeText = line.Mid(10, 7);
  dateText.Trim();
  timeText.Trim();
  if (state.nameColumn < 0) {
    int at = SkipBlanks(line, 17);
    at = SkipBlanks(line, SkipWord(line, at));
    if (at >= line.GetLength()) return ListLineUnreadable;
    state.nameColumn = at;
  }
  if (state.nameColumn >= line.GetLength()) return ListLineUnreadable;
  CString field = line.Mid(17, state.nameColumn - 17);
  field.Trim();
  if (field.CompareNoCase(L"<DIR>") == 0) record.directory = 1;
  else if (!field.IsEmpty() && !ReadSize(field, record.size)) return ListBadField;
  CString name = line.Mid(state.nameColumn);
  name.TrimLeft();
  record.name = name;
  int colon = timeText.Find(L':');
  int hour = colon >= 2 ? TwoDigits(timeText, colon - 2) : -1, minute = TwoDigits(timeText, colon + 1);
  int month = TwoDigits(dateText, 0), day = TwoDigits(dateText, 3), year = TwoDigits(dateText, 6);
  if (hour < 0 || minute < 0 || month < 1 || day < 1 || year < 0) return ListBadField;
  bool afternoon = colon + 3 < timeText.GetLength() && (timeText[colon + 3] == L'P' || timeText[colon + 3] == L'p');
  if (afternoon && hour < 12) hour += 12;
  if (!afternoon && hour == 12) hour = 0;
  year += year < 70 ? 2000 : 1900;
  SYSTEMTIME t = {};
  t.wYear = (WORD)year;
  t.wMonth = (WORD)month;
  t.wDay = (WORD)day;
  t.wHour = (WORD)hour;
  t.wMinute = (WORD)minute;
  DATE d = 0;
  if (!::SystemTimeToVariantTime(&t, &d)) return ListBadField;
  record.modified = d;
  return ListRecordFilled;
}

unsigned long ParseFactLine(FtpListParserState&, const CString& line, Qz_FtpListRecord& record) {
  int tab = line.Find(L'\t');
  if (line.IsEmpty() || line[0] != L'+' || tab < 0) return ListLineUnreadable;
  CString facts = line.Mid(1, tab - 1);
  record.name = line.Mid(tab + 1);
  for (int at = 0; at <= facts.GetLength();) {
    int comma = facts.Find(L',', at);
    if (comma < 0) comma = facts.GetLength();
    CString fact = facts.Mid(at, comma - at);
    at = comma + 1;
    if (fact.IsEmpty()) continue;
    if (fact[0] == L'/') record.directory = 1;
    else if (fact[0] == L's') ReadSize(fact.Mid(1), record.size);
    else if (fact[0] == L'm') record.modified = ParseListDate(fact.Mid(1));
  }
  return ListRecordFilled;
}

bool IsVmsHeader(const CString& line) {
  return line.Find(L"DISK$") >= 0 && line.Find(L'[') >= 0 && line.Find(L']') >= 0;
}

unsigned long SkipVmsHeader(FtpListParserState&, const CString& line, Qz_FtpListRecord&) {
  return IsVmsHeader(line) ? ListLineSkipped : ListNoParser;
}

unsigned long RefuseLine(FtpListParserState&, const CString&, Qz_FtpListRecord&) { return ListNoParser; }

FtpLineParser ParserOf(int format) {
  switch (format) {
    case FtpListUnix: return ParseUnixLine;
    case FtpListBracketed: return RefuseLine;
    case FtpListFolder: return ParseFolderLine;
    case FtpListVms: return SkipVmsHeader;
    case FtpListDos: return ParseDosLine;
    case FtpListFacts: return ParseFactLine;
    default: return nullptr;
  }
}

// Whether a record may be shown and acted on: a plain name inside the listed
// folder, never one that leads to the folder itself, above it or elsewhere.
bool IsUsableName(const CString& name) {
  return !name.IsEmpty() && name != L"." && name != L".." && name.FindOneOf(L"/\\") < 0;
}

void SplitLines(const CString& text, std::vector<CString>& lines) {
  for (int at = 0; at < text.GetLength();) {
    int end = text.Find(L'\n', at);
    if (end < 0) end = text.GetLength();
    CString line = text.Mid(at, end - at);
    if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r') line.Delete(line.GetLength() - 1);
    lines.push_back(line);
    at = end + 1;
  }
}

CString FromAnsi(const char* bytes, size_t length) {
  CString text;
  if (!length) return text;
  int n = ::MultiByteToWideChar(CP_ACP, 0, bytes, (int)length, nullptr, 0);
  if (n <= 0) return text;
  wchar_t* buffer = text.GetBuffer(n);
  ::MultiByteToWideChar(CP_ACP, 0, bytes, (int)length, buffer, n);
  text.ReleaseBuffer(n);
  return text;
}

}  // namespace

void FtpListParserState::Select(int newFormat) {
  if (newFormat == FtpListFolder && format == FtpListUnix) ++restarts;
  format = newFormat;
  parser = ParserOf(newFormat);
  nameColumn = sizeColumn = sizeWidth = folderColumn = dateColumn = dateWidth = -1;
}

int ClassifyListLine(const CString& line) {
  if (line.IsEmpty()) return FtpListUnknown;
  const wchar_t first = line[0];
  if (first == L'+' && line.Find(L'\t') >= 0) return FtpListFacts;
  if (wcschr(L"-dbclps", first) == nullptr) {
    if (StartsNoCase(line, 0, L"total")) return FtpListUnix;
    if (IsVmsHeader(line)) return FtpListVms;
  } else {
    if (line.GetLength() > 2 && line[1] == L' ' && line[2] == L'[') return FtpListBracketed;
    if (line.Find(L' ') == 10) return FtpListUnix;
    if (StartsNoCase(line, 11, L"folder ")) return FtpListFolder;
  }
  if (line.Find(L';') >= 0) return FtpListVms;
  if (TwoDigits(line, 0) >= 0 && TwoDigits(line, 3) >= 0 && TwoDigits(line, 6) >= 0 && line[2] == L'-' &&
      line[5] == L'-')
    return FtpListDos;
  return FtpListUnknown;
}

unsigned long SelectListParser(FtpListParserState& state, const CString& line) {
  int format = ClassifyListLine(line);
  if (format == FtpListUnknown) return ListBadField;
  if (!ParserOf(format)) return ListNoParser;
  state.Select(format);
  return 0;
}

unsigned long ParseListLine(FtpListParserState& state, const CString& line, Qz_FtpListRecord& record) {
  record = Qz_FtpListRecord();
  record.modified = kEpoch;
  if (!state.parser) return ListNoParser;
  return state.parser(state, line, record);
}

DATE ParseListDate(const CString& text) {
  DATE d = 0;
  if (SUCCEEDED(::VarDateFromStr(const_cast<LPOLESTR>((LPCWSTR)text), LOCALE_USER_DEFAULT, 0, &d))) return d;
  if (text.Find(L'.') < 0) return 0;
  int parts[6] = {0, 0, 0, 0, 0, 0}, n = 0;
  for (int at = 0; at <= text.GetLength() && n < 6;) {
    int dot = text.Find(L'.', at);
    if (dot < 0) dot = text.GetLength();
    parts[n++] = _wtoi(text.Mid(at, dot - at));
    at = dot + 1;
  }
  SYSTEMTIME t = {};
  t.wYear = (WORD)parts[0];
  t.wMonth = (WORD)parts[1];
  t.wDay = (WORD)parts[2];
  t.wHour = (WORD)parts[3];
  t.wMinute = (WORD)parts[4];
  t.wSecond = (WORD)parts[5];
  return ::SystemTimeToVariantTime(&t, &d) ? d : 0;
}

unsigned long ParseListing(const char* bytes, size_t length, const CString& listedFolder,
                           std::vector<Qz_FtpListRecord>& records) {
  std::vector<CString> lines;
  SplitLines(FromAnsi(bytes, length), lines);
  FtpListParserState state;
  unsigned long classified = 0;
  bool detected = false;
  for (const CString& line : lines)
    if (!line.IsEmpty()) {
      classified = SelectListParser(state, line);
      detected = classified == 0;
      break;
    }
  CString folder = listedFolder;
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'/') folder += L'/';
  for (size_t i = 0; i < lines.size(); ++i) {
    const CString& line = lines[i];
    if (line.IsEmpty()) continue;
    if (!detected) {
      classified = SelectListParser(state, line);
      if (classified) continue;
      detected = true;
    }
    Qz_FtpListRecord record;
    unsigned long result = ParseListLine(state, line, record);
    if (result == ListRecordFilled) {
      if (!IsUsableName(record.name)) continue;
      if (record.fullPath.IsEmpty()) record.fullPath = folder + record.name;
      records.push_back(record);
    } else if (result == ListRestart) {
      records.clear();
      i = (size_t)-1;
    } else if (result != ListLineSkipped && result != ListLineUnreadable) {
      return result;
    }
  }
  return classified;
}
