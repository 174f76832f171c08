// A form of many components in its form window, in the designer's own main
// frame: a form file of 1,000 components (buttons, statics and edits) is
// written into a copy of the fixture project, opened from the explorer into
// its form window (document, frame, view, the live form and the object
// list), all selected, the selection shown in the property bar, saved, and
// 100 buttons more created with the toolbox's tool. The baseline of each
// line is measured in the same run:
//   open       the plain platform form built from the same file: its
//              window made, the bytes parsed and the form built from them
//              in design mode
//   select_all the same trackers made straight, one per component
//   bar_multi  the values of the shown rows read straight from each object
//   save       the write of the same bytes to another file, after each
//              save (each of a title change) and an untimed write that
//              takes what the save left to flush, in rounds that span some
//              seconds (BenchRounds): the best save, the best write and
//              the median of the rounds' ratios
//   create_100 the same 100 creations in a form window of a small form
//   nxd_formwindow_bench.exe [count] [saves]     (default 1000, 0)
// Prints "name: figure baseline ratio" lines (seconds). At least `saves`
// saves more follow the first, and more until they span some seconds; a
// line gives their shortest, lower quartile and median time, the saving
// thread's mean CPU time (the thread clock ticks coarsely, hence a mean) and
// the shortest of as many builds of the form's XML alone: for comparing two
// builds run in turn; the sampler covers the saves (with the writes after
// them and the builds). A comment line gives the shortest of the same write
// twenty times in a row, for the record.
#include <VqTestSupport.h>
#include <qz/QzFile.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "bench_frame.h"
#include "BenchSampler.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarProperty.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTrackerCanvas.h"
#include "NxdTreeView.h"
#include "QzRegCompList.h"

namespace {

namespace fs = std::filesystem;

const int kCreated = 100;

using benchframe::Line;

int Fail(const char* what)
{
  std::fprintf(stderr, "nxd_formwindow_bench: %s\n", what);
  return 1;
}

// The form file: count components in rows of 25, a script of one handler.
std::string FormText(int count)
{
  static const char* kinds[] = {"Button", "Static", "Edit"};
  std::string xml = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<Window>\r\n"
                    "\t<Form Id=\"main\" Title=\"Bench\" Left=\"0\" Top=\"0\" Width=\"1640\" Height=\"";
  xml += std::to_string(8 + (count / 25 + 1) * 24) + "\" OnLoad=\"main_OnLoad\">\r\n";
  for (int i = 0; i < count; ++i) {
    // Ids numbered per kind from 0, as the designer names what it creates.
    const char* kind = kinds[i % 3];
    char line[256];
    std::snprintf(line, sizeof line,
                  "\t\t<%s Id=\"%s%d\" Left=\"%d\" Top=\"%d\" Width=\"60\" Height=\"20\" Text=\"T%d\" TabOrder=\"%d\"/>\r\n",
                  kind, kind, i / 3, 8 + (i % 25) * 64, 8 + (i / 25) * 24, i, i + 1);
    xml += line;
  }
  xml += "\t</Form>\r\n\t<Script><![CDATA[function main_OnLoad(obj) {\r\n}\r\n]]></Script>\r\n</Window>\r\n";
  return xml;
}

std::string ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

HTREEITEM FindChild(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text)
{
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemText(c) == text) return c;
  return nullptr;
}

CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }

ProjectFormItem* FormRecord(LPCWSTR name)
{
  HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
  HTREEITEM item = group ? FindChild(Tree(), group, name) : nullptr;
  return item ? static_cast<ProjectFormItem*>(Tree()->GetItemObject(item)) : nullptr;
}

// Opens a form the way the explorer's Open command does; the seconds it
// took go to seconds.
CChildView* OpenForm(LPCWSTR name, double* seconds)
{
  HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
  HTREEITEM item = group ? FindChild(Tree(), group, name) : nullptr;
  if (!item) return nullptr;
  Tree()->GetTreeCtrl().SelectItem(item);
  vqtest::PumpFor(50);
  BenchSampler sampler;
  if (seconds) sampler.StartHere();
  double t = Now();
  g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
  if (seconds) *seconds = Now() - t;
  sampler.Stop("open");
  vqtest::PumpFor(200);
  ProjectFormItem* form = FormRecord(name);
  if (!form || !form->m_hOpenFrame) return nullptr;
  CChildFrame* frame = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(form->m_hOpenFrame));
  return frame ? frame->FindFormView() : nullptr;
}

