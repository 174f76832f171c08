// The options file: a table of files read, written back and read again, the
// first start, a file that does not parse, a failed save and the editor settings.
#include <gtest/gtest.h>

#include <functional>

#include <qz/QzBaseLib.h>

#include "NxdOptions.h"
#include "shell_test_util.h"

using shelltest::ReadBytes;
using shelltest::TempFolder;
using shelltest::WriteBytes;

namespace {

// Fixes both code pages and the documents folder, so that results do not depend on the machine.
// Only the program folder is created, and calling this again for the same folder does no harm,
// which the table test relies on.
NxdOptionsPlace PlaceIn(const TempFolder& folder, UINT acp = 1252) {
  NxdOptionsPlace p;
  p.programFolder = (folder.path() / L"Prog").wstring();
  p.documentsFolder = L"C:\\Users\\someone\\Documents";
  p.ansiCodePage = acp;
  p.localeCodePage = 949;
  std::filesystem::create_directories(p.programFolder);
  return p;
}

// Wraps the elements in the declaration and the options root, so a table row states only what
// matters to it.
std::string File(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<options>" + body + "</options>";
}

// Starts from fresh presets, so whatever the XML leaves out keeps its preset value and nothing
// carries over from an earlier read.
NxdOptions Read(const std::string& xml, const NxdOptionsPlace& place) {
  NxdOptions o = NxdOptions::Presets(place);
  EXPECT_EQ(1, ReadOptionsXml(xml.data(), static_cast<int>(xml.size()), place, o, nullptr)) << xml;
  return o;
}

// The work folder expected when deffolder is missing or names the program folder. It begins with
// the documentsFolder set in PlaceIn, so the two must change together.
const std::wstring kDocsFolder = L"C:\\Users\\someone\\Documents\\ORVANTEK\\Velquin320U";

// A row without a check has its body and check made by the test itself, because the body needs the
// path of the temporary folder.
struct OptionsCase {
  const char* what;
  std::string body;
  UINT acp;
  // saved: the record read back from the file written for the first.
  std::function<void(const NxdOptions&, const NxdOptionsPlace&, bool saved)> check;
};

// Each check runs twice, on the record read from the body and on the one read back after saving.
// It branches on saved where writing the file changes what is read next.
std::vector<OptionsCase> Cases() {
  return {
      {"no elements: presets", "", 1252,
       [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) {
         // With no element at all the presets stand. They differ from the defaults for an element
         // that is there without its attributes: dots is 1 here and 0 in the next row, marginLeft
         // 0 here and 25 there.
         EXPECT_EQ(1, o.dots);
         EXPECT_EQ(8, o.gridsize);
         EXPECT_EQ(0, o.show_whatsnew);
         // Written back, update_info has no whatsnew: the default path follows.
         EXPECT_EQ(saved ? L"Help\\What's New.xml" : L"", o.whatsnew);
         EXPECT_EQ(0, o.updatechk);
         EXPECT_EQ(kDocsFolder, o.workFolder);
         EXPECT_EQ(L"", o.simulator);
         EXPECT_EQ(0, o.marginLeft);
         // Without an SCMAdaptors element the three built-in tools are listed, whereas the adaptor
         // list stays empty.
         EXPECT_EQ(3u, o.scmAdaptors.size());
         EXPECT_EQ(L"NxdSCMAdpVSS", o.scmAdaptors[1].second);
         EXPECT_TRUE(o.adaptors.empty());
         EXPECT_EQ(L"", o.fontRows[kStyleXmlValue][kColName]);
         // The font rows carry their ids even when the file has no font_info, so a row can still
         // be looked up by name.
         EXPECT_EQ(L"XmlValue", o.fontRows[kStyleXmlValue][kColId]);
         // Saving writes an element for the row, and reading that element fills a missing tab size
         // with 4. Before the save there was no element, so the column is empty.
         EXPECT_EQ(saved ? L"4" : L"", o.fontRows[kStyleXml][kColTabSize]);
         EXPECT_EQ(1, o.checkStatus);
       }},
      {"elements without attributes", "<general_info/><design_info/><update_info/><print_info><margin/></print_info>"
       "<SCM/><toolbar_info/>", 949,
       [](const NxdOptions& o, const NxdOptionsPlace& p, bool saved) {
         EXPECT_EQ(0, o.dots);
         EXPECT_EQ(1, o.fitto);
         EXPECT_EQ(1024, o.undomax);
         EXPECT_EQ(L"Help\\What's New.xml", o.whatsnew);
         // The default follows ansiCodePage. localeCodePage is 949 in every row, yet the next row,
         // with 1252, gives 0.
         EXPECT_EQ(1, o.show_whatsnew);  // code page 949
         EXPECT_EQ(25, o.marginLeft);
         EXPECT_EQ(25, o.marginBottom);
         EXPECT_EQ(kDocsFolder, o.workFolder);  // deffolder defaults to the program folder
         // The default path is built from the program folder. In the first row, with no elements,
         // the same field stays empty.
         EXPECT_EQ(p.programFolder + L"\\VqSimulator320U.EXE", o.simulator);
         EXPECT_EQ(std::wstring(qz_findcharset(949)), o.defcharset);
         EXPECT_EQ(1, o.onlyUser);
         EXPECT_EQ(0, o.getFileOpen);
         EXPECT_EQ(3, o.toolbarstatus);
       }},
      {"What's New off outside code page 949", "<update_info/>", 1252,
       [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) {
         EXPECT_EQ(L"Help\\What's New.xml", o.whatsnew);
         EXPECT_EQ(0, o.show_whatsnew);
       }},
      {"grid size 1 turns the dots off", "<design_info dots=\"1\" gridsize=\"1\"/>", 1252,
       [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) { EXPECT_EQ(0, o.dots); }},
      {"deffolder is the program folder", "", 1252, nullptr},  // body built per place below
      {"deffolder elsewhere is kept as written", "<general_info deffolder=\" D:\\Work\\ \" lastproject=\"P1\"/>", 1252,
       [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) {
         // Spaces around the value are trimmed, but the backslash at its end stays.
         EXPECT_EQ(L"D:\\Work\\", o.workFolder);
         EXPECT_EQ(L"P1", o.lastproject);
       }},
      {"SCM on without a type", "<SCM UseSCM=\"1\" CheckStatus=\"0\"/>", 1252,
       [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) {
         // Without a type SCM is switched off, yet the missing switches still take the defaults
         // that go with UseSCM="1", which are 1. CheckStatus is given as 0 and keeps that value.
         EXPECT_EQ(0, o.useScm);
         EXPECT_EQ(1, o.getFileOpen);
         EXPECT_EQ(1, o.checkOutEdit);
         EXPECT_EQ(1, o.checkInClose);
         EXPECT_EQ(1, o.addFileInsert);
         EXPECT_EQ(0, o.checkStatus);
         EXPECT_EQ(1, o.checkExpand);
       }},
      {"SCM off with its settings", "<SCM UseSCM=\"0\" Type=\"CVS\" RunEXE=\"C:\\cvs.exe\" CheckOutEdit=\"1\"/>", 1252,
       [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) {
         EXPECT_EQ(0, o.useScm);
         EXPECT_EQ(L"CVS", o.scmType);
         EXPECT_EQ(L"C:\\cvs.exe", o.runExe);
         EXPECT_EQ(1, o.checkOutEdit);
         // With UseSCM="0" a missing switch defaults to 0, while CheckOutEdit keeps the 1 it was
         // given.
         EXPECT_EQ(0, o.getFileOpen);
       }},
      {"adaptor and tool module endings", "<Adaptors><Adaptor Name=\"A\" Module=\"WqAdaptHttp311u.dll\"/>"
       "<Adaptor Name=\"B\" Module=\"WqAdaptHttp320U.dll\"/><Adaptor Name=\"C\" Module=\"Xu.dll\"/>"
       "<x Name=\"D\" Module=\"Plain\"/><Adaptor Name=\"E\" Module=\"Mudll\"/><Adaptor Name=\"F\" Module=\"u.dll\"/>"
       "</Adaptors><SCMAdaptors><t Name=\"CVS\" Module=\"NxdSCMAdpCVSu.DLL\"/></SCMAdaptors>", 1252,
       [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) {
         // All six children count, including the one named x: the element's own name does not
         // matter.
         ASSERT_EQ(6u, o.adaptors.size());
         // The version and the module ending go together: "311u.dll" here and "320U.dll" in the
         // next entry both leave WqAdaptHttp. "Xu.dll" shows that the version may be missing.
         EXPECT_EQ(L"WqAdaptHttp", o.adaptors[0].second);
         EXPECT_EQ(L"WqAdaptHttp", o.adaptors[1].second);
         EXPECT_EQ(L"X", o.adaptors[2].second);
         EXPECT_EQ(L"Plain", o.adaptors[3].second);
         // Without a dot "udll" is no module ending, so the name is left whole.
         EXPECT_EQ(L"Mudll", o.adaptors[4].second);
         EXPECT_EQ(L"u", o.adaptors[5].second);  // "u.dll" itself starts at the first character
         // The tool list is not written: read back, the three defaults.
         ASSERT_EQ(saved ? 3u : 1u, o.scmAdaptors.size());
         // The ending is matched whatever its case, as ".DLL" shows. After the save CVS is found
         // at place 2, its position among the defaults.
         EXPECT_EQ(L"NxdSCMAdpCVS", o.scmAdaptors[saved ? 2 : 0].second);
       }},
      {"font rows", "<font_info><Script name=\" Courier \" size=\"10\" tabsize=\"\" usetab=\"0\"/>"
       "<Keyword name=\"Arial\" tabsize=\"8\"/></font_info>", 1252,
       [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) {
         EXPECT_EQ(L"Courier", o.fontRows[kStyleScript][kColName]);
         // An empty tabsize counts as a missing one and gives 4, while the usetab of "0" below is
         // a real value and stays.
         EXPECT_EQ(L"4", o.fontRows[kStyleScript][kColTabSize]);
         EXPECT_EQ(L"0", o.fontRows[kStyleScript][kColIndentSize]);
         EXPECT_EQ(L"0", o.fontRows[kStyleScript][kColUseTab]);
         EXPECT_EQ(L"1", o.fontRows[kStyleScript][kColAutoIndent]);
         // This column has no default, unlike the tab, indent and auto-indent columns of the same
         // row.
         EXPECT_EQ(L"", o.fontRows[kStyleScript][kColViewIndentGuide]);
         EXPECT_EQ(L"", o.fontRows[kStyleKeyword][kColTabSize]);  // not a tab row
         EXPECT_EQ(L"", o.fontRows[kStyleGeneral][kColName]);
       }},
      {"property tree and print", "<proptree_info sort_col=\"120\" kind_col=\"0\"/><print_info header=\"H\" "
       "footer=\"1 / 2\"><margin Left=\"10\" Top=\"x\"/></print_info><general_info showpropinfo=\"1\"/>", 1252,
       [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) {
         EXPECT_EQ(120, o.sortCol);
         EXPECT_EQ(saved ? -1 : 0, o.kindCol);  // only positive columns are written
         EXPECT_EQ(-1, o.eventCol);
         EXPECT_EQ(L"H", o.printHeader);
         EXPECT_EQ(10, o.marginLeft);
         // A value that is not a number reads as 0. The default of 25 is only for a missing
         // attribute, as marginRight shows.
         EXPECT_EQ(0, o.marginTop);
         EXPECT_EQ(25, o.marginRight);
         EXPECT_EQ(saved ? 0 : 1, o.showpropinfo);  // read, never written
       }},
  };
}

}  // namespace

