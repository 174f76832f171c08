// The property grid over the project model: choice lists from the fixture
// project's global and a form, and the items AddProp makes for the
// properties of components of the common-controls module.
#include "../PropertyGrid.h"
#include "mossglen/ComponentHelpers.h"
#include <gtest/gtest.h>
#include <qz/QzProject.h>
#include <VqTestSupport.h>
#include <string>
#include <vector>

namespace {

class CModelTestApp : public CWinApp {
 public:
  CModelTestApp() : CWinApp(L"PropGridModelTests") {}
};
CModelTestApp theApp;

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

std::wstring ProgramFolder() {
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  return cwd;
}

// The texts and data of an item's entries, as "text=data".
std::vector<std::wstring> Entries(CXTPPropertyGridItemConstraints* list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list->GetCount(); ++i) {
    wchar_t d[16];
    swprintf(d, 16, L"=%u", (unsigned)list->GetAt(i)->GetData());
    out.push_back(std::wstring((LPCWSTR)list->GetAt(i)->GetName()) + d);
  }
  return out;
}

// Waits for the load's last callback.
class DoneHandler : public Qz_PlatformEventHandler {
 public:
  void OnJobComplete(const Qz_WString&, const Qz_WString&, const Qz_WString&) override { done = true; }
  void OnLoadError(const Qz_WString&, const Qz_WString&, const Qz_Result&) override { failed = true; }
  bool done = false, failed = false;
};

// The fixture project loaded, and a form of it in a window with a Button,
// an Edit and a Combo of the common-controls module, its own datasets, a
// data object and a variable; a property grid beside it.
class ModelGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    GetPlatformGlobalMng()->Init(ProgramFolder().c_str());
    std::wstring start = ProgramFolder() + L"\\tests\\fixture\\project\\start.xml";
    global = GetPlatformGlobalMng()->GetPlatformGlobal(start.c_str(), nullptr);
    ASSERT_NE(global, nullptr);
    ASSERT_EQ(global->Init(L"Fixture.Fixture", L"", L"", ProgramFolder().c_str(), L"", 3, 10, L"PC", 0, 0, 1, L""), 0);
    ASSERT_EQ(global->GetCIMainInfo(&handler, nullptr), 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return handler.done || handler.failed; }, 5000));
    ASSERT_FALSE(handler.failed);
    group = global->GetAppGroup(L"Main");
    ASSERT_NE(group, nullptr);

    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Button properties",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, 700, 600, nullptr,
                               nullptr));
    form.Init(global, nullptr);
    form.SetDesign(1);
    RECT r = {6, 6, 280, 200};
    ASSERT_EQ(form.Create(owner.GetSafeHwnd(), r, 100, 0), 0);
    Qz_DatasetComp* orders = form.AddDataset(L"dsOrders");
    orders->GetDataset()->AddColumn(L"ID", QZ_COL_INT, 10);
    orders->GetDataset()->AddColumn(L"ITEM", QZ_COL_STRING, 40);
    // The same id as the project's dataset, with a column of its own.
    form.AddDataset(L"gdsCodes")->GetDataset()->AddColumn(L"FORMCOL", QZ_COL_STRING, 4);
    form.AddDataset(L"dsPivot")->SetProperty(L"DataObject", nullptr, Qz_Variant(L"do1"));
    form.AddDataObject(L"do1");
    form.GetVariableList()->AddStr(L"vForm", L"1");
    button = Place(L"Button", L"qzButton", L"Button0", 8);
    edit = Place(L"Edit", L"qzEdit", L"Edit0", 40);
    combo = Place(L"Combo", L"qzComboEx", L"Combo0", 72);
    ASSERT_TRUE(button && edit && combo);

    ASSERT_TRUE(grid.Create(CRect(290, 6, 690, 560), &owner, 200));
    grid.ShowHelp(FALSE);
    cat = grid.AddCategory(CString(L"Properties"), 1);
  }
  void TearDown() override {
    owner.DestroyWindow();
    AfxDeleteTempMaps();
    GetPlatformGlobalMng()->DestroyPlatformGlobal(global);
  }
  Qz_Component* Place(const wchar_t* tag, const wchar_t* cls, const wchar_t* id, int top) {
    Qz_VariableList props;
    props.AddStr(L"Left", L"8");
    wchar_t t[8];
    swprintf(t, 8, L"%d", top);
    props.AddStr(L"Top", t);
    props.AddStr(L"Width", L"120");
    props.AddStr(L"Height", L"24");
    EXPECT_EQ(form.CreateComponent(tag, id, cls, L"", L"", &props, nullptr, form.GetWrapperList()->Count()), 0);
    Qz_ComponentWrapper* w = form.FindComponent(id);
    return w ? w->GetComponent() : nullptr;
  }
  // An item of one property of a component, as the designer's bar adds it.
  CXTPPropertyGridItem* AddRow(Qz_Component* c, const wchar_t* name, int index = 0) {
    const _EXPR_OBJPROP_INFO* row = c->FindObjPropInfo(name);
    EXPECT_NE(row, nullptr) << Narrow(name);
    if (!row) return nullptr;
    Qz_Variant v;
    c->GetProperty(row->name, nullptr, v);
    return grid.AddProp((QZ_VARTYPE)row->type, row->name, row->desc, v, cat, index, row->enumText, c, group, global);
  }
  CXTPPropertyGridItem* Add(QZ_VARTYPE type, const wchar_t* name, const wchar_t* value, Qz_Component* c,
                            const wchar_t* enumText = L"", Qz_Variant* def = nullptr) {
    return grid.AddProp(type, name, L"", Qz_Variant(value), cat, 7, enumText, c, group, global, def);
  }

  DoneHandler handler;
  Qz_PlatformGlobal* global = nullptr;
  Qz_AppGroup* group = nullptr;
  CWnd owner;
  Qz_MainForm form;
  Qz_Component* button = nullptr;
  Qz_Component* edit = nullptr;
  Qz_Component* combo = nullptr;
  CPropertyGrid grid;
  CXTPPropertyGridItem* cat = nullptr;
};

