// Wrappers and their order, fonts and colours through the container chain,
// the font cache, the layer's messages and the system helpers.

#include <string>
#include <vector>

#include "model_test_support.h"

#include <gtest/gtest.h>
#include "qz/QzPlatformUtil.h"
#include "testcomp/test_components.h"

using namespace qztest;

// Tab indexes 2, 1, 2, 0 put S3 first and S1 second. S0 and S2 share index 2 and must keep their
// earlier order, which gives S3S1S0S2.
TEST(Wrappers, SortByTabOrderIsStable)
{
    Qz_ComponentWrapperList list;
    TestShape shapes[4];
    const int tab[4] = {2, 1, 2, 0};
    for (int i = 0; i < 4; ++i) {
        auto* w = new Qz_ComponentWrapper;
        Qz_WString id;
        id.Format(L"S%d", i);
        w->Set(L"qzShape", id, L"", L"");
        w->SetComponent(&shapes[i]);
        // Sort(0) goes back to this index, so it restores S0 to S3 whatever the tab order was.
        w->SetCreationIndex(i);
        shapes[i].SetTabIndex(tab[i]);
        list.Add(w);
    }
    auto order = [&list] {
        std::wstring s;
        for (int i = 0; i < list.Count(); ++i) s += list.GetAt(i)->GetID().GetString();
        return s;
    };
    list.Sort(1);
    EXPECT_EQ(order(), L"S3S1S0S2");
    list.Sort(0);
    EXPECT_EQ(order(), L"S0S1S2S3");
    // Ids are found without regard to case. Index 2 is right only because Sort(0) has just put the
    // list back in creation order.
    EXPECT_EQ(list.Find(L"s2"), list.GetAt(2));
    EXPECT_EQ(list.Find(L"S9"), nullptr);
    // The shapes are locals declared after the list, so they are destroyed before it. Detaching
    // them keeps the wrappers from holding pointers to dead components when the list goes.
    for (int i = 0; i < list.Count(); ++i) list.GetAt(i)->SetComponent(nullptr);
}

// Follows one button through its chain, button to division to form to defaults, changing one level
// at a time. No window is created; InitObject alone links each object to its container.
TEST(Inheritance, ColoursAndFontsComeFromTheContainerChain)
{
    Qz_PlatformGlobal global;
    global.SetUserColor(3, L"#336699");
    Qz_MainForm form;
    form.Init(&global, nullptr);
    TestDiv div;
    div.InitObject(&form, L"qzDiv");
    TestButton button;
    button.InitObject(&div, L"qzButton");
    // Nothing set: the system colour and the layer's default fonts.
    EXPECT_EQ(button.GetRealBkColor(), GetSysColor(COLOR_BTNFACE));
    Qz_FontInfo f;
    // The second argument picks between two default fonts: 1 gives Tahoma, 0 gives Courier New.
    button.GetFont(f, 1);
    EXPECT_EQ(std::wstring(f.GetStr()), L"Tahoma,9");
    button.GetFont(f, 0);
    EXPECT_EQ(std::wstring(f.GetStr()), L"Courier New,9");
    // The form's settings reach the button through the division.
    form.SetProperty(L"BKColor", nullptr, Qz_Variant(L"User Color 3"));
    // The size -1 means not set, so the face and Bold come from the form and the 9 from the
    // default font.
    form.SetProperty(L"Font", nullptr, Qz_Variant(L"Arial,-1,Bold"));
    EXPECT_EQ(button.GetRealBkColor(), RGB(0x33, 0x66, 0x99));
    button.GetFont(f, 1);
    EXPECT_EQ(std::wstring(f.GetStr()), L"Arial,9,Bold");
    // Its own settings win; an undefined user colour falls back on the chain.
    button.SetProperty(L"Font", nullptr, Qz_Variant(L"Default,14"));
    // Default as the face name takes Arial from the form, while the size 14 is the button's own.
    // The form's Bold is not taken over once the button has a font setting.
    button.GetFont(f, 1);
    EXPECT_EQ(std::wstring(f.GetStr()), L"Arial,14");  // its style words are its own
    button.SetProperty(L"BKColor", nullptr, Qz_Variant(L"User Color 9"));
    EXPECT_EQ(button.GetRealBkColor(), RGB(0x33, 0x66, 0x99));
    button.SetProperty(L"BKColor", nullptr, Qz_Variant(L"red"));
    EXPECT_EQ(button.GetRealBkColor(), RGB(255, 0, 0));
    Qz_Variant v;
    button.GetProperty(L"DisplayFontName", nullptr, v);
    // The property answers the face in effect, not the stored word Default.
    EXPECT_EQ(std::wstring(v.ToString()), L"Arial");
    // Saving, zeroing and restoring the own settings.
    button.SaveColorSettings();
    // Zeroing drops the button's red, so the form's colour shows through again. The restore can
    // bring red back only because the settings were saved first.
    button.ZeroColorSettings();
    EXPECT_EQ(button.GetRealBkColor(), RGB(0x33, 0x66, 0x99));
    button.RestoreColorSettings();
    EXPECT_EQ(button.GetRealBkColor(), RGB(255, 0, 0));
}

