// QzDebuggee320U: runs a form's or a script file's script under the script
// interpreter, for a debug run of the designer. A form's embedded script
// runs in the form itself, built at run time in a hidden window from the
// form file (its components and datasets are there for the script); a
// separate script file runs on its own. With "-D" the run is debugged
// through the debug context (breakpoints, steps, calls, variables and
// watches); trace lines, alerts and errors go to the link's output. The run
// ends when the script ends: its top level runs, then (in a form) the
// form's OnLoad handler when the form binds one.
//
//   QzDebuggee320U.exe -D <event>:<window> <script>
//   QzDebuggee320U.exe -D <event>:<window> -k "name" -x "start.xml" -Wd W -Ht H
//   QzDebuggee320U.exe -D <event>:<window> -K "name" -X "start.xml" -I group::form.xml ...
// The second and third forms are the designer's command lines of a project
// run and of a form run (the form the Start XML starts, or the one "-I"
// names). Exit codes: 0 the script ran, 1 it failed, 2 no script, 4 the
// link could not be reached.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include <qz/QzDebugContext.h>
#include <qz/QzFile.h>
#include <qz/QzInterp.h>
#include <qz/QzPlatform.h>
#include <qz/QzPlatformEventHandler.h>
#include <qz/QzProject.h>
#include <qz/QzScriptHost.h>

#include "QzDebuggeeSources.h"

namespace {

// The run time's script host (includes, time budget, input and errors as
// every run time has them); the output goes to the link.
class DebuggeeHost : public Qz_PlatformScriptHost {
 public:
  explicit DebuggeeHost(Qz_PlatformGlobal* global) : Qz_PlatformScriptHost(global) {}
  void Alert(const wchar_t* text) override { Output(std::wstring(L"alert: ") + text); }
  int Confirm(const wchar_t* text) override
  {
      Output(std::wstring(L"confirm: ") + text);
      return 1;
  }
  void Trace(const wchar_t* text) override { Output(text); }
  static void Output(const std::wstring& text)
  {
      if (Qz_DebugContext* c = Qz_DebugContext::GetDebugContext()) c->SendMessageStr(text.c_str());
  }

