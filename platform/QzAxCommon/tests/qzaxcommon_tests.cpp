// The ActiveX host component as the platform loads it, on forms of the
// fixture project's registry with its test control (the Clock entry,
// "FixtureClock.Ctrl.1"): the module's exports, the tables read from the
// control's type information, calls by name, the persist data as Base64,
// the form's XML written and read back, verbs, the property page, events at
// run time and a control that is not registered.
#include "model_test_support.h"
#include "table_checks.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>
#include <qz/QzAxComponent.h>
#include <qz/QzAx330Compat.h>
#include <qz/QzFrameObject.h>

#include "clock_ids.h"

using namespace qztest;

namespace {

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

using EventForm = EventRecordingForm;

const char kClockForm[] =
    "<Form Id=\"F\" Width=\"400\" Height=\"300\"><Clock Id=\"Clock0\" Left=\"10\" Top=\"20\" Width=\"120\" "
    "Height=\"90\"/><Button Id=\"Button0\" Left=\"200\" Top=\"20\" Width=\"80\" Height=\"24\" Text=\"OK\"/></Form>";

class AxForm : public ::testing::Test {
 protected:
  // The component folder is the program folder: the module found there is
  // the one this program links.
  void SetUp() override { GetPlatformGlobalMng()->Init(TestFolder(L"").c_str()); }
  void Make(EventForm& f, int design, const char* xml = kClockForm)
  {
      f.Init(&global, nullptr);
      f.SetDesign(design);
      RECT r = {0, 0, 400, 300};
      ASSERT_EQ(f.Create(host.Get(), r, 100, 0), 0);
      Qz_XmlDOM doc;
      ASSERT_TRUE(doc.LoadXML(Qz_Buffer(xml, (int)strlen(xml))));
      Qz_WString cache;
      ASSERT_EQ(f.MakeInfo(doc, cache), 0);
  }
  static Qz_AxComponent* Clock(Qz_MainForm& f, const wchar_t* id = L"Clock0")
  {
      Qz_ComponentWrapper* w = f.FindComponent(id);
      return w ? dynamic_cast<Qz_AxComponent*>(w->GetComponent()) : nullptr;
  }
  static std::wstring Get(Qz_Component* c, const wchar_t* name)
  {
      Qz_Variant v;
      EXPECT_EQ(c->GetProperty(name, nullptr, v), 0) << Narrow(name);
      return v.ToString().GetString();
  }
  static int Set(Qz_Component* c, const wchar_t* name, const wchar_t* value)
  {
      return c->SetProperty(name, nullptr, Qz_Variant(value));
  }
  static std::wstring Persist(Qz_Component* c)
  {
      Qz_WString t;
      EXPECT_EQ(c->GetPersistData(t), 0);
      return t.GetString();
  }
  HostWindow host{420, 320, L"ActiveX host"};
  FixtureGlobal global;
};

TEST(AxModule, FrameObjectInterface)
{
    Qz_Module m;
    ASSERT_EQ(m.LoadFrameModule(TestFolder(L"").c_str(), L"QzAxCommon320U.dll", QZ_FRAME_OBJECT_VERSION), 0);
    auto create = (void* (*)(const wchar_t*))GetProcAddress(m.GetModuleHandle(), "CreateComponentObject");
    ASSERT_NE(create, nullptr);
    void* probe = m.CreateFrameObject(L"platformcomponent", L"probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(static_cast<Qz_Object*>(probe)->IsComponentObject());
    EXPECT_EQ(static_cast<Qz_Object*>(probe)->GetObjType(), (int)QZ_OBJ_AXCOMPONENT);
    m.FreeFrameObject(L"probe", probe);
    EXPECT_EQ(m.CreateFrameObject(L"ContentsEditor", L"x"), nullptr);
    void* byClass = create(L"qzaxcommon320");
    ASSERT_NE(byClass, nullptr);
    delete static_cast<Qz_Object*>(byClass);
    EXPECT_EQ(create(L"qzButton"), nullptr);
    m.FreeFrameModule();
}

// The rows of the control's members with their kinds, defaults and events.
TEST_F(AxForm, TablesComeFromTheTypeInformation)
{
    EventForm f;
    Make(f, 1);
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::wstring(c->GetProgID()), CLOCK_PROGID);
    struct Row {
      const wchar_t* name;
      int type;
      const wchar_t* def;
    } const rows[] = {{L"Caption", QZ_VT_TEXT, L"Clock"},     {L"ShowSeconds", QZ_VT_BOOL, L"TRUE"},
                      {L"FaceColor", QZ_VT_COLOR, L"white"}, {L"Hours", QZ_VT_TEXT, L"12"},
                      {L"PersistData", QZ_VT_BUTTON, L""},   {L"Progid", QZ_VT_READONLY, L""},
                      {L"Left", QZ_VT_NUMBER, L"0"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(Narrow(r.name));
        const _EXPR_OBJPROP_INFO* row = c->FindObjPropInfo(r.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->type, r.type);
        EXPECT_EQ(std::wstring(row->defText), r.def);
        EXPECT_EQ(c->FindObjPropInfo(qztest::Upper(r.name).c_str()), row);
    }
    EXPECT_EQ(c->FindObjPropInfo(L"UsePersistdata"), nullptr);
    const _EXPR_OBJMETHOD_INFO* add = c->FindObjMethodInfo(L"addhours");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->argc, 1);
    EXPECT_EQ(add->n76, 1);
    EXPECT_EQ(ParseUsage(add->usage, L"AddHours"), 1);
    const _EXPR_OBJEVENT_INFO* tick = c->FindObjEventInfo(L"Tick");
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->id, CLOCK_EVT_TICK + QZ_AX_EVENT_BASE);
    EXPECT_EQ(std::wstring(tick->usage), L"Tick(obj,n)");
    // The type information's method record: its dispid is the DISPID.
    const Qz_AxMethodInfo* m = QzAx330::GetMethod(c->GetAxTypeInfo(), "AddHours");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->dispid, CLOCK_ADDHOURS);
    // Hosted in a window of the form's window, which answers the user mode.
    ASSERT_NE(c->GetHandle(), nullptr);
    EXPECT_EQ(GetParent(c->GetHandle()), f.GetHandle());
    EXPECT_EQ(c->GetDispatch() != nullptr, true);
}

