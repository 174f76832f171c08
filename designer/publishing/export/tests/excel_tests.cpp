// The spreadsheet automation against the stand-in server QzFakeExcel.exe,
// registered as "Excel.Application" in the prefix the window tests start
// from: a session's calls and the workbook the stand-in keeps (sheet order,
// widths, bold cells), failed calls in the trace file, a call without an
// answer cancelled after the call time-out, the name tables, the
// stand-in saving when told to, "Couldn't start Excel." for a server that
// does not start and "Excel not Installed." when the ProgID is not
// registered.
#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <filesystem>

#include "FakeExcelBook.h"
#include "NxdExcelAutomation.h"
#include "VqTestSupport.h"

namespace fs = std::filesystem;

namespace {

class CExcelTestApp : public CWinApp {
 public:
  CExcelTestApp() : CWinApp(L"NxdExcelTests") {}
};
CExcelTestApp theApp;

Qz_Dataset Table(LPCWSTR id) {
  Qz_Dataset t;
  t.SetId(id);
  return t;
}

std::string Log(const fs::path& folder) { return fakeexcel::ReadFileBytes((folder / L"excel.log").wstring()); }

class ExcelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = fs::path(temp) / (L"excel_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                                 std::to_wstring(m_runs++));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    // The stand-in is started by this process and finds its folder in the environment.
    ::SetEnvironmentVariableW(L"QZ_STANDIN_DIR", m_folder.c_str());
  }
  void TearDown() override { ::CoUninitialize(); }
  // The stand-in writes its book when its last reference goes.
  std::vector<fakeexcel::BookSheet> BookAfterRelease(LPCWSTR name = L"Book1.ini") {
    fs::path ini = m_folder / name;
    EXPECT_TRUE(vqtest::PumpUntil([&] { return fs::exists(ini); }, 30000)) << ini;
    vqtest::PumpFor(200);
    return fakeexcel::ReadBookIni(ini.wstring());
  }
  fs::path m_folder;
  static int m_runs;
};
int ExcelTest::m_runs = 0;

NxdCellFont Font(int bold) {
  NxdCellFont f;
  f.face = L"\uad74\ub9bc\uccb4";
  f.size = 9;
  f.bold = bold;
  return f;
}

TEST_F(ExcelTest, ASessionBuildsTheWorkbookInTheServer) {
  {
    CExcelAutomation excel;
    ASSERT_EQ(excel.Start(1), 0);
    EXPECT_EQ(excel.Started(), 1);
    EXPECT_EQ(excel.GetVersion(), 11);
    EXPECT_EQ(excel.SetSheetName(Table(L"First")), 0);
    EXPECT_EQ(excel.SelectCell(0, 0), 0);
    EXPECT_EQ(excel.SetFont(0, Font(1)), 0);
    EXPECT_EQ(excel.SetColumnWidth(12), 0);
    EXPECT_EQ(excel.SetValue(L"Title"), 0);
    EXPECT_EQ(excel.SelectCell(1, 26), 0);
    EXPECT_EQ(excel.SetFont(0, Font(0)), 0);
    EXPECT_EQ(excel.SetColumnWidth(10), 0);
    EXPECT_EQ(excel.SetValue(L"\ud55c\uae00, \"quoted\""), 0);
    EXPECT_EQ(excel.SetValue(L""), 0);  // sets nothing
    // Added sheets go before the active one: the tabs read Third, Second, First.
    EXPECT_EQ(excel.AddSheet(Table(L"Second")), 0);
    EXPECT_EQ(excel.AddSheet(Table(L"Third")), 0);
    EXPECT_EQ(excel.SelectCell(0, 702), 0);
    EXPECT_EQ(excel.SetValue(L"far"), 0);
    EXPECT_EQ(excel.Show(1), 0);
    excel.Detach();
    EXPECT_EQ(excel.Started(), 0);
    excel.Detach();  // once is enough
  }
  auto book = BookAfterRelease();
  ASSERT_EQ(book.size(), 3u);
  EXPECT_EQ(book[0].name, L"Third");
  EXPECT_EQ(book[1].name, L"Second");
  EXPECT_EQ(book[2].name, L"First");
  EXPECT_EQ(book[2].widths[1], 12);
  EXPECT_EQ(book[2].widths[27], 10);
  EXPECT_EQ(book[2].bold, (std::set<std::wstring>{L"A1"}));
  EXPECT_EQ(book[0].columns, 703);
  std::string csv = fakeexcel::ReadFileBytes((m_folder / L"Book1_3.csv").wstring());
  EXPECT_NE(csv.find("Title"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\"\xED\x95\x9C\xEA\xB8\x80, \"\"quoted\"\"\""), std::string::npos) << csv;
  EXPECT_TRUE(fs::file_size(m_folder / L"Book1.xlsx") > 0);
  std::string log = Log(m_folder);
  for (const char* call : {"Application.workbooks get ()", "Workbooks.add get (-4167)", "Workbook.worksheets get (1)",
                           "Workbook.sheets get ()", "Application.version get ()",
                           "Application.displayclipboardwindow put (0)", "Worksheet.name put (\"First\")",
                           "Worksheet.range get (\"AA2\", \"AA2\")", "Worksheet.range get (\"AAA1\", \"AAA1\")",
                           "Font.name put (\"\xEA\xB5\xB4\xEB\xA6\xBC\xEC\xB2\xB4\")", "Font.bold put (1)",
                           "Font.size put (9)", "Range.columnwidth put (12)", "Sheets.add call ()",
                           "Application.windowstate put (-4143)", "Application.visible put (True)"})
    EXPECT_NE(log.find(call), std::string::npos) << call << "\n" << log;
  // The version is read once.
  EXPECT_EQ(log.find("Application.version get ()"), log.rfind("Application.version get ()"));
}

