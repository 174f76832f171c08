// The property bar over the fixture project's main form, loaded into the
// designer's live form with the common-controls module's components (the
// program folder is the component folder), bound to a view double that
// records every change the bar hands it.
#include "NxdBarProperty.h"
#include "propbar_test_support.h"
#include "NxdBarPropertyRes.h"
#include "NxdMainForm.h"
#include "NxdAppConfigRes.h"
#include "formdesign_test_support.h"

#include <qz/QzFile.h>
#include <qz/QzProject.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class CPropBarTestApp : public CWinApp {
 public:
  CPropBarTestApp() : CWinApp(L"PropBarTests") {}
};
CPropBarTestApp theApp;

using fdtest::Fixture;
using fdtest::FixtureGlobal;
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
std::wstring W(const CString& s) { return std::wstring((const wchar_t*)s); }
using Texts = std::vector<std::wstring>;

// The view the bar is bound to: the live form's object list, a selection
// of the design page, a description store, and a record of the changes.
class ViewDouble : public INxdPropertyBarHost {
 public:
  // These tests edit no script.
  void ReparseScript() override {}
  void ForgetScriptFunction(const wchar_t*) override {}
  void AppendHandler(const wchar_t*) override {}
  struct Change {
    std::wstring name, value;
    int onPage, kind, commit;
  };
  Qz_NxdCompList* GetObjectList() override { return list; }
  int SetObjectProperty(const wchar_t* name, Qz_WString& value, int onPage, int kind, int commit) override
  {
    changes.push_back({name, (const wchar_t*)value, onPage, kind, commit});
    if (!refuseWith.empty()) {
      value = refuseWith.c_str();
      return 0;
    }
    if (apply && bar && bar->GetCurrentObject()) bar->GetCurrentObject()->SetProperty(name, nullptr, Qz_Variant(value), onPage);
    return 1;
  }
  Qz_Component* GetLiveForm() override { return form; }
  Qz_AppGroup* GetAppGroup() override { return nullptr; }
  Qz_PlatformGlobal* GetRuntimeGlobal() override { return nullptr; }
  void GetSelectedComponents(Qz_PtrList& objects) override
  {
    for (Qz_NxdCompItem* e : selection) objects.Add(e->Object);
  }
  void GetSelectedDatasets(Qz_PtrList&) override {}
  void ShowObjectInPage(Qz_NxdCompItem* entry) override
  {
    shownInPage.push_back(entry);
    if (bar) bar->SelectObject(entry, 0);
  }
  Qz_WString GetObjectDescription(Qz_NxdCompItem* entry) override
  {
    return Qz_WString(descriptions[(const wchar_t*)entry->GetName()].c_str());
  }
  void SetObjectDescription(Qz_NxdCompItem* entry, const wchar_t* text) override
  {
    descriptions[(const wchar_t*)entry->GetName()] = text;
  }
  int HasDescriptionStore() override { return 1; }
  BOOL GetDomainProject(Qz_WString& path, UINT& codePage) override
  {
    path = (LPCWSTR)domainStartXml;
    codePage = 65001;
    return !domainStartXml.IsEmpty();
  }
  CString domainStartXml;
  void GetScriptFunctions(Qz_WStrList& names) override
  {
    names.Add(L"main_OnLoad");
    names.Add(L"Button0_OnClick");
    names.Add(L"Edit0_OnChanged");
  }
  int FindInSourcePage(const wchar_t* text, int from) override
  {
    searches.push_back(std::to_wstring(from) + L":" + text);
    return -1;
  }
  void ReloadDataset(int) override {}
  HWND GetViewHwnd() override { return nullptr; }
  int RecordPersistDataChange(const wchar_t*, const Qz_WString&) override { return 0; }

  Qz_NxdCompList* list = nullptr;
  Qz_Component* form = nullptr;
  CBarProperty* bar = nullptr;
  std::vector<Qz_NxdCompItem*> selection;
  std::vector<Change> changes;
  std::vector<Qz_NxdCompItem*> shownInPage;
  std::vector<std::wstring> searches;
  std::map<std::wstring, std::wstring> descriptions;
  std::wstring refuseWith;  // not empty: refuse and leave this value
  bool apply = false;       // apply accepted changes to the shown object
};

