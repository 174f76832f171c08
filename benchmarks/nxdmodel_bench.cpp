// Loading generated projects of 10, 100 and 1,000 forms into the designer's
// project model: the project list with its Start XML, then every form record
// (document, script, packed images), next to a plain read and a plain parse
// of the same files in the same run.
//
//   nxdmodel_bench [rounds]
//
// Each project is written into a temporary folder and removed afterwards.
#include <winsock2.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <qz/QzFile.h>
#include <qz/QzImage.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "BenchClock.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"

namespace {

// The designer's services with the bench folder as program folder; messages kept quiet.
class BenchServices : public NxdShellServices {
 public:
  // Keeps its own copy of the folder text, since CString copies from the pointer, so the caller's
  // wstring may go away after the call.
  explicit BenchServices(const std::wstring& folder) : m_folder(folder.c_str()) {}
  CString GetProgramFolder() override { return m_folder; }
  // The same code page as the CodePage="949" that MakeProject writes into the Start XML.
  UINT GetDefaultCodePage() override { return 949; }
  // Both message calls only raise the count, so a warning during a load neither opens a box nor
  // writes into the printed table.
  void PrintMessage(LPCWSTR) override { ++messages; }
  void ShowWarning(LPCWSTR) override { ++messages; }
  int messages = 0;

