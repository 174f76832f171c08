// The split contents editor loaded by its naming rule from a test host that
// runs it as the designer does, its dialog driven by messages: the Save and
// Close results, the question, loading, the change rule, the component
// choices, deleting rows.
#include "ce_test_host.h"

#include <gtest/gtest.h>
#include <qz/QzGridWnd.h>

#include "QzNxdCompList.h"
#include "SplitContents.h"
#include "split_test_list.h"

namespace {

using namespace cetest;
using namespace splitctse;

class CSplitTestApp : public CWinApp {
 public:
  CSplitTestApp() : CWinApp(L"SplitEditorTests") {}
};
CSplitTestApp theApp;

enum { kLeft = 1002, kRight = 1003, kAddLeft = 1105, kAddRight = 1106, kDeleteLeft = 1107, kSave = 3, kClose = 2 };

const wchar_t kBoxText[] = L"Save changes ?";

// Each run's own time-out: a later run's dialog is not closed by it.
int g_run = 0;

QzGridWnd* Grid(HWND dlg, int id)
{
  CWnd* w = CWnd::FromHandlePermanent(::GetDlgItem(dlg, id));
  return w && w->IsKindOf(RUNTIME_CLASS(QzGridWnd)) ? static_cast<QzGridWnd*>(w) : nullptr;
}

void Press(HWND dlg, int id)
{
  ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, id));
  vqtest::PumpFor(40);
}

// A click with the mouse: the button takes the focus first.
void ClickButton(HWND dlg, int id)
{
  HWND button = ::GetDlgItem(dlg, id);
  RECT r;
  ::GetClientRect(button, &r);
  POINT centre{r.right / 2, r.bottom / 2};
  vqtest::PostMouse(button, WM_LBUTTONDOWN, centre, MK_LBUTTON);
  vqtest::PostMouse(button, WM_LBUTTONUP, centre, 0);
  vqtest::PumpFor(60);
}

void ClickCell(QzGridWnd* grid, int row, int col)
{
  CRect r;
  ASSERT_TRUE(grid->GetCellRect(row, col, &r));
  HWND cells = grid->GetCellWnd()->m_hWnd;
  vqtest::PostMouse(cells, WM_LBUTTONDOWN, r.CenterPoint(), MK_LBUTTON);
  vqtest::PostMouse(cells, WM_LBUTTONUP, r.CenterPoint(), 0);
  vqtest::PumpFor(40);
}

// Types text into a cell; Enter commits unless the edit is to stay open.
void TypeInto(QzGridWnd* grid, int row, int col, const std::wstring& text, bool commit = true)
{
  grid->FocusSet(row, col);
  grid->SetFocus();
  vqtest::PumpFor(20);
  for (wchar_t c : text) {
    vqtest::PostChars(::GetFocus(), std::wstring(1, c));
    vqtest::PumpFor(15);
  }
  if (commit) {
    vqtest::PostKey(::GetFocus(), VK_RETURN);
    vqtest::PumpFor(30);
  }
}

std::wstring Text(QzGridWnd* grid, int row, int col) { return std::wstring((LPCWSTR)grid->GetCellText(row, col)); }

class SplitEditor : public ::testing::Test {
 protected:
  void SetUp() override
  {
    Add(L"Form0", QZNXD_KIND_FORM, nullptr);
    Add(L"Dataset0", QZNXD_KIND_DATASET, nullptr);
    Add(L"Edit0", QZNXD_KIND_COMPONENT, nullptr);
    Add(L"Button0", QZNXD_KIND_COMPONENT, nullptr);
    Qz_NxdCompItem* div = Add(L"Div0", QZNXD_KIND_COMPONENT, nullptr);
    Add(L"Inner0", QZNXD_KIND_COMPONENT, div);
    split = Add(L"Split0", QZNXD_KIND_COMPONENT, nullptr);
  }
  void TearDown() override
  {
    splittest::FreeEntries(list);
    AfxDeleteTempMaps();
  }
  Qz_NxdCompItem* Add(const wchar_t* name, int kind, Qz_NxdCompItem* parent)
  {
    return splittest::AddEntry(list, name, kind, parent);
  }

