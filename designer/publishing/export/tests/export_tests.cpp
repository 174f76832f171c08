// The documentation export on real files: the option file (written only
// when missing), the function scanner's rules, the table operations, the
// tables of the fixture project, and full XML and CSV exports into a folder
// (file set and names, read back; the files are left for Python's csv and
// XML modules in nxd_export_peer), progress, error codes and messages, and
// the question before files of the same names are replaced.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <set>
#include <vector>
#include <string>

#include "NxdProjectExport.h"
#include "export_fixture.h"

namespace {

class CExportTestApp : public CWinApp {
 public:
  CExportTestApp() : CWinApp(L"NxdExportTests") {}
};
CExportTestApp theApp;

// Returns the folder with its trailing backslash: in C:\out\t.exe the last backslash is at index
// 6, so Left(7) gives C:\out\. Callers append names without a separator.
CString ProgramFolder() {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  CString path(self, (int)n);
  return path.Left(path.ReverseFind(L'\\') + 1);
}

// A fresh folder (emptied) under the program folder.
CString FreshFolder(LPCWSTR name) {
  // Missing parent folders are created too, so a name such as nxd_export_peer\xml_own works. When
  // the folder exists already the call reports an error, which does not matter here.
  CString folder = ProgramFolder() + name + L"\\";
  ::SHCreateDirectoryExW(nullptr, folder, nullptr);
  WIN32_FIND_DATAW f;
  HANDLE h = ::FindFirstFileW(folder + L"*", &f);
  if (h != INVALID_HANDLE_VALUE) {
    // DeleteFileW does not remove directories, so ".", ".." and subfolders stay, together with the
    // files inside them. A test that makes a subfolder must remove it or cope with its old
    // contents.
    do ::DeleteFileW(folder + f.cFileName);
    while (::FindNextFileW(h, &f));
    ::FindClose(h);
  }
  return folder;
}

// A missing folder gives an empty set. Folders are skipped, and the set is sorted, so listings
// compare equal whatever order the file system gives.
std::set<std::wstring> FilesIn(const CString& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW f;
  HANDLE h = ::FindFirstFileW(folder + L"*", &f);
  if (h == INVALID_HANDLE_VALUE) return names;
  do
    if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(f.cFileName);
  while (::FindNextFileW(h, &f));
  ::FindClose(h);
  return names;
}

// The explicit length keeps zero bytes, and nothing is converted here, so tests can check
// encodings and see that a file was left untouched.
std::string ReadBytes(const CString& path) {
  Qz_Buffer b;
  Qz_File::ReadFile(path, b);
  return std::string(b.GetData(), (size_t)b.GetLength());
}

// Columns are addressed by id because deselected options leave columns out and shift the rest. The
// ids depend on the build mode: sheet tables use "File Name", XML tables "FileName".
CString Cell(const Qz_Dataset& ds, int row, LPCWSTR column) {
  return NxdCellText(ds, row, ds.GetColIndex(column));
}

// Tables and runs are given the addresses of both members, so an Export must be declared before
// them and stay where it is. Tests change its flags and its document, so they build their own
// instance instead of sharing one.
struct Export {
  CExportOptionTree tree;
  NxdExportProject project;
  Export() {
    tree.LoadText(kNxdDefaultExportOption, (int)strlen(kNxdDefaultExportOption));
    LoadFixtureProject(project);
  }
  // Looks at the direct children of the root category and not deeper; an unknown name gives null.
  // The pointer leads into the tree itself, so flags set through it are what the next build sees.
  ExportCategory* Find(LPCWSTR name) {
    for (ExportCategory& c : tree.GetCategory(0)->subCategories)
      if (c.name == name) return &c;
    return nullptr;
  }
};

// --- The option file -------------------------------------------------------

TEST(ExportOptionFile, MissingFileGetsTheDefaultAndAnEditedFileIsKept) {
  CString folder = FreshFolder(L"export_option");
  CString path = folder + L"nxd_export_option.xml";
  CExportOptionTree tree(path);
  ASSERT_EQ(tree.GetCategoryCount(), 1);
  ExportCategory* all = tree.GetCategory(0);
  EXPECT_EQ(all->name, L"ALL Category");
  std::vector<CString> names;
  for (const ExportCategory& c : all->subCategories) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<CString>{L"General File Information", L"App. Group", L"Start XML", L"Form & Script",
                                         L"Event List", L"Function List"}));
  EXPECT_EQ(all->subCategories[2].subCategories.size(), 9u);
  EXPECT_EQ(all->subCategories[3].subCategories[2].sheet, L"Form Component Event");
  EXPECT_EQ(all->subCategories[1].items[2].link, L"script:BaseUrl");
  EXPECT_EQ(all->subCategories[1].items[0].fixed, 1);
  EXPECT_EQ(all->subCategories[5].items[5].skip, 1);

  // The user's own file is read as it stands and not written over.
  const char edited[] =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><ExportOption><Category name=\"Mine\">"
      "<Category name=\"Event List\" sheet=\"Events\"><Option name=\"A\" fixed=\"TRUE\"/><Option name=\"B\" "
      "fixed=\"yes\" value=\"0\"/><Option name=\"C\" value=\"7x\"/></Category></Category></ExportOption>";
  Qz_Buffer b;
  b.Append(edited, (int)strlen(edited));
  ASSERT_GE(Qz_File::WriteFile(path, b), 0);
  CExportOptionTree mine(path);
  ASSERT_EQ(mine.GetCategoryCount(), 1);
  EXPECT_EQ(ReadBytes(path), std::string(edited));
  const ExportCategory& events = mine.GetCategory(0)->subCategories[0];
  EXPECT_EQ(events.sheet, L"Events");
  // The word TRUE is taken in upper case and gives 1, while "yes" counts as 0. A missing value
  // defaults to 1, and "7x" yields its leading number 7.
  EXPECT_EQ(events.items[0].fixed, 1);
  EXPECT_EQ(events.items[0].value, 1);
  EXPECT_EQ(events.items[1].fixed, 0);
  EXPECT_EQ(events.items[1].value, 0);
  EXPECT_EQ(events.items[2].value, 7);

  // A file that is there but held by another program is not replaced by
  // the default: the tree stays empty and the file keeps the user's text.
  HANDLE held = ::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The handle was opened with share mode 0, which makes other opens fail while it lives. The tree
  // must therefore be built before CloseHandle, and the bytes read back after it.
  CExportOptionTree busy(path);
  ::CloseHandle(held);
  EXPECT_EQ(busy.GetCategoryCount(), 0);
  EXPECT_EQ(ReadBytes(path), std::string(edited));
}

TEST(ExportOptionFile, BrokenFilesGiveNoCategories) {
  CExportOptionTree tree;
  // In turn: an unclosed document, a well-formed one with the wrong root, and plain text. One tree
  // is loaded with each of them, so a failed load must leave no categories behind.
  const char* cases[] = {"<ExportOption><Category name=\"x\">", "<Other><Category/></Other>", "not xml"};
  for (const char* text : cases) {
    EXPECT_EQ(tree.LoadText(text, (int)strlen(text)), 0) << text;
    EXPECT_EQ(tree.GetCategoryCount(), 0) << text;
  }
}

