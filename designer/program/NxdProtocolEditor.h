// The protocol editor as the designer opens it: the adaptor modules found
// once per run (by the module-reading daemon in a process of its own; when
// that fails the user decides whether the component folder's modules may
// be tried inside the designer), the database drivers of
// "nxd_dbadaptor.xml" (written from the program's copy when missing) and
// the charset names.
#pragma once
#include <mfclayer.h>

#include <string>
#include <vector>

class ProjectRecord;

// The file names found to be protocol adaptors in this run of the designer.
std::vector<std::wstring>& NxdProtocolModuleCache();

// "Protocols" on the project, the row of select chosen at start; the
// dialog's answer (IDOK when the Start XML was saved).
int NxdRunProtocolEditor(CWnd* parent, ProjectRecord* project, LPCWSTR select);
