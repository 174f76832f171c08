// The property bar's events mode. First the decision of an edited event item
// against a view double whose form and global scripts the cases set: what is
// bound, created, gone to or refused. Then the real thing: the fixture
// project's main form in a form window of the designer's main frame (in the
// test's own process), where a created handler lands in the script pane and
// its binding is an undo step of the design page.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzProject.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarProperty.h"
#include "propbar_test_support.h"
#include "NxdBarPropertyRes.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTrackerCanvas.h"
#include "NxdTreeView.h"
#include "model_test_util.h"
#include "resource.h"
#include "formwindow_test_support.h"
#include "shell_test_util.h"

namespace {

using Texts = std::vector<std::wstring>;
// Keeps the low byte of each character, which is enough for the ASCII captions and trace labels
// printed here. Other text is mangled (0xD55C becomes 0x5C, 0xAE00 becomes 0), so use the result
// for messages and never for a comparison.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// An object with two events of its own and a hidden one; its bindings are
// a map the cases set.
class EventObject : public Qz_ExprObject {
 public:
  // The usage text matters beyond display: its parameter list becomes the head of a created
  // function, so "OnClick(obj,nX,nY)" turns into "obj0_OnClick(obj,nX,nY)". Type 5 is the hidden
  // one, and the several-selected test checks that no item appears for it.
  EventObject()
  {
    AddEvent(L"OnClick", L"OnClick(obj,nX,nY)", 1);
    AddEvent(L"OnLoad", L"OnLoad(obj)", 1);
    AddEvent(L"OnInternal", L"OnInternal(obj)", 5);
  }
  int GetObjEventMapCount() override { return (int)events.size(); }
  // Points into the vector's storage. That stays valid because events are added in the constructor
  // and nowhere else.
  _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return events.data(); }
  // operator[] adds an empty entry for a name that was not bound yet, so an unbound event reads as
  // L"" and not as an error. The key is compared with letter case.
  Qz_WString GetEventFunction(const wchar_t* name) override { return Qz_WString(bound[name].c_str()); }
  // Unbinding is a call with an empty function name: the key stays in the map with an empty text.
  // The cases therefore compare with L"" and do not look for a missing key.
  int SetEventFunction(const wchar_t* name, const wchar_t* function) override
  {
    bound[name] = function;
    return 0;
  }
  std::map<std::wstring, std::wstring> bound;

 private:
  void AddEvent(const wchar_t* name, const wchar_t* usage, int type)
  {
    _EXPR_OBJEVENT_INFO e = {};
    // The structure was zeroed and at most one character less than the table length is copied, so
    // the name stays terminated even when it is cut.
    wcsncpy(e.name, name, QZ_TABLE_NAME_LEN - 1);
    e.usage = usage;
    e.type = type;
    events.push_back(e);
  }
  std::vector<_EXPR_OBJEVENT_INFO> events;
};

// The bound view: its script and the global script are name lists; a
// binding goes to the selected objects (or the one shown); every call is
// recorded.
class ScriptHost : public INxdPropertyBarHost {
 public:
  Qz_NxdCompList* GetObjectList() override { return list; }
  int SetObjectProperty(const wchar_t*, Qz_WString&, int, int, int) override { return 1; }
  Qz_Component* GetLiveForm() override { return nullptr; }
  Qz_AppGroup* GetAppGroup() override { return nullptr; }
  Qz_PlatformGlobal* GetRuntimeGlobal() override { return nullptr; }
  void GetSelectedComponents(Qz_PtrList& objects) override
  {
    for (Qz_NxdCompItem* e : selection) objects.Add(e->Object);
  }
  void GetSelectedDatasets(Qz_PtrList&) override {}
  // Calls straight back into the bar, as the design page would after selecting the object, so bar
  // must be set before the bar is attached to this host.
  void ShowObjectInPage(Qz_NxdCompItem* entry) override { bar->SelectObject(entry, 0); }
  Qz_WString GetObjectDescription(Qz_NxdCompItem*) override { return Qz_WString(); }
  void SetObjectDescription(Qz_NxdCompItem*, const wchar_t*) override {}
  int HasDescriptionStore() override { return 0; }
  BOOL GetDomainProject(Qz_WString&, UINT&) override { return FALSE; }
  // Form functions come first, without the forgotten ones; a global function is added when the
  // list does not have it yet. With "gfun" in both lists the result holds it once. Forgetting a
  // name does not hide a global function of the same name.
  void GetScriptFunctions(Qz_WStrList& names) override
  {
    for (const std::wstring& f : formFunctions)
      if (!forgotten.count(f)) names.Add(f.c_str());
    for (const std::wstring& f : globalFunctions)
      if (names.Find(f.c_str(), 0) < 0) names.Add(f.c_str());
  }
  int FindInSourcePage(const wchar_t*, int) override { return -1; }
  void ReloadDataset(int) override {}
  HWND GetViewHwnd() override { return nullptr; }
  int RecordPersistDataChange(const wchar_t*, const Qz_WString&) override { return 0; }

