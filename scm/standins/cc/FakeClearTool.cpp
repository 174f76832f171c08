// The ClearCase programs' stand-in, copied as cleartool.exe, cleardlg.exe,
// clearhistory.exe, clearvtree.exe and clearexplorer.exe. Each copy appends
// its arguments to "<name>.log" in QZ_STANDIN_DIR, one line a call, each
// argument in brackets (line breaks as \r and \n). cleartool and cleardlg
// then change the fake VOB as the command says (FakeVob.h) and end with 0,
// or write the error to standard error and end with 1; the others only
// record.
//
// cleartool: checkout [-reserved|-unreserved] [-c text|-nc] path; checkin
// [-ptime] [-rm] [-c text|-comment text|-nc] path; uncheckout [-keep|-rm]
// path; mkelem [-nc] [-mkpath] path; rmname path; rmelem [-nco] [-force]
// path; update -g path and diff -graphical -pre path (recorded, the path must
// be an element). cleardlg: /checkout, /checkin, /uncheckout (/keep or
// /remove) and /addtosrc (every path becomes an element, its folder checked
// in again) with /comment text, /reserved, /unreserved and /ptime.
#include "FakeDispatch.h"
#include "FakeVob.h"
#include "StandinProgram.h"

#include <shellapi.h>

#include <cstdio>

namespace {

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\r') out += L"\\r";
    else if (c == L'\n') out += L"\\n";
    else out += c;
  }
  return out;
}

struct Command {
  std::wstring verb;
  std::vector<std::wstring> flags;  // switches, lower case
  std::vector<std::wstring> paths;  // what is neither a switch nor a switch's value
  bool Has(const wchar_t* flag) const {
    for (const std::wstring& f : flags)
      if (f == flag) return true;
    return false;
  }
};

Command Parse(const std::vector<std::wstring>& args, wchar_t switchChar) {
  Command c;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    if (!a.empty() && a[0] == switchChar) {
      std::wstring flag = a;
      for (wchar_t& ch : flag) ch = (wchar_t)towlower(ch);
      // Switches with a value: the comment.
      if (flag == L"-c" || flag == L"-comment" || flag == L"/comment") ++i;
      if (c.verb.empty() && switchChar == L'/') c.verb = flag.substr(1);
      else c.flags.push_back(flag);
    } else if (c.verb.empty()) {
      c.verb = a;
    } else {
      c.paths.push_back(a);
    }
  }
  return c;
}

std::wstring AddToSource(const std::wstring& path) {
  std::wstring made = fakecc::MakeElement(path, false);
  if (!made.empty()) return made;
  std::wstring in = fakecc::CheckIn(path);
  if (!in.empty()) return in;
  return fakecc::CheckIn(fakecc::FolderOf(path));
}

std::wstring NeedElement(const std::wstring& path) {
  if (fakecc::ViewOf(path).empty()) return L"Unable to access \"" + path + L"\": not in a view.";
  return fakecc::Read(path).exists ? L"" : L"\"" + path + L"\" is not a ClearCase element.";
}

std::wstring Run(const std::wstring& tool, const Command& c) {
  if (c.paths.empty() && !(tool == L"cleardlg" && c.verb == L"addtosrc")) return L"no path given";
  std::wstring path = c.paths.empty() ? L"" : c.paths.back();
  if (tool == L"cleartool") {
    if (c.verb == L"checkout") return fakecc::CheckOut(path, !c.Has(L"-unreserved"));
    if (c.verb == L"checkin") return fakecc::CheckIn(path);
    if (c.verb == L"uncheckout") return fakecc::UnCheckOut(path, !c.Has(L"-rm"));
    if (c.verb == L"mkelem") return fakecc::MakeElement(path, c.Has(L"-mkpath"));
    if (c.verb == L"rmname") return fakecc::RemoveName(path);
    if (c.verb == L"rmelem") return fakecc::RemoveElement(path);
    if (c.verb == L"update" || c.verb == L"diff") return NeedElement(path);
    return L"unknown command " + c.verb;
  }
  if (c.verb == L"checkout") return fakecc::CheckOut(path, !c.Has(L"/unreserved"));
  if (c.verb == L"checkin") return fakecc::CheckIn(path);
  if (c.verb == L"uncheckout") return fakecc::UnCheckOut(path, c.Has(L"/keep"));
  if (c.verb == L"addtosrc") {
    for (const std::wstring& p : c.paths) {
      std::wstring failure = AddToSource(p);
      if (!failure.empty()) return failure;
    }
    return std::wstring();
  }
  return L"unknown command " + c.verb;
}

}  // namespace

int wmain() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  std::wstring line;
  for (int i = 1; argv && i < count; ++i) {
    args.push_back(argv[i]);
    line += (i > 1 ? L" [" : L"[") + Escaped(argv[i]) + L"]";
  }
  std::wstring tool = StandinToolName();
  fakeauto::LogLine((tool + L".log").c_str(), line);
  if (tool != L"cleartool" && tool != L"cleardlg") return 0;
  std::wstring failure = Run(tool, Parse(args, tool == L"cleartool" ? L'-' : L'/'));
  if (failure.empty()) return 0;
  fwprintf(stderr, L"%ls: Error: %ls\n", tool.c_str(), failure.c_str());
  return 1;
}