TEST_F(ExcelTest, FailedCallsAreAppendedToTheTrace) {
  ::DeleteFileW(NxdAutomationTracePath());
  {
    CExcelAutomation excel;
    ASSERT_EQ(excel.Start(1), 0);
    // A name the program refuses leaves its own; adding did not fail.
    EXPECT_EQ(excel.AddSheet(Table(L"no/slash")), 0);
    EXPECT_LT(excel.SelectRange(L"", L""), 0);
    excel.Detach();
  }
  auto book = BookAfterRelease();
  ASSERT_EQ(book.size(), 2u);
  EXPECT_EQ(book[0].name, L"Sheet2");
  std::string trace = fakeexcel::ReadFileBytes(NxdAutomationTracePath().GetString());
  // Both reports are kept, one line each.
  size_t put = trace.find("Export Error:Dispatch Put ( IWorkSheet.Name ) failed with 0x");
  size_t get = trace.find("Export Error:Dispatch Get ( IWorkSheet.Range ) failed with 0x");
  EXPECT_NE(put, std::string::npos) << trace;
  EXPECT_NE(get, std::string::npos) << trace;
  EXPECT_LT(put, get);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
}

TEST_F(ExcelTest, TheNameTables) {
  int application = NxdFindObjectName(L"Application");
  ASSERT_GE(application, 0);
  EXPECT_EQ(NxdFindObjectName(L"application"), application);
  int visible = NxdFindMemberName(application, L"Visible");
  EXPECT_EQ(NxdFindMemberName(application, L"VISIBLE"), visible);
  EXPECT_NE(NxdFindMemberName(NxdFindObjectName(L"Range"), L"Visible"), visible);
  // Up to 16 object names; the 17th is not kept, and a call for it still works.
  for (int i = NxdObjectNameCount(); i < 16; ++i) EXPECT_GE(NxdFindObjectName((L"Probe" + std::to_wstring(i)).c_str()), 0);
  EXPECT_EQ(NxdFindObjectName(L"OneTooMany"), -1);
  EXPECT_EQ(NxdObjectNameCount(), 16);
  CExcelAutomation excel;
  ASSERT_EQ(excel.Start(0), 0);
  CLSID clsid;
  ASSERT_HRESULT_SUCCEEDED(::CLSIDFromProgID(L"Excel.Application", &clsid));
  IDispatch* app = nullptr;
  ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, (void**)&app));
  VARIANT result;
  EXPECT_HRESULT_SUCCEEDED(NxdInvokeByName(app, L"OneTooMany", L"Version", DISPATCH_PROPERTYGET, &result, 0, nullptr));
  EXPECT_EQ(result.vt, VT_BSTR);
  VariantClear(&result);
  app->Release();
  // Detach lets go only of a program with a workbook opened.
  excel.Detach();
  EXPECT_EQ(excel.Started(), 1);
}

