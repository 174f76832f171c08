// The script editor's dialogs.
#include "mossglen/SciTE.h"
#include "mossglen/SciDialogs.h"

void SciCloseDialog(CSciFindDlg*) {}
void SciCloseDialog(CSciReplaceDlg*) {}

void CSciTE::SetEditFind(CString&) {}
void CSciTE::SetEditReplace(CString&) {}
void CSciTE::SetGotoLine(long) {}
