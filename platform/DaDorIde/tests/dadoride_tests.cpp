// The common-controls module as the platform loads it: the tables of its
// classes, class names without regard to case, every entry of the component
// template made, a form placed, saved and reloaded, the classes in design
// and their events at run time.
#include "model_test_support.h"
#include "table_checks.h"

#include <VqTestSupport.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <qz/QzFrameObject.h>

using namespace qztest;

namespace {
// Checks the component module at three levels. The CommonModule tests load the module directly,
// make bare objects by class name and read their tables without a form. The ModuleForm tests put a
// form into a hidden or shown host window, in design or at run time, and fill it either piece by
// piece or from form text. They then compare three views of the same component: its property
// texts, its native window or screen pixels, and the text the form saves. Run-time tests send
// window messages and read the handler calls that the form collects in its ran list.
const wchar_t* const kClasses[] = {L"qzButton",   L"qzStatic",   L"qzEdit",   L"qzMaskedit",    L"qzTextArea",
                                   L"qzCheckBox", L"qzRadio",    L"qzComboEx", L"qzListBox",    L"qzImage",
                                   L"qzSpin",     L"qzProgressbar", L"qzShape", L"qzPie",         L"qzFile",
                                   L"qzFileDialog"};
// The registry Id of each class, in the same order.
const wchar_t* const kTags[] = {L"Button", L"Static", L"Edit",  L"MaskEdit", L"TextArea",    L"Checkbox",
                                L"Radio",  L"Combo",  L"List",  L"Image",    L"Spin",        L"Progressbar",
                                L"Shape",  L"Pie",    L"File",  L"FileDialog"};
// The classes the designer draws (no window of their own).
bool IsStyleTwo(const std::wstring& cls)
{
    // The comparison is exact in letter case, so callers pass the spelling of the class list and
    // not the upper or lower case variant under test.
    return cls == L"qzShape" || cls == L"qzPie" || cls == L"qzFile" || cls == L"qzFileDialog";
}

std::wstring ProgramFolder() { return TestFolder(L""); }

// Cuts each wide character down to one byte, which suits the ASCII names and form texts printed in
// failure messages. Characters beyond that range would come out garbled.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

using EventForm = EventRecordingForm;

// A form of the module's components in a host window; the component folder
// is the program folder, where the module lies beside the programs.
class ModuleForm : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so the folder is known before a form first asks for a
  // component by its class name.
  void SetUp() override { GetPlatformGlobalMng()->Init(ProgramFolder().c_str()); }
  // Sets the mode before the form is created, so it is settled before a component makes its
  // window; the WebBrowser, for one, asks for the mode while making its window. A failed assertion
  // here returns from this helper only, and the calling test goes on. Two forms living at once in
  // the host are given different ids, such as 100 and 101.
  void Make(EventForm& f, int design, int id = 100)
  {
      f.Init(&global, nullptr);
      f.SetDesign(design);
      RECT r = {0, 0, 700, 360};
      ASSERT_EQ(f.Create(host.Get(), r, id, 0), 0);
  }
  // Makes a component the way loaded form text would: position and size travel as attribute texts.
  // The failure check does not stop the test and the result may be null, so callers assert it
  // before use. The component stays with the form; callers do not delete it.
  Qz_Component* Place(EventForm& f, const wchar_t* tag, const wchar_t* cls, const wchar_t* id, int x, int y, int w,
                      int h)
  {
      Qz_VariableList props;
      // Sixteen characters hold the longest int: -2147483648 takes eleven, and the terminator
      // makes twelve.
      wchar_t n[16];
      swprintf(n, 16, L"%d", x);
      props.AddStr(L"Left", n);
      swprintf(n, 16, L"%d", y);
      props.AddStr(L"Top", n);
      swprintf(n, 16, L"%d", w);
      props.AddStr(L"Width", n);
      swprintf(n, 16, L"%d", h);
      props.AddStr(L"Height", n);
      // The current number of wrappers serves as the index, so the new component goes behind those
      // already on the form: the first gets 0, the second 1.
      int rc = f.CreateComponent(tag, id, cls, L"", L"", &props, nullptr, f.GetWrapperList()->Count());
      EXPECT_EQ(rc, 0) << Narrow(cls);
      Qz_ComponentWrapper* wr = f.FindComponent(id);
      return wr ? wr->GetComponent() : nullptr;
  }
  // Reads through the same named property access that the tables describe and gives the value as
  // text. A refused name is reported with that name, and the test still continues with whatever
  // text the empty variant yields.
  static std::wstring Get(Qz_Component* c, const wchar_t* name)
  {
      Qz_Variant v;
      EXPECT_EQ(c->GetProperty(name, nullptr, v), 0) << Narrow(name);
      return v.ToString().GetString();
  }
  // Setting a value the component already holds answers QZ_PROP_UNCHANGED, which counts as success
  // here. A test that expects a refusal calls SetProperty itself and compares the code.
  static void Set(Qz_Component* c, const wchar_t* name, const wchar_t* value)
  {
      int rc = c->SetProperty(name, nullptr, Qz_Variant(value));
      EXPECT_TRUE(rc == 0 || rc == (int)QZ_PROP_UNCHANGED) << Narrow(name) << " rc " << std::hex << rc;
  }
  // A dataset of two columns and three rows on the form, for list classes.
  void AddCodes(EventForm& f)
  {
      // The row order matters to the tests that use it: entry 0 is Apple, 1 is Banana and 2 is
      // Cherry, so an Index of 1 must show Banana. The form has to be created first, since the
      // dataset is added to it.
      Qz_DatasetComp* ds = f.AddDataset(L"dsCodes");
      ASSERT_NE(ds, nullptr);
      Qz_Dataset* d = ds->GetDataset();
      d->AddColumn(L"CODE", QZ_COL_STRING, 10);
      d->AddColumn(L"NAME", QZ_COL_STRING, 40);
      const wchar_t* rows[][2] = {{L"A", L"Apple"}, {L"B", L"Banana"}, {L"C", L"Cherry"}};
      for (auto& r : rows) {
          // AppendRow gives the index of the new row, and both cells are then written by column
          // name into that row.
          int i = d->AppendRow();
          d->SetColumn(i, L"CODE", Qz_Variant(r[0]));
          d->SetColumn(i, L"NAME", Qz_Variant(r[1]));
      }
  }

  // The forms are locals of the test bodies, so they go before these members do: the host window
  // and the global object that a form was given stay valid for the whole life of the form. The
  // host is a little larger than the 700 by 360 form.
  HostWindow host{720, 380, L"Common controls"};
  FixtureGlobal global;
};
}  // namespace

