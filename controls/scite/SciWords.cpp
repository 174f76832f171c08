// Words of the script editor: the word at a position, completion candidates,
// member lists, call tips and brace matching.
#include "mossglen/SciTE.h"
#include "SciTEText.h"

#include <wctype.h>
#include <Scintilla.h>
#include "Scintilla320.h"

namespace {

// Tests a single byte, not a whole character; the callers mask what they read to 0..255.
bool IsWordByte(int c) { return c == '_' || iswalnum((wint_t)c); }

// TAB, LF, CR, blank and the ASCII punctuation (the underscore excepted).
bool IsStripped(wchar_t c) {
  // Letters, digits and characters above 0x7E are kept, so text outside ASCII survives the
  // stripping.
  if (c == L'\t' || c == L'\n' || c == L'\r' || c == L' ') return true;
  return c >= 0x21 && c <= 0x7E && c != L'_' && !iswalnum(c);
}

}  // namespace

// Chooses the word by the bytes on both sides of pos. In "foo bar", position 4 has a blank before
// it and takes the word that starts there; position 5 is inside the word and steps back to 4.
// Returns the start, or -1 for an empty range, and then leaves word as it was.
long CSciTE::GetWord(CString& word, long pos) {
  auto at = [this](long x) { return (int)(Send(SCI_GETCHARAT, x) & 0xFF); };
  auto next = [this](long x, long d) { return (long)Send(SCI_NEXTWORDSTART, x, d); };
  const int p = at(pos - 1), c = at(pos);
  long start, end;
  if (p == ' ') {
    if (c == ' ') {
      // Blanks on both sides: the next word after them is taken.
      long q = pos + 1;
      while (q < GetLength() && at(q) == ' ') ++q;
      start = q;
    } else {
      start = pos;
    }
    end = next(start, 1);
  } else if (c == ' ') {
    end = pos;
    start = next(pos, -1);
  } else {
    end = next(pos, 1);
    if (IsWordByte(c)) {
      start = next(pos, -1);
      // The backward step lands on the punctuation before the word; at the
      // document start there is none.
      if (!IsWordByte(p) && start < pos) start += 1;
    } else {
      start = pos;
    }
  }
  // Both ends at 1 would be an empty range; moving start back takes the first byte of the document
  // instead.
  if (end == 1 && start == 1) start = 0;
  if (end - start <= 0) return -1;
  const CString text = TextRange(start, end);
  if (!text.IsEmpty()) word = text;
  return start;
}

// Unlike the other overload this returns the length in bytes, not the start. Backwards, the range
// ends at pos - 1, so the byte just before pos is left out.
long CSciTE::GetWord(CString& word, long pos, long direction) {
  long start, end;
  if (direction < 0) {
    end = pos - 1;
    start = (long)Send(SCI_NEXTWORDSTART, pos - 1, direction);
  } else {
    start = pos;
    end = (long)Send(SCI_NEXTWORDSTART, pos, direction);
  }
  if (end - start <= 0) return -1;
  const CString text = TextRange(start, end);
  if (!text.IsEmpty()) word = text;
  return end - start;
}

// Collects the words of the whole document that begin with prefix in either case and are longer
// than it. pos is the position after the typed prefix.
Qz_WStrList CSciTE::AutoCompleteWord(CString prefix, long pos, bool) {
  Qz_WStrList words;
  if (prefix.IsEmpty()) return words;
  const Qz_AString P = scite::ToUtf8(prefix);
  // Positions count UTF-8 bytes while chars counts UTF-16 units: a Hangul syllable is 3 of the one
  // and 1 of the other.
  const long L = GetLength(), plen = P.GetLength();
  // Start of the prefix being typed, which must not be offered as its own completion: with pos 10
  // and 2 bytes it is 8.
  const long skip = pos - plen;
  const int chars = prefix.GetLength();
  long from = 0;
  for (;;) {
    const long m = Search(P, from, L, 0, nullptr);
    if (m < 0 || m >= L) break;
    if (m == skip) {
      from = m + plen;
      continue;
    }
    CString w;
    GetWord(w, m);
    // Moves on by at least 1, so an empty word cannot hold the loop at the same match.
    from = m + (w.GetLength() > 1 ? w.GetLength() : 1);
    CString kept;
    for (int i = 0; i < w.GetLength(); ++i)
      if (!IsStripped(w[i])) kept += w[i];
    if (kept.IsEmpty() || kept.GetLength() < chars) continue;
    // For "pr", "print" passes, while "spring" and "PR" are dropped.
    if (kept.Left(chars).CompareNoCase(prefix) != 0 || kept.CompareNoCase(prefix) == 0) continue;
    if (words.Find(kept, 1) >= 0) continue;
    words.Add((LPCWSTR)kept, kept.GetLength());
  }
  return words;
}

void CSciTE::ShowMemberList(CString& items) {
  const Qz_AString utf8 = scite::ToUtf8(items);
  Send(SCI_USERLISTSHOW, 0, (LPARAM)utf8.GetString());
}

void CSciTE::ShowToolTipParam(CString& text) {
  const Qz_AString utf8 = scite::ToUtf8(text);
  Send(SCI_CALLTIPSHOW, GetCurrentPosition(), (LPARAM)utf8.GetString());
}

// Tries the brace at the caret, then the one before it. In "(ab)" caret 0 gives target 4, after
// the partner, and caret 4 gives target 0, so either way selecting covers both braces.
int CSciTE::MatchBrace(bool select) {
  const long c = GetCurrentPosition();
  long target;
  long m = (long)Send(SCI_BRACEMATCH, c, 0);
  if (m >= 0) {
    target = m + 1;
  } else {
    m = (long)Send(SCI_BRACEMATCH, c - 1, 0);
    if (m < 0) return 0;
    target = m;
  }
  if (select)
    Send(SCI_SETSEL, c < target ? c : target, c < target ? target : c);
  else
    Send(SCI_SETSEL, target, target);
  return 0;
}