TEST(ExportOptionFile, FlagsLookAtOwnItemsOnlyButSelectionLooksDeeper) {
  Export e;
  ExportCategory* start = e.Find(L"Start XML");
  ASSERT_TRUE(start);
  // The call on Start XML finds no item of its own by that name and returns 0. HasSelectedItem
  // does descend and still reports 1, until SetAllFlags, which descends as well, has cleared the
  // deeper items.
  EXPECT_EQ(CExportOptionTree::SetItemFlag(start, L"Title", 0), 0);  // only in "Base"
  EXPECT_EQ(CExportOptionTree::HasSelectedItem(start), 1);
  CExportOptionTree::SetAllFlags(start, 0);
  EXPECT_EQ(CExportOptionTree::HasSelectedItem(start), 0);
  EXPECT_EQ(CExportOptionTree::SetItemFlag(&start->subCategories[1], L"name", 1), 1);
  EXPECT_EQ(CExportOptionTree::HasSelectedItem(start), 1);
  // Starting at -1 shows that the flag was really written. The item set as "name" is read as
  // "NAME", so item names are matched without regard to case.
  int flag = -1;
  EXPECT_EQ(CExportOptionTree::GetItemFlag(&start->subCategories[1], L"NAME", flag), 1);
  EXPECT_EQ(flag, 1);
}

// --- The scanner -----------------------------------------------------------

TEST(ScriptFunctionScanner, Cases) {
  // A body starts on the line after the opening brace and includes the closing one when there is
  // one; its lines are joined by CRLF even where the input has LF. In the g case the inline
  // comment turns into one blank, which with the blanks on both sides gives three between "a = 1;"
  // and "b = 2;".
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> expected;  // name|parameters|body per function
  } cases[] = {
      {L"function  calc ( a, b ) {\r\n  return a + b;\r\n}\r\n", {L"calc|a, b|return a + b;\r\n}"}},
      {L"function f( ) {\n}\n", {L"f||}"}},
      {L"/* function hidden(a) {\n}*/\nfunction shown() {\n}", {L"shown||}"}},
      {L"// function no() {\nfunction yes() {\n// dropped\nx = 1;\n}", {L"yes||x = 1;\r\n}"}},
      {L"function g() {\na = 1; /* note */ b = 2;\n}\n", {L"g||a = 1;   b = 2;\r\n}"}},
      {L"function h() {\nx = 1; /* opens\nstill comment\nend */ y = 2;\n}\n", {L"h|| y = 2;\r\n}"}},
      {L"function k() {\n/* open\nlast line kept", {L"k||last line kept"}},
      {L"var a = 1;\nvar b = 2;\n", {}},
      {L"function a() {\n}\nfunction b(x) {\nreturn a();\n}", {L"a||}", L"b|x|return a();\r\n}"}},
  };
  for (const Case& c : cases) {
    ScriptFunctionList list;
    // A text without functions is no failure: Scan returns 1 there too and the list stays empty.
    EXPECT_EQ(list.Scan(c.text), 1);
    std::vector<std::wstring> got;
    for (const ScriptFunction& f : list.functions)
      got.push_back(std::wstring(f.name) + L"|" + (LPCWSTR)f.parameters + L"|" + (LPCWSTR)f.body);
    EXPECT_EQ(got, c.expected) << c.text;
  }
  // Matches need no word boundary, so SvcSvc counts twice, and they do not overlap: in aaaa the
  // search goes on after the first aa and finds 2, not 3.
  EXPECT_EQ(NxdCountOccurrences(L"SvcSvc Svc", L"Svc"), 3);
  EXPECT_EQ(NxdCountOccurrences(L"aaaa", L"aa"), 2);
}

// --- Table operations ------------------------------------------------------

TEST(ExportTableOperations, SplitResolveAndAppend) {
  std::vector<CString> parts;
  // An empty piece between two separators counts, but a trailing separator adds none: a::b gives
  // a, empty and b, while a:b: gives 2.
  EXPECT_EQ(SplitText(L"a::b", L':', parts), 3);
  EXPECT_EQ(parts[1], L"");
  EXPECT_EQ(SplitText(L"a:b:", L':', parts), 2);

  Export e;
  const Qz_DOMElement* protocol = ResolveElementPath(&e.project.startXml, L"ConnectGroup:protocols:protocol");
  ASSERT_TRUE(protocol);
  EXPECT_EQ(CString(protocol->GetAttrStr(L"Id").GetString()), L"http");
  EXPECT_FALSE(ResolveElementPath(&e.project.startXml, L"ConnectGroup:Nothing"));
  // Where a tag repeats, the path leads to the first match, so web points at the Main group here.
  // The group without a BaseUrl is the one in groups[1], and for it the lookup returns 0.
  const Qz_DOMElement* web = ResolveElementPath(&e.project.startXml, L"ConnectGroup:AppGroups:AppGroup");
  CString value = L"kept";
  EXPECT_EQ(ResolveAttributeLink(web, L"script:BaseUrl", value), 1);  // the first group has one
  EXPECT_EQ(value, L"forms/");
  EXPECT_EQ(ResolveAttributeLink(&e.project.groups[1].element, L"script:BaseUrl", value), 0);

  Qz_Dataset source, target;
  source.SetId(L"Src");
  source.AddColumn(L"A", 1, 0, 1);
  source.AddColumn(L"B", 1, 0, 1);
  source.SetColumn(source.AppendRow(), 0, L"x");  // B stays empty
  // AppendBlock puts a mark column before the source's two columns, which makes 3. A block is a T
  // title, an H header and its D data rows; a further block is set off by an empty row, so two
  // blocks of 3 rows make 3 + 1 + 3 = 7.
  ASSERT_EQ(ExportTable::AppendBlock(&target, &source, 1), 1);
  ASSERT_EQ(ExportTable::AppendBlock(&target, &source, 1), 1);
  ASSERT_EQ(target.GetColCount(), 3);
  EXPECT_EQ(CString(target.GetColID(2).GetString()), L"2");
  const wchar_t* rows[][3] = {{L"T", L"Src", L""}, {L"H", L"A", L"B"}, {L"D", L"x", L""}, {L"", L"", L""},
                              {L"T", L"Src", L""}, {L"H", L"A", L"B"}, {L"D", L"x", L""}};
  ASSERT_EQ(target.GetRowCount(), 7);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(NxdCellText(target, r, c), rows[r][c]) << r << "," << c;
  EXPECT_FALSE(target.PeekCell(2, 2) && !target.PeekCell(2, 2)->ToString().IsEmpty());

  Qz_Dataset plain;
  // The title row comes on top of the seven copied rows, which makes 8. The target never got an
  // id, so the title text is empty.
  ExportTable::AppendRows(&plain, &target, 1);
  EXPECT_EQ(plain.GetRowCount(), 8);
  EXPECT_EQ(NxdCellText(plain, 0, 1), L"");  // the title's id lands in column 1
  EXPECT_EQ(ExportTable::AppendBlock(nullptr, &source, 0), 0);
}

