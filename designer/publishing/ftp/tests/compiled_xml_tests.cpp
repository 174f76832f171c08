// The compiled forms on real files: a form and a script written beside
// their sources under the temporary names, read back by the platform's
// decoder and binary reader; the uncompressed fallback when the compressor
// fails; sources that cannot be read or are not well-formed give no file.
#include "NxdCompiledXml.h"

#include <gtest/gtest.h>

#include "../../tests/publishing_temp_folder.h"

#include <qz/QzFile.h>
#include <qz/QzNet.h>
#include <qz/QzXml.h>

#include <string>

namespace {

// MFC expects one global CWinApp object per program, built before the tests run; the class adds
// nothing but a name.
class CCompiledTestApp : public CWinApp {
 public:
  CCompiledTestApp() : CWinApp(L"NxdCompiledXmlTests") {}
};
CCompiledTestApp theApp;

// Fits NxdCompiler::CompressFn and fails each time: the output is emptied and the code returned is
// an error, so a caller must not take the buffer for a compressed result.
int FailingCompress(const Qz_Buffer&, Qz_Buffer& out, int) {
  out.Empty();
  return Qz_Compress::QZ_COMPRESS_ZLIB;
}

struct Folder : NxdTempFolder {
  Folder() : NxdTempFolder(L"compiled") {}
  std::wstring Write(LPCWSTR name, const std::string& text) const {
    std::wstring file = path + name;
    // The length comes from the string, so the file holds exactly these bytes with no closing
    // zero.
    Qz_File::WriteFile(file.c_str(), Qz_Buffer(text.data(), (int)text.size()));
    return file;
  }
};

// The result of the read is dropped; a file that could not be read shows up only in the checks a
// caller makes on the buffer.
Qz_Buffer Read(const CString& path) {
  Qz_Buffer b;
  Qz_File::ReadFile(path, b);
  return b;
}

// Both documents of a comparison go through the same writer, so differences of layout in the
// source text do not count, only differences of content.
std::wstring TextOf(const Qz_XmlDOM& doc) {
  Qz_WString text;
  doc.SaveXML(text, 1);
  return text.GetString();
}

// Holds what a binary round trip could lose: two three-byte UTF-8 characters, an escaped ampersand
// and a "<" inside CDATA. A hex escape runs on over any hex digit after it; here the space after
// \xB8 ends it.
const char kForm[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window id=\"main\" text=\"\xEC\xA3\xBC\xEB\xAC\xB8 &amp; co\">"
    "<Components><Button id=\"b1\"/></Components><Script><![CDATA[function f() { return 1 < 2; }]]></Script></Window>\n";

}  // namespace

TEST(CompiledXml, AFormIsWrittenBesideItsSourceInTheRuntimesForm) {
  struct Case {
    const char* name;
    NxdCompiler::CompressFn compress;
    bool compressed;
  } cases[] = {{"compressed", nullptr, true}, {"compressor fails", FailingCompress, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    std::wstring source = f.Write(L"main.form.xml", kForm);
    NxdCompiler compiler(c.compress);
    CString error;
    // Only the last extension is split off: "main.form.xml" gives "main.form", then
    // "_~CompileXml", then ".xml".
    CString target = compiler.CompileXmlFile(source.c_str(), &error);
    EXPECT_STREQ((f.path + L"main.form_~CompileXml.xml").c_str(), target) << (LPCWSTR)error;
    EXPECT_EQ(!c.compressed, compiler.FellBack() != 0);
    Qz_Buffer bytes = Read(target), binary;
    EXPECT_EQ(c.compressed, Qz_Compress::IsCompressBuffer(bytes) != 0);
    // Compression wraps the binary form, so it has to be undone before IsBin and LoadBin can look
    // at the bytes. In the fallback the file is the binary form itself.
    if (c.compressed) ASSERT_EQ(0, Qz_Compress::Decode(bytes, binary));
    else binary = bytes;
    ASSERT_TRUE(Qz_XmlDOM::IsBin(binary));
    Qz_XmlDOM back, original;
    ASSERT_TRUE(back.LoadBin(binary));
    ASSERT_TRUE(original.LoadXML(kForm, (int)strlen(kForm)));
    EXPECT_EQ(TextOf(original), TextOf(back));
    EXPECT_EQ(std::string(kForm), std::string(Read(source.c_str()).GetData())) << "the source stays as it was";
  }
}

TEST(CompiledXml, AScriptIsCompressedAtTheFilesLevel) {
  const std::string script = "function OnLoad(obj) {\r\n  var s = \"\xEA\xB0\x80\";\r\n}\r\n";
  // One run with the default compressor and one with the failing stub; the target name is the same
  // in both, so a caller cannot tell from it which form was written.
  for (bool fails : {false, true}) {
    Folder f;
    std::wstring source = f.Write(L"lib.js", script);
    NxdCompiler compiler(fails ? FailingCompress : nullptr);
    CString target = compiler.CompressScriptFile(source.c_str());
    EXPECT_STREQ((f.path + L"lib_~compress.js").c_str(), target);
    Qz_Buffer bytes = Read(target), plain;
    if (fails) {
      plain = bytes;
    } else {
      ASSERT_EQ(0, Qz_Compress::Decode(bytes, plain));
      // The fifth byte of the compressed file names the kind of compression. The cast keeps a
      // value above 127 from turning negative before it is compared.
      EXPECT_EQ(Qz_Compress::QZ_COMPRESS_FILES, (unsigned char)bytes.GetData()[4]) << "level 2";
    }
    // Compared by length and byte for byte: line ends and UTF-8 come back untouched, compressed or
    // not.
    EXPECT_EQ(script, std::string(plain.GetData(), plain.GetLength()));
  }
}

TEST(CompiledXml, SourcesThatCannotBeCompiledGiveNoFile) {
  Folder f;
  std::wstring broken = f.Write(L"broken.xml", "<Window><Components></Window>");
  struct Case {
    std::wstring source;
    bool script;
    // A part of the expected message. Empty means that no message may be given, as for the empty
    // path, which yields no file and no error.
    const wchar_t* error;
  } cases[] = {{L"", false, L""},
               {f.path + L"missing.xml", false, L"cannot be read"},
               {broken, false, L"no well-formed XML"},
               {f.path + L"missing.js", true, L"cannot be read"}};
  for (const Case& c : cases) {
    NxdCompiler compiler;
    CString error;
    CString target = c.script ? compiler.CompressScriptFile(c.source.c_str(), &error)
                              : compiler.CompileXmlFile(c.source.c_str(), &error);
    EXPECT_TRUE(target.IsEmpty());
    if (*c.error) EXPECT_NE(-1, error.Find(c.error)) << (LPCWSTR)error;
    else EXPECT_TRUE(error.IsEmpty());
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((f.path + L"broken_~CompileXml.xml").c_str()))
      << "a part of a document is never compiled";
}
