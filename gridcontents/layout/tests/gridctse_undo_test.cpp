// Undo and redo: steps, the modified state, steps of another format, format
// ids, broken records; the refusals of the commands; the clipboard text.
#include "gridctse_layout_test_util.h"

#include <gtest/gtest.h>

namespace {

const wchar_t* kTwoColumns =
    L"<columns><col width=\"50\"/><col fix=\"right\" width=\"60\"/></columns>"
    L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/></body>";

struct Editing : ::testing::Test {
  ScriptedOwner owner;
  MemoryClipboard clipboard;
  QzGridCtseEditor editor{&owner, &clipboard};
  std::unique_ptr<QzGridCtseForm> form = FormatFrom(kTwoColumns);

  void SetUp() override
  {
      ASSERT_TRUE(form);
      owner.editor = &editor;
      editor.SetForm(form.get());
  }
  int SetText(const wchar_t* text)
  {
      form->ClearSelection();
      Pick(*form, GB_BODY, 0);
      return editor.SetCellsProperty(L"text", text);
  }
};

TEST_F(Editing, UndoWithNothingToUndoLeavesTheRedoListAlone)
{
    SetText(L"x");
    ASSERT_EQ(1, editor.Undo());
    EXPECT_EQ(0, editor.Undo());
    EXPECT_EQ(1, editor.GetRedoCount());
    EXPECT_EQ(1, editor.Redo());
    EXPECT_EQ(L"x", W(form->GetCell(GB_BODY, 0)->Value(QZ_GP_TEXT).text));
}

TEST_F(Editing, ACommandThatChangesNothingCommitsNothing)
{
    EXPECT_EQ(0, SetText(L"a"));
    PickColumn(*form, 0);
    PickColumn(*form, 1);
    form->SetAnchor(GB_COLUMNS, 0);
    ASSERT_EQ(1, editor.PrepareSameWidth());
    editor.SameWidth();  // 50 and 60 become 50
    EXPECT_EQ(1, editor.GetUndoCount());
    ASSERT_EQ(1, editor.PrepareSameWidth());
    editor.SameWidth();  // already the same
    EXPECT_EQ(1, editor.GetUndoCount());
}

TEST_F(Editing, AnEditAfterAnUndoDropsTheRedoSteps)
{
    SetText(L"x");
    SetText(L"y");
    ASSERT_EQ(1, editor.Undo());
    ASSERT_TRUE(editor.CanRedo());
    SetText(L"z");
    // The redo step set "y" over "x"; applied now it would overwrite "z".
    EXPECT_FALSE(editor.CanRedo());
    EXPECT_EQ(0, editor.Redo());
    EXPECT_EQ(L"z", W(form->GetCell(GB_BODY, 0)->Value(QZ_GP_TEXT).text));
}

TEST_F(Editing, TheModifiedStateFollowsTheSavedStepNotTheCount)
{
    EXPECT_FALSE(editor.IsModified());
    SetText(L"x");
    editor.MarkSaved();
    EXPECT_FALSE(editor.IsModified());
    editor.Undo();
    EXPECT_TRUE(editor.IsModified());
    SetText(L"y");  // as many steps as at the save, but other contents
    EXPECT_TRUE(editor.IsModified());
    editor.Undo();
    EXPECT_TRUE(editor.IsModified());

    editor.MarkSaved();
    SetText(L"q");
    EXPECT_TRUE(editor.IsModified());
    editor.Undo();
    EXPECT_FALSE(editor.IsModified());
    editor.Redo();
    EXPECT_TRUE(editor.IsModified());
}

TEST_F(Editing, ThreePropertiesInOneCommandAreOneStepUndoneInReverse)
{
    Pick(*form, GB_BODY, 0);
    form->SetCellProperty(&editor.Pending(), GB_BODY, 0, L"text", L"t", 0);
    form->SetCellProperty(&editor.Pending(), GB_BODY, 0, L"align", L"right", 0);
    form->SetCellProperty(&editor.Pending(), GB_BODY, 0, L"text", L"u", 0);
    ASSERT_EQ(0, editor.CommitUndoStep());
    ASSERT_EQ(3, editor.GetUndoStep(0)->GetCount());
    EXPECT_EQ(L"Default", W(editor.GetUndoStep(0)->GetRoot().GetAttrStr(L"form")));
    editor.Undo();
    EXPECT_EQ(L"a", W(form->GetCell(GB_BODY, 0)->Value(QZ_GP_TEXT).text));
    EXPECT_EQ(0, form->GetCell(GB_BODY, 0)->Value(QZ_GP_ALIGN).num);
    editor.Redo();
    EXPECT_EQ(L"u", W(form->GetCell(GB_BODY, 0)->Value(QZ_GP_TEXT).text));
}

TEST_F(Editing, AFormatIdChangeIsUndoneAndRedone)
{
    form->SetId(L"Main");
    editor.Pending().AddIdAction(GUA_FORMAT_RENAMED, L"Default");
    ASSERT_EQ(0, editor.CommitUndoStep());
    ASSERT_EQ(1, editor.Undo());
    EXPECT_EQ(L"Default", W(form->GetId()));
    ASSERT_EQ(1, editor.Redo());
    EXPECT_EQ(L"Main", W(form->GetId()));
}

TEST_F(Editing, ADeletedFormatComesBackWithItsContentsAndGoesAgainOnRedo)
{
    owner.formats.push_back(FormatFrom(L"<columns><col width=\"50\"/></columns>", L"A"));
    owner.formats.push_back(FormatFrom(kTwoColumns, L"B"));
    QzGridCtseForm* b = owner.formats[1].get();
    const std::wstring contents = FormatText(*b);
    editor.SetForm(b);
    ASSERT_TRUE(owner.DeleteCurrentFormat(&editor.Pending()));
    ASSERT_EQ(0, editor.CommitUndoStep());
    EXPECT_EQ(L"B", W(editor.GetUndoStep(0)->GetRoot().GetAttrStr(L"form")));
    ASSERT_EQ(1u, owner.formats.size());

    ASSERT_EQ(1, editor.Undo());
    ASSERT_EQ(2u, owner.formats.size());
    EXPECT_EQ(L"B", W(editor.GetForm()->GetId()));
    EXPECT_EQ(contents, FormatText(*editor.GetForm()));
    ASSERT_EQ(1, editor.Redo());
    ASSERT_EQ(1u, owner.formats.size());
    EXPECT_EQ(L"A", W(editor.GetForm()->GetId()));
    ASSERT_EQ(1, editor.Undo());
    EXPECT_EQ(contents, FormatText(*editor.GetForm()));
}

TEST_F(Editing, UndoOfAStepOfAnotherFormatSwitchesToIt)
{
    ASSERT_EQ(1, owner.contents.LoadContentsXml(
                     L"<contents><format id=\"One\"><columns><col width=\"50\"/></columns></format>"
                     L"<format id=\"Two\"><columns><col width=\"70\"/></columns></format></contents>"));
    QzGridCtseForm* one = owner.contents.FindFormat(L"One");
    QzGridCtseForm* two = owner.contents.FindFormat(L"Two");
    editor.SetForm(one);
    one->SetColumnWidth(&editor.Pending(), 0, 90, 0);
    editor.CommitUndoStep();
    editor.SetForm(two);
    ASSERT_EQ(1, editor.Undo());
    EXPECT_EQ(one, editor.GetForm());
    EXPECT_EQ(50, one->GetColumn(0)->width);
    EXPECT_EQ(70, two->GetColumn(0)->width);
}

TEST_F(Editing, ARecordWithoutTheAttributesOfItsKindIsNotAppliedAndStays)
{
    editor.Pending().AddAction(GUA_CELL_PROPERTY);
    ASSERT_EQ(0, editor.CommitUndoStep());
    EXPECT_EQ(0, editor.Undo());
    EXPECT_EQ(1, editor.GetUndoCount());
}

TEST_F(Editing, AStepThatFailsHalfwayLeavesTheContentsAsTheyWere)
{
    // Applied from the last element: the text change runs, then the broken
    // element stops the step.
    editor.Pending().AddAction(GUA_CELL_PROPERTY);
    editor.Pending().AddBandPropertyAction(GUA_CELL_PROPERTY, GB_BODY, 0, L"text", L"old");
    ASSERT_EQ(0, editor.CommitUndoStep());
    const std::wstring before = FormatText(*form);
    EXPECT_EQ(0, editor.Undo());
    EXPECT_EQ(before, FormatText(*form));
    EXPECT_EQ(0, editor.Pending().GetCount());
    EXPECT_EQ(1, editor.GetUndoCount());
    EXPECT_EQ(0, editor.GetRedoCount());
}

TEST_F(Editing, DeletedColumnComesBackWithItsSideAndWidth)
{
    PickColumn(*form, 1);
    ASSERT_EQ(1, editor.Delete());
    ASSERT_EQ(1, form->GetColumnCount());
    ASSERT_EQ(1, editor.Undo());
    ASSERT_EQ(2, form->GetColumnCount());
    EXPECT_EQ(QZ_GRIDFIX_RIGHT, form->GetColumn(1)->fix);
    EXPECT_EQ(60, form->GetColumn(1)->width);
    EXPECT_EQ(L"b", W(form->GetCell(GB_BODY, 1)->Value(QZ_GP_TEXT).text));
    ASSERT_EQ(1, editor.Redo());
    EXPECT_EQ(1, form->GetColumnCount());
}

// Refusals: nothing changes and no step is committed.
TEST_F(Editing, FixLeftWithoutTheFirstColumnIsRefusedWithItsMessage)
{
    auto f = FormatFrom(L"<columns><col width=\"50\"/><col width=\"50\"/><col width=\"50\"/></columns>");
    editor.SetForm(f.get());
    PickColumn(*f, 1);
    PickColumn(*f, 2);
    EXPECT_EQ(0, editor.SetColumnsProperty(L"Fix", L"Left"));
    ASSERT_EQ(1u, owner.messages.size());
    EXPECT_EQ(L"If the FIX value is \"left\", you have to select the cells from the most left cell.", owner.messages[0]);
    f->ClearSelection();
    PickColumn(*f, 0);
    PickColumn(*f, 2);
    EXPECT_EQ(0, editor.SetColumnsProperty(L"fix", L"left"));
    EXPECT_EQ(L"Cannot change their FIX value if the selected cells are not continuous.", owner.messages.back());
    EXPECT_EQ(0, f->GetColumn(0)->fix);
    EXPECT_EQ(0, editor.GetUndoCount());
}

TEST_F(Editing, CancelInTheQuestionsChangesNothing)
{
    const std::wstring before = FormatText(*form);
    Pick(*form, GB_BODY, 0);
    owner.editMode = GMC_CANCEL;
    EXPECT_EQ(0, editor.Delete());
    EXPECT_EQ(0, editor.Cut());
    form->ClearSelection();
    auto f = FormatFrom(L"<columns><col width=\"50\"/><col width=\"50\"/></columns><body><cell col=\"0\" text=\"a\"/><cell col=\"1\"/></body>");
    editor.SetForm(f.get());
    Pick(*f, GB_BODY, 0);
    Pick(*f, GB_BODY, 1);
    owner.mergeAnswer = IDCANCEL;
    EXPECT_EQ(0, editor.MergeCells(GB_BODY));
    EXPECT_EQ(2, f->GetBandCells(GB_BODY)->Count());
    EXPECT_EQ(before, FormatText(*form));
    EXPECT_EQ(0, editor.GetUndoCount());
}

TEST_F(Editing, CellsOfDifferentFixedSidesAreNotMerged)
{
    Pick(*form, GB_BODY, 0);
    Pick(*form, GB_BODY, 1);
    EXPECT_EQ(0, editor.CanMerge());
    EXPECT_EQ(0, editor.MergeCells(GB_BODY));
    EXPECT_EQ(0, owner.questions);
    EXPECT_EQ(2, form->GetBandCells(GB_BODY)->Count());
}

TEST_F(Editing, ACutWhoseClipboardWriteFailsDeletesNothing)
{
    clipboard.refuse = true;
    PickColumn(*form, 0);
    EXPECT_EQ(0, editor.Cut());
    EXPECT_EQ(2, form->GetColumnCount());
    EXPECT_EQ(0, editor.GetUndoCount());
}

TEST_F(Editing, SuccessfulEditsEmptyOnlyTheEditorsOwnClipboardData)
{
    clipboard.PutText(L"<columns/><clibboarded cb_ct=\"0\"/>");
    editor.AddColumn();
    EXPECT_FALSE(clipboard.has);
}

// The clipboard text.
TEST(GridCtseClipboardText, CellsAloneReadBackAndATextWithoutTheMarksReadsNothing)
{
    auto f = FormatFrom(kTwoColumns);
    QzGridCtseForm buffer;
    buffer.AddCell(nullptr, GB_BODY, *f->GetCell(GB_BODY, 1), 0, 1);
    GridClipboardState state;
    state.kind = GCK_CELLS;
    state.rbIndex = 1;
    state.rbBand = GB_BODY;
    Qz_WString text;
    ASSERT_EQ(1, WriteClipboardText(buffer, state, text));
    EXPECT_NE(std::wstring::npos, W(text).find(L"<clibboarded cb_ct=\"2\" cb_lt_x=\"0\" cb_lt_y=\"0\" cb_rb_x=\"1\" cb_rb_y=\"2\"/>"));
    QzGridCtseForm back;
    GridClipboardState read;
    ASSERT_NE(0, ReadClipboardText(text, back, read));
    EXPECT_EQ(GCK_CELLS, read.kind);
    EXPECT_EQ(1, read.rbIndex);
    ASSERT_EQ(1, back.GetBandCells(GB_BODY)->Count());
    EXPECT_EQ(L"b", W(back.GetCell(GB_BODY, 0)->Value(QZ_GP_TEXT).text));

    EXPECT_EQ(0, ReadClipboardText(L"<columns><col width=\"5\"/></columns>", back, read));
    EXPECT_EQ(0, back.GetColumnCount());
    EXPECT_EQ(0, ReadClipboardText(L"<columns>", back, read));
    EXPECT_EQ(0, ReadClipboardText(L"<clibboarded cb_ct=\"0\"/>", back, read));
}

// A cell or column changed and then deleted comes back from undo as it was
// read: what it was read from is kept beside its saved element, so the
// attributes that the change had dropped go back to their places, not after
// the rest.
TEST(GridCtseUndoReadForm, AChangedItemDeletedAndUndoneIsWrittenAsRead)
{
    const std::wstring start =
        L"<columns><col width=\"50\" style=\"fix\"/><col width=\"60\"/><col width=\"70\"/></columns>"
        L"<head><cell align=\"CENTER\" col=\"0\" text=\"h\"/><cell col=\"1\" colspan=\"2\"/></head>"
        L"<body><cell col=\"0\" text=\"a\"/><cell colspan=\"2\" col=\"1\" text=\"T\" note=\"k\"/></body>";
    struct {
      const wchar_t* what;
      void (*run)(QzGridCtseEditor&, ScriptedOwner&, QzGridCtseForm&);
    } cases[] = {
        {L"an alignment dropped, then the cell's row deleted",
         [](QzGridCtseEditor& editor, ScriptedOwner& owner, QzGridCtseForm& f) {
             Pick(f, GB_HEAD, 0);
             ASSERT_EQ(1, editor.SetCellsProperty(L"align", L"default"));
             f.ClearSelection();
             Pick(f, GB_HEAD, 0);
             owner.editMode = GMC_ROWS;
             ASSERT_EQ(1, editor.Delete());
         }},
        {L"a span dropped by a deleted column, then the cell deleted with its column",
         [](QzGridCtseEditor& editor, ScriptedOwner&, QzGridCtseForm& f) {
             PickColumn(f, 2);
             ASSERT_EQ(1, editor.Delete());
             ASSERT_EQ(1, f.GetCell(GB_BODY, 1)->colspan);
             f.ClearSelection();
             PickColumn(f, 1);
             ASSERT_EQ(1, editor.Delete());
         }},
        {L"a column unfixed, then deleted",
         [](QzGridCtseEditor& editor, ScriptedOwner&, QzGridCtseForm& f) {
             PickColumn(f, 0);
             ASSERT_EQ(1, editor.SetColumnsProperty(L"fix", L"None"));
             f.ClearSelection();
             PickColumn(f, 0);
             ASSERT_EQ(1, editor.Delete());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedOwner owner;
        MemoryClipboard clipboard;
        QzGridCtseEditor editor(&owner, &clipboard);
        owner.editor = &editor;
        auto form = FormatFrom(start);
        ASSERT_TRUE(form);
        editor.SetForm(form.get());
        const std::wstring original = FormatText(*form);
        ASSERT_NE(std::wstring::npos, original.find(L"<col width=\"50\" style=\"fix\"/>"));
        c.run(editor, owner, *form);
        const std::wstring after = FormatText(*form);
        const int steps = editor.GetUndoCount();
        ASSERT_EQ(2, steps);
        for (int i = 0; i < steps; ++i) ASSERT_EQ(1, editor.Undo());
        EXPECT_EQ(original, FormatText(*form));
        for (int i = 0; i < steps; ++i) ASSERT_EQ(1, editor.Redo());
        EXPECT_EQ(after, FormatText(*form));
    }
}

}  // namespace

namespace {

// The format as the writer writes it, every attribute kept.
std::wstring WrittenText(const QzGridCtseForm& f)
{
    Qz_DOMElement e(QZ_NODE_ELEMENT, L"format");
    f.WriteXml(e);
    Qz_WString text;
    if (e.GetChildList()) e.GetChildList()->Save(text, 0, 1, 0);
    return W(text);
}

// Undo gives back the bytes read, attributes in their order, and Redo the
// bytes of the edit, after a merge either way the question is answered.
TEST(GridCtseUndoBytes, UndoAndRedoOfAMergeGiveBackTheFormerBytes)
{
    const std::wstring original =
        L"<columns><col width=\"50\"/><col width=\"50\"/><col width=\"50\"/></columns>"
        L"<body><cell text=\"a\" col=\"0\" align=\"2\"/><cell col=\"1\" colid=\"B\" color=\"red\"/>"
        L"<cell col=\"2\" text=\"c\"/></body>";
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "kept as sub cells" : "dropped");
        ScriptedOwner owner;
        MemoryClipboard clipboard;
        QzGridCtseEditor editor{&owner, &clipboard};
        auto form = FormatFrom(original);
        ASSERT_TRUE(form);
        owner.editor = &editor;
        editor.SetForm(form.get());
        const std::wstring before = WrittenText(*form);
        EXPECT_NE(std::wstring::npos, before.find(L"<cell text=\"a\" col=\"0\" align=\"2\"/>")) << "read as written";
        Pick(*form, GB_BODY, 0);
        Pick(*form, GB_BODY, 1);
        owner.mergeAnswer = answer;
        ASSERT_EQ(1, editor.MergeCells(GB_BODY));
        const std::wstring merged = WrittenText(*form);
        ASSERT_NE(before, merged);
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(1, editor.Undo());
            EXPECT_EQ(before, WrittenText(*form)) << "undo " << round;
            ASSERT_EQ(1, editor.Redo());
            EXPECT_EQ(merged, WrittenText(*form)) << "redo " << round;
        }
    }
}

}  // namespace