// --- The tables of the fixture ---------------------------------------------

TEST(ExportTables, FileAndGroupTables) {
  Export e;
  GeneralFileTable files(&e.tree, &e.project);
  ASSERT_EQ(files.Build(kExportSheetMode), 1);
  Qz_Dataset& f = files.Data();
  ASSERT_EQ(f.GetRowCount(), 6);  // five items and the empty row after the group
  EXPECT_EQ(Cell(f, 0, L"File Name"), L"main.xml");
  EXPECT_EQ(Cell(f, 0, L"Title"), L"Sales");
  EXPECT_EQ(Cell(f, 3, L"Type"), L"Script");
  EXPECT_EQ(Cell(f, 3, L"Title"), L"");
  EXPECT_EQ(Cell(f, 4, L"Type"), L"Images");
  // The images item has no path of its own, so the row shows its group's folder, relative to the
  // project.
  EXPECT_EQ(Cell(f, 4, L"Relative Path"), L"forms\\");
  EXPECT_EQ(Cell(f, 0, L"Relative Path"), L"forms\\main.xml");
  EXPECT_EQ(Cell(f, 0, L"Size"), CString(std::to_wstring(Qz_File::GetFileSize(e.project.groups[0].items[0].path)).c_str()));
  EXPECT_EQ(Cell(f, 0, L"Last Update").GetLength(), 19);  // "2026-12-19 AM 10:00"
  EXPECT_EQ(Cell(f, 5, L"App. Group"), L"");

  // Build starts the table over instead of appending. XML mode leaves out the empty row after the
  // group, hence 5 rows rather than 6, and its column ids have no blanks.
  ASSERT_EQ(files.Build(kExportXmlMode), 1);
  EXPECT_EQ(files.Data().GetRowCount(), 5);
  EXPECT_GE(files.Data().GetColIndex(L"FileName"), 0);

  // Flags are read at build time, so the same object sees the change. Dropping Size moves the
  // later columns left, which puts Create Date at index 4.
  CExportOptionTree::SetItemFlag(e.Find(L"General File Information"), L"Size", 0);
  ASSERT_EQ(files.Build(kExportSheetMode), 1);
  EXPECT_EQ(files.Data().GetColIndex(L"Size"), -1);
  EXPECT_EQ(CString(files.Data().GetColID(4).GetString()), L"Create Date");

  AppGroupTable groups(&e.tree, &e.project);
  ASSERT_EQ(groups.Build(kExportSheetMode), 1);
  Qz_Dataset& g = groups.Data();
  ASSERT_EQ(g.GetRowCount(), 2);
  EXPECT_EQ(Cell(g, 0, L"Base URL"), L"forms/");
  EXPECT_EQ(Cell(g, 0, L"Description"), L"the main forms");
  EXPECT_EQ(Cell(g, 1, L"Prefix"), L"Web");
  EXPECT_EQ(Cell(g, 1, L"Base URL"), L"");
}

TEST(ExportTables, StartXmlTables) {
  Export e;
  StartXmlTables start(&e.tree, &e.project);
  // BuildExcel, BuildCsv and BuildXml refill the same set of tables, so a cell must be read before
  // the next build replaces it.
  ASSERT_EQ(start.BuildExcel(), 1);
  EXPECT_EQ(start.Table(kSxBase).GetRowCount(), 1);
  EXPECT_EQ(Cell(start.Table(kSxBase), 0, L"Title"), L"Fixture");
  EXPECT_EQ(Cell(start.Table(kSxProtocol), 0, L"Name"), L"QzHttpAdp320U");
  EXPECT_EQ(start.Table(kSxDataGroup).GetRowCount(), 2);
  EXPECT_EQ(start.Table(kSxComponent).GetRowCount(), 7);
  EXPECT_EQ(Cell(start.Table(kSxGlobalVariable), 0, L"Description"), L"the signed-in user");
  Qz_Dataset& res = start.Table(kSxResource);
  ASSERT_EQ(res.GetRowCount(), 2);
  EXPECT_EQ(Cell(res, 1, L"SIZE"), L"8 x 8");
  Qz_Dataset& menu = start.Table(kSxMenu);
  ASSERT_EQ(menu.GetRowCount(), 5);
  EXPECT_EQ(CString(menu.GetColID(1).GetString()), L"Sub Menu1");
  EXPECT_EQ(NxdCellText(menu, 0, 0), L"-----");  // no Separator attribute
  Qz_Dataset& ds = start.Table(kSxDataset);
  // T, H, D of the list, an empty row, T, H and two D rows of the layout.
  ASSERT_EQ(ds.GetRowCount(), 8);
  // Rows 0 to 2 are the list block, row 3 is empty, and the layout block starts at 4 with its
  // title; its two data rows are 6 and 7. Column 0 holds the marks, so values start in column 1.
  // The CSV build further down has the title itself in column 0.
  EXPECT_EQ(NxdCellText(ds, 0, 0), L"T");
  EXPECT_EQ(NxdCellText(ds, 2, 1), L"gdsCodes");
  EXPECT_EQ(NxdCellText(ds, 4, 1), L"gdsCodes Layout");
  EXPECT_EQ(NxdCellText(ds, 7, 1), L"NAME");
  ASSERT_EQ(start.BuildCsv(), 1);
  EXPECT_EQ(NxdCellText(start.Table(kSxDataset), 0, 0), L"Start XML DataSet");
  ASSERT_EQ(start.BuildXml(), 1);
  EXPECT_GE(start.Table(kSxMenu).GetColIndex(L"SubMenu1"), 0);

  // A menu item shown by its text only with Separator "false".
  Qz_DOMElement* item = const_cast<Qz_DOMElement*>(ResolveElementPath(&e.project.startXml, L"ConnectGroup:Menu:Item"));
  // The lookup hands out a const element; the cast edits the document held by this test's own
  // Export. The tables do not follow by themselves, so another build is needed before the check.
  // Upper-case FALSE counts as false too.
  item->AddAttrStr(L"Separator", L"FALSE");
  ASSERT_EQ(start.BuildExcel(), 1);
  EXPECT_EQ(NxdCellText(start.Table(kSxMenu), 0, 0), L"&File");

  // The data-group use table: the fixture's scripts name no data group.
  EXPECT_EQ(start.Table(kSxUsedDataGroup).GetRowCount(), 0);

  // Without a protocol element the group fails while Protocol is selected.
  Qz_DOMElement* root = const_cast<Qz_DOMElement*>(ResolveElementPath(&e.project.startXml, L"ConnectGroup"));
  // The document stays changed from here on, so this comes after the checks that need the
  // protocol.
  root->RemoveChild(root->GetChildElement(L"Protocols"));
  EXPECT_EQ(start.BuildExcel(), 0);
  // Index 1 is the Protocol sub-category. With nothing selected in it the missing element no
  // longer matters: the group succeeds and leaves the table empty.
  CExportOptionTree::SetAllFlags(&e.Find(L"Start XML")->subCategories[1], 0);
  EXPECT_EQ(start.BuildExcel(), 1);
  EXPECT_EQ(start.Table(kSxProtocol).GetRowCount(), 0);
}