TEST(CommonModule, TablesOfEveryClassAndNamesWithoutRegardToCase)
{
    Qz_Module module;
    // The version is handed over with the load, and 0 means the module was accepted. Nothing below
    // can run without it, hence the assertion that stops the test.
    ASSERT_EQ(module.LoadFrameModule(ProgramFolder().c_str(), L"DaDorIde320D", QZ_FRAME_OBJECT_VERSION), 0);
    ASSERT_TRUE(module.HasComponentObject());
    for (const wchar_t* cls : kClasses) {
        std::wstring upper = Upper(cls);
        // Each class is asked for as listed, in upper case and in lower case, and each spelling
        // must give an object of the same style.
        for (const std::wstring& spelt : {std::wstring(cls), upper, Lower(cls)}) {
            // The pointer is taken as a Qz_Object first, because dynamic_cast needs a polymorphic
            // type to start from. The cast below then proves that the object really is a component
            // instead of assuming it.
            auto* obj = static_cast<Qz_Object*>(module.CreateComponentObject(spelt.c_str(), spelt.c_str()));
            ASSERT_NE(obj, nullptr) << Narrow(spelt);
            EXPECT_TRUE(obj->IsComponentObject());
            auto* comp = dynamic_cast<Qz_Component*>(obj);
            ASSERT_NE(comp, nullptr);
            EXPECT_EQ(comp->GetComponentStyle(), IsStyleTwo(cls) ? QZ_STYLE_TWO : QZ_STYLE_WINDOW) << Narrow(spelt);
            // The tables belong to the class and not to the spelling, so one look per class is
            // enough.
            if (spelt == cls) CheckTables(*comp, Narrow(spelt).c_str());
            // The object goes back to the module that made it, and the answer 1 confirms that the
            // module released it. Deleting it here would bypass the module's own allocation.
            EXPECT_EQ(module.FreeFrameObject(spelt.c_str(), obj), 1);
        }
    }
    // The daemon's probe gets a component; a contents editor is not here.
    void* probe = module.CreateFrameObject(L"platformcomponent", L"probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(static_cast<Qz_Object*>(probe)->IsComponentObject());
    module.FreeFrameObject(L"probe", probe);
    EXPECT_EQ(module.CreateFrameObject(L"ContentsEditor", L"ce"), nullptr);
    // A name outside the module's class lists gives null, so a caller can tell an unknown class
    // from a made component.
    EXPECT_EQ(module.CreateComponentObject(L"qzGauge", L"g"), nullptr);
    EXPECT_EQ(module.CreateComponentObject(L"", L"empty"), nullptr);
}

TEST(CommonModule, ClassRowsBeyondTheCommonOnes)
{
    Qz_Module module;
    ASSERT_EQ(module.LoadFrameModule(ProgramFolder().c_str(), L"DaDorIde320D", QZ_FRAME_OBJECT_VERSION), 0);
    // Each row names a class, one of its properties, the value type and the default text. The
    // defaults matter beyond the property window: saving leaves out values equal to their default,
    // so a changed default also changes which attributes a saved form carries.
    struct Row {
        const wchar_t* cls;
        const wchar_t* name;
        int type;
        const wchar_t* def;
    } rows[] = {
        {L"qzButton", L"Align", QZ_VT_CHOICE, L"Center"},     {L"qzButton", L"ImageID", QZ_VT_IMAGEID, L""},
        {L"qzStatic", L"Transparent", QZ_VT_BOOL, L"TRUE"},   {L"qzEdit", L"BindDataset", QZ_VT_CHOICE11, L""},
        {L"qzEdit", L"Column", QZ_VT_DSCOLUMN, L""},          {L"qzEdit", L"imemode", QZ_VT_CHOICE, L"Default"},
        {L"qzTextArea", L"Text", QZ_VT_TEXT3, L""},           {L"qzCheckBox", L"TrueValue", QZ_VT_TEXT, L"1"},
        {L"qzRadio", L"CodeColumn", QZ_VT_DSCOLUMN2, L""},    {L"qzComboEx", L"InnerDataset", QZ_VT_DATASET, L""},
        {L"qzImage", L"Url", QZ_VT_FILE, L""},                {L"qzSpin", L"Max", QZ_VT_NUMBER, L"100"},
        {L"qzProgressbar", L"Max", QZ_VT_NUMBER, L"100"},     {L"qzShape", L"LineColor", QZ_VT_COLOR, L"-1"},
        {L"qzPie", L"StartAngle", QZ_VT_NUMBER, L"0"},        {L"qzFileDialog", L"FilePath", QZ_VT_READONLY, L""},
        {L"qzFileDialog", L"DialogType", QZ_VT_CHOICE, L"Open"},
    };
    for (const Row& r : rows) {
        auto* c = dynamic_cast<Qz_Component*>(static_cast<Qz_Object*>(module.CreateComponentObject(r.cls, L"c")));
        ASSERT_NE(c, nullptr);
        const _EXPR_OBJPROP_INFO* row = c->FindObjPropInfo(r.name);
        ASSERT_NE(row, nullptr) << Narrow(r.cls) << "." << Narrow(r.name);
        EXPECT_EQ(row->type, r.type) << Narrow(r.name);
        // Compares the characters, since the table's text and the expected literal live in
        // different modules and have different addresses.
        EXPECT_STREQ(row->defText, r.def) << Narrow(r.name);
        module.FreeFrameObject(L"c", c);
    }
    // The spin's up-down event keeps its name as the scripts spell it; the
    // list classes count and read their entries.
    auto* spin = dynamic_cast<Qz_Component*>(static_cast<Qz_Object*>(module.CreateComponentObject(L"qzSpin", L"s")));
    ASSERT_NE(spin, nullptr);
    EXPECT_NE(spin->FindObjEventInfo(L"OnClieckUpDown"), nullptr);
    module.FreeFrameObject(L"s", spin);
    auto* list = dynamic_cast<Qz_Component*>(static_cast<Qz_Object*>(module.CreateComponentObject(L"qzListBox", L"l")));
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->FindObjMethodInfo(L"GetItemText"), nullptr);
    EXPECT_NE(list->FindObjMethodInfo(L"GetCount"), nullptr);
    EXPECT_NE(list->FindObjMethodInfo(L"MoveWindow"), nullptr);
    module.FreeFrameObject(L"l", list);
}

// Every entry of the component template of new projects (Id, class,
// module) is made by a module of the program folder: no form shows a gap.
TEST_F(ModuleForm, EveryTemplateEntryIsMade)
{
    EventForm f;
    Make(f, 1);
    // The columns are the registry Id, the class and the module name as a new project lists them.
    // The module name cannot be derived from the class: qzSplitJoint is listed with QzSplitU.
    struct Entry {
        const wchar_t* tag;
        const wchar_t* cls;
        const wchar_t* module;
    } entries[] = {
        {L"Spin", L"qzSpin", L""},           {L"MaskEdit", L"qzMaskedit", L""},      {L"Button", L"qzButton", L""},
        {L"Static", L"qzStatic", L""},       {L"Edit", L"qzEdit", L""},              {L"Shape", L"qzShape", L""},
        {L"Pie", L"qzPie", L""},             {L"Checkbox", L"qzCheckBox", L""},      {L"FileDialog", L"qzFileDialog", L""},
        {L"File", L"qzFile", L""},           {L"List", L"qzListBox", L""},           {L"Combo", L"qzComboEx", L""},
        {L"Radio", L"qzRadio", L""},         {L"TextArea", L"qzTextArea", L""},      {L"Progressbar", L"qzProgressbar", L""},
        {L"TreeView", L"qzTreeView", L"QzTreeView"}, {L"Grid", L"qzGrid", L"QzGrid"}, {L"Image", L"qzImage", L""},
        {L"Calendar", L"qzCalendarEx", L"QzCalendarEx"}, {L"Div", L"qzDiv", L""},   {L"PopupDiv", L"QzPopupDiv", L""},
        {L"Tab", L"qzTab", L""},             {L"WebBrowser", L"qzWebBrowser", L"QzWebBrowser"},
        {L"swFlash", L"qzSWFlash", L"QzSWFlash"}, {L"MenuBar", L"qzMenuBar", L"QzMenuBar"},
        {L"Split", L"qzSplit", L"QzSplit"},  {L"SplitJoint", L"qzSplitJoint", L"QzSplitU"}, {L"Sign", L"qzSign", L"QzSign"},
    };
    int i = 0;
    for (const Entry& e : entries) {
        // The component's Id is the tag with a 0 behind it, so Spin becomes Spin0. This keeps the
        // Ids unique because no tag occurs twice in the table.
        std::wstring id = std::wstring(e.tag) + L"0";
        EXPECT_EQ(f.CreateComponent(e.tag, id.c_str(), e.cls, e.module, L"", nullptr, nullptr, i++), 0) << Narrow(e.tag);
        Qz_ComponentWrapper* w = f.FindComponent(id.c_str());
        ASSERT_NE(w, nullptr) << Narrow(e.tag);
        // The wrapper keeps the class in the spelling it was created with, including the capital
        // in QzPopupDiv.
        EXPECT_EQ(w->GetType(), Qz_WString(e.cls));
    }
    // One wrapper for each row of the table above. A row added there has to raise this number too.
    EXPECT_EQ(f.GetWrapperList()->Count(), 28);
    // A class no template names still means a module that is not there.
    EXPECT_EQ(f.CreateComponent(L"Gauge", L"Gauge0", L"qzGauge", L"QzGauge", L"", nullptr, nullptr, i++),
              (int)QZ_ERR_MODULE_NOT_LOADED);
    // Checked after the refused Gauge as well: that failure is told by the return code and puts
    // nothing into the error list. Comparing with an empty vector makes a failing run print the
    // codes it found.
    EXPECT_EQ(global.errors, std::vector<UINT>{});
}

