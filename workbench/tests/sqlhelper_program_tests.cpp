// The SQL helper and the SAP explorer in the program WQB320U.exe as a user
// works with them: a web gateway of the business-service test server opened
// at start, its SQL run on the PostgreSQL server of this run.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <shlobj.h>

#include <fstream>
#include <string>

#include <BizSvcTestPeer.h>
#include <qz/QzHttpLib.h>

#include "QzWqAdaptor.h"
#include "ServiceModel.h"
#include "WqbSapExplorer.h"
#include "WqbServiceDoc.h"
#include "WqbSettings.h"
#include "WqbSqlHelper.h"
#include "WqbTestUtil.h"
#include "WqbUiHelpers.h"

namespace {

const DWORD kStartMs = 30000, kCloseMs = 20000;
// The middle of the BW tree's first row, from the top of the control.
const int kFirstRowY = 30;
const wchar_t kSettingsKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\WQB320U";

std::wstring ProgramFolder() {
  std::wstring p = wqbtest::ExeFolder();
  return p.substr(0, p.find_last_of(L'\\'));
}

void WriteText(const std::wstring& path, const std::string& text) {
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD done = 0;
  ::WriteFile(f, text.data(), (DWORD)text.size(), &done, nullptr);
  ::CloseHandle(f);
}

std::string ReadSetting(const wchar_t* name) {
  HANDLE f = ::CreateFileW((std::wstring(QZ_PGTEST_DIR) + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  char buf[256];
  DWORD got = 0;
  std::string text;
  if (f != INVALID_HANDLE_VALUE && ::ReadFile(f, buf, sizeof buf, &got, nullptr)) text.assign(buf, got);
  if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string Post(const wchar_t* path, const std::string& body) {
  Qz_HttpSet http;
  http.GetSend().SetDefault();
  http.GetSend().ParseUrl(bizsvc::Base(path).c_str());
  http.GetSend().SetContents(body.data(), int(body.size()));
  if (http.HttpCall(L"POST", 20) != QZ_HTTP_OK) return "<failed>";
  const Qz_Buffer& answer = http.GetRecv().GetContents();
  return std::string(answer.GetData(), answer.GetLength());
}

// The clipboard is opened only once no window holds it open: a program
// whose own open fails while the test reads would drop what it copies.
std::wstring ClipboardText() {
  std::wstring text;
  bool open = false;
  vqtest::PumpUntil([&] { return ::GetOpenClipboardWindow() == nullptr && (open = ::OpenClipboard(nullptr) != FALSE); });
  if (!open) return L"<the clipboard stayed open>";
  if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = (const wchar_t*)::GlobalLock(h)) text = p;
    ::GlobalUnlock(h);
  }
  ::CloseClipboard();
  return text;
}

// Waits, without opening the clipboard, until it was written after it had
// the sequence number since and is closed again.
bool ClipboardWrittenSince(DWORD since) {
  return vqtest::PumpUntil(
      [&] { return ::GetClipboardSequenceNumber() != since && ::GetOpenClipboardWindow() == nullptr; }, 10000);
}

void ClearClipboard() {
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

HWND ChildOf(HWND parent, int id, const wchar_t* cls) {
  struct Find {
    int id;
    const wchar_t* cls;
    HWND found;
  } find{id, cls, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        if (::GetDlgCtrlID(w) == f->id && (!f->cls || vqtest::ClassOf(w) == f->cls) && ::IsWindowVisible(w)) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

RECT ScreenRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}

class SqlHelperProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"wqb_sqlhelper_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
              std::to_wstring(++count_);
    ::SHCreateDirectoryExW(nullptr, (folder_ + L"\\template").c_str(), nullptr);
    const std::wstring program = ProgramFolder();
    ASSERT_TRUE(::CopyFileW((program + L"\\WQB320U.exe").c_str(), File(L"WQB320U.exe").c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptHttp320U.dll").c_str(), File(L"WqAdaptHttp320U.DLL").c_str(), FALSE));
    for (const wchar_t* f : {L"orvan_template.xml", L"basic_service.xml"})
      ::CopyFileW((program + L"\\template\\" + f).c_str(), (folder_ + L"\\template\\" + f).c_str(), FALSE);
    WriteText(File(L"wqb_adaptor.xml"),
              "<adaptors><item adaptor=\"HTTP\" moudle=\"WqAdaptHttp\" name=\"http\" id=\"1\" type=\"HTTP\" ver=\"1\"/>"
              "</adaptors>");
    WriteText(File(L"wqb_options.xml"),
              "<options><appinfo autoopen=\"1\" access=\"0\" error=\"0\" general=\"0\" sendpacket=\"0\" "
              "recvpacket=\"0\" servicelog=\"0\" lastsvcgroup=\"Web\" lastsvcgroupprop=\"1\"/></options>");
    WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Asp/Jsp\" module=\"WqAdaptHttp\"/></adaptors>");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  }
  void TearDown() override {
    if (pi_.hProcess) {
      if (::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(pi_.hProcess, 1);
      ::CloseHandle(pi_.hProcess);
      ::CloseHandle(pi_.hThread);
    }
    SHFILEOPSTRUCTW op{};
    std::wstring from = folder_ + L'\0';
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    ::SHFileOperationW(&op);
  }
  std::wstring File(const wchar_t* name) const { return folder_ + L"\\" + name; }
  void WriteEntry(const char* dbType) {
    const std::wstring url = bizsvc::Base(L"/jsp/");
    WriteText(File(L"wqb_serverenv.xml"), "<environments><AspJsp><s name=\"Web\" baseurl=\"" +
                                              std::string(url.begin(), url.end()) + "\" PrgmType=\"JSP\" DbType=\"" +
                                              dbType + "\"/></AspJsp></environments>");
  }
  HWND Top(const wchar_t* cls, const wchar_t* caption) {
    struct Find {
      DWORD pid;
      const wchar_t *cls, *caption;
      HWND found;
    } find{pi_.dwProcessId, cls, caption, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = (Find*)p;
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
          if (pid == f->pid && ::IsWindowVisible(w) && (!f->cls || vqtest::ClassOf(w) == f->cls) &&
              (!f->caption || vqtest::WindowText(w) == f->caption)) {
            f->found = w;
            return FALSE;
          }
          return TRUE;
        },
        (LPARAM)&find);
    return find.found;
  }
  HWND WaitTop(const wchar_t* cls, const wchar_t* caption) {
    HWND w = nullptr;
    vqtest::PumpUntil([&] { return (w = Top(cls, caption)) != nullptr; }, kStartMs);
    return w;
  }
  // Starts the program; the frame with the group "Web" open.
  HWND Start() {
    std::wstring exe = File(L"WQB320U.exe"), cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{sizeof si};
    if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi_))
      return nullptr;
    if (HWND splash = WaitTop(L"#32770", L"")) ::PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    frame_ = WaitTop(nullptr, L"Web - WQB (Larkspan) V3.2.0 Unicode");
    if (frame_) {
      ::SetForegroundWindow(frame_);
      vqtest::PumpFor(500);
    }
    return frame_;
  }
  std::wstring MessageText() {
    HWND e = ChildOf(frame_, 1002, L"Scintilla320");
    if (!e) return L"<no bar>";
    return TextOf(e);
  }
  std::wstring TextOf(HWND e) {
    DWORD_PTR len = 0;
    ::SendMessageTimeoutW(e, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len);
    std::wstring text(len + 1, L'\0');
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(e, WM_GETTEXT, len + 1, (LPARAM)&text[0], SMTO_ABORTIFHUNG, 5000, &got);
    text.resize(got);
    return text;
  }
  // Types text where the focus is (in editor) and waits until every key
  // has reached the editor.
  bool TypeInto(HWND editor, const std::wstring& text) {
    vqtest::SendText(text);
    return vqtest::PumpUntil([&] { return TextOf(editor).find(text) != std::wstring::npos; });
  }
  bool MessageHas(const wchar_t* text) {
    return vqtest::PumpUntil([&] { return MessageText().find(text) != std::wstring::npos; }, 15000);
  }
  void Command(UINT id) { ::PostMessageW(frame_, WM_COMMAND, id, 0); }
  // Import ... of the file, typed into the open dialog.
  void ImportFile(const std::wstring& path) {
    Command(32794);
    HWND open = WaitTop(L"#32770", nullptr);
    ASSERT_TRUE(open) << "no open dialog";
    vqtest::PumpFor(500);
    vqtest::SendText(path);
    vqtest::SendKey(VK_RETURN);
    vqtest::PumpUntil([&] { return !::IsWindow(open); });
  }
  // A top-level window of the program with a child that shows the text.
  HWND BoxSaying(const wchar_t* text) {
    struct Find {
      DWORD pid;
      const wchar_t* text;
      HWND found;
    } find{pi_.dwProcessId, text, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = (Find*)p;
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
          if (pid != f->pid || !::IsWindowVisible(w)) return TRUE;
          HWND child = nullptr;
          while ((child = ::FindWindowExW(w, child, nullptr, nullptr)) != nullptr) {
            if (vqtest::WindowText(child) == f->text) {
              f->found = w;
              return FALSE;
            }
          }
          return TRUE;
        },
        (LPARAM)&find);
    return find.found;
  }
  bool Close() {
    ::PostMessageW(frame_, WM_CLOSE, 0, 0);
    return ::WaitForSingleObject(pi_.hProcess, kCloseMs) == WAIT_OBJECT_0;
  }
  void ClickIn(HWND w, int x, int y) {
    RECT r = ScreenRect(w);
    vqtest::SendClick({r.left + x, r.top + y});
    vqtest::PumpFor(300);
  }
  // The program's focus is in w or one of its children.
  bool FocusIn(HWND w) {
    GUITHREADINFO gui = {sizeof(gui)};
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(w, nullptr), &gui) && gui.hwndFocus &&
           (gui.hwndFocus == w || ::IsChild(w, gui.hwndFocus));
  }
  // Clicks into w and waits until the program's focus is in it: a command
  // posted after the click is taken before the click's input otherwise.
  bool ClickToFocus(HWND w, int x, int y) {
    ClickIn(w, x, y);
    return vqtest::PumpUntil([&] { return FocusIn(w); }, 5000);
  }
  // Clicks into w, which has not the focus yet, once it is the window at
  // the point, and waits until the program's focus is in it: the click has
  // then been taken, and a command posted after it comes after it. Answers
  // what did not come, empty when all did.
  std::string ClickIntoFocus(HWND w, int x, int y) {
    const RECT r = ScreenRect(w);
    const POINT at{r.left + x, r.top + y};
    if (FocusIn(w)) return "the focus was in the window before the click";
    if (!vqtest::WaitUntilShownWithin(w, at, 10000))
      return "the window is not shown at the point: " + wqbtest::Narrow(vqtest::DescribeWindowAt(at));
    vqtest::SendClick(at);
    if (!vqtest::PumpUntil([&] { return FocusIn(w); }, 10000)) return "the click did not bring the focus into the window";
    return "";
  }

  std::wstring folder_;
  PROCESS_INFORMATION pi_{};
  HWND frame_ = nullptr;
  static int count_;
};
int SqlHelperProgram::count_ = 0;

}  // namespace

