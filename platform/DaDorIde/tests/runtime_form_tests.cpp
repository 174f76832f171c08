// Forms at run time with their script: a click on a button runs its OnClick
// handler, which changes an edit's text on screen; a tab change that the
// OnChanging handler refuses (-1) keeps the page; container functions and
// built-in functions reach the form's event handler; a form loaded by URL
// runs its script and its OnLoad handler and is announced, never while a
// handler of the form it replaces still runs; a transaction's wait on its
// server is not counted against the script's time limit, and its failure
// says what failed.
#include <winsock2.h>

#include "model_test_support.h"

#include <VqTestFiles.h>
#include <VqTestSupport.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <qz/QzInterp.h>
#include <qz/QzPlatformEventHandler.h>
#include <qz/QzFile.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <fstream>
#include <functional>

using namespace qztest;

namespace {
std::string Narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w) s += c < 0x80 ? (char)c : '?';
    return s;
}

std::wstring ShotPath(const wchar_t* name)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe);
    dir.resize(dir.find_last_of(L'\\') + 1);
    return dir + name;
}

// Records what the form's script asks of its host.
class Recorder : public Qz_PlatformEventHandler {
 public:
  void OnAddLog(const Qz_WString& text, int flag) override { log.push_back(L"trace:" + std::wstring(text)); }
  void OnAlert(const Qz_WString& text) override
  {
      log.push_back(L"alert:" + std::wstring(text));
      if (pumpOnAlert) vqtest::PumpFor(pumpOnAlert);  // as a message box's own loop does
  }
  int pumpOnAlert = 0;
  void OnSetTitle(const Qz_WString& text) override { log.push_back(L"title:" + std::wstring(text)); }
  void OnExitApplication() override { log.push_back(L"exit"); }
  int OnNewWindow(Qz_WindowRequest* r) override
  {
      log.push_back(L"new:" + std::wstring(r->id) + L"," + std::wstring(r->url) + L"," + std::to_wstring(r->width));
      r->result.SetInt(7);
      return 0;
  }
  void OnModalDialog(Qz_DialogRequest* r) override
  {
      log.push_back(L"dialog:" + std::wstring(r->url) + L"," + std::wstring(r->args));
      r->result.SetStr(L"ok");
  }
  void OnError(int code, const Qz_WString& text) override { log.push_back(L"error:" + std::wstring(text)); }
  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override
  {
      log.push_back(L"loaded:" + std::wstring(type) + L"," + std::wstring(id));
  }
  void OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result&) override
  {
      log.push_back(L"loaderror:" + std::wstring(url));
  }
  std::vector<std::wstring> log;
};

const wchar_t kForm[] =
    L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">"
    L"<Button Id=\"Button0\" Left=\"8\" Top=\"8\" Width=\"120\" Height=\"26\" Text=\"Press\" OnClick=\"Button0_OnClick\"/>"
    L"<Edit Id=\"Edit0\" Left=\"140\" Top=\"10\" Width=\"200\" Height=\"22\" Text=\"untouched\"/>"
    L"<Tab Id=\"Tab0\" Left=\"8\" Top=\"50\" Width=\"380\" Height=\"180\" OnChanging=\"Tab0_OnChanging\"><Contents>"
    L"<TabPage Id=\"tab1\" Text=\"First\"/><TabPage Id=\"tab2\" Text=\"Locked\"/><TabPage Id=\"tab3\" Text=\"Third\"/>"
    L"</Contents></Tab></Form>"
    L"<Script><![CDATA[\n"
    L"var clicks = 0;\n"
    L"function Button0_OnClick(obj, nX, nY) {\n"
    L"  clicks += 1;\n"
    L"  Edit0.Text = 'Clicked ' + clicks + ' times';\n"
    L"}\n"
    L"function Tab0_OnChanging(obj, nOldIndex, nNewIndex) {\n"
    L"  if (nNewIndex == 1) return -1;\n"
    L"  trace('tab ' + nOldIndex + ' to ' + nNewIndex);\n"
    L"}\n"
    L"function Host() {\n"
    L"  SetTitle('Orders');\n"
    L"  alert('saved');\n"
    L"  var w = NewWindow('w1', 'grp::Detail', 'a=1', '', 0, 0, 300, 200);\n"
    L"  var d = Dialog('grp::Ask', 'q', '', 0, 0, 200, 100);\n"
    L"  SetVariable('v1', w + d);\n"
    L"  Exit();\n"
    L"  return GetVariable('v1');\n"
    L"}\n"
    L"function Broken() {\n"
    L"  return Edit0.Nothing;\n"
    L"}\n"
    L"]]></Script></Window>";

class RuntimeForm : public ::testing::Test {
 protected:
  void SetUp() override
  {
      GetPlatformGlobalMng()->Init(TestFolder(L"").c_str());
      form.Init(&global, nullptr);
      form.SetDesign(0);
      form.SetEventHandler(&rec);
      RECT r = {0, 0, 420, 260};
      ASSERT_EQ(form.Create(host.Get(), r, 100, 0), 0);
      ShowWindow(host.Get(), SW_SHOW);
  }
  void Load(const wchar_t* text)
  {
      Qz_WString cache;
      ASSERT_EQ(form.LoadFormText(text, cache), 0);
      ASSERT_EQ(form.InitScriptService(), 0) << Narrow(rec.log.empty() ? L"" : rec.log.back());
      ASSERT_NE(form.GetInterpreter(), nullptr);
  }
  Qz_Component* Comp(Qz_Container* c, const wchar_t* id)
  {
      Qz_ComponentWrapper* w = c->FindComponent(id);
      return w ? w->GetComponent() : nullptr;
  }
  static std::wstring Text(HWND w)
  {
      wchar_t buf[256] = {};
      GetWindowTextW(w, buf, 256);
      return buf;
  }

  HostWindow host{440, 280, L"Run-time form"};
  FixtureGlobal global;
  Recorder rec;
  Qz_MainForm form;
};
}  // namespace

TEST_F(RuntimeForm, AClickRunsTheHandlerThatChangesTheEditOnScreen)
{
    Load(kForm);
    Qz_Component* button = Comp(&form, L"Button0");
    Qz_Component* edit = Comp(&form, L"Edit0");
    ASSERT_TRUE(button && edit);
    HWND b = button->GetHandle(), e = edit->GetHandle();
    EXPECT_EQ(Text(e), L"untouched");

    // A mouse press and release inside the button.
    for (int k = 0; k < 2; ++k) {
        SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        vqtest::PumpFor(50);
    }
    EXPECT_EQ(Text(e), L"Clicked 2 times");
    Qz_Variant v;
    EXPECT_EQ(edit->GetProperty(L"Text", nullptr, v), 0);
    EXPECT_EQ(std::wstring(v.ToString()), L"Clicked 2 times");
    EXPECT_EQ(form.GetInterpreter()->GetGlobalVars()->GetSafeItem(L"clicks").ToInteger(), 2);
    UpdateWindow(host.Get());
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), ShotPath(L"runtime_form_click.png")));
}

TEST_F(RuntimeForm, AHandlerAnsweringMinusOneRefusesATabChange)
{
    Load(kForm);
    Qz_Component* tab = Comp(&form, L"Tab0");
    ASSERT_NE(tab, nullptr);
    HWND t = tab->GetHandle();
    auto choose = [&](int index) {
        SendMessageW(t, TCM_SETCURSEL, index, 0);
        NMHDR nm = {t, (UINT_PTR)GetDlgCtrlID(t), (UINT)TCN_SELCHANGE};
        SendMessageW(GetParent(t), WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
        vqtest::PumpFor(30);
        return (int)SendMessageW(t, TCM_GETCURSEL, 0, 0);
    };
    EXPECT_EQ(choose(2), 2);
    EXPECT_EQ(choose(1), 2);  // refused: the third page stays
    EXPECT_EQ(choose(0), 0);
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{L"trace:tab 0 to 2", L"trace:tab 2 to 0"}));
    Qz_Variant index;
    EXPECT_EQ(tab->GetProperty(L"TabIndex", nullptr, index), 0);
    EXPECT_EQ(index.ToInteger(), 0);
}

TEST_F(RuntimeForm, ContainerFunctionsReachTheEventHandlerAndErrorsAreReported)
{
    Load(kForm);
    Qz_Interpreter* in = form.GetInterpreter();
    Qz_Variant r;
    ASSERT_EQ(in->Call(L"Host", nullptr, &r), 0) << Narrow(std::wstring(in->GetErrorText()));
    EXPECT_EQ(std::wstring(r.ToString()), L"7ok");
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{L"title:Orders", L"alert:saved", L"new:w1,grp::Detail,300",
                                                  L"dialog:grp::Ask,q", L"exit"}));
    rec.log.clear();

    // A failing handler is reported with its source and line.
    Qz_VariantList args;
    EXPECT_LT(form.RunComponentEvent(Comp(&form, L"Button0"), Qz_WString(L"Broken"), args, &r), 0);
    ASSERT_EQ(rec.log.size(), 1u);
    EXPECT_EQ(rec.log[0].rfind(L"error:Form1(21): Unknown property 'Nothing'", 0), 0u) << Narrow(rec.log[0]);
    // A function the script does not have is no handler.
    EXPECT_EQ(form.RunComponentEvent(Comp(&form, L"Button0"), Qz_WString(L"Absent"), args, &r), 1);
}

