// Reading cvs.exe's output.
#include "CvsOutput.h"

namespace {

// Turns text printed by cvs.exe into status numbers, revision strings, listing entries, editors
// and log records. The functions share no state and hand results back as return values or through
// reference parameters. Short answers are found by searching for a label and cutting at a stop
// character, while entries, editors and symbolic names go through CvsSplitLines first. CvsParseLog
// does the most: it reads the header fields, then cuts the rest into blocks at the dash lines and
// makes records of them. The order of kStatusPhrases is part of the interface, because
// CvsStatusOfOutput returns the position in this table.
const wchar_t* const kStatusPhrases[] = {
    L"Up-to-date",   L"Locally Modified", L"Locally Added", L"Locally Removed",
    L"Needs Checkout", L"Needs Patch",    L"Needs Merge",   L"File had conflicts on merge",
    L"Unknown"};

// Only the start of a dash line has to match. CvsParseLog skips on to the next line feed, so a
// longer line of dashes separates just as well.
const wchar_t kLogSeparator[] = L"------------------------";

// Works on its own copy and takes off one carriage return at most.
CString WithoutCarriageReturn(CString line) {
  if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r') line.Truncate(line.GetLength() - 1);
  return line;
}

// The text after label (searched from start) up to the next stop character;
// at is set after the field (or stays when the label is missing).
BOOL FieldAfter(const CString& text, LPCWSTR label, wchar_t stop, int& at, CString& value) {
  int found = text.Find(label, at);
  if (found < 0) return FALSE;
  int begin = found + (int)wcslen(label);
  int end = text.Find(stop, begin);
  // A field without its stop character runs to the end of the text.
  if (end < 0) end = text.GetLength();
  value = text.Mid(begin, end - begin);
  // The position stays on the stop character, not behind it, so a later search for the line feed
  // that ended a field still finds it. CvsParseLog relies on this for "lines:".
  at = end;
  return TRUE;
}

int CountOf(const CString& text, wchar_t ch) {
  int n = 0;
  for (int i = 0; i < text.GetLength(); ++i) n += text[i] == ch;
  return n;
}

}  // namespace

void CvsSplitLines(const CString& text, CStringArray& lines) {
  lines.RemoveAll();
  int start = 0;
  // A line feed at the very end adds no empty last line: "a\r\nb\n" gives "a" and "b". Empty lines
  // in between are kept, which callers may see as entries.
  while (start < text.GetLength()) {
    int lf = text.Find(L'\n', start);
    if (lf < 0) {
      lines.Add(WithoutCarriageReturn(text.Mid(start)));
      break;
    }
    lines.Add(WithoutCarriageReturn(text.Mid(start, lf - start)));
    start = lf + 1;
  }
}

int CvsStatusOfOutput(const CString& output) {
  const wchar_t label[] = L"Status:";
  int at = output.Find(label);
  if (at <= 0) return CVS_STATUS_NONE;
  int begin = at + (int)wcslen(label);
  int end = output.Find(L'\n', begin);
  CString value = output.Mid(begin, (end < 0 ? output.GetLength() : end) - begin);
  value.Trim();
  // Only the start of the value is compared, with letter case, so text after the phrase does no
  // harm. No phrase is the beginning of another one, so the order decides only the number
  // returned.
  for (int i = 0; i < (int)(sizeof(kStatusPhrases) / sizeof(kStatusPhrases[0])); ++i)
    if (value.Left((int)wcslen(kStatusPhrases[i])) == kStatusPhrases[i]) return i;
  return CVS_STATUS_NONE;
}

// The numbers are positions in kStatusPhrases. Needs Checkout (4) and Needs Patch (5) do not count
// as modified, and neither do 255 and -1.
BOOL CvsStatusIsModified(int status) {
  return status == 1 || status == 2 || status == 3 || status == 6 || status == 7;
}

BOOL CvsListingFailed(const CString& output) {
  // This test comes first because a good listing may hold names with "Error" or "failed" in them,
  // such as "/ErrorForm.xml/1.1/".
  if (output.Find(L"Listing module") >= 0) return FALSE;
  return output.Find(L"[ls aborted]") >= 0 || output.Find(L"Error") >= 0 || output.Find(L"failed") >= 0;
}

