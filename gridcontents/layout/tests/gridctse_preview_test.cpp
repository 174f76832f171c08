// The cell preview against a bound dataset: the source order of a cell's
// text, dates and masks, combo look-ups, alignment, display type and colour
// expressions.
#include "QzGridCtsePreview.h"
#include "QzGridCtseProps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class FixtureForm : public QzGridPreviewForm {
 public:
  FixtureForm()
  {
      bound.AddColumn(L"CODE", QZ_COL_STRING, 10);
      bound.AddColumn(L"DAY", QZ_COL_DATE, 8);
      bound.AddColumn(L"TEL", QZ_COL_STRING, 20);
      bound.AddColumn(L"QTY", QZ_COL_INT, 4);
      bound.AppendRow();
      bound.SetColumn(0, L"CODE", L"B");
      Qz_DateTime day;
      day.Set(2024, 3, 9);
      Qz_Variant d;
      d.SetDate(day);
      bound.SetColumn(0, L"DAY", d);
      bound.SetColumn(0, L"TEL", L"0212345678");
      bound.SetColumn(0, L"QTY", Qz_Variant(7));
      codes.AddColumn(L"CODE", QZ_COL_STRING, 10);
      codes.AddColumn(L"NAME", QZ_COL_STRING, 20);
      for (const auto& row : {std::make_pair(L"A", L"Apple"), std::make_pair(L"B", L"Banana")}) {
          const int r = codes.AppendRow();
          codes.SetColumn(r, L"CODE", row.first);
          codes.SetColumn(r, L"NAME", row.second);
      }
  }
  Qz_Script* GetScript() override { return &script; }
  Qz_Dataset* FindDataset(const wchar_t* name) override
  {
      if (Qz_WString(name).CompareNoCase(L"dsMain") == 0) return &bound;
      if (Qz_WString(name).CompareNoCase(L"dsCodes") == 0) return &codes;
      return nullptr;
  }
  int GetBindDatasetName(Qz_WString& name) override
  {
      if (bindName.empty()) return 0;
      name = bindName.c_str();
      return 1;
  }
  Qz_Dataset bound, codes;
  Qz_Script script;
  std::wstring bindName = L"dsMain";
};

Qz_GridCell Cell(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> props)
{
    Qz_GridCell c;
    for (const auto& p : props) QzGridCellProps::Set(c, p.first, p.second);
    return c;
}

const Qz_GridCell* P(const Qz_GridCell& c) { return &c; }

struct Preview : ::testing::Test {
  FixtureForm form;
  QzGridCtsePreview preview;
  void SetUp() override { preview.SetForm(&form); }
  std::wstring Text(const Qz_GridCell& c, int* empty = nullptr)
  {
      int e = 0;
      const Qz_WString t = preview.GetCellDisplayText(preview.GetBindDataset(), &c, e);
      if (empty) *empty = e;
      return std::wstring(t.GetString());
  }
};

TEST_F(Preview, TheDisplayTextFollowsTheCellsSource)
{
    struct Case {
      const wchar_t* name;
      Qz_GridCell cell;
      const wchar_t* text;
      int empty;
    };
    const Case cases[] = {
        {L"expression over text", Cell({{L"text", L"plain"}, {L"expr", L"1+2"}}), L"3", 0},
        {L"dataset column", Cell({{L"colid", L"CODE"}}), L"B", 0},
        {L"date with a mask", Cell({{L"colid", L"DAY"}, {L"Mask", L"dd.MM.yyyy"}}), L"09.03.2024", 0},
        {L"date without a mask", Cell({{L"colid", L"DAY"}}), L"2024-03-09", 0},
        {L"column text through the mask", Cell({{L"colid", L"TEL"}, {L"Mask", L"###-####-####"}}), L"021-2345-678", 0},
        {L"plain text is not masked here", Cell({{L"text", L"0212345678"}, {L"Mask", L"###-####"}}), L"0212345678", 0},
        {L"expression over a column", Cell({{L"expr", L"QTY*2"}}), L"14", 0},
        {L"nothing", Cell({}), L"", 1},
    };
    for (const Case& c : cases) {
        int empty = -1;
        EXPECT_EQ(c.text, Text(c.cell, &empty)) << c.name;
        EXPECT_EQ(c.empty, empty) << c.name;
    }
}

TEST_F(Preview, AColumnCellWithoutABoundDatasetIsEmpty)
{
    form.bindName.clear();
    QzGridCtsePreview fresh;
    fresh.SetForm(&form);
    int empty = 0;
    const Qz_GridCell c = Cell({{L"colid", L"CODE"}});
    EXPECT_EQ(L"", std::wstring(fresh.GetCellDisplayText(fresh.GetBindDataset(), &c, empty).GetString()));
    EXPECT_EQ(1, empty);
    const Qz_GridCell e = Cell({{L"expr", L"'x'+1"}});
    EXPECT_EQ(L"x1", std::wstring(fresh.GetCellDisplayText(fresh.GetBindDataset(), &e, empty).GetString()));
}