void CloseWithoutSaving(CChildView* view)
{
  vqtest::MessageBoxAnswerer boxes(IDNO);
  HWND frame = view->GetChildFrame()->m_hWnd;
  ::SendMessageW(frame, WM_CLOSE, 0, 0);
  vqtest::PumpUntil([&] { return !::IsWindow(frame); }, 5000);
}

// Where the i-th created button goes (design coordinates).
RECT CreatePlace(int i)
{
  RECT r{16 + (i % 10) * 40, 16 + (i / 10) * 24, 16 + (i % 10) * 40 + 36, 16 + (i / 10) * 24 + 20};
  return r;
}

// The baseline of a save: the write of its bytes to another file; the
// seconds, or -1 when the file was not written.
double WriteCopy(const fs::path& copy, const std::string& bytes)
{
  Qz_Buffer buffer(bytes.data(), (int)bytes.size());
  const double t = Now();
  const int written = Qz_File::WriteFile(copy.c_str(), buffer) >= 0;
  const double seconds = Now() - t;
  return written ? seconds : -1;
}

// kCreated buttons through the toolbox's tool; the seconds, or -1 when one
// was not made.
double CreateButtons(CChildView* view)
{
  Qz_RegCompList& registry = g_pMainFrame->GetComponentRegistry();
  Qz_RegComp* button = registry.FindById(L"Button");
  if (!button) return -1;
  g_pMainFrame->SendMessage(WM_COMMAND, NXD_COMPONENT_CMD_FIRST + registry.Find(button));
  Qz_NxdFormDlg& page = view->GetDesignPage_();
  double t = Now();
  for (int i = 0; i < kCreated; ++i) {
    RECT r = CreatePlace(i);
    if (!page.CreateComponentAt(r.left, r.top, r.right, r.bottom, nullptr)) return -1;
  }
  double seconds = Now() - t;
  g_pMainFrame->ResetToolboxPointer();
  vqtest::PumpFor(50);
  return seconds;
}

// What showing a multi-selection reads at least: every shown row's value
// of every selected object.
double ReadRowsStraight(CChildView* view, CBarProperty& bar)
{
  Qz_NxdCompList* list = view->GetObjectList();
  Qz_NxdFormDlg& page = view->GetDesignPage_();
  Qz_WStrList rows;
  for (int i = 0; i < bar.GetGrid().GetCategories()->GetCount(); ++i) {
    CXTPPropertyGridItem* category = bar.GetGrid().GetCategories()->GetAt(i);
    for (int k = 0; k < category->GetChildren()->GetCount(); ++k)
      rows.Add(Qz_WString((LPCWSTR)category->GetChildren()->GetAt(k)->GetCaption()));
  }
  double t = Now();
  int read = 0;
  for (int i = 0; i < page.GetSelectedCount(); ++i) {
    Qz_NxdCompItem* entry = list->FindByObject(page.GetSelected(i));
    for (int k = 0; entry && k < rows.Count(); ++k) {
      Qz_Variant v;
      read += entry->GetProperty(rows.GetItemNN(k).GetString(), nullptr, v, 0) == 0;
    }
  }
  double seconds = Now() - t;
  return read > 0 ? seconds : -1;
}

