// The form file records against the fixture project: the normal layout with
// its embedded script and packed images, a form whose script is kept apart
// ("tml"), the older ".sxml" body, the backup copy, and failed writes.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qz/QzImage.h>
#include <qz/QzProject.h>
#include <qz/QzScriptLib.h>
#include <qz/QzXml.h>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::ReadBytes;
using shelltest::TempFolder;
using shelltest::WriteBytes;

namespace {

// The fixture project copied, with the group "Main" of its Start XML.
struct FormFixture {
  TempFolder folder{L"nxd_model_forms"};
  RecordingServices services{folder.str()};
  ProjectRecord project;
  Qz_AppGroup appGroup;
  ProjectGroupItem group;
  std::filesystem::path root;

  FormFixture() {
    modeltest::CopyFixture(folder.path() / L"p");
    root = folder.path() / L"p";
    project.m_strStartXml = (root / L"start.xml").wstring().c_str();
    Qz_Buffer bytes;
    Qz_File::ReadFile(project.m_strStartXml, bytes);
    Qz_XmlDOM start;
    start.LoadXML(bytes);
    appGroup.SetAppGroup(949, 0x412, start.FindTagRecurs(L"AppGroup"));
    group.m_strName = L"Main";
    group.m_strType = L"Form";
    group.m_pProject = &project;
    group.m_pAppGroup = &appGroup;
  }
  std::string Text(const wchar_t* rel) const { return ReadBytes(root / rel); }
};

TEST(FormItem, LoadsTheFixtureFormWithScriptAndImages) {
  FormFixture f;
  ProjectFormItem form(&f.group);
  ASSERT_EQ(1, form.Load(L"main"));
  EXPECT_EQ(1, form.m_bScriptEmbedded);
  EXPECT_STREQ(L"main", form.m_strId);
  EXPECT_STREQ(L"Sales", form.m_strTitle);
  EXPECT_EQ(0, form.m_strPath.Find(CString(f.root.wstring().c_str())));
  EXPECT_NE(-1, form.m_strPath.Find(L"\\forms\\main.xml"));
  EXPECT_FALSE(form.m_strFormTime.IsEmpty());
  ASSERT_NE(nullptr, form.m_pScript);
  EXPECT_TRUE(form.m_pScript->HasFunction(L"Button0_OnClick"));
  ASSERT_NE(nullptr, form.m_pImages);
  ASSERT_EQ(2, form.m_pImages->Count());
  EXPECT_NE(nullptr, form.m_pImages->GetItem(L"logo"));
  // Left and Top of the form are dropped.
  Qz_DOMElement* e = form.m_pDoc->FindTagRecurs(L"Form");
  EXPECT_EQ(nullptr, e->GetAttrItem(L"Left"));
  EXPECT_EQ(nullptr, e->GetAttrItem(L"Top"));
  Qz_Buffer logo = form.m_pImages->GetItem(L"logo")->GetBytes();

  // Saved and read again: the script stays in the form, the images come back.
  ASSERT_EQ(1, form.Save());
  std::string saved = f.Text(L"forms\\main.xml");
  EXPECT_NE(std::string::npos, saved.find("<Script><![CDATA[")) << saved.substr(0, 400);
  // Nothing changed: the file keeps what the document leaves out.
  EXPECT_NE(std::string::npos, saved.find("Left=\"0\" Top=\"0\" Width=\"640\""));
  ProjectFormItem again(&f.group);
  ASSERT_EQ(1, again.Load(L"main"));
  ASSERT_NE(nullptr, again.m_pImages);
  EXPECT_EQ(2, again.m_pImages->Count());
  EXPECT_TRUE(again.m_pImages->GetItem(L"logo")->GetBytes() == logo);
  EXPECT_TRUE(again.m_pScript->HasFunction(L"Button0_OnClick"));
}

TEST(FormItem, AScriptKeptApartIsWrittenAsItsOwnFileWithABackup) {
  FormFixture f;
  f.services.makeBak = 1;
  ProjectFormItem form(&f.group);
  ASSERT_EQ(1, form.Load(L"popup"));
  EXPECT_EQ(0, form.m_bScriptEmbedded);
  EXPECT_NE(-1, form.m_strScriptPath.Find(L"\\scripts\\popup.js"));
  EXPECT_TRUE(form.m_pScript->HasFunction(L"Close_OnClick"));
  std::string before = f.Text(L"forms\\popup.xml");
  std::string scriptBefore = f.Text(L"scripts\\popup.js");
  form.m_pScript->SetSource(L"function Changed() {\r\n\t// \xD55C\xAE00\r\n}\r\n");
  Qz_DOMElement* formElement = form.m_pDoc->FindTagRecurs(L"Form");
  formElement->AddAttrStr(L"Title", L"Changed");
  ASSERT_EQ(1, form.Save());
  // The backups hold what was there before; the times are the form's own.
  EXPECT_EQ(before, f.Text(L"forms\\popup.bak"));
  EXPECT_EQ(scriptBefore, f.Text(L"scripts\\popup.bak"));
  EXPECT_EQ(NxdFileTimeText(form.m_strPath), form.m_strFormTime);
  std::string saved = f.Text(L"forms\\popup.xml");
  EXPECT_EQ(std::string::npos, saved.find("<Script")) << saved;
  EXPECT_NE(std::string::npos, saved.find("tml=\"popup.js\""));
  EXPECT_NE(std::string::npos, saved.find("Title=\"Changed\""));
  // The script file: the group's code page (949), no byte-order mark.
  std::string script = f.Text(L"scripts\\popup.js");
  EXPECT_EQ(0u, script.find("function Changed()"));
  EXPECT_NE(std::string::npos, script.find("\xC7\xD1\xB1\xDB"));
}

TEST(FormItem, OlderBodyOnlyFormsAreWrappedAndReadAgainAfterASave) {
  FormFixture f;
  WriteBytes(f.root / L"forms" / L"old.sxml",
             "<Form Id=\"Main\" Title=\"Old\" Left=\"5\" Top=\"6\" Width=\"100\" Height=\"50\">"
             "<Button Id=\"B\" Left=\"1\" Top=\"1\" Width=\"10\" Height=\"10\"/></Form>\r\n<Menu/>");
  WriteBytes(f.root / L"scripts" / L"old.js", "function Old_OnLoad() {\n}\n");
  ProjectFormItem form(&f.group);
  ASSERT_EQ(1, form.Load(L"old.sxml"));
  EXPECT_STREQ(L"old", form.m_strName);
  EXPECT_EQ(0, form.m_bScriptEmbedded);
  EXPECT_STREQ(L"Main", form.m_strId);
  Qz_DOMElement* window = form.m_pDoc->FindTagRecurs(L"Window");
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(nullptr, window->GetChildElement(L"Menu"));
  EXPECT_TRUE(form.m_pScript->HasFunction(L"Old_OnLoad"));
  EXPECT_NE(nullptr, form.m_pDoc->GetRootList().GetSafeItem(L"xml"));
  ASSERT_EQ(1, form.Save());
  ProjectFormItem again(&f.group);
  ASSERT_EQ(1, again.Load(L"old.sxml"));
  EXPECT_STREQ(L"Main", again.m_strId);
  EXPECT_STREQ(L"Old", again.m_strTitle);
}

TEST(FormItem, ImagesWithTwoChildrenAreNotReadAndAreReplacedOnSave) {
  FormFixture f;
  ProjectFormItem main(&f.group);
  ASSERT_EQ(1, main.Load(L"main"));
  Qz_ImageItemList images(*main.m_pImages);
  WriteBytes(f.root / L"forms" / L"two.xml",
             "<?xml version=\"1.0\" encoding=\"euc-kr\"?><Window><Form Id=\"two\"/>"
             "<Images><Images>AAAA</Images><Images>BBBB</Images></Images></Window>");
  ProjectFormItem form(&f.group);
  ASSERT_EQ(1, form.Load(L"two"));
  EXPECT_EQ(nullptr, form.m_pImages);
  form.m_pImages = new Qz_ImageItemList(images);
  ASSERT_EQ(1, form.Save());
  ProjectFormItem again(&f.group);
  ASSERT_EQ(1, again.Load(L"two"));
  ASSERT_NE(nullptr, again.m_pImages);
  EXPECT_EQ(2, again.m_pImages->Count());
  Qz_DOMElement* outer = again.m_pDoc->FindTagRecurs(L"Images");
  EXPECT_EQ(1, outer->GetChildElementCount());
}

TEST(FormItem, FailuresAreReported) {
  FormFixture f;
  struct Case {
    const wchar_t* name;
    ProjectGroupItem* owner;
    const wchar_t* message;
  } cases[] = {
      {L"main", nullptr, L"invalid application group info."},
      {L"", &f.group, L"invalid file name."},
      {L"none", &f.group, L"read file error"},
      {L"orders", &f.group, L"orders.xml holds no form (no Form element in a Window element). The form is not opened."},
  };
  for (const Case& c : cases) {
    ProjectFormItem form(c.owner);
    EXPECT_EQ(0, form.Load(c.name)) << c.message;
    EXPECT_TRUE(f.services.Printed(c.message)) << c.message;
    EXPECT_EQ(nullptr, form.m_pDoc);
  }
  ProjectGroupItem noGroup;
  noGroup.m_strName = L"G";
  ProjectFormItem orphan(&noGroup);
  EXPECT_EQ(0, orphan.Load(L"x"));
  EXPECT_TRUE(f.services.Printed(L"Fail to load form info: G : x, invalid application group info (App. Group is null)."));

  // A form file that cannot be written: 0 and a message, not success.
  ProjectFormItem form(&f.group);
  ASSERT_EQ(1, form.Load(L"popup"));
  SetFileAttributesW(form.m_strPath, FILE_ATTRIBUTE_READONLY);
  f.services.printed.clear();
  EXPECT_EQ(0, form.Save());
  EXPECT_TRUE(f.services.Printed(L"File save error : "));
  SetFileAttributesW(form.m_strPath, FILE_ATTRIBUTE_NORMAL);
  // A separate script that cannot be written stops the save before the form.
  SetFileAttributesW(form.m_strScriptPath, FILE_ATTRIBUTE_READONLY);
  std::string before = f.Text(L"forms\\popup.xml");
  form.m_pDoc->FindTagRecurs(L"Form")->AddAttrStr(L"Title", L"Lost?");
  form.m_pScript->SetSource(L"function Close_OnClick(obj) { close(); }\r\n");
  EXPECT_EQ(0, form.Save());
  EXPECT_EQ(before, f.Text(L"forms\\popup.xml"));
  SetFileAttributesW(form.m_strScriptPath, FILE_ATTRIBUTE_NORMAL);
}

// A form file that does not read whole, or holds no form, is refused with
// its place, in the Message pane and in a box: never a shorter form that a
// save would write.
TEST(FormItem, FilesThatAreNotWholeAreRefused) {
  FormFixture f;
  const std::string main = f.Text(L"forms\\main.xml");
  struct Case {
    const wchar_t* name;
    std::string bytes;
    const wchar_t* place;
  } cases[] = {
      {L"cut", main.substr(0, main.find("<Div Id=\"Div0\"") + 40), L"line 24, column 43: the value of the attribute \"Width\" is not closed"},
      {L"halved", main.substr(0, main.find("</Form>")), L"the element \"Form\" is not closed"},
      {L"text", "This is not a form.\r\n", L"line 1, column 1: the file is not XML"},
      {L"wrongend", "<Window><Form Id=\"x\"></Window>", L"line 1, column 22: the end tag \"Window\" does not close \"Form\""},
      {L"bare", "<?xml version=\"1.0\"?>\r\n<Form Id=\"bare\"/>\r\n", L"holds no form"},
      {L"noform", "<Window><Menu/></Window>", L"holds no form"},
  };
  for (const Case& c : cases) {
    std::filesystem::path file = f.root / L"forms" / (std::wstring(c.name) + L".xml");
    WriteBytes(file, c.bytes);
    f.services.printed.clear();
    f.services.warnings.clear();
    ProjectFormItem form(&f.group);
    EXPECT_EQ(0, form.Load(c.name)) << CStringA(c.name).GetString();
    EXPECT_EQ(nullptr, form.m_pDoc);
    EXPECT_EQ(0, form.Save()) << "nothing to write back";
    for (const std::vector<CString>* lines : {&f.services.printed, &f.services.warnings}) {
      ASSERT_EQ(1u, lines->size()) << CStringA(c.name).GetString();
      const CString& line = lines->front();
      EXPECT_NE(-1, line.Find(CString(file.wstring().c_str()))) << CStringA(line).GetString();
      EXPECT_NE(-1, line.Find(c.place)) << CStringA(line).GetString();
    }
    EXPECT_EQ(c.bytes, ReadBytes(file));
  }
  // A form that is missing names its file.
  f.services.printed.clear();
  ProjectFormItem missing(&f.group);
  EXPECT_EQ(0, missing.Load(L"gone"));
  EXPECT_TRUE(f.services.Printed(L"read file error"));
  EXPECT_TRUE(f.services.Warned(L"gone.xml"));
}

// The separate script: missing, the form opens without one and says so;
// unreadable, the form is refused (a save would write an empty script over
// it); unchanged, a save leaves its file alone.
TEST(FormItem, SeparateScriptThatIsMissingOrUnreadable) {
  FormFixture f;
  const std::filesystem::path script = f.root / L"scripts" / L"popup.js";
  const std::string text = f.Text(L"scripts\\popup.js");
  {
    ProjectFormItem form(&f.group);
    ASSERT_EQ(1, form.Load(L"popup"));
    SetFileAttributesW(form.m_strScriptPath, FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(1, form.Save()) << "the unchanged script is not written";
    SetFileAttributesW(form.m_strScriptPath, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(text, f.Text(L"scripts\\popup.js"));
  }
  {
    HANDLE held = CreateFileW(script.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    ProjectFormItem form(&f.group);
    EXPECT_EQ(0, form.Load(L"popup"));
    CloseHandle(held);
    EXPECT_EQ(nullptr, form.m_pDoc);
    EXPECT_TRUE(f.services.Printed(L"read file error"));
    EXPECT_TRUE(f.services.Warned(CString(script.wstring().c_str())));
  }
  std::filesystem::remove(script);
  f.services.printed.clear();
  f.services.warnings.clear();
  ProjectFormItem form(&f.group);
  ASSERT_EQ(1, form.Load(L"popup"));
  ASSERT_NE(nullptr, form.m_pDoc);
  EXPECT_TRUE(form.m_pScript->GetSource().IsEmpty());
  ASSERT_EQ(1u, f.services.warnings.size());
  EXPECT_NE(-1, f.services.warnings[0].Find(L"is missing")) << CStringA(f.services.warnings[0]).GetString();
  EXPECT_NE(-1, f.services.warnings[0].Find(CString(script.wstring().c_str())));
  EXPECT_TRUE(f.services.Printed(L"is missing"));
}

// The times a load records are the ones the files' status gives, so that
// the changed-on-disk checks compare like with like: whole seconds, a time
// just short of the next second still in its own, for the form and for a
// script kept apart; a file touched a second later no longer matches.
TEST(FormItem, TheRecordedTimesAreTheFilesStatusTimes) {
  FormFixture f;
  auto setTime = [](const CString& path, ULONGLONG utc) {
    HANDLE h = CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    FILETIME t = {(DWORD)utc, (DWORD)(utc >> 32)};
    BOOL ok = h != INVALID_HANDLE_VALUE && SetFileTime(h, nullptr, nullptr, &t);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return ok;
  };
  const ULONGLONG kSecond = 10000000ULL;
  const ULONGLONG winter = 133800000000000000ULL, summer = 133950000000000000ULL;  // December 2024, June 2025
  const struct {
    const wchar_t* form;
    ULONGLONG time;
  } cases[] = {{L"main", winter}, {L"main", winter + kSecond - 1}, {L"main", summer + kSecond / 2},
               {L"popup", summer + kSecond - 1}, {L"popup", winter + 1}};
  for (const auto& c : cases) {
    ProjectFormItem probe(&f.group);
    ASSERT_EQ(1, probe.Load(c.form));
    ASSERT_TRUE(setTime(probe.m_strPath, c.time)) << (LPCSTR)CStringA(probe.m_strPath);
    if (!probe.m_bScriptEmbedded) ASSERT_TRUE(setTime(probe.m_strScriptPath, c.time + kSecond));
    ProjectFormItem form(&f.group);
    ASSERT_EQ(1, form.Load(c.form));
    const CString formTime = NxdFileTimeText(form.m_strPath);
    ASSERT_FALSE(formTime.IsEmpty());
    EXPECT_STREQ(formTime, form.m_strFormTime);
    __time64_t seconds = (__time64_t)((c.time - 116444736000000000ULL) / kSecond);
    EXPECT_STREQ(_wctime64(&seconds), form.m_strFormTime);
    if (!form.m_bScriptEmbedded) {
      EXPECT_FALSE(form.m_strScriptTime.IsEmpty());
      EXPECT_STREQ(NxdFileTimeText(form.m_strScriptPath), form.m_strScriptTime);
      EXPECT_STRNE(form.m_strFormTime, form.m_strScriptTime);
    }
    ASSERT_TRUE(setTime(form.m_strPath, c.time + kSecond));
    EXPECT_STRNE(NxdFileTimeText(form.m_strPath), form.m_strFormTime);
  }
}

// A form file held open by its window: a write that cannot finish puts the
// old bytes back instead of leaving the new start over the old end.
TEST(FormItem, AHeldFormFileIsWholeAfterAFailedWrite) {
  FormFixture f;
  ProjectFormItem form(&f.group);
  ASSERT_EQ(1, form.Load(L"main"));
  const std::filesystem::path file = f.root / L"forms" / L"main.xml";
  const std::string before = ReadBytes(file);
  // Shorter than before: the file must be cut.
  form.m_pDoc->FindTagRecurs(L"Form")->ClearChildList();
  Qz_File held;
  ASSERT_EQ(0, held.Open(form.m_strPath, Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 0));
  {
    shelltest::MappedView view(file);
    ASSERT_TRUE(view.ok());
    f.services.printed.clear();
    EXPECT_EQ(0, form.Save(&held));
    EXPECT_TRUE(f.services.Printed(L"File save error : "));
  }
  EXPECT_EQ(before, ReadBytes(file));
  // Without the view the same save goes through.
  ASSERT_EQ(1, form.Save(&held));
  held.Close();
  const std::string after = ReadBytes(file);
  EXPECT_LT(after.size(), before.size());
  ProjectFormItem again(&f.group);
  EXPECT_EQ(1, again.Load(L"main"));
}

TEST(FormItem, GroupCodePagesAndCharsets) {
  FormFixture f;
  EXPECT_EQ(949u, f.group.GetCodePage());
  EXPECT_STREQ(CString(qz_findcharset(949)), f.group.GetCharsetName());
  f.appGroup.SetCodePage(0);
  f.project.m_nCodePage = 65001;
  EXPECT_EQ(65001u, f.group.GetCodePage());
  ProjectScriptItem loose;
  EXPECT_EQ(GetACP(), loose.GetCodePage());
  ProjectScriptItem owned(&f.group);
  EXPECT_EQ(65001u, owned.GetCodePage());
  owned.m_nCodePage = 1252;
  EXPECT_EQ(1252u, owned.GetCodePage());
}

}  // namespace
