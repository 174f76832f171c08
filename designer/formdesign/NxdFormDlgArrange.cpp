// The design page's arranging operations: alignment, sizing, even spacing
// and z-order of the selection.
#include "NxdFormDlg.h"

void Qz_NxdFormDlg::AlignSelection(int) {}
void Qz_NxdFormDlg::SpaceEvenly(int) {}
void Qz_NxdFormDlg::BringToFront() {}
void Qz_NxdFormDlg::SendToBack() {}
