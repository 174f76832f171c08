// QzDebuggee320U: runs a form's or a script file's script under the script
// interpreter, for a debug run of the designer. With "-D" it is debugged
// through the debug context (breakpoints, steps, calls, variables and
// watches); trace lines go to the link's output. The run ends when the
// script ends: its top level runs, then the form's OnLoad handler when the
// form binds one.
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

#include <string>

#include <qz/QzDebugContext.h>
#include <qz/QzInterp.h>

#include "QzDebuggeeSources.h"

namespace {

// Includes beside the including script; the output to the link.
class DebuggeeHost : public Qz_ScriptHost {
 public:
  int LoadInclude(const wchar_t* name, const wchar_t* fromSource, Qz_WString& source, Qz_WString& text,
                  Qz_WString& err) override
  {
      std::wstring n(name), from(fromSource);
      if (n.find(L"::") != std::wstring::npos) {
          err = L"group names are read by the run time, not by the debuggee";
          return -1;
      }
      std::wstring path = n.size() > 1 && (n[1] == L':' || n[0] == L'\\') ? n : from.substr(0, from.find_last_of(L"\\/") + 1) + n;
      DebuggeeScript s;
      if (!LoadScript(path, s)) {
          err = L"the file cannot be read";
          return -1;
      }
      source = s.source.c_str();
      text = s.text.c_str();
      return 0;
  }
  void Alert(const wchar_t* text) override { Output(std::wstring(L"alert: ") + text); }
  int Confirm(const wchar_t* text) override
  {
      Output(std::wstring(L"confirm: ") + text);
      return 1;
  }
  void Trace(const wchar_t* text) override { Output(text); }
  int SetTimer(int, int) override { return 0; }
  int KillTimer(int) override { return 0; }
  int OnIdle() override { return 1; }
  void OnStatement(Qz_Interpreter* interp, const wchar_t* source, int line) override
  {
      if (Qz_DebugContext* c = Qz_DebugContext::GetDebugContext()) c->OnStatement(interp, source, line);
  }
  static void Output(const std::wstring& text)
  {
      if (Qz_DebugContext* c = Qz_DebugContext::GetDebugContext()) c->SendMessageStr(text.c_str());
  }
};

// The form's OnLoad binding ("Form1_OnLoad") in the form file, if any.
std::wstring OnLoadHandler(const std::wstring& source)
{
    std::wstring xml;
    if (!ReadTextFile(source, xml)) return L"";
    size_t form = xml.find(L"<Form");
    size_t end = form == std::wstring::npos ? form : xml.find(L'>', form);
    if (end == std::wstring::npos) return L"";
    std::wstring tag = xml.substr(form, end - form);
    size_t at = tag.find(L" OnLoad=\"");
    if (at == std::wstring::npos) return L"";
    size_t start = at + 9, close = tag.find(L'"', start);
    return close == std::wstring::npos ? L"" : tag.substr(start, close - start);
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

    DebuggeeHost host;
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
    std::wstring onLoad = rc ? L"" : OnLoadHandler(loaded.source);
    if (!rc && !onLoad.empty() && interp.HasFunction(onLoad.c_str())) rc = interp.Call(onLoad.c_str(), nullptr, nullptr);
    if (rc) {
        wchar_t line[32];
        swprintf(line, 32, L"(%d): ", interp.GetErrorLine());
        DebuggeeHost::Output(std::wstring(interp.GetErrorSource().GetString()) + line + interp.GetErrorText().GetString());
    }
    if (ctx) ctx->EndProgram();
    return rc ? 1 : 0;
}
