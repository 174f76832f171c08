// The compiled forms of XML files and scripts.
#include "NxdCompiledXml.h"

#include <qz/QzFile.h>
#include <qz/QzNet.h>
#include <qz/QzXml.h>

#include "QzWholeFile.h"

namespace {
int DefaultCompress(const Qz_Buffer& in, Qz_Buffer& out, int level) { return Qz_Compress::Encode(in, out, level); }
}  // namespace

// Only the title changes; the folder and the extension stay. With the suffix "_~compress",
// "C:\app\main.js" gives "C:\app\main_~compress.js", so the result lies in the source's own
// folder.
CString NxdPathBeside(LPCWSTR source, LPCWSTR suffix) {
  Qz_Path path(source);
  Qz_WString title = path.GetFileTitle();
  title += suffix;
  path.SetFileTitle(title.GetString());
  return CString(path.GetFullPath().GetString());
}

NxdCompiler::NxdCompiler(CompressFn compress) : m_compress(compress ? compress : DefaultCompress) {}

// Compresses into a buffer of its own, so the input is still whole if the compressor fails. A
// success code with an empty result counts as a failure too. The flag is set anew on each call, so
// FellBack speaks only of the latest one.
void NxdCompiler::Pack(const Qz_Buffer& in, Qz_Buffer& out, int level) {
  Qz_Buffer packed;
  m_bFellBack = m_compress(in, packed, level) != 0 || packed.IsEmpty();
  out = m_bFellBack ? in : packed;
}

BOOL NxdCompiler::CompileXml(const Qz_Buffer& source, UINT codePage, Qz_Buffer& out, CString* error) {
  Qz_XmlDOM doc(codePage);
  if (!doc.LoadXML(source)) {
    if (error) *error = doc.GetErrorText().GetString();
    return FALSE;
  }
  Qz_Buffer binary;
  // The binary form is saved in the code page the document holds after loading, not directly in
  // the one passed in.
  if (doc.SaveBin(binary, doc.GetCodePage()) <= 0) {
    if (error) *error = L"the document has no binary form";
    return FALSE;
  }
  Pack(binary, out, 1);
  return TRUE;
}

void NxdCompiler::CompressScript(const Qz_Buffer& source, Qz_Buffer& out) { Pack(source, out, 2); }

CString NxdCompiler::CompileXmlFile(LPCWSTR source, CString* error) {
  Qz_Buffer bytes, compiled;
  CString why;
  if (error) error->Empty();
  if (!source || !*source) return CString();
  if (Qz_File::ReadFile(source, bytes) < 0) why = L"the file cannot be read";
  else if (!CompileXml(bytes, 0, compiled, &why)) why = L"the file is no well-formed XML: " + why;
  CString target = why.IsEmpty() ? NxdPathBeside(source, L"_~CompileXml") : CString();
  if (!target.IsEmpty() && !QzWriteFileWhole(target, compiled, TRUE)) {
    why = L"the compiled file cannot be written";
    target.Empty();
  }
  if (error) *error = why;
  return target;
}

CString NxdCompiler::CompressScriptFile(LPCWSTR source, CString* error) {
  Qz_Buffer bytes, packed;
  if (error) error->Empty();
  if (!source || !*source) return CString();
  if (Qz_File::ReadFile(source, bytes) < 0) {
    if (error) *error = L"the file cannot be read";
    return CString();
  }
  // There is no result to test here: Pack hands back the plain bytes when compression fails, and
  // only FellBack tells the difference.
  CompressScript(bytes, packed);
  CString target = NxdPathBeside(source, L"_~compress");
  if (!QzWriteFileWhole(target, packed, TRUE)) {
    if (error) *error = L"the compressed file cannot be written";
    return CString();
  }
  if (error) error->Empty();
  return target;
}
