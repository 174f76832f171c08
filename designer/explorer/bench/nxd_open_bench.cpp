// Opening generated projects of 10, 100 and 1,000 forms in the designer, as
// a whole process: start, File > Open Project, the project's explorer
// filled (the caption names the project only once the trees are filled),
// next to a baseline of the same run: parsing the same form files with the
// class library's XML reader.
//   nxd_open_bench.exe [rounds [kind [forms]]]
// rounds: default 3, the best round of each (more rounds run until a size's
// rounds span kSpreadSeconds, BenchRounds); kind: only the rows whose name
// holds this text (e.g. "8 KB"); forms: only projects of this many forms.
// Each size runs with the designer's default options (forms listed and read
// when first opened) and with "showforminfo" on (every form read and its
// items filled when the project opens), the latter also with forms of about
// 8 KB each (more components, a larger dataset and script).
// With VQ_BENCH_PROFILE naming a file, the designer's main thread is sampled
// during each start and each open (benchmarks/BenchSampler.h).
#include <windows.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchClock.h"
#include "BenchSampler.h"
#include "BenchWindows.h"
#include "NxdOptions.h"

namespace fs = std::filesystem;

namespace {

// A whole process of 1,000 forms takes some seconds, so its rounds are
// spread over more than the other benchmarks' rounds.
constexpr double kSpreadSeconds = 15.0;

void WriteText(const fs::path& path, const std::string& text) {
  Qz_File::WriteFile(path.wstring().c_str(), Qz_Buffer(text.data(), (int)text.size()));
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}

// The extra components, dataset rows and functions that make a form of
// the fixture's kind about 8 KB long.
std::string LargeFormParts(const char* id, std::string* rows, std::string* functions) {
  std::string components;
  for (int k = 1; k <= 44; ++k) {
    char c[400];
    std::snprintf(c, sizeof c,
                  "<%s Id=\"Comp%d\" Left=\"%d\" Top=\"%d\" Width=\"120\" Height=\"22\" Text=\"Item %d\" "
                  "TabOrder=\"%d\"%s/>",
                  k % 3 == 0 ? "Button" : k % 3 == 1 ? "Edit" : "Static", k, 220 + (k % 4) * 130, 8 + (k / 4) * 30, k, k,
                  k % 3 == 0 ? " OnClick=\"Comp_OnClick\"" : "");
    components += c;
  }
  for (int r = 2; r <= 12; ++r) *rows += "<record><ID>" + std::to_string(r) + "</ID><NAME>row " + std::to_string(r) +
                                         "</NAME></record>";
  for (int f = 0; f < 16; ++f)
    *functions += std::string("function ") + id + "_calc" + std::to_string(f) +
                  "(nRow)\r\n{\r\n\tvar total = ds1.GetColumn(nRow, \"ID\") * " + std::to_string(f) +
                  ";\r\n\treturn total;\r\n}\r\n";
  *functions += "function Comp_OnClick(obj) { return obj.Text; }\r\n";
  return components;
}

// A form of the fixture's kind: datasets, components, a script; large:
// about 8 KB.
std::string FormText(int i, bool large) {
  char id[32];
  std::snprintf(id, sizeof id, "form%04d", i);
  std::string rows, functions, components = large ? LargeFormParts(id, &rows, &functions) : std::string();
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Window><Form Id=\"") + id +
         "\" Title=\"Form " + id + "\" Width=\"640\" Height=\"400\"><Datasets><Dataset Id=\"ds1\"><Contents>"
         "<colinfo id=\"ID\" size=\"10\" type=\"INT\"/><colinfo id=\"NAME\" size=\"40\" type=\"STRING\"/>"
         "<record><ID>1</ID><NAME>a</NAME></record>" + rows + "</Contents></Dataset></Datasets>"
         "<Button Id=\"Button0\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"24\" Text=\"OK\"/>"
         "<Edit Id=\"Edit0\" Left=\"8\" Top=\"40\" Width=\"100\" Height=\"22\" BindDataset=\"ds1\"/>"
         "<Div Id=\"Div0\" Left=\"8\" Top=\"70\" Width=\"200\" Height=\"100\"><Contents>"
         "<Static Id=\"Static0\" Left=\"4\" Top=\"4\" Width=\"80\" Height=\"16\" Text=\"x\"/></Contents></Div>" +
         components + "</Form><Script><![CDATA[function Button0_OnClick(obj) { return 1; }\r\nfunction " + id +
         "_OnLoad(obj) { }\r\n" + functions + "]]></Script></Window>\r\n";
}