// Values through the rows, by name and through the narrow facade; refused values change nothing.
TEST_F(AxForm, PropertiesAndMethodsReachTheControl)
{
    EventForm f;
    Make(f, 1);
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    struct Case {
      const wchar_t *name, *value, *expected;
      int rc;
    } const cases[] = {
        {L"Caption", L"Kitchen", L"Kitchen", 0},    {L"ShowSeconds", L"false", L"FALSE", 0},
        {L"FaceColor", L"#102030", L"#102030", 0}, {L"FaceColor", L"BTNFACE", L"BTNFACE", 0},
        {L"FaceColor", L"Default", L"BTNFACE", (int)QZ_ERR_INDEX}, {L"Hours", L"7", L"7", 0},
        {L"Hours", L"seven", L"7", (int)QZ_ERR_INDEX},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Narrow(k.name) + "=" + Narrow(k.value));
        EXPECT_EQ(Set(c, k.name, k.value), k.rc);
        EXPECT_EQ(Get(c, k.name), k.expected);
    }
    Qz_Variant v;
    ASSERT_EQ(QzAx330::GetAxProperty(*c, "caption", nullptr, v), 0);
    EXPECT_EQ(std::wstring(v.ToString()), L"Kitchen");
    EXPECT_EQ(QzAx330::SetAxProperty(*c, "Caption", nullptr, Qz_Variant(L"Hall")), 0);
    EXPECT_EQ(Get(c, L"Caption"), L"Hall");
    EXPECT_EQ(c->GetAxProperty(L"NoSuchMember", nullptr, v), (int)QZ_ERR_UNKNOWN_NAME);
    Qz_VariantList args;
    args.Add(Qz_Variant(20));
    Qz_Variant result;
    ASSERT_EQ(c->CallMethod(L"AddHours", &args, result), 0);
    EXPECT_EQ(result.ToInteger(), 3);
    Qz_VariantList two;
    two.Add(Qz_Variant(1));
    two.Add(Qz_Variant(2));
    EXPECT_EQ(c->CallMethod(L"AddHours", &two, result), (int)QZ_ERR_ARGCOUNT);
    EXPECT_EQ(Get(c, L"Hours"), L"3");
}

