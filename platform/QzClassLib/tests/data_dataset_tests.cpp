// Datasets: columns and constants, rows and cells, copies, dataset lists, and
// the dataset XML in its element, byte and text forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzclass_test_util.h"

namespace {

Qz_Buffer Blob(const std::string& bytes) { return Qz_Buffer(bytes.data(), (int)bytes.size()); }

Qz_Variant Cell(const Qz_Dataset& ds, int row, const wchar_t* id)
{
    Qz_Variant v;
    ds.GetColumn(row, id, v);
    return v;
}

// A dataset with every column type, constants, an id starting with a digit,
// Korean texts, texts with outer blanks, empty and null cells, bytes with
// every value, and one large row.
Qz_Dataset RichDataset()
{
    Qz_Dataset ds(949);
    ds.SetId(L"ds\xD55C");
    ds.AddColumn(L"NAME", QZ_COL_STRING, 80);
    ds.AddColumn(L"AMOUNT", QZ_COL_DECIMAL, 12);
    ds.AddColumn(L"COUNT", QZ_COL_INT, 4);
    ds.AddColumn(L"PRICE", QZ_COL_CURRENCY, 8);
    ds.AddColumn(L"WHEN", QZ_COL_DATE, 0);
    ds.AddColumn(L"DATA", QZ_COL_BLOB, 0);
    ds.AddColumn(L"1abc", QZ_COL_STRING, 10);
    ds.AddColumn(L"MEMO", QZ_COL_LONG, 0);
    Qz_ColInfo summed(L"TOTAL", QZ_COL_DECIMAL, 10);
    summed.SetSumm(0x21);
    summed.SetGroupSumm(0x80);
    summed.SetSumText(L"\xD569\xACC4");
    summed.SetBindCol(L"AMOUNT");
    summed.SetMapValue(L"a=b");
    ds.AddColumn(summed);
    ds.AddConstColumn(L"Const0", Qz_Variant(12));
    ds.AddConstColumn(L"Title", Qz_Variant(L"\xC81C\xBAA9 & <x>"));
    Qz_Variant bytes;
    bytes.SetBinary(Blob(std::string("\x00\x01\xFF\x80z", 5)));
    ds.AddConstColumn(L"Icon", bytes);
    Qz_DateTime when;
    when.Set(2026, 12, 16, 23, 59, 58, 123);
    Qz_Variant date;
    date.SetDate(when);
    ds.AddConstColumn(L"Stamp", date);

    int r = ds.AppendRow();
    ds.SetColumn(r, L"NAME", L"\xAE40\xCCA0\xC218");
    ds.SetColumn(r, L"AMOUNT", Qz_Variant(1.5));
    ds.SetColumn(r, L"COUNT", Qz_Variant(-7));
    Qz_Variant price;
    price.SetCurrency(1234.5678);
    ds.SetColumn(r, L"PRICE", price);
    ds.SetColumn(r, L"WHEN", date);
    std::string all;
    for (int i = 0; i < 256; ++i) all += (char)i;
    Qz_Variant allBytes;
    allBytes.SetBinary(Blob(all));
    ds.SetColumn(r, L"DATA", allBytes);
    ds.SetColumn(r, L"1abc", L"digit id");
    ds.SetColumn(r, L"MEMO", L"  two blanks\tand a tab\r\n");
    ds.SetColumn(r, L"TOTAL", Qz_Variant(0.25));

    r = ds.AppendRow();  // empty and null cells
    Qz_Variant null;
    null.SetNull();
    ds.SetColumn(r, L"NAME", null);

    r = ds.AppendRow();  // a large row
    std::wstring big;
    for (int i = 0; i < 200000; ++i) big += (wchar_t)(i % 3 ? L'a' + i % 26 : 0xAC00 + i % 400);
    ds.SetColumn(r, L"MEMO", big.c_str());
    ds.SetColumn(r, L"NAME", L"<&>\"'");
    return ds;
}

TEST(Dataset, ColumnsConstantsAndIndexes)
{
    Qz_Dataset ds;
    EXPECT_EQ(ds.AddColumn(L"A", QZ_COL_STRING, 10), 0);
    EXPECT_EQ(ds.AddColumn(L"B", QZ_COL_INT, 4), 1);
    EXPECT_EQ(ds.AddConstColumn(L"K", Qz_Variant(5)), 2);
    EXPECT_EQ(ds.AddColumn(L"C", QZ_COL_DATE, 0), 2);  // constants stay after the normal columns
    EXPECT_EQ(ds.GetColIndex(L"k"), 3);
    EXPECT_EQ(ds.GetColInfo(3)->GetOrgIdx(), 3);
    EXPECT_EQ(ds.GetColCount(), 4);
    EXPECT_EQ(ds.GetNormalColCount(), 3);
    EXPECT_EQ(ds.GetConstCount(), 1);
    EXPECT_EQ(ds.GetColID(ds.GetNormalColCount() + 0), L"K");
    EXPECT_EQ(ds.AddColumn(L"a", QZ_COL_INT, 7, 1), 0);  // replaced, position kept
    EXPECT_EQ(ds.GetColInfo(L"A")->GetType(), QZ_COL_INT);
    EXPECT_EQ(ds.GetColInfo(0)->GetId(), L"A");
    EXPECT_EQ(ds.AddColumn(L"A", QZ_COL_STRING, 1, 0), -1);
    EXPECT_EQ(ds.AddColumn(L"", QZ_COL_STRING, 1), -1);
    EXPECT_EQ(ds.AddColumn(L"K", QZ_COL_STRING, 1), -1);
    EXPECT_EQ(ds.AddConstColumn(L"B", Qz_Variant(1)), -1);
    EXPECT_EQ(ds.GetColIndex(L"none"), -1);
    EXPECT_EQ(ds.GetColInfo(9), nullptr);
    EXPECT_EQ(ds.GetColIdxByOrder(3), 3);
    EXPECT_EQ(ds.GetColIdxByOrder(4), -1);

    struct {
        const wchar_t* name;
        int no;
    } types[] = {{L"string", 1}, {L"TEXT", 1}, {L"Int", 2}, {L"integer", 2}, {L"NUMBER", 2},
                 {L"decimal", 4}, {L"DOUBLE", 4}, {L"currency", 6}, {L"date", 8}, {L"blob", 9},
                 {L"Binary", 9}, {L"url", 10}, {L"long", 11}, {L"LongText", 11}, {L"char", 12},
                 {L"what", 1}, {L"", 1}};
    for (auto& t : types) EXPECT_EQ(Qz_ColList::GetTypeNo(t.name), t.no) << t.name;
    EXPECT_STREQ(Qz_ColList::GetTypeStr(0), L"STRING");
    EXPECT_STREQ(Qz_ColList::GetTypeStr(2), L"INT");
    EXPECT_STREQ(Qz_ColList::GetTypeStr(77), L"STRING");
}

TEST(Dataset, RowsCellsAndTextConversion)
{
    Qz_Dataset ds;
    ds.AddColumn(L"S", QZ_COL_STRING, 10);
    ds.AddColumn(L"I", QZ_COL_INT, 4);
    ds.AddColumn(L"D", QZ_COL_DECIMAL, 8);
    ds.AddColumn(L"C", QZ_COL_CURRENCY, 8);
    ds.AddColumn(L"T", QZ_COL_DATE, 0);
    ds.AddColumn(L"B", QZ_COL_BLOB, 0);
    ds.AddConstColumn(L"K", Qz_Variant(L"k"));
    ASSERT_EQ(ds.AppendRow(), 0);

    struct {
        const wchar_t* col;
        const wchar_t* text;
        int type;
        const wchar_t* shown;
    } cases[] = {
        {L"S", L"12", QZ_VT_STRING, L"12"},        {L"I", L" 42xyz", QZ_VT_INT, L"42"},
        {L"D", L"2.5", QZ_VT_DOUBLE, L"2.5"},      {L"C", L"1.23456", QZ_VT_CURRENCY, L"1.2346"},
        {L"T", L"2026-01-02 03:04:05", QZ_VT_DATE, L"2026-01-02 03:04:05"},
        {L"T", L"not a date", QZ_VT_STRING, L"not a date"},
        {L"B", L"QUJD", QZ_VT_BINARY, L"ABC"},     {L"B", L"\xD55C!", QZ_VT_BINARY, nullptr},
        {L"S", L"", QZ_VT_EMPTY, L""},             {L"K", L"new", QZ_VT_STRING, L"new"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ds.SetColumn(0, c.col, c.text), 0) << c.text;
        Qz_Variant v = Cell(ds, 0, c.col);
        EXPECT_EQ(v.GetType(), c.type) << c.text;
        if (c.shown) EXPECT_EQ(v.ToString(), c.shown) << c.text;
    }
    // A constant is set and read with any row.
    Qz_Variant k;
    EXPECT_EQ(ds.GetColumn(57, L"K", k), 0);
    EXPECT_EQ(k.ToString(), L"new");
    // Bad rows and columns.
    Qz_Variant out(L"stale");
    EXPECT_EQ(ds.GetColumn(1, L"S", out), -1);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(ds.SetColumn(0, L"none", L"x"), -1);
    EXPECT_EQ(ds.SetColumn(-1, 0, L"x"), -1);

    // Insert, move, delete; a column added later reads empty in old rows.
    ds.SetColumn(0, L"S", L"r0");
    ds.SetColumn(ds.AppendRow(), L"S", L"r1");
    EXPECT_EQ(ds.InsertRow(0), 0);
    ds.SetColumn(0, L"S", L"new0");
    EXPECT_EQ(ds.InsertRow(9), -1);
    EXPECT_EQ(ds.MoveRow(0, 2), 1);
    EXPECT_EQ(Cell(ds, 0, L"S").ToString(), L"r0");
    EXPECT_EQ(Cell(ds, 2, L"S").ToString(), L"new0");
    ds.AddColumn(L"LATE", QZ_COL_STRING, 5);
    EXPECT_EQ(Cell(ds, 1, L"LATE").GetType(), QZ_VT_EMPTY);
    EXPECT_EQ(ds.SetColumn(1, L"LATE", L"x"), 0);
    EXPECT_EQ(Cell(ds, 1, L"LATE").ToString(), L"x");
    EXPECT_EQ(Cell(ds, 1, L"S").ToString(), L"r1");  // the row's cells moved with it
    EXPECT_EQ(ds.DeleteRow(1), 1);
    EXPECT_EQ(ds.DeleteRow(5), 0);
    EXPECT_EQ(ds.GetRowCount(), 2);
    EXPECT_EQ(ds.GetRowCountNF(), 2);

    // Copies are independent; an empty copy keeps columns and constants.
    Qz_Dataset copy(ds);
    copy.SetColumn(0, L"S", L"changed");
    copy.SetColumn(0, L"K", L"changed");
    EXPECT_EQ(Cell(ds, 0, L"S").ToString(), L"r0");
    EXPECT_EQ(Cell(ds, 0, L"K").ToString(), L"new");
    Qz_Dataset empty;
    empty.Assign(ds, 0);
    EXPECT_EQ(empty.GetColCount(), ds.GetColCount());
    EXPECT_EQ(empty.GetRowCount(), 0);
    copy = ds;
    EXPECT_TRUE(copy == ds);

    ds.SetId(L"keep");
    ds.SetCodePage(949);
    ds.ClearAll();
    EXPECT_EQ(ds.GetColCount(), 0);
    EXPECT_EQ(ds.GetRowCount(), 0);
    EXPECT_EQ(ds.GetId(), L"keep");
    EXPECT_EQ(ds.GetCodePage(), 949u);
}

// Rows made, moved and freed in every order keep their own cells: a model of
// the cell texts is changed alongside the dataset by each step, and every
// cell of every row is compared after it. Rows come in blocks of many, so
// the steps free rows out of the order they were made, across blocks,
// between rows of other cell counts (a column added between appends), and
// make rows again after all were freed.
TEST(Dataset, RowsKeepTheirCellsThroughEveryChangeOfTheRowList)
{
    enum Op { kAppend, kInsert, kDelete, kMove, kAddColumn, kDeleteAll, kCopy };
    struct Step {
        Op op;
        int a, b;  // a count or a row (from the end when negative), a row
    } steps[] = {
        {kAppend, 300, 0},  {kDelete, 0, 0},    {kDelete, 150, 0},  {kInsert, 10, 0},  {kAddColumn, 0, 0},
        {kAppend, 70, 0},   {kMove, 0, -1},     {kDelete, -1, 0},   {kCopy, 0, 0},     {kAppend, 5, 0},
        {kAddColumn, 0, 0}, {kInsert, 0, 0},    {kDelete, 3, 0},    {kDeleteAll, 0, 0}, {kAppend, 130, 0},
        {kDelete, 64, 0},   {kMove, 100, 2},    {kCopy, 0, 0},      {kAppend, 1, 0},
    };
    Qz_Dataset ds;
    ds.AddColumn(L"N", QZ_COL_INT, 4);
    ds.AddColumn(L"T", QZ_COL_STRING, 40);
    std::vector<std::vector<std::wstring>> model;  // the texts of each row's cells
    int cols = 2, made = 0;
    // A new row: every cell of it set to a text of its own.
    auto fill = [&](int row) {
        std::vector<std::wstring> cells;
        for (int c = 0; c < cols; ++c) {
            std::wstring text = c == 0 ? std::to_wstring(made) : L"cell " + std::to_wstring(made) + L"." + std::to_wstring(c);
            EXPECT_EQ(ds.SetColumn(row, c, text.c_str()), 0);
            cells.push_back(text);
        }
        ++made;
        return cells;
    };
    auto at = [&](int i) { return i < 0 ? (int)model.size() + i : i; };
    for (size_t k = 0; k < sizeof steps / sizeof steps[0]; ++k) {
        const Step& st = steps[k];
        SCOPED_TRACE(k);
        switch (st.op) {
        case kAppend:
            for (int i = 0; i < st.a; ++i) {
                int row = ds.AppendRow();
                ASSERT_EQ(row, (int)model.size());
                model.push_back(fill(row));
            }
            break;
        case kInsert:
            ASSERT_EQ(ds.InsertRow(at(st.a)), at(st.a));
            model.insert(model.begin() + at(st.a), fill(at(st.a)));
            break;
        case kDelete:
            ASSERT_EQ(ds.DeleteRow(at(st.a)), 1);
            model.erase(model.begin() + at(st.a));
            break;
        case kMove: {
            int from = at(st.a), to = at(st.b);
            ASSERT_EQ(ds.MoveRow(from, to), 1);
            std::vector<std::wstring> row = model[from];
            model.erase(model.begin() + from);
            model.insert(model.begin() + to, row);
            break;
        }
        case kAddColumn: {
            std::wstring name = L"C" + std::to_wstring(cols);
            ASSERT_EQ(ds.AddColumn(name.c_str(), QZ_COL_STRING, 20), cols);
            ++cols;
            // Old rows read the new column empty; some of them get a text.
            for (size_t r = 0; r < model.size(); ++r) {
                model[r].push_back(L"");
                if (r % 3 == 0) {
                    model[r].back() = L"late " + std::to_wstring(r);
                    EXPECT_EQ(ds.SetColumn((int)r, cols - 1, model[r].back().c_str()), 0);
                }
            }
            break;
        }
        case kDeleteAll:
            ds.DeleteAllRows();
            model.clear();
            break;
        case kCopy: {
            // A copy is whole and stays so while the original changes; the
            // original then takes the copy back.
            Qz_Dataset copy(ds);
            ASSERT_TRUE(copy == ds);
            if (model.size() > 1) {
                ASSERT_EQ(ds.DeleteRow(0), 1);
                ASSERT_EQ(ds.SetColumn(0, 1, L"changed"), 0);
            }
            ASSERT_EQ(copy.GetRowCount(), (int)model.size());
            ds = copy;
            break;
        }
        }
        ASSERT_EQ(ds.GetRowCount(), (int)model.size());
        for (size_t r = 0; r < model.size(); ++r)
            for (int c = 0; c < cols; ++c) {
                Qz_Variant v;
                ASSERT_EQ(ds.GetColumn((int)r, c, v), 0);
                ASSERT_EQ(std::wstring(v.ToString().GetString()), model[r][c]) << "row " << r << " column " << c;
            }
    }
}

TEST(DatasetList, AddReplaceAttachAndCopy)
{
    Qz_Dataset a;
    a.SetId(L"first");
    a.AddColumn(L"X", QZ_COL_STRING, 1);
    Qz_DatasetList list;
    EXPECT_EQ(list.AddDataset(a), 0);
    EXPECT_EQ(list.AddDataset(a, L"second"), 1);
    EXPECT_EQ(list.GetItem(1)->GetId(), L"second");
    EXPECT_EQ(a.GetId(), L"first");
    Qz_Dataset* fresh = new Qz_Dataset();
    fresh->SetId(L"FIRST");
    EXPECT_EQ(list.Attach(fresh), 0);  // the same id, compared without case, is replaced in place
    EXPECT_EQ(list.GetItem(0), fresh);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindId(L"Second"), 1);
    EXPECT_EQ(list.GetSafeItem(L"none"), nullptr);
    EXPECT_EQ(list.Attach(nullptr), -1);