TEST(ExportTables, FormEventAndFunctionTables) {
  Export e;
  FormScriptTables forms(&e.tree, &e.project);
  ASSERT_EQ(forms.Build(kExportSheetMode), 1);
  Qz_Dataset& base = forms.Table(kFormBase);
  ASSERT_EQ(base.GetRowCount(), 2);  // orders.xml has no Window element
  EXPECT_EQ(Cell(base, 1, L"File Name"), L"popup.xml");
  Qz_Dataset& comps = forms.Table(kFormComponent);
  int tab = -1;
  // The test does not fix the order of components, so the row is searched by id. If Tab0 is
  // missing, tab stays -1 and the assertion stops the test before the index is used.
  for (int r = 0; r < comps.GetRowCount(); ++r)
    if (Cell(comps, r, L"ID") == L"Tab0") tab = r;
  ASSERT_GE(tab, 0);
  // The two tab pages have no Url: their empty texts joined by LF.
  EXPECT_EQ(std::wstring(Cell(comps, tab, L"Link Url")), L"\n");
  for (int r = 0; r < comps.GetRowCount(); ++r) EXPECT_NE(Cell(comps, r, L"ID"), L"tab1");
  Qz_Dataset& events = forms.Table(kFormComponentEvent);
  std::set<std::wstring> handlers;
  for (int r = 0; r < events.GetRowCount(); ++r) handlers.insert((LPCWSTR)Cell(events, r, L"Event Function"));
  EXPECT_EQ(handlers, (std::set<std::wstring>{L"Button0_OnClick", L"Edit0_OnChanged", L"Tab0_OnChanged",
                                              L"Close_OnClick"}));

  EventListTable list(&e.tree, &e.project);
  ASSERT_EQ(list.Build(kExportSheetMode), 1);
  Qz_Dataset& ev = list.Data();
  // Three forms times three form event names could give nine more rows, yet one is expected: for a
  // form, an event name alone does not earn a row.
  ASSERT_EQ(ev.GetRowCount(), 5);  // four application events, main's OnLoad
  EXPECT_EQ(Cell(ev, 0, L"App. Group"), L"Start XML");
  EXPECT_EQ(Cell(ev, 0, L"File Name"), L"start.xml");
  EXPECT_EQ(Cell(ev, 4, L"Function Name"), L"main_OnLoad");

  FunctionListTables functions(&e.tree, &e.project);
  ASSERT_EQ(functions.Build(kExportSheetMode), 1);
  Qz_Dataset& fl = functions.Data();
  std::vector<std::wstring> names;
  for (int r = 0; r < fl.GetRowCount(); ++r)
    names.push_back(std::wstring(Cell(fl, r, L"File Name")) + L":" + (LPCWSTR)Cell(fl, r, L"Function Name"));
  // Files come in project order: start.xml first, then the items of the group. Close_OnClick is
  // listed under popup.js, not under the item popup.xml.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"start.xml:App_OnLoad", L"start.xml:App_OnClosing",
                                              L"main.xml:main_OnLoad", L"main.xml:Button0_OnClick",
                                              L"main.xml:Edit0_OnChanged", L"popup.js:Close_OnClick"}));
  EXPECT_EQ(functions.Uses().GetColCount(), 6);
}

// --- Runs ------------------------------------------------------------------

TEST(ExportRun, ErrorTextsAndProgress) {
  Export e;
  CProjectExport x(&e.tree, &e.project);
  // A code is a stage plus a group. In 503000 the 500000 picks the CSV text and the 3000 adds
  // (Start XML); 300000 names no group, and 3000 alone gives just the group part. The texts are
  // compared letter for letter, down to the trailing blank.
  struct {
    int code;
    const wchar_t* text;
  } cases[] = {{300000, L"A error occurred during Excel exportting."},
               {503000, L"A error occurred during CSV File making. (Start XML) "},
               {3000, L" (Start XML) "},
               {104000, L"A error occurred during Export Data producing. (Form & Script) "},
               {401000, L"A error occurred during XML File making. (General File) "},
               {0, kNxdExportNoDescription}};
  for (const auto& c : cases) {
    x.errorStage = c.code;
    EXPECT_EQ(x.GetErrorText(), c.text) << c.code;
  }

  HWND text = ::CreateWindowExW(0, L"STATIC", L"start", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The progress bar class has to be registered before the bar is created; without it
  // CreateWindowExW returns null and the position checks below have no window to ask.
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&icc);
  HWND bar = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ::SendMessageW(bar, PBM_SETRANGE32, 0, 100);
  x.SetProgress(L"nothing", 5);  // no targets yet
  x.progressText = text;
  x.progressBar = bar;
  x.SetProgress(L"half", 50);
  // Positions outside 0 to 100 are ignored as a whole: neither the text nor the bar changes, as
  // the checks below show.
  for (int bad : {-1, 101}) x.SetProgress(L"bad", bad);
  wchar_t shown[32];
  ::GetWindowTextW(text, shown, 32);
  EXPECT_STREQ(shown, L"half");
  EXPECT_EQ(::SendMessageW(bar, PBM_GETPOS, 0, 0), 50);
  // Both targets are needed. With the text window gone the bar is not moved either and stays at
  // 50.
  x.progressText = nullptr;
  x.SetProgress(L"gone", 60);
  EXPECT_EQ(::SendMessageW(bar, PBM_GETPOS, 0, 0), 50);
  ::DestroyWindow(text);
  ::DestroyWindow(bar);
}

// The steps of a run as the progress dialog shows them: a text window and a
// bar of a class of ours that record what they are sent.
std::vector<std::pair<int, std::wstring>> g_steps;

// Both windows share this procedure. A text opens a new step with -1 and the position that follows
// fills it in, so the text must be sent before the position. A step whose position never arrives
// keeps -1 and shows up in the comparison.
LRESULT CALLBACK StepLogProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SETTEXT) g_steps.push_back({-1, (LPCWSTR)lp});
  if (m == PBM_SETPOS && !g_steps.empty()) g_steps.back().first = (int)wp;
  return ::DefWindowProcW(w, m, wp, lp);
}

struct StepLog {
  HWND text, bar;
  // The class stays registered after the first StepLog, so later registrations fail, which is
  // ignored; the new windows are created from the existing class.
  StepLog() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = StepLogProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NxdExportStepLog";
    ::RegisterClassW(&wc);
    text = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    bar = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    // Emptied last, so that neither the steps of an earlier run nor anything recorded while the
    // windows were created is counted.
    g_steps.clear();
  }
  ~StepLog() {
    ::DestroyWindow(text);
    ::DestroyWindow(bar);
  }
};

