// Resource ids of the Contents Edit dialog (its script is
// NxdDlgContentsEdit.rc, compiled into every program that links the
// property bar).
#pragma once

#define IDD_CONTENTS_EDIT 5031
#define IDC_CONTENTS_EDITOR 1099
// The program's icon of the dialog and its accelerators (the main frame's).
#define IDI_CONTENTS_EDIT 139
#define IDR_CONTENTS_ACCEL 128
