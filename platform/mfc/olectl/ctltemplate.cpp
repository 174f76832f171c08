// Dialog templates with control items: an item whose class is a "{CLSID}"
// text becomes an item of the layer's host class with that text as its
// window text, so the host makes the control (new, without saved state) when
// the dialog manager creates the item.
#include "mfclayer/olectl.h"

#include <string>
#include <vector>

namespace {

// Reads and writes the template's words, keeping DWORD alignment relative to
// the template's start as the dialog manager expects.
struct Reader {
  const BYTE* base;
  const BYTE* p;
  WORD Word() {
    WORD w;
    memcpy(&w, p, 2);
    p += 2;
    return w;
  }
  DWORD DWord() {
    DWORD d;
    memcpy(&d, p, 4);
    p += 4;
    return d;
  }
  void AlignDWord() {
    size_t off = (size_t)(p - base);
    p += (4 - off % 4) % 4;
  }
  // A name or ordinal: 0x0000, 0xFFFF + ordinal, or a zero-ended text.
  // Answers the text (null for none or an ordinal) and copies it raw to out.
  const wchar_t* NameOrOrdinal(std::vector<BYTE>& out) {
    const BYTE* start = p;
    WORD first = Word();
    const wchar_t* text = nullptr;
    if (first == 0xFFFF) {
      Word();
    } else if (first != 0) {
      text = (const wchar_t*)start;
      while (Word() != 0) {
      }
    }
    out.insert(out.end(), start, p);
    return text;
  }
  void Text(std::vector<BYTE>& out) {
    const BYTE* start = p;
    while (Word() != 0) {
    }
    out.insert(out.end(), start, p);
  }
};

void AlignOut(std::vector<BYTE>& out) {
  while (out.size() % 4) out.push_back(0);
}

void PutText(std::vector<BYTE>& out, const wchar_t* text) {
  const BYTE* b = (const BYTE*)text;
  out.insert(out.end(), b, b + (wcslen(text) + 1) * sizeof(wchar_t));
}

bool IsControlClass(const wchar_t* text) { return text && text[0] == L'{'; }

}  // namespace

HGLOBAL AFXAPI AfxRewriteControlTemplate(LPCDLGTEMPLATEW dialogTemplate) {
  if (!dialogTemplate) return nullptr;
  Reader in{(const BYTE*)dialogTemplate, (const BYTE*)dialogTemplate};
  std::vector<BYTE> out;
  const bool extended = ((const WORD*)dialogTemplate)[0] == 1 && ((const WORD*)dialogTemplate)[1] == 0xFFFF;

  // The header.
  DWORD style = 0;
  WORD count = 0;
  if (extended) {
    const BYTE* start = in.p;
    in.p += 4 + 4 + 4;  // version and signature, help id, extended style
    style = in.DWord();
    count = in.Word();
    in.p += 8;  // x, y, cx, cy
    out.insert(out.end(), start, in.p);
  } else {
    const BYTE* start = in.p;
    style = in.DWord();
    in.p += 4;  // extended style
    count = in.Word();
    in.p += 8;
    out.insert(out.end(), start, in.p);
  }
  in.NameOrOrdinal(out);  // menu
  in.NameOrOrdinal(out);  // class
  in.Text(out);           // caption
  if (style & (DS_SETFONT | DS_SHELLFONT)) {
    const BYTE* start = in.p;
    in.p += extended ? 6 : 2;  // size (weight, italic, character set)
    out.insert(out.end(), start, in.p);
    in.Text(out);
  }

  bool changed = false;
  for (WORD i = 0; i < count; ++i) {
    in.AlignDWord();
    AlignOut(out);
    const BYTE* start = in.p;
    in.p += extended ? (4 + 4 + 4 + 8 + 4) : (4 + 4 + 8 + 2);
    out.insert(out.end(), start, in.p);
    std::vector<BYTE> className;
    const wchar_t* cls = in.NameOrOrdinal(className);
    std::vector<BYTE> title;
    in.NameOrOrdinal(title);
    if (IsControlClass(cls)) {
      std::wstring clsidText = cls;
      PutText(out, AfxGetControlHostClass());
      PutText(out, clsidText.c_str());
      changed = true;
    } else {
      out.insert(out.end(), className.begin(), className.end());
      out.insert(out.end(), title.begin(), title.end());
    }
    // Creation data: a byte count and that many bytes.
    WORD extra = in.Word();
    out.push_back((BYTE)(extra & 0xFF));
    out.push_back((BYTE)(extra >> 8));
    out.insert(out.end(), in.p, in.p + extra);
    in.p += extra;
  }
  if (!changed) return nullptr;
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, out.size());
  if (!copy) return nullptr;
  memcpy(::GlobalLock(copy), out.data(), out.size());
  ::GlobalUnlock(copy);
  return copy;
}