TEST_F(SqlHelperProgram, RunsAndPlansOnPostgresListsTablesAndPutsTheGeneratedTextOnTheClipboard) {
  ASSERT_EQ("ok", Post(L"/__pg", ReadSetting(L"port") + "\n" + ReadSetting(L"user") + "\n" + ReadSetting(L"password") +
                                     "\n"));
  WriteEntry("ORACLE");
  ASSERT_TRUE(Start()) << "the group did not open";
  HWND editor = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (editor = ChildOf(frame_, 120, L"Scintilla320")) != nullptr; }))
      << "no SQL editor in the SQL helper";
  vqtest::PumpFor(1000);
  EXPECT_EQ(std::wstring::npos, MessageText().find(L"could not be made"));

  // Run with an argument: the "Execute SQL" dialog asks for it.
  ClickIn(editor, 40, 10);
  ASSERT_TRUE(TypeInto(editor, L"INSERT INTO wb_parts (code, item_id) VALUES (:code, 3)")) << TextOf(editor);
  vqtest::SendKey('Q', false, true);  // Ctrl+Q: Run
  HWND args = WaitTop(L"#32770", L"Execute SQL");
  ASSERT_TRUE(args) << "no argument dialog";
  vqtest::PumpFor(300);
  ClickIn(args, 68, 60);  // the value cell of the first row
  vqtest::SendText(L"a'b--c");  // typing opens the value cell's editor
  auto cellEditor = [&] {
    HWND found = nullptr;
    ::EnumChildWindows(
        args,
        [](HWND w, LPARAM p) -> BOOL {
          if (vqtest::ClassOf(w) != L"Edit" || !::IsWindowVisible(w)) return TRUE;
          *(HWND*)p = w;
          return FALSE;
        },
        (LPARAM)&found);
    return found;
  };
  ASSERT_TRUE(vqtest::PumpUntil([&] { HWND e = cellEditor(); return e && vqtest::WindowText(e) == L"a'b--c"; }))
      << "the value cell's editor does not show the typed value";
  vqtest::SendKey(VK_RETURN);  // Enter ends the edit
  ASSERT_TRUE(vqtest::PumpUntil([&] { return cellEditor() == nullptr; })) << "Enter left the editor open";
  ASSERT_TRUE(::IsWindow(args));
  vqtest::SendKey(VK_RETURN);  // and then OK
  ASSERT_TRUE(MessageHas(L"------------------ Run SQL -------------------"));
  vqtest::PumpUntil([&] { return !::IsWindow(args); });
  vqtest::PumpFor(500);
  // The value reached the database as one bound text, quotes and all.
  {
    SERVER_INFO entry;
    entry.name = L"Web";
    entry.remote = 1;
    entry.PrgmType = L"JSP";
    entry.baseurl = bizsvc::Base(L"/jsp/").c_str();
    EntryModulePath(entry) = L"WqAdaptHttp320U.dll";
    QzWqAdaptor::SetModuleFolder(ProgramFolder().c_str());
    struct NoArgs : SqlArgumentPrompt {
      int AskArguments(Qz_PtrList&, Qz_PtrList&) override { return 0; }
    } none;
    SqlHelper check(65001, L"XML");
    Qz_Dataset rows(65001);
    ASSERT_EQ(0, check.RunSql(&entry, L"SELECT code, item_id FROM wb_parts", none, rows));
    ASSERT_EQ(1, rows.GetRowCount());
    Qz_Variant v;
    rows.GetColumn(0, 0, v);
    Qz_WString code = v.ToString();
    code.Trim();  // CHAR(8) pads with blanks
    EXPECT_STREQ(L"a'b--c", code.GetString());
    QzWqAdaptor::SetModuleFolder(nullptr);
  }

  // Plan (Ctrl+W) of the whole text: the tree of PostgreSQL's plan.
  ClickIn(editor, 40, 10);
  ::SendMessageW(editor, 2004, 0, 0);  // SCI_CLEARALL
  vqtest::SendText(L"SELECT wb_items.name FROM wb_items JOIN wb_parts ON wb_parts.item_id = wb_items.id "
                   L"WHERE wb_items.id = :k");
  vqtest::SendKey('W', false, true);
  ASSERT_TRUE(MessageHas(L"------------------ Plan SQL -------------------"));
  HWND plan = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    plan = ChildOf(frame_, 114, WC_TREEVIEWW);
    return plan && ::SendMessageW(plan, TVM_GETCOUNT, 0, 0) >= 3;
  })) << "no plan";
  HTREEITEM top = (HTREEITEM)::SendMessageW(plan, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  HTREEITEM child = (HTREEITEM)::SendMessageW(plan, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)top);
  EXPECT_TRUE(child) << "the join's scans lie under it";
  EXPECT_TRUE((HTREEITEM)::SendMessageW(plan, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)child));
  vqtest::PumpFor(500);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame_, ProgramFolder() + L"\\tests\\wqb_sql_plan.png"));

  // The Tables page: the table list, the columns of the first table, a
  // SELECT of the clicked column on the clipboard.
  Command(32844);  // Refresh Table List
  ASSERT_TRUE(MessageHas(L"------------------ Get table list -------------------"));
  vqtest::PumpFor(300);
  Command(32845);  // View Table Information: the focused first row
  ASSERT_TRUE(MessageHas(L"------------------ Get index list - wb_items -------------------"));
  HWND columns = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (columns = ChildOf(frame_, 116, L"Ashcrell.GridWnd")) != nullptr; }));
  // The column grid already shows (empty) since the table list and is
  // filled by the handler that wrote the message: a click selects "name";
  // Select is enabled by it.
  ClearClipboard();
  const std::string clicked = ClickIntoFocus(columns, 30, 20 + 10 + 20);  // the second data row: "name"
  ASSERT_EQ("", clicked) << "the click on the column grid";
  DWORD since = ::GetClipboardSequenceNumber();
  Command(32819);  // Select
  ASSERT_TRUE(ClipboardWrittenSince(since)) << "Select put nothing on the clipboard";
  EXPECT_EQ(L"SELECT \r\n\tname\r\n\tFROM wb_items\r\n", ClipboardText());
  since = ::GetClipboardSequenceNumber();
  Command(32822);  // Delete
  ASSERT_TRUE(ClipboardWrittenSince(since)) << "Delete put nothing on the clipboard";
  EXPECT_EQ(L"DELETE FROM wb_items\r\n\tWHERE ", ClipboardText());
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame_, ProgramFolder() + L"\\tests\\wqb_sql_tables.png"));
  // A double click on the second table shows its columns and indexes.
  HWND tables = ChildOf(frame_, 1011, L"Ashcrell.GridWnd");
  ASSERT_TRUE(tables);
  const RECT tr = ScreenRect(tables);
  const POINT parts{tr.left + 30, tr.top + 20 + 10 + 20};
  vqtest::SendClick(parts);
  vqtest::SendClick(parts);
  ASSERT_TRUE(MessageHas(L"------------------ Get index list - wb_parts -------------------"))
      << "a double click on a table showed nothing";

  // Export writes the editor's text as UTF-8; Import reads it back.
  const std::wstring sqlFile = File(L"plan.sql");
  Command(32793);  // Export ...
  HWND save = WaitTop(L"#32770", nullptr);
  ASSERT_TRUE(save) << "no save dialog";
  vqtest::PumpFor(500);
  vqtest::SendText(sqlFile);
  vqtest::SendKey(VK_RETURN);
  // The file is there once the program has written and closed it.
  Qz_WString saved;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ReadSqlFile(sqlFile.c_str(), saved) == 0 && !saved.IsEmpty(); }, 10000))
      << "the SQL file was not written";
  EXPECT_STREQ(L"SELECT wb_items.name FROM wb_items JOIN wb_parts ON wb_parts.item_id = wb_items.id "
               L"WHERE wb_items.id = :k",
               saved.GetString());
  ASSERT_EQ(0, WriteSqlFile(sqlFile.c_str(), L"SELECT 1 -- \uD55C\uAE00"));
  Command(32794);  // Import ...
  HWND open = WaitTop(L"#32770", nullptr);
  ASSERT_TRUE(open) << "no open dialog";
  vqtest::PumpFor(500);
  vqtest::SendText(sqlFile);
  vqtest::SendKey(VK_RETURN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(editor, 2006, 0, 0) == 18; }, 10000))  // SCI_GETLENGTH
      << ::SendMessageW(editor, 2006, 0, 0);  // "SELECT 1 -- " and two Hangul syllables of 3 bytes

  // A file of the system's ANSI code page loads whole: "caf\xE9" is four
  // characters, five bytes in the editor's UTF-8.
  WriteText(sqlFile, "SELECT 'caf\xE9'");
  ImportFile(sqlFile);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return TextOf(editor) == L"SELECT 'caf\u00E9'"; }, 10000))
      << wqbtest::Narrow(TextOf(editor));
  // A file that would load only up to its NUL is refused with a box; the
  // editor keeps its text.
  WriteText(sqlFile, std::string("SELECT 2\0 FROM t", 16));
  ImportFile(sqlFile);
  HWND box = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (box = BoxSaying(L"The SQL file could not be read.")) != nullptr; }, 10000))
      << "no box for the refused file";
  EXPECT_EQ(14, ::SendMessageW(editor, 2006, 0, 0));
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(box); }));
  EXPECT_TRUE(Close());
  Post(L"/__sqlite", "");
}