// An object with a small table of its own: rows out of category order,
// one hidden row of each hidden type, and a hidden event.
class TableObject : public Qz_ExprObject {
 public:
  TableObject()
  {
    AddRow(L"Caption", QZ_VT_TEXT, 5);
    AddRow(L"Secret", QZ_VT_HIDDEN, 0);
    AddRow(L"Left", QZ_VT_NUMBER, 3);
    AddRow(L"Inner", QZ_VT_HIDDENCONTENTS, 1);
    AddRow(L"Url", QZ_VT_TEXT, 5);
    AddEvent(L"OnLoad", 1);
    AddEvent(L"OnInternal", 5);
  }
  int GetObjPropMapCount() override { return (int)rows.size(); }
  _EXPR_OBJPROP_INFO* GetObjPropertyMap() override { return rows.data(); }
  int GetObjEventMapCount() override { return (int)events.size(); }
  _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return events.data(); }
  int GetProperty(const wchar_t* name, Qz_VariantList*, Qz_Variant& out) override
  {
    auto found = values.find(name);
    out.SetStr(found != values.end() ? found->second.c_str() : std::wstring(L"value of ").append(name).c_str());
    return 0;
  }
  int SetProperty(const wchar_t* name, Qz_VariantList*, const Qz_Variant& v) override
  {
    values[name] = (const wchar_t*)v.ToString();
    return 0;
  }
  // A checkable object: its Value shows the texts of TrueValue and FalseValue.
  void MakeCheckable()
  {
    rows.clear();
    AddRow(L"Value", QZ_VT_BOOL, 4);
    AddRow(L"TrueValue", QZ_VT_TEXT, 4);
    AddRow(L"FalseValue", QZ_VT_TEXT, 4);
    values = {{L"Value", L"Y"}, {L"TrueValue", L"Y"}, {L"FalseValue", L"N"}};
  }
  std::map<std::wstring, std::wstring> values;
  Qz_WString GetEventFunction(const wchar_t* eventName) override
  {
    return Qz_WString(Qz_WString(eventName).CompareNoCase(L"OnLoad") == 0 ? L"main_OnLoad" : L"");
  }

 private:
  void AddRow(const wchar_t* name, int type, int category)
  {
    _EXPR_OBJPROP_INFO r = {};
    wcsncpy(r.name, name, QZ_TABLE_NAME_LEN - 1);
    r.type = type;
    r.enumText = L"";
    r.defText = L"";
    r.desc = L"";
    r.category = category;
    rows.push_back(r);
  }
  void AddEvent(const wchar_t* name, int type)
  {
    _EXPR_OBJEVENT_INFO e = {};
    wcsncpy(e.name, name, QZ_TABLE_NAME_LEN - 1);
    e.usage = L"";
    e.type = type;
    events.push_back(e);
  }
  std::vector<_EXPR_OBJPROP_INFO> rows;
  std::vector<_EXPR_OBJEVENT_INFO> events;
};

class PropBar : public ::testing::Test {
 protected:
  void SetUp() override
  {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetPlatformGlobalMng()->Init(cwd);
    formHost = fdtest::MakeHostWindow(L"Live form", 680, 460);
    form.Init(&global, nullptr);
    form.SetCompList(&list);
    ASSERT_EQ(form.Create(formHost, RECT{0, 0, 640, 400}, 100, 0), 0);
    Qz_Buffer bytes;
    ASSERT_LT(0, Qz_File::ReadFile(Fixture(L"forms\\main.xml").c_str(), bytes));
    ASSERT_EQ(0u, form.LoadFormXml(Fixture(L"forms\\main.xml").c_str(), bytes).GetCode());
    ASSERT_TRUE(fdtest::MakeBarWindow(owner, bar, L"Properties", 40, 40, 320, 620));
    view.list = &list;
    view.form = &form;
    view.bar = &bar;
    ASSERT_EQ(bar.AttachFormView(&view, 0), 1);
  }
  void TearDown() override
  {
    if (bar.m_hWnd) bar.DestroyWindow();
    if (owner.m_hWnd) owner.DestroyWindow();
    list.RemoveAll();
    form.Destroy();
    DestroyWindow(formHost);
    AfxDeleteTempMaps();
  }
  Qz_NxdCompItem* Entry(const wchar_t* path)
  {
    Qz_NxdCompItem* e = list.FindByPath(path);
    EXPECT_NE(e, nullptr) << Narrow(path);
    return e;
  }
  void Show(const wchar_t* path) { bar.SelectObject(Entry(path), 1); }
  // The rows the grid shows, top to bottom; categories in brackets.
  Texts Rows()
  {
    Texts out;
    CTkPropertyGridView& v = bar.GetGrid().GetGridView();
    for (int i = 0; i < v.GetRowCount(); ++i) {
      CXTPPropertyGridItem* it = v.GetRow(i);
      out.push_back(it->IsCategory() ? L"[" + W(it->GetCaption()) + L"]" : W(it->GetCaption()));
    }
    return out;
  }
  Texts Categories()
  {
    Texts out;
    CTkPropertyGridItems* cats = bar.GetGrid().GetCategories();
    for (int i = 0; i < cats->GetCount(); ++i) out.push_back(W(cats->GetAt(i)->GetCaption()));
    return out;
  }
  // Every property item, at any depth.
  std::vector<CXTPPropertyGridItem*> Items()
  {
    std::vector<CXTPPropertyGridItem*> out;
    std::function<void(CTkPropertyGridItems*)> walk = [&](CTkPropertyGridItems* items) {
      for (int i = 0; i < items->GetCount(); ++i) {
        if (!items->GetAt(i)->IsCategory()) out.push_back(items->GetAt(i));
        walk(items->GetAt(i)->GetChildren());
      }
    };
    walk(bar.GetGrid().GetCategories());
    return out;
  }
  std::wstring Value(const wchar_t* caption)
  {
    CXTPPropertyGridItem* it = bar.FindItemByCaption(caption);
    EXPECT_NE(it, nullptr) << Narrow(caption);
    return it ? W(it->GetValue()) : L"<none>";
  }
  LRESULT Notify(int code, CXTPPropertyGridItem* item)
  {
    return bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, (WPARAM)code, (LPARAM)item);
  }
  void Capture(const wchar_t* name)
  {
    vqtest::PumpFor(150);
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(owner.GetSafeHwnd(), name));
  }

  FixtureGlobal global;
  HWND formHost = nullptr;
  Qz_NxdCompList list;
  Qz_NxdMainForm form;
  CWnd owner;
  CBarProperty bar;
  ViewDouble view;
};

}  // namespace