TEST(ExportRun, ProgressStepsOfTheXmlAndCsvRuns) {
  using Steps = std::vector<std::pair<int, std::wstring>>;
  // XML builds and writes General File and App. Group one after the other, so the build step at 2
  // is followed by its write step at 9. From Start XML on, just the build steps are reported.
  const Steps xmlOwn = {{1, L"Make dataset for export information.."},
                        {2, L"Make General File Information dataset.."},
                        {9, L"Create General File Information XML.."},
                        {11, L"Make App. Group Information dataset.."},
                        {19, L"Create App. Group Information XML.."},
                        {22, L"Make Start XML Information dataset.."},
                        {56, L"Create Form Information dataset.."},
                        {72, L"Create Event List Information dataset.."},
                        {88, L"Create Function List Information dataset.."}};
  // CSV builds its tables first and writes afterwards. With own or grouped files the build steps
  // reach 88 and the write steps then begin again at 10, so the numbers do not rise over the whole
  // run.
  const Steps csvBuild = {{1, L"Make dataset for export information.."},
                          {2, L"Make General File Information dataset.."},
                          {12, L"Make App. Group Information dataset.."},
                          {22, L"Make Start XML Information dataset.."},
                          {66, L"Make Form Information dataset.."},
                          {77, L"Make Event List Information dataset.."},
                          {88, L"Make Function Information List dataset.."}};
  // The fixture's own CSV files: no data group is used and no function is
  // called, so those two tables give no file and no step.
  Steps csvOwn = csvBuild;
  for (const auto& step : Steps{{10, L"Create General File Information CVS.."},
                                {20, L"Create App. Group Information CVS.."},
                                {46, L"Create Start XML Base Information CVS.."},
                                {48, L"Create Protocol Information CVS.."},
                                {50, L"Create Data Group Information CVS.."},
                                {54, L"Create Resource Information CVS.."},
                                {56, L"Create Component Information CVS.."},
                                {58, L"Create Global Variable Information CVS.."},
                                {60, L"Create Dataset Information CVS.."},
                                {62, L"Create Menu Information CVS.."},
                                {64, L"Create Menu Information CVS.."},
                                {71, L"Create Form Information CVS.."},
                                {73, L"Create Form Component Information CVS.."},
                                {75, L"Create Form Component Event Information CVS.."},
                                {86, L"Create Event List Information CVS.."},
                                {93, L"Create Function Information List CVS.."}})
    csvOwn.push_back(step);
  Steps csvGrouped = csvBuild;
  for (const auto& step : Steps{{10, L"Create General File Information CVS.."},
                                {20, L"Create App. Group Information CVS.."},
                                {86, L"Create Event List Information CVS.."},
                                {96, L"Create Start XML Information CSV files.."},
                                {96, L"Create Form & Script Information CSV files.."},
                                {97, L"Create Fuction Information List CSV files.."}})
    csvGrouped.push_back(step);
  Steps xmlAll = xmlOwn;
  // Takes out the two write steps, as a combined run makes no separate files. "Make Start XML
  // Information dataset.." stays, because its XML is not followed by two dots. The step appended
  // next would match as well, so the erase must come first.
  xmlAll.erase(std::remove_if(xmlAll.begin(), xmlAll.end(),
                              [](const auto& s) { return s.second.find(L" XML..") != std::wstring::npos; }),
               xmlAll.end());
  xmlAll.push_back({95, L"Make Project Information XML.."});
  Steps csvAll = csvBuild;
  csvAll.push_back({96, L"Create Project Information CSV files.."});
  struct {
    const wchar_t* name;
    int csv, grouped, all;
    Steps steps;
  } cases[] = {{L"xml own", 0, 0, 0, xmlOwn},      {L"xml all", 0, 0, 1, xmlAll}, {L"csv own", 1, 0, 0, csvOwn},
               {L"csv grouped", 1, 1, 0, csvGrouped}, {L"csv all", 1, 0, 1, csvAll}};
  for (auto& c : cases) {
    Export e;
    CString folder = FreshFolder(L"export_steps");
    StepLog log;
    CProjectExport x(&e.tree, &e.project);
    x.progressText = log.text;
    x.progressBar = log.bar;
    int done = c.csv ? x.MakeCsv(folder, c.grouped, c.grouped, c.grouped, c.all)
                     : x.MakeXml(folder, c.grouped, c.grouped, c.grouped, c.all);
    ASSERT_EQ(done, 1) << c.name;
    c.steps.push_back({100, L"Complete    " + std::wstring((LPCWSTR)folder)});
    EXPECT_EQ(g_steps, c.steps) << c.name;
  }
}

// One file for each of the eighteen tables, even for those without rows: UsedDataGroup and
// UsedFunctionList are in here but not in the CSV set. The groups stand in the order in which they
// are written, which helps in reading the failAt numbers of the failure test.
const std::set<std::wstring> kOwnXmlFiles = {
    L"Fixture_GeneralFileInformation.xml", L"Fixture_AppGroup.xml", L"Fixture_StartXMLBase.xml",
    L"Fixture_Protocol.xml", L"Fixture_DataGroup.xml", L"Fixture_UsedDataGroup.xml", L"Fixture_Resource.xml",
    L"Fixture_Component.xml", L"Fixture_GlobalVariable.xml", L"Fixture_Dataset.xml", L"Fixture_Menu.xml",
    L"Fixture_Frame.xml", L"Fixture_FormBase.xml", L"Fixture_FormComponent.xml", L"Fixture_FormComponentEvent.xml",
    L"Fixture_EventList.xml", L"Fixture_FunctionList.xml", L"Fixture_UsedFunctionList.xml"};