TEST_F(SqlHelperProgram, TheSapExplorerBrowsesTheCatalogToLevels) {
  WriteEntry("SAP-BW");
  ASSERT_TRUE(Start()) << "the group did not open";
  HWND catalogs = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (catalogs = ChildOf(frame_, 1253, L"ComboBox")) != nullptr; }))
      << "no BW explorer in the SQL helper";
  EXPECT_FALSE(ChildOf(frame_, 120, L"Scintilla320"));  // no SQL page for SAP
  Command(32911);  // Get Catalog
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(catalogs, CB_GETCOUNT, 0, 0) == 3; }));
  EXPECT_EQ(0, ::SendMessageW(catalogs, CB_GETCURSEL, 0, 0));
  Command(32914);  // Get Cubes
  ASSERT_TRUE(MessageHas(L"------------------ Get Cube list -------------------"));
  HWND tree = ChildOf(frame_, 1240, nullptr);
  ASSERT_TRUE(tree);
  vqtest::PumpFor(500);
  // A double click on the first cube lists its dimensions; the keys and
  // Refresh Item go down to the first dimension and its hierarchy.
  RECT tr = ScreenRect(tree);
  const POINT first{tr.left + 40, tr.top + kFirstRowY};
  vqtest::SendClick(first);
  vqtest::PumpFor(100);
  vqtest::SendClick(first);
  ASSERT_TRUE(MessageHas(L"------------------ Get Dimension list -------------------"));
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_DOWN);  // "Calendar year"
  vqtest::PumpFor(200);
  Command(32912);  // Refresh Item: a dimension of type 1 lists its hierarchies
  ASSERT_TRUE(MessageHas(L"------------------ Get Hierarchy list -------------------"));
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_DOWN);  // "Year hierarchy"
  vqtest::PumpFor(200);
  Command(32912);  // its levels in the member list
  ASSERT_TRUE(MessageHas(L"------------------ Get Level list -------------------"));
  vqtest::PumpFor(500);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame_, ProgramFolder() + L"\\tests\\wqb_sap_cubes.png"));

  // Ctrl+C in the tree copies the selected item's caption, not its name.
  ClearClipboard();
  DWORD since = ::GetClipboardSequenceNumber();
  vqtest::SendKey('C', false, true);
  ASSERT_TRUE(ClipboardWrittenSince(since)) << "Ctrl+C put nothing on the clipboard";
  EXPECT_EQ(L"Year hierarchy", ClipboardText());

  // While another program keeps the clipboard open, Ctrl+C does not copy
  // and a box says so. (A copy made once the holder lets go while the copy
  // waits is the UI helpers' test: there the test sees the copy's try.)
  ClearClipboard();
  HWND holder = ::CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(holder);
  ASSERT_TRUE(::OpenClipboard(holder));
  vqtest::SendKey('C', false, true);
  HWND box = nullptr;
  const bool told = vqtest::PumpUntil(
      [&] { return (box = BoxSaying(L"Nothing was copied: another program keeps the clipboard open.")) != nullptr; },
      15000);
  ::CloseClipboard();
  ::DestroyWindow(holder);
  ASSERT_TRUE(told) << "no box for the copy that did not happen";
  EXPECT_EQ(L"", ClipboardText()) << "the refused copy changed the clipboard";
  EXPECT_TRUE(vqtest::CaptureWindowPng(box, ProgramFolder() + L"\\tests\\wqb_sap_copy_refused.png"));
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(box); }));
  ::SetForegroundWindow(frame_);

  // The first level row copied to the clipboard (Copy Columns to
  // Clipboard) and pasted back into the query's Rows: its exact MDX text.
  HWND members = ChildOf(frame_, 1241, L"Ashcrell.GridWnd");
  ASSERT_TRUE(members);
  // The command is posted once the click has brought the focus into the
  // grid: it would be taken before the click's input otherwise.
  ClearClipboard();
  const std::string clicked = ClickIntoFocus(members, 20, 20 + 10);  // the first data row's first cell
  ASSERT_EQ("", clicked) << "the click on the member list";
  since = ::GetClipboardSequenceNumber();
  Command(32913);
  ASSERT_TRUE(ClipboardWrittenSince(since)) << "Copy Columns to Clipboard put nothing on the clipboard";
  Qz_Dataset pasted(65001);
  ASSERT_GE(PasteDatasetFromClipboard(nullptr, pasted), 0) << std::string(ClipboardText().begin(), ClipboardText().end());
  EXPECT_STREQ(L"clipboard", pasted.GetId().GetString());
  ASSERT_EQ(1, pasted.GetRowCount());
  ServiceModel model;
  ASSERT_EQ(0, AddSectionRows(model, L"Q1", L"Rows", pasted));
  // The copy keeps a level's name as it is; a drop adds ".MEMBERS".
  EXPECT_STREQ(L"NON EMPTY \n\t{ [0CALYEAR].[LEVEL01] } \nON ROWS\nFROM [0SALES] \n",
               BuildMdxText(model, L"Q1").GetString());
  EXPECT_TRUE(Close());
}

