// QzFakeExcel.exe: a stand-in of the spreadsheet program's automation
// server for the tests, an out-of-process server under the ProgID
// "Excel.Application" whose objects are reached by member name only.
//
// It keeps its workbooks in memory: sheets in tab order (Sheets.Add puts a
// new sheet before the active one and activates it), cells with their
// values and fonts, column widths. Every call is logged with its arguments
// to "excel.log" in QZ_STANDIN_DIR. When the last reference is released it
// writes each workbook there as "<Book>.xlsx" with, for inspection,
// "<Book>.ini" (sheet order, widths, bold cells) and "<Book>_<n>.csv" per
// sheet; Workbook.SaveAs(path) and Save write the .xlsx when asked.
//
//   QzFakeExcel.exe /RegServer | /UnregServer   registers in HKEY_CLASSES_ROOT
//   QzFakeExcel.exe -Embedding                  started by COM
// A server that no client reaches within a minute, or that hears no call
// for ten minutes, ends by itself. QZ_FAKEEXCEL_HANG="<member>:<ms>" makes
// the first call of that member wait (a program that does not answer).
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FakeDispatch.h"
#include "FakeWorkbookFiles.h"

using namespace fakeauto;
using namespace fakeexcel;

namespace {

// A class id of our own; clients find the class by its ProgID.
const CLSID kFakeExcelClsid = {0x7d3e51a2, 0x6c1b, 0x4f0e, {0x8b, 0x2d, 0x45, 0x91, 0xa7, 0x3c, 0x0e, 0x61}};
const wchar_t kProgId[] = L"Excel.Application";
const wchar_t kLog[] = L"excel.log";
// SetTimer makes up an id of its own when it is given no window, so Serve recognises the tick by
// its null window and not by this number.
constexpr UINT_PTR kIdleTimer = 1;
constexpr DWORD kFirstClientMs = 60000, kIdleMs = 600000;

DWORD g_mainThread = 0;
// Living CExcelObject instances of every kind, so a client that holds only a Font still keeps the
// server running. The class factory is not counted.
LONG g_objects = 0;
// Set by the first object and not cleared again: from then on only the idle limit applies, no
// longer the limit for the first client.
bool g_everCreated = false;
DWORD g_lastCall = 0;
// Holds the books until the process ends, whatever the clients release, so that WriteBooks can
// still save them. Workbooks.Item counts these entries from 1.
std::vector<std::shared_ptr<FakeBook>> g_books;
int g_nextBook = 1;

std::wstring StandinFolder() {
  wchar_t dir[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"QZ_STANDIN_DIR", dir, MAX_PATH * 2);
  // The call returns 0 for an unset variable and the size it needs for a value that does not fit.
  // Both give an empty string, which callers take as "no folder".
  return n && n < MAX_PATH * 2 ? std::wstring(dir) : std::wstring();
}

// Text is put in quotes so that the log tells the string "5" from the number 5. A missing argument
// is tested for first, before the type of v is read.
std::wstring Quoted(const VARIANT* v) {
  if (ArgMissing(v)) return L"<missing>";
  if (v->vt == VT_BSTR) return L"\"" + ArgText(v) + L"\"";
  if (v->vt == VT_DISPATCH) return L"<object>";
  if (v->vt == VT_BOOL) return v->boolVal ? L"True" : L"False";
  return ArgText(v);
}

// A client may assign by value or by reference; both flags count as a put.
bool IsPut(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }

// QZ_FAKEEXCEL_HANG="<member>:<ms>": the first call of that member answers
// only after ms milliseconds (a program that stops answering for a while).
void HangIfAsked(const std::wstring& member) {
  static bool hung = false;
  wchar_t text[128];
  DWORD n = GetEnvironmentVariableW(L"QZ_FAKEEXCEL_HANG", text, 128);
  if (hung || !n || n >= 128) return;
  std::wstring setting = text;
  size_t colon = setting.find(L':');
  if (colon == std::wstring::npos || _wcsicmp(setting.substr(0, colon).c_str(), member.c_str()) != 0) return;
  // Set only once the member has matched, so calls of other members before it do not use up the
  // one wait.
  hung = true;
  LogLine(kLog, L"  hanging");
  // With "SaveAs:5000" the colon is at index 6 and the text after it gives 5000 ms. The wait
  // blocks the thread that runs the message loop, so calls of other clients wait as well.
  Sleep((DWORD)_wtoi(setting.c_str() + colon + 1));
}

// Every object of the server: counted for the server's life, and each call
// logged as "<Object>.<member> get|put|call (<arguments>)".
class CExcelObject : public CFakeDispatch {
 public:
  explicit CExcelObject(const wchar_t* kind) : m_kind(kind) {
    InterlockedIncrement(&g_objects);
    g_everCreated = true;
  }
  ~CExcelObject() override {
    // WM_QUIT makes GetMessageW in Serve return 0, which ends the loop there and leads on to
    // WriteBooks.
    if (InterlockedDecrement(&g_objects) == 0) PostThreadMessageW(g_mainThread, WM_QUIT, 0, 0);
  }