// The saved state as Base64: it follows the control, gives it back, and a
// text that is not the control's state changes nothing.
TEST_F(AxForm, PersistDataGivesTheControlItsStateBack)
{
    EventForm f;
    Make(f, 1);
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    const std::wstring fresh = Persist(c);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(Get(c, L"PersistData"), fresh);
    ASSERT_EQ(Set(c, L"Caption", L"Kitchen"), 0);
    const std::wstring kitchen = Persist(c);
    EXPECT_NE(kitchen, fresh);
    EXPECT_EQ(c->SetPersistData(fresh.c_str()), 0);
    EXPECT_EQ(Get(c, L"Caption"), L"Clock");
    for (const wchar_t* bad : {L"not base64 !", L"", L"QUJD"}) {
        SCOPED_TRACE(Narrow(bad));
        EXPECT_EQ(c->SetPersistData(bad), -1);
        EXPECT_EQ(Persist(c), fresh);
    }
    EXPECT_EQ(c->SetPersistData(kitchen.c_str()), 0);
    EXPECT_EQ(Get(c, L"Caption"), L"Kitchen");
    // A button of the same form keeps none.
    Qz_WString none;
    EXPECT_EQ(f.FindComponent(L"Button0")->GetComponent()->GetPersistData(none), -1);
}

// Written without the registry's switches, with the edited values and the
// persist data; read back the same, and written again unchanged.
TEST_F(AxForm, FormXmlRoundTrip)
{
    std::wstring saved;
    {
        EventForm f;
        Make(f, 1);
        Qz_AxComponent* c = Clock(f);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(Set(c, L"Caption", L"Kitchen"), 0);
        ASSERT_EQ(Set(c, L"ShowSeconds", L"FALSE"), 0);
        saved = SaveFormText(f);
    }
    EXPECT_NE(saved.find(L"Caption=\"Kitchen\" ShowSeconds=\"FALSE\" PersistData=\""), std::wstring::npos) << Narrow(saved);
    EXPECT_EQ(saved.find(L"Progid"), std::wstring::npos);
    EXPECT_EQ(saved.find(L"UsePersistdata"), std::wstring::npos);
    EXPECT_EQ(saved.find(L"FaceColor"), std::wstring::npos);
    std::string xml = Narrow(saved);
    EventForm again;
    Make(again, 1, xml.c_str());
    Qz_AxComponent* c = Clock(again);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Get(c, L"Caption"), L"Kitchen");
    EXPECT_EQ(Get(c, L"ShowSeconds"), L"FALSE");
    EXPECT_EQ(SaveFormText(again), saved);
}

// Persist data the control refuses is written back as it was read (the
// control's values stand), until the control is given data it takes.
TEST_F(AxForm, RefusedPersistDataIsKeptAsRead)
{
    EventForm f;
    Make(f, 1,
         "<Form Id=\"F\"><Clock Id=\"Clock0\" Left=\"10\" Top=\"20\" Width=\"120\" Height=\"90\" "
         "Caption=\"Porch\" PersistData=\"QUJD\"/></Form>");
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Get(c, L"Caption"), L"Porch");
    std::wstring saved = SaveFormText(f);
    EXPECT_NE(saved.find(L"Caption=\"Porch\" PersistData=\"QUJD\""), std::wstring::npos) << Narrow(saved);
    EXPECT_EQ(saved.find(L"PersistData=\"UVpD"), std::wstring::npos);
    ASSERT_EQ(c->SetPersistData(Persist(c).c_str()), 0);
    saved = SaveFormText(f);
    EXPECT_EQ(saved.find(L"QUJD"), std::wstring::npos);
    EXPECT_NE(saved.find(L"PersistData=\"UVpD"), std::wstring::npos);
}

TEST_F(AxForm, VerbsListEditFirstAndRun)
{
    EventForm f;
    Make(f, 1);
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    Qz_NamedStrList verbs;
    ASSERT_EQ(c->GetCommandList(verbs), 3);
    std::wstring listed;
    for (int i = 0; i < verbs.Count(); ++i)
        listed += std::wstring(verbs.GetItem(i)->name) + L"=" + verbs.GetItem(i)->value.GetString() + L";";
    EXPECT_EQ(listed, L"0=&Edit;1=&Properties...;2=&Reset;");
    ASSERT_EQ(Set(c, L"Caption", L"Kitchen"), 0);
    EXPECT_EQ(c->SetCommand(2), 0);
    EXPECT_EQ(Get(c, L"Caption"), L"Clock");
    EXPECT_EQ(c->SetCommand(0), 0);
    EXPECT_EQ(c->SetCommand(3), -2);
    EXPECT_EQ(c->SetCommand(-1), -2);
}