namespace {

// The text of a list box item in the program's process.
std::wstring ListText(HWND list, int i) {
  const LRESULT n = ::SendMessageW(list, LB_GETTEXTLEN, i, 0);
  if (n < 0) return L"<none>";
  std::wstring text(n + 1, L'\0');
  ::SendMessageW(list, LB_GETTEXT, i, (LPARAM)&text[0]);
  text.resize(n);
  return text;
}

// An MDI child of the frame with that title.
HWND ServiceTitledIn(HWND frame, const std::wstring& title) {
  struct Find {
    const std::wstring* title;
    HWND found;
  } find{&title, nullptr};
  ::EnumChildWindows(
      frame,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        if ((::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_MDICHILD) && vqtest::WindowText(w) == *f->title) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

}  // namespace

// The column generator of a service window on an application server (the
// test server's TCP face): the SQL member's columns as the server describes
// them and its argument, picked into the output dataset and saved.
TEST_F(SqlHelperProgram, TheColumnGeneratorAddsTheColumnsTheServerDescribesToTheChosenDataset) {
  ASSERT_NE(0, bizsvc::TcpPort());
  const std::wstring program = ProgramFolder();
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptVqServer320U.dll").c_str(), File(L"WqAdaptVqServer320U.DLL").c_str(),
                          FALSE));
  WriteText(File(L"wqb_options.xml"),
            "<options><appinfo autoopen=\"0\" access=\"0\" error=\"0\" general=\"0\" sendpacket=\"0\" "
            "recvpacket=\"0\" servicelog=\"0\"/></options>");
  WriteText(File(L"wqb_serverenv.xml"), "<environments><server><s name=\"App\" grpname=\"Grp\" ip=\"127.0.0.1\" port=\"" +
                                            std::to_string(bizsvc::TcpPort()) +
                                            "\" adaptor=\"TCP\" TimeOut=\"30\" PrgmType=\"C++\"/></server></environments>");
  WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Server\" module=\"WqAdaptVqServer\"/></adaptors>");
  WriteText(File(L"template\\orvan_template.xml"),
            "<templates><server><template name=\"Cols\" filename=\"cols_service.xml\">columns</template></server>"
            "</templates>");
  WriteText(File(L"template\\cols_service.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><class2 template=\"cols_service.xml\" classname=\"Qz_Service\" "
            "update=\"NO\"><header>#include \"QzService.h\"&#10;</header>"
            "<dataset id=\"INPUT1\" io=\"INPUT\" reserved=\"NO\" comment=\"\"><colinfo id=\"id\" type=\"INT\" size=\"10\">"
            "</colinfo></dataset><dataset id=\"OUTPUT1\" io=\"OUTPUT\" reserved=\"NO\" comment=\"\">"
            "<colinfo id=\"name\" type=\"STRING\" size=\"255\"></colinfo></dataset><member_var>"
            "<var id=\"m_sql\" type=\"Sql\" reserved=\"NO\">SELECT id, name FROM wb_items WHERE price &gt; :cid</var>"
            "</member_var><member_func><function id=\"InitIOData()\" needs=\"YES\" visible=\"YES\" returntype=\"int\" "
            "defaultreturncode=\"QZ_SUCCESS\" reserved=\"YES\" state=\"RES_IMP_FUNC\"></function></member_func>"
            "</class2>");
  std::wstring exe = File(L"WQB320U.exe"), cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{sizeof si};
  ASSERT_TRUE(::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi_));
  if (HWND splash = WaitTop(L"#32770", L"")) ::PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  frame_ = WaitTop(nullptr, L"WQB (Larkspan) V3.2.0 Unicode");
  ASSERT_TRUE(frame_);
  // The test server's TCP face takes the XML stream only.
  Command(32852);
  ASSERT_TRUE(MessageHas(L"Changed communication stream type [XML]."));
  Command(32840);  // Open Service Group: the one entry
  HWND select = WaitTop(L"#32770", L"Select Server");
  ASSERT_TRUE(select);
  ::PostMessageW(select, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitTop(nullptr, L"App - WQB (Larkspan) V3.2.0 Unicode")) << "the group did not open";
  Command(32772);  // New, from the template
  HWND made = WaitTop(L"#32770", L"New");
  ASSERT_TRUE(made);
  ::SetWindowTextW(::GetDlgItem(made, 1020), L"ColsSvc");
  ::PostMessageW(made, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceTitledIn(frame_, L"App - ColsSvc*") != nullptr; }, 20000))
      << "no service window";
  vqtest::PumpFor(500);

  vqtest::SendKey('D', false, true);  // Ctrl+D
  HWND gen = WaitTop(L"#32770", L"Dataset Column Generator");
  ASSERT_TRUE(gen) << "no column generator";
  HWND sql = ::GetDlgItem(gen, 1009), target = ::GetDlgItem(gen, 1011);
  HWND offered = ::GetDlgItem(gen, 1015), picked = ::GetDlgItem(gen, 1019);
  ASSERT_TRUE(sql && target && offered && picked);
  EXPECT_EQ(1, ::SendMessageW(sql, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, ::SendMessageW(sql, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(2, ::SendMessageW(target, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, ::SendMessageW(target, CB_GETCURSEL, 0, 0)) << "the page shown: INPUT1";
  ::PostMessageW(gen, WM_COMMAND, 1024, 0);  // Get Columns
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(offered, LB_GETCOUNT, 0, 0) == 3; }, 15000))
      << ::SendMessageW(offered, LB_GETCOUNT, 0, 0);
  EXPECT_EQ(L"id", ListText(offered, 0));
  EXPECT_EQ(L"name", ListText(offered, 1));
  EXPECT_EQ(L"cid", ListText(offered, 2));
  // The argument's information under the caret.
  ::SendMessageW(offered, LB_SETSEL, TRUE, 2);
  ::SendMessageW(offered, LB_SETCARETINDEX, 2, 0);
  ::PostMessageW(gen, WM_COMMAND, MAKEWPARAM(1015, LBN_SELCHANGE), (LPARAM)offered);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(::GetDlgItem(gen, 1029)) == L"cid"; }));
  EXPECT_EQ(L"STRING", vqtest::WindowText(::GetDlgItem(gen, 1032)));
  EXPECT_EQ(L"255", vqtest::WindowText(::GetDlgItem(gen, 1034)));
  // All picked, twice: each once.
  ::SendMessageW(offered, LB_SETSEL, TRUE, -1);
  ::PostMessageW(gen, WM_COMMAND, 1021, 0);
  ::PostMessageW(gen, WM_COMMAND, 1022, 0);
  vqtest::PumpFor(500);
  EXPECT_EQ(3, ::SendMessageW(picked, LB_GETCOUNT, 0, 0));
  EXPECT_TRUE(vqtest::CaptureWindowPng(gen, program + L"\\tests\\wqb_column_generator.png"));
  // OK with the page shown as the target: "id" is there already; "name"
  // and "cid" are added to its column grid.
  ::PostMessageW(gen, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(gen); }));
  HWND child = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceTitledIn(frame_, L"App - ColsSvc*")) != nullptr; }))
      << "not marked modified";
  HWND tabs = ChildOf(child, 112, nullptr);
  ASSERT_TRUE(tabs);
  RECT tab{};
  {
    void* remote = ::VirtualAllocEx(pi_.hProcess, nullptr, sizeof tab, MEM_COMMIT, PAGE_READWRITE);
    ASSERT_TRUE(remote);
    ::SendMessageW(tabs, TCM_GETITEMRECT, 0, (LPARAM)remote);
    SIZE_T done = 0;
    ::ReadProcessMemory(pi_.hProcess, remote, &tab, sizeof tab, &done);
    ::VirtualFreeEx(pi_.hProcess, remote, 0, MEM_RELEASE);
    ::MapWindowPoints(tabs, nullptr, (POINT*)&tab, 2);
  }
  vqtest::SendClick({(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});  // "Dataset"
  HWND columns = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (columns = ChildOf(child, 103, L"Ashcrell.GridWnd")) != nullptr; }));
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame_, program + L"\\tests\\wqb_column_generator_page.png"));
  auto cellText = [&](int row, int x) -> std::wstring {
    RECT gr = ScreenRect(columns);
    vqtest::SendClick({gr.left + x, gr.top + 20 * row + 10});
    vqtest::PumpFor(300);
    vqtest::SendKey(VK_F2);
    HWND edit = nullptr;
    vqtest::PumpUntil(
        [&] {
          ::EnumChildWindows(
              columns,
              [](HWND w, LPARAM p) -> BOOL {
                if (vqtest::ClassOf(w) != L"Edit" || !::IsWindowVisible(w)) return TRUE;
                *(HWND*)p = w;
                return FALSE;
              },
              (LPARAM)&edit);
          return edit != nullptr;
        },
        3000);
    std::wstring text = edit ? vqtest::WindowText(edit) : L"<no cell>";
    vqtest::SendKey(VK_ESCAPE);
    vqtest::PumpFor(200);
    return text;
  };
  EXPECT_EQ(L"id", cellText(1, 28 + 50));
  EXPECT_EQ(L"name", cellText(2, 28 + 50));
  EXPECT_EQ(L"cid", cellText(3, 28 + 50));
  EXPECT_EQ(L"255", cellText(3, 28 + 200 + 50)) << "the argument's length";
  // No fourth row: the click below the rows leaves the focus on the cell
  // before (a fourth column's name would open instead).
  EXPECT_EQ(L"255", cellText(4, 28 + 50)) << "a column twice";
  ::PostMessageW(frame_, WM_CLOSE, 0, 0);
  HWND ask = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (ask = BoxSaying(L"Save changes? [ColsSvc]")) != nullptr; }, 10000));
  ::PostMessageW(ask, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pi_.hProcess, kCloseMs));
}

