// The steps the Start XML editors' dialogs share: the window icon, the
// hold on the project's Start XML, the read-only caption, the grid placed
// over its placeholder and the splitter bar right of the left pane.
#pragma once

#include <mfclayer.h>
#include <qz/QzGridWnd.h>

#include <memory>

class CSplitterBar;
class QzGridWnd;
class ProjectRecord;

// The dialog's big and small icon; nothing without an icon.
void NxdSetWindowIcon(CWnd* dialog, HICON icon);

// Holds the project's Start XML for an editor: *held tells whether this
// call took a hold (to be released by NxdReleaseStartXml). TRUE when the
// editor is read only: no project or no Start XML, or the Start XML locked
// by someone else.
BOOL NxdHoldStartXml(ProjectRecord* project, BOOL* held);
// Gives back the hold taken by NxdHoldStartXml, if any.
void NxdReleaseStartXml(ProjectRecord* project, BOOL* held);

// " (Read only)" after the dialog's caption.
void NxdMarkCaptionReadOnly(CWnd* dialog);

// A child window's rectangle in its dialog's client co-ordinates.
RECT NxdChildRect(HWND dialog, HWND child);

// A splitter bar (id) on the right edge of the left pane, between it and
// the right pane. FALSE, and no bar, when it cannot be made.
BOOL NxdCreatePaneSplitter(CWnd* dialog, std::unique_ptr<CSplitterBar>* bar, UINT id, HWND left, CWnd* right);

// Enter in the grid (or a window inside it) dispatched to the grid instead
// of pressing the dialog's default button: TRUE when so dispatched.
BOOL NxdDispatchEnterInGrid(MSG* msg, CWnd* grid);

// Whether window is the grid's or its cells' window.
BOOL NxdIsGridWindow(const QzGridWnd& grid, HWND window);
// Enter on the grid's or its cells' window made F2, which edits the focused
// cell, instead of pressing the dialog's default button.
void NxdEnterEditsGridCell(MSG* msg, const QzGridWnd& grid);

// The variable grids' columns: ID, Type, Value and Comment, or (withType 0)
// ID and Value.
const grid_header_info_* NxdVariableColumns(BOOL withType);
// A variable row's Type cell offers "Global" and "Share".
void NxdFillVariableTypeChoices(QzGridWnd& grid, int row, int column);