TEST_F(RuntimeForm, AHandlerThatDoesNotEndIsStoppedAfterTheTimeLimitWithItsLine)
{
    const wchar_t kSpinning[] =
        L"<Window><Form Id=\"Form1\" Width=\"200\" Height=\"100\"/>"
        L"<Script><![CDATA[\n"
        L"function Spin() {\n"
        L"  var n = 0;\n"
        L"  for (;;) {\n"
        L"    n += 1;\n"
        L"  }\n"
        L"}\n"
        L"function Quick() { return 5; }\n"
        L"]]></Script></Window>";
    Load(kSpinning);
    Qz_MainForm::SetScriptTimeLimit(300);
    form.GetInterpreter()->SetLimits(50000000, QZ_SCRIPT_IDLE_EVERY, QZ_SCRIPT_MAX_DEPTH);
    Qz_VariantList args;
    Qz_Variant r;
    DWORD start = GetTickCount();
    int rc = form.RunComponentEvent(nullptr, Qz_WString(L"Spin"), args, &r);
    DWORD took = GetTickCount() - start;
    Qz_MainForm::SetScriptTimeLimit(0);
    EXPECT_EQ(rc, QZ_SCRIPT_ERR_STOPPED);
    EXPECT_GE(took, 300u);
    EXPECT_LT(took, 10000u);
    ASSERT_EQ(rec.log.size(), 1u);
    EXPECT_EQ(rec.log[0].rfind(L"error:Form1(", 0), 0u) << Narrow(rec.log[0]);
    EXPECT_NE(rec.log[0].find(L"longer than its time limit (300 ms)"), std::wstring::npos) << Narrow(rec.log[0]);
    // The next run has its own time; the default limit is back.
    EXPECT_EQ(Qz_MainForm::GetScriptTimeLimit(), QZ_SCRIPT_TIME_LIMIT_MS);
    ASSERT_EQ(form.RunComponentEvent(nullptr, Qz_WString(L"Quick"), args, &r), 0);
    EXPECT_EQ(r.ToInteger(), 5);
}

TEST_F(RuntimeForm, SetURLLoadsTheFormRunsItsScriptAndAnnouncesIt)
{
    std::wstring path = ShotPath(L"runtime_form_url.xml");
    {
        std::ofstream f(Narrow(path), std::ios::binary);
        f << "<Window><Form Id=\"Loaded\" OnLoad=\"Loaded_OnLoad\"><Edit Id=\"Edit0\" Left=\"4\" Top=\"4\" "
             "Width=\"100\" Height=\"20\"/></Form><Script><![CDATA[ Edit0.Text = 'from ' + GetVariable('who');\n"
             "function Loaded_OnLoad(obj) { Edit0.Text += ' loaded'; } ]]></Script></Window>";
    }
    ASSERT_EQ(form.SetURL(&rec, path.c_str(), L"who=url"), 0);
    EXPECT_TRUE(rec.log.empty());  // announced later, from the message loop
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !rec.log.empty(); }, 3000));
    EXPECT_EQ(rec.log, std::vector<std::wstring>{L"loaded:OrvanForm,Loaded"});
    Qz_Component* edit = Comp(&form, L"Edit0");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Text(edit->GetHandle()), L"from url loaded");  // the top level, then OnLoad
    EXPECT_EQ(std::wstring(form.GetSourcePath()), path);

    EXPECT_NE(form.SetURL(&rec, L"C:\\nowhere\\none.xml", L""), 0);
    EXPECT_NE(form.SetURL(&rec, L"nogroup::none", L""), 0);
    DeleteFileW(path.c_str());
}

TEST_F(RuntimeForm, AFormOpenedFromAHandlerWaitsUntilTheHandlerReturns)
{
    std::wstring path = ShotPath(L"runtime_form_open.xml");
    {
        std::ofstream f(Narrow(path), std::ios::binary);
        f << "<Window><Form Id=\"Next\"><Edit Id=\"Edit0\" Left=\"4\" Top=\"4\" Width=\"100\" Height=\"20\"/></Form>"
             "<Script><![CDATA[ Edit0.Text = 'next form'; ]]></Script></Window>";
    }
    std::wstring text = kForm;
    std::wstring script = L"function Go() {\n  Open(GetVariable('target'));\n  alert('wait');\n"
                          L"  Edit0.Text = 'still here';\n  return Edit0.Text;\n}\n";
    text.insert(text.find(L"]]></Script>"), script);
    Load(text.c_str());
    form.GetVariableList()->AddStr(L"target", path.c_str());
    rec.pumpOnAlert = 300;  // the posted load is due while the alert is up
    Qz_Variant r;
    ASSERT_EQ(form.GetInterpreter()->Call(L"Go", nullptr, &r), 0) << Narrow(std::wstring(form.GetInterpreter()->GetErrorText()));
    EXPECT_EQ(std::wstring(r.ToString()), L"still here");
    EXPECT_EQ(rec.log, std::vector<std::wstring>{L"alert:wait"});
    ASSERT_TRUE(vqtest::PumpUntil([&] { return rec.log.size() == 2; }, 3000));
    EXPECT_EQ(rec.log[1], L"loaded:OrvanForm,Next");
    Qz_Component* edit = Comp(&form, L"Edit0");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Text(edit->GetHandle()), L"next form");
    DeleteFileW(path.c_str());
}

// Forms and includes named by the project's groups: "Main::orders" is the
// Main group's form folder + "orders.xml"; "Main::common" its script folder
// + "common.js", and so is a form's separate script.
TEST(RuntimeProjectForm, GroupURLsFindFormsAndIncludesInTheProjectsFolders)
{
    GetPlatformGlobalMng()->Init(TestFolder(L"").c_str());
    std::wstring start = TestFolder(FixturePath(L"start.xml").c_str());
    Qz_PlatformGlobal global(start.c_str());
    Qz_XmlDOM doc;
    Qz_Buffer bytes;
    ASSERT_GT(Qz_File::ReadFile(start.c_str(), bytes), 0);
    ASSERT_TRUE(doc.LoadXML(bytes));
    Qz_DOMElement* root = doc.GetRootList().FindTagRecurs(L"ConnectGroup");
    ASSERT_NE(root, nullptr);
    global.SetAppGroups(root->GetChildElement(L"AppGroups"));

    HostWindow host(500, 340, L"Project form");
    Recorder rec;
    Qz_MainForm form;
    form.Init(&global, nullptr);
    form.SetDesign(0);
    form.SetEventHandler(&rec);
    RECT r = {0, 0, 480, 320};
    ASSERT_EQ(form.Create(host.Get(), r, 100, 0), 0);

    Qz_WString path;
    ASSERT_EQ(form.ResolveFormURL(L"Main::orders", path), 1);
    std::wstring p(path);
    EXPECT_EQ(p.substr(p.size() - 17), L"\\forms\\orders.xml") << Narrow(p);
    EXPECT_EQ(form.ResolveFormURL(L"Main::absent", path), 0);
    EXPECT_EQ(form.ResolveFormURL(L"Nogroup::orders", path), 0);

    ASSERT_EQ(form.SetURL(&rec, L"Main::orders", L""), 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !rec.log.empty(); }, 3000));
    EXPECT_EQ(rec.log, std::vector<std::wstring>{L"loaded:OrvanForm,orders"});
    EXPECT_GT(form.GetWrapperList()->Count(), 0);
    rec.log.clear();

    // A form whose script is a separate file ("tml"): the group's script
    // folder holds it, and it includes another script of the group.
    ASSERT_EQ(form.SetURL(&rec, L"Main::popup", L""), 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !rec.log.empty(); }, 3000));
    EXPECT_EQ(rec.log, std::vector<std::wstring>{L"loaded:OrvanForm,popup"});
    ASSERT_NE(form.GetInterpreter(), nullptr);
    EXPECT_TRUE(form.GetInterpreter()->HasFunction(L"Close_OnClick"));
    ASSERT_EQ(form.GetInterpreter()->GetSourceCount(), 2);
    std::wstring sep(form.GetInterpreter()->GetSourceName(1));
    EXPECT_EQ(sep.substr(sep.size() - 17), L"\\scripts\\popup.js") << Narrow(sep);
    rec.log.clear();

    // A script of the form that includes a script of the group.
    form.SetSourcePath(p.c_str());
    Qz_WString cache;
    ASSERT_EQ(form.LoadFormText(L"<Window><Form Id=\"F\"/><Script><![CDATA[#include \"Main::common\"\n"
                                L"trace(FormatAmount(2.345));\n]]></Script></Window>",
                                cache),
              0);
    ASSERT_EQ(form.InitScriptService(), 0) << Narrow(rec.log.empty() ? L"" : rec.log.back());
    EXPECT_EQ(rec.log, std::vector<std::wstring>{L"trace:2.35"});
    ASSERT_EQ(form.GetInterpreter()->GetSourceCount(), 2);
    std::wstring inc(form.GetInterpreter()->GetSourceName(0));
    EXPECT_EQ(inc.substr(inc.size() - 18), L"\\scripts\\common.js") << Narrow(inc);
}