// The SQL editor's text is the user's work: closing the program or the group
// asks whether to save it while it is changed since its import or export.
TEST_F(SqlHelperProgram, AChangedSqlTextIsAskedForBeforeTheProgramOrTheGroupCloses) {
  WriteEntry("ORACLE");
  ASSERT_TRUE(Start()) << "the group did not open";
  HWND editor = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (editor = ChildOf(frame_, 120, L"Scintilla320")) != nullptr; }));
  vqtest::PumpFor(500);
  ClickIn(editor, 40, 10);
  ASSERT_TRUE(TypeInto(editor, L"SELECT name FROM wb_items")) << TextOf(editor);

  // Cancel keeps the program and the text.
  ::PostMessageW(frame_, WM_CLOSE, 0, 0);
  HWND box = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (box = BoxSaying(L"Save changes? [SQL]")) != nullptr; }, 10000));
  ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  vqtest::PumpFor(1000);
  EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(pi_.hProcess, 0)) << "the program ended";
  EXPECT_EQ(L"SELECT name FROM wb_items", TextOf(editor));

  // Close Service Group asks too; Cancel keeps the group and the text.
  Command(32841);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (box = BoxSaying(L"Save changes? [SQL]")) != nullptr; }, 10000));
  ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  vqtest::PumpFor(1000);
  EXPECT_EQ(L"Web - WQB (Larkspan) V3.2.0 Unicode", vqtest::WindowText(frame_));
  ASSERT_TRUE(::IsWindow(editor));
  EXPECT_EQ(L"SELECT name FROM wb_items", TextOf(editor));

  // Yes exports it; the program ends once the file is written.
  const std::wstring sqlFile = File(L"kept.sql");
  ::PostMessageW(frame_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (box = BoxSaying(L"Save changes? [SQL]")) != nullptr; }, 10000));
  ::PostMessageW(box, WM_COMMAND, IDYES, 0);
  HWND save = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (save = Top(L"#32770", nullptr)) != nullptr && save != box; }, 10000));
  vqtest::PumpFor(500);
  vqtest::SendText(sqlFile);
  vqtest::SendKey(VK_RETURN);
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pi_.hProcess, kCloseMs)) << "the program did not end";
  Qz_WString saved;
  ASSERT_EQ(0, ReadSqlFile(sqlFile.c_str(), saved));
  EXPECT_STREQ(L"SELECT name FROM wb_items", saved.GetString());
}

// A text unchanged since its export, or emptied, closes without a question.
TEST_F(SqlHelperProgram, AnExportedOrEmptiedSqlTextClosesWithoutAQuestion) {
  WriteEntry("ORACLE");
  ASSERT_TRUE(Start()) << "the group did not open";
  HWND editor = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (editor = ChildOf(frame_, 120, L"Scintilla320")) != nullptr; }));
  vqtest::PumpFor(500);
  ClickIn(editor, 40, 10);
  ASSERT_TRUE(TypeInto(editor, L"SELECT 1")) << TextOf(editor);
  const std::wstring sqlFile = File(L"exported.sql");
  Command(32793);  // Export ...
  HWND save = WaitTop(L"#32770", nullptr);
  ASSERT_TRUE(save);
  vqtest::PumpFor(500);
  vqtest::SendText(sqlFile);
  vqtest::SendKey(VK_RETURN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::GetFileAttributesW(sqlFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000));
  vqtest::PumpFor(500);
  // Changed again, then emptied: nothing to keep.
  ClickIn(editor, 40, 10);
  ASSERT_TRUE(TypeInto(editor, L" x")) << TextOf(editor);
  ::SendMessageW(editor, 2004, 0, 0);  // SCI_CLEARALL
  // Closing the group: no question, the helper goes with it.
  Command(32841);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(frame_) == L"WQB (Larkspan) V3.2.0 Unicode"; }, 10000))
      << "a question held the group open";
  EXPECT_FALSE(BoxSaying(L"Save changes? [SQL]"));
  EXPECT_TRUE(Close());
}

// Opening a group over the open one asks for the changed SQL text too; Yes
// with a cancelled export keeps the group, or the program, and the text.
TEST_F(SqlHelperProgram, ACancelledExportOfTheChangedSqlTextKeepsTheGroupAndTheProgram) {
  WriteEntry("ORACLE");
  ASSERT_TRUE(Start()) << "the group did not open";
  HWND editor = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (editor = ChildOf(frame_, 120, L"Scintilla320")) != nullptr; }));
  vqtest::PumpFor(500);
  ClickIn(editor, 40, 10);
  ASSERT_TRUE(TypeInto(editor, L"SELECT id FROM wb_items")) << TextOf(editor);
  auto yesThenCancelTheExport = [&](HWND box) {
    ::PostMessageW(box, WM_COMMAND, IDYES, 0);
    HWND save = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil(
        [&] { return !::IsWindow(box) && (save = Top(L"#32770", nullptr)) != nullptr; }, 10000))
        << "no save dialog";
    vqtest::PumpFor(500);
    ::PostMessageW(save, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(save); }, 10000));
    vqtest::PumpFor(1000);
  };

  // Open Service Group: another entry in place of the open one.
  const std::wstring url = bizsvc::Base(L"/jsp/");
  WriteText(File(L"wqb_serverenv.xml"), "<environments><AspJsp><s name=\"Web2\" baseurl=\"" +
                                            std::string(url.begin(), url.end()) +
                                            "\" PrgmType=\"JSP\" DbType=\"ORACLE\"/></AspJsp></environments>");
  Command(32840);
  HWND select = WaitTop(L"#32770", L"Select Server");
  ASSERT_TRUE(select);
  ::PostMessageW(select, WM_COMMAND, IDOK, 0);
  HWND box = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (box = BoxSaying(L"Save changes? [SQL]")) != nullptr; }, 10000))
      << "the group was replaced without a question";
  yesThenCancelTheExport(box);
  ASSERT_TRUE(::IsWindow(editor)) << "the SQL helper was replaced";
  EXPECT_EQ(L"SELECT id FROM wb_items", TextOf(editor));
  EXPECT_EQ(L"Web - WQB (Larkspan) V3.2.0 Unicode", vqtest::WindowText(frame_)) << "the group was replaced";

  ::PostMessageW(frame_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (box = BoxSaying(L"Save changes? [SQL]")) != nullptr; }, 10000));
  yesThenCancelTheExport(box);
  EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(pi_.hProcess, 0)) << "the program ended";
  ASSERT_TRUE(::IsWindow(editor));
  EXPECT_EQ(L"SELECT id FROM wb_items", TextOf(editor));

  // No lets the program go, asked once.
  ::PostMessageW(frame_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (box = BoxSaying(L"Save changes? [SQL]")) != nullptr; }, 10000));
  ::PostMessageW(box, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pi_.hProcess, kCloseMs)) << "the program did not end";
}

namespace {

// A press, a slow move and a release, as a user drags: the program's drag
// loop sees each step.
void DragSlowly(POINT from, POINT to) {
  vqtest::SendMouseMove(from);
  ::Sleep(150);
  vqtest::SendMouseButton(from, true);
  ::Sleep(200);
  const int steps = 20;
  for (int i = 1; i <= steps; ++i) {
    vqtest::SendMouseMove(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    ::Sleep(40);
  }
  ::Sleep(300);
  vqtest::SendMouseButton(to, false);
  ::Sleep(200);
}

int Height(HWND w) {
  RECT r = ScreenRect(w);
  return r.bottom - r.top;
}

POINT Center(HWND w) {
  RECT r = ScreenRect(w);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The item of a tree view in another process with that text, or null.
HTREEITEM TreeItemNamed(HWND tree, HANDLE process, const std::wstring& name) {
  void* remote = ::VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  HTREEITEM found = nullptr;
  for (HTREEITEM i = (HTREEITEM)::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); i && !found;
       i = (HTREEITEM)::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)i)) {
    TVITEMW it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = i;
    it.pszText = (LPWSTR)((char*)remote + 512);
    it.cchTextMax = 1000;
    SIZE_T done = 0;
    ::WriteProcessMemory(process, remote, &it, sizeof it, &done);
    if (!::SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)remote)) continue;
    wchar_t text[1001] = {0};
    ::ReadProcessMemory(process, it.pszText, text, 1000 * sizeof(wchar_t), &done);
    if (name == text) found = i;
  }
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return found;
}

}  // namespace

