// The LIST reply parser: every line is split into its words and its fields
// are looked for on that line alone.
#include "VqFtpListParser.h"

namespace {

const DATE kEpoch = 25569.0;  // 1970-01-01 00:00:00

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool StartsNoCase(const CString& line, int at, LPCWSTR word) {
  int n = (int)wcslen(word);
  return line.GetLength() >= at + n && line.Mid(at, n).CompareNoCase(word) == 0;
}

// One blank-separated word of a line and where it stands.
struct Word {
  int start, end;
  CString text;
};

std::vector<Word> SplitWords(const CString& line, int from) {
  std::vector<Word> words;
  for (int at = from; at < line.GetLength();) {
    while (at < line.GetLength() && IsBlank(line[at])) ++at;
    if (at >= line.GetLength()) break;
    int end = at;
    while (end < line.GetLength() && !IsBlank(line[end])) ++end;
    words.push_back({at, end, line.Mid(at, end - at)});
    at = end;
  }
  return words;
}

// A whole number of digits only, at most max; -1 for anything else.
long Number(const CString& text, int maxDigits = 4) {
  if (text.IsEmpty() || text.GetLength() > maxDigits) return -1;
  long value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - L'0');
  }
  return value;
}

// Digits only, into a size that fits in 63 bits.
bool ReadDigits(const CString& text, LONGLONG& size) {
  if (text.IsEmpty()) return false;
  ULONGLONG value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (!IsDigit(text[i])) return false;
    const unsigned digit = text[i] - L'0';
    if (value > (0x7FFFFFFFFFFFFFFFULL - digit) / 10) return false;
    value = value * 10 + digit;
  }
  size = (LONGLONG)value;
  return true;
}

// A size with thousands separators ("9,730", "1.234.567") or none.
bool ReadGroupedSize(const CString& text, LONGLONG& size) {
  const int sep = text.FindOneOf(L",.");
  if (sep < 0) return ReadDigits(text, size);
  const wchar_t mark = text[sep];
  if (sep == 0 || sep > 3) return false;
  CString digits = text.Left(sep);
  for (int at = sep; at < text.GetLength(); at += 4) {
    if (text[at] != mark || at + 4 > text.GetLength()) return false;
    digits += text.Mid(at + 1, 3);
  }
  return ReadDigits(digits, size);
}