// The file sets of XML and CSV runs with each kind of combined output; the
// files are left for Python's csv and XML modules.
TEST(ExportRun, FilesOfTheFixture) {
  struct {
    const wchar_t* sub;
    int csv, start, forms, functions, all;
    std::set<std::wstring> files;
  } cases[] = {
      {L"xml_own", 0, 0, 0, 0, 0, kOwnXmlFiles},
      {L"xml_grouped", 0, 1, 1, 1, 0,
       {L"Fixture_GeneralFileInformation.xml", L"Fixture_AppGroup.xml", L"Fixture_StartXML.xml",
        L"Fixture_FormScript.xml", L"Fixture_EventList.xml", L"Fixture_FunctionList.xml"}},
      {L"xml_all", 0, 0, 0, 0, 1, {L"Fixture_ItemInformation.xml"}},
      // Empty tables give no file: no data group is used, nothing calls a function.
      {L"csv_own", 1, 0, 0, 0, 0,
       {L"Fixture_GeneralFileInformation.csv", L"Fixture_AppGroup.csv", L"Fixture_StartXMLBase.csv",
        L"Fixture_Protocol.csv", L"Fixture_DataGroup.csv", L"Fixture_Resource.csv", L"Fixture_Component.csv",
        L"Fixture_GlobalVariable.csv", L"Fixture_Dataset.csv", L"Fixture_Menu.csv", L"Fixture_Frame.csv",
        L"Fixture_FormBase.csv", L"Fixture_FormComponentList.csv", L"Fixture_FormComponentEventList.csv",
        L"Fixture_EventList.csv", L"Fixture_FunctionList.csv"}},
      {L"csv_grouped", 1, 1, 1, 1, 0,
       {L"Fixture_GeneralFileInformation.csv", L"Fixture_AppGroup.csv", L"Fixture_StartXML.csv",
        L"Fixture_FormScript.csv", L"Fixture_EventList.csv", L"Fixture_FunctionList.csv"}},
      {L"csv_all", 1, 0, 0, 0, 1, {L"Fixture_ItemInformation.csv"}},
  };
  for (const auto& c : cases) {
    Export e;
    CString folder = FreshFolder(CString(L"nxd_export_peer\\") + c.sub);
    CProjectExport x(&e.tree, &e.project);
    x.codePage = 65001;
    int done = c.csv ? x.MakeCsv(folder, c.start, c.forms, c.functions, c.all)
                     : x.MakeXml(folder, c.start, c.forms, c.functions, c.all);
    ASSERT_EQ(done, 1) << c.sub << " " << (LPCWSTR)x.GetErrorText();
    EXPECT_EQ(FilesIn(folder), c.files) << c.sub;
  }
  // The combined document: eighteen table elements under "ProejctExport".
  Qz_XmlDOM doc;
  Qz_Buffer bytes;
  // This reads what the xml_all case has just written, so the loop above must run first.
  ASSERT_GT(Qz_File::ReadFile(ProgramFolder() + L"nxd_export_peer\\xml_all\\Fixture_ItemInformation.xml", bytes), 0);
  ASSERT_EQ(doc.LoadXML(bytes), 1);
  const Qz_DOMElement* root = doc.FindTagRecurs(L"ProejctExport");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->GetChildElementCount(), 18);
  EXPECT_EQ(CString(root->GetChildElement(1)->GetTag().GetString()), L"App.Group");
  Qz_Dataset groups;
  ASSERT_EQ(groups.LoadDataXml(root->GetChildElement(1)), 1);
  EXPECT_EQ(groups.GetRowCount(), 2);
  EXPECT_EQ(Cell(groups, 0, L"BaseURL"), L"forms/");
  std::string protocol = ReadBytes(ProgramFolder() + L"nxd_export_peer\\csv_own\\Fixture_Protocol.csv");
  EXPECT_EQ(protocol.substr(0, protocol.find("\r\n")),
            "ID,Name,ConnectionString,Driver ID,Driver Name,Driver Ver,Sync,TimeOut,Version,Description");
  // The http description of the fixture contains quotes and commas. CSV wraps such a field in
  // quotes and doubles the inner ones, so "quotes" becomes ""quotes"" in the file.
  EXPECT_NE(protocol.find("\"HTTP, with \"\"quotes\"\", commas\""), std::string::npos);
}

TEST(ExportRun, OnlyTheEventListGivesOneFile) {
  Export e;
  // Deselecting everything in a group suppresses its files. That differs from a selected table
  // that is merely empty, which still gives an XML file.
  for (ExportCategory& c : e.tree.GetCategory(0)->subCategories)
    if (c.name != L"Event List") CExportOptionTree::SetAllFlags(&c, 0);
  CString folder = FreshFolder(L"export_events");
  CProjectExport x(&e.tree, &e.project);
  ASSERT_EQ(x.MakeXml(folder, 0, 0, 0, 0), 1);
  EXPECT_EQ(FilesIn(folder), (std::set<std::wstring>{L"Fixture_EventList.xml"}));
  CString all = FreshFolder(L"export_events_all");
  CProjectExport y(&e.tree, &e.project);
  ASSERT_EQ(y.MakeXml(all, 0, 0, 0, 1), 1);
  Qz_XmlDOM doc;
  Qz_Buffer bytes;
  Qz_File::ReadFile(all + L"Fixture_ItemInformation.xml", bytes);
  ASSERT_EQ(doc.LoadXML(bytes), 1);
  const Qz_DOMElement* root = doc.FindTagRecurs(L"ProejctExport");
  ASSERT_TRUE(root);
  // Adds 1 for each table element that has children. Elements of deselected tables may be present,
  // but must be empty.
  int filled = 0;
  for (int i = 0; i < root->GetChildElementCount(); ++i) filled += root->GetChildElement(i)->GetChildElementCount() > 0;
  EXPECT_EQ(filled, 1);
}