// The split bars and the PopupDiv at run time: a bar dragged by the mouse
// takes its bound components along (Resize follows the facing edge at the
// Offset, or at the distance it had; Move keeps the size), stops at its
// container's edge, and a joint drags two bars, each along its own
// direction; the PopupDiv shows only between TrackPopup and ClosePopup.
namespace {
const wchar_t kSplitForm[] =
    L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">"
    L"<Edit Id=\"Left0\" Left=\"4\" Top=\"4\" Width=\"150\" Height=\"22\"/>"
    L"<Split Id=\"Split0\" Left=\"160\" Top=\"4\" Width=\"8\" Height=\"150\"><Contents><LeftOrTop>"
    L"<Bind CompID=\"Left0\" Offset=\"6\" BindType=\"Resize\"/></LeftOrTop><RightOrBottom>"
    L"<Bind CompID=\"Right0\"/><Bind CompID=\"Button0\" Offset=\"20\" BindType=\"Move\"/></RightOrBottom>"
    L"</Contents></Split>"
    L"<Edit Id=\"Right0\" Left=\"176\" Top=\"4\" Width=\"200\" Height=\"22\"/>"
    L"<Button Id=\"Button0\" Left=\"188\" Top=\"40\" Width=\"80\" Height=\"24\" Text=\"Moves\"/>"
    L"<Split Id=\"Split1\" Left=\"4\" Top=\"170\" Width=\"150\" Height=\"8\"><Contents><LeftOrTop>"
    L"<Bind CompID=\"Above0\" BindType=\"Resize\"/></LeftOrTop><RightOrBottom/></Contents></Split>"
    L"<Static Id=\"Above0\" Left=\"4\" Top=\"140\" Width=\"100\" Height=\"20\" Text=\"above\"/>"
    L"<SplitJoint Id=\"Joint0\" Left=\"160\" Top=\"170\" Width=\"8\" Height=\"8\"><Contents><LeftOrTop>"
    L"<Bind CompID=\"Split0\"/><Bind CompID=\"Split1\"/></LeftOrTop><RightOrBottom/></Contents></SplitJoint>"
    L"<PopupDiv Id=\"Pop0\" Left=\"0\" Top=\"0\" Width=\"140\" Height=\"80\" Border=\"Raised\"><Contents>"
    L"<Button Id=\"Button1\" Left=\"4\" Top=\"4\" Width=\"100\" Height=\"24\" Text=\"Inside\"/></Contents></PopupDiv>"
    L"</Form><Script><![CDATA[\n"
    L"function Open() { return Pop0.TrackPopup(200, 100); }\n"
    L"function Close() { return Pop0.ClosePopup(); }\n"
    L"function IsOpen() { return Pop0.IsPopup(); }\n"
    L"]]></Script></Window>";

// The window's rectangle in its parent's coordinates.
RECT PlaceOf(HWND w)
{
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), (POINT*)&r, 2);
    return r;
}

void Drag(HWND bar, POINT from, POINT to)
{
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    // The move arrives in the bar's coordinates as the bar stood when it was
    // sent: half way, then the rest.
    RECT before = PlaceOf(bar);
    POINT half = {from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2};
    SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(half.x, half.y));
    RECT now = PlaceOf(bar);
    POINT rest = {to.x - (now.left - before.left), to.y - (now.top - before.top)};
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(rest.x, rest.y));
    vqtest::PumpFor(30);
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
// The colour on the screen (0xRRGGBB) at a point of a window's client area.
unsigned PixelIn(HWND w, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(w, &p);
    RECT one = {p.x, p.y, p.x + 1, p.y + 1};
    return vqtest::GrabScreen(one).At(0, 0);
}
std::string Show(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
}  // namespace

TEST_F(RuntimeForm, ASplitDraggedTakesItsBoundComponentsAlong)
{
    Load(kSplitForm);
    Qz_Component* split = Comp(&form, L"Split0");
    ASSERT_NE(split, nullptr);
    HWND bar = split->GetHandle();
    struct Case {
        POINT to;          // where the press at (4,20) is let go
        RECT bar, left, right, button;
    } cases[] = {
        // 40 to the right: the left edit ends 6 before the bar, the right
        // edit starts 8 after it as before, the button keeps its size 20
        // after the bar.
        {{44, 20}, {200, 4, 208, 154}, {4, 4, 194, 26}, {216, 4, 376, 26}, {228, 40, 308, 64}},
        // Up and down does not move a bar that stands upright.
        {{4, 80}, {200, 4, 208, 154}, {4, 4, 194, 26}, {216, 4, 376, 26}, {228, 40, 308, 64}},
        // Far to the left: the bar stops at the form's edge, the resized
        // edit is no narrower than nothing.
        {{-400, 20}, {0, 4, 8, 154}, {4, 4, 4, 26}, {16, 4, 376, 26}, {28, 40, 108, 64}},
    };
    for (const Case& c : cases) {
        Drag(bar, {4, 20}, c.to);
        EXPECT_TRUE(Same(PlaceOf(bar), c.bar)) << Show(PlaceOf(bar));
        EXPECT_TRUE(Same(split->GetRect(), c.bar)) << Show(split->GetRect());
        EXPECT_TRUE(Same(PlaceOf(Comp(&form, L"Left0")->GetHandle()), c.left)) << Show(PlaceOf(Comp(&form, L"Left0")->GetHandle()));
        EXPECT_TRUE(Same(PlaceOf(Comp(&form, L"Right0")->GetHandle()), c.right)) << Show(PlaceOf(Comp(&form, L"Right0")->GetHandle()));
        EXPECT_TRUE(Same(Comp(&form, L"Button0")->GetRect(), c.button)) << Show(Comp(&form, L"Button0")->GetRect());
    }
    // The moved places are the components' properties too.
    Qz_Variant v;
    EXPECT_EQ(Comp(&form, L"Right0")->GetProperty(L"Left", nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 16);
}

TEST_F(RuntimeForm, AJointDragsBothBarsEachAlongItsOwnDirection)
{
    Load(kSplitForm);
    Qz_Component* joint = Comp(&form, L"Joint0");
    ASSERT_NE(joint, nullptr);
    Drag(joint->GetHandle(), {4, 4}, {24, 34});
    EXPECT_TRUE(Same(joint->GetRect(), RECT{180, 200, 188, 208})) << Show(joint->GetRect());
    // The upright bar moved 20 across and took the left edit along.
    EXPECT_TRUE(Same(Comp(&form, L"Split0")->GetRect(), RECT{180, 4, 188, 154})) << Show(Comp(&form, L"Split0")->GetRect());
    EXPECT_TRUE(Same(Comp(&form, L"Left0")->GetRect(), RECT{4, 4, 174, 26}));
    // The lying bar moved 30 down; the static above it grew and keeps the
    // distance it had.
    EXPECT_TRUE(Same(Comp(&form, L"Split1")->GetRect(), RECT{4, 200, 154, 208})) << Show(Comp(&form, L"Split1")->GetRect());
    EXPECT_TRUE(Same(Comp(&form, L"Above0")->GetRect(), RECT{4, 140, 104, 190})) << Show(Comp(&form, L"Above0")->GetRect());
    UpdateWindow(host.Get());
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), ShotPath(L"runtime_form_split.png")));
}

TEST_F(RuntimeForm, APopupDivShowsBetweenTrackPopupAndClosePopup)
{
    Load(kSplitForm);
    Qz_Component* pop = Comp(&form, L"Pop0");
    ASSERT_NE(pop, nullptr);
    HWND p = pop->GetHandle();
    ASSERT_TRUE(IsWindow(p));
    Qz_Interpreter* in = form.GetInterpreter();
    Qz_Variant r;
    EXPECT_FALSE(IsWindowVisible(p));
    ASSERT_EQ(in->Call(L"IsOpen", nullptr, &r), 0);
    EXPECT_EQ(r.ToInteger(), 0);
    ASSERT_EQ(in->Call(L"Open", nullptr, &r), 0) << Narrow(std::wstring(in->GetErrorText()));
    EXPECT_EQ(r.ToInteger(), 1);
    EXPECT_TRUE(IsWindowVisible(p));
    EXPECT_TRUE(Same(PlaceOf(p), RECT{200, 100, 340, 180})) << Show(PlaceOf(p));
    // On top of the form's other components.
    EXPECT_EQ(GetWindow(GetParent(p), GW_CHILD), p);
    ASSERT_EQ(in->Call(L"IsOpen", nullptr, &r), 0);
    EXPECT_EQ(r.ToInteger(), 1);
    UpdateWindow(host.Get());
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), ShotPath(L"runtime_form_popup.png")));
    ASSERT_EQ(in->Call(L"Close", nullptr, &r), 0);
    EXPECT_EQ(r.ToInteger(), 1);
    EXPECT_FALSE(IsWindowVisible(p));
    // Setting Visible does not open it.
    EXPECT_EQ(pop->SetProperty(L"Visible", nullptr, Qz_Variant(L"TRUE")) >= 0, true);
    EXPECT_FALSE(IsWindowVisible(p));
}