    Qz_DatasetList copy(list);
    copy.GetItem(1)->AddColumn(L"Y", QZ_COL_INT, 1);
    EXPECT_EQ(list.GetItem(1)->GetColCount(), 1);
    EXPECT_TRUE(copy != list);
    copy = list;
    EXPECT_TRUE(copy == list);
    EXPECT_EQ(list.Delete(0), 1);
    EXPECT_EQ(list.Delete(5), 0);
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
}

TEST(Dataset, ManyColumnsAndConstantsAreFoundByIndexWithTheSameRules)
{
    // Past a few columns (and constants, and datasets) ids are found through
    // an index: ids stay unique without case, places stay, and an id changed
    // through the column or the dataset itself is found under its new name.
    Qz_Dataset ds;
    const int n = 3000;
    for (int i = 0; i < n; ++i) ASSERT_EQ(ds.AddColumn((L"Col" + std::to_wstring(i)).c_str(), QZ_COL_INT, 4), i);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(ds.AddConstColumn((L"K" + std::to_wstring(i)).c_str(), Qz_Variant(i)), n + i);
    EXPECT_EQ(ds.GetColIndex(L"COL2999"), 2999);
    EXPECT_EQ(ds.GetColIndex(L"k39"), n + 39);
    EXPECT_EQ(ds.AddColumn(L"col7", QZ_COL_STRING, 9), 7) << "an existing id is replaced in place";
    EXPECT_EQ(ds.GetColInfo(7)->GetType(), QZ_COL_STRING);
    EXPECT_EQ(ds.AddColumn(L"k3", QZ_COL_STRING, 1), -1) << "a constant's id is no column's";
    EXPECT_EQ(ds.AddConstColumn(L"COL9", Qz_Variant(1)), -1) << "nor a column's a constant's";
    EXPECT_EQ(ds.AddColumn(L"Late", QZ_COL_STRING, 1), n) << "constants stay after the normal columns";
    EXPECT_EQ(ds.GetColIndex(L"K0"), n + 1);
    EXPECT_EQ(ds.GetColInfo(n + 1)->GetOrgIdx(), n + 1);
    // Renamed through its description.
    ds.GetColList().GetItem(100)->SetId(L"Renamed");
    EXPECT_EQ(ds.GetColIndex(L"renamed"), 100);
    EXPECT_EQ(ds.GetColIndex(L"col100"), -1);
    EXPECT_EQ(ds.AddColumn(L"Col100", QZ_COL_INT, 1), n + 1) << "the old id is free again";
    // Renamed by assigning another description.
    *ds.GetColList().GetItem(200) = Qz_ColInfo(L"Assigned", QZ_COL_STRING, 3);
    EXPECT_EQ(ds.GetColIndex(L"ASSIGNED"), 200);
    EXPECT_EQ(ds.GetColIndex(L"col200"), -1);
    EXPECT_EQ(ds.GetColInfo(200)->GetOrgIdx(), 200) << "it keeps its place";
    ds.GetColList().GetItem(200)->SetId(L"Again");
    EXPECT_EQ(ds.GetColIndex(L"again"), 200);
    Qz_Dataset copy(ds);
    EXPECT_EQ(copy.GetColIndex(L"RENAMED"), 100);
    EXPECT_EQ(copy.GetColIndex(L"k39"), n + 2 + 39);

    Qz_DatasetList list;
    for (int i = 0; i < 200; ++i) {
        Qz_Dataset one;
        one.SetId((L"ds" + std::to_wstring(i)).c_str());
        ASSERT_EQ(list.AddDataset(one), i);
    }
    EXPECT_EQ(list.FindId(L"DS150"), 150);
    list.GetItem(150)->SetId(L"orders");
    EXPECT_EQ(list.FindId(L"Orders"), 150);
    EXPECT_EQ(list.FindId(L"ds150"), -1);
    Qz_Dataset other;
    other.SetId(L"ds7");
    *list.GetItem(8) = other;  // an assignment that gives a member another id
    EXPECT_EQ(list.FindId(L"ds8"), -1);
    EXPECT_EQ(list.Attach(new Qz_Dataset(other)), 7) << "the first of two equal ids";
    EXPECT_EQ(list.Delete(0), 1);
    EXPECT_EQ(list.FindId(L"orders"), 149);
    EXPECT_EQ(list.AddDataset(other, L"DS199"), 198) << "replaced in place";
    EXPECT_EQ(list.Count(), 199);
}

