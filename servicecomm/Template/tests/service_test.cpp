// Helpers of the workbench's service model.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <qzwqinfo/WQService.h>

namespace {

// The third case shows the line rules: the break after the begin marker is kept, the marker line
// of the original source is dropped inside the XML too, and text behind the end marker on its own
// line is still taken. That gives "\n<a/>\n" plus " tail"; later lines are not read.
TEST(ServiceModelTest, XmlSourceKeepsItsLines) {
  struct Case { const char* what; const wchar_t* source; const wchar_t* xml; };
  const Case cases[] = {
      {"no begin marker", L"int a;\n<svc/>\n__SERVICE XML END__**/\n", L""},
      {"LF-only lines keep their breaks",
       L"/**__SERVICE XML BEGIN__<svc>\n<sql>SELECT a\nFROM t</sql>\n</svc>__SERVICE XML END__**/\nint main();\n",
       L"<svc>\n<sql>SELECT a\nFROM t</sql>\n</svc>"},
      {"original source lines outside the markers are never taken",
       L"//____ORG_SOURCE_BEGIN____\nold();\n//____ORG_SOURCE_END____\n/**__SERVICE XML BEGIN__\n<a/>\n//____ORG_SOURCE_BEGIN____\n__SERVICE XML END__**/ tail\n",
       L"\n<a/>\n tail"},
  };
  for (const Case& c : cases) {
    // Without a begin marker the old text must be replaced by an empty one.
    Qz_WString xml = L"stale";
    qz_GetXMLSource(c.source, xml);
    EXPECT_STREQ(c.xml, xml.GetString()) << c.what;
  }
}

TEST(ServiceModelTest, RecordsAreResetAndFreed) {
  // Two records are needed: the first is reset by hand below, the second reaches qz_ClearSvcList
  // with its child lists still filled.
  Qz_PtrList list;
  for (int k = 0; k < 2; ++k) {
    auto* info = new SVC_INFO;
    info->service = L"svc";
    info->text8 = L"8";
    info->text9 = L"9";
    info->text10 = L"10";
    // Each slot gets its own value, so a slot cleared or kept by mistake can be told apart.
    for (int i = 0; i < 11; ++i) info->number[i] = 100 + i;
    info->list13.Add(new SVC_TEXT10);
    info->list14.Add(new SVC_TEXT4);
    auto* ds = new DATASET_INFO;
    ds->name = L"Input";
    info->datasets.Add(ds);
    list.Add(info);
  }
  SVC_INFO* first = (SVC_INFO*)list.GetItem(0);
  // The dataset was named "Input", so the lookup ignores case.
  EXPECT_EQ(first->datasets.GetItem(0), qz_GetDatasetInfo(first->datasets, L"input"));
  EXPECT_EQ(nullptr, qz_GetDatasetInfo(first->datasets, L"output"));

  // The reset is partial: service, text9 and four of the numbers survive it.
  qz_InitSvcInfo(*first);
  EXPECT_TRUE(first->text8.IsEmpty());
  EXPECT_TRUE(first->text10.IsEmpty());
  EXPECT_STREQ(L"9", first->text9.GetString());
  EXPECT_STREQ(L"svc", first->service.GetString());
  EXPECT_EQ(0, first->list13.Count() + first->list14.Count() + first->datasets.Count());
  const int kept[] = {17, 20, 21, 22};
  const int cleared[] = {18, 19, 23, 24, 25, 26, 27};
  // Field numbers start at 17: field 20 is number[3] and must still hold 100 + 20 - 17 = 103.
  for (int f : kept) EXPECT_EQ(100 + f - 17, first->number[f - 17]) << f;
  for (int f : cleared) EXPECT_EQ(0, first->number[f - 17]) << f;

  qz_ClearSvcList(list);
  EXPECT_EQ(0, list.Count());
}

TEST(ServiceModelTest, DatasetColumnsAndCData) {
  Qz_Dataset ds;
  // This column must disappear; if the new ones were appended, the count would be 5.
  ds.AddColumn(L"old", QZ_COL_INT, 4);
  qz_MakeDatasetColumns(ds);
  ASSERT_EQ(4, ds.GetColCount());
  const struct { const wchar_t* id; int size; } cols[] = {{L"name", 255}, {L"type", 255}, {L"size", 255}, {L"comment", 1024}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(cols[i].id, ds.GetColInfo(i)->GetId().GetString());
    EXPECT_EQ(cols[i].size, ds.GetColInfo(i)->GetSize());
  }

  Qz_XmlDOM dom;
  ASSERT_TRUE(dom.LoadXML(L"<r><a>plain</a><b>x<![CDATA[SELECT 1\nFROM t]]></b></r>"));
  Qz_WString text;
  qz_GetCDataStr(*dom.FindTagRecurs(L"a"), text);
  EXPECT_STREQ(L"plain", text.GetString());
  // Once there is a CDATA section only its content counts, so the leading x is left out.
  qz_GetCDataStr(*dom.FindTagRecurs(L"b"), text);
  EXPECT_STREQ(L"SELECT 1\nFROM t", text.GetString());
}

TEST(ServiceModelTest, ResultMessagesAreShownOnlyWhenThereAreAny) {
  // Answers the box, which would otherwise wait for a user.
  vqtest::MessageBoxAnswerer answer(IDOK);
  Qz_Result empty;
  qz_DisplayResultMsg(empty);
  EXPECT_EQ(0, answer.Count());
  Qz_Result failed;
  failed.AddMsg(0x81000201, L"test", 1);
  qz_DisplayResultMsg(failed);
  EXPECT_EQ(1, answer.Count());
  EXPECT_NE(std::wstring::npos, answer.LastText().find(L"81000201"));
}

} // namespace