// A program folder with the designer, its options and a project list
// naming one generated project of count forms.
fs::path MakeFolder(const fs::path& programs, int count, bool readForms, bool large) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  fs::path folder = fs::path(temp) / (L"nxd_open_bench_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                                      std::to_wstring(count) + (readForms ? L"_read" : L"_list") + (large ? L"_8k" : L""));
  fs::remove_all(folder);
  fs::create_directories(folder / L"Bench" / L"forms");
  fs::copy_file(programs / L"Nxd320U.exe", folder / L"Nxd320U.exe");
  fs::path project = folder / L"Bench";
  WriteText(project / L"start.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Bench\" CodePage=\"65001\">"
            "<AppGroups><AppGroup Prefix=\"Main\" Type=\"Form\" Ext=\"xml\" Version=\"1000\" CodePage=\"65001\">"
            "<Script Baseurl=\"forms/\" ScriptUrl=\"forms/\" Ext=\"js\"/></AppGroup></AppGroups></ConnectGroup>\r\n");
  for (int i = 0; i < count; ++i) {
    wchar_t name[32];
    swprintf(name, 32, L"form%04d.xml", i);
    WriteText(project / L"forms" / name, FormText(i, large));
  }
  WriteText(folder / L"Nxd_Project_new.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Bench\"><device name=\"PC\" "
            "cimain=\"" + Narrow((project / L"start.xml").wstring()) + "\"/></project></projectlist>\r\n");
  NxdOptionsPlace place;
  place.programFolder = folder.wstring();
  NxdOptions options = NxdOptions::Presets(place);
  const char* builtIn = NxdBuiltInOptions();
  ReadOptionsXml(builtIn, (int)strlen(builtIn), place, options, nullptr);
  options.showforminfo = readForms ? 1 : 0;
  WriteText(folder / L"nxd_options.xml", WriteOptionsXml(options));
  return folder;
}

struct Round {
  double start = -1, open = -1;  // start to idle; Open Project's OK to the filled explorer
};

Round RunOnce(const fs::path& folder, const char* title) {
  Round r;
  std::wstring exe = (folder / L"Nxd320U.exe").wstring(), cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  double t0 = Now();
  if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.wstring().c_str(), &si, &pi))
    return r;
  BenchSampler starting;  // the start is sampled apart from the open
  if (title) starting.Start(pi.hProcess, pi.hThread);
  HWND frame = nullptr, dialog = nullptr;
  while (Now() - t0 < 60 && !(frame = WindowOf(pi.dwProcessId, L"Nxd320 Unicode"))) ::Sleep(2);
  if (frame && ::WaitForInputIdle(pi.hProcess, 30000) == 0) {
    r.start = Now() - t0;
    if (title) starting.Stop((std::string(title) + ", start to idle").c_str());
    ::PostMessageW(frame, WM_COMMAND, 32029, 0);  // File > Open Project
    double t1 = Now();
    while (Now() - t1 < 30 && !(dialog = WindowOf(pi.dwProcessId, L"Open Project"))) ::Sleep(1);
    if (dialog) {
      BenchSampler sampler;
      if (title) sampler.Start(pi.hProcess, pi.hThread);
      double t2 = Now();
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      while (Now() - t2 < 120 && !WindowOf(pi.dwProcessId, L"Bench - ")) ::Sleep(1);
      if (WindowOf(pi.dwProcessId, L"Bench - ")) r.open = Now() - t2;
      sampler.Stop(title);
    }
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    ::WaitForSingleObject(pi.hProcess, 30000);
  }
  // A designer that did not end is ended, and waited for: while it runs, its
  // folder cannot be removed.
  if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(pi.hProcess, 1);
    ::WaitForSingleObject(pi.hProcess, 30000);
  }
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return r;
}

