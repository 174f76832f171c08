// Component template rules on plain data and real files: capture from a
// component's saved properties, font texts, proposed names, the duplicate
// check, deleting, and the project's "<project>_ct.xml" written, read and
// written again byte for byte.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include <cstring>
#include <filesystem>

#include "NxdComponentTemplateEdit.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace te = NxdCompTemplateRules;
namespace fs = std::filesystem;

namespace {

// Handed out as an owner because the tests pass elements inside the document on to Capture, so the
// caller has to keep it alive meanwhile. The check is an EXPECT since an ASSERT can't return from
// a function with a result.
std::unique_ptr<Qz_XmlDOM> Doc(const char* text) {
  std::unique_ptr<Qz_XmlDOM> doc(new Qz_XmlDOM(65001));
  EXPECT_TRUE(doc->LoadXML(Qz_Buffer(text, (int)strlen(text))));
  return doc;
}

// Mixes the placement that Capture drops (Left, Top, Right, Bottom, TabOrder) with what it keeps.
// Width and Height stay, as they are size and not position. The commas inside Font show that a
// value passes through whole.
const char kSaved[] =
    "<saved><props Id=\"Button0\" Left=\"10\" Top=\"20\" Right=\"210\" Bottom=\"60\" TabOrder=\"3\" Width=\"200\" "
    "Height=\"40\" Font=\"Tahoma,9,Bold,Italic\" Text=\"OK\"/></saved>";

TEST(ComponentTemplate, CaptureDropsThePlacement) {
  auto saved = Doc(kSaved);
  auto contents = Doc("<Contents><row a=\"1\"/></Contents>");
  // With an icon file, image is its path and imageId the index inside it, 4. Without one, imageId
  // is the registered image number, 57, and the index is ignored.
  struct Case {
    const wchar_t* iconFile;
    int iconIndex, registered;
    const wchar_t* image;
    const wchar_t* imageId;
  } cases[] = {{L"", 4, 57, L"", L"57"}, {L"C:\\icons\\app.ico", 4, 57, L"C:\\icons\\app.ico", L"4"}};
  for (const Case& c : cases) {
    ComponentTemplate t;
    // Has to be gone afterwards: Capture replaces the properties and doesn't add to them.
    t.properties.emplace_back(L"Old", L"gone");
    ASSERT_EQ(1, te::Capture(t, saved->GetRootList().GetItem(0), contents->GetRootList().GetItem(0), c.iconFile,
                             c.iconIndex, c.registered));
    EXPECT_STREQ(L"Id=Button0, Width=200, Height=40, Font=Tahoma,9,Bold,Italic, Text=OK", te::Description(t));
    EXPECT_STREQ(c.image, t.image);
    EXPECT_STREQ(c.imageId, t.imageId);
    ASSERT_NE(nullptr, t.contents);
    EXPECT_STREQ(L"Contents", t.contents->GetTag().GetString());
  }
  // A saved element without props gives 0, and the template keeps what it had.
  ComponentTemplate untouched;
  untouched.properties.emplace_back(L"Kept", L"1");
  auto empty = Doc("<saved/>");
  EXPECT_EQ(0, te::Capture(untouched, empty->GetRootList().GetItem(0), nullptr, L"", 0, 1));
  EXPECT_STREQ(L"Kept=1", te::Description(untouched));
}

TEST(ComponentTemplate, FontTexts) {
  // The size is the height without its sign, times 72, divided by the dpi: 12 * 72 / 96 = 9 and 20
  // * 72 / 120 = 12. Styles follow in the fixed order Bold, UnderLine, StrikeOut, Italic. A font
  // without a face, or with the face "Default", gives "Default,-1" whatever its height and weight
  // are.
  struct Case {
    const wchar_t* face;
    LONG height, weight;
    BYTE italic, underline, strike;
    int dpi;
    const wchar_t* text;
  } cases[] = {
      {L"Tahoma", -12, 700, 1, 0, 0, 96, L"Tahoma,9,Bold,Italic"},
      {L"Tahoma", 12, 400, 0, 0, 0, 96, L"Tahoma,9"},
      {L"Arial", -16, 700, 1, 1, 1, 96, L"Arial,12,Bold,UnderLine,StrikeOut,Italic"},
      {L"Arial", -20, 400, 0, 0, 0, 120, L"Arial,12"},
      {L"Default", 0, 400, 0, 0, 0, 96, L"Default,-1"},
      {L"", -12, 700, 0, 0, 0, 96, L"Default,-1"},
  };
  for (const Case& c : cases) {
    LOGFONTW f = {};
    lstrcpynW(f.lfFaceName, c.face, LF_FACESIZE);
    f.lfHeight = c.height;
    f.lfWeight = c.weight;
    f.lfItalic = c.italic;
    f.lfUnderline = c.underline;
    f.lfStrikeOut = c.strike;
    EXPECT_STREQ(c.text, te::FontText(f, c.dpi)) << c.text;
  }
}

TEST(ComponentTemplate, ProposalsDuplicatesAndDeleting) {
  Qz_NxdCompTemplateList list;
  // FirstProposal just appends the number it is given, here the count of an empty list, and
  // doesn't look for names in use.
  EXPECT_STREQ(L"ct_Button0", te::FirstProposal(L"Button", list.GetCount()));
  // The order of these four matters: the positions 0 to 3 are used below.
  list.AddTemplate(L"Common", L"ct_Edit0", L"Edit", L"", L"3", {}, nullptr);
  list.AddTemplate(L"Common", L"Big", L"Button", L"", L"2", {}, nullptr);
  list.AddTemplate(L"Forms", L"Big", L"Button", L"", L"2", {}, nullptr);
  list.AddTemplate(L"Forms", L"Small", L"Button", L"", L"2", {}, nullptr);
  // "ct_Edit0" is taken in Common, so the number moves on to 1; the category matches without case.
  // Forms has no such title, so 0 is free there.
  EXPECT_STREQ(L"ct_Edit1", te::ProposalFor(list, L"common", L"Edit"));
  EXPECT_STREQ(L"ct_Edit0", te::ProposalFor(list, L"Forms", L"Edit"));
  EXPECT_STREQ(L"ct_Static4", te::FirstProposal(L"Static", list.GetCount()));

  // Titles clash without regard to case, but only within one category. The last argument is the
  // position of a template to leave out of the check; -1 leaves out none.
  EXPECT_STREQ(L"Component \"BIG\" is already exist.", te::DuplicateMessage(list, L"Forms", L"BIG", -1));
  // Position 2 is Forms/Big, so a template being edited may keep its own title.
  EXPECT_STREQ(L"", te::DuplicateMessage(list, L"Forms", L"Big", 2)) << "the template itself";
  EXPECT_STREQ(L"", te::DuplicateMessage(list, L"Other", L"Big", -1));
  EXPECT_STREQ(L"", te::DuplicateMessage(list, L"Forms", L"", -1));

  // Deleting is stricter than the duplicate check: "big" doesn't match "Big" and removes nothing.
  EXPECT_EQ(-1, te::DeleteTemplate(list, L"Forms", L"big")) << "with case";
  EXPECT_EQ(2, te::DeleteTemplate(list, L"Forms", L"Big"));
  // Only Small was left in Forms.
  EXPECT_EQ(1, te::DeleteCategory(list, L"Forms"));
  EXPECT_EQ(1, te::DeleteTemplate(list, L"Common", L""));
  EXPECT_EQ(1, list.GetCount());
  // Common, in any case, remains as a category when its last template goes; Forms doesn't.
  EXPECT_TRUE(te::KeepsEmptyCategory(L"common"));
  EXPECT_FALSE(te::KeepsEmptyCategory(L"Forms"));
}

// A captured template goes into the project's file; reading it gives the
// same templates (a second entry of one Title and category in another
// case is one template), and writing them again gives the same bytes.
TEST(ComponentTemplate, TheProjectFileRoundTrips) {
  shelltest::TempFolder folder(L"nxd_ct_roundtrip");
  // Has to stay in scope through the saves and loads below: those name only the project, and the
  // files appear in this folder.
  modeltest::RecordingServices services(folder.path().wstring());
  auto saved = Doc(kSaved);
  auto contents = Doc("<Contents><row a=\"1\"/></Contents>");
  ComponentTemplate captured;
  ASSERT_EQ(1, te::Capture(captured, saved->GetRootList().GetItem(0), contents->GetRootList().GetItem(0), L"", 0, 2));
  Qz_NxdCompTemplateList list;
  list.AddTemplate(L"Buttons", L"Wide", L"Button", captured.image, captured.imageId, captured.properties,
                   captured.contents);
  // The character outside ASCII makes the round trip cover the UTF-8 encoding too.
  list.AddTemplate(L"Common", L"Plain", L"Edit", L"C:\\icons\\a.ico", L"1", {{L"Text", L"\x4E2D"}}, nullptr);
  ASSERT_EQ(2, list.SaveProjectTemplates(L"Fixture", 65001));
  std::string first = shelltest::ReadBytes(folder.path() / L"Fixture_ct.xml");
  EXPECT_EQ(std::string::npos, first.find("Left=")) << first;
  EXPECT_EQ(std::string::npos, first.find("TabOrder=")) << first;
  EXPECT_NE(std::string::npos, first.find("Font=\"Tahoma,9,Bold,Italic\"")) << first;

  // the same template again in another case is one template
  std::string doubled = first;
  // The extra template goes right before the closing tag, so it is read last.
  size_t at = doubled.find("</UserComponentTemplateList>");
  ASSERT_NE(std::string::npos, at);
  // Differs from the first entry in component, image and properties, so the equal bytes further
  // down prove that the earlier entry wins and nothing of the later one is merged in.
  doubled.insert(at, "<template category=\"BUTTONS\" Title=\"WIDE\" Component=\"Edit\" Image=\"\" ImageID=\"9\">"
                     "<props Text=\"other\"/></template>");
  shelltest::WriteBytes(folder.path() / L"Doubled_ct.xml", doubled);
  Qz_NxdCompTemplateList read;
  ASSERT_EQ(2, read.LoadProjectTemplates(L"Doubled"));
  ASSERT_EQ(2, read.SaveProjectTemplates(L"Again", 65001));
  EXPECT_EQ(first, shelltest::ReadBytes(folder.path() / L"Again_ct.xml"));
  EXPECT_STREQ(L"Id=Button0, Width=200, Height=40, Font=Tahoma,9,Bold,Italic, Text=OK",
               te::Description(*read.Find(L"Wide", L"Buttons")));
}


// What the editor starts from: a missing or empty file is an empty list;
// a file that is cut, not XML, not a template list with a broken end or
// whole XML of another root is refused with its path named, and stays as it was (the editor never
// writes over it); a whole file gives its templates.
TEST(ComponentTemplate, TheEditorRefusesAFileThatDoesNotReadWhole) {
  shelltest::TempFolder folder(L"nxd_ct_editload");
  modeltest::RecordingServices services(folder.path().wstring());
  // Saved through the list itself, so the whole file is one the program would write.
  Qz_NxdCompTemplateList whole;
  whole.AddTemplate(L"Common", L"Plain", L"Edit", L"", L"3", {{L"Text", L"a"}}, nullptr);
  ASSERT_EQ(1, whole.SaveProjectTemplates(L"Whole", 65001));
  const std::string good = shelltest::ReadBytes(folder.path() / L"Whole_ct.xml");
  struct Case {
    const wchar_t* project;
    const char* bytes;  // null: no file
    int loaded, count;
  } cases[] = {
      {L"Missing", nullptr, 1, 0},
      {L"Empty", "", 1, 0},
      {L"Whole", good.c_str(), 1, 1},
      {L"Cut", "<?xml version=\"1.0\"?><UserComponentTemplateList><template category=\"Common\" Title=\"A\"", 0, 0},
      {L"Unclosed", "<UserComponentTemplateList><template category=\"Common\" Title=\"A\" Component=\"Edit\">"
                    "<props Text=\"x\"/></template>", 0, 0},
      {L"NotXml", "this is no template list", 0, 0},
      {L"OtherRoot", "<?xml version=\"1.0\"?><Datasets><template category=\"Common\" Title=\"A\" Component=\"Edit\">"
                     "<props Text=\"x\"/></template></Datasets>", 0, 0},
  };
  for (const Case& c : cases) {
    fs::path path = folder.path() / (std::wstring(c.project) + L"_ct.xml");
    // Whole is already on disk from the save above, and Missing must have no file.
    if (c.bytes && std::wstring(c.project) != L"Whole") shelltest::WriteBytes(path, std::string(c.bytes));
    Qz_NxdCompTemplateList list;
    // A leftover entry shows that the list is emptied in each case, also when the file is refused.
    list.AddTemplate(L"Common", L"Stale", L"Edit", L"", L"1", {}, nullptr);
    CString error;
    EXPECT_EQ(c.loaded, te::LoadForEditing(list, c.project, error)) << c.project;
    EXPECT_EQ(c.count, list.GetCount()) << c.project;
    if (c.loaded) {
      EXPECT_TRUE(error.IsEmpty()) << c.project;
    } else {
      EXPECT_NE(-1, error.Find(path.wstring().c_str())) << (LPCWSTR)error;
      // Refusing must leave the file's bytes alone, as they may be all the user has.
      EXPECT_EQ(std::string(c.bytes), shelltest::ReadBytes(path)) << c.project;
    }
  }
  CString error;
  Qz_NxdCompTemplateList list;
  // A project name that leads out of the folder is refused with a message.
  EXPECT_EQ(0, te::LoadForEditing(list, L"..\\outside", error));
  EXPECT_FALSE(error.IsEmpty());
}

// A grid edit sets the named property (letter case aside) in its place, or
// appends it; the description follows.
TEST(ComponentTemplate, SetPropertyReplacesInPlaceOrAppends) {
  ComponentTemplate t;
  t.properties = {{L"Width", L"200"}, {L"Height", L"40"}};
  // The stored spelling "Width" survives although the edit says "width"; only the value changes.
  te::SetProperty(t, L"width", L"50");
  te::SetProperty(t, L"Text", L"OK");
  EXPECT_STREQ(L"Width=50, Height=40, Text=OK", te::Description(t));
}

}  // namespace
