// The component registry read from Start XML entries, its lookups by Id,
// name and command, and the sizes taken from the Start XML template.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include <cstring>

#include "QzRegCompList.h"
#include "model_test_util.h"

namespace {

using modeltest::RecordingServices;

// Only sizes may come from here. The template gives Button the image "2", but the project's entry
// without an image is expected to get 14 and not this value.
const char kTemplate[] =
    "<ConnectGroup><container version=\"1000\">"
    "<component id=\"Button\" name=\"qzButton\" image=\"2\" title=\"Button\" width=\"104\" height=\"21\"/>"
    "<component id=\"PopupDiv\" name=\"QzPopupDiv\" image=\"54\" title=\"Popup Div\"/>"
    "</container></ConnectGroup>";

// Five entries are good: Edit, button, Tree, Odd and Chart. The others each fail for one reason:
// no Id, no Name, no Title, a wrong tag, no Progid, or an Id already used, once within the section
// and once across the two sections.
const char kProject[] =
    "<ConnectGroup>"
    "<Container Version=\"1000\" Url=\"\">"
    "<Component Id=\"Edit\" Name=\"qzEdit\" Title=\"Edit\" Image=\"3\" Width=\"121\" Height=\"21\" Style=\"flat\"/>"
    "<component id=\"button\" name=\"qzButton\" title=\"Button\"/>"
    "<Component Id=\"Tree\" Name=\"qzTreeView\" Module=\"QzTreeView\" Title=\"Tree View\" Image=\"10002\" Width=\"50\"/>"
    "<Component Id=\"BUTTON\" Name=\"other\" Title=\"Second\"/>"
    "<Component Name=\"noid\" Title=\"x\"/>"
    "<Component Id=\"NoName\" Title=\"x\"/>"
    "<Component Id=\"NoTitle\" Name=\"qzStatic\"/>"
    "<Item Id=\"Wrong\" Name=\"w\" Title=\"w\"/>"
    "<Component Id=\"Odd\" Name=\"qzOdd\" Title=\"Odd\" Height=\"30\"/>"
    "</Container>"
    "<ActiveX Version=\"1000\">"
    "<Component Id=\"Chart\" Progid=\"Acme.Chart.1\" Module=\"Ignored\" UsePersistdata=\"true\" Nowindow=\"1\" "
    "Title=\"Chart\"/>"
    "<Component Id=\"NoProg\" Name=\"x\" Title=\"x\"/>"
    "<Component Id=\"edit\" Progid=\"Dup.Edit\" Title=\"dup\"/>"
    "</ActiveX></ConnectGroup>";

// services keeps a plain pointer to tmpl. Members are destroyed in reverse order, so tmpl,
// declared first, outlives both services and list.
struct Fixture {
  Fixture() : services(L"C:\\") {
    EXPECT_TRUE(tmpl.LoadXML(kTemplate, (int)strlen(kTemplate)));
    EXPECT_TRUE(project.LoadXML(kProject, (int)strlen(kProject)));
    services.startTemplate = &tmpl;
    // This count is the N that user images are shifted by: Tree's "10002" is user image 2, held as
    // 123 + 2 = 125.
    list.SetStandardImageCount(123);
  }
  Qz_XmlDOM tmpl, project;
  RecordingServices services;
  Qz_RegCompList list;
};

TEST(RegCompList, ReadsEntriesOfBothSectionsInOrder) {
  Fixture f;
  EXPECT_EQ(f.list.LoadFromStartXml(f.project, L"C:\\p\\start.xml"), 5);

  // The rows show how gaps are filled. The module falls back to the name, as for qzEdit, while the
  // ActiveX entry takes its name from Progid and a fixed module, its own "Ignored" being passed
  // over. Both "true" and "1" are read as 1. Odd keeps its own height of 30 and gets width 0,
  // since the template doesn't know it.
  struct Row {
    const wchar_t* id;
    bool activeX;
    const wchar_t* name;
    const wchar_t* module;
    const wchar_t* title;
    const wchar_t* style;
    int image, width, height, persist, nowindow;
  } rows[] = {
      {L"Edit", false, L"qzEdit", L"qzEdit", L"Edit", L"flat", 3, 121, 21, 0, 0},
      // lower-case names; the size comes from the template
      {L"button", false, L"qzButton", L"qzButton", L"Button", L"", 14, 104, 21, 0, 0},
      // user image 2 held as N + 2; the missing height not in the template
      {L"Tree", false, L"qzTreeView", L"QzTreeView", L"Tree View", L"", 125, 50, 0, 0, 0},
      {L"Odd", false, L"qzOdd", L"qzOdd", L"Odd", L"", 14, 0, 30, 0, 0},
      {L"Chart", true, L"Acme.Chart.1", L"QzAxCommon320", L"Chart", L"", 14, 0, 0, 1, 1},
  };
  // This has to be an ASSERT: the loop runs to the list's count and would read past the end of
  // rows if there were more entries.
  ASSERT_EQ(f.list.GetCount(), (int)(sizeof(rows) / sizeof(rows[0])));
  for (int i = 0; i < f.list.GetCount(); ++i) {
    const Qz_RegComp* e = f.list.GetEntry(i);
    const Row& r = rows[i];
    SCOPED_TRACE(r.id);
    EXPECT_STREQ(e->id, r.id);
    EXPECT_EQ(e->activeX, r.activeX);
    EXPECT_STREQ(e->name, r.name);
    EXPECT_STREQ(e->module, r.module);
    EXPECT_STREQ(e->title, r.title);
    EXPECT_STREQ(e->style, r.style);
    EXPECT_EQ(e->image, r.image);
    EXPECT_EQ(e->width, r.width);
    EXPECT_EQ(e->height, r.height);
    EXPECT_EQ(e->usePersistdata, r.persist);
    EXPECT_EQ(e->nowindow, r.nowindow);
  }
}

TEST(RegCompList, ReportsRefusedElementsAndSkipsDuplicatesSilently) {
  Fixture f;
  f.list.LoadFromStartXml(f.project, L"C:\\p\\start.xml");
  // An entry is named by its Id in the message, or by "?" when the Id is what is missing. In the
  // ActiveX section a Name doesn't replace the Progid, so NoProg is refused although it has one.
  const wchar_t* expected[] = {
      L"[83BF0501] Attribute [id] is not found in the component '?''s define.",
      L"[83BF0501] Attribute [Name] is not found in the component 'NoName''s define.",
      L"[83BF0501] Attribute [title] is not found in the component 'NoTitle''s define.",
      L"[83BF0501] Attribute [Progid] is not found in the component 'NoProg''s define.",
  };
  // Exactly four warnings also proves that the two repeated Ids add none. The wrong tag is
  // reported by the other way, as one printed line.
  ASSERT_EQ(f.services.warnings.size(), sizeof(expected) / sizeof(expected[0]));
  for (size_t i = 0; i < f.services.warnings.size(); ++i) EXPECT_STREQ(f.services.warnings[i], expected[i]);
  ASSERT_EQ(f.services.printed.size(), 1u);
  EXPECT_STREQ(f.services.printed[0], L"Invaild Tag in Start Xml.");
  // "BUTTON" and the ActiveX "edit" lost to the first entries of their Id
  EXPECT_STREQ(f.list.FindById(L"BUTTON")->title, L"Button");
  EXPECT_FALSE(f.list.FindById(L"edit")->activeX);
}

TEST(RegCompList, LooksUpByIdNameAndCommand) {
  Fixture f;
  f.list.LoadFromStartXml(f.project, L"start.xml");
  EXPECT_STREQ(f.list.FindById(L"tREE")->id, L"Tree");
  EXPECT_EQ(f.list.FindById(L"Missing"), nullptr);
  // For an ActiveX entry the name searched here is its Progid, and letter case doesn't matter.
  EXPECT_STREQ(f.list.FindByName(L"acme.chart.1")->id, L"Chart");
  EXPECT_EQ(f.list.GetImageByName(L"QZEDIT"), 3);
  EXPECT_EQ(f.list.GetImageByName(L"none"), -1);

  // Command IDs count from 55001, so 55001 is entry 0 and 55005 is entry 4, the last of the five.
  // The values just outside that range must find nothing. An empty id in a row marks such a
  // command.
  struct Cmd {
    UINT cmd;
    const wchar_t* id;
    int image;
  } cmds[] = {{55000, L"", -1}, {55001, L"Edit", 3}, {55002, L"button", 14}, {55005, L"Chart", 14},
              {55006, L"", -1},  // the first template id
              {54999, L"", -1}, {56000, L"", -1}};
  for (const Cmd& c : cmds) {
    SCOPED_TRACE(c.cmd);
    // The string starts filled to show that a failed lookup clears it, so that a caller can't go
    // on with an Id from an earlier call.
    CString id = L"stale";
    EXPECT_EQ(f.list.GetIdByCommand(c.cmd, id), *c.id ? 1 : 0);
    EXPECT_STREQ(id, c.id);
    EXPECT_EQ(f.list.GetImageByCommand(c.cmd), c.image);
  }
}

TEST(RegCompList, EmptyProjectAndRebuild) {
  Fixture f;
  Qz_XmlDOM empty;
  // 15 is the exact length of the text, without the closing zero. It must be changed together with
  // the text.
  ASSERT_TRUE(empty.LoadXML("<ConnectGroup/>", 15));
  EXPECT_EQ(f.list.LoadFromStartXml(empty, L"s.xml"), 0);
  f.list.LoadFromStartXml(f.project, L"s.xml");
  // The reload below must give 5 again. Ids left behind by RemoveAll would make the same entries
  // count as duplicates, and they would be skipped.
  f.list.RemoveAll();
  EXPECT_EQ(f.list.GetCount(), 0);
  EXPECT_EQ(f.list.LoadFromStartXml(f.project, L"s.xml"), 5);
  // without a template the sizes stay 0
  f.services.startTemplate = nullptr;
  f.list.RemoveAll();
  f.list.LoadFromStartXml(f.project, L"s.xml");
  // button has no size of its own, so with the template it had 104. The 0 shows that the template
  // is asked for at each load and that nothing is remembered from the load before.
  EXPECT_EQ(f.list.FindById(L"button")->width, 0);
}

}  // namespace