 protected:
  // Final, so that a derived class can only supply Answer and each call passes through the log,
  // the idle clock and the hang. The line is written before Answer runs, so a call that waits or
  // fails is already in the log; "failed" then follows on a line of its own.
  HRESULT Member(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) final {
    g_lastCall = GetTickCount();
    // Put is tested first, then method. A late-bound client may send the method and get flags
    // together, and such a call is logged as "call".
    std::wstring line = m_kind + L"." + name + (IsPut(flags) ? L" put (" : (flags & DISPATCH_METHOD) ? L" call (" : L" get (");
    for (size_t i = 0; i < args.size(); ++i) line += (i ? L", " : L"") + Quoted(args[i]);
    LogLine(kLog, line + L")");
    HangIfAsked(name);
    HRESULT hr = Answer(name, flags, args, result);
    if (FAILED(hr)) LogLine(kLog, L"  failed");
    return hr;
  }
  virtual HRESULT Answer(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) = 0;

 private:
  std::wstring m_kind;
};

// The font of a range: puts change every cell of the range.
class CFont : public CExcelObject {
 public:
  CFont(std::shared_ptr<FakeSheet> sheet, int r1, int c1, int r2, int c2)
      : CExcelObject(L"Font"), m_sheet(std::move(sheet)), m_r1(r1), m_c1(c1), m_r2(r2), m_c2(c2) {}

 protected:
  HRESULT Answer(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) override {
    // Indexing the map creates a cell that is not there yet, with the default font, so even a get
    // leaves a cell behind. Gets answer for the top left cell alone, also when the fonts in the
    // range differ.
    FakeFont& first = m_sheet->cells[{m_r1, m_c1}].font;
    if (!IsPut(flags)) {
      if (name == L"name") ResultText(result, first.name);
      else if (name == L"size") ResultLong(result, (long)first.size);
      else if (name == L"bold") ResultBool(result, first.bold);
      else if (name == L"italic") ResultBool(result, first.italic);
      else if (name == L"strikethrough") ResultBool(result, first.strikethrough);
      else if (name == L"color") ResultLong(result, first.color);
      else return DISP_E_MEMBERNOTFOUND;
      return S_OK;
    }
    if (args.empty()) return DISP_E_BADPARAMCOUNT;
    // The new value of a property put is taken from the last argument; any index arguments would
    // come before it.
    const VARIANT* v = args.back();
    for (int r = m_r1; r <= m_r2; ++r)
      for (int c = m_c1; c <= m_c2; ++c) {
        FakeFont& f = m_sheet->cells[{r, c}].font;
        if (name == L"name") f.name = ArgText(v);
        else if (name == L"size") f.size = ArgLong(v, 10);
        else if (name == L"bold") f.bold = ArgBool(v);
        else if (name == L"italic") f.italic = ArgBool(v);
        else if (name == L"strikethrough") f.strikethrough = ArgBool(v);
        else if (name == L"color") f.color = ArgLong(v);
        else return DISP_E_MEMBERNOTFOUND;
      }
    return S_OK;
  }

 private:
  std::shared_ptr<FakeSheet> m_sheet;
  int m_r1, m_c1, m_r2, m_c2;
};

class CRange : public CExcelObject {
 public:
  // Expects ordered corners (r1 <= r2, c1 <= c2), which CWorksheet sees to. With reversed ones the
  // loops of the puts would touch no cell.
  CRange(std::shared_ptr<FakeSheet> sheet, int r1, int c1, int r2, int c2)
      : CExcelObject(L"Range"), m_sheet(std::move(sheet)), m_r1(r1), m_c1(c1), m_r2(r2), m_c2(c2) {}

