// The resizable dialog.
#include <tk/resize.h>

// Hooks the CXTResize engine into a dialog's messages: InitResize follows the base OnInitDialog,
// size and min-max messages reach the base class before the engine, and on WM_DESTROY the engine
// comes first, while the controls still exist.
IMPLEMENT_DYNAMIC(CXTResizeDialog, CDialog)

BEGIN_MESSAGE_MAP(CXTResizeDialog, CDialog)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTResizeDialog::CXTResizeDialog() : CXTResize(this) {}
CXTResizeDialog::CXTResizeDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent), CXTResize(this) {}
CXTResizeDialog::~CXTResizeDialog() = default;

BOOL CXTResizeDialog::OnInitDialog() {
  BOOL result = CDialog::OnInitDialog();
  InitResize();
  return result;
}

void CXTResizeDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // A minimized dialog has no useful client area, so the controls keep their last places.
  if (type != SIZE_MINIMIZED) OnResizeSize();
}

void CXTResizeDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  CDialog::OnGetMinMaxInfo(info);
  OnResizeGetMinMaxInfo(info);
}

void CXTResizeDialog::OnDestroy() {
  OnResizeDestroy();
  CDialog::OnDestroy();
}

