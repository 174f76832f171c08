// Sequences of editing commands on chosen selections, drawn from a seeded
// generator: undoing every step gives back the contents before it, and
// redoing every step the contents after it, for all the command kinds
// together (fixed sides, spans, sub cells, widths).
#include "gridctse_layout_test_util.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Two starting formats: fixed columns on both sides, spans across the
// fixed borders, sub cells in the body and the head, several head and
// summary rows.
const std::wstring kStarts[] = {
    L"<columns><col fix=\"left\" width=\"40\"/><col width=\"50\"/><col width=\"60\"/><col width=\"70\"/>"
    L"<col fix=\"right\" width=\"30\"/></columns>"
    L"<head><cell col=\"0\" colspan=\"2\" text=\"h\"/><cell col=\"2\" text=\"i\"/><cell col=\"3\" colspan=\"2\"/></head>"
    L"<body><cell col=\"0\" text=\"a\"/><cell col=\"1\" rowspan=\"2\" text=\"b\"/><cell col=\"2\" text=\"c\" color=\"red\"/>"
    L"<cell col=\"3\"/><cell col=\"4\"/><cell col=\"0\" row=\"1\"/>"
    L"<cell col=\"2\" row=\"1\" colspan=\"2\" text=\"w\"><cell col=\"0\" text=\"s\"/><cell col=\"1\" text=\"t\"/></cell>"
    L"<cell col=\"4\" row=\"1\"/></body>"
    L"<summary><cell col=\"0\" colspan=\"5\" text=\"T\"/></summary>",
    L"<columns><col fix=\"left\" width=\"40\"/><col fix=\"left\" width=\"45\"/><col width=\"50\"/><col width=\"60\"/>"
    L"<col fix=\"right\" width=\"30\"/><col fix=\"right\" width=\"35\"/></columns>"
    L"<head><cell col=\"0\" colspan=\"3\" text=\"h\"><cell col=\"0\" text=\"x\"/><cell col=\"2\" text=\"y\"/></cell><cell col=\"3\" rowspan=\"2\" text=\"i\"/><cell col=\"4\" colspan=\"2\"/>"
    L"<cell col=\"0\" row=\"1\"/><cell col=\"1\" row=\"1\" colspan=\"2\"/><cell col=\"4\" row=\"1\"/><cell col=\"5\" row=\"1\" text=\"k\"/></head>"
    L"<body><cell col=\"0\" rowspan=\"3\" text=\"a\"/><cell col=\"1\" text=\"b\"/><cell col=\"2\" colspan=\"2\" text=\"c\" color=\"red\"/>"
    L"<cell col=\"4\"/><cell col=\"5\" rowspan=\"2\"/><cell col=\"1\" row=\"1\" colspan=\"3\" rowspan=\"2\" text=\"w\"><cell col=\"0\" text=\"s\"/><cell col=\"2\" row=\"1\" text=\"t\"/></cell>"
    L"<cell col=\"4\" row=\"1\"/><cell col=\"4\" row=\"2\"/><cell col=\"5\" row=\"2\"/></body>"
    L"<summary><cell col=\"0\" colspan=\"2\" text=\"T\"/><cell col=\"2\" colspan=\"4\"/><cell col=\"0\" row=\"1\" colspan=\"6\" text=\"U\"/></summary>"};

// Selects one to three items at random; the log names them.
void PickSome(std::mt19937& rng, QzGridCtseForm& f, std::wstring& log)
{
    f.ClearSelection();
    f.SetAnchor(-2, -2);
    f.SetRangeEndItem(-2, -2);
    const int picks = 1 + rng() % 3;
    for (int p = 0; p < picks; ++p) {
        const int band = rng() % 4;
        const int n = band == GB_COLUMNS ? f.GetColumnCount() : f.GetBandCells(band)->Count();
        if (n == 0) continue;
        const int i = rng() % n;
        if (band == GB_COLUMNS) PickColumn(f, i);
        else Pick(f, band, i);
        log += L" pick(" + std::to_wstring(band) + L"," + std::to_wstring(i) + L")";
    }
}

// Runs one command at random; the log names it.
void RunOne(std::mt19937& rng, QzGridCtseEditor& editor, ScriptedOwner& owner, QzGridCtseForm& f, std::wstring& log)
{
    const int pasteModes[] = {GMC_INSERT, GMC_APPEND, GMC_PROPERTIES};
    owner.editMode = rng() % 2 ? GMC_COLUMNS : GMC_ROWS;
    owner.pasteMode = pasteModes[rng() % 3];
    owner.mergeAnswer = rng() % 2 ? IDYES : IDNO;
    int band, index;
    f.GetAnchor(band, index);
    const int command = rng() % 12;
    log += L" command " + std::to_wstring(command) + L";";
    switch (command) {
    case 0: editor.AddColumn(); break;
    case 1: editor.AddRow(1 + rng() % 3); break;
    case 2: if (editor.CanEditRows()) editor.Delete(); break;
    case 3: editor.Copy(); f.ClearSelection(); editor.Paste(); break;
    case 4: if (editor.CanMerge()) editor.MergeCells(band); break;
    case 5: if (f.CanDivideSelection()) editor.DivideAll(); break;
    case 6: editor.SetCellsProperty(L"text", L"Q"); break;
    case 7: if (editor.PrepareSameWidth()) editor.SameWidth(); break;
    case 8: if (editor.CanCut()) editor.Cut(); break;
    case 9: if (editor.CanAddInsert()) editor.Add(); break;
    case 10: if (editor.CanAddInsert()) editor.Insert(); break;
    case 11: editor.Copy(); editor.Paste(); break;
    }
}

TEST(GridCtseUndoSequences, UndoAndRedoGiveBackTheContentsOfEveryStep)
{
    for (const std::wstring& start : kStarts) {
        for (int seed = 1; seed <= 300; ++seed) {
            std::mt19937 rng(seed);
            ScriptedOwner owner;
            MemoryClipboard clipboard;
            QzGridCtseEditor editor(&owner, &clipboard);
            owner.editor = &editor;
            auto form = FormatFrom(start);
            ASSERT_TRUE(form);
            editor.SetForm(form.get());
            editor.SetComponentWidth(300);
            // The contents after each step; a command that commits more than
            // one step leaves the states between them unknown (empty).
            std::vector<std::wstring> states{FormatText(*form)};
            std::wstring log;
            for (int command = 0; command < 8; ++command) {
                const int before = editor.GetUndoCount();
                PickSome(rng, *form, log);
                RunOne(rng, editor, owner, *form, log);
                const int after = editor.GetUndoCount();
                if (after == before) {
                    ASSERT_EQ(states.back(), FormatText(*form)) << "seed " << seed << ":" << log;
                    continue;
                }
                for (int k = before; k < after; ++k) states.push_back(L"");
                states.back() = FormatText(*form);
            }
            const int steps = editor.GetUndoCount();
            for (int i = steps; i > 0; --i) {
                ASSERT_EQ(1, editor.Undo()) << "seed " << seed << ":" << log;
                if (!states[i - 1].empty())
                    ASSERT_EQ(states[i - 1], FormatText(*form)) << "seed " << seed << ", undone to step " << i - 1 << ":" << log;
            }
            for (int i = 1; i <= steps; ++i) {
                ASSERT_EQ(1, editor.Redo()) << "seed " << seed << ":" << log;
                if (!states[i].empty())
                    ASSERT_EQ(states[i], FormatText(*form)) << "seed " << seed << ", redone to step " << i << ":" << log;
            }
        }
    }
}

}  // namespace
