// Shared pieces of the ClearCase adaptor's tests: a fresh fake VOB with a
// snapshot view and a dynamic view, the adaptor loaded by the host, the
// stand-ins' logs and the state of elements.
#pragma once
#include "ScmAutomation.h"
#include "ScmDialogTests.h"
#include "ScmHost.h"
#include "FakeVob.h"

#include <gtest/gtest.h>

#include <string>

namespace cctest {

using namespace scmtest;

inline constexpr wchar_t kKey[] = L"Software\\VelquinTests\\CcAdaptor";

// The view "snap view" (a snapshot view) holds the elements "app dir"
// (a folder), "app dir\a.xml" and "app dir\b.xml", and the private files
// "app dir\new1.xml", "app dir\new2.xml" and "fresh\sub\n.xml" (neither
// folder an element); the dynamic view "dyn" holds the element d.xml.
class CcTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The adaptor as the designer loads it, its project set.
  CNxdScmAdp* Load();
  CString View(LPCWSTR relative) const { return view + relative; }
  // The lines that the program (or "ccauto" for the server) logged since the test began.
  std::wstring Log(LPCWSTR tool) const;
  // Waits up to 10 seconds for the program's log to hold a line.
  std::wstring WaitForLog(LPCWSTR tool) const;
  // "v<version>" and, when checked out, " co <user>@<host>" (" reserved").
  static std::wstring State(const CString& path);
  static bool IsElement(const CString& path) { return fakecc::Read((LPCWSTR)path).exists; }
  // A check-out by the identity (empty: this process's own).
  static void CheckOutAs(const CString& path, LPCWSTR user = L"", LPCWSTR host = L"");
  static std::wstring Me() { return fakecc::CurrentUser(); }
  static std::wstring Here() { return fakecc::CurrentHost(); }

  CString root;  // the test's folder
  CString view;  // the snapshot view's root, with a trailing backslash
  CString dyn;   // the dynamic view's root, with a trailing backslash
  CScmHost host;
  CNxdScmAdp* adaptor = nullptr;

 public:
  static CString standinDir;  // QZ_STANDIN_DIR
};

// SCCServerPath as registered, and a replacement for it.
CString ServerPathValue();
void SetServerPath(LPCWSTR value);
// The ClearCase program folder of the fixture.
CString ClearCaseFolder();

}  // namespace cctest