TEST_F(PropBar, SelectorEntriesArePathAndTypeFoundWholeAndWithoutCase)
{
  Qz_PropCombo& sel = bar.GetSelector();
  ASSERT_EQ(sel.GetCount(), list.Count());
  Texts entries;
  for (int i = 0; i < sel.GetCount(); ++i) {
    CString t;
    sel.GetLBText(i, t);
    entries.push_back(W(t));
    EXPECT_EQ(sel.GetItemDataPtr(i), list.GetAt(i));
  }
  auto has = [&](const wchar_t* text) { return std::find(entries.begin(), entries.end(), text) != entries.end(); };
  EXPECT_TRUE(has(L"Button0 Button"));
  EXPECT_TRUE(has(L"Div0::Div1::Button0 Button"));
  EXPECT_TRUE(has(L"Tab0::tab2::Button1 Button"));
  int inner = sel.FindEntry(L"div0::DIV1::button0 BUTTON");
  ASSERT_GE(inner, 0);
  EXPECT_EQ(sel.GetItemDataPtr(inner), Entry(L"Div0::Div1::Button0"));
  // Whole texts only: a prefix or a path without its type finds nothing.
  EXPECT_EQ(sel.FindEntry(L"Div0::Div1::Button0"), -1);
  EXPECT_EQ(sel.FindEntry(L"Div0::Div1::Butto"), -1);

  // Choosing an entry asks the view's page to select it; the page has the
  // bar show it.
  sel.SetCurSel(inner);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROP_SELECTOR, CBN_SELENDOK), (LPARAM)sel.m_hWnd);
  ASSERT_EQ(view.shownInPage.size(), 1u);
  EXPECT_EQ(bar.GetCurrentObject(), Entry(L"Div0::Div1::Button0"));
  EXPECT_EQ(Value(L"Text"), L"Inner");

  // Renaming a Div rewrites the entries of everything inside it.
  Qz_NxdCompItem* div0 = Entry(L"Div0");
  ASSERT_EQ(bar.RenameObject(div0, L"DivX"), 1);
  EXPECT_EQ(bar.RenameObject(div0, L"DivX"), 0);
  EXPECT_GE(sel.FindEntry(L"DivX Div"), 0);
  EXPECT_GE(sel.FindEntry(L"DivX::Static1 Static"), 0);
  EXPECT_GE(sel.FindEntry(L"DivX::Div1::Button0 Button"), 0);
  EXPECT_EQ(sel.FindEntry(L"Div0::Div1::Button0 Button"), -1);

  // Removing the shown object's entry empties the grid.
  Qz_NxdCompItem* shown = bar.GetCurrentObject();
  int countBefore = sel.GetCount();
  bar.RemoveObject(NxdSelectorEntryText(shown), shown);
  EXPECT_EQ(sel.GetCount(), countBefore - 1);
  EXPECT_EQ(bar.GetCurrentObject(), nullptr);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(sel.GetCurSel(), -1);
}

