// Completion in a script window of 5 MB, in the designer's own main frame: a
// script file of about 5 MB is written into a copy of the fixture project,
// opened from the explorer into its script window, and List Members is asked
// after a "." (a global dataset's name before it) 100 times, the list shown
// each time; then List Members with a prefix 10 times while the pane holds
// changes (each request parses the whole text again). The baseline of each
// line is measured in the same run:
//   open         the plain read of the same file's bytes
//   dot_x100     100 fetches of the pane's whole text
//   prefix_x10   10 fetches of the pane's text and parses of it
//   nxd_completion_bench.exe [megabytes] [open]     (default 5)
// With "open" only the open and its baseline are measured (for comparing two
// builds run in turn). Prints "name: figure baseline ratio" lines (seconds).
// With VQ_BENCH_PROFILE
// naming a file, the open is sampled (benchmarks/BenchSampler.h).
#include <VqTestSupport.h>
#include <qz/QzProject.h>
#include <qz/QzScriptLib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchClock.h"
#include "BenchSampler.h"
#include "bench_frame.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdDocumentWindows.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdScriptDoc.h"
#include "NxdTreeView.h"

namespace {

namespace fs = std::filesystem;

const int kDotRequests = 100;
const int kPrefixRequests = 10;

using benchframe::Line;

int Fail(const char* what) {
  std::fprintf(stderr, "nxd_completion_bench: %s\n", what);
  return 1;
}

// Functions of twenty lines each until the text has the size; the last line
// ends with a global dataset's name and a ".".
std::string ScriptText(size_t bytes) {
  std::string text;
  text.reserve(bytes + 256);
  for (int f = 0; text.size() < bytes; ++f) {
    char head[128];
    std::snprintf(head, sizeof head, "function calc%d(nRow, strCol)\r\n{\r\n", f);
    text += head;
    for (int k = 0; k < 18; ++k) {
      char line[160];
      std::snprintf(line, sizeof line, "\tvar total%d = gdsCodes.GetColumn(nRow + %d, strCol) * %d; // step %d\r\n", k,
                    k, f, k);
      text += line;
    }
    text += "}\r\n";
  }
  text += "var last = gdsCodes.";
  return text;
}

HTREEITEM FindChild(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text) {
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemText(c).CompareNoCase(text) == 0) return c;
  return nullptr;
}

CScriptView* OpenScript(LPCWSTR group, LPCWSTR name, double* seconds) {
  CNxdTreeView* tree = g_pMainFrame->GetProjectBar().GetApplicationsTree();
  HTREEITEM g = FindChild(tree, TVI_ROOT, group);
  HTREEITEM node = g ? FindChild(tree, g, name) : nullptr;
  if (!node) return nullptr;
  tree->GetTreeCtrl().SelectItem(node);
  vqtest::PumpFor(50);
  BenchSampler sampler;
  sampler.StartHere();
  double t = Now();
  g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
  *seconds = Now() - t;
  sampler.Stop("open");
  vqtest::PumpFor(200);
  for (INxdDocFrame* f : g_pMainFrame->GetEditing().Windows().OpenFrames())
    if (auto* s = dynamic_cast<CScriptFrame*>(f)) return s->GetScriptView();
  return nullptr;
}