// The dataset as it reads back from its XML: empty strings and nulls come
// back empty, values by their column types.
TEST(DatasetXml, EveryFormKeepsTypesConstantsBlobsAndIds)
{
    const Qz_Dataset ds = RichDataset();
    struct Form {
        const char* name;
        int (*roundTrip)(const Qz_Dataset&, Qz_Dataset&);
    } forms[] = {
        {"element",
         [](const Qz_Dataset& src, Qz_Dataset& dst) {
             Qz_DOMElement parent(QZ_NODE_ELEMENT, L"Datasets");
             int n = src.SaveDataXml(&parent);
             // Dataset + 9 colinfo + 4 const + 3 records of 9 cells
             EXPECT_EQ(n, 1 + 9 + 4 + 3 + 27);
             Qz_DOMElement* e = parent.GetChildElement(L"Dataset");
             EXPECT_NE(e, nullptr);
             return dst.LoadDataXml(e);
         }},
        {"bytes 949",
         [](const Qz_Dataset& src, Qz_Dataset& dst) {
             Qz_Buffer b;
             EXPECT_GT(src.SaveDataXml(b, 1, 1, 1, 0), 0);
             EXPECT_NE(Bytes(b).find("encoding=\"euc-kr\""), std::string::npos);
             dst.SetCodePage(1252);  // the declaration decides
             return dst.LoadDataXml(b);
         }},
        {"bytes utf-8 compact",
         [](const Qz_Dataset& src, Qz_Dataset& dst) {
             Qz_Dataset u(src);
             u.SetCodePage(65001);
             Qz_Buffer b;
             EXPECT_GT(u.SaveDataXml(b, 0, 1, 1, 1), 0);
             EXPECT_EQ(Bytes(b).find("\r\n"), std::string::npos);
             EXPECT_EQ(Bytes(b).compare(0, 9, "<dataset "), 0);
             dst.SetCodePage(65001);  // no declaration: the dataset's code page
             return dst.LoadDataXml(b);
         }},
        {"text",
         [](const Qz_Dataset& src, Qz_Dataset& dst) {
             Qz_WString t;
             EXPECT_GT(src.SaveDataXml(t, 1, 1, 1, 0), 0);
             EXPECT_NE(t.Find(L"<col id=\"1abc\">digit id</col>"), -1);
             return dst.LoadDataXml(t.GetString());
         }},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        Qz_Dataset back;
        ASSERT_EQ(f.roundTrip(ds, back), 1);
        Qz_Dataset expected(ds);
        expected.SetCodePage(back.GetCodePage());
        EXPECT_TRUE(back == expected);
        EXPECT_EQ(back.GetId(), L"ds\xD55C");
        EXPECT_EQ(back.GetNormalColCount(), 9);
        EXPECT_EQ(back.GetConstCount(), 4);
        EXPECT_EQ(back.GetColIndex(L"Icon"), 9 + 2);
        EXPECT_EQ(back.GetConstValue(2)->GetType(), QZ_VT_BINARY);
        EXPECT_EQ(back.GetConstValue(3)->ToString(), L"2026-12-16 23:59:58.123");
        EXPECT_EQ(back.GetColInfo(L"TOTAL")->GetSumText(), L"\xD569\xACC4");
        EXPECT_EQ(Cell(back, 0, L"DATA").ToBuffer().GetLength(), 256);
        EXPECT_EQ(Cell(back, 0, L"MEMO").ToString(), L"  two blanks\tand a tab\r\n");
        EXPECT_EQ(Cell(back, 1, L"NAME").GetType(), QZ_VT_EMPTY);
        EXPECT_EQ(Cell(back, 2, L"MEMO").ToString().GetLength(), 200000);
    }
    // Column descriptions and rows can be left out.
    Qz_Buffer b;
    ASSERT_GT(ds.SaveDataXml(b, 0, 0, 0, 0), 0);
    EXPECT_EQ(Bytes(b).find("colinfo"), std::string::npos);
    EXPECT_EQ(Bytes(b).find("record"), std::string::npos);
    EXPECT_NE(Bytes(b).find("<const id=\"Const0\" type=\"INTEGER\">12</const>"), std::string::npos);
}

