// Searching and replacing in the script editor: every search is one
// SCI_FINDTEXT on the UTF-8 document (backwards when from > to).
#include "mossglen/SciTE.h"
#include "SciTEText.h"

#include <Scintilla.h>

void CSciTE::SetSearchflags(int flags) { m_nSearchflags = flags; }
int CSciTE::GetSearchflags() { return m_nSearchflags; }

long CSciTE::Search(const Qz_AString& utf8, long from, long to, int flags, long* end) {
  if (utf8.IsEmpty()) return -1;
  Sci_TextToFind find{};
  find.chrg.cpMin = from;
  find.chrg.cpMax = to;
  find.lpstrText = utf8.GetString();
  const long pos = (long)Send(SCI_FINDTEXT, flags, (LPARAM)&find);
  if (end) *end = pos >= 0 ? find.chrgText.cpMax : -1;
  return pos;
}

void CSciTE::SelectMatch(long start, long end) {
  GotoPosition(start);
  Send(SCI_SETSEL, start, end);
  m_nMatchStart = start;
  m_nMatchEnd = end;
}

BOOL CSciTE::SearchForward(LPCWSTR text) {
  const Qz_AString utf8 = scite::ToUtf8(text);
  if (utf8.IsEmpty()) return 0;
  long end = -1;
  long pos = Search(utf8, GetCurrentPosition(), GetLength(), m_nSearchflags, &end);
  if (pos < 0) pos = Search(utf8, 0, GetLength(), m_nSearchflags, &end);
  if (pos < 0) return 0;
  SelectMatch(pos, end);
  AddToList(m_pFindList, text);
  return 1;
}

BOOL CSciTE::SearchBackward(LPCWSTR text, BOOL wrap) {
  const Qz_AString utf8 = scite::ToUtf8(text);
  if (utf8.IsEmpty()) return 0;
  long end = -1;
  // A backward search finds matches that end at or before its start, so it
  // starts at the selection start: a match right before the selection counts.
  long pos = Search(utf8, GetSelectionStart(), 0, m_nSearchflags, &end);
  if (pos < 0 && wrap) pos = Search(utf8, GetLength(), 0, m_nSearchflags, &end);
  if (pos < 0) return 0;
  SelectMatch(pos, end);
  AddToList(m_pFindList, text);
  return 1;
}

void CSciTE::FindPrev(LPCWSTR text, BOOL wrap) {
  if (text && *text) SearchBackward(text, wrap);
}

long CSciTE::FindNext(const Qz_AString& utf8, LPCWSTR text, long start, BOOL select) {
  long end = -1;
  const long pos = Search(utf8, start, GetLength(), m_nSearchflags, &end);
  if (pos >= 0 && select) {
    SelectMatch(pos, end);
    AddToList(m_pFindList, text);
  }
  return pos;
}

long CSciTE::FindNext(LPCWSTR text, long start, BOOL select) {
  return FindNext(scite::ToUtf8(text), text, start, select);
}

long CSciTE::FindNext(LPCWSTR text, BOOL wrap) {
  long pos = FindNext(text, GetCurrentPosition(), TRUE);
  if (pos < 0 && wrap) pos = FindNext(text, 0, TRUE);
  return pos;
}

long CSciTE::FindTextW(LPCWSTR text) {
  return Search(scite::ToUtf8(text), 0, GetLength(), 0, nullptr);
}

BOOL CSciTE::IsMatchAt(LPCWSTR text, long start, long end) {
  if (end <= start) return 0;
  long matchEnd = -1;
  return Search(scite::ToUtf8(text), start, end, m_nSearchflags, &matchEnd) == start && matchEnd == end;
}

long CSciTE::ReplaceTarget(const Qz_AString& utf8) {
  const UINT msg = (m_nSearchflags & SCFIND_REGEXP) ? SCI_REPLACETARGETRE : SCI_REPLACETARGET;
  return (long)Send(msg, (WPARAM)utf8.GetLength(), (LPARAM)utf8.GetString());
}

void CSciTE::ReplaceSearchedText(LPCWSTR text) {
  Send(SCI_TARGETFROMSELECTION);
  ReplaceTarget(scite::ToUtf8(text));
  AddToList(m_pReplaceList, text);
}

void CSciTE::ReplaceSelectedText(LPCWSTR find, LPCWSTR replace) {
  GotoPosition(0);
  if (SearchForward(find)) ReplaceSearchedText(replace);
}

int CSciTE::ReplaceAll(LPCWSTR find, LPCWSTR replace, BOOL inSelection) {
  const Qz_AString F = scite::ToUtf8(find), R = scite::ToUtf8(replace);
  int count = 0;
  const long s = inSelection ? GetSelectionStart() : 0;
  long e = inSelection ? GetSelectionEnd() : GetTextLength();
  long last = -1, lastEnd = -1;
  long end = -1;
  long p = Search(F, s, GetLength(), m_nSearchflags, &end);
  // Each match is replaced through the target, without moving the selection
  // (and the view) to it. The range end follows the real lengths of the
  // matches and of what replaced them; after an empty match the search moves
  // on one character.
  while (p >= 0 && p < e && (!inSelection || end <= e)) {
    const long matched = end - p;
    Send(SCI_SETTARGETRANGE, p, end);
    const long n = ReplaceTarget(R);
    ++count;
    last = p;
    lastEnd = p + n;
    e = inSelection ? e + n - matched : GetTextLength();
    p += n;
    if (matched == 0) {
      if (p >= GetLength()) break;
      p = (long)Send(SCI_POSITIONAFTER, p);
    }
    p = Search(F, p, GetLength(), m_nSearchflags, &end);
  }
  if (count > 0) AddToList(m_pFindList, find);
  if (inSelection)
    Send(SCI_SETSEL, s, e);
  else if (count > 0)
    SelectMatch(last, lastEnd);
  AddToList(m_pReplaceList, replace);
  return count;
}
