// Save the Project as Compiled XML in the running designer on a copy of the
// fixture project: the command asks for the target folder (the project's own
// is refused), "Compile xml path" shows the targets, and after its OK the
// folder holds the compiled copy: forms, domain information and Start XML
// read back equal in the runtime's form, the script compressed, the
// resources as they were.
#include <mfclayer.h>

#include <gtest/gtest.h>

#include <qz/QzNet.h>
#include <qz/QzXml.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "program_test_util.h"

using namespace nxdprogram;
namespace fs = std::filesystem;

namespace {

class CCompiledDesignerApp : public CWinApp {
 public:
  CCompiledDesignerApp() : CWinApp(L"NxdCompiledDesignerTests") {}
};
CCompiledDesignerApp theApp;

const UINT kSaveCompiled = 32118;

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}

std::wstring TextOf(const Qz_XmlDOM& doc) {
  Qz_WString text;
  doc.SaveXML(text, 1);
  return text.GetString();
}

bool ReadCompiled(const std::wstring& path, Qz_XmlDOM& doc) {
  std::string bytes = ReadBytes(path);
  Qz_Buffer packed(bytes.data(), (int)bytes.size()), binary;
  if (!Qz_Compress::IsCompressBuffer(packed) || Qz_Compress::Decode(packed, binary) != 0) return false;
  return Qz_XmlDOM::IsBin(binary) && doc.LoadBin(binary);
}

// In the designer's folder browser, which starts at the project folder:
// chooses its sibling folder sibling (none: the project folder itself) and
// presses OK.
bool ChooseFolder(Designer& nxd, const wchar_t* sibling) {
  HWND browser = nullptr, treeWindow = nullptr;
  vqtest::PumpUntil([&] {
    browser = nxd.FindTop(L"#32770", nullptr);
    treeWindow = browser ? ::FindWindowExW(browser, nullptr, L"SysTreeView32", nullptr) : nullptr;
    return treeWindow != nullptr;
  }, kStartTimeoutMs);
  if (!treeWindow) return false;
  vqtest::PumpFor(300);
  if (sibling) {
    RemoteTree tree(treeWindow, nxd.Process());
    HTREEITEM selected = (HTREEITEM)tree.Send(TVM_GETNEXTITEM, TVGN_CARET, 0);
    HTREEITEM parent = selected ? (HTREEITEM)tree.Send(TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)selected) : nullptr;
    HTREEITEM target = parent ? tree.Find(parent, sibling) : nullptr;
    if (!target) return false;
    tree.Send(TVM_SELECTITEM, TVGN_CARET, (LPARAM)target);
    vqtest::PumpFor(300);
  }
  vqtest::CaptureWindowPng(browser, ProgramFolderOfTests() + L"\\tests\\nxd_compile_browser.png");
  ::PostMessageW(browser, WM_COMMAND, IDOK, 0);
  vqtest::PumpUntil([&] { return !::IsWindow(browser); }, 10000);
  return !::IsWindow(browser);
}

}  // namespace

TEST(DesignerCompiledXml, TheProjectIsSavedCompiledIntoTheChosenFolder) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const fs::path folder = fs::path(temp) / (L"nxd_compiled_" + std::to_wstring(::GetCurrentProcessId()));
  fs::remove_all(folder);
  fs::create_directories(folder / L"out");
  const std::wstring bin = ProgramFolderOfTests();
  ASSERT_TRUE(::CopyFileW((bin + L"\\Nxd320U.exe").c_str(), (folder / L"Nxd320U.exe").c_str(), FALSE));
  const fs::path project = folder / L"project";
  fs::copy(fs::path(bin) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  WriteBytes((folder / L"Nxd_Project_new.xml").wstring(),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Fixture\" desc=\"compiled\">"
             "<device name=\"PC\" cimain=\"" + Narrow((project / L"start.xml").wstring()) +
                 "\"/></project></projectlist>\r\n");

  Designer nxd(folder.wstring());
  ASSERT_TRUE(nxd.Start());
  OpenFixtureProject(nxd);
  if (HasFatalFailure()) return;
  vqtest::PumpFor(300);

  // The project's own folder is refused with a warning, then the target is chosen.
  ::PostMessageW(nxd.Frame(), WM_COMMAND, kSaveCompiled, 0);
  ASSERT_TRUE(ChooseFolder(nxd, nullptr)) << "the folder browser";
  EXPECT_EQ(L"Select a different one from the working directory of project!", nxd.AnswerBox());
  vqtest::PumpFor(300);
  const fs::path out = folder / L"out";
  ASSERT_TRUE(ChooseFolder(nxd, L"out")) << "the folder browser, asked again";
  HWND targets = nxd.WaitTop(L"Compile xml path", kStartTimeoutMs);
  if (!targets)
    if (HWND other = nxd.FindTop(L"#32770", nullptr)) vqtest::CaptureWindowPng(other, bin + L"\\tests\\nxd_compile_no_targets.png");
  ASSERT_NE(targets, nullptr) << "the target dialog";
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(targets, bin + L"\\tests\\nxd_compile_xml_path.png");
  ::PostMessageW(targets, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(targets); }, 10000));
  EXPECT_EQ(L"The project has been saved successfully", nxd.AnswerBox());

  struct Compiled {
    const wchar_t* file;
  } compiled[] = {{L"start.xml"}, {L"forms\\main.xml"}, {L"forms\\orders.xml"}, {L"forms\\popup.xml"},
                  {L"domain.xml"}};
  for (const Compiled& c : compiled) {
    Qz_XmlDOM back, original;
    ASSERT_TRUE(ReadCompiled((out / c.file).wstring(), back)) << Narrow(c.file);
    std::string source = ReadBytes((project / c.file).wstring());
    ASSERT_TRUE(original.LoadXML(source.data(), (int)source.size())) << Narrow(c.file);
    EXPECT_EQ(TextOf(original), TextOf(back)) << Narrow(c.file);
  }
  std::string packed = ReadBytes((out / L"scripts" / L"popup.js").wstring());
  Qz_Buffer script(packed.data(), (int)packed.size()), plain;
  ASSERT_EQ(0, Qz_Compress::Decode(script, plain));
  EXPECT_EQ(ReadBytes((project / L"scripts" / L"popup.js").wstring()), std::string(plain.GetData(), plain.GetLength()));
  for (const wchar_t* resource : {L"res\\main.res", L"res\\images.res"})
    EXPECT_EQ(ReadBytes((project / resource).wstring()), ReadBytes((out / resource).wstring())) << Narrow(resource);
  EXPECT_TRUE(nxd.Close());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