// The Query tab of a SAP BW service: level rows of the member list and a
// dimension of the BW tree dragged into its sections give the exact MDX
// text; a cube and the PROPERTIES and VARIABLES nodes are refused; a copied
// row pasted, a row deleted after its question; the sections are saved with
// the service and come back when it opens again.
TEST_F(SqlHelperProgram, TheQueryTabTakesDragsFromTheBwExplorerIntoItsSections) {
  WriteEntry("SAP-BW");
  WriteText(File(L"template\\orvan_template.xml"),
            "<templates><Jsp><template name=\"SapQuery\" filename=\"bw_service.xml\">bw</template></Jsp></templates>");
  WriteText(File(L"template\\bw_service.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><class2 template=\"bw_service.xml\" classname=\"Qz_Service\" "
            "update=\"NO\"><header></header><member_var><var id=\"Sales\" type=\"Query\" reserved=\"NO\"></var>"
            "<var id=\"Annual\" type=\"query\" reserved=\"NO\"></var><var id=\"m_sql\" type=\"Sql\" reserved=\"NO\">"
            "SELECT 1</var></member_var><member_func><function id=\"Execute()\" needs=\"YES\" visible=\"YES\" "
            "returntype=\"int\" defaultreturncode=\"QZ_SUCCESS\" reserved=\"YES\" state=\"RES_IMP_FUNC\"></function>"
            "</member_func></class2>");
  ASSERT_TRUE(Start()) << "the group did not open";
  Command(32772);  // New, from the SAP template
  HWND made = WaitTop(L"#32770", L"New");
  ASSERT_TRUE(made);
  ::SetWindowTextW(::GetDlgItem(made, 1020), L"BwSvc");
  ::PostMessageW(made, WM_COMMAND, IDOK, 0);
  HWND child = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceTitledIn(frame_, L"Web - BwSvc*")) != nullptr; }, 20000))
      << "no service window";
  // The Query tab is the one shown: the queries sorted, the first chosen,
  // the five sections in their order.
  HWND queries = nullptr, sections = nullptr, grid = nullptr, text = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    queries = ChildOf(child, 1243, L"ComboBox");
    sections = ChildOf(child, 1246, L"ComboBox");
    grid = ChildOf(child, 1011, L"Ashcrell.GridWnd");
    text = ChildOf(child, 1244, L"Scintilla320");
    return queries && sections && grid && text;
  })) << "no Query tab";
  auto comboText = [&](HWND combo, int i) {
    wchar_t buf[128] = {0};
    ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)buf);
    return std::wstring(buf);
  };
  ASSERT_EQ(2, ::SendMessageW(queries, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(L"Annual", comboText(queries, 0));
  EXPECT_EQ(0, ::SendMessageW(queries, CB_GETCURSEL, 0, 0));
  ASSERT_EQ(5, ::SendMessageW(sections, CB_GETCOUNT, 0, 0));
  const wchar_t* order[] = {L"Columns", L"Rows", L"Where", L"Variables", L"Properties"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(order[i], comboText(sections, i));
  EXPECT_EQ(L"", TextOf(text));
  HWND pane = ::GetParent(sections);
  auto chooseSection = [&](int i) {
    ::SendMessageW(sections, CB_SETCURSEL, i, 0);
    ::PostMessageW(pane, WM_COMMAND, MAKEWPARAM(1246, CBN_SELCHANGE), (LPARAM)sections);
    vqtest::PumpFor(300);
  };

  // The BW tree down to the levels of "Year hierarchy".
  HWND catalogs = ChildOf(frame_, 1253, L"ComboBox");
  ASSERT_TRUE(catalogs);
  Command(32911);  // Get Catalog
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(catalogs, CB_GETCOUNT, 0, 0) == 3; }));
  Command(32914);  // Get Cubes
  ASSERT_TRUE(MessageHas(L"------------------ Get Cube list -------------------"));
  HWND tree = ChildOf(frame_, 1240, nullptr);
  ASSERT_TRUE(tree);
  vqtest::PumpFor(500);
  const RECT tr = ScreenRect(tree);
  // On the caption, right of the deepest indent and image.
  auto row = [&](int i) { return POINT{tr.left + 90, tr.top + kFirstRowY + 16 * i}; };
  vqtest::SendClick(row(0));
  vqtest::PumpFor(100);
  vqtest::SendClick(row(0));  // Sales cube: Calendar year, Key figures, Region, VARIABLES
  ASSERT_TRUE(MessageHas(L"------------------ Get Dimension list -------------------"));
  vqtest::PumpFor(500);
  vqtest::SendClick(row(1));  // Calendar year: Year hierarchy, PROPERTIES
  vqtest::PumpFor(300);
  Command(32912);
  ASSERT_TRUE(MessageHas(L"------------------ Get Hierarchy list -------------------"));
  vqtest::PumpFor(500);
  vqtest::SendClick(row(2));  // Year hierarchy: its levels in the member list
  vqtest::PumpFor(300);
  Command(32912);
  ASSERT_TRUE(MessageHas(L"------------------ Get Level list -------------------"));
  vqtest::PumpFor(500);

  // A level row dragged from the member list into Columns: ".MEMBERS".
  HWND members = ChildOf(frame_, 1241, L"Ashcrell.GridWnd");
  ASSERT_TRUE(members);
  const RECT mr = ScreenRect(members);
  const POINT firstLevel{mr.left + 20, mr.top + 30};
  const std::wstring columns = L"SELECT NON EMPTY { \n\t[0CALYEAR].[LEVEL01].MEMBERS \n} ON COLUMNS\nFROM [0SALES] \n";
  // The row is chosen by a click the program has taken (the focus came),
  // then dragged from a spot beside the click's, so the drag's press does
  // not make a double click of the two.
  const std::string clickedRow = ClickIntoFocus(members, firstLevel.x - mr.left, firstLevel.y - mr.top);
  ASSERT_EQ("", clickedRow) << "the click on the member list";
  DragSlowly(POINT{firstLevel.x + 8, firstLevel.y}, Center(grid));
  bool dropped = vqtest::PumpUntil([&] { return !TextOf(text).empty(); }, 10000);
  if (!dropped) vqtest::CaptureWindowPng(frame_, ProgramFolder() + L"\\tests\\wqb_sap_query_nodrop.png");
  ASSERT_TRUE(dropped) << "the level row did not arrive";
  EXPECT_EQ(columns, TextOf(text));

  // A dimension dragged from the tree into Rows: its unique name with
  // ".MEMBERS", the cube its parent's name.
  chooseSection(1);
  const std::wstring rows = L"SELECT NON EMPTY { \n\t[0CALYEAR].[LEVEL01].MEMBERS \n} ON COLUMNS, \nNON EMPTY \n"
                            L"\t{ [0CALYEAR].MEMBERS } \nON ROWS\nFROM [0SALES] \n";
  ASSERT_TRUE(vqtest::WaitUntilShownWithin(tree, row(1), 10000)) << wqbtest::Narrow(vqtest::DescribeWindowAt(row(1)));
  DragSlowly(row(1), Center(grid));
  dropped = vqtest::PumpUntil([&] { return TextOf(text) != columns; }, 10000);
  ASSERT_TRUE(dropped) << "the dimension did not arrive";
  EXPECT_EQ(rows, TextOf(text));
  vqtest::PumpFor(500);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame_, ProgramFolder() + L"\\tests\\wqb_sap_query.png"));

  // The cube, PROPERTIES and VARIABLES are refused. The tree now holds
  // Sales cube, Calendar year, Year hierarchy, PROPERTIES, Key figures,
  // Region, VARIABLES, Stock cube.
  for (int refused : {0, 3, 6}) {
    DragSlowly(row(refused), Center(grid));
    vqtest::PumpFor(800);
    EXPECT_EQ(rows, TextOf(text)) << "row " << refused << " was taken";
  }

  // The level row copied (no ".MEMBERS") and pasted into Where.
  chooseSection(2);
  ClearClipboard();
  const std::string clicked = ClickIntoFocus(members, firstLevel.x - mr.left, firstLevel.y - mr.top);
  ASSERT_EQ("", clicked) << "the click on the member list";
  const DWORD since = ::GetClipboardSequenceNumber();
  Command(32913);
  ASSERT_TRUE(ClipboardWrittenSince(since)) << "Copy Columns to Clipboard put nothing on the clipboard";
  ::SetForegroundWindow(frame_);
  ASSERT_TRUE(ClickToFocus(grid, 20, 30)) << "the grid did not take the focus";  // the command is offered while the grid has it
  Command(32903);  // Paste from Clipboard
  const std::wstring where = rows + L"WHERE ( \n\t[0CALYEAR].[LEVEL01] ) \n";
  ASSERT_TRUE(vqtest::PumpUntil([&] { return TextOf(text) == where; }, 5000)) << "pasted: " << wqbtest::Narrow(TextOf(text));

  // Delete Row asks about that row; Yes takes it out of the text.
  ASSERT_TRUE(ClickToFocus(grid, 20, 30)) << "the grid did not take the focus";
  Command(32907);
  HWND box = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (box = BoxSaying(L"Delete the row? [[0CALYEAR].[LEVEL01]]")) != nullptr; }, 10000))
      << "no question for the row";
  ::PostMessageW(box, WM_COMMAND, IDYES, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return TextOf(text) == rows; }, 5000));
  EXPECT_TRUE(ServiceTitledIn(frame_, L"Web - BwSvc*"));

  // A typed caption goes into the Rows row; the first column opens no editor.
  chooseSection(1);
  auto editorOpen = [&] {
    HWND edit = nullptr;
    ::EnumChildWindows(
        grid,
        [](HWND w, LPARAM p) -> BOOL {
          if (vqtest::ClassOf(w) != L"Edit" || !::IsWindowVisible(w)) return TRUE;
          *(HWND*)p = w;
          return FALSE;
        },
        (LPARAM)&edit);
    return edit != nullptr;
  };
  ClickIn(grid, 150, 30);  // the caption of the first row
  vqtest::SendText(L"Year dim");
  ASSERT_TRUE(vqtest::PumpUntil(editorOpen, 3000)) << "no editor for the caption";
  vqtest::SendKey(VK_RETURN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !editorOpen(); }, 3000));
  // "X" on its name, then Right and "Z": the input is taken in its order, so
  // once "Z" is in an editor, "X" was taken; an editor "X" had opened would
  // hold "XZ", Right moving only its caret.
  auto editorText = [&] {
    HWND edit = nullptr;
    ::EnumChildWindows(
        grid,
        [](HWND w, LPARAM p) -> BOOL {
          if (vqtest::ClassOf(w) != L"Edit" || !::IsWindowVisible(w)) return TRUE;
          *(HWND*)p = w;
          return FALSE;
        },
        (LPARAM)&edit);
    return edit ? vqtest::WindowText(edit) : std::wstring();
  };
  ClickIn(grid, 40, 30);  // its name
  vqtest::SendText(L"X");
  vqtest::SendKey(VK_RIGHT);
  vqtest::SendText(L"Z");
  ASSERT_TRUE(vqtest::PumpUntil([&] { return editorText().find(L'Z') != std::wstring::npos; }, 5000))
      << "no editor after the first column";
  EXPECT_EQ(L"Z", editorText()) << "an editor on the first column";
  vqtest::SendKey(VK_ESCAPE);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !editorOpen(); }, 3000));
  EXPECT_EQ(rows, TextOf(text));

  // Saved with the service; opened again, the query shows the same text.
  Command(32781);  // Save
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceTitledIn(frame_, L"Web - BwSvc") != nullptr; }, 20000))
      << "not saved";
  {
    // The stored service holds the Rows section with the typed caption.
    SERVER_INFO entry;
    entry.name = L"Web";
    entry.remote = 1;
    entry.PrgmType = L"JSP";
    entry.baseurl = bizsvc::Base(L"/jsp/").c_str();
    EntryModulePath(entry) = L"WqAdaptHttp320U.dll";
    QzWqAdaptor::SetModuleFolder(ProgramFolder().c_str());
    ServiceModel stored;
    stored.serviceName = L"BwSvc";
    Qz_WString stream(L"XML"), code;
    ASSERT_EQ(0, LoadServiceModel(&entry, stored, 65001, &stream, code));
    QzWqAdaptor::SetModuleFolder(nullptr);
    const Qz_Dataset* section = SectionDataset(stored, L"Annual", L"Rows");
    ASSERT_TRUE(section);
    ASSERT_EQ(1, section->GetRowCount());
    Qz_Variant v;
    section->GetColumn(0, L"DSCRPTN", v);
    EXPECT_STREQ(L"Year dim", v.ToString().GetString());
    section->GetColumn(0, L"NAME", v);
    EXPECT_STREQ(L"[0CALYEAR].MEMBERS", v.ToString().GetString());
    EXPECT_EQ(rows, std::wstring(BuildMdxText(stored, L"Annual").GetString()));
  }
  Command(32863);  // Close
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(child); }, 20000));
  HWND services = ChildOf(frame_, 1011, WC_TREEVIEWW);
  ASSERT_TRUE(services);
  HTREEITEM node = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (node = TreeItemNamed(services, pi_.hProcess, L"BwSvc")) != nullptr; }));
  ::SendMessageW(services, TVM_SELECTITEM, TVGN_CARET, (LPARAM)node);
  Command(32777);  // Open
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceTitledIn(frame_, L"Web - BwSvc")) != nullptr; }, 20000));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (text = ChildOf(child, 1244, L"Scintilla320")) != nullptr; }));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return TextOf(text) == rows; }, 5000))
      << wqbtest::Narrow(TextOf(text));
  // On an empty section the grid's menu offers no Clear All: choosing it
  // leaves the service unchanged.
  sections = ChildOf(child, 1246, L"ComboBox");
  grid = ChildOf(child, 1011, L"Ashcrell.GridWnd");
  ASSERT_TRUE(sections && grid);
  pane = ::GetParent(sections);
  chooseSection(3);  // Variables: no rows
  vqtest::SendClick(Center(grid), true);
  ASSERT_TRUE(WaitTop(L"#32768", nullptr)) << "no menu on the section grid";
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_UP);  // Clear All
  vqtest::SendKey(VK_RETURN);
  vqtest::PumpFor(800);
  if (Top(L"#32768", nullptr)) vqtest::SendKey(VK_ESCAPE);
  vqtest::PumpFor(300);
  EXPECT_TRUE(ServiceTitledIn(frame_, L"Web - BwSvc")) << "Clear All of an empty section changed the service";
  EXPECT_EQ(rows, TextOf(text));

  // The BW explorer's splitter moves the split, up to 58 pixels from the
  // pane's top and 64 from its bottom.
  HWND split = ChildOf(frame_, 1260, nullptr);
  ASSERT_TRUE(split);
  HWND bex = ::GetParent(split);
  const int treeBefore = Height(tree);
  POINT at = Center(split);
  DragSlowly(at, {at.x, at.y - 40});
  ASSERT_TRUE(vqtest::PumpUntil([&] { return Height(tree) < treeBefore - 20; }, 5000)) << Height(tree);
  EXPECT_LE(ScreenRect(members).top, ScreenRect(split).bottom + 2) << "the member list follows";
  at = Center(split);
  DragSlowly(at, {at.x, ScreenRect(bex).top + 5});
  vqtest::PumpFor(500);
  EXPECT_GE(ScreenRect(split).top - ScreenRect(bex).top, 58);
  at = Center(split);
  DragSlowly(at, {at.x, ScreenRect(bex).bottom - 5});
  vqtest::PumpFor(500);
  EXPECT_LE(ScreenRect(split).top, ScreenRect(bex).bottom - 64);
  EXPECT_GT(ScreenRect(split).top, ScreenRect(bex).bottom - 64 - 10);
  EXPECT_TRUE(Close());
}