struct Stamp {
  int year = -1, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool ToDate(const Stamp& s, DATE& d) {
  if (s.month < 1 || s.month > 12 || s.day < 1 || s.day > 31 || s.hour > 23 || s.minute > 59 || s.second > 59 ||
      s.year < 1900 || s.year > 9999)
    return false;
  SYSTEMTIME t = {};
  t.wYear = (WORD)s.year;
  t.wMonth = (WORD)s.month;
  t.wDay = (WORD)s.day;
  t.wHour = (WORD)s.hour;
  t.wMinute = (WORD)s.minute;
  t.wSecond = (WORD)s.second;
  if (!::SystemTimeToVariantTime(&t, &d)) return false;
  SYSTEMTIME back = {};  // the 31st of a short month does not come back
  return ::VariantTimeToSystemTime(d, &back) && back.wDay == t.wDay;
}

// "H:MM", "HH:MM" or "HH:MM:SS".
bool ReadTime(const CString& text, Stamp& s) {
  const int colon = text.Find(L':');
  if (colon < 1 || colon > 2) return false;
  const long hour = Number(text.Left(colon), 2);
  CString rest = text.Mid(colon + 1);
  long second = 0;
  if (rest.GetLength() == 5 && rest[2] == L':') {
    second = Number(rest.Mid(3), 2);
    rest = rest.Left(2);
  }
  const long minute = rest.GetLength() == 2 ? Number(rest, 2) : -1;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  s.hour = hour;
  s.minute = minute;
  s.second = second;
  return true;
}

bool ReadYear(const CString& text, Stamp& s) {
  if (text.GetLength() != 4) return false;
  long year = Number(text);
  if (year < 1900) return false;
  s.year = year;
  return true;
}

// A year, or a time of a date in the last twelve months.
bool ReadYearOrTime(const CString& text, Stamp& s) { return ReadYear(text, s) || ReadTime(text, s); }

// The month of a name in English and the languages servers' ls speaks
// (three-letter forms and the longer ones, a trailing "." allowed), or of a
// number followed by the CJK month sign; 0 when the word is none.
int MonthOf(CString word) {
  if (word.GetLength() >= 2 && (word.Right(1) == L"\x6708" || word.Right(1) == L"\xC6D4")) {  // 月, 월
    long m = Number(word.Left(word.GetLength() - 1), 2);
    return m >= 1 && m <= 12 ? (int)m : 0;
  }
  word.TrimRight(L'.');
  word.MakeLower();
  if (word.GetLength() < 3 || word.GetLength() > 10) return 0;
  static const struct {
    const wchar_t* name;
    int month;
  } names[] = {
      {L"jan", 1}, {L"january", 1}, {L"janv", 1}, {L"janvier", 1}, {L"januar", 1}, {L"ene", 1}, {L"enero", 1},
      {L"gen", 1}, {L"gennaio", 1}, {L"\x044F\x043D\x0432", 1},
      {L"feb", 2}, {L"february", 2}, {L"febr", 2}, {L"februar", 2}, {L"f\x00E9v", 2}, {L"f\x00E9vr", 2},
      {L"fevr", 2}, {L"f\x00E9vrier", 2}, {L"fev", 2}, {L"febrero", 2}, {L"febbraio", 2}, {L"\x0444\x0435\x0432", 2},
      {L"mar", 3}, {L"march", 3}, {L"mars", 3}, {L"m\x00E4r", 3}, {L"mrz", 3}, {L"m\x00E4rz", 3}, {L"mrt", 3},
      {L"marzo", 3}, {L"\x043C\x0430\x0440", 3},
      {L"apr", 4}, {L"april", 4}, {L"avr", 4}, {L"avril", 4}, {L"abr", 4}, {L"abril", 4}, {L"aprile", 4},
      {L"\x0430\x043F\x0440", 4},
      {L"may", 5}, {L"mai", 5}, {L"maj", 5}, {L"mei", 5}, {L"mayo", 5}, {L"mag", 5}, {L"maggio", 5},
      {L"\x043C\x0430\x0439", 5}, {L"\x043C\x0430\x044F", 5},
      {L"jun", 6}, {L"june", 6}, {L"juin", 6}, {L"juni", 6}, {L"junio", 6}, {L"giu", 6}, {L"giugno", 6},
      {L"\x0438\x044E\x043D", 6},
      {L"jul", 7}, {L"july", 7}, {L"juil", 7}, {L"juillet", 7}, {L"juli", 7}, {L"julio", 7}, {L"lug", 7},
      {L"luglio", 7}, {L"\x0438\x044E\x043B", 7},
      {L"aug", 8}, {L"august", 8}, {L"ao\x00FBt", 8}, {L"aout", 8}, {L"ago", 8}, {L"agosto", 8},
      {L"\x0430\x0432\x0433", 8},
      {L"sep", 9}, {L"sept", 9}, {L"september", 9}, {L"septembre", 9}, {L"set", 9}, {L"septiembre", 9},
      {L"settembre", 9}, {L"\x0441\x0435\x043D", 9},
      {L"oct", 10}, {L"october", 10}, {L"octobre", 10}, {L"okt", 10}, {L"oktober", 10}, {L"out", 10},
      {L"octubre", 10}, {L"ott", 10}, {L"ottobre", 10}, {L"\x043E\x043A\x0442", 10},
      {L"nov", 11}, {L"november", 11}, {L"novembre", 11}, {L"noviembre", 11}, {L"\x043D\x043E\x044F", 11},
      {L"dec", 12}, {L"december", 12}, {L"d\x00E9" L"c", 12}, {L"d\x00E9" L"cembre", 12}, {L"dez", 12},
      {L"dezember", 12}, {L"dic", 12}, {L"diciembre", 12}, {L"dicembre", 12}, {L"\x0434\x0435\x043A", 12},
  };
  for (const auto& n : names)
    if (word == n.name) return n.month;
  return 0;
}

// A day of the month: "8", "08", with a trailing "." (day-first dates), ","
// (as in "Oct 08, 2002") or the CJK day sign.
long DayOf(CString word, bool* comma = nullptr) {
  if (comma) *comma = false;
  if (!word.IsEmpty() && word.Right(1) == L",") {
    if (!comma) return -1;
    *comma = true;
    word.Truncate(word.GetLength() - 1);
  } else if (!word.IsEmpty() && (word.Right(1) == L"." || word.Right(1) == L"\x65E5" || word.Right(1) == L"\xC77C")) {
    word.Truncate(word.GetLength() - 1);  // ".", 日, 일
  }
  long day = Number(word, 2);
  return day >= 1 && day <= 31 ? day : -1;
}

// "a-b-c" (or with "/" or "."): the three numbers and their lengths.
bool SplitNumbers(const CString& word, wchar_t& sep, long n[3], int len[3]) {
  int at = 0;
  sep = 0;
  for (int part = 0; part < 3; ++part) {
    int end = at;
    while (end < word.GetLength() && IsDigit(word[end])) ++end;
    len[part] = end - at;
    if (!len[part] || len[part] > 4) return false;
    n[part] = Number(word.Mid(at, end - at));
    if (part == 2) return end == word.GetLength();
    if (end >= word.GetLength()) return false;
    if (!sep) sep = word[end];
    if (word[end] != sep || (sep != L'-' && sep != L'/' && sep != L'.')) return false;
    at = end + 1;
  }
  return false;
}

// "MM-DD" alone.
bool ReadMonthDay(const CString& word, Stamp& s) {
  if (word.GetLength() != 5 || word[2] != L'-') return false;
  s.month = Number(word.Left(2), 2);
  s.day = Number(word.Mid(3), 2);
  return s.month >= 1 && s.month <= 12 && s.day >= 1 && s.day <= 31;
}

// "DD-mon-YY" or "DD-mon-YYYY".
bool ReadDayMonthName(const CString& word, Stamp& s) {
  const int first = word.Find(L'-'), second = word.ReverseFind(L'-');
  if (first < 1 || second <= first + 1) return false;
  s.day = DayOf(word.Left(first));
  s.month = MonthOf(word.Mid(first + 1, second - first - 1));
  const CString y = word.Mid(second + 1);
  long year = y.GetLength() == 2 || y.GetLength() == 4 ? Number(y) : -1;
  if (s.day < 0 || !s.month || year < 0) return false;
  s.year = y.GetLength() == 2 ? (year < 70 ? 2000 + year : 1900 + year) : year;
  return true;
}

// A date without a year is one of the last twelve months.
void FillRecentYear(Stamp& s) {
  if (s.year >= 0) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  s.year = now.wYear;
  if (s.month > now.wMonth || (s.month == now.wMonth && s.day > now.wDay + 1)) --s.year;
}

// The date of a UNIX line starting at word i: how many words it takes (0:
// none starts there) and its time.
int MatchUnixDate(const std::vector<Word>& w, size_t i, DATE& when) {
  auto at = [&](size_t k) -> const CString& {
    static const CString none;
    return i + k < w.size() ? w[i + k].text : none;
  };
  Stamp s;
  int taken = 0;
  bool comma = false;
  if (int month = MonthOf(at(0))) {
    // "Mon DD HH:MM", "Mon DD YYYY", "Mon DD, YYYY HH:MM" and the CJK forms.
    s.month = month;
    s.day = DayOf(at(1), &comma);
    if (s.day < 0) return 0;
    if (comma) {
      if (!ReadYear(at(2), s)) return 0;
      taken = ReadTime(at(3), s) ? 4 : 3;
    } else {
      if (!ReadYearOrTime(at(2), s)) return 0;
      taken = 3;
    }
  } else if (DayOf(at(0)) > 0 && (s.month = MonthOf(at(1))) != 0) {
    // Day first: "DD Mon YYYY", "DD. Mon HH:MM".
    s.day = DayOf(at(0));
    if (!ReadYearOrTime(at(2), s)) return 0;
    taken = 3;
  } else if (ReadMonthDay(at(0), s)) {
    // "MM-DD YYYY", "MM-DD HH:MM".
    if (!ReadYearOrTime(at(1), s)) return 0;
    taken = 2;
  } else if (ReadDayMonthName(at(0), s)) {
    taken = ReadTime(at(1), s) ? 2 : 1;
  } else {
    wchar_t sep;
    long n[3];
    int len[3];
    if (!SplitNumbers(at(0), sep, n, len)) return 0;
    if (len[0] == 4 && len[1] == 2 && len[2] == 2) {
      // "YYYY-MM-DD HH:MM", "YYYY/MM/DD HH:MM", "YYYY.MM.DD".
      s.year = n[0];
      s.month = n[1];
      s.day = n[2];
      taken = ReadTime(at(1), s) ? 2 : 0;
      if (!taken && sep == L'.') taken = 1;
    } else if (len[0] == 2 && len[1] == 2 && len[2] == 4 && sep == L'-') {
      // "DD-MM-YYYY HH:MM".
      s.day = n[0];
      s.month = n[1];
      s.year = n[2];
      taken = ReadTime(at(1), s) ? 2 : 0;
    }
    if (!taken) return 0;
  }
  FillRecentYear(s);
  return ToDate(s, when) ? taken : 0;
}

bool IsPermissionText(const CString& line) {
  if (line.GetLength() < 11 || !wcschr(L"-dbclpsDL", line[0])) return false;
  for (int i = 1; i < 10; ++i)
    if (!wcschr(L"rwxsStTlL-", line[i])) return false;
  // An access-list mark may follow the permissions ("drwxr-xr-x+", "-rw-r--r--@").
  return IsBlank(line[10]) || wcschr(L"+@.*", line[10]);
}

// The name text of a UNIX line: a link's " -> " splits it.
void SetNameAndLink(Qz_FtpListRecord& record, wchar_t type, const CString& nameText) {
  int arrow = (type != L'-' && !record.directory) ? nameText.Find(L" -> ", 1) : -1;
  if (arrow > 0) {
    record.name = nameText.Left(arrow);
    record.linkTarget = nameText.Mid(arrow + 4);
  } else {
    record.name = nameText;
  }
}

// The size of a UNIX line from the word before the date: digits, or a group
// of the eight-wide column with the size run into it ("staffgrp123456789").
bool ReadUnixSize(const CString& word, LONGLONG& size) {
  if (ReadDigits(word, size)) return true;
  int digits = 0;
  while (digits < word.GetLength() && IsDigit(word[word.GetLength() - 1 - digits])) ++digits;
  return digits >= 8 && word.GetLength() - digits == 8 && ReadDigits(word.Right(digits), size);
}

unsigned long ParseUnixLine(const CString& line, Qz_FtpListRecord& record) {
  const wchar_t type = line[0];
  const std::vector<Word> w = SplitWords(line, 11);
  // Link count, owner and group (any of them may be missing, an owner or
  // group may take two words), the size, the date, then the name.
  size_t date = 0;
  int dateWords = 0;
  DATE when = 0;
  for (size_t i = 1; i < w.size() && !dateWords; ++i)
    if ((dateWords = MatchUnixDate(w, i, when)) != 0) date = i;
  if (!dateWords || date > 5) return ListLineUnreadable;
  // A date found early may be an owner and group that read as one: a second
  // date among the first fields makes the line ambiguous.
  if (date <= 3) {
    DATE other;
    for (size_t i = date + dateWords; i <= 6 && i < w.size(); ++i)
      if (MatchUnixDate(w, i, other)) return ListLineUnreadable;
  }
  const Word& last = w[date + dateWords - 1];
  if (last.end + 1 >= line.GetLength() || !IsBlank(line[last.end])) return ListLineUnreadable;
  size_t sizeWord = date - 1;
  if (StartsNoCase(w[sizeWord].text, 0, L"0x") && sizeWord > 0) --sizeWord;
  record.directory = (type == L'd' || type == L'D') ? 1 : 0;
  record.link = (type == L'l' || type == L'L') ? 1 : 0;
  // The folder variant has "folder" where the size stands, or right after
  // the permissions and before a count; an owner or group of that name is
  // no folder mark.
  if (w[sizeWord].text.CompareNoCase(L"folder") == 0 || (sizeWord == 1 && w[0].text.CompareNoCase(L"folder") == 0)) {
    record.directory = 1;  // the folder variant: "folder" where a file has its sizes
  } else if (!ReadUnixSize(w[sizeWord].text, record.size)) {
    return ListLineUnreadable;
  }
  record.modified = when;
  SetNameAndLink(record, type, line.Mid(last.end + 1));
  return ListRecordFilled;
}

// "MM-DD-YY", "MM-DD-YYYY" (or with "/" or "."), "YYYY-MM-DD"; a first
// number above 12 is the day.
bool ReadDosDate(const CString& word, Stamp& s) {
  wchar_t sep;
  long n[3];
  int len[3];
  if (!SplitNumbers(word, sep, n, len)) return false;
  if (len[0] == 4 && len[1] == 2 && len[2] == 2) {
    s.year = n[0];
    s.month = n[1];
    s.day = n[2];
  } else if (len[0] == 2 && len[1] == 2 && (len[2] == 2 || len[2] == 4)) {
    s.month = n[0];
    s.day = n[1];
    if (s.month > 12 && s.day <= 12) std::swap(s.month, s.day);
    s.year = len[2] == 4 ? n[2] : (n[2] < 70 ? 2000 + n[2] : 1900 + n[2]);
  } else {
    return false;
  }
  return s.month >= 1 && s.month <= 12 && s.day >= 1 && s.day <= 31;
}

// "10:23AM", "10:23 PM" (marker as a word of its own) or "19:06".
bool ReadDosTime(const std::vector<Word>& w, size_t& i, Stamp& s) {
  CString text = w[i].text, marker;
  if (text.GetLength() > 2 && !IsDigit(text[text.GetLength() - 1])) {
    marker = text.Right(2);
    text = text.Left(text.GetLength() - 2);
  } else if (i + 1 < w.size() && (w[i + 1].text.CompareNoCase(L"AM") == 0 || w[i + 1].text.CompareNoCase(L"PM") == 0)) {
    marker = w[++i].text;
  }
  if (!ReadTime(text, s)) return false;
  if (marker.IsEmpty()) return true;
  const bool pm = marker.CompareNoCase(L"PM") == 0;
  if (!pm && marker.CompareNoCase(L"AM") != 0) return false;
  if (s.hour < 1 || s.hour > 12) return false;
  if (pm && s.hour < 12) s.hour += 12;
  if (!pm && s.hour == 12) s.hour = 0;
  return true;
}

const int kDirColumnBlanks = 10;

unsigned long ParseDosLine(const CString& line, Qz_FtpListRecord& record) {
  const std::vector<Word> w = SplitWords(line, 0);
  Stamp s;
  size_t i = 1;
  if (w.size() < 4 || !ReadDosDate(w[0].text, s) || !ReadDosTime(w, i, s)) return ListLineUnreadable;
  const Word& field = w[++i];
  if (i + 1 >= w.size()) return ListLineUnreadable;
  int nameStart;
  if (field.text.CompareNoCase(L"<DIR>") == 0) {
    record.directory = 1;
    // The name column stands ten blanks after "<DIR>"; more blanks may be
    // the start of the name or a wider column, so such a line is not read.
    nameStart = w[i + 1].start;
    if (nameStart - field.end > kDirColumnBlanks) return ListLineUnreadable;
  } else {
    if (!ReadGroupedSize(field.text, record.size)) return ListLineUnreadable;
    nameStart = field.end + 1;  // the size stands right-aligned, one blank before the name
  }
  DATE when;
  if (!ToDate(s, when)) return ListLineUnreadable;
  record.modified = when;
  record.name = line.Mid(nameStart);
  return ListRecordFilled;
}

unsigned long ParseFactLine(const CString& line, Qz_FtpListRecord& record) {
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
    else if (fact[0] == L's' && !ReadDigits(fact.Mid(1), record.size)) return ListLineUnreadable;
    else if (fact[0] == L'm') record.modified = ParseListDate(fact.Mid(1));
  }
  return ListRecordFilled;
}