  // One contents-edit run of the split component; script gets the open
  // dialog and ends by closing it (the close is handled after it returns).
  int Run(Qz_WString& xml, const std::function<void(HWND)>& script)
  {
    Fakes f;
    f.parent = &owner;
    f.realList = &list;
    f.realItem = split;
    bool ran = false;
    int run = ++g_run;
    WhenShown(run, 100, [&](HWND dlg) {
      ran = true;
      script(dlg);
    });
    int result = EditContents(L"qzSplit", L"", xml, f);
    ++g_run;
    EXPECT_TRUE(ran) << "the editor's dialog did not appear";
    EXPECT_EQ(nullptr, vqtest::FindWindowBy({L"#32770", L"Contents Editor"}));
    return result;
  }

  // Calls fn from the editor's own loop once its dialog is shown; a dialog
  // still open after the time-out is closed without saving.
  void WhenShown(int run, int triesLeft, std::function<void(HWND)> fn)
  {
    vqtest::CallLater(50, [this, run, triesLeft, fn] {
      if (run != g_run) return;
      HWND dlg = vqtest::FindWindowBy({L"#32770", L"Contents Editor"});
      if (dlg && fn) {
        fn(dlg);
        WhenShown(run, 200, nullptr);
      } else if (triesLeft > 0) {
        WhenShown(run, triesLeft - 1, fn);
      } else if (dlg) {
        boxes.SetButton(IDNO);
        ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
        WhenShown(run, 20, nullptr);
      }
    });
  }

  // The rows of a side of saved contents.
  std::vector<BindRow> Side(const Qz_WString& xml, const wchar_t* side)
  {
    doc.Clear();
    doc.LoadXML((const wchar_t*)xml);
    return ReadSide(doc, side);
  }
  int BindCount(const Qz_WString& xml, const wchar_t* side)
  {
    doc.Clear();
    doc.LoadXML((const wchar_t*)xml);
    Qz_DOMElement* e = FindSide(doc, side);
    return e ? e->GetChildElementCount() : -1;
  }

  OwnerWindow owner;
  Qz_NxdCompList list;
  Qz_NxdCompItem* split = nullptr;
  Qz_XmlDOM doc;
  vqtest::MessageBoxAnswerer boxes{IDNO};
};

const wchar_t kOneLeft[] =
    L"<Contents><LeftOrTop><Bind CompID=\"Button0\" Offset=\"abc\" BindType=\"Move\"/></LeftOrTop>"
    L"<RightOrBottom/></Contents>";

TEST_F(SplitEditor, OpenAndCloseWithoutChangeAsksNothing)
{
  Qz_WString xml = kOneLeft;
  int rows = 0;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [&](HWND dlg) {
    rows = Grid(dlg, kLeft)->GetRowCount();
    Press(dlg, kClose);
  }));
  EXPECT_EQ(2, rows);
  EXPECT_EQ(0, boxes.Count());
  EXPECT_EQ(std::wstring(kOneLeft), W(xml));
  EXPECT_FALSE(Mapped(L"QzSplitCtse320U.dll"));
}

TEST_F(SplitEditor, AddedRowAndCloseAsksToSave)
{
  Qz_WString xml = kOneLeft;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [](HWND dlg) {
    Press(dlg, kAddLeft);
    Press(dlg, kClose);
  }));
  ASSERT_EQ(1, boxes.Count());
  EXPECT_EQ(kBoxText, boxes.Answered()[0].text);
  EXPECT_EQ(L"Save Change", boxes.Answered()[0].caption);
  EXPECT_EQ(std::wstring(kOneLeft), W(xml));

  // Cancel keeps the editor open; Yes saves the new row and answers 1.
  boxes.SetButton(IDCANCEL);
  bool open = false;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    Press(dlg, kAddLeft);
    Press(dlg, kClose);
    vqtest::PumpUntil([&] { return boxes.Count() == 2; }, 2000);
    open = ::IsWindow(dlg) && ::IsWindowVisible(dlg);
    boxes.SetButton(IDYES);
    Press(dlg, kClose);
  }));
  EXPECT_TRUE(open);
  EXPECT_EQ(3, boxes.Count());
  EXPECT_EQ(2, BindCount(xml, kSideLeft));
  EXPECT_EQ(0, BindCount(xml, kSideRight));
  std::vector<BindRow> left = Side(xml, kSideLeft);
  ASSERT_EQ(1u, left.size());  // the added row has no component yet
  EXPECT_EQ(L"Button0", W(left[0].text[kColCompId]));
  EXPECT_NE(std::wstring::npos, W(xml).find(L"<Bind BindType=\"Resize\""));
}