TEST(ExportRun, InjectedFailuresGiveTheirCodes) {
  Export e;
  CString folder = FreshFolder(L"export_fail");
  {
    CProjectExport x(&e.tree, &e.project);
    // The hook takes the place of the disk write, and a result of 0 means failure. The code is
    // 400000 for making XML files plus 1000 for General File, and the message adds the path.
    x.writeFile = [](LPCWSTR, const Qz_Buffer&) { return 0; };
    EXPECT_EQ(x.MakeXml(folder, 0, 0, 0, 0), 0);
    EXPECT_EQ(x.errorStage, 401000);
    EXPECT_EQ(x.GetErrorText(), L"A error occurred during XML File making. (General File) \r\nFail to write file " +
                                    folder + L"Fixture_GeneralFileInformation.xml");
  }
  // A CSV run with own files writes 16 files here: General File, App. Group, nine for Start XML,
  // three for the forms, then events and functions. So write 3 is the first Start XML file and
  // write 16 the function list.
  struct {
    int failAt;  // the n-th write fails
    int code;
  } csv[] = {{1, 501000}, {2, 502000}, {3, 503000}, {16, 506000}};
  for (const auto& c : csv) {
    CProjectExport x(&e.tree, &e.project);
    int n = 0;
    // Counts the calls and fails the chosen one; the others go to the disk. WriteFile reports
    // success as zero or more, while the hook must return non-zero for it, hence the comparison
    // with 0.
    x.writeFile = [&](LPCWSTR path, const Qz_Buffer& b) { return ++n == c.failAt ? 0 : Qz_File::WriteFile(path, b) >= 0; };
    EXPECT_EQ(x.MakeCsv(FreshFolder(L"export_fail"), 0, 0, 0, 0), 0);
    EXPECT_EQ(x.errorStage, c.code) << c.failAt;
  }
  // An XML file that cannot be written names its own group.
  struct {
    // Start XML takes writes 3 to 12, the forms 13 to 15, events 16 and functions 17 and 18, so
    // both function files give 406000. The combined file belongs to no group, and its code is the
    // bare 400000.
    int all, failAt;
    int code;
  } xml[] = {{0, 1, 401000}, {0, 2, 402000}, {0, 3, 403000}, {0, 13, 404000},
             {0, 16, 405000}, {0, 17, 406000}, {0, 18, 406000}, {1, 1, 400000}};
  for (const auto& c : xml) {
    CProjectExport x(&e.tree, &e.project);
    int n = 0;
    x.writeFile = [&](LPCWSTR path, const Qz_Buffer& b) { return ++n == c.failAt ? 0 : Qz_File::WriteFile(path, b) >= 0; };
    EXPECT_EQ(x.MakeXml(FreshFolder(L"export_fail"), 0, 0, 0, c.all), 0);
    EXPECT_EQ(x.errorStage, c.code) << c.failAt;
    EXPECT_EQ(n, c.failAt) << "the run stops at the failed file";
  }
  {
    CProjectExport x(&e.tree, &e.project);
    x.errorStage = 403000;
    EXPECT_EQ(x.GetErrorText(), L"A error occurred during XML File making. (Start XML) ");
  }
  // A real failure in the middle of a run: the Protocol file's name is taken
  // by a folder. The files before it are whole, nothing else is left, and
  // the run says which group failed.
  {
    CString mid = FreshFolder(L"export_fail_mid");
    ::CreateDirectoryW(mid + L"Fixture_Protocol.xml", nullptr);
    CProjectExport x(&e.tree, &e.project);
    // Agrees to replacing, so the run goes on to the write that is meant to fail even if the
    // folder's name counts as an existing file.
    x.confirmReplace = [](const std::vector<CString>&) { return 1; };
    EXPECT_EQ(x.MakeXml(mid, 0, 0, 0, 0), 0);
    EXPECT_EQ(x.errorStage, 403000);
    const CString text = x.GetErrorText();
    EXPECT_EQ(text.Find(L"A error occurred during XML File making. (Start XML) \r\nFail to write file " + mid +
                        L"Fixture_Protocol.xml: "),
              0)
        << (LPCWSTR)text;
    // The text ".xml: " is six characters long, so a length above its position plus 7 means that
    // at least two characters follow. The reason depends on the system and its language and is
    // therefore not compared.
    EXPECT_GT(text.GetLength(), text.Find(L".xml: ") + 7) << "the system's reason follows";
    // FilesIn leaves out folders, so the one that blocks Fixture_Protocol.xml does not appear. The
    // exact set also rules out partial or temporary files.
    EXPECT_EQ(FilesIn(mid), (std::set<std::wstring>{L"Fixture_GeneralFileInformation.xml", L"Fixture_AppGroup.xml",
                                                     L"Fixture_StartXMLBase.xml"}));
    Qz_XmlDOM doc;
    Qz_Buffer bytes;
    ASSERT_GT(Qz_File::ReadFile(mid + L"Fixture_StartXMLBase.xml", bytes), 0);
    EXPECT_EQ(doc.LoadXML(bytes), 1);
    ::RemoveDirectoryW(mid + L"Fixture_Protocol.xml");
  }
  // A folder that is not there, or cannot be one, is found before anything
  // is built or written; the message names it with the system's reason.
  struct {
    bool csv;
    CString out;
    int code;
    const wchar_t* stage;
  } folders[] = {{true, folder + L"missing\\", 500000, L"A error occurred during CSV File making."},
                 {false, L"C:\\Z:\\" + folder.Mid(3) + L"out\\", 400000, L"A error occurred during XML File making."},
                 {false, folder + L"Fixture_none.txt\\", 400000, L"A error occurred during XML File making."}};
  // The third target needs this file: its name is what the path uses as a folder, so it must exist
  // before the loop.
  Qz_File::WriteFile(folder + L"Fixture_none.txt", L"x", -1, 65001);
  for (const auto& f : folders) {
    CProjectExport x(&e.tree, &e.project);
    int writes = 0;
    x.writeFile = [&](LPCWSTR, const Qz_Buffer&) { return ++writes, 1; };
    EXPECT_EQ(f.csv ? x.MakeCsv(f.out, 0, 0, 0, 0) : x.MakeXml(f.out, 0, 0, 0, 0), 0) << (LPCWSTR)f.out;
    EXPECT_EQ(x.errorStage, f.code);
    EXPECT_EQ(writes, 0);
    const CString text = x.GetErrorText();
    EXPECT_EQ(text.Find(CString(f.stage) + L"\r\nThe folder " + f.out + L" cannot be written to: "), 0) << (LPCWSTR)text;
    EXPECT_GT(text.GetLength(), text.Find(L"written to: ") + 13) << "the system's reason follows";
  }
  // A builder failure: a form that is not well formed stops Form & Script.
  Export broken;
  // Item 1 is orders. Its path now ends in start.xml.missing, so the form cannot be loaded. The
  // other groups are deselected next, which leaves Form & Script as the group that can fail:
  // 100000 for building plus 4000.
  broken.project.groups[0].items[1].path = broken.project.startXmlPath + L".missing";
  for (ExportCategory& c : broken.tree.GetCategory(0)->subCategories)
    if (c.name != L"Form & Script") CExportOptionTree::SetAllFlags(&c, 0);
  CProjectExport y(&broken.tree, &broken.project);
  EXPECT_EQ(y.MakeXml(FreshFolder(L"export_fail"), 0, 0, 0, 0), 0);
  EXPECT_EQ(y.errorStage, 104000);
}

TEST(ExportRun, FilesOfTheSameNamesAreReplacedOnlyWhenTheUserSaysSo) {
  Export e;
  CString folder = FreshFolder(L"export_replace");
  Qz_File::WriteFile(folder + L"Fixture_EventList.xml", L"mine", -1, 65001);
  std::vector<CString> asked;
  // The refusal comes first: it must leave the folder as it was, so the second run meets the same
  // single file. MakeXml returns 0 for the refusal and 1 for the consent, just like the answer.
  for (int answer : {0, 1}) {
    CProjectExport x(&e.tree, &e.project);
    // The hook gets the full paths of the target files that exist already, here one of eighteen.
    // It has to be asked before the first write, or a refusal would leave new files next to the
    // old one.
    x.confirmReplace = [&](const std::vector<CString>& existing) {
      asked = existing;
      return answer;
    };
    EXPECT_EQ(x.MakeXml(folder, 0, 0, 0, 0), answer);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], folder + L"Fixture_EventList.xml");
    if (!answer) {
      EXPECT_EQ(ReadBytes(folder + L"Fixture_EventList.xml"), "mine");
      EXPECT_EQ(FilesIn(folder).size(), 1u);
      EXPECT_EQ(x.GetErrorText(), kNxdExportNotReplaced);
    } else {
      EXPECT_EQ(FilesIn(folder), kOwnXmlFiles);
    }
  }
}

TEST(ExportRun, ProjectNamesCannotLeaveTheFolder) {
  EXPECT_EQ(CProjectExport::SafeFileName(L"..\\up"), L".._up");
  EXPECT_EQ(CProjectExport::SafeFileName(L"a/b:c"), L"a_b_c");
  EXPECT_EQ(CProjectExport::SafeFileName(L".."), L"_");
  Export e;
  e.project.name = L"..\\..\\x";
  CString folder = FreshFolder(L"export_names");
  CProjectExport x(&e.tree, &e.project);
  ASSERT_EQ(x.MakeCsv(folder, 1, 1, 1, 0), 1);
  EXPECT_EQ(FilesIn(folder).count(L".._.._x_AppGroup.csv"), 1u);
}

// The Korean fixture project (EUC-KR, CRLF, no Protocols section) copied
// into a folder whose name has a blank and Hangul.
CString KoreanCopy() {
  CString folder = FreshFolder(L"\uC8FC\uBB38 \uD504\uB85C\uC81D\uD2B8");
  ::SHCreateDirectoryExW(nullptr, folder + L"forms", nullptr);
  wchar_t full[MAX_PATH];
  ::GetFullPathNameW(L"tests\\fixture\\korean\\", MAX_PATH, full, nullptr);
  // CopyFileW makes no folders, so forms has to exist first. FALSE allows overwriting, which is
  // needed because FreshFolder does not clear the forms subfolder and a main.xml of an earlier run
  // may still be there.
  const CString from = full;
  ::CopyFileW(from + L"start.xml", folder + L"start.xml", FALSE);
  ::CopyFileW(from + L"forms\\main.xml", folder + L"forms\\main.xml", FALSE);
  return folder;
}

