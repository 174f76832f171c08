// The designer with a project whose data group of the local-database type
// names a folder of services over an SQLite file: Refresh on the group lists
// the services through the local service adaptor, and Execute Service runs
// one with the variables typed into the service dialog, against the file.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <mfclayer_res.h>
#include <shlobj.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

// The explorer's commands on tree items.
const UINT ID_NXD_EXECUTE_SERVICE = 32018, ID_NXD_REFRESH = 32073;
#include "program_options_test_util.h"
#include "program_test_util.h"

namespace {

using namespace nxdprogram;
namespace fs = std::filesystem;

const char kRestock[] =
    "<?xml version=\"1.0\"?>\n<class2 template=\"\" classname=\"Qz_Service\" update=\"NO\">\n"
    "<header></header>\n<dataset id=\"sel\" io=\"OUTPUT\"/>\n<member_var>\n"
    "<var id=\"upd\" type=\"Sql\" reserved=\"NO\">UPDATE x SET qty = qty + :delta WHERE name = :name</var>\n"
    "<var id=\"sel\" type=\"Sql\" reserved=\"NO\">SELECT id, name, qty, price FROM x WHERE qty &gt;= :minqty ORDER BY id</var>\n"
    "</member_var></class2>\n";

std::string Narrow(const std::wstring& w) {
  std::string out(::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &out[0], (int)out.size(), nullptr, nullptr);
  out.pop_back();
  return out;
}

std::vector<std::string> Rows(const fs::path& db, const char* sql) {
  std::vector<std::string> rows;
  sqlite3* h = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open(Narrow(db.wstring()).c_str(), &h) == SQLITE_OK &&
      sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) rows.push_back((const char*)sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return rows;
}

void Exec(const fs::path& db, const char* sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(Narrow(db.wstring()).c_str(), &h));
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(h, sql, nullptr, nullptr, nullptr)) << sql;
  sqlite3_close(h);
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// A rectangle a control of the designer writes (TVM_GETITEMRECT,
// TCM_GETITEMRECT), through a buffer in the designer's memory; first holds
// what the message reads before it writes.
RECT RemoteRect(HWND w, HANDLE process, UINT msg, WPARAM wp, const void* first, size_t firstSize) {
  RECT r{};
  void* mem = ::VirtualAllocEx(process, nullptr, 256, MEM_COMMIT, PAGE_READWRITE);
  SIZE_T done = 0;
  if (first) ::WriteProcessMemory(process, mem, first, firstSize, &done);
  DWORD_PTR ok = 0;
  ::SendMessageTimeoutW(w, msg, wp, (LPARAM)mem, SMTO_ABORTIFHUNG, 5000, &ok);
  if (ok) ::ReadProcessMemory(process, mem, &r, sizeof r, &done);
  ::VirtualFreeEx(process, mem, 0, MEM_RELEASE);
  return r;
}

// A click on a tree item: the tree takes the focus and selects it.
void ClickItem(HWND tree, HANDLE process, HTREEITEM item) {
  ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, (LPARAM)item);
  RECT r = RemoteRect(tree, process, TVM_GETITEMRECT, TRUE, &item, sizeof item);
  vqtest::PostClick(tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  vqtest::PumpFor(300);
}

class LocalDataProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"nxd_localdata_" + std::to_wstring(::GetCurrentProcessId());
    ::SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
    // The designer and the two local-data modules in the program folder
    // (the default component folder and the adaptors' folder).
    for (const wchar_t* file : {L"Nxd320U.exe", L"VaZadoDUDiz320U.dll", L"WqAdaptMdb320U.dll"})
      ASSERT_TRUE(::CopyFileW((ProgramFolderOfTests() + L"\\" + file).c_str(), (m_folder + L"\\" + file).c_str(), FALSE))
          << Narrow(file);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }
  std::wstring File(const wchar_t* name) const { return m_folder + L"\\" + name; }
  std::wstring m_folder;
};