TEST_F(SplitEditor, SaveThenCloseAnswersSavedWithoutAQuestion)
{
  Qz_WString xml = L"";
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [](HWND dlg) {
    Press(dlg, kAddRight);
    Press(dlg, kSave);
    Press(dlg, kClose);
  }));
  EXPECT_EQ(0, boxes.Count());
  EXPECT_EQ(0, BindCount(xml, kSideLeft));
  EXPECT_EQ(1, BindCount(xml, kSideRight));
}

TEST_F(SplitEditor, LoadingTakesSideNamesInAnyCaseAndDefaultsTheBindType)
{
  Qz_WString xml = L"<contents><LEFTORTOP><Bind CompID=\"Edit0\" Offset=\"12\"/></LEFTORTOP></contents>";
  std::wstring comp, offset, bindType;
  int rightRows = -1;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    QzGridWnd* left = Grid(dlg, kLeft);
    comp = Text(left, 1, kColCompId);
    offset = Text(left, 1, kColOffset);
    bindType = Text(left, 1, kColBindType);
    rightRows = Grid(dlg, kRight)->GetRowCount() - 1;
    Press(dlg, kSave);
    Press(dlg, kClose);
  }));
  EXPECT_EQ(L"Edit0", comp);
  EXPECT_EQ(L"12", offset);
  EXPECT_EQ(L"Resize", bindType);
  EXPECT_EQ(0, rightRows);
  std::vector<BindRow> left = Side(xml, kSideLeft);
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ(L"Resize", W(left[0].text[kColBindType]));
  EXPECT_EQ(0, BindCount(xml, kSideRight));
  EXPECT_EQ(0, boxes.Count());
}

TEST_F(SplitEditor, CaseOnlyChangeOfAnOffsetIsNoChange)
{
  Qz_WString xml = kOneLeft;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [](HWND dlg) {
    TypeInto(Grid(dlg, kLeft), 1, kColOffset, L"ABC");
    Press(dlg, kClose);
  }));
  EXPECT_EQ(0, boxes.Count());
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [](HWND dlg) {
    TypeInto(Grid(dlg, kLeft), 1, kColOffset, L"abd");
    Press(dlg, kClose);
  }));
  EXPECT_EQ(1, boxes.Count());
}

TEST_F(SplitEditor, ComponentChoicesLeaveOutFormsDatasetsAndOtherContainers)
{
  Qz_WString xml = L"";
  std::vector<std::wstring> choices;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [&](HWND dlg) {
    Press(dlg, kAddLeft);
    QzGridWnd* left = Grid(dlg, kLeft);
    for (int i = 0; i < left->GetComboCount(1, kColCompId); ++i)
      choices.push_back((LPCWSTR)left->GetComboString(1, kColCompId, i));
    Press(dlg, kClose);
  }));
  EXPECT_EQ((std::vector<std::wstring>{L"Button0", L"Div0", L"Edit0", L"Split0"}), choices);
}

TEST_F(SplitEditor, DeleteRemovesEveryRowWithASelectedCell)
{
  Qz_WString xml =
      L"<Contents><LeftOrTop><Bind CompID=\"Button0\"/><Bind CompID=\"Edit0\"/><Bind CompID=\"Div0\"/>"
      L"</LeftOrTop><RightOrBottom/></Contents>";
  std::vector<std::wstring> left;
  QzCellPos focus{-1, -1};
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    QzGridWnd* grid = Grid(dlg, kLeft);
    ClickCell(grid, 2, kColBindType);
    Press(dlg, kDeleteLeft);
    for (int r = 1; r < grid->GetRowCount(); ++r) left.push_back(Text(grid, r, kColCompId));
    focus = grid->GetFocusCell();
    boxes.SetButton(IDYES);
    Press(dlg, kClose);
  }));
  EXPECT_EQ((std::vector<std::wstring>{L"Button0", L"Div0"}), left);
  EXPECT_EQ((QzCellPos{2, kColBindType}), focus);
  EXPECT_EQ(1, boxes.Count());
  EXPECT_EQ(2, BindCount(xml, kSideLeft));
}

TEST_F(SplitEditor, EnterInAGridDoesNotCloseTheEditor)
{
  Qz_WString xml = kOneLeft;
  bool open = false;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [&](HWND dlg) {
    QzGridWnd* grid = Grid(dlg, kLeft);
    grid->SetFocus();
    vqtest::PostKey(::GetFocus(), VK_RETURN);
    vqtest::PumpFor(60);
    open = ::IsWindowVisible(dlg) != FALSE;
    Press(dlg, kClose);
  }));
  EXPECT_TRUE(open);
}