// The form and the template set different values for the same things, red against navy and Arial
// against Verdana, so each result shows which level supplied it.
TEST(Inheritance, TheStyleTemplateComesBetweenOwnSettingsAndTheContainer)
{
    Qz_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(L"<GlobalStyle><style ID=\"Title\" Font=\"Verdana,12,Bold\" TextColor=\"navy\" "
                            L"EditColor=\"User Color 3\"/><Style Font=\"Arial,8\"/></GlobalStyle>"));
    Qz_PlatformGlobal global;
    // The template's EditColor names this user colour, so it is looked up through the global and
    // not stored in the template as a fixed value.
    global.SetUserColor(3, L"#336699");
    global.SetGlobalStyle(doc.GetRootList().GetItem(0));
    ASSERT_EQ(global.GetStyleTemplateList()->Count(), 1);  // a style without ID is no template
    Qz_MainForm form;
    form.Init(&global, nullptr);
    form.SetProperty(L"Color", nullptr, Qz_Variant(L"red"));
    form.SetProperty(L"Font", nullptr, Qz_Variant(L"Arial,9,Italic"));
    Qz_Component edit;
    edit.InitObject(&form, L"qzEdit");
    EXPECT_EQ(edit.GetStyleTemplate(), nullptr);
    EXPECT_EQ(edit.GetRealColor(), RGB(255, 0, 0));
    // The template is found without regard to case: TITLE matches the ID Title. Until this line
    // the edit has no template and shows the form's red.
    edit.SetProperty(L"Style", nullptr, Qz_Variant(L"TITLE"));
    ASSERT_NE(edit.GetStyleTemplate(), nullptr);
    EXPECT_EQ(edit.GetRealColor(), RGB(0, 0, 0x80));
    EXPECT_EQ(edit.GetRealEditColor(), RGB(0x33, 0x66, 0x99));  // a user colour of the template
    EXPECT_EQ(edit.GetRealBorderColor(), form.GetRealBorderColor());  // not in the template
    Qz_FontInfo f;
    edit.GetFont(f, 1);
    EXPECT_EQ(std::wstring(f.GetStr()), L"Verdana,12,Bold");
    // Default now takes its face from the template, Verdana, and not from the form's Arial,
    // because the template is nearer in the chain.
    edit.SetProperty(L"Font", nullptr, Qz_Variant(L"Default,10"));
    edit.GetFont(f, 1);
    EXPECT_EQ(std::wstring(f.GetStr()), L"Verdana,10");  // its style words are its own
    edit.SetProperty(L"Color", nullptr, Qz_Variant(L"lime"));
    EXPECT_EQ(edit.GetRealColor(), RGB(0, 255, 0));
}