// A smaller counterpart of LoadFixtureProject with one group and one form. Here too p must stay in
// place, because findComponent points into p.startXml.
void LoadKoreanProject(NxdExportProject& p, const CString& folder) {
  p.name = L"\uC8FC\uBB38";
  p.startXmlPath = folder + L"start.xml";
  p.codePage = 949;
  Qz_Buffer bytes;
  Qz_File::ReadFile(p.startXmlPath, bytes);
  p.startXml.Clear();
  p.startXml.LoadXML(bytes);
  const Qz_DOMElement* groups = p.startXml.FindTagRecurs(L"AppGroups");
  NxdExportGroup main;
  main.name = L"Main";
  main.element = *groups->GetChildElement(L"AppGroup", 0);
  main.baseUrl = folder + L"forms\\";
  NxdExportEntry e;
  e.kind = kExportKindForm;
  e.text = L"main";
  e.formName = L"main";
  e.path = folder + L"forms\\main.xml";
  main.items.push_back(e);
  p.groups = {main};
  const Qz_DOMElement* container = p.startXml.FindTagRecurs(L"Container");
  p.findComponent = [container](LPCWSTR tag) -> const Qz_DOMElement* {
    for (int i = 0; container && i < container->GetChildElementCount(); ++i)
      if (container->GetChildElement(i)->GetAttrStr(L"Id").CompareNoCase(tag) == 0) return container->GetChildElement(i);
    return nullptr;
  };
  p.applicationEvents = {L"OnInit", L"OnLoad"};
  p.formEvents = {L"OnLoad"};
  p.componentEvents = [](LPCWSTR) { return std::vector<CString>{L"OnClick"}; };
}

// The Korean fixture project as its users keep it: EUC-KR files with CRLF,
// Hangul texts, a folder name with a blank and Hangul, and no Protocols
// section. While Protocol is selected (its ID and Name are fixed items) the
// Start XML group fails: XML has written its first two files whole, CSV
// none. With Protocol deselected both exports succeed in the Korean code
// page, with the Hangul texts in the files.
TEST(ExportRun, KoreanProjectWithoutProtocols) {
  const CString folder = KoreanCopy();
  // Listed in writing order: the first two are those an XML run leaves behind when Start XML
  // fails. The list also serves CSV, where the extension is swapped below.
  const std::wstring xmlFiles[] = {L"_GeneralFileInformation.xml", L"_AppGroup.xml", L"_StartXML.xml",
                                   L"_FormScript.xml", L"_EventList.xml", L"_FunctionList.xml"};
  const std::wstring name = L"\uC8FC\uBB38";
  for (int csv : {0, 1}) {
    // New for each pass, because the first pass deselects Protocol and the second must fail on it
    // again.
    CExportOptionTree tree;
    tree.LoadText(kNxdDefaultExportOption, (int)strlen(kNxdDefaultExportOption));
    NxdExportProject p;
    LoadKoreanProject(p, folder);
    const CString out = FreshFolder(csv ? L"korean_csv" : L"korean_xml");
    {
      CProjectExport x(&tree, &p);
      x.codePage = 949;
      EXPECT_EQ(csv ? x.MakeCsv(out, 1, 1, 1, 0) : x.MakeXml(out, 1, 1, 1, 0), 0) << csv;
      // The failure comes from building, before a file of this group is written, so both formats
      // give the same code: 100000 for building plus 3000 for Start XML.
      EXPECT_EQ(x.errorStage, 103000);
      EXPECT_EQ(x.GetErrorText(), L"A error occurred during Export Data producing. (Start XML) ");
    }
    std::set<std::wstring> written;
    // XML works group by group, so General File and App. Group are on disk by then. CSV builds its
    // tables before its first write and leaves nothing.
    if (!csv) written = {name + xmlFiles[0], name + xmlFiles[1]};
    EXPECT_EQ(FilesIn(out), written) << csv;
    for (const std::wstring& f : written) {
      Qz_XmlDOM doc;
      Qz_Buffer bytes;
      ASSERT_GT(Qz_File::ReadFile(out + f.c_str(), bytes), 0);
      EXPECT_EQ(doc.LoadXML(bytes), 1) << "a file left by the failed run is whole";
    }

    for (ExportCategory& c : tree.GetCategory(0)->subCategories)
      for (ExportCategory& sub : c.subCategories)
        if (c.name == L"Start XML" && sub.name == L"Protocol") CExportOptionTree::SetAllFlags(&sub, 0);
    const CString again = FreshFolder(csv ? L"korean_csv_done" : L"korean_xml_done");
    // The tree and the project are those of the failed run, so this also shows that a failure
    // leaves them usable.
    CProjectExport x(&tree, &p);
    x.codePage = 949;
    ASSERT_EQ(csv ? x.MakeCsv(again, 1, 1, 1, 0) : x.MakeXml(again, 1, 1, 1, 0), 1) << (LPCWSTR)x.GetErrorText();
    std::set<std::wstring> all;
    // Taken by value, since CSV replaces the last three letters: _AppGroup.xml becomes
    // _AppGroup.csv.
    for (std::wstring suffix : xmlFiles) {
      if (csv) suffix.replace(suffix.size() - 3, 3, L"csv");
      all.insert(name + suffix);
    }
    EXPECT_EQ(FilesIn(again), all) << csv;
    const CString start = again + name.c_str() + (csv ? L"_StartXML.csv" : L"_StartXML.xml");
    if (csv) {
      // The Start XML page: the application's title in EUC-KR.
      EXPECT_NE(ReadBytes(start).find("\xC7\xD1\xB1\xDB \xC1\xD6\xB9\xAE"), std::string::npos);
      continue;
    }
    Qz_XmlDOM doc;
    Qz_Buffer bytes;
    ASSERT_GT(Qz_File::ReadFile(start, bytes), 0);
    ASSERT_EQ(doc.LoadXML(bytes), 1);
    const Qz_DOMElement* base = doc.FindTagRecurs(L"StartXMLBase");
    const Qz_DOMElement* components = doc.FindTagRecurs(L"Component");
    ASSERT_TRUE(base && components);
    Qz_Dataset table;
    ASSERT_EQ(table.LoadDataXml(base), 1);
    EXPECT_EQ(Cell(table, 0, L"Title"), L"\uD55C\uAE00 \uC8FC\uBB38");
    // The same dataset is loaded a second time, and the 4 rows expected below are the components
    // alone, so a load must replace the earlier rows.
    ASSERT_EQ(table.LoadDataXml(components), 1);
    EXPECT_EQ(table.GetRowCount(), 4) << "the Container element is found by the link's lower-case name";
    EXPECT_EQ(Cell(table, 3, L"Title"), L"\uD45C");
  }
}

}  // namespace