// The control's property page in the property frame: OK applies the typed
// caption (the persist data changed), Cancel leaves everything.
TEST_F(AxForm, PropertyPageEditsThePersistData)
{
    EventForm f;
    Make(f, 1);
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    const std::wstring before = Persist(c);
    struct Case {
      UINT button;
      const wchar_t* caption;
      int changed;
    } const cases[] = {{IDCANCEL, L"Clock", 0}, {IDOK, L"Hall", 1}};
    for (const Case& k : cases) {
        vqtest::WindowQuery q;
        q.className = L"#32770";
        bool typed = false;
        vqtest::DialogDriver driver(q, [&](HWND frame) {
            HWND edit = nullptr;
            EnumChildWindows(frame, [](HWND w, LPARAM p) -> BOOL {
                if (GetDlgCtrlID(w) == CLOCK_PAGE_CAPTION && vqtest::ClassOf(w) == L"Edit") {
                    *(HWND*)p = w;
                    return FALSE;
                }
                return TRUE;
            }, (LPARAM)&edit);
            if (edit) {
                SetWindowTextW(edit, L"Hall");
                typed = true;
            }
            // The frame as the user sees it, Apply on once the page holds a change.
            if (k.button == IDOK) {
                vqtest::PumpFor(100);
                EXPECT_TRUE(vqtest::CaptureWindowPng(frame, L"qzaxcommon_pages.png"));
            }
            PostMessageW(frame, WM_COMMAND, k.button, 0);
        });
        EXPECT_EQ(c->EditPersistData(host.Get()), k.changed);
        EXPECT_TRUE(driver.Driven());
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(typed);
        EXPECT_EQ(Get(c, L"Caption"), k.caption);
    }
    EXPECT_NE(Persist(c), before);
}

// A page that gives the control a value at once (the box of the test
// control's page): Cancel gives the control its state back, unless Apply was
// pressed before it.
TEST_F(AxForm, CancelLeavesTheControlAsItWas)
{
    EventForm f;
    Make(f, 1);
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    struct Case {
      bool apply;
      const wchar_t* seconds;
      int changed;
    } const cases[] = {{false, L"TRUE", 0}, {true, L"FALSE", 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.apply ? "Apply, Cancel" : "Cancel");
        const std::wstring before = Persist(c);
        vqtest::WindowQuery q;
        q.className = L"#32770";
        std::wstring whileOpen;
        vqtest::DialogDriver driver(q, [&](HWND frame) {
            HWND box = nullptr;
            EnumChildWindows(frame, [](HWND w, LPARAM p) -> BOOL {
                if (GetDlgCtrlID(w) != CLOCK_PAGE_SECONDS || vqtest::ClassOf(w) != L"Button") return TRUE;
                *(HWND*)p = w;
                return FALSE;
            }, (LPARAM)&box);
            if (box) SendMessageW(box, BM_CLICK, 0, 0);
            whileOpen = Get(c, L"ShowSeconds");
            if (k.apply) SendMessageW(frame, WM_COMMAND, 12321, 0);
            PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(c->EditPersistData(host.Get()), k.changed);
        EXPECT_TRUE(driver.Driven());
        EXPECT_EQ(whileOpen, L"FALSE");
        EXPECT_EQ(Get(c, L"ShowSeconds"), k.seconds);
        EXPECT_EQ(Persist(c) == before, k.changed == 0);
    }
}

// At run time the control's events reach the handlers bound to them.
TEST_F(AxForm, EventsAtRunTimeReachTheirHandlers)
{
    EventForm f;
    Make(f, 0,
         "<Form Id=\"F\"><Clock Id=\"Clock0\" Left=\"10\" Top=\"20\" Width=\"120\" Height=\"90\" "
         "Tick=\"Clock0_Tick\"/></Form>");
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::wstring(c->GetEventFunction(L"Tick")), L"Clock0_Tick");
    Qz_VariantList args;
    args.Add(Qz_Variant(2));
    Qz_Variant result;
    ASSERT_EQ(c->CallMethod(L"AddHours", &args, result), 0);
    EXPECT_EQ(f.ran, (std::vector<std::wstring>{L"Clock0:Clock0_Tick(14)"}));
}

// A control without type information (the framework layer's test control):
// no rows of its own, calls by name still reach it, and it is hosted in the
// form window, whose ambient user mode it sees (false in design).
TEST_F(AxForm, ControlWithoutTypeInformationIsReachedByName)
{
    for (int design : {1, 0}) {
        SCOPED_TRACE(design);
        EventForm f;
        Make(f, design);
        Qz_VariableList props;
        props.AddStr(L"Width", L"60");
        props.AddStr(L"Height", L"40");
        props.AddStr(L"Progid", L"MfcLayerTest.Control");
        ASSERT_EQ(f.CreateComponent(L"Test", L"Test0", QZ_AXCOMMON_CLASS, QZ_AXCOMMON_CLASS, L"", &props, nullptr, 5), 0);
        Qz_AxComponent* c = Clock(f, L"Test0");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->FindObjPropInfo(L"Caption"), nullptr);
        EXPECT_NE(c->FindObjPropInfo(L"Left"), nullptr);
        EXPECT_EQ(c->SetAxProperty(L"Caption", nullptr, Qz_Variant(L"by name")), 0);
        Qz_Variant v;
        ASSERT_EQ(c->GetAxProperty(L"Caption", nullptr, v), 0);
        EXPECT_EQ(std::wstring(v.ToString()), L"by name");
        ASSERT_EQ(c->GetAxProperty(L"UserMode", nullptr, v), 0);
        EXPECT_EQ(v.ToInteger(), design ? 0 : 1);
        Qz_WString none;
        EXPECT_EQ(c->GetPersistData(none), -1);
    }
}