// Every file reads as the rules say; written back and read again it gives the same record.
TEST(OptionsFile, TableReadsAndWritesBack) {
  // One folder serves all rows, so from the second row on each save also has to replace the file
  // left by the row before.
  TempFolder folder(L"nxd_options_table");
  for (const OptionsCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    NxdOptionsPlace place = PlaceIn(folder, c.acp);
    std::string body = c.body;
    auto check = c.check;
    if (!check) {  // the program folder in another case, with a trailing backslash
      // The upper-case path with its added backslash must still be recognised as the program
      // folder. The work folder then becomes the documents one, just as if deffolder were missing.
      std::wstring upper = place.programFolder;
      for (auto& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
      body = "<general_info deffolder=\"" + std::string(upper.begin(), upper.end()) + "\\\"/>";
      check = [](const NxdOptions& o, const NxdOptionsPlace&, bool saved) { EXPECT_EQ(kDocsFolder, o.workFolder); };
    }
    NxdOptions first = Read(File(body), place);
    check(first, place, false);
    // Through the file on disk: written, read again, written the same.
    std::wstring error;
    // On failure the reason from error is printed, and the test stops because there would be no
    // file to read.
    ASSERT_EQ(1, SaveOptionsFile(place, first, &error)) << std::string(error.begin(), error.end());
    const std::string written = ReadBytes(place.OptionsPath());
    EXPECT_EQ(0u, written.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    NxdOptions second = Read(written, place);
    check(second, place, true);
    // From then on the file stays as it is.
    const std::string again = WriteOptionsXml(second);
    EXPECT_EQ(again, WriteOptionsXml(Read(again, place)));
    EXPECT_EQ(std::string::npos, written.find("showpropinfo"));
  }
}

// The writer's order and the elements it writes only on condition.
TEST(OptionsFile, WriterOrderAndOptionalElements) {
  TempFolder folder(L"nxd_options_order");
  NxdOptionsPlace place = PlaceIn(folder);
  NxdOptions o = NxdOptions::Presets(place);
  std::string xml = WriteOptionsXml(o);
  const char* order[] = {"<general_info", "<update_info", "<toolbar_info", "<design_info", "<font_info",
                         "<Adaptors", "<print_info", "<SCM"};
  // Starting at 0 works for the first tag too, since the XML declaration stands before it. Each
  // tag must then be found behind the one before.
  size_t at = 0;
  for (const char* tag : order) {
    size_t next = xml.find(tag);
    ASSERT_NE(std::string::npos, next) << tag;
    EXPECT_GT(next, at) << tag;
    at = next;
  }
  EXPECT_EQ(std::string::npos, xml.find("proptree_info"));
  // The presets leave whatsnew empty, and an empty one is not written. That is why the first row
  // of the table reads the default path after a save.
  EXPECT_EQ(std::string::npos, xml.find("whatsnew"));
  EXPECT_EQ(std::string::npos, xml.find("SCMAdaptors"));
  o.gridsize = 1;  // dots written off with a grid of 1
  o.kindCol = 3;
  xml = WriteOptionsXml(o);
  EXPECT_NE(std::string::npos, xml.find("dots=\"0\""));
  // The whole element is compared, so a column that is not positive must not appear beside
  // kind_col.
  EXPECT_NE(std::string::npos, xml.find("<proptree_info kind_col=\"3\"/>"));
}

// The first start writes the built-in copy and reads it.
TEST(OptionsFile, MissingFileIsExtractedFromTheBuiltInCopy) {
  TempFolder folder(L"nxd_options_first");
  NxdOptionsPlace place = PlaceIn(folder);
  // PlaceIn has just made the program folder. Removing it means that loading has to create the
  // folder as well as the file.
  std::filesystem::remove_all(place.programFolder);
  NxdOptions o = NxdOptions::Presets(place);
  std::wstring warnings;
  EXPECT_EQ(kOptionsExtracted, LoadOptionsFile(place, o, warnings));
  EXPECT_EQ(L"", warnings);
  // The file on disk must match the built-in text byte for byte, so it is a plain copy and not the
  // output of WriteOptionsXml.
  EXPECT_EQ(std::string(NxdBuiltInOptions()), ReadBytes(place.OptionsPath()));
  EXPECT_EQ(L"euc-kr", o.defcharset);
  ASSERT_EQ(3u, o.adaptors.size());
  EXPECT_EQ(L"WqAdaptMdb", o.adaptors[1].second);
  EXPECT_EQ(L"Fixedsys", o.fontRows[kStyleXmlValue][kColName]);
  EXPECT_EQ(L"darkolivegreen", o.fontRows[kStyleXmlComment][kColForeColor]);
  EXPECT_EQ(L"1", o.fontRows[kStyleComment][kColItalic]);
  EXPECT_EQ(L"4", o.fontRows[kStyleMessage][kColTabSize]);
}

// A file that does not parse: the built-in copy with a warning, the file left as it was.
TEST(OptionsFile, UnparsableFileFallsBackToTheBuiltInCopy) {
  TempFolder folder(L"nxd_options_bad");
  NxdOptionsPlace place = PlaceIn(folder);
  // general_info is never closed, so the end tag of options does not match and the whole file is
  // refused.
  const std::string broken = File("<general_info autoopen=\"1\"><design_info gridsize=\"20\"/>");
  WriteBytes(place.OptionsPath(), broken);
  NxdOptions o = NxdOptions::Presets(place);
  // A value from neither source. Ending with 8 shows that the record was filled anew, keeping
  // neither this 99 nor the 20 in the broken file.
  o.gridsize = 99;
  std::wstring warnings;
  EXPECT_EQ(kOptionsBuiltIn, LoadOptionsFile(place, o, warnings));
  EXPECT_NE(std::wstring::npos, warnings.find(L"[83BF0534] Invalid XML. [" + place.OptionsPath() + L"]"));
  EXPECT_EQ(8, o.gridsize);
  // The broken file says 1 here, so nothing read before the error may remain in the record.
  EXPECT_EQ(0, o.autoopen);
  EXPECT_EQ(3u, o.adaptors.size());
  EXPECT_EQ(broken, ReadBytes(place.OptionsPath()));
}

// A save that cannot be made keeps the old file and leaves no temporary file behind.
TEST(OptionsFile, SaveGoesThroughATemporaryFile) {
  TempFolder folder(L"nxd_options_save");
  NxdOptionsPlace place = PlaceIn(folder);
  WriteBytes(place.OptionsPath(), File("<design_info gridsize=\"16\"/>"));
  NxdOptions o = NxdOptions::Presets(place);
  o.gridsize = 32;
  std::wstring error;
  // Held open without write sharing: the replacement fails.
  HANDLE h = CreateFileW(place.OptionsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  EXPECT_EQ(0, SaveOptionsFile(place, o, &error));
  // The handle has to be closed before the second save, which uses the same record and now goes
  // through.
  CloseHandle(h);
  EXPECT_NE(std::wstring::npos, error.find(L"File save error : " + place.OptionsPath()));
  EXPECT_NE(std::string::npos, ReadBytes(place.OptionsPath()).find("gridsize=\"16\""));
  EXPECT_EQ(1, SaveOptionsFile(place, o, &error));
  EXPECT_NE(std::string::npos, ReadBytes(place.OptionsPath()).find("gridsize=\"32\""));
  // Only the options file may be in the folder after one failed and one good save; a temporary
  // file left by either would make the count 2.
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(place.programFolder)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(1, files);
}

// Font, colours and tabs of a row for the editors.
TEST(OptionsFile, EditorSettings) {
  TempFolder folder(L"nxd_options_editor");
  NxdOptionsPlace place = PlaceIn(folder);
  NxdOptions o = Read(File("<font_info><Comment name=\"Courier New\" size=\"10\" Script=\"129\" bold=\"1\" italic=\"1\" "
                           "forecolor=\"darkolivegreen\" backcolor=\"#FFFFFF\"/><Script bold=\"01\" tabsize=\"8\" "
                           "usetab=\"0\" viewindentationguide=\"1\" autoinentation=\"0\"/></font_info>"),
                      place);
  NxdEditorSettings s{};
  // A value that no row supplies, so it shows whether the call wrote to the field.
  s.autoIndent = 7;
  // The row is called Comment in the file; the name is matched without regard to case.
  ASSERT_EQ(1, GetEditorSettings(o, L"comment", s, false));
  EXPECT_STREQ(L"Courier New", s.font.lfFaceName);
  EXPECT_EQ(10, s.font.lfHeight);
  // The Script attribute of a font row holds the character set and has nothing to do with the row
  // named Script.
  EXPECT_EQ(129, s.font.lfCharSet);
  EXPECT_EQ(700, s.font.lfWeight);
  EXPECT_TRUE(s.font.lfItalic);
  // The colour name stands for #556B2F. The background is given in the # form, so both ways of
  // writing a colour are covered.
  EXPECT_EQ(RGB(0x55, 0x6B, 0x2F), s.foreColor);
  EXPECT_EQ(RGB(255, 255, 255), s.backColor);
  // A row without tab settings still gets a tab size of 4 and tabs on, so these two are set on
  // every successful call here, unlike autoIndent.
  EXPECT_EQ(4, s.tabSize);
  EXPECT_EQ(1, s.useTabs);
  EXPECT_EQ(7, s.autoIndent);  // left alone outside the tab rows
  // The same structure is used again, so values of the Comment row must be replaced: the weight
  // goes from 700 to 0 and the tab size from 4 to 8.
  ASSERT_EQ(1, GetEditorSettings(o, L"Script", s, false));
  EXPECT_EQ(0, s.font.lfWeight);  // only "1" is bold
  EXPECT_EQ(8, s.tabSize);
  EXPECT_EQ(0, s.useTabs);
  EXPECT_EQ(1, s.indentGuides);
  EXPECT_EQ(0, s.autoIndent);
  // The row exists without an element in the file, so the call succeeds with an empty font. Only
  // an unknown or empty name, as in the last two calls, returns 0.
  ASSERT_EQ(1, GetEditorSettings(o, L"XmlValue", s, false));  // row without its element
  EXPECT_STREQ(L"", s.font.lfFaceName);
  EXPECT_EQ(0, s.font.lfHeight);
  EXPECT_EQ(0, GetEditorSettings(o, L"Nothing", s, false));
  EXPECT_EQ(0, GetEditorSettings(o, L"", s, false));
}

// The CVS program path goes to the registry beside the file.
TEST(OptionsFile, CvsPathIsWrittenToTheRegistry) {
  TempFolder folder(L"nxd_options_cvs");
  NxdOptionsPlace place = PlaceIn(folder);
  NxdOptions o = NxdOptions::Presets(place);
  o.cvsExePath = L"C:\\Tools\\cvs.exe";
  // The error text is optional: a null pointer may be passed for it.
  ASSERT_EQ(1, SaveOptionsFile(place, o, nullptr));
  wchar_t value[MAX_PATH] = {};
  DWORD size = sizeof value;
  // Accepts the value only if it is stored as a string. size is in bytes, not characters, and is
  // overwritten with the length read.
  ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, kNxdCvsSettingKey, L"ExePath", RRF_RT_REG_SZ, nullptr,
                                        value, &size));
  EXPECT_STREQ(L"C:\\Tools\\cvs.exe", value);
  // The path is kept in the registry alone, so the saved file must not mention it.
  EXPECT_EQ(std::string::npos, ReadBytes(place.OptionsPath()).find("cvs.exe"));
  // The value sits in the real registry of the current user, so the test takes it out again.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kNxdCvsSettingKey, L"ExePath");
}

#include <qz/QzXml.h>

#include "NxdSimulatorLaunch.h"

// Launch tells how to choose a start form only when the Start XML names
// nothing the simulator could start: no Initurl and no multi-window forms.
TEST(SimulatorLaunch, AProjectWithoutAStartFormIsToldHowToChooseOne) {
  // A blank Initurl counts as none, and so does an MDIInfo without a Form, while a single Form is
  // enough. A document without a ConnectGroup gets no message at all.
  const struct {
    const char* xml;
    bool told;
  } cases[] = {
      {"<ConnectGroup initurl=\"\"><AppGroups/></ConnectGroup>", true},
      {"<ConnectGroup Initurl=\"  \"/>", true},
      {"<ConnectGroup><MDIInfo/></ConnectGroup>", true},
      {"<ConnectGroup Initurl=\"DefApp::main\"/>", false},
      {"<ConnectGroup><MDIInfo><Form Id=\"a\"/></MDIInfo></ConnectGroup>", false},
      {"<Other/>", false},
  };
  for (const auto& c : cases) {
    // 65001 is the Windows number for UTF-8.
    Qz_XmlDOM doc(65001);
    ASSERT_TRUE(doc.LoadXML(c.xml, (int)strlen(c.xml))) << c.xml;
    const std::wstring text = NxdNoStartFormText(&doc, L"Run1");
    // An empty text means there is nothing to tell, so one return value serves both outcomes.
    EXPECT_EQ(c.told, !text.empty()) << c.xml;
    if (c.told) {
      // The name passed in must appear in quotes, so that the user sees which entry is meant, and
      // the text must also name the menu path that leads to the remedy.
      EXPECT_NE(std::wstring::npos, text.find(L"\"Run1\" has no start form")) << c.xml;
      EXPECT_NE(std::wstring::npos, text.find(L"Project > Project Manager")) << c.xml;
    }
  }
}