namespace {

// A status bar pane's text, read through memory in the program's process.
std::wstring StatusPaneText(HANDLE process, HWND bar, int pane) {
  void* remote = ::VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return L"<no memory>";
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(bar, SB_GETTEXTW, pane, (LPARAM)remote, SMTO_ABORTIFHUNG, 5000, &ignored);
  wchar_t text[1024] = {0};
  SIZE_T done = 0;
  ::ReadProcessMemory(process, remote, text, sizeof text - sizeof(wchar_t), &done);
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return text;
}

size_t Occurrences(const std::wstring& text, const std::wstring& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// A DB2 entry on PostgreSQL: the SQL editor's menu runs Plan, the plan tree
// has none; the splitter moves the split within its limits and a size
// change centres it again; the OVR pane follows the SQL editor; the table
// list's menu asks for the schema filter (Cancel sends nothing, an empty
// filter is not taken), the schemas beginning with it are listed, and the
// one picked qualifies the table list and the generated text.
TEST_F(SqlHelperProgram, ADb2EntryFiltersAndPicksItsSchemaAndTheSqlPageSplitsAndHasItsMenus) {
  ASSERT_EQ("ok", Post(L"/__pg", ReadSetting(L"port") + "\n" + ReadSetting(L"user") + "\n" + ReadSetting(L"password") +
                                     "\n"));
  WriteEntry("DB2");
  ASSERT_TRUE(Start()) << "the group did not open";
  HWND editor = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (editor = ChildOf(frame_, 120, L"Scintilla320")) != nullptr; }));
  vqtest::PumpFor(800);
  ClickIn(editor, 40, 10);
  ASSERT_TRUE(TypeInto(editor, L"SELECT id FROM wb_items")) << TextOf(editor);

  // The editor's menu: its last entries are Run, Plan, Export and Import.
  RECT er = ScreenRect(editor);
  vqtest::SendClick({er.left + 60, er.top + 20}, true);
  HWND menu = WaitTop(L"#32768", nullptr);
  ASSERT_TRUE(menu) << "no menu on the SQL editor";
  vqtest::PumpFor(300);
  for (int i = 0; i < 3; ++i) vqtest::SendKey(VK_UP);  // Import, Export, Plan
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_RETURN);
  ASSERT_TRUE(MessageHas(L"------------------ Plan SQL -------------------"));
  HWND plan = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (plan = ChildOf(frame_, 114, WC_TREEVIEWW)) != nullptr; }));
  vqtest::PumpFor(300);
  RECT pr = ScreenRect(plan);
  vqtest::SendClick({pr.left + 30, pr.top + 30}, true);
  vqtest::PumpFor(1000);
  EXPECT_FALSE(Top(L"#32768", nullptr)) << "a menu on the plan tree";
  vqtest::SendKey(VK_ESCAPE);

  // The OVR pane follows the SQL editor's overtype mode.
  HWND status = ChildOf(frame_, 59393, STATUSCLASSNAMEW);
  ASSERT_TRUE(status);
  ClickIn(editor, 40, 10);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return StatusPaneText(pi_.hProcess, status, 2).empty(); }));
  vqtest::SendKey(VK_INSERT);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return StatusPaneText(pi_.hProcess, status, 2) == L"OVR"; }));
  vqtest::SendKey(VK_INSERT);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return StatusPaneText(pi_.hProcess, status, 2).empty(); }));

  // The splitter moves the split; the plan tree follows its tab control.
  HWND splitter = ChildOf(frame_, 121, nullptr);
  ASSERT_TRUE(splitter);
  HWND page = ::GetParent(editor);
  auto pageHeight = [&] {
    RECT c{};
    ::GetClientRect(page, &c);
    return int(c.bottom) - 24;  // less the page tabs
  };
  const int before = Height(editor);
  EXPECT_NEAR(pageHeight() / 2 - 15, before, 1);
  POINT bar = Center(splitter);
  DragSlowly(bar, {bar.x, bar.y + 60});
  ASSERT_TRUE(vqtest::PumpUntil([&] { return Height(editor) > before + 40; }, 5000)) << Height(editor);
  // The bar's top goes where the mouse let it go: a few pixels below its middle's start.
  EXPECT_NEAR(before + 60, Height(editor), 8);
  EXPECT_GE(ScreenRect(plan).top, ScreenRect(splitter).bottom);
  // It stops 80 pixels above the bottom.
  bar = Center(splitter);
  DragSlowly(bar, {bar.x, ScreenRect(page).bottom - 5});
  vqtest::PumpFor(500);
  EXPECT_LE(Height(editor), pageHeight() - 80 + 3);
  EXPECT_GT(Height(editor), before + 60);
  EXPECT_GE(ScreenRect(plan).top, ScreenRect(splitter).bottom);
  // A size change puts it back in the middle.
  RECT fr = ScreenRect(frame_);
  ::SetWindowPos(frame_, nullptr, 0, 0, fr.right - fr.left, fr.bottom - fr.top - 60, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return std::abs(Height(editor) - (pageHeight() / 2 - 15)) <= 1; }, 5000))
      << Height(editor) << " " << pageHeight();

  // The table list's menu: Get Schemas asks for the filter; Cancel sends nothing.
  Command(32844);  // Refresh Table List, on the Tables page
  ASSERT_TRUE(MessageHas(L"------------------ Get table list -------------------"));
  HWND schemas = nullptr, tables = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    schemas = ChildOf(frame_, 119, L"ComboBox");
    tables = ChildOf(frame_, 1011, L"Ashcrell.GridWnd");
    return schemas && tables;
  })) << "no schema choice on the Tables page";
  vqtest::PumpFor(500);
  RECT tr = ScreenRect(tables);
  vqtest::SendClick({tr.left + 40, tr.top + 30}, true);
  ASSERT_TRUE(WaitTop(L"#32768", nullptr)) << "no menu on the table list";
  vqtest::PumpFor(300);
  vqtest::SendKey(VK_UP);  // Get Schemas (for DB2)
  vqtest::SendKey(VK_RETURN);
  HWND filter = WaitTop(L"#32770", L"Schema Filter");
  ASSERT_TRUE(filter) << "no schema filter";
  EXPECT_EQ(L"Input the search char ( or string )", vqtest::WindowText(::GetDlgItem(filter, 1107)));
  ::PostMessageW(filter, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(filter); }));
  vqtest::PumpFor(500);
  EXPECT_EQ(std::wstring::npos, MessageText().find(L"Get schema list"));
  EXPECT_EQ(0, ::SendMessageW(schemas, CB_GETCOUNT, 0, 0));
  // An empty filter is not taken; "p" lists the schemas beginning with P in any case.
  Command(32896);
  filter = WaitTop(L"#32770", L"Schema Filter");
  ASSERT_TRUE(filter);
  ::PostMessageW(filter, WM_COMMAND, IDOK, 0);
  vqtest::PumpFor(500);
  ASSERT_TRUE(::IsWindow(filter)) << "an empty filter closed the dialog";
  ::SendMessageW(::GetDlgItem(filter, 1105), WM_SETTEXT, 0, (LPARAM)L"p");
  ::PostMessageW(filter, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(MessageHas(L"------------------ Get schema list -------------------"));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(schemas, CB_GETCOUNT, 0, 0) > 0; }));
  const int count = (int)::SendMessageW(schemas, CB_GETCOUNT, 0, 0);
  EXPECT_EQ(0, ::SendMessageW(schemas, CB_GETCURSEL, 0, 0));
  int pub = -1;
  for (int i = 0; i < count; ++i) {
    wchar_t name[128] = {0};
    ::SendMessageW(schemas, CB_GETLBTEXT, i, (LPARAM)name);
    EXPECT_TRUE(name[0] == L'p' || name[0] == L'P') << std::string(name, name + wcslen(name));
    if (std::wstring(name) == L"public") pub = i;
  }
  ASSERT_GE(pub, 0) << "no public schema";
  // Picking a schema lists its tables with it; the generated text names it.
  const size_t lists = Occurrences(MessageText(), L"------------------ Get table list -------------------");
  ::SendMessageW(schemas, CB_SETCURSEL, pub, 0);
  ::PostMessageW(::GetParent(schemas), WM_COMMAND, MAKEWPARAM(119, CBN_SELCHANGE), (LPARAM)schemas);
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    return Occurrences(MessageText(), L"------------------ Get table list -------------------") == lists + 1;
  }, 15000));
  vqtest::PumpFor(500);
  Command(32845);  // View Table Information: the focused first row
  ASSERT_TRUE(MessageHas(L"------------------ Get index list - wb_items -------------------"));
  HWND columns = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (columns = ChildOf(frame_, 116, L"Ashcrell.GridWnd")) != nullptr; }));
  ClearClipboard();
  const std::string clicked = ClickIntoFocus(columns, 30, 20 + 10 + 20);  // the second data row: "name"
  ASSERT_EQ("", clicked) << "the click on the column grid";
  const DWORD since = ::GetClipboardSequenceNumber();
  Command(32819);  // Select
  ASSERT_TRUE(ClipboardWrittenSince(since)) << "Select put nothing on the clipboard";
  EXPECT_EQ(L"SELECT \r\n\tname\r\n\tFROM public.wb_items\r\n", ClipboardText());
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame_, ProgramFolder() + L"\\tests\\wqb_sql_db2_schemas.png"));
  // The generators' menu on the Column page's tab: its first entry is Select.
  HWND tableTabs = ChildOf(frame_, 1012, WC_TABCONTROLW);
  ASSERT_TRUE(tableTabs);
  ClearClipboard();
  const RECT tt = ScreenRect(tableTabs);
  const POINT tab{tt.left + 20, tt.top + 10};
  ASSERT_TRUE(vqtest::WaitUntilShownWithin(tableTabs, tab, 10000)) << wqbtest::Narrow(vqtest::DescribeWindowAt(tab));
  vqtest::SendClick(tab, true);
  HWND generators = WaitTop(L"#32768", nullptr);
  ASSERT_TRUE(generators) << "no menu on the column page's tab";
  // Its first entry chosen with the mouse once the menu is the window
  // under the point: the menu has the capture, so the click is its own.
  const RECT mr = ScreenRect(generators);
  const POINT first{mr.left + 20, mr.top + 10};
  ASSERT_TRUE(vqtest::WaitUntilShownWithin(generators, first, 10000)) << wqbtest::Narrow(vqtest::DescribeWindowAt(first));
  const DWORD chosen = ::GetClipboardSequenceNumber();
  vqtest::SendClick(first);
  ASSERT_TRUE(ClipboardWrittenSince(chosen)) << "the menu's first entry put nothing on the clipboard";
  EXPECT_EQ(L"SELECT \r\n\tname\r\n\tFROM public.wb_items\r\n", ClipboardText());
  ::SendMessageW(editor, 2004, 0, 0);  // SCI_CLEARALL: nothing to ask about at the end
  EXPECT_TRUE(Close());
  Post(L"/__sqlite", "");
}
