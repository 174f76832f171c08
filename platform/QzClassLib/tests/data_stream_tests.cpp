// The XML and binary streams of variable and dataset lists: real-shaped
// files, round trips, and damaged input.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "qzclass_test_util.h"

namespace {

// The document with its declaration, in UTF-8 (65001) or euc-kr (949) bytes.
std::string DeclaredBytes(UINT cp, const std::wstring& doc)
{
    const std::wstring whole = std::wstring(L"<?xml version=\"1.0\" encoding=\"") +
                               (cp == 65001 ? L"utf-8" : L"euc-kr") + L"\"?>\r\n" + doc;
    int n = WideCharToMultiByte(cp, 0, whole.data(), (int)whole.size(), nullptr, 0, nullptr, nullptr);
    std::string bytes(n, '\0');
    WideCharToMultiByte(cp, 0, whole.data(), (int)whole.size(), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

Qz_Buffer ReadFixture(const char* name)
{
    std::string path = std::string(QZ_DATA_FIXTURES) + "/" + name;
    FILE* f = fopen(path.c_str(), "rb");
    std::string bytes;
    if (f) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
        fclose(f);
    }
    EXPECT_FALSE(bytes.empty()) << path;
    return Qz_Buffer(bytes.data(), (int)bytes.size());
}

Qz_WString CellText(const Qz_Dataset* ds, int row, const wchar_t* id)
{
    Qz_Variant v;
    if (ds) ds->GetColumn(row, id, v);
    return v.ToString();
}

// Variables of every type and two datasets, all of which the XML stream
// carries exactly (no empty texts in cells, which read back as empty).
void BuildLists(Qz_VariableList& vars, Qz_DatasetList& dss)
{
    vars.AddInt(L"ErrorCode", 0);
    vars.AddStr(L"ErrorMsg", L"\xC624\xB958 \xC5C6\xC74C & <ok>");
    vars.AddStr(L"EmptyText", L"");
    vars.AddStr(L"Blanks", L"  a  ");
    vars.Add(L"Ratio", Qz_Variant(0.125));
    Qz_Variant v;
    v.SetCurrency(-99.5);
    vars.Add(L"Money", v);
    Qz_DateTime t;
    t.Set(2001, 2, 3, 4, 5, 6, 7);
    v.SetDate(t);
    vars.Add(L"When", v);
    v.SetBinary(Qz_Buffer("\x00\xFF\x10", 3));
    vars.Add(L"Bytes", v);
    v.SetNull();
    vars.Add(L"Nothing", v);
    vars.Add(L"Unset", Qz_Variant());

    Qz_Dataset out(949);
    out.SetId(L"output");
    out.AddColumn(L"ID", QZ_COL_INT, 4);
    out.AddColumn(L"NAME", QZ_COL_STRING, 50);
    out.AddColumn(L"2nd", QZ_COL_DECIMAL, 8);
    out.AddConstColumn(L"Total", Qz_Variant(2));
    for (int i = 0; i < 2; ++i) {
        int r = out.AppendRow();
        out.SetColumn(r, L"ID", Qz_Variant(i + 1));
        out.SetColumn(r, L"NAME", i ? L"\xBC15\xC601\xD76C" : L"Kim");
        if (i) out.SetColumn(r, L"2nd", Qz_Variant(3.75));
    }
    dss.AddDataset(out);
    Qz_Dataset blank(949);
    blank.SetId(L"blank");
    dss.AddDataset(blank);
}

TEST(DataStream, FixturesAndPagesAsOneTable)
{
    struct Case {
        const char* fixture;
        int result;
        UINT cpIn, cpOut;
        std::function<void(const Qz_VariableList&, const Qz_DatasetList&)> check;
    } cases[] = {
        // An update configuration as the designer writes it (euc-kr; "Id", "type", "size").
        {"update_config.xml", 3, 0, 949,
         [](const Qz_VariableList& vars, const Qz_DatasetList& dss) {
             EXPECT_EQ(vars.GetSafeItem(L"version").ToString(), L"System::3.2.1");
             EXPECT_EQ(vars.GetSafeItem(L"Config").ToString(), L"True");
             const Qz_Dataset* ds = dss.GetSafeItem(L"Win32");
             ASSERT_NE(ds, nullptr);
             EXPECT_EQ(ds->GetColCount(), 4);
             EXPECT_EQ(ds->GetColInfo(L"STATUS")->GetSize(), 2);
             ASSERT_EQ(ds->GetRowCount(), 2);
             EXPECT_EQ(CellText(ds, 0, L"DEVICE"), L"Win32");
             EXPECT_EQ(CellText(ds, 0, L"SOURCE"), L"\xD55C\xAE00\\update_base.xml");
             EXPECT_EQ(CellText(ds, 1, L"SOURCE"), L"http://127.0.0.1/ce/update.xml");
             EXPECT_EQ(CellText(ds, 1, L"VERSION"), L"");
         }},
        // The update information the designer's update check reads.
        {"update_info.xml", 2, 949, 65001,
         [](const Qz_VariableList& vars, const Qz_DatasetList& dss) {
             EXPECT_EQ(vars.GetSafeItem(L"VERSION").ToString(), L"3.2.0.7");
             const Qz_Dataset* ds = dss.GetSafeItem(L"win32");
             ASSERT_NE(ds, nullptr);
             ASSERT_EQ(ds->GetRowCount(), 3);
             EXPECT_EQ(CellText(ds, 0, L"SOURCE"), L"http://127.0.0.1/upd/\xC124\xCE58.xml");
             EXPECT_EQ(CellText(ds, 2, L"DEVICE"), L"CE");
         }},
        // A request document: "Id" on a param, a "Dataset" element with io.
        {"request.xml", 3, 0, 65001,
         [](const Qz_VariableList& vars, const Qz_DatasetList& dss) {
             EXPECT_EQ(vars.GetSafeItem(L"svcid").ToString(), L"select");
             EXPECT_EQ(vars.GetSafeItem(L"rows").GetType(), QZ_VT_INT);
             EXPECT_EQ(CellText(dss.GetSafeItem(L"input"), 0, L"KEY"), L"a");
         }},
        // A gateway's HTML error page is XML of another kind; a form is too.
        {"error_page.html", -2, 949, 949, nullptr},
        {"form_dataset.xml", -2, 0, 0, nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Qz_VariableList vars;
        Qz_DatasetList dss;
        UINT cp = c.cpIn;
        EXPECT_EQ(QzXmlStreamLoad(ReadFixture(c.fixture), &vars, &dss, &cp), c.result);
        EXPECT_EQ(cp, c.cpOut);
        if (c.check) c.check(vars, dss);
        if (c.result < 0) {
            EXPECT_EQ(vars.Count(), 0);
            EXPECT_EQ(dss.Count(), 0);
        }
    }
    // Bytes that are not XML at all.
    Qz_VariableList vars;
    EXPECT_EQ(QzXmlStreamLoad(Qz_Buffer(), &vars, nullptr, nullptr), -1);
    EXPECT_EQ(QzXmlStreamLoad("\x01\x02 binary", 9, &vars, nullptr, nullptr), -1);
    EXPECT_EQ(QzXmlStreamLoad("<root><params></wrong></root>", -1, &vars, nullptr, nullptr), -1);
    EXPECT_EQ(vars.Count(), 0);
    // A record of plain cells whose end tag names another element.
    Qz_DatasetList badSets;
    EXPECT_EQ(QzXmlStreamLoad("<root><dataset id=\"s\"><colinfo id=\"A\"/><record><A>x</B></record></dataset></root>", -1,
                              nullptr, &badSets, nullptr),
              -1);
    EXPECT_EQ(badSets.Count(), 0);

    // The form's dataset itself reads through the dataset's own reader.
    Qz_Dataset form;
    ASSERT_EQ(form.LoadDataXml(ReadFixture("form_dataset.xml")), 1);
    EXPECT_EQ(form.GetId(), L"ds_menu");
    EXPECT_EQ(form.GetRowCount(), 2);
    EXPECT_EQ(CellText(&form, 0, L"MENU_NM"), L"\xC2DC\xC2A4\xD15C & \xAD00\xB9AC");
    Qz_Variant level;
    form.GetColumn(1, L"LEVEL", level);
    EXPECT_EQ(level.GetType(), QZ_VT_INT);
}

TEST(DataStream, XmlAndBinaryStreamsGiveEqualLists)
{
    Qz_VariableList vars;
    Qz_DatasetList dss;
    BuildLists(vars, dss);
    for (UINT cp : {949u, 65001u, 1252u}) {
        SCOPED_TRACE(cp);
        Qz_Buffer xml, bin;
        ASSERT_GT(QzXmlStreamSave(xml, &vars, &dss, cp), 0);
        ASSERT_GT(QzBinStreamSave(bin, &vars, &dss, cp), 0);
        EXPECT_EQ(Bytes(xml).compare(0, 5, "<?xml"), 0);
        Qz_VariableList xv, bv;
        Qz_DatasetList xd, bd;
        UINT readCp = 0;
        EXPECT_EQ(QzXmlStreamLoad(xml, &xv, &xd, &readCp), vars.Count() + dss.Count());
        EXPECT_EQ(readCp, cp);
        EXPECT_EQ(QzBinStreamLoad(bin, &bv, &bd, 0), vars.Count() + dss.Count());
        // The same bytes at an odd address (a payload inside a message) read the same.
        const std::string shifted = " " + Bytes(bin);
        Qz_VariableList sv;
        Qz_DatasetList sd;
        EXPECT_EQ(QzBinStreamLoad(shifted.data() + 1, bin.GetLength(), &sv, &sd, 0), vars.Count() + dss.Count());
        EXPECT_TRUE(sd == bd);
        ASSERT_EQ(xv.Count(), vars.Count());
        ASSERT_EQ(bv.Count(), vars.Count());
        for (int i = 0; i < vars.Count(); ++i) {
            SCOPED_TRACE(testing::Message() << i);
            EXPECT_EQ(xv.Id(i), vars.Id(i));
            EXPECT_EQ(bv.Id(i), vars.Id(i));
            EXPECT_EQ(xv.GetSafeItem(i).GetType(), vars.GetSafeItem(i).GetType());
            EXPECT_EQ(bv.GetSafeItem(i).GetType(), vars.GetSafeItem(i).GetType());
            EXPECT_TRUE(xv.GetSafeItem(i) == vars.GetSafeItem(i));
            EXPECT_TRUE(bv.GetSafeItem(i) == vars.GetSafeItem(i));
        }
        EXPECT_TRUE(xd == dss);
        EXPECT_TRUE(bd == dss);
        EXPECT_TRUE(xd == bd);
        EXPECT_EQ(bd.GetItem(0)->GetCodePage(), cp);

        // Both streams read back after a compression round trip, as a "BIN"
        // payload travels; neither stream is taken for compressed data.
        for (const Qz_Buffer* plain : {&xml, &bin}) {
            EXPECT_FALSE(Qz_Compress::IsCompressBuffer(*plain));
            Qz_Buffer packed, unpacked;
            ASSERT_EQ(Qz_Compress::Encode(*plain, packed, 1, -1), 0);
            ASSERT_TRUE(Qz_Compress::IsCompressBuffer(packed));
            ASSERT_EQ(Qz_Compress::Decode(packed, unpacked), 0);
            Qz_DatasetList zd;
            int n = plain == &xml ? QzXmlStreamLoad(unpacked, nullptr, &zd, nullptr)
                                  : QzBinStreamLoad(unpacked, nullptr, &zd, 0);
            EXPECT_EQ(n, vars.Count() + dss.Count());
            EXPECT_TRUE(zd == dss);
        }
    }
    // Loads append: existing names are replaced in place, others stay.
    Qz_Buffer bin;
    QzBinStreamSave(bin, &vars, &dss, 949);
    Qz_VariableList more;
    more.AddStr(L"Mine", L"x");
    more.AddStr(L"errorcode", L"old");
    EXPECT_EQ(QzBinStreamLoad(bin, &more, nullptr, 0), vars.Count() + dss.Count());
    EXPECT_EQ(more.Id(0), L"Mine");
    EXPECT_EQ(more.GetSafeItem(1).GetType(), QZ_VT_INT);
    // Null lists write and read as empty; objects are written as empty texts.
    Qz_Buffer none;
    EXPECT_GT(QzXmlStreamSave(none, nullptr, nullptr, 65001), 0);
    EXPECT_EQ(QzXmlStreamLoad(none, nullptr, nullptr, nullptr), 0);
    Qz_VariableList obj;
    Qz_Variant p;
    p.SetObject(&obj);
    obj.Add(L"Ptr", p);
    ASSERT_GT(QzXmlStreamSave(none, &obj, nullptr, 65001), 0);
    EXPECT_NE(Bytes(none).find("<param id=\"Ptr\" type=\"string\"></param>"), std::string::npos);
    ASSERT_GT(QzBinStreamSave(none, &obj, nullptr, 65001), 0);
    Qz_VariableList objBack;
    EXPECT_EQ(QzBinStreamLoad(none, &objBack, nullptr, 0), 1);
    EXPECT_TRUE(objBack.GetSafeItem(0).IsEmpty());
    EXPECT_EQ(QzBinStreamSave(none, &obj, nullptr, 65001, 3000), -1);
}

// The stream reader reads a stream's datasets as the dataset reads the
// elements of the stream's document, wherever the bytes end (an element
// left open at the end included) and whatever else the stream holds.
// A dataset in the stream is written as the dataset's own XML writes it:
// the same column elements, attribute for attribute.
TEST(DataStream, DatasetsInTheStreamAreWrittenAsTheirOwnXml)
{
    Qz_VariableList vars;
    Qz_DatasetList dss;
    BuildLists(vars, dss);
    Qz_Buffer xml;
    ASSERT_GT(QzXmlStreamSave(xml, &vars, &dss, 65001), 0);
    const std::string stream = Bytes(xml);
    Qz_Buffer own;
    ASSERT_GT(dss.GetItem(0)->SaveDataXml(own, 0, 1, 0, 1), 0);
    const std::string ownText = Bytes(own);
    int columns = 0;
    for (size_t at = ownText.find("<colinfo"); at != std::string::npos; at = ownText.find("<colinfo", at + 1)) {
        const std::string element = ownText.substr(at, ownText.find('>', at) - at + 1);
        EXPECT_NE(stream.find(element), std::string::npos) << element;
        ++columns;
    }
    EXPECT_EQ(columns, 3);
}

// Every cell of a record is written as its value's text: the records of a
// dataset of typed values are the same bytes as those of a dataset holding
// the texts of the same values.
TEST(DataStream, RecordCellsAreWrittenAsTheirValueTexts)
{
    auto money = [](INT64 units) {
        Qz_Variant v;
        v.SetCurrencyUnits(units);
        return v;
    };
    auto when = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        Qz_DateTime t;
        EXPECT_EQ(t.Set(y, mo, d, h, mi, s, ms), 1) << y;
        Qz_Variant v;
        v.SetDate(t);
        return v;
    };
    Qz_Variant bytes, nothing;
    bytes.SetBinary(Qz_Buffer("\x00\xFF\x10<&", 5));
    nothing.SetNull();
    const struct Row {
        Qz_Variant number, decimal, currency, date, other;
    } rows[] = {
        {Qz_Variant(0), Qz_Variant(0.0), money(0), when(1899, 12, 30, 0, 0, 0, 0), Qz_Variant(L"\xD55C & <x>")},
        {Qz_Variant(-1), Qz_Variant(-0.125), money(-5000), when(1, 1, 1, 0, 0, 0, 0), bytes},
        {Qz_Variant(INT_MAX), Qz_Variant(1e300), money(123400), when(9999, 12, 31, 23, 59, 59, 999), nothing},
        {Qz_Variant(INT_MIN), Qz_Variant(3.0e-7), money(-9223372036854775807LL - 1), when(2024, 2, 29, 9, 5, 7, 10),
         Qz_Variant()},
        {Qz_Variant(1000000007), Qz_Variant(123456789.123456789), money(9223372036854775807LL),
         when(1970, 1, 1, 12, 0, 0, 1), Qz_Variant(7)},
        {Qz_Variant(42), Qz_Variant(-2.5e-300), money(1), when(100, 6, 15, 1, 2, 3, 100), money(-10001)},
    };
    std::vector<Row> all(std::begin(rows), std::end(rows));
    // Decimals of every size around the digits the format keeps: whole
    // numbers, halves to sixteenths, and their neighbours one unit away.
    for (double scale = 1e-6; scale < 1e17; scale *= 10) {
        for (double base : {1.0, 0.5, 0.0625, 0.1875, 0.9375, 1.3, 7.75, 99.999}) {
            const double d = base * scale;
            for (double x : {d, -d, std::nextafter(d, 0.0), std::nextafter(d, 1e300), d + 0.0625, d - 0.5}) {
                Row r{Qz_Variant(0), Qz_Variant(x), money(0), when(2000, 1, 1, 0, 0, 0, 0), Qz_Variant()};
                all.push_back(r);
            }
        }
    }
    for (double x : {9999999999.9375, -9999999999.9375, 1e10 - 0.0625, 1e10, 4503599627370496.0, 0.0001, -0.0})
        all.push_back(Row{Qz_Variant(0), Qz_Variant(x), money(0), when(2000, 1, 1, 0, 0, 0, 0), Qz_Variant()});
    Qz_Dataset typed(949), texts(949);
    const int types[] = {QZ_COL_INT, QZ_COL_DECIMAL, QZ_COL_CURRENCY, QZ_COL_DATE, QZ_COL_STRING};
    const wchar_t* ids[] = {L"N", L"D", L"C", L"T", L"O"};
    for (int c = 0; c < 5; ++c) {
        typed.AddColumn(ids[c], types[c], 10);
        texts.AddColumn(ids[c], QZ_COL_STRING, 10);
    }
    for (const Row& row : all) {
        const Qz_Variant* cells[] = {&row.number, &row.decimal, &row.currency, &row.date, &row.other};
        const int r = typed.AppendRow();
        ASSERT_EQ(texts.AppendRow(), r);
        for (int c = 0; c < 5; ++c) {
            typed.SetColumn(r, c, *cells[c]);
            Qz_Variant held;
            typed.GetColumn(r, c, held);
            ASSERT_EQ(held.GetType(), cells[c]->GetType()) << r << " " << c;
            Qz_WString text = held.GetType() == QZ_VT_BINARY ? Qz_WString(L"AP8QPCY=") : held.ToString();
            if (!text.IsEmpty()) texts.SetColumn(r, c, Qz_Variant(text.GetString()));
        }
    }
    for (UINT cp : {65001u, 949u}) {
        SCOPED_TRACE(cp);
        std::string records[2];
        const Qz_Dataset* sets[] = {&typed, &texts};
        for (int k = 0; k < 2; ++k) {
            Qz_DatasetList dss;
            dss.AddDataset(*sets[k]);
            Qz_Buffer xml;
            ASSERT_GT(QzXmlStreamSave(xml, nullptr, &dss, cp), 0);
            const std::string stream = Bytes(xml);
            const size_t at = stream.find("<record>");
            ASSERT_NE(at, std::string::npos) << stream;
            records[k] = stream.substr(at);
        }
        EXPECT_EQ(records[0], records[1]);
        for (const char* text : {"<N>-2147483648</N>", "<C>-922337203685477.5808</C>", "<C>-0.5</C>",
                                 "<C>12.34</C>", "<T>0001-01-01 00:00:00</T>", "<T>9999-12-31 23:59:59.999</T>",
                                 "<T>2024-02-29 09:05:07.010</T>", "<T>0100-06-15 01:02:03.100</T>",
                                 "<O>-1.0001</O>", "<O>AP8QPCY=</O>", "<O></O>", "<D>-0.125</D>",
                                 "<D>9999999999.9375</D>", "<D>1000000000.0625</D>"}) {
            EXPECT_NE(records[0].find(text), std::string::npos) << text << "\n" << records[0];
        }
    }
}

TEST(DataStream, StreamsCutAnywhereReadAsTheirDocument)
{
    Qz_VariableList vars;
    Qz_DatasetList dss;
    BuildLists(vars, dss);
    Qz_Buffer xml;
    ASSERT_GT(QzXmlStreamSave(xml, &vars, &dss, 65001), 0);
    std::string saved(xml.GetData(), xml.GetLength());
    // Records of every shape: plain ones (cells of the columns in any order
    // and case, empty, between blanks, with references, a long text) and
    // ones that are not (attributes, a column found by its id attribute or
    // added, loose text, comments, instructions, CDATA, nested elements, an
    // element named xml, a constant's name, hundreds of cells), and plain
    // ones with a cell twice, a cell of blanks, a text of references.
    const std::string longText(5000, 'L');
    std::string manyCells;
    for (int i = 0; i < 300; ++i) manyCells += "<A>" + std::to_string(i) + "</A>";
    const std::string shapes =
        "<root><params/><dataset id=\"s\"><colinfo id=\"A\" type=\"int\" size=\"4\"/>"
        "<colinfo id=\"B\" type=\"string\" size=\"9\"/><const id=\"K\" type=\"string\">k</const>\n"
        "<record><A>1</A><B>plain</B></record><record><b>lower</b><a>2</a></record>"
        "<record><A/><B></B></record><record>\n  <A> 3 </A>\n  <B>x &amp; y&#xD55C;</B>\n</record>"
        "<record><B>" + longText + "</B><A>4</A></record>"
        "<record><A x=\"1\">5</A><B>attr</B></record><record><A>6</A><col id=\"B\">by id</col></record>"
        "<record><A>7</A><C>new column</C><B>after</B></record><record>loose<A>8</A></record>"
        "<record><A>9</A>between<B>b</B></record><record><A>1<!-- c -->0</A><B>comment</B></record>"
        "<record><A>11</A><B>t<?pi x?></B></record><record><A>12</A><xml>x</xml><B>xml</B></record>"
        "<record><A>13</A><K>const</K></record><record><B>" + longText + "<![CDATA[c]]></B></record>"
        "<record><A>14</A><B><i>nested</i></B></record><record><B><![CDATA[only]]></B><A>15</A></record>"
        "<RECORD><A>16</A></RECORD><record>" + manyCells + "</record><record><A>17</A><B>last</B></record>"
        "<record><A>18</A><A>19</A><B> \n </B></record><record><B>&#x20;</B><A>&#x32;0</A><B>again</B></record>"
        "</dataset></root>";
    const std::string extras[] = {
        shapes,
        saved,
        // A comment, a CDATA cell, an unknown element and a nested one.
        "<root><!-- note --><params/><dataset id=\"d\"><colinfo id=\"A\" type=\"string\" size=\"9\"/>"
        "<record><A><![CDATA[<a>]]></A><B>x<i>y</i>z</B></record><other/><record><A>2</A></record></dataset></root>",
        // A dataset without columns whose first child is an instruction
        // named as its contents part.
        "<root><params><param id=\"p\" type=\"string\">w</param></params>"
        "<dataset id=\"d\"><?Contents x=\"1\"?><const id=\"k\" type=\"string\">v</const></dataset></root>",
    };
    for (const std::string& bytes : extras) {
        // Every cut of a short document, every fifth of a long one, and the
        // whole document always.
        const size_t step = bytes.size() > 2000 ? 5 : 1;
        for (size_t cut = 1; cut <= bytes.size(); cut = cut == bytes.size() ? cut + 1 : std::min(cut + step, bytes.size())) {
            SCOPED_TRACE(cut);
            Qz_DatasetList read;
            Qz_VariableList readVars;
            UINT cp = 0;
            int r = QzXmlStreamLoad(bytes.data(), (int)cut, &readVars, &read, &cp);
            Qz_XmlDOM dom;
            int parsed = dom.LoadXML(bytes.data(), (int)cut);
            const Qz_DOMElement* root = dom.GetRootList().GetSafeItem(L"root");
            if (cut == bytes.size()) EXPECT_TRUE(parsed && root) << "the whole document loads";
            if (!parsed || !root) {
                EXPECT_LT(r, 0);
                continue;
            }
            Qz_DatasetList expected;
            // The params' names in the order the list keeps them, and the
            // texts of those of type string.
            Qz_VariableList expectedVars;
            for (int i = 0, n = root->GetChildCount(); i < n; ++i) {
                const Qz_DOMElement* e = root->GetChildList()->GetItem(i);
                if (e->GetType() < QZ_NODE_ELEMENT) continue;
                if (qz_stricmp2W(e->GetTag(), L"params") == 0) {
                    for (int k = 0, m = e->GetChildCount(); k < m; ++k) {
                        const Qz_DOMElement* p = e->GetChildList()->GetItem(k);
                        if (p->GetType() < QZ_NODE_ELEMENT || qz_stricmp2W(p->GetTag(), L"param") != 0) continue;
                        Qz_WString id = p->GetAttrStr(L"id");
                        if (id.IsEmpty()) continue;
                        const bool text = qz_stricmp2W(p->GetAttrStr(L"type"), L"string") == 0;
                        expectedVars.Add(id, text && p->GetType() != QZ_NODE_EMPTY ? Qz_Variant(p->GetText())
                                                                                   : Qz_Variant());
                    }
                }
                if (qz_stricmp2W(e->GetTag(), L"dataset") != 0) continue;
                Qz_Dataset ds(dom.GetCodePage());
                ds.LoadDataXml(e, 1);
                expected.AddDataset(ds);
            }
            ASSERT_EQ(readVars.Count(), expectedVars.Count());
            for (int i = 0; i < readVars.Count(); ++i) {
                EXPECT_EQ(readVars.Id(i), expectedVars.Id(i)) << i;
                if (expectedVars.GetSafeItem(i).GetType() != QZ_VT_EMPTY) {
                    EXPECT_EQ(readVars.GetSafeItem(i).ToString(), expectedVars.GetSafeItem(i).ToString()) << i;
                }
            }
            ASSERT_EQ(read.Count(), expected.Count());
            for (int i = 0; i < read.Count(); ++i) EXPECT_TRUE(*read.GetItem(i) == *expected.GetItem(i)) << i;
        }
    }
}

TEST(DataStream, LargeDatasetRoundTrips)
{
    Qz_Dataset ds(65001);
    ds.SetId(L"big");
    ds.AddColumn(L"N", QZ_COL_INT, 4);
    ds.AddColumn(L"T", QZ_COL_STRING, 200);
    std::wstring row(3000, L'\xD55C');
    for (int i = 0; i < 400; ++i) {
        int r = ds.AppendRow();
        ds.SetColumn(r, 0, Qz_Variant(i));
        ds.SetColumn(r, 1, (row + std::to_wstring(i)).c_str());
    }
    Qz_DatasetList dss;
    dss.AddDataset(ds);
    Qz_Buffer xml, bin;
    ASSERT_GT(QzXmlStreamSave(xml, nullptr, &dss, 65001), 3000 * 400 * 3);
    ASSERT_GT(QzBinStreamSave(bin, nullptr, &dss, 65001), 3000 * 400 * 2);
    Qz_DatasetList a, b;
    EXPECT_EQ(QzXmlStreamLoad(xml, nullptr, &a, nullptr), 1);
    EXPECT_EQ(QzBinStreamLoad(bin, nullptr, &b, 0), 1);
    EXPECT_TRUE(a == dss);
    EXPECT_TRUE(b == dss);
}

// A stream's buffer grows by moving into larger blocks as it is written;
// the blocks it leaves hold its bytes and must give none of them to the
// next values, which read as fresh memory: none of the blocks asked for
// after a save holds a byte that is not zero.
TEST(DataStream, TheBlocksASaveLeavesHoldNoneOfItsBytes)
{
    Qz_Dataset ds(949);
    ds.SetId(L"big");
    ds.AddColumn(L"T", QZ_COL_STRING, 200);
    const std::wstring text(3000, L'\xD55C');
    for (int i = 0; i < 600; ++i) ds.SetColumn(ds.AppendRow(), 0, text.c_str());
    Qz_DatasetList dss;
    dss.AddDataset(ds);
    const struct {
        const char* what;
        int (*save)(Qz_Buffer&, const Qz_DatasetList&);
    } cases[] = {
        {"XML", [](Qz_Buffer& out, const Qz_DatasetList& d) { return QzXmlStreamSave(out, nullptr, &d, 949); }},
        {"binary", [](Qz_Buffer& out, const Qz_DatasetList& d) { return QzBinStreamSave(out, nullptr, &d, 949); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Qz_Buffer out;
        ASSERT_GT(c.save(out, dss), 3000 * 600 * 2);
        std::vector<void*> blocks;
        for (int kb : {600, 800, 1000, 1500, 2000, 3000}) {
            void* p = QzBlockAlloc(kb << 10);
            ASSERT_NE(p, nullptr);
            blocks.push_back(p);
            const unsigned char* b = static_cast<const unsigned char*>(p);
            const int cap = QzBlockHeader(p)->capacity;
            EXPECT_EQ(std::count(b, b + cap, 0), cap) << kb << " KB";
        }
        for (void* p : blocks) QzBlockRelease(p);
    }
}

// Records read straight into their rows keep each its own cells, in either
// code page, as the dataset reads the stream's document: numbers and dates
// that read and that do not (a date text that does not read is kept as
// text, row after row), texts that repeat, that look alike to the table of
// recent texts and that are at and past its length limit, references, and
// columns that change between records (a column described again with
// another case and type, a column added by a record that is not plain, then
// given another type).
TEST(DataStream, EachStraightRecordKeepsItsOwnCells)
{
    const std::wstring dates[] = {L"soon", L"2026-01-02 03:04:05", L"later", L"20260101",
                                  L"never &amp; ever", L"2026-13-40", L"2026-02-03T04:05"};
    const std::wstring texts[] = {std::wstring(15, L'a'), std::wstring(16, L'a'), std::wstring(17, L'a'),
                                  std::wstring(31, L'a') + L"b", std::wstring(32, L'a'), std::wstring(33, L'a'),
                                  L"AXYB", L"AZYB", L"a &amp; b", L"\xAE40\xCCA0\xC218", L"\xAE40\xCCA1\xC218"};
    std::wstring doc = L"<root><params/><dataset id=\"d\">\r\n"
                       L"<colinfo id=\"I\" type=\"INT\" size=\"4\"/><colinfo id=\"D\" type=\"DECIMAL\" size=\"8\"/>"
                       L"<colinfo id=\"C\" type=\"CURRENCY\" size=\"8\"/><colinfo id=\"W\" type=\"DATE\" size=\"0\"/>"
                       L"<colinfo id=\"S\" type=\"STRING\" size=\"40\"/><colinfo id=\"B\" type=\"BLOB\" size=\"0\"/>\r\n";
    const int rows = 200;
    for (int r = 0; r < rows; ++r) {
        if (r == 50) doc += L"<colinfo id=\"w\" type=\"STRING\" size=\"9\"/>";
        if (r == 100) doc += L"<record><I>x</I><NEW>added</NEW></record>";
        if (r == 150) doc += L"<colinfo id=\"NEW\" type=\"INT\" size=\"4\"/>";
        const std::wstring n = std::to_wstring(r);
        doc += L"\t<record>\r\n\t\t<I>" + (r % 7 == 3 ? L"x" + n : n) + L"</I><D>" + n + L".25</D><C>" + n +
               L".5</C>\r\n\t\t<W>" + dates[r % 7] + L"</W><S>" + texts[r % 11] + L"</S><B>" +
               (r % 2 ? L"QUJD" : L"not base64!") + L"</B>";
        if (r > 100) doc += L"<NEW>" + (r > 150 ? n : L"n" + n) + L"</NEW>";
        doc += L"\r\n\t</record>\r\n";
    }
    doc += L"</dataset></root>";
    for (UINT cp : {65001u, 949u}) {
        SCOPED_TRACE(cp);
        const std::string bytes = DeclaredBytes(cp, doc);

        Qz_DatasetList read;
        ASSERT_EQ(QzXmlStreamLoad(bytes.data(), (int)bytes.size(), nullptr, &read, nullptr), 1);
        Qz_XmlDOM dom;
        ASSERT_EQ(dom.LoadXML(bytes.data(), (int)bytes.size()), 1);
        const Qz_DOMElement* e = dom.GetRootList().GetSafeItem(L"root")->GetChildElement(L"dataset");
        ASSERT_NE(e, nullptr);
        Qz_Dataset expected(dom.GetCodePage());
        expected.LoadDataXml(e, 1);
        const Qz_Dataset* ds = read.GetItem(0);
        ASSERT_NE(ds, nullptr);
        ASSERT_EQ(ds->GetRowCount(), rows + 1);
        EXPECT_TRUE(*ds == expected);
        // Each row's own texts, where one row's text could have become another's.
        for (int r = 0; r < rows; ++r) {
            SCOPED_TRACE(r);
            const int row = r >= 100 ? r + 1 : r;
            Qz_Variant w;
            ds->GetColumn(row, L"W", w);
            if (r % 7 == 0) EXPECT_EQ(w.ToString(), L"soon");
            if (r % 7 == 2) EXPECT_EQ(w.ToString(), L"later");
            EXPECT_EQ(CellText(ds, row, L"I"), r % 7 == 3 ? L"0" : std::to_wstring(r).c_str());
            if (r > 150) EXPECT_EQ(CellText(ds, row, L"NEW"), std::to_wstring(r).c_str());
        }
        EXPECT_EQ(CellText(ds, 0, L"S"), Qz_WString(texts[0].c_str()));
        EXPECT_EQ(CellText(ds, 7, L"S"), Qz_WString(L"AZYB"));
    }
}

// Records written in many ways, each in a stream of its own, read as the
// tree of the same document reads them (or both refused): the plain ones
// are read from their bytes, the others by the tree builder, and a record
// written otherwise must not be read as the plain one it resembles. Each
// record follows a plain one of cells A, B, C, so that the names of the
// record before stand where the record's own are.
TEST(DataStream, RecordsReadAsTheTreeOfTheirDocumentReadsThem)
{
    const wchar_t* const records[] = {
        L"<A>1</A><B>b</B><C>2.5</C>",
        L"<a>1</a><b>b</b><c>2.5</c>",                     // names without case
        L"<C>3</C><A>1</A><B>b</B>",                       // another order
        L"<A>1</A><B>b</B><AB>ab</AB><C>2.5</C>",          // a name the one before begins
        L"<A>1</A><A>2</A>",                               // a cell twice
        L"<B/><A></A><C>  </C>",                           // no texts
        L"<A> 7 </A><B>\r\n\tb c\t</B>",                   // blanks around a text
        L"<B>a &amp; b &lt;c&gt; &#65;&#x42;&#X43;</B>",   // references ("&#X" is none)
        L"<B>&#x4a;&#74;&quot;&apos;</B><C>&#50;.5</C>",
        L"<B>&unknown;</B>",
        L"<B>a & b</B>",                                   // an "&" that is no reference
        L"<B>&#;</B>",
        L"<B>&amp</B>",
        L"<Z>z</Z><A>1</A>",                               // a name no column has
        L"<xml>1</xml>",
        L"<A x=\"1\">1</A>",                               // attributes and blanks in tags
        L"<A >1</A ><B/ >",
        L"<B />",
        L"<A>1</B>",                                       // end tags that do not match
        L"<A>1</AB>",
        L"<AB>1</A>",
        L"<A>1</A></recordx>",
        L"<A>1</A></record >",
        L"<1A>1</1A>",                                     // markup of other kinds
        L"<A><!-- a -->1</A>",
        L"<B><![CDATA[<b>]]></B>",
        L"<B>b<i/></B>",
        L"<A>1</A>text",
        L"<?pi x?><A>1</A>",
        L"<\xD55C>\xAE00</\xD55C><B>\xAC00\xB098 &amp; \xB2E4</B>",  // Hangul names and texts
    };
    const std::wstring head =
        L"<root><params/><dataset id=\"d\">\r\n<colinfo id=\"A\" type=\"INT\" size=\"4\"/>"
        L"<colinfo id=\"AB\" type=\"STRING\" size=\"9\"/><colinfo id=\"B\" type=\"STRING\" size=\"40\"/>"
        L"<colinfo id=\"C\" type=\"DECIMAL\" size=\"8\"/><colinfo id=\"\xD55C\" type=\"STRING\" size=\"9\"/>\r\n"
        L"\t<record>\r\n\t\t<A>5</A>\r\n\t\t<B>before</B>\r\n\t\t<C>1.5</C>\r\n\t</record>\r\n";
    const std::wstring longText(5000, L'x');
    std::vector<std::wstring> docs;
    for (const wchar_t* r : records) docs.push_back(head + L"\t<record>" + r + L"</record>\r\n</dataset></root>");
    docs.push_back(head + L"\t<record><B>" + longText + L"</B></record>\r\n</dataset></root>");
    docs.push_back(head + L"\t<record><B>" + longText + L"&amp;</B></record>\r\n</dataset></root>");
    for (UINT cp : {65001u, 949u}) {
        for (const std::wstring& doc : docs) {
            SCOPED_TRACE(testing::Message() << cp << " " << Qz_WString(doc.substr(head.size(), 80).c_str()).GetString());
            const std::string bytes = DeclaredBytes(cp, doc);

            Qz_DatasetList read;
            const int result = QzXmlStreamLoad(bytes.data(), (int)bytes.size(), nullptr, &read, nullptr);
            Qz_XmlDOM dom;
            if (dom.LoadXML(bytes.data(), (int)bytes.size()) != 1) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(read.Count(), 0);
                continue;
            }
            ASSERT_EQ(result, 1);
            const Qz_DOMElement* e = dom.GetRootList().GetSafeItem(L"root")->GetChildElement(L"dataset");
            ASSERT_NE(e, nullptr);
            Qz_Dataset expected(dom.GetCodePage());
            expected.LoadDataXml(e, 1);
            ASSERT_EQ(expected.GetRowCount(), 2);
            ASSERT_NE(read.GetItem(0), nullptr);
            EXPECT_TRUE(*read.GetItem(0) == expected);
            for (int c = 0; c < expected.GetColCount(); ++c) {
                const Qz_WString& id = expected.GetColInfo(c)->GetId();
                EXPECT_EQ(std::wstring(CellText(read.GetItem(0), 1, id).GetString()),
                          std::wstring(CellText(&expected, 1, id).GetString()))
                    << id.GetString();
            }
        }
    }
}

// A binary stream saved into a buffer used before holds only the new stream,
// byte for byte as in a fresh buffer, whether the buffer held a longer
// stream, a shorter one, or one that a copy of the buffer still holds.
TEST(DataStream, ABinarySaveIntoAUsedBufferHoldsOnlyTheNewStream)
{
    auto lists = [](int rows, Qz_DatasetList& dss) {
        Qz_Dataset ds(949);
        ds.SetId(L"s");
        ds.AddColumn(L"N", QZ_COL_INT, 4);
        ds.AddColumn(L"T", QZ_COL_STRING, 20);
        for (int i = 0; i < rows; ++i) {
            int r = ds.AppendRow();
            ds.SetColumn(r, 0, Qz_Variant(i));
            ds.SetColumn(r, 1, (L"row " + std::to_wstring(i)).c_str());
        }
        dss.AddDataset(ds);
    };
    Qz_DatasetList big, small;
    lists(20000, big);
    lists(3, small);
    Qz_Buffer freshBig, freshSmall;
    ASSERT_GT(QzBinStreamSave(freshBig, nullptr, &big, 949), 0);
    ASSERT_GT(QzBinStreamSave(freshSmall, nullptr, &small, 949), 0);
    const struct {
        const char* what;
        Qz_DatasetList* first;
        Qz_DatasetList* second;
        bool copied;
    } cases[] = {
        {"longer before", &big, &small, false},
        {"shorter before", &small, &big, false},
        {"held by a copy too", &big, &small, true},
        {"the same again", &small, &small, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Qz_Buffer out;
        ASSERT_GT(QzBinStreamSave(out, nullptr, c.first, 949), 0);
        Qz_Buffer copy;
        if (c.copied) copy = out;
        const std::string before = Bytes(out);
        ASSERT_GT(QzBinStreamSave(out, nullptr, c.second, 949), 0);
        EXPECT_EQ(Bytes(out), Bytes(c.second == &big ? freshBig : freshSmall));
        if (c.copied) EXPECT_EQ(Bytes(copy), before);
        Qz_DatasetList back;
        ASSERT_EQ(QzBinStreamLoad(out, nullptr, &back, 0), 1);
        EXPECT_TRUE(back == *c.second);
    }
    // A save refused for its version leaves the buffer empty.
    Qz_Buffer used;
    ASSERT_GT(QzBinStreamSave(used, nullptr, &big, 949), 0);
    EXPECT_EQ(QzBinStreamSave(used, nullptr, &small, 949, 3000), -1);
    EXPECT_EQ(used.GetLength(), 0);
}

// Short texts that repeat down and across columns share their blocks when
// read; texts that look alike to the table of recent texts (same length,
// same first, middle and last unit) and texts at its length limit must
// still read back each as it was written.
TEST(DataStream, BinaryStreamRepeatedAndAlikeTextsReadBackExactly)
{
    const std::wstring texts[] = {
        L"Kim", L"Kim", L"AXYB", L"AZYB", L"AXYB", L"\xBC15\xC601\xD76C", L"\xBC15\xC602\xD76C",
        std::wstring(32, L'a'), std::wstring(31, L'a') + L"b", std::wstring(33, L'a'), std::wstring(33, L'a'),
        L"x", L"y", L"x",
    };
    Qz_Dataset ds(949);
    ds.SetId(L"alike");
    ds.AddColumn(L"A", QZ_COL_STRING, 50);
    ds.AddColumn(L"B", QZ_COL_STRING, 50);
    const int n = (int)(sizeof texts / sizeof texts[0]);
    for (int i = 0; i < 3 * n; ++i) {
        int r = ds.AppendRow();
        ds.SetColumn(r, 0, texts[i % n].c_str());
        ds.SetColumn(r, 1, texts[(i * 7 + 3) % n].c_str());
    }
    Qz_DatasetList dss;
    dss.AddDataset(ds);
    Qz_VariableList vars;
    vars.AddStr(L"First", L"AXYB");
    vars.AddStr(L"Second", L"AZYB");
    Qz_Buffer bin;
    ASSERT_GT(QzBinStreamSave(bin, &vars, &dss, 949), 0);
    Qz_VariableList bv;
    Qz_DatasetList bd;
    ASSERT_EQ(QzBinStreamLoad(bin, &bv, &bd, 0), 3);
    EXPECT_TRUE(bd == dss);
    EXPECT_EQ(bv.GetSafeItem(0).ToString(), Qz_WString(L"AXYB"));
    EXPECT_EQ(bv.GetSafeItem(1).ToString(), Qz_WString(L"AZYB"));
    const Qz_Dataset* back = bd.GetItem(0);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetRowCount(), 3 * n);
    for (int i = 0; i < 3 * n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CellText(back, i, L"A"), Qz_WString(texts[i % n].c_str()));
        EXPECT_EQ(CellText(back, i, L"B"), Qz_WString(texts[(i * 7 + 3) % n].c_str()));
    }
}

// The offsets of every count and length of a binary stream, found by walking
// it independently of the reader.
struct BinWalker {
    const std::string& b;
    size_t at = 0;
    std::vector<size_t> counts;
    explicit BinWalker(const std::string& bytes) : b(bytes) {}
    unsigned U32()
    {
        unsigned v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | (unsigned char)b[at + i];
        at += 4;
        return v;
    }
    unsigned Count()
    {
        counts.push_back(at);
        return U32();
    }
    void Str() { at += 2 * Count(); }
    void Variant()
    {
        unsigned type = (unsigned char)b[at] | (unsigned char)b[at + 1] << 8;
        at += 2;
        if (type == 3) at += 4;
        else if (type == 5 || type == 6 || type == 7) at += 8;
        else if (type == 8) Str();
        else if (type == 13) at += Count();
    }
    void Walk()
    {
        at = 16;
        for (unsigned v = Count(); v > 0; --v) Str(), Variant();
        for (unsigned d = Count(); d > 0; --d) {
            Str();
            unsigned cols = Count();
            for (unsigned c = 0; c < cols; ++c) {
                Str();
                at += 2 + 12;
                Str(), Str(), Str();
            }
            for (unsigned k = Count(); k > 0; --k) Str(), Variant();
            for (unsigned r = Count() * cols; r > 0; --r) Variant();
        }
    }
};

// Cells read with one shared text each keep it when any one of them, or the
// text they were read into, is changed afterwards through the dataset's
// setters, in either stream.
TEST(DataStream, CellsReadWithASharedTextChangeAlone)
{
    const int rows = 6;
    Qz_Dataset ds(65001);
    ds.SetId(L"shared");
    ds.AddColumn(L"A", QZ_COL_STRING, 20);
    ds.AddColumn(L"B", QZ_COL_STRING, 20);
    ds.AddColumn(L"W", QZ_COL_DATE, 0);  // a date text that does not read is kept as text
    for (int i = 0; i < rows; ++i) {
        int r = ds.AppendRow();
        ds.SetColumn(r, 0, L"Kim");
        ds.SetColumn(r, 1, L"Kim");
        ds.SetColumn(r, 2, L"soon");
    }
    Qz_DatasetList dss;
    dss.AddDataset(ds);
    Qz_Buffer xml, bin;
    ASSERT_GT(QzXmlStreamSave(xml, nullptr, &dss, 65001), 0);
    ASSERT_GT(QzBinStreamSave(bin, nullptr, &dss, 65001), 0);
    for (const Qz_Buffer* stream : {&xml, &bin}) {
        SCOPED_TRACE(stream == &xml ? "XML" : "binary");
        Qz_DatasetList read;
        if (stream == &xml) ASSERT_EQ(QzXmlStreamLoad(xml.GetData(), xml.GetLength(), nullptr, &read, nullptr), 1);
        else ASSERT_EQ(QzBinStreamLoad(bin, nullptr, &read, 0), 1);
        Qz_Dataset* back = read.GetItem(0);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetRowCount(), rows);
        // Each change through another setter; every other cell reads as read.
        ASSERT_EQ(back->SetColumn(0, 0, L"Lee"), 0);
        ASSERT_EQ(back->SetColumn(1, L"B", Qz_Variant(L"Park")), 0);
        Qz_Variant v;
        ASSERT_EQ(back->GetColumn(2, 0, v), 0);
        v.SetStr(L"Choi");
        ASSERT_EQ(back->SetColumn(2, 0, v), 0);
        ASSERT_EQ(back->SetColumn(3, 2, L"later"), 0);
        ASSERT_EQ(back->SetColumn(4, 1, Qz_Variant(7)), 0);
        for (int r = 0; r < rows; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(CellText(back, r, L"A"), r == 0 ? L"Lee" : r == 2 ? L"Choi" : L"Kim");
            EXPECT_EQ(CellText(back, r, L"B"), r == 1 ? L"Park" : r == 4 ? L"7" : L"Kim");
            EXPECT_EQ(CellText(back, r, L"W"), r == 3 ? L"later" : L"soon");
        }
    }
}

TEST(DataStream, DamagedBinaryStreamsFailCleanly)
{
    Qz_VariableList vars;
    Qz_DatasetList dss;
    BuildLists(vars, dss);
    Qz_Buffer bin;
    ASSERT_GT(QzBinStreamSave(bin, &vars, &dss, 949), 0);
    const std::string good = Bytes(bin);
    BinWalker walk(good);
    walk.Walk();
    ASSERT_EQ(walk.at, good.size());
    ASSERT_GT(walk.counts.size(), 20u);

    auto load = [](const std::string& bytes, const char* what) {
        Qz_VariableList v;
        Qz_DatasetList d;
        int r = QzBinStreamLoad(bytes.data(), (int)bytes.size(), &v, &d, 0);
        if (r < 0) EXPECT_TRUE(v.Count() == 0 && d.Count() == 0) << what;
        return r;
    };
    for (size_t n = 0; n < good.size(); ++n) {
        int r = load(good.substr(0, n), "prefix");
        EXPECT_EQ(r, n < 4 ? -2 : -3) << "prefix " << n;
    }
    int corrupted = 0;
    for (size_t off : walk.counts)
        for (int byte = 0; byte < 4; ++byte)
            for (int change : {1, 0x80, 0xFF}) {
                std::string bad = good;
                bad[off + byte] = (char)((unsigned char)bad[off + byte] ^ change);
                EXPECT_EQ(load(bad, "count"), -3) << "offset " << off + byte << " ^ " << change;
                ++corrupted;
            }
    EXPECT_GT(corrupted, 200);
    // Any other damaged byte (a type, a value, a text) either reads or fails
    // cleanly, never half-way.
    for (size_t off = 0; off < good.size(); ++off) {
        std::string bad = good;
        bad[off] = (char)((unsigned char)bad[off] ^ 0x5A);
        load(bad, "any byte");
    }
    std::string bad = good;
    bad[0] = 'X';
    EXPECT_EQ(load(bad, "magic"), -2);
    bad = good;
    bad[4] ^= 1;
    EXPECT_EQ(load(bad, "version"), -2);
    EXPECT_EQ(load(good + '\0', "trailing"), -3);
    EXPECT_EQ(load(good, "good"), vars.Count() + dss.Count());
}

}  // namespace