// The split contents in the forms a form holds them: as the form's own
// "Contents" children, inside the "Contents" document the contents editor
// writes (the root of any name, sides in any letter case, binds of any
// tag, a bind naming no component of the container), and as text set at
// run time. Each bar takes its button along when dragged 30 to the right.
TEST_F(RuntimeForm, ASplitReadsItsContentsInEachFormTheyAreStoredIn)
{
    const wchar_t* const contents[] = {
        L"<Contents><RightOrBottom><Bind CompID=\"B0\" BindType=\"Move\"/></RightOrBottom></Contents>",
        L"<Contents><Contents><LeftOrTop/><RightOrBottom><Bind CompID=\"B1\" BindType=\"Move\"/></RightOrBottom>"
        L"</Contents></Contents>",
        L"<Contents><Split><leftortop/><rightorbottom><Bind CompID=\"Nobody\" BindType=\"Move\"/><Bind/>"
        L"<Row CompID=\"B2\" BindType=\"Move\"/></rightorbottom></Split></Contents>",
        L"",
    };
    std::wstring text = L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">";
    for (int k = 0; k < 4; ++k) {
        std::wstring n = std::to_wstring(k), top = std::to_wstring(10 + k * 60);
        text += L"<Split Id=\"S" + n + L"\" Left=\"200\" Top=\"" + top + L"\" Width=\"8\" Height=\"50\"" +
                (*contents[k] ? L">" + std::wstring(contents[k]) + L"</Split>" : std::wstring(L"/>")) +
                L"<Button Id=\"B" + n + L"\" Left=\"220\" Top=\"" + top + L"\" Width=\"60\" Height=\"24\"/>";
    }
    Load((text + L"</Form></Window>").c_str());
    // The editor's text, set through the property.
    ASSERT_EQ(Comp(&form, L"S3")->SetProperty(L"Contents", nullptr,
                                              Qz_Variant(L"<Contents><LeftOrTop/><RightOrBottom><Bind CompID=\"B3\" "
                                                         L"BindType=\"Move\"/></RightOrBottom></Contents>")),
              0);
    for (int k = 0; k < 4; ++k) {
        std::wstring n = std::to_wstring(k);
        Drag(Comp(&form, (L"S" + n).c_str())->GetHandle(), {4, 20}, {34, 20});
        RECT b = Comp(&form, (L"B" + n).c_str())->GetRect();
        EXPECT_EQ(b.left, 250) << k << ": " << Show(b);
        EXPECT_EQ(b.right - b.left, 60) << k;
    }
    // Sides without a root (the text the first form's contents read back
    // as) bind too; the binds before are gone.
    Qz_Component* s3 = Comp(&form, L"S3");
    ASSERT_EQ(s3->SetProperty(L"Contents", nullptr,
                              Qz_Variant(L"<RightOrBottom><Bind CompID=\"B2\" BindType=\"Move\"/></RightOrBottom>")),
              0);
    Drag(s3->GetHandle(), {4, 20}, {34, 20});
    EXPECT_EQ(Comp(&form, L"B2")->GetRect().left, 280);
    EXPECT_EQ(Comp(&form, L"B3")->GetRect().left, 250);
}

// A grid bound to a dataset of the form draws its head, then one body per
// record (the first column's cells red), and shows the records' values.
TEST_F(RuntimeForm, AGridBoundToADatasetShowsItsRows)
{
    Load(L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\"><Datasets><Dataset Id=\"ds1\"><Contents>"
         L"<colinfo id=\"CODE\" size=\"10\" type=\"STRING\"/><colinfo id=\"NAME\" size=\"40\" type=\"STRING\"/>"
         L"<record><CODE>A</CODE><NAME>Apple</NAME></record><record><CODE>B</CODE><NAME>Banana</NAME></record>"
         L"<record><CODE>C</CODE><NAME>Cherry</NAME></record></Contents></Dataset></Datasets>"
         L"<Grid Id=\"Grid0\" Left=\"8\" Top=\"8\" Width=\"300\" Height=\"200\" BindDataset=\"ds1\" RowHeight=\"22\" "
         L"Border=\"None\"><Contents><contents><format id=\"Default\"><columns><col width=\"60\"/><col width=\"160\"/>"
         L"</columns><head><cell col=\"0\" display=\"text\" text=\"Code\"/><cell col=\"1\" display=\"text\" "
         L"text=\"Name\"/></head><body><cell col=\"0\" display=\"text\" colid=\"CODE\" bkcolor=\"#FF0000\" "
         L"color=\"#FFFFFF\"/><cell col=\"1\" display=\"text\" colid=\"NAME\"/></body><summary><cell col=\"0\" "
         L"colspan=\"2\" display=\"text\" text=\"Total\" bkcolor=\"#0000FF\"/></summary></format></contents>"
         L"</Contents></Grid></Form></Window>");
    Qz_Component* grid = Comp(&form, L"Grid0");
    ASSERT_NE(grid, nullptr);
    HWND g = grid->GetHandle();
    ASSERT_TRUE(IsWindow(g));
    RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(200);
    auto probe = [&](int x, int y) { return PixelIn(g, x, y); };
    // The head is 20 high, each record 22; the summary follows the last.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(probe(55, 20 + r * 22 + 11), 0xFF0000u) << r;
    EXPECT_EQ(probe(55, 20 + 3 * 22 + 11), 0x0000FFu);
    EXPECT_EQ(probe(200, 20 + 3 * 22 + 11), 0x0000FFu);
    EXPECT_NE(probe(55, 20 + 4 * 22 + 11), 0x0000FFu);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), ShotPath(L"runtime_form_grid.png")));
}

// Odd contents and sizes: a grid of no size and one whose dataset has no
// records, whose named format is dropped (a head without columns) and whose
// numbers are bad; a split of no size bound to itself with a bad Offset and
// given contents that do not parse. The form stands, the grid draws its
// head and summary (widths below 0 count as 0), the bars drag nowhere.
TEST_F(RuntimeForm, OddGridAndSplitContentsAndZeroSizesLeaveTheFormStanding)
{
    Load(L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\"><Datasets><Dataset Id=\"ds0\"><Contents>"
         L"<colinfo id=\"CODE\" size=\"10\" type=\"STRING\"/></Contents></Dataset></Datasets>"
         L"<Grid Id=\"G0\" Left=\"0\" Top=\"0\" Width=\"0\" Height=\"0\" BindDataset=\"ds0\"><Contents><format>"
         L"<columns><col width=\"-1\"/></columns><body><cell col=\"0\" colid=\"CODE\"/></body></format></Contents></Grid>"
         L"<Grid Id=\"G1\" Left=\"8\" Top=\"8\" Width=\"300\" Height=\"200\" BindDataset=\"ds0\" Format=\"A\" "
         L"Border=\"None\"><Contents><format id=\"A\"><head><cell col=\"0\" text=\"dropped\"/></head></format>"
         L"<format id=\"B\"><columns><col width=\"-5\"/><col width=\"abc\"/><col width=\"60\"/></columns><head>"
         L"<cell col=\"x\" row=\"-3\" colspan=\"0\" rowspan=\"-2\" text=\"H\"/><cell col=\"2147483647\" "
         L"colspan=\"2147483647\" text=\"far\"/></head><body><cell col=\"2\" colid=\"NOPE\" bkcolor=\"#FF0000\"/>"
         L"</body><summary><cell col=\"2\" text=\"S\" bkcolor=\"#0000FF\"/></summary></format></Contents></Grid>"
         L"<Split Id=\"S0\" Left=\"350\" Top=\"10\" Width=\"0\" Height=\"0\"><Contents><LeftOrTop>"
         L"<Bind CompID=\"S0\" Offset=\"abc\"/><Bind CompID=\"G1\" Offset=\"abc\" BindType=\"odd\"/></LeftOrTop>"
         L"</Contents></Split></Form></Window>");
    ASSERT_NE(Comp(&form, L"G0"), nullptr);
    Qz_Component* grid = Comp(&form, L"G1");
    ASSERT_NE(grid, nullptr);
    RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(200);
    auto probe = [&](int x, int y) { return PixelIn(grid->GetHandle(), x, y); };
    // Format B: one head row, no record, the summary below the head.
    EXPECT_EQ(probe(5, 30), 0x0000FFu);
    EXPECT_NE(probe(5, 50), 0x0000FFu);
    EXPECT_NE(probe(5, 50), 0xFF0000u);
    Qz_Component* split = Comp(&form, L"S0");
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->SetProperty(L"Contents", nullptr, Qz_Variant(L"<Contents><LeftOrTop>")), 0);
    RECT before = grid->GetRect();
    Drag(split->GetHandle(), {0, 0}, {-30, 0});
    EXPECT_EQ(split->GetRect().left, 320);
    RECT after = grid->GetRect();
    EXPECT_TRUE(Same(before, after)) << Show(after);
}

// Bars bound to each other follow each other a few levels deep, then stop.
TEST_F(RuntimeForm, JointsBoundToEachOtherDragTogether)
{
    Load(L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">"
         L"<SplitJoint Id=\"J1\" Left=\"40\" Top=\"40\" Width=\"8\" Height=\"8\"><Contents><LeftOrTop>"
         L"<Bind CompID=\"J2\"/></LeftOrTop></Contents></SplitJoint>"
         L"<SplitJoint Id=\"J2\" Left=\"100\" Top=\"40\" Width=\"8\" Height=\"8\"><Contents><RightOrBottom>"
         L"<Bind CompID=\"J1\"/></RightOrBottom></Contents></SplitJoint></Form></Window>");
    Qz_Component* j1 = Comp(&form, L"J1");
    ASSERT_NE(j1, nullptr);
    Drag(j1->GetHandle(), {4, 4}, {14, 24});
    EXPECT_TRUE(Same(j1->GetRect(), RECT{50, 60, 58, 68})) << Show(j1->GetRect());
    EXPECT_TRUE(Same(Comp(&form, L"J2")->GetRect(), RECT{110, 60, 118, 68})) << Show(Comp(&form, L"J2")->GetRect());
}

