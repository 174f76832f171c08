// The design page with many components: 2,000 buttons created on a page in
// a host window (each registered, selected and recorded for undo), all
// selected, moved by 8 pixels through the selection canvas (one undo step),
// the move undone and redone. The baseline of each line is measured in the
// same run without the page: the same creations straight through a plain
// platform form, the same trackers made straight (one per component), and
// the same moves of the plain form's component windows. The creations and
// their baseline run in turn, each round on a fresh page and a fresh plain
// form, until the rounds span some seconds (BenchRounds): the best of each.
//   nxd_design_bench.exe [count]     (default 2000)
// Prints "name: figure baseline ratio" lines (seconds).
#include "NxdFormDlg.h"

#include "../demo/NxdPageHost.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "QzRegCompList.h"

#include <qz/QzFile.h>
#include <qz/QzProject.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchClock.h"
#include "BenchSampler.h"
#include "../tests/formdesign_test_support.h"

namespace {

// The fixture project and its registry, as the form designer's tests have them.
using fdtest::Fixture;
using fdtest::FixtureGlobal;

void Pump()
{
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

HWND MakeHost(int width, int height)
{
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"NxdDesignBenchHost";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"Design bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

// Where the i-th button goes: a grid of 40 columns.
RECT Place(int i)
{
  int col = i % 40, row = i / 40;
  RECT r{8 + col * 24, 8 + row * 16, 8 + col * 24 + 20, 8 + row * 16 + 12};
  return r;
}

void Line(const char* name, double figure, double baseline)
{
  std::printf("%s: %.4f %.4f %.2f\n", name, figure, baseline, baseline > 0 ? figure / baseline : 0.0);
}

int CommandOf(Qz_RegCompList& registry, const wchar_t* regId)
{
  for (int i = 0; i < registry.Count(); i++) {
    if (registry.GetEntry(i)->id.CompareNoCase(regId) == 0) return NXD_TOOL_POINTER + 1 + i;
  }
  return 0;
}

struct Baseline {
  double create = 0, trackers = 0, move = 0;
};

// The same creations on a plain form: no page, no object list, no undo.
Baseline RunBaseline(FixtureGlobal& global, HWND window, int count)
{
  Baseline b;
  Qz_MainForm form;
  form.Init(&global, nullptr);
  form.SetDesign(1);
  RECT fr{8, 8, 1200, 2000};
  if (form.Create(window, fr, -1, 1) != 0) return b;
  Qz_WString cls, module, style;
  Qz_VariableList defaults;
  if (!form.FindComponentEntry(L"Button", cls, module, style, &defaults)) return b;
  BenchSampler sampler;
  sampler.StartHere();
  double t = Now();
  for (int i = 0; i < count; i++) {
    wchar_t id[32];
    swprintf(id, 32, L"Button%d", i);
    Qz_VariableList props(defaults);
    RECT r = Place(i);
    props.AddInt(L"Left", (int)r.left);
    props.AddInt(L"Top", (int)r.top);
    props.AddInt(L"Width", 20);
    props.AddInt(L"Height", 12);
    form.CreateComponent(L"Button", id, cls, module, style, &props, nullptr, form.IncCreationCounter());
  }
  b.create = Now() - t;
  sampler.Stop("create_plain");
  Pump();
  Qz_ComponentWrapperList* list = form.GetWrapperList();
  int seen = 0;
  for (int i = 0; i < list->Count(); i++) seen += list->GetAt(i)->GetComponent() != nullptr;
  t = Now();
  for (int i = 0; i < list->Count(); i++) {
    Qz_Component* c = list->GetAt(i)->GetComponent();
    if (!c) continue;
    RECT r = c->GetRect();
    OffsetRect(&r, 8, 0);
    list->GetAt(i)->MoveWindow(r);
  }
  b.move = Now() - t;
  Pump();
  form.Destroy();
  return seen == count ? b : Baseline{};
}

// A design page of its own over an empty form, in window.
struct DesignRound {
  ProjectFormItem item;
  NxdPageHost host;
  Qz_NxdFormDlg page;

  explicit DesignRound(ProjectGroupItem* group) : item(group) {}
  ~DesignRound()
  {
    if (page.GetSafeHwnd()) page.DestroyWindow();
    host.objects.RemoveAll();
  }
  // The page made and its design loaded; false where it could not be.
  bool Open(ProjectRecord& project, Qz_RegCompList& registry, HWND window)
  {
    item.m_strName = L"bench";
    item.m_pDoc = new Qz_XmlDOM(65001);
    const char* empty = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Window><Form Id=\"bench\" Width=\"1200\" "
                        "Height=\"2000\"/></Window>";
    if (!item.m_pDoc->LoadXML(Qz_Buffer(empty, (int)strlen(empty)))) {
      std::fprintf(stderr, "the form does not parse\n");
      return false;
    }
    host.project = &project;
    host.registry = &registry;
    host.propertyBarAttached = 1;
    host.options.undoMax = 16;
    host.page = &page;
    page.SetOwnerView(&host);
    page.SetFormItem(&item);
    if (!page.Create(CWnd::FromHandle(window))) {
      std::fprintf(stderr, "the page could not be made\n");
      return false;
    }
    page.MoveWindow(0, 0, 1260, 960);
    page.LoadDesign(1);
    Pump();
    host.toolboxCommand = CommandOf(registry, L"Button");
    return true;
  }
  // The creations with the toolbox's tool: seconds, or -1 where some failed.
  double Create(int count, BenchSampler& sampler)
  {
    sampler.StartHere();
    double t = Now();
    int made = 0;
    for (int i = 0; i < count; i++) {
      RECT r = Place(i);
      made += page.CreateComponentAt(r.left, r.top, r.right, r.bottom, nullptr) != nullptr;
    }
    t = Now() - t;
    sampler.Stop("create");
    Pump();
    if (made == count) return t;
    std::fprintf(stderr, "%d of %d components made\n", made, count);
    return -1;
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  int count = argc > 1 ? _wtoi(argv[1]) : 2000;
  if (count <= 0) count = 2000;
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  std::wstring folder(cwd);
  // Run from the program folder: the fixture and the test components lie
  // under tests.
  if (GetFileAttributesW(Fixture(L"start.xml").c_str()) == INVALID_FILE_ATTRIBUTES) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe);
    dir = dir.substr(0, dir.find_last_of(L'\\'));
    SetCurrentDirectoryW(dir.c_str());
    folder = dir;
  }
  GetPlatformGlobalMng()->Init((folder + L"\\tests\\testcomp").c_str());
  FixtureGlobal global;
  ProjectRecord project;
  project.m_pGlobal = &global;
  ProjectGroupItem group;
  group.m_pProject = &project;
  Qz_RegCompList registry;
  registry.LoadFromStartXml(global.doc, Fixture(L"start.xml").c_str());
  HWND window = MakeHost(1280, 1000);

  // The creations and their baseline in turn; the last round's page stays
  // for the rest, and the plain form's move of that round is the baseline
  // of the page's one move (one of each).
  BenchSampler sampler;
  Baseline base;
  BenchBest plainCreate, create;
  std::unique_ptr<DesignRound> round;
  for (BenchRounds rounds(3); rounds.Next();) {
    round.reset();  // the last round's page gone before the next round
    Baseline b = RunBaseline(global, window, count);
    if (b.create <= 0) {
      std::fprintf(stderr, "the baseline form could not be made\n");
      return 1;
    }
    plainCreate.Take(b.create);
    base.move = b.move;
    round.reset(new DesignRound(&group));
    if (!round->Open(project, registry, window)) return 1;
    const double seconds = round->Create(count, sampler);
    if (seconds < 0) return 1;
    create.Take(seconds);
  }
  base.create = plainCreate.t;
  NxdPageHost& host = round->host;
  Qz_NxdFormDlg& page = round->page;

  Qz_TrackerCanvas& canvas = page.GetTrackerCanvas();
  double t = Now();
  page.SelectAll();
  double selectAll = Now() - t;
  Pump();
  if (page.GetSelectedCount() != count || canvas.GetTrackerCount() < count) {
    std::fprintf(stderr, "select all took %d of %d (%d trackers)\n", page.GetSelectedCount(), count,
                 canvas.GetTrackerCount());
    return 1;
  }

  // Its baseline: the same trackers made straight, one per component.
  t = Now();
  Qz_PtrList straight;
  for (int i = 0; i < page.GetSelectedCount(); i++) {
    CTracker* tr = new CTracker();
    tr->Attach(host.objects.FindByObject(page.GetSelected(i)));
    tr->TakeEntryRect();
    straight.Add(tr);
  }
  base.trackers = Now() - t;
  for (int i = 0; i < straight.Count(); i++) delete (CTracker*)straight.GetItem(i);

  // The move a group drag ends in: the primary tracker 8 pixels right.
  CTracker* primary = canvas.GetPrimaryTracker();
  primary->m_rect.OffsetRect(8, 0);
  sampler.StartHere();
  t = Now();
  canvas.MoveSelection(primary);
  double move = Now() - t;
  sampler.Stop("move_by_8");
  Pump();
  Qz_NxdCompItem* last = host.objects.FindByObject(page.GetSelected(count - 1));
  RECT expect = Place(count - 1);
  if (!last || last->GetDesignRect().left != expect.left + 8) {
    std::fprintf(stderr, "the move did not arrive\n");
    return 1;
  }

  sampler.StartHere();
  t = Now();
  int undone = page.Undo();
  double undo = Now() - t;
  sampler.Stop("undo_move");
  Pump();
  sampler.StartHere();
  t = Now();
  int redone = page.Redo();
  double redo = Now() - t;
  sampler.Stop("redo_move");
  Pump();
  if (!undone || !redone) {
    std::fprintf(stderr, "undo %d, redo %d\n", undone, redone);
    return 1;
  }

  std::printf("# %d components; seconds; baselines: a plain platform form, trackers made straight\n", count);
  Line("create", create.t, base.create);
  Line("select_all", selectAll, base.trackers);
  Line("move_by_8", move, base.move);
  Line("undo_move", undo, base.move);
  Line("redo_move", redo, base.move);
  round.reset();
  DestroyWindow(window);
  return 0;
}
