// Text conversions of the script editor control: UTF-16 on its interface,
// UTF-8 inside the editing component.
#pragma once
#include <mfclayer.h>
#include <qz/QzBaseLib.h>

#include <memory>

namespace scite {

// The UTF-8 form of a text; empty for null.
Qz_AString ToUtf8(LPCWSTR text);

// The UTF-8 form of a whole text to load, zero-terminated, in a buffer of
// its own; empty for null (and when there is no memory for it).
class Utf8Text {
 public:
  explicit Utf8Text(LPCWSTR text);
  // Of units units of text: a zero character in it is text like any other.
  Utf8Text(LPCWSTR text, size_t units);
  const char* GetString() const { return bytes_ ? bytes_.get() : ""; }
  int GetLength() const { return length_; }

 private:
  std::unique_ptr<char[]> bytes_;
  int length_ = 0;
};
// n bytes of UTF-8 as UTF-16.
CString FromUtf8(const char* bytes, int n);

// A line of a text: its number (from 0) and its length with its line end.
struct LineSpan {
  long line = -1;
  long length = 0;
};
// The first longest line of size bytes of text whose lines end with CR, LF
// or CR LF; line -1 for an empty text.
LineSpan LongestLine(const char* text, long size);

}  // namespace scite