using Texts = std::vector<std::wstring>;

}  // namespace

TEST_F(ModelGrid, ChoiceListsFromTheProject) {
  CXTPPropertyGridItem* item = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"list")));
  CXTPPropertyGridItemConstraints* list = item->GetConstraints();
  EXPECT_EQ(GetParentForm(edit), &form);
  EXPECT_EQ(GetParentForm(nullptr), nullptr);

  // Nested domains: parents before their children, full names.
  ASSERT_TRUE(grid.MakeDomainCombo(list, global));
  EXPECT_EQ(Entries(list), (Texts{L"Amount=0", L"Code=1", L"Code.ShortCode=2", L"Code.ShortCode.Letter=3", L"Flag=4"}));
  EXPECT_FALSE(grid.MakeDomainCombo(list, nullptr));
  EXPECT_FALSE(grid.MakeDomainCombo(nullptr, global));

  // Datasets: the form's, then the project's not yet listed; a bindable
  // dataset ends with the variable binding, except for grids.
  ASSERT_TRUE(grid.MakeDatasetCombo(list, QZ_VT_CHOICE11, edit, global));
  EXPECT_EQ(Entries(list), (Texts{L"dsOrders=0", L"gdsCodes=1", L"dsPivot=2", L"__VARBIND__=3"}));
  ASSERT_TRUE(grid.MakeDatasetCombo(list, QZ_VT_DATASET, edit, global));
  EXPECT_EQ(Entries(list), (Texts{L"dsOrders=0", L"gdsCodes=1", L"dsPivot=2"}));
  ASSERT_TRUE(grid.MakeDatasetCombo(list, QZ_VT_CHOICE11, nullptr, global));
  EXPECT_EQ(Entries(list), (Texts{L"gdsCodes=0", L"__VARBIND__=1"}));
  Qz_Component treeView;
  treeView.InitObject(&form, L"qzTreeView");
  treeView.SetTagID(L"treeview");
  ASSERT_TRUE(grid.MakeDatasetCombo(list, QZ_VT_CHOICE11, &treeView, global));
  EXPECT_EQ(Entries(list).back(), L"dsPivot=2");

  // Columns of the bound dataset (the form's of that id first), or the
  // variables for a variable binding.
  edit->SetProperty(L"BindDataset", nullptr, Qz_Variant(L"dsOrders"));
  ASSERT_TRUE(grid.MakeColumnCombo(list, QZ_VT_DSCOLUMN, edit, group, global));
  EXPECT_EQ(Entries(list), (Texts{L"ID=0", L"ITEM=1"}));
  edit->SetProperty(L"BindDataset", nullptr, Qz_Variant(L"GDSCODES"));
  ASSERT_TRUE(grid.MakeColumnCombo(list, QZ_VT_DSCOLUMN, edit, group, global));
  EXPECT_EQ(Entries(list), (Texts{L"FORMCOL=0"}));
  edit->SetProperty(L"BindDataset", nullptr, Qz_Variant(L"__VARBIND__"));
  ASSERT_TRUE(grid.MakeColumnCombo(list, QZ_VT_DSCOLUMN, edit, group, global));
  EXPECT_EQ(Entries(list), (Texts{L"vForm=0", L"gMainTitle=0", L"gMainLimit=1", L"gUser=0", L"sCount=0"}));
  ASSERT_TRUE(grid.MakeColumnCombo(list, QZ_VT_DSCOLUMN, edit, group, nullptr));
  EXPECT_EQ(Entries(list), (Texts{L"vForm=0"}));
  // The inner dataset's columns for type 14; nothing for a component
  // without a dataset row.
  combo->SetProperty(L"InnerDataset", nullptr, Qz_Variant(L"dsOrders"));
  ASSERT_TRUE(grid.MakeColumnCombo(list, QZ_VT_DSCOLUMN2, combo, group, global));
  EXPECT_EQ(Entries(list), (Texts{L"ID=0", L"ITEM=1"}));
  combo->SetProperty(L"BindDataset", nullptr, Qz_Variant(L"nosuch"));
  ASSERT_TRUE(grid.MakeColumnCombo(list, QZ_VT_DSCOLUMN, combo, group, global));
  EXPECT_EQ(list->GetCount(), 0);
  ASSERT_TRUE(grid.MakeColumnCombo(list, QZ_VT_DSCOLUMN, button, group, global));
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_FALSE(grid.MakeColumnCombo(list, QZ_VT_DSCOLUMN, nullptr, group, global));

  ASSERT_TRUE(grid.MakeStyleCombo(list, global));
  EXPECT_EQ(Entries(list), (Texts{L"Default=0", L"Title=1"}));
  ASSERT_TRUE(grid.MakeStyleCombo(list, nullptr));
  EXPECT_EQ(list->GetCount(), 0);

  ASSERT_TRUE(grid.MakeImeModeCombo(list));
  ASSERT_EQ(list->GetCount(), 13);
  EXPECT_EQ(Entries(list)[3], L"native,katakana=3");
  EXPECT_EQ(Entries(list)[12], L"keep,native,katakana,full=12");

  // Images: the form's (here the project's), then the group's not yet
  // listed, each with the index in its own list.
  ASSERT_TRUE(grid.MakeImageCombo(list, global, group, button));
  Qz_ImageItemList* project = global->GetImageList();
  Qz_ImageItemList* own = group->GetImageList(global->GetCacheMng()->GetImageListKey(group));
  ASSERT_TRUE(project && own && project->Count() > 0 && own->Count() > 0);
  Texts expected;
  for (int i = 0; i < project->Count(); ++i)
    expected.push_back(std::wstring(project->GetAt(i)->GetID()) + L"=" + std::to_wstring(i));
  for (int i = 0; i < own->Count(); ++i)
    if (!project->GetItem(own->GetAt(i)->GetID()))
      expected.push_back(std::wstring(own->GetAt(i)->GetID()) + L"=" + std::to_wstring(i));
  EXPECT_EQ(Entries(list), expected);
  EXPECT_GT(expected.size(), (size_t)project->Count()) << "the group adds images of its own";

  // Data objects: the form's and the project's, then datasets without a
  // data object of their own, the grid's own dataset left out.
  grid.m_strObjectID = L"DSORDERS";
  ASSERT_TRUE(grid.MakeDataObjectCombo(list, button, global));
  EXPECT_EQ(Entries(list), (Texts{L"do1=0", L"gdo1=1", L"gdsCodes=2"}));
}