// A call the program does not answer in time is cancelled (under Wine the
// cancelled call still returns only once the program answers); the program
// is not asked again, and the failure is in the trace.
TEST_F(ExcelTest, ACallWithoutAnswerIsCancelled) {
  ::DeleteFileW(NxdAutomationTracePath());
  ::SetEnvironmentVariableW(L"QZ_FAKEEXCEL_HANG", L"columnwidth:5000");
  {
    CExcelAutomation excel;
    excel.SetCallTimeout(1000);
    ASSERT_EQ(excel.Start(1), 0);
    ::SetEnvironmentVariableW(L"QZ_FAKEEXCEL_HANG", nullptr);
    ASSERT_EQ(excel.SelectCell(0, 0), 0);
    EXPECT_EQ(excel.SetColumnWidth(12), RPC_E_CALL_CANCELED);
    EXPECT_TRUE(excel.Lost());
    DWORD start = ::GetTickCount();
    EXPECT_LT(excel.SetValue(L"late"), 0);
    EXPECT_LT(::GetTickCount() - start, 500u);
    excel.Detach();
  }
  std::string trace = fakeexcel::ReadFileBytes(NxdAutomationTracePath().GetString());
  EXPECT_NE(trace.find("Export Error:Dispatch Put ( IRange.ColumnWidth ) failed with 0x80010002"), std::string::npos)
      << trace;
  // The stand-in still writes its book once it has let go.
  EXPECT_FALSE(BookAfterRelease().empty());
}

// The stand-in saves a workbook when told to (Workbook.SaveAs), as a zip of
// the workbook's parts.
TEST_F(ExcelTest, TheStandInSavesWhenToldTo) {
  CLSID clsid;
  ASSERT_HRESULT_SUCCEEDED(::CLSIDFromProgID(L"Excel.Application", &clsid));
  IDispatch* app = nullptr;
  ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, (void**)&app));
  VARIANT books, book, path;
  ASSERT_HRESULT_SUCCEEDED(NxdInvokeByName(app, L"Application", L"Workbooks", DISPATCH_PROPERTYGET, &books, 0, nullptr));
  ASSERT_EQ(books.vt, VT_DISPATCH);
  ASSERT_HRESULT_SUCCEEDED(NxdInvokeByName(books.pdispVal, L"WorkBooks", L"Add", DISPATCH_METHOD, &book, 0, nullptr));
  ASSERT_EQ(book.vt, VT_DISPATCH);
  fs::path saved = m_folder / L"told.xlsx";
  VariantInit(&path);
  path.vt = VT_BSTR;
  path.bstrVal = ::SysAllocString(saved.c_str());
  EXPECT_HRESULT_SUCCEEDED(NxdInvokeByName(book.pdispVal, L"WorkBook", L"SaveAs", DISPATCH_METHOD, nullptr, 1, &path));
  VariantClear(&path);
  VariantClear(&book);
  VariantClear(&books);
  EXPECT_EQ(fakeexcel::ReadFileBytes(saved.wstring()).substr(0, 4), std::string("PK\x03\x04"));
  app->Release();
}