// An edit still open when Close is clicked is committed by the focus moving
// to the button; it counts as a change although the grid lost the focus.
// An edit open when the close box is used is committed too.
TEST_F(SplitEditor, EditEndedByClickingCloseIsAskedAbout)
{
  Qz_WString xml = kOneLeft;
  boxes.SetButton(IDYES);
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [](HWND dlg) {
    TypeInto(Grid(dlg, kLeft), 1, kColOffset, L"77", false);
    ClickButton(dlg, kClose);
  }));
  EXPECT_EQ(1, boxes.Count());
  std::vector<BindRow> left = Side(xml, kSideLeft);
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ(L"77", W(left[0].text[kColOffset]));

  // The close box with the edit still open: committed before the question.
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [](HWND dlg) {
    TypeInto(Grid(dlg, kLeft), 1, kColOffset, L"78", false);
    ::PostMessageW(dlg, WM_CLOSE, 0, 0);
    vqtest::PumpFor(60);
  }));
  EXPECT_EQ(2, boxes.Count());
  EXPECT_EQ(L"78", W(Side(xml, kSideLeft)[0].text[kColOffset]));
}

// After Save the rows stand for what was saved: the saved value again is no
// change, another one is, also in a row that was added before the save.
TEST_F(SplitEditor, ChangesAfterSaveAreMeasuredAgainstTheSavedContents)
{
  Qz_WString xml = kOneLeft;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [](HWND dlg) {
    QzGridWnd* grid = Grid(dlg, kLeft);
    TypeInto(grid, 1, kColOffset, L"20");
    Press(dlg, kSave);
    TypeInto(grid, 1, kColOffset, L"20");
    TypeInto(grid, 1, kColCompId, L"e");
    Press(dlg, kClose);
  }));
  ASSERT_EQ(1, boxes.Count());
  EXPECT_EQ(L"20", W(Side(xml, kSideLeft)[0].text[kColOffset]));
  EXPECT_EQ(L"Button0", W(Side(xml, kSideLeft)[0].text[kColCompId]));

  // A row added and saved is measured too: changing it later is not lost.
  boxes.SetButton(IDYES);
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [](HWND dlg) {
    Press(dlg, kAddRight);
    Press(dlg, kSave);
    TypeInto(Grid(dlg, kRight), 1, kColOffset, L"5");
    Press(dlg, kClose);
  }));
  EXPECT_EQ(2, boxes.Count());
  EXPECT_NE(std::wstring::npos, W(xml).find(L"Offset=\"5\""));
}

// A binding whose component is not among the choices is kept as it stands.
TEST_F(SplitEditor, BindingOfAnUnlistedComponentIsKept)
{
  Qz_WString xml = L"<Contents><LeftOrTop><Bind CompID=\"Gone0\" BindType=\"Stretch\"/></LeftOrTop></Contents>";
  std::wstring shown;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    shown = Text(Grid(dlg, kLeft), 1, kColCompId);
    Press(dlg, kAddRight);
    Press(dlg, kSave);
    Press(dlg, kClose);
  }));
  EXPECT_EQ(L"Gone0", shown);
  std::vector<BindRow> left = Side(xml, kSideLeft);
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ(L"Gone0", W(left[0].text[kColCompId]));
  EXPECT_EQ(L"Stretch", W(left[0].text[kColBindType]));
}

TEST_F(SplitEditor, Screenshot)
{
  Qz_WString xml =
      L"<Contents><LeftOrTop><Bind CompID=\"Button0\" Offset=\"10\" BindType=\"Move\"/>"
      L"<Bind CompID=\"Edit0\" Offset=\"4\"/></LeftOrTop>"
      L"<RightOrBottom><Bind CompID=\"Div0\" Offset=\"0\" BindType=\"Resize\"/></RightOrBottom></Contents>";
  bool shot = false;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [&](HWND dlg) {
    Grid(dlg, kLeft)->SetFocus();
    vqtest::PumpFor(200);
    shot = vqtest::CaptureWindowPng(dlg, L"tests\\split_editor.png");
    Press(dlg, kClose);
  }));
  EXPECT_TRUE(shot);
}

}  // namespace
