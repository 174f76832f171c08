// Qz_StdioFile: the designer's text file, which recognises the encoding of
// the file it reads (byte-order mark, else a scan of the first 8192 bytes
// for UTF-8) and reads and writes text in that encoding. Also compiled into
// the source-control plug-ins that show fetched files.
#pragma once
#include <mfclayer/file.h>

#include <string>

class Qz_StdioFile : public CStdioFile {
 public:
  // The encoding codes.
  enum { encodingAnsi = 0, encodingUtf16BigEndian = 1, encodingUtf16LittleEndian = 2, encodingUtf8 = 3 };
  enum { kChunkBytes = 126, kSampleBytes = 8192 };

  Qz_StdioFile();
  ~Qz_StdioFile() override;

  // Opens the file (always as bytes), detects the encoding of a file opened
  // for reading and stands after its byte-order mark. FALSE when the open fails.
  BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  void Close() override;
  // The text of the next 126 bytes (less at the end), line feeds and all, so
  // that the pieces joined are the file's text; a character that the piece
  // cuts comes whole with the next piece. FALSE at the end of the file.
  BOOL ReadString(CString& text) override;
  // The text of the rest of the file, decoded in one piece as the pieces
  // of ReadString would be; FALSE when nothing is left. A rest that cannot
  // be read whole (a read error, more than a text holds) gives FALSE and no
  // text, and ReadFailed() then answers TRUE.
  BOOL ReadRest(CString& text);
  // The rest's bytes as ReadRest reads them, not decoded (Decode gives the
  // text ReadRest would); the same answers.
  BOOL ReadRestBytes(std::string& bytes);
  // Bytes of this file (after its mark) decoded in its encoding.
  CString Decode(const std::string& bytes) const;
  // Bytes of a one- or multi-byte code page decoded.
  static CString DecodeIn(UINT codePage, const std::string& bytes);
  BOOL ReadFailed() const { return m_readError != 0; }
  DWORD GetReadError() const { return m_readError; }
  // The next line without its line feed and a carriage return before it.
  // FALSE when no further line ends in a line feed; the text read so far
  // (the last line without its line feed) is then left in line. A last line
  // that was read with the line before it comes with TRUE.
  BOOL ReadLine(CString& line);
  // Writes the text in the file's encoding (no byte-order mark, no terminator).
  BOOL WriteString(LPCWSTR text) override;

  int GetEncoding() const { return m_nEncoding; }
  // The code page of ANSI files (0, the default: the system's ANSI code page).
  void SetAnsiCodePage(UINT cp) { m_nAnsiCodePage = cp; }
  UINT GetAnsiCodePage() const { return m_nAnsiCodePage ? m_nAnsiCodePage : GetACP(); }

  // The encoding of a file that starts with these bytes; bomLength gets the
  // length of its byte-order mark. complete tells whether data holds the
  // whole file (a UTF-8 sequence cut by the end of a sample is accepted).
  static int DetectEncoding(const unsigned char* data, size_t n, bool complete, int* bomLength);

 private:
  // The next piece of text.
  BOOL ReadChunk(CString& text);
  // How many bytes at the end of bytes begin a character that is not complete.
  size_t IncompleteTail(const std::string& bytes) const;
  // Notes why the rest could not be read; FALSE.
  BOOL FailRead(DWORD error);
  // The same for a rest being read: what was read of it is dropped.
  BOOL FailRest(std::string& bytes, DWORD error);

  int m_nEncoding;
  UINT m_nAnsiCodePage;
  std::string m_carry;  // the start of a character cut by the last piece
  CString m_rest;       // text after the last line that ReadLine gave
  bool m_hasRest;
  DWORD m_readError = 0;  // why the last ReadRest could not read the rest whole
};