 protected:
  HRESULT Answer(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) override {
    if (name == L"font") {
      ResultObject(result, new CFont(m_sheet, m_r1, m_c1, m_r2, m_c2));
      return S_OK;
    }
    if (name == L"value" || name == L"value2") {
      if (!IsPut(flags)) {
        // Looks the cell up with find and not by index, so reading a value adds no cell to the
        // sheet.
        auto found = m_sheet->cells.find({m_r1, m_c1});
        ResultText(result, found == m_sheet->cells.end() ? std::wstring() : found->second.text);
        return S_OK;
      }
      if (args.empty()) return DISP_E_BADPARAMCOUNT;
      // Converted once and stored as text in each cell of the range; a number written here is read
      // back as a string.
      std::wstring text = ArgText(args.back());
      for (int r = m_r1; r <= m_r2; ++r)
        for (int c = m_c1; c <= m_c2; ++c) m_sheet->cells[{r, c}].text = text;
      return S_OK;
    }
    if (name == L"columnwidth") {
      if (!IsPut(flags)) {
        auto found = m_sheet->widths.find(m_c1);
        // Releases whatever the result held before its type is overwritten by hand.
        VariantClear(result);
        result->vt = VT_R8;
        // A column whose width was never set has no entry and answers 8.43. A range of several
        // columns answers for its leftmost one.
        result->dblVal = found == m_sheet->widths.end() ? 8.43 : found->second;
        return S_OK;
      }
      if (args.empty()) return DISP_E_BADPARAMCOUNT;
      VARIANT width;
      // VariantChangeType clears its destination first, so that must be a valid variant. The
      // converted double owns no memory and needs no clearing afterwards.
      VariantInit(&width);
      // The conversion also takes text that reads as a number. 0 and 255 themselves are allowed,
      // and the check comes before the loop, so a refused width changes no column.
      if (FAILED(VariantChangeType(&width, args.back(), 0, VT_R8)) || width.dblVal < 0 || width.dblVal > 255)
        return Fail(L"Unable to set the ColumnWidth property of the Range class");
      for (int c = m_c1; c <= m_c2; ++c) m_sheet->widths[c] = width.dblVal;
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  std::shared_ptr<FakeSheet> m_sheet;
  int m_r1, m_c1, m_r2, m_c2;
};

// The sheet being renamed is left out of the comparison with the others, so "data" can become
// "Data" although names are compared without regard to case.
bool ValidSheetName(const FakeBook& book, const FakeSheet& sheet, const std::wstring& name) {
  if (name.empty() || name.size() > 31 || name.find_first_of(L"[]:*?/\\") != std::wstring::npos) return false;
  for (const auto& other : book.sheets)
    if (other.get() != &sheet && _wcsicmp(other->name.c_str(), name.c_str()) == 0) return false;
  return true;
}

class CWorksheet : public CExcelObject {
 public:
  CWorksheet(std::shared_ptr<FakeBook> book, std::shared_ptr<FakeSheet> sheet)
      : CExcelObject(L"Worksheet"), m_book(std::move(book)), m_sheet(std::move(sheet)) {}

 protected:
  HRESULT Answer(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) override {
    if (name == L"name") {
      if (!IsPut(flags)) {
        ResultText(result, m_sheet->name);
        return S_OK;
      }
      if (args.empty()) return DISP_E_BADPARAMCOUNT;
      std::wstring text = ArgText(args.back());
      if (!ValidSheetName(*m_book, *m_sheet, text)) return Fail(L"Cannot rename a sheet to " + text);
      m_sheet->name = text;
      return S_OK;
    }
    if (name == L"range") {
      int r1, c1, r2, c2;
      if (args.empty() || !ParseCellAddress(ArgText(args[0]), r1, c1)) return Fail(L"Method 'Range' failed");
      // Without a second address the range is the single cell of the first.
      r2 = r1;
      c2 = c1;
      if (args.size() > 1 && !ArgMissing(args[1]) && !ParseCellAddress(ArgText(args[1]), r2, c2))
        return Fail(L"Method 'Range' failed");
      // The two corners may come in any order: "C5" and "A2" parse to (4, 2) and (1, 0), and the
      // range runs from (1, 0) to (4, 2).
      ResultObject(result, new CRange(m_sheet, std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)));
      return S_OK;
    }
    if (name == L"activate") {
      // The position is searched for on each call, because Sheets.Add shifts the tabs while this
      // object keeps pointing at the same sheet.
      for (size_t i = 0; i < m_book->sheets.size(); ++i)
        if (m_book->sheets[i] == m_sheet) m_book->active = (int)i;
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  std::shared_ptr<FakeBook> m_book;
  std::shared_ptr<FakeSheet> m_sheet;
};

// A sheet of a book by its 1-based index or its name; null when none.
std::shared_ptr<FakeSheet> SheetOf(const FakeBook& book, const VARIANT* which) {
  // A string is taken as a name only: "2" looks for a sheet called 2, not for the second tab.
  if (which->vt == VT_BSTR) {
    for (const auto& s : book.sheets)
      if (_wcsicmp(s->name.c_str(), ArgText(which).c_str()) == 0) return s;
    return nullptr;
  }
  // An argument that yields no number becomes 0, which lies outside 1 to count and so finds no
  // sheet.
  long i = ArgLong(which, 0);
  return i >= 1 && i <= (long)book.sheets.size() ? book.sheets[i - 1] : nullptr;
}

class CSheets : public CExcelObject {
 public:
  explicit CSheets(std::shared_ptr<FakeBook> book) : CExcelObject(L"Sheets"), m_book(std::move(book)) {}

 protected:
  HRESULT Answer(const std::wstring& name, WORD, const std::vector<VARIANT*>& args, VARIANT* result) override {
    if (name == L"add") {
      auto sheet = std::make_shared<FakeSheet>();
      // The counter starts at 2 because Workbooks.Add has already made Sheet1.
      sheet->name = L"Sheet" + std::to_wstring(m_book->nextSheetNumber++);
      // The active index needs no change, since the new sheet takes over that position. From
      // Sheet1 with active 0, two calls give Sheet2, Sheet1 and then Sheet3, Sheet2, Sheet1, with
      // active still 0.
      m_book->sheets.insert(m_book->sheets.begin() + m_book->active, sheet);  // before the active one, now active
      ResultObject(result, new CWorksheet(m_book, sheet));
      return S_OK;
    }
    if (name == L"count") {
      ResultLong(result, (long)m_book->sheets.size());
      return S_OK;
    }
    if (name == L"item" && !args.empty()) {
      auto sheet = SheetOf(*m_book, args[0]);
      if (!sheet) return Fail(L"Subscript out of range", DISP_E_BADINDEX);
      ResultObject(result, new CWorksheet(m_book, sheet));
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  std::shared_ptr<FakeBook> m_book;
};

// Shared by SaveAs, Save and WriteBooks, so each attempt to write an .xlsx leaves its outcome in
// the log.
bool SaveBook(const FakeBook& book, const std::wstring& path) {
  bool ok = SaveXlsx(book, path);
  LogLine(kLog, (ok ? L"  saved " : L"  could not save ") + path);
  return ok;
}

class CWorkbook : public CExcelObject {
 public:
  explicit CWorkbook(std::shared_ptr<FakeBook> book) : CExcelObject(L"Workbook"), m_book(std::move(book)) {}

 protected:
  HRESULT Answer(const std::wstring& name, WORD, const std::vector<VARIANT*>& args, VARIANT* result) override {
    if (name == L"worksheets" || name == L"sheets") {
      // Without an argument the client gets the collection; with one it gets the sheet directly,
      // by the same lookup as Sheets.Item.
      if (args.empty() || ArgMissing(args[0])) {
        ResultObject(result, new CSheets(m_book));
        return S_OK;
      }
      auto sheet = SheetOf(*m_book, args[0]);
      if (!sheet) return Fail(L"Subscript out of range", DISP_E_BADINDEX);
      ResultObject(result, new CWorksheet(m_book, sheet));
      return S_OK;
    }
    if (name == L"name") {
      ResultText(result, m_book->name);
      return S_OK;
    }
    if (name == L"saveas") {
      if (args.empty() || ArgText(args[0]).empty()) return DISP_E_BADPARAMCOUNT;
      m_savedAs = ArgText(args[0]);
      return SaveBook(*m_book, m_savedAs) ? S_OK : Fail(L"Cannot save " + m_savedAs);
    }
    if (name == L"save") {
      // A book never saved goes to the stand-in's folder; without one it is not saved (not to a drive's root).
      if (m_savedAs.empty() && StandinFolder().empty()) return Fail(L"Cannot save " + m_book->name + L": no folder");
      std::wstring path = !m_savedAs.empty() ? m_savedAs : StandinFolder() + L"\\" + m_book->name + L".xlsx";
      return SaveBook(*m_book, path) ? S_OK : Fail(L"Cannot save " + path);
    }
    // The book stays in g_books: it is still counted, can still be reached through Item and is
    // still written at the end.
    if (name == L"close") return S_OK;
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  std::shared_ptr<FakeBook> m_book;
  std::wstring m_savedAs;
};

class CWorkbooks : public CExcelObject {
 public:
  CWorkbooks() : CExcelObject(L"Workbooks") {}

 protected:
  HRESULT Answer(const std::wstring& name, WORD, const std::vector<VARIANT*>& args, VARIANT* result) override {
    if (name == L"add") {
      auto book = std::make_shared<FakeBook>();
      // The number goes up for the life of the server, so no two books share a name, and
      // WriteBooks can use the names for its files.
      book->name = L"Book" + std::to_wstring(g_nextBook++);
      book->sheets.push_back(std::make_shared<FakeSheet>());
      book->sheets[0]->name = L"Sheet1";
      g_books.push_back(book);
      ResultObject(result, new CWorkbook(book));
      return S_OK;
    }
    if (name == L"count") {
      ResultLong(result, (long)g_books.size());
      return S_OK;
    }
    if (name == L"item" && !args.empty()) {
      long i = ArgLong(args[0], 0);
      if (i < 1 || i > (long)g_books.size()) return Fail(L"Subscript out of range", DISP_E_BADINDEX);
      ResultObject(result, new CWorkbook(g_books[i - 1]));
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }
};

class CApplication : public CExcelObject {
 public:
  CApplication() : CExcelObject(L"Application") {}

 protected:
  HRESULT Answer(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) override {
    if (name == L"workbooks") {
      ResultObject(result, new CWorkbooks());
      return S_OK;
    }
    if (name == L"version") {
      ResultText(result, L"11.0");
      return S_OK;
    }
    // Only acknowledged. The server ends when the last object is released, so objects the client
    // still holds keep working after Quit.
    if (name == L"quit") return S_OK;
    // Picks the field for the name, so that one get and one put serve all three settings; null
    // means an unknown member.
    long* setting = name == L"visible" ? &m_visible
                    : name == L"windowstate" ? &m_windowState
                    : name == L"displayclipboardwindow" ? &m_clipboardWindow
                                                        : nullptr;
    if (!setting) return DISP_E_MEMBERNOTFOUND;
    if (!IsPut(flags)) {
      ResultLong(result, *setting);
      return S_OK;
    }
    if (args.empty()) return DISP_E_BADPARAMCOUNT;
    *setting = ArgLong(args.back());
    return S_OK;
  }

 private:
  long m_visible = 0, m_windowState = -4143, m_clipboardWindow = 0;
};

IDispatch* NewApplication() { return new CApplication(); }

// What the last client left: every workbook as .xlsx, .ini and one .csv per sheet.
void WriteBooks() {
  std::wstring folder = StandinFolder();
  if (folder.empty()) return;
  for (const auto& book : g_books) {
    std::wstring base = folder + L"\\" + book->name;
    // The results are not looked at, so one file that cannot be written does not keep the others
    // from being tried.
    SaveBook(*book, base + L".xlsx");
    SaveBookIni(*book, base + L".ini");
    // The number in the file name is the position of the tab, not that of the sheet's name: with
    // the tabs Sheet2, Sheet1 the file Book1_1.csv holds Sheet2.
    for (size_t i = 0; i < book->sheets.size(); ++i)
      SaveSheetCsv(*book->sheets[i], base + L"_" + std::to_wstring(i + 1) + L".csv");
  }
}

LONG SetClassValue(const std::wstring& path, const std::wstring& value) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // The null name sets the key's default value. The size is in bytes and includes the closing
  // null: "Excel.Application" has 17 characters, so 18 * 2 = 36.
  rc = RegSetValueExW(key, nullptr, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return rc;
}

int Register() {
  wchar_t file[MAX_PATH * 2];
  if (!GetModuleFileNameW(nullptr, file, MAX_PATH * 2)) return 1;
  wchar_t guid[64];
  StringFromGUID2(kFakeExcelClsid, guid, 64);
  std::wstring key = std::wstring(L"CLSID\\") + guid;
  // Each step runs only if the one before succeeded. The link from the ProgID to the class id
  // comes last, so clients cannot find the class by name through these entries before its own are
  // complete.
  LONG rc = SetClassValue(key, L"Stand-in spreadsheet application");
  // The quotes keep a path with spaces in one piece when COM adds its own switch behind it.
  if (rc == ERROR_SUCCESS) rc = SetClassValue(key + L"\\LocalServer32", L"\"" + std::wstring(file) + L"\"");
  if (rc == ERROR_SUCCESS) rc = SetClassValue(key + L"\\ProgID", kProgId);
  if (rc == ERROR_SUCCESS) rc = SetClassValue(kProgId, L"Stand-in spreadsheet application");
  if (rc == ERROR_SUCCESS) rc = SetClassValue(std::wstring(kProgId) + L"\\CLSID", guid);
  return rc == ERROR_SUCCESS ? 0 : 1;
}

int Unregister() {
  wchar_t guid[64];
  StringFromGUID2(kFakeExcelClsid, guid, 64);
  // The results are ignored, so unregistering a server that is not registered also ends with 0.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + guid).c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
  return 0;
}

int Serve() {
  // Must be set before the class is registered, because the destructor of the last object posts
  // its WM_QUIT to this thread.
  g_mainThread = GetCurrentThreadId();
  // Holds each name the Answer methods compare with, in lower case as they do. A new member has to
  // be added here as well as in its class.
  KnownMemberNames({L"workbooks", L"version", L"quit", L"visible", L"windowstate", L"displayclipboardwindow", L"add",
                    L"count", L"item", L"worksheets", L"sheets", L"name", L"saveas", L"save", L"close", L"range",
                    L"activate", L"font", L"value", L"value2", L"columnwidth", L"size", L"bold", L"italic",
                    L"strikethrough", L"color"});
  // In a single-threaded apartment COM delivers the calls through this thread's message loop, one
  // after another, which is why the books and sheets need no locks.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  static CFakeFactory factory(NewApplication);
  DWORD cookie = 0;
  // REGCLS_MULTIPLEUSE lets one process serve several clients, which then all see the same
  // g_books.
  HRESULT hr = CoRegisterClassObject(kFakeExcelClsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  if (FAILED(hr)) {
    CoUninitialize();
    return 1;
  }
  LogLine(kLog, L"started");
  DWORD started = GetTickCount();
  // Left at 0, the first tick would compare against the start of Windows and could take the server
  // for idle at once.
  g_lastCall = started;
  // Wakes the loop every second, so that the limits are checked even when no call comes in.
  SetTimer(nullptr, kIdleTimer, 1000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr) {
      DWORD now = GetTickCount();
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
      // it gives 0x200, that is 512 ms.
      if ((!g_everCreated && now - started > kFirstClientMs) || now - g_lastCall > kIdleMs) break;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Revoked first, so that no new client is given an object while the books are being written. A
  // server that ended by timeout takes this path too and still saves its books.
  CoRevokeClassObject(cookie);
  WriteBooks();
  LogLine(kLog, L"ended");
  CoUninitialize();
  return 0;
}

bool Switch(LPCWSTR line, const wchar_t* name) {
  std::wstring text = line ? line : L"";
  for (wchar_t& c : text) c = (wchar_t)towlower(c);
  // The slash or dash must stand directly before the name, so "/UnregServer" does not match
  // "regserver". The line is lowered but the name is not, so callers pass it in lower case.
  return text.find(std::wstring(L"/") + name) != std::wstring::npos ||
         text.find(std::wstring(L"-") + name) != std::wstring::npos;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR line, int) {
  if (Switch(line, L"regserver")) return Register();
  if (Switch(line, L"unregserver")) return Unregister();
  return Serve();
}