TEST_F(PropBar, RowsPerModeCategoriesInOrderAndHiddenTypesLeftOut)
{
  // What the object's tables say the grid must show: the categories the
  // shown rows use (in the table's order), the number of shown rows and
  // events.
  struct Expected {
    Texts categories;
    size_t rows = 0, events = 0;
    int hidden = 0;
  };
  auto expect = [&](Qz_NxdCompItem* e) {
    Expected x;
    _EXPR_OBJPROP_INFO* rows = nullptr;
    _EXPR_OBJEVENT_INFO* events = nullptr;
    int n = 0, ne = 0;
    EXPECT_TRUE(e->GetPropertyTable(&rows, &n));
    e->GetEventTable(&events, &ne);
    for (int c = 0; c < NXD_PROPERTY_CATEGORY_COUNT; ++c)
      for (int i = 0; i < n; ++i)
        if (!NxdIsHiddenRowType(rows[i].type) && rows[i].category == c) {
          x.categories.push_back(PropertyCategoryTable[c]);
          break;
        }
    for (int i = 0; i < n; ++i) NxdIsHiddenRowType(rows[i].type) ? x.hidden++ : x.rows++;
    for (int i = 0; i < ne; ++i) NxdIsHiddenRowType(events[i].type) ? x.hidden++ : x.events++;
    return x;
  };
  struct Case {
    const wchar_t* path;
    int command;
    int mode;
    bool description;
    const wchar_t* shot;
  } cases[] = {
      {L"Button0", ID_PROP_SORTED, NXD_PROPBAR_SORTED, true, L"propbar_sorted.png"},
      {L"Button0", ID_PROP_CATEGORIZED, NXD_PROPBAR_CATEGORIZED, true, L"propbar_categorized.png"},
      {L"Button0", ID_PROP_EVENTS, NXD_PROPBAR_EVENTS, true, L"propbar_events.png"},
      // A Div: a hidden Contents row, and no Description.
      {L"Div0", ID_PROP_CATEGORIZED, NXD_PROPBAR_CATEGORIZED, false, nullptr},
      {L"Div0", ID_PROP_SORTED, NXD_PROPBAR_SORTED, false, nullptr},
  };
  int hiddenSeen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path) + " mode " + std::to_string(c.mode));
    Qz_NxdCompItem* e = Entry(c.path);
    ASSERT_NE(e, nullptr);
    Expected x = expect(e);
    hiddenSeen += x.hidden;
    bar.SendMessage(WM_COMMAND, c.command);
    bar.SelectObject(nullptr, 0);
    bar.SelectObject(e, 1);
    EXPECT_EQ(bar.GetMode(), c.mode);
    // The tool bar checks the button of the mode.
    for (UINT id : {ID_PROP_SORTED, ID_PROP_CATEGORIZED, ID_PROP_EVENTS})
      EXPECT_EQ(bar.GetToolBar().SendMessage(TB_ISBUTTONCHECKED, id) != 0, id == (UINT)c.command) << id;
    bool events = c.mode == NXD_PROPBAR_EVENTS;
    EXPECT_EQ(Categories(), events ? Texts{L"Events"} : x.categories);
    std::vector<CXTPPropertyGridItem*> items = Items();
    EXPECT_EQ(items.size(), events ? x.events : x.rows + (c.description ? 1 : 0));
    EXPECT_EQ(bar.FindItemByCaption(L"Description") != nullptr, !events && c.description);
    for (CXTPPropertyGridItem* it : items) {
      EXPECT_FALSE(NxdIsHiddenRowType(NxdGridItemType(it))) << Narrow(W(it->GetCaption()));
      EXPECT_EQ(NxdGridItemPage(it), 0) << Narrow(W(it->GetCaption()));
    }
    // Sorted and event modes list the items alphabetically without
    // category rows; categorized mode starts with the first category.
    Texts shown = Rows();
    ASSERT_FALSE(shown.empty());
    bool categoryRows = false;
    for (const std::wstring& r : shown) categoryRows = categoryRows || r[0] == L'[';
    EXPECT_EQ(categoryRows, c.mode == NXD_PROPBAR_CATEGORIZED);
    if (c.mode == NXD_PROPBAR_CATEGORIZED) {
      EXPECT_EQ(shown.front(), L"[" + x.categories.front() + L"]");
    } else {
      for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(_wcsicmp(shown[i - 1].c_str(), shown[i].c_str()), 0) << Narrow(shown[i]);
    }
    if (events) {
      EXPECT_EQ(Value(L"OnClick"), L"Button0_OnClick");
      CXTPPropertyGridItem* onClick = bar.FindItemByCaption(L"OnClick");
      ASSERT_NE(onClick, nullptr);
      EXPECT_EQ(onClick->GetConstraints()->GetCount(), 3);
    } else {
      EXPECT_EQ(Value(L"Id"), Qz_WString(c.path).GetString());
    }
    // No row of a hidden type reaches the grid under its name.
    _EXPR_OBJPROP_INFO* rows = nullptr;
    int n = 0;
    e->GetPropertyTable(&rows, &n);
    for (int i = 0; i < n; ++i)
      if (NxdIsHiddenRowType(rows[i].type)) EXPECT_EQ(bar.FindItemByCaption(rows[i].name), nullptr) << Narrow(rows[i].name);
    if (c.shot) Capture(c.shot);
  }
  EXPECT_GT(hiddenSeen, 0) << "no object of the fixture has a hidden row";

}