TEST(DatasetXml, LoadRules)
{
    struct {
        const wchar_t* text;
        int result;
        const wchar_t* id;
        int cols, consts, rows;
        const wchar_t* probe;  // "row:column=text"
    } cases[] = {
        // A form dataset keeps its data in Contents.
        {L"<Form><Dataset Id=\"ds1\"><Contents><colinfo id=\"A\" type=\"INT\"/><record><A>5</A></record>"
         L"</Contents></Dataset></Form>",
         1, L"ds1", 1, 0, 1, L"0:A=5"},
        {L"<Contents id=\"inner\"><colinfo id=\"A\"/></Contents>", 1, L"inner", 1, 0, 0, nullptr},
        // Cells of unknown columns add STRING columns; missing cells stay empty.
        {L"<dataset id=\"x\"><colinfo id=\"A\" size=\"3\"/><record><B>b</B></record><record><A>a</A></record></dataset>",
         1, L"x", 2, 0, 2, L"1:A=a"},
        // const, constcol and column all give constants; a repeated colinfo replaces.
        {L"<d><colinfo id=\"A\" type=\"INT\"/><colinfo id=\"a\" type=\"DATE\"/><const id=\"C1\" type=\"INTEGER\">3</const>"
         L"<constcol id=\"C2\">t</constcol><column id=\"C3\" type=\"DECIMAL\">0.5</column></d>",
         1, L"", 1, 3, 0, L"0:C3=0.5"},
        {L"<dataset/>", 1, L"", 0, 0, 0, nullptr},
        {L"", -1, L"", 0, 0, 0, nullptr},
        {L"no markup at all", -1, L"", 0, 0, 0, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (const char*)Qz_AString(c.text, -1, 65001));
        Qz_Dataset ds;
        ds.AddColumn(L"OLD", QZ_COL_STRING, 1);
        EXPECT_EQ(ds.LoadDataXml(c.text), c.result);
        EXPECT_EQ(ds.GetId(), c.id);
        EXPECT_EQ(ds.GetNormalColCount(), c.cols);
        EXPECT_EQ(ds.GetConstCount(), c.consts);
        EXPECT_EQ(ds.GetRowCount(), c.rows);
        if (c.probe) {
            std::wstring p(c.probe);
            size_t colon = p.find(L':'), eq = p.find(L'=');
            int row = std::stoi(p.substr(0, colon));
            std::wstring col = p.substr(colon + 1, eq - colon - 1);
            EXPECT_EQ(Cell(ds, row, col.c_str()).ToString(), p.substr(eq + 1).c_str());
        }
    }
    Qz_Dataset ds;
    EXPECT_EQ(ds.LoadDataXml((const Qz_DOMElement*)nullptr), -1);
    // Rows can be skipped.
    EXPECT_EQ(ds.LoadDataXml(L"<dataset><colinfo id=\"A\"/><record><A>1</A></record></dataset>", 0), 1);
    EXPECT_EQ(ds.GetRowCount(), 0);
    EXPECT_EQ(ds.GetColCount(), 1);
}

}  // namespace