bool IsVmsHeader(const CString& line) {
  return line.Find(L"DISK$") >= 0 && line.Find(L'[') >= 0 && line.Find(L']') >= 0;
}

// A VMS entry starts with its file name and version: "FILE.TXT;1".
bool IsVmsEntry(const CString& line) {
  const int semicolon = line.Find(L';');
  if (semicolon < 1) return false;
  int end = semicolon + 1;
  while (end < line.GetLength() && IsDigit(line[end])) ++end;
  return end > semicolon + 1 && (end == line.GetLength() || IsBlank(line[end])) &&
         line.Left(semicolon).FindOneOf(L" \t") < 0;
}

bool IsDosLine(const CString& line) {
  const int blank = line.FindOneOf(L" \t");
  Stamp s;
  return blank > 0 && ReadDosDate(line.Left(blank), s);
}

// Whether a record may be shown and acted on: a plain name inside the listed
// folder, never one that leads to the folder itself, above it or elsewhere.
bool IsUsableName(const CString& name) {
  return !name.IsEmpty() && name != L"." && name != L".." && name.FindOneOf(L"/\\") < 0;
}

// A line's bytes in the code page; FALSE when they are not text of it.
BOOL Decode(const char* bytes, int length, UINT codePage, CString& text) {
  text.Empty();
  if (!length) return TRUE;
  const DWORD strict = codePage == CP_UTF8 || ::IsDBCSLeadByteEx(codePage, 0x81) ? MB_ERR_INVALID_CHARS : 0;
  int n = ::MultiByteToWideChar(codePage, strict, bytes, length, nullptr, 0);
  BOOL valid = n > 0;
  if (!valid) n = ::MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  if (n <= 0) return FALSE;
  wchar_t* buffer = text.GetBuffer(n);
  ::MultiByteToWideChar(codePage, valid ? strict : 0, bytes, length, buffer, n);
  text.ReleaseBuffer(n);
  return valid;
}

}  // namespace

