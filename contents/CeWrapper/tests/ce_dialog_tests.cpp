// Runs of the dummy editor's dialog: found through the editor module's
// resources, owned by the parent window, driven by messages.
#include "ce_test_host.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>
#include "dummy_editor_ids.h"

namespace {

using namespace cetest;

class CCeTestApp : public CWinApp {
 public:
  CCeTestApp() : CWinApp(L"CeDialogTests") {}
};
CCeTestApp theApp;

HWND EditorDialog() { return vqtest::FindWindowBy({L"#32770", L"Dummy Contents"}); }

void Press(int id) { ::PostMessageW(EditorDialog(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// One run in which the test types text (unless null), optionally saves, and closes.
int RunDialog(OwnerWindow& owner, Qz_WString& xml, const wchar_t* typed, bool save,
              std::wstring* shown = nullptr, HWND* ownerSeen = nullptr)
{
  Fakes f;
  f.parent = &owner;
  auto dialog = [] { return vqtest::FindWindowBy({L"#32770", L"Dummy Contents", -1, nullptr, false}); };
  vqtest::CallWhenShown(dialog, [&](HWND dlg) {
    if (!dlg) return;
    if (ownerSeen) *ownerSeen = ::GetWindow(dlg, GW_OWNER);
    if (shown) *shown = vqtest::WindowText(::GetDlgItem(dlg, IDC_DUMMY_XML));
    if (typed) ::SetDlgItemTextW(dlg, IDC_DUMMY_XML, typed);
    if (save) Press(IDC_DUMMY_SAVE);
    Press(IDCANCEL);
  });
  // Should the dialog not appear or not close, end it rather than hang.
  vqtest::CallLater(5000, [] {
    if (EditorDialog()) ::PostMessageW(EditorDialog(), WM_COMMAND, IDCANCEL, 0);
  });
  return EditContents(L"Dummy", L"dialog", xml, f);
}

TEST(ContentsEditorDialog, SaveAndCloseAnswers)
{
  OwnerWindow owner;
  const wchar_t kFixture[] = L"<Contents><LeftOrTop><Bind CompID=\"a\"/></LeftOrTop></Contents>";
  const wchar_t kEdited[] = L"<Contents><RightOrBottom><Bind CompID=\"b\"/></RightOrBottom></Contents>";

  Qz_WString xml = kFixture;
  std::wstring shown;
  HWND ownerSeen = nullptr;
  EXPECT_EQ(QZCE_RUN_SAVED, RunDialog(owner, xml, kEdited, true, &shown, &ownerSeen));
  EXPECT_EQ(std::wstring(kFixture), shown);
  EXPECT_EQ(owner.m_hWnd, ownerSeen);
  EXPECT_EQ(std::wstring(kEdited), W(xml));

  // Typed but closed without saving: nothing changes.
  xml = kFixture;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, RunDialog(owner, xml, kEdited, false));
  EXPECT_EQ(std::wstring(kFixture), W(xml));

  // Everything deleted and saved: the empty contents element.
  xml = kFixture;
  EXPECT_EQ(QZCE_RUN_SAVED, RunDialog(owner, xml, L"", true));
  EXPECT_EQ(L"<Contents></Contents>", W(xml));

  EXPECT_EQ(nullptr, EditorDialog());
  EXPECT_FALSE(Mapped(L"DummyCtse320U.dll"));
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

}  // namespace
