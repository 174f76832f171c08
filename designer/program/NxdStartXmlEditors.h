// The Start XML editors of the global variables, MDI information and
// frames, domain, user colours and external APIs, run on the open project
// from the explorer's Edit and from File > New.
#pragma once
#include <mfclayer.h>

class CMainFrame;
class ProjectRecord;

// Runs the editor (an NxdItemEditor) on the project: text names the entry
// to select, kind is the explorer item's kind (the MDI editor's mode).
// IDOK when the project changed; the explorer's branch is the caller's.
int NxdRunStartXmlEditor(CMainFrame* frame, ProjectRecord* project, int editor, LPCWSTR text, int kind);

// File > New's entries of these editors ("Global Variable", "MDI Info.",
// "Frame" of the Global page): the editor runs and the explorer's branch is
// rebuilt after OK. FALSE for any other entry.
BOOL NxdRunNewSectionEditor(CMainFrame* frame, int page, int code);