TEST_F(ModuleForm, PlacedButtonEditStaticSaveAndReloadIdentically)
{
    EventForm f;
    Make(f, 1);
    Qz_Component* b = Place(f, L"Button", L"qzButton", L"Button0", 8, 8, 104, 24);
    Qz_Component* e = Place(f, L"Edit", L"qzEdit", L"Edit0", 120, 8, 160, 22);
    Qz_Component* s = Place(f, L"Static", L"qzStatic", L"Static0", 8, 40, 200, 16);
    ASSERT_TRUE(b && e && s);
    Set(b, L"Text", L"Save");
    Set(b, L"Align", L"right");  // a choice in another case is stored as written in the table
    Set(b, L"DefaultButton", L"true");
    // The literal is four characters long: a, a backslash, n and b. The property must hand back
    // that escaped form and not a real line break, which the reloaded form checks again below.
    Set(e, L"Text", L"a\\nb");
    Set(e, L"MaxLength", L"12");
    Set(e, L"Password", L"1");
    Set(e, L"BindDataset", L"dsOrders");
    Set(e, L"Column", L"ITEM");
    Set(s, L"Text", L"Customer");
    Set(s, L"Color", L"#FF0000");
    Set(s, L"Font", L"Arial,10,Bold");
    EXPECT_EQ(b->SetEventFunction(L"OnClick", L"Button0_OnClick"), 0);
    // Both values are refused with an error and must leave the earlier ones in place. The edit's
    // limit is still 12 when its window is asked below, although twelve was tried as a word after
    // it.
    EXPECT_EQ(e->SetProperty(L"Align", nullptr, Qz_Variant(L"Justify")), (int)QZ_ERR_INDEX);
    EXPECT_EQ(e->SetProperty(L"MaxLength", nullptr, Qz_Variant(L"twelve")), (int)QZ_ERR_INDEX);

    // The windows show the values.
    HWND bw = b->GetHandle(), ew = e->GetHandle();
    ASSERT_TRUE(IsWindow(bw) && IsWindow(ew));
    EXPECT_EQ(vqtest::WindowText(bw), L"Save");
    DWORD bs = (DWORD)GetWindowLongPtrW(bw, GWL_STYLE);
    // The button types are numbers within the low bits and not separate flags, so the type is cut
    // out with its mask before it is compared.
    EXPECT_EQ(bs & BS_TYPEMASK, (DWORD)BS_DEFPUSHBUTTON);
    // BS_CENTER is the left and right bits together, 0x300 out of 0x100 and 0x200. It therefore
    // serves as the mask for the alignment, and a right-aligned button leaves just 0x200.
    EXPECT_EQ(bs & BS_CENTER, (DWORD)BS_RIGHT);
    EXPECT_EQ(SendMessageW(ew, EM_GETLIMITTEXT, 0, 0), 12);
    EXPECT_EQ(SendMessageW(ew, EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_EQ(vqtest::WindowText(s->GetHandle()), L"Customer");

    std::wstring saved = SaveFormText(f);
    // The expected text fixes the order too: Id and position, then the properties, then the event.
    // It also shows the normalising: right was set and Right is written, true was set and TRUE is
    // written.
    EXPECT_NE(saved.find(L"<Button Id=\"Button0\" Left=\"8\" Top=\"8\" Width=\"104\" Height=\"24\" Text=\"Save\" "
                         L"Align=\"Right\" DefaultButton=\"TRUE\" OnClick=\"Button0_OnClick\"/>"),
              std::wstring::npos)
        << Narrow(saved);
    // The colour was set as #FF0000 and is written by its name.
    EXPECT_NE(saved.find(L"Color=\"red\""), std::wstring::npos);
    EXPECT_EQ(saved.find(L"Transparent"), std::wstring::npos) << "defaults are left out";

    // Reloaded into a second form: the same text and the same windows.
    EventForm g;
    Make(g, 1, 101);
    Qz_WString cache;
    // The saved text starts at the form element, while loading expects that element inside a
    // Window root, so the root is put around it here.
    std::wstring doc = L"<Window>" + saved + L"</Window>";
    ASSERT_EQ(g.LoadFormText(doc.c_str(), cache), 0);
    // Saving the reloaded form must give the very same text. A value that reading or writing
    // changed on the way would show up as a difference here.
    EXPECT_EQ(SaveFormText(g), saved);
    EXPECT_EQ(global.errors, std::vector<UINT>{});
    Qz_Component* b2 = g.FindComponent(L"Button0")->GetComponent();
    Qz_Component* e2 = g.FindComponent(L"Edit0")->GetComponent();
    EXPECT_EQ(Get(b2, L"Align"), L"Right");
    EXPECT_EQ(Get(e2, L"Text"), L"a\\nb");
    EXPECT_EQ(GetWindowLongPtrW(b2->GetHandle(), GWL_STYLE) & (BS_TYPEMASK | BS_CENTER),
              GetWindowLongPtrW(bw, GWL_STYLE) & (BS_TYPEMASK | BS_CENTER));
    EXPECT_EQ(SendMessageW(e2->GetHandle(), EM_GETLIMITTEXT, 0, 0), 12);
    // Event names are found without regard to case, while the bound function's name comes back as
    // it was written.
    EXPECT_EQ(b2->GetEventFunction(L"onclick"), Qz_WString(L"Button0_OnClick"));
}

// The values a component's save wrote stay as written: the component's
// later changes do not reach them, the component may go first, and writing
// into the saved texts in place leaves the component as it was.
TEST_F(ModuleForm, SavedValuesOutliveTheComponentAndItsChanges)
{
    // Declared outside the block below on purpose: the form and its button are gone when the block
    // ends, and the saved element is read once more after that.
    Qz_DOMElement root(QZ_NODE_ELEMENT, L"Window");
    {
        EventForm f;
        Make(f, 1);
        Qz_Component* b = Place(f, L"Button", L"qzButton", L"Button0", 8, 8, 104, 24);
        ASSERT_NE(b, nullptr);
        Set(b, L"Text", L"Save");
        Set(b, L"Align", L"right");
        ASSERT_EQ(b->SaveXML(&root, L"Button"), 0);
        Qz_DOMElement* e = root.GetChildElement(0);
        ASSERT_NE(e, nullptr);
        // Each row is one way of writing into a string. The lambdas capture nothing and so convert
        // to plain function pointers, which lets them sit in a constant table with the name that a
        // failure prints.
        struct Writer {
            const char* what;
            void (*write)(Qz_WString&);
        };
        const Writer writers[] = {
            {"SetAt", [](Qz_WString& s) { s.SetAt(0, L'X'); }},
            {"GetBuffer", [](Qz_WString& s) {
                 // Writes through the raw buffer, the path on which a buffer shared with another
                 // string would be easiest to overlook. ReleaseBuffer ends the direct access
                 // before the string is used again.
                 wchar_t* p = s.GetBuffer(s.GetLength());
                 if (p) p[0] = L'Y';
                 s.ReleaseBuffer();
             }},
            {"MakeUpper", [](Qz_WString& s) { s.MakeUpper(); }},
            {"Replace", [](Qz_WString& s) { s.Replace(L'a', L'o'); }},
            {"Insert", [](Qz_WString& s) { s.Insert(0, L"<"); }},
            {"Delete", [](Qz_WString& s) { s.Delete(0, 1); }},
            {"Append", [](Qz_WString& s) { s.Append(L'!'); }},
        };
        for (const Writer& w : writers) {
            // Keeps the text so that each writer starts from Save and not from the result of the
            // one before it: MakeUpper gives SAVE, Delete gives ave, Append gives Save!.
            Qz_WString text = e->GetAttrStr(L"Text");
            Qz_NamedStr* attr = e->GetAttrItem(L"Text");
            ASSERT_NE(attr, nullptr);
            w.write(attr->value);
            EXPECT_EQ(Get(b, L"Text"), L"Save") << w.what;
            // Puts the saved text back. Had a writer reached through into the kept copy, this
            // would restore the wrong text and the check after the loop would fail.
            attr->value = text;
        }
        EXPECT_STREQ(e->GetAttrItemNN(L"Text"), L"Save");
        // Now the other direction: the component changes, and the saved attributes must keep the
        // old values.
        Set(b, L"Text", L"Changed");
        Set(b, L"Align", L"left");
        EXPECT_STREQ(e->GetAttrItemNN(L"Text"), L"Save");
        EXPECT_STREQ(e->GetAttrItemNN(L"Align"), L"Right");
        // The button pointer is dead from here on. What follows reads the saved element and the
        // form only.
        EXPECT_EQ(f.DestroyComponent(L"Button0"), 1);
        EXPECT_EQ(f.FindComponent(L"Button0"), nullptr);
    }
    Qz_DOMElement* e = root.GetChildElement(0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->GetAttrItemNN(L"Text"), L"Save");
    EXPECT_STREQ(e->GetAttrItemNN(L"Align"), L"Right");
    EXPECT_EQ(global.errors, std::vector<UINT>{});
}

TEST_F(ModuleForm, AllClassesInDesignMode)
{
    EventForm f;
    Make(f, 1);
    // The list classes are bound to this dataset inside the loop, so it must be on the form before
    // they are made.
    AddCodes(f);
    ShowWindow(host.Get(), SW_SHOW);
    // Sixteen is the length of both class lists, which are walked together. The components stand
    // four to a row in steps of 172 by 86 pixels: number 6, the Radio, comes to column 2 and row
    // 1, at 352, 94.
    for (int i = 0; i < 16; ++i) {
        int x = 8 + (i % 4) * 172, y = 8 + (i / 4) * 86;
        std::wstring id = std::wstring(kTags[i]) + L"0";
        // The TextArea (4), the Radio (6) and the List (8) get a height of 72 because they show
        // several lines; the others get 24. Both stay below the row step of 86, so that no
        // component covers the next.
        Qz_Component* c = Place(f, kTags[i], kClasses[i], id.c_str(), x, y, 160, i == 4 || i == 8 || i == 6 ? 72 : 24);
        ASSERT_NE(c, nullptr);
        if (IsStyleTwo(kClasses[i])) {
            EXPECT_EQ(c->GetHandle(), nullptr) << Narrow(kClasses[i]);
            Set(c, L"Height", L"72");
        } else {
            ASSERT_TRUE(IsWindow(c->GetHandle())) << Narrow(kClasses[i]);
            // The designer's canvas gets every click.
            POINT p = {x + 5, y + 5};
            // WM_NCHITTEST carries screen coordinates, so the point is converted first. The answer
            // HTTRANSPARENT makes Windows look for a window of the same thread underneath, which
            // is how the click reaches the designer.
            ClientToScreen(f.GetHandle(), &p);
            EXPECT_EQ(SendMessageW(c->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTTRANSPARENT)
                << Narrow(kClasses[i]);
        }
        Qz_Variant v;
        if (c->FindObjPropInfo(L"Text")) Set(c, L"Text", kTags[i]);
        // The classes with entries are recognised by their table, not by a list of names. The
        // dataset and its two columns are set before the Index, so that entry 1 already exists
        // when it is chosen.
        if (c->FindObjPropInfo(L"InnerDataset")) {
            Set(c, L"InnerDataset", L"dsCodes");
            Set(c, L"CodeColumn", L"CODE");
            Set(c, L"DataColumn", L"NAME");
            Set(c, L"Index", L"1");
        }
    }
    Qz_Component* shape = f.FindComponent(L"Shape0")->GetComponent();
    Set(shape, L"Type", L"Ellipse");
    Set(shape, L"FillColor", L"#00FF00");
    Set(shape, L"LineColor", L"blue");
    Qz_Component* pie = f.FindComponent(L"Pie0")->GetComponent();
    Set(pie, L"FillColor", L"#FF8000");
    Set(pie, L"EndAngle", L"270");
    Qz_Component* pb = f.FindComponent(L"Progressbar0")->GetComponent();
    Set(pb, L"Pos", L"60");
    Qz_Component* spin = f.FindComponent(L"Spin0")->GetComponent();
    Set(spin, L"Value", L"7");

    // The list classes show the inner dataset's entries.
    HWND list = f.FindComponent(L"List0")->GetComponent()->GetHandle();
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    HWND combo = f.FindComponent(L"Combo0")->GetComponent()->GetHandle();
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(vqtest::WindowText(combo), L"Banana");
    EXPECT_EQ(SendMessageW(pb->GetHandle(), PBM_GETPOS, 0, 0), 60);
    Qz_Variant n;
    // The Radio is a window the module paints itself, with no list control to ask by message, so
    // its entries are counted through the script method.
    EXPECT_EQ(f.FindComponent(L"Radio0")->GetComponent()->CallMethod(L"GetCount", nullptr, n), 0);
    EXPECT_EQ(n.ToString(), Qz_WString(L"3"));

    // Paints the host and its children at once. The pumping after it lets messages that are still
    // waiting run before pixels are taken from the screen.
    RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(300);
    // The shape fills its ellipse, the pie its slice; File and FileDialog
    // show a frame with their Id.
    RECT sr = shape->GetRect();
    // GetRect is relative to the form, and the middle has to be moved to the screen. For the shape
    // at 8, 266 with 160 by 72 pixels the middle is 88, 302, well inside the ellipse.
    POINT centre = {(sr.left + sr.right) / 2, (sr.top + sr.bottom) / 2};
    ClientToScreen(f.GetHandle(), &centre);
    RECT one = {centre.x, centre.y, centre.x + 1, centre.y + 1};
    vqtest::ScreenImage img = vqtest::GrabScreen(one);
    ASSERT_EQ(img.pixels.size(), 1u);
    EXPECT_EQ(img.At(0, 0), 0x00FF00u);
    RECT pr = pie->GetRect();
    // 270 degrees from three o'clock: the upper left quarter is filled, the
    // lower right is not.
    POINT filled = {pr.left + (pr.right - pr.left) / 4 + 6, pr.top + (pr.bottom - pr.top) / 4 + 6};
    // The pie lies at 180, 266 with 160 by 72 pixels, so its centre is 260, 302. The filled probe
    // is 226, 290 and the empty one 300, 320. Both lie inside the full ellipse, so the second
    // differs because of the angle and not because it missed the pie.
    POINT empty = {pr.right - (pr.right - pr.left) / 4, pr.bottom - (pr.bottom - pr.top) / 4};
    ClientToScreen(f.GetHandle(), &filled);
    ClientToScreen(f.GetHandle(), &empty);
    RECT a = {filled.x, filled.y, filled.x + 1, filled.y + 1}, z = {empty.x, empty.y, empty.x + 1, empty.y + 1};
    EXPECT_EQ(vqtest::GrabScreen(a).At(0, 0), 0xFF8000u);
    EXPECT_NE(vqtest::GrabScreen(z).At(0, 0), 0xFF8000u);
    // The module's own painted windows stand on the form's background.
    COLORREF bk = f.GetRealBkColor();
    // A COLORREF has red in its lowest byte, while the grabbed pixels have red on top, as the
    // expected 0xFF8000 above shows. The bytes are therefore put in the other order before
    // comparing.
    unsigned bkRgb = (unsigned)GetRValue(bk) << 16 | (unsigned)GetGValue(bk) << 8 | GetBValue(bk);
    for (const wchar_t* id : {L"Radio0", L"Image0"}) {
        HWND w = f.FindComponent(id)->GetComponent()->GetHandle();
        RECT wr;
        GetWindowRect(w, &wr);
        // One pixel near the lower right corner, away from the text and the buttons at the left.
        RECT corner = {wr.right - 3, wr.bottom - 3, wr.right - 2, wr.bottom - 2};
        EXPECT_EQ(vqtest::GrabScreen(corner).At(0, 0), bkRgb) << Narrow(id);
    }
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), L"tests\\dadoride_design.png"));
}