 protected:
  void OnDebugStatement(Qz_Interpreter* interp, const wchar_t* source, int line) override
  {
      if (Qz_DebugContext* c = Qz_DebugContext::GetDebugContext()) c->OnStatement(interp, source, line);
  }
};

// The project of a Start XML: its groups and its component registry.
void ReadProject(Qz_PlatformGlobal& global, const std::wstring& startXml)
{
    Qz_Buffer bytes;
    Qz_XmlDOM doc;
    if (Qz_File::ReadFile(startXml.c_str(), bytes) <= 0 || !doc.LoadXML(bytes)) return;
    Qz_DOMElement* root = doc.GetRootList().FindTagRecurs(L"ConnectGroup");
    if (!root) return;
    global.SetAppGroups(root->GetChildElement(L"AppGroups"));
    global.SetContainer(root->GetChildElement(L"Container"));
    global.SetActiveX(root->GetChildElement(L"ActiveX"));
}

// What the form's script asks of its host, as output lines of the link.
class DebuggeeEvents : public Qz_PlatformEventHandler {
 public:
  void OnAddLog(const Qz_WString& text, int) override { DebuggeeHost::Output(text.GetString()); }
  void OnAlert(const Qz_WString& text) override { DebuggeeHost::Output(std::wstring(L"alert: ") + text.GetString()); }
  void OnConfirm(const Qz_WString& text, Qz_Variant* result) override
  {
      DebuggeeHost::Output(std::wstring(L"confirm: ") + text.GetString());
      if (result) result->SetInt(1);
  }
  void OnError(int, const Qz_WString& text) override { DebuggeeHost::Output(text.GetString()); }
};

bool EndsWithNoCase(const std::wstring& s, const wchar_t* tail)
{
    size_t n = wcslen(tail);
    return s.size() >= n && _wcsicmp(s.c_str() + s.size() - n, tail) == 0;
}

// The code page a form of the project is read in when it declares none:
// that of the group the form URL ("group::file") names, else the project's.
UINT FormCodePageOf(Qz_PlatformGlobal* global, const std::wstring& formUrl)
{
    Qz_WString group, file;
    Qz_AppGroup* g = global && Qz_AppGroup::SeperateAppGroupID(formUrl.c_str(), group, file)
                         ? global->GetAppGroup(group)
                         : nullptr;
    return Qz_MainForm::FormCodePage(global, g);
}

// The form file's script in the form itself, the file read in the encoding
// it declares (else in cp) as every run time reads it; answers 0 when it ran.
int RunInForm(const DebuggeeScript& loaded, Qz_PlatformGlobal* global, UINT cp)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe);
    folder.resize(folder.find_last_of(L'\\'));
    GetPlatformGlobalMng()->Init(folder.c_str());
    HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    Qz_Buffer bytes;
    if (!host || Qz_File::ReadFile(loaded.source.c_str(), bytes) < 0) return 2;
    DebuggeeEvents events;
    int rc;
    {
        Qz_MainForm form;
        form.Init(global, nullptr);
        form.SetDesign(0);
        form.SetEventHandler(&events);
        RECT r = {0, 0, 800, 600};
        rc = form.Create(host, r, 100, 0);
        form.SetSourcePath(loaded.source.c_str());
        Qz_WString cache;
        if (!rc) rc = form.LoadFormBytes(bytes, cp, cache);
        if (!rc) rc = form.InitScriptService();  // reports its own failure
        if (!rc) {
            rc = form.FireEvent(QZ_EV_FORM_ONLOAD, nullptr, nullptr);
            if (rc > 0) rc = 0;  // no handler bound
        }
        Qz_MainForm::SetStatementListener(nullptr);
    }
    DestroyWindow(host);
    return rc ? 1 : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring debugValue, script, startXml, formUrl;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"-D" && i + 1 < argc) debugValue = argv[++i];
        else if ((a == L"-x" || a == L"-X") && i + 1 < argc) startXml = argv[++i];
        else if ((a == L"-I" || a == L"-i") && i + 1 < argc) formUrl = argv[++i];
        else if ((a == L"-k" || a == L"-K" || a == L"-Wd" || a == L"-Ht") && i + 1 < argc) ++i;
        else if (script.empty() && !a.empty() && a[0] != L'-') script = a;
    }
    LocalFree(argv);
    DebuggeeScript loaded;
    if (!startXml.empty()) {
        if (!(formUrl.empty() ? LoadStartScript(startXml, loaded) : LoadFormScript(startXml, formUrl, loaded))) return 2;
    } else if (script.empty() || !LoadScript(script, loaded)) {
        return 2;
    }

    std::wstring fullStart;
    std::unique_ptr<Qz_PlatformGlobal> project;
    if (!startXml.empty() && FullPath(startXml, fullStart)) {
        project.reset(new Qz_PlatformGlobal(fullStart.c_str()));
        ReadProject(*project, fullStart);
    }
    Qz_PlatformGlobal* global = project.get();
    if (global && EndsWithNoCase(loaded.source, L".js")) {
        // A project's script file without a mark that is not UTF-8 is in
        // its form's code page.
        Qz_WString text;
        if (QzReadScriptFile(loaded.source.c_str(), text, FormCodePageOf(global, formUrl))) loaded.text = text.GetString();
    }
    if (!EndsWithNoCase(loaded.source, L".js")) {
        Qz_DebugContext* ctx = nullptr;
        if (!debugValue.empty()) {
            if (!Qz_DebugContext::InitContext(debugValue.c_str())) return 4;
            ctx = Qz_DebugContext::GetDebugContext();
            std::wstring base = loaded.source.substr(loaded.source.find_last_of(L"\\/") + 1);
            ctx->SetAppName(base.substr(0, base.find_last_of(L'.')).c_str());
            Qz_MainForm::SetStatementListener(ctx);
        }
        int rc = RunInForm(loaded, global, FormCodePageOf(global, formUrl));
        if (ctx) ctx->EndProgram();
        return rc;
    }

    DebuggeeHost host(global);
    Qz_Interpreter interp;
    interp.SetHost(&host);
    int rc = interp.Load(loaded.text.c_str(), loaded.source.c_str());
    Qz_DebugContext* ctx = nullptr;
    if (!debugValue.empty()) {
        if (!Qz_DebugContext::InitContext(debugValue.c_str())) return 4;
        ctx = Qz_DebugContext::GetDebugContext();
        std::wstring base = loaded.source.substr(loaded.source.find_last_of(L"\\/") + 1);
        ctx->SetAppName(base.substr(0, base.find_last_of(L'.')).c_str());
        ctx->SetInterpreter(&interp);
        interp.SetStatementHook(1);
    }
    if (!rc) rc = interp.Run();
    if (rc) DebuggeeHost::Output(host.ErrorOf(interp, rc).Text().GetString());
    if (ctx) ctx->EndProgram();
    return rc ? 1 : 0;
}