TEST_F(PropBar, SameTypeKeepsTheItemsAndTabPagesCarryThePageFlag)
{
  bar.SendMessage(WM_COMMAND, ID_PROP_CATEGORIZED);
  Show(L"Button0");
  CXTPPropertyGridItem* text = bar.FindItemByCaption(L"Text");
  ASSERT_NE(text, nullptr);
  bar.FindItemByCaption(L"Left")->Select();
  Show(L"Div0::Div1::Button0");
  EXPECT_EQ(bar.FindItemByCaption(L"Text"), text);
  EXPECT_EQ(Value(L"Text"), L"Inner");
  EXPECT_EQ(Value(L"Width"), L"100");

  // A Tab: its own rows, then the current page's under "TabPage".
  Show(L"Tab0");
  CXTPPropertyGridItem* page = bar.FindItemByCaption(L"TabPage");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->GetReadOnly());
  EXPECT_EQ(NxdGridItemType(page), QZ_VT_CONTENTS);
  EXPECT_EQ(NxdGridItemPage(page), 1);
  ASSERT_GT(page->GetChildren()->GetCount(), 0);
  for (int i = 0; i < page->GetChildren()->GetCount(); ++i)
    EXPECT_EQ(NxdGridItemPage(page->GetChildren()->GetAt(i)), 1);
  // The page's Text is the current page's own.
  CXTPPropertyGridItem* pageText = nullptr;
  for (int i = 0; i < page->GetChildren()->GetCount(); ++i)
    if (page->GetChildren()->GetAt(i)->GetCaption() == L"Text") pageText = page->GetChildren()->GetAt(i);
  ASSERT_NE(pageText, nullptr);
  EXPECT_EQ(W(pageText->GetValue()), L"Second");
  // A Tab has no Description.
  EXPECT_EQ(bar.FindItemByCaption(L"Description"), nullptr);
  // An edit of a page row goes to the view with the page flag.
  pageText->SetValue(L"Zweite");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, pageText);
  ASSERT_EQ(view.changes.size(), 1u);
  EXPECT_EQ(view.changes[0].name, L"Text");
  EXPECT_EQ(view.changes[0].onPage, 1);
}