CString CvsRevisionOfStatus(const CString& output, BOOL repository) {
  LPCWSTR label = repository ? L"Repository revision:" : L"Working revision:";
  int at = output.Find(label);
  if (at < 0) return CString();
  int begin = at + (int)wcslen(label);
  // The repository's line goes on with the path of the file there, so it is cut at that path's
  // first slash. From "Repository revision: 1.3\t/cvs/a.xml,v" the cut leaves " 1.3\t", and
  // removing blanks and trimming gives "1.3". For the working revision Trim also takes the
  // carriage return.
  int end = output.Find(repository ? L'/' : L'\n', begin);
  if (end < 0) end = output.GetLength();
  CString revision = output.Mid(begin, end - begin);
  revision.Remove(L' ');
  revision.Trim();
  return revision;
}

BOOL CvsEntriesHold(const CString& entries, LPCWSTR name) {
  CString needle = L"/";
  needle += name;
  needle += L"/";
  CStringArray lines;
  CvsSplitLines(entries, lines);
  // The needle must open the line. For "a.xml" it is "/a.xml/", so neither "/xa.xml/" nor
  // "/a.xml.bak/" matches, and folder lines that begin with "D/" never do.
  for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    if (lines[i].Left(needle.GetLength()).CompareNoCase(needle) == 0) return TRUE;
  return FALSE;
}

void CvsParseListing(const CString& output, LPCWSTR project, BOOL moduleDefinitions, CStringArray& entries) {
  entries.RemoveAll();
  CString text = output;
  CString header = L"Listing module: ";
  header += project ? project : L"";
  text.Replace(header + L"\r\n", L"");
  text.Replace(header + L"\n", L"");
  // An empty line ends the loop below, so one left at the front would make the whole listing come
  // out empty.
  if (text.GetLength() > 1) {
    if (text.Left(2) == L"\r\n") text = text.Mid(2);
    else if (text[0] == L'\n') text = text.Mid(1);
  }
  int start = 0;
  for (;;) {
    int lf = text.Find(L'\n', start);
    if (lf < 0) break;  // a line without its line feed is not taken
    CString line = WithoutCarriageReturn(text.Mid(start, lf - start));
    start = lf + 1;
    if (line.IsEmpty()) break;
    // Brings module definitions into the form CvsFolderOfEntry reads: "proj/app" becomes "D/proj".
    // A line without a slash is kept whole behind the "D/".
    if (moduleDefinitions) {
      int slash = line.ReverseFind(L'/');
      if (slash >= 0) line = line.Left(slash);
      line.Trim();
      line = L"D/" + line;
    }
    entries.Add(line);
  }
}

BOOL CvsFolderOfEntry(const CString& entry, CString& name) {
  if (entry.IsEmpty() || (entry[0] != L'D' && entry[0] != L'd')) return FALSE;
  // Skips the letter and the slash after it without looking at the second character: "D/forms////"
  // leaves "forms////", which is then cut to "forms".
  name = entry.Mid(2);
  int slash = name.Find(L'/');
  if (slash > 0) name = name.Left(slash);
  return TRUE;
}

BOOL CvsFileOfEntry(const CString& entry, CString& name, CString& revision, CString& date) {
  if (entry.IsEmpty() || entry[0] == L'D' || entry[0] == L'd' || entry.Left(15) == L"Listing module:") return FALSE;
  CString rest = entry.Mid(1);
  int slash = rest.Find(L'/');
  // Covers both a missing slash and an empty name. The output parameters are still untouched at
  // this point.
  if (slash <= 0) return FALSE;
  name = rest.Left(slash);
  rest = rest.Mid(slash + 1);
  slash = rest.Find(L'/');
  // The remaining fields are optional: without a further slash the revision takes all the rest,
  // and the date stays empty.
  revision = slash < 0 ? rest : rest.Left(slash);
  date.Empty();
  if (slash >= 0) {
    rest = rest.Mid(slash + 1);
    slash = rest.Find(L'/');
    date = slash < 0 ? rest : rest.Left(slash);
  }
  return TRUE;
}