  // The attempt is recorded before the refusal is decided, so a case can see one entry in binds
  // while the object's binding is unchanged. Returns 1 when bound and 0 when refused. With an
  // empty selection the bar must be showing an object, because its entry is used without a null
  // check.
  int SetObjectEvent(int kind, const wchar_t* eventName, const wchar_t* handler, const wchar_t* function) override
  {
    binds.push_back(std::to_wstring(kind) + L" " + eventName + L"=" + handler + L" " + function);
    if (refuseBinding) return 0;
    // A copy, so that falling back to the shown object does not add it to the selection the case
    // set.
    std::vector<Qz_NxdCompItem*> targets = selection;
    if (targets.empty()) targets.push_back(bar->GetCurrentObject());
    for (Qz_NxdCompItem* e : targets) e->SetEventFunction(eventName, handler);
    return 1;
  }
  // A forgotten name counts as missing here although formFunctions still holds it. That models a
  // function dropped from the parsed list whose text is still in the script.
  int HasScriptFunction(const wchar_t* name) override { return Has(formFunctions, name) && !forgotten.count(name); }
  int HasGlobalFunction(const wchar_t* name) override { return Has(globalFunctions, name); }
  void ForgetScriptFunction(const wchar_t* name) override { forgotten.insert(name); }
  void ReparseScript() override {}
  // Searches the names as the text has them and so ignores forgotten. A miss returns 0 and leaves
  // no record, which lets a case tell a failed search from a jump.
  int GotoFunction(const wchar_t* name) override
  {
    if (!Has(formFunctions, name)) return 0;
    gotos.push_back(name);
    return 1;
  }
  // Takes the whole head and adds the part before the parenthesis to the form's functions:
  // "obj0_OnClick(obj,nX,nY)" adds "obj0_OnClick". The bar then finds the new function when it
  // reads the names again, as it would after a real parse.
  void AppendHandler(const wchar_t* function) override
  {
    appended.push_back(function);
    std::wstring name(function);
    formFunctions.push_back(name.substr(0, name.find(L'(')));
  }
  void ShowScriptPage() override { ++scriptPageShown; }
  // Succeeds for whatever name it is given, without looking in globalFunctions; the decision that
  // a name is global has to be made by the bar through HasGlobalFunction.
  int ShowGlobalFunction(const wchar_t* name) override
  {
    globalShown.push_back(name);
    return 1;
  }
  Qz_WString GetEventPrefix() override { return Qz_WString(prefix.c_str()); }
  void PrintMessage(const wchar_t* text) override { messages.push_back(text); }

  static bool Has(const Texts& names, const wchar_t* name)
  {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // Drops the records and the forgotten names only. The function lists, the prefix, the selection
  // and refuseBinding are settings of the case and survive, so a case that changed one must set it
  // back itself.
  void Reset()
  {
    binds.clear();
    gotos.clear();
    appended.clear();
    globalShown.clear();
    messages.clear();
    forgotten.clear();
    scriptPageShown = 0;
  }

  // Both pointers are borrowed from the fixture, which owns the list and the bar and sets them
  // before attaching the host.
  Qz_NxdCompList* list = nullptr;
  CBarProperty* bar = nullptr;
  std::vector<Qz_NxdCompItem*> selection;
  Texts formFunctions, globalFunctions;
  std::set<std::wstring> forgotten;
  std::wstring prefix;
  bool refuseBinding = false;
  Texts binds, gotos, appended, globalShown, messages;
  int scriptPageShown = 0;
};

// One object named obj0 is shown in events mode, with ScriptHost standing in for the view. Members
// are destroyed in reverse order, so host, object and list go before the bar that refers to them;
// TearDown has to empty the bar while they still exist.
class EventBar : public ::testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    // The application is started once per process. Another suite may already have made the main
    // frame, and then it is reused.
    if (!g_pMainFrame) {
      ASSERT_TRUE(theApp.InitInstance());
    }
  }
  void SetUp() override
  {
    ASSERT_TRUE(fdtest::MakeBarWindow(owner, bar, L"Events", 40, 40, 320, 500));
    entry = list.Add(&object, NXD_OBJ_DATAOBJECT, false);
    // The name leads the default handler name, so the expected "obj0_OnClick" in the cases depends
    // on it.
    entry->Name = L"obj0";
    entry->TypeName = L"Probe";
    host.list = &list;
    host.bar = &bar;
    ASSERT_EQ(bar.AttachFormView(&host, 0), 1);
    // The mode is switched before the object is selected, so the grid is filled with event items;
    // the two assertions below stop a test that would otherwise run against property rows.
    bar.SendMessage(WM_COMMAND, ID_PROP_EVENTS);
    bar.SelectObject(entry, 1);
    ASSERT_EQ(bar.GetMode(), NXD_PROPBAR_EVENTS);
    ASSERT_EQ(bar.GetCurrentObject(), entry);
  }
  void TearDown() override
  {
    // The bar lets go of the object before its window and the list entries go away.
    bar.Clear(1);
    if (bar.m_hWnd) bar.DestroyWindow();
    if (owner.m_hWnd) owner.DestroyWindow();
    list.RemoveAll();
    // Frees the temporary window wrappers that MFC makes for unknown handles. They are normally
    // released in the message loop's idle time, which a test does not reach.
    AfxDeleteTempMaps();
  }
  // A missing item is a non-fatal failure and null is still returned, so a caller that
  // dereferences the result relies on the item being there.
  CXTPPropertyGridItem* Item(const wchar_t* caption)
  {
    CXTPPropertyGridItem* it = bar.FindItemByCaption(caption);
    EXPECT_NE(it, nullptr) << Narrow(caption);
    return it;
  }
  Texts Choices(CXTPPropertyGridItem* item)
  {
    Texts out;
    CXTPPropertyGridItemConstraints* list = item->GetConstraints();
    for (int i = 0; i < list->GetCount(); ++i) out.push_back(std::wstring(list->GetAt(i)->GetName()));
    return out;
  }
  // Takes the way of the grid's own notification, through the bar's window. The answer is 0 even
  // when a function was bound or created, so cases that check success call OnValueChanged
  // directly.
  LRESULT Notify(int code, CXTPPropertyGridItem* item)
  {
    return bar.SendMessage(XTPWM_PROPERTYGRID_NOTIFY, (WPARAM)code, (LPARAM)item);
  }

  CWnd owner;
  CBarProperty bar;
  Qz_NxdCompList list;
  EventObject object;
  Qz_NxdCompItem* entry = nullptr;
  ScriptHost host;
};

}  // namespace