TEST_F(ModuleForm, RunTimeEventsFromTheWindows)
{
    EventForm f;
    Make(f, 0);
    AddCodes(f);
    ShowWindow(host.Get(), SW_SHOW);
    Qz_Component* b = Place(f, L"Button", L"qzButton", L"Button0", 8, 8, 100, 24);
    Qz_Component* e = Place(f, L"Edit", L"qzEdit", L"Edit0", 120, 8, 160, 22);
    Qz_Component* cb = Place(f, L"Checkbox", L"qzCheckBox", L"Check0", 300, 8, 100, 22);
    Qz_Component* list = Place(f, L"List", L"qzListBox", L"List0", 8, 40, 160, 80);
    Qz_Component* spin = Place(f, L"Spin", L"qzSpin", L"Spin0", 180, 40, 80, 22);
    Qz_Component* shape = Place(f, L"Shape", L"qzShape", L"Shape0", 300, 40, 60, 40);
    ASSERT_TRUE(b && e && cb && list && spin && shape);
    Set(list, L"InnerDataset", L"dsCodes");
    Set(list, L"CodeColumn", L"CODE");
    Set(list, L"DataColumn", L"NAME");
    // The maximum comes before the value, and 9 leaves exactly one step up to 10. The arrow test
    // below depends on that.
    Set(spin, L"Max", L"10");
    Set(spin, L"Value", L"9");
    // The handlers are bound after the starting values, so that setting up the components does not
    // add entries to the list the test reads.
    b->SetEventFunction(L"OnClick", L"Button0_OnClick");
    e->SetEventFunction(L"OnChanged", L"Edit0_OnChanged");
    cb->SetEventFunction(L"OnClick", L"Check0_OnClick");
    list->SetEventFunction(L"OnChanged", L"List0_OnChanged");
    spin->SetEventFunction(L"OnChanged", L"Spin0_OnChanged");
    spin->SetEventFunction(L"OnClieckUpDown", L"Spin0_UpDown");
    shape->SetEventFunction(L"OnClick", L"Shape0_OnClick");

    // A button pressed from the keyboard or the mouse: one OnClick.
    SendMessageW(b->GetHandle(), BM_CLICK, 0, 0);
    // The event may arrive through the message queue, so the test pumps until something has run
    // and gives up after three seconds.
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !f.ran.empty(); }, 3000));
    // rfind with position 0 asks whether the text starts this way. The click's arguments behind
    // the bracket are left out of the comparison.
    EXPECT_EQ(f.ran.front().rfind(L"Button0:Button0_OnClick(", 0), 0u) << Narrow(f.ran.front());
    f.ran.clear();

    // An edit commits its text when the focus leaves it, only when changed.
    SetFocus(e->GetHandle());
    SetWindowTextW(e->GetHandle(), L"typed");
    SetFocus(b->GetHandle());
    vqtest::PumpFor(50);
    // The second visit leaves the text as it was, so the list below must still hold the single
    // OnChanged of the first.
    SetFocus(e->GetHandle());
    SetFocus(b->GetHandle());
    vqtest::PumpFor(50);
    EXPECT_EQ(f.ran, std::vector<std::wstring>{L"Edit0:Edit0_OnChanged(typed)"});
    EXPECT_EQ(Get(e, L"Text"), L"typed");
    f.ran.clear();

    // A check box keeps its Value with the click.
    SendMessageW(cb->GetHandle(), BM_CLICK, 0, 0);
    vqtest::PumpFor(50);
    EXPECT_EQ(Get(cb, L"Value"), L"TRUE");
    ASSERT_EQ(f.ran.size(), 1u);
    EXPECT_EQ(f.ran[0].rfind(L"Check0:Check0_OnClick(", 0), 0u);
    f.ran.clear();

    // Choosing an entry: Index, Value and OnChanged(old, new).
    SendMessageW(list->GetHandle(), LB_SETCURSEL, 2, 0);
    SendMessageW(f.GetHandle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list->GetHandle()), LBN_SELCHANGE),
                 (LPARAM)list->GetHandle());
    vqtest::PumpFor(50);
    // The arguments are the old and the new index: -1 because nothing was chosen before, then 2.
    EXPECT_EQ(f.ran, std::vector<std::wstring>{L"List0:List0_OnChanged(-1,2)"});
    EXPECT_EQ(Get(list, L"Index"), L"2");
    Qz_VariantList arg;
    // Asks for entry 1 while entry 2 is selected, so the answer Banana shows that the argument
    // counts and not the selection.
    arg.Add(Qz_Variant(1));
    Qz_Variant text;
    EXPECT_EQ(list->CallMethod(L"GetItemText", &arg, text), 0);
    EXPECT_EQ(text.ToString(), Qz_WString(L"Banana"));
    f.ran.clear();

    // The spin's arrows: the delta first, then the value kept within Max.
    HWND spinFrame = spin->GetHandle();
    // The spin's window is a frame with the system's up-down control as a child. The arrows report
    // to that frame, so the test sends its notifications there.
    HWND updown = FindWindowExW(spinFrame, nullptr, UPDOWN_CLASSW, nullptr);
    ASSERT_TRUE(IsWindow(updown));
    for (int k = 0; k < 2; ++k) {
        NMUPDOWN nm = {};
        nm.hdr.hwndFrom = updown;
        nm.hdr.idFrom = 2;
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = 1;
        SendMessageW(spinFrame, WM_NOTIFY, 2, (LPARAM)&nm);
    }
    // The first step takes 9 to 10 and gives both events. The second still reports its delta, but
    // the value stays at the maximum of 10, and without a change there is no OnChanged.
    EXPECT_EQ(f.ran, (std::vector<std::wstring>{L"Spin0:Spin0_UpDown(1)", L"Spin0:Spin0_OnChanged(9,10)",
                                                L"Spin0:Spin0_UpDown(1)"}));
    EXPECT_EQ(Get(spin, L"Value"), L"10");
    f.ran.clear();

    // A designer-drawn component takes its clicks through the form.
    POINT in = {310, 50};
    SendMessageW(f.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(in.x, in.y));
    // The handler gets coordinates within the component: the click at 310, 50 on a shape placed at
    // 300, 40 arrives as 10, 10.
    EXPECT_EQ(f.ran, std::vector<std::wstring>{L"Shape0:Shape0_OnClick(10,10)"});
    f.ran.clear();
    // Script calls the click method the same way.
    Qz_Variant r;
    EXPECT_EQ(b->CallMethod(L"Click", nullptr, r), 0);
    EXPECT_EQ(f.ran, std::vector<std::wstring>{L"Button0:Button0_OnClick(0,0)"});
}