// Forms inside the form load the form their Url names at run time: a Div
// when it is made, a tab page when it is first shown (or at once with the
// tab's PreLoad). The loaded file's components come, its datasets do not; a
// Url that names no form is reported and leaves the container empty.
TEST_F(RuntimeForm, DivsAndTabPagesLoadTheFormTheirUrlNames)
{
    std::wstring part = ShotPath(L"runtime_form_part.xml");
    {
        std::ofstream f(Narrow(part), std::ios::binary);
        f << "<Window><Form Id=\"Part\"><Datasets><Dataset Id=\"dsPart\"/></Datasets>"
             "<Edit Id=\"Edit9\" Left=\"4\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"from the file\"/></Form>"
             "<Script><![CDATA[ function f() {} ]]></Script></Window>";
    }
    std::wstring text =
        L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">"
        L"<Div Id=\"Div0\" Left=\"8\" Top=\"8\" Width=\"190\" Height=\"40\" Url=\"" + part + L"\"/>"
        L"<Div Id=\"Div1\" Left=\"210\" Top=\"8\" Width=\"190\" Height=\"40\" Url=\"nogroup::none\"/>"
        L"<Div Id=\"Div2\" Left=\"210\" Top=\"52\" Width=\"190\" Height=\"20\" Url=\"null\"/>"
        L"<Tab Id=\"Tab0\" Left=\"8\" Top=\"80\" Width=\"380\" Height=\"150\"><Contents>"
        L"<TabPage Id=\"tab1\" Text=\"First\"/><TabPage Id=\"tab2\" Text=\"Second\" Url=\"" + part + L"\"/>"
        L"</Contents></Tab>"
        L"<Tab Id=\"Tab1\" Left=\"8\" Top=\"236\" Width=\"380\" Height=\"20\" PreLoad=\"TRUE\"><Contents>"
        L"<TabPage Id=\"tab1\" Text=\"First\"/><TabPage Id=\"tab2\" Text=\"Preloaded\" Url=\"" + part + L"\"/>"
        L"<TabPage Id=\"tab3\" Text=\"Broken\" Url=\"nogroup::gone\"/>"
        L"</Contents></Tab></Form></Window>";
    Load(text.c_str());
    // With the tab's PreLoad a page loads before it is shown.
    auto* tab1 = dynamic_cast<Qz_Container*>(Comp(&form, L"Tab1"));
    ASSERT_NE(tab1, nullptr);
    auto* preloaded = dynamic_cast<Qz_Container*>(Comp(tab1, L"tab2"));
    ASSERT_NE(preloaded, nullptr);
    EXPECT_NE(Comp(preloaded, L"Edit9"), nullptr);
    // A page whose Url names no form is reported; the tab does not wait for it.
    EXPECT_EQ(dynamic_cast<Qz_Form*>(tab1)->IsDownloadCompleted(), 1);
    auto* div0 = dynamic_cast<Qz_Container*>(Comp(&form, L"Div0"));
    auto* div1 = dynamic_cast<Qz_Container*>(Comp(&form, L"Div1"));
    auto* div2 = dynamic_cast<Qz_Container*>(Comp(&form, L"Div2"));
    ASSERT_TRUE(div0 && div1 && div2);
    Qz_Component* edit = Comp(div0, L"Edit9");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Text(edit->GetHandle()), L"from the file");
    EXPECT_EQ(GetParent(edit->GetHandle()), div0->GetHandle());
    EXPECT_EQ(dynamic_cast<Qz_Form*>(div0)->GetLoadState(), 3);
    EXPECT_EQ(div0->GetDataset(L"dsPart"), nullptr);
    EXPECT_EQ(div1->GetWrapperList()->Count(), 0);
    EXPECT_EQ(dynamic_cast<Qz_Form*>(div1)->GetLoadState(), 3) << "the failed load is over";
    EXPECT_EQ(dynamic_cast<Qz_Form*>(div1)->IsDownloadCompleted(), 1);
    EXPECT_EQ(div2->GetWrapperList()->Count(), 0);
    EXPECT_EQ(global.errors, (std::vector<UINT>{QZ_ERR_FORM_NOT_BUILT, QZ_ERR_FORM_NOT_BUILT}))
        << "Div1's Url and Tab1's third page's, once each";

    // The second page loads when it is first shown.
    Qz_Component* tab = Comp(&form, L"Tab0");
    ASSERT_NE(tab, nullptr);
    auto* page2 = dynamic_cast<Qz_Container*>(Comp(dynamic_cast<Qz_Container*>(tab), L"tab2"));
    ASSERT_NE(page2, nullptr);
    EXPECT_EQ(page2->GetWrapperList()->Count(), 0);
    HWND t = tab->GetHandle();
    SendMessageW(t, TCM_SETCURSEL, 1, 0);
    NMHDR nm = {t, (UINT_PTR)GetDlgCtrlID(t), (UINT)TCN_SELCHANGE};
    SendMessageW(GetParent(t), WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
    vqtest::PumpFor(50);
    Qz_Component* pageEdit = Comp(page2, L"Edit9");
    ASSERT_NE(pageEdit, nullptr);
    EXPECT_EQ(Text(pageEdit->GetHandle()), L"from the file");
    EXPECT_TRUE(IsWindowVisible(pageEdit->GetHandle()));
    // Shown again: loaded once.
    SendMessageW(t, TCM_SETCURSEL, 0, 0);
    SendMessageW(GetParent(t), WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
    SendMessageW(t, TCM_SETCURSEL, 1, 0);
    SendMessageW(GetParent(t), WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
    EXPECT_EQ(page2->GetWrapperList()->Count(), 1);

    // A Url a script sets on a Div loads that form in place of its components.
    Qz_Component* inDiv1 = nullptr;
    EXPECT_EQ(div1->SetProperty(L"Url", nullptr, Qz_Variant(part.c_str())), 0);
    inDiv1 = Comp(div1, L"Edit9");
    EXPECT_NE(inDiv1, nullptr);
    RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), ShotPath(L"runtime_form_url_pages.png")));
    DeleteFileW(part.c_str());
}

// A form whose Div names that form again is loaded once inside itself, and
// a chain of distinct forms inside forms stops eight loads deep; either
// refused load is reported: the run time does not recurse until its stack
// ends.
TEST_F(RuntimeForm, AFormThatNamesItselfStopsLoadingWithAReport)
{
    std::wstring self = ShotPath(L"runtime_form_self.xml");
    {
        std::ofstream f(Narrow(self), std::ios::binary);
        f << "<Form Id=\"Self\"><Div Id=\"Inner\" Left=\"2\" Top=\"2\" Width=\"300\" Height=\"200\" Url=\""
          << Narrow(self) << "\"/></Form>";
    }
    std::vector<std::wstring> chain;
    for (int i = 0; i < 10; ++i) chain.push_back(ShotPath((L"runtime_form_chain" + std::to_wstring(i) + L".xml").c_str()));
    for (int i = 0; i < 10; ++i) {
        std::ofstream f(Narrow(chain[i]), std::ios::binary);
        f << "<Form Id=\"Chain\"><Div Id=\"Inner\" Left=\"2\" Top=\"2\" Width=\"300\" Height=\"200\" Url=\""
          << Narrow(chain[(i + 1) % 10]) << "\"/></Form>";
    }
    std::wstring text = L"<Window><Form Id=\"Form1\"><Div Id=\"Div0\" Left=\"8\" Top=\"8\" Width=\"380\" "
                        L"Height=\"220\" Url=\"" + self + L"\"/><Div Id=\"Div1\" Left=\"8\" Top=\"8\" Width=\"380\" "
                        L"Height=\"220\" Url=\"" + chain[0] + L"\"/></Form></Window>";
    Load(text.c_str());
    auto depth = [&](const wchar_t* id) {
        int n = 0;
        for (Qz_Container* c = dynamic_cast<Qz_Container*>(Comp(&form, id)); c;
             c = dynamic_cast<Qz_Container*>(Comp(c, L"Inner")))
            ++n;
        return n;
    };
    EXPECT_EQ(depth(L"Div0"), 2) << "Div0 and the Inner Div of its one load";
    EXPECT_EQ(depth(L"Div1"), 9) << "Div1 and the eight Inner Divs its loads made";
    EXPECT_EQ(global.errors, (std::vector<UINT>{QZ_ERR_FORM_NOT_BUILT, QZ_ERR_FORM_NOT_BUILT}));
    DeleteFileW(self.c_str());
    for (const std::wstring& c : chain) DeleteFileW(c.c_str());
}

// In design a Url is only kept: the designer edits the container's own
// components.
TEST(RuntimeFormDesign, ADivsUrlIsKeptInDesign)
{
    GetPlatformGlobalMng()->Init(TestFolder(L"").c_str());
    HostWindow host{300, 200, L"Design"};
    FixtureGlobal global;
    Qz_MainForm form;
    form.Init(&global, nullptr);
    form.SetDesign(1);
    RECT r = {0, 0, 300, 200};
    ASSERT_EQ(form.Create(host.Get(), r, 100, 0), 0);
    std::wstring part = ShotPath(L"runtime_form_design_part.xml");
    {
        std::ofstream f(Narrow(part), std::ios::binary);
        f << "<Form Id=\"Part\"><Edit Id=\"Edit9\" Left=\"4\" Top=\"4\" Width=\"120\" Height=\"20\"/></Form>";
    }
    Qz_WString cache;
    std::wstring text = L"<Form Id=\"F\"><Div Id=\"Div0\" Left=\"8\" Top=\"8\" Width=\"190\" Height=\"40\" Url=\"" + part +
                        L"\"><Contents><Static Id=\"Own\" Left=\"2\" Top=\"2\" Width=\"50\" Height=\"16\"/></Contents>"
                        L"</Div></Form>";
    ASSERT_EQ(form.LoadFormText(text.c_str(), cache), 0);
    auto* div = dynamic_cast<Qz_Container*>(form.FindComponent(L"Div0")->GetComponent());
    ASSERT_NE(div, nullptr);
    EXPECT_NE(div->FindComponent(L"Own"), nullptr);
    EXPECT_EQ(div->FindComponent(L"Edit9"), nullptr);
    EXPECT_EQ(div->SetProperty(L"Url", nullptr, Qz_Variant(L"")), 0);
    EXPECT_EQ(div->SetProperty(L"Url", nullptr, Qz_Variant(part.c_str())), 0);
    EXPECT_EQ(div->FindComponent(L"Edit9"), nullptr);
    EXPECT_NE(div->FindComponent(L"Own"), nullptr);
    Qz_Variant url;
    EXPECT_EQ(div->GetProperty(L"Url", nullptr, url), 0);
    EXPECT_EQ(std::wstring(url.ToString()), part);
    DeleteFileW(part.c_str());
}

