// The designer's encoding-aware text file.
#include "Qz_StdioFile.h"

#include <vector>

namespace {

// The number of continuation bytes that a UTF-8 lead byte announces, or -1
// for a byte that cannot begin a sequence.
int Utf8Followers(unsigned char c) {
  // The count of leading one bits gives the length: 0xC3 announces one byte, 0xE2 two. The old
  // five- and six-byte forms are accepted; 0x80 to 0xBF, 0xFE and 0xFF are not lead bytes.
  if (c < 0x80) return 0;
  if ((c & 0xE0) == 0xC0) return 1;
  if ((c & 0xF0) == 0xE0) return 2;
  if ((c & 0xF8) == 0xF0) return 3;
  if ((c & 0xFC) == 0xF8) return 4;
  if ((c & 0xFE) == 0xFC) return 5;
  return -1;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

Qz_StdioFile::Qz_StdioFile() : m_nEncoding(encodingAnsi), m_nAnsiCodePage(0), m_hasRest(false) {}

Qz_StdioFile::~Qz_StdioFile() {}

// A byte order mark decides first. Without one, the sample must be well-formed UTF-8 throughout,
// which plain ASCII is too; the first byte that does not fit makes it ANSI. Fewer than two bytes
// count as ANSI.
int Qz_StdioFile::DetectEncoding(const unsigned char* data, size_t n, bool complete, int* bomLength) {
  if (bomLength) *bomLength = 0;
  if (n < 2) return encodingAnsi;
  if (data[0] == 0xFF && data[1] == 0xFE) {
    if (bomLength) *bomLength = 2;
    return encodingUtf16LittleEndian;
  }
  if (data[0] == 0xFE && data[1] == 0xFF) {
    if (bomLength) *bomLength = 2;
    return encodingUtf16BigEndian;
  }
  if (n >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    if (bomLength) *bomLength = 3;
    return encodingUtf8;
  }
  size_t sample = n < (size_t)kSampleBytes ? n : (size_t)kSampleBytes;
  // True when bytes follow the sample, so that a sequence broken off at its end is no evidence
  // against UTF-8. In a complete file the same break means ANSI.
  bool cut = !complete || n > (size_t)kSampleBytes;
  for (size_t i = 0; i < sample;) {
    int followers = Utf8Followers(data[i]);
    if (followers < 0) return encodingAnsi;
    for (int k = 1; k <= followers; ++k) {
      if (i + k >= sample) return cut ? encodingUtf8 : encodingAnsi;  // a sequence the sample cuts
      if (!IsContinuation(data[i + k])) return encodingAnsi;
    }
    i += followers + 1;
  }
  return encodingUtf8;
}

BOOL Qz_StdioFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
  m_nEncoding = encodingAnsi;
  m_carry.clear();
  m_rest.Empty();
  m_hasRest = false;
  // Text mode would translate line ends and stop at a Ctrl+Z byte, which damages UTF-16 data and
  // the byte counts; ReadLine strips the carriage returns instead.
  if (!CStdioFile::Open(fileName, (openFlags & ~(UINT)typeText) | typeBinary, error)) return FALSE;
  if (openFlags & modeWrite) return TRUE;  // written in the ANSI code page
  // One byte more than the sample, so that a file of exactly kSampleBytes can be told from a
  // longer one.
  std::vector<unsigned char> sample(kSampleBytes + 1);
  UINT n = CStdioFile::Read(sample.data(), (UINT)sample.size());
  int bom = 0;
  m_nEncoding = DetectEncoding(sample.data(), n, n <= kSampleBytes, &bom);
  // Goes back over the sample to the first character: offset 0, 2 or 3, depending on the mark.
  CStdioFile::Seek(bom, begin);
  return TRUE;
}

void Qz_StdioFile::Close() {
  m_carry.clear();
  m_rest.Empty();
  m_hasRest = false;
  CStdioFile::Close();
}

// Counts the bytes at the end that belong to a character not yet complete; ReadChunk holds them
// back for its next call. It expects bytes to start on a character boundary, which holding back
// the tail of the chunk before provides.
size_t Qz_StdioFile::IncompleteTail(const std::string& bytes) const {
  size_t n = bytes.size();
  if (n == 0) return 0;
  switch (m_nEncoding) {
    case encodingUtf16LittleEndian:
    case encodingUtf16BigEndian: {
      if (n % 2) return 1;
      unsigned char hi = m_nEncoding == encodingUtf16LittleEndian ? bytes[n - 1] : bytes[n - 2];
      return (hi & 0xFC) == 0xD8 ? 2 : 0;  // a high surrogate waits for its partner
    }
    case encodingUtf8: {
      // Walk back over continuation bytes to the lead byte of the last character.
      size_t start = n;
      while (start > 0 && n - start < 6 && IsContinuation((unsigned char)bytes[start - 1])) --start;
      // Nothing but continuation bytes: no lead byte to wait for, so they are decoded as they are.
      if (start == 0) return 0;
      int followers = Utf8Followers((unsigned char)bytes[start - 1]);
      size_t have = n - start;
      // With E2 82 at the end, the lead byte announces two followers and one is there, so both
      // bytes are held back. After E2 82 AC nothing is.
      return followers > 0 && have < (size_t)followers ? have + 1 : 0;
    }
    default: {
      // Double-byte code pages: is the last byte a lead byte left alone?
      size_t i = 0;
      // Has to walk from the front: a trail byte can have the value of a lead byte, so the last
      // byte alone tells nothing.
      while (i < n) {
        if (IsDBCSLeadByteEx(GetAnsiCodePage(), (BYTE)bytes[i])) {
          if (i + 1 >= n) return 1;
          i += 2;
        } else {
          ++i;
        }
      }
      return 0;
    }
  }
}

CString Qz_StdioFile::Decode(const std::string& bytes) const {
  CString text;
  if (bytes.empty()) return text;
  if (m_nEncoding == encodingUtf16LittleEndian || m_nEncoding == encodingUtf16BigEndian) {
    // An odd last byte is dropped.
    int units = (int)(bytes.size() / 2);
    wchar_t* out = text.GetBuffer(units);
    for (int i = 0; i < units; ++i) {
      // Unsigned, so that a byte of 0x80 or more is not sign-extended into the other half of the
      // unit.
      unsigned char a = bytes[2 * i], b = bytes[2 * i + 1];
      out[i] = m_nEncoding == encodingUtf16LittleEndian ? (wchar_t)(a | (b << 8)) : (wchar_t)((a << 8) | b);
    }
    text.ReleaseBuffer(units);
    return text;
  }
  return DecodeIn(m_nEncoding == encodingUtf8 ? CP_UTF8 : GetAnsiCodePage(), bytes);
}

CString Qz_StdioFile::DecodeIn(UINT codePage, const std::string& bytes) {
  CString text;
  // The first call only measures. With flags of 0, malformed input does not make the conversion
  // fail, and the explicit length keeps zero characters within the text.
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  if (n <= 0) return text;
  MultiByteToWideChar(codePage, 0, bytes.data(), (int)bytes.size(), text.GetBuffer(n), n);
  text.ReleaseBuffer(n);
  return text;
}

// Returns TRUE as long as there were bytes to take, from the file or from m_carry. A character
// split between two chunks comes out whole in the later one.
BOOL Qz_StdioFile::ReadChunk(CString& text) {
  text.Empty();
  char buffer[kChunkBytes];
  UINT got = m_pStream ? CStdioFile::Read(buffer, kChunkBytes) : 0;
  if (got == 0 && m_carry.empty()) return FALSE;
  std::string bytes = m_carry;
  bytes.append(buffer, got);
  m_carry.clear();
  // A short read is taken for the end of the file. No partner will follow then, so an incomplete
  // character is decoded as it stands rather than held back.
  size_t tail = got == kChunkBytes ? IncompleteTail(bytes) : 0;  // at the end, take what there is
  if (tail) {
    m_carry = bytes.substr(bytes.size() - tail);
    bytes.resize(bytes.size() - tail);
  }
  text = Decode(bytes);
  return TRUE;
}

// Gives a chunk with its line ends, not a line as the base class does. Text that ReadLine has kept
// in m_rest is not part of it.
BOOL Qz_StdioFile::ReadString(CString& text) { return ReadChunk(text); }

BOOL Qz_StdioFile::ReadRest(CString& text) {
  text.Empty();
  std::string bytes;
  if (!ReadRestBytes(bytes)) return FALSE;
  text = Decode(bytes);
  return TRUE;
}

// Starts with the bytes held back in m_carry but leaves out what ReadLine keeps in m_rest. FALSE
// means either nothing left or a failure; m_readError is 0 in the first case only.
BOOL Qz_StdioFile::ReadRestBytes(std::string& bytes) {
  bytes.clear();
  m_readError = 0;
  bytes = m_carry;
  m_carry.clear();
  const size_t kBlock = 1 << 20;
  const ULONGLONG kMostBytes = 0x7FFFFFFF;  // the longest text the decoder takes
  // Room for what the file holds now; a file that grows meanwhile is read on.
  ULONGLONG size = m_pStream ? GetLength() : 0, at = m_pStream ? GetPosition() : 0;
  // Refuses a file that is too long before any memory is taken for it.
  if (size > at && size - at > kMostBytes) return FailRest(bytes, ERROR_NOT_ENOUGH_MEMORY);
  // The extra block is for the last pass, which grows the string before it learns that nothing is
  // left. For 3 MB, 4 MB are reserved and the string need not move.
  if (size > at) bytes.reserve(bytes.size() + (size_t)(size - at) + kBlock);
  while (m_pStream) {
    size_t at = bytes.size();
    bytes.resize(at + kBlock);
    size_t got = fread(&bytes[at], 1, kBlock, m_pStream);
    // Cuts the block back to what was read, so no filler bytes stay in the result.
    bytes.resize(at + got);
    if (got < kBlock && ferror(m_pStream)) {
      DWORD error = ::GetLastError();
      clearerr(m_pStream);
      // A last error of 0 is replaced, since m_readError must not look like a plain end of file.
      return FailRest(bytes, error ? error : ERROR_READ_FAULT);
    }
    if (bytes.size() > kMostBytes) return FailRest(bytes, ERROR_NOT_ENOUGH_MEMORY);
    // Only an empty read ends the loop; a short one is followed by another try, which picks up
    // data added meanwhile.
    if (got == 0) break;
  }
  return bytes.empty() ? FALSE : TRUE;
}

BOOL Qz_StdioFile::FailRead(DWORD error) {
  m_readError = error;
  ::SetLastError(error);
  return FALSE;
}

BOOL Qz_StdioFile::FailRest(std::string& bytes, DWORD error) {
  // Swapping with a temporary gives the memory back, which clear() need not do.
  std::string().swap(bytes);
  return FailRead(error);
}

// Works on text that ReadChunk has decoded, since in UTF-16 the byte of a line feed can be part of
// another character. What follows the line feed waits in m_rest, and a call looks there before it
// reads on.
BOOL Qz_StdioFile::ReadLine(CString& line) {
  line.Empty();
  // A rest without a line feed at the end of the file is the last line.
  bool fromRest = m_hasRest;
  if (m_hasRest) {
    line = m_rest;
    m_rest.Empty();
    m_hasRest = false;
  }
  for (;; fromRest = false) {
    int lf = line.Find(L'\n');
    if (lf >= 0) {
      m_rest = line.Mid(lf + 1);
      // An empty rest does not count, so a file that ends in a line feed yields no extra empty
      // line.
      m_hasRest = !m_rest.IsEmpty();
      line.Truncate(lf);
      // Takes off one carriage return: "a\r\n" is cut to "a\r" and then to "a".
      if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r') line.Truncate(line.GetLength() - 1);
      return TRUE;
    }
    CString piece;
    if (!ReadChunk(piece)) return fromRest ? TRUE : FALSE;
    line += piece;
  }
}

BOOL Qz_StdioFile::WriteString(LPCWSTR text) {
  if (!text || !*text) return TRUE;
  // Leaves out the terminator, so no zero character reaches the file.
  size_t units = wcslen(text);
  std::string bytes;
  if (m_nEncoding == encodingUtf16LittleEndian || m_nEncoding == encodingUtf16BigEndian) {
    bytes.resize(units * 2);
    for (size_t i = 0; i < units; ++i) {
      unsigned char lo = (unsigned char)(text[i] & 0xFF), hi = (unsigned char)(text[i] >> 8);
      // For "A" (0x0041) little endian writes 41 00 and big endian 00 41. Surrogate pairs need no
      // special care, as each unit is written on its own.
      bytes[2 * i] = (char)(m_nEncoding == encodingUtf16LittleEndian ? lo : hi);
      bytes[2 * i + 1] = (char)(m_nEncoding == encodingUtf16LittleEndian ? hi : lo);
    }
  } else {
    UINT cp = m_nEncoding == encodingUtf8 ? CP_UTF8 : GetAnsiCodePage();
    int n = WideCharToMultiByte(cp, 0, text, (int)units, nullptr, 0, nullptr, nullptr);
    bytes.resize(n);
    WideCharToMultiByte(cp, 0, text, (int)units, &bytes[0], n, nullptr, nullptr);
  }
  return CStdioFile::Write(bytes.data(), (UINT)bytes.size());
}
