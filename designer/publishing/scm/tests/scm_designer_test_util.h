// What the designer's source-control tests share: the program folder's
// project list and options with an adaptor chosen, the explorer's form
// "main" selected, and the folder removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <NxdOptions.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "program_options_test_util.h"
#include "program_test_util.h"

namespace scmdesignertest {

// The explorer's commands (the bar's own ids) and the form's images.
const UINT kCheckIn = 32140, kCheckOut = 32141, kShowDifferences = 32144;
const int kFormImage = 1, kFormCheckedOutImage = 57;

inline std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (char)c;
  return s;
}

// The project list naming the working copy's Start XML, and options that
// use source control through the adaptor scmType (with check-out on edit
// when checkOutEdit is 1).
inline void WriteProjectListAndOptions(const std::wstring& programFolder, const std::filesystem::path& project,
                                       const char* desc, const wchar_t* scmType, int checkOutEdit = -1) {
  nxdprogram::WriteFixtureProjectList(programFolder, desc, Narrow((project / L"start.xml").wstring()));
  NxdOptions options;
  ASSERT_NO_FATAL_FAILURE(nxdprogram::ReadBuiltInOptions(programFolder, &options));
  options.useScm = 1;
  options.scmType = scmType;
  options.checkInClose = 0;
  if (checkOutEdit >= 0) options.checkOutEdit = checkOutEdit;
  nxdprogram::WriteProgramOptions(programFolder, options);
}

// The explorer's bar and applications tree, with the form "main" of the
// group "Main" found (shown checked in) and selected.
struct ExplorerForm {
  HWND tree = nullptr, bar = nullptr;
  HTREEITEM form = nullptr;
};

inline void SelectMainForm(nxdprogram::Designer& nxd, ExplorerForm& out) {
  std::vector<HWND> trees = nxdprogram::ExplorerTrees(nxd);
  ASSERT_EQ(trees.size(), 4u);
  out.tree = trees[0];
  out.bar = ::GetParent(::GetParent(trees[0]));
  nxdprogram::RemoteTree apps(trees[0], nxd.Process());
  HTREEITEM group = apps.Find(nullptr, L"Main");
  ASSERT_NE(group, nullptr);
  apps.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)group);
  vqtest::PumpFor(300);
  out.form = apps.Find(group, L"main");
  ASSERT_NE(out.form, nullptr) << Narrow(apps.Dump(group, 1));
  EXPECT_EQ(kFormImage, apps.Image(out.form));
  apps.Send(TVM_SELECTITEM, TVGN_CARET, (LPARAM)out.form);
  ::SetFocus(trees[0]);
}

inline void RemoveFolder(const std::wstring& folder) {
  SHFILEOPSTRUCTW op{};
  std::wstring from = folder + L'\0';
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  ::SHFileOperationW(&op);
}

}  // namespace scmdesignertest