// Closes the script window (its changes not saved) and the project, and
// removes the project's copy.
int Close(CScriptView* view, CBarProject& projects, const fs::path& folder) {
  vqtest::MessageBoxAnswerer boxes(IDNO);
  if (CFrameWnd* frame = view->GetParentFrame()) {
    HWND hwnd = frame->m_hWnd;
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    vqtest::PumpUntil([&] { return !::IsWindow(hwnd); }, 5000);
  }
  projects.CloseProject();
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int megabytes = argc > 1 ? _wtoi(argv[1]) : 5;
  if (megabytes <= 0) megabytes = 5;
  const bool openOnly = argc > 2 && wcscmp(argv[2], L"open") == 0;
  const fs::path folder = benchframe::Start(L"nxd_completion_bench");
  if (folder.empty()) return 1;
  const fs::path startXml = folder / L"project" / L"start.xml";
  std::string start;
  {
    std::ifstream in(startXml, std::ios::binary);
    start.assign((std::istreambuf_iterator<char>(in)), {});
  }
  size_t at = start.find("</AppGroups>");
  if (at == std::string::npos) return Fail("the fixture's Start XML has no application groups");
  start.insert(at, "<AppGroup Prefix=\"Lib\" Title=\"Scripts\" Type=\"js\" Ext=\"js\" Version=\"1000\" "
                   "CodePage=\"65001\"><Script Baseurl=\"libs/\" ScriptUrl=\"libs/\" Ext=\"js\"/></AppGroup>");
  std::ofstream(startXml, std::ios::binary | std::ios::trunc) << start;
  fs::create_directories(folder / L"project" / L"libs");
  const fs::path scriptFile = folder / L"project" / L"libs" / L"big.js";
  const std::string text = ScriptText((size_t)megabytes * 1024 * 1024);
  std::ofstream(scriptFile, std::ios::binary) << text;

  ProjectRecord* record = benchframe::OpenProject(startXml, L"CompletionBench");
  if (!record) return Fail("the project did not open");
  CBarProject& projects = g_pMainFrame->GetProjectBar();

  // Baseline of the open: the file's bytes read.
  BenchBest read;
  for (int i = 0; i < 3; ++i) {
    double t = Now();
    std::ifstream in(scriptFile, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    read.Take(Now() - t);
    if (bytes.size() != text.size()) return Fail("the script file was not read back whole");
  }

  double open = 0;
  CScriptView* view = OpenScript(L"Lib", L"big.js", &open);
  if (!view) return Fail("the script window did not open");
  CSciTE& pane = view->GetScriptPane();
  if (pane.GetLength() != (long)text.size()) return Fail("the pane does not hold the whole script");
  if (openOnly) {
    std::printf("# a script of %d bytes; seconds; baseline: the file's bytes read\n", (int)text.size());
    Line("open", open, read.t);
    return Close(view, projects, folder);
  }

  // After ".": the global dataset's members, the list shown each time.
  pane.GotoPosition(pane.GetLength());
  double t = Now();
  int shown = 0;
  for (int i = 0; i < kDotRequests; ++i) {
    shown += view->ShowMemberList();
    view->HideCompletionList();
  }
  const double dot = Now() - t;
  t = Now();
  size_t fetched = 0;
  for (int i = 0; i < kDotRequests; ++i) {
    CString all;
    pane.GetText(all);
    fetched += (size_t)all.GetLength();
  }
  const double fetch = Now() - t;
  if (fetched == 0) return Fail("the text was not fetched");

  // A prefix while the pane holds changes: the text is parsed again each time.
  pane.AppendText(0, L"\r\nx = calc12");
  pane.GotoPosition(pane.GetLength());
  t = Now();
  shown = 0;
  for (int i = 0; i < kPrefixRequests; ++i) {
    shown += view->ShowMemberList();
    view->HideCompletionList();
  }
  const double prefix = Now() - t;
  if (shown != kPrefixRequests || view->GetCompletion().Candidates().Find(L"calc12(nRow,strCol)") < 0)
    return Fail("the functions with the prefix were not listed");
  t = Now();
  int functions = 0;
  for (int i = 0; i < kPrefixRequests; ++i) {
    CString all;
    pane.GetText(all);
    Qz_Script script;
    script.Parse(all);
    functions += script.GetFuncList().Count();
  }
  const double parse = Now() - t;
  if (functions == 0) return Fail("the text did not parse");

  std::printf("# a script of %d bytes; seconds; baselines: the file's bytes read, %d fetches of the pane's text, %d "
              "fetches and parses of it\n",
              (int)text.size(), kDotRequests, kPrefixRequests);
  Line("open", open, read.t);
  Line("dot_x100", dot, fetch);
  Line("prefix_x10", prefix, parse);
  return Close(view, projects, folder);
}