// Each row starts from a fresh binding and fresh scripts, puts a text into the OnClick item and
// passes one notification code to the bar. Binding, created text, jump and global display are
// checked together, so a row also proves what did not happen.
TEST_F(EventBar, AnEditedEventItemBindsCreatesOrGoesToItsFunction)
{
  // The item's old binding, the scripts' functions, the option eventprefix,
  // what the user did (typed into the item and the notification: 15 a
  // double click, 16 Enter, 3 a plain change) and what must follow.
  struct Case {
    const wchar_t* what;
    const wchar_t* old;
    Texts form, global;
    const wchar_t* prefix;
    const wchar_t* typed;
    int code;
    const wchar_t* bound;     // the binding afterwards
    const wchar_t* appended;  // the head of the created function, or ""
    const wchar_t* gone;      // the function gone to, or ""
    const wchar_t* global_shown;
    int result;
  };
  // A default name is prefix, object name, underscore and event. When the script has it, a number
  // from 0 up is tried: with obj0_OnClick and obj0_OnClick0 taken, the result is obj0_OnClick1.
  // The notification also decides: "gfun" typed as a plain change shows the global function, while
  // Enter creates a form function of that name. A missing name equal to the old binding, as
  // "ghost", creates nothing.
  const Case cases[] = {
      {L"double click on an empty item", L"", {}, {}, L"", L"", PGN_EDIT_DBLCLICK, L"obj0_OnClick",
       L"obj0_OnClick(obj,nX,nY)", L"", L"", 1},
      {L"double click again", L"obj0_OnClick", {L"obj0_OnClick"}, {}, L"", L"obj0_OnClick", PGN_EDIT_DBLCLICK,
       L"obj0_OnClick", L"", L"obj0_OnClick", L"", 1},
      {L"default name taken by the global script", L"", {}, {L"obj0_OnClick", L"obj0_OnClick0"}, L"", L"",
       PGN_EDIT_DBLCLICK, L"obj0_OnClick1", L"obj0_OnClick1(obj,nX,nY)", L"", L"", 1},
      {L"event prefix", L"", {}, {}, L"ev_", L"", PGN_EDIT_DBLCLICK, L"ev_obj0_OnClick", L"ev_obj0_OnClick(obj,nX,nY)",
       L"", L"", 1},
      {L"typed form function", L"", {L"shared"}, {}, L"", L"shared", XTP_PGN_ITEMVALUE_CHANGED, L"shared", L"",
       L"shared", L"", 1},
      {L"typed new name", L"shared", {L"shared"}, {}, L"", L"brandNew", XTP_PGN_ITEMVALUE_CHANGED, L"brandNew",
       L"brandNew(obj,nX,nY)", L"", L"", 1},
      {L"typed new name with Enter", L"", {}, {}, L"", L"viaEnter", PGN_EDIT_ENTER_TEXT, L"viaEnter",
       L"viaEnter(obj,nX,nY)", L"", L"", 1},
      {L"same missing name again", L"ghost", {}, {}, L"", L"ghost", XTP_PGN_ITEMVALUE_CHANGED, L"ghost", L"", L"",
       L"", 1},
      {L"typed global function", L"", {}, {L"gfun"}, L"", L"gfun", XTP_PGN_ITEMVALUE_CHANGED, L"gfun", L"", L"",
       L"gfun", 1},
      {L"double click on a global function", L"gfun", {}, {L"gfun"}, L"", L"gfun", PGN_EDIT_DBLCLICK, L"gfun", L"",
       L"", L"gfun", 1},
      {L"typed name of a global function, Enter", L"", {}, {L"gfun"}, L"", L"gfun", PGN_EDIT_ENTER_TEXT, L"gfun",
       L"gfun(obj,nX,nY)", L"", L"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.what));
    host.Reset();
    host.formFunctions = c.form;
    host.globalFunctions = c.global;
    host.prefix = c.prefix;
    // Empties the other events as well, so the OnLoad check further down cannot pass or fail on
    // what an earlier row left.
    object.bound.clear();
    object.bound[L"OnClick"] = c.old;
    // Brings the row's old binding into the item. Without it the item would still show the
    // previous row's name and the typed text would be compared with the wrong starting value.
    bar.RefreshEventValues();
    CXTPPropertyGridItem* item = Item(L"OnClick");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(std::wstring(item->GetValue()), c.old);
    item->SetValue(c.typed);
    EXPECT_EQ(bar.OnValueChanged(c.code, item), c.result);
    EXPECT_EQ(object.bound[L"OnClick"], c.bound);
    EXPECT_EQ(object.bound[L"OnLoad"], L"") << "only the edited event is bound";
    // An empty expectation means an empty record and otherwise exactly one entry. Whole lists are
    // compared, so a second append or jump fails as well.
    EXPECT_EQ(host.appended, *c.appended ? Texts{c.appended} : Texts{});
    EXPECT_EQ(host.gotos, *c.gone ? Texts{c.gone} : Texts{});
    EXPECT_EQ(host.globalShown, *c.global_shown ? Texts{c.global_shown} : Texts{});
    EXPECT_TRUE(host.messages.empty());
    if (*c.appended) {
      // Created: the item shows it, chosen in its list; the script page shows.
      EXPECT_EQ(std::wstring(item->GetValue()), c.bound);
      Texts choices = Choices(item);
      EXPECT_NE(std::find(choices.begin(), choices.end(), c.bound), choices.end());
      // An index below 0 would mean that the new function is in the list but not chosen.
      EXPECT_GE(item->GetConstraints()->GetCurrent(), 0);
      EXPECT_EQ(host.scriptPageShown, 1);
    }
  }
}

// A refusal must come before any side effect: no binding is attempted, nothing is appended, and
// the item goes back to the bound name. Both a plain change and Enter are tried, since each can
// carry typed text.
TEST_F(EventBar, InvalidNamesAreRefusedWithTheirMessageBeforeAnythingIsBound)
{
  struct Case {
    const wchar_t* typed;
    const wchar_t* message;
  };
  // The texts are compared letter for letter, spelling included. For a special character the
  // message names the first offender after the colon, so "on Click" gives a blank between two
  // blanks. The accented letter 0xE9 is treated as a special character, whereas 0xD55C is treated
  // as double-byte.
  const Case cases[] = {
      {L"1abc", L"1abc: Numeric characters are not alowed at the front of function name."},
      {L"a-b", L"a-b: -, No special characters are not alllowed as a part of function name."},
      {L"on Click", L"on Click:  , No special characters are not alllowed as a part of function name."},
      {L"\xD55C\xAE00", L"\xD55C\xAE00: No double-byte characters are not alllowed as a part of function name."},
      {L"caf\xE9", L"caf\xE9: \xE9, No special characters are not alllowed as a part of function name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.message));
    host.Reset();
    object.bound[L"OnClick"] = L"kept";
    bar.RefreshEventValues();
    CXTPPropertyGridItem* item = Item(L"OnClick");
    item->SetValue(c.typed);
    for (int code : {XTP_PGN_ITEMVALUE_CHANGED, PGN_EDIT_ENTER_TEXT}) {
      host.messages.clear();
      // Typed again for the second code, because the refusal of the first has already put "kept"
      // back; otherwise Enter would be tested with a valid name.
      item->SetValue(c.typed);
      EXPECT_EQ(bar.OnValueChanged(code, item), 0);
      EXPECT_EQ(host.messages, Texts{c.message});
      EXPECT_TRUE(host.binds.empty());
      EXPECT_TRUE(host.appended.empty());
      EXPECT_EQ(std::wstring(item->GetValue()), L"kept") << "the item shows the old name again";
      EXPECT_EQ(object.bound[L"OnClick"], L"kept");
    }
  }
  // An empty name is valid because clearing an item is how a binding is removed. Digits are
  // accepted after the first character, as in "_Ok_9".
  EXPECT_EQ(bar.ValidateFunctionName(L""), 1);
  EXPECT_EQ(bar.ValidateFunctionName(L"_Ok_9"), 1);
  // A default name made invalid by the prefix is refused too.
  host.Reset();
  object.bound[L"OnClick"] = L"";
  bar.RefreshEventValues();
  // Set after the refresh, so the prefix has to be read at the moment of the double click. The
  // name built is 9obj0_OnClick, which fails the rule for the first character.
  host.prefix = L"9";
  EXPECT_EQ(bar.OnValueChanged(PGN_EDIT_DBLCLICK, Item(L"OnClick")), 0);
  EXPECT_EQ(host.messages, Texts{L"9obj0_OnClick: Numeric characters are not alowed at the front of function name."});
  EXPECT_TRUE(host.binds.empty());
  EXPECT_EQ(std::wstring(Item(L"OnClick")->GetValue()), L"");
}

// Follows one item through its states: bound, cleared, cleared again, refused by the view and
// read-only. The steps build on each other, since the item stays empty from the first clearing on.
TEST_F(EventBar, ClearingUnbindsAndDropsTheChoiceARefusedBindingCreatesNothing)
{
  host.formFunctions = {L"first", L"shared", L"last"};
  object.bound[L"OnClick"] = L"shared";
  bar.RefreshEventValues();
  CXTPPropertyGridItem* item = Item(L"OnClick");
  EXPECT_EQ(Choices(item), (Texts{L"first", L"shared", L"last"}));
  // An empty text is the request to unbind. The old name also leaves the item's choices, while
  // "first" and "last" keep their order.
  item->SetValue(L"");
  EXPECT_EQ(Notify(XTP_PGN_ITEMVALUE_CHANGED, item), 0);
  EXPECT_EQ(object.bound[L"OnClick"], L"");
  EXPECT_EQ(Choices(item), (Texts{L"first", L"last"}));
  EXPECT_EQ(host.forgotten, std::set<std::wstring>{L"shared"}) << "left out of the parsed list, not of the text";
  EXPECT_TRUE(host.appended.empty());
  // Selecting the item again refills its choices without it.
  Notify(TKPGN_SELCHANGED, item);
  EXPECT_EQ(Choices(item), (Texts{L"first", L"last"}));
  // Clearing an item that was empty binds nothing.
  host.Reset();
  // Nothing to do counts as success: the answer is 1 although the view was not asked to bind.
  EXPECT_EQ(bar.OnValueChanged(XTP_PGN_ITEMVALUE_CHANGED, item), 1);
  EXPECT_TRUE(host.binds.empty());

  // The view refuses the binding: no function is made.
  host.Reset();
  host.refuseBinding = true;
  // The binding is requested before the function is made. One attempt is recorded, the answer is
  // 0, and the script is left alone, so a refusal leaves no unused function behind.
  EXPECT_EQ(bar.OnValueChanged(PGN_EDIT_DBLCLICK, item), 0);
  EXPECT_EQ(host.binds.size(), 1u);
  EXPECT_TRUE(host.appended.empty());
  EXPECT_EQ(object.bound[L"OnClick"], L"");

  // A read-only bar does nothing.
  host.Reset();
  // Reset does not touch this setting. It must be off here, or the 0 expected below could come
  // from the view's refusal and not from the read-only state.
  host.refuseBinding = false;
  bar.SetReadOnly(1);
  EXPECT_EQ(bar.OnEventValueChanged(item, 1), 0);
  EXPECT_TRUE(host.binds.empty());
  bar.SetReadOnly(0);
}

// Works in the grid's open edit control, whose text can be ahead of the item's value. The keys and
// clicks are sent and not posted, so their effects are complete when SendMessage returns.
TEST_F(EventBar, EnterAndDoubleClickInTheOpenEditUseItsText)
{
  object.bound[L"OnClick"] = L"";
  bar.RefreshEventValues();
  CXTPPropertyGridItem* item = Item(L"OnClick");
  // Selecting the item opens its edit control; the assertions that follow make sure it is open and
  // belongs to this item before anything is typed.
  bar.GetGrid().GetGridView().SelectItem(item, FALSE);
  CXTPPropertyGridInplaceEdit& edit = item->GetInplaceEdit();
  ASSERT_TRUE(edit.IsOpen());
  ASSERT_EQ(edit.GetItem(), item);
  // Typed, not committed: Enter creates the function of the edit's text.
  edit.SetWindowText(L"typedHere");
  // The item's own value is still empty at this point. If the bar used that value, it would see no
  // name, so the binding "typedHere" proves that the edit's text was taken.
  edit.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(object.bound[L"OnClick"], L"typedHere");
  EXPECT_EQ(host.appended, Texts{L"typedHere(obj,nX,nY)"});
  EXPECT_EQ(std::wstring(item->GetValue()), L"typedHere");
  EXPECT_EQ(std::wstring(edit.GetEditText()), L"typedHere");
  // A double click in the edit on the bound name goes to it.
  host.Reset();
  // The point lies inside the edit. Reset kept formFunctions, including the function just
  // appended, so the search finds it and the bar goes there without making another.
  edit.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(host.gotos, Texts{L"typedHere"});
  EXPECT_TRUE(host.appended.empty());
  EXPECT_EQ(host.scriptPageShown, 1);
}

TEST_F(EventBar, SeveralSelectedShareOneCommonHandler)
{
  // Lives on this test's stack, so the bar and the list must drop it before the test returns; the
  // last two lines do that, the bar first.
  EventObject second;
  Qz_NxdCompItem* other = list.Add(&second, NXD_OBJ_DATAOBJECT, false);
  other->Name = L"obj1";
  other->TypeName = L"Probe";
  bar.AddObject(other, 0);
  // Set before the multi-selection is shown, because the view is what names the selected objects
  // and what later applies the binding to both.
  host.selection = {entry, other};
  object.bound[L"OnLoad"] = L"loadBoth";
  second.bound[L"OnLoad"] = L"LOADBOTH";
  ASSERT_EQ(bar.ShowMultiSelection(NXD_OBJ_COMPONENT), 0);
  ASSERT_EQ(bar.GetSelectedObjects().size(), 2u);
  EXPECT_EQ(std::wstring(Item(L"OnLoad")->GetValue()), L"loadBoth") << "the same name, letter case aside";
  EXPECT_EQ(std::wstring(Item(L"OnClick")->GetValue()), L"");
  EXPECT_EQ(bar.FindItemByCaption(L"OnInternal"), nullptr);

  // With several objects the default name starts with "common" in place of an object name. Both
  // objects get the same name and a single function is appended.
  EXPECT_EQ(Notify(PGN_EDIT_DBLCLICK, Item(L"OnClick")), 0);
  EXPECT_EQ(object.bound[L"OnClick"], L"common_OnClick");
  EXPECT_EQ(second.bound[L"OnClick"], L"common_OnClick");
  EXPECT_EQ(host.appended, Texts{L"common_OnClick(obj,nX,nY)"});
  EXPECT_EQ(std::wstring(Item(L"OnClick")->GetValue()), L"common_OnClick");
  bar.Clear(0);
  list.RemoveByObject(&second);
}

TEST_F(EventBar, TheGlobalDocumentsViewCreatesInItsOwnScript)
{
  // Bound as the Global document's view: no form script; its own functions
  // are the global script's.
  bar.AttachGlobalView(&host);
  bar.SendMessage(WM_COMMAND, ID_PROP_EVENTS);
  bar.SelectObject(entry, 1);
  host.globalFunctions = {L"gfun"};
  host.formFunctions = {L"gfun"};  // what its script search finds
  object.bound[L"OnClick"] = L"";
  bar.RefreshEventValues();
  EXPECT_EQ(bar.OnValueChanged(PGN_EDIT_DBLCLICK, Item(L"OnClick")), 1);
  EXPECT_EQ(object.bound[L"OnClick"], L"obj0_OnClick");
  EXPECT_EQ(host.appended, Texts{L"obj0_OnClick(obj,nX,nY)"});
  // A function of its script typed with Enter: bound and gone to in that
  // script, nothing appended.
  host.Reset();
  // A form view answers Enter on a global name by creating a form function. Here the name is found
  // in the view's own script, so the same input binds it and jumps to it.
  Item(L"OnLoad")->SetValue(L"gfun");
  EXPECT_EQ(bar.OnValueChanged(PGN_EDIT_ENTER_TEXT, Item(L"OnLoad")), 1);
  EXPECT_EQ(object.bound[L"OnLoad"], L"gfun");
  EXPECT_TRUE(host.appended.empty());
  EXPECT_EQ(host.gotos, Texts{L"gfun"});
  EXPECT_EQ(host.scriptPageShown, 1);
}

// ---------------------------------------------------------------------------
// In the designer's main frame

namespace {

// Looks at the direct children only and returns the first with this text, or null. Nested items
// need one call for each level, as SetUp does for the group and then the form.
HTREEITEM FindChild(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text)
{
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemText(c) == text) return c;
  return nullptr;
}

std::wstring PaneText(CSciTE& pane)
{
  CString text;
  pane.GetText(text);
  return std::wstring(text);
}

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Occurrences(const std::wstring& text, const std::wstring& part)
{
  size_t n = 0;
  for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The main frame and the opened project are shared by the suite, while every test opens the form
// in a window of its own and closes it unsaved. Tests therefore start from the same bindings and
// script text.
class EventView : public ::testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    fwtest::StartMainFrame();
    // A failed assertion inside the helper returns from the helper only, so the failure has to be
    // checked here before the project is opened.
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_events");
    // The project is opened from a copy in a temporary folder, which keeps the fixture's files
    // unchanged whatever the tests do.
    modeltest::CopyFixture(folder->path() / L"project");
    fwtest::OpenProject(folder->path() / L"project" / L"start.xml", L"EventsFixture", &record);
  }
  static void TearDownTestSuite()
  {
    // The project is closed before its folder is deleted, so it is not left open on files that are
    // gone.
    g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  void SetUp() override
  {
    CNxdTreeView* tree = g_pMainFrame->GetProjectBar().GetApplicationsTree();
    HTREEITEM group = FindChild(tree, TVI_ROOT, L"Main");
    HTREEITEM item = group ? FindChild(tree, group, L"main") : nullptr;
    ASSERT_NE(item, nullptr);
    // The open command carries no item, so the tree's selection must be set first to say which
    // form is meant.
    tree->GetTreeCtrl().SelectItem(item);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
    // Lets messages posted while the window opens be handled before the frame and the view are
    // looked up.
    vqtest::PumpFor(200);
    auto* form = static_cast<ProjectFormItem*>(tree->GetItemObject(item));
    ASSERT_TRUE(form && form->m_hOpenFrame);
    frame = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(form->m_hOpenFrame));
    ASSERT_NE(frame, nullptr);
    view = frame->FindFormView();
    ASSERT_NE(view, nullptr);
    // The bar belongs to the main frame and serves the form windows. Edits would go to another
    // view if it were not bound to this one.
    ASSERT_EQ(Bar().GetBoundView(), static_cast<INxdPropertyBarHost*>(view));
  }
  void TearDown() override
  {
    // SetUp may have stopped before a window was made, and then there is nothing to close.
    if (!frame || !::IsWindow(frame->m_hWnd)) return;
    // The changes are dropped: the next test opens the form as saved.
    vqtest::MessageBoxAnswerer boxes(IDNO);
    // The handle is copied first because MFC deletes a frame object along with its window; after
    // the close, frame must not be used to ask whether the window is gone.
    HWND hwnd = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    vqtest::PumpUntil([&] { return !::IsWindow(hwnd); }, 3000);
    // The mode stays with the shared bar when the form closes, so it is put back for the next
    // test.
    if (Bar().GetMode() != NXD_PROPBAR_SORTED) Bar().SendMessage(WM_COMMAND, ID_PROP_SORTED);
  }
  static CBarProperty& Bar() { return g_pMainFrame->GetPropertyBar(); }
  Qz_NxdCompItem* Entry(const wchar_t* path)
  {
    Qz_NxdCompItem* e = view->GetObjectList()->FindByPath(path);
    EXPECT_NE(e, nullptr) << Narrow(path);
    return e;
  }
  // Selects the components on the design page alone, the bar in events mode.
  void SelectForEvents(std::initializer_list<const wchar_t*> paths)
  {
    Qz_NxdFormDlg& page = view->GetDesignPage_();
    // The old selection and its tracker go first; otherwise components from an earlier step would
    // still be part of the selection and get the binding too.
    page.ClearSelection();
    page.ResetTracker();
    for (const wchar_t* p : paths) page.SetComponentSelected(Entry(p), TRUE);
    if (paths.size() == 1) page.SelectObject(Entry(*paths.begin()));
    if (Bar().GetMode() != NXD_PROPBAR_EVENTS) Bar().SendMessage(WM_COMMAND, ID_PROP_EVENTS);
  }
  CXTPPropertyGridItem* Item(const wchar_t* caption)
  {
    CXTPPropertyGridItem* it = Bar().FindItemByCaption(caption);
    EXPECT_NE(it, nullptr) << Narrow(caption);
    return it;
  }
  LRESULT Notify(int code, CXTPPropertyGridItem* item)
  {
    return Bar().SendMessage(XTPWM_PROPERTYGRID_NOTIFY, (WPARAM)code, (LPARAM)item);
  }
  // The line of the script pane's caret, without its line end.
  std::wstring CaretLine()
  {
    CSciTE& pane = view->GetScriptPane();
    std::wstring line(pane.GetLine(pane.GetCurrentLine() - 1));  // lines count from 1 there
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.pop_back();
    // Only the line end was removed. The tab of an empty body stays, which is how a test can tell
    // that the caret is inside a new function.
    return line;
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
  CChildFrame* frame = nullptr;
  CChildView* view = nullptr;
};
shelltest::TempFolder* EventView::folder = nullptr;
ProjectRecord* EventView::record = nullptr;

// The exact text appended for a new handler: a line end before the head, the parameters from the
// event's usage text, and a body line holding one tab where the caret is put.
const wchar_t kShapeSkeleton[] = L"\r\nfunction Shape0_OnClick(obj,nX,nY)\r\n{\r\n\t\r\n}\r\n";

}  // namespace

// Covers the whole course in the real view: create, jump, undo and redo. The binding and the
// script text are checked apart, since undoing one must leave the other.
TEST_F(EventView, ADefaultHandlerLandsInTheScriptBoundAsOneUndoStep)
{
  Qz_NxdCompItem* shape = Entry(L"Shape0");
  SelectForEvents({L"Shape0"});
  ASSERT_EQ(Bar().GetCurrentObject(), shape);
  CXTPPropertyGridItem* onClick = Item(L"OnClick");
  ASSERT_NE(onClick, nullptr);
  EXPECT_EQ(std::wstring(onClick->GetValue()), L"");
  const std::wstring before = PaneText(view->GetScriptPane());
  // The form must start unmodified, or the check after the double click would prove nothing.
  ASSERT_FALSE(view->IsModified());

  // Double click in the empty item's edit.
  Notify(PGN_EDIT_DBLCLICK, onClick);
  EXPECT_EQ(std::wstring(shape->GetEventFunction(L"OnClick")), L"Shape0_OnClick");
  const std::wstring after = PaneText(view->GetScriptPane());
  // Comparing the full text shows that the function went to the very end and that nothing before
  // it changed.
  EXPECT_EQ(after, before + kShapeSkeleton);
  EXPECT_EQ(view->GetCurrentPage(), kFormPageScript);
  EXPECT_EQ(CaretLine(), L"\t") << "the caret is in the new body";
  EXPECT_EQ(std::wstring(onClick->GetValue()), L"Shape0_OnClick");
  CXTPPropertyGridItemConstraints* choices = onClick->GetConstraints();
  EXPECT_GE(choices->FindConstraint(L"Shape0_OnClick", FALSE), 0) << "the script was parsed again";
  EXPECT_GE(choices->FindConstraint(L"main_OnLoad", FALSE), 0);
  EXPECT_TRUE(view->IsModified());

  // Again: the caret only goes to it.
  view->GetScriptPane().GotoPosition(0);
  Notify(PGN_EDIT_DBLCLICK, onClick);
  EXPECT_EQ(PaneText(view->GetScriptPane()), after);
  EXPECT_EQ(CaretLine().rfind(L"function Shape0_OnClick(obj,nX,nY)", 0), 0u) << Narrow(CaretLine());

  // The binding is the design page's undo step; the function text is the
  // script pane's own.
  Qz_NxdFormDlg& page = view->GetDesignPage_();
  ASSERT_TRUE(page.CanUndo());
  page.Undo();
  EXPECT_EQ(std::wstring(shape->GetEventFunction(L"OnClick")), L"");
  EXPECT_EQ(PaneText(view->GetScriptPane()), after);
  // One undo has emptied the page's history, which proves that creating the handler added a single
  // step.
  EXPECT_FALSE(page.CanUndo());
  page.Redo();
  EXPECT_EQ(std::wstring(shape->GetEventFunction(L"OnClick")), L"Shape0_OnClick");

}

// The main frame gives the designer's option eventprefix to the bar.
TEST_F(EventView, TheEventPrefixOptionLeadsTheDefaultName)
{
  const std::wstring saved = theApp.m_options.eventprefix;
  // The options are shared by the whole process. The value is set before the double click and put
  // back right after it, so later tests get their names without the prefix.
  theApp.m_options.eventprefix = L"ev_";
  SelectForEvents({L"Shape0"});
  CXTPPropertyGridItem* onClick = Item(L"OnClick");
  ASSERT_NE(onClick, nullptr);
  Notify(PGN_EDIT_DBLCLICK, onClick);
  theApp.m_options.eventprefix = saved;
  EXPECT_EQ(std::wstring(Entry(L"Shape0")->GetEventFunction(L"OnClick")), L"ev_Shape0_OnClick");
  // Counting instead of only searching also catches a function that was appended twice. The
  // leading line end ties the match to the start of a line.
  EXPECT_EQ(Occurrences(PaneText(view->GetScriptPane()), L"\r\nfunction ev_Shape0_OnClick(obj,nX,nY)\r\n{"), 1u);
}

// The steps share one open form, and later checks rely on earlier bindings: Shape0 keeps
// Edit0_OnChanged from the first step, which the undo further down has to bring back.
TEST_F(EventView, TypedNamesBindExistingOrNewFunctionsSeveralSelectedShareACommonOne)
{
  Qz_NxdCompItem* shape = Entry(L"Shape0");
  Qz_NxdCompItem* div = Entry(L"Div0");
  SelectForEvents({L"Shape0"});
  const std::wstring before = PaneText(view->GetScriptPane());

  // An existing form function: bound and gone to, nothing appended.
  CXTPPropertyGridItem* onClick = Item(L"OnClick");
  // The function was written for another component and another event. Binding goes by name alone,
  // so it is accepted for Shape0's OnClick as it is.
  onClick->SetValue(L"Edit0_OnChanged");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, onClick);
  EXPECT_EQ(std::wstring(shape->GetEventFunction(L"OnClick")), L"Edit0_OnChanged");
  EXPECT_EQ(PaneText(view->GetScriptPane()), before);
  EXPECT_EQ(CaretLine().rfind(L"function Edit0_OnChanged(", 0), 0u) << Narrow(CaretLine());
  EXPECT_EQ(view->GetCurrentPage(), kFormPageScript);

  // A refused name binds nothing.
  onClick->SetValue(L"9lives");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, onClick);
  EXPECT_EQ(std::wstring(shape->GetEventFunction(L"OnClick")), L"Edit0_OnChanged");
  EXPECT_EQ(std::wstring(onClick->GetValue()), L"Edit0_OnChanged");

  // Two selected: one handler named "common", bound on both.
  view->SetPage(kFormPageDesign);
  SelectForEvents({L"Shape0", L"Div0"});
  ASSERT_EQ(Bar().GetSelectedObjects().size(), 2u);
  // Looked up again because the grid was filled for a different selection and the earlier item
  // pointer may no longer be valid.
  onClick = Item(L"OnClick");
  ASSERT_NE(onClick, nullptr);
  EXPECT_EQ(std::wstring(onClick->GetValue()), L"") << "the two bindings differ";
  Notify(PGN_EDIT_DBLCLICK, onClick);
  EXPECT_EQ(std::wstring(shape->GetEventFunction(L"OnClick")), L"common_OnClick");
  EXPECT_EQ(std::wstring(div->GetEventFunction(L"OnClick")), L"common_OnClick");
  std::wstring script = PaneText(view->GetScriptPane());
  EXPECT_EQ(Occurrences(script, L"function common_OnClick(obj,nX,nY)\r\n{\r\n\t\r\n}"), 1u);
  // The total grew by exactly one since the start, so neither the existing name nor the refused
  // one left a function behind.
  EXPECT_EQ(Occurrences(script, L"function "), Occurrences(before, L"function ") + 1);
  // One undo step for the selection.
  view->GetDesignPage_().Undo();
  EXPECT_EQ(std::wstring(shape->GetEventFunction(L"OnClick")), L"Edit0_OnChanged");
  EXPECT_EQ(std::wstring(div->GetEventFunction(L"OnClick")), L"");

  // The form shown (nothing selected on the page): its own handler.
  view->SetPage(kFormPageDesign);
  view->GetDesignPage_().ShowCurrentSelection();
  Qz_NxdCompItem* form = view->GetObjectList()->FindForm();
  ASSERT_EQ(Bar().GetCurrentObject(), form);
  Notify(PGN_EDIT_DBLCLICK, Item(L"OnClick"));
  EXPECT_EQ(std::wstring(form->GetEventFunction(L"OnClick")), L"main_OnClick");
  EXPECT_EQ(Occurrences(PaneText(view->GetScriptPane()), L"\r\nfunction main_OnClick(obj,nX,nY)\r\n{\r\n\t\r\n}\r\n"),
            1u);
  // The form's handler went to the form alone; a leftover selection would have changed Shape0 as
  // well.
  EXPECT_EQ(std::wstring(shape->GetEventFunction(L"OnClick")), L"Edit0_OnChanged");
}

