// The application group and data group editors as the designer opens them
// (the explorer's Edit, File > New, the Data Group Wizard): over the
// project explorer's Applications and Data trees, the open windows, the
// project's description store and the designer's charset names.
#pragma once
#include <mfclayer.h>

class ProjectRecord;

// "Application Groups" on the project, the group select chosen at start;
// IDOK when OK wrote and saved the Start XML.
int NxdRunAppGroupEditor(CWnd* parent, ProjectRecord* project, LPCWSTR select);
// "Data Groups" likewise.
int NxdRunDataGroupEditor(CWnd* parent, ProjectRecord* project, LPCWSTR select);