TEST_F(PropBar, MultiSelectionShowsCommonRowsAndBlanksDifferingValues)
{
  view.selection = {Entry(L"Button0")};
  EXPECT_EQ(bar.ShowMultiSelection(NXD_OBJ_COMPONENT), 1);
  view.selection = {Entry(L"Button0"), Entry(L"Div0::Div1::Button0")};
  EXPECT_EQ(bar.ShowMultiSelection(NXD_OBJ_COMPONENT), 0);
  EXPECT_EQ(bar.GetSelectedObjects().size(), 2u);
  EXPECT_EQ(bar.GetCurrentObject(), Entry(L"Button0"));
  EXPECT_EQ(Value(L"Left"), L"8");
  EXPECT_EQ(Value(L"Top"), L"8");
  EXPECT_EQ(Value(L"Width"), L"");
  EXPECT_EQ(Value(L"Text"), L"");
  EXPECT_EQ(bar.FindItemByCaption(L"Id"), nullptr);
  EXPECT_EQ(bar.FindItemByCaption(L"TabOrder"), nullptr);

  // With an Edit: only the rows both kinds have.
  view.selection = {Entry(L"Button0"), Entry(L"Edit0")};
  EXPECT_EQ(bar.ShowMultiSelection(NXD_OBJ_COMPONENT), 0);
  Qz_NxdCompItem* edit = Entry(L"Edit0");
  Qz_NxdCompItem* button = Entry(L"Button0");
  for (CXTPPropertyGridItem* it : Items()) {
    Qz_Variant v;
    EXPECT_EQ(edit->GetProperty(it->GetCaption(), nullptr, v, 0) >= 0 &&
                  button->GetProperty(it->GetCaption(), nullptr, v, 0) >= 0,
              true)
        << Narrow(W(it->GetCaption()));
  }
  EXPECT_EQ(Value(L"Left"), L"");
  EXPECT_EQ(Value(L"Top"), L"8");

  // An edit in a multi-selection goes to the view once, for the first
  // object's kind (the view applies it to the page's selection).
  CXTPPropertyGridItem* top = bar.FindItemByCaption(L"Top");
  top->SetValue(L"20");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, top);
  ASSERT_EQ(view.changes.size(), 1u);
  EXPECT_EQ(view.changes[0].name, L"Top");
  EXPECT_EQ(view.changes[0].value, L"20");
  EXPECT_EQ(view.changes[0].kind, NXD_OBJ_COMPONENT);

  // Common events: the same handler shows, different ones blank.
  bar.SendMessage(WM_COMMAND, ID_PROP_EVENTS);
  view.selection = {Entry(L"Button0"), Entry(L"Div0::Div1::Button0")};
  EXPECT_EQ(bar.ShowMultiSelection(NXD_OBJ_COMPONENT), 0);
  EXPECT_EQ(Categories(), Texts{L"Events"});
  EXPECT_EQ(Value(L"OnClick"), L"");

  // One object again: its own rows, Id included, whatever was shown before.
  bar.SendMessage(WM_COMMAND, ID_PROP_SORTED);
  view.selection = {Entry(L"Button0"), Entry(L"Edit0")};
  bar.ShowMultiSelection(NXD_OBJ_COMPONENT);
  Show(L"Div0::Div1::Button0");
  EXPECT_TRUE(bar.GetSelectedObjects().empty());
  EXPECT_EQ(Value(L"Id"), L"Button0");
  EXPECT_EQ(Value(L"Width"), L"100");
}

TEST_F(PropBar, EditsGoThroughTheViewConvertedAndReadOnlyIgnoresThem)
{
  Show(L"Button0");
  CXTPPropertyGridItem* text = bar.FindItemByCaption(L"Text");
  ASSERT_NE(text, nullptr);

  // "\n" and "\t" typed in the one-line form reach the view as a line
  // break and a tab.
  text->SetValue(L"one\\ntwo\\tthree");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, text);
  ASSERT_EQ(view.changes.size(), 1u);
  EXPECT_EQ(view.changes[0].name, L"Text");
  EXPECT_EQ(view.changes[0].value, L"one\ntwo\tthree");
  EXPECT_EQ(view.changes[0].onPage, 0);
  EXPECT_EQ(view.changes[0].kind, NXD_OBJ_COMPONENT);
  EXPECT_EQ(view.changes[0].commit, 1);

  // An edit that ended is committed when the selection moves first.
  CXTPPropertyGridItem* left = bar.FindItemByCaption(L"Left");
  left->SetValue(L"16");
  Notify(TKPGN_EDITENDED, left);
  EXPECT_EQ(view.changes.size(), 1u);
  Notify(TKPGN_SELCHANGED, text);
  ASSERT_EQ(view.changes.size(), 2u);
  EXPECT_EQ(view.changes[1].name, L"Left");
  EXPECT_EQ(view.changes[1].value, L"16");
  // ... and only once.
  Notify(XTP_PGN_ITEMVALUE_CHANGED, left);
  EXPECT_EQ(view.changes.size(), 3u);

  // A refused value: the item shows what the view left.
  view.refuseWith = L"OK";
  text->SetValue(L"rejected");
  EXPECT_EQ(bar.ApplyEditedValue(text), 0);
  EXPECT_EQ(W(text->GetValue()), L"OK");
  view.refuseWith.clear();

  // A Description goes to the description store, an empty one stores
  // nothing; neither reaches the view's property change.
  size_t before = view.changes.size();
  CXTPPropertyGridItem* description = bar.FindItemByCaption(L"Description");
  ASSERT_NE(description, nullptr);
  description->SetValue(L"the OK button");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, description);
  description->SetValue(L"");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, description);
  EXPECT_EQ(view.changes.size(), before);
  EXPECT_EQ(view.descriptions[L"Button0"], L"the OK button");
  bar.RefreshValues();
  EXPECT_EQ(Value(L"Description"), L"the OK button");

  // Read-only: every item read-only and every notification ignored.
  bar.SetReadOnly(1);
  EXPECT_TRUE(text->GetReadOnly());
  text->SetValue(L"ignored");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, text);
  Notify(TKPGN_EDITENDED, text);
  Notify(TKPGN_SELCHANGED, left);
  EXPECT_EQ(view.changes.size(), before);
  // Showing another object keeps the grid read-only.
  Show(L"Edit0");
  EXPECT_TRUE(bar.FindItemByCaption(L"Text")->GetReadOnly());
  // Also the rows of a tab's page, which lie below the "TabPage" heading.
  Show(L"Tab0");
  CXTPPropertyGridItem* page = bar.FindItemByCaption(L"TabPage");
  ASSERT_NE(page, nullptr);
  ASSERT_GT(page->GetChildren()->GetCount(), 0);
  CXTPPropertyGridItem* pageRow = page->GetChildren()->GetAt(0);
  EXPECT_TRUE(pageRow->GetReadOnly());
  Notify(XTP_PGN_ITEMVALUE_CHANGED, pageRow);
  EXPECT_EQ(view.changes.size(), before);
  bar.SetReadOnly(0);
  EXPECT_FALSE(bar.FindItemByCaption(L"Text")->GetReadOnly());
  EXPECT_FALSE(pageRow->GetReadOnly());
  EXPECT_TRUE(page->GetReadOnly());

  // View Source searches the parent's Id first, then the object's from there.
  view.searches.clear();
  EXPECT_EQ(bar.FindIdInSource(Entry(L"Div0::Div1::Button0"), 0), -1);
  EXPECT_EQ(view.searches, (Texts{L"0:Id=\"Div0\"", L"0:Id=\"Div1\"", L"0:Id=\"Button0\""}));
}

