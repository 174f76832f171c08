// The script editor's find, find-and-replace and go-to-line dialogs.
#pragma once
#include <mfclayer.h>
#include "mossglen/export.h"

class CSciTE;
class CSciFindDlg;
class CSciReplaceDlg;

// Hides, destroys and deletes a dialog of an editor (null: nothing).
void SciCloseDialog(CSciFindDlg* dialog);
void SciCloseDialog(CSciReplaceDlg* dialog);