// A component class built on the host with tables of its own (as the report
// component is): its rows replace the ones of the type information, and its
// routines reach the control through the base.
class OwnTableClock : public Qz_AxComponent {
 public:
  OwnTableClock()
  {
      QzAx330::SetProgID(*this, "FixtureClock.Ctrl.1");
      QzAx330::LoadAxClass(*this);
  }
  int GetOwnPropMapCount() override { return 2; }
  _EXPR_OBJPROP_INFO* GetOwnPropertyMap() override
  {
      static _EXPR_OBJPROP_INFO rows[] = {
          QZ_PROP(OwnTableClock, ID, &Qz_Component::get_ID, &Qz_Component::set_ID, QZ_VT_TEXT, L"", L"", L"ID", 5),
          QZ_PROP(OwnTableClock, Title, &OwnTableClock::get_Title, &OwnTableClock::set_Title, QZ_VT_TEXT, L"", L"",
                  L"Title", 5),
      };
      static bool sorted = false;
      if (!sorted) SortObjPropMap(rows, 2);
      sorted = true;
      return rows;
  }
  int get_Title(Qz_VariantList*, Qz_Variant& out) { return QzAx330::GetAxProperty(*this, "Caption", nullptr, out); }
  int set_Title(Qz_VariantList*, const Qz_Variant& v) { return QzAx330::SetAxProperty(*this, "Caption", nullptr, v); }
};

TEST(AxDerived, OwnTablesReplaceTheTypeInformation)
{
    OwnTableClock c;
    ASSERT_TRUE(c.IsAxLoaded());
    EXPECT_EQ(c.GetObjPropMapCount(), 2);
    EXPECT_EQ(c.FindObjPropInfo(L"Caption"), nullptr);
    EXPECT_NE(c.FindObjPropInfo(L"title"), nullptr);
    EXPECT_EQ(c.SetProperty(L"Title", nullptr, Qz_Variant(L"Report")), 0);
    Qz_Variant v;
    ASSERT_EQ(c.GetAxProperty(L"Caption", nullptr, v), 0);
    EXPECT_EQ(std::wstring(v.ToString()), L"Report");
}

// A class that is not registered makes no component; the form keeps its element.
TEST_F(AxForm, UnregisteredControlIsRefused)
{
    EventForm f;
    Make(f, 1);
    Qz_VariableList props;
    props.AddStr(L"Progid", L"No.Such.Control.1");
    props.AddStr(L"Width", L"50");
    int rc = f.CreateComponent(L"Clock", L"Clock9", QZ_AXCOMMON_CLASS, QZ_AXCOMMON_CLASS, L"", &props, nullptr, 5);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(f.FindComponent(L"Clock9"), nullptr);
}