// A tab page whose Url is "null" (or only blanks) loads nothing when it is
// preloaded or shown, and its load is over: the tab does not wait for it.
TEST_F(RuntimeForm, ATabPageWhoseUrlIsNullDoesNotKeepItsTabWaiting)
{
    Load(L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">"
         L"<Tab Id=\"Tab0\" Left=\"8\" Top=\"8\" Width=\"380\" Height=\"100\" PreLoad=\"TRUE\"><Contents>"
         L"<TabPage Id=\"tab1\" Text=\"First\"/><TabPage Id=\"tab2\" Text=\"Null\" Url=\"NULL\"/>"
         L"</Contents></Tab>"
         L"<Tab Id=\"Tab1\" Left=\"8\" Top=\"120\" Width=\"380\" Height=\"100\"><Contents>"
         L"<TabPage Id=\"tab1\" Text=\"First\"/><TabPage Id=\"tab2\" Text=\"Blank\" Url=\" \"/>"
         L"</Contents></Tab></Form></Window>");
    auto* tab0 = dynamic_cast<Qz_Form*>(Comp(&form, L"Tab0"));
    auto* tab1 = dynamic_cast<Qz_Form*>(Comp(&form, L"Tab1"));
    ASSERT_TRUE(tab0 && tab1);
    EXPECT_EQ(tab0->IsDownloadCompleted(), 1) << "the preloaded null page";
    // Tab1's blank page, shown by the user.
    HWND t = Comp(&form, L"Tab1")->GetHandle();
    SendMessageW(t, TCM_SETCURSEL, 1, 0);
    NMHDR nm = {t, (UINT_PTR)GetDlgCtrlID(t), (UINT)TCN_SELCHANGE};
    SendMessageW(GetParent(t), WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
    vqtest::PumpFor(50);
    auto* blank = dynamic_cast<Qz_Form*>(Comp(dynamic_cast<Qz_Container*>(tab1), L"tab2"));
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->GetLoadState(), 3);
    EXPECT_EQ(tab1->IsDownloadCompleted(), 1) << "the shown blank page";
    EXPECT_EQ(global.errors, std::vector<UINT>{});
}

// A form whose Divs name that form again is loaded once inside itself: a
// form already being loaded by a container around it is refused and
// reported, so three such Divs do not multiply into thousands of loads.
TEST_F(RuntimeForm, AFormThatNamesItselfThreeTimesIsLoadedOnceInsideItself)
{
    std::wstring self = ShotPath(L"runtime_form_self3.xml");
    {
        std::ofstream f(Narrow(self), std::ios::binary);
        f << "<Form Id=\"Self\">";
        for (int i = 0; i < 3; ++i)
            f << "<Div Id=\"Inner" << i << "\" Left=\"" << 2 + 40 * i << "\" Top=\"2\" Width=\"36\" Height=\"30\" Url=\""
              << Narrow(self) << "\"/>";
        f << "</Form>";
    }
    std::wstring text = L"<Window><Form Id=\"Form1\"><Div Id=\"Div0\" Left=\"8\" Top=\"8\" Width=\"380\" "
                        L"Height=\"220\" Url=\"" + self + L"\"/></Form></Window>";
    Load(text.c_str());
    auto* div0 = dynamic_cast<Qz_Container*>(Comp(&form, L"Div0"));
    ASSERT_NE(div0, nullptr);
    int divs = 0;
    std::function<void(Qz_Container*)> count = [&](Qz_Container* c) {
        for (int i = 0; i < c->GetWrapperList()->Count(); ++i)
            if (auto* inner = dynamic_cast<Qz_Container*>(c->GetWrapperList()->GetAt(i)->GetComponent())) {
                ++divs;
                count(inner);
            }
    };
    count(div0);
    EXPECT_EQ(divs, 3) << "the three Inner Divs of the one load";
    EXPECT_EQ(global.errors, std::vector<UINT>(3, QZ_ERR_FORM_NOT_BUILT));
    DeleteFileW(self.c_str());
}

// A script that gives a page shown before a new Url while another page is
// current: the page loads the new form when it is shown again.
TEST_F(RuntimeForm, APageGivenANewUrlLoadsItWhenShownAgain)
{
    std::wstring first = ShotPath(L"runtime_form_page_a.xml"), second = ShotPath(L"runtime_form_page_b.xml");
    {
        std::ofstream a(Narrow(first), std::ios::binary), b(Narrow(second), std::ios::binary);
        a << "<Form Id=\"A\"><Edit Id=\"EditA\" Left=\"4\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"a\"/></Form>";
        b << "<Form Id=\"B\"><Edit Id=\"EditB\" Left=\"4\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"b\"/></Form>";
    }
    std::wstring text = L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">"
                        L"<Tab Id=\"Tab0\" Left=\"8\" Top=\"8\" Width=\"380\" Height=\"150\"><Contents>"
                        L"<TabPage Id=\"tab1\" Text=\"First\"/><TabPage Id=\"tab2\" Text=\"Second\" Url=\"" + first +
                        L"\"/></Contents></Tab></Form></Window>";
    Load(text.c_str());
    Qz_Component* tab = Comp(&form, L"Tab0");
    ASSERT_NE(tab, nullptr);
    auto* page2 = dynamic_cast<Qz_Container*>(Comp(dynamic_cast<Qz_Container*>(tab), L"tab2"));
    ASSERT_NE(page2, nullptr);
    HWND t = tab->GetHandle();
    auto show = [&](int index) {
        SendMessageW(t, TCM_SETCURSEL, index, 0);
        NMHDR nm = {t, (UINT_PTR)GetDlgCtrlID(t), (UINT)TCN_SELCHANGE};
        SendMessageW(GetParent(t), WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
        vqtest::PumpFor(50);
    };
    show(1);
    EXPECT_NE(Comp(page2, L"EditA"), nullptr);
    show(0);
    EXPECT_EQ(page2->SetProperty(L"Url", nullptr, Qz_Variant(second.c_str())), 0);
    EXPECT_EQ(page2->GetWrapperList()->Count(), 0) << "released, loaded when shown";
    show(1);
    Qz_Component* b = Comp(page2, L"EditB");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(IsWindowVisible(b->GetHandle()));
    EXPECT_EQ(Comp(page2, L"EditA"), nullptr);
    EXPECT_EQ(dynamic_cast<Qz_Form*>(tab)->IsDownloadCompleted(), 1);
    EXPECT_EQ(global.errors, std::vector<UINT>{});
    DeleteFileW(first.c_str());
    DeleteFileW(second.c_str());
}

// A button inside a Div whose click handler gives the Div a new Url: the
// handler runs to its end on the button it was called for, then the Div
// shows the new form.
TEST_F(RuntimeForm, AHandlerInsideADivThatSetsItsUrlRunsToItsEnd)
{
    std::wstring next = ShotPath(L"runtime_form_next.xml");
    {
        std::ofstream f(Narrow(next), std::ios::binary);
        f << "<Form Id=\"Next\"><Edit Id=\"EditN\" Left=\"4\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"next\"/></Form>";
    }
    std::wstring slashed = next;
    for (wchar_t& c : slashed)
        if (c == L'\\') c = L'/';
    std::wstring text = L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">"
                        L"<Div Id=\"Div0\" Left=\"8\" Top=\"8\" Width=\"300\" Height=\"100\"><Contents>"
                        L"<Button Id=\"Go\" Left=\"4\" Top=\"4\" Width=\"80\" Height=\"24\" Text=\"Go\" OnClick=\"Go_OnClick\"/>"
                        L"</Contents></Div></Form>"
                        L"<Script><![CDATA[\n"
                        L"function Go_OnClick(obj, nX, nY) {\n"
                        L"  Div0.Url = '" + slashed + L"';\n"
                        L"  trace('after ' + obj.Text);\n"
                        L"}\n"
                        L"]]></Script></Window>";
    Load(text.c_str());
    auto* div = dynamic_cast<Qz_Container*>(Comp(&form, L"Div0"));
    ASSERT_NE(div, nullptr);
    Qz_Component* go = Comp(div, L"Go");
    ASSERT_NE(go, nullptr);
    HWND b = go->GetHandle();
    SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return Comp(div, L"EditN") != nullptr; }, 3000));
    EXPECT_EQ(Comp(div, L"Go"), nullptr);
    EXPECT_EQ(rec.log, std::vector<std::wstring>{L"trace:after Go"});
    EXPECT_EQ(global.errors, std::vector<UINT>{});
    DeleteFileW(next.c_str());
}