TEST_F(ModelGrid, ButtonPropertiesInAGridWindow) {
  button->SetProperty(L"Style", nullptr, Qz_Variant(L"title"));
  // The window takes the style's font at once.
  LOGFONTW lf = {};
  ASSERT_TRUE(::GetObjectW((HFONT)::SendMessageW(button->GetHandle(), WM_GETFONT, 0, 0), sizeof(lf), &lf));
  EXPECT_GE(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfHeight, -MulDiv(12, ScreenDpiY(), 72));
  button->SetProperty(L"DomainID", nullptr, Qz_Variant(L"Code.ShortCode"));
  button->SetProperty(L"Color", nullptr, Qz_Variant(L"User Color 1"));
  button->SetProperty(L"Text", nullptr, Qz_Variant(L"Two\nlines"));
  std::vector<CXTPPropertyGridItem*> items;
  for (int k = 0; k < button->GetObjPropMapCount(); ++k) {
    const _EXPR_OBJPROP_INFO* row = button->GetDeclaredProp(k);
    Qz_Variant v;
    ASSERT_EQ(button->GetProperty(row->name, nullptr, v), 0);
    CXTPPropertyGridItem* item =
        grid.AddProp((QZ_VARTYPE)row->type, row->name, row->desc, v, cat, k, row->enumText, button, group, global);
    ASSERT_NE(item, nullptr) << Narrow(row->name);
    EXPECT_EQ(item->GetItemData(), row->type == QZ_VT_FONT ? (DWORD_PTR)(0x60000 | k) : (DWORD_PTR)(row->type << 16 | k));
    items.push_back(item);
  }
  auto find = [&](const wchar_t* name) {
    for (CXTPPropertyGridItem* i : items)
      if (i->GetCaption() == name) return i;
    ADD_FAILURE() << Narrow(name);
    return items.front();
  };
  EXPECT_EQ(find(L"Style")->GetValue(), CString(L"Title"));
  EXPECT_EQ(Entries(find(L"Style")->GetConstraints()), (Texts{L"Default=0", L"Title=1"}));
  EXPECT_EQ(find(L"DomainID")->GetValue(), CString(L"Code.ShortCode"));
  EXPECT_EQ(find(L"DomainID")->GetConstraints()->GetCount(), 5);
  EXPECT_EQ(find(L"Text")->GetValue(), CString(L"Two\\nlines"));
  EXPECT_EQ(find(L"Align")->GetValue(), CString(L"Center"));
  EXPECT_EQ(Entries(find(L"Align")->GetConstraints()), (Texts{L"Left=0", L"Center=1", L"Right=2"}));
  EXPECT_GT(find(L"ImageID")->GetConstraints()->GetCount(), 0);
  EXPECT_TRUE(find(L"Right")->GetReadOnly());
  EXPECT_FALSE(find(L"Left")->GetReadOnly());
  EXPECT_NE(DYNAMIC_DOWNCAST(CPropertyGridItemFont, find(L"Font")), nullptr);
  auto* colour = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, find(L"Color"));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->GetValue(), CString(L"User Color 1"));
  // Only the project's user colours are offered (0, 1 and 2).
  EXPECT_GE(colour->GetConstraints()->FindConstraint(L"User Color 2", TRUE), 0);
  EXPECT_LT(colour->GetConstraints()->FindConstraint(L"User Color 3", TRUE), 0);

  // The edit's binding rows list the form's datasets and their columns.
  edit->SetProperty(L"BindDataset", nullptr, Qz_Variant(L"dsOrders"));
  CXTPPropertyGridItem* bind = AddRow(edit, L"BindDataset");
  CXTPPropertyGridItem* column = AddRow(edit, L"Column");
  EXPECT_EQ(bind->GetValue(), CString(L"dsOrders"));
  EXPECT_EQ(Entries(bind->GetConstraints()).back(), L"__VARBIND__=3");
  EXPECT_EQ(Entries(column->GetConstraints()), (Texts{L"ID=0", L"ITEM=1"}));
  grid.ExpandAll();
  vqtest::PumpFor(100);
  EXPECT_TRUE(vqtest::CaptureWindowPng(owner.GetSafeHwnd(), L"tests\\propgrid_button_props.png"));
}