// Without a window the component is drawn by the form through the control.
TEST_F(AxForm, WindowlessControlIsDrawnByTheForm)
{
    EventForm f;
    Make(f, 1);
    Qz_VariableList props;
    props.AddStr(L"Width", L"60");
    props.AddStr(L"Height", L"40");
    props.AddStr(L"Progid", CLOCK_PROGID);
    props.AddStr(L"Nowindow", L"true");
    ASSERT_EQ(f.CreateComponent(L"Clock", L"Clock1", QZ_AXCOMMON_CLASS, QZ_AXCOMMON_CLASS, L"", &props, nullptr, 5), 0);
    Qz_AxComponent* c = Clock(f, L"Clock1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetHandle(), nullptr);
    EXPECT_EQ(c->GetComponentStyle(), (int)QZ_STYLE_TWO);
    EXPECT_EQ(Set(c, L"FaceColor", L"#0000FF"), 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 60, 40);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r = {0, 0, 60, 40};
    EXPECT_EQ(c->OnDrawComponent(dc, r), 1);
    EXPECT_EQ(GetPixel(dc, 30, 38), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

TEST_F(AxForm, ScreenshotOfTheClockOnAForm)
{
    EventForm f;
    Make(f, 1);
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    Set(c, L"Caption", L"Kitchen");
    Set(c, L"FaceColor", L"#C0E0FF");
    ShowWindow(host.Get(), SW_SHOW);
    vqtest::PumpFor(300);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), L"qzaxcommon_clock.png"));
}

// The control module's own count of live objects (controls, pages, verb lists).
HRESULT ClockModuleCanUnload()
{
    HMODULE ocx = GetModuleHandleW(L"qzaxcommon_clock.ocx");
    auto canUnload = ocx ? (HRESULT(STDAPICALLTYPE*)())GetProcAddress(ocx, "DllCanUnloadNow") : nullptr;
    return canUnload ? canUnload() : E_FAIL;
}

// No reference to the control, its page or its verbs outlives the form: a
// form with the control edited through its pages, its verbs listed and run,
// and written, leaves the control module nothing alive once it is gone.
TEST_F(AxForm, NoReferenceOutlivesTheForm)
{
    {
        EventForm f;
        Make(f, 1);
        Qz_AxComponent* c = Clock(f);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(ClockModuleCanUnload(), S_FALSE);
        for (UINT button : {IDOK, IDCANCEL}) {
            vqtest::WindowQuery q;
            q.className = L"#32770";
            vqtest::DialogDriver driver(q, [&](HWND frame) { PostMessageW(frame, WM_COMMAND, button, 0); });
            c->EditPersistData(host.Get());
            EXPECT_TRUE(driver.Driven());
        }
        Qz_NamedStrList verbs;
        EXPECT_EQ(c->GetCommandList(verbs), 3);
        EXPECT_EQ(c->SetCommand(2), 0);
        SaveFormText(f);
    }
    EXPECT_EQ(ClockModuleCanUnload(), S_OK);
}

// Persist data that the control's state has not left is written back as it
// was read, whatever its spelling (line breaks, spaces); once the state
// changes, the control's own text is written.
TEST_F(AxForm, UnchangedPersistDataIsWrittenAsRead)
{
    std::wstring fresh;
    {
        EventForm f;
        Make(f, 1);
        fresh = Persist(Clock(f));
    }
    ASSERT_GT(fresh.size(), 20u);
    const std::string plain = Narrow(fresh);
    const std::string spelt = plain.substr(0, 8) + "&#13;&#10;" + plain.substr(8, 8) + " " + plain.substr(16);
    EventForm f;
    Make(f, 1,
         ("<Form Id=\"F\"><Clock Id=\"Clock0\" Left=\"10\" Top=\"20\" Width=\"120\" Height=\"90\" PersistData=\"" +
          spelt + "\"/></Form>").c_str());
    Qz_AxComponent* c = Clock(f);
    ASSERT_NE(c, nullptr);
    std::wstring saved = SaveFormText(f);
    EXPECT_EQ(saved.find(L"PersistData=\"" + fresh + L"\""), std::wstring::npos) << Narrow(saved);
    EXPECT_NE(saved.find(L"PersistData=\"" + fresh.substr(0, 8)), std::wstring::npos) << Narrow(saved);
    ASSERT_EQ(Set(c, L"Caption", L"Kitchen"), 0);
    saved = SaveFormText(f);
    EXPECT_NE(saved.find(L"PersistData=\"" + Persist(c) + L"\""), std::wstring::npos) << Narrow(saved);
}

}  // namespace