// The same on the page that shows: a button on it gives the page a new Url.
TEST_F(RuntimeForm, AHandlerOnAPageThatSetsItsUrlRunsToItsEnd)
{
    std::wstring next = ShotPath(L"runtime_form_next_page.xml");
    {
        std::ofstream f(Narrow(next), std::ios::binary);
        f << "<Form Id=\"Next\"><Edit Id=\"EditN\" Left=\"4\" Top=\"4\" Width=\"120\" Height=\"20\" Text=\"next\"/></Form>";
    }
    std::wstring slashed = next;
    for (wchar_t& c : slashed)
        if (c == L'\\') c = L'/';
    std::wstring text = L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">"
                        L"<Tab Id=\"Tab0\" Left=\"8\" Top=\"8\" Width=\"380\" Height=\"150\"><Contents>"
                        L"<TabPage Id=\"tab1\" Text=\"First\">"
                        L"<Button Id=\"Go\" Left=\"4\" Top=\"4\" Width=\"80\" Height=\"24\" Text=\"Go\" OnClick=\"Go_OnClick\"/>"
                        L"</TabPage></Contents></Tab></Form>"
                        L"<Script><![CDATA[\n"
                        L"function Go_OnClick(obj, nX, nY) {\n"
                        L"  Tab0.tab1.Url = '" + slashed + L"';\n"
                        L"  trace('after ' + obj.Text);\n"
                        L"}\n"
                        L"]]></Script></Window>";
    Load(text.c_str());
    auto* tab = dynamic_cast<Qz_Container*>(Comp(&form, L"Tab0"));
    ASSERT_NE(tab, nullptr);
    auto* page = dynamic_cast<Qz_Container*>(Comp(tab, L"tab1"));
    ASSERT_NE(page, nullptr);
    Qz_Component* go = Comp(page, L"Go");
    ASSERT_NE(go, nullptr);
    HWND b = go->GetHandle();
    SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return Comp(page, L"EditN") != nullptr; }, 3000)) << Narrow(rec.log.empty() ? L"" : rec.log.back());
    EXPECT_EQ(Comp(page, L"Go"), nullptr);
    EXPECT_EQ(rec.log, std::vector<std::wstring>{L"trace:after Go"});
    EXPECT_EQ(global.errors, std::vector<UINT>{});
    DeleteFileW(next.c_str());
}

// A form cleared of its components (as the designer does before it builds
// the form again), on screen and hidden: it stays as shown or hidden as it
// was, its component windows are gone, and on screen the places they stood
// are drawn over with the form's background.
TEST_F(RuntimeForm, AClearedFormKeepsItsVisibilityAndIsDrawnOverWhereItsComponentsStood)
{
    const wchar_t* full = L"<Window><Form Id=\"Form1\" Width=\"420\" Height=\"260\">"
                          L"<Edit Id=\"Edit0\" Left=\"20\" Top=\"20\" Width=\"200\" Height=\"60\" Text=\"\"/>"
                          L"<Edit Id=\"Edit1\" Left=\"20\" Top=\"120\" Width=\"200\" Height=\"60\" Text=\"\"/>"
                          L"</Form></Window>";
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        Qz_WString cache;
        ASSERT_EQ(form.LoadFormText(full, cache), 0);
        HWND window = form.GetHandle();
        ASSERT_TRUE(window && GetWindow(window, GW_CHILD));
        ShowWindow(window, shown ? SW_SHOW : SW_HIDE);
        UpdateWindow(host.Get());
        vqtest::PumpFor(100);
        const unsigned background = PixelIn(window, 300, 100);
        const unsigned inside[] = {PixelIn(window, 120, 50), PixelIn(window, 120, 150)};
        if (shown) {
            ASSERT_NE(inside[0], background);
            ASSERT_NE(inside[1], background);
        }

        form.Clear();
        EXPECT_EQ(form.GetWrapperList()->Count(), 0);
        EXPECT_EQ(IsWindowVisible(window) != 0, shown);
        EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr);
        vqtest::PumpFor(100);
        if (shown) {
            EXPECT_EQ(PixelIn(window, 120, 50), background);
            EXPECT_EQ(PixelIn(window, 120, 150), background);
        }
    }
    ShowWindow(form.GetHandle(), SW_SHOW);
}

namespace {
// The texts a window draws, in order: its paint into a metafile, whose
// text records are read back.
std::vector<std::wstring> DrawnTexts(HWND w)
{
    HDC ref = GetDC(w);
    HDC emf = CreateEnhMetaFileW(ref, nullptr, nullptr, nullptr);
    ReleaseDC(w, ref);
    SendMessageW(w, WM_PRINTCLIENT, (WPARAM)emf, PRF_CLIENT);
    HENHMETAFILE meta = CloseEnhMetaFile(emf);
    std::vector<std::wstring> texts;
    EnumEnhMetaFile(
        nullptr, meta,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM lp) -> int {
            if (r->iType == EMR_EXTTEXTOUTW) {
                const EMREXTTEXTOUTW* t = (const EMREXTTEXTOUTW*)r;
                const wchar_t* s = (const wchar_t*)((const BYTE*)r + t->emrtext.offString);
                if (t->emrtext.nChars) ((std::vector<std::wstring>*)lp)->emplace_back(s, t->emrtext.nChars);
            }
            return 1;
        },
        &texts, nullptr);
    DeleteEnhMetaFile(meta);
    return texts;
}

std::wstring Joined(const std::vector<std::wstring>& texts)
{
    std::wstring s;
    for (const std::wstring& t : texts) s += (s.empty() ? L"" : L"|") + t;
    return s;
}
}  // namespace