TEST_F(LocalDataProgramTest, ALocalDatabaseGroupListsItsServicesAndExecutesOne) {
  fs::path project = fs::path(m_folder) / L"Fixture";
  fs::copy(fs::path(ProgramFolderOfTests()) / L"tests" / L"fixture" / L"project", project, fs::copy_options::recursive);
  // The data group's services live in the application group "Stock", over
  // the database file beside them; the protocol "lite" is the local-database
  // module.
  std::string xml = ReadBytes((project / L"start.xml").wstring());
  Replace(xml, "\t\t<AppGroup Prefix=\"Web\"",
          "\t\t<AppGroup Prefix=\"Stock\" Title=\"Stock services\" Type=\"Form\" CacheLevel=\"none\" Ext=\"xml\" "
          "Version=\"1000\"><Script Baseurl=\"services/\" ScriptUrl=\"services/\" CacheLevel=\"none\" Ext=\"js\"/>"
          "</AppGroup>\r\n\t\t<AppGroup Prefix=\"Web\"");
  Replace(xml, "Baseurl=\"lite://Local::\"", "Baseurl=\"lite://Stock::\"");
  Replace(xml, "\t</Protocols>",
          "\t\t<Protocol Id=\"lite\" Name=\"VaZadoDUDiz320U\" Version=\"1000\" ConnectionString=\"stock.db\" "
          "driver_id=\"mdb\" driver_name=\"WqAdaptMdb\" dbuser=\"\" dbpass=\"\"/>\r\n\t</Protocols>");
  WriteBytes((project / L"start.xml").wstring(), xml);
  fs::create_directories(project / L"services");
  WriteBytes((project / L"services" / L"restock.xml").wstring(), kRestock);
  const fs::path db = project / L"services" / L"stock.db";
  Exec(db, "CREATE TABLE x(id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER, price REAL);"
           "INSERT INTO x(name, qty, price) VALUES ('bolt', 5, 0.25), ('nut', 1, 0.05)");

  WriteFixtureProjectList(m_folder, "local", Narrow((project / L"start.xml").wstring()));
  ASSERT_NO_FATAL_FAILURE(WriteBuiltInOptions(m_folder));

  Designer nxd(m_folder);
  ASSERT_TRUE(nxd.Start());
  OpenFixtureProject(nxd);
  if (HasFatalFailure()) return;
  std::vector<HWND> trees = ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  HWND bar = ::GetParent(::GetParent(trees[1]));
  // The Data tab.
  HWND tabs = ::GetParent(trees[1]);
  RECT tab = RemoteRect(tabs, nxd.Process(), TCM_GETITEMRECT, 1, nullptr, 0);
  vqtest::PostClick(tabs, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(trees[1]) != FALSE; }, 5000));
  RemoteTree data(trees[1], nxd.Process());
  HTREEITEM groups = data.Find(nullptr, L"DataGroups");
  ASSERT_NE(groups, nullptr) << Narrow(data.Dump(nullptr, 2));
  HTREEITEM local = data.Find(groups, L"Local");
  ASSERT_NE(local, nullptr) << Narrow(data.Dump(nullptr, 2));

  // Refresh on the group: its services.
  ClickItem(trees[1], nxd.Process(), local);
  ::PostMessageW(bar, WM_COMMAND, ID_NXD_REFRESH, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return data.Find(local, L"restock") != nullptr; }, 30000))
      << Narrow(data.Dump(groups, 3)) << " / " << Narrow(nxd.PaneText(1004));
  HTREEITEM service = data.Find(local, L"restock");

  // Execute Service: the dialog shows the service, the typed variables run it.
  ClickItem(trees[1], nxd.Process(), service);
  ::PostMessageW(bar, WM_COMMAND, ID_NXD_EXECUTE_SERVICE, 0);
  HWND run = nxd.WaitTop(L"Execute Business Service", 30000);
  ASSERT_NE(run, nullptr);
  std::wstring shown = vqtest::WindowText(::GetDlgItem(run, 100));
  EXPECT_NE(shown.find(L"UPDATE x SET qty"), std::wstring::npos) << Narrow(shown);
  ::SendMessageW(::GetDlgItem(run, 101), WM_SETTEXT, 0, (LPARAM)L"name=bolt delta=10 minqty=2");
  vqtest::PumpFor(200);
  vqtest::CaptureWindowPng(run, ProgramFolderOfTests() + L"\\tests\\nxd_local_service_dialog.png");
  ::PostMessageW(run, WM_COMMAND, IDOK, 0);
  // The output dataset of the select, with the columns the file declares.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return data.Find(service, L"output") != nullptr; }, 30000))
      << Narrow(data.Dump(local, 4));
  EXPECT_EQ(Narrow(data.Dump(service, 3)), "output[sel[id name qty price]]");
  EXPECT_EQ((std::vector<std::string>{"bolt:15", "nut:1"}), Rows(db, "SELECT name || ':' || qty FROM x ORDER BY id"));
  HTREEITEM output = data.Find(service, L"output");
  data.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)output);
  data.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)data.Find(output, L"sel"));
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(nxd.Frame(), ProgramFolderOfTests() + L"\\tests\\nxd_local_service_executed.png");
  EXPECT_TRUE(nxd.Close());
}

}  // namespace
