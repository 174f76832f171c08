// The compiled forms the runtime loads: an XML file as the platform
// document's binary form compressed at level 1, a script compressed at
// level 2; either written uncompressed when the compressor fails. The
// upload writes them as temporary files beside their sources.
#pragma once
#include <mfclayer.h>
#include <qz/QzBaseLib.h>

class NxdCompiler {
 public:
  // The compressor: 0 done, any other answer a failure (Qz_Compress::Encode's convention).
  typedef int (*CompressFn)(const Qz_Buffer& in, Qz_Buffer& out, int level);
  explicit NxdCompiler(CompressFn compress = nullptr);

  // The compiled bytes of an XML text; FALSE (error set) when it is not a
  // well-formed document: a part of a document is never compiled.
  BOOL CompileXml(const Qz_Buffer& source, UINT codePage, Qz_Buffer& out, CString* error);
  // The compressed bytes of a script (never fails: the bytes as they are
  // when the compressor does).
  void CompressScript(const Qz_Buffer& source, Qz_Buffer& out);

  // The temporary files beside the source: "<title>_~CompileXml.<ext>" and
  // "<title>_~compress.<ext>". Empty when the source is empty, cannot be
  // read or parsed, or the file cannot be written (error tells which).
  CString CompileXmlFile(LPCWSTR source, CString* error = nullptr);
  CString CompressScriptFile(LPCWSTR source, CString* error = nullptr);

  // Whether the last compile or compression fell back to the uncompressed form.
  BOOL FellBack() const { return m_bFellBack; }

 private:
  void Pack(const Qz_Buffer& in, Qz_Buffer& out, int level);
  CompressFn m_compress;
  BOOL m_bFellBack = FALSE;
};

// The source path with its title followed by suffix.
CString NxdPathBeside(LPCWSTR source, LPCWSTR suffix);
