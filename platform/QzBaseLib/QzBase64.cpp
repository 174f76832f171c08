// Base64 of Qz_Buffer (standard alphabet, "=" padding, no line breaks).
#include "QzBaseInternal.h"

namespace {

// Turns a buffer's bytes into Base64 text and back, passing three bytes or four characters at a
// time through one 24-bit value. Encoding fills a separate string. Decoding replaces the buffer's
// content and leaves it empty when the input is invalid.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int Qz_Buffer::EncodeBase64(Qz_AString& out) const {
  int n = GetLength();
  out.Empty();
  if (n == 0) return 0;
  // Keeps outLen, about a third larger than n, within QZ_BLOCK_MAX.
  if (n > QZ_BLOCK_MAX / 4 * 3 - 3) return 0;
  int outLen = (n + 2) / 3 * 4;
  char* o = out.GetBuffer(outLen);
  if (!o) return 0;
  const unsigned char* s = (const unsigned char*)GetData();
  int w = 0;
  for (int i = 0; i < n; i += 3) {
    unsigned v = (unsigned)s[i] << 16;
    if (i + 1 < n) v |= (unsigned)s[i + 1] << 8;
    if (i + 2 < n) v |= s[i + 2];
    // The single byte M (0x4D) gives the indexes 19 and 16, so the output is TQ==.
    o[w++] = kAlphabet[(v >> 18) & 63];
    o[w++] = kAlphabet[(v >> 12) & 63];
    o[w++] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    o[w++] = i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  return out.GetLength();
}

int Qz_Buffer::DecodeBase64(const char* text, int len) {
  // Decoded apart: the text may lie in this buffer.
  Qz_Buffer out;
  if (!text) {
    Empty();
    return 0;
  }
  if (len < 0) len = qzbase::LenA(text);
  // Room for the full groups and one partial group: 7 characters get 6 bytes and need at most 5.
  char* o = len > 0 ? out.GetBuffer(len / 4 * 3 + 3) : nullptr;
  if (len > 0 && !o) {
    Empty();
    return -1;
  }
  int w = 0, have = 0, pads = 0;
  unsigned v = 0;
  for (int i = 0; i < len; ++i) {
    char c = text[i];
    if (IsSkipped(c)) continue;
    if (c == '=') {
      ++pads;
      continue;
    }
    int x = Sextet((unsigned char)c);
    if (x < 0 || pads > 0) {  // outside the alphabet, or data after padding
      Empty();
      return -1;
    }
    v = (v << 6) | (unsigned)x;
    if (++have == 4) {
      o[w++] = (char)(v >> 16);
      o[w++] = (char)(v >> 8);
      o[w++] = (char)v;
      have = 0;
      v = 0;
    }
  }
  // One leftover character carries 6 bits, too few for a byte. Padding may be absent: TQ decodes
  // like TQ==.
  if (have == 1 || pads > 2) {
    Empty();
    return -1;
  }
  if (have == 2) {
    // Two characters hold 12 bits, of which the low 4 are filler: TQ gives 1232, and 1232 >> 4 is
    // 77, the letter M.
    o[w++] = (char)(v >> 4);
  } else if (have == 3) {
    o[w++] = (char)(v >> 10);
    o[w++] = (char)(v >> 2);
  }
  if (w == 0) {
    Empty();
    return 0;
  }
  out.ReleaseBuffer(w);
  *this = out;
  return w;
}
