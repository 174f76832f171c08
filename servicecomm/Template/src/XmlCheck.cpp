// The class library's parser accepts a text that ends inside open elements;
// configuration files cut short must not pass for complete ones.
#include <qz/QzXml.h>
#include "XmlCheck.h"

namespace {

// Decides whether XML bytes form a complete document and decodes bytes to text. The DOM parser
// first tests the bytes and yields their code page; the decoded text then goes through the SAX
// parser, whose events this counter tallies. Depth must return to zero and at least one element
// must have appeared.
class DepthCounter : public Qz_SAXCtxHandler {
 public:
  int depth = 0;
  int elements = 0;
  int EmptyElement(const wchar_t*, int, const wchar_t*, int) override { elements++; return 0; }
  int StartElement(const wchar_t*, int, const wchar_t*, int) override { depth++; elements++; return 0; }
  int EndElement(const wchar_t*, int, int&) override { depth--; return 0; }
};

// The bytes as text, decoded as the document decided (byte-order mark,
// declared encoding, else the ANSI code page).
Qz_WString Decode(const Qz_Buffer& bytes, UINT cp)
{
  const unsigned char* p = (const unsigned char*)bytes.GetData();
  int n = bytes.GetLength();
  Qz_WString text;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    // Halving drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 characters.
    text.Set((const wchar_t*)(p + 2), (n - 2) / 2);
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    int count = (n - 2) / 2;
    wchar_t* w = text.GetBuffer(count);
    // The high byte comes first, so 0x00 0x41 becomes 0x0041.
    for (int i = 0; i < count; ++i) w[i] = (wchar_t)((p[2 + 2 * i] << 8) | p[3 + 2 * i]);
    text.ReleaseBuffer(count);
  } else if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    text.Set((const char*)p + 3, n - 3, CP_UTF8);
  } else {
    text.Set((const char*)p, n, cp ? cp : CP_ACP);
  }
  return text;
}

bool OnlyBlanks(const wchar_t* s, int n)
{
  for (int i = 0; i < n; ++i)
    if (s[i] != L' ' && s[i] != L'\t' && s[i] != L'\r' && s[i] != L'\n') return false;
  return true;
}

} // namespace

int WqCheckCompleteXml(const Qz_Buffer& bytes, Qz_WString* why)
{
  Qz_XmlDOM dom;
  if (!dom.LoadXML(bytes)) {
    if (why) *why = dom.GetErrorText();
    return 0;
  }
  Qz_WString text = Decode(bytes, dom.GetCodePage());
  DepthCounter counter;
  Qz_SAXParser parser(&counter);
  int end = parser.Parse(text.GetString(), text.GetLength(), dom.GetCodePage());
  const wchar_t* reason = nullptr;
  if (end < 0)
    reason = L"a mismatched end tag";
  else if (counter.elements == 0)
    reason = L"no element";
  else if (counter.depth != 0)
    reason = L"the document ends inside an open element";
  else if (end < text.GetLength() && !OnlyBlanks(text.GetString() + end, text.GetLength() - end))
    reason = L"the document ends in the middle of a construct";
  if (!reason) return 1;
  if (why) *why = reason;
  return 0;
}

Qz_WString WqDecodeText(const Qz_Buffer& bytes)
{
  // Code page 0 means no declared encoding is considered: without a byte-order mark the bytes are
  // read as ANSI.
  return Decode(bytes, 0);
}
