// The style editor's rows: sorted in by ID, new and copied IDs, renames and
// grid edits refused for taken or bad IDs, the row selected after a delete,
// and the "GlobalStyle" section written with only the values that are set.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include <cstring>

#include "NxdKeptSection.h"
#include "NxdShellUtil.h"
#include "NxdStyleEdit.h"
#include "model_test_util.h"

namespace {

// A text that does not parse is recorded as a test failure, yet the document is still returned and
// the caller goes on. Elements found in the document must not be used after the returned pointer
// has gone.
std::unique_ptr<Qz_XmlDOM> Doc(const char* text) {
  std::unique_ptr<Qz_XmlDOM> doc(new Qz_XmlDOM(65001));
  EXPECT_TRUE(doc->LoadXML(Qz_Buffer(text, (int)strlen(text))));
  return doc;
}

// Gives the element's text by saving a list that holds only that element. The pointer is
// dereferenced at once, so a lookup that may give null has to be checked before the call.
std::wstring Xml(const Qz_DOMElement* e) {
  Qz_DOMElemList one;
  one.Insert(0, *e);
  Qz_WString text;
  one.Save(text, 0, 1);
  return text.GetString();
}

// Joined in row order without blanks, so that one string comparison checks the order, the spelling
// and the number of rows.
std::wstring Ids(const NxdStyleWorkList& rows) {
  std::wstring ids;
  for (int i = 0; i < rows.Count(); ++i) ids += (i ? L"," : L"") + std::wstring(rows.At(i)->GetID().GetString());
  return ids;
}

// The project's templates as the runtime reads them from a section.
Qz_StyleTemplateList Templates(const char* section) {
  auto doc = Doc(section);
  Qz_StyleTemplateList list;
  Qz_DOMElement* root = doc->FindTagRecurs(L"GlobalStyle");
  // The root is tested in the loop condition, so a text without the section gives an empty list. A
  // child that Set refuses is left out.
  for (int i = 0; root && i < root->GetChildElementCount(); ++i) {
    Qz_StyleTemplate t;
    if (t.Set(root->GetChildElement(i))) list.Add(t);
  }
  return list;
}

TEST(StyleEdit, RowsAddedCopiedRenamedAndDeleted) {
  NxdStyleWorkList rows;
  rows.List(Templates("<GlobalStyle><style ID=\"b\"/><style ID=\"Blue\" TextColor=\"#102030\"/>"
                      "<style ID=\"a\"/></GlobalStyle>"));
  // The order ignores case: by character code the capital B of "Blue" would come before "a" and
  // "b".
  EXPECT_EQ(L"a,b,Blue", Ids(rows)) << "sorted in by ID";
  // Add returns the new row's index. New rows go to the end and take the first free number after
  // "style", here 0 and then 1.
  EXPECT_EQ(3, rows.Add());
  EXPECT_EQ(4, rows.Add());
  EXPECT_EQ(L"a,b,Blue,style0,style1", Ids(rows));
  EXPECT_FALSE(rows.Rename(4, L"STYLE0")) << "another template has the ID";
  EXPECT_FALSE(rows.Rename(4, L""));
  EXPECT_STREQ(L"style1", rows.At(4)->GetID().GetString());
  EXPECT_TRUE(rows.Rename(4, L"Style1")) << "its own ID in another case";
  EXPECT_TRUE(rows.Rename(0, L"zz")) << "a renamed row keeps its place";
  EXPECT_EQ(L"zz,b,Blue,style0,Style1", Ids(rows));
  ASSERT_TRUE(rows.Rename(0, L"a"));
  // The copy goes directly below its source, so copying row 2 gives row 3 and moves "style0" down.
  // Its ID is the source's ID with the first free number added.
  int copy = rows.Copy(rows.Find(L"Blue"));
  EXPECT_EQ(3, copy);
  EXPECT_EQ(L"a,b,Blue,Blue0,style0,Style1", Ids(rows));
  EXPECT_EQ(rows.At(2)->GetColor(0), rows.At(copy)->GetColor(0)) << "the copy has the values";
  EXPECT_NE(QZ_COLOR_DEFAULT, rows.At(copy)->GetColor(0));
  // Find ignores case, while the new ID is built from the source's own spelling. "Blue0" is taken
  // by now, so the number is 1.
  EXPECT_STREQ(L"Blue1", rows.At(rows.Copy(rows.Find(L"blue")))->GetID().GetString());
  EXPECT_EQ(-1, rows.Copy(17));
  // Seven rows stand here. The row that moves into the gap is selected, so deleting 0 gives 0.
  // After the last row it is the one before, so 6 gives 5. Row 9 does not exist, which gives -1
  // and removes nothing, and deleting the only row left gives -1 as well.
  struct Delete {
    int row, selected;
  } deletes[] = {{6, 5}, {0, 0}, {2, 2}, {9, -1}, {3, 2}, {0, 0}, {1, 0}, {0, -1}};
  for (const Delete& d : deletes) EXPECT_EQ(d.selected, rows.Delete(d.row)) << d.row << " of " << Ids(rows);
  EXPECT_EQ(0, rows.Count());
}

TEST(StyleEdit, GridEdits) {
  modeltest::RecordingServices services(L"C:\\");
  NxdStyleWorkList rows;
  rows.List(Templates("<GlobalStyle><style ID=\"Blue\" Font=\"Arial,10,Bold\"/><style ID=\"Red\"/></GlobalStyle>"));
  // The cases build on each other: they all edit row 0, and xml is the whole style after that
  // step. A refused edit therefore repeats the text of the case before it, and moving or removing
  // a case changes what the later ones must expect.
  struct Case {
    const wchar_t *caption, *text;
    // Red is in the low byte, while the written text is #RRGGBB: 0x0302F1 has blue 03, green 02
    // and red F1 and is written as "#F10203".
    DWORD color;
    BOOL taken;
    const wchar_t* xml;
  } cases[] = {
      {L"ID", L"Navy", 0, TRUE, L"<style ID=\"Navy\" Font=\"Arial,10,Bold\"/>"},
      {L"ID", L"red", 0, FALSE, L"<style ID=\"Navy\" Font=\"Arial,10,Bold\"/>"},
      {L"ID", L"9Navy", 0, FALSE, L"<style ID=\"Navy\" Font=\"Arial,10,Bold\"/>"},
      {L"ID", L"Na vy", 0, FALSE, L"<style ID=\"Navy\" Font=\"Arial,10,Bold\"/>"},
      {L"Font", L"", 0, TRUE, L"<style ID=\"Navy\"/>"},
      {L"FixedFont", L"Courier New,9", 0, TRUE, L"<style ID=\"Navy\" FixedFont=\"Courier New,9\"/>"},
      {L"Light3dColor", nullptr, 0x00FF01, TRUE,
       L"<style ID=\"Navy\" FixedFont=\"Courier New,9\" Light3dColor=\"#01FF00\"/>"},
      {L"TextColor", nullptr, 0x0302F1, TRUE,
       L"<style ID=\"Navy\" FixedFont=\"Courier New,9\" TextColor=\"#F10203\" Light3dColor=\"#01FF00\"/>"},
      {L"Style", L"x", 0, FALSE,
       L"<style ID=\"Navy\" FixedFont=\"Courier New,9\" TextColor=\"#F10203\" Light3dColor=\"#01FF00\"/>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.taken, rows.SetValue(0, c.caption, c.text, c.color, 65001)) << c.caption << " " << (c.text ? c.text : L"");
    Qz_DOMElement style(QZ_NODE_EMPTY, L"style");
    // A fresh element for each case shows just the values set now. Attributes are written in a
    // fixed order, not in the order of the edits: TextColor is set after Light3dColor but stands
    // before it.
    NxdStyleWorkList::WriteStyle(*rows.At(0), &style);
    EXPECT_EQ(c.xml, Xml(&style)) << c.caption;
  }
  // SetValue returns only FALSE for a bad ID. The reason arrives as a printed line, which the
  // recording services keep.
  EXPECT_TRUE(services.Printed(L"part of ID"));
  // The font emptied in an earlier case reads as the default font, and WriteStyle writes no
  // attribute for it.
  EXPECT_STREQ(L"Default,-1", rows.At(0)->GetFont(QZ_STYLEFONT_NORMAL).GetStr().GetString());
  EXPECT_FALSE(rows.SetValue(5, L"ID", L"Other", 0, 65001));
  ASSERT_TRUE(rows.SetDefault(0));
  EXPECT_STREQ(L"Navy", rows.At(0)->GetID().GetString());
  EXPECT_TRUE(rows.At(0)->IsDefault());
}

TEST(StyleEdit, TheSectionWritten) {
  // An existing GlobalStyle is filled wherever it is, even in a document without a ConnectGroup.
  // Otherwise the section is added to the ConnectGroup, and with neither of them nothing is
  // written.
  struct Case {
    const char* start;
    BOOL written;
    const wchar_t* section;
  } cases[] = {
      {"<ConnectGroup><GlobalStyle><style ID=\"b\" TextColor=\"#010203\"/><style ID=\"a\"/></GlobalStyle></ConnectGroup>",
       TRUE, L"<GlobalStyle><style ID=\"a\"/><style ID=\"b\" TextColor=\"#010203\"/></GlobalStyle>"},
      {"<ConnectGroup><Variables/></ConnectGroup>", TRUE,
       L"<GlobalStyle><style ID=\"a\"/><style ID=\"b\" TextColor=\"#010203\"/></GlobalStyle>"},
      {"<ConnectGroup/>", TRUE,
       L"<GlobalStyle><style ID=\"a\"/><style ID=\"b\" TextColor=\"#010203\"/></GlobalStyle>"},
      {"<Root><Deep><GlobalStyle/></Deep></Root>", TRUE,
       L"<GlobalStyle><style ID=\"a\"/><style ID=\"b\" TextColor=\"#010203\"/></GlobalStyle>"},
      {"<Root><Variables/></Root>", FALSE, nullptr},
  };
  NxdStyleWorkList rows;
  // The rows are read once, which sorts "a" before "b", and are then written into every document.
  // That is why the expected section is the same in each case that succeeds.
  rows.List(Templates(cases[0].start));
  for (const Case& c : cases) {
    auto doc = Doc(c.start);
    // The "old" template tells the two outcomes apart: a successful write replaces the whole list,
    // a failed one leaves this single template in it.
    Qz_StyleTemplateList runtime = Templates("<GlobalStyle><style ID=\"old\"/></GlobalStyle>");
    CString error;
    EXPECT_EQ(c.written, rows.Write(doc.get(), &runtime, &error)) << c.start;
    EXPECT_EQ(c.written, error.IsEmpty()) << c.start;
    Qz_DOMElement* section = doc->FindTagRecurs(L"GlobalStyle");
    if (!c.written) {
      EXPECT_NE(-1, error.Find(L"no ConnectGroup"));
      EXPECT_EQ(nullptr, section);
      EXPECT_EQ(1, runtime.Count());
      continue;
    }
    ASSERT_NE(nullptr, section) << c.start;
    EXPECT_EQ(c.section, Xml(section)) << c.start;
    ASSERT_EQ(2, runtime.Count());
    EXPECT_STREQ(L"a", runtime.GetSafeItem(0)->GetID().GetString());
    EXPECT_EQ(nullptr, runtime.GetSafeItem(L"old"));
  }
  // written values read back the same
  auto doc = Doc("<ConnectGroup/>");
  rows.SetValue(1, L"Font", L"Tahoma,9,Bold,Italic", 0, 65001);
  // The runtime list may be null and the error text may be left out, in which case only the
  // document is written.
  ASSERT_TRUE(rows.Write(doc.get(), nullptr));
  NxdStyleWorkList again;
  std::wstring written = Xml(doc->FindTagRecurs(L"GlobalStyle"));
  again.List(Templates(std::string(written.begin(), written.end()).c_str()));  // ASCII text
  Qz_DOMElement style(QZ_NODE_EMPTY, L"style");
  NxdStyleWorkList::WriteStyle(*again.At(1), &style);
  EXPECT_EQ(L"<style ID=\"b\" Font=\"Tahoma,9,Bold,Italic\" TextColor=\"#010203\"/>", Xml(&style));
}

// A kept section put back: its content as it was in the same element, or
// the element dropped when there was none (the owner's kind again); the
// other elements of the document are the same objects as before.
TEST(KeptSection, PutsBackOnlyTheSection) {
  struct Case {
    const char* start;
    const char* expected;
  } cases[] = {
      {"<ConnectGroup><AppGroups/><GlobalStyle><style ID=\"a\"/></GlobalStyle></ConnectGroup>",
       "<ConnectGroup><AppGroups/><GlobalStyle><style ID=\"a\"/></GlobalStyle></ConnectGroup>"},
      {"<ConnectGroup><AppGroups/></ConnectGroup>", "<ConnectGroup><AppGroups/></ConnectGroup>"},
      {"<ConnectGroup/>", "<ConnectGroup/>"},
  };
  for (const Case& c : cases) {
    auto doc = Doc(c.start);
    Qz_DOMElement* connect = doc->GetRootList().GetSafeItem(L"ConnectGroup");
    ASSERT_NE(nullptr, connect) << c.start;
    // These pointers are taken before the write so that the same objects can be recognized after
    // Restore. Either is null when the case has no such element.
    Qz_DOMElement* groups = connect->GetChildElement(L"AppGroups");
    Qz_DOMElement* before = connect->GetChildElement(L"GlobalStyle");
    // This has to come before Write, since it keeps the section as it is at construction.
    NxdKeptSection kept(connect, L"GlobalStyle");
    NxdStyleWorkList rows;
    rows.Add();
    ASSERT_TRUE(rows.Write(doc.get(), nullptr)) << c.start;
    kept.Restore();
    // The comparison also covers how an empty owner is written: the last case must give the short
    // form again, not a start and an end tag.
    EXPECT_EQ(std::wstring(c.expected, c.expected + strlen(c.expected)), Xml(connect)) << c.start;
    EXPECT_EQ(groups, connect->GetChildElement(L"AppGroups")) << c.start;
    if (before) EXPECT_EQ(before, connect->GetChildElement(L"GlobalStyle")) << c.start;
  }
  // Without an owner element there is nothing to keep, and Restore must cope with that.
  NxdKeptSection nothing(nullptr, L"GlobalStyle");
  nothing.Restore();
}

}  // namespace