 private:
  CString m_folder;
};

// Makes the parent folders first, because _wfopen creates none. Binary mode matters: the texts
// already hold \r\n, and text mode would turn each into \r\r\n.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  FILE* f = _wfopen(path.c_str(), L"wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// A form of some twenty components, an embedded script and two packed images.
std::string MakeForm(int n, const std::string& images) {
  char line[512];
  std::string x = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<Window>\r\n";
  snprintf(line, sizeof line, "<Form Id=\"form%d\" Title=\"Form %d\" Left=\"0\" Top=\"0\" Width=\"640\" Height=\"480\">\r\n", n, n);
  x += line;
  x += "<Datasets><Dataset Id=\"ds\"><Contents><colinfo id=\"A\" size=\"10\" type=\"STRING\"/></Contents></Dataset></Datasets>\r\n";
  // Five buttons to a row: c = 7 gives Left 8 + 2 * 90 = 188 and Top 8 + 1 * 30 = 38.
  for (int c = 0; c < 20; ++c) {
    snprintf(line, sizeof line,
             "<Button Id=\"Button%d\" Left=\"%d\" Top=\"%d\" Width=\"80\" Height=\"24\" Text=\"Button %d\" "
             "OnClick=\"Button%d_OnClick\"/>\r\n",
             c, 8 + (c % 5) * 90, 8 + (c / 5) * 30, c, c);
    x += line;
  }
  // CDATA lets the script stand unescaped. The function names below must match the OnClick values
  // written above, so both loops run over the same twenty numbers.
  x += "</Form>\r\n<Script><![CDATA[";
  for (int c = 0; c < 20; ++c) {
    snprintf(line, sizeof line, "function Button%d_OnClick(obj, nX, nY) {\r\n\tvar total = %d;\r\n\treturn total;\r\n}\r\n", c, c);
    x += line;
  }
  // Base64 text has no ']' in its alphabet, so the images cannot end the CDATA section early.
  x += "]]></Script>\r\n<Images><Images><![CDATA[" + images + "]]></Images></Images>\r\n</Window>\r\n";
  return x;
}

// Packs two named items into one block with SaveImageItems and answers it as base64 text. The
// image bytes are one repeated filler value, not real bitmaps.
std::string MakeImagesBase64() {
  Qz_ImageItemList list;
  std::string bmp(200, '\x5A');
  list.Add(Qz_ImageItem(L"logo", L"logo.bmp", Qz_Buffer(bmp.data(), (int)bmp.size())));
  // Takes just the first 64 of the 200 filler bytes, so the two items differ in size.
  list.Add(Qz_ImageItem(L"dot", L"dot.bmp", Qz_Buffer(bmp.data(), 64)));
  Qz_Buffer block;
  SaveImageItems(&list, block, 1);
  Qz_AString text;
  block.EncodeBase64(text);
  return text.GetString();
}

struct Project {
  std::filesystem::path root, list;
  std::vector<std::wstring> forms;  // names
  std::vector<std::filesystem::path> files;  // form files, then the Start XML
};

// Writes the whole project to disk and answers its paths. The folder and extension used here have
// to agree with Baseurl="forms/" and Ext="xml" in the Start XML; for i = 7 the name is form7, the
// file forms/form7.xml and the Id inside it form7.
Project MakeProject(const std::filesystem::path& root, int forms) {
  Project p;
  p.root = root;
  std::string start = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Bench\" CodePage=\"949\">\r\n"
                      "<AppGroups><AppGroup Prefix=\"Main\" Type=\"Form\" Ext=\"xml\" CodePage=\"949\">"
                      "<Script Baseurl=\"forms/\" ScriptUrl=\"scripts/\" Ext=\"js\"/></AppGroup></AppGroups>\r\n"
                      "</ConnectGroup>\r\n";
  WriteText(root / L"start.xml", start);
  // Built once and shared: every form carries the same images, so projects differ in the number of
  // forms and not in image content.
  std::string images = MakeImagesBase64();
  for (int i = 0; i < forms; ++i) {
    std::wstring name = L"form" + std::to_wstring(i);
    p.forms.push_back(name);
    p.files.push_back(root / L"forms" / (name + L".xml"));
    WriteText(p.files.back(), MakeForm(i, images));
  }
  // The list file is left out of files, so 10 forms give 11 entries, and the plain read and parse
  // do not touch the list that LoadModel opens.
  p.files.push_back(root / L"start.xml");
  p.list = root / L"Nxd_Project_new.xml";
  WriteText(p.list, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist><project name=\"Bench\" charset=\"euc-kr\">"
                    "<device name=\"PC\" width=\"800\" height=\"600\" cimain=\"" +
                        (root / L"start.xml").string() + "\"/></project></projectlist>\r\n");
  return p;
}

// The model: the list with its Start XML, then every form record.
double LoadModel(const Project& p, int* loaded) {
  // The clock covers the list, the application group and the creation and loading of every form
  // record.
  double t0 = Now();
  QzProjectList list;
  list.Load(p.list.wstring().c_str(), TRUE);
  // The generated list holds a single project, so index 0 is the one.
  ProjectRecord* record = list.GetAt(0);
  Qz_AppGroup group;
  group.SetAppGroup(949, 0x412, record->GetStartXml()->FindTagRecurs(L"AppGroup"));
  ProjectGroupItem item;
  // Filled in by hand; name and type repeat the Prefix "Main" and Type "Form" of the AppGroup in
  // the Start XML.
  item.m_strName = L"Main";
  item.m_strType = L"Form";
  item.m_pProject = record;
  item.m_pAppGroup = &group;
  std::vector<ProjectFormItem*> forms;
  *loaded = 0;
  for (const std::wstring& name : p.forms) {
    // Each record gets a pointer to item, which points on to record and group, so these locals
    // have to stay in place while forms are loading.
    ProjectFormItem* form = new ProjectFormItem(&item);
    *loaded += form->Load(name.c_str());
    forms.push_back(form);
  }
  // Taken before the records are deleted, so freeing them is not counted. They are deleted here,
  // while item, group and list still exist.
  double t = Now() - t0;
  for (ProjectFormItem* f : forms) delete f;
  return t;
}

double PlainRead(const Project& p) {
  double t0 = Now();
  for (const auto& f : p.files) {
    Qz_Buffer bytes;
    Qz_File::ReadFile(f.wstring().c_str(), bytes);
  }
  return Now() - t0;
}

// Reads every file again before parsing it, so this time includes the reading and can be set
// against LoadModel, which also starts from files.
double PlainParse(const Project& p) {
  double t0 = Now();
  for (const auto& f : p.files) {
    Qz_Buffer bytes;
    Qz_File::ReadFile(f.wstring().c_str(), bytes);
    Qz_XmlDOM doc(949);
    doc.LoadXML(bytes);
  }
  return Now() - t0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int rounds = argc > 1 ? _wtoi(argv[1]) : 3;
  // _wtoi answers 0 for text that is no number, so such an argument also ends up as one round.
  if (rounds < 1) rounds = 1;
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // The process id keeps the folders of two runs at the same time apart.
  std::filesystem::path base = std::filesystem::path(tmp) / (L"nxdmodel_bench_" + std::to_wstring(GetCurrentProcessId()));
  BenchServices services(base.wstring() + L"\\");
  // Has to come before the first LoadModel. The services object lives on this stack frame, so the
  // pointer is taken back before wmain returns.
  SetShellServices(&services);
  printf("%7s %12s %12s %12s %10s %10s %12s\n", "forms", "model s", "read s", "parse s", "model/read", "model/parse",
         "model ms/form");
  double perForm[3] = {};
  const int sizes[3] = {10, 100, 1000};
  for (int s = 0; s < 3; ++s) {
    Project p = MakeProject(base / (L"p" + std::to_wstring(sizes[s])), sizes[s]);
    BenchBest model, read, parse;
    int loaded = 0;
    for (int r = 0; r < rounds; ++r) {
      // Read, parse and model take turns within a round, so a slow spell of the machine is spread
      // over all three.
      read.Take(PlainRead(p));
      parse.Take(PlainParse(p));
      // LoadModel sets loaded afresh on each call, so the check below sees the last round's count.
      model.Take(LoadModel(p, &loaded));
    }
    // Seconds to milliseconds per form: 0.5 s for 100 forms is 5 ms.
    perForm[s] = model.t * 1000.0 / sizes[s];
    printf("%7d %12.4f %12.4f %12.4f %10.2f %10.2f %12.3f%s\n", sizes[s], model.t, read.t, parse.t, model.t / read.t,
           model.t / parse.t, perForm[s], loaded == sizes[s] ? "" : "  (forms failed to load)");
  }
  // Ratios of the time per form: 2 ms at 100 forms and 3 ms at 1,000 print as 1.50, a cost growing
  // faster than the project.
  printf("growth per form: 100/10 %.2f, 1000/100 %.2f (1.00 = linear)\n", perForm[1] / perForm[0], perForm[2] / perForm[1]);
  SetShellServices(nullptr);
  // With an error_code remove_all reports failure without throwing, so a file still held open
  // leaves the folder behind but does not change the exit code.
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return 0;
}