TEST_F(PropBar, CategoriesOnlyWhenUsedInTableOrderAndHiddenTypesNeverShown)
{
  TableObject object;
  Qz_NxdCompItem* e = list.Add(&object, NXD_OBJ_DATAOBJECT, false);
  e->Name = L"do9";
  e->TypeName = L"DataObject";
  bar.AddObject(e, 0);
  EXPECT_GE(bar.GetSelector().FindEntry(L"do9 dataobject"), 0);
  struct Case {
    int command;
    Texts categories;
    Texts rows;
  } cases[] = {
      {ID_PROP_CATEGORIZED, {L"Position", L"Misc."}, {L"[Position]", L"Left", L"[Misc.]", L"Caption", L"Url"}},
      {ID_PROP_SORTED, {L"Position", L"Misc."}, {L"Caption", L"Left", L"Url"}},
      {ID_PROP_EVENTS, {L"Events"}, {L"OnLoad"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    bar.SendMessage(WM_COMMAND, c.command);
    bar.SelectObject(nullptr, 0);
    bar.SelectObject(e, 1);
    EXPECT_EQ(Categories(), c.categories);
    EXPECT_EQ(Rows(), c.rows);
  }
  EXPECT_EQ(Value(L"OnLoad"), L"main_OnLoad");
  bar.SendMessage(WM_COMMAND, ID_PROP_SORTED);
  EXPECT_EQ(Value(L"Url"), L"value of Url");
  bar.Clear(0);
  list.RemoveByObject(&object);
}

TEST_F(PropBar, FontEditUpdatesTheDisplayedFontRowsAndARefusedFontIsSetBack)
{
  Show(L"Static0");
  auto* font = DYNAMIC_DOWNCAST(CPropertyGridItemFont, bar.FindItemByCaption(L"Font"));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(W(font->GetFontString()).substr(0, 10), L"Tahoma,10,");
  LOGFONTW lf = {};
  wcscpy(lf.lfFaceName, L"Arial");
  lf.lfHeight = -MulDiv(12, ScreenDpiY(), 72);
  lf.lfWeight = FW_NORMAL;
  font->SetFont(lf);
  Notify(XTP_PGN_ITEMVALUE_CHANGED, font);
  ASSERT_EQ(view.changes.size(), 1u);
  EXPECT_EQ(view.changes[0].name, L"Font");
  EXPECT_EQ(view.changes[0].value.substr(0, 8), L"Arial,12");
  EXPECT_EQ(Value(L"DisplayFontName"), L"Arial");
  EXPECT_EQ(Value(L"DisplayFontSize"), L"12");

  // Refused: the item shows the font the view left.
  view.refuseWith = L"Tahoma,10,Bold";
  wcscpy(lf.lfFaceName, L"Courier New");
  font->SetFont(lf);
  EXPECT_EQ(bar.ApplyEditedValue(font), 0);
  LOGFONTW shown;
  font->GetFont(&shown);
  EXPECT_STREQ(shown.lfFaceName, L"Tahoma");
  EXPECT_EQ(shown.lfWeight, FW_BOLD);
  EXPECT_EQ(Value(L"DisplayFontName"), L"Arial");
}

TEST_F(PropBar, ValueShowsTheObjectsTrueAndFalseTextsAndFollowsTheirEdit)
{
  TableObject object;
  object.MakeCheckable();
  Qz_NxdCompItem* e = list.Add(&object, NXD_OBJ_DATAOBJECT, false);
  e->Name = L"chk";
  e->TypeName = L"Check";
  bar.AddObject(e, 1);
  ASSERT_EQ(bar.GetCurrentObject(), e);
  auto* value = DYNAMIC_DOWNCAST(CXTPPropertyGridItemBool, bar.FindItemByCaption(L"Value"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(W(value->GetValue()), L"Y");
  EXPECT_EQ(value->GetBool(), 1);

  // A new TrueValue changes the texts of the Value item at once.
  view.apply = true;
  CXTPPropertyGridItem* trueValue = bar.FindItemByCaption(L"TrueValue");
  trueValue->SetValue(L"Yes");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, trueValue);
  ASSERT_EQ(view.changes.size(), 1u);
  EXPECT_EQ(view.changes[0].kind, NXD_OBJ_DATAOBJECT);
  EXPECT_EQ(value->GetBool(), 0);  // "Y" is no longer the true text
  EXPECT_EQ(W(value->GetValue()), L"N");
  object.values[L"Value"] = L"yes";
  bar.RefreshValues();
  EXPECT_EQ(W(value->GetValue()), L"Yes");
  bar.Clear(0);
  list.RemoveByObject(&object);
}

namespace {

// The button of a grid component's domain item opens the domain editor in
// its pick mode on the project's domain: OK writes the picked path into the
// item and applies it through the view; Cancel changes nothing; without a
// project nothing opens.
TEST_F(PropBar, DomainButtonPicksAPathInTheDomainEditor)
{
  Show(L"Button0");
  Qz_Component gridComp;
  gridComp.InitObject(&form, L"qzGrid");
  gridComp.SetTagID(L"Grid");
  Qz_Variant value;
  value.SetStr(L"Amount");
  CXTPPropertyGridItem* text = bar.FindItemByCaption(L"Text");
  ASSERT_NE(text, nullptr);
  CXTPPropertyGridItem* domain = bar.GetGrid().AddProp(QZ_VT_DOMAIN, L"DomainID", L"DomainID Property", value,
                                                       text->GetParentItem(), 0, L"", &gridComp, nullptr, nullptr);
  ASSERT_NE(domain, nullptr);
  ASSERT_TRUE(domain->GetFlags() & TK_PGI_EDIT);
  vqtest::WindowQuery picker;
  picker.caption = L"Domain";

  view.domainStartXml = Fixture(L"start.xml").c_str();
  struct Case {
    const wchar_t* choose;  // the tree item chosen before the button
    UINT button;
    std::wstring value;     // the item's value afterwards
    size_t changes;         // changes applied through the view
  } const cases[] = {
      {L"ShortCode", IDOK, L"Code.ShortCode", 1},
      {L"Flag", IDCANCEL, L"Code.ShortCode", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.choose).GetString());
    view.changes.clear();
    vqtest::DialogDriver driver(picker, [&](HWND w) {
      HWND tree = ::GetDlgItem(w, IDC_DOMAIN_TREE);
      for (HTREEITEM i = TreeView_GetRoot(tree); i;) {
        wchar_t text[64] = {0};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = i;
        item.pszText = text;
        item.cchTextMax = 64;
        ::SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&item);
        if (!wcscmp(text, c.choose)) {
          TreeView_SelectItem(tree, i);
          break;
        }
        HTREEITEM next = TreeView_GetChild(tree, i);
        while (!next && i) {
          next = TreeView_GetNextSibling(tree, i);
          if (!next) i = TreeView_GetParent(tree, i);
        }
        i = next;
      }
      ::PostMessageW(w, WM_COMMAND, c.button, 0);
    });
    Notify(TKPGN_INPLACEBUTTON, domain);
    EXPECT_TRUE(driver.Driven());
    EXPECT_EQ(W(domain->GetValue()), c.value);
    ASSERT_EQ(view.changes.size(), c.changes);
    if (c.changes) {
      EXPECT_EQ(view.changes[0].name, L"DomainID");
      EXPECT_EQ(view.changes[0].value, c.value);
    }
  }
  view.domainStartXml.Empty();
  view.changes.clear();
  EXPECT_EQ(Notify(TKPGN_INPLACEBUTTON, domain), 0);
  EXPECT_TRUE(view.changes.empty());
}

}  // namespace