void CvsParseEditors(const CString& output, LPCWSTR user, LPCWSTR computer, std::vector<CvsEditor>& others,
                     CStringArray& ownPaths) {
  CStringArray lines;
  CvsSplitLines(output, lines);
  CString previousFile;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    CString line = lines[i];
    if (line.Find(L'\t') < 0 && line.Find(L"     ") < 0) break;
    CString parts[5];
    CString rest = line;
    // The first four columns end at tabs, and the fifth is whatever remains, so blanks in a local
    // path survive. Trimming after each cut lets several tabs count as one. A line that begins
    // with a tab gives an empty first column, the sign of a further editor.
    for (int k = 0; k < 4; ++k) {
      int tab = rest.Find(L'\t');
      parts[k] = tab < 0 ? rest : rest.Left(tab);
      rest = tab < 0 ? CString() : rest.Mid(tab + 1);
      rest.TrimLeft();
    }
    parts[4] = rest;
    parts[4].TrimRight();
    CvsEditor editor = {parts[0].Trim(), parts[1], parts[2], parts[3], parts[4]};
    // Further editors of a file follow on lines of their own without its name.
    if (editor.file.IsEmpty()) editor.file = previousFile;
    // A further editor before any file was named belongs to nothing and is dropped.
    if (editor.file.IsEmpty()) continue;
    previousFile = editor.file;
    // Both user and computer must match: the same user's edit on another machine counts as someone
    // else's. Both lists are only appended to, so the caller passes them empty if it wants this
    // output alone.
    if (editor.user.CompareNoCase(user) == 0 && editor.host.CompareNoCase(computer) == 0) {
      CString path = editor.localPath;
      if (path.IsEmpty() || path[path.GetLength() - 1] != L'\\') path += L'\\';
      ownPaths.Add(path + editor.file);
    } else {
      others.push_back(editor);
    }
  }
}

