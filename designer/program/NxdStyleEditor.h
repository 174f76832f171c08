// The style editor as the designer opens it: with its preview on the
// designer's Start XML template and the built-in sample form ("nxd_form.xml"
// of the program folder, written anew from the program's copy each time),
// and, after OK, the open forms and the property bar brought up to date.
#pragma once
#include <mfclayer.h>

class ProjectRecord;

// The dialog's answer (IDOK when the Start XML was saved).
int NxdRunStyleEditor(CWnd* parent, ProjectRecord* project, LPCWSTR select);