// The baseline of the open: a plain platform form in design mode, built
// from the same bytes under the main frame; the seconds, or -1 when it
// does not hold every component.
double PlainFormOpen(Qz_PlatformGlobal* global, const std::string& text, int count)
{
  Qz_MainForm form;
  form.Init(global, nullptr);
  form.SetDesign(1);
  RECT rect{0, 0, 1640, 8 + (count / 25 + 1) * 24};
  BenchSampler sampler;
  sampler.StartHere();
  double t = Now();
  if (form.Create(g_pMainFrame->m_hWnd, rect, -1, 1) != 0) return -1;
  Qz_WString cacheType;
  const int built = form.GetXmlDOM()->LoadXML(Qz_Buffer(text.data(), (int)text.size())) &&
                    form.MakeInfo(*form.GetXmlDOM(), cacheType) == 0;
  const double seconds = Now() - t;
  sampler.Stop("plain open");
  const int made = form.GetWrapperList()->Count();
  form.Destroy();
  vqtest::PumpFor(50);
  return built && made == count ? seconds : -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  int count = argc > 1 ? _wtoi(argv[1]) : 1000;
  if (count <= 0) count = 1000;
  const int moreSaves = argc > 2 ? std::max(0, _wtoi(argv[2])) : 0;
  const fs::path folder = benchframe::Start(L"nxd_formwindow_bench");
  if (folder.empty()) return 1;
  const fs::path formFile = folder / L"project" / L"forms" / L"main.xml";
  const std::string text = FormText(count);
  std::ofstream(formFile, std::ios::binary) << text;

  ProjectRecord* record = benchframe::OpenProject(folder / L"project" / L"start.xml", L"FormWindowBench");
  if (!record) return Fail("the project did not open");
  CBarProject& projects = g_pMainFrame->GetProjectBar();

  int rc = 0;
  {
    // Baseline of the open: the plain platform form of the same bytes.
    BenchBest plain;
    for (int i = 0; i < 3; ++i) {
      const double seconds = PlainFormOpen(record->m_pGlobal, text, count);
      if (seconds < 0) return Fail("the plain form of the file was not built whole");
      plain.Take(seconds);
    }

    // Baseline of the creations: a small form's window.
    CChildView* small = OpenForm(L"popup", nullptr);
    if (!small) return Fail("the small form did not open");
    const double createSmall = CreateButtons(small);
    CloseWithoutSaving(small);
    if (createSmall < 0) return Fail("the buttons were not made on the small form");

    double open = 0;
    CChildView* view = OpenForm(L"main", &open);
    if (!view) return Fail("the form did not open");
    Qz_NxdFormDlg& page = view->GetDesignPage_();
    if (view->GetObjectList()->Count() != count + 1) return Fail("the object list does not hold every component");

    double t = Now();
    page.SelectAll();
    const double selectAll = Now() - t;
    vqtest::PumpFor(50);
    Qz_TrackerCanvas& canvas = page.GetTrackerCanvas();
    if (page.GetSelectedCount() != count || canvas.GetTrackerCount() < count) return Fail("select all missed some");
    t = Now();
    Qz_PtrList straight;
    for (int i = 0; i < page.GetSelectedCount(); i++) {
      CTracker* tr = new CTracker();
      tr->Attach(view->GetObjectList()->FindByObject(page.GetSelected(i)));
      tr->TakeEntryRect();
      straight.Add(tr);
    }
    const double trackers = Now() - t;
    for (int i = 0; i < straight.Count(); i++) delete (CTracker*)straight.GetItem(i);

    // The bar shows the multi-selection again from an empty grid.
    CBarProperty& bar = g_pMainFrame->GetPropertyBar();
    bar.Clear(0);
    t = Now();
    page.ShowSelectionInPropertyBar();
    const double barMulti = Now() - t;
    vqtest::PumpFor(50);
    if (bar.GetSelectedObjects().size() != (size_t)count || !bar.FindItemByCaption(L"Left"))
      return Fail("the bar does not show the selection");
    const double barRows = ReadRowsStraight(view, bar);

    // Save: the title changed, then the view writes the form.
    page.ShowCurrentSelection();
    page.ResetTracker();
    Qz_WString title(L"Saved");
    if (view->SetObjectProperty(L"Title", title, 0, NXD_OBJ_FORM, 1) != 1) return Fail("the title was refused");
    BenchSampler sampler;
    sampler.StartHere();
    t = Now();
    const int saved = view->SaveForm();
    BenchBest save;
    save.Take(Now() - t);
    if (!saved || view->IsModified()) return Fail("the form was not saved");
    // More saves, until the saves span some seconds, each followed by the
    // write of the first save's bytes to another file, so that a save and
    // its baseline run in the same spell of the processor's speed.
    const std::string bytes = ReadBytes(formFile);
    const fs::path copy = folder / L"copy.xml";
    BenchBest write;
    std::vector<double> saves;
    BenchRatios ratios;
    double cpu = 0;
    for (BenchRounds more(moreSaves); more.Next();) {
      const int i = more.Index();
      Qz_WString next(i % 2 ? L"Saved" : L"Saved again");
      if (view->SetObjectProperty(L"Title", next, 0, NXD_OBJ_FORM, 1) != 1) return Fail("the title was refused");
      const double cpuBefore = ThreadSeconds();
      t = Now();
      const int again = view->SaveForm();
      saves.push_back(Now() - t);
      save.Take(saves.back());
      cpu += ThreadSeconds() - cpuBefore;
      if (!again || view->IsModified()) return Fail("a later save failed");
      // The save leaves changes of its own (its file renamed into place,
      // the session's file) for the next flush to the disk to commit: an
      // untimed write takes them, so that the timed one is the plain write.
      if (WriteCopy(copy, bytes) < 0) return Fail("the copy was not written");
      const double w = WriteCopy(copy, bytes);
      if (w < 0) return Fail("the copy was not written");
      write.Take(w);
      ratios.Take(saves.back(), w);
    }
    const double cpuPerSave = saves.empty() ? 0 : cpu / saves.size();
    // The first step of a save alone: the form's XML built from the live form.
    BenchBest build;
    for (size_t i = 0; i < saves.size(); ++i) {
      Qz_Buffer xml;
      CString script;
      t = Now();
      const BOOL built = view->BuildFormXml(xml, script);
      build.Take(Now() - t);
      if (!built) return Fail("the XML of the form was not built");
    }
    sampler.Stop("save");
    if (saves.size() % 2) {  // the file ends as the first save wrote it
      if (view->SetObjectProperty(L"Title", title, 0, NXD_OBJ_FORM, 1) != 1 || !view->SaveForm())
        return Fail("the last save failed");
    }
    const double saveRatio = ratios.Median();
    // The same writes one after another (the file and its buffers warm),
    // for the record.
    BenchBest writesInARow;
    for (int i = 0; i < 20; ++i) {
      const double w = WriteCopy(copy, bytes);
      if (w < 0) return Fail("the copy was not written");
      writesInARow.Take(w);
    }

    const double create = CreateButtons(view);
    if (create < 0) return Fail("the buttons were not made on the large form");
    if (view->GetObjectList()->Count() != count + kCreated + 1) return Fail("the created buttons are not listed");
    CloseWithoutSaving(view);

    std::printf("# %d components; seconds; baselines: the plain platform form of the same file, trackers made straight, the rows' values "
                "read straight, the write of the same %d bytes, %d creations on a small form\n",
                count, (int)bytes.size(), kCreated);
    Line("open", open, plain.t);
    Line("select_all", selectAll, trackers);
    Line("bar_multi", barMulti, barRows);
    Line("save", save.t, write.t, saveRatio);
    if (!saves.empty()) {
      std::sort(saves.begin(), saves.end());
      std::printf("# %d saves more: shortest %.4f, lower quartile %.4f, median %.4f, thread CPU time %.4f; "
                  "the XML build alone: shortest %.4f\n",
                  (int)saves.size(), saves[0], saves[saves.size() / 4], saves[saves.size() / 2], cpuPerSave, build.t);
    }
    std::printf("# the write of the save's bytes 20 times in a row: shortest %.4f (the best save %.1f times it)\n",
                writesInARow.t, writesInARow.t > 0 ? save.t / writesInARow.t : 0.0);
    Line("create_100", create, createSmall);
  }
  projects.CloseProject();
  std::error_code ec;
  fs::remove_all(folder, ec);
  return rc;
}