int ClassifyListLine(const CString& line) {
  if (line.IsEmpty()) return FtpListUnknown;
  const wchar_t first = line[0];
  if (first == L'+' && line.Find(L'\t') >= 0) return FtpListFacts;
  if (StartsNoCase(line, 0, L"total")) return FtpListUnix;
  if (IsVmsHeader(line)) return FtpListVms;
  if (wcschr(L"-dbclps", first) && line.GetLength() > 2 && line[1] == L' ' && line[2] == L'[')
    return FtpListBracketed;
  if (IsPermissionText(line)) return StartsNoCase(line, 11, L"folder ") ? FtpListFolder : FtpListUnix;
  if (IsDosLine(line)) return FtpListDos;
  if (IsVmsEntry(line)) return FtpListVms;
  return FtpListUnknown;
}

unsigned long ParseListLine(const CString& line, Qz_FtpListRecord& record) {
  record = Qz_FtpListRecord();
  record.modified = kEpoch;
  switch (ClassifyListLine(line)) {
    case FtpListFacts: return ParseFactLine(line, record);
    case FtpListUnix:
    case FtpListFolder:
      if (StartsNoCase(line, 0, L"total")) return ListLineSkipped;
      return ParseUnixLine(line, record);
    case FtpListDos: return ParseDosLine(line, record);
    case FtpListVms: return IsVmsHeader(line) ? ListLineSkipped : ListNoParser;
    case FtpListBracketed: return ListNoParser;
    default: return ListBadField;
  }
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
                           std::vector<Qz_FtpListRecord>& records, UINT codePage,
                           std::vector<CString>* unreadable) {
  CString folder = listedFolder;
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'/') folder += L'/';
  bool known = false, skipped = false;
  for (size_t at = 0; at < length;) {
    size_t end = at;
    while (end < length && bytes[end] != '\n') ++end;
    size_t stop = end;
    if (stop > at && bytes[stop - 1] == '\r') --stop;
    const char* start = bytes + at;
    const int size = (int)(stop - at);
    at = end + 1;
    if (!size) continue;
    CString line;
    const BOOL decoded = Decode(start, size, codePage, line);
    Qz_FtpListRecord record;
    unsigned long result = ParseListLine(line, record);
    // Bytes that are not text of the code page give no name, whatever the layout.
    if (!decoded && result != ListBadField) result = ListLineUnreadable;
    if (result == ListNoParser) return ListNoParser;
    if (result != ListBadField) known = true;
    if (result == ListLineSkipped) continue;
    if (result != ListRecordFilled) {
      skipped = true;
      if (unreadable) unreadable->push_back(line);
      continue;
    }
    if (!IsUsableName(record.name)) continue;
    if (record.fullPath.IsEmpty()) record.fullPath = folder + record.name;
    records.push_back(record);
  }
  if (!known && skipped) return ListBadField;
  return skipped ? ListLineUnreadable : 0;
}