TEST_F(ModuleForm, DivHoldingATabWithPagesLoadsAndSavesAsWritten)
{
    EventForm f;
    Make(f, 1);
    const std::wstring form =
        L"<Form Id=\"F1\"><Div Id=\"Div0\" Left=\"8\" Top=\"8\" Width=\"400\" Height=\"300\" Border=\"Sunken\">"
        L"<Contents><Tab Id=\"Tab0\" Left=\"8\" Top=\"8\" Width=\"380\" Height=\"260\" TabIndex=\"1\" "
        L"OnChanged=\"Tab0_OnChanged\"><Contents><TabPage Id=\"tab1\" Text=\"First\"><Static Id=\"Static0\" "
        L"Left=\"8\" Top=\"8\" Width=\"120\" Height=\"16\" Text=\"One\"/></TabPage><TabPage Id=\"tab2\" "
        L"Text=\"Second\"><Button Id=\"Button1\" Left=\"8\" Top=\"40\" Width=\"100\" Height=\"24\" Text=\"Go\"/>"
        L"</TabPage></Contents></Tab></Contents></Div></Form>";
    Qz_WString cache;
    ASSERT_EQ(f.LoadFormText((L"<Window>" + form + L"</Window>").c_str(), cache), 0);
    EXPECT_EQ(global.errors, std::vector<UINT>{});
    Qz_ComponentWrapper* div = f.FindComponent(L"Div0");
    ASSERT_NE(div, nullptr);
    EXPECT_EQ(div->GetType(), Qz_WString(L"qzDiv"));
    // A Div is a component and a container in one object. The cast to the container side is what
    // gives access to the components inside it.
    auto* divForm = dynamic_cast<Qz_Container*>(div->GetComponent());
    ASSERT_NE(divForm, nullptr);
    Qz_ComponentWrapper* tab = divForm->FindComponent(L"Tab0");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetType(), Qz_WString(L"qzTab"));
    HWND h = tab->GetComponent()->GetHandle();
    ASSERT_TRUE(IsWindow(h));
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    EXPECT_STREQ(cls, WC_TABCONTROLW);
    EXPECT_EQ(SendMessageW(h, TCM_GETITEMCOUNT, 0, 0), 2);
    // The index counts from 0, so the TabIndex of 1 in the text opens the second page, tab2.
    EXPECT_EQ(SendMessageW(h, TCM_GETCURSEL, 0, 0), 1);
    // The pages are the tab's, their components the pages'.
    auto* tabForm = dynamic_cast<Qz_Container*>(tab->GetComponent());
    ASSERT_NE(tabForm, nullptr);
    Qz_ComponentWrapper* page2 = tabForm->FindComponent(L"tab2");
    ASSERT_NE(page2, nullptr);
    auto* pageForm = dynamic_cast<Qz_Container*>(page2->GetComponent());
    ASSERT_NE(pageForm, nullptr);
    Qz_ComponentWrapper* button = pageForm->FindComponent(L"Button1");
    ASSERT_NE(button, nullptr);
    // Being listed in the page is not enough: the button's window must also be a child of the
    // page's window, or it would not be hidden together with the page.
    EXPECT_EQ(GetParent(button->GetComponent()->GetHandle()), page2->GetComponent()->GetHandle());
    // Only the current page shows (the host window itself stays hidden).
    auto shown = [](Qz_ComponentWrapper* w) {
        // Looks at the window's own style bit. IsWindowVisible would also ask the parents and say
        // no for both pages, since the host is hidden in this test.
        return (GetWindowLongPtrW(w->GetComponent()->GetHandle(), GWL_STYLE) & WS_VISIBLE) != 0;
    };
    EXPECT_TRUE(shown(page2));
    EXPECT_FALSE(shown(tabForm->FindComponent(L"tab1")));
    // Written back as read (the layout of the text aside).
    std::wstring saved;
    for (wchar_t c : SaveFormText(f))
        if (c != L'\r' && c != L'\n' && c != L'\t') saved += c;
    size_t at = saved.find(L"<Div");
    ASSERT_NE(at, std::wstring::npos) << Narrow(saved);
    // Both texts are cut at the first Div, which leaves out what is written before it, such as the
    // form's own attributes. From there on they must agree to the last character.
    EXPECT_EQ(saved.substr(at), form.substr(form.find(L"<Div")));
}

// The containers beyond Div and Tab and the split bars: their tables (the
// classes in three letter cases), then a form that nests them, loaded in
// design, drawn, and written back as it was read.
TEST(CommonModule, PopupDivSplitSplitJointAndGridTables)
{
    Qz_Module module;
    ASSERT_EQ(module.LoadFrameModule(ProgramFolder().c_str(), L"DaDorIde320D", QZ_FRAME_OBJECT_VERSION), 0);
    for (const wchar_t* cls : {L"QzPopupDiv", L"qzSplit", L"qzSplitJoint", L"qzGrid"}) {
        for (const std::wstring& spelt : {std::wstring(cls), Upper(cls), Lower(cls)}) {
            auto* obj = static_cast<Qz_Object*>(module.CreateComponentObject(spelt.c_str(), spelt.c_str()));
            ASSERT_NE(obj, nullptr) << Narrow(spelt);
            auto* comp = dynamic_cast<Qz_Component*>(obj);
            ASSERT_NE(comp, nullptr);
            EXPECT_EQ(comp->GetComponentStyle(), QZ_STYLE_WINDOW) << Narrow(spelt);
            if (spelt == cls) CheckTables(*comp, Narrow(spelt).c_str());
            const _EXPR_OBJPROP_INFO* contents = comp->FindObjPropInfo(L"Contents");
            ASSERT_NE(contents, nullptr);
            // The split's and the grid's contents go to their contents
            // editors; a PopupDiv's are its components.
            bool popup = std::wstring(cls) == L"QzPopupDiv";
            // The type tells the designer who handles the Contents. It is compared for each
            // spelling, since each one makes a new object.
            EXPECT_EQ(contents->type, popup ? QZ_VT_HIDDENCONTENTS : QZ_VT_CONTENTS) << Narrow(spelt);
            // The cast doubles as a question: it gives null for a class that is no container, and
            // of these four the PopupDiv alone must pass.
            EXPECT_EQ(dynamic_cast<Qz_Container*>(comp) != nullptr, popup) << Narrow(spelt);
            EXPECT_EQ(module.FreeFrameObject(spelt.c_str(), obj), 1);
        }
    }
}

