/*
 * Relays the debugger link's reports to the host and holds the text rules that the debug bars and
 * commands share. When debugging starts, the breakpoint entries of the host's project are parsed
 * into line numbers and registered one by one; output, stops and the end then go to the host.
 * Without a host those reports are dropped and the start answers -1. The text functions keep no
 * state and return new values.
 */
#include "NxdDebugControl.h"

#include "NxdProject.h"

NxdCallStackEntry NxdSplitCallStackText(const CString& info) {
  NxdCallStackEntry entry;
  int comma = info.ReverseFind(L',');
  if (comma <= 0) {
    entry.text = info;
    return entry;
  }
  entry.text = info.Left(comma);
  entry.line = _wtoi(info.Mid(comma + 1));
  return entry;
}

CString NxdCallStackScript(const CString& entryText) {
  // Searching from the right keeps a drive's colon in the script: "C:\a.txt:main" gives
  // "C:\a.txt".
  int colon = entryText.ReverseFind(L':');
  return colon < 0 ? CString() : entryText.Left(colon);
}

std::vector<int> NxdParseBreakpointLines(const CString& text) {
  std::vector<int> lines;
  int pos = 0;
  for (;;) {
    int comma = text.Find(L',', pos);
    CString part = (comma < 0 ? text.Mid(pos) : text.Mid(pos, comma - pos)).Trim();
    // _wtoi answers 0 for an empty or non-numeric part, so "3,,x,9" gives 3 and 9.
    int line = _wtoi(part);
    if (line > 0) lines.push_back(line);
    if (comma < 0) break;
    pos = comma + 1;
  }
  return lines;
}

namespace {
CString CutBeforeTab(const CString& part) {
  int tab = part.Find(L'\t');
  return tab < 0 ? part : part.Left(tab);
}
}  // namespace

std::vector<CString> NxdSplitDroppedWatches(const CString& dropped) {
  std::vector<CString> watches;
  CString text = dropped;
  text.Trim();
  if (text.IsEmpty()) return watches;
  if (text.Mid(1).FindOneOf(L"\r\n\t") < 0) {
    watches.push_back(text);
    return watches;
  }
  int pos = 0;
  for (;;) {
    int nl = text.Find(L'\n', pos);
    CString line = nl < 0 ? text.Mid(pos) : text.Mid(pos, nl - pos);
    line.TrimRight(L"\r");
    // Copied table rows keep just their first column: "x\t5\r\ny\t7" gives the watches x and y.
    CString watch = CutBeforeTab(line).Trim();
    if (!watch.IsEmpty()) watches.push_back(watch);
    if (nl < 0) break;
    pos = nl + 1;
  }
  return watches;
}

CString NxdQuoteArgument(const CString& text) {
  CString out = L"\"";
  // Backslashes are held back until the next character shows whether they must be doubled; a\"b
  // puts three backslashes before the mark.
  int slashes = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    wchar_t ch = text[i];
    if (ch == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quotation mark are doubled, and the mark escaped.
    if (ch == L'"') {
      out += CString(L'\\', slashes * 2 + 1);
      out += L'"';
    } else {
      out += CString(L'\\', slashes);
      out += ch;
    }
    slashes = 0;
  }
  out += CString(L'\\', slashes * 2);
  out += L'"';
  return out;
}

CString NxdQuoteArgumentIfNeeded(const CString& text) {
  // An empty text is quoted too, since it would otherwise vanish from the command line.
  if (!text.IsEmpty() && text.FindOneOf(L" \t\"") < 0) return text;
  return NxdQuoteArgument(text);
}

int Qz_NxdDebugControl::OnDebugStart() {
  ProjectRecord* project = m_pHost ? m_pHost->GetDebugProject() : nullptr;
  if (!project) return -1;
  const NxdScriptLineList& list = project->m_breakpoints;
  for (int i = 0; i < list.GetCount(); ++i)
    for (int line : NxdParseBreakpointLines(list.GetAt(i).line)) AddDebugBreak(list.GetAt(i).script, line);
  return 0;
}

void Qz_NxdDebugControl::OnDebugOutput(const Qz_WString& text) {
  if (m_pHost && !text.IsEmpty()) m_pHost->PrintDebugText(text.GetString());
}

void Qz_NxdDebugControl::OnDebugStop(const Qz_WString& source, int line) {
  if (!m_pHost) return;
  m_pHost->OnDebugBreak(source.GetString(), line);
  // A stop the designer could not show was let run on: nothing to ask then.
  if (GetDebugState() == QZDEBUG_STATE_STOPPED) m_pHost->ShowCallStack(this);
}

void Qz_NxdDebugControl::OnDebugEnd() {
  if (m_pHost) m_pHost->OnDebugEnd();
}
