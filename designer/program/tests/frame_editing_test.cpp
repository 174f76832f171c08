// The main frame's Edit, Save, Close All and data-page commands, sent to the
// real frame as menu commands: they reach the document windows through the
// frame's command route and write the options at once.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include "MainFrm.h"
#include "frame_command_probe.h"
#include "NxdApp.h"
#include "doc_fakes.h"

using namespace docfakes;

namespace {

// A document window of the frame: a real MDI child with a data list, whose
// bookkeeping side is a stand-in.
struct DocWindow {
  CMDIChildWnd* child = nullptr;
  CListCtrl list;
  FakeView view{kDocForm, nullptr, L"C:\\p\\Form1.xml"};
  FakeDocFrame frame;
  explicit DocWindow(FakeShell* shell, int answer = 1) : frame(shell, &view, answer) {
    child = new CMDIChildWnd;
    child->Create(nullptr, L"Form1", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                  g_pMainFrame);
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), child, 200);
    view.hwnd = child->m_hWnd;
  }
};

// The frame's own bookkeeping answers for the child; the stand-in shell only
// records what the fakes do.
class FrameEditingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!g_pMainFrame) {
      ASSERT_TRUE(theApp.InitInstance());
    }
    ASSERT_NE(g_pMainFrame, nullptr);
  }
  void SetUp() override { LogTarget() = &log; }
  void TearDown() override { LogTarget() = nullptr; }
  static BOOL Enabled(UINT id) { return FrameCommandEnabled(g_pMainFrame, id); }
  std::vector<std::string> log;
  FakeShell shell;  // only the stand-in frames' own activation
};

TEST_F(FrameEditingTest, EditCommandsReachTheFocusedListsDataTarget) {
  NxdFrameEditing& editing = g_pMainFrame->GetEditing();
  DocWindow doc(&shell);
  editing.Windows().AddChildFrame(&doc.frame);
  g_pMainFrame->MDIActivate(doc.child);
  editing.Targets().SetActiveFormFrame(&doc.frame, &doc.view);
  doc.list.SetFocus();
  doc.view.page = 1;
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  g_pMainFrame->SendMessage(WM_COMMAND, 32052);
  EXPECT_EQ((std::vector<std::string>{"dataset:copy", "dataset:paste", "dataset:delete"}), log);
  EXPECT_TRUE(Enabled(ID_EDIT_COPY)) << "the form view can copy";
  EXPECT_TRUE(Enabled(32071)) << "a window to save";

  // Small Icon in the dataset list writes viewdsbig 0 to the options file at once.
  theApp.m_options.viewdsbig = 1;
  g_pMainFrame->SendMessage(WM_COMMAND, ID_SMALL_ICON);
  EXPECT_EQ(0, theApp.m_options.viewdsbig);
  CStringA file;
  {
    CFile f;
    std::wstring path = theApp.m_programFolder + L"\\nxd_options.xml";
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
    std::string bytes((size_t)f.GetLength(), '\0');
    f.Read(&bytes[0], (UINT)bytes.size());
    file = bytes.c_str();
  }
  EXPECT_GE(file.Find("viewdsbig=\"0\""), 0);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_BIG_ICON);
  EXPECT_EQ(1, theApp.m_options.viewdsbig);

  // Close All: the window refuses, stays and is active again.
  doc.frame.answer = 0;
  g_pMainFrame->SendMessage(WM_COMMAND, 32063);
  EXPECT_FALSE(doc.frame.destroyed);
  EXPECT_FALSE(editing.Windows().IsClosingAll());
  editing.Windows().RemoveChildFrame(&doc.frame);
  EXPECT_EQ(nullptr, editing.Targets().m_formView);
  doc.child->DestroyWindow();
  EXPECT_FALSE(Enabled(32071)) << "nothing left to save";
}

}  // namespace