TEST_F(ModuleForm, NestedPopupDivSplitTabAndGridLoadDrawAndSaveAsWritten)
{
    EventForm f;
    Make(f, 1);
    // The grid in the text names this dataset in BindDataset, so it is put on the form before the
    // text is loaded.
    AddCodes(f);
    const std::wstring form =
        L"<Form Id=\"F1\"><Div Id=\"Div0\" Left=\"8\" Top=\"8\" Width=\"420\" Height=\"330\" Border=\"Sunken\">"
        L"<Contents><Edit Id=\"Left0\" Left=\"4\" Top=\"4\" Width=\"150\" Height=\"22\" Text=\"left\"/>"
        L"<Split Id=\"Split0\" Left=\"160\" Top=\"4\" Width=\"8\" Height=\"150\"><Contents><LeftOrTop>"
        L"<Bind CompID=\"Left0\" Offset=\"6\" BindType=\"Resize\"/></LeftOrTop><RightOrBottom>"
        L"<Bind CompID=\"Tab0\" BindType=\"Move\"/><Bind/></RightOrBottom></Contents></Split>"
        L"<Tab Id=\"Tab0\" Left=\"176\" Top=\"4\" Width=\"230\" Height=\"150\"><Contents><TabPage Id=\"tab1\" "
        L"Text=\"One\"><PopupDiv Id=\"Pop0\" Left=\"8\" Top=\"8\" Width=\"120\" Height=\"80\" Border=\"Raised\" "
        L"Scroll=\"TRUE\">"
        L"<Contents><Button Id=\"Button0\" Left=\"4\" Top=\"4\" Width=\"100\" Height=\"24\" Text=\"Inside\"/>"
        L"</Contents></PopupDiv></TabPage></Contents></Tab>"
        L"<SplitJoint Id=\"Joint0\" Left=\"160\" Top=\"160\" Width=\"8\" Height=\"8\"/>"
        L"<Grid Id=\"Grid0\" Left=\"4\" Top=\"180\" Width=\"300\" Height=\"100\" BoldHead=\"FALSE\" "
        L"HeadHeight=\"17\" HeadBorder=\"Raised\" RowHeight=\"18\" LineColor=\"#123456\" Format=\"Default\" "
        L"BindDataset=\"dsCodes\">"
        L"<Contents><format id=\"Default\"><columns><col width=\"60\"/><col width=\"120\"/></columns><head>"
        L"<cell col=\"0\" display=\"text\" text=\"Code\"/><cell col=\"1\" display=\"text\" text=\"Name\"/>"
        L"</head><body><cell col=\"0\" display=\"text\" colid=\"CODE\" bkcolor=\"#FF0000\"/><cell col=\"1\" "
        L"display=\"text\" colid=\"NAME\"/></body></format></Contents></Grid></Contents></Div></Form>";
    Qz_WString cache;
    ASSERT_EQ(f.LoadFormText((L"<Window>" + form + L"</Window>").c_str(), cache), 0);
    EXPECT_EQ(global.errors, std::vector<UINT>{});
    auto* div = dynamic_cast<Qz_Container*>(f.FindComponent(L"Div0")->GetComponent());
    ASSERT_NE(div, nullptr);
    struct Want {
        const wchar_t* id;
        const wchar_t* type;
    } wants[] = {{L"Split0", L"qzSplit"}, {L"Joint0", L"qzSplitJoint"}, {L"Tab0", L"qzTab"}, {L"Grid0", L"qzGrid"}};
    for (const Want& w : wants) {
        Qz_ComponentWrapper* wr = div->FindComponent(w.id);
        ASSERT_NE(wr, nullptr) << Narrow(w.id);
        // The text names the components by their registry tags, such as SplitJoint. The wrapper
        // must have turned the tag into the class, here qzSplitJoint.
        EXPECT_EQ(wr->GetType(), Qz_WString(w.type));
        EXPECT_TRUE(IsWindow(wr->GetComponent()->GetHandle())) << Narrow(w.id);
    }
    auto* tab = dynamic_cast<Qz_Container*>(div->FindComponent(L"Tab0")->GetComponent());
    auto* page = dynamic_cast<Qz_Container*>(tab->FindComponent(L"tab1")->GetComponent());
    ASSERT_NE(page, nullptr);
    Qz_ComponentWrapper* pop = page->FindComponent(L"Pop0");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->GetType(), Qz_WString(L"QzPopupDiv"));
    auto* popForm = dynamic_cast<Qz_Container*>(pop->GetComponent());
    ASSERT_NE(popForm, nullptr);
    ASSERT_NE(popForm->FindComponent(L"Button0"), nullptr);
    // In design the PopupDiv stands open, so that its components are edited.
    EXPECT_NE(GetWindowLongPtrW(pop->GetComponent()->GetHandle(), GWL_STYLE) & WS_VISIBLE, 0);
    // A drag is a run-time matter: in design the bar stays where it is.
    HWND bar = div->FindComponent(L"Split0")->GetComponent()->GetHandle();
    // A complete drag of 40 pixels to the right, from 4 to 44 within the bar. The bar is 8 pixels
    // wide, so the later points lie outside it, as they would while a drag holds the mouse.
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 20));
    SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(44, 20));
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(44, 20));
    EXPECT_EQ(div->FindComponent(L"Split0")->GetComponent()->GetRect().left, 160);

    ShowWindow(host.Get(), SW_SHOW);
    RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(300);
    // The bar is drawn in the face colour, not the Div's background.
    RECT br;
    GetWindowRect(bar, &br);
    // A pixel two in from the left edge and thirty down, inside the bar of 8 by 150 and clear of
    // its border.
    RECT mid = {br.left + 2, br.top + 30, br.left + 3, br.top + 31};
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(vqtest::GrabScreen(mid).At(0, 0),
              (unsigned)GetRValue(face) << 16 | (unsigned)GetGValue(face) << 8 | GetBValue(face));
    // In design the grid draws its layout: the head, then one body row (the
    // body cell of the first column is red), not the dataset's rows.
    HWND grid = div->FindComponent(L"Grid0")->GetComponent()->GetHandle();
    RECT gr;
    GetClientRect(grid, &gr);
    // Turns the client rectangle into screen coordinates in place. The 2 stands for the two corner
    // points that a RECT consists of.
    MapWindowPoints(grid, nullptr, (POINT*)&gr, 2);
    auto probe = [&](int x, int y) {
        RECT one = {gr.left + x, gr.top + y, gr.left + x + 1, gr.top + y + 1};
        return vqtest::GrabScreen(one).At(0, 0);
    };
    // The head takes 17 pixels and a row 18, so the one body row covers about 17 to 35. The probe
    // at 30 hits it, within the first column's width of 60. The probe at 50 would hit a second red
    // row if the dataset's three rows were drawn.
    EXPECT_EQ(probe(55, 30), 0xFF0000u);
    EXPECT_NE(probe(55, 50), 0xFF0000u);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), L"tests\\dadoride_containers.png"));

    std::wstring saved;
    for (wchar_t c : SaveFormText(f))
        if (c != L'\r' && c != L'\n' && c != L'\t') saved += c;
    size_t at = saved.find(L"<Div");
    ASSERT_NE(at, std::wstring::npos) << Narrow(saved);
    EXPECT_EQ(saved.substr(at), form.substr(form.find(L"<Div"))) << Narrow(saved);
}

// A page's ImageID shows on its button, from the project's images; a page
// without one, or with an Id the project does not have, has no image.
TEST_F(ModuleForm, TabPagesShowTheirImagesOnTheirButtons)
{
    EventForm f;
    Make(f, 1);
    const std::wstring form =
        L"<Form Id=\"F1\"><Tab Id=\"Tab0\" Left=\"8\" Top=\"8\" Width=\"380\" Height=\"200\"><Contents>"
        L"<TabPage Id=\"tab1\" Text=\"Plain\"/><TabPage Id=\"tab2\" Text=\"Logo\" ImageID=\"logo\"/>"
        L"<TabPage Id=\"tab3\" Text=\"Missing\" ImageID=\"nothing\"/><TabPage Id=\"tab4\" Text=\"Again\" "
        L"ImageID=\"LOGO\"/></Contents></Tab></Form>";
    Qz_WString cache;
    ASSERT_EQ(f.LoadFormText((L"<Window>" + form + L"</Window>").c_str(), cache), 0);
    HWND t = f.FindComponent(L"Tab0")->GetComponent()->GetHandle();
    ASSERT_TRUE(IsWindow(t));
    // The image list is the tab control's own, so the pages' pictures can be checked by message
    // without looking at pixels.
    HIMAGELIST images = (HIMAGELIST)SendMessageW(t, TCM_GETIMAGELIST, 0, 0);
    ASSERT_NE(images, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    EXPECT_EQ(cx, 24);
    // Two of the four pages name an image that exists, logo and LOGO, and each adds its own entry.
    // The same picture is therefore in the list twice, and the Id is found without regard to case.
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
    // The image index expected for each page, with -1 for none. The fourth page has 1 and not 0
    // because it does not share the second page's entry.
    const int want[] = {-1, 0, -1, 1};
    for (int i = 0; i < 4; ++i) {
        TCITEMW item = {};
        // The mask names the one member that is asked for; the control fills in iImage and leaves
        // the page's text alone.
        item.mask = TCIF_IMAGE;
        ASSERT_TRUE(SendMessageW(t, TCM_GETITEMW, i, (LPARAM)&item));
        EXPECT_EQ(item.iImage, want[i]) << i;
    }
    // A page's ImageID set later changes its button: the plain page gets
    // the image, the logo page loses it.
    auto* tab = dynamic_cast<Qz_Container*>(f.FindComponent(L"Tab0")->GetComponent());
    ASSERT_NE(tab, nullptr);
    const struct {
        const wchar_t* page;
        const wchar_t* imageId;
        int index;
        bool shown;
    } changes[] = {{L"tab1", L"logo", 0, true}, {L"tab2", L"", 1, false}};
    for (const auto& c : changes) {
        ASSERT_EQ(tab->FindComponent(c.page)->GetComponent()->SetProperty(L"ImageID", nullptr, Qz_Variant(c.imageId)), 0);
        TCITEMW item = {};
        item.mask = TCIF_IMAGE;
        ASSERT_TRUE(SendMessageW(t, TCM_GETITEMW, c.index, (LPARAM)&item));
        // Asks just whether there is an image. Which index the newly set one gets is left open.
        EXPECT_EQ(item.iImage >= 0, c.shown) << Narrow(c.page) << " " << item.iImage;
    }
    ShowWindow(host.Get(), SW_SHOW);
    RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(200);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), L"tests\\dadoride_tab_images.png"));
}

