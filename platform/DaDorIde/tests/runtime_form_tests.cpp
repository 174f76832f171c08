// Forms at run time with their script: a click on a button runs its OnClick
// handler, which changes an edit's text on screen; a tab change that the
// OnChanging handler refuses (-1) keeps the page; container functions and
// built-in functions reach the form's event handler; a form loaded by URL
// runs its script and its OnLoad handler and is announced, never while a
// handler of the form it replaces still runs.
#include "model_test_support.h"

#include <VqTestSupport.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <qz/QzInterp.h>
#include <qz/QzPlatformEventHandler.h>
#include <qz/QzFile.h>
#include <qz/QzProject.h>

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
