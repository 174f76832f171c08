// Korean texts and the older form layout in the designer's real main frame:
// the Korean faces that forms name resolve to a face that has Hangul
// glyphs, and a form kept in the older ".sxml" layout (the body of a
// Window element, in the group's character set, its script in a file of
// its own) opens from the explorer like any form; a screenshot shows its
// Korean captions on the design page.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <filesystem>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "formwindow_test_support.h"
#include "model_test_util.h"
#include "resource.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

using fwtest::FindChild;

// The Korean faces of forms and documents, by their Korean and Latin names,
// also the fixed-width forms.
TEST(KoreanFaces, EachFaceDrawsHangul) {
  const wchar_t* const faces[] = {L"\uad74\ub9bc",       L"Gulim",    L"\ub3cb\uc6c0",       L"Dotum",
                                  L"\ubc14\ud0d5",       L"Batang",   L"\uad74\ub9bc\uccb4", L"GulimChe",
                                  L"\ub3cb\uc6c0\uccb4", L"DotumChe", L"\ubc14\ud0d5\uccb4", L"BatangChe"};
  HDC dc = ::GetDC(nullptr);
  for (const wchar_t* face : faces) {
    HFONT font = ::CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ old = ::SelectObject(dc, font);
    WORD glyphs[2] = {0, 0};
    ASSERT_EQ(2u, ::GetGlyphIndicesW(dc, L"\ud55c\uae00", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS));
    EXPECT_NE(0xFFFF, glyphs[0]) << CStringA(face).GetString();
    EXPECT_NE(0xFFFF, glyphs[1]) << CStringA(face).GetString();
    ::SelectObject(dc, old);
    ::DeleteObject(font);
  }
  ::ReleaseDC(nullptr, dc);
}

class OlderFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fwtest::StartMainFrame();
    if (HasFatalFailure()) return;
    folder = new shelltest::TempFolder(L"nxd_older_form");
    fs::path project = folder->path() / L"project";
    modeltest::CopyFixture(project);
    // The group's character set is euc-kr: the body is written in it.
    shelltest::WriteBytes(project / L"forms" / L"legacy.sxml",
                          "<Form Id=\"legacy\" Title=\"\xBF\xBE \xBE\xE7\xBD\xC4\" Width=\"360\" Height=\"160\">\r\n"
                          "\t<Static Id=\"Caption\" Left=\"16\" Top=\"16\" Width=\"300\" Height=\"28\" "
                          "Text=\"\xC7\xD1\xB1\xDB \xC4\xB8\xBC\xC7\" Font=\"\xB1\xBC\xB8\xB2,14\"/>\r\n"
                          "\t<Button Id=\"Ok\" Left=\"16\" Top=\"64\" Width=\"120\" Height=\"28\" "
                          "Text=\"\xC8\xAE\xC0\xCE\" Font=\"Dotum,10\" OnClick=\"Ok_OnClick\"/>\r\n"
                          "</Form>");
    shelltest::WriteBytes(project / L"scripts" / L"legacy.js", "function Ok_OnClick(obj)\r\n{\r\n}\r\n");
    fwtest::OpenProject(project / L"start.xml", L"OlderFormFixture", &record);
  }
  static void TearDownTestSuite() {
    if (g_pMainFrame) g_pMainFrame->GetProjectBar().CloseProject();
    delete folder;
    folder = nullptr;
  }
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static HTREEITEM FormNode(LPCWSTR name) {
    HTREEITEM group = FindChild(Tree(), TVI_ROOT, L"Main");
    return group ? FindChild(Tree(), group, name) : nullptr;
  }

  static shelltest::TempFolder* folder;
  static ProjectRecord* record;
};
shelltest::TempFolder* OlderFormTest::folder = nullptr;
ProjectRecord* OlderFormTest::record = nullptr;

TEST_F(OlderFormTest, OpensFromTheExplorerWithItsKoreanTextsAndScript) {
  HTREEITEM node = FormNode(L"legacy");
  ASSERT_NE(nullptr, node);
  CChildView* view = fwtest::OpenFormItem(Tree(), node);
  ASSERT_NE(nullptr, view);
  CWnd* frame = view->GetChildFrame();
  CString caption;
  frame->GetWindowText(caption);
  EXPECT_EQ(CString(L"legacy"), caption);
  EXPECT_FALSE(view->GetReadOnlyState());

  Qz_NxdCompItem* form = view->GetObjectList()->FindForm();
  ASSERT_NE(nullptr, form);
  Qz_Variant title;
  ASSERT_EQ(0, form->GetProperty(L"Title", nullptr, title, 0));
  EXPECT_EQ(CString(L"\uc61b \uc591\uc2dd"), CString(title.ToString().GetString()));
  view->SetPage(kFormPageSource);
  CString source;
  view->GetSourcePane().GetText(source);
  EXPECT_NE(-1, source.Find(L"Text=\"\ud55c\uae00 \ucea1\uc158\"")) << CStringA(source).GetString();
  view->SetPage(kFormPageScript);
  CString script;
  view->GetScriptPane().GetText(script);
  EXPECT_NE(-1, script.Find(L"function Ok_OnClick(obj)")) << CStringA(script).GetString();

  view->SetPage(kFormPageDesign);
  vqtest::PumpFor(400);
  EXPECT_TRUE(vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (fs::current_path() / L"older_korean_form.png").wstring()));
  fwtest::CloseFormWindow(view);
}

}  // namespace