// The designer's dataset binding asks the grid to make its format from the
// bound dataset's columns; without a bound dataset the contents stay.
TEST_F(ModuleForm, GridCreateFormatMakesAColumnPerDatasetColumn)
{
    EventForm f;
    Make(f, 1);
    AddCodes(f);
    Qz_Component* grid = Place(f, L"Grid", L"qzGrid", L"Grid0", 8, 8, 300, 120);
    ASSERT_NE(grid, nullptr);
    // Gives the grid a format with a known id, so that the checks below can tell whether it was
    // kept or replaced.
    Set(grid, L"Contents", L"<Contents><format id=\"Old\"/></Contents>");
    Qz_Variant r;
    ASSERT_EQ(grid->CallMethod(L"createformat", nullptr, r), 0);
    // Two answers are kept apart here: the call itself succeeds with 0 because the method was
    // found, in lower case too, and the method's own result 0 says that no format was made.
    EXPECT_EQ(r.ToInteger(), 0);
    EXPECT_NE(Get(grid, L"Contents").find(L"Old"), std::wstring::npos);
    Set(grid, L"BindDataset", L"dsCodes");
    ASSERT_EQ(grid->CallMethod(L"CreateFormat", nullptr, r), 0);
    EXPECT_EQ(r.ToInteger(), 1);
    std::wstring saved;
    for (wchar_t c : SaveFormText(f))
        if (c != L'\r' && c != L'\n' && c != L'\t') saved += c;
    // The dataset's two columns give two grid columns of width 80. The column name becomes the
    // text of the head cell and the colid of the body cell: CODE at column 0, NAME at column 1.
    EXPECT_NE(saved.find(L"<Grid Id=\"Grid0\" Left=\"8\" Top=\"8\" Width=\"300\" Height=\"120\" BindDataset=\"dsCodes\">"
                         L"<Contents><format id=\"Default\"><columns><col width=\"80\"/><col width=\"80\"/></columns>"
                         L"<head><cell col=\"0\" display=\"normal\" text=\"CODE\"/><cell col=\"1\" display=\"normal\" "
                         L"text=\"NAME\"/></head><body><cell col=\"0\" display=\"normal\" colid=\"CODE\"/><cell "
                         L"col=\"1\" display=\"normal\" colid=\"NAME\"/></body></format></Contents></Grid>"),
              std::wstring::npos)
        << Narrow(saved);
    // The new format replaces the old contents instead of being added to them.
    EXPECT_EQ(Get(grid, L"Contents").find(L"Old"), std::wstring::npos);
}

