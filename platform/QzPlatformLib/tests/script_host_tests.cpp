// The run times' one include resolution, over a project on disk: a group's
// script, a path rooted at the project's folder, a path beside the
// including script, a drive path, and the failures with their texts; a
// Global script's includes run first through the host.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <qz/QzProject.h>
#include <qz/QzScriptHost.h>
#include <qz/QzXml.h>

namespace {

namespace fs = std::filesystem;

std::string Narrow(const Qz_WString& s)
{
    std::string out;
    for (const wchar_t* p = s.GetString(); *p; ++p) out += *p < 0x80 ? (char)*p : '?';
    return out;
}

void Write(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A project: the group Main with its scripts in "scripts/", a library
// "lib/a.js" at the project's top, and a file of the same name beside the
// forms (the one a rooted include must not read).
class ScriptInclude : public ::testing::Test {
 protected:
  void SetUp() override
  {
      wchar_t tmp[MAX_PATH];
      GetTempPathW(MAX_PATH, tmp);
      root = fs::path(tmp) / (L"qzplat_include_" + std::to_wstring(GetCurrentProcessId()));
      fs::remove_all(root);
      Write(root / L"start.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ConnectGroup Title=\"Inc\"><AppGroups>"
            "<AppGroup Prefix=\"Main\" Type=\"Form\" CodePage=\"949\"><Script Baseurl=\"forms/\" ScriptUrl=\"scripts/\" Ext=\"js\"/>"
            "</AppGroup></AppGroups></ConnectGroup>\n");
      Write(root / L"scripts" / L"common.js", "var fromGroup = 1;\n");
      Write(root / L"lib" / L"a.js", "var fromTop = 2;\n");
      // A Korean project's script: EUC-KR without a mark ("\xC7\xD1\xB1\xDB" is the word for Korean).
      Write(root / L"scripts" / L"korean.js", "var word = '\xC7\xD1\xB1\xDB';\r\n");
      Write(root / L"scripts" / L"utf8.js", "var word = '\xED\x95\x9C\xEA\xB8\x80';\r\n");
      Write(root / L"forms" / L"lib" / L"a.js", "var besideForm = 3;\n");
      Write(root / L"forms" / L"main.xml", "<Window/>\n");
      global = new Qz_PlatformGlobal((root / L"start.xml").wstring().c_str());
      Qz_XmlDOM doc;
      std::ifstream in(root / L"start.xml", std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      Qz_Buffer bytes;
      bytes.Set(text.data(), (int)text.size());
      ASSERT_TRUE(doc.LoadXML(bytes));
      Qz_DOMElement* cg = doc.GetRootList().FindTagRecurs(L"ConnectGroup");
      ASSERT_NE(nullptr, cg);
      global->SetAppGroups(cg->GetChildElement(L"AppGroups"));
  }
  void TearDown() override
  {
      delete global;
      std::error_code ec;
      fs::remove_all(root, ec);
  }
  fs::path root;
  Qz_PlatformGlobal* global = nullptr;
};

}  // namespace

TEST_F(ScriptInclude, EveryRunTimeResolvesAnIncludeTheSameWay)
{
    const std::wstring form = (root / L"forms" / L"main.xml").wstring();
    const struct {
        const wchar_t* name;
        const char* text;  // the text read, or a part of the error
        bool ok;
    } cases[] = {
        {L"Main::common", "fromGroup", true},
        {L"Main::common.js", "fromGroup", true},
        {L"\\lib\\a.js", "fromTop", true},
        {L"/lib/a.js", "fromTop", true},
        {L"lib\\a.js", "besideForm", true},
        {L"lib/a.js", "besideForm", true},
        {L"Nope::x", "no script group 'Nope'", false},
        {L"missing.js", "cannot be read", false},
        {L"", "names no file", false},
    };
    for (const auto& c : cases) {
        Qz_WString source, text, err;
        int rc = QzResolveScriptInclude(global, c.name, form.c_str(), source, text, err);
        EXPECT_EQ(rc == 0, c.ok) << Narrow(c.name) << ": " << Narrow(err);
        std::string got = c.ok ? Narrow(text) : Narrow(err);
        EXPECT_NE(got.find(c.text), std::string::npos) << Narrow(c.name) << ": " << got;
        if (c.ok) {
            EXPECT_TRUE(fs::exists(source.GetString())) << Narrow(source);
        }
    }
    // Script files without a mark: UTF-8 when they are, else the group's code page.
    for (const wchar_t* korean : {L"Main::korean", L"Main::utf8"}) {
        Qz_WString source, text, err;
        ASSERT_EQ(0, QzResolveScriptInclude(global, korean, form.c_str(), source, text, err)) << Narrow(err);
        EXPECT_NE(std::wstring(text.GetString()).find(L"'\uD55C\uAE00'"), std::wstring::npos) << Narrow(korean);
    }
    // A drive path stands as it is.
    Qz_WString source, text, err;
    const std::wstring full = (root / L"lib" / L"a.js").wstring();
    ASSERT_EQ(0, QzResolveScriptInclude(global, full.c_str(), form.c_str(), source, text, err)) << Narrow(err);
    EXPECT_NE(Narrow(text).find("fromTop"), std::string::npos);
    // Without a project a rooted include lies under the including script's folder.
    ASSERT_EQ(0, QzResolveScriptInclude(nullptr, L"\\lib\\a.js", form.c_str(), source, text, err)) << Narrow(err);
    EXPECT_NE(Narrow(text).find("besideForm"), std::string::npos);
}

// The Global script's includes are read through the host and run first.
TEST_F(ScriptInclude, AGlobalScriptsIncludesRunFirst)
{
    class Host : public Qz_PlatformScriptHost {
     public:
      using Qz_PlatformScriptHost::Qz_PlatformScriptHost;
      void Alert(const wchar_t*) override {}
      int Confirm(const wchar_t*) override { return 0; }
      void Trace(const wchar_t* t) override { log += Narrow(t) + ";"; }
      std::string log;
    } host(global);
    Qz_Interpreter in;
    in.SetHost(&host);
    const std::wstring start = (root / L"start.xml").wstring();
    ASSERT_EQ(0, in.Load(L"#include \"Main::common\"\n#include \"\\lib\\a.js\"\ntrace(fromGroup + fromTop);\n",
                         start.c_str()))
        << Narrow(in.GetErrorText());
    ASSERT_EQ(0, in.Run()) << Narrow(in.GetErrorText());
    EXPECT_EQ(host.log, "3;");
    EXPECT_EQ(in.GetSourceCount(), 3);
    // An include that is not there fails the load with its line.
    EXPECT_EQ(QZ_SCRIPT_ERR_INCLUDE, in.Load(L"var a = 1;\n#include \"Main::none\"\n", start.c_str()));
    EXPECT_EQ(in.GetErrorLine(), 2);
    EXPECT_NE(Narrow(in.GetErrorText()).find("none.js cannot be read"), std::string::npos) << Narrow(in.GetErrorText());
}