// Equal font settings share one handle and a use count. After three calls the cache holds two
// entries: Tahoma,9 used twice and its bold variant used once.
TEST(Inheritance, FontCacheSharesAndCounts)
{
    Qz_MainForm form;
    Qz_FontInfo a, b;
    a.SetStr(L"Tahoma,9");
    b.SetStr(L"Tahoma,9,Bold");
    HFONT f1 = form.CreateFont(a);
    HFONT f2 = form.CreateFont(a);
    HFONT f3 = form.CreateFont(b);
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1, f2);
    EXPECT_NE(f1, f3);
    Qz_FontCache* cache = form.GetFontCache();
    EXPECT_EQ(cache->Count(), 2);
    // DestroyFont answers the uses that are left: 1, then 0, when the entry leaves the cache. A
    // further call no longer knows the handle and answers -1, so every CreateFont needs exactly
    // one DestroyFont.
    EXPECT_EQ(cache->DestroyFont(f1), 1);
    EXPECT_EQ(cache->DestroyFont(f1), 0);
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->DestroyFont(f1), -1);
    LOGFONTW lf;
    // Only f1 was released, so f3 must still be a live font and can be read back from GDI.
    ASSERT_TRUE(GetObjectW(f3, sizeof(lf), &lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

TEST(Messages, TheLayersCodesHaveTexts)
{
    int n = 0;
    const Qz_MsgTableRow* rows = QzPlatformMsgTable(&n);
    // Without a minimum size, an empty table would pass the order check below without testing
    // anything.
    ASSERT_GT(n, 20);
    // Strictly ascending, so a code that is entered twice fails here as well as one out of order.
    for (int i = 1; i < n; ++i) EXPECT_LT(rows[i - 1].code, rows[i].code);
    Qz_Result r;
    r.AddMsg(QZ_ERR_CLASS_UNKNOWN, L"Qz_Container", 1, L"Calendar", L"Calendar0");
    Qz_WString out;
    Qz_MsgView::GetMsgStr(r, out, 0, 0, L",");
    EXPECT_EQ(std::wstring(out), L"[83B03011],The class of Calendar (Calendar0) is unknown to its module.");
    // Without arguments the placeholder becomes empty text, which leaves the bare brackets.
    EXPECT_EQ(std::wstring(Qz_ErrorMsg(QZ_ERR_DUPLICATE_ID)), L"The component Id is used already ().");
}

TEST(SystemHelpers, FrameSizesPathsAndVariants)
{
    // Fixed metrics are passed in so that the sums do not depend on the desktop's theme or
    // scaling.
    const int metrics[4] = {4, 4, 18, 19};  // frame x, frame y, caption, menu
    int dw = 0, dh = 0;
    GetCurrentClientAreaAdjust(1, 1, 1, &dw, &dh, metrics);
    EXPECT_EQ(dw, 8);
    // Both frame edges give 8, the caption 18, and with all three flags set the menu height 19
    // counts twice, 64 in all.
    EXPECT_EQ(dh, 8 + 18 + 19 + 19);
    GetCurrentClientAreaAdjustEx(1, 0, &dw, &dh, metrics);
    EXPECT_EQ(dh, 8 + 18);
    GetCurrentChildFrmClientAreaAdjustEx(0, &dw, &dh, metrics);
    EXPECT_EQ(dh, 8);
    // Exactly one backslash joins the parts, whether both sides bring one or neither does. An
    // empty folder adds none.
    EXPECT_EQ(std::wstring(Qz_AppendPath(L"C:\\a\\", L"\\b.txt")), L"C:\\a\\b.txt");
    EXPECT_EQ(std::wstring(Qz_AppendPath(L"C:\\a", L"b")), L"C:\\a\\b");
    EXPECT_EQ(std::wstring(Qz_AppendPath(L"", L"b")), L"b");
    Qz_WString app = Qz_GetUserApp();
    EXPECT_FALSE(app.IsEmpty());
    EXPECT_EQ(app.GetAt(app.GetLength() - 1), L'\\');
    EXPECT_EQ(IsWin98(), 0);
    EXPECT_EQ(std::wstring(GetWinFileVersion(L"tests\\no-such-file.dll")), L"");
    {
        // The fixed version numbers, not the text of the string table.
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        // This is the version resource of the test program itself, so the text has to change
        // together with that resource.
        EXPECT_EQ(std::wstring(GetWinFileVersion(self)), L"3.2.0.17");
        EXPECT_EQ(std::wstring(GetWinFileVersion(nullptr)), L"");
    }

    std::vector<Qz_Variant> values(5);
    values[0].SetStr(L"text");
    values[1].SetInt(-42);
    values[2].SetDouble(2.5);
    Qz_DateTime d;
    d.Set(2026, 12, 17, 10, 30, 0);
    values[3].SetDate(d);
    values[4].SetNull();
    // Sends one value of each kind, text, integer, double, date and null, to a COM variant and
    // back. The variant is cleared only after the comparison and must be cleared every time, since
    // the text case owns a BSTR.
    for (const Qz_Variant& v : values) {
        VARIANT com;
        ASSERT_EQ(QzVariantToComVariant(v, &com), 1);
        Qz_Variant back;
        EXPECT_EQ(ComVariantToQzVariant(&com, back), 1);
        EXPECT_TRUE(back == v) << std::wstring(v.ToString()).size();
        VariantClear(&com);
    }
}

TEST(SystemHelpers, ComVariantsOfOtherKindsAndByReference)
{
    BSTR text = SysAllocString(L"by reference");
    VARIANT_BOOL yes = VARIANT_TRUE;
    // Each row fills only the field its kind uses: i8 for VT_I8, r8 for VT_DECIMAL, byref for the
    // reference kinds. VARIANT_TRUE is -1, hence the text -1. 5000000000 is beyond the 32-bit
    // limit of 2147483647 and arrives as a double, while -12 fits and stays an integer.
    const struct {
        VARTYPE vt;
        LONGLONG i8;
        double r8;
        void* byref;
        int ok;
        const wchar_t* want;  // the value's text
        int type;
    } cases[] = {
        {VT_BOOL, 0, 0, nullptr, 1, L"-1", QZ_VT_INT},
        {VT_I8, 5000000000LL, 0, nullptr, 1, L"5000000000", QZ_VT_DOUBLE},
        {VT_I8, -12, 0, nullptr, 1, L"-12", QZ_VT_INT},
        {VT_DECIMAL, 0, 2.75, nullptr, 1, L"2.75", QZ_VT_DOUBLE},
        {VT_BYREF | VT_BSTR, 0, 0, &text, 1, L"by reference", QZ_VT_STRING},
        {VT_BYREF | VT_BOOL, 0, 0, &yes, 1, L"-1", QZ_VT_INT},
        {VT_UNKNOWN, 0, 0, nullptr, 0, L"", QZ_VT_EMPTY},
    };
    for (const auto& c : cases) {
        VARIANT v;
        VariantInit(&v);
        // The reference kinds point at the locals text and yes, which the variant does not own.
        // None of the variants built in this loop owns memory, so v is not cleared.
        if (c.byref) {
            v.vt = c.vt;
            v.byref = c.byref;
        } else if (c.vt == VT_BOOL) {
            v.vt = VT_BOOL;
            v.boolVal = VARIANT_TRUE;
        } else if (c.vt == VT_I8) {
            v.vt = VT_I8;
            v.llVal = c.i8;
        } else if (c.vt == VT_DECIMAL) {
            VARIANT d;
            VariantInit(&d);
            d.vt = VT_R8;
            d.dblVal = c.r8;
            // Automation builds the DECIMAL from the double, which spares the test from filling in
            // its scale and parts by hand.
            ASSERT_EQ(VariantChangeType(&v, &d, 0, VT_DECIMAL), S_OK);
        } else {
            v.vt = c.vt;
            v.punkVal = nullptr;
        }
        Qz_Variant out;
        EXPECT_EQ(ComVariantToQzVariant(&v, out), c.ok) << c.vt;
        EXPECT_EQ(std::wstring(out.ToString()), c.want) << c.vt;
        EXPECT_EQ(out.GetType(), c.type) << c.vt;
    }
    // Freed only after the loop, because a row of the table points at this string.
    SysFreeString(text);
    Qz_Variant empty;
    // Empty binary data must stay binary: it travels as a byte array without elements and does not
    // turn into an empty or null value.
    empty.SetBinary(Qz_Buffer());
    VARIANT com;
    ASSERT_EQ(QzVariantToComVariant(empty, &com), 1);
    EXPECT_EQ(com.vt, VT_ARRAY | VT_UI1);
    Qz_Variant back;
    EXPECT_EQ(ComVariantToQzVariant(&com, back), 1);
    EXPECT_EQ(back.GetType(), QZ_VT_BINARY);
    VariantClear(&com);
}

TEST(SystemHelpers, BordersDrawTheirEdgesAndAnswerTheInside)
{
    HDC screen = GetDC(nullptr);
    // Made from the screen's context because a new memory context is monochrome, and a bitmap
    // compatible with that would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 10, 10);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // Five different values, so a pixel tells which border colour was used. They lie close
    // together, so the test needs a display depth that keeps them apart.
    const Qz_BorderColors colors = {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4), RGB(5, 5, 5)};
    struct Case {
        const wchar_t* text;
        int inset;             // lines drawn
        COLORREF topLeft;      // the outer top-left pixel
        COLORREF bottomRight;  // the outer bottom-right pixel
    } cases[] = {
        {L"None", 0, RGB(9, 9, 9), RGB(9, 9, 9)},  {L"flat", 1, RGB(1, 1, 1), RGB(1, 1, 1)},
        {L"Sunken", 2, RGB(4, 4, 4), RGB(2, 2, 2)}, {L"RAISED", 2, RGB(3, 3, 3), RGB(5, 5, 5)},
        {L"Etched", 2, RGB(4, 4, 4), RGB(2, 2, 2)}, {L"Bump", 2, RGB(2, 2, 2), RGB(4, 4, 4)},
        {L"Shadow", 1, RGB(1, 1, 1), RGB(5, 5, 5)}, {L"odd", 1, RGB(1, 1, 1), RGB(1, 1, 1)},
    };
    // The area is filled again for each style, so no edge of the last one remains and None leaves
    // the fill colour 9, 9, 9. The names are matched without regard to case, and the unknown word
    // odd is drawn like flat.
    for (const Case& c : cases) {
        RECT all = {0, 0, 10, 10};
        HBRUSH fill = CreateSolidBrush(RGB(9, 9, 9));
        FillRect(dc, &all, fill);
        DeleteObject(fill);
        RECT in = DrawWindowBorder(dc, all, QzBorderCode(c.text), colors);
        EXPECT_EQ(in.left, c.inset) << std::wstring(c.text).size();
        EXPECT_EQ(GetPixel(dc, 0, 0), c.topLeft) << std::wstring(c.text).size();
        EXPECT_EQ(GetPixel(dc, 9, 9), c.bottomRight) << std::wstring(c.text).size();
    }
    // The bitmap has to be out of the context before it is deleted, as GDI does not delete a
    // bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}