TEST_F(Preview, ComboCellsLookTheirCodeUp)
{
    Qz_Dataset* ds = preview.GetBindDataset();
    const Qz_GridCell found = Cell({{L"colid", L"CODE"}, {L"ComboDataset", L"dsCodes"}, {L"ComboCol", L"CODE"}, {L"ComboText", L"NAME"}});
    EXPECT_EQ(L"Banana", std::wstring(preview.GetComboDisplayText(ds, &found).GetString()));
    Qz_GridCell missing = found;
    form.bound.SetColumn(0, L"CODE", L"Z");
    EXPECT_EQ(L"", std::wstring(preview.GetComboDisplayText(ds, &missing).GetString()));
    Qz_GridCell codeOnly = Cell({{L"colid", L"CODE"}, {L"ComboCol", L"CODE"}});
    QzGridCellProps::Set(codeOnly, L"ComboText", L"");
    EXPECT_EQ(L"Z", std::wstring(preview.GetComboDisplayText(ds, &codeOnly).GetString()));
}

TEST_F(Preview, AlignmentDisplayAndColourExpressions)
{
    EXPECT_EQ(2, preview.EvalAlign(P(Cell({{L"align", L"expr:'CENTER'"}}))));
    EXPECT_EQ(255, preview.EvalAlign(P(Cell({{L"align", L"expr:'middle'"}}))));
    EXPECT_EQ(3, preview.EvalAlign(P(Cell({{L"align", L"right"}}))));
    EXPECT_EQ(1, preview.EvalVAlign(P(Cell({{L"Valign", L"expr:'top'"}}))));
    EXPECT_EQ(3, preview.EvalVAlign(P(Cell({{L"Valign", L"expr:'other'"}}))));
    EXPECT_EQ(32, preview.EvalDisplayType(P(Cell({{L"display", L"expr:'checkbox'"}}))));
    EXPECT_EQ(16, preview.EvalDisplayType(P(Cell({{L"display", L"expr:'nonsense'"}}))));
    EXPECT_EQ(0x0000FF, preview.EvalColorExpr(2, L"'red'"));
    EXPECT_EQ(255, preview.EvalColorExpr(-2, L"255"));
    EXPECT_EQ(-1, preview.EvalColorExpr(7, L"'red'"));
    EXPECT_EQ(-1, preview.EvalColorExpr(1, L"nosuchname("));
}

TEST_F(Preview, AFontExpressionTakesWhatItDoesNotSayFromTheGridsFont)
{
    Qz_FontInfo base;
    base.SetStr(L"Tahoma,9,Bold,Italic");
    preview.SetBaseFont(base);
    Qz_FontInfo font;
    ASSERT_EQ(1, preview.EvalFont(P(Cell({{L"Font", L"expr:'Arial,12'"}})), font));
    EXPECT_EQ(L"Arial", std::wstring(font.GetFace().GetString()));
    EXPECT_EQ(12, font.GetSize());
    // The platform's font text names its styles whenever it names a face
    // or a size: none here.
    EXPECT_EQ(0, font.GetBold());
    ASSERT_EQ(1, preview.EvalFont(P(Cell({{L"Font", L"expr:'Default,12'"}})), font));
    EXPECT_EQ(L"Tahoma", std::wstring(font.GetFace().GetString()));
    EXPECT_EQ(12, font.GetSize());
    EXPECT_EQ(0, preview.EvalFont(P(Cell({{L"Font", L"Arial,12"}})), font));
    EXPECT_EQ(0, preview.EvalFont(P(Cell({{L"Font", L"expr:''"}})), font));
}

TEST_F(Preview, ADomainPathOfThreeLevelsShowsTheLastItemsText)
{
    Qz_XmlDOM doc;
    ASSERT_EQ(1, doc.LoadXML(L"<domain><item id=\"Code\" text=\"Codes\"><item id=\"Short\" text=\"Short codes\">"
                             L"<item id=\"A\" text=\"Alpha\"/></item></item></domain>"));
    Qz_DomainElemList domains;
    Qz_DomainElement code;
    code.Set(doc.GetRootList().FindTagRecurs(L"item"));
    domains.Add(code);
    preview.SetDomains(&domains);
    Qz_WString text;
    ASSERT_EQ(1, preview.GetDomainText(P(Cell({{L"domainid", L"code.SHORT.a"}})), text));
    EXPECT_EQ(L"Alpha", std::wstring(text.GetString()));
    EXPECT_EQ(0, preview.GetDomainText(P(Cell({{L"domainid", L"Code.Long.A"}, {L"text", L"own"}})), text));
    EXPECT_EQ(0, preview.GetDomainText(P(Cell({{L"text", L"own"}})), text));
}

TEST_F(Preview, NumbersAndIntegersFollowTheRecordedKind)
{
    Qz_Dataset* ds = preview.GetBindDataset();
    int empty = 0;
    EXPECT_EQ(7.0, preview.GetCellNumber(ds, P(Cell({{L"colid", L"QTY"}})), empty));
    EXPECT_EQ(0, empty);
    EXPECT_EQ(0.0, preview.GetCellNumber(ds, P(Cell({{L"text", L""}})), empty));
    EXPECT_EQ(1, empty);
    EXPECT_EQ(50, preview.GetCellInteger(ds, P(Cell({{L"text", L"50"}}))));
    EXPECT_EQ(14, preview.GetCellInteger(ds, P(Cell({{L"expr", L"QTY*2"}}))));
}

}  // namespace