// The Korean fixture project (EUC-KR files, CRLF, the encoding declared in
// the prolog and the groups' CodePage): its form loaded by URL as the run
// time loads it shows its Korean texts as written (statics, buttons, the
// text its script writes, the grid's heads and values), and so does the
// same form without its prolog, read in its group's CodePage, and a form
// whose script is a file of its own in that code page; the grid computes
// its summary expressions; the Edit bound to the dataset shows its first
// row when the form opens; a change of the bound dataset by script (new
// Contents too) redraws the grid and the bound Edit with the new data; a handler that fails is
// reported with its message, source and line, and stops there.
TEST(RuntimeKoreanForm, ReadsTheDeclaredEncodingAndBoundComponentsFollowTheirData)
{
    GetPlatformGlobalMng()->Init(TestFolder(L"").c_str());
    std::wstring start = TestFolder(L"tests\\fixture\\korean\\start.xml");
    Qz_PlatformGlobal global(start.c_str());
    Qz_XmlDOM doc;
    Qz_Buffer bytes;
    ASSERT_GT(Qz_File::ReadFile(start.c_str(), bytes), 0);
    ASSERT_TRUE(doc.LoadXML(bytes));
    Qz_DOMElement* root = doc.GetRootList().FindTagRecurs(L"ConnectGroup");
    ASSERT_NE(root, nullptr);
    global.SetAppGroups(root->GetChildElement(L"AppGroups"));

    HostWindow host(640, 420, L"Korean form");
    Recorder rec;
    Qz_MainForm form;
    form.Init(&global, nullptr);
    form.SetDesign(0);
    form.SetEventHandler(&rec);
    RECT r = {0, 0, 620, 400};
    ASSERT_EQ(form.Create(host.Get(), r, 100, 0), 0);
    ShowWindow(host.Get(), SW_SHOW);
    ASSERT_EQ(form.SetURL(&rec, L"Main::main", L""), 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !rec.log.empty(); }, 5000));
    ASSERT_EQ(rec.log, std::vector<std::wstring>{L"loaded:OrvanForm,main"});
    rec.log.clear();

    auto text = [&](const wchar_t* id) {
        Qz_ComponentWrapper* w = form.FindComponent(id);
        wchar_t buf[256] = {};
        if (w && w->GetComponent()) GetWindowTextW(w->GetComponent()->GetHandle(), buf, 256);
        return std::wstring(buf);
    };
    EXPECT_EQ(text(L"stTitle"), L"고객 주문");
    EXPECT_EQ(text(L"btnAdd"), L"행 추가");
    EXPECT_EQ(text(L"edCount"), L"2건");  // written by the form's script
    EXPECT_EQ(text(L"edName"), L"김철수");  // bound to NAME: the first row is current
    Qz_ComponentWrapper* gw = form.FindComponent(L"grdOrder");
    ASSERT_TRUE(gw && gw->GetComponent());
    HWND grid = gw->GetComponent()->GetHandle();
    ASSERT_TRUE(IsWindow(grid));
    EXPECT_EQ(Joined(DrawnTexts(grid)), L"이름|수량|김철수|3|이영희|5|합계 2건|8");

    // Each change of the bound dataset by script leaves the grid to be
    // drawn again and the Edit bound to NAME at the new row's value.
    struct Step {
        const wchar_t* script;
        const wchar_t* drawn;
        const wchar_t* boundEdit;
    } steps[] = {
        {L"btnAdd_OnClick", L"이름|수량|김철수|3|이영희|5|박민수|4|합계 3건|12", L"박민수"},
        {L"dsOrder.SetColumn(0, 'QTY', 10);", L"이름|수량|김철수|10|이영희|5|박민수|4|합계 3건|19", L"박민수"},
        {L"dsOrder.SetRowPos(1);", L"이름|수량|김철수|10|이영희|5|박민수|4|합계 3건|19", L"이영희"},
        {L"var c = dsOrder.Contents; dsOrder.Contents = ''; dsOrder.Contents = c;", L"이름|수량|김철수|10|이영희|5|박민수|4|합계 3건|19",
         L"김철수"},  // new contents start at the first row
        {L"dsOrder.DeleteRow(0);", L"이름|수량|이영희|5|박민수|4|합계 2건|9", L"이영희"},  // the row stays current
    };
    for (const Step& s : steps) {
        RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ASSERT_FALSE(GetUpdateRect(grid, nullptr, FALSE));
        if (wcsncmp(s.script, L"btn", 3) == 0) {  // the button's handler
            Qz_Variant r;
            ASSERT_EQ(form.GetInterpreter()->Call(s.script, nullptr, &r), 0);
        } else {
            Qz_Interpreter once;
            once.SetContext(QzContainerContext(&form));
            ASSERT_EQ(once.Load(s.script, L"step"), 0);
            ASSERT_EQ(once.Run(), 0) << Narrow(std::wstring(once.GetErrorText()));
        }
        EXPECT_TRUE(GetUpdateRect(grid, nullptr, FALSE)) << "the grid is not drawn again after " << Narrow(s.script);
        EXPECT_EQ(Joined(DrawnTexts(grid)), s.drawn) << Narrow(s.script);
        EXPECT_EQ(text(L"edName"), s.boundEdit) << Narrow(s.script);
    }
    RedrawWindow(host.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(300);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.Get(), ShotPath(L"runtime_form_korean.png")));

    // The same form without its prolog is read in its group's CodePage.
    {
        const std::wstring main = TestFolder(L"tests\\fixture\\korean\\forms\\main.xml");
        const std::wstring bare = TestFolder(L"tests\\fixture\\korean\\forms\\bare.xml");
        Qz_Buffer all;
        ASSERT_GT(Qz_File::ReadFile(main.c_str(), all), 0);
        std::string bytes(all.GetData(), (size_t)all.GetLength());
        ASSERT_EQ(bytes.rfind("<?xml", 0), 0u);
        bytes.erase(0, bytes.find("<Window>"));
        {
            std::ofstream f(Narrow(bare), std::ios::binary);
            f << bytes;
        }
        Qz_MainForm other;
        Recorder otherRec;
        other.Init(&global, nullptr);
        other.SetDesign(0);
        other.SetEventHandler(&otherRec);
        ASSERT_EQ(other.Create(host.Get(), r, 101, 0), 0);
        ASSERT_EQ(other.SetURL(&otherRec, L"Main::bare", L""), 0);
        ASSERT_TRUE(vqtest::PumpUntil([&] { return !otherRec.log.empty(); }, 5000));
        DeleteFileW(bare.c_str());
        ASSERT_EQ(otherRec.log, std::vector<std::wstring>{L"loaded:OrvanForm,main"});
        Qz_ComponentWrapper* w = other.FindComponent(L"stTitle");
        wchar_t buf[64] = {};
        if (w && w->GetComponent()) GetWindowTextW(w->GetComponent()->GetHandle(), buf, 64);
        EXPECT_EQ(std::wstring(buf), L"고객 주문");
        other.Destroy();
    }

    // A form whose script is a file of its own: read in the group's CodePage.
    {
        auto euckr = [](const std::wstring& w) {
            int n = WideCharToMultiByte(949, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
            std::string b((size_t)n, '\0');
            WideCharToMultiByte(949, 0, w.c_str(), (int)w.size(), &b[0], n, nullptr, nullptr);
            return b;
        };
        const std::wstring formPath = TestFolder(L"tests\\fixture\\korean\\forms\\sep.xml");
        const std::wstring scripts = TestFolder(L"tests\\fixture\\korean\\scripts");
        const std::wstring scriptPath = scripts + L"\\sep.js";
        CreateDirectoryW(scripts.c_str(), nullptr);
        {
            std::ofstream f(Narrow(formPath), std::ios::binary);
            f << euckr(L"<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<Window tml=\"sep.js\">\r\n"
                       L"\t<Form Id=\"sep\" Title=\"따로\"><Edit Id=\"edSep\" Left=\"4\" Top=\"4\" Width=\"200\" "
                       L"Height=\"22\"/></Form>\r\n</Window>\r\n");
            std::ofstream js(Narrow(scriptPath), std::ios::binary);
            js << euckr(L"// 따로 둔 스크립트\r\nedSep.Text = \"따로 둔 스크립트\";\r\n");
        }
        Qz_MainForm other;
        Recorder otherRec;
        other.Init(&global, nullptr);
        other.SetDesign(0);
        other.SetEventHandler(&otherRec);
        ASSERT_EQ(other.Create(host.Get(), r, 102, 0), 0);
        ASSERT_EQ(other.SetURL(&otherRec, L"Main::sep", L""), 0);
        ASSERT_TRUE(vqtest::PumpUntil([&] { return !otherRec.log.empty(); }, 5000));
        DeleteFileW(formPath.c_str());
        DeleteFileW(scriptPath.c_str());
        RemoveDirectoryW(scripts.c_str());
        ASSERT_EQ(otherRec.log, std::vector<std::wstring>{L"loaded:OrvanForm,sep"});
        Qz_ComponentWrapper* w = other.FindComponent(L"edSep");
        wchar_t buf[64] = {};
        if (w && w->GetComponent()) GetWindowTextW(w->GetComponent()->GetHandle(), buf, 64);
        EXPECT_EQ(std::wstring(buf), L"따로 둔 스크립트");
        other.Destroy();
    }

    // The script's Korean message, and a handler that fails half-way.
    Qz_Variant answer;
    form.GetInterpreter()->Call(L"btnHello_OnClick", nullptr, &answer);
    Qz_VariantList none;
    EXPECT_LT(form.RunComponentEvent(nullptr, Qz_WString(L"btnFail_OnClick"), none, &answer), 0);
    ASSERT_EQ(rec.log.size(), 3u);
    EXPECT_EQ(rec.log[0], L"alert:안녕하세요, 이영희님");
    EXPECT_EQ(rec.log[1], L"trace:오류 전");
    std::wstring error = rec.log[2];
    EXPECT_NE(error.find(L"main.xml("), std::wstring::npos) << Narrow(error);
    EXPECT_NE(error.find(L"noSuchName"), std::wstring::npos) << Narrow(error);
}

// A transaction that waits on a server for longer than the script's time
// limit, within the protocol's own time-out, is not the script running: the
// handler goes on after the failure instead of being stopped for its time.
TEST_F(RuntimeForm, ATransactionsWaitIsNotCountedAgainstTheScriptsTimeLimit)
{
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    SOCKET silent = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int n = sizeof a;
    ASSERT_TRUE(silent != INVALID_SOCKET && bind(silent, (sockaddr*)&a, sizeof a) == 0 && listen(silent, 4) == 0 &&
                getsockname(silent, (sockaddr*)&a, &n) == 0);
    const std::wstring groups = L"<AppGroups><DataGroup Prefix=\"Dead\" Baseurl=\"http://127.0.0.1:" +
                                std::to_wstring(ntohs(a.sin_port)) + L"/vq/\" Ext=\"\"/></AppGroups>";
    Qz_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML((L"<ConnectGroup>" + groups +
                             L"<Protocols><Protocol Id=\"http\" Name=\"QzHttpAdp\" Timeout=\"2\" Retry=\"0\"/>"
                             L"</Protocols></ConnectGroup>").c_str()));
    Qz_DOMElement* cg = doc.GetRootList().FindTagRecurs(L"ConnectGroup");
    ASSERT_NE(cg, nullptr);
    global.SetAppGroups(cg->GetChildElement(L"AppGroups"));
    global.GetProtocolAdpWrapMng()->Load(cg->GetChildElement(L"Protocols"), vqtest::FolderAboveTestProgram().c_str(),
                                         &global);
    ASSERT_EQ(global.GetProtocolAdpWrapMng()->Count(), 1);
    Load(L"<Window><Form Id=\"Form1\" Width=\"200\" Height=\"100\"/><Script><![CDATA[\n"
         L"function Ask() {\n"
         L"  var rc = Transaction(\"Dead::list\", \"\", \"\", \"\", \"\");\n"
         L"  trace(\"went on \" + rc);\n"
         L"}\n]]></Script></Window>");
    Qz_MainForm::SetScriptTimeLimit(500);
    Qz_VariantList args;
    Qz_Variant r;
    int rc = form.RunComponentEvent(nullptr, Qz_WString(L"Ask"), args, &r);
    Qz_MainForm::SetScriptTimeLimit(0);
    global.GetProtocolAdpWrapMng()->Clear();
    closesocket(silent);
    WSACleanup();
    EXPECT_EQ(rc, 0);
    std::wstring all;
    for (const std::wstring& line : rec.log) all += line + L"\n";
    EXPECT_NE(all.find(L"trace:went on -"), std::wstring::npos) << Narrow(all);
    EXPECT_EQ(all.find(L"time limit"), std::wstring::npos) << Narrow(all);
    // The failure says what failed, not that the platform could not start.
    EXPECT_NE(all.find(L"QzHttpAdp: The request to http://127.0.0.1:"), std::wstring::npos) << Narrow(all);
    EXPECT_EQ(all.find(L"cannot be started"), std::wstring::npos) << Narrow(all);
}