TEST_F(EventView, ClearingKeepsTheTextAndTheCanvasDoubleClickBindsItAgain)
{
  Qz_NxdCompItem* button = Entry(L"Button0");
  SelectForEvents({L"Button0"});
  const std::wstring before = PaneText(view->GetScriptPane());
  CXTPPropertyGridItem* onClick = Item(L"OnClick");
  ASSERT_EQ(std::wstring(onClick->GetValue()), L"Button0_OnClick");
  onClick->SetValue(L"");
  Notify(XTP_PGN_ITEMVALUE_CHANGED, onClick);
  EXPECT_EQ(std::wstring(button->GetEventFunction(L"OnClick")), L"");
  EXPECT_LT(onClick->GetConstraints()->FindConstraint(L"Button0_OnClick", FALSE), 0);
  EXPECT_EQ(PaneText(view->GetScriptPane()), before) << "the function stays in the script";

  // A double click on the button (the selection canvas, through the view)
  // binds its default handler again; the script has it, so nothing is
  // appended; the bar shows the binding in its events mode.
  Bar().SendMessage(WM_COMMAND, ID_PROP_SORTED);
  ASSERT_EQ(view->GetDesignPage_().GetSelectedCount(), 1);
  Qz_TrackerCanvas& canvas = view->GetDesignPage_().GetTrackerCanvas();
  ASSERT_NE(canvas.GetHost(), nullptr);
  EXPECT_EQ(canvas.GetHost(), static_cast<INxdCanvasHost*>(view)) << "the canvas finds the form view";
  canvas.OpenDefaultHandler();
  EXPECT_EQ(std::wstring(button->GetEventFunction(L"OnClick")), L"Button0_OnClick");
  EXPECT_EQ(PaneText(view->GetScriptPane()), before);
  EXPECT_EQ(view->GetCurrentPage(), kFormPageScript);
  EXPECT_EQ(CaretLine().rfind(L"function Button0_OnClick(", 0), 0u) << Narrow(CaretLine());
  EXPECT_EQ(Bar().GetMode(), NXD_PROPBAR_EVENTS);
  EXPECT_EQ(Bar().GetCurrentObject(), button);
  EXPECT_EQ(std::wstring(Item(L"OnClick")->GetValue()), L"Button0_OnClick");
  // GoTo Event lists the button's handler with its parameters.
  Qz_WString listed;
  // The index counts the handlers found for the component. Index 0 gives the button's one handler,
  // and index 1 answers 0 because there is no further one.
  ASSERT_EQ(view->GetEventFunction(button, 0, listed), 1);
  EXPECT_EQ(std::wstring(listed.GetString()), L"Button0_OnClick(obj,nX,nY)");
  EXPECT_EQ(view->GetEventFunction(button, 1, listed), 0);

  // A Shape has no default event: nothing is bound or appended.
  view->SetPage(kFormPageDesign);
  SelectForEvents({L"Shape0"});
  canvas.OpenDefaultHandler();
  EXPECT_EQ(std::wstring(Entry(L"Shape0")->GetEventFunction(L"OnClick")), L"");
  EXPECT_EQ(PaneText(view->GetScriptPane()), before);
}