void CvsParseLog(const CString& output, CvsLog& log) {
  log = CvsLog();
  // Without a complete "description:" line the whole output counts as header, and the result ends
  // with the HEAD record.
  int description = output.Find(L"description:");
  int headerEnd = description < 0 ? -1 : output.Find(L'\n', description);
  CString header = description < 0 ? output : (headerEnd < 0 ? output : output.Left(headerEnd + 1));

  // Symbolic names.
  int names = header.Find(L"symbolic names:");
  int namesEnd = header.Find(L"keyword substitution:");
  if (names >= 0 && namesEnd > names) {
    CStringArray lines;
    int begin = names + (int)wcslen(L"symbolic names:");
    CvsSplitLines(header.Mid(begin, namesEnd - begin), lines);
    for (INT_PTR i = 0; i < lines.GetSize() && (int)log.symbolicNames.size() < kCvsMaxSymbolicNames; ++i) {
      int colon = lines[i].Find(L':');
      // Skips the empty remains around the list. A line "\trel-1: 1.2" gives the name "rel-1" and
      // the revision "1.2".
      if (colon <= 0) continue;
      CString name = lines[i].Left(colon);
      name.TrimLeft();
      CString revision = lines[i].Mid(colon + 1);
      revision.Trim();
      log.symbolicNames.emplace_back(name, revision);
    }
  }
  int at = 0;
  CString count;
  if (FieldAfter(header, L"total revisions:", L';', at, count)) {
    count.Remove(L' ');
    count.Remove(L'\t');
    log.revisionCount = count;
  }

  // The first symbolic name with this revision wins, and a revision without one keeps its number.
  // It reads log.symbolicNames, so that list has to be filled before the first call.
  auto labelOf = [&log](const CString& revision) {
    for (const auto& pair : log.symbolicNames)
      if (pair.second.CompareNoCase(revision) == 0) return pair.first;
    return revision;
  };

  // HEAD comes before every early return, so records is never empty after a call.
  CvsLogRecord head;
  head.label = L"HEAD";
  log.records.push_back(head);
  if (headerEnd < 0) return;
  // The body starts after the line that follows the "description:" line.
  int bodyStart = output.Find(L'\n', headerEnd + 1);
  if (bodyStart < 0) return;
  CString body = output.Mid(bodyStart + 1);

  int start = 0;
  while (start <= body.GetLength()) {
    // A block runs to the next line of dashes (or to the end of the text).
    int sep = body.Find(kLogSeparator, start);
    CString block = sep < 0 ? body.Mid(start) : body.Mid(start, sep - start);
    if (sep < 0) {
      // One past the length ends the loop. A start equal to the length still runs once, with an
      // empty block that is then rejected.
      start = body.GetLength() + 1;
    } else {
      int lineEnd = body.Find(L'\n', sep);
      start = lineEnd < 0 ? body.GetLength() + 1 : lineEnd + 1;
    }
    if (!block.IsEmpty() && block[0] == L'\n') block = block.Mid(1);
    int firstEnd = block.Find(L'\n');
    CString first = WithoutCarriageReturn(firstEnd < 0 ? block : block.Left(firstEnd));
    if (first.Find(L"revision") < 0) continue;  // the rest of a description, not a revision
    CvsLogRecord record;
    CString revision = first;
    revision.Replace(L"revision", L"");
    revision.Remove(L' ');
    revision.Trim();

    // The fields are looked for in printed order, each from where the last one ended. A missing
    // label leaves pos alone, so the next search loses nothing.
    int pos = firstEnd < 0 ? block.GetLength() : firstEnd;
    int lastFieldEnd = pos;
    CString value;
    if (FieldAfter(block, L"date:", L';', pos, value)) {
      record.date = value.Trim();
      lastFieldEnd = pos;
    }
    if (FieldAfter(block, L"author:", L';', pos, value)) {
      record.author = value.Trim();
      lastFieldEnd = pos;
    }
    if (FieldAfter(block, L"state:", L';', pos, value)) {
      record.state = value.TrimLeft();
      lastFieldEnd = pos;
    }
    // A position of its own, so that a "lines:" met further down, for example in the comment, does
    // not move pos. The field ends on its line feed, and that must be the first one after the
    // state.
    int linesAt = pos;
    int lineOfState = block.Find(L'\n', pos);
    // "lines:" belongs to the date line; it is missing for a file's first revision.
    if (FieldAfter(block, L"lines:", L'\n', linesAt, value) && (lineOfState < 0 || linesAt <= lineOfState)) {
      record.lines = WithoutCarriageReturn(value.TrimLeft());
      pos = linesAt;
      lastFieldEnd = pos;
    }
    CString branch;
    int branchAt = pos;
    bool hasBranch = false;
    // The field stops at the first semicolon, so a revision gets one branch record even when more
    // branches are listed.
    if (FieldAfter(block, L"branches:", L';', branchAt, value)) {
      branch = value.TrimLeft();
      hasBranch = true;
      lastFieldEnd = branchAt;
    }
    // The comment starts on the line after the last field.
    int commentStart = block.Find(L'\n', lastFieldEnd);
    CString comment = commentStart < 0 ? CString() : block.Mid(commentStart + 1);
    // The log's closing line of "=" is not part of the last comment.
    int closing = comment.Find(L"\n=============");
    if (closing >= 0) comment = comment.Left(closing + 1);
    else if (comment.Left(13) == L"=============") comment.Empty();
    int commentEnd = comment.Find(L'\n');
    CString firstLine = WithoutCarriageReturn(commentEnd < 0 ? comment : comment.Left(commentEnd));
    // Shortens only the column text; the stored comment keeps cvs's own words.
    record.comment = firstLine.Find(L"empty log message") > 0 ? CString(L"no message") : firstLine;

    record.label = labelOf(revision);
    record.level = CountOf(revision, L'.');
    // Must be taken before the push, when the size is still the index the comment is about to get.
    record.data = (int)log.comments.size();
    log.comments.push_back(comment);
    log.records.push_back(record);
    if (hasBranch) {
      CvsLogRecord branchRecord;
      branchRecord.label = labelOf(branch);
      branchRecord.level = 2;
      log.records.push_back(branchRecord);
    }
  }
}