// The baseline: every form file of the project read and parsed.
double ParseForms(const fs::path& folder) {
  double t0 = Now();
  int parsed = 0;
  for (const auto& entry : fs::directory_iterator(folder / L"Bench" / L"forms")) {
    Qz_Buffer bytes;
    Qz_File::ReadFile(entry.path().wstring().c_str(), bytes);
    Qz_XmlDOM doc;
    parsed += doc.LoadXML(bytes) ? 1 : 0;
  }
  double t = Now() - t0;
  return parsed ? t : -1;
}

// The generated folder removed, tried again for a while (the designer's
// process may still be letting go of its files); one left behind is named.
void RemoveFolder(const fs::path& folder) {
  std::error_code failed, probe;
  for (int attempt = 0; attempt < 50; ++attempt, ::Sleep(100)) {
    fs::remove_all(folder, failed);
    if (!fs::exists(folder, probe) && !probe) return;
  }
  std::fprintf(stderr, "%s is left behind: %s\n", Narrow(folder.wstring()).c_str(), failed.message().c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int rounds = argc > 1 ? _wtoi(argv[1]) : 3;
  if (rounds < 1) rounds = 1;
  const std::string onlyKind = argc > 2 ? Narrow(argv[2]) : std::string();
  const int onlyCount = argc > 3 ? _wtoi(argv[3]) : 0;
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  fs::path programs = fs::path(self).parent_path();
  std::printf("best of %d+ rounds    forms  start to idle  open to filled  whole process  per form  parse forms (baseline)  open/parse\n",
              rounds);
  int failed = 0;
  struct Kind {
    bool readForms, large;
    const char* name;
  };
  for (const Kind& kind : {Kind{false, false, "default options"}, Kind{true, false, "showforminfo on"},
                           Kind{true, true, "showforminfo 8 KB"}}) {
    const bool readForms = kind.readForms;
    if (!onlyKind.empty() && std::string(kind.name).find(onlyKind) == std::string::npos) continue;
    for (int count : {10, 100, 1000}) {
      if (onlyCount && count != onlyCount) continue;
      fs::path folder = MakeFolder(programs, count, readForms, kind.large);
      char title[80];
      std::snprintf(title, sizeof title, "%s, %d forms", kind.name, count);
      RunOnce(folder, nullptr);  // first start: the start files, the system's caches
      BenchBest start, open, parse;
      for (BenchRounds round(rounds, kSpreadSeconds); round.Next();) {
        const int i = round.Index();
        Round r = RunOnce(folder, title);
        double p = ParseForms(folder);
        if (r.start < 0 || r.open < 0 || p < 0) {
          std::fprintf(stderr, "%d forms, round %d failed (start %.3f, open %.3f)\n", count, i + 1, r.start, r.open);
          ++failed;
          break;
        }
        start.Take(r.start), open.Take(r.open), parse.Take(p);
      }
      std::printf("%-18s %8d %11.3f s %13.3f s %12.3f s %6.2f ms %16.3f s %16.1f\n",
                  kind.name, count, start.t, open.t, start.t + open.t,
                  open.t * 1000 / count,
                  parse.t, open.t / parse.t);
      RemoveFolder(folder);
    }
  }
  std::printf("goal: 1,000 forms open within 3 s, the time per form flat\n");
  return failed ? 1 : 0;
}