TEST_F(ModelGrid, ItemsByTypeAndTheirEdgeCases) {
  // A grid's domain row is a text with an expand button; another
  // component's is the domain list.
  Qz_Component gridComp;
  gridComp.InitObject(&form, L"qzGrid");
  gridComp.SetTagID(L"GRID");
  CXTPPropertyGridItem* d1 = Add(QZ_VT_DOMAIN, L"DomainID", L"Amount", &gridComp);
  EXPECT_EQ(d1->GetConstraints()->GetCount(), 0);
  EXPECT_EQ(d1->GetFlags(), (UINT)(TK_PGI_EDIT | TK_PGI_EXPANDBUTTON));
  EXPECT_EQ(d1->GetValue(), CString(L"Amount"));
  CXTPPropertyGridItem* d2 = Add(QZ_VT_DOMAIN, L"DomainID", L"amount", button);
  EXPECT_EQ(d2->GetConstraints()->GetCount(), 5);
  EXPECT_EQ(d2->GetValue(), CString(L"Amount"));

  // Texts: a line feed, a tab and a backslash escaped (the grid reads the
  // exact text back).
  CXTPPropertyGridItem* t = Add(QZ_VT_TEXT, L"Text", L"a\nb\tc\\n", button);
  EXPECT_EQ(t->GetValue(), CString(L"a\\nb\\tc\\\\n"));
  Qz_WString back;
  ASSERT_TRUE(grid.GetItemValue(t, QZ_VT_TEXT, back));
  EXPECT_EQ(back, Qz_WString(L"a\nb\tc\\n"));
  EXPECT_EQ(Add(QZ_VT_BOOL, L"Visible", L"", button)->GetValue(), CString());
  EXPECT_EQ(Add(QZ_VT_TEXT3, L"Memo", L"x\ny", button)->GetValue(), CString(L"x\ny"));

  // Colours: an empty or unknown text shows the default entry, an
  // expression shows itself.
  for (const wchar_t* v : {L"", L"nocolour"}) {
    auto* c = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, Add(QZ_VT_COLOR, L"Color", v, button));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetValue(), c->GetConstraints()->GetAt(0)->GetName()) << Narrow(v);
  }
  EXPECT_EQ(Add(QZ_VT_COLOR, L"Color", L"expr:nRow%2", button)->GetValue(), CString(L"expr:nRow%2"));
  // The default entry stands for the inherited colour, without touching
  // the component's own.
  button->SetProperty(L"BKColor", nullptr, Qz_Variant(L"red"));
  auto* bk = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, Add(QZ_VT_COLOR, L"BKColor", L"", button));
  EXPECT_EQ(bk->m_clrDefault, form.GetRealBkColor());
  Qz_Variant now;
  button->GetProperty(L"BKColor", nullptr, now);
  EXPECT_EQ(now.ToString(), Qz_WString(L"red"));
  Qz_Variant given(L"#00FF00");
  EXPECT_EQ(DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, Add(QZ_VT_COLOR, L"Color", L"", button, L"", &given))
                ->m_clrDefault,
            (COLORREF)RGB(0, 255, 0));

  // Choices: an empty value takes "default", else "none", else nothing.
  struct Choice {
    const wchar_t* name;
    const wchar_t* enumText;
    const wchar_t* value;
    const wchar_t* shown;
    Texts entries;
  } choices[] = {
      {L"Border", L"None,Default,Flat", L"", L"Default", {L"None=0", L"Default=1", L"Flat=2"}},
      {L"Border", L"Flat,none", L"", L"none", {L"Flat=0", L"none=1"}},
      {L"Align", L"Left,Right", L"", L"", {L"Left=0", L"Right=1"}},
      {L"Align", L"Left,Right", L"RIGHT", L"Right", {L"Left=0", L"Right=1"}},
      {L"imemode", L"none:english", L"english", L"english", {L"none=0", L"english=1"}},
      {L"Color", L"a:b,c", L"c", L"c", {L"a:b=0", L"c=1"}},
  };
  for (const Choice& c : choices) {
    CXTPPropertyGridItem* item = Add(QZ_VT_CHOICE, c.name, c.value, button, c.enumText);
    EXPECT_EQ(item->GetValue(), CString(c.shown)) << Narrow(c.enumText);
    EXPECT_EQ(Entries(item->GetConstraints()), c.entries) << Narrow(c.enumText);
  }
  EXPECT_EQ(Add(QZ_VT_CHOICE24, L"imemode", L"", button)->GetConstraints()->GetCount(), 13);

  // Fonts: "Default, -1" shows nothing and takes the inherited font.
  auto* f = DYNAMIC_DOWNCAST(CPropertyGridItemFont, Add(QZ_VT_FONT, L"Font", L"Default, -1", button));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetValue(), CString());
  EXPECT_EQ(f->GetItemData(), (DWORD_PTR)(0x60000 | 7));
  // (An item with an empty value answers the "Default" face; the LOGFONT
  // it was made with is the inherited one.)
  LOGFONTW shown, inherited;
  f->GetDefaultFont(&inherited);
  EXPECT_STREQ(f->m_lfFont.lfFaceName, inherited.lfFaceName);
  EXPECT_STREQ(inherited.lfFaceName, L"Tahoma");
  EXPECT_EQ(Add(QZ_VT_FONT, L"Font", L"Arial,12,Bold", nullptr), nullptr);
  auto* g = DYNAMIC_DOWNCAST(CPropertyGridItemFont, Add(QZ_VT_FONT, L"Font", L"Arial,12,Bold", button));
  ASSERT_NE(g, nullptr);
  g->GetFont(&shown);
  EXPECT_STREQ(shown.lfFaceName, L"Arial");
  EXPECT_GE(shown.lfWeight, FW_SEMIBOLD);

  // Other kinds.
  EXPECT_NE(dynamic_cast<CXTPPropertyGridItemNumber*>(Add(QZ_VT_NUMBER, L"Left", L"12", button)), nullptr);
  EXPECT_NE(dynamic_cast<CXTPPropertyGridItemDouble*>(Add(QZ_VT_DECIMAL, L"Rate", L"1.25", button)), nullptr);
  EXPECT_NE(dynamic_cast<CXTPPropertyGridItemFileBox*>(Add(QZ_VT_FILE, L"Url", L"a.png", button)), nullptr);
  EXPECT_EQ(Add(QZ_VT_CONTENTS, L"Contents", L"<x/>", button)->GetFlags(), (UINT)TK_PGI_EXPANDBUTTON);
  CXTPPropertyGridItem* dataObject = Add(QZ_VT_TEXT, L"DataObject", L"DO1", button);
  EXPECT_EQ(dataObject->GetValue(), CString(L"do1"));
  EXPECT_EQ(dataObject->GetFlags(), (UINT)(TK_PGI_EDIT | TK_PGI_COMBOBUTTON));

  // A read-only type stays read-only when the grid is made editable.
  CXTPPropertyGridItem* ro = Add(QZ_VT_READONLY, L"Right", L"128", button);
  EXPECT_TRUE(ro->GetReadOnly());
  grid.SetReadOnly(1);
  grid.SetReadOnly(0);
  EXPECT_TRUE(ro->GetReadOnly());
  EXPECT_FALSE(t->GetReadOnly());
  // A read-only grid makes read-only items.
  grid.m_bReadOnly = 1;
  EXPECT_TRUE(Add(QZ_VT_TEXT, L"Text", L"x", button)->GetReadOnly());
  EXPECT_TRUE(Add(QZ_VT_FONT, L"Font", L"Arial,9", button)->GetReadOnly());
  grid.m_bReadOnly = 0;
  EXPECT_EQ(grid.AddProp(QZ_VT_TEXT, L"Text", L"", Qz_Variant(L"x"), nullptr, 0, L"", button, group, global), nullptr);
}

TEST(ComponentHelpers, InheritedColoursLeaveTheComponentsOwnAlone) {
  Qz_PlatformGlobal global;
  Qz_MainForm form;
  form.Init(&global, nullptr);
  form.SetProperty(L"BKColor", nullptr, Qz_Variant(L"#102030"));
  Qz_Component c;
  c.InitObject(&form, L"qzEdit");
  c.SetProperty(L"BKColor", nullptr, Qz_Variant(L"red"));
  EXPECT_EQ(GetCompDefColor(&c, L"bkcolor"), (DWORD)RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(c.GetRealBkColor(), (COLORREF)RGB(255, 0, 0));
  EXPECT_EQ(GetCompDefColor(&c, L"NoSuchColor"), 0xFFFFFFFFu);
  EXPECT_EQ(GetCompDefColor(nullptr, L"Color"), 0xFFFFFFFFu);
  EXPECT_EQ(GetParentForm(&c), &form);
}