// The template's other classes: their tables (the classes in three letter
// cases), whether they have windows, and the rows and events the designer
// relies on (the Calendar's typed text goes to Value, its default event is
// OnChanged; the TreeView's is OnClick).
TEST(CommonModule, CalendarTreeViewWebBrowserAndTheDrawnFramesTables)
{
    Qz_Module module;
    ASSERT_EQ(module.LoadFrameModule(ProgramFolder().c_str(), L"DaDorIde320D", QZ_FRAME_OBJECT_VERSION), 0);
    struct Row {
        const wchar_t* cls;
        int style;
        const wchar_t* row;  // a row beyond the common ones, or null
        const wchar_t* event;
    } rows[] = {
        {L"qzCalendarEx", QZ_STYLE_WINDOW, L"Value", L"OnChanged"}, {L"qzTreeView", QZ_STYLE_WINDOW, nullptr, L"OnClick"},
        {L"qzWebBrowser", QZ_STYLE_WINDOW, L"Url", nullptr},       {L"qzMenuBar", QZ_STYLE_TWO, nullptr, nullptr},
        {L"qzSign", QZ_STYLE_TWO, nullptr, nullptr},               {L"qzSWFlash", QZ_STYLE_TWO, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        for (const std::wstring& spelt : {std::wstring(r.cls), Upper(r.cls), Lower(r.cls)}) {
            auto* obj = static_cast<Qz_Object*>(module.CreateComponentObject(spelt.c_str(), spelt.c_str()));
            ASSERT_NE(obj, nullptr) << Narrow(spelt);
            auto* comp = dynamic_cast<Qz_Component*>(obj);
            ASSERT_NE(comp, nullptr);
            EXPECT_EQ(comp->GetComponentStyle(), r.style) << Narrow(spelt);
            if (spelt == r.cls) CheckTables(*comp, Narrow(spelt).c_str());
            // The classes without a property or event of their own have null in the table, and
            // their check is skipped.
            if (r.row) {
                const _EXPR_OBJPROP_INFO* row = comp->FindObjPropInfo(r.row);
                ASSERT_NE(row, nullptr) << Narrow(spelt);
                EXPECT_EQ(row->type, QZ_VT_TEXT);
                EXPECT_STREQ(row->defText, L"");
            }
            if (r.event) EXPECT_NE(comp->FindObjEventInfo(r.event), nullptr) << Narrow(spelt);
            EXPECT_EQ(comp->GetUseDefaultBind(), 0) << Narrow(spelt);
            EXPECT_EQ(module.FreeFrameObject(spelt.c_str(), obj), 1);
        }
    }
}

namespace {
// The date a picker shows: "yyyyMMdd", or "none".
std::wstring PickerDate(HWND picker)
{
    // The control answers GDT_VALID when it has a date and fills in the time. Any other answer is
    // taken as none, and the fields are not read.
    SYSTEMTIME t = {};
    if (SendMessageW(picker, DTM_GETSYSTEMTIME, 0, (LPARAM)&t) != GDT_VALID) return L"none";
    wchar_t s[16];
    // The numbers are padded with zeros, so that 1 January 2026 becomes 20260101 and can be
    // compared with the Value text directly.
    swprintf(s, 16, L"%04u%02u%02u", t.wYear, t.wMonth, t.wDay);
    return s;
}

// Takes a point in the window's own coordinates and reads what the screen shows there. The window
// has to be shown and painted first, and nothing may lie over it.
unsigned ScreenPixel(HWND in, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(in, &p);
    RECT one = {p.x, p.y, p.x + 1, p.y + 1};
    return vqtest::GrabScreen(one).At(0, 0);
}

// Asks the same question as DdWebBrowser::BrowserServes, so that the test's expectation follows
// the system it runs on. COM must be initialised on this thread; without that the creation fails
// and the answer is false.
bool SystemBrowserServes()
{
    IUnknown* doc = nullptr;
    const CLSID htmlDocument = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
    HRESULT hr = CoCreateInstance(htmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&doc);
    // The object was made just to see whether it can be made, so it is released at once. The
    // pointer is compared afterwards but no longer used.
    if (doc) doc->Release();
    return SUCCEEDED(hr) && doc;
}
}  // namespace

// A form with each of them, loaded in design, drawn and written back as it
// was read (an attribute no class knows included).
TEST_F(ModuleForm, CalendarTreeViewWebBrowserAndFramesLoadDrawAndSaveAsWritten)
{
    EventForm f;
    Make(f, 1);
    const std::wstring form =
        L"<Form Id=\"F1\">"
        L"<Calendar Id=\"Calendar0\" Left=\"8\" Top=\"8\" Width=\"145\" Height=\"21\" Value=\"20260101\"/>"
        L"<Calendar Id=\"Calendar1\" Left=\"8\" Top=\"40\" Width=\"145\" Height=\"21\" Value=\"next week\"/>"
        L"<TreeView Id=\"TreeView0\" Left=\"8\" Top=\"72\" Width=\"121\" Height=\"97\" Border=\"Sunken\"/>"
        L"<WebBrowser Id=\"WebBrowser0\" Left=\"170\" Top=\"8\" Width=\"364\" Height=\"160\" "
        L"Url=\"http://127.0.0.1/index.htm\"/>"
        L"<MenuBar Id=\"MenuBar0\" Left=\"8\" Top=\"180\" Width=\"192\" Height=\"24\"/>"
        L"<Sign Id=\"Sign0\" Left=\"210\" Top=\"180\" Width=\"50\" Height=\"50\" BorderColor=\"blue\"/>"
        L"<swFlash Id=\"swFlash0\" Left=\"270\" Top=\"180\" Width=\"248\" Height=\"168\" Movie=\"intro.swf\"/>"
        L"</Form>";
    Qz_WString cache;
    ASSERT_EQ(f.LoadFormText((L"<Window>" + form + L"</Window>").c_str(), cache), 0);
    EXPECT_EQ(global.errors, std::vector<UINT>{});
    EXPECT_EQ(f.GetOpaqueCount(), 0);
    struct Want {
        const wchar_t* id;
        const wchar_t* type;
        const wchar_t* windowClass;  // null: drawn by the form
    } wants[] = {{L"Calendar0", L"qzCalendarEx", L"SysDateTimePick32"}, {L"TreeView0", L"qzTreeView", L"SysTreeView32"},
                 {L"WebBrowser0", L"qzWebBrowser", nullptr},             {L"MenuBar0", L"qzMenuBar", nullptr},
                 {L"Sign0", L"qzSign", nullptr},                         {L"swFlash0", L"qzSWFlash", nullptr}};
    for (const Want& w : wants) {
        Qz_ComponentWrapper* wr = f.FindComponent(w.id);
        ASSERT_NE(wr, nullptr) << Narrow(w.id);
        EXPECT_EQ(wr->GetType(), Qz_WString(w.type));
        HWND h = wr->GetComponent()->GetHandle();
        if (w.windowClass) EXPECT_EQ(vqtest::ClassOf(h), w.windowClass) << Narrow(w.id);
        // The three drawn frames have no window and end here. The WebBrowser has a null class in
        // the table too, but it does have a frame window and goes on to the hit test.
        if (!h) continue;
        // The designer's canvas gets every click.
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(r.left + 3, r.top + 3)), HTTRANSPARENT) << Narrow(w.id);
    }
    // The browser is a frame of the module's in design, whatever the system has.
    HWND browser = f.FindComponent(L"WebBrowser0")->GetComponent()->GetHandle();
    ASSERT_TRUE(IsWindow(browser));
    // DdWebBrowser::MakeWindow puts the control into its frame at run time only, so in design the
    // frame has no child even where the system's browser would work.
    EXPECT_EQ(GetWindow(browser, GW_CHILD), nullptr);
    // The frames draw themselves, so the designer keeps their size.
    for (const wchar_t* id : {L"MenuBar0", L"Sign0", L"swFlash0"}) {
        Qz_Component* c = f.FindComponent(id)->GetComponent();
        EXPECT_EQ(c->GetHandle(), nullptr) << Narrow(id);
        // A small drawing surface in memory is enough, since the test asks for the return value 1,
        // by which the frame says that it has drawn itself, and does not look at the pixels.
        HDC mem = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateCompatibleBitmap(mem, 8, 8);
        HGDIOBJ old = SelectObject(mem, bmp);
        EXPECT_EQ(c->OnDrawComponent(mem, RECT{0, 0, 8, 8}), 1) << Narrow(id);
        // The old bitmap is selected back first, because a bitmap must not be deleted while a
        // device context still holds it.
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
    }

    // A date shows in the picker; a Value that is no date is kept and shows none.
    HWND cal0 = f.FindComponent(L"Calendar0")->GetComponent()->GetHandle();
    HWND cal1 = f.FindComponent(L"Calendar1")->GetComponent()->GetHandle();
    EXPECT_EQ(PickerDate(cal0), L"20260101");
    // The text is nine characters long, so ReadDate refuses it by its length before it looks at a
    // digit, and the picker is set to no date.
    EXPECT_EQ(PickerDate(cal1), L"none");
    EXPECT_EQ(Get(f.FindComponent(L"Calendar1")->GetComponent(), L"Value"), L"next week");
    // A Value set later shows at once (a day that does not exist shows none).
    Qz_Component* c0 = f.FindComponent(L"Calendar0")->GetComponent();
    Set(c0, L"Value", L"20261231");
    EXPECT_EQ(PickerDate(cal0), L"20261231");
    // Eight digits, so the form of the text is right, but February has no day 30. It is the date
    // itself that is refused, and the picker goes back to no date.
    Set(c0, L"Value", L"20260230");
    EXPECT_EQ(PickerDate(cal0), L"none");
    // Puts the first date back, because the save below is compared with the text that was loaded.
    Set(c0, L"Value", L"20260101");

    ShowWindow(host.Get(), SW_SHOW);
    RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(300);
    // The Sign's frame in its border colour; the browser's address strip in
    // the face colour, its page below in the window colour.
    EXPECT_EQ(ScreenPixel(f.GetHandle(), 210, 200), 0x0000FFu);
    auto rgb = [](COLORREF c) { return (unsigned)GetRValue(c) << 16 | (unsigned)GetGValue(c) << 8 | GetBValue(c); };
    // The address strip is at most 22 pixels high. The point 2, 2 lies inside its one-pixel border
    // and left of the text, which starts at 4. The point 180, 100 below is in the page area.
    EXPECT_EQ(ScreenPixel(browser, 2, 2), rgb(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(ScreenPixel(browser, 180, 100), rgb(GetSysColor(COLOR_WINDOW)));
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), L"tests\\dadoride_views.png"));

    std::wstring saved;
    for (wchar_t c : SaveFormText(f))
        if (c != L'\r' && c != L'\n' && c != L'\t') saved += c;
    size_t at = saved.find(L"<Calendar");
    ASSERT_NE(at, std::wstring::npos) << Narrow(saved);
    EXPECT_EQ(saved.substr(at), form.substr(form.find(L"<Calendar"))) << Narrow(saved);
}

// At run time a date the user picks becomes the Calendar's Value and fires
// OnChanged; a click on the tree fires OnClick; the browser shows pages
// where the system's browser control can, else its frame.
TEST_F(ModuleForm, CalendarTreeViewAndWebBrowserAtRunTime)
{
    EventForm f;
    Make(f, 0);
    ShowWindow(host.Get(), SW_SHOW);
    Qz_Component* cal = Place(f, L"Calendar", L"qzCalendarEx", L"Calendar0", 8, 8, 145, 21);
    Qz_Component* tree = Place(f, L"TreeView", L"qzTreeView", L"TreeView0", 8, 40, 121, 97);
    Qz_Component* web = Place(f, L"WebBrowser", L"qzWebBrowser", L"WebBrowser0", 170, 8, 364, 160);
    ASSERT_TRUE(cal && tree && web);
    Set(cal, L"Value", L"20260115");
    EXPECT_EQ(cal->SetEventFunction(L"OnChanged", L"Calendar0_OnChanged"), 0);
    EXPECT_EQ(tree->SetEventFunction(L"OnClick", L"TreeView0_OnClick"), 0);
    HWND picker = cal->GetHandle();
    EXPECT_EQ(PickerDate(picker), L"20260115");
    EXPECT_TRUE(f.ran.empty()) << "a Value set by the script fires nothing";

    // The user steps a field of the date with the arrow key.
    SetFocus(picker);
    // Which part of the date the keys change depends on the system's date format. The test
    // therefore reads the new date from the picker instead of expecting a fixed one, and first
    // makes sure that it differs from the old one.
    SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
    vqtest::PumpFor(50);
    std::wstring shown = PickerDate(picker);
    ASSERT_NE(shown, L"20260115");
    // OnNotification stores the new Value before it fires the event, so a handler that reads the
    // Value already finds the date the picker shows.
    EXPECT_EQ(Get(cal, L"Value"), shown);
    EXPECT_EQ(f.ran, std::vector<std::wstring>{L"Calendar0:Calendar0_OnChanged(20260115," + shown + L")"});
    f.ran.clear();

    // A click on the tree.
    vqtest::PostClick(tree->GetHandle(), POINT{30, 20});
    // The click is posted and not sent, so it is handled while the test pumps. The tree has no
    // items here; a click on its empty area is enough for the event.
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !f.ran.empty(); }, 3000));
    EXPECT_EQ(f.ran.front().rfind(L"TreeView0:TreeView0_OnClick(", 0), 0u) << Narrow(f.ran.front());

    // The browser control fills the frame only where it can show a page.
    Set(web, L"Url", L"http://127.0.0.1/none.htm");
    HWND frame = web->GetHandle();
    ASSERT_TRUE(IsWindow(frame));
    // Both outcomes are right, depending on the system: the frame has a child exactly when the
    // browser can show a page, and stays empty and paints its address strip otherwise.
    EXPECT_EQ(GetWindow(frame, GW_CHILD) != nullptr, SystemBrowserServes());
    RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(200);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), L"tests\\dadoride_views_run.png"));
}