// Save of a book never saved writes it to the stand-in's folder; a
// stand-in started without one refuses (it does not write to a drive's root).
TEST_F(ExcelTest, TheStandInSavesOnlyIntoItsFolder) {
  for (bool withFolder : {true, false}) {
    if (!withFolder) {
      // The first server has ended (its log says so) before the next one starts.
      EXPECT_TRUE(vqtest::PumpUntil([&] { return Log(m_folder).find("\nended") != std::string::npos; }, 30000));
      ::SetEnvironmentVariableW(L"QZ_STANDIN_DIR", nullptr);
    }
    CLSID clsid;
    ASSERT_HRESULT_SUCCEEDED(::CLSIDFromProgID(L"Excel.Application", &clsid));
    IDispatch* app = nullptr;
    ASSERT_HRESULT_SUCCEEDED(::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, (void**)&app));
    VARIANT books, book;
    ASSERT_HRESULT_SUCCEEDED(NxdInvokeByName(app, L"Application", L"Workbooks", DISPATCH_PROPERTYGET, &books, 0, nullptr));
    ASSERT_HRESULT_SUCCEEDED(NxdInvokeByName(books.pdispVal, L"WorkBooks", L"Add", DISPATCH_METHOD, &book, 0, nullptr));
    HRESULT saved = NxdInvokeByName(book.pdispVal, L"WorkBook", L"Save", DISPATCH_METHOD, nullptr, 0, nullptr);
    VariantClear(&book);
    VariantClear(&books);
    app->Release();
    if (withFolder) {
      EXPECT_HRESULT_SUCCEEDED(saved);
      EXPECT_TRUE(fs::exists(m_folder / L"Book1.xlsx"));
    } else {
      EXPECT_HRESULT_FAILED(saved);
      for (const wchar_t* root : {L"C:\\Book1.xlsx", L"Z:\\Book1.xlsx"}) EXPECT_FALSE(fs::exists(root)) << root;
    }
  }
}

// A program that went away while it was driven (it ended, or was ended)
// is lost as well: its calls fail, and the export does not go on as if the
// workbook were being filled. (Wine's class table keeps the ended server
// for a while, so no later test of this program starts the stand-in.)
TEST_F(ExcelTest, AProgramThatWentAwayIsLost) {
  CExcelAutomation excel;
  ASSERT_EQ(excel.Start(1), 0);
  ASSERT_EQ(excel.SelectCell(0, 0), 0);
  // The stand-in this test started (the test's session has no other).
  DWORD server = 0;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {sizeof(entry)};
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, L"QzFakeExcel.exe") == 0) server = entry.th32ProcessID;
  ::CloseHandle(snapshot);
  ASSERT_NE(server, 0u);
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, server);
  ASSERT_NE(process, nullptr);
  ::TerminateProcess(process, 1);
  EXPECT_EQ(::WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  ::CloseHandle(process);
  int put = excel.SetValue(L"gone");
  EXPECT_LT(put, 0);
  EXPECT_TRUE(excel.Lost()) << std::hex << put;
  EXPECT_LT(excel.SetColumnWidth(12), 0);
  excel.Detach();
}

// Registered but not starting: "Couldn't start Excel.".
TEST_F(ExcelTest, RegisteredButNotStarting) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Excel.Application\\CLSID", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
            ERROR_SUCCESS);
  const wchar_t nowhere[] = L"{0D7F5E3A-1B2C-4D5E-8F90-A1B2C3D4E5F6}";
  ::RegSetValueExW(key, nullptr, 0, REG_SZ, (const BYTE*)nowhere, sizeof(nowhere));
  ::RegCloseKey(key);
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{0D7F5E3A-1B2C-4D5E-8F90-A1B2C3D4E5F6}\\LocalServer32", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t server[] = L"C:\\no such folder\\none.exe";
  ::RegSetValueExW(key, nullptr, 0, REG_SZ, (const BYTE*)server, sizeof(server));
  ::RegCloseKey(key);
  vqtest::MessageBoxAnswerer boxes(IDOK);
  CExcelAutomation excel;
  EXPECT_LT(excel.Start(1), 0);
  ASSERT_EQ(boxes.Count(), 1);
  EXPECT_EQ(boxes.Answered()[0].caption, L"Export Error");
  EXPECT_EQ(boxes.Answered()[0].text, L"Couldn't start Excel.");
  EXPECT_EQ(excel.Started(), 0);
}

// Without the ProgID the program is "not installed"; Detach then does nothing.
TEST_F(ExcelTest, NotRegistered) {
  ASSERT_EQ(::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Excel.Application"), ERROR_SUCCESS);
  vqtest::MessageBoxAnswerer boxes(IDOK);
  CExcelAutomation excel;
  EXPECT_LT(excel.Start(1), 0);
  ASSERT_EQ(boxes.Count(), 1);
  EXPECT_EQ(boxes.Answered()[0].caption, L"Export Error");
  EXPECT_EQ(boxes.Answered()[0].text, L"Excel not Installed.");
  EXPECT_EQ(excel.Started(), 0);
  excel.Detach();
  EXPECT_EQ(excel.Started(), 0);
}

}  // namespace
